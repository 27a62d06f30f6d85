/*
 * Runs date and time pickers over Qt's date-time edit, with stepping between fields while typing,
 * an embedded time part and an attached caption label. A typed digit passes through Dispatch,
 * which takes a snapshot of the value, lets the native edit handle the key and then has ShiftFocus
 * compare the two. The kind decides whether a time part exists: CreateTimePart makes it and
 * UpdateTimePart colours, fills, sizes or deletes it, so most setters end there. DateTime joins
 * the day of the picker with the clock of the time part, and SetDateTime writes both. The label
 * sits on the picker's parent and is placed again by UpdateLabel whenever the picker moves or
 * changes parent.
 */
#include "controls/editors/pickers/date_time_picker.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/ui/messages.h"
#include "platform/ui/stdctrls.h"

#include <QDateTimeEdit>

#include <cmath>

namespace {

// The time of a value to whole seconds, as a day fraction.
TDateTime WholeSecondsOf(TDateTime Value)
{
    const double frac = std::fabs(Value - std::trunc(Value));
    // The half millisecond makes up for day fractions that land just under a whole second:
    // 30599.99999 becomes 30600, which is 08:30:00. The remainder folds a rounded-up 86400 back to
    // 0, so the result stays below one day; the day itself is not carried on.
    const qint64 seconds = qint64(std::floor(frac * 86400.0 + 0.5 / 1000)) % 86400;
    return seconds / 86400.0;
}

void DecodeClock(TDateTime t, int &h, int &m, int &s, int &ms)
{
    // The sign of a date-time value belongs to its day, so the clock is read from the size of the
    // fraction: -2.25 gives 06:00.
    DecodeTime(std::fabs(t - std::trunc(t)), h, m, s, ms);
}

} // namespace

// ---- TCustomDateTimePicker

TCustomDateTimePicker::TCustomDateTimePicker(TComponent *AOwner) : TLsgDateTimePicker(AOwner)
{
    SetBorderColor(clBlack);
}

void TCustomDateTimePicker::RememberParts()
{
    // Fields of a date are remembered by the override in TLoomDateTimePicker; here only a clock
    // is.
    if (Kind() == dtkTime)
        DecodeClock(Time(), Fh, Fm, Fs, Fms);
}

int TCustomDateTimePicker::CurrentSection() const { return Widget()->currentSectionIndex(); }

void TCustomDateTimePicker::NextField()
{
    // The field after the one the digit went to: the native edit may have
    // moved on by itself already when the field was complete.
    QDateTimeEdit *w = Widget();
    // Counts from the remembered field, so a step the native edit has already made is not made
    // twice. With HH:mm:ss, field 0 leads to 1, while field 2 is the last and stays.
    if (FSection + 1 < w->sectionCount())
        w->setCurrentSectionIndex(FSection + 1);
}

void TCustomDateTimePicker::ShiftFocus()
{
    if (Kind() != dtkTime)
        return;
    int h, m, s, ms;
    DecodeClock(Time(), h, m, s, ms);
    // A digit that leaves hour, minute and second as they were does not move on.
    if (h != Fh || m != Fm || s != Fs)
        NextField();
}

void TCustomDateTimePicker::Dispatch(TMessage &Message)
{
    // Decided once, before the message is handled, so that each snapshot is paired with one
    // ShiftFocus. The snapshot must come before the inherited Dispatch, which may change both the
    // value and the current field.
    const bool digit = Message.Msg == WM_CHAR && Message.WParam >= u'0' && Message.WParam <= u'9' && FAutoTab;
    if (digit)
        BeginDigit();
    TLsgDateTimePicker::Dispatch(Message);
    // The digit has reached the field by now: the step that would have been
    // posted runs at once.
    if (digit)
        ShiftFocus();
}

// ---- TLoomDateTimePicker

TLoomDateTimePicker::TLoomDateTimePicker(TComponent *AOwner) : TCustomDateTimePicker(AOwner)
{
    SetMetroStyle(false);
    CreateTimePart();
    UpdateTimePart();
}

void TLoomDateTimePicker::SetLoomKind(TLoomDateTimeKind Value)
{
    if (Value == FKind)
        return;
    // Set before the calls below, for CreateTimePart and UpdateTimePart both go by FKind.
    FKind = Value;
    // SetKind puts its own default display format in place, so a format set by the user has to be
    // applied again after it.
    SetKind(Value == dkTime ? dtkTime : dtkDate);
    if (!FFormat.isEmpty() && Value != dkTime)
        SetDisplayFormat(FFormat);
    if (Value == dkTime && !FTimeFormat.isEmpty())
        SetDisplayFormat(FTimeFormat);
    if (Value == dkDateTime)
        CreateTimePart();
    UpdateTimePart();
}

void TLoomDateTimePicker::CreateTimePart()
{
    if (FTimePicker || FKind != dkDateTime)
        return;
    // Owned by and parented to this picker. It starts hidden and gets its place and visibility
    // from UpdateTimePart.
    FTimePicker = new TCustomDateTimePicker(this);
    FTimePicker->SetParent(this);
    FTimePicker->SetBounds(0, 0, 90, 17);
    FTimePicker->SetVisible(false);
    FTimePicker->SetEnabled(Enabled());
    FTimePicker->SetKind(dtkTime);
    FTimePicker->SetAutoTab(AutoTab());
    // The handlers are looked up when the time changes, so they may be assigned after the time
    // part was made. A change of time counts as a change of the whole value, hence OnChange first.
    FTimePicker->OnChange = [this](TObject *) {
        if (OnChange)
            OnChange(this);
        if (OnTimeChange)
            OnTimeChange(this);
    };
}

void TLoomDateTimePicker::UpdateTimePart()
{
    if (!FTimePicker)
        return;
    FTimePicker->SetColor(Color());
    FTimePicker->SetEnabled(Enabled() && (FChecked || !FShowCheckbox));
    const bool visible = FKind == dkDateTime;
    FTimePicker->SetVisible(visible);
    if (!visible) {
        // The time part exists only for a date and a time.
        TCustomDateTimePicker *part = FTimePicker;
        // The field is cleared before the delete, so code that runs during the destruction finds
        // no time part to work on.
        FTimePicker = nullptr;
        delete part;
        return;
    }
    FTimePicker->SetTime(TLsgDateTimePicker::Date());
    if (!FTimeFormat.isEmpty())
        FTimePicker->SetDisplayFormat(FTimeFormat);
    FTimePicker->Font()->Assign(*Font());
    // The bitmap serves only to lend a canvas for measuring; DT_CALCRECT sizes the box to the text
    // and draws nothing.
    TBitmap probe;
    probe.SetSize(1, 1);
    probe.Canvas()->Font()->Assign(*Font());
    TRect box(0, 0, 1000, 200);
    probe.Canvas()->DrawText(FTimePicker->Widget()->text().left(255), box, DT_SINGLELINE | DT_CALCRECT);
    // A text 49 pixels wide gives a part of 80; in a picker of 186 x 21 it goes to left 186 - 80 -
    // 21 = 85, top 2, height 17. The 21 pixels to its right stay free for the drop-down button.
    const int a = box.Width() + 31;
    // No bevel and no visual styles here: the frame of the classic look.
    FTimePicker->SetBounds(Width() - a - 21, 2, a, std::max(Height() - 4, 0));
}

TDateTime TLoomDateTimePicker::DateTime() const
{
    const TDateTime own = TLsgDateTimePicker::Date();
    if (!FTimePicker)
        return own;
    const TDateTime day = std::trunc(own);
    const TDateTime time = WholeSecondsOf(FTimePicker->Time());
    // Before day 0 the time is taken away from the day, not added: day -2 at 06:00 is -2.25,
    // whereas -1.75 would mean day -1 at 18:00.
    return day < 0 ? day - time : day + time;
}

void TLoomDateTimePicker::SetDateTime(TDateTime Value)
{
    const TDateTime day = std::trunc(Value);
    const TDateTime time = WholeSecondsOf(Value);
    const TDateTime v = day < 0 ? day - time : day + time;
    // The whole value goes into the picker itself as well as into the time part, since
    // UpdateTimePart later fills the part from the picker's own value.
    SetDate(v);
    CreateTimePart();
    if (FTimePicker)
        FTimePicker->SetTime(v);
}

TDateTime TLoomDateTimePicker::LoomDate() const { return std::trunc(TLsgDateTimePicker::Date()); }

void TLoomDateTimePicker::SetLoomDate(TDateTime Value)
{
    SetDateTime(std::trunc(Value) + WholeSecondsOf(DateTime()));
}

TDateTime TLoomDateTimePicker::LoomTime() const
{
    // Without a time part the clock comes from the picker's own value.
    const TDateTime t = FKind == dkDateTime && FTimePicker ? FTimePicker->Time() : TLsgDateTimePicker::Date();
    return std::fabs(t - std::trunc(t));
}

void TLoomDateTimePicker::SetLoomTime(TDateTime Value)
{
    SetDate(std::trunc(TLsgDateTimePicker::Date()) + WholeSecondsOf(Value));
    // Carries the new time from the picker's own value into the time part.
    UpdateTimePart();
}

void TLoomDateTimePicker::SetFormat(const QString &Value)
{
    FFormat = Value;
    // An empty format is remembered but leaves the display as it is.
    if (!Value.isEmpty())
        SetDisplayFormat(Value);
}

void TLoomDateTimePicker::SetTimeFormat(const QString &Value)
{
    if (FTimePicker && !Value.isEmpty())
        FTimePicker->SetDisplayFormat(Value);
    if (FKind == dkTime && !Value.isEmpty())
        SetDisplayFormat(Value);
    // Stored before UpdateTimePart, which applies the format and measures the width of the
    // resulting text.
    FTimeFormat = Value;
    UpdateTimePart();
}

void TLoomDateTimePicker::SetAutoTab(bool Value)
{
    TCustomDateTimePicker::SetAutoTab(Value);
    // The time part handles its own digits and so needs the flag too.
    if (FTimePicker)
        FTimePicker->SetAutoTab(Value);
}

void TLoomDateTimePicker::SetShowCheckbox(bool Value)
{
    FShowCheckbox = Value;
    UpdateTimePart();
}

void TLoomDateTimePicker::SetChecked(bool Value)
{
    FChecked = Value;
    UpdateTimePart();
}

void TLoomDateTimePicker::Resize()
{
    TCustomDateTimePicker::Resize();
    UpdateTimePart();
}

void TLoomDateTimePicker::EnabledChanged()
{
    TCustomDateTimePicker::EnabledChanged();
    if (FLabel && !FLabelAlwaysEnabled)
        FLabel->SetEnabled(Enabled());
    if (FTimePicker)
        FTimePicker->SetEnabled(Enabled() && (FChecked || !FShowCheckbox));
}

void TLoomDateTimePicker::RememberParts()
{
    if (FKind == dkTime) {
        TCustomDateTimePicker::RememberParts();
        return;
    }
    // For a date with a time only the date is remembered here: digits typed in the time part go
    // through that picker's own snapshot.
    const QDate d = Widget()->date();
    Fy = d.year();
    Fmo = d.month();
    Fd = d.day();
}

void TLoomDateTimePicker::ShiftFocus()
{
    if (FKind == dkTime) {
        TCustomDateTimePicker::ShiftFocus();
        return;
    }
    const QDate d = Widget()->date();
    const bool day = d.day() != Fd, month = d.month() != Fmo, year = d.year() != Fy;
    auto focusTime = [this] {
        if (FTimePicker && FTimePicker->CanFocus())
            FTimePicker->SetFocus();
    };
    if (!FFormat.isEmpty()) {
        // The last letter of the format tells which field ends the date. With yyyy-MM-dd a changed
        // day hands the focus to the time part, while a changed month only moves on to the day.
        // Lower case lets MM match as the month.
        const QChar f = FFormat.back().toLower();
        const bool lastChanged = (day && f == u'd') || (month && f == u'm') || (year && f == u'y');
        if (lastChanged)
            focusTime();
        else if (day || month || year)
            NextField();
        return;
    }
    // The default format is dd.MM.yyyy, so the year is the last field.
    if (day || month)
        NextField();
    else if (year)
        focusTime();
}

// ---- the caption label

TLoomDateTimePicker::~TLoomDateTimePicker()
{
    // The label has no owner, so the picker frees it, unless the parent did so first and
    // Notification has cleared the field.
    if (FLabel) {
        FLabel->SetParent(nullptr);
        delete FLabel;
        FLabel = nullptr;
    }
}

void TLoomDateTimePicker::Notification(TComponent *AComponent, TOperation Operation)
{
    TCustomDateTimePicker::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == FLabel)
        FLabel = nullptr;
}

QString TLoomDateTimePicker::LabelCaption() const { return FLabel ? FLabel->Text() : QString(); }

void TLoomDateTimePicker::SetLabelCaption(const QString &Value)
{
    if (!FLabel) {
        // The label lives on the picker's parent, which may free it first.
        FLabel = new TLabel(nullptr);
        FLabel->SetParent(Parent());
        FLabel->SetFocusControl(this);
        // Has the label's destruction reported to Notification, without which FLabel would be left
        // pointing at a freed label.
        FLabel->FreeNotification(this);
        FLabel->OnClick = [this](TObject *) {
            if (OnLabelClick)
                OnLabelClick(this);
        };
        FLabel->OnDblClick = [this](TObject *) {
            if (OnLabelDblClick)
                OnLabelDblClick(this);
        };
    }
    FLabel->SetText(Value);
    UpdateLabel();
}

void TLoomDateTimePicker::SetLabelPosition(TLabelPosition Value)
{
    FLabelPosition = Value;
    UpdateLabel();
}

void TLoomDateTimePicker::SetLabelMargin(int Value)
{
    FLabelMargin = Value;
    UpdateLabel();
}

void TLoomDateTimePicker::SetLabelAlwaysEnabled(bool Value)
{
    FLabelAlwaysEnabled = Value;
    if (FLabel)
        FLabel->SetEnabled(Value || Enabled());
}

void TLoomDateTimePicker::UpdateLabel()
{
    if (!FLabel)
        return;
    // A caption set before the picker had a parent is attached here, once SetParent calls in.
    if (FLabel->Parent() != Parent())
        FLabel->SetParent(Parent());
    TBitmap probe;
    probe.SetSize(1, 1);
    probe.Canvas()->Font()->Assign(*FLabel->Font());
    // The ampersand marks the shortcut letter and is not shown, so "&Date" is measured as "Date".
    const int w = probe.Canvas()->TextWidth(FLabel->Text().remove(u'&'));
    const TPoint at = PlaceAttachedLabel(FLabelPosition, BoundsRect(), TSize(FLabel->Width(), FLabel->Height()), w,
                                         FLabelMargin);
    FLabel->SetBounds(at.X, at.Y, FLabel->Width(), FLabel->Height());
    FLabel->SetVisible(Visible());
}

void TLoomDateTimePicker::SetParent(TWinControl *AParent)
{
    TCustomDateTimePicker::SetParent(AParent);
    UpdateLabel();
}

void TLoomDateTimePicker::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Comes first, because UpdateLabel places the label by the picker's new bounds.
    TCustomDateTimePicker::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (FLabel && FLabel->Parent())
        UpdateLabel();
}

void TLoomDateTimePicker::VisibleChanged()
{
    TCustomDateTimePicker::VisibleChanged();
    if (FLabel)
        FLabel->SetVisible(Visible());
}

void TLoomDateTimePicker::SetLabelBold(bool Bold)
{
    if (!FLabel || !FFocusLabel || HasState(csLoading))
        return;
    TFontStyles style = FLabel->Font()->Style();
    if (Bold)
        style << TFontStyle::fsBold;
    else
        style >> TFontStyle::fsBold;
    FLabel->Font()->SetStyle(style);
}

void TLoomDateTimePicker::DoEnter()
{
    TCustomDateTimePicker::DoEnter();
    SetLabelBold(true);
}

void TLoomDateTimePicker::DoExit()
{
    SetLabelBold(false);
    TCustomDateTimePicker::DoExit();
}
