/*
 * Edits a time of day as masked text and, in a pop-up, on a clock with an optional time field
 * under it. FTime is the stored value: SetTime writes it out as text, Change sends text back
 * through ParseText, and FInternalCall stops that loop where text is set without meaning a new
 * time. The pop-up is filled from FTime before it opens, with the handlers of clock and field
 * switched off meanwhile. Closing takes the clock's time; a cancel first puts FTime back into the
 * clock.
 */
#include "controls/editors/pickers/time_picker.h"

#include "platform/rtl/formatsettings.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/messages.h"

#include <QClipboard>
#include <QDateTimeEdit>
#include <QGuiApplication>

#include <cmath>

namespace {

QChar Sep() { return FormatSettings().TimeSeparator; }

// The fixed width matters: ParseText accepts a text only at its full length, so 7 must be written
// 07.
QString TwoDigits(int v) { return v < 10 ? QStringLiteral("0") + QString::number(v) : QString::number(v); }

// Digits where present; an empty part counts as 0.
bool IsTwoDigits(const QString &t) { return (t.size() < 1 || t[0].isDigit()) && (t.size() < 2 || t[1].isDigit()); }

// Keys the open pop-up gives to the clock; the handlers below withhold them from the base unless
// Alt is held, so that one press does not act twice.
bool KeyOfClock(WORD Key) { return Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN; }

} // namespace

TLoomTimePickerDropDown::TLoomTimePickerDropDown(TComponent *AOwner) : TLoomCustomDropDown(AOwner)
{
    // The base applied its style before this part existed: the clock's
    // colours of that style now.
    ApplyWatchComponentStyle(FWatchAppearance, GetComponentStyle());
    SetEditorEnabled(false);
    SetDropDownEnabled(true);
    DropDownHeader()->SetVisible(false);
    DropDownFooter()->SetVisible(false);
    Init();
    FInternalCall = true;
    ApplyMask();
    SetPlainText(FormatTime(0, 0, 0));
    FInternalCall = false;
}

void TLoomTimePickerDropDown::ApplyMask()
{
    const QString sep = Sep();
    // The space in the last field is the blank for an unfilled place; ParseText turns such blanks
    // into 0.
    FEditMask = FShowSeconds ? QStringLiteral("!90") + sep + QStringLiteral("00") + sep + QStringLiteral("00;1; ")
                             : QStringLiteral("!90") + sep + QStringLiteral("00;1; ");
}

QString TLoomTimePickerDropDown::FormatTime(int H, int M, int S) const
{
    QString t = TwoDigits(H) + Sep() + TwoDigits(M);
    if (FShowSeconds)
        t += Sep() + TwoDigits(S);
    return t;
}

void TLoomTimePickerDropDown::SetComponentStyle(TLoomStyle AStyle)
{
    TLoomCustomDropDown::SetComponentStyle(AStyle);
    ApplyWatchComponentStyle(FWatchAppearance, AStyle);
}

void TLoomTimePickerDropDown::SetTime(TDateTime Value)
{
    if (Value == FTime)
        return;
    FTime = Value;
    int h, m, s, ms;
    DecodeTimeOfDay(Value, h, m, s, ms);
    SetPlainText(FormatTime(h, m, s)); // parsed back: the stored time is the text's
    // An open clock follows the edit, so that closing the pop-up, which takes the clock's time,
    // does not bring back the old value.
    if (FDroppedDown && FLoomWatch)
        FLoomWatch->SetTime(Value);
}

void TLoomTimePickerDropDown::SetShowSeconds(bool Value)
{
    if (Value == FShowSeconds)
        return;
    FShowSeconds = Value;
    const TDateTime keep = FTime;
    // The text is emptied with the parser off and no mask in place, so the old layout meets
    // neither the new mask nor the new length check.
    FInternalCall = true;
    FEditMask.clear();
    SetPlainText(QString());
    FInternalCall = false;
    ApplyMask();
    // SetTime returns at once for an equal value, and the text was just emptied. One day more
    // makes the values differ: for 12:00, keep is 0.5 and FTime 1.5, so the text is written again
    // in the new format.
    FTime = keep + 1;
    SetTime(keep);
}

void TLoomTimePickerDropDown::Change()
{
    TLoomCustomDropDown::Change();
    ParseText();
}

void TLoomTimePickerDropDown::ParseText()
{
    if (FInternalCall)
        return;
    const QString text = Text();
    const int full = FShowSeconds ? 8 : 5;
    // Full length is 5 for HH:MM and 8 with seconds. A shorter text, such as "12:3", is still
    // being typed and leaves FTime as it was.
    if (text.isEmpty() || text.trimmed().size() != full)
        return;
    const QChar sep = Sep();
    const int s1 = text.indexOf(sep);
    if (s1 < 0)
        return;
    const QString afterFirst = text.mid(s1 + 1).trimmed();
    const int s2 = afterFirst.indexOf(sep);
    if ((s2 >= 0) != FShowSeconds)
        return;
    if (s2 >= 0 && afterFirst.mid(s2 + 1).trimmed().contains(sep))
        return;
    QString s = text;
    s.replace(u' ', u'0');
    const int f1 = s.indexOf(sep);
    const QString hs = s.left(f1).trimmed();
    QString rest = s.mid(f1 + 1).trimmed();
    const int f2 = rest.indexOf(sep);
    const QString ms = (FShowSeconds && f2 >= 0 ? rest.left(f2) : rest).trimmed();
    const QString ss = FShowSeconds && f2 >= 0 ? rest.mid(f2 + 1).trimmed() : QString();
    if (!IsTwoDigits(hs) || !IsTwoDigits(ms) || !IsTwoDigits(ss))
        return;
    const int h = hs.toInt(), m = ms.toInt(), sec = ss.toInt();
    TDateTime t = 0;
    // An hour above 23 or a minute or second above 59 is not a time: the
    // text is left as typed and the value keeps its last good time.
    if (!TryEncodeTime(h, m, sec, 0, t))
        return;
    FTime = t;
    // A blank read as 0 is also shown as 0 on the full hour: "1 :00" is read as 10:00 and the text
    // becomes "10:00". The flag keeps SetText from parsing again through Change.
    if (FormatTime(h, m, sec) != text && m == 0 && sec == 0) {
        FInternalCall = true;
        SetText(FormatTime(h, m, sec));
        FInternalCall = false;
    }
}

void TLoomTimePickerDropDown::SetPart(int Index, int Value)
{
    int p[4];
    DecodeTimeOfDay(FTime, p[0], p[1], p[2], p[3]);
    // An unchanged or out-of-range part returns before the event, so OnTimeChange reports real
    // changes. Index 0 is the hour, up to 23; 1 and 2 are minute and second, up to 59.
    if (Value == p[Index] || Value < 0 || (Index == 0 && Value > 23) || (Index > 0 && Value >= 60))
        return;
    p[Index] = Value;
    SetTime(EncodeTime(p[0], p[1], p[2], p[3]));
    if (OnTimeChange)
        OnTimeChange(this);
}

void TLoomTimePickerDropDown::SetHourPart(int H) { SetPart(0, H); }
void TLoomTimePickerDropDown::SetMinutePart(int M) { SetPart(1, M); }
void TLoomTimePickerDropDown::SetSecondPart(int S) { SetPart(2, S); }

bool TLoomTimePickerDropDown::MaskedTyping() const
{
    return EditorEnabled() && !ReadOnly() && !FEditMask.isEmpty();
}

// Edit works on copies of the text and caret, so a false result leaves the edit as it was.
// PullRules must come first to fetch the edit's present text and selection, and PushRules last to
// write the result back.
bool TLoomTimePickerDropDown::EditMasked(const std::function<bool(const TEditMask &, QString &, int &, int)> &Edit)
{
    const TEditMask mask(FEditMask);
    PullRules();
    QString text = Rules().Raw();
    int caret = Rules().SelStart();
    if (!Edit(mask, text, caret, Rules().SelLength()))
        return false;
    Rules().SetState(text, caret, 0);
    Rules().Modified = true;
    PushRules();
    return true;
}

void TLoomTimePickerDropDown::KeyPress(QChar &Key)
{
    const char16_t c = Key.unicode();
    // Typed characters and Backspace go through the mask; Enter, Escape, Tab
    // and the clipboard keys are the edit's as ever.
    if (!MaskedTyping() || (c < 32 && c != 8)) {
        TLoomCustomDropDown::KeyPress(Key);
        return;
    }
    TEdit::KeyPress(Key);
    if (Key.isNull())
        return;
    const QChar typed = Key;
    // Cleared so that the edit does not insert the character a second time after the mask has
    // placed it.
    Key = QChar();
    EditMasked([typed](const TEditMask &mask, QString &text, int &caret, int selLength) {
        if (typed == u'\b') {
            mask.Backspace(text, caret, selLength);
            return true;
        }
        return mask.Type(text, caret, selLength, typed);
    });
}

void TLoomTimePickerDropDown::NativeClipboard(UINT Msg)
{
    if (!MaskedTyping() || (Msg != WM_PASTE && Msg != WM_CUT)) {
        TLoomCustomDropDown::NativeClipboard(Msg);
        return;
    }
    QClipboard *clip = QGuiApplication::clipboard();
    if (Msg == WM_CUT) {
        PullRules();
        const QString selected = Rules().Raw().mid(Rules().SelStart(), Rules().SelLength());
        if (selected.isEmpty())
            return;
        clip->setText(selected);
        EditMasked([](const TEditMask &mask, QString &text, int &caret, int selLength) {
            mask.Delete(text, caret, selLength);
            return true;
        });
        return;
    }
    // Pasted text is typed place by place as far as the mask takes it.
    const QString pasted = clip->text();
    EditMasked([&pasted](const TEditMask &mask, QString &text, int &caret, int selLength) {
        bool any = false;
        for (QChar c : pasted) {
            if (!mask.Type(text, caret, selLength, c))
                break;
            // The first character replaces the selection; from then on there is none, or each
            // further character would delete more text. A refused character ends the paste but
            // keeps the places filled before it.
            selLength = 0;
            any = true;
        }
        return any;
    });
}

void TLoomTimePickerDropDown::KeyDown(WORD &Key, TShiftState Shift)
{
    // The base may clear Key, so the tests after it use this copy.
    const WORD k = Key;
    if (k == VK_DELETE && MaskedTyping() && EditClipboardKey(k, Shift) == 0) {
        TEdit::KeyDown(Key, Shift);
        if (Key == 0)
            return;
        Key = 0;
        EditMasked([](const TEditMask &mask, QString &text, int &caret, int selLength) {
            mask.Delete(text, caret, selLength);
            return true;
        });
        return;
    }
    TLoomCustomDropDown::KeyDown(Key, Shift);
    if ((k != VK_UP && k != VK_DOWN) || Shift.Contains(ssAlt) || Shift.Contains(ssCtrl))
        return;
    const QString text = Text();
    const int p = SelStart();
    int h, m, s, ms;
    DecodeTimeOfDay(FTime, h, m, s, ms);
    const bool up = k == VK_UP;
    const int s1 = int(text.indexOf(Sep())) + 1;
    // In 12:34:56 both s1 and s2 are 3: caret 0 to 2 steps the hour, 3 to 5 the minute, 6 and up
    // the second. Each part wraps within itself, without carrying into the next.
    if (p < s1) {
        SetHourPart(up ? (h == 0 ? 23 : h - 1) : (h == 23 ? 0 : h + 1));
    } else {
        const int s2 = int(text.mid(s1).indexOf(Sep())) + 1;
        const bool seconds = FShowSeconds && s2 > 0 && p - s1 >= s2;
        const int v = seconds ? s : m;
        const int next = up ? (v == 0 ? 59 : v - 1) : (v == 59 ? 0 : v + 1);
        seconds ? SetSecondPart(next) : SetMinutePart(next);
    }
    // Setting the time rewrites the text; the caret goes back so that a further arrow press steps
    // the same part.
    SetSelStart(p);
}

// ---- the pop-up

void TLoomTimePickerDropDown::CreateDropDownForm()
{
    TLoomCustomDropDown::CreateDropDownForm();
    if (!FPanelCtrl) {
        FPanelCtrl = new TPanel(this);
        FPanelCtrl->SetParent(DropDownForm());
        FPanelCtrl->SetBevelOuter(TBevelCut::bvNone);
        FPanelCtrl->SetBevelInner(TBevelCut::bvNone);
    }
    FPanelCtrl->SetBounds(0, 0, FPanelCtrl->Width(), 180);
    if (!FLoomWatch) {
        FLoomWatch = new TLoomWatch(this);
        FLoomWatch->SetParent(FPanelCtrl);
        FLoomWatch->SetAlign(alClient);
    }
    SetDropDownControl(FPanelCtrl);
}

void TLoomTimePickerDropDown::BeforeDropDown()
{
    TLoomCustomDropDown::BeforeDropDown();
    // The panel gives the pop-up its size: while shown it fills the form,
    // and aligned so it would keep the form's size instead of its own.
    FPanelCtrl->SetAlign(alNone);
    FPanelCtrl->SetBounds(0, 0, 170, 170);
    if (TDropDownForm *form = DropDownForm()) {
        form->SetWidth(form->Width() + 1);
        form->SetWidth(form->Width() - 1);
    }
    DropDownForm()->CancelOnDeActivate = false;
    FPanelCtrl->SetColor(DropDownColor());
    FLoomWatch->Appearance() = FWatchAppearance;
    FLoomWatch->AppearanceChanged();
    FLoomWatch->SetSettings(FWatchSettings);
    FLoomWatch->SetShowAMPM(FShowWatchAMPM);
    FLoomWatch->SetShowNumbers(FShowWatchNumbers);
    FLoomWatch->SetAnimation(FAnimation);
    FLoomWatch->SetAnimationFactor(FAnimationFactor);
    // The clock is loaded with its handler off: WatchChanged would compare the new time with the
    // field's old one and could raise OnTimeChange just for opening.
    FLoomWatch->OnChange = nullptr;
    if (!FWatchSettings.Auto)
        FLoomWatch->SetTime(FTime);
    FLoomWatch->OnChange = [this](TObject *) { WatchChanged(); };
    if (!FShowTimePicker) {
        if (FDateTimePicker)
            FDateTimePicker->SetVisible(false);
        PanelSized();
        return;
    }
    if (!FDateTimePicker) {
        FDateTimePicker = new TLsgDateTimePicker(this);
        FDateTimePicker->SetParent(FPanelCtrl);
        FDateTimePicker->SetKind(dtkTime);
    }
    FDateTimePicker->OnChange = nullptr;
    FDateTimePicker->SetAlign(alBottom);
    FDateTimePicker->SetVisible(true);
    FDateTimePicker->Widget()->setDisplayFormat(FShowSeconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
    FDateTimePicker->SetTime(FTime);
    FDateTimePicker->BringToFront();
    FDateTimePicker->OnChange = [this](TObject *) { PickerChanged(); };
    FPanelCtrl->SetBounds(0, 0, 170, 170 + FDateTimePicker->Height());
    PanelSized();
}

void TLoomTimePickerDropDown::PanelSized()
{
    // The size the pop-up had when it closed is kept only while the panel
    // stays the same: the picker shown or hidden since, it would squeeze the
    // clock or leave a gap under it.
    const TSize panel(FPanelCtrl->Width(), FPanelCtrl->Height());
    if (panel != FLastPanelSize)
        ForgetUserDropDownSize();
    FLastPanelSize = panel;
}

void TLoomTimePickerDropDown::WatchChanged()
{
    // floor strips the date from the field's value. 1e-9 day is about 0.09 ms, far below one
    // second (about 1.16e-5 day), so rounding noise does not count as a change.
    if (FDateTimePicker && FShowTimePicker &&
        std::fabs(FDateTimePicker->Time() - std::floor(FDateTimePicker->Time()) - FLoomWatch->Time()) > 1e-9) {
        FDateTimePicker->SetTime(FLoomWatch->Time());
        if (OnTimeChange)
            OnTimeChange(this);
    }
    SetTime(FLoomWatch->Time());
}

// Passes the field's time to the clock with the clock's handler off, so the two do not call each
// other in turn. FTime stays as it is here; it takes the new time from the clock when the pop-up
// closes.
void TLoomTimePickerDropDown::PickerChanged()
{
    if (!FDateTimePicker || !FLoomWatch || FWatchSettings.Auto)
        return;
    const TNotifyEvent keep = FLoomWatch->OnChange;
    FLoomWatch->OnChange = nullptr;
    const TDateTime t = FDateTimePicker->Time();
    FLoomWatch->SetTime(t - std::floor(t));
    FLoomWatch->OnChange = keep;
}

void TLoomTimePickerDropDown::DoHideDropDown(bool CancelChanges)
{
    // A cancel sets the clock back before the closing takes the clock's time,
    // so the working copy is really dropped; the text shows the kept value
    // again (the edit's own cancel knows only texts given to SetText).
    if (CancelChanges && FLoomWatch)
        FLoomWatch->SetTime(FTime);
    TLoomCustomDropDown::DoHideDropDown(CancelChanges);
    if (!FLoomWatch)
        return;
    if (CancelChanges) {
        int h, m, s, ms;
        DecodeTimeOfDay(FTime, h, m, s, ms);
        if (Text() != FormatTime(h, m, s))
            SetPlainText(FormatTime(h, m, s));
    } else {
        SetTime(FLoomWatch->Time());
    }
}

void TLoomTimePickerDropDown::DropDownHidden()
{
    TLoomCustomDropDown::DropDownHidden();
    // After a cancel the clock already holds FTime, so this take keeps the value.
    if (FLoomWatch)
        SetTime(FLoomWatch->Time());
}

void TLoomTimePickerDropDown::FormKeyDown(WORD &Key, TShiftState Shift)
{
    const WORD k = Key;
    // The base may close the pop-up or clear Key, so visibility is tested after it and the clock
    // gets the copy k. Key ends as 0 whichever key it was, which marks it as handled.
    if (!KeyOfClock(k) || Shift.Contains(ssAlt))
        TLoomCustomDropDown::FormKeyDown(Key, Shift);
    if (DropDownForm() && DropDownForm()->Visible() && FLoomWatch)
        FLoomWatch->HandleKey(k);
    Key = 0;
}

void TLoomTimePickerDropDown::FormKeyUp(WORD &Key, TShiftState Shift)
{
    if (!KeyOfClock(Key) || Shift.Contains(ssAlt))
        TLoomCustomDropDown::FormKeyUp(Key, Shift);
}

void TLoomTimePickerDropDown::ControlKeyDown(WORD &Key, TShiftState Shift)
{
    if (!KeyOfClock(Key) || Shift.Contains(ssAlt))
        TLoomCustomDropDown::ControlKeyDown(Key, Shift);
}

void TLoomTimePickerDropDown::ControlKeyUp(WORD &Key, TShiftState Shift)
{
    if (!KeyOfClock(Key) || Shift.Contains(ssAlt))
        TLoomCustomDropDown::ControlKeyUp(Key, Shift);
}

void TLoomTimePickerDropDown::ControlKeyPress(QChar &Key)
{
    const char16_t c = Key.unicode();
    const bool alt = QGuiApplication::keyboardModifiers() & Qt::AltModifier;
    if ((c == 33 || c == 34 || c == 38 || c == 40) && !alt)
        return;
    TLoomCustomDropDown::ControlKeyPress(Key);
}
