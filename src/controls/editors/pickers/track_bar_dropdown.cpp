/*
 * Carries one integer between three holders: the fields of this class, the text of the edit and a
 * track bar that is created with the pop-up form. Until that form exists the fields stand alone,
 * and each opening copies them into the track bar. From then on a change of range or position is
 * handed to the track bar and its answer read back, while a move of the track bar itself comes in
 * through TrackBarChanged, which updates field and text. Keys, a mouse drag and typed text all end
 * in SetPosition or in the track bar's own actions.
 */
#include "controls/editors/pickers/track_bar_dropdown.h"

#include "platform/ui/messages.h"
#include "platform/ui/trackbar.h"

#include <QSlider>

#include <optional>

TLoomTrackBarDropDown::TLoomTrackBarDropDown(TComponent *AOwner) : TLoomCustomDropDown(AOwner)
{
    SetEditorEnabled(false);
    SetDropDownEnabled(true);
    SetEditType(etNumeric);
    DropDownHeader()->SetVisible(false);
    DropDownFooter()->SetVisible(false);
    Init();
}

// The value the track bar accepted is the one kept.
void TLoomTrackBarDropDown::PassOn(int &Field, int Value, void (TTrackBar::*Set)(int), int (TTrackBar::*Get)() const)
{
    // The field is written first, so a value set before the track bar exists is kept as it stands
    // and reaches it in BeforeDropDown.
    Field = Value;
    if (FTrackBar) {
        (FTrackBar->*Set)(Value);
        Field = (FTrackBar->*Get)();
    }
}

void TLoomTrackBarDropDown::SetMin(int Value) { PassOn(FMin, Value, &TTrackBar::SetMin, &TTrackBar::Min); }
void TLoomTrackBarDropDown::SetMax(int Value) { PassOn(FMax, Value, &TTrackBar::SetMax, &TTrackBar::Max); }
void TLoomTrackBarDropDown::SetPosition(int Value)
{
    PassOn(FPosition, Value, &TTrackBar::SetPosition, &TTrackBar::Position);
}

void TLoomTrackBarDropDown::SetPageSize(int Value)
{
    // Kept as given, with no reading back. MouseMove divides by this field, not by the track bar's
    // page size.
    FPageSize = Value;
    if (FTrackBar)
        FTrackBar->SetPageSize(Value);
}

void TLoomTrackBarDropDown::SetFrequency(int Value)
{
    FFrequency = Value;
    if (FTrackBar)
        FTrackBar->SetFrequency(Value);
}

void TLoomTrackBarDropDown::CreateDropDownForm()
{
    // The base class runs first because DropDownForm() is the parent the track bar needs.
    TLoomCustomDropDown::CreateDropDownForm();
    if (!FTrackBar) {
        FTrackBar = new TTrackBar(this);
        FTrackBar->SetParent(DropDownForm());
        FTrackBar->SetBounds(0, 0, FTrackBar->Width(), 40);
    }
    FTrackBar->OnChange = [this](TObject *) { TrackBarChanged(); };
}

void TLoomTrackBarDropDown::BeforeDropDown()
{
    TLoomCustomDropDown::BeforeDropDown();
    DropDownForm()->CancelOnDeActivate = false;
    if (FTrackBar) {
        // The range goes in before the position. With FMax 100 and FPosition 50, the position
        // would otherwise be judged against the range the new track bar started with.
        FTrackBar->SetMin(FMin);
        FTrackBar->SetMax(FMax);
        FTrackBar->SetPosition(FPosition);
        FTrackBar->SetPageSize(FPageSize);
        FTrackBar->SetFrequency(FFrequency);
        FTrackBar->SetWidth(Width());
    }
    SetDropDownControl(FTrackBar);
}

void TLoomTrackBarDropDown::TrackBarChanged()
{
    // The field is written directly, since the track bar already holds the value. Field and text
    // are both new before the handler runs.
    FPosition = FTrackBar->Position();
    SetPlainText(QString::number(FPosition));
    if (OnTrackChange)
        OnTrackChange(this);
}

void TLoomTrackBarDropDown::Change()
{
    TLoomCustomDropDown::Change();
    bool ok = false;
    const int v = Text().trimmed().toInt(&ok);
    // A text that is no integer leaves the position as it was.
    if (ok)
        SetPosition(v);
}

void TLoomTrackBarDropDown::KeyDown(WORD &Key, TShiftState Shift)
{
    // The open track bar never has the keyboard (the pop-up takes no
    // activation): its keys come through the edit and move its thumb as the
    // platform's track bar moves it, also when the edit takes typing.
    if (DroppedDown() && FTrackBar && !Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl)) {
        // Stays empty for other keys, which then go on to the base class.
        std::optional<QAbstractSlider::SliderAction> action;
        switch (Key) {
        case VK_RIGHT:
        case VK_DOWN: action = QAbstractSlider::SliderSingleStepAdd; break;
        case VK_LEFT:
        case VK_UP: action = QAbstractSlider::SliderSingleStepSub; break;
        case VK_NEXT: action = QAbstractSlider::SliderPageStepAdd; break;
        case VK_PRIOR: action = QAbstractSlider::SliderPageStepSub; break;
        case VK_HOME: action = QAbstractSlider::SliderToMinimum; break;
        case VK_END: action = QAbstractSlider::SliderToMaximum; break;
        default: break;
        }
        if (action) {
            FTrackBar->Widget()->triggerAction(*action);
            // Marks the key as used, so that the edit does not act on it as well.
            Key = 0;
            return;
        }
    }
    // The base class gets Key by reference and may change it, so the test below works on a copy.
    const WORD k = Key;
    TLoomCustomDropDown::KeyDown(Key, Shift);
    // With typing on, the arrows do not step the number here. Otherwise Up lowers and Down raises
    // it, as in the open track bar. At position 9, frequency 3 and maximum 10, Down leaves 9.
    if (EditorEnabled() || Shift.Contains(ssAlt))
        return;
    // A step that would leave the range is not taken at all.
    if (k == VK_UP && qint64(FPosition) - FFrequency >= FMin)
        SetPosition(FPosition - FFrequency);
    else if (k == VK_DOWN && qint64(FPosition) + FFrequency <= FMax)
        SetPosition(FPosition + FFrequency);
}

void TLoomTrackBarDropDown::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TLoomCustomDropDown::MouseDown(Button, Shift, X, Y);
    if (DropDownEnabled() && !EditorEnabled()) {
        FMouseX = X;
        FMouseDraging = true;
    }
}

void TLoomTrackBarDropDown::MouseMove(TShiftState Shift, int X, int Y)
{
    TLoomCustomDropDown::MouseMove(Shift, X, Y);
    if (!FMouseDraging || !DropDownEnabled() || EditorEnabled())
        return;
    // A page size below 1 counts as one pixel per step.
    const int step = (X - FMouseX) / std::max(FPageSize, 1);
    FMouseX = X;
    if (step != 0)
        SetPosition(FPosition + step);
}

void TLoomTrackBarDropDown::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TLoomCustomDropDown::MouseUp(Button, Shift, X, Y);
    FMouseDraging = false;
}
