// TNodeTreeView: the header strip above the client area and everything in the
// tree that changes with columns - the cells of a row, the widest content of a
// column, column invalidation and scrolling, column focus by click and key.

#include "controls/tree/tree_view.h"
#include "controls/tree/core/tree_widget.h"
#include "controls/tree/exchange/tree_drag_image.h"
#include "controls/tree/exchange/tree_export.h"

#include "platform/gfx/canvas.h"
#include "platform/ui/application.h"
#include "platform/ui/control_widget.h"
#include "platform/ui/keys.h"
#include "platform/ui/menus.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

// ---- the header's view of the tree

class TNodeTreeView::THeaderHost : public TTreeHeaderHost
{
public:
    // The host keeps a plain pointer back to the view. The view owns the host through FHeaderHost,
    // so the pointer is good for as long as the host is used.
    explicit THeaderHost(TNodeTreeView *view) : FView(view) {}

    bool HeaderHostHasWindow() const override { return FView->FWidget != nullptr; }
    int HeaderHostClientWidth() const override { return FView->ClientRect().Width(); }
    int HeaderHostClientHeight() const override { return FView->ClientRect().Height(); }
    int HeaderHostWidth() const override { return FView->Width(); }
    bool HeaderHostDestroying() const override { return FView->FDestroying; }
    bool HeaderHostUpdating() const override { return FView->FTree->FUpdateCount > 0; }
    bool HeaderHostEnabled() const override { return FView->Enabled(); }
    int HeaderHostEffectiveOffsetX() const override { return FView->FEffectiveOffsetX; }
    // The tree counts its range unsigned. Limiting it to INT32_MAX first keeps a very wide tree
    // from reporting a negative range.
    int HeaderHostRangeX() const override { return int(std::min<uint32_t>(FView->FTree->FRangeX, INT32_MAX)); }
    int HeaderHostRangeY() const override { return int(std::min<uint32_t>(FView->FTree->FRangeY, INT32_MAX)); }
    int HeaderHostIndent() const override { return int(FView->FTree->FIndent); }
    TColor HeaderHostColor() const override { return FView->Color(); }
    TBiDiMode HeaderHostBiDiMode() const override { return FView->FBiDiMode; }
    TTreeDragImage *HeaderHostDragImage() override { return &FView->DragImageObject(); }
    const TFont *HeaderHostFont() const override { return FView->Font(); }
    bool HeaderHostAutoSort() const override
    {
        return FView->FTree->FOptions->AutoOptions().Contains(toAutoSort);
    }
    bool HeaderHostExtendedFocus() const override
    {
        return FView->FTree->FOptions->SelectionOptions().Contains(toExtendedFocus);
    }
    bool HeaderHostAutoChangeScale() const override
    {
        return FView->FTree->FOptions->AutoOptions().Contains(toAutoChangeScale);
    }
    TColor HeaderHostHotColor() const override
    {
        return FView->FTree->Colors().ColorOf(TTreeColorIndex::HeaderHotColor);
    }
    void HeaderHostInvalidate() override
    {
        if (FView->FWidget)
            FView->TreeInvalidate();
    }
    void HeaderHostInvalidateHeader(const TRect &r) override
    {
        if (QWidget *w = FView->HeaderWidget())
            w->update(r.ToQRect());
    }
    void HeaderHostUpdateHorizontalScrollBar() override
    {
        // Skipped without a widget and during destruction, when there is no scroll bar left to
        // adjust.
        if (FView->FWidget && !FView->FDestroying)
            FView->UpdateHorizontalScrollBar(false);
    }
    void HeaderHostRefreshNonClientArea() override { FView->LayoutHeader(); }
    void HeaderHostEndEditNode() override
    {
        if (FView->IsEditing())
            FView->EndEditNode();
    }
    void HeaderHostColumnResized(TColumnIndex column) override
    {
        if (FView->FDestroying || !FView->FWidget)
            return;
        TNodeTreeColumns &cols = *FView->FHeader->Columns();
        // An invalid column, such as the NoColumn the header passes after loading, means that any
        // column may have changed. With auto-spanning a cell further left may run over the resized
        // column, so a partial repaint would miss it.
        if (!cols.IsValidColumn(column) || FView->FTree->FOptions->AutoOptions().Contains(toAutoSpanColumns)) {
            FView->TreeInvalidate();
            if (QWidget *w = FView->HeaderWidget())
                w->update();
            return;
        }
        // What changed lies from the column's left edge to the right end.
        if (FView->FTree->FUpdateCount > 0)
            return;
        // Column lefts are client positions here. With a client 400 wide, a column starting at 120
        // repaints 280 pixels; one scrolled to -30 starts the repaint at 0.
        const TRect client = FView->ClientRect();
        const int left = std::max(cols.Items(column)->Left(), 0);
        FView->FWidget->viewport()->update(QRect(left, 0, std::max(client.Width() - left, 0), client.Height()));
        if (QWidget *w = FView->HeaderWidget())
            w->update(QRect(left, 0, std::max(w->width() - left, 0), w->height()));
    }
    void HeaderHostMainColumnChanged() override
    {
        // An edit in the old main column ends; the focused node's accessible
        // name may come from another column now.
        FView->CancelEditing();
        FView->TreeNotifyAccessible(0x800C);
        FView->TreeInvalidate();
    }
    // This sets the field alone: no handler is asked and nothing is repainted or scrolled. A focus
    // change that needs those steps goes through FocusNodeAndColumn.
    void HeaderHostSetFocusedColumn(TColumnIndex column) override { FView->FTree->FFocusedColumn = column; }
    TColumnIndex HeaderHostFocusedColumn() const override { return FView->FTree->FFocusedColumn; }
    void HeaderHostClearFocusedColumn() override { FView->FTree->FFocusedColumn = NoColumn; }
    void HeaderHostSortTree(TColumnIndex column, TSortDirection direction) override
    {
        FView->SortTree(column, direction, true);
    }
    int HeaderHostMaxColumnWidth(TColumnIndex column, bool smart) override
    {
        return FView->GetMaxColumnWidth(column, smart);
    }
    bool HeaderHostOperationCanceled() const override { return FView->FTree->OperationCanceled(); }
    void HeaderHostAnimateColumnResize(const TRect &headerPart, const TRect &clientPart, int step) override
    {
        FView->AnimateColumnResize(headerPart, clientPart, step);
    }
    void HeaderHostStartOperation(TTreeOperationKind kind) override { FView->FTree->StartOperation(kind); }
    void HeaderHostEndOperation(TTreeOperationKind kind) override { FView->FTree->EndOperation(kind); }
    bool HeaderHostHasNodes() const override { return FView->FTree->FRoot->ChildCount > 0; }
    TImageList *HeaderHostCheckImages() override { return FView->CheckImages(); }
    void HeaderHostPopupMenu(TPopupMenu *menu, TPoint screen) override
    {
        menu->SetPopupComponent(FView);
        menu->Popup(screen.X, screen.Y);
    }
    TPoint HeaderHostClientToScreen(TPoint p) const override
    {
        // The client widget is the reference, not the strip, so points over the header have a
        // negative y in both conversions.
        const QPoint q = FView->ClientWidget()->mapToGlobal(QPoint(p.X, p.Y));
        return TPoint(q.x(), q.y());
    }
    TPoint HeaderHostScreenToClient(TPoint p) const override
    {
        const QPoint q = FView->ClientWidget()->mapFromGlobal(QPoint(p.X, p.Y));
        return TPoint(q.x(), q.y());
    }
    TRect HeaderHostWindowRect() const override
    {
        QWidget *w = FView->FWidget;
        const QPoint tl = w->mapToGlobal(QPoint(0, 0));
        return TRect(tl.x(), tl.y(), tl.x() + w->width(), tl.y() + w->height());
    }
    TShiftState HeaderHostShiftState() const override
    {
        TShiftState s;
        // Asks the window system for the keys held at this moment. The state Qt remembers from the
        // last input event may be out of date when no event is being handled.
        const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
        if (m & Qt::ShiftModifier)
            s << ssShift;
        if (m & Qt::ControlModifier)
            s << ssCtrl;
        if (m & Qt::AltModifier)
            s << ssAlt;
        return s;
    }
    void HeaderHostCycleColumnCheck(TNodeTreeColumn *column) override
    {
        // A two-way toggle: whatever IsCheckedState accepts becomes csUncheckedNormal, and every
        // other state becomes csCheckedNormal.
        const TCheckState s = column->CheckState();
        column->SetCheckState(IsCheckedState(s) ? csUncheckedNormal : csCheckedNormal);
    }

private:
    TNodeTreeView *FView;
};

// ---- the strip's widget

class TNodeTreeView::THeaderWidget : public QWidget
{
public:
    THeaderWidget(TNodeTreeView *view, QWidget *parent) : QWidget(parent), FView(view)
    {
        // Without tracking, Qt reports moves only while a button is down, and the hover state and
        // split cursors would not follow the mouse.
        setMouseTracking(true);
        // Tells Qt not to clear the widget before painting, so paintEvent has to cover the whole
        // strip itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // The strip stays hidden until LayoutHeader finds a header height above zero.
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        TCanvas canvas(&painter);
        GuardedCall(FView, [&] {
            // While this frame is set it replaces the normal painting completely. Whoever sets it
            // must clear it again, or the strip stops showing changes.
            if (!FView->FHeaderAnimationFrame.isNull()) {
                // A column resize is sliding: show its picture.
                painter.drawImage(0, 0, FView->FHeaderAnimationFrame);
                return;
            }
            TTreeHeader &h = *FView->FHeader;
            // The order matters: the header first, then the refresh of the drag picture's
            // background, which has to match what was just painted, and the floating column on top
            // of both.
            h.PaintHeader(canvas, TRect(0, 0, width(), height()), FView->FEffectiveOffsetX);
            RecaptureUnderDragImage();
            if (!h.DragImage().isNull()) {
                // The dragged column floats over the header, half transparent.
                painter.setOpacity(0.55);
                painter.drawImage(QPoint(h.DragImagePos().X, 0), h.DragImage());
            }
        });
    }
    // The strip lies directly above the client area, and the header expects client coordinates. In
    // a strip 24 high, a mouse at y 10 becomes y -14.
    TPoint ClientPoint(const QMouseEvent *e) const
    {
        const QPoint p = e->position().toPoint();
        return TPoint(p.x(), p.y() - height());
    }
    // A drag picture over the strip keeps a copy of the screen below it:
    // what the strip just painted there (a drop mark moved) goes into it.
    void RecaptureUnderDragImage()
    {
        TTreeDragImage *image = FView->FDragImage.get();
        if (!image || !image->Visible())
            return;
        // The drag picture's rectangle is in screen coordinates, so the strip's is moved there
        // before the two are intersected.
        const QPoint origin = mapToGlobal(QPoint(0, 0));
        const TRect area(origin.x(), origin.y(), origin.x() + width(), origin.y() + height());
        TRect both;
        if (!IntersectRect(both, area, image->GetDragImageRect()))
            return;
        // The strip is painted afresh into its own image instead of being copied from the screen,
        // where the drag picture itself lies on top and would end up in its own background.
        QImage strip(size(), QImage::Format_RGB32);
        strip.fill(Qt::white);
        QPainter painter(&strip);
        TCanvas canvas(&painter);
        FView->FHeader->PaintHeader(canvas, TRect(0, 0, width(), height()), FView->FEffectiveOffsetX);
        // Painting into the image has to be finished before the image is drawn from below.
        painter.end();
        image->RecaptureBackground(
            both, [&](QPainter &p) { p.drawImage(origin, strip); }, true);
    }
    static TShiftState Shift(const QMouseEvent *e)
    {
        TShiftState s;
        if (e->modifiers() & Qt::ShiftModifier)
            s << ssShift;
        if (e->modifiers() & Qt::ControlModifier)
            s << ssCtrl;
        if (e->modifiers() & Qt::AltModifier)
            s << ssAlt;
        return s;
    }
    static TMouseButton Button(const QMouseEvent *e)
    {
        return e->button() == Qt::RightButton    ? TMouseButton::mbRight
               : e->button() == Qt::MiddleButton ? TMouseButton::mbMiddle
                                                 : TMouseButton::mbLeft;
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        // The tree takes the focus before the header sees the press, so focus handlers have
        // already run when the header acts on the click.
        if (FView->CanFocus() && !FView->Focused())
            FView->SetFocus();
        GuardedCall(FView, [&] { FView->FHeader->HandleMouseDown(Button(e), Shift(e), ClientPoint(e)); });
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        GuardedCall(FView, [&] {
            TTreeHeader &h = *FView->FHeader;
            const TPoint p = ClientPoint(e);
            // The header handles the move first, since it may enter or leave a state, and the
            // cursor choice below depends on the states.
            h.HandleMouseMove(Shift(e), p);
            // A column hint that shows ends when the mouse leaves its cell.
            if (!FView->FLastHintRect.IsEmpty() && !FView->FLastHintRect.Contains(p))
                FView->CancelHint();
            // The cursor is chosen only while the header is in no state. During a resize or drag
            // the shape from its start stays, even when the mouse leaves the column edge.
            if (h.States().Empty()) {
                const int cursor = h.CursorAt(p);
                if (cursor == crHeaderSplit)
                    setCursor(Qt::SplitHCursor);
                else if (cursor == crHeaderHeightSplit)
                    setCursor(Qt::SplitVCursor);
                else
                    unsetCursor();
            }
        });
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        GuardedCall(FView, [&] { FView->FHeader->HandleMouseUp(Button(e), Shift(e), ClientPoint(e)); });
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        GuardedCall(FView, [&] {
            TTreeHeader &h = *FView->FHeader;
            // Qt sends a double-click event in place of the second press. If the header has no use
            // for it, it is handled as an ordinary press, so quick clicks on a column do not lose
            // every second one.
            if (!h.HandleDblClick(Button(e), Shift(e), ClientPoint(e)))
                h.HandleMouseDown(Button(e), Shift(e), ClientPoint(e));
        });
    }
    void leaveEvent(QEvent *) override
    {
        GuardedCall(FView, [&] { FView->FHeader->HoverEnded(); });
    }
    bool event(QEvent *e) override
    {
        // Column hints show in the tree's own hint window.
        if (e->type() == QEvent::ToolTip) {
            // The hint position changes to client coordinates as in ClientPoint. Returning true
            // ends the event here, so Qt's own tooltip handling does not run.
            const QPoint p = static_cast<QHelpEvent *>(e)->pos();
            GuardedCall(FView, [&] { FView->ShowHintAt(TPoint(p.x(), p.y() - height())); });
            return true;
        }
        return QWidget::event(e);
    }

private:
    TNodeTreeView *FView;
};

void TNodeTreeView::CreateHeader()
{
    // The host must exist before the header, which is given a pointer to it. FWidget must exist
    // too: it becomes the strip's Qt parent, which deletes the strip with itself.
    FHeaderHost = std::make_unique<THeaderHost>(this);
    FHeader = std::make_unique<TTreeHeader>(FHeaderHost.get());
    FHeaderWidget = new THeaderWidget(this, FWidget);
    FStyleHook = std::make_unique<TVclStyleScrollBarsHook>(FWidget);
}

// Zero stands for a hidden header as well as for one not yet created. LayoutHeader relies on this
// to choose between placing the strip and hiding it.
int TNodeTreeView::HeaderHeight() const
{
    return FHeader && FHeader->Options().Contains(hoVisible) ? FHeader->Height() : 0;
}

QWidget *TNodeTreeView::HeaderWidget() const
{
    return FHeaderWidget;
}

void TNodeTreeView::LayoutHeader()
{
    // The header can ask for a layout through its host at any time, also before the widgets exist
    // or while the tree is going away.
    if (!FWidget || !FHeaderWidget || FDestroying)
        return;
    const int h = HeaderHeight();
    // Relayout gets the new header height before the viewport's geometry is read, since the strip
    // is placed from it: a viewport top of 24 and a height of 24 put the strip at y 0.
    FWidget->Relayout(h);
    if (h > 0) {
        const QRect vp = FWidget->viewport()->geometry();
        FHeaderWidget->setGeometry(vp.left(), vp.top() - h, vp.width(), h);
        FHeaderWidget->show();
        FHeaderWidget->raise();
        FHeaderWidget->update();
    } else {
        FHeaderWidget->hide();
    }
    // Runs for a hidden strip too, because showing, hiding or resizing the header changes the room
    // left for the rows.
    UpdateScrollBars(true);
}

QImage TNodeTreeView::RenderHeader()
{
    // Both sizes are at least 1, so a hidden header or a client without width still gives a valid
    // picture.
    const int h = std::max(HeaderHeight(), 1);
    const int w = std::max(ClientRect().Width(), 1);
    TBitmap bitmap(w, h);
    FHeader->PaintHeader(*bitmap.Canvas(), TRect(0, 0, w, h), FEffectiveOffsetX);
    return bitmap.Image().convertToFormat(QImage::Format_RGB32);
}

void TNodeTreeView::SortTree(TColumnIndex column, TSortDirection direction, bool doInit)
{
    // The header shows the new sort column and direction; the nodes follow
    // through the tree's own sort (OnCompareNodes decides the order).
    FTree->SortTree(column, direction, doInit);
    // The row order may differ anywhere in the window, so the whole client area is repainted.
    TreeInvalidate();
}

// ---- columns in the tree

int TNodeTreeView::GetMaxColumnWidth(TColumnIndex column, bool useSmartColumnWidth)
{
    // Wraps the measuring in its events and in a cancellable operation. MeasureMaxColumnWidth does
    // the counting and can be run without either.
    TBaseNodeTree &t = *FTree;
    if (FHeader->OnBeforeGetMaxColumnWidth) {
        TBaseNodeTree::TEventGuard guard(&t);
        FHeader->OnBeforeGetMaxColumnWidth(FHeader.get(), column, useSmartColumnWidth);
    }
    // A long operation: a handler may cancel the measuring of a large tree.
    t.StartOperation(okGetMaxColumnWidth);
    int result = 0;
    try {
        // EndOperation has to match StartOperation on both ways out. If an exception from the
        // measuring skipped it, the tree would still count the operation as running.
        result = MeasureMaxColumnWidth(column, useSmartColumnWidth);
    } catch (...) {
        t.EndOperation(okGetMaxColumnWidth);
        throw;
    }
    t.EndOperation(okGetMaxColumnWidth);
    if (FHeader->OnAfterGetMaxColumnWidth) {
        TBaseNodeTree::TEventGuard guard(&t);
        FHeader->OnAfterGetMaxColumnWidth(FHeader.get(), column, result);
    }
    return result;
}

// Walks visible nodes and keeps the largest sum of margin, indent, check box, images and content.
// A cancelled operation ends the walk early, and the result is then the maximum so far.
int TNodeTreeView::MeasureMaxColumnWidth(TColumnIndex column, bool useSmartColumnWidth)
{
    TBaseNodeTree &t = *FTree;
    const bool isMain = IsMainColumn(column);
    const TTreePaintOptions po = t.FOptions->PaintOptions();
    PTreeNode run = nullptr;
    PTreeNode last = nullptr;
    int nodeTop = 0;
    if (useSmartColumnWidth) {
        // Only nodes inside the window are measured here. With FOffsetY at -200 and a client 300
        // high, the range runs from the node at tree y 200 to the one at 499.
        run = t.GetNodeAt(0, -t.FOffsetY, true, nodeTop);
        int bottom = 0;
        last = t.GetNodeAt(0, -t.FOffsetY + ClientRect().Height() - 1, true, bottom);
        if (last)
            last = t.GetNextVisible(last, true);
    } else {
        run = t.GetFirstVisible();
    }
    int result = 0;
    bool withImage = false;
    while (run && run != last && !t.OperationCanceled()) {
        // Initialised before measuring, because the check type, images and content read below
        // belong to an initialised node.
        t.EnsureInitialized(run);
        int width = t.FMargin;
        // Indent and check box take room only in the main column. With an indent of 18, a node at
        // level 2 under a shown root adds 3 * 18 = 54 pixels; with toFixedIndent it adds 18 at any
        // level.
        if (isMain) {
            if (po.Contains(toFixedIndent))
                width += int(t.FIndent);
            else
                width += int(t.GetNodeLevel(run) + (po.Contains(toShowRoot) ? 1 : 0)) * int(t.FIndent);
            if (ShowsCheckImages() && run->CheckType != TCheckType::ctNone)
                width += CheckImageWidth() + 2;
        }
        // Once one node has shown an image, the image width is added for all following nodes
        // without asking again.
        if (t.FImages && (withImage || t.NodeHasImage(run, ikNormal, column))) {
            withImage = true;
            width += t.FImages->Width() + 2;
        }
        if (t.FStateImages && t.NodeHasImage(run, ikState, column))
            width += t.FStateImages->Width() + 2;
        width += NodeContentWidth(run, column) + NodeExtraWidth(run, column);
        // The room the program keeps on both sides of the content.
        width += CellContentMargin(run, column, ccmtAllSides).X;
        result = std::max(result, width);
        run = t.GetNextVisible(run, true);
    }
    // One pixel more for the vertical grid line, which lies inside the column and would otherwise
    // cover the end of the widest content.
    if (po.Contains(toShowVertGridLines))
        ++result;
    return result;
}

void TNodeTreeView::InvalidateColumn(TColumnIndex column)
{
    // An invalid column is ignored without an error, so callers such as FocusNodeAndColumn can
    // pass a focused column that is still NoColumn.
    if (FTree->FUpdateCount > 0 || !FWidget || !FHeader->Columns()->IsValidColumn(column))
        return;
    int left = 0, right = 0;
    FHeader->Columns()->GetColumnBounds(column, left, right);
    const TRect client = ClientRect();
    FWidget->viewport()->update(QRect(left, 0, right - left, client.Height()));
}

bool TNodeTreeView::ScrollColumnIntoView(TColumnIndex column, bool center)
{
    // Returns false only when there is no such column to scroll to; a column that is already in
    // view counts as success.
    TNodeTreeColumns &cols = *FHeader->Columns();
    if (!UseColumns() || !cols.IsValidColumn(column))
        return false;
    TNodeTreeColumn *c = cols.Items(column);
    const int l = c->Left();
    const int w = c->Width();
    const int clientWidth = ClientRect().Width();
    const int fixedWidth = cols.GetVisibleFixedWidth();
    // An effective offset becomes OffsetX as the reading direction counts it.
    auto offsetFor = [this, clientWidth](int effective) {
        // Left to right, OffsetX is the negated effective offset. Right to left it is counted from
        // the other end: with a client of 400 and a range of 1000, an effective offset of 600
        // gives 0 and one of 0 gives -600.
        return UseRightToLeftAlignment() ? clientWidth + effective - int(FTree->FRangeX) : -effective;
    };
    if (center) {
        // RawLeft ignores scrolling, so the result is an absolute offset. A column at 500 with
        // width 100 in a client of 400 gives 500 - 150 = 350 and then stands from 150 to 250.
        SetOffsetX(offsetFor(c->RawLeft() - (clientWidth - w) / 2));
        return true;
    }
    // Fixed columns do not scroll, so no offset could bring them closer.
    if (c->Options().Contains(coFixed))
        return true;
    // Moves only as far as needed. At offset 100 in a client of 400, a column from 350 to 450
    // gives 150, which brings its right edge to 400. One at 20 beside 80 pixels of fixed columns
    // gives 40, and it then starts at 80.
    int newOffset = FEffectiveOffsetX;
    if (l + w > clientWidth)
        newOffset = l + w + FEffectiveOffsetX - clientWidth;
    else if (l < fixedWidth)
        newOffset = FEffectiveOffsetX + l - fixedWidth;
    if (newOffset != FEffectiveOffsetX)
        SetOffsetX(offsetFor(newOffset));
    return true;
}

bool TNodeTreeView::FocusNodeAndColumn(PTreeNode node, TColumnIndex column)
{
    // Moves node and column focus as one step: permission first, then the changes, scrolling and
    // the final notice. A null node moves only the column.
    TBaseNodeTree &t = *FTree;
    if (!t.DoFocusChanging(t.FFocusedNode, node, t.FFocusedColumn, column))
        return false;
    const bool columnChanged = column != t.FFocusedColumn;
    if (columnChanged) {
        // The old column is invalidated before the field changes and the new one after, so the
        // focus mark goes from one and appears in the other.
        InvalidateColumn(t.FFocusedColumn);
        t.FFocusedColumn = column;
        InvalidateColumn(column);
    }
    if (node && node != t.FFocusedNode) {
        t.ApplyFocusChange(node);
        // The focus change can run handlers that delete nodes. The node is checked again before
        // use, and a deleted one ends the call without the final notice.
        if (!t.FStore.IsLive(node))
            return false;
        InvalidateNode(node);
    }
    if (node)
        ScrollIntoView(node, false, false);
    ScrollColumnIntoView(column);
    // The notice reads the focus from the tree, not from the parameters, so it reports what is
    // focused after the steps above.
    t.DoFocusChanged(t.FFocusedNode, t.FFocusedColumn);
    return true;
}

TColumnIndex TNodeTreeView::ClickFocusColumn(const THitInfo &hit, bool labelHit) const
{
    // Works out which column a click should focus and changes nothing itself. Whenever the click
    // may not move the focus, the present column comes back.
    const TBaseNodeTree &t = *FTree;
    if (!UseColumns())
        return t.FFocusedColumn;
    const TTreeSelectionOptions so = t.FOptions->SelectionOptions();
    TColumnIndex column = t.FFocusedColumn;
    // A click beside the label moves the column focus only with full row selection or grid
    // extensions. Without toExtendedFocus the main column is the answer, whichever cell was hit.
    if (labelHit || so.Contains(toFullRowSelect) || t.FOptions->MiscOptions().Contains(toGridExtensions)) {
        column = hit.HitColumn;
        if (!so.Contains(toExtendedFocus))
            column = MainColumn();
    }
    // AllowFocus is asked only for a real change, so a column that already has the focus is never
    // refused here.
    if (column != t.FFocusedColumn && !FHeader->AllowFocus(column))
        column = t.FFocusedColumn;
    return column;
}

bool TNodeTreeView::HandleColumnKey(WORD key, TShiftState shift)
{
    // True means the key is used up, even if the focus could not move; false leaves the key to the
    // caller. A hidden header turns off these keys altogether.
    TBaseNodeTree &t = *FTree;
    if (!UseColumns() || !FHeader->Options().Contains(hoVisible))
        return false;
    TNodeTreeColumns &cols = *FHeader->Columns();
    const TTreeSelectionOptions so = t.FOptions->SelectionOptions();
    const bool gridMoves = so.Contains(toExtendedFocus) && t.FOptions->MiscOptions().Contains(toGridExtensions);
    // The stored node may have been deleted in the meantime; then the moves below go on with a
    // null node and change only the column.
    PTreeNode focused = t.FFocusedNode && t.FStore.IsLive(t.FFocusedNode) ? t.FFocusedNode : nullptr;
    switch (key) {
    case VK_TAB: {
        if (!so.Contains(toExtendedFocus))
            return false;
        const bool back = shift.Contains(ssShift);
        // Without a focused node the walk starts at the first visible one. An empty tree still
        // uses up the key.
        PTreeNode node = focused ? focused : t.GetFirstVisible();
        if (!node)
            return true;
        TColumnIndex column = back ? cols.GetPreviousVisibleColumn(t.FFocusedColumn, true)
                                   : cols.GetNextVisibleColumn(t.FFocusedColumn, true);
        // With no column focused there is nothing to step from, so the row is entered at its first
        // column, or at its last when going back.
        if (t.FFocusedColumn < 0)
            column = back ? cols.GetLastVisibleColumn(true) : cols.GetFirstVisibleColumn(true);
        // Tries cell after cell until one is accepted. After the last column of a row the walk
        // goes on in the first column of the next visible node, and with Shift the other way
        // round.
        for (;;) {
            if (column >= 0) {
                // For an accepted cell the handler is asked twice, here and again inside
                // FocusNodeAndColumn, so its answer should not depend on how often it is called.
                if (t.DoFocusChanging(t.FFocusedNode, node, t.FFocusedColumn, column)) {
                    FocusNodeAndColumn(node, column);
                    return true;
                }
                column = back ? cols.GetPreviousVisibleColumn(column, true) : cols.GetNextVisibleColumn(column, true);
                continue;
            }
            node = back ? t.GetPreviousVisible(node, true) : t.GetNextVisible(node, true);
            if (!node)
                return true;
            column = back ? cols.GetLastVisibleColumn(true) : cols.GetFirstVisibleColumn(true);
            // When no column can be entered, further rows would not help either, so the search
            // ends here instead of running through the whole tree.
            if (column < 0)
                return true;
        }
    }
    case VK_LEFT:
    case VK_RIGHT: {
        if (shift.Contains(ssCtrl)) {
            // The sign turns with the reading direction. Left to right, a scroll width of 40 takes
            // FOffsetX from -100 to -60 with Ctrl+Left and to -140 with Ctrl+Right.
            const int step = (UseRightToLeftAlignment() ? -1 : 1) * cols.GetScrollWidth();
            SetOffsetX(t.FOffsetX + (key == VK_LEFT ? step : -step));
            return true;
        }
        // Plain arrows move between columns only with both extended focus and grid extensions;
        // otherwise the caller decides what they do.
        if (!gridMoves)
            return false;
        const TColumnIndex column = key == VK_LEFT ? cols.GetPreviousVisibleColumn(t.FFocusedColumn, true)
                                                   : cols.GetNextVisibleColumn(t.FFocusedColumn, true);
        // At the outermost column nothing moves, but the key is still used up and does not fall
        // through to another action.
        if (column >= 0)
            FocusNodeAndColumn(focused, column);
        return true;
    }
    case VK_HOME:
    case VK_END: {
        // With grid extensions and without Ctrl only the column moves.
        if (!t.FOptions->MiscOptions().Contains(toGridExtensions) || shift.Contains(ssCtrl))
            return false;
        // Home goes to the first column from the left, End to the last; in a
        // right-to-left layout the other way round.
        const bool first = (key == VK_HOME) != UseRightToLeftAlignment();
        TColumnIndex column = first ? cols.GetFirstVisibleColumn(true) : cols.GetLastVisibleColumn(true);
        // If the handler refuses the outermost column, the search moves inward until one is
        // accepted or the columns run out.
        while (column >= 0 && !t.DoFocusChanging(t.FFocusedNode, focused, t.FFocusedColumn, column))
            column = first ? cols.GetNextVisibleColumn(column, true) : cols.GetPreviousVisibleColumn(column, true);
        // With full row selection the column stays where it is, yet the key is used up all the
        // same.
        if (column >= 0 && !so.Contains(toFullRowSelect))
            FocusNodeAndColumn(focused, column);
        return true;
    }
    case VK_PRIOR:
    case VK_NEXT: {
        // Shift+Alt pages through the columns.
        if (!shift.Contains(ssShift) || !shift.Contains(ssAlt))
            return false;
        const bool back = key == VK_PRIOR;
        TColumnIndex column = t.FFocusedColumn;
        if (!cols.IsValidColumn(column)) {
            column = cols.GetFirstVisibleColumn();
        } else {
            // Passes columns while their widths, added to the fixed area, stay below the client
            // width. With 100 fixed, a client of 400 and columns of 120, the sums 220 and 340 pass
            // and 460 does not, so the focus moves two columns. It also stops before a fixed
            // column.
            int sum = cols.GetVisibleFixedWidth();
            const int clientWidth = ClientRect().Width();
            for (;;) {
                const TColumnIndex next = back ? cols.GetPreviousVisibleColumn(column) : cols.GetNextVisibleColumn(column);
                if (next < 0 || sum + cols.Items(column)->Width() >= clientWidth ||
                    cols.Items(next)->Options().Contains(coFixed))
                    break;
                sum += cols.Items(column)->Width();
                column = next;
            }
        }
        if (column >= 0)
            FocusNodeAndColumn(focused, column);
        return true;
    }
    default:
        return false;
    }
}

// ---- the cursor

TCursor TNodeTreeView::CursorAt(int x, int y)
{
    // The choice runs from the most specific to the most general: a row edge that can be dragged,
    // the hot-track cursor, then the control's own.
    TBaseNodeTree &t = *FTree;
    TCursor cursor = crDefault;
    if (t.FOptions->MiscOptions().Contains(toNodeHeightResize)) {
        THitInfo hit;
        GetHitTestInfoAt(x, y, true, hit);
        const bool upper = hit.HitPositions.Contains(hiUpperSplitter);
        if (hit.HitNode && (upper || hit.HitPositions.Contains(hiLowerSplitter))) {
            // The upper edge of a row is the lower edge of the one before, so that node is the one
            // to resize. Above the first visible node there is none, and the cursor stays as it
            // is.
            PTreeNode node = upper ? t.GetPreviousVisible(hit.HitNode, true) : hit.HitNode;
            // Node heights are dragged at the edges of a fixed column's cells.
            if (node && NodeSplitterAllowed(TPoint(x, y), node, hit.HitColumn))
                cursor = crVSplit;
        }
    }
    if (cursor == crDefault) {
        if (t.FOptions->PaintOptions().Contains(toHotTrack) && t.FCurrentHotNode && FHotCursor != crDefault)
            cursor = FHotCursor;
        else
            cursor = Cursor();
    }
    // The handler runs last, when the cursor is already chosen, so it is told the result of all
    // the rules above.
    if (OnGetCursor) {
        TBaseNodeTree::TEventGuard guard(&t);
        OnGetCursor(this, cursor);
    }
    return cursor;
}

void TNodeTreeView::UpdateCursor(int x, int y)
{
    QWidget *client = ClientWidget();
    // The header decides the cursor first: over the fixed columns' edge in
    // the rows it shows that the edge can be taken.
    if (const int splitter = FHeader->CursorAt(TPoint(x, y)); splitter != crDefault) {
        client->setCursor(splitter == crHeaderHeightSplit ? Qt::SplitVCursor
                          : splitter == crHeaderSplit     ? Qt::SplitHCursor
                                                          : CursorShapeOf(splitter));
        // Over a header edge the search ends here: neither the row rules nor OnGetCursor are
        // consulted.
        return;
    }
    const TCursor cursor = CursorAt(x, y);
    // Unsetting lets the widget take over its parent's cursor again, which a fixed arrow shape
    // would prevent.
    if (cursor == crDefault)
        client->unsetCursor();
    else
        client->setCursor(CursorShapeOf(cursor));
}

// ---- the cells of a row

TColumnIndex TNodeTreeView::NextPaintColumn(PTreeNode node, TColumnIndex column, TRect &cellRect)
{
    // Finds the next column to paint and widens `cellRect` over the empty cells it skips. A
    // negative result means that no column follows.
    TNodeTreeColumns &cols = *FHeader->Columns();
    if (!FTree->FOptions->AutoOptions().Contains(toAutoSpanColumns) || !UseColumns())
        return cols.GetNextVisibleColumn(column);
    for (;;) {
        const TColumnIndex next = cols.GetNextVisibleColumn(column);
        // The run ends at a cell with content or at a column read right to left. With Right at 100
        // and empty cells of 60 and 40 before a filled one, Right becomes 200 and the filled
        // column is returned.
        if (next < 0 || !DoGetCellIsEmpty(node, next) || cols.Items(next)->UseRightToLeftReading())
            return next;
        cellRect.Right += cols.Items(next)->Width();
        column = next;
    }
}

void TNodeTreeView::PaintRowCells(TCanvas &canvas, QPainter &painter, PTreeNode node, const TRect &window,
                                  int height, TTreeInternalPaintOptions options, const TLineImage &lineImage,
                                  int buttonX, int buttonY, int vAlign, int scrollX)
{
    // Positions are in row coordinates, which count from the unscrolled left edge, like `window`.
    // Subtracting `scrollX` gives the place in the client area.
    TNodeTreeColumns &cols = *FHeader->Columns();
    const TColumnIndex mainColumn = MainColumn();
    const std::vector<TNodeTreeColumn *> visible = cols.GetVisibleColumns();
    const bool span = FTree->FOptions->AutoOptions().Contains(toAutoSpanColumns);
    const bool mainOnly = options.Contains(poMainOnly);
    // A column sized to fill the window draws no line at its end; neither
    // does a scrolled cell that ends at the client's right edge.
    const TColumnIndex autoSized =
        FHeader->Options().Contains(hoAutoResize) ? cols.GetLastVisibleColumn() : InvalidColumn;
    const int clientWidth = ClientRect().Width();
    // Scrolled columns first, then the fixed ones over them.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < visible.size(); ++i) {
            TNodeTreeColumn *c = visible[i];
            const bool fixed = c->Options().Contains(coFixed);
            if (fixed != (pass == 1))
                continue;
            // Adding the scroll offset cancels the scrolling for fixed columns: at `scrollX` 150 a
            // fixed column with RawLeft 0 is painted at 150, which is the client's left edge.
            const int left = c->RawLeft() + (fixed ? scrollX : 0);
            int width = c->Width();
            // With auto-spanning a cell's text runs on over the empty cells
            // right of it (of the same area), which are then not painted.
            size_t last = i;
            if (span) {
                while (last + 1 < visible.size()) {
                    TNodeTreeColumn *next = visible[last + 1];
                    if (next->Options().Contains(coFixed) != fixed || next->UseRightToLeftReading() ||
                        !DoGetCellIsEmpty(node, next->Index()))
                        break;
                    width += next->Width();
                    ++last;
                }
            }
            const size_t first = i;
            // The loop index jumps over the spanned columns before any of the checks below can
            // skip the cell; otherwise the empty columns would be painted again on their own.
            i = last;
            if (left >= window.Right || left + width <= window.Left || width <= 0)
                continue;
            const TColumnIndex index = c->Index();
            if (mainOnly && index != mainColumn)
                continue;
            // Clip and translation apply to this cell only. Each way out after this point needs
            // the matching restore, or the next cell would be shifted and clipped by this one.
            painter.save();
            // Scrolled cells end where the fixed area begins.
            const int clipLeft = fixed ? left : std::max(left, cols.GetVisibleFixedWidth() + scrollX);
            // With 80 pixels of fixed columns and `scrollX` 150 the limit is 230: a scrolled cell
            // from 200 to 300 shows only from 230 on, and one that ends at 230 or before is
            // skipped.
            if (clipLeft >= left + width) {
                painter.restore();
                continue;
            }
            // The clip is given in row coordinates, so it has to be set before the translation
            // moves the origin to the cell's left edge.
            painter.setClipRect(QRect(clipLeft, 0, left + width - clipLeft, height));
            painter.translate(left, 0);
            TTreePaintInfo info;
            info.Canvas = &canvas;
            info.PaintOptions = options;
            info.Node = node;
            info.Column = index;
            info.Position = int(c->Position());
            info.Alignment = c->Alignment();
            info.BidiMode = c->BiDiMode();
            // A column read right to left mirrors its alignment.
            if (c->UseRightToLeftReading() && info.Alignment != taCenter)
                info.Alignment = info.Alignment == taLeftJustify ? taRightJustify : taLeftJustify;
            info.CellRect = TRect(0, 0, width, height);
            if (options.Contains(poColumnColor)) {
                // Each spanned column keeps its own colour under the text.
                int x = 0;
                for (size_t k = first; k <= last; ++k) {
                    TNodeTreeColumn *part = visible[k];
                    // Columns that share the tree's colour are not filled, so the background
                    // already painted for the row stays visible.
                    if (!part->Options().Contains(coParentColor) && part->Color() != Color()) {
                        canvas.Brush()->SetColor(part->Color());
                        canvas.Brush()->SetStyle(bsSolid);
                        canvas.FillRect(TRect(x, 0, x + part->Width(), height));
                    }
                    x += part->Width();
                }
            }
            // The line stands at the right end of the whole span, so the last column covered
            // decides about it, not the one whose text is shown.
            const TColumnIndex lastIndex = visible[last]->Index();
            const bool endsAtClientEdge = !fixed && left + width - scrollX == clientWidth;
            const bool vertGridLine = lastIndex != autoSized && !endsAtClientEdge &&
                                      !(info.BidiMode != bdLeftToRight && DoGetCellIsEmpty(node, index));
            PaintCell(info, lineImage, buttonX, buttonY, vAlign, index == mainColumn, vertGridLine);
            painter.restore();
        }
    }
}

void TNodeTreeView::PaintColumnsBelow(QPainter &painter, const QRect &below, int treeTop, const TRect &window,
                                      TPoint target, TTreeInternalPaintOptions options)
{
    // Fills the space under the last row with the column colours and, if wanted, carries the
    // vertical grid lines on to the bottom.
    TBaseNodeTree &t = *FTree;
    TNodeTreeColumns &cols = *FHeader->Columns();
    const TTreePaintOptions po = t.FOptions->PaintOptions();
    const QColor background = TColorToQColor(ColorToRGB(BackgroundColor()));
    // The whole strip gets the background first; what lies right of the last column keeps it,
    // since no column paints there.
    painter.fillRect(below, background);
    const bool fullLines = options.Contains(poGridLines) && po.Contains(toFullVertGridLines) &&
                           po.Contains(toShowVertGridLines);
    const TColumnIndex autoSized =
        FHeader->Options().Contains(hoAutoResize) ? cols.GetLastVisibleColumn() : InvalidColumn;
    const int scrollX = window.Left - target.X;
    const int fixedWidth = cols.GetVisibleFixedWidth();
    TCanvas canvas(&painter);
    canvas.Font()->SetColor(t.Colors().ColorOf(TTreeColorIndex::GridLineColor));
    // Scrolled columns first, then the fixed ones over them, as in the rows.
    for (int pass = 0; pass < 2; ++pass) {
        for (TNodeTreeColumn *c : cols.GetVisibleColumns()) {
            const bool fixed = c->Options().Contains(coFixed);
            if (fixed != (pass == 1))
                continue;
            // Tree x of the strip, then its place on the target.
            const int left = c->RawLeft() + (fixed ? scrollX : 0);
            // With the window at 150 and the target at 0, a scrolled column with RawLeft 200 lands
            // at 50, while a fixed one with RawLeft 0 stays at 0.
            const int x = left - window.Left + target.X;
            int clipLeft = x;
            if (!fixed)
                clipLeft = std::max(x, fixedWidth + target.X);
            const int right = x + c->Width();
            const int stripLeft = std::max(clipLeft, below.left());
            // QRect::right() is the last pixel inside the rectangle, while `right` is the first
            // one after the column, hence the + 1.
            const int stripRight = std::min(right, below.right() + 1);
            if (stripLeft >= stripRight)
                continue;
            const QRect strip(stripLeft, below.top(), stripRight - stripLeft, below.height());
            const TColor color = c->Options().Contains(coParentColor) ? BackgroundColor() : c->Color();
            painter.fillRect(strip, TColorToQColor(ColorToRGB(color)));
            // The line takes the column's last pixel. It is left out when that pixel is cut off by
            // the fixed area or by the edge of the strip.
            if (fullLines && c->Index() != autoSized && right - 1 >= stripLeft && right - 1 < stripRight) {
                painter.save();
                painter.setClipRect(strip);
                // The dots keep the phase of the rows' lines above.
                painter.setBrushOrigin(target.X - window.Left, below.top() - treeTop);
                DrawDottedVertLine(canvas, below.top(), below.bottom(), right - 1);
                painter.restore();
            }
        }
    }
}

// ---- right-to-left reading

TBiDiMode TNodeTreeView::CellBiDiMode(TColumnIndex column) const
{
    // A column's own mode goes before the tree's, which serves when there are no columns or the
    // index is invalid.
    if (UseColumns() && FHeader->Columns()->IsValidColumn(column))
        return FHeader->Columns()->Items(column)->BiDiMode();
    return FBiDiMode;
}

void TNodeTreeView::SetBiDiMode(TBiDiMode value)
{
    // Setting a mode directly ends the link to the parent; otherwise the next change of layout
    // direction would overwrite it.
    FParentBiDiMode = false;
    ApplyBiDiMode(value);
}

void TNodeTreeView::SetParentBiDiMode(bool value)
{
    // Switching the link off keeps the present mode; switching it on takes over the parent's at
    // once.
    FParentBiDiMode = value;
    if (value)
        AdoptParentBiDiMode();
}

// The tree's widget inherits the layout direction of the window it lies in
// (Qt hands it down and tells of each change), so that is the parent's mode.
void TNodeTreeView::AdoptParentBiDiMode()
{
    // A change of the window's direction has no effect on a tree that has its own mode.
    if (!FParentBiDiMode)
        return;
    // Without a widget there is no direction to inherit, and left to right is assumed.
    const bool rightToLeft = Handle() && Handle()->layoutDirection() == Qt::RightToLeft;
    ApplyBiDiMode(rightToLeft ? bdRightToLeft : bdLeftToRight);
}

void TNodeTreeView::ApplyBiDiMode(TBiDiMode value)
{
    // An unchanged mode does nothing at all, which also keeps a column order the user has arranged
    // from being reset below.
    if (value == FBiDiMode)
        return;
    // The field is set before the columns are told, because the header reads the tree's mode from
    // it through the host.
    FBiDiMode = value;
    TNodeTreeColumns &cols = *FHeader->Columns();
    for (int i = 0; i < cols.Count(); ++i)
        cols.Items(i)->ParentBiDiModeChanged();
    if (FTree->FOptions->AutoOptions().Contains(toAutoBidiColumnOrdering))
        cols.ResetPositionMap(UseRightToLeftAlignment());
    UpdateHorizontalScrollBar(false);
    TreeInvalidate();
    if (QWidget *w = HeaderWidget())
        w->update();
}

// ---- what an export writes of the window

namespace {

TTreeExportFont ExportFontOf(const TFont &font)
{
    TTreeExportFont f;
    f.Name = font.Name();
    f.Size = font.Size();
    // QColor::rgb() carries the alpha value in its top byte. The mask drops it, so an opaque
    // 0xFF102030 is exported as 0x102030.
    f.Color = uint32_t(TColorToQColor(ColorToRGB(font.Color())).rgb() & 0xFFFFFF);
    f.Bold = font.Style().Contains(fsBold);
    f.Italic = font.Style().Contains(fsItalic);
    f.Underline = font.Style().Contains(fsUnderline);
    return f;
}

uint32_t ExportRgbOf(TColor color)
{
    return uint32_t(TColorToQColor(ColorToRGB(color)).rgb() & 0xFFFFFF);
}

int ExportAlignmentOf(TAlignment a)
{
    // The export's own codes: 0 for left, 1 for right, 2 for centred. They are spelled out here
    // and do not depend on the ordinals of TAlignment.
    return a == taRightJustify ? 1 : a == taCenter ? 2 : 0;
}

} // namespace

void TNodeTreeView::TreeExportStyle(TTreeExportStyle &style)
{
    style.Font = ExportFontOf(*Font());
    style.HeaderFont = ExportFontOf(FHeader->Font());
    style.Color = ExportRgbOf(BackgroundColor());
    style.ClientWidth = ClientRect().Width();
    style.ButtonFace = ExportRgbOf(clBtnFace);
    style.RightToLeft = FBiDiMode != bdLeftToRight;
    // Both lists are emptied first, so a style object that is used again does not collect columns
    // twice.
    style.Columns.clear();
    style.AllColumns.clear();
    style.MainColumn = MainColumn();
    style.HeaderVisible = FHeader->Options().Contains(hoVisible);
    style.HeaderHeight = FHeader->Height();
    TNodeTreeColumns &columns = *FHeader->Columns();
    // AllColumns holds every column by index, hidden ones too, but with index and text only.
    // Widths, colours and alignments are filled in just for the visible columns further down.
    for (int i = 0; i < columns.Count(); ++i) {
        TTreeExportColumn column;
        column.Index = i;
        column.Text = columns.Items(i)->GetText();
        style.AllColumns.push_back(column);
    }
    // When the tree does not use columns, Columns stays empty although AllColumns may have
    // entries.
    if (!UseColumns())
        return;
    for (TNodeTreeColumn *c : columns.GetVisibleColumns()) {
        TTreeExportColumn column;
        column.Index = c->Index();
        column.Text = c->GetText();
        column.Width = c->Width();
        column.Alignment = ExportAlignmentOf(c->Alignment());
        column.CaptionAlignment = ExportAlignmentOf(c->CaptionAlignment());
        column.RightToLeft = c->UseRightToLeftReading();
        column.ParentColor = c->Options().Contains(coParentColor);
        column.Color = ExportRgbOf(c->Color());
        style.Columns.push_back(column);
    }
}
