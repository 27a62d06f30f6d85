#pragma once

// The record a cell keeps when it shows more than its text: an image, a
// check box, a button, a node, a progress bar... Its type decides what the
// fields mean. The record owns its bitmap or icon only as Destroy says.

#include "controls/grid/core/grid_defs.h"

#include "platform/rtl/persistent.h"
#include "platform/ui/stdctrls.h"

#include <QVariant>

class TBitmap;
class TIcon;
class TPicture;
class TFilePicture;
class TIntList;

class TCellGraphic : public TPersistent
{
public:
    TCellGraphic() = default;
    TCellGraphic(const TCellGraphic &) = delete;
    TCellGraphic &operator=(const TCellGraphic &) = delete;
    ~TCellGraphic() override;

    // ---- typed setters: each sets the type and its fields, nothing else
    void SetInterfacedCell(TObject *AObject);
    void SetBitmap(TBitmap *ABmp, bool Transparent, TCellHAlign hal, TCellVAlign val);
    void SetPicture(TPicture *APicture, bool Transparent, TStretchMode StretchMode, int padding, TCellHAlign hal,
                    TCellVAlign val);
    void SetFilePicture(TFilePicture *APicture, bool Transparent, TStretchMode StretchMode, int padding,
                        TCellHAlign hal, TCellVAlign val);
    void SetImageIdx(int idx, TCellHAlign hal, TCellVAlign val);
    void SetDataImage(int idx, TCellHAlign hal, TCellVAlign val);
    // The new integer list belongs to the record.
    void SetMultiImage(int Col, int Row, int dir, TCellHAlign hal, TCellVAlign val,
                       const std::function<void(TObject *, int, int)> &Notifier);
    void SetIcon(TIcon *aicon, TCellHAlign hal, TCellVAlign val);
    void SetCheckBox(bool Value, bool Data, bool Flat, TCellHAlign hal, TCellVAlign val);
    void SetCheckBox(TCheckBoxState Value, bool Flat, TCellHAlign hal, TCellVAlign val);
    void SetRadioButton(bool Value, bool Flat, TCellHAlign hal, TCellVAlign val);
    // A group of radio items (the record owns the list); Index -1 keeps the
    // chosen item as the cell's text instead of an index.
    void SetRadioGroup(TStrings *Items, bool Horizontal, int Index);
    // Width in the low 16 bits of the index field, height in the high 16 bits.
    void SetButton(int bw, int bh, const QString &caption, TCellHAlign hal, TCellVAlign val);
    void SetBitButton(int bw, int bh, const QString &caption, TBitmap *Glyph, TCellHAlign hal, TCellVAlign val);
    // A progress bar over the cell's value (0..100): bar colour and the
    // colour of the rest; the text takes the two colours inverted.
    void SetProgress(TColor Color, TColor BackColor);
    // Count stars of 16 x 16 pixels, full ones in FullColor, empty in EmptyColor.
    void SetRating(int Count, TColor EmptyColor, TColor FullColor);
    // A shape (TCellShape order) filled in FillColor with a BorderColor outline.
    void SetShape(int Shape, TColor FillColor, TColor BorderColor);
    // Brought into 0..360 (360 itself stays).
    void SetAngle(int AAngle);
    // A balloon's two-line list (title, text), owned by the record. On a
    // check box or radio button it rides along (angle 1); any other record
    // becomes a standalone balloon (angle 0).
    void SetBalloon(TStrings *List, TBalloonIcon Icon);
    // Frees a riding balloon's list; the check box stays.
    void DetachBalloon();
    // A radio group over a list the caller keeps.
    void SetLentRadioGroup(TStrings *Items, bool Horizontal, int Index);

    // Copies the type, alignments, index, flags, value, angle, error range,
    // text and created flag; never the object references, the variant or the
    // tri-state value.
    void Assign(const TPersistent *Source) override;

    // The size a picture cell's picture is drawn at in a cw x rh cell.
    TPoint GetPictureSize(int cw, int rh, bool hastext) const;

    // ---- fields (read and written directly, as the painter and the grid do)
    TCellType CellType() const { return FCellType; }
    void SetCellType(TCellType v) { FCellType = v; }
    TCellVAlign CellVAlign() const { return FCellVAlign; }
    void SetCellVAlign(TCellVAlign v) { FCellVAlign = v; }
    TCellHAlign CellHAlign() const { return FCellHAlign; }
    void SetCellHAlign(TCellHAlign v) { FCellHAlign = v; }
    int CellIndex() const { return FCellIndex; }
    void SetCellIndex(int v) { FCellIndex = v; }
    bool CellTransparent() const { return FCellTransparent; }
    void SetCellTransparent(bool v) { FCellTransparent = v; }
    bool CellCreated() const { return FCellCreated; }
    void SetCellCreated(bool v) { FCellCreated = v; }
    bool CellBoolean() const { return FCellBoolean; }
    void SetCellBoolean(bool v) { FCellBoolean = v; }
    TCheckBoxState CellCheckBoxState() const { return FCellCheckBoxState; }
    void SetCellCheckBoxState(TCheckBoxState v) { FCellCheckBoxState = v; }
    int CellAngle() const { return FCellAngle; }
    void SetCellAngle(int v) { FCellAngle = v; }
    double CellValue() const { return FCellValue; }
    void SetCellValue(double v) { FCellValue = v; }
    int CellErrFrom() const { return FCellErrFrom; }
    void SetCellErrFrom(int v) { FCellErrFrom = v; }
    int CellErrLen() const { return FCellErrLen; }
    void SetCellErrLen(int v) { FCellErrLen = v; }
    QString CellText() const { return FCellText; }
    void SetCellText(const QString &v) { FCellText = v; }
    QVariant CellVar() const { return FCellVar; }
    // The two colours of progress bars, ratings and shapes.
    TColor CellColor() const { return FCellColor; }
    void SetCellColor(TColor v) { FCellColor = v; }
    TColor CellColorTo() const { return FCellColorTo; }
    void SetCellColorTo(TColor v) { FCellColorTo = v; }
    void SetCellVar(const QVariant &v) { FCellVar = v; }

    // The object the type refers to (bitmap, picture, file picture, image
    // list, interfaced object ...), typed by the caller who knows the type.
    void *CellBitmap() const { return FCellBitmap; }
    TBitmap *Bitmap() const;
    TPicture *Picture() const;
    TFilePicture *FilePicture() const;
    TIntList *Images() const;
    TIcon *CellIcon() const { return FCellIcon; }

private:
    template <class T>
    void SetObject(T *object)
    {
        FCellBitmap = object;
        FCellBitmapDeleter = object ? +[](void *p) { delete static_cast<T *>(p); } : nullptr;
    }
    void FreeBitmap();

    TCellType FCellType = ctNone;
    void *FCellBitmap = nullptr;
    void (*FCellBitmapDeleter)(void *) = nullptr;
    TIcon *FCellIcon = nullptr;
    TCellVAlign FCellVAlign = vaTop;
    TCellHAlign FCellHAlign = haLeft;
    int FCellIndex = 0;
    bool FCellTransparent = false;
    bool FCellCreated = false;
    bool FCellBoolean = false;
    int FCellAngle = 0;
    double FCellValue = 0;
    int FCellErrFrom = 0;
    int FCellErrLen = 0;
    QString FCellText;
    QVariant FCellVar;
    TColor FCellColor = clNone;
    TColor FCellColorTo = clNone;
    TCheckBoxState FCellCheckBoxState = TCheckBoxState::cbUnchecked;
};
