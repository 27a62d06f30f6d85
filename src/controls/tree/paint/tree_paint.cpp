// TNodeTreeView: the painting pass and the painting of each row element
// (tree lines, buttons, check images, images, selection, drop mark, rubber
// band) and of the string tree's text.

#include "controls/tree/tree_view.h"
#include "controls/tree/draw_tree.h"

#include "controls/tree/string_tree.h"
#include "controls/tree/paint/tree_draw_utils.h"

#include "platform/gfx/canvas.h"
#include "platform/rtl/int_math.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

QColor Q(TColor c)
{
    return TColorToQColor(ColorToRGB(c));
}

// The 8 x 8 two-colour tile of a line pattern (bit 0: line colour).
QImage PatternTile(const std::array<uint8_t, 8> &pattern, QColor line, QColor back)
{
    QImage tile(8, 8, QImage::Format_RGB32);
    // The highest bit is the leftmost pixel, and a set bit takes the back colour: a row byte of
    // 0xAA gives back, line, back, line and so on.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tile.setPixelColor(x, y, (pattern[size_t(y)] >> (7 - x)) & 1 ? back : line);
    return tile;
}

// Blends every opaque pixel of `image` halfway toward `color`.
void Blend50(QImage &image, QColor color)
{
    const int r = color.red(), g = color.green(), b = color.blue();
    for (int y = 0; y < image.height(); ++y) {
        // Reading the row as QRgb needs a 32-bit image. PaintImage passes Format_ARGB32, whose
        // colours are not multiplied by alpha, so they can be averaged while alpha stays as it is.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // Partly transparent pixels are blended too; only those with alpha 0 are left alone,
            // so the image keeps its outline.
            if (qAlpha(p) == 0)
                continue;
            line[x] = qRgba((qRed(p) + r) / 2, (qGreen(p) + g) / 2, (qBlue(p) + b) / 2, qAlpha(p));
        }
    }
}

} // namespace

// The state of one pass that the element painters share.
struct TNodeTreeView::TPaintPass
{
    int RowTop = 0;     // tree y of the current row
    int WindowLeft = 0; // tree x of the buffer's left edge
};

// ---- line images and lines

int TNodeTreeView::BuildLineImages(PTreeNode node, TLineImage &lineImage)
{
    // Fills lineImage with one line type per indentation level, the outermost at index 0 and the
    // node's own last, and returns how many ancestors are selected. PaintTree uses that count to
    // tell whether a row lies under a selected node.
    TBaseNodeTree &t = *FTree;
    const TTreePaintOptions po = t.FOptions->PaintOptions();
    int selected = 0;
    int levels = 0;
    for (PTreeNode run = t.ParentOf(node); run && run != t.FRoot; run = t.ParentOf(run)) {
        ++levels;
        if (run->States.Contains(vsSelected))
            ++selected;
    }
    const bool showRoot = po.Contains(toShowRoot);
    if (showRoot)
        ++levels;
    // The size is set even when no lines are shown, because PaintTree, PaintCell and
    // ComputeNodeHeight take the number of indentation levels from it. Without toShowRoot a
    // top-level node has no level at all, and the return below keeps levels - 1 from running below
    // zero.
    lineImage.assign(size_t(levels), ltNone);
    if (!po.Contains(toShowTreeLines) || levels == 0)
        return selected;
    PTreeNode parent = t.ParentOf(node);
    size_t p = size_t(levels - 1);
    if (!po.Contains(toChildrenAbove)) {
        if (parent != t.FRoot) {
            // The node's own level goes on downwards only if a visible sibling follows; otherwise
            // the line ends in a corner.
            lineImage[p] = VisibleSiblingAfter(node) ? ltTopDownRight : ltTopRight;
            // Ancestors other than the top-level one fill the levels to the left.
            PTreeNode run = parent;
            size_t q = p;
            // The walk stops before the top-level ancestor, whose level exists only with
            // toShowRoot and is filled below. For a node C under B under the top-level A, C has
            // index 2, B index 1 and A index 0; without toShowRoot, C has 1 and B has 0.
            while (t.ParentOf(run) != t.FRoot && q > 0) {
                --q;
                lineImage[q] = VisibleSiblingAfter(run) ? ltTopDown : ltNone;
                run = t.ParentOf(run);
            }
        }
        if (showRoot) {
            if (parent == t.FRoot) {
                const bool first = FirstVisibleChildIs(t.FRoot, node);
                const bool last = LastVisibleChildIs(t.FRoot, node);
                // Top-level nodes have no parent line to hang from, so the first one gets no upper
                // part and the last one no lower part. A single top-level node is left with the
                // horizontal stroke.
                lineImage[0] = first && last ? ltRight : last ? ltTopRight : first ? ltBottomRight : ltTopDownRight;
            } else {
                PTreeNode top = node;
                // Deeper rows only let the line of their top-level ancestor pass, and only if
                // another visible top-level node follows it.
                while (t.ParentOf(top) != t.FRoot)
                    top = t.ParentOf(top);
                lineImage[0] = VisibleSiblingAfter(top) ? ltTopDown : ltNone;
            }
        }
    } else {
        // With children above, the parent stands below its children, so a child's line goes on
        // downwards even for the last sibling. Only the last visible top-level node ends there.
        if (parent != t.FRoot || VisibleSiblingAfter(node))
            lineImage[p] = VisibleSiblingBefore(node) ? ltTopDownRight : ltBottomRight;
        else
            lineImage[p] = VisibleSiblingBefore(node) ? ltTopRight : ltRight;
        PTreeNode run = parent;
        size_t q = p;
        // A subtree stands above its node here, so an ancestor's line crosses these rows when a
        // visible sibling comes before that ancestor. The test on q drops the top-level ancestor
        // when toShowRoot gives it no level.
        while (run && run != t.FRoot && q > 0) {
            --q;
            lineImage[q] = VisibleSiblingBefore(run) ? ltTopDown : ltNone;
            run = t.ParentOf(run);
        }
    }
    return selected;
}

// Keeps one tiled brush and rebuilds it only when the pattern or one of the two colours changes,
// so a row with many line pieces does not build a tile for each. The returned reference points
// into that cache, and a later call with other colours changes the brush behind it.
const QBrush &TNodeTreeView::LineBrush(const QColor &line, const QColor &back)
{
    const QRgb l = line.rgb(), b = back.rgb();
    // A default-constructed QBrush has the style NoBrush, which makes the first call build the
    // tile.
    if (FLineBrush.Brush.style() == Qt::NoBrush || FLineBrush.Pattern != FLinePattern || FLineBrush.Line != l ||
        FLineBrush.Back != b) {
        FLineBrush.Pattern = FLinePattern;
        FLineBrush.Line = l;
        FLineBrush.Back = b;
        FLineBrush.Brush = QBrush(PatternTile(FLinePattern, line, back));
    }
    return FLineBrush.Brush;
}

// Both ends belong to the line and may come in either order: left 10 and right 4 fill 7 pixels
// from x 4. The line colour is taken from the canvas font, so callers set the font colour first.
void TNodeTreeView::DrawDottedHorzLine(TCanvas &canvas, int left, int right, int top)
{
    QPainter *p = canvas.Painter();
    if (!p)
        return;
    p->fillRect(QRect(std::min(left, right), top, std::abs(right - left) + 1, 1),
                LineBrush(Q(canvas.Font()->Color()), Q(BackgroundColor())));
}

// Works as the horizontal line does, ends included. With onSelection the gaps of the pattern take
// the selection colour, so that the line does not cut a background-coloured stripe through a
// selected row.
void TNodeTreeView::DrawDottedVertLine(TCanvas &canvas, int top, int bottom, int left, bool onSelection)
{
    QPainter *p = canvas.Painter();
    if (!p)
        return;
    p->fillRect(QRect(left, std::min(top, bottom), 1, std::abs(bottom - top) + 1),
                LineBrush(Q(canvas.Font()->Color()), Q(onSelection ? SelectionColor(false) : BackgroundColor())));
}

namespace {

// The bands of a row in lmBands: each level's frame, derived from its tree
// lines from the deepest level upwards. An open node with shown children
// keeps every band open below it; a band closes (bottom line) where a branch
// ends.
TLineImage BandImageOf(const TLineImage &lines, bool openWithChildren)
{
    TLineImage bands(lines.size(), ltNone);
    TTreeLineType rightLine = ltNone;
    TTreeLineType rightBand = ltNone;
    // The decrement inside the condition lets the unsigned index reach 0 and stop there; an empty
    // list is passed over.
    for (size_t i = lines.size(); i-- > 0;) {
        if (openWithChildren) {
            bands[i] = ltLeft;
        } else {
            switch (lines[i]) {
            case ltNone:
            case ltTopDown:
                // A level without a branch of its own follows the level to its right. For a closed
                // node, lines {ltTopDown, ltTopRight} give {ltLeftBottom, ltLeftBottom}: the last
                // child closes the outer band as well. With ltTopDownRight on the right, the outer
                // level stays ltLeft, since more siblings follow.
                bands[i] = rightLine == ltNone || rightLine == ltTopRight ? rightBand : ltLeft;
                break;
            case ltBottomRight:
            case ltTopDownRight:
            case ltRight:
            case ltTopRight: bands[i] = ltLeftBottom; break;
            case ltLeft:
            case ltLeftBottom: bands[i] = ltNone; break;
            }
        }
        rightLine = lines[i];
        rightBand = bands[i];
    }
    return bands;
}

} // namespace

void TNodeTreeView::PaintTreeLines(TTreePaintInfo &info, int vAlign, int indentSize, const TLineImage &lineImage)
{
    TBaseNodeTree &t = *FTree;
    const bool bands = t.FLineMode == TTreeLineMode::lmBands;
    // Bands belong to the grid: without grid lines there is nothing to draw.
    if (bands && !info.PaintOptions.Contains(poGridLines))
        return;
    // The band shape depends on whether the node's children follow it on screen, so an expanded
    // node whose children are all hidden counts as closed.
    const TLineImage shown =
        bands ? BandImageOf(lineImage, info.Node->States.Contains(vsExpanded) &&
                                           !info.Node->States.Contains(vsAllChildrenHidden))
              : lineImage;
    // The dotted line routines read their colour from the canvas font, hence a font colour for
    // lines.
    info.Canvas->Font()->SetColor(
        t.Colors().ColorOf(bands ? TTreeColorIndex::GridLineColor : TTreeColorIndex::TreeLineColor));
    // Band mode passes a height one pixel short of the row, such as 17 for a row of 18.
    const int height = int(info.Node->NodeHeight) - (bands ? 1 : 0);
    // Read right to left, the levels stand from the cell's right edge
    // leftwards and each level's lines are mirrored.
    const bool reverse = info.BidiMode != bdLeftToRight;
    // With an indent of 18 and the cell ending at 200, right-to-left levels start at 182, 164 and
    // so on; left to right they start at the cell's left edge and grow.
    const int step = reverse ? -int(t.FIndent) : int(t.FIndent);
    int x = reverse ? info.CellRect.Right - int(t.FIndent) : info.CellRect.Left;
    // Levels count from 1 when the top-level lines are not shown.
    const int firstLevel = t.FOptions->PaintOptions().Contains(toShowRoot) ? 0 : 1;
    for (int i = 0; i < indentSize && i < int(shown.size()); ++i) {
        // A copy, so that a changed position for one level does not move the levels after it.
        int posX = x;
        if (OnBeforeDrawTreeLine) {
            TBaseNodeTree::TEventGuard guard(&t);
            OnBeforeDrawTreeLine(this, info.Node, firstLevel + i, posX);
        }
        DrawLineSegments(info, posX, info.CellRect.Top, height, vAlign, shown[size_t(i)], reverse);
        x += step;
    }
}

void TNodeTreeView::PaintNodeButton(TCanvas &canvas, PTreeNode node, const TRect &r, int buttonX, int buttonY,
                                    TBiDiMode bidiMode)
{
    TBaseNodeTree &t = *FTree;
    // The hot bitmaps need the mouse on the button itself, not just on its row. The selected
    // variants exist only for the hot state; otherwise a selected row shows the plain button.
    const bool hot = node == t.FCurrentHotNode && FHotNodeButtonHit;
    const bool selected = node->States.Contains(vsSelected);
    const TBitmap *bm;
    if (node->States.Contains(vsExpanded))
        bm = hot ? (selected ? FSelectedHotMinusBM.get() : FHotMinusBM.get()) : FMinusBM.get();
    else
        bm = hot ? (selected ? FSelectedHotPlusBM.get() : FHotPlusBM.get()) : FPlusBM.get();
    // Right to left, the button is mirrored from the right edge: Right 200, buttonX 5 and a width
    // of 9 give 186. The plus bitmap's width counts for the minus too, so the button does not jump
    // when a node opens or closes.
    const int x = bidiMode == bdLeftToRight ? r.Left + buttonX : r.Right - buttonX - FPlusBM->Width();
    canvas.Draw(x, r.Top + buttonY, *bm);
}

// ---- images

void TNodeTreeView::PlaceImageInCell(TImageList *images, TBiDiMode bidiMode, int vAlign, TRect &r,
                                     TTreeImageInfo &slot)
{
    // Reserves room for one image on the reading side of r and records where it goes. Since r
    // shrinks, successive calls line the images up in call order, which in PaintCell is check,
    // state, then normal image.
    slot.Images = images;
    if (bidiMode == bdLeftToRight) {
        // For a 16-pixel image with r.Left 20, the image stands at 19 and the remaining content
        // starts at 38.
        slot.XPos = r.Left - 1;
        r.Left += images->Width() + 2;
    } else {
        slot.XPos = r.Right - images->Width();
        r.Right -= images->Width() + 2;
    }
    // vAlign is the vertical middle of the image within the row: with vAlign 9 and a height of 16
    // the image starts one pixel below r.Top.
    slot.YPos = r.Top + vAlign - images->Height() / 2;
}

void TNodeTreeView::PaintImage(TTreePaintInfo &info, TTreeImageInfoIndex which, bool doOverlay)
{
    TBaseNodeTree &t = *FTree;
    TTreeImageInfo &slot = info.ImageInfo[size_t(which)];
    // An index below zero means that PaintCell found no image for this slot.
    if (!slot.Images || slot.Index < 0)
        return;
    PTreeNode node = info.Node;
    const bool cut = node->States.Contains(vsCutOrCopy) && t.FStates.Contains(tsCutPending);
    // toGhostedIfUnfocused makes an unfocused control count as focused here, so its images are
    // blended too.
    const bool focused = Focused() || t.FOptions->PaintOptions().Contains(toGhostedIfUnfocused);
    const bool enabled = !node->States.Contains(vsDisabled) && Enabled();
    const bool selected = node->States.Contains(vsSelected);
    bool blend = false;
    // A selected node's image is tinted only where the selection does not run over the whole row
    // or cell. Ghosted and cut nodes are blended in both cases.
    if (t.FOptions->PaintOptions().Contains(toUseBlendedImages) && focused)
        blend = slot.Ghosted || cut ||
                (selected && !t.FOptions->SelectionOptions().Contains(toFullRowSelect) &&
                 !t.FOptions->MiscOptions().Contains(toGridExtensions));
    // The overlay of a normal image: one of the list's overlay masks (0 to
    // 14) is drawn with the image itself, blended along with it; a higher
    // index is an image of its own list drawn over it afterwards, unblended.
    TImageList *overlayList = nullptr;
    TImageIndex overlay = -1;
    if (doOverlay && which == iiNormal) {
        bool ghosted = false;
        overlayList = t.DoGetImageIndex(node, ikOverlay, info.Column, ghosted, overlay);
        if (!overlayList)
            overlayList = t.FImages;
        // An overlay that is the very image already being drawn is dropped, so it is not painted
        // twice.
        if (overlay == slot.Index && overlayList == slot.Images)
            overlay = -1;
    }
    const int mask = overlay >= 0 && overlay < TImageList::OverlayCount ? overlay : -1;
    TImageList *images = slot.Images;
    if (!blend) {
        images->Draw(*info.Canvas, slot.XPos, slot.YPos, slot.Index, enabled, mask);
    } else {
        // The image is first drawn onto a transparent bitmap, so that the blending touches only
        // its own pixels and not the row behind it.
        QImage image(images->Width(), images->Height(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before Blend50 writes to the pixels of the same
            // image directly.
            QPainter p(&image);
            TCanvas c(&p);
            images->Draw(c, 0, 0, slot.Index, enabled, mask);
        }
        // A selected node leans toward the highlight colour. A ghosted one, or a cut one that is
        // not selected, leans toward the background and looks faded.
        Blend50(image, selected && !slot.Ghosted ? Q(clHighlight) : Q(BackgroundColor()));
        if (QPainter *p = info.Canvas->Painter())
            p->drawImage(slot.XPos, slot.YPos, image);
    }
    if (overlay >= TImageList::OverlayCount && overlayList)
        overlayList->Draw(*info.Canvas, slot.XPos, slot.YPos, overlay, enabled);
}

void TNodeTreeView::PaintCheckImage(TCanvas &canvas, const TTreeImageInfo &slot, bool selected)
{
    (void)selected;
    if (slot.Images && slot.Index >= 0)
        slot.Images->Draw(canvas, slot.XPos, slot.YPos, slot.Index, true);
}

// ---- cell background, drop mark, rubber band

void TNodeTreeView::PrepareCellBackground(TTreePaintInfo &info, int windowOrgX, int maxWidth)
{
    (void)windowOrgX;
    (void)maxWidth;
    // Paints the marks that lie under a cell's content: the drop target or selection area first,
    // then the focus rectangle on top. PaintCell calls it before lines, images and text, so these
    // cover the marks.
    TBaseNodeTree &t = *FTree;
    TCanvas &c = *info.Canvas;
    PTreeNode node = info.Node;
    TRect inner = info.ContentRect;
    // The marks cover the content where the alignment puts it.
    if (!t.FOptions->MiscOptions().Contains(toGridExtensions) && info.NodeWidth < inner.Width()) {
        // With the content from 20 to 220 and a node width of 60, the marks cover 160 to 220
        // right-aligned, 90 to 150 centred and 20 to 80 otherwise. With grid extensions, or
        // content as wide as the room, they keep the full rectangle.
        if (info.Alignment == taRightJustify) {
            inner.Left = inner.Right - info.NodeWidth;
        } else if (info.Alignment == taCenter) {
            inner.Left = (inner.Left + inner.Right - info.NodeWidth) / 2;
            inner.Right = inner.Left + info.NodeWidth;
        } else {
            inner.Right = inner.Left + info.NodeWidth;
        }
    }
    const bool fullRow = t.FOptions->SelectionOptions().Contains(toFullRowSelect);
    const bool inFocusedColumn = info.Column == t.FFocusedColumn || fullRow;
    const bool blended = t.FOptions->PaintOptions().Contains(toUseBlendedSelection);
    if (inFocusedColumn && info.PaintOptions.Contains(poDrawSelection)) {
        bool fill = false;
        // A full-row selection was painted with the row unless it is blended.
        const bool wholeCell = fullRow || t.FOptions->MiscOptions().Contains(toGridExtensions);
        if (node == t.FDropTargetNode) {
            // The drop target comes before the selection, so it shows its own colours even when
            // selected. With the mark above or below an unselected node, nothing is filled here
            // and PaintDropMark shows the place instead.
            if (FLastDropMode == dmOnNode || node->States.Contains(vsSelected)) {
                c.Brush()->SetColor(t.Colors().ColorOf(TTreeColorIndex::DropTargetColor));
                c.Pen()->SetColor(t.Colors().ColorOf(TTreeColorIndex::DropTargetBorderColor));
                fill = true;
            }
        } else if (node->States.Contains(vsSelected) && (!fullRow || blended)) {
            c.Brush()->SetColor(SelectionColor(false));
            c.Pen()->SetColor(SelectionColor(true));
            fill = true;
        }
        if (fill && blended) {
            // The selection tints what lies below it (the text follows).
            const TRect area = wholeCell ? info.CellRect : inner;
            QPainter *p = c.Painter();
            // Blending reads and writes pixels directly, which works only on a 32-bit QImage such
            // as the row buffer of PaintTree. On another device no tint is drawn, and fill is
            // cleared all the same so that no solid area replaces it.
            auto *image = p ? dynamic_cast<QImage *>(p->device()) : nullptr;
            if (image && !area.IsEmpty() && image->depth() == 32) {
                // BlendBitmaps knows nothing of the painter, so the area is carried through its
                // transform to real pixels. Without this step the tint would miss the shift that
                // PaintTree applies for horizontal scrolling.
                QRect target = p->transform().mapRect(area.ToQRect());
                // Direct pixel access also passes by the painter's clipping, so the clip is
                // applied by hand and rounded outwards to whole pixels.
                if (p->hasClipping())
                    target &= p->transform().mapRect(p->clipBoundingRect()).toAlignedRect();
                tree_draw::BlendBitmaps(nullptr, image, target, target.topLeft(), tree_draw::bmConstantAlphaAndColor,
                                        t.FSelectionBlendFactor, int(ColorToRGB(c.Brush()->Color())));
            }
            fill = false;
        }
        if (fill && !inner.IsEmpty()) {
            c.Brush()->SetStyle(bsSolid);
            const int radius = int(t.FSelectionCurveRadius);
            if (radius == 0)
                c.Rectangle(inner); // the same pixels, without a corner mask
            else
                c.RoundRect(inner, radius, radius);
        }
    }
    if (inFocusedColumn && info.PaintOptions.Contains(poDrawFocusRect) && PaintFocused() && node == t.FFocusedNode) {
        c.Font()->SetColor(clWhite);
        c.Brush()->SetColor(clBlack);
        c.DrawFocusRect(t.FOptions->MiscOptions().Contains(toGridExtensions) ? info.CellRect : inner);
    }
}

// Draws a bar along the row's top or bottom edge whose two ends widen into points toward the row's
// middle. A drop onto the node itself has no bar, since PrepareCellBackground colours the node.
void TNodeTreeView::PaintDropMark(TCanvas &canvas, const TRect &r)
{
    if (FLastDropMode != dmAbove && FLastDropMode != dmBelow)
        return;
    // The pen and brush are copied and put back at the end, because PaintTree goes on to draw the
    // rubber band on the same canvas.
    const TPen savedPen = *canvas.Pen();
    const TBrush savedBrush = *canvas.Brush();
    // Without a pen only the filled shape shows, so the outline adds no extra pixel to the bar.
    canvas.Pen()->SetStyle(psClear);
    canvas.Brush()->SetColor(FTree->Colors().ColorOf(TTreeColorIndex::DropMarkColor));
    canvas.Brush()->SetStyle(bsSolid);
    const int L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
    if (FLastDropMode == dmAbove)
        canvas.Polygon({TPoint(L + 2, T), TPoint(R - 2, T), TPoint(R - 2, T + 6), TPoint(R - 6, T + 2),
                        TPoint(L + 6, T + 2), TPoint(L + 2, T + 6)});
    else
        canvas.Polygon({TPoint(L + 2, B - 1), TPoint(R - 2, B - 1), TPoint(R - 2, B - 8), TPoint(R - 7, B - 3),
                        TPoint(L + 7, B - 3), TPoint(L + 2, B - 8)});
    canvas.SetPen(savedPen);
    canvas.SetBrush(savedBrush);
}

void TNodeTreeView::PaintSelectionRectangle(TCanvas &canvas, int windowOrgX, const TRect &targetRect,
                                            const TRect &selRect)
{
    TBaseNodeTree &t = *FTree;
    TRect shifted = targetRect;
    // targetRect is moved into the coordinates of selRect before the two are compared; a row that
    // the band does not touch returns at once.
    shifted.Left += windowOrgX;
    shifted.Right += windowOrgX;
    TRect inter;
    if (!IntersectRect(inter, shifted, selRect))
        return;
    if (t.FDrawSelectionMode == TTreeDrawSelectionMode::smBlendedRectangle) {
        if (QPainter *p = canvas.Painter()) {
            QColor blend = Q(t.Colors().ColorOf(TTreeColorIndex::SelectionRectangleBlendColor));
            blend.setAlpha(t.FSelectionBlendFactor);
            // Only the common part is tinted, while the frame below is drawn for the whole band
            // and cut off by the canvas. Framing the common part instead would put a border round
            // every row the band crosses.
            p->fillRect(inter.ToQRect(), blend);
        }
        canvas.Brush()->SetColor(t.Colors().ColorOf(TTreeColorIndex::SelectionRectangleBorderColor));
        canvas.FrameRect(selRect);
    } else {
        canvas.Font()->SetColor(clWhite);
        canvas.Brush()->SetColor(clBlack);
        canvas.DrawFocusRect(selRect);
    }
}

// ---- content (the string tree's text)

int TNodeTreeView::NodeContentWidth(PTreeNode node, TColumnIndex column)
{
    // Gives the width of a cell's content in pixels, text margins included. A draw tree is asked
    // for its own figure, a string tree is measured here, and the root or another kind of tree has
    // width 0.
    if (auto *drawn = dynamic_cast<TCustomNodeDrawTree *>(FTree.get()))
        return node && node != FTree->FRoot ? drawn->DoGetNodeWidth(nullptr, node, column) : 0;
    auto *strings = dynamic_cast<TCustomNodeStringTree *>(FTree.get());
    if (!strings || !node || node == FTree->FRoot)
        return 0;
    // A multi-line node fills its column.
    if (column >= 0 && node->States.Contains(vsMultiline) && FHeader->Columns()->IsValidColumn(column))
        return FHeader->Columns()->Items(column)->Width();
    int32_t *cached = strings->CachedTextWidthOf(node);
    // Only the width without columns is cached, and a value of 0 or less counts as not measured
    // yet.
    if (cached && *cached > 0 && column == NoColumn)
        return *cached;
    const QString text = strings->GetText(node, column);
    // Starts from both margins, so an empty text still has a width: margin 4 gives 8, and a text
    // of 50 pixels gives 58.
    int width = 2 * FTree->FTextMargin;
    if (!text.isEmpty()) {
        // One measuring canvas for the control, in the control's font.
        if (!FMeasureBitmap)
            FMeasureBitmap = std::make_unique<TBitmap>(1, 1);
        TCanvas &canvas = *FMeasureBitmap->Canvas();
        // The canvas is shared between calls and may still hold a font left by an owner's handler.
        // Name, height and style are compared so that the font is set again only when one of them
        // differs.
        if (!(canvas.Font()->Name() == Font()->Name() && canvas.Font()->Height() == Font()->Height() &&
              canvas.Font()->Style() == Font()->Style()))
            canvas.SetFont(*Font());
        if (strings->OnPaintText || strings->OnMeasureTextWidth || strings->OnMeasureTextHeight) {
            // The owner may paint this text in another font: measured in it.
            canvas.SetFont(*Font());
            // DoPaintText must come before the measuring, because it is where the font of this
            // text can change. The font is reset first so that changes from an earlier node do not
            // add up.
            strings->DoPaintText(node, canvas, column, ttNormal);
            width += strings->DoMeasureText(canvas, node, column, text).cx;
        } else if (node->States.Contains(vsMultiline)) {
            width += strings->DoMeasureText(canvas, node, column, text).cx;
        } else {
            width += canvas.TextWidth(text);
        }
    }
    if (cached && column == NoColumn)
        *cached = width;
    return width;
}

// Sets the font from the general to the particular: the control's font, then the hot look, then
// the selection colour. A later step overrides an earlier one, so a hot node that is selected
// keeps its underline but takes the selection text colour.
void TNodeTreeView::PrepareTextFont(TTreePaintInfo &info)
{
    TBaseNodeTree &t = *FTree;
    PTreeNode node = info.Node;
    TCanvas &c = *info.Canvas;
    // Setting the whole font anew also clears the colours that tree lines, grid lines and the
    // focus rectangle left on the canvas.
    c.SetFont(*Font());
    c.Font()->SetColor(Enabled() ? t.Colors().NodeFontColor() : t.Colors().ColorOf(TTreeColorIndex::DisabledColor));
    if (t.FOptions->PaintOptions().Contains(toHotTrack) && node == t.FCurrentHotNode) {
        c.Font()->SetStyle(c.Font()->Style() << fsUnderline);
        c.Font()->SetColor(t.Colors().ColorOf(TTreeColorIndex::HotColor));
    }
    if (info.PaintOptions.Contains(poDrawSelection) &&
        (info.Column == t.FFocusedColumn || t.FOptions->SelectionOptions().Contains(toFullRowSelect))) {
        const bool dropTarget = node == t.FDropTargetNode;
        // A drop target takes the selection text colour under the same condition that fills its
        // area in PrepareCellBackground. A selected node also needs PaintFocused, so without it
        // the text keeps its normal or hot colour.
        if ((dropTarget && (FLastDropMode == dmOnNode || node->States.Contains(vsSelected))) ||
            (!dropTarget && node->States.Contains(vsSelected) && PaintFocused()))
            c.Font()->SetColor(t.Colors().ColorOf(TTreeColorIndex::SelectionTextColor));
    }
}

// Draws the node's own text, wrapped for multi-line nodes and on a single line otherwise. The font
// must be final before the text is measured or shortened, so PrepareTextFont and the owner's
// DoPaintText run first. NodeWidth may be corrected on the way, and PaintNodeContent later places
// the static text by it.
void TNodeTreeView::PaintNodeText(TTreePaintInfo &info, TCustomNodeStringTree &strings, const QString &textIn)
{
    TBaseNodeTree &t = *FTree;
    PTreeNode node = info.Node;
    TCanvas &c = *info.Canvas;
    QString text = textIn;
    PrepareTextFont(info);
    TRect r = info.ContentRect;
    r.Left += t.FTextMargin;
    r.Right -= t.FTextMargin;
    const bool disabled = node->States.Contains(vsDisabled) || !Enabled();
    const unsigned alignFlag =
        info.Alignment == taRightJustify ? DT_RIGHT : info.Alignment == taCenter ? DT_CENTER : DT_LEFT;
    unsigned format;
    if (node->States.Contains(vsMultiline)) {
        strings.DoPaintText(node, c, info.Column, ttNormal);
        // Set after DoPaintText, so that a disabled node looks disabled whatever colour a handler
        // chose.
        if (disabled)
            c.Font()->SetColor(t.Colors().ColorOf(TTreeColorIndex::DisabledColor));
        // Measured only now, because the handler may have changed the font and with it the number
        // of lines.
        const int h = ComputeNodeHeight(c, node, info.Column, text);
        // Lines break between words only (as ComputeNodeHeight measures): a
        // word wider than the line stands alone on it, shortened, where the
        // edit control's breaking would split it into pieces that each read
        // as a word.
        format = alignFlag | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL | DT_END_ELLIPSIS | DT_KEEPWORDS;
        // A text that needs less than the row is centred vertically.
        if (h < r.Height()) {
            // A text of 24 pixels in a row of 40 gets 8 pixels of room above and below.
            const int d = (r.Height() - h) / 2;
            r.Top += d;
            r.Bottom -= d;
        }
    } else {
        bool fontChanged = false;
        if (strings.OnPaintText) {
            // A handler that changes the font (not only its colour) changes
            // the text's width.
            const QString name = c.Font()->Name();
            const int height = c.Font()->Height();
            const TFontStyles style = c.Font()->Style();
            strings.DoPaintText(node, c, info.Column, ttNormal);
            fontChanged = c.Font()->Name() != name || c.Font()->Height() != height || c.Font()->Style() != style;
        }
        // PaintCell leaves the width at 0 for rows without marks, yet the comparison below needs
        // the real one in a column. Without columns the earlier value stands unless the font
        // changed.
        if (fontChanged || info.Column >= 0)
            info.NodeWidth = 2 * t.FTextMargin + c.TextWidth(text);
        if (disabled)
            c.Font()->SetColor(t.Colors().ColorOf(TTreeColorIndex::DisabledColor));
        format = DT_NOPREFIX | DT_VCENTER | DT_SINGLELINE;
        if (info.Column < 0) {
            // Without columns the whole text is drawn, however wide.
            format |= alignFlag;
        } else if (r.Width() < info.NodeWidth - 2 * t.FTextMargin) {
            // Both sides of the test leave the margins out: with margin 4, a node width of 120
            // needs 112 pixels, so a room of 80 shortens the text.
            text = strings.DoShortenString(c, node, info.Column, text, r.Width(), 0);
            // Shortened text keeps only a right alignment; centred text starts at the left edge,
            // since it fills its room anyway.
            if (info.Alignment == taRightJustify)
                format |= DT_RIGHT;
        } else {
            format |= alignFlag;
        }
    }
    c.SetBkMode(TRANSPARENT);
    // A clear brush and transparent mode let the selection and background painted earlier show
    // between the letters. The solid style is put back afterwards for the next painter.
    c.Brush()->SetStyle(bsClear);
    strings.DoDrawText(c, node, info.Column, text, r, format);
    c.Brush()->SetStyle(bsSolid);
}

// Draws the secondary text beside the node's own text. It relies on info.NodeWidth being settled,
// which PaintNodeContent sees to before calling.
void TNodeTreeView::PaintNodeStaticText(TTreePaintInfo &info, TCustomNodeStringTree &strings, const QString &text)
{
    TBaseNodeTree &t = *FTree;
    PTreeNode node = info.Node;
    TCanvas &c = *info.Canvas;
    c.SetFont(*Font());
    c.Font()->SetColor(t.Colors().NodeFontColor());
    // Only a full-row selection reaches under the static text, so only then does it take the
    // selection text colour.
    if (t.FOptions->SelectionOptions().Contains(toFullRowSelect)) {
        const bool selected = node->States.Contains(vsSelected);
        if (node == t.FDropTargetNode) {
            if (FLastDropMode == dmOnNode || selected)
                c.Font()->SetColor(t.Colors().ColorOf(TTreeColorIndex::SelectionTextColor));
        } else if (selected && PaintFocused()) {
            c.Font()->SetColor(t.Colors().ColorOf(TTreeColorIndex::SelectionTextColor));
        }
    }
    // The owner's handler comes after the default colours and before the disabled colour, which
    // therefore wins.
    strings.DoPaintText(node, c, info.Column, ttStatic);
    if (node->States.Contains(vsDisabled) || !Enabled())
        c.Font()->SetColor(t.Colors().ColorOf(TTreeColorIndex::DisabledColor));
    // The room starts one margin past the node's width: content from 20, a width of 58 and margin
    // 4 put the static text at 82. Right-aligned cells give up the same amount on their right
    // side.
    TRect r = info.ContentRect;
    if (info.Alignment == taRightJustify)
        r.Right -= info.NodeWidth + t.FTextMargin;
    else
        r.Left += info.NodeWidth + t.FTextMargin;
    c.SetBkMode(TRANSPARENT);
    c.Brush()->SetStyle(bsClear);
    c.DrawText(text, r, DT_NOPREFIX | DT_VCENTER | DT_SINGLELINE);
    c.Brush()->SetStyle(bsSolid);
}

// Hands the cell to the draw tree's own painting, or fetches both texts of a string tree and draws
// them in order. Other trees paint nothing here.
void TNodeTreeView::PaintNodeContent(TTreePaintInfo &info)
{
    if (auto *drawn = dynamic_cast<TCustomNodeDrawTree *>(FTree.get())) {
        drawn->DoDrawNode(info);
        return;
    }
    auto *strings = dynamic_cast<TCustomNodeStringTree *>(FTree.get());
    if (!strings)
        return;
    PTreeNode node = info.Node;
    TVSTGetCellTextEventArgs args(node, info.Column);
    // The default text is in place before DoGetText runs, which may replace it.
    args.CellText = strings->DefaultText();
    strings->DoGetText(args);
    if (!args.CellText.isEmpty())
        PaintNodeText(info, *strings, args.CellText);
    // Static text needs free room on one side of the node's text, which a centred cell does not
    // offer, and a multi-line node fills its column.
    if (info.Alignment != taCenter && !node->States.Contains(vsMultiline) &&
        strings->TreeOptions().StringOptions().Contains(toShowStaticText) && !args.StaticText.isEmpty()) {
        // With no main text the static text starts at the margin. A width of 0 after a painted
        // text means that nobody has measured it yet, as for unmarked rows without columns, so it
        // is measured here.
        if (args.CellText.isEmpty())
            info.NodeWidth = 0;
        else if (info.NodeWidth == 0)
            info.NodeWidth = NodeContentWidth(node, info.Column);
        PaintNodeStaticText(info, *strings, args.StaticText);
    }
}

// Finds the height the text needs in the room it has, without drawing. The canvas must already
// hold the font used for painting, because nothing here sets one. An empty text is fetched from
// the string tree first.
int TNodeTreeView::ComputeNodeHeight(TCanvas &canvas, PTreeNode node, TColumnIndex column, QString text)
{
    TBaseNodeTree &t = *FTree;
    auto *strings = dynamic_cast<TCustomNodeStringTree *>(FTree.get());
    if (text.isEmpty() && strings)
        text = strings->GetText(node, column);
    // The lines of a multi-line node as PaintNodeText lays them out: broken
    // between words only, so that the height holds every line painted.
    unsigned format = node->States.Contains(vsMultiline) ? DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL | DT_KEEPWORDS
                                                          : DT_NOPREFIX | DT_VCENTER | DT_SINGLELINE;
    // DT_CALCRECT makes DrawText adjust the rectangle to the text instead of painting it.
    format |= DT_CALCRECT;
    TRect r;
    if (column < 0 || !FHeader->Columns()->IsValidColumn(column)) {
        r.Right = ClientRect().Width();
    } else {
        // A column 200 wide with both margins 4, an indent of 18 and two levels leaves 44 to 196,
        // so the text wraps at 152 pixels.
        r.Right = FHeader->Columns()->Items(column)->Width() - t.FTextMargin;
        r.Left = t.FTextMargin + t.FMargin;
        if (column == MainColumn()) {
            TLineImage lineImage;
            // Only the number of levels is needed here; the line types themselves are not used.
            BuildLineImages(node, lineImage);
            const int levels =
                t.FOptions->PaintOptions().Contains(toFixedIndent) ? 1 : int(lineImage.size());
            r.Left += int(t.FIndent) * levels;
        }
        NextPaintColumn(node, column, r);
    }
    canvas.DrawText(text, r, format);
    return r.Height();
}

// One cell of a row: info.CellRect starts at x = 0 (the painter is moved to
// the cell's left edge); tree lines, buttons and check images belong to the
// main column only.
void TNodeTreeView::PaintCell(TTreePaintInfo &info, const TLineImage &lineImage, int buttonX, int buttonY, int vAlign,
                              bool isMain, bool vertGridLine)
{
    TBaseNodeTree &t = *FTree;
    const TTreePaintOptions po = t.FOptions->PaintOptions();
    TCanvas &canvas = *info.Canvas;
    PTreeNode node = info.Node;
    const int levels = int(lineImage.size());
    const int maxRight = info.CellRect.Right;
    const bool checks = isMain && ShowsCheckImages();
    const bool hasImages = t.FImages != nullptr;
    const bool hasStateImages = t.FStateImages != nullptr;
    const TBiDiMode bidi = info.BidiMode;
    const bool rightToLeft = bidi != bdLeftToRight;
    // The cell being edited shows neither the selection nor its content: the
    // editor stands over it.
    const TColumnIndex editColumn = FEditColumn == NoColumn && UseColumns() ? MainColumn() : FEditColumn;
    const bool edited = t.FStates.Contains(tsEditing) && FEditLink && node == t.FFocusedNode && info.Column == editColumn;
    struct TOptionsBack
    {
        TTreePaintInfo &Info;
        // The options are saved before the exclusion below, and the destructor restores them on
        // whichever way the method is left. Otherwise a later use of the same info would still
        // lack poDrawSelection.
        const TTreeInternalPaintOptions Saved;
        ~TOptionsBack() { Info.PaintOptions = Saved; }
    } optionsBack{info, info.PaintOptions};
    if (edited)
        info.PaintOptions.Exclude(poDrawSelection);
    info.ContentRect = info.CellRect;
    // The margin stands on the reading side.
    if (rightToLeft)
        info.ContentRect.Right -= t.FMargin;
    else
        info.ContentRect.Left += t.FMargin;
    // The content width bounds only the selection and focus marks: rows
    // without them are not measured.
    const bool marked = node->States.Contains(vsSelected) || node == t.FFocusedNode || node == t.FDropTargetNode;
    info.NodeWidth = marked ? NodeContentWidth(node, info.Column) : 0;
    // The images take their room from the unindented content rectangle first, and the indentation
    // is added to both afterwards. The three blocks keep their order because each one narrows the
    // room of the next.
    if (checks) {
        const int index = t.CheckImageIndex(node, TCheckType::ctNone, csUncheckedNormal, true);
        if (index >= 0) {
            info.ImageInfo[iiCheck].Index = index;
            PlaceImageInCell(CheckImages(), bidi, vAlign, info.ContentRect, info.ImageInfo[iiCheck]);
        }
    }
    if (hasStateImages) {
        bool ghosted = false;
        TImageIndex index = -1;
        TImageList *list = t.DoGetImageIndex(node, ikState, info.Column, ghosted, index);
        if (index >= 0) {
            info.ImageInfo[iiState].Index = index;
            info.ImageInfo[iiState].Ghosted = ghosted;
            PlaceImageInCell(list ? list : t.FStateImages, bidi, vAlign, info.ContentRect, info.ImageInfo[iiState]);
        }
    }
    // A handler for OnGetImageIndexEx can supply a list of its own, so it is asked even when the
    // tree has no image list.
    if (hasImages || t.OnGetImageIndexEx) {
        bool ghosted = false;
        TImageIndex index = -1;
        const bool selected = node->States.Contains(vsSelected);
        TImageList *list = t.DoGetImageIndex(node, selected ? ikSelected : ikNormal, info.Column, ghosted, index);
        // A selected node without a selected image falls back to its normal one.
        if (index < 0 && selected)
            list = t.DoGetImageIndex(node, ikNormal, info.Column, ghosted, index);
        if (!list)
            list = t.FImages;
        if (index >= 0 && list) {
            info.ImageInfo[iiNormal].Index = index;
            info.ImageInfo[iiNormal].Ghosted = ghosted;
            PlaceImageInCell(list, bidi, vAlign, info.ContentRect, info.ImageInfo[iiNormal]);
        }
    }
    // The content of the main column moves by the indentation, away from
    // the reading side.
    int shift = isMain ? (po.Contains(toFixedIndent) ? 1 : levels) * int(t.FIndent) : 0;
    if (rightToLeft) {
        shift = -shift;
        info.ContentRect.Right += shift;
    } else {
        info.ContentRect.Left += shift;
    }
    // The positions were set before the shift was known, so they follow it here. Slots without an
    // image are shifted too, which does no harm as their index keeps them from being drawn.
    for (int i : {iiNormal, iiState, iiCheck})
        info.ImageInfo[size_t(i)].XPos += shift;

    // Grid lines take the cell's bottom pixel row and right pixel column;
    // what follows is painted inside what is left.
    if (info.PaintOptions.Contains(poGridLines)) {
        const bool horizontal = po.Contains(toShowHorzGridLines);
        const bool vertical = vertGridLine && po.Contains(toShowVertGridLines);
        if (horizontal || vertical)
            canvas.Font()->SetColor(t.Colors().ColorOf(TTreeColorIndex::GridLineColor));
        if (horizontal) {
            int left = info.CellRect.Left;
            int right = info.CellRect.Right - 1;
            // Bands draw their own bottom lines within the indentation.
            if (isMain && t.FLineMode == TTreeLineMode::lmBands) {
                // shift is negative when reading right to left, so adding it pulls the right end
                // in from the indentation.
                if (rightToLeft)
                    right += shift;
                else
                    left += shift;
            }
            // The line routine accepts its ends in either order, so a cell narrower than its
            // indentation would get a line drawn backwards without this test.
            if (left <= right)
                DrawDottedHorzLine(canvas, left, right, info.CellRect.Bottom - 1);
            --info.CellRect.Bottom;
        }
        if (vertical) {
            // A solid full-row selection already lies under the line, so the gaps of the pattern
            // must show its colour. A blended selection does not count here.
            const bool onSelection = node->States.Contains(vsSelected) &&
                                     info.PaintOptions.Contains(poDrawSelection) &&
                                     t.FOptions->SelectionOptions().Contains(toFullRowSelect) &&
                                     !po.Contains(toUseBlendedSelection);
            // Bottom has already been lowered if there is a horizontal line, and the end is
            // inclusive, so the two lines meet in the corner: in a row of 18 both cover y 17.
            DrawDottedVertLine(canvas, info.CellRect.Top, info.CellRect.Bottom, info.CellRect.Right - 1,
                               onSelection);
            --info.CellRect.Right;
        }
        // The marks and the content stay off the lines.
        info.ContentRect.Bottom = std::min(info.ContentRect.Bottom, info.CellRect.Bottom);
        info.ContentRect.Right = std::min(info.ContentRect.Right, info.CellRect.Right);
    }

    // The handler works on a copy of the content rectangle, and its result is what the selection,
    // images and text use from here on.
    if (OnBeforeCellPaint) {
        TRect content = info.ContentRect;
        DoBeforeCellPaint(canvas, node, info.Column, TTreeCellPaintMode::cpmPaint, info.CellRect, content);
        info.ContentRect = content;
    }
    // The order below is the stacking order: marks, tree lines, button, check image, state image,
    // normal image and text, with later ones on top.
    PrepareCellBackground(info, 0, maxRight);
    if (isMain && po.Contains(toShowTreeLines))
        PaintTreeLines(info, vAlign, levels, lineImage);
    // A node whose children are all hidden loses its button only when toAutoHideButtons is set.
    if (isMain && po.Contains(toShowButtons) && node->States.Contains(vsHasChildren) &&
        !(node->States.Contains(vsAllChildrenHidden) && t.FOptions->AutoOptions().Contains(toAutoHideButtons)))
        PaintNodeButton(canvas, node, info.CellRect, buttonX, buttonY, bidi);
    if (info.ImageInfo[iiCheck].Index >= 0)
        PaintCheckImage(canvas, info.ImageInfo[iiCheck], node->States.Contains(vsSelected));
    PaintImage(info, iiState, false);
    PaintImage(info, iiNormal, true);
    if (!edited)
        PaintNodeContent(info);
    if (OnAfterCellPaint) {
        TBaseNodeTree::TEventGuard guard(&t);
        OnAfterCellPaint(this, &canvas, node, info.Column, info.CellRect);
    }
}

// ---- the pass

void TNodeTreeView::PaintTree(TCanvas &targetCanvas, const TRect &window, TPoint target,
                              TTreeInternalPaintOptions options)
{
    // Paints the rows that meet the window, one after another through a shared row buffer, then
    // the area below them. window is in tree coordinates and target is where its top-left corner
    // lands on the canvas. Three running values move together from row to row: rowTarget on the
    // canvas, nodeTop in the tree, and selRect relative to the current row.
    TBaseNodeTree &t = *FTree;
    // A handler that causes another paint during this one is turned away, since the row buffer and
    // the pass state are shared.
    if (t.FStates.Contains(tsPainting) || window.IsEmpty())
        return;
    t.ChangeStates({tsPainting}, {});
    // The destructor clears tsPainting on every way out, including the early return below and an
    // exception. A flag left behind would stop later paints at the test above.
    struct TLeave
    {
        TBaseNodeTree *Tree;
        ~TLeave() { Tree->ChangeStates({}, {tsPainting}); }
    } leave{&t};
    if (OnBeforePaint) {
        TBaseNodeTree::TEventGuard guard(&t);
        OnBeforePaint(this, &targetCanvas);
    }
    t.TakeWorkerResult();
    const TTreePaintOptions po = t.FOptions->PaintOptions();
    QPainter *targetPainter = targetCanvas.Painter();
    if (!targetPainter)
        return;

    // Rubber band, in tree coordinates.
    TRect selRect(std::min(FNewSelRect.Left, FNewSelRect.Right), std::min(FNewSelRect.Top, FNewSelRect.Bottom),
                  std::max(FNewSelRect.Left, FNewSelRect.Right), std::max(FNewSelRect.Top, FNewSelRect.Bottom));
    const bool drawSelRect = IsMouseSelecting() && !selRect.IsEmpty() && t.FStates.Contains(tsLeftButtonDown);

    // The selection stays visible only if toAlwaysHideSelection is off and the control is focused
    // or toHideSelection is off.
    if (!(!po.Contains(toAlwaysHideSelection) && (Focused() || !po.Contains(toHideSelection))))
        options.Exclude(poDrawSelection);
    if (po.Contains(toHideFocusRect))
        options.Exclude(poDrawFocusRect);

    const TRect client = ClientRect();
    const int maxRight = std::max(client.Width(), int(t.FRangeX));
    const int bottomLimit = target.Y + window.Height();
    int nodeTop = 0;
    // nodeTop receives the tree position of the row at the window's top. If there is no such row,
    // the loop is passed over and the whole window is painted as the area below.
    PTreeNode node = t.GetNodeAt(0, window.Top, false, nodeTop);
    if (!node)
        nodeTop = window.Top;
    // The first row may start above the window: a window top of 50, a row at 36 and target.Y 0
    // give -14, and the part above is cut off by the canvas.
    int rowTarget = target.Y + nodeTop - window.Top;
    selRect.Top -= nodeTop;
    selRect.Bottom -= nodeTop;

    const int width = window.Width();
    TLineImage lineImage;
    while (node && rowTarget < bottomLimit) {
        int selectLevel = BuildLineImages(node, lineImage);
        const int levels = int(lineImage.size());
        // Centres the button within its level: indent 18 and a bitmap of 10 give 5, and on the
        // third level 41. At zero levels the sum becomes negative, which puts the button outside
        // the cell.
        int buttonX = NearestInt((int(t.FIndent) - FPlusBM->Width()) / 2.0) + 1;
        if (!po.Contains(toFixedIndent))
            buttonX += (levels - 1) * int(t.FIndent);
        t.EnsureInitialized(node);
        // Initialising and measuring can end with the node gone, so it is looked up again after
        // both before its fields are read. Leaving the loop early lets the rest of the window be
        // painted as the area below.
        if (!t.FStore.IsLive(node))
            break;
        if (!node->States.Contains(vsHeightMeasured))
            t.MeasureItemHeight(&targetCanvas, node);
        if (!t.FStore.IsLive(node))
            break;
        // The row's own selection now counts with that of its ancestors, so poSelectedOnly keeps a
        // selected node together with its subtree.
        if (node->States.Contains(vsSelected) && !po.Contains(toChildrenAbove))
            ++selectLevel;
        const int height = node->NodeHeight;
        // Rows left out here still advance the positions below, so the remaining rows keep their
        // places.
        if (height > 0 && (selectLevel > 0 || !options.Contains(poSelectedOnly))) {
            // The buffer is allocated again only when the size changes, so rows of equal height
            // reuse it. Its 32-bit format is what the blended selection needs.
            if (FRowBuffer.width() != width || FRowBuffer.height() != height)
                FRowBuffer = QImage(width, height, QImage::Format_RGB32);
            QPainter painter(&FRowBuffer);
            // Moves the origin so that cells can be painted at tree x positions although the
            // buffer holds only the window's width.
            painter.translate(-window.Left, 0);
            // The line tile is 8 pixels high, so its phase follows the row's tree position. A
            // second row at 18 starts at 18 & 7 = 2, and dotted vertical lines run on without a
            // jump between rows.
            painter.setBrushOrigin(0, -(nodeTop & 7));
            TCanvas canvas(&painter);
            canvas.SetFont(*Font());

            TTreePaintInfo info;
            info.Canvas = &canvas;
            info.PaintOptions = options;
            info.Node = node;
            info.Column = NoColumn;
            int buttonY = 0;
            int vAlign = 0;
            const bool hasImages = t.FImages != nullptr;
            const bool hasStateImages = t.FStateImages != nullptr;
            VerticalPositions(hasImages, hasStateImages, buttonY, vAlign, node);

            FPaintRowTop = nodeTop;
            const TRect itemRect(0, 0, maxRight, height);
            // A true result means that the row has been painted by its handler, so the background,
            // the cells, the after-paint event and the drop mark are left out. The rubber band is
            // still drawn.
            if (!DoBeforeItemPaint(canvas, node, itemRect)) {
                EraseNodeBackground(info, TRect(window.Left, 0, window.Right, height));

                info.CellRect = itemRect;
                // Without columns the row is one cell read as the tree reads.
                info.BidiMode = FBiDiMode;
                info.Alignment = FBiDiMode != bdLeftToRight ? taRightJustify : taLeftJustify;
                if (UseColumns())
                    PaintRowCells(canvas, painter, node, window, height, options, lineImage, buttonX, buttonY, vAlign,
                                  window.Left - target.X);
                else
                    PaintCell(info, lineImage, buttonX, buttonY, vAlign, true);
                DoAfterItemPaint(canvas, node, itemRect);
                if (node == t.FDropTargetNode && po.Contains(toShowDropmark) && options.Contains(poDrawDropMark))
                    PaintDropMark(canvas, info.CellRect);
            }
            if (drawSelRect)
                PaintSelectionRectangle(canvas, 0, TRect(window.Left, 0, window.Right, height), selRect);
            // The painter is closed before the buffer is drawn to the target and before the next
            // row may replace it.
            painter.end();
            targetPainter->drawImage(QPoint(target.X, rowTarget), FRowBuffer);
        }
        rowTarget += height;
        nodeTop += height;
        selRect.Top -= height;
        selRect.Bottom -= height;
        node = t.GetNextVisible(node, true);
    }

    // The area below the last row.
    if (rowTarget < bottomLimit) {
        const QRect below(target.X, rowTarget, width, bottomLimit - rowTarget);
        // A handler that paints this area itself comes first, then the background picture, then
        // the columns, and a plain fill is the last choice.
        if (!DoPaintBackground(targetCanvas, TRect(below))) {
            if (UseBackground(options))
                PaintBackgroundPicture(targetCanvas, TRect(below),
                                       TPoint(window.Left - target.X, nodeTop - rowTarget));
            else if (UseColumns())
                PaintColumnsBelow(*targetPainter, below, nodeTop, window, target, options);
            else
                targetPainter->fillRect(below, Q(BackgroundColor()));
        }
        if (drawSelRect) {
            targetPainter->save();
            // After the loop selRect is relative to the end of the last row, so the origin goes
            // there, with tree x window.Left landing on target.X. Saving and restoring keeps this
            // shift from the drawing that follows.
            targetPainter->translate(target.X - window.Left, rowTarget);
            TCanvas canvas(targetPainter);
            PaintSelectionRectangle(canvas, 0, TRect(window.Left, 0, window.Right, bottomLimit - rowTarget), selRect);
            targetPainter->restore();
        }
    }
    // The message appears only for a tree without top-level nodes, not for one whose nodes are
    // merely hidden.
    if (t.FRoot->ChildCount == 0 && !t.FEmptyListMessage.isEmpty()) {
        targetCanvas.Font()->SetColor(clGrayText);
        targetCanvas.SetBkMode(TRANSPARENT);
        targetCanvas.Brush()->SetStyle(bsClear);
        TRect r(t.FOffsetX + 2, 2, t.FOffsetX + client.Width(), client.Height() - 2);
        targetCanvas.DrawText(t.FEmptyListMessage, r, DT_LEFT | DT_WORDBREAK | DT_NOCLIP | DT_NOPREFIX);
        targetCanvas.Brush()->SetStyle(bsSolid);
    }
    // A large tree painted without its position cache gets it rebuilt.
    if (!t.FStates.Contains(tsUseCache) && t.FVisibleCount > CacheThreshold && !t.WorkerHoldsTree())
        TreeRequestValidation();
    if (OnAfterPaint) {
        TBaseNodeTree::TEventGuard guard(&t);
        OnAfterPaint(this, &targetCanvas);
    }
}
