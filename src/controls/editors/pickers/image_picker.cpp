/*
 * Keeps a collection of captioned pictures and lets the user choose one in a pop-up selector, with
 * the choice held in FItemIndex. The selector has its own items: CreateDropDownForm makes it, and
 * UpdateList copies the collection into it before the pop-up opens, so it must exist first. A
 * choice set by code passes through SetItemIndex, which repaints and notifies. BeforeDropDown
 * notes the index at opening, and a cancelled closing goes back to it.
 */
#include "controls/editors/pickers/image_picker.h"

#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

// The picker shows each picture at its own size in a drop-down, which lies on
// one screen: a picture no screen holds is not decoded.
constexpr TPictureLimits PickerPictureLimits = ScreenPictureLimits;

} // namespace

void TImageItem::Assign(const TPersistent *Source)
{
    const auto *src = dynamic_cast<const TImageItem *>(Source);
    if (!src) {
        TCollectionItem::Assign(Source);
        return;
    }
    AssignCaptionImage(*src);
    FHint = src->FHint;
}

TLoomImagePickerDropDown::TLoomImagePickerDropDown(TComponent *AOwner)
    : TSelectorListDropDown(AOwner), FItems(std::make_unique<TImageItems>(nullptr))
{
    // The handler is empty, so a changed item does not reach an open selector by itself;
    // UpdateList copies it over at the next opening or through RefreshList.
    FItems->OnChange = [](TObject *) {};
    SetEditorEnabled(false);
    SetDropDownEnabled(true);
    SetCursor(crArrow);
    Init();
}

TLoomImagePickerDropDown::~TLoomImagePickerDropDown() { FItems->OnChange = nullptr; }

void TLoomImagePickerDropDown::SetItemIndex(int Value)
{
    // An index past the end is ignored, not clamped: with 3 items, 3 changes nothing, while -1 is
    // accepted and means no choice.
    if (Value == FItemIndex || Value >= FItems->Count())
        return;
    FItemIndex = Value;
    Invalidate();
    UpdateBorders();
    Change();
    // OnSelect follows Change and runs for choices made by code as well, including the one a
    // cancelled pop-up restores.
    if (OnSelect)
        OnSelect(this);
}

int TLoomImagePickerDropDown::ImageIndex() const
{
    // The stored index can outlive its item when items are removed, so it is checked against the
    // present count.
    if (FItemIndex < 0 || FItemIndex >= FItems->Count())
        return -1;
    return FItems->Items(FItemIndex)->ImageIndex();
}

// Takes the first item with this image, so later duplicates are not reached; a Value no item has
// clears the choice.
void TLoomImagePickerDropDown::SetImageIndex(int Value)
{
    for (int i = 0; i < FItems->Count(); ++i)
        if (FItems->Items(i)->ImageIndex() == Value) {
            SetItemIndex(i);
            return;
        }
    SetItemIndex(-1);
}

void TLoomImagePickerDropDown::AddImagesFromFolder(const QString &AFolder, bool SetImageCaption)
{
    const QFileInfo spec(AFolder);
    const QDir dir = spec.dir();
    const QString mask = spec.fileName().isEmpty() ? QStringLiteral("*") : spec.fileName();
    QStringList names = dir.entryList({mask}, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System |
                                                  QDir::NoDotAndDotDot,
                                      QDir::NoSort);
    // File systems list in no fixed order: name order, case-insensitive.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(),
                     [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    FItems->BeginUpdate();
    for (const QString &name : names) {
        TImageItem *it = FItems->Add();
        try {
            it->Image()->LoadFromFile(dir.filePath(name), PickerPictureLimits);
            // Set after the load, so that an exception skips the caption too.
            if (SetImageCaption)
                it->SetCaption(name);
        } catch (const std::exception &) {
            // Not a picture that can be read: the item stays, empty.
            it->Image()->Clear();
        }
    }
    FItems->EndUpdate();
}

void TLoomImagePickerDropDown::AddImagesFromImageList()
{
    if (!Images())
        return;
    FItems->BeginUpdate();
    // Appends to the items already there; a second call adds the same images again.
    for (int i = 0; i < Images()->Count(); ++i)
        FItems->Add()->SetImageIndex(i);
    FItems->EndUpdate();
}

// ---- the pop-up

void TLoomImagePickerDropDown::CreateDropDownForm()
{
    TLoomCustomDropDown::CreateDropDownForm();
    MakeSelector(stImage, std::max(Width(), 100));
    FItemSelector->SetColor(DropDownColor());
    FItemSelector->UpdateSelectorPanel();
    SetDropDownControl(FItemSelector);
}

void TLoomImagePickerDropDown::UpdateList()
{
    if (!FItemSelector)
        return;
    PrepareSelector(FColumns);
    FItemSelector->ItemAppearance()->Assign(FItemAppearance.get());
    FillSelector([this](TSelectorItem &it, int i) {
        const TImageItem *src = FItems->Items(i);
        it.SetCaption(src->Caption());
        it.SetImage(*src->Image());
        it.SetImageIndex(src->ImageIndex());
        it.SetHint(src->Hint());
    });
    ShowSelectorChoice();
}

void TLoomImagePickerDropDown::BeforeDropDown()
{
    TLoomCustomDropDown::BeforeDropDown();
    UpdateList();
    if (FItemSelector) {
        // The inner handler tests OnDrawItem again at each drawing, as it may be cleared while the
        // pop-up is open.
        if (OnDrawItem)
            FItemSelector->OnDrawItem = [this](TObject *s, TCanvas *c, const TRect &r, int i) {
                if (OnDrawItem)
                    OnDrawItem(s, c, r, i);
            };
        else
            FItemSelector->OnDrawItem = nullptr;
    }
    FOldItemIndex = FItemIndex;
}

void TLoomImagePickerDropDown::SizeDropDown() { SizeListDropDown(); }

void TLoomImagePickerDropDown::DoHideDropDown(bool CancelChanges)
{
    TLoomCustomDropDown::DoHideDropDown(CancelChanges);
    if (CancelChanges && FItemSelector)
        SetItemIndex(FOldItemIndex);
}

// ---- wheel and keys

void TLoomImagePickerDropDown::Wheel(bool Down)
{
    if (!Enabled() || ReadOnly() || !FItemSelector)
        return;
    FInternalCall = true;
    WheelList(Down);
    FInternalCall = false;
}

void TLoomImagePickerDropDown::WheelDown()
{
    TLoomCustomDropDown::WheelDown();
    Wheel(true);
}

void TLoomImagePickerDropDown::WheelUp()
{
    TLoomCustomDropDown::WheelUp();
    Wheel(false);
}

void TLoomImagePickerDropDown::Dispatch(TMessage &Message)
{
    if (Message.Msg != WM_KEYDOWN) {
        TLoomCustomDropDown::Dispatch(Message);
        return;
    }
    const WORD key = WORD(Message.WParam);
    const TShiftState shift = KeyDataToShiftState(Message.LParam);
    // Enter takes the hot item before the base sees the key, while DroppedDown still tells the
    // state at the key press; ListKeysAfterBase then learns from the flag that the key has been
    // used.
    const bool handled = Enabled() && DroppedDown() && key == VK_RETURN && TakeHotItem();
    TLoomCustomDropDown::Dispatch(Message);
    if (Enabled() && !shift.Contains(ssAlt))
        ListKeysAfterBase(key, shift, handled, FColumns);
}

// ---- painting in the edit

void TLoomImagePickerDropDown::PaintEditContent(TCanvas &Canvas)
{
    TLoomCustomDropDown::PaintEditContent(Canvas);
    // Leaves out the button and a small margin: 120 wide with an 18 wide button gives a right edge
    // of 100. A picture 40 wide then starts at 1 + (99 - 40) / 2 = 30.
    const TRect r(1, 1, Width() - DropDownButtonWidth() - 2, Height() - 2);
    if (OnDrawSelectedImage) {
        OnDrawSelectedImage(this, &Canvas, r);
        return;
    }
    if (FItemIndex < 0 || FItemIndex >= FItems->Count())
        return;
    const TImageItem *it = FItems->Items(FItemIndex);
    if (!it->Image()->Empty()) {
        const int w = it->Image()->Width(), h = it->Image()->Height();
        Canvas.Draw(r.Left + (r.Width() - w) / 2, r.Top + (r.Height() - h) / 2, *it->Image()->Graphic());
    } else if (Images() && it->ImageIndex() >= 0) {
        const int w = Images()->Width(), h = Images()->Height();
        Images()->Draw(Canvas, r.Left + (r.Width() - w) / 2, r.Top + (r.Height() - h) / 2, it->ImageIndex());
    }
}
