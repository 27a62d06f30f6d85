// The flat date picker: the native picker and the metro look over it.

#include "controls/editors/dropdown/dropdown_draw.h"
#include "controls/editors/pickers/flat_date_picker.h"

#include "platform/gfx/canvas.h"
#include "platform/rtl/formatsettings.h"
#include "platform/ui/control_widget.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QHideEvent>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextCharFormat>

namespace {

// The metro look, painted over the native picker; it takes no input.
class TPickerOverlay : public QWidget
{
public:
    TPickerOverlay(QWidget *parent, TLsgDateTimePicker *picker) : QWidget(parent), FPicker(picker)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!FPicker->MetroStyle())
            return;
        QPainter painter(this);
        TCanvas canvas(&painter);
        PaintPickerMetro(canvas, FPicker->Look());
    }

private:
    TLsgDateTimePicker *FPicker;
};

} // namespace

// The drop-down calendar: the platform's month view with week numbers on
// request, a red ring around today's day and a "Today:" line under the
// month that picks today when clicked. It tells its picker when it drops
// down and closes up.
class TPickerCalendar : public QCalendarWidget
{
public:
    TPickerCalendar(QWidget *parent, TLsgDateTimePicker *picker) : QCalendarWidget(parent), FPicker(picker)
    {
        setGridVisible(false);
        // Weekends in the text colour, as every other day.
        setWeekdayTextFormat(Qt::Saturday, QTextCharFormat());
        setWeekdayTextFormat(Qt::Sunday, QTextCharFormat());
        FToday = new QPushButton(this);
        FToday->setObjectName(QStringLiteral("TodayLine"));
        FToday->setFlat(true);
        FToday->setFocusPolicy(Qt::NoFocus);
        if (QLayout *l = layout())
            l->addWidget(FToday);
        QObject::connect(FToday, &QPushButton::clicked, this, [this] {
            const QDate today = Today();
            setSelectedDate(today);
            emit clicked(today);
        });
    }
    void Apply(bool weekNumbers, bool showToday, bool circle)
    {
        setVerticalHeaderFormat(weekNumbers ? QCalendarWidget::ISOWeekNumbers : QCalendarWidget::NoVerticalHeader);
        FCircle = circle;
        FToday->setVisible(showToday);
        UpdateTodayText();
        updateCells();
    }
    static QDate Today() { return DateTimeToQt(Date()).date(); }

protected:
    // Each time the calendar drops down, for a day may have passed.
    void showEvent(QShowEvent *e) override
    {
        UpdateTodayText();
        QCalendarWidget::showEvent(e);
        if (e->spontaneous())
            return;
        // The pop-up hands the keys to its focus child. Disabling the picker
        // between two edits (a cell editor rests disabled) takes that focus
        // away from the day table, and the keys would reach only the pop-up
        // itself, which uses none of them: the table takes it again each
        // time the calendar opens.
        setFocus(Qt::PopupFocusReason);
        if (!FDropped) {
            FDropped = true;
            if (FPicker->OnDropDown)
                FPicker->OnDropDown(FPicker);
        }
    }
    void hideEvent(QHideEvent *e) override
    {
        QCalendarWidget::hideEvent(e);
        if (e->spontaneous() || !FDropped)
            return;
        FDropped = false;
        if (FPicker->OnCloseUp)
            FPicker->OnCloseUp(FPicker);
    }
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override
    {
        QCalendarWidget::paintCell(painter, rect, date);
        if (!FCircle || date != Today())
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(QColor(255, 0, 0), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(rect.adjusted(1, 1, -2, -2), 4, 4);
        painter->restore();
    }

private:
    void UpdateTodayText()
    {
        FToday->setText(QStringLiteral("Today: ") + FormatDateTime(FormatSettings().ShortDateFormat, Date()));
    }
    TLsgDateTimePicker *FPicker;
    QPushButton *FToday;
    bool FCircle = true;
    bool FDropped = false;
};

std::optional<TColor> PickerBorderColor(const TPickerLook &L)
{
    if (!L.Enabled && !L.DisabledBorder)
        return TColor(0xB99D7F); // #7F9DB9
    if (L.BorderColor != clNone && !(L.Focused && L.FocusBorderColor != clNone))
        return L.BorderColor;
    if (L.FocusBorderColor != clNone)
        return L.Focused ? std::optional<TColor>(L.FocusBorderColor) : std::nullopt;
    return std::nullopt;
}

void PaintPickerMetro(TCanvas &C, const TPickerLook &L)
{
    const TRect all(0, 0, L.Width, L.Height);
    if (L.Enabled && L.BorderColor == clNone && L.FocusBorderColor == clNone) {
        // Nothing of the frame to draw; the own button still shows.
    } else if (const auto colour = PickerBorderColor(L)) {
        FrameInColor(C, all, *colour);
    } else {
        // The flat two-colour frame: the parent's colour outside, the
        // control's inside.
        FrameInColor(C, all, L.ParentColor);
        FrameInColor(C, TRect(1, 1, L.Width - 1, L.Height - 1), L.Color);
    }
    if (L.Kind == dtkTime)
        return;
    TRect b(L.Width - L.ButtonWidth + 2, 0, L.Width, L.Height);
    b = TRect(b.Left + 1, b.Top + 1, b.Right - 1, b.Bottom - 1);
    if (L.ButtonColor != clNone) {
        const TColor face = L.ButtonHover ? (L.MouseDown ? L.ButtonColorDown : L.ButtonColorHot) : L.ButtonColor;
        C.Brush()->SetStyle(bsSolid);
        C.Brush()->SetColor(face);
        C.FillRect(TRect(b.Left + 2, b.Top, b.Right, b.Bottom));
        C.Pen()->SetColor(L.ButtonBorderColor);
        C.MoveTo(b.Left, b.Top);
        C.LineTo(b.Left, b.Bottom);
        const TColor arrow = L.MouseDown ? L.ButtonTextColorDown : L.ButtonTextColor;
        C.Brush()->SetColor(arrow);
        C.Pen()->SetColor(arrow);
        const int l = b.Left, t = b.Top;
        C.Polygon({TPoint(l + 5, t + 7), TPoint(l + 11, t + 7), TPoint(l + 8, t + 10)});
    }
}

TLsgDateTimePicker::TLsgDateTimePicker(TComponent *AOwner)
    : TWinControl(AOwner, new TWidgetBridge<QDateTimeEdit>())
{
    FButtonWidth = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    SetTabStop(true);
    QDateTimeEdit *w = Widget();
    w->setCalendarPopup(true);
    w->setCalendarWidget(new TPickerCalendar(w, this));
    ApplyCalendarOptions();
    w->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    w->setDateTime(DateTimeToQt(Now()));
    QObject::connect(w, &QDateTimeEdit::dateTimeChanged, w, [this](const QDateTime &) {
        if (OnChange)
            OnChange(this);
    });
    FOverlay = new TPickerOverlay(w, this);
    SetBounds(0, 0, 186, 21);
}

QDateTimeEdit *TLsgDateTimePicker::Widget() const { return static_cast<QDateTimeEdit *>(Handle()); }

TDateTime TLsgDateTimePicker::Date() const { return DateTimeFromQt(Widget()->dateTime()); }

void TLsgDateTimePicker::SetDate(TDateTime Value)
{
    const QDateTime dt = DateTimeToQt(Value);
    if (dt.isValid())
        Widget()->setDateTime(dt);
}

void TLsgDateTimePicker::SetKind(TDateTimeKind Value)
{
    FKind = Value;
    SetDisplayFormat(Value == dtkTime ? QStringLiteral("HH:mm:ss") : QStringLiteral("dd.MM.yyyy"));
    Widget()->setCalendarPopup(Value == dtkDate && FDateMode == dmComboBox);
    FOverlay->update();
}

void TLsgDateTimePicker::SetDisplayFormat(const QString &Format)
{
    Widget()->setDisplayFormat(Format);
    // Qt pins the dates to the current day when a format shows no date, and
    // keeps them pinned when a date format follows: the picker that edited a
    // time would hold every later date on that day. Its range is its own.
    SetMinDate(FMinDate);
    SetMaxDate(FMaxDate);
}

void TLsgDateTimePicker::SetDateMode(TDTDateMode Value)
{
    FDateMode = Value;
    Widget()->setCalendarPopup(FKind == dtkDate && Value == dmComboBox);
}

QCalendarWidget *TLsgDateTimePicker::Calendar() const { return Widget()->calendarWidget(); }

bool TLsgDateTimePicker::CalendarDropped() const
{
    const QCalendarWidget *c = Calendar();
    return c && c->isVisible();
}

void TLsgDateTimePicker::DropDownCalendar()
{
    QDateTimeEdit *w = Widget();
    if (!w->calendarPopup() || !w->isEnabled() || !w->isVisible() || CalendarDropped())
        return;
    // Qt's date edit opens its calendar on a press on its button and has no
    // other way in: the press is made where the style puts the button.
    QStyleOptionComboBox option;
    option.initFrom(w);
    option.editable = true;
    option.frame = true;
    option.subControls = QStyle::SC_All;
    QRect arrow = w->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, w);
    if (!arrow.isValid() || !w->rect().contains(arrow.center()))
        arrow = QRect(w->width() - 8, 0, 4, w->height());
    // Only the native edit hears the press: no mouse event of the picker's
    // own comes of it.
    const QPoint at = arrow.center();
    TMessage press{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x(), at.y()), 0};
    TWinControl::DefaultHandler(press);
}

void TLsgDateTimePicker::DefaultHandler(TMessage &Message)
{
    const bool down = Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN;
    if (down && Widget()->calendarPopup()) {
        const WORD key = WORD(Message.WParam);
        const TShiftState shift = KeyDataToShiftState(Message.LParam);
        const bool alt = shift.Contains(ssAlt);
        const bool plain = !alt && !shift.Contains(ssCtrl) && !shift.Contains(ssShift);
        if ((key == VK_F4 && plain) || (key == VK_DOWN && alt)) {
            TakeNativeEvent(Message);
            DropDownCalendar();
            Message.Result = 0;
            return;
        }
    }
    TWinControl::DefaultHandler(Message);
}

void TLsgDateTimePicker::ApplyCalendarOptions()
{
    if (auto *c = dynamic_cast<TPickerCalendar *>(Calendar()))
        c->Apply(FWeekNumbers, FShowToday, FShowTodayCircle);
}

void TLsgDateTimePicker::SetCalendarWeekNumbers(bool Value)
{
    FWeekNumbers = Value;
    ApplyCalendarOptions();
}

void TLsgDateTimePicker::SetCalendarShowToday(bool Value)
{
    FShowToday = Value;
    ApplyCalendarOptions();
}

void TLsgDateTimePicker::SetCalendarShowTodayCircle(bool Value)
{
    FShowTodayCircle = Value;
    ApplyCalendarOptions();
}

void TLsgDateTimePicker::SetMinDate(TDateTime Value)
{
    FMinDate = Value;
    const QDateTime dt = DateTimeToQt(Value);
    if (Value != 0 && dt.isValid())
        Widget()->setMinimumDateTime(dt);
    else
        Widget()->clearMinimumDateTime();
}

void TLsgDateTimePicker::SetMaxDate(TDateTime Value)
{
    FMaxDate = Value;
    const QDateTime dt = DateTimeToQt(Value);
    if (Value != 0 && dt.isValid())
        Widget()->setMaximumDateTime(dt);
    else
        Widget()->clearMaximumDateTime();
}

void TLsgDateTimePicker::SetMetroStyle(bool Value)
{
    if (Value == FMetroStyle)
        return;
    FMetroStyle = Value;
    FOverlay->update();
}

void TLsgDateTimePicker::SetBorderColor(TColor Value)
{
    if (Value == FBorderColor)
        return;
    FBorderColor = Value;
    FOverlay->update();
}

TPickerLook TLsgDateTimePicker::Look() const
{
    TPickerLook l;
    l.Width = Width();
    l.Height = Height();
    l.Enabled = Enabled();
    l.Focused = FHasFocus;
    l.MouseInControl = FMouseInControl;
    l.ButtonHover = FButtonHover;
    l.MouseDown = QApplication::mouseButtons() != Qt::NoButton;
    l.DisabledBorder = DisabledBorder;
    l.FocusBorder = FocusBorder;
    l.Kind = FKind;
    l.ButtonWidth = FButtonWidth;
    l.Color = Color();
    l.ParentColor = Parent() ? Parent()->Color() : clBtnFace;
    l.BorderColor = FBorderColor;
    l.FocusBorderColor = FocusBorderColor;
    l.ButtonColor = ButtonColor;
    l.ButtonColorHot = ButtonColorHot;
    l.ButtonColorDown = ButtonColorDown;
    l.ButtonBorderColor = ButtonBorderColor;
    l.ButtonTextColor = ButtonTextColor;
    l.ButtonTextColorDown = ButtonTextColorDown;
    return l;
}

void TLsgDateTimePicker::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        // The arrows step the field under the caret and move between the
        // fields: they are the picker's, not the form's way to the next control.
        Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    case CM_MOUSEENTER: FMouseInControl = Enabled(); FOverlay->update(); break;
    case CM_MOUSELEAVE:
        FMouseInControl = false;
        FButtonHover = false;
        FOverlay->update();
        break;
    case WM_MOUSEMOVE: {
        const int x = GET_X_LPARAM(Message.LParam);
        const bool hover = Width() - FButtonWidth < x && x < Width();
        if (hover != FButtonHover) {
            FButtonHover = hover;
            FOverlay->update();
        }
        break;
    }
    default: break;
    }
    TWinControl::Dispatch(Message);
}

void TLsgDateTimePicker::Resize()
{
    TWinControl::Resize();
    FOverlay->setGeometry(0, 0, Width(), Height());
}

void TLsgDateTimePicker::DoEnter()
{
    TWinControl::DoEnter();
    FHasFocus = true;
    FOverlay->update();
}

void TLsgDateTimePicker::DoExit()
{
    TWinControl::DoExit();
    FHasFocus = false;
    FOverlay->update();
}
