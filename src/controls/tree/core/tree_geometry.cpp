// TNodeTreeView: node rectangles, hit tests, ranges, scroll bars, offsets
// and invalidation.

#include "controls/tree/tree_view.h"
#include "controls/tree/core/tree_widget.h"

#include "controls/tree/string_tree.h"
#include "controls/tree/core/tree_walk.h"

#include "platform/gfx/canvas.h"
#include "platform/ui/application.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <climits>

// ---- rows and rectangles

bool TNodeTreeView::NodeTop(PTreeNode node, int &top)
{
    // The top counts from the first row, before scrolling; callers add FOffsetY, which is 0 or
    // negative. False means that the node has no row at present, and top is then 0.
    TBaseNodeTree &t = *FTree;
    top = 0;
    // A hidden node or a collapsed ancestor anywhere on the way up means there is no row. The
    // hidden root is not asked for vsExpanded.
    if (!t.FOptions->PaintOptions().Contains(toFixedIndent)) {
        for (PTreeNode run = node; run != t.FRoot; run = t.ParentOf(run)) {
            if (!run->States.Contains(vsVisible))
                return false;
            PTreeNode parent = t.ParentOf(run);
            if (parent != t.FRoot && !parent->States.Contains(vsExpanded))
                return false;
        }
    }
    if (!t.EffectivelyVisibleRaw(node))
        return false;
    t.TakeWorkerResult();
    // Walk back to the nearest row whose top is known: a node of the position
    // cache, or one of the last rows located (keyboard focus moves by a row).
    if (FTopMemoGeneration != t.FCacheGeneration) {
        // Remembered tops hold for one generation of the position cache only. After a change they
        // would send rows to old places, so all of them are dropped.
        FTopMemoGeneration = t.FCacheGeneration;
        FTopMemo.fill(TRowTop{});
    }
    const bool useCache = t.FStates.Contains(tsUseCache) && !t.FPositionCache.empty();
    if (useCache) {
        const auto &cache = t.FPositionCache;
        // The lookup table copies the position cache, so it is built again when the cache's
        // storage, its size or its generation differs from what was copied.
        if (FCacheIndexOf != cache.data() || FCacheIndexSize != cache.size() ||
            FCacheIndexGeneration != t.FCacheGeneration) {
            FCacheIndexGeneration = t.FCacheGeneration;
            FCacheIndexSize = cache.size();
            FCacheIndex.clear();
            // Every entry is a row and its top (the cache holds every
            // CacheThreshold-th visible row and no closing entry).
            for (size_t i = 0; i < cache.size(); ++i)
                FCacheIndex.emplace(cache[i].Node, cache[i].AbsoluteTop);
            FCacheIndexOf = cache.data();
        }
    }
    // Adds up the heights of the rows passed until a known top is met. For the third of three rows
    // 20 high, with the first known at 0, the walk adds 20 and 20 and then 0, which gives 40.
    uint64_t sum = 0;
    PTreeNode run = node;
    for (;;) {
        bool known = false;
        for (const TRowTop &m : FTopMemo)
            if (m.Node == run) {
                sum += uint64_t(m.Top);
                known = true;
                break;
            }
        if (known)
            break;
        // The few remembered rows are compared first; the lookup in the position cache follows
        // only when none of them is the row reached.
        if (useCache) {
            auto it = FCacheIndex.find(run);
            if (it != FCacheIndex.end()) {
                sum += it->second;
                break;
            }
        }
        // When no row comes before, the walk has reached the first row and the sum is already the
        // full distance from the top.
        run = t.GetPreviousVisibleImpl(run, true, false);
        if (!run)
            break;
        sum += run->NodeHeight;
    }
    top = int(sum);
    // The memo is a ring: the new row replaces the oldest entry. A later question about the next
    // row then ends after one step back.
    FTopMemo[FTopMemoNext] = TRowTop{node, top};
    FTopMemoNext = (FTopMemoNext + 1) % FTopMemo.size();
    return true;
}

// Gives the row or cell in client coordinates, or an empty rectangle when the node has no row.
// With textOnly it takes away the room of indent and images and then places the text by the
// column's alignment; unclipped lets the text reach beyond the cell.
TRect TNodeTreeView::GetDisplayRect(PTreeNode node, TColumnIndex column, bool textOnly, bool unclipped,
                                    bool applyCellContentMargin)
{
    TBaseNodeTree &t = *FTree;
    if (!node)
        throw ETreeAssertion(QStringLiteral("Node must not be nil."));
    if (node == t.FRoot)
        throw ETreeAssertion(QStringLiteral("Node must not be the hidden root node."));
    t.CheckNode(node, false, false);
    // A column index that names no column is the whole row.
    const bool realColumn = UseColumns() && FHeader->Columns()->IsValidColumn(column);
    if (!realColumn)
        column = NoColumn;
    const bool isMain = IsMainColumn(column);
    // Done before the height, the check type and the images are read, as initialisation can set
    // them.
    t.EnsureInitialized(node);
    int top = 0;
    if (!NodeTop(node, top))
        return TRect();
    const bool fixedIndent = t.FOptions->PaintOptions().Contains(toFixedIndent);
    // Only the main column carries the tree's indent. Its level part is left out when
    // toFixedIndent is set.
    int indent = 0;
    if (!fixedIndent && isMain)
        indent = int(t.GetNodeLevel(node)) * int(t.FIndent);
    const TRect client = ClientRect();
    TRect r(0, top, std::max(client.Width(), int(t.FRangeX)), top + node->NodeHeight);
    if (realColumn) {
        int left = 0, right = 0;
        FHeader->Columns()->GetColumnBounds(column, left, right);
        r.Left = left;
        r.Right = right - 1;
    } else {
        // The scroll offset is taken off for the whole row only; column bounds are used as
        // GetColumnBounds returns them.
        r.Left -= FEffectiveOffsetX;
        r.Right -= FEffectiveOffsetX;
    }
    r.Top += t.FOffsetY;
    r.Bottom += t.FOffsetY;
    if (!textOnly)
        return r;
    // Adds up what stands before the text, in the same order as the hit tests. With a margin of 4,
    // an indent of 18, level 1 and toShowRoot, this makes 4 + 18 + 18 = 40; a check image 16 wide
    // then adds 18 more.
    int offset = t.FMargin + indent;
    if (isMain && t.FOptions->PaintOptions().Contains(toShowRoot))
        offset += int(t.FIndent);
    if (isMain && ShowsCheckImages() && node->CheckType != TCheckType::ctNone)
        offset += CheckImageWidth() + 2;
    if (t.FStateImages && t.NodeHasImage(node, ikState, column))
        offset += t.FStateImages->Width() + 2;
    if (t.FImages && t.NodeHasImage(node, ikNormal, column))
        offset += t.FImages->Width() + 2;
    const int w = NodeContentWidth(node, column);
    TAlignment alignment = realColumn ? FHeader->Columns()->Items(column)->Alignment() : taLeftJustify;
    // Read right to left, the content stands at the cell's right edge and
    // the alignment is mirrored.
    const bool rightToLeft = CellBiDiMode(column) != bdLeftToRight;
    if (rightToLeft) {
        r.Right -= offset;
        if (alignment != taCenter)
            alignment = alignment == taLeftJustify ? taRightJustify : taLeftJustify;
    } else {
        r.Left += offset;
    }
    // What the program keeps free around a cell's content (OnBeforeCellPaint
    // in margin mode) narrows the text's room.
    if (applyCellContentMargin) {
        const TPoint topLeft = CellContentMargin(node, column, ccmtTopLeftOnly);
        const TPoint bottomRight = CellContentMargin(node, column, ccmtBottomRightOnly);
        r.Left += topLeft.X;
        r.Top += topLeft.Y;
        r.Right -= bottomRight.X;
        r.Bottom -= bottomRight.Y;
    }
    // An unclipped rectangle takes its width from the content, even where that is wider than the
    // cell. Otherwise text wider than the room keeps the cell's bounds, and narrower text is
    // aligned inside them: between 10 and 110, a centred text 40 wide gets 40 to 80.
    if (unclipped) {
        if (rightToLeft && alignment == taRightJustify)
            r.Left = r.Right - w;
        else
            r.Right = r.Left + w - 1;
    } else if (w < r.Width()) {
        if (alignment == taRightJustify) {
            r.Left = r.Right - w;
        } else if (alignment == taCenter) {
            r.Left = (r.Left + r.Right - w) / 2;
            r.Right = r.Left + w;
        } else {
            r.Right = r.Left + w;
        }
    }
    return r;
}

// The area is at least as large as the window, also when the rows and columns do not fill it.
TRect TNodeTreeView::GetTreeRect() const
{
    const TRect client = ClientRect();
    return TRect(0, 0, std::max(client.Width(), int(FTree->FRangeX)), std::max(client.Height(), int(FTree->FRangeY)));
}

// With toFixedIndent each node is indented by one step, whatever its level. Otherwise level 2 with
// toShowRoot and a step of 18 gives 3 * 18 = 54.
int TNodeTreeView::NodeIndentWidth(PTreeNode node) const
{
    const TBaseNodeTree &t = *FTree;
    if (t.FOptions->PaintOptions().Contains(toFixedIndent))
        return int(t.FIndent);
    int levels = int(t.GetNodeLevel(node));
    if (t.FOptions->PaintOptions().Contains(toShowRoot))
        ++levels;
    return levels * int(t.FIndent);
}

bool TNodeTreeView::ShowsCheckImages() const
{
    return FTree->FOptions->MiscOptions().Contains(toCheckSupport);
}

int TNodeTreeView::CheckImageWidth()
{
    return CheckImages()->Width();
}

// ---- hit tests

void TNodeTreeView::GetHitTestInfoAt(int x, int y, bool relative, THitInfo &hitInfo)
{
    // Finds the node, the column and the part of the cell at a point. It works in three steps:
    // flag points outside, turn the point into tree coordinates, then walk the cell's parts from
    // its indent side.
    TBaseNodeTree &t = *FTree;
    hitInfo = THitInfo{};
    const TRect client = ClientRect();
    if (x < 0)
        hitInfo.HitPositions.Include(hiToLeft);
    else if (x > std::max(client.Width(), int(t.FRangeX)))
        hitInfo.HitPositions.Include(hiToRight);
    if (y < 0)
        hitInfo.HitPositions.Include(hiAbove);
    else if (y > std::max(client.Height(), int(t.FRangeY)))
        hitInfo.HitPositions.Include(hiBelow);
    // Turns window coordinates into tree coordinates. FOffsetY is 0 or negative, so with an offset
    // of -200 the window's y 10 becomes 210.
    if (relative) {
        // Fixed columns do not scroll.
        if (!UseColumns() || x >= FHeader->Columns()->GetVisibleFixedWidth())
            x += FEffectiveOffsetX;
        y -= t.FOffsetY;
    }
    hitInfo.HitPoint = TPoint(x, y);
    // A point outside ends here without a search for a node; HitPoint is filled in all the same.
    if (!hitInfo.HitPositions.Empty())
        return;
    t.TakeWorkerResult();
    int nodeTop = 0;
    hitInfo.HitNode = t.GetNodeAt(x, y, false, nodeTop);
    // The check type, the images and the text used below belong to an initialised node.
    if (hitInfo.HitNode)
        t.EnsureInitialized(hitInfo.HitNode);
    hitInfo.HitColumn = NoColumn;
    int cellX = x;
    int cellWidth = std::max(client.Width(), int(t.FRangeX));
    if (UseColumns()) {
        int left = 0, right = 0;
        TNodeTreeColumns &cols = *FHeader->Columns();
        // Left of the first column (right-aligned columns) is no column.
        hitInfo.HitColumn = x < 0 ? InvalidColumn : cols.ColumnAndBoundsAt(TPoint(x, 0), false, left, right);
        if (hitInfo.HitNode && hitInfo.HitColumn >= 0 && t.FOptions->AutoOptions().Contains(toAutoSpanColumns)) {
            // An empty cell belongs to the text spanning over it from the left.
            PTreeNode node = hitInfo.HitNode;
            const TColumnIndex under = hitInfo.HitColumn;
            // Walks left over empty cells to the one that holds the text, and widens the cell by
            // each column passed. With three columns 100 wide and text in the first only, x 150
            // moves from the second column to the first and left goes from 100 to 0.
            for (;;) {
                const TColumnIndex previous = cols.GetPreviousVisibleColumn(hitInfo.HitColumn);
                if (previous < 0 || !DoGetCellIsEmpty(node, hitInfo.HitColumn))
                    break;
                hitInfo.HitColumn = previous;
                left -= cols.Items(previous)->Width();
            }
            // Starts again from the column under the mouse and adds the empty cells to its right.
            // In the example right goes from 200 to 300, so the cell is 300 wide and the point
            // lies at 150 in it.
            for (TColumnIndex next = cols.GetNextVisibleColumn(under);
                 next >= 0 && DoGetCellIsEmpty(node, next); next = cols.GetNextVisibleColumn(next))
                right += cols.Items(next)->Width();
        }
        cellX = x - left;
        cellWidth = right - left;
    }
    // The node must still be live after the calls above before its fields are read. A point left
    // of the columns counts as no hit even when a row lies at that height.
    if (hitInfo.HitNode && t.FStore.IsLive(hitInfo.HitNode) && hitInfo.HitColumn != InvalidColumn) {
        PTreeNode node = hitInfo.HitNode;
        hitInfo.HitPositions = THitPositions{hiOnItem};
        // The first two pixels of a row are its upper splitter and the last three its lower one:
        // in a row 20 high, 0 and 1, then 17 to 19. In a very low row the upper one wins, as it is
        // tested first.
        if (t.FOptions->MiscOptions().Contains(toNodeHeightResize)) {
            if (y - nodeTop <= 1)
                hitInfo.HitPositions.Include(hiUpperSplitter);
            else if (y >= nodeTop + int(node->NodeHeight) - 3)
                hitInfo.HitPositions.Include(hiLowerSplitter);
        }
        TAlignment alignment = taLeftJustify;
        if (UseColumns() && FHeader->Columns()->IsValidColumn(hitInfo.HitColumn))
            alignment = FHeader->Columns()->Items(hitInfo.HitColumn)->Alignment();
        // The helpers get the position within the cell, not within the tree, so that spanned cells
        // and right-to-left cells follow the same rules.
        if (CellBiDiMode(hitInfo.HitColumn) != bdLeftToRight)
            HitPositionsRightToLeft(hitInfo, cellX, cellWidth, alignment);
        else
            HitPositionsLeftToRight(hitInfo, cellX, cellWidth, alignment);
    } else {
        hitInfo.HitNode = nullptr;
        hitInfo.HitPositions.Include(hiNowhere);
    }
}

void TNodeTreeView::HitPositionsLeftToRight(THitInfo &hitInfo, int offset, int cellWidth, TAlignment alignment)
{
    // Moves an edge rightwards over indent, check box, state image and normal image; the first
    // part whose edge lies beyond the offset is the hit. The order must match the one
    // GetDisplayRect uses for its text rectangle.
    TBaseNodeTree &t = *FTree;
    PTreeNode node = hitInfo.HitNode;
    const TColumnIndex column = hitInfo.HitColumn;
    const bool isMain = IsMainColumn(column);
    const int indent = isMain ? NodeIndentWidth(node) : 0;
    if (isMain && offset < indent + t.FMargin) {
        // Remembers the flags so that the indent is reported only when no button flag was added.
        const size_t before = hitInfo.HitPositions.Bits();
        if (t.FOptions->PaintOptions().Contains(toShowButtons) && node->States.Contains(vsHasChildren)) {
            // The button area is the last indent step, the exact area the width of the button
            // image. With an indent of 36, a step of 18 and an image 9 wide, offset 20 gives the
            // button, 30 gives both and 5 gives the indent.
            if (offset >= indent - int(t.FIndent))
                hitInfo.HitPositions.Include(hiOnItemButton);
            if (offset >= indent - FPlusBM->Width())
                hitInfo.HitPositions.Include(hiOnItemButtonExact);
        }
        if (hitInfo.HitPositions.Bits() == before)
            hitInfo.HitPositions.Include(hiOnItemIndent);
        return;
    }
    // In report mode the cells outside the main column are not divided further; hiOnItem is all
    // they report.
    if (!isMain && t.FOptions->MiscOptions().Contains(toReportMode))
        return;
    int edge = indent + t.FMargin;
    if (isMain && ShowsCheckImages() && node->CheckType != TCheckType::ctNone)
        edge += CheckImageWidth() + 2;
    if (isMain && offset < edge) {
        // Assigned, not added, so that a splitter flag from the caller is dropped: the check box
        // wins over resizing the row.
        hitInfo.HitPositions = THitPositions{hiOnItem};
        if (node->CheckType != TCheckType::ctNone)
            hitInfo.HitPositions.Include(hiOnItemCheckbox);
        return;
    }
    if (t.FStateImages && t.NodeHasImage(node, ikState, column)) {
        edge += t.FStateImages->Width() + 2;
        if (offset < edge) {
            hitInfo.HitPositions.Include(hiOnStateIcon);
            return;
        }
    }
    if (t.FImages && t.NodeHasImage(node, ikNormal, column)) {
        edge += t.FImages->Width() + 2;
        if (offset < edge) {
            hitInfo.HitPositions.Include(hiOnNormalIcon);
            return;
        }
    }
    const int textWidth = NodeContentWidth(node, column);
    // Text that does not fit fills the rest of the cell, so there is no free space to report on
    // either side, whatever the alignment.
    if (textWidth > cellWidth - edge) {
        hitInfo.HitPositions.Include(hiOnItemLabel);
        return;
    }
    switch (alignment) {
    case taLeftJustify:
        hitInfo.HitPositions.Include(offset < edge + textWidth ? hiOnItemLabel : hiOnItemRight);
        break;
    case taRightJustify:
        hitInfo.HitPositions.Include(offset < cellWidth - textWidth ? hiOnItemLeft : hiOnItemLabel);
        break;
    case taCenter: {
        // Centres the text between the end of the images and the end of the cell. With edge 20, a
        // cell of 200 and text 60 wide, it starts at 80 and the label reaches up to 139.
        const int textLeft = (edge + cellWidth - textWidth) / 2;
        hitInfo.HitPositions.Include(offset < textLeft                ? hiOnItemLeft
                                     : offset < textLeft + textWidth ? hiOnItemLabel
                                                                     : hiOnItemRight);
        break;
    }
    }
}

// The mirror of the left-to-right rule: the indent (with the button) at the
// cell's right edge, then leftwards the check box, the state and the normal
// image and the text.
void TNodeTreeView::HitPositionsRightToLeft(THitInfo &hitInfo, int offset, int cellWidth, TAlignment alignment)
{
    TBaseNodeTree &t = *FTree;
    PTreeNode node = hitInfo.HitNode;
    const TColumnIndex column = hitInfo.HitColumn;
    const bool isMain = IsMainColumn(column);
    // The inner end of the indent, still measured from the cell's left side. In a cell 200 wide
    // with an indent of 36 it is 164, and with a step of 18 the button area reaches up to 182.
    const int e = cellWidth - (isMain ? NodeIndentWidth(node) : 0);
    if (isMain && offset >= e) {
        const size_t before = hitInfo.HitPositions.Bits();
        if (t.FOptions->PaintOptions().Contains(toShowButtons) && node->States.Contains(vsHasChildren)) {
            if (offset <= e + int(t.FIndent))
                hitInfo.HitPositions.Include(hiOnItemButton);
            if (offset <= e + FPlusBM->Width())
                hitInfo.HitPositions.Include(hiOnItemButtonExact);
        }
        if (hitInfo.HitPositions.Bits() == before)
            hitInfo.HitPositions.Include(hiOnItemIndent);
        return;
    }
    if (!isMain && t.FOptions->MiscOptions().Contains(toReportMode))
        return;
    // From here on edge is the right end of the free room. Each image lowers it, and an offset
    // greater than it lies on the part just passed.
    int edge = e - t.FMargin;
    if (isMain && ShowsCheckImages() && node->CheckType != TCheckType::ctNone)
        edge -= CheckImageWidth() + 2;
    if (isMain && offset > edge) {
        hitInfo.HitPositions = THitPositions{hiOnItem};
        if (node->CheckType != TCheckType::ctNone)
            hitInfo.HitPositions.Include(hiOnItemCheckbox);
        return;
    }
    if (t.FStateImages && t.NodeHasImage(node, ikState, column)) {
        edge -= t.FStateImages->Width() + 2;
        if (offset > edge) {
            hitInfo.HitPositions.Include(hiOnStateIcon);
            return;
        }
    }
    if (t.FImages && t.NodeHasImage(node, ikNormal, column)) {
        edge -= t.FImages->Width() + 2;
        if (offset > edge) {
            hitInfo.HitPositions.Include(hiOnNormalIcon);
            return;
        }
    }
    const int textWidth = NodeContentWidth(node, column);
    // The room for text runs from 0 to edge, so wider text makes all of it label.
    if (textWidth > edge) {
        hitInfo.HitPositions.Include(hiOnItemLabel);
        return;
    }
    // After the swap the cases name the side on which the text is seen: a column set to the left
    // has its text at the right end, next to the images.
    if (alignment != taCenter)
        alignment = alignment == taLeftJustify ? taRightJustify : taLeftJustify;
    switch (alignment) {
    case taRightJustify:
        hitInfo.HitPositions.Include(offset < edge - textWidth ? hiOnItemLeft : hiOnItemLabel);
        break;
    case taCenter: {
        // Here the free room is 0 to edge: with edge 160 and text 60 wide, the label starts at 50.
        const int textLeft = (edge - textWidth) / 2;
        hitInfo.HitPositions.Include(offset < textLeft                ? hiOnItemLeft
                                     : offset < textLeft + textWidth ? hiOnItemLabel
                                                                     : hiOnItemRight);
        break;
    }
    case taLeftJustify:
        hitInfo.HitPositions.Include(offset > textWidth ? hiOnItemRight : hiOnItemLabel);
        break;
    }
}

// ---- ranges and scroll bars

void TNodeTreeView::UpdateVerticalRange()
{
    TBaseNodeTree &t = *FTree;
    // The root's total includes its own height, but the hidden root has no row and so that height
    // is taken off again. A total of 218, a root of 18 and a bottom space of 10 give 210.
    t.FRangeY = t.FRoot->TotalHeight + t.FBottomSpace - t.FRoot->NodeHeight;
}

namespace {

// The room a node's static text takes after its text (0 when none shows).
int StaticTextRoom(TCustomNodeStringTree *strings, TCanvas &canvas, const TFont &font, PTreeNode node,
                   TColumnIndex column, int textMargin)
{
    if (!strings || node->States.Contains(vsMultiline) ||
        !strings->TreeOptions().StringOptions().Contains(toShowStaticText))
        return 0;
    const QString text = strings->GetStaticText(node, column);
    if (text.isEmpty())
        return 0;
    canvas.SetFont(font);
    // Runs before the measuring, so that what it sets on the canvas for the static text counts in
    // the width.
    strings->DoPaintText(node, canvas, column, ttStatic);
    return strings->DoMeasureText(canvas, node, column, text).cx + textMargin;
}

} // namespace

int TNodeTreeView::NodeExtraWidth(PTreeNode node, TColumnIndex column)
{
    auto *strings = dynamic_cast<TCustomNodeStringTree *>(FTree.get());
    if (!strings || !node || node == FTree->FRoot)
        return 0;
    // The one-pixel bitmap is made on first use and kept; it only lends its canvas for measuring.
    if (!FMeasureBitmap)
        FMeasureBitmap = std::make_unique<TBitmap>(1, 1);
    return StaticTextRoom(strings, *FMeasureBitmap->Canvas(), *Font(), node, column, FTree->FTextMargin);
}

// Measures only the rows now in the window, from the one at its top downwards. Without columns the
// horizontal range therefore depends on how far the tree is scrolled vertically.
int TNodeTreeView::MaxRightExtent()
{
    TBaseNodeTree &t = *FTree;
    int nodeTop = 0;
    PTreeNode run = t.GetNodeAt(0, 0, true, nodeTop);
    if (!run)
        return 0;
    const TRect client = ClientRect();
    int result = 0;
    int level = int(t.GetNodeLevel(run));
    int top = nodeTop;
    while (run && top < client.Height()) {
        t.EnsureInitialized(run);
        int left = int(t.FIndent) * (level + (t.FOptions->PaintOptions().Contains(toShowRoot) ? 1 : 0));
        // An assigned image list adds its width for each row here, also for a node without an
        // image, so this is an upper estimate of where the text starts.
        if (t.FStateImages)
            left += t.FStateImages->Width() + 2;
        if (t.FImages)
            left += t.FImages->Width() + 2;
        if (ShowsCheckImages() && run->CheckType != TCheckType::ctNone)
            left += CheckImageWidth() + 2;
        result = std::max(result, left + NodeContentWidth(run, NoColumn) + NodeExtraWidth(run, NoColumn));
        top += run->NodeHeight;
        PTreeNode next = t.GetNextVisible(run, true);
        if (next)
            level = int(t.GetNodeLevel(next));
        run = next;
    }
    return result + t.FMargin;
}

void TNodeTreeView::UpdateHorizontalRange()
{
    if (UseColumns()) {
        // FRangeX is unsigned, so a negative width is raised to 0 before the conversion; otherwise
        // it would turn into a huge range.
        FTree->FRangeX = uint32_t(std::max(FHeader->Columns()->TotalWidth(), 0));
        return;
    }
    FTree->FRangeX = uint32_t(std::max(MaxRightExtent(), 0));
}

void TNodeTreeView::UpdateRanges()
{
    UpdateVerticalRange();
    UpdateHorizontalRange();
}

bool TNodeTreeView::ScrollBarShown(bool vertical) const
{
    return vertical ? FVertBarShown : FHorzBarShown;
}

// Sets one bar to a classic range, page and position, and shows or hides it first. Showing or
// hiding lays the widget out anew, so callers must read the client size again afterwards.
void TNodeTreeView::ApplyScrollInfo(bool vertical, bool show, int max, int page, int pos)
{
    bool &shown = vertical ? FVertBarShown : FHorzBarShown;
    QScrollBar *sb = vertical ? FWidget->verticalScrollBar() : FWidget->horizontalScrollBar();
    // Policy, layout and event are touched only when the visibility really changes.
    if (shown != show) {
        shown = show;
        if (vertical)
            FWidget->setVerticalScrollBarPolicy(show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        else
            FWidget->setHorizontalScrollBarPolicy(show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        FWidget->Relayout(HeaderHeight());
        if (OnShowScrollBar) {
            TBaseNodeTree::TEventGuard guard(FTree.get());
            OnShowScrollBar(this, vertical ? SB_VERT : SB_HORZ, show);
        }
    }
    // Classic range 0..max with a page of `page`: Qt's maximum is the last
    // position the top of the page can take.
    const int qmax = std::max(0, max - std::max(page - 1, 0));
    // Setting range and value makes the bar report changes; while the flag is on, ScrollBarAction
    // ignores them and the tree does not scroll in answer to its own update.
    FSyncingBars = true;
    // A range of 1000 in a window 300 high comes in with a page of 301, which gives 1000 - 300 =
    // 700: the offset at which the last pixel stands at the window's bottom.
    sb->setRange(0, qmax);
    sb->setPageStep(std::max(page, 1));
    sb->setSingleStep(vertical ? FTree->FScrollBarOptions->VerticalIncrement()
                               : FTree->FScrollBarOptions->HorizontalIncrement());
    sb->setValue(std::clamp(pos, 0, qmax));
    FSyncingBars = false;
}

void TNodeTreeView::UpdateVerticalScrollBar(bool doRepaint)
{
    (void)doRepaint;
    TBaseNodeTree &t = *FTree;
    // The range is brought up to date even during an update; bars and offset wait until it is
    // over.
    UpdateVerticalRange();
    if (t.FStates.Contains(tsUpdating))
        return;
    const TScrollStyle bars = t.FScrollBarOptions->ScrollBars();
    if (bars != TScrollStyle::ssVertical && bars != TScrollStyle::ssBoth) {
        ApplyScrollInfo(true, false, 0, 0, 0);
        // A tree without this bar can still be scrolled by other means, so its offset is fitted to
        // the new range as well.
        SetOffsetY(t.FOffsetY);
        return;
    }
    const int clientHeight = ClientRect().Height();
    if (clientHeight < int(t.FRangeY) || t.FScrollBarOptions->AlwaysVisible()) {
        ApplyScrollInfo(true, true, int(t.FRangeY), std::max(clientHeight + 1, 0), -t.FOffsetY);
        // The new client height (a bar may have appeared or gone) decides the offset.
        SetOffsetY(t.FOffsetY);
    } else {
        ApplyScrollInfo(true, false, 0, 0, 0);
        // All rows fit, so no part may stay scrolled out at the top.
        SetOffsetY(0);
    }
}

void TNodeTreeView::UpdateHorizontalScrollBar(bool doRepaint)
{
    (void)doRepaint;
    TBaseNodeTree &t = *FTree;
    UpdateHorizontalRange();
    if (t.FStates.Contains(tsUpdating))
        return;
    // Computed anew even if FOffsetX did not change, because right to left the result also depends
    // on the range and the client width.
    FEffectiveOffsetX = EffectiveOffsetOf(t.FOffsetX);
    const TScrollStyle bars = t.FScrollBarOptions->ScrollBars();
    if (bars != TScrollStyle::ssHorizontal && bars != TScrollStyle::ssBoth) {
        ApplyScrollInfo(false, false, 0, 0, 0);
        return;
    }
    const int clientWidth = ClientRect().Width();
    if (clientWidth < int(t.FRangeX) || t.FScrollBarOptions->AlwaysVisible()) {
        ApplyScrollInfo(false, true, int(t.FRangeX), std::max(clientWidth + 1, 0), FEffectiveOffsetX);
        SetOffsetX(t.FOffsetX);
    } else {
        ApplyScrollInfo(false, false, 0, 0, 0);
        SetOffsetX(0);
    }
}

void TNodeTreeView::UpdateScrollBars(bool doRepaint)
{
    // During an update only the vertical range is kept current, without measuring rows or touching
    // the bars.
    if (FTree->FUpdateCount > 0) {
        UpdateVerticalRange();
        return;
    }
    UpdateVerticalScrollBar(doRepaint);
    UpdateHorizontalScrollBar(doRepaint);
    // A bar that came or went changes the other axis' client size.
    UpdateVerticalScrollBar(doRepaint);
    if (doRepaint)
        TreeInvalidate();
}

// ---- offsets

int TNodeTreeView::EffectiveOffsetOf(int offsetX) const
{
    // The effective offset is the number of pixels hidden at the left. Left to right it is just
    // the negated offset.
    if (!UseRightToLeftAlignment())
        return -offsetX;
    // Right to left, offset 0 shows the right end: with a range of 1000 and a client width of 300
    // it gives 700, and offset -700 gives 0.
    const int64_t effective = int64_t(FTree->FRangeX) + offsetX - ClientRect().Width();
    // Columns narrower than the window stand at its right edge: the offset
    // goes below 0 by the room left of them (the tree's right-to-left
    // offset). Without columns a row spans the window anyway.
    return int(std::clamp<int64_t>(effective, UseColumns() ? INT_MIN : 0, INT_MAX));
}

void TNodeTreeView::SetOffsetX(int value)
{
    ScrollToOffset(value, FTree->FOffsetY);
}

void TNodeTreeView::SetOffsetY(int value)
{
    ScrollToOffset(FTree->FOffsetX, value);
}

bool TNodeTreeView::ScrollToOffset(int x, int y, TScrollUpdateOptions options)
{
    return ScrollToOffset(x, y, options, nullptr);
}

// The offset setters and the other overload end here. It limits the offsets, moves the pixels,
// brings bars, hot row and header up to date, and raises OnScroll last. Returns false, without any
// of this, when the limited offsets equal the present ones.
bool TNodeTreeView::ScrollToOffset(int x, int y, TScrollUpdateOptions options, const TRect *clip)
{
    TBaseNodeTree &t = *FTree;
    const TRect client = ClientRect();
    // Clamp in 64 bits: a range near the 32-bit limit must not wrap.
    const int64_t minX = std::min<int64_t>(0, int64_t(client.Width()) - int64_t(t.FRangeX));
    // With a client height of 300 and a range of 1000 the lowest offset is -700, so -900 becomes
    // -700. Content smaller than the window gives 0 as both limits and cannot scroll.
    const int64_t minY = std::min<int64_t>(0, int64_t(client.Height()) - int64_t(t.FRangeY));
    const int newX = int(std::clamp<int64_t>(x, minX, 0));
    const int newY = int(std::clamp<int64_t>(y, minY, 0));
    const int dx = newX - t.FOffsetX;
    const int dy = newY - t.FOffsetY;
    if (dx == 0 && dy == 0)
        return false;
    // Stored before pixels move and events run, so that code called from here already sees the new
    // position.
    t.FOffsetX = newX;
    t.FOffsetY = newY;
    // The pixels move by the change of the effective offset (right to left
    // it grows with OffsetX).
    const int oldEffective = FEffectiveOffsetX;
    FEffectiveOffsetX = EffectiveOffsetOf(newX);
    // Going from offset 0 to -50 left to right raises the effective offset from 0 to 50, so the
    // pixels move by -50, to the left.
    const int pixelsX = oldEffective - FEffectiveOffsetX;
    if (t.FStates.Contains(tsHint))
        t.ChangeStates({}, {tsHint});
    // During an update the offsets still change and OnScroll is still raised, but the viewport and
    // the bars are left alone.
    if (t.FUpdateCount == 0) {
        if (options.Contains(suoScrollClientArea) && !t.FStates.Contains(tsToggling)) {
            QWidget *viewport = FWidget->viewport();
            const QRect area = clip ? clip->ToQRect() : viewport->rect();
            const int fixedWidth = UseColumns() ? FHeader->Columns()->GetVisibleFixedWidth() : 0;
            if (pixelsX != 0 && fixedWidth > 0) {
                // The fixed columns stay where they are on the screen: only
                // the pixels right of them move sideways (moving the whole
                // window would carry the fixed cells off with the rest).
                const QRect scrolled = QRect(fixedWidth, 0, std::max(client.Width() - fixedWidth, 0), client.Height())
                                           .intersected(area);
                if (!scrolled.isEmpty())
                    viewport->scroll(pixelsX, 0, scrolled);
                // The vertical move takes the fixed columns along, since their rows scroll like
                // the others. It therefore needs the whole area and a call of its own.
                if (dy != 0)
                    viewport->scroll(0, dy, area);
            } else if (clip) {
                viewport->scroll(pixelsX, dy, area);
            } else {
                viewport->scroll(pixelsX, dy);
            }
        }
        if (options.Contains(suoUpdateNCArea)) {
            // Keeps the bars' own signals from scrolling the tree again. The vertical bar is not
            // written while its thumb is dragged, as the user's hand decides its place then.
            FSyncingBars = true;
            if (dx != 0 && !t.FStates.Contains(tsSizing))
                FWidget->horizontalScrollBar()->setValue(FEffectiveOffsetX);
            if (dy != 0 && !t.FStates.Contains(tsSizing) && !t.FStates.Contains(tsThumbTracking))
                FWidget->verticalScrollBar()->setValue(-newY);
            FSyncingBars = false;
        }
    }
    // The row under a mouse that stood still changed.
    if (FWidget->isVisible()) {
        const TPoint cursor = CursorClientPos();
        if (ClientRect().Contains(cursor))
            UpdateHotTrack(cursor.X, cursor.Y);
    }
    // The header scrolls with the columns.
    if (QWidget *header = HeaderWidget(); dx != 0 && header && header->isVisible())
        header->update();
    DoScrolled(dx, dy);
    return true;
}

void TNodeTreeView::DoScrolled(int dx, int dy)
{
    if (OnScroll) {
        TBaseNodeTree::TEventGuard guard(FTree.get());
        OnScroll(this, dx, dy);
    }
}

// Opens what hides the node, then scrolls it into the window, vertically first and sideways on
// request. Returns false for no node, for the root and for a node without a row.
bool TNodeTreeView::ScrollIntoView(PTreeNode node, bool center, bool horizontally)
{
    TBaseNodeTree &t = *FTree;
    if (!node || node == t.FRoot)
        return false;
    t.CheckNode(node, false, false);
    // Expand every collapsed ancestor first.
    std::vector<PTreeNode> path;
    // Collected first and opened afterwards, because opening a node can run handlers that change
    // the tree.
    for (PTreeNode run = t.ParentOf(node); run && run != t.FRoot; run = t.ParentOf(run))
        if (!run->States.Contains(vsExpanded))
            path.push_back(run);
    // The path was collected from the node upwards, so going backwards opens the outermost
    // ancestor first. Each one is tested again, as opening an earlier one may have removed or
    // opened it.
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        if (t.FStore.IsLive(*it) && !(*it)->States.Contains(vsExpanded))
            t.ToggleNode(*it);
    if (!t.FStore.IsLive(node))
        return false;
    const bool textOnly = !t.FOptions->MiscOptions().Contains(toGridExtensions);
    const TRect r = GetDisplayRect(node, NoColumn, textOnly);
    // This is the empty rectangle GetDisplayRect returns for a node that has no row, for instance
    // one that is hidden.
    if (r.IsEmpty() && r.Top == 0 && r.Bottom == 0)
        return false;
    const int clientHeight = ClientRect().Height();
    bool result = false;
    if (r.Top < 0) {
        // Brings the row's top to the window's top: with offset -200 and r.Top -40 the new offset
        // is -160. Centring adds half the window's height, and ScrollToOffset limits the result.
        int offset = t.FOffsetY - r.Top;
        if (center)
            offset += clientHeight / 2;
        SetOffsetY(offset);
        result = true;
    } else if (r.Bottom > clientHeight || center) {
        // Brings the row's bottom to the window's bottom: with offset -200, r.Bottom 340 and a
        // height of 300 the new offset is -240.
        int offset = t.FOffsetY - r.Bottom + (center ? clientHeight / 2 : clientHeight);
        SetOffsetY(offset);
        result = true;
    }
    if (horizontally) {
        // Without columns, bring the text's left edge into view.
        const TRect text = GetDisplayRect(node, NoColumn, true);
        const int clientWidth = ClientRect().Width();
        if (text.Left < 0 || text.Right > clientWidth) {
            // Text cut off at the right moves left by what sticks out, but not further than its
            // own left edge allows. With Left 50, Right 400 and a width of 300 the shift is -50,
            // not -100, so the beginning stays readable.
            const int shift = text.Left < 0 ? -text.Left : -std::min(text.Left, text.Right - clientWidth);
            if (ScrollToOffset(t.FOffsetX + shift, t.FOffsetY))
                result = true;
        }
    }
    return result;
}

// ---- invalidation

TRect TNodeTreeView::InvalidateNode(PTreeNode node)
{
    // Returns the row's rectangle in client coordinates, also when the row lies outside the window
    // and nothing is painted. A rectangle of -1 means there was nothing to invalidate; RepaintNode
    // tests for it.
    TBaseNodeTree &t = *FTree;
    if (t.FUpdateCount > 0 || !node || node == t.FRoot || !t.FStore.IsLive(node))
        return TRect(-1, -1, -1, -1);
    int top = 0;
    if (!NodeTop(node, top))
        return TRect(-1, -1, -1, -1);
    const TRect client = ClientRect();
    const TRect r(0, top + t.FOffsetY, client.Width(), top + t.FOffsetY + node->NodeHeight);
    if (r.Bottom > 0 && r.Top < client.Height())
        FWidget->viewport()->update(r.ToQRect());
    return r;
}

void TNodeTreeView::InvalidateChildren(PTreeNode node, bool recursive)
{
    TBaseNodeTree &t = *FTree;
    // No node stands for the whole tree. The root itself has no row and so is not invalidated.
    if (!node)
        node = t.FRoot;
    if (node != t.FRoot) {
        t.EnsureInitialized(node);
        InvalidateNode(node);
    }
    t.EnsureChildren(node);
    if (!recursive) {
        for (PTreeNode child = t.FirstChildOf(node); child; child = t.NextSiblingOf(child))
            InvalidateNode(child);
        return;
    }
    WalkBelow(t, node, [&](PTreeNode child, size_t) {
        InvalidateNode(child);
        // Then as for the node above: initialised, its row again, its children made.
        t.EnsureInitialized(child);
        InvalidateNode(child);
        t.EnsureChildren(child);
        return true;
    });
}

void TNodeTreeView::InvalidateToBottom(PTreeNode node)
{
    TBaseNodeTree &t = *FTree;
    if (t.FUpdateCount > 0)
        return;
    // Without a usable starting node it is unknown where the change begins, so everything is
    // painted again.
    if (!node || node == t.FRoot || !t.FStore.IsLive(node)) {
        TreeInvalidate();
        return;
    }
    int top = 0;
    if (!node->States.Contains(vsInitialized) || !NodeTop(node, top))
        return;
    const TRect client = ClientRect();
    int y = top + t.FOffsetY;
    // With the children above, the change begins at the block's first row and not at the node, so
    // the start moves up by the block's height.
    if (t.FOptions->PaintOptions().Contains(toChildrenAbove) && node->States.Contains(vsExpanded))
        y -= int(node->TotalHeight);
    if (y < client.Height())
        FWidget->viewport()->update(TRect(0, std::max(y, 0), client.Width(), client.Height()).ToQRect());
}

// Unlike InvalidateNode, this paints at once, through repaint instead of update, when the row
// exists and the tree is showing.
void TNodeTreeView::RepaintNode(PTreeNode node)
{
    if (!node || node == FTree->FRoot)
        return;
    const TRect r = InvalidateNode(node);
    if (r.Left >= 0 && Showing())
        FWidget->viewport()->repaint(r.ToQRect());
}

// ---- scroll messages

void TNodeTreeView::ScrollBarAction(bool vertical, int action)
{
    // Ignores moves that ApplyScrollInfo, ScrollToOffset or the end of this method made on the bar
    // themselves.
    if (FSyncingBars)
        return;
    QScrollBar *sb = vertical ? FWidget->verticalScrollBar() : FWidget->horizontalScrollBar();
    int code = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    // A move with the slider held down is dragging; any other move is a final position and gets an
    // end message below.
    case QAbstractSlider::SliderMove: code = sb->isSliderDown() ? SB_THUMBTRACK : SB_THUMBPOSITION; break;
    default: return;
    }
    const UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
    const int pos = sb->sliderPosition();
    // The action goes through the scroll messages instead of straight to the offsets, so that it
    // takes the same way as a scroll message from elsewhere. Each step is closed by SB_ENDSCROLL,
    // except while the thumb is dragged.
    GuardedCall(this, [&] {
        Perform(msg, MAKEWPARAM(code, pos), 0);
        if (code != SB_THUMBTRACK)
            Perform(msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    });
    // Qt has already moved the slider by its own step, while the tree may have gone another
    // distance or stopped at a limit. The slider is therefore set to the tree's real position,
    // except during dragging, where it must stay under the mouse.
    if (code != SB_THUMBTRACK) {
        FSyncingBars = true;
        sb->setSliderPosition(vertical ? -FTree->FOffsetY : FEffectiveOffsetX);
        FSyncingBars = false;
    }
}

// Turns scroll codes into offsets. Steps need no check against the ends here, since ScrollToOffset
// limits each value.
void TNodeTreeView::HandleScroll(bool vertical, int code, int trackPos)
{
    TBaseNodeTree &t = *FTree;
    const TRect client = ClientRect();
    if (vertical) {
        const int inc = t.FScrollBarOptions->VerticalIncrement();
        switch (code) {
        // Offsets are 0 or negative, so scrolling up adds and scrolling down subtracts.
        case SB_LINEUP: SetOffsetY(t.FOffsetY + inc); break;
        case SB_LINEDOWN: SetOffsetY(t.FOffsetY - inc); break;
        case SB_PAGEUP: SetOffsetY(t.FOffsetY + client.Height()); break;
        case SB_PAGEDOWN: SetOffsetY(t.FOffsetY - client.Height()); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            // Set before the scroll, so that ScrollToOffset leaves the dragged vertical bar alone;
            // SB_ENDSCROLL clears it.
            t.ChangeStates({tsThumbTracking}, {});
            SetOffsetY(-trackPos);
            break;
        case SB_TOP: SetOffsetY(0); break;
        // Asks for at least as far as the end and lets the limit find the last position. The
        // height is cut to INT_MAX first, so that the conversion to a signed number cannot
        // overflow.
        case SB_BOTTOM: SetOffsetY(-int(std::min<uint32_t>(t.FRoot->TotalHeight, INT_MAX))); break;
        case SB_ENDSCROLL:
            // Cleared before the bars are updated, so that the vertical bar may be written again
            // if the offset changes.
            t.ChangeStates({}, {tsThumbTracking});
            UpdateScrollBars(true);
            break;
        default: break;
        }
    } else {
        // Right to left, OffsetX counts from the right end: a step left
        // lowers it.
        const int sign = UseRightToLeftAlignment() ? -1 : 1;
        const int inc = sign * t.FScrollBarOptions->HorizontalIncrement();
        const int page = sign * (client.Width() - FHeader->Columns()->GetVisibleFixedWidth());
        switch (code) {
        case SB_LINELEFT: SetOffsetX(t.FOffsetX + inc); break;
        case SB_LINERIGHT: SetOffsetX(t.FOffsetX - inc); break;
        // A page is what scrolls: the client less the fixed columns.
        case SB_PAGELEFT: SetOffsetX(t.FOffsetX + page); break;
        case SB_PAGERIGHT: SetOffsetX(t.FOffsetX - page); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            t.ChangeStates({tsThumbTracking}, {});
            // Right to left this reverses EffectiveOffsetOf: a client width of 300, a range of
            // 1000 and a thumb at 700 give offset 0, a thumb at 0 gives -700.
            SetOffsetX(UseRightToLeftAlignment() ? client.Width() - int(t.FRangeX) + trackPos : -trackPos);
            break;
        case SB_LEFT: SetOffsetX(0); break;
        case SB_RIGHT: SetOffsetX(-int(t.FRangeX)); break;
        case SB_ENDSCROLL:
            t.ChangeStates({}, {tsThumbTracking});
            UpdateHorizontalScrollBar(false);
            break;
        default: break;
        }
    }
}

void TNodeTreeView::TreeNodeExpanded(PTreeNode node)
{
    // Decides where the view goes after a node has opened. With the children below, nothing moves
    // unless toAutoScrollOnExpand is set; with the children above, the view may have to move even
    // without it.
    TBaseNodeTree &t = *FTree;
    const bool autoScroll = t.FOptions->AutoOptions().Contains(toAutoScrollOnExpand);
    if (t.FOptions->PaintOptions().Contains(toChildrenAbove)) {
        ChildrenAboveExpanded(node, autoScroll);
        return;
    }
    if (!autoScroll)
        return;
    int top = 0;
    if (!NodeTop(node, top))
        return;
    const int clientHeight = ClientRect().Height();
    // The block is the node's own row together with the rows below it.
    const int block = int(node->TotalHeight);
    // With a height of 300, a node at top 250, a block of 120 and offset 0, the block ends at 370.
    // The offset becomes 300 - 250 - 120 = -70, which puts its last row at the window's bottom.
    if (block <= clientHeight) {
        // The whole block fits: bring its last row into view.
        if (top + block + t.FOffsetY > clientHeight)
            SetOffsetY(clientHeight - top - block);
    } else {
        // Otherwise the node becomes the top row.
        SetOffsetY(-top);
    }
}

void TNodeTreeView::ChildrenAboveExpanded(PTreeNode node, bool autoScroll)
{
    // The new rows appear above the node and push it down by their height:
    // the content moves up by as much, so that the node keeps its place on
    // the screen.
    TBaseNodeTree &t = *FTree;
    if (t.FStates.Contains(tsExpanding))
        return;
    int top = 0;
    if (!NodeTop(node, top))
        return;
    const int clientHeight = ClientRect().Height();
    const int height = int(node->NodeHeight);
    // Unlike in TreeNodeExpanded, this is the height of the new rows alone, and top already lies
    // below them.
    const int block = int(node->TotalHeight) - height;
    const bool fits = height + block <= clientHeight;
    // top - block is where the node stood before it opened; the test asks whether its row ended
    // inside the window there.
    const bool rowInside = top - block + t.FOffsetY + height <= clientHeight;
    if (!autoScroll || (fits && rowInside)) {
        // A node that stood at 100 and got 60 pixels of rows above it is now at 160; lowering the
        // offset from 0 to -60 shows it at 100 again.
        SetOffsetY(t.FOffsetY - block);
    } else if (!fits) {
        // The block does not fit: its first row goes to the top.
        SetOffsetY(-(top - block));
    } else {
        // The node becomes the bottom row.
        SetOffsetY(clientHeight - top - height);
    }
}
