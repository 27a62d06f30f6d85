// TNodeTreeView: construction, the widget, window messages and timers.

#include "controls/tree/tree_view.h"
#include "controls/tree/exchange/tree_drag_image.h"
#include "controls/tree/core/tree_widget.h"
#include "controls/tree/input/tree_hint.h"
#include "controls/tree/core/tree_accessibility.h"
#include "controls/tree/string_tree.h"

#include "platform/ui/application.h"
#include "platform/ui/control_widget.h"

#include <QAbstractScrollArea>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

// The widget comes first, then the header, then the bounds, and only then is the model given its
// window. The layout and scroll bar calls at the end depend on the header's height and on the
// attached model, so they must stay last.
TNodeTreeView::TNodeTreeView(TComponent *owner, std::unique_ptr<TBaseNodeTree> tree)
    : TCustomControl(owner, new TTreeWidget()), FTree(std::move(tree))
{
    // The base constructor was handed a TTreeWidget, so this cast needs no run-time check. Until
    // this line runs, ClientRect falls back on the base class.
    FWidget = static_cast<TTreeWidget *>(Handle());
    FHintData = std::make_unique<TTreeHintData>();
    // Qt's accessibility asks the tree for its objects from now on.
    InstallTreeAccessibilityHook();
    CreateHeader();
    FControlStyle = TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks, csClickEvents};
    SetColor(clWindow);
    for (bool vertical : {false, true}) {
        QScrollBar *sb = vertical ? FWidget->verticalScrollBar() : FWidget->horizontalScrollBar();
        // Both lambdas outlive the loop, so they capture the direction by value. FWidget as the
        // context object makes Qt drop the connection when the widget is destroyed.
        QObject::connect(sb, &QAbstractSlider::actionTriggered, FWidget,
                         [this, vertical](int action) { ScrollBarAction(vertical, action); });
        QObject::connect(sb, &QAbstractSlider::sliderReleased, FWidget, [this, vertical] {
            QScrollBar *bar = vertical ? FWidget->verticalScrollBar() : FWidget->horizontalScrollBar();
            const UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
            const int pos = bar->sliderPosition();
            GuardedCall(this, [&] {
                // The high word holds only 16 bits: a position of 70000 would arrive as 4464. The
                // scroll case in Dispatch therefore reads the slider itself and takes just the
                // scroll code from the message.
                Perform(msg, MAKEWPARAM(SB_THUMBPOSITION, pos), 0);
                Perform(msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
            });
        });
    }
    SetBounds(0, 0, 200, 100);
    SetTabStop(true);
    FTree->SetWindow(this);
    BuildButtonBitmaps(true, true);
    FWidget->Relayout(HeaderHeight());
    UpdateScrollBars(false);
}

TNodeTreeView::~TNodeTreeView()
{
    // No handler runs from here on: the owner may be half gone already.
    FDestroying = true;
    // The mouse is released only if the viewport still holds the grab; another widget may have
    // taken it since, and its grab must not be broken.
    if (FPanningWindow) {
        if (QWidget::mouseGrabber() == ClientWidget())
            ClientWidget()->releaseMouse();
        FPanningWindow.reset();
    }
    FTree->FStates.Exclude(tsWheelPanning);
    FTree->FStates.Exclude(tsWheelScrolling);
    FEditLink.reset();
    ReleaseAccessibleObjects();
    // The nodes are freed (with their OnFreeNode) while the window still stands.
    FTree->ReleaseFromWorker();
    // The model is detached before it is destroyed, so model code that tests its window, as
    // EndEditForStructureChange does, makes no more calls into a view that is being torn down.
    FTree->SetWindow(nullptr);
    FTree.reset();
}

QWidget *TNodeTreeView::ClientWidget() const
{
    return FWidget->viewport();
}

TRect TNodeTreeView::ClientRect() const
{
    if (!FWidget)
        return TCustomControl::ClientRect();
    const int fw = FWidget->frameWidth();
    const int ext = FWidget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FWidget);
    // The bars count by their shown flags, not by asking the widgets. With bounds of 200 by 100, a
    // frame of 1, a bar extent of 16, only the vertical bar shown and a header of 20, the width is
    // 200 - 2 - 16 = 182 and the height 100 - 2 - 20 = 78. Very small bounds end at zero, not
    // below.
    const int w = Width() - 2 * fw - (FVertBarShown ? ext : 0);
    const int h = Height() - 2 * fw - (FHorzBarShown ? ext : 0) - HeaderHeight();
    return TRect(0, 0, std::max(w, 0), std::max(h, 0));
}

// ---- the model's window requests

void TNodeTreeView::TreeInvalidate()
{
    // During an update block the request is dropped, not stored. Whoever brings the count back to
    // zero must ask for the repaint again, as SortTree does.
    if (FTree->FUpdateCount == 0)
        FWidget->viewport()->update();
}

void TNodeTreeView::TreeInvalidateNode(PTreeNode node)
{
    // The root stands for the whole tree here, as does null, so either one repaints everything.
    if (!node || node == FTree->FRoot)
        TreeInvalidate();
    else
        InvalidateNode(node);
}

void TNodeTreeView::TreeInvalidateToBottom(PTreeNode node)
{
    InvalidateToBottom(node);
}

void TNodeTreeView::TreeUpdateScrollBars(bool doRepaint)
{
    UpdateScrollBars(doRepaint);
}

void TNodeTreeView::TreeScrollIntoView(PTreeNode node, bool center, bool horizontally)
{
    ScrollIntoView(node, center, horizontally);
}

void TNodeTreeView::TreeStartTimer(int id, uint32_t ms)
{
    SetTimer(UINT_PTR(id), int(ms));
}

void TNodeTreeView::TreeKillTimer(int id)
{
    KillTimer(UINT_PTR(id));
}

void TNodeTreeView::TreeRequestValidation()
{
    // Queued once the change that invalidated the cache is over: the worker
    // must not start reading while the change is still writing nodes.
    if (FValidationPosted)
        return;
    // The flag folds any number of requests made before the event loop runs again into one
    // validation. It is cleared before RunValidation, so a request made during that run queues a
    // new one.
    FValidationPosted = true;
    QTimer::singleShot(0, FWidget, [this] {
        FValidationPosted = false;
        RunValidation();
    });
}

void TNodeTreeView::RunValidation()
{
    FTree->StartBackgroundValidation();
}

// ---- messages

void TNodeTreeView::Dispatch(TMessage &m)
{
    // The tree's own message handling has the first say, and a true result ends the dispatch.
    // Below, a case that returns has dealt with the message, while one that breaks passes it on to
    // the base class.
    if (HandleTreeMessage(m))
        return;
    switch (m.Msg) {
    case WM_PAINT: {
        // There are three outcomes: a paint event of the viewport is drawn here, any other native
        // event goes back to the widget's default handling, and a WM_PAINT without an event
        // becomes a repaint.
        QEvent *e = TakeNativeEvent(m);
        if (e && e->type() == QEvent::Paint && FWidget->IsViewportEvent(e)) {
            QPainter painter(FWidget->viewport());
            TCanvas *canvas = Canvas();
            canvas->Attach(&painter);
            // Declared after the painter, so it is destroyed before it: the canvas lets go of the
            // painter while that still exists, also on the early return below and when painting
            // throws.
            struct TDetach
            {
                TCanvas *c;
                ~TDetach() { c->Detach(); }
            } detach{canvas};
            if (!FAnimationFrame.isNull()) {
                // An expand or collapse is sliding: show its picture.
                painter.drawImage(0, 0, FAnimationFrame);
                return;
            }
            canvas->SetFont(*Font());
            const QRect r = static_cast<QPaintEvent *>(e)->rect();
            // QRect::right() is the last pixel inside, so the far edges are computed from the
            // size: a rectangle at 0 with width 10 has right() 9, but the edge needed here is 10.
            const TRect update(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
            FUpdateRect = update;
            ++FPaintCount;
            // Turns viewport coordinates into tree coordinates. The two offsets have opposite
            // signs: with FEffectiveOffsetX at 50 and FOffsetY at -300, the viewport point (0, 20)
            // becomes (50, 320).
            const TRect window(update.Left + FEffectiveOffsetX, update.Top - FTree->FOffsetY,
                               update.Right + FEffectiveOffsetX, update.Bottom - FTree->FOffsetY);
            PaintTree(*canvas, window, update.TopLeft(),
                      {poBackground, poColumnColor, poDrawFocusRect, poDrawSelection, poDrawDropMark, poGridLines});
            return;
        }
        if (e) {
            FWidget->CallDefault(e);
            return;
        }
        Repaint();
        return;
    }
    case WM_TIMER:
        if (m.WParam == 1 || (m.WParam >= 5 && m.WParam <= 8)) {
            TreeTimer(int(m.WParam));
            return;
        }
        if (m.WParam == 4) {
            ScrollTimerExpired();
            return;
        }
        if (m.WParam == 2) {
            BeginEditing();
            return;
        }
        break;
    case WM_KILLFOCUS:
        TCustomControl::Dispatch(m);
        FHeader->ProcessHeaderMessage(m);
        HandleKillFocus();
        return;
    case WM_CANCELMODE:
        HandleCancelMode();
        TCustomControl::Dispatch(m);
        return;
    case CM_STYLECHANGED:
        TCustomControl::Dispatch(m);
        FStyleHook->Refresh();
        return;
    case WM_THEMECHANGED:
        TCustomControl::Dispatch(m);
        HandleThemeChanged();
        return;
    case WM_GETDLGCODE:
        // Asks for the arrow keys and characters that a dialog would otherwise use for navigation.
        // Tab stays with the dialog unless the tree wants it.
        m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        if (FTree->FWantTabs)
            m.Result |= DLGC_WANTTAB;
        return;
    case WM_VSCROLL:
    case WM_HSCROLL: {
        const bool vertical = m.Msg == WM_VSCROLL;
        QScrollBar *sb = vertical ? FWidget->verticalScrollBar() : FWidget->horizontalScrollBar();
        HandleScroll(vertical, m.WParamLo(), sb->sliderPosition());
        m.Result = 0;
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        HandleButtonMessage(m);
        return;
    case WM_MOUSEWHEEL:
        HandleMouseWheel(m);
        return;
    case CM_MOUSELEAVE:
        HandleMouseLeave();
        TCustomControl::Dispatch(m);
        return;
    case WM_SIZE:
        TCustomControl::Dispatch(m);
        // The layout work below can change sizes again. A WM_SIZE that arrives meanwhile finds
        // tsSizing set and gets only the base handling, which stops the recursion.
        if (!FTree->FStates.Contains(tsSizing) && ClientHeight() > 0) {
            FTree->ChangeStates({tsSizing}, {});
            struct TLeave
            {
                TBaseNodeTree *t;
                ~TLeave() { t->ChangeStates({}, {tsSizing}); }
            } leave{FTree.get()};
            FWidget->Relayout(HeaderHeight());
            UpdateScrollBars(true);
            LayoutHeader();
            FHeader->ProcessHeaderMessage(m);
            // Comes last, when the scroll bars and the header have already been adjusted to the
            // new size.
            FHeader->DistributeSpringWidth();
        }
        return;
    default:
        break;
    }
    TCustomControl::Dispatch(m);
}

bool TNodeTreeView::HandleNativeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange && FParentBiDiMode)
        GuardedCall(this, [&] { AdoptParentBiDiMode(); });
    // The desktop's theme changed: the tree hears it as WM_THEMECHANGED.
    if (event->type() == QEvent::ThemeChange) {
        GuardedCall(this, [&] { Perform(WM_THEMECHANGED, 0, 0); });
        return TCustomControl::HandleNativeEvent(event);
    }
    return TCustomControl::HandleNativeEvent(event);
}

// ---- timers

void TNodeTreeView::TreeTimer(int id)
{
    // Each timer handled here is stopped by its case or by the method called, so it acts once per
    // start. Timers 2 and 4 never get here; Dispatch serves them directly.
    switch (id) {
    case 1:
        ExpandDropTarget();
        break;
    case 5:
    case 6:
        KillTimer(UINT_PTR(id));
        FTree->TreeTimerExpired(id);
        break;
    case 7:
        EndIncrementalSearch();
        break;
    case 8:
        KillTimer(8);
        RecreateWindow();
        break;
    default:
        break;
    }
}

void TNodeTreeView::ExpandDropTarget()
{
    TBaseNodeTree &t = *FTree;
    KillTimer(1);
    PTreeNode target = t.FDropTargetNode;
    // The node may have been deleted between the start of the timer and its expiry, so it is
    // checked before its record is read.
    if (!target || !t.FStore.IsLive(target))
        return;
    // ToggleNode would collapse a node that is already open, hence the test for vsExpanded.
    if (t.HasChildren(target) && !target->States.Contains(vsExpanded)) {
        t.ToggleNode(target);
        Update();
    }
}

void TNodeTreeView::EndIncrementalSearch()
{
    TBaseNodeTree &t = *FTree;
    t.ChangeStates({}, {tsIncrementalSearching});
    KillTimer(7);
    t.FSearchBuffer.clear();
    t.FLastSearchNode = nullptr;
}

void TNodeTreeView::EndTimedWork()
{
    StopWheelPanning();
    // Timers 5, 6 and 8 are left alone, so a window rebuild scheduled by HandleThemeChanged
    // survives a loss of focus.
    for (UINT_PTR id : {1, 2, 3, 4, 7})
        KillTimer(id);
    FTree->FSearchBuffer.clear();
    FTree->FLastSearchNode = nullptr;
}

void TNodeTreeView::HandleKillFocus()
{
    TBaseNodeTree &t = *FTree;
    // A hint of the tree goes with the focus.
    if (t.FStates.Contains(tsHint))
        CancelHint();
    EndTimedWork();
    t.ChangeStates({}, {tsEditPending, tsNodeHeightTracking, tsNodeHeightTrackPending, tsIncrementalSearching,
                        tsLeftButtonDown, tsMiddleButtonDown, tsOLEDragPending, tsRightButtonDown, tsScrolling,
                        tsScrollPending, tsVCLDragPending});
    // A ghosted tree without a selection changes only the focused row's look.
    if (t.FSelectionCount == 0 && t.FOptions->PaintOptions().Contains(toGhostedIfUnfocused)) {
        if (t.FFocusedNode && t.FStore.IsLive(t.FFocusedNode))
            InvalidateNode(t.FFocusedNode);
    } else {
        TreeInvalidate();
    }
}

void TNodeTreeView::HandleCancelMode()
{
    TBaseNodeTree &t = *FTree;
    // Unlike EndTimedWork, this stops timer 8 as well.
    for (UINT_PTR id : {1, 2, 3, 4, 7, 8})
        KillTimer(id);
    t.FSearchBuffer.clear();
    t.FLastSearchNode = nullptr;
    t.ChangeStates({}, {tsClearPending, tsDrawSelPending, tsDrawSelecting, tsEditPending, tsIncrementalSearching,
                        tsOLEDragPending, tsVCLDragPending});
}

void TNodeTreeView::HandleThemeChanged()
{
    // No desktop theme draws the tree here (the classic look is the
    // reference), so the tree never uses themes and never changes its own
    // window theme: every theme change recreates the window once, later.
    FTree->ChangeStates({}, {tsUseThemes});
    // On expiry, Dispatch hands timer 8 to TreeTimer, which stops it and calls RecreateWindow.
    SetTimer(8, 500);
}

void TNodeTreeView::RecreateWindow()
{
    // The widget stays; what a new window would build again is rebuilt: the
    // button and line pictures, the scroll bars, the whole picture. The
    // nodes are the model's and stay as they are.
    BuildButtonBitmaps(true, true);
    FWidget->Relayout(HeaderHeight());
    UpdateScrollBars(true);
    TreeInvalidate();
}

void TNodeTreeView::Paint()
{
    FWidget->viewport()->update();
    if (QWidget *header = HeaderWidget())
        header->update();
}

void TNodeTreeView::Resize()
{
    TCustomControl::Resize();
}

void TNodeTreeView::DoEnter()
{
    TCustomControl::DoEnter();
    if (FTree->FFocusedNode)
        InvalidateNode(FTree->FFocusedNode);
    TreeInvalidate();
}

void TNodeTreeView::DoExit()
{
    // The rows are repainted by WM_KILLFOCUS.
    TCustomControl::DoExit();
    StopWheelPanning();
    // A click-to-edit waiting for its timer is dropped with the focus.
    if (FTree->FStates.Contains(tsEditPending)) {
        // The timer and the state belong together: EndEditForStructureChange also clears both.
        KillTimer(2);
        FTree->ChangeStates({}, {tsEditPending});
    }
}

void TNodeTreeView::KeyDown(WORD &key, TShiftState shift)
{
    // A key ends wheel panning and does nothing else, as a click does.
    if (FTree->FStates.Contains(tsWheelPanning) || FTree->FStates.Contains(tsWheelScrolling)) {
        StopWheelPanning();
        key = 0;
        return;
    }
    // Escape ends a column drag or a splitter drag first.
    if (key == VK_ESCAPE && !FHeader->States().Empty()) {
        // The header may decline the key; Escape then goes on to the normal handling below.
        TMessage m{WM_KEYDOWN, VK_ESCAPE, 0, 0};
        if (FHeader->ProcessHeaderMessage(m)) {
            key = 0;
            return;
        }
    }
    TCustomControl::KeyDown(key, shift);
    // The base class takes the key by reference and may set it to zero, which marks it as used up;
    // the tree then leaves it alone. KeyUp follows the same rule.
    if (key != 0)
        HandleKeyDown(key, shift);
}

void TNodeTreeView::KeyUp(WORD &key, TShiftState shift)
{
    TCustomControl::KeyUp(key, shift);
    if (key != 0)
        HandleKeyUpCheck(key);
}

QImage TNodeTreeView::RenderClient()
{
    const TRect client = ClientRect();
    // At least one pixel each way, so an empty client area still gives a valid bitmap.
    TBitmap bitmap(std::max(client.Width(), 1), std::max(client.Height(), 1));
    TCanvas &canvas = *bitmap.Canvas();
    canvas.SetFont(*Font());
    // The same shift as in WM_PAINT, applied to the whole client area: a client of 180 by 80 with
    // FEffectiveOffsetX at 50 and FOffsetY at -300 gives the window from (50, 300) to (230, 380).
    // FUpdateRect and FPaintCount are not touched.
    const TRect window(FEffectiveOffsetX, -FTree->FOffsetY, client.Width() + FEffectiveOffsetX,
                       client.Height() - FTree->FOffsetY);
    PaintTree(canvas, window, TPoint(0, 0),
              {poBackground, poColumnColor, poDrawFocusRect, poDrawSelection, poDrawDropMark, poGridLines});
    return bitmap.Image().convertToFormat(QImage::Format_RGB32);
}

TColor TNodeTreeView::TreeFontColor() const
{
    return Font()->Color();
}
