/*
 * Fills, reads and releases the record behind a cell graphic, where the type tag decides how a
 * small set of shared fields is read. The setters store the tag and reuse the index, angle and
 * boolean fields for different things, so a field has meaning only together with the current type.
 * Objects sit behind one untyped pointer with a deleter chosen when they are set; icons have a
 * field of their own. Having a deleter does not mean the object gets freed: the destructor looks
 * at the type, the created flag or the angle before it releases anything.
 */
#include "controls/grid/core/cell_graphic.h"

#include "controls/grid/core/control_list.h"
#include "controls/grid/core/int_list.h"

#include "platform/gfx/bitmap.h"
#include "platform/rtl/floatconv.h"
#include "platform/rtl/stringlist.h"

// Image lists and balloons are released in every case; bitmaps, pictures, radio lists and icons
// only when the created flag is set. An interfaced object falls to the default branch and outlives
// the record.
TCellGraphic::~TCellGraphic()
{
    switch (FCellType) {
    case ctBitmap:
    case ctRadio:
    case ctPicture:
    case ctFilePicture:
    case ctBitButton:
        if (FCellCreated)
            FreeBitmap();
        break;
    case ctImages:
    case ctBalloon:
        FreeBitmap();
        break;
    case ctIcon:
        if (FCellCreated)
            delete FCellIcon;
        break;
    case ctCheckBox:
    case ctDataCheckBox:
    case ctRadioButton:
        // On these types angle 1 marks a balloon list riding in the object pointer.
        if (FCellAngle == 1 && FCellBitmap)
            FreeBitmap();
        break;
    default:
        break;
    }
}

void TCellGraphic::FreeBitmap()
{
    // A lent object has no deleter, so it is only forgotten. Clearing both fields makes a repeated
    // call do nothing.
    if (FCellBitmap && FCellBitmapDeleter)
        FCellBitmapDeleter(FCellBitmap);
    FCellBitmap = nullptr;
    FCellBitmapDeleter = nullptr;
}

TBitmap *TCellGraphic::Bitmap() const
{
    // The pointer is untyped, so the tag must be tested before the cast; any other type yields
    // null instead of a misread object. A bit button's glyph is a bitmap too.
    return FCellType == ctBitmap || FCellType == ctBitButton ? static_cast<TBitmap *>(FCellBitmap) : nullptr;
}

TPicture *TCellGraphic::Picture() const
{
    return FCellType == ctPicture ? static_cast<TPicture *>(FCellBitmap) : nullptr;
}

TFilePicture *TCellGraphic::FilePicture() const
{
    return FCellType == ctFilePicture ? static_cast<TFilePicture *>(FCellBitmap) : nullptr;
}

TIntList *TCellGraphic::Images() const
{
    return FCellType == ctImages ? static_cast<TIntList *>(FCellBitmap) : nullptr;
}

void TCellGraphic::SetInterfacedCell(TObject *AObject)
{
    FCellType = ctInterface;
    SetObject(AObject);
    // An interfaced cell object belongs to the caller.
    FCellBitmapDeleter = nullptr;
}

void TCellGraphic::SetBitmap(TBitmap *ABmp, bool Transparent, TCellHAlign hal, TCellVAlign val)
{
    FCellType = ctBitmap;
    SetObject(ABmp);
    FCellTransparent = Transparent;
    FCellHAlign = hal;
    FCellVAlign = val;
}

void TCellGraphic::SetPicture(TPicture *APicture, bool Transparent, TStretchMode StretchMode, int padding,
                              TCellHAlign hal, TCellVAlign val)
{
    FCellType = ctPicture;
    SetObject(APicture);
    FCellTransparent = Transparent;
    // The stretch mode travels in the angle field and the padding in the index field;
    // GetPictureSize reads both back from there.
    FCellAngle = int(StretchMode);
    FCellIndex = padding;
    FCellHAlign = hal;
    FCellVAlign = val;
}

void TCellGraphic::SetFilePicture(TFilePicture *APicture, bool Transparent, TStretchMode StretchMode, int padding,
                                  TCellHAlign hal, TCellVAlign val)
{
    FCellType = ctFilePicture;
    SetObject(APicture);
    FCellTransparent = Transparent;
    FCellAngle = int(StretchMode);
    FCellIndex = padding;
    FCellHAlign = hal;
    FCellVAlign = val;
}

void TCellGraphic::SetImageIdx(int idx, TCellHAlign hal, TCellVAlign val)
{
    FCellType = ctImageList;
    FCellIndex = idx;
    FCellHAlign = hal;
    FCellVAlign = val;
}

void TCellGraphic::SetDataImage(int idx, TCellHAlign hal, TCellVAlign val)
{
    FCellType = ctDataImage;
    FCellIndex = idx;
    FCellHAlign = hal;
    FCellVAlign = val;
}

void TCellGraphic::SetMultiImage(int Col, int Row, int dir, TCellHAlign hal, TCellVAlign val,
                                 const std::function<void(TObject *, int, int)> &Notifier)
{
    FCellType = ctImages;
    FCellBoolean = dir == 0;
    auto *list = new TIntList(Col, Row);
    list->OnChange = Notifier;
    SetObject(list);
    FCellCreated = true;
    FCellHAlign = hal;
    FCellVAlign = val;
}

void TCellGraphic::SetIcon(TIcon *aicon, TCellHAlign hal, TCellVAlign val)
{
    FCellType = ctIcon;
    // The icon does not go through SetObject and gets no deleter; the destructor deletes it
    // directly if the created flag is set.
    FCellIcon = aicon;
    FCellHAlign = hal;
    FCellVAlign = val;
}

void TCellGraphic::SetCheckBox(bool Value, bool Data, bool Flat, TCellHAlign hal, TCellVAlign val)
{
    FCellType = Data ? ctDataCheckBox : ctCheckBox;
    FCellBoolean = Value;
    FCellTransparent = Flat;
    // A leftover 1 would make SetBalloon and the destructor take the object pointer for a riding
    // balloon list.
    FCellAngle = 0;
    FCellHAlign = hal;
    FCellVAlign = val;
}

void TCellGraphic::SetCheckBox(TCheckBoxState Value, bool Flat, TCellHAlign hal, TCellVAlign val)
{
    FCellType = ctTriStateCheckBox;
    FCellCheckBoxState = Value;
    FCellBoolean = false;
    FCellTransparent = Flat;
    FCellHAlign = hal;
    FCellVAlign = val;
}

void TCellGraphic::SetRadioButton(bool Value, bool Flat, TCellHAlign hal, TCellVAlign val)
{
    FCellType = ctRadioButton;
    FCellBoolean = Value;
    FCellTransparent = Flat;
    FCellAngle = 0;
    FCellHAlign = hal;
    FCellVAlign = val;
}

void TCellGraphic::SetButton(int bw, int bh, const QString &caption, TCellHAlign hal, TCellVAlign val)
{
    FCellType = ctButton;
    // Width 80 and height 25 give 25 * 65536 + 80 = 1638480. The mask keeps a negative or too
    // large width from spilling into the height bits.
    FCellIndex = int((unsigned(bh) << 16) | (unsigned(bw) & 0xFFFFu));
    FCellText = caption;
    FCellBoolean = false;
    FCellHAlign = hal;
    FCellVAlign = val;
}

void TCellGraphic::SetBitButton(int bw, int bh, const QString &caption, TBitmap *Glyph, TCellHAlign hal,
                                TCellVAlign val)
{
    SetButton(bw, bh, caption, hal, val);
    // Must follow SetButton, which sets the type to ctButton.
    FCellType = ctBitButton;
    SetObject(Glyph);
}

void TCellGraphic::SetAngle(int AAngle)
{
    FCellType = ctRotated;
    // Arithmetic rather than a loop: an angle near the integer limits must
    // not cost millions of steps.
    if (AAngle < 0) {
        // The remainder keeps the sign of the dividend: -450 becomes -90 and then 270, while -360
        // becomes 0.
        AAngle %= 360;
        if (AAngle < 0)
            AAngle += 360;
    } else if (AAngle > 360) {
        // Shifting by one maps onto 1..360 instead of 0..359, so 450 gives 90 and 720 gives 360.
        AAngle = (AAngle - 1) % 360 + 1;
    }
    FCellAngle = AAngle;
}

void TCellGraphic::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TCellGraphic *>(Source);
    if (s == nullptr)
        return; // another class: nothing to copy
    FCellType = s->FCellType;
    FCellHAlign = s->FCellHAlign;
    FCellVAlign = s->FCellVAlign;
    FCellIndex = s->FCellIndex;
    FCellTransparent = s->FCellTransparent;
    FCellValue = s->FCellValue;
    FCellAngle = s->FCellAngle;
    FCellBoolean = s->FCellBoolean;
    FCellErrFrom = s->FCellErrFrom;
    FCellErrLen = s->FCellErrLen;
    FCellText = s->FCellText;
    // The flag comes over without the object it describes; in a record that holds no object the
    // destructor then finds null and frees nothing.
    FCellCreated = s->FCellCreated;
}

TPoint TCellGraphic::GetPictureSize(int cw, int rh, bool) const
{
    int w = 0;
    int h = 0;
    if (FCellType == ctPicture && FCellBitmap) {
        w = Picture()->Width();
        h = Picture()->Height();
    } else if (FCellType == ctFilePicture && FCellBitmap) {
        w = FilePicture()->Width();
        h = FilePicture()->Height();
    } else {
        // Not a picture: nothing to draw.
        return TPoint(0, 0);
    }
    // The padding is taken once from each dimension, not once per side: a cell of 104 x 104 with
    // padding 4 leaves 100 x 100.
    cw -= FCellIndex;
    rh -= FCellIndex;
    auto ratios = [&](double &rx, double &ry) {
        // An empty picture side counts as ratio 1, which avoids a division by zero.
        rx = w > 0 ? double(cw) / w : 1.0;
        ry = h > 0 ? double(rh) / h : 1.0;
    };
    auto fit = [&](double rx, double ry) {
        // The smaller ratio limits the size, and its side fills the cell exactly. A 200 x 100
        // picture in 100 x 100 has ratios 0.5 and 1, giving 100 x 50.
        if (rx >= ry)
            return TPoint(int(RoundHalfEven(w * ry)), rh);
        return TPoint(cw, int(RoundHalfEven(h * rx)));
    };
    switch (TStretchMode(FCellAngle)) {
    case Stretch:
        return TPoint(cw, rh);
    case StretchWithAspectRatio: {
        double rx, ry;
        ratios(rx, ry);
        return fit(rx, ry);
    }
    case Shrink:
        if (cw >= w && rh >= h)
            return TPoint(w, h);
        return TPoint(cw, rh);
    case ShrinkWithAspectRatio: {
        if (cw >= w && rh >= h)
            return TPoint(w, h);
        double rx, ry;
        ratios(rx, ry);
        // For a non-empty picture at least one ratio is below 1 here, so the cap never changes
        // which side limits: 200 x 50 in 100 x 100 gives 0.5 and 2, capped to 1, hence 100 x 25.
        return fit(std::min(rx, 1.0), std::min(ry, 1.0));
    }
    default:
        return TPoint(w, h);
    }
}

void TCellGraphic::SetProgress(TColor Color, TColor BackColor)
{
    FCellType = ctProgress;
    FCellColor = Color;
    FCellColorTo = BackColor;
    FCellBoolean = false;
    FCellErrFrom = 0;
    FCellErrLen = 100;
}

void TCellGraphic::SetRating(int Count, TColor EmptyColor, TColor FullColor)
{
    FCellType = ctRating;
    // The star count is kept in the angle field, as SetShape does with the shape number.
    FCellAngle = Count;
    FCellColor = EmptyColor;
    FCellColorTo = FullColor;
}

void TCellGraphic::SetShape(int Shape, TColor FillColor, TColor BorderColor)
{
    FCellType = ctShape;
    FCellAngle = Shape;
    FCellColor = FillColor;
    FCellColorTo = BorderColor;
}

void TCellGraphic::SetRadioGroup(TStrings *Items, bool Horizontal, int Index)
{
    // Must run before SetObject overwrites the old pointer and deleter. Items must not be the list
    // already held, as that one is deleted here.
    FreeBitmap();
    FCellType = ctRadio;
    SetObject(Items);
    FCellCreated = true;
    FCellBoolean = Horizontal;
    FCellIndex = Index;
}

void TCellGraphic::SetBalloon(TStrings *List, TBalloonIcon Icon)
{
    const bool riding = FCellType == ctCheckBox || FCellType == ctDataCheckBox || FCellType == ctRadioButton;
    // Angle 1 means an earlier balloon list is still held; it goes before the new one replaces it.
    if (riding && FCellAngle == 1)
        FreeBitmap();
    if (!riding) {
        if (FCellType == ctBalloon)
            FreeBitmap();
        FCellType = ctBalloon;
    }
    SetObject(List);
    FCellIndex = static_cast<int>(Icon);
    // This mark is what the destructor and the next SetBalloon test; a standalone balloon is known
    // by its type alone.
    FCellAngle = riding ? 1 : 0;
}

void TCellGraphic::DetachBalloon()
{
    FreeBitmap();
    FCellAngle = 0;
}

void TCellGraphic::SetLentRadioGroup(TStrings *Items, bool Horizontal, int Index)
{
    // Tested before the flag is cleared below, since it tells whether the held object is the
    // record's own.
    if (FCellCreated)
        FreeBitmap();
    FCellType = ctRadio;
    FCellBitmap = Items;
    FCellBitmapDeleter = nullptr;
    FCellCreated = false;
    FCellBoolean = Horizontal;
    FCellIndex = Index;
    // The item count is taken once, at this call; items added to the caller's list later do not
    // change it.
    FCellAngle = Items ? Items->Count() : 0;
}
