/*
 * Implements three panels for picking a colour: a honeycomb of hexagons, a spectrum picture with
 * two preview boxes, and a palette of boxes backed by a collection. Each one turns a mouse
 * position into a cell, pixel or item, stores the result as the selected colour, asks for a
 * repaint and then calls its event, OnSelect for the first two and OnItemSelect for the palette.
 * The hot entry under the pointer is kept apart from the selected one. Honeycomb cells are
 * numbered from 1 and palette items from 0, with -1 meaning none in both.
 */
#include "controls/editors/pickers/color_selectors.h"

#include "platform/ui/application.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>
#include <algorithm>

namespace {

// The honeycomb's colours, row by row (7, 8, ... 13, 12, ... 7 cells).
constexpr std::uint32_t kCubeColors[TLoomColorCubePanel::CellCount] = {
    0x003366, 0x336699, 0x3366CC, 0x003399, 0x000099, 0x0000CC, 0x000066,
    0x006666, 0x006699, 0x0099CC, 0x0066CC, 0x0033CC, 0x0000FF, 0x3333FF, 0x333399,
    0x008080, 0x009999, 0x33CCCC, 0x00CCFF, 0x0099FF, 0x0066FF, 0x3366FF, 0x3333CC, 0x666699,
    0x339966, 0x00CC99, 0x00FFCC, 0x00FFFF, 0x33CCFF, 0x3399FF, 0x6699FF, 0x6666FF, 0x6600FF, 0x6600CC,
    0x339933, 0x00CC66, 0x00FF99, 0x66FFCC, 0x66FFFF, 0x66CCFF, 0x99CCFF, 0x9999FF, 0x9966FF, 0x9933FF, 0x9900FF,
    0x006600, 0x00CC00, 0x00FF00, 0x66FF99, 0x99FFCC, 0xCCFFFF, 0xCCECFF, 0xCCCCFF, 0xCC99FF, 0xCC66FF, 0xCC00FF,
    0x9900CC,
    0x003300, 0x008000, 0x33CC33, 0x66FF66, 0x99FF99, 0xCCFFCC, 0xFFFFFF, 0xFFCCFF, 0xFF99FF, 0xFF66FF, 0xFF00FF,
    0xCC00CC, 0x660066,
    0x336600, 0x009900, 0x66FF33, 0x99FF66, 0xCCFF99, 0xFFFFCC, 0xFFCCCC, 0xFF99CC, 0xFF66CC, 0xFF33CC, 0xCC0099,
    0x800080,
    0x333300, 0x669900, 0x99FF33, 0xCCFF66, 0xFFFF99, 0xFFCC99, 0xFF9999, 0xFF6699, 0xFF3399, 0xCC3399, 0x990099,
    0x666633, 0x99CC00, 0xCCFF33, 0xFFFF66, 0xFFCC66, 0xFF9966, 0xFF7C80, 0xFF0066, 0xD60093, 0x993366,
    0x808000, 0xCCCC00, 0xFFFF00, 0xFFCC00, 0xFF9933, 0xFF6600, 0xFF5050, 0xCC0066, 0x660033,
    0x996633, 0xCC9900, 0xFF9900, 0xCC6600, 0xFF3300, 0xFF0000, 0xCC0000, 0x990033,
    0x663300, 0x996600, 0xCC3300, 0x993300, 0x990000, 0x800000, 0xA50021,
};

// The theme palette: six rows of ten.
constexpr std::uint32_t kPaletteColors[60] = {
    0xFFFFFF, 0x000000, 0xEEECE1, 0x1F497D, 0x4F81BD, 0xC0504D, 0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646,
    0xF2F2F2, 0x7F7F7F, 0xDDD9C3, 0xC2CEDA, 0xDBE5F1, 0xF2DCDB, 0xEBF1DD, 0xE5E0EC, 0xDBEEF3, 0xFDEADA,
    0xD8D8D8, 0x595959, 0xC4BD97, 0x8DB3E2, 0xB8CCE4, 0xE5B9B7, 0xD7E3BC, 0xCCC1D9, 0xB7DDE8, 0xFBD5B5,
    0xBFBFBF, 0x3F3F3F, 0x938953, 0x548DD4, 0x95B3D7, 0xD99694, 0xC3D69B, 0xB2A2C7, 0x92CDDC, 0xFAC08F,
    0xA5A5A5, 0x262626, 0x494429, 0x17365D, 0x366092, 0x953734, 0x76923C, 0x5F497A, 0x31859B, 0xE36C09,
    0x7F7F7F, 0x0C0C0C, 0x1D1B10, 0x0F243E, 0x244061, 0x632423, 0x4F6128, 0x3F3151, 0x205867, 0x974806,
};

// Canvas.Polygon is given a vector, while Hexagon returns a fixed array.
std::vector<TPoint> ToVector(const std::array<TPoint, 6> &a) { return std::vector<TPoint>(a.begin(), a.end()); }

} // namespace

// ---------------------------------------------------------------- honeycomb

TLoomColorCubePanel::TLoomColorCubePanel(TComponent *AOwner) : TLoomCustomColorSelectorPanel(AOwner)
{
    InitCells();
    ResetSize();
    SetShowHint(true);
}

void TLoomColorCubePanel::InitCells()
{
    // Half the width of a cell and a quarter of its height, so a hexagon spans 12 by 12 pixels
    // between its outermost points.
    FCubeSize = TSize(6, 3);
    const int w = FCubeSize.cx;
    int cell = 0;
    for (int n = 1; n <= 13; ++n) {
        // Rows grow from 7 cells to 13 in row 7 and shrink back to 7 in row 13, 127 in all. The
        // colour table and the cell array must match that total.
        const int count = n <= 7 ? n + 6 : 20 - n;
        // Each row starts w = 6 pixels, half a cell, beside its neighbour so that the hexagons
        // interlock. Row 1 starts at 55, row 7 at 55 - 36 = 19, row 8 at 6 + 19 = 25 and row 13 at
        // 55 again.
        const int firstX = n <= 7 ? 55 - w * (n - 1) : (n - 7) * w + 19;
        // Rows are 10 pixels apart. A cell's lower tip lies 6 below its centre and the next row's
        // shoulders start at 10 - 3 = 7, so the rows fit into each other.
        const int y = 20 + 10 * (n - 1);
        for (int k = 0; k < count; ++k, ++cell) {
            // The array is filled from 0, whereas Cell() is called with 1 to CellCount elsewhere.
            FCubeCells[cell].Center = TPoint(firstX + 2 * w * k, y);
            FCubeCells[cell].Color = RgbHex(kCubeColors[cell]);
        }
    }
}

void TLoomColorCubePanel::ResetSize()
{
    FHotIndex = -1;
    // The size follows from the numbers in InitCells: the widest row has centres from 19 to 163,
    // leaving 19 on the right of 182, and the rows run from 20 to 140, leaving 20 below. Change
    // both places together.
    SetBounds(Left(), Top(), 182, 160);
}

void TLoomColorCubePanel::SetShowRGBHint(bool Value)
{
    FShowRGBHint = Value;
    SetShowHint(Value);
}

void TLoomColorCubePanel::SelectColor(TColor Color, int Index)
{
    FSelectedColor = Color;
    // A valid index is taken as it is, without comparing its colour, which spares the search. Any
    // other index leads to a search for the first cell of that colour.
    if (Index >= 1 && Index <= CellCount) {
        FSelectedIndex = Index;
        return;
    }
    // If no cell matches, no cell is framed, but the colour itself stays selected. This method
    // does not repaint; MouseDown does so after calling it.
    FSelectedIndex = -1;
    for (int i = 1; i <= CellCount; ++i)
        if (Cell(i).Color == Color) {
            FSelectedIndex = i;
            break;
        }
}

int TLoomColorCubePanel::CellAt(int X, int Y) const
{
    const int w = FCubeSize.cx;
    for (int i = 1; i <= CellCount; ++i) {
        const int dx = X - Cell(i).Center.X, dy = Y - Cell(i).Center.Y;
        // The hit area is a circle of radius 6 around the centre, not the hexagon. A corner at (6,
        // 3) gives 36 + 9 = 45, more than 36, and so misses. Where circles of neighbouring cells
        // meet or overlap, the lower index wins.
        if (dx * dx + dy * dy <= w * w)
            return i;
    }
    return -1;
}

std::array<TPoint, 6> TLoomColorCubePanel::Hexagon(TPoint C, int W, int H)
{
    // The points run clockwise on screen from the upper left. With centre (55, 20), W = 6 and H =
    // 3 they are (49, 17), (55, 14), (61, 17), (61, 23), (55, 26) and (49, 23). Smaller W and H
    // give a hexagon nested inside.
    return {TPoint(C.X - W, C.Y - H), TPoint(C.X, C.Y - 2 * H), TPoint(C.X + W, C.Y - H),
            TPoint(C.X + W, C.Y + H), TPoint(C.X, C.Y + 2 * H), TPoint(C.X - W, C.Y + H)};
}

void TLoomColorCubePanel::DrawCell(TCanvas &Canvas, int Index)
{
    if (Index < 1 || Index > CellCount)
        return;
    const TCubeCell &c = Cell(Index);
    const int w = FCubeSize.cx, h = FCubeSize.cy;
    Canvas.Brush()->SetStyle(bsSolid);
    Canvas.Pen()->SetColor(c.Color);
    Canvas.Brush()->SetColor(c.Color);
    Canvas.Polygon(ToVector(Hexagon(c.Center, w, h)));
    auto frames = [&](TColor outer) {
        // The clear brush keeps the cell's fill visible. The second, smaller hexagon puts a white
        // ring inside the coloured one, so the frame also shows up on cells of a similar colour.
        Canvas.Brush()->SetStyle(bsClear);
        Canvas.Pen()->SetColor(outer);
        Canvas.Polygon(ToVector(Hexagon(c.Center, w - 1, h)));
        Canvas.Pen()->SetColor(clWhite);
        Canvas.Polygon(ToVector(Hexagon(c.Center, w - 2, h - 1)));
    };
    if (Index == FHotIndex)
        frames(clRed);
    // Drawn after the hot frame, so a cell that is both hot and selected appears with the black
    // frame.
    if (Index == FSelectedIndex)
        frames(clBlack);
}

void TLoomColorCubePanel::Paint()
{
    for (int i = 1; i <= CellCount; ++i)
        DrawCell(*Canvas(), i);
}

void TLoomColorCubePanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TLoomCustomColorSelectorPanel::MouseDown(Button, Shift, X, Y);
    const int i = CellAt(X, Y);
    // A press between cells or in the margin leaves the selection alone and raises no event.
    if (i < 0)
        return;
    // Passing the index selects exactly the cell that was hit. The selection is complete before
    // OnSelect runs, so the handler can read it.
    SelectColor(Cell(i).Color, i);
    Invalidate();
    if (OnSelect)
        OnSelect(this);
}

void TLoomColorCubePanel::MouseMove(TShiftState Shift, int X, int Y)
{
    TLoomCustomColorSelectorPanel::MouseMove(Shift, X, Y);
    const int i = CellAt(X, Y);
    if (i < 0) {
        if (FShowRGBHint) {
            SetHint(QString());
            QToolTip::hideText();
        }
        return;
    }
    // Moves within one cell stop here, which avoids repainting the whole honeycomb for each mouse
    // message.
    if (i == FHotIndex)
        return;
    FHotIndex = i;
    Invalidate();
    if (FShowRGBHint) {
        const TColor c = Cell(i).Color;
        // For the first cell, 0x003366, the text reads "Red: 0,  Green: 51,  Blue: 102".
        SetHint(QStringLiteral("Red: %1,  Green: %2,  Blue: %3")
                    .arg(GetRValue(c))
                    .arg(GetGValue(c))
                    .arg(GetBValue(c)));
        // Removes a tip that may still show the previous cell's values.
        QToolTip::hideText();
    }
}

void TLoomColorCubePanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TLoomCustomColorSelectorPanel::MouseUp(Button, Shift, X, Y);
    // Comes on release, when the press has already stored and reported the colour.
    ShouldHide();
}

// ---------------------------------------------------------------- spectrum

const TBitmap &SpectrumBitmap()
{
    // Built on the first call and then shared by every spectrum panel. The bitmap is deliberately
    // kept for the life of the program, so the returned reference never dangles, even during
    // shutdown.
    static const TBitmap *spectrum = [] {
        QImage img(128, 128, QImage::Format_RGB32);
        for (int x = 0; x < 128; ++x) {
            // The hue advances from left to right: column 64 gives 180 and column 127 gives 357,
            // which stays inside the valid range of 0 to 359.
            const QColor full = QColor::fromHsv(x * 360 / 128, 255, 255);
            for (int y = 0; y < 128; ++y) {
                // White at the top, the full colour in row 64, black at the bottom.
                auto mix = [](int a, int b, int num, int den) { return a + (b - a) * num / den; };
                // In the red column 0, row 32 has green 255 + (0 - 255) * 32 / 64 = 128, a light
                // red. The lower half divides by 63 because rows 65 to 127 are steps 1 to 63, so
                // the last row reaches pure black.
                QColor c;
                if (y <= 64)
                    c = QColor(mix(255, full.red(), y, 64), mix(255, full.green(), y, 64),
                               mix(255, full.blue(), y, 64));
                else
                    c = QColor(mix(full.red(), 0, y - 64, 63), mix(full.green(), 0, y - 64, 63),
                               mix(full.blue(), 0, y - 64, 63));
                img.setPixel(x, y, c.rgb());
            }
        }
        auto *b = new TBitmap;
        b->LoadFromImage(img);
        return b;
    }();
    return *spectrum;
}

QImage EyedropperPicture()
{
    // Drawn along the diagonal from the tip (bottom left) to the bulb (top
    // right): a black outline around a white glass tube, a collar across its
    // end and the dark rubber bulb; everything else transparent.
    QImage img(32, 32, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it must be cleared before the painter draws on only
    // part of it.
    img.fill(Qt::transparent);
    QPainter p(&img);
    // Without smoothing each pixel is either fully drawn or transparent, which keeps the small
    // pointer crisp.
    p.setRenderHint(QPainter::Antialiasing, false);
    auto line = [&p](int x1, int y1, int x2, int y2, const QColor &c, int width) {
        // Flat caps end the line at its end points; other caps would lengthen the thick strokes.
        p.setPen(QPen(c, width, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(x1, y1, x2, y2);
    };
    // The order of drawing matters: the white line, 3 wide, goes over this black one, 5 wide, and
    // leaves a black edge on both sides.
    line(3, 28, 19, 12, Qt::black, 5);  // the tube's outline
    line(4, 27, 18, 13, Qt::white, 3);  // the glass
    line(1, 30, 4, 27, Qt::black, 2);   // the tip
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(64, 64, 64));
    p.drawEllipse(QPoint(24, 7), 6, 6); // the bulb
    line(16, 9, 22, 15, Qt::black, 3);  // the collar, in front of the bulb
    // The painter has to finish before the image is changed directly and returned.
    p.end();
    // Sets the hot spot pixel explicitly, so the visible tip covers the point that is picked
    // however the strokes were rasterised.
    img.setPixel(EyedropperHotX, EyedropperHotY, qRgba(0, 0, 0, 255));
    return img;
}

TLoomColorSpectrumPanel::TLoomColorSpectrumPanel(TComponent *AOwner) : TLoomCustomColorSelectorPanel(AOwner)
{
    FSpectrumImage = new TImage(this);
    FSpectrumImage->SetParent(this);
    FSpectrumImage->SetBounds(0, 10, 128, 128);
    FSpectrumImage->Picture()->Bitmap()->Assign(SpectrumBitmap());
    // The picker's own pointer: the eyedropper's tip marks the pixel taken.
    if (!Screen->HasCursor(crEyedropper))
        Screen->SetCursors(crEyedropper, QCursor(QPixmap::fromImage(EyedropperPicture()), EyedropperHotX,
                                                 EyedropperHotY));
    // The cursor is registered with the screen only if it is not there yet, so later panels reuse
    // it. That has to happen before it is assigned here.
    FSpectrumImage->SetCursor(crEyedropper);
    // The events are taken from the image, not the panel, so X and Y are already pixel positions
    // within the spectrum and need no offset.
    FSpectrumImage->OnMouseMove = [this](TObject *, TShiftState, int X, int Y) { ImageMouseMove(X, Y); };
    FSpectrumImage->OnMouseDown = [this](TObject *, TMouseButton, TShiftState, int X, int Y) {
        ImageMouseDown(X, Y);
    };
    FSpectrumImage->OnMouseUp = [this](TObject *, TMouseButton, TShiftState, int, int) { ShouldHide(); };
    // Comes last because it reads the image's size and centres the image in the panel.
    Layout();
}

TLoomColorSpectrumPanel::~TLoomColorSpectrumPanel() = default;

void TLoomColorSpectrumPanel::Layout()
{
    SetBounds(Left(), Top(), 150, 174);
    const int iw = FSpectrumImage->Width(), ih = FSpectrumImage->Height();
    // With the 128 by 128 image this gives (150 - 128) / 2 = 11 on either side.
    const int left = (Width() - iw) / 2;
    FSpectrumImage->SetBounds(left, 10, iw, ih);
    const int b = 10 + ih;
    // For that image b is 138. The selected box runs from 10 to 73 and the hot box from 77 to 140,
    // both from 146 to 166. Together they line up with the frame around the image.
    FSelectedRect = TRect(left - 1, b + 8, left + iw / 2 - 2, b + 28);
    FHotRect = TRect(FSelectedRect.Right + 4, FSelectedRect.Top, left + iw + 1, FSelectedRect.Bottom);
    // The hot preview starts over with no colour; the selected colour is left as it is.
    FHotColor = clNone;
    Invalidate();
}

TColor TLoomColorSpectrumPanel::SpectrumColorAt(int X, int Y) const
{
    // Read from the picture itself: the screen cannot be read back on every
    // display system.
    const QImage &img = SpectrumBitmap().Image();
    // QImage::pixel needs a position inside the image, so points outside it give clNone instead.
    if (X < 0 || Y < 0 || X >= img.width() || Y >= img.height())
        return clNone;
    const QRgb p = img.pixel(X, Y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

void TLoomColorSpectrumPanel::ImageMouseMove(int X, int Y)
{
    // Moving changes only the hot preview; the selected colour waits for a press.
    FHotColor = SpectrumColorAt(X, Y);
    Invalidate();
}

void TLoomColorSpectrumPanel::ImageMouseDown(int X, int Y)
{
    FHotColor = SpectrumColorAt(X, Y);
    // Set before OnSelect so that the handler sees the new colour. The colour is read again at the
    // press position and does not depend on an earlier move.
    FSelectedColor = FHotColor;
    Invalidate();
    if (OnSelect)
        OnSelect(this);
}

void TLoomColorSpectrumPanel::Paint()
{
    TCanvas &c = *Canvas();
    const TRect img = FSpectrumImage->BoundsRect();
    c.Brush()->SetStyle(bsClear);
    c.Pen()->SetColor(clWhite);
    // Two nested outlines around the image, white next to it and grey outside that. They lie on
    // the panel's own surface, beyond the area covered by the image control.
    c.Rectangle(img.Left - 1, img.Top - 1, img.Right + 1, img.Bottom + 1);
    c.Pen()->SetColor(RgbHex(0x808080));
    c.Rectangle(img.Left - 2, img.Top - 2, img.Right + 2, img.Bottom + 2);
    auto box = [&c](const TRect &r, TColor colour) {
        // Draws a grey outline one pixel outside the rectangle, then the rectangle itself with a
        // white edge and the colour as its fill.
        c.Brush()->SetStyle(bsClear);
        c.Pen()->SetColor(RgbHex(0x808080));
        c.Rectangle(r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1);
        c.Pen()->SetColor(clWhite);
        c.Brush()->SetStyle(bsSolid);
        c.Brush()->SetColor(colour);
        c.Rectangle(r);
    };
    box(FSelectedRect, FSelectedColor);
    box(FHotRect, FHotColor);
}

void TLoomColorSpectrumPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TLoomCustomColorSelectorPanel::MouseUp(Button, Shift, X, Y);
    // Covers a release on the panel around the image; the image reports its own release through
    // the handler set in the constructor.
    ShouldHide();
}

// ---------------------------------------------------------------- palette

void TColorBoxAppearance::Assign(const TPersistent *Source)
{
    // The cast yields null both for a null source and for another type, and either case is passed
    // on to the base class.
    const auto *src = dynamic_cast<const TColorBoxAppearance *>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    BorderColor = src->BorderColor;
    OuterBorderColorHot = src->OuterBorderColorHot;
    InnerBorderColorHot = src->InnerBorderColorHot;
    OuterBorderColorSelected = src->OuterBorderColorSelected;
    InnerBorderColorSelected = src->InnerBorderColorSelected;
}

void TColorBoxItem::SetColor(TColor Value)
{
    // Setting the same colour again raises no change notification.
    if (FColor == Value)
        return;
    FColor = Value;
    Changed(false);
}

void TColorBoxItem::Assign(const TPersistent *Source)
{
    const auto *src = dynamic_cast<const TColorBoxItem *>(Source);
    if (!src) {
        TCollectionItem::Assign(Source);
        return;
    }
    // Uses the setter so that a different colour is notified. The enabled flag is copied directly
    // and raises nothing itself.
    SetColor(src->FColor);
    FEnabled = src->FEnabled;
}

TCustomColorSelector::TCustomColorSelector(TComponent *AOwner)
    : TLoomCustomColorSelectorPanel(AOwner), FItems(std::make_unique<TColorBoxItems>(nullptr)),
      FColorBoxAppearance(std::make_unique<TColorBoxAppearance>())
{
    SetParentColor(true);
    // From here on a change reported by the collection lays the boxes out again, so code that
    // edits items need not call ArrangeItems.
    FItems->OnChange = [this](TObject *) { ArrangeItems(); };
    ArrangeItems();
}

TColorBoxItem *TCustomColorSelector::Item(int Index) const
{
    // Returns null for an index outside the list, including -1. The callers rely on this to handle
    // "no item" without a range check of their own.
    return Index >= 0 && Index < FItems->Count() ? FItems->Items(Index) : nullptr;
}

void TCustomColorSelector::SetDefaultColors()
{
    // Groups the removal and the 60 additions into one update, so the layout is not redone for
    // each of them.
    FItems->BeginUpdate();
    FItems->Clear();
    for (int i = 0; i < 60; ++i) {
        TColorBoxItem *it = FItems->Add();
        it->SetColor(RgbHex(kPaletteColors[i]));
        // Items 0 to 9 stand alone, 10 to 19 are tops, 20 to 49 middles and 50 to 59 bottoms. The
        // borders join into vertical strips only when the palette is shown with ten columns.
        const int row = i / 10;
        it->SetColorBoxPos(row == 0 ? ipStandAlone : row == 1 ? ipTop : row == 5 ? ipBottom : ipMiddle);
    }
    FItems->EndUpdate();
}

// Generates setters that ignore an unchanged value and otherwise store it and lay out the boxes
// again, which also resizes the panel.
#define LW_RELAYOUT_SETTER(name, field)                                                                        \
    void TCustomColorSelector::name(int Value)                                                                 \
    {                                                                                                          \
        if (field == Value)                                                                                    \
            return;                                                                                            \
        field = Value;                                                                                         \
        ArrangeItems();                                                                                        \
    }
LW_RELAYOUT_SETTER(SetColumns, FColumns)
LW_RELAYOUT_SETTER(SetColumnGap, FColumnGap)
LW_RELAYOUT_SETTER(SetColorBoxWidth, FColorBoxWidth)
LW_RELAYOUT_SETTER(SetColorBoxHeight, FColorBoxHeight)
#undef LW_RELAYOUT_SETTER

void TCustomColorSelector::SetItemColorStyle(TSelectionColorStyle Value)
{
    FItemColorStyle = Value;
    // Any style except scCustom puts the frame colours back to their defaults, so colours set by
    // hand survive only under scCustom.
    if (Value != scCustom)
        *FColorBoxAppearance = TColorBoxAppearance();
    Invalidate();
}

void TCustomColorSelector::SetItemIndex(int Index)
{
    // A disabled item cannot be selected; the previous selection stays in place.
    if (TColorBoxItem *it = Item(Index); it && !it->Enabled())
        return;
    // The old index is cleared before its repaint is requested, so the old box is no longer drawn
    // as selected.
    if (FItemIndex >= 0 && Index != FItemIndex) {
        const int old = FItemIndex;
        FItemIndex = -1;
        InvalidateItem(old);
    }
    FItemIndex = Index;
    // A negative index only removes the frame: the selected colour is kept and OnItemSelect is not
    // called.
    if (Index < 0)
        return;
    // The colour is updated before the event, so a handler reads the new value. Selecting the
    // current item again raises the event again.
    if (TColorBoxItem *it = Item(Index))
        FSelectedColor = it->Color();
    InvalidateItem(Index);
    if (OnItemSelect)
        OnItemSelect(this);
}

void TCustomColorSelector::SetItemHot(int Index)
{
    if (Index == FItemHot)
        return;
    // A request for a disabled item is ignored and the present hot item stays. MouseMove passes -1
    // in that case, which does clear it.
    if (TColorBoxItem *it = Item(Index); it && !it->Enabled())
        return;
    if (FItemHot >= 0) {
        const int old = FItemHot;
        FItemHot = -1;
        InvalidateItem(old);
    }
    FItemHot = Index;
    if (Index >= 0)
        InvalidateItem(Index);
}

void TCustomColorSelector::SetSelectedColor(TColor Value)
{
    // Also ends the call when an OnItemSelect handler writes the same colour back.
    if (Value == FSelectedColor)
        return;
    FSelectedColor = Value;
    if (Value == clNone)
        SetItemIndex(-1);
    // The first match wins. In the default palette 0x7F7F7F occurs at 11 and at 50, so item 11 is
    // selected. A match goes through SetItemIndex and therefore raises OnItemSelect.
    for (int i = 0; i < FItems->Count(); ++i)
        if (FItems->Items(i)->Color() == Value) {
            SetItemIndex(i);
            return;
        }
    // A colour outside the palette remains the selected colour, with no box framed.
    SetItemIndex(-1);
}

void TCustomColorSelector::SelectFirst() { SetItemIndex(0); }
// For an empty palette the index is -1, which clears the selection.
void TCustomColorSelector::SelectLast() { SetItemIndex(FItems->Count() - 1); }

void TCustomColorSelector::SelectNext()
{
    // Without a selection this starts at the first item; on the last item it stays there and does
    // not wrap round.
    if (FItemIndex < 0)
        SetItemIndex(FItems->Count() > 0 ? 0 : -1);
    else if (FItemIndex + 1 < FItems->Count())
        SetItemIndex(FItemIndex + 1);
}

void TCustomColorSelector::SelectPrevious()
{
    if (FItemIndex > 0)
        SetItemIndex(FItemIndex - 1);
}

void TCustomColorSelector::HotNext()
{
    // With no hot item, -1 + 1 makes the first one hot.
    if (FItemHot + 1 < FItems->Count())
        SetItemHot(FItemHot + 1);
}

void TCustomColorSelector::HotPrevious()
{
    if (FItemHot > 0)
        SetItemHot(FItemHot - 1);
}

void TCustomColorSelector::HandleKey(WORD Key, bool EditorEnabled, bool DroppedDown)
{
    // Past this point there is at least one item, so 0 and n - 1 are valid indexes.
    if (!Enabled() || FItems->Count() == 0)
        return;
    const int n = FItems->Count();
    switch (Key) {
    case VK_PRIOR:
    case VK_HOME: SetItemIndex(0); break;
    case VK_NEXT:
    case VK_END: SetItemIndex(n - 1); break;
    case VK_LEFT:
        // While the text can be edited and the pop-up is closed, left and right do nothing here
        // and stay free for the text caret. The same test guards VK_RIGHT.
        if (!(EditorEnabled && !DroppedDown))
            SelectPrevious();
        break;
    case VK_RIGHT:
        if (!(EditorEnabled && !DroppedDown))
            SelectNext();
        break;
    case VK_UP:
        if (DroppedDown) {
            // In the open pop-up the key moves a whole row. With 10 columns, item 23 goes to 13,
            // then to 3, and stays there because -7 is rejected. With nothing selected it picks
            // item 0.
            const int v = FItemIndex < 0 ? 0 : FItemIndex - FColumns;
            if (v >= 0)
                SetItemIndex(v);
        } else {
            SelectPrevious();
        }
        break;
    case VK_DOWN:
        if (DroppedDown) {
            // With 60 items in 10 columns, 47 goes to 57 and stays there, since 67 is past the
            // end. With the pop-up closed the key steps by one item instead.
            const int v = FItemIndex < 0 ? 0 : FItemIndex + FColumns;
            if (v < n)
                SetItemIndex(v);
        } else {
            SelectNext();
        }
        break;
    default: break;
    }
}

int TCustomColorSelector::ItemAtPos(int X, int Y) const
{
    for (int i = 0; i < FItems->Count(); ++i) {
        const TRect r = FItems->Items(i)->ItemRect();
        // The right and bottom edges are excluded, so two adjoining boxes never both claim a
        // point. Points in the gaps give -1.
        if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom)
            return i;
    }
    return -1;
}

void TCustomColorSelector::GetItemsRect(TRect &R)
{
    // Any value passed in R is overwritten. ArrangeItems uses only the left and top of the result,
    // so the panel's current size does not influence the layout.
    R = ClientRect();
    R.Left += FOffSetX;
    R.Right -= FOffSetX;
    R.Top += FOffSetY;
    R.Bottom -= FOffSetY;
}

void TCustomColorSelector::GetItemSize(TSize &Size) { Size = TSize(FColorBoxWidth, FColorBoxHeight); }

void TCustomColorSelector::InvalidateItem(int Index)
{
    // Repaints the whole panel, not just the box, and does nothing for an index without an item.
    if (Item(Index))
        Invalidate();
}

void TCustomColorSelector::ArrangeItems()
{
    // With no boxes to measure, the panel gets a fixed size instead of shrinking to nothing.
    if (FItems->Count() == 0) {
        SetBounds(Left(), Top(), 100, 50);
        return;
    }
    // The boxes may move under the pointer, so the old hot index no longer has to match it.
    FItemHot = -1;
    TSize s;
    GetItemSize(s);
    TRect r;
    GetItemsRect(r);
    int x = r.Left, y = r.Top, column = 0, widest = 0;
    bool gapRow = false;
    const int n = FItems->Count();
    for (int i = 0; i < n; ++i) {
        TColorBoxItem *it = FItems->Items(i);
        it->SetItemRect(TRect(x, y, x + s.cx, y + s.cy));
        ++column;
        // Leaves before x and y advance, so they still hold the last box's position for the size
        // computed at the end.
        if (i == n - 1)
            break;
        // One stand-alone box is enough to put a gap below its row. Rows without one follow
        // directly, which lets top, middle and bottom boxes touch.
        if (it->ColorBoxPos() == ipStandAlone)
            gapRow = true;
        // The column count is already at least 1 here, so an FColumns of 0 gives one box per row,
        // just as 1 does.
        if (column >= FColumns) {
            // Remembers the left edge of the last box in the widest full row, because the final
            // row may be shorter.
            widest = std::max(widest, x);
            x = r.Left;
            y += s.cy + (gapRow ? FColumnGap : 0);
            gapRow = false;
            column = 0;
        } else {
            x += s.cx + FColumnGap;
        }
    }
    // If boxes were 13 wide with a gap of 4, a left offset of 6 and 10 columns, the last box of a
    // row would start at 6 + 9 * 17 = 159 and the width would be 159 + 13 + 6 + 1 = 179.
    SetBounds(Left(), Top(), std::max(x, widest) + s.cx + r.Left + 1, y + s.cy + r.Top);
    Invalidate();
}

void TCustomColorSelector::DrawItem(int Index, TCanvas &Canvas)
{
    TColorBoxItem *it = Item(Index);
    if (!it)
        return;
    TRect r = it->ItemRect();
    // An item without a colour gets no fill, only its border or frame.
    if (it->Color() != clNone) {
        Canvas.Brush()->SetStyle(bsSolid);
        Canvas.Pen()->SetColor(it->Color());
        Canvas.Brush()->SetColor(it->Color());
        Canvas.Rectangle(r);
    }
    const TColorBoxAppearance &ap = *FColorBoxAppearance;
    const bool hot = Index == FItemHot, selected = Index == FItemIndex;
    if (hot || selected) {
        // Selection takes precedence over hot when an item is both.
        const TColor outer = selected ? ap.OuterBorderColorSelected : ap.OuterBorderColorHot;
        const TColor inner = selected ? ap.InnerBorderColorSelected : ap.InnerBorderColorHot;
        Canvas.Brush()->SetStyle(bsClear);
        if (outer != clNone) {
            Canvas.Pen()->SetColor(outer);
            Canvas.Rectangle(r);
            // The inner frame moves in by one pixel only if an outer one was drawn; otherwise it
            // takes the outer edge itself.
            r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
        }
        if (inner != clNone) {
            Canvas.Pen()->SetColor(inner);
            Canvas.Rectangle(r);
        }
        // A framed box skips the ordinary border below, which would draw over the frame.
        return;
    }
    Canvas.Pen()->SetColor(ap.BorderColor);
    auto line = [&Canvas](int x1, int y1, int x2, int y2) {
        Canvas.MoveTo(x1, y1);
        Canvas.LineTo(x2, y2);
    };
    // Right and Bottom lie just outside the box, so the last column and row to draw on are one
    // less.
    const int L = r.Left, T = r.Top, R = r.Right - 1, B = r.Bottom - 1;
    // Tops omit their lower line, middles have only sides and bottoms omit their upper line, so
    // boxes stacked without a gap look like one continuous strip.
    switch (it->ColorBoxPos()) {
    case ipStandAlone:
        Canvas.Brush()->SetStyle(bsClear);
        Canvas.Rectangle(r);
        break;
    case ipTop:
        line(L, B + 1, L, T);
        line(L, T, R, T);
        line(R, T, R, B + 1);
        break;
    case ipMiddle:
        line(L, T, L, B + 1);
        line(R, T, R, B + 1);
        break;
    case ipBottom:
        line(L, T, L, B);
        line(L, B, R, B);
        line(R, T, R, B + 1);
        break;
    }
}

void TCustomColorSelector::Paint()
{
    for (int i = 0; i < FItems->Count(); ++i)
        DrawItem(i, *Canvas());
}

void TCustomColorSelector::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TLoomCustomColorSelectorPanel::MouseDown(Button, Shift, X, Y);
    const int i = ItemAtPos(X, Y);
    // A press outside the boxes finds no item and keeps the current selection.
    if (TColorBoxItem *it = Item(i); it && it->Enabled())
        SetItemIndex(i);
}

void TCustomColorSelector::MouseMove(TShiftState Shift, int X, int Y)
{
    TLoomCustomColorSelectorPanel::MouseMove(Shift, X, Y);
    const int i = ItemAtPos(X, Y);
    TColorBoxItem *it = Item(i);
    // Gaps and disabled boxes both clear the hot item.
    SetItemHot(it && it->Enabled() ? i : -1);
}

void TCustomColorSelector::Dispatch(TMessage &Message)
{
    // No further move arrives once the pointer has left, so the hot frame has to be cleared here.
    // The message still goes on to the base class.
    if (Message.Msg == CM_MOUSELEAVE)
        SetItemHot(-1);
    TLoomCustomColorSelectorPanel::Dispatch(Message);
}
