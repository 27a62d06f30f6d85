#pragma once

// TLsgDateTimePicker: the platform's date or time picker (Qt's date-time
// edit, with a calendar pop-up or up/down arrows) with an optional flat
// "metro" look: a one-pixel border in chosen colours and a drop-down button
// of its own colours. The table control's date editor derives from it.
//
// The metro drawing is PaintPickerMetro, a routine over a canvas, drawn on
// top of the native picker; without MetroStyle nothing of it is drawn.
//
// The drop-down calendar shows week numbers on request, the line "Today:"
// with today's date below the month (a click on it picks today) and a red
// ring around today's day, both on by default. MinDate and MaxDate bound the
// date (0: no bound). F4 and Alt+Down drop the calendar down, as a click on
// the button does; while it is open the arrows move its day, Enter takes
// the day and Escape closes it keeping the date it opened on.

#include "platform/rtl/datetime.h"
#include "platform/ui/wincontrol.h"

#include <optional>

class QCalendarWidget;
class QDateTimeEdit;

enum class TDateTimeKind { dtkDate, dtkTime };
using enum TDateTimeKind;
enum class TDTDateMode { dmComboBox, dmUpDown };
using enum TDTDateMode;

// What the metro look draws and with which colours.
struct TPickerLook
{
    int Width = 0, Height = 0;
    bool Enabled = true;
    bool Focused = false;
    bool MouseInControl = false;
    bool ButtonHover = false;
    bool MouseDown = false;
    bool DisabledBorder = false;
    bool FocusBorder = false;
    TDateTimeKind Kind = dtkDate;
    int ButtonWidth = 0;
    TColor Color = clWindow, ParentColor = clBtnFace;
    TColor BorderColor = clNone, FocusBorderColor = clNone;
    TColor ButtonColor = clNone, ButtonColorHot = clNone, ButtonColorDown = clNone, ButtonBorderColor = clNone;
    TColor ButtonTextColor = clNone, ButtonTextColorDown = clNone;
};

// The border colour of the frame the metro look draws; none: no own frame.
std::optional<TColor> PickerBorderColor(const TPickerLook &Look);
// The metro look: the frame, then (not for a time picker) the own button.
void PaintPickerMetro(TCanvas &Canvas, const TPickerLook &Look);

class TLsgDateTimePicker : public TWinControl
{
public:
    explicit TLsgDateTimePicker(TComponent *AOwner);

    TDateTime Date() const;
    void SetDate(TDateTime Value);
    TDateTime Time() const { return Date(); }
    void SetTime(TDateTime Value) { SetDate(Value); }
    TDateTimeKind Kind() const { return FKind; }
    void SetKind(TDateTimeKind Value);
    // The native edit's display format (Qt's notation); the range of dates
    // stays MinDate to MaxDate whichever fields the format shows.
    void SetDisplayFormat(const QString &Format);
    TDTDateMode DateMode() const { return FDateMode; }
    void SetDateMode(TDTDateMode Value);
    TDateTime MinDate() const { return FMinDate; }
    void SetMinDate(TDateTime Value);
    TDateTime MaxDate() const { return FMaxDate; }
    void SetMaxDate(TDateTime Value);

    // The drop-down calendar's options.
    bool CalendarWeekNumbers() const { return FWeekNumbers; }
    void SetCalendarWeekNumbers(bool Value);
    bool CalendarShowToday() const { return FShowToday; }
    void SetCalendarShowToday(bool Value);
    bool CalendarShowTodayCircle() const { return FShowTodayCircle; }
    void SetCalendarShowTodayCircle(bool Value);
    // The calendar the picker drops down.
    QCalendarWidget *Calendar() const;
    // Drops the calendar down (nothing for a time or up-down picker, or one
    // that is disabled or hidden); CalendarDropped tells whether it is open.
    void DropDownCalendar();
    bool CalendarDropped() const;

    bool MetroStyle() const { return FMetroStyle; }
    void SetMetroStyle(bool Value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value);
    TColor FocusBorderColor = clNone;
    bool DisabledBorder = false;
    bool FocusBorder = false;
    TColor ButtonColor = clNone, ButtonColorHot = clNone, ButtonColorDown = clNone, ButtonBorderColor = clNone;
    TColor ButtonTextColor = clNone, ButtonTextColorHot = clNone, ButtonTextColorDown = clNone;
    int ButtonWidth() const { return FButtonWidth; }
    QString Version() const { return QStringLiteral("1.0.0.0"); }
    uint32_t GetVersionNr() const { return 0x01000000; }
    // The look the metro drawing uses now.
    TPickerLook Look() const;
    QDateTimeEdit *Widget() const;

    TNotifyEvent OnChange;
    // The calendar dropped down and closed up again.
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

protected:
    void Dispatch(TMessage &Message) override;
    // F4 and Alt+Down open the calendar instead of reaching the edit.
    void DefaultHandler(TMessage &Message) override;
    void DoEnter() override;
    void DoExit() override;
    void Resize() override;

private:
    void ApplyCalendarOptions();
    TDateTimeKind FKind = dtkDate;
    TDTDateMode FDateMode = dmComboBox;
    TDateTime FMinDate = 0, FMaxDate = 0;
    bool FWeekNumbers = false, FShowToday = true, FShowTodayCircle = true;
    bool FMetroStyle = false;
    TColor FBorderColor = clNone;
    int FButtonWidth;
    bool FMouseInControl = false;
    bool FButtonHover = false;
    bool FHasFocus = false;
    QWidget *FOverlay;
};
