// Cell graphics: the size and place of a cell's graphic and the drawing of
// each kind (check boxes, radio groups, nodes, progress bars, buttons,
// ratings, shapes, bitmaps, images), and the sort glyph of header cells.

#include "controls/grid/paint/grid_cell_paint.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/control_list.h"
#include "controls/grid/core/grid_cell_drawer.h"
#include "controls/grid/core/int_list.h"
#include "controls/style/loom_draw.h"
#include "controls/style/resource_bitmaps.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/frame_draw.h"
#include "platform/rtl/floatconv.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>
#include <cmath>

namespace {

// The cell's integer value for indicators; 0 when the text holds none.
int CellIntValue(const QString &text)
{
    // Text that is not a whole number, such as "12.5", gives 0. Larger values are held at the int
    // limits, so "3000000000" becomes 2147483647 and does not wrap to a negative number.
    bool ok = false;
    const long long v = text.trimmed().toLongLong(&ok);
    return ok ? int(std::clamp<long long>(v, INT_MIN, INT_MAX)) : 0;
}

// Gathers the appearance settings into the plain record that DrawLevelProgressBar takes. The brush
// colour passed in is the cell's background, and it stands in for an UnCompleteColor of clNone so
// that the undone part blends with the cell.
TLevelProgressLook LevelProgressLook(const TGridProgressAppearance &a, TColor brush)
{
    TLevelProgressLook look;
    const TColor from[] = {a.Level0Color(), a.Level1Color(), a.Level2Color(), a.Level3Color()};
    const TColor to[] = {a.Level0ColorTo(), a.Level1ColorTo(), a.Level2ColorTo(), a.Level3ColorTo()};
    for (int i = 0; i < 4; ++i) {
        look.LevelColor[i] = from[i];
        look.LevelColorTo[i] = to[i];
    }
    look.Level1Perc = a.Level1Perc();
    look.Level2Perc = a.Level2Perc();
    look.ShowBorder = a.ShowBorder();
    look.BorderColor = a.BorderColor();
    look.Stacked = a.Stacked();
    look.ShowPercentage = a.ShowPercentage();
    look.CompletionSmooth = a.CompletionSmooth();
    look.Gradient = a.ShowGradient();
    look.Steps = a.Steps();
    look.FontColor = a.CompleteFontColor();
    look.UnCompleteColor = a.UnCompleteColor() == clNone ? brush : a.UnCompleteColor();
    return look;
}

// The kinds whose vertical place follows the cell's text alignment in PaintCellGraphic. The radio
// group, ctRadio, is not one of them, because it is drawn over the cell's area and not as a single
// box.
bool IsCheckKind(TCellType t)
{
    return t == ctCheckBox || t == ctDataCheckBox || t == ctVirtCheckBox || t == ctRowCheckBox
           || t == ctRadioButton || t == ctTriStateCheckBox;
}

// Draws a built-in bitmap with its bottom-left colour left out.
void DrawAutoTransparent(TCanvas &C, const QString &name, int x, int y)
{
    // A name without a bitmap draws nothing, and the box simply stays empty.
    const TBitmap *bmp = ResourceBitmap(name);
    if (!bmp)
        return;
    C.Draw(x, y, *bmp);
}

// A cell shape of W x H in the given colours, drawn once and kept: a page of
// ratings or shapes would otherwise fill thousands of polygons. The few
// shapes and colours a grid uses fit the small cache.
const QImage &ShapeSprite(TCellShape shape, int w, int h, TColor fill, TColor line)
{
    struct TSprite
    {
        TCellShape Shape;
        int W, H;
        TColor Fill, Line;
        QImage Image;
    };
    // The returned reference points into this vector, and a later call may move or erase its
    // entries. A caller has to use the image before asking for another sprite, as DrawShapeCached
    // does.
    static std::vector<TSprite> cache;
    for (const TSprite &s : cache)
        if (s.Shape == shape && s.W == w && s.H == h && s.Fill == fill && s.Line == line)
            return s.Image;
    // At 64 entries the oldest one makes room. A hit does not move an entry back, so age counts
    // from when the sprite was drawn and not from its last use.
    if (cache.size() >= 64)
        cache.erase(cache.begin());
    // One pixel more on each side holds the right and bottom outline, which lies at w and h. The
    // transparent fill lets the cell's background show around the shape.
    QImage img(w + 1, h + 1, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is moved into the cache; an image must
        // not be moved while a painter is still active on it.
        QPainter p(&img);
        TCanvas c(&p);
        DrawCellShape(c, 0, 0, w, h, shape, fill, line);
    }
    cache.push_back({shape, w, h, fill, line, std::move(img)});
    return cache.back().Image;
}

// Draws the shape from its sprite when the canvas can blit it, else directly.
void DrawShapeCached(TCanvas &C, int x, int y, int w, int h, TCellShape shape, TColor fill, TColor line)
{
    QPainter *painter = C.Painter();
    // Blitting an image would ignore a pen mode other than pmCopy, so such modes draw the polygons
    // directly. The size limit of 256 keeps large shapes from filling the cache with big images,
    // and sizes of 0 or less have no sprite.
    if (painter && C.Pen()->Mode() == pmCopy && w > 0 && h > 0 && w <= 256 && h <= 256)
        painter->drawImage(x, y, ShapeSprite(shape, w, h, fill, line));
    else
        DrawCellShape(C, x, y, w, h, shape, fill, line);
}

void DrawGlyph(TCanvas &C, const TBitmap &glyph, int x, int y)
{
    if (glyph.Empty())
        return;
    // The transparency is set on a copy, so the bitmap that belongs to the cell or the look keeps
    // its own setting.
    TBitmap copy;
    copy.Assign(glyph);
    copy.SetTransparent(true);
    C.Draw(x, y, copy);
}

} // namespace

// Works out the space a cell's graphic asks for, how it is aligned and whether the text is drawn
// beside it. Kinds that fill the cell leave the size at 0. Returns null for a cell without a
// graphic.
TCellGraphic *TLoomStringGrid::GetCellGraphicLayout(int ACol, int ARow, TCellVAlign &VAlign, TCellHAlign &HAlign,
                                                    bool &DrawText, int &Height, int &Width)
{
    // The results are set before the lookup, so a cell without a graphic still gives a zero size,
    // left and top alignment, and drawn text.
    Width = 0;
    Height = 0;
    DrawText = true;
    HAlign = haLeft;
    VAlign = vaTop;
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g)
        return nullptr;
    const int check = FControlLook->CheckSize();
    switch (g->CellType()) {
    case ctBitmap:
        if (TBitmap *b = g->Bitmap()) {
            Width = b->Width();
            Height = b->Height();
        }
        break;
    case ctIcon:
        if (g->CellIcon()) {
            Width = g->CellIcon()->Width();
            Height = g->CellIcon()->Height();
        }
        break;
    case ctImageList:
    case ctDataImage:
        if (TImageList *list = GetCellImageList(ACol, ARow)) {
            Width = list->Width();
            Height = list->Height();
        }
        // For ctDataImage the cell's value only chooses the image, so it is not shown as text.
        DrawText = g->CellType() == ctImageList;
        break;
    case ctCheckBox:
    case ctTriStateCheckBox:
        Width = Height = check;
        break;
    case ctDataCheckBox:
    case ctVirtCheckBox:
    case ctRowCheckBox:
        Width = Height = check;
        // For the data and virtual kinds the text is the stored state that PaintCellGraphic
        // compares with the "true" text, so showing it would print the raw value next to the box.
        // The row kind hides its text as well.
        DrawText = false;
        break;
    case ctRotated:
    case ctRadio:
    case ctProgress:
    case ctRangeIndicator:
    case ctXPProgress:
        DrawText = false;
        break;
    case ctImages:
        if (TImageList *list = GetCellImageList(ACol, ARow)) {
            // CellBoolean lays the images side by side, otherwise they are stacked. Three images
            // of 16 x 16 take 48 x 16 in a row and 16 x 48 in a column. A missing index list
            // counts as none.
            const int n = g->Images() ? g->Images()->Count() : 0;
            Width = g->CellBoolean() ? n * list->Width() : list->Width();
            Height = g->CellBoolean() ? list->Height() : n * list->Height();
        }
        break;
    case ctPicture:
    case ctFilePicture: {
        const TPoint p = GetCellGraphicSize(ACol, ARow);
        Width = p.X;
        Height = p.Y;
        break;
    }
    case ctButton:
    case ctBitButton:
        // A button's size is packed in CellIndex, with the width in the low 16 bits and the height
        // in the high 16. The value 0x0014003C means 60 wide and 20 high.
        Width = g->CellIndex() & 0xFFFF;
        Height = (unsigned(g->CellIndex()) >> 16) & 0xFFFF;
        break;
    case ctProgressPie:
        // This has to agree with the fixed 20 pixel square that PaintCellGraphic gives the pie.
        Width = Height = 20;
        break;
    case ctRadioButton:
        Width = Height = FControlLook->RadioSize() + 4;
        break;
    case ctShape:
        // The shape is a square as high as the row less the offset above and below: a row of 22
        // with an offset of 2 gives 18.
        Width = Height = RowHeights(ARow) - 2 * FXYOffset.Y;
        break;
    case ctRating:
        // CellAngle holds the number of stars, each 16 wide on a step of 18, so five stars take
        // 90. The text is the rating value itself and is hidden.
        Width = g->CellAngle() * 18;
        Height = 16;
        DrawText = false;
        break;
    case ctInterface:
        // CellBitmap holds an object of unknown type here, so it is asked whether it implements
        // IGridCellDrawer. An object that does not, or none, leaves the size at 0.
        if (auto *d = dynamic_cast<IGridCellDrawer *>(static_cast<TObject *>(g->CellBitmap()))) {
            const TPoint size = d->CellDrawSize(ACol, ARow);
            // A side the object leaves at 0 is the whole cell's.
            Width = size.X ? size.X : ColWidths(DisplColIndex(ACol));
            Height = size.Y ? size.Y : RowHeights(ARow);
        }
        break;
    default:
        break;
    }
    HAlign = g->CellHAlign();
    VAlign = g->CellVAlign();
    return g;
}

// Places the graphic first across, then down, draws it by its kind, and hands the place back in R.
// Pl is the placed rectangle, while R is the cell's area less the offset; kinds that fill the cell
// draw in R.
void TLoomStringGrid::PaintCellGraphic(TCanvas &C, TCellPaint &P, TRect &R)
{
    TCellGraphic *g = P.Graphic;
    const TCellType type = g->CellType();
    const int w = P.GW;
    const int h = P.GH;
    // The gap of 2 pixels is added only if there is text, so T stays 0 for an empty cell and the
    // centring below is not thrown off.
    int T = P.TextWidth;
    if (T > 0)
        T += 2;
    // The margin is one less than the text offset because most placements below add that pixel
    // again. Nodes and the bar kinds keep the whole cell and apply their own margins.
    if (type != ctNode && type != ctProgress && type != ctRangeIndicator && type != ctXPProgress) {
        R.Left += FXYOffset.X - 1;
        R.Right -= FXYOffset.X - 1;
        R.Top += FXYOffset.Y - 1;
        R.Bottom -= FXYOffset.Y - 1;
    }
    // Starting from the whole area lets haFull and vaFull leave their direction untouched.
    TRect Pl = R;
    switch (P.GHA) {
    case haLeft:
        Pl.Left = R.Left + 1;
        Pl.Right = Pl.Left + w;
        break;
    case haRight:
        Pl.Right = R.Right - 1;
        Pl.Left = R.Right - w - 1;
        break;
    case haCenter:
        // A graphic wider than the cell starts at the left edge instead of being centred, so its
        // beginning stays visible. In an area from 0 to 100, a width of 20 gives 40 to 60.
        Pl.Left = w < R.Width() ? R.Left + (R.Width() - w) / 2 : R.Left + 1;
        Pl.Right = Pl.Left + w;
        break;
    // Graphic and text are aligned as one block, with the graphic first. In an area from 0 to 100,
    // with T at 32 and a width of 16, right alignment starts it at 52 and centring at 26. The
    // lower bound keeps it from sliding out on the left when the text is long.
    case haBeforeText:
        if (P.HA == taRightJustify)
            Pl.Left = std::max(R.Left + 1, R.Right - T - w);
        else if (P.HA == taCenter)
            Pl.Left = std::max(R.Left + 1, R.Left + (R.Width() - T - w) / 2);
        else
            Pl.Left = R.Left + 1;
        Pl.Right = Pl.Left + w;
        break;
    // The same block with the text first: with the numbers above, centring starts the graphic at
    // 58, just behind the text. Under right alignment the graphic takes the edge itself.
    case haAfterText:
        if (P.HA == taRightJustify) {
            Pl.Right = R.Right - 1;
            Pl.Left = R.Right - w - 1;
        } else {
            Pl.Left = P.HA == taCenter ? std::max(R.Left + 1, R.Left + T + (R.Width() - T - w) / 2) : R.Left + T;
            Pl.Right = Pl.Left + w;
        }
        break;
    case haFull:
        break;
    }
    TCellVAlign va = P.GVA;
    // A cell whose vertical alignment differs from the grid's default takes its check box along;
    // otherwise the graphic's own alignment counts.
    if (IsCheckKind(type) && P.VA != FVAlignment)
        va = P.VA == vtaTop ? vaTop : (P.VA == vtaCenter ? vaCenter : vaBottom);
    switch (va) {
    case vaBottom:
        Pl.Bottom = R.Bottom - 1;
        Pl.Top = R.Bottom - h - 1;
        break;
    case vaCenter:
        Pl.Top = h < R.Height() ? R.Top + (R.Height() - h) / 2 : R.Top + 1;
        Pl.Bottom = Pl.Top + h;
        break;
    // Sits flush on the lower edge, without the pixel that vaBottom leaves free.
    case vaUnderText:
        Pl.Top = R.Bottom - h;
        Pl.Bottom = R.Bottom;
        break;
    case vaFull:
        break;
    default:
        Pl.Top = R.Top + 1;
        Pl.Bottom = Pl.Top + h;
        break;
    }

    // Starts as true, so the cell counts as editable unless the query clears it. The check and
    // radio kinds below take their disabled look from this.
    bool enabled = true;
    CanEditCellQuery(P.RCol, P.Row, enabled);
    const TGridControlStyle style = FControlLook->ControlStyle();

    switch (type) {
    case ctBitmap:
        if (TBitmap *b = g->Bitmap()) {
            if (g->CellTransparent())
                DrawGlyph(C, *b, Pl.Left, Pl.Top);
            else
                C.Draw(Pl.Left, Pl.Top, *b);
        }
        break;
    case ctIcon:
        if (g->CellIcon())
            C.Draw(Pl.Left, Pl.Top, *g->CellIcon());
        break;
    case ctImageList:
        if (TImageList *list = GetCellImageList(P.RCol, P.Row))
            list->Draw(C, Pl.Left, Pl.Top, g->CellIndex(), true);
        break;
    case ctDataImage:
        if (TImageList *list = GetCellImageList(P.RCol, P.Row)) {
            // The image is the cell's integer plus CellIndex as an offset: a value of 2 with an
            // offset of 3 draws image 5. An index outside the list draws nothing.
            const int idx = Ints(P.RCol, P.Row) + g->CellIndex();
            if (idx >= 0 && idx < list->Count())
                list->Draw(C, Pl.Left, Pl.Top, idx, true);
        }
        break;
    case ctImages:
        if (TImageList *list = GetCellImageList(P.RCol, P.Row); list && g->Images()) {
            int x = Pl.Left, y = Pl.Top;
            for (int i = 0; i < g->Images()->Count(); ++i) {
                list->Draw(C, x, y, g->Images()->Items(i), true);
                if (g->CellBoolean())
                    x += list->Width();
                else
                    y += list->Height();
            }
        }
        break;
    case ctCheckBox:
    case ctRowCheckBox:
    case ctDataCheckBox:
    case ctVirtCheckBox:
    case ctTriStateCheckBox:
    case ctRadioButton: {
        // Check boxes are placed anew by the text's alignment, which overrides the horizontal
        // place found above; the vertical place is kept. The data kinds show no text, so T is left
        // out for them.
        const bool dataKind = type == ctDataCheckBox || type == ctVirtCheckBox || type == ctRowCheckBox;
        if (P.HA == taRightJustify) {
            // The box stands to the left of its text. In an area from 0 to 100, with T at 32 and a
            // box of 15, it runs from 52 to 67; a data kind ends at 99.
            Pl.Right = dataKind ? R.Right - 1 : R.Right - T - 1;
            Pl.Left = std::max(R.Left + 1, Pl.Right - w);
        } else if (P.HA == taCenter) {
            if (dataKind || T == 0)
                Pl.Left = R.Left + (R.Width() - w) / 2;
            else
                Pl.Left = R.Left + (R.Width() - T) / 2 - w;
        } else {
            Pl.Left = R.Left + 1;
        }
        // Measured again from the left edge, because the lower bound on Pl.Left may have moved the
        // box and would otherwise leave it too narrow.
        Pl.Right = Pl.Left + w;
        if (type == ctCheckBox || type == ctRowCheckBox) {
            PaintCheckBox(&C, Pl, g->CellBoolean(), TCheckBoxState::cbUnchecked, false, style, g->CellAngle() > 0,
                          enabled);
        } else if (dataKind) {
            // The box is checked when the cell text equals the text that GetCheckTrue gives for
            // this cell. ctRowCheckBox does not get here; its state is in CellBoolean.
            QString checkTrue;
            GetCheckTrue(P.RCol, P.Row, checkTrue);
            PaintCheckBox(&C, Pl, Cells(P.RCol, P.Row) == checkTrue, TCheckBoxState::cbUnchecked, false, style,
                          false, enabled);
        } else if (type == ctTriStateCheckBox) {
            PaintCheckBox(&C, Pl, false, g->CellCheckBoxState(), true, style, g->CellAngle() > 0, enabled);
        } else {
            Pl.Left += FXYOffset.X;
            Pl.Right = Pl.Left + FControlLook->RadioSize();
            Pl.Bottom = Pl.Top + FControlLook->RadioSize();
            // A single button is drawn as a group of one without a caption. Index 0 checks it. The
            // unchecked value is -2 and not -1, because -1 compares the caption with the cell
            // text, and an empty caption would match an empty cell.
            PaintRadioGroup(&C, Pl, false, 1.0, style, P.Row, P.RCol, false, nullptr, !enabled, false,
                            g->CellBoolean() ? 0 : -2, 1);
        }
        break;
    }
    case ctRadio:
        // The captions are a string list held in CellBitmap. Without one the count is 0 and
        // PaintRadioGroup returns at once.
        PaintRadioGroup(&C, R, false, 1.0, style, P.Row, P.RCol, P.State.Contains(gdSelected),
                        static_cast<const TStrings *>(g->CellBitmap()), !enabled, g->CellBoolean(), g->CellIndex(),
                        g->CellBitmap() ? static_cast<const TStrings *>(g->CellBitmap())->Count() : 0);
        break;
    case ctRotated: {
        // The turned orientation is set on the canvas font that later drawing shares, so a copy is
        // taken here and assigned back after the text.
        const TFont keep = [&] {
            TFont f;
            f.Assign(*C.Font());
            return f;
        }();
        const QString text = ShownCellText(P.RCol, P.Row);
        const int angle = g->CellAngle();
        // The font takes tenths of a degree, so an angle of 45 becomes 450.
        C.Font()->SetOrientation(angle * 10);
        const TRect rr(R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2);
        // The text starts at the bottom left for angles up to 180 degrees, else at the top.
        const int x = P.HA == taCenter ? rr.Left + rr.Width() / 2 : (P.HA == taRightJustify ? rr.Right - 2 : rr.Left);
        const int y = angle > 0 && angle <= 180 ? rr.Bottom - 2 : rr.Top + 2;
        C.Save();
        C.IntersectClipRect(rr);
        C.Brush()->SetStyle(bsClear);
        C.SetBkMode(TRANSPARENT);
        C.TextOut(x, y, text);
        C.Restore();
        C.Font()->Assign(keep);
        break;
    }
    case ctNode:
        PaintNode(C, P, R);
        break;
    case ctPicture:
        if (TPicture *pic = g->Picture()) {
            const TGraphic &graphic = *pic->Graphic();
            // With CellAngle at 0 the picture keeps its own size from the top left of its place;
            // any other value stretches it to the placed rectangle.
            const TRect at = g->CellAngle() != 0 ? Pl : Bounds(Pl.Left, Pl.Top, graphic.Width(), graphic.Height());
            if (C.Mirrored())
                graphic.DrawOn(C, at); // a picture cell is shown mirrored with its cell
            else
                C.StretchDraw(at, graphic);
        }
        break;
    case ctFilePicture:
        // Loaded from its file at each paint, within the cell's bound; a file
        // gone or refused paints nothing.
        if (const TFilePicture *file = g->FilePicture())
            file->DrawPicture(C, Pl);
        break;
    case ctProgress: {
        TRect pr(R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2);
        // clNone falls back to the general bar colour here, and to the grid's colour for the rest
        // of the bar.
        const TColor bar = g->CellColor() == clNone ? FProgressAppearance->CompleteColor() : g->CellColor();
        const TColor rest = g->CellColorTo() == clNone ? Color() : g->CellColorTo();
        // With CellBoolean set, CellAngle and CellIndex carry the two text colours. Otherwise the
        // text takes the inverse of what lies behind it, so a bar of 0x0000FF gets text in
        // 0xFFFF00.
        const TColor barFont = g->CellBoolean() ? TColor(g->CellAngle()) : TColor(ColorToRGB(bar) ^ 0xFFFFFF);
        const TColor restFont = g->CellBoolean() ? TColor(g->CellIndex()) : TColor(ColorToRGB(rest) ^ 0xFFFFFF);
        double value = 0;
        const QString s = Cells(P.RCol, P.Row).trimmed();
        bool ok = false;
        value = s.toDouble(&ok);
        if (!ok)
            value = 0;
        DrawProgressBar(C, pr, bar, barFont, rest, restFont, value, FControlLook->ProgressMarginX(),
                        FControlLook->ProgressMarginY(), g->CellErrFrom(), g->CellErrLen(), g->CellText(),
                        FControlLook->ProgressBorderColor());
        break;
    }
    case ctProgressPie:
        DrawProgressPie(C, TRect(Pl.Left, Pl.Top, Pl.Left + 20, Pl.Top + 20), g->CellColor(), g->CellAngle());
        break;
    case ctRangeIndicator: {
        const TRect rr(R.Left + FControlLook->ProgressMarginX(), R.Top + FControlLook->ProgressMarginY(),
                       R.Right - FControlLook->ProgressMarginX(), R.Bottom - FControlLook->ProgressMarginY());
        DrawCenteredBar(C, rr, CellIntValue(Cells(P.RCol, P.Row)), g->CellColorTo(), g->CellColor(), g->CellBoolean(),
                        g->CellIndex());
        break;
    }
    case ctXPProgress: {
        const TRect xr(R.Left + FControlLook->ProgressMarginX(), R.Top + FControlLook->ProgressMarginY(),
                       R.Right - FControlLook->ProgressMarginX() - 1, R.Bottom - FControlLook->ProgressMarginY() - 1);
        // Percent of the value's range; an empty range shows nothing done.
        const double from = g->CellErrFrom();
        // For this kind CellErrFrom and CellErrLen are the two ends of the range, not a start and
        // a length. From 50 to 150 the span is 100, and a value of 75 gives 25 percent.
        const double span = double(g->CellErrLen()) - from;
        const double v = CellIntValue(Cells(P.RCol, P.Row));
        const int percent = span == 0 ? 0 : int(std::clamp(std::round(std::abs(v - from) * 100.0 / span), 0.0, 100.0));
        DrawLevelProgressBar(C, xr, percent, LevelProgressLook(*FProgressAppearance, C.Brush()->Color()));
        break;
    }
    case ctComment:
        // The comment's own colour (clNone: no corner).
        if (TColor(g->CellIndex()) != clNone) {
            const TColor keepB = C.Brush()->Color();
            const TColor c = TColor(g->CellIndex());
            C.Brush()->SetColor(c);
            C.Pen()->SetColor(c);
            // R was already reduced by the offset less 1, so adding the offset back finds the
            // cell's real corner. For a cell with its right edge at 100, its top at 20 and an
            // offset of 2, the triangle runs from 93 to 98 across and from 20 to 25 down.
            const int x1 = R.Right + FXYOffset.X - 8, x2 = R.Right + FXYOffset.X - 3, y1 = R.Top - FXYOffset.Y + 1;
            C.Polygon({TPoint(x1, y1), TPoint(x2, y1), TPoint(x2, R.Top - FXYOffset.Y + 6)});
            C.Brush()->SetColor(keepB);
        }
        break;
    case ctButton:
    case ctBitButton:
    case ctExpand:
        // Pl goes in by reference, since ctExpand moves its button to the cell's corner and the
        // new place must reach the caller through R.
        PaintCellButton(C, P, Pl);
        break;
    case ctShape:
        // The shape's outline lies on its width and height, so one pixel less keeps it inside the
        // placed square: 18 becomes 17, which the sprite holds in 18 pixels.
        DrawShapeCached(C, Pl.Left, Pl.Top, Pl.Width() - 1, Pl.Height() - 1, static_cast<TCellShape>(g->CellAngle()),
                        g->CellColor(), g->CellColorTo());
        break;
    case ctRating: {
        const QString s = Cells(P.RCol, P.Row).trimmed();
        const double raw = s.toDouble();
        // Rounds to the nearest half star: 3.3 doubles to 6.6, rounds to 7 and gives 3.5. Text
        // that is not a number counts as 0.
        const double value = RoundHalfEven(raw * 2) / 2.0;
        for (int i = 0; i < g->CellAngle(); ++i) {
            const int x = Pl.Left + 18 * i;
            // With 3.5, the first three stars are full. The fourth is drawn empty and then covered
            // by a half star, so the order of the two calls matters; the fifth stays empty.
            const bool full = i + 1 <= value;
            DrawShapeCached(C, x, Pl.Top, 16, 16, csStar, full ? g->CellColorTo() : g->CellColor(), clGray);
            if (i < value && i + 1 > value)
                DrawShapeCached(C, x, Pl.Top, 16, 16, csHalfStar, g->CellColorTo(), clGray);
        }
        break;
    }
    default:
        break;
    }
    // Hands back where the graphic was placed, including the changes made by the check and button
    // kinds.
    R = Pl;
}

// R comes by value, so the shifts made here do not reach the rectangle that PaintCellGraphic
// returns. The node stands in the last indent step of its row.
void TLoomStringGrid::PaintNode(TCanvas &C, TCellPaint &P, TRect R)
{
    TCellGraphic *g = P.Graphic;
    const int indent = FCellNode->NodeIndent();
    const int base = P.R.Left;
    R.Left = base + NodeIndentOfRow(P.Row) - indent;
    const bool contracted = g->CellBoolean();
    TColor back = C.Brush()->Color();
    // A brush of clNone has no colour to put behind the node's bitmap, so the fixed or the grid
    // colour takes its place. The same colour is left in the brush at the end.
    if (back == clNone)
        back = FixedCols() > 0 ? FixedColor() : Color();
    // The extra 4 is added again for the box and the XP node, which so begin in the middle of the
    // row's last step. With a row indent of 32 and a step of 16, they start 24 pixels into the
    // cell.
    R.Left = base + NodeIndentOfRow(P.Row) - indent / 2 - 4;
    const int height = R.Height();
    switch (FCellNode->NodeType()) {
    case cnLeaf: {
        const TRect r(R.Left, R.Top + (height - 12) / 2, R.Right, R.Bottom);
        DrawResourceBitmap(C, back, r, contracted ? QStringLiteral("LSGLEAFCLOSE") : QStringLiteral("LSGLEAFOPEN"));
        break;
    }
    case cnXP: {
        const TRect r(R.Left + 4, R.Top + (height - 10) / 2, R.Right, R.Bottom);
        DrawResourceBitmap(C, back, r, contracted ? QStringLiteral("XPNODEC") : QStringLiteral("XPNODEO"));
        break;
    }
    default: {
        // In a row lower than the 8 pixel box, centring would give a negative offset, so the box
        // is held at the top of the cell.
        const int top = std::max(R.Top, R.Top + (height - 8) / 2);
        const TRect box(R.Left + 4, top, R.Left + 12, top + 8);
        C.Brush()->SetColor(FCellNode->Color());
        if (FCellNode->NodeType() == cnFlat) {
            C.Pen()->SetColor(FCellNode->NodeColor());
            // One pixel more makes a square of 9, whose middle is at offset 4, where both strokes
            // cross. The level stroke is drawn in both states, and the upright one turns it into a
            // plus for a contracted node.
            C.Rectangle(TRect(box.Left, box.Top, box.Right + 1, box.Bottom + 1));
            C.MoveTo(box.Left + 2, box.Top + 4);
            C.LineTo(box.Left + 7, box.Top + 4);
            if (contracted) {
                C.MoveTo(box.Left + 4, box.Top + 2);
                C.LineTo(box.Left + 4, box.Top + 7);
            }
        } else {
            C.FillRect(box);
            DrawEdge(C, box, contracted ? BDR_RAISEDINNER : BDR_SUNKENINNER, BF_RECT | BF_SOFT);
        }
        break;
    }
    }
    C.Brush()->SetColor(back);
}

// Draws the button face, then shifts and draws its contents. R is a reference: for ctExpand it is
// replaced, and the caller sees the corner square.
void TLoomStringGrid::PaintCellButton(TCanvas &C, TCellPaint &P, TRect &R)
{
    TCellGraphic *g = P.Graphic;
    const TCellType type = g->CellType();
    if (type == ctExpand)
        R = TRect(P.Cell.Right - 13, P.Cell.Top, P.Cell.Right, P.Cell.Top + 13);
    // Keeps the button's place relative to the cell, with the top in the high 16 bits and the left
    // in the low 16. A top of 3 and a left of 10 give 196618, which a double holds exactly. It is
    // stored at each paint because alignment and cell size can change it.
    g->SetCellValue(double(((R.Top - P.Cell.Top) << 16) | ((R.Left - P.Cell.Left) & 0xFFFF)));
    bool enabled = true;
    // With NoDisabledButtonLook the query is not made and the button keeps its enabled look.
    if (!FControlLook->NoDisabledButtonLook())
        CanEditCellQuery(P.RCol, P.Row, enabled);
    int manner = FControlLook->FlatButton() ? 2 : 1;
    // The toned face needs a background tone with a colour; without one the button falls back to
    // the flat or the raised manner.
    if (FIsFlat && FTones.Background.BrushColor != clNone)
        manner = 3;
    // FPushedCellButton is compared by real column, while FHoverButton holds a displayed column
    // that has to be translated first. The test for X >= 0 comes before that, so a negative column
    // is not looked up.
    const bool hot = (FPushedCellButton.X == P.RCol && FPushedCellButton.Y == P.Row)
                     || (FHoverButton.Y == P.Row && FHoverButton.X >= 0 && RealColIndex(FHoverButton.X) == P.RCol);
    // Pressed wins over hot, and disabled replaces both. The expand button is exempt from the
    // disabled state.
    int state = g->CellBoolean() ? 2 : (hot ? 1 : 0);
    if (!enabled && type != ctExpand)
        state = 3;
    DrawPushButton(C, R, manner, state, FTones);
    // The contents move one pixel right and down while the button is pressed. The copy keeps R
    // itself, and so the caller's rectangle, in place.
    TRect r = R;
    if (state == 2)
        OffsetRect(r, 1, 1);
    if (type == ctExpand) {
        C.Pen()->SetColor(clBlack);
        C.Pen()->SetWidth(1);
        // When CellVar is true the middle point lies above the outer ones and the arrow points up;
        // otherwise it points down.
        if (g->CellVar().toBool())
            C.Polyline({TPoint(r.Right - 10, r.Top + 8), TPoint(r.Right - 7, r.Top + 5), TPoint(r.Right - 3, r.Top + 9)});
        else
            C.Polyline({TPoint(r.Right - 10, r.Top + 5), TPoint(r.Right - 7, r.Top + 8), TPoint(r.Right - 3, r.Top + 4)});
        return;
    }
    if (type == ctBitButton && g->Bitmap() && !g->Bitmap()->Empty()) {
        const TBitmap &glyph = *g->Bitmap();
        int y = r.Top + (r.Height() - glyph.Height()) / 2;
        // A glyph about as high as the button or higher would start above its edge, so it is set 3
        // pixels below the top instead.
        if (y < r.Top + 1)
            y = r.Top + 3;
        int x = r.Left + 3;
        // A glyph without a caption is centred if it fits. With a caption it stays 3 pixels from
        // the left and the text begins 4 pixels after it: with the button at 10 and a glyph of 16,
        // the glyph is at 13 and the text area starts at 33.
        if (g->CellText().isEmpty() && r.Width() > glyph.Width())
            x = r.Left + (r.Width() - glyph.Width()) / 2;
        DrawGlyph(C, glyph, x, y);
        if (!g->CellText().isEmpty())
            r.Left = x + glyph.Width() + 4;
    }
    const QString caption = g->CellText();
    if (caption.isEmpty())
        return;
    // A carriage return in the caption switches to several lines; without one the caption stays on
    // one line and is shortened with an ellipsis.
    unsigned flags = (caption.contains(u'\r') ? DT_WORDBREAK : DT_SINGLELINE) | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS;
    C.SetBkMode(TRANSPARENT);
    r.Left += 1;
    const TColor keepFont = C.Font()->Color();
    if (manner == 3) {
        // The text colour comes from the tone of the same state as the face, so the two must
        // follow the same numbering: 1 hover, 2 selected, 3 disabled.
        const TColorTone &t = state == 1 ? FTones.Hover : state == 2 ? FTones.Selected : state == 3 ? FTones.Disabled
                                                                                                    : FTones.Background;
        C.Font()->SetColor(t.TextColor);
    } else {
        C.Font()->SetColor(state == 3 ? clGrayText : clBtnText);
    }
    C.DrawText(caption, r, flags);
    C.Font()->SetColor(keepFont);
}

void TLoomStringGrid::PaintCheckBox(TCanvas *ACanvas, TRect ARect, bool Checked, TCheckBoxState State, bool TriState,
                                    TGridControlStyle Style, bool Grayed, bool Enabled)
{
    TCanvas &C = *ACanvas;
    // Right to left a check box stands in its mirrored place and keeps its
    // own look; where the cells are not mirrored its rectangle only widens
    // by the text offset.
    std::optional<TCanvas::TUpright> upright;
    // The rectangle is turned while the canvas is still mirrored. The upright object then lives to
    // the end of the method, so all drawing below it uses unmirrored coordinates.
    if (C.Mirrored()) {
        ARect = C.MirrorRect(ARect);
        upright.emplace(C);
    } else if (C.MirrorWidth() == 0 && UseRightToLeftAlignment()) {
        ARect = TRect(ARect.Left - FXYOffset.X, ARect.Top, ARect.Right + FXYOffset.X, ARect.Bottom);
    }
    // Either setting shows a box that cannot be edited with its enabled look. This changes the
    // drawing alone, not whether the cell can be edited.
    if (FControlLook->NoDisabledCheckRadioLook() || FControlLook->CheckAlwaysActive())
        Enabled = true;
    // There are no desktop themes here: the themed look draws as the classic one.
    if (Style == TGridControlStyle::csTheme)
        Style = TGridControlStyle::csClassic;
    // For a tri-state box both flags come from State, and the Checked and Grayed passed in are
    // ignored.
    if (TriState) {
        Checked = State == TCheckBoxState::cbChecked;
        Grayed = State == TCheckBoxState::cbGrayed;
    }
    const int size = FControlLook->CheckSize();
    switch (Style) {
    case TGridControlStyle::csWinXP:
        DrawAutoTransparent(C,
                            Checked ? (Enabled ? QStringLiteral("LSGCHK05") : QStringLiteral("LSGCHK07"))
                                    : (Enabled ? QStringLiteral("LSGCHK06") : QStringLiteral("LSGCHK08")),
                            ARect.Left, ARect.Top);
        break;
    case TGridControlStyle::csLoom:
        DrawAutoTransparent(C,
                            Checked ? (Enabled ? QStringLiteral("LSGCHK01") : QStringLiteral("LSGCHK03"))
                                    : (Enabled ? QStringLiteral("LSGCHK02") : QStringLiteral("LSGCHK04")),
                            ARect.Left, ARect.Top);
        break;
    case TGridControlStyle::csGlyph:
        DrawGlyph(C, Checked ? *FControlLook->CheckedGlyph() : *FControlLook->UnCheckedGlyph(), ARect.Left,
                  ARect.Top);
        break;
    case TGridControlStyle::csBorland: {
        const TRect box(ARect.Left, ARect.Top, ARect.Left + size, ARect.Top + size);
        const TColor keepB = C.Brush()->Color();
        // This look is built from lines: a face, then a light edge at the left and top and a dark
        // one at the right and bottom, which makes the box stand out.
        C.Brush()->SetColor(Enabled ? clBtnFace : clBtnShadow);
        C.Pen()->SetColor(clBtnFace);
        C.Rectangle(box);
        C.Pen()->SetColor(clBtnHighlight);
        C.Polyline({TPoint(box.Left, box.Bottom - 1), TPoint(box.Left, box.Top), TPoint(box.Right - 1, box.Top)});
        C.Pen()->SetColor(clBtnShadow);
        C.Polyline({TPoint(box.Right - 1, box.Top), TPoint(box.Right - 1, box.Bottom - 1),
                    TPoint(box.Left, box.Bottom - 1)});
        if (Checked) {
            C.Pen()->SetColor(Enabled ? FControlLook->Color() : clGray);
            C.Pen()->SetWidth(1);
            // The tick is a short stroke down and a long one up to the right, each drawn twice,
            // one pixel apart, for thickness. With a size of 15 at 0,0 the first goes from 2,7 to
            // 2,13 and the long one from there to 13,2.
            const int t = box.Top;
            TRect r = box;
            r.Top -= 1;
            r.Bottom -= 1;
            C.MoveTo(r.Left + 2, t + size / 2);
            C.LineTo(r.Left + 2, r.Bottom - 1);
            C.MoveTo(r.Left + 3, r.Top + size / 2);
            C.LineTo(r.Left + 3, r.Bottom - 2);
            C.MoveTo(r.Left + 2, r.Bottom - 1);
            C.LineTo(r.Right - 2, r.Top + 3);
            C.MoveTo(r.Left + 3, r.Bottom - 1);
            C.LineTo(r.Right - 1, r.Top + 3);
        }
        C.Brush()->SetColor(keepB);
        break;
    }
    default: {
        unsigned state = DFCS_BUTTONCHECK;
        if (Checked)
            state |= DFCS_CHECKED;
        // The grayed mark is asked for as a checked three-state box. Adding the flag works because
        // DFCS_BUTTONCHECK is 0 and leaves no bit that would conflict.
        if (Grayed)
            state |= DFCS_CHECKED | DFCS_BUTTON3STATE;
        if (Style == TGridControlStyle::csFlat)
            state |= DFCS_FLAT;
        if (!Enabled)
            state |= DFCS_INACTIVE;
        // The frame control is centred in the rectangle, whereas the other looks start at its top
        // left corner.
        const int x = ARect.Left + (ARect.Width() - size) / 2;
        const int y = ARect.Top + (ARect.Height() - size) / 2;
        DrawFrameControl(C, TRect(x, y, x + size, y + size), DFC_BUTTON, state);
        break;
    }
    }
}

void TLoomStringGrid::PaintRadioGroup(TCanvas *ACanvas, TRect ARect, bool Upward, double Scale,
                                      TGridControlStyle Style, int ARow, int ACol, bool Selected,
                                      const TStrings *Items, bool Disabled, bool Horizontal, int Index, int Count)
{
    // Leaves before the canvas is changed, so an empty group has nothing to restore.
    if (Count <= 0)
        return;
    TCanvas &C = *ACanvas;
    if (FControlLook->NoDisabledCheckRadioLook() || FControlLook->RadioAlwaysActive())
        Disabled = false;
    if (Style == TGridControlStyle::csTheme)
        Style = TGridControlStyle::csClassic;
    // The sign of the row step: upward, the third item stands two lines above the first instead of
    // below it.
    const int q = Upward ? -1 : 1;
    const TColor keepFont = C.Font()->Color();
    const int keepBk = C.BkMode();
    C.SetBkMode(TRANSPARENT);
    C.Brush()->SetStyle(bsClear);
    const int radio = FControlLook->RadioSize();
    const bool classic = Style == TGridControlStyle::csClassic || Style == TGridControlStyle::csFlat;
    // The looks that are not classic use pictures 16 pixels high, so their lines are at least that
    // high even with a small font; otherwise the buttons would overlap.
    const int lineH = classic ? C.TextHeight(QStringLiteral("gh")) : std::max(16, C.TextHeight(QStringLiteral("gh")));
    const QString cellText = Cells(ACol, ARow);
    // The total width of the captions drawn so far, which places the next button in a horizontal
    // group.
    int used = 0;
    for (int r = 1; r <= Count; ++r) {
        // A missing list, or one shorter than Count, gives an empty caption, and the button is
        // drawn without text.
        const QString caption = Items && Items->Count() >= r ? Items->Get(r - 1) : QString();
        if (Selected && FShowSelection)
            C.Font()->SetColor(FSelectionTextColor);
        // Index counts from 0 and r from 1, so an Index of 1 checks the second item. With -1 the
        // item whose caption equals the cell text is checked, and equal captions would then be
        // checked together. Lower values check none.
        const bool checked = r == Index + 1 || (Index == -1 && caption == cellText);
        int left = 0, top = 0;
        int cx = 0, cy = 0;
        int size = 16;
        if (classic) {
            // Scale affects the classic and flat buttons and their caption distance, while the
            // other looks stay at 16 pixels.
            size = int(RoundHalfEven(Scale * (Style == TGridControlStyle::csFlat ? radio + 2 : radio)));
            if (Horizontal) {
                // Each item moves on by the buttons and captions before it. With a radio size of
                // 13 and captions of 30 and 40, the buttons start 2, 45 and 98 pixels from the
                // left.
                left = ARect.Left + 2 + (r - 1) * radio + used;
                top = ARect.Top + (ARect.Height() - radio) / 2;
                cx = left + int(RoundHalfEven(Scale * radio));
                cy = top - 2;
            } else if (!caption.isEmpty()) {
                left = ARect.Left + 2;
                top = ARect.Top + lineH * (r - 1) * q + 2;
                cx = left + int(RoundHalfEven(Scale * (radio + 4)));
                cy = top - 2;
            } else {
                // A button without a caption is centred across the rectangle. This is how a single
                // ctRadioButton is placed in the classic look.
                left = ARect.Left + (ARect.Width() - int(RoundHalfEven(Scale * radio))) / 2;
                top = ARect.Top + lineH * (r - 1) * q + 2;
            }
            unsigned state = DFCS_BUTTONRADIO;
            if (Style == TGridControlStyle::csFlat)
                state |= DFCS_FLAT;
            if (Disabled)
                state |= DFCS_INACTIVE;
            if (checked)
                state |= DFCS_CHECKED;
            DrawFrameControl(C, TRect(left, top, left + size, top + size), DFC_BUTTON, state);
        } else {
            if (Horizontal) {
                // The same walk with a fixed button width of 16: the first button starts at 2, the
                // second at 18 plus the width of the first caption.
                left = ARect.Left + used + 16 * r - 14;
                top = ARect.Top + (ARect.Height() - 16) / 2;
                cx = left + 16;
                cy = Style == TGridControlStyle::csBorland ? top - 2 : top + 1;
            } else if (!caption.isEmpty()) {
                left = ARect.Left + 2;
                top = ARect.Top + lineH * (r - 1) * q + 2;
                cx = Style == TGridControlStyle::csBorland ? ARect.Left + 20 : ARect.Left + 18;
                cy = Style == TGridControlStyle::csBorland ? ARect.Top + lineH * (r - 1) * q : top + 1;
            } else {
                left = ARect.Left + (ARect.Width() - 16) / 2;
                top = ARect.Top + lineH * (r - 1) * q + 2;
            }
            if (Style == TGridControlStyle::csBorland) {
                const TColor keepB = C.Brush()->Color();
                C.Brush()->SetStyle(bsSolid);
                C.Brush()->SetColor(clBtnFace);
                C.Pen()->SetColor(clBtnFace);
                C.Polygon({TPoint(left + 2, top + 8), TPoint(left + 8, top + 2), TPoint(left + 14, top + 8),
                           TPoint(left + 8, top + 14)});
                // A checked diamond swaps the dark and the light edge, so that it looks pressed
                // in, and then gets a filled core.
                C.Pen()->SetColor(checked ? clGray : clWhite);
                C.Polyline({TPoint(left + 2, top + 8), TPoint(left + 8, top + 2), TPoint(left + 14, top + 8)});
                C.Pen()->SetColor(checked ? clWhite : clGray);
                C.Polyline({TPoint(left + 14, top + 8), TPoint(left + 8, top + 14), TPoint(left + 2, top + 8)});
                if (checked) {
                    C.Brush()->SetColor(FControlLook->Color());
                    C.Pen()->SetColor(FControlLook->Color());
                    C.Polygon({TPoint(left + 6, top + 8), TPoint(left + 8, top + 6), TPoint(left + 10, top + 8),
                               TPoint(left + 8, top + 10)});
                }
                C.Brush()->SetColor(keepB);
                // The brush goes back to clear so that the caption, and the next items, are drawn
                // without a filled background.
                C.Brush()->SetStyle(bsClear);
            } else if (Style == TGridControlStyle::csGlyph) {
                DrawGlyph(C, checked ? *FControlLook->RadioOnGlyph() : *FControlLook->RadioOffGlyph(), left, top);
            } else {
                const bool loom = Style == TGridControlStyle::csLoom;
                const char *names[2][4] = {{"LSGRAD05", "LSGRAD07", "LSGRAD06", "LSGRAD08"},
                                           {"LSGRAD01", "LSGRAD03", "LSGRAD02", "LSGRAD04"}};
                // Matches the order of the name table: checked, checked and disabled, unchecked,
                // unchecked and disabled. The first row serves the XP look and the second csLoom.
                const int i = checked ? (Disabled ? 1 : 0) : (Disabled ? 3 : 2);
                DrawAutoTransparent(C, QString::fromLatin1(names[loom ? 1 : 0][i]), left, top);
            }
        }
        if (!caption.isEmpty()) {
            C.TextOut(cx, cy, caption);
            if (Horizontal)
                used += C.TextWidth(caption);
        }
    }
    // Font colour and background mode are given back as found. The brush style is set to solid
    // because it was cleared for the captions.
    C.Font()->SetColor(keepFont);
    C.SetBkMode(keepBk);
    C.Brush()->SetStyle(bsSolid);
}

void TLoomStringGrid::PaintSortGlyph(TCanvas *ACanvas, int ACol, int Y, int X)
{
    TCanvas &C = *ACanvas;
    // Right to left the glyph stands mirrored about its middle and keeps its
    // own look (its light and shadow sides).
    std::optional<TCanvas::TUpright> upright;
    // X is turned to the real side before the canvas is set upright: in a width of 200, 180
    // becomes 19. After that the glyph is drawn around the new middle unmirrored.
    if (C.Mirrored()) {
        X = C.MirrorWidth() - 1 - X;
        upright.emplace(C);
    }
    const TColor keepPen = C.Pen()->Color();
    const TColor keepBrush = C.Brush()->Color();
    C.Pen()->SetWidth(1);
    C.Pen()->SetStyle(psSolid);
    int n = -1;
    bool descending = false;
    // An entry holds the column in its low 16 bits and the direction in its top bit, so 0x80000002
    // is column 2, descending. The position found becomes the number shown on the glyph.
    for (int i = 0; i < FSortIndexes->Count(); ++i)
        if ((FSortIndexes->Items(i) & 0xFFFF) == ACol) {
            n = i;
            descending = (unsigned(FSortIndexes->Items(i)) & 0x80000000u) != 0;
        }
    // With several sort columns the direction comes from the column's own entry, and a column not
    // in the list gets no glyph. With one entry or none, the direction comes from the sort
    // settings and the column is not checked.
    if (FSortIndexes->Count() > 1) {
        if (n < 0)
            return;
        C.Brush()->SetStyle(bsSolid);
        C.Brush()->SetColor(FSortSettings->IndexColor());
        C.Pen()->SetColor(clBlack);
        TBitmap *up = FSortSettings->IndexUpGlyph();
        TBitmap *down = FSortSettings->IndexDownGlyph();
        if (!up->Empty() && !down->Empty())
            C.Draw(X - 7, Y - 7, descending ? *up : *down);
        else if (descending)
            C.Polygon({TPoint(X - 7, Y - 5), TPoint(X + 7, Y - 5), TPoint(X, Y + 8)});
        else
            C.Polygon({TPoint(X - 6, Y + 8), TPoint(X + 6, Y + 8), TPoint(X, Y - 4)});
        // The small font for the number is set on the canvas font that later text shares, so the
        // old one is kept and assigned back. The number counts from 1, for the first sort column.
        TFont keep;
        keep.Assign(*C.Font());
        C.Font()->SetSize(6);
        C.Font()->SetColor(clBlack);
        C.Font()->SetStyle(TFontStyles{});
        C.SetBkMode(TRANSPARENT);
        C.Brush()->SetStyle(bsClear);
        C.TextOut(X - 2, descending ? Y - 4 : Y - 2, QString::number(n + 1));
        C.Font()->Assign(keep);
    } else if (!FSortSettings->UpGlyph()->Empty() && !FSortSettings->DownGlyph()->Empty()) {
        // The user's own glyphs, drawn with their transparent colour.
        TBitmap &g = FSortSettings->Direction() == sdDescending ? *FSortSettings->DownGlyph() : *FSortSettings->UpGlyph();
        g.SetTransparent(true);
        C.Draw(X - 4, Y - 4, g);
    } else if (FSortSettings->Direction() == sdDescending) {
        // The triangle is drawn as an engraved outline, gray on the left and top and white on the
        // right. The ascending one below has its white on the base and the right side.
        C.Pen()->SetColor(clWhite);
        C.MoveTo(X + 4, Y - 4);
        C.LineTo(X, Y + 4);
        C.Pen()->SetColor(clGray);
        C.LineTo(X - 4, Y - 4);
        C.LineTo(X + 4, Y - 4);
    } else {
        C.Pen()->SetColor(clWhite);
        C.MoveTo(X - 4, Y + 4);
        C.LineTo(X + 4, Y + 4);
        C.LineTo(X, Y - 4);
        C.Pen()->SetColor(clGray);
        C.LineTo(X - 4, Y + 4);
    }
    // The pen and brush colours are given back for the rest of the cell. The earlier return for an
    // unsorted column skips this because it leaves before either colour is changed.
    C.Pen()->SetColor(keepPen);
    C.Brush()->SetColor(keepBrush);
    C.Brush()->SetStyle(bsSolid);
}
