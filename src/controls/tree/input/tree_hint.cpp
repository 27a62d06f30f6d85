/*
 * Decides whether a position in the tree gets a hint, then measures, draws and animates the window
 * that shows it. ShowHintAt drives this: HintShow fills the view's FHintData and FLastHintRect,
 * CalcHintRect resolves text and size, and ActivateHint places the window and runs the animation.
 * CalcHintRect has to come before ActivateHint, which reuses the text it resolved. FLastHintRect
 * is shared by both sides: it marks the area the hint belongs to, gives single-line tooltips their
 * size, and must contain the pointer on activation. A timer takes the hint away when the pointer
 * leaves the tree.
 */
#include "controls/tree/input/tree_hint.h"

#include "controls/tree/draw_tree.h"
#include "controls/tree/string_tree.h"
#include "controls/tree/paint/tree_draw_utils.h"
#include "controls/tree/header/tree_header.h"
#include "controls/tree/core/tree_options.h"

#include "platform/gfx/graphics.h"
#include "platform/ui/control_widget.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

namespace {

// A cut text ends up three characters over the limit, but capping it again cuts at the same place
// and adds the same dots. CalcHintRect can therefore cap what NodeHint has already capped.
QString Capped(QString text)
{
    if (text.size() > MaxHintTextLength) {
        text.truncate(MaxHintTextLength);
        text += QStringLiteral("...");
    }
    return text;
}

// A node's tooltip lies over the node's own text and so uses the tree's font. CalcHintRect and
// DrawHint both ask here; with different fonts the text would not fit the measured window.
QFont HintFontOf(const TTreeHintData &d)
{
    if (d.Node && d.Tree && d.Tree->Tree().HintMode() == TTreeHintMode::hmTooltip)
        return d.Tree->Font()->ToQFont();
    return QToolTip::font();
}

// A point outside all screens falls back to the primary one. With no screen at all the area is
// 1048576 pixels square, so that clamping has practically no effect.
TRect DesktopAt(TPoint p)
{
    QScreen *screen = QGuiApplication::screenAt(QPoint(p.X, p.Y));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? TRect(screen->availableGeometry()) : TRect(0, 0, 1 << 20, 1 << 20);
}

} // namespace

// Adding 127 before the division rounds to the nearest value: step 0 gives 0, and step 128 gives
// 32895 / 255 = 129.
int HintFadeAlpha(int step)
{
    // step x 256 / 255, rounded: step 255 gives 256, an exact copy.
    return (step * 256 + 127) / 255;
}

// Cuts the size first, so that the rectangle fits and moving one edge in cannot push the opposite
// one out. On a desktop from 0 to 1000, a hint from 950 to 1050 moves to 900 to 1000.
TRect ClampHintToDesktop(TRect r, const TRect &desktop)
{
    const int w = std::min(r.Width(), desktop.Width());
    const int h = std::min(r.Height(), desktop.Height());
    r.Right = r.Left + w;
    r.Bottom = r.Top + h;
    if (r.Bottom > desktop.Bottom)
        OffsetRect(r, 0, desktop.Bottom - r.Bottom);
    if (r.Right > desktop.Right)
        OffsetRect(r, desktop.Right - r.Right, 0);
    if (r.Top < desktop.Top)
        OffsetRect(r, 0, desktop.Top - r.Top);
    if (r.Left < desktop.Left)
        OffsetRect(r, desktop.Left - r.Left, 0);
    return r;
}

// ---- the tree's side

QString TNodeTreeView::NodeHint(PTreeNode node, TColumnIndex column, TTreeTooltipLineBreakStyle &style)
{
    // The view's own hint is the preset, which stands unless a string tree's handler replaces it.
    QString text = GetShortHint(Hint());
    if (auto *s = dynamic_cast<TCustomNodeStringTree *>(FTree.get()); s && s->OnGetHint) {
        TBaseNodeTree::TEventGuard guard(FTree.get());
        s->OnGetHint(s, node, column, style, text);
    }
    return Capped(text);
}

// Unlike in NodeHint, the handler starts from an empty text, so leaving it alone means no tooltip.
// The cell's text is used only when there is no handler.
QString TNodeTreeView::NodeTooltip(PTreeNode node, TColumnIndex column, TTreeTooltipLineBreakStyle &style)
{
    auto *s = dynamic_cast<TCustomNodeStringTree *>(FTree.get());
    if (!s)
        return Capped(GetShortHint(Hint()));
    QString text;
    if (s->OnGetHint) {
        TBaseNodeTree::TEventGuard guard(FTree.get());
        s->OnGetHint(s, node, column, style, text);
    } else {
        text = s->GetText(node, column);
    }
    return Capped(text);
}

TTreeHintKind TNodeTreeView::DefaultHintKind() const
{
    return dynamic_cast<const TCustomNodeDrawTree *>(FTree.get()) ? vhkOwnerDraw : vhkText;
}

// Resolves hatSystemDefault from the desktop settings at each call, so callers never have to deal
// with that value.
THintAnimationType TNodeTreeView::EffectiveHintAnimation() const
{
    const THintAnimationType type = FTree->HintAnimation();
    if (type != THintAnimationType::hatSystemDefault)
        return type;
    if (!QApplication::isEffectEnabled(Qt::UI_AnimateTooltip))
        return THintAnimationType::hatNone;
    return QApplication::isEffectEnabled(Qt::UI_FadeTooltip) ? THintAnimationType::hatFade
                                                              : THintAnimationType::hatSlide;
}

bool TNodeTreeView::HintAllowed() const
{
    const TBaseNodeTree &t = *FTree;
    // While a widget has grabbed the mouse, the pointer's position says nothing about what the
    // user is looking at.
    if (!ShowHint() || QWidget::mouseGrabber() != nullptr)
        return false;
    if (t.FStates.Contains(tsScrolling) || Dragging() || IsMouseSelecting())
        return false;
    // Any header state, whatever it is, holds back hints for the whole tree.
    if (FHeader && !FHeader->States().Empty())
        return false;
    const QWidget *w = ClientWidget();
    return QGuiApplication::applicationState() == Qt::ApplicationActive || (w && w->window()->isActiveWindow()) ||
           Focused();
}

// Answers 0 to allow a hint and 1 to refuse it. With answer 0, a null info.HintData means that
// there is no record for the hint window.
int TNodeTreeView::HintShow(TPoint pos, TTreeHintInfo &info)
{
    TBaseNodeTree &t = *FTree;
    int answer = 1;
    // Still inside the area of the last hint: info is left untouched, so the caller finds no new
    // data in it.
    if (!FLastHintRect.IsEmpty() && FLastHintRect.Contains(pos))
        return 0;
    THitInfo hit;
    GetHitTestInfoAt(pos.X, pos.Y, true, hit);
    bool allowed = HintAllowed();
    if (allowed && IsEditing() && hit.HitNode == t.FocusedNode())
        allowed = false;
    bool showData = false;
    TTreeHintData &data = *FHintData;
    // info.HintData will point at this one record of the view, so what a caller holds is valid
    // only until the next call.
    data = TTreeHintData{};
    info.CursorPos = pos;
    info.HintPos = ClientToScreen(pos);
    if (allowed) {
        answer = 0;
        // Only a filler that keeps the string from being empty; CalcHintRect resolves the real
        // text from the data record.
        info.HintStr = QStringLiteral(" ");
        const TTreeHintMode mode = t.HintMode();
        if (UseColumns() && FHeader->Options().Contains(hoShowHint) && FHeader->InHeader(pos)) {
            // A column's hint over its header cell, below the header; none
            // while the left button is down.
            int left = 0;
            int right = 0;
            const TColumnIndex column = FHeader->Columns()->ColumnAndBoundsAt(pos, true, left, right);
            hit.HitNode = nullptr;
            hit.HitColumn = column;
            // The header lies above the client area at negative y: one 20 pixels high spans -20 to
            // 0.
            info.CursorRect = TRect(left, -FHeader->Height(), right, 0);
            info.HintPos.Y = std::max(info.HintPos.Y, ClientToScreen(TPoint(0, 0)).Y);
            if (column <= NoColumn || (QGuiApplication::mouseButtons() & Qt::LeftButton)) {
                answer = 1;
            } else {
                data.DefaultHint = Capped(FHeader->Columns()->Items(column)->Hint());
                showData = !data.DefaultHint.isEmpty();
                if (!showData)
                    answer = 1;
            }
        } else if (mode != TTreeHintMode::hmDefault && hit.HitNode && hit.HitColumn >= NoColumn) {
            PTreeNode node = hit.HitNode;
            const TColumnIndex column = hit.HitColumn;
            TTreeHintKind kind = vhkText;
            DoGetHintKind(node, column, kind);
            data.HintRect = TRect();
            if (kind == vhkOwnerDraw) {
                DoGetHintSize(node, column, data.HintRect);
                showData = !data.HintRect.IsEmpty();
            } else {
                // Whether there is any text is not known yet. CalcHintRect finds out and returns
                // an empty rectangle if there is none, and ShowHintAt then cancels.
                showData = true;
            }
            if (showData) {
                int left = 0;
                int right = ClientWidth();
                if (column > NoColumn && UseColumns()) {
                    FHeader->Columns()->GetColumnBounds(column, left, right);
                    // Empty cells to the right lend the text their room.
                    if (t.FOptions->AutoOptions().Contains(toAutoSpanColumns)) {
                        // Moves only the right edge and stops at the first cell with content. With
                        // the column at 100 to 180 and an empty neighbour at 180 to 260, right
                        // becomes 260.
                        for (TColumnIndex next = FHeader->Columns()->GetNextVisibleColumn(column);
                             next > NoColumn && DoGetCellIsEmpty(node, next);
                             next = FHeader->Columns()->GetNextVisibleColumn(next)) {
                            int nextLeft = 0;
                            FHeader->Columns()->GetColumnBounds(next, nextLeft, right);
                        }
                    }
                    // Takes the horizontal scrolling out, to compare with client positions: bounds
                    // of 300 to 400 at an offset of 50 become 250 to 350.
                    left -= EffectiveOffsetX();
                    right -= EffectiveOffsetX();
                }
                // Tooltip mode shows a single-line text only where part of it is cut off, and only
                // while the pointer is on the visible part.
                if (mode == TTreeHintMode::hmTooltip) {
                    TRect r;
                    bool show = false;
                    if (!node->States.Contains(vsMultiline)) {
                        r = GetDisplayRect(node, column, true, true, true);
                        // The room the cell keeps free right of and below
                        // its content counts as cut off too.
                        const TPoint content = CellContentMargin(node, column, ccmtBottomRightOnly);
                        const int margin = FTree->TextMargin() + content.X;
                        // Example for the right edge: a text ending at 95 with a margin of 4 gives
                        // 99, which is more than 97 in a column ending at 98, so the tooltip
                        // shows. A text ending at 90 gives 94 and gets none.
                        show = r.Contains(pos) && pos.X >= left && pos.X < right &&
                               (r.Right + margin > std::min(right - 1, ClientWidth()) || r.Left < std::max(left, 0) ||
                                r.Bottom + content.Y > ClientHeight() || r.Top < 0);
                    } else {
                        // Being cut off is not tested here for multi-line nodes; CalcHintRect
                        // drops the tooltip later if the text fits its cell.
                        show = hit.HitPositions.Contains(hiOnItemLabel);
                        r = GetDisplayRect(node, column, false);
                    }
                    if (show) {
                        data.DefaultHint.clear();
                        info.HintPos = ClientToScreen(TPoint(r.Left, r.Top));
                        // Becomes FLastHintRect below, from which CalcHintRect takes the size of a
                        // single-line tooltip.
                        info.CursorRect = r;
                    } else {
                        answer = 1;
                    }
                } else {
                    // The hint belongs to the full width of the cell, not just its text, so moving
                    // along the cell does not ask for it again.
                    TRect r = GetDisplayRect(node, column, false);
                    r.Left = left;
                    r.Right = right;
                    info.CursorRect = r;
                    // Keeps the hint off the row: with the row's bottom at screen y 120 it starts
                    // at 122, or at the pointer if that is lower.
                    info.HintPos.Y = std::max(info.HintPos.Y, ClientToScreen(TPoint(0, r.Bottom)).Y + 2);
                }
            }
        } else if (mode == TTreeHintMode::hmHintAndDefault) {
            data.DefaultHint = Capped(GetShortHint(Hint()));
            showData = !data.DefaultHint.isEmpty();
            if (!showData)
                answer = 1;
            // Away from the nodes the view's own hint counts for the whole client area.
            info.CursorRect = ClientRect();
        } else if (mode == TTreeHintMode::hmHint || mode == TTreeHintMode::hmTooltip) {
            answer = 1;
        } else {
            // In the remaining mode the hint is only a string in info. HintData stays null, so
            // ShowHintAt opens no window for it.
            info.HintStr = Capped(GetShortHint(Hint()));
            if (info.HintStr.isEmpty())
                answer = 1;
        }
    }
    // Clearing the rectangle makes the next mouse position go through the full examination.
    if (!showData || answer == 1) {
        FLastHintRect = TRect();
        info.HintData = nullptr;
    } else {
        data.Tree = this;
        data.Column = hit.HitColumn;
        data.Node = hit.HitNode;
        FLastHintRect = info.CursorRect;
        info.HintData = &data;
    }
    if (answer == 1)
        t.ChangeStates({}, {tsHint});
    else
        t.ChangeStates({tsHint}, {});
    return answer;
}

// Returns whether the hint window is visible, which includes the case that the hint for this area
// is already up.
bool TNodeTreeView::ShowHintAt(TPoint pos)
{
    TTreeHintInfo info;
    if (!FLastHintRect.IsEmpty() && FLastHintRect.Contains(pos) && FHintWindow && FHintWindow->isVisible())
        return true;
    // With the old rectangle in place HintShow could take its early exit and return 0 without
    // data, which would count as no hint.
    FLastHintRect = TRect();
    if (HintShow(pos, info) != 0 || !info.HintData) {
        CancelHint();
        return false;
    }
    if (!FHintWindow)
        FHintWindow = std::make_unique<TNodeTreeHintWindow>();
    const TRect desktop = DesktopAt(info.HintPos);
    // Comes back empty when there is no text or when a multi-line tooltip would show nothing new.
    TRect r = FHintWindow->CalcHintRect(desktop.Width(), info.HintData);
    if (r.IsEmpty()) {
        CancelHint();
        return false;
    }
    // Only the size of the measured rectangle counts. With HintPos at (200, 100) it is moved there
    // from any origin, and the step below puts a tooltip at (199, 99).
    OffsetRect(r, info.HintPos.X - r.Left, info.HintPos.Y - r.Top);
    // The single-line tooltip lies exactly over the text (its frame one
    // pixel outside).
    if (FTree->HintMode() == TTreeHintMode::hmTooltip && info.HintData->Node)
        OffsetRect(r, -1, -1);
    FHintWindow->ActivateHint(r, info.HintData);
    // ActivateHint may have hidden the window again, as when the pointer has left the area
    // meanwhile.
    if (FHintWindow->isVisible())
        WatchHintPointer();
    return FHintWindow->isVisible();
}

// Being inside the client rectangle is not enough; the topmost widget at that point has to belong
// to the tree or its hint as well.
bool TNodeTreeView::PointerOverTree() const
{
    QWidget *client = ClientWidget();
    if (!client || !client->isVisible())
        return false;
    const QPoint global = QCursor::pos();
    if (!client->rect().contains(client->mapFromGlobal(global)))
        return false;
    // The window the pointer is in: the tree's own, or its hint lying over
    // the tree; any other window standing over the tree hides it from the
    // pointer.
    QWidget *at = QApplication::widgetAt(global);
    if (!at)
        return false;
    return at == client || client->isAncestorOf(at) || (FHintWindow && at->window() == FHintWindow.get());
}

void TNodeTreeView::WatchHintPointer()
{
    QWidget *client = ClientWidget();
    if (!client)
        return;
    if (!FHintWatch) {
        // Made once and then only started and stopped. The client widget owns it and is also the
        // context of the connection, so the lambda is not called after that widget is gone.
        FHintWatch = new QTimer(client);
        FHintWatch->setInterval(100);
        QObject::connect(FHintWatch, &QTimer::timeout, client, [this] {
            if (!FHintWindow || !FHintWindow->isVisible())
                FHintWatch->stop();
            else if (!PointerOverTree())
                CancelHint();
        });
    }
    FHintWatch->start();
}

// Can be called with no hint showing. Hiding a visible window also empties its data record through
// hideEvent.
void TNodeTreeView::CancelHint()
{
    if (FHintWatch)
        FHintWatch->stop();
    FLastHintRect = TRect();
    if (FHintWindow)
        FHintWindow->hide();
    if (FTree->FStates.Contains(tsHint))
        FTree->ChangeStates({}, {tsHint});
}

// ---- the window

TNodeTreeHintWindow::TNodeTreeHintWindow()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput)
{
    // The tooltip lies right under the mouse: it must not take the mouse
    // from the tree (which would end the hint at once).
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Showing the hint must not take the keyboard focus from the tree.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // paintEvent covers the window with a finished picture, so Qt need not clear the background
    // first, which could flicker during the animation.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TNodeTreeHintWindow::~TNodeTreeHintWindow() = default;

// Keeps a copy of the data and resolves text and line breaks into it for ActivateHint and
// DrawHint. An empty result means that no hint is to be shown.
TRect TNodeTreeHintWindow::CalcHintRect(int maxWidth, const TTreeHintData *data)
{
    if (!data || !data->Tree)
        return {};
    FHintData = *data;
    TNodeTreeView &tree = *FHintData.Tree;
    PTreeNode node = FHintData.Node;
    // An owner-drawn hint already has the size its handler gave and needs no text.
    if (node && !FHintData.HintRect.IsEmpty())
        return FHintData.HintRect;
    const bool tooltip = node && tree.Tree().HintMode() == TTreeHintMode::hmTooltip;
    const QFontMetrics fm(HintFontOf(FHintData));
    FTextHeight = fm.height();
    FHintData.LineBreakStyle = hlbDefault;
    // A text set by HintShow, from a column or the view, goes before anything asked for the node.
    if (!FHintData.DefaultHint.isEmpty())
        FHintData.HintText = FHintData.DefaultHint;
    else if (node)
        FHintData.HintText = tooltip ? tree.NodeTooltip(node, FHintData.Column, FHintData.LineBreakStyle)
                                     : tree.NodeHint(node, FHintData.Column, FHintData.LineBreakStyle);
    FHintData.HintText = Capped(FHintData.HintText);
    if (FHintData.HintText.isEmpty())
        return {};
    if (!tooltip) {
        const QRect m = fm.boundingRect(QRect(0, 0, std::max(1, maxWidth), FTextHeight),
                                        Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, FHintData.HintText);
        // Adds room around the text: 120 x 16 with a text margin of 4 and a font height of 16
        // gives 140 x 22.
        return TRect(0, 0, m.width() + tree.Tree().TextMargin() + FTextHeight, m.height() + 6);
    }
    // The handler may have chosen a style; otherwise the node's own multi-line state decides.
    if (FHintData.LineBreakStyle == hlbDefault)
        FHintData.LineBreakStyle = node->States.Contains(vsMultiline) ? hlbForceMultiLine : hlbForceSingleLine;
    TRect r;
    if (FHintData.LineBreakStyle == hlbForceMultiLine) {
        r = tree.GetDisplayRect(node, FHintData.Column, false);
        // Wraps at the width of the cell, so that the lines break much as they do in the tree.
        const QRect m = fm.boundingRect(QRect(r.Left, r.Top, std::max(1, r.Width()), FTextHeight),
                                        Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, FHintData.HintText);
        const TRect visible = r;
        r.Right = r.Left + m.width() + tree.Tree().TextMargin();
        r.Bottom = r.Top + m.height();
        r.Right += 1;
        r.Bottom += 1;
        const TRect client = tree.ClientRect();
        // With columns, a text that fits its cell and lies within the client area needs no
        // tooltip. Small overhangs are tolerated: a text 102 wide still fits a cell 100 wide.
        if (tree.UseColumns() && visible.Height() + 2 >= m.height() && visible.Width() + 2 >= m.width() &&
            r.Left >= client.Left && r.Top >= client.Top && r.Right <= client.Right + 3 &&
            r.Bottom <= client.Bottom + 3)
            return {};
    } else {
        // Relies on the HintShow call just made, which stored the text's rectangle there.
        r = tree.LastHintRect();
        if (tree.Tree().TreeOptions().PaintOptions().Contains(toShowHorzGridLines))
            r.Bottom -= 1;
    }
    // One pixel on each side for the frame: 80 x 16 becomes 82 x 18, and the origin goes to (-1,
    // -1).
    InflateRect(r, 1, 1);
    OffsetRect(r, -1 - r.Left, -1 - r.Top);
    return r;
}

void TNodeTreeHintWindow::ActivateHint(TRect r, const TTreeHintData *data)
{
    TNodeTreeView *tree = data ? data->Tree : nullptr;
    // The pointer may have moved on since the hint was measured; a hint for a place it has left is
    // not shown.
    if (r.IsEmpty() || !tree || !tree->LastHintRect().Contains(tree->CursorClientPos())) {
        hide();
        return;
    }
    // The text and line breaks were resolved when the hint was measured;
    // the caller's record does not carry them.
    const TTreeHintData measured = FHintData;
    FHintData = *data;
    // The measured text is taken over only if it belongs to the same tree, node, column and preset
    // text; otherwise another cell's text could appear.
    if (FHintData.HintText.isEmpty() && measured.Tree == data->Tree && measured.Node == data->Node &&
        measured.Column == data->Column && measured.DefaultHint == data->DefaultHint) {
        FHintData.HintText = measured.HintText;
        FHintData.LineBreakStyle = measured.LineBreakStyle;
    }
    r = ClampHintToDesktop(r, DesktopAt(TPoint(r.Left, r.Top)));
    // Has to come before DrawHint, which centres a single-line tooltip by the window's height.
    setGeometry(r.ToQRect());
    const QSize size(r.Width(), r.Height());
    FDrawBuffer = QImage(size, QImage::Format_ARGB32);
    FTarget = QImage(size, QImage::Format_ARGB32);
    // A plain surface in the window colour, from which fade and slide start. It is filled again
    // only when the size changes.
    if (FBackground.size() != size) {
        FBackground = QImage(size, QImage::Format_ARGB32);
        FBackground.fill(QApplication::palette().color(QPalette::Window));
    }
    DrawHint();
    show();
    raise();
    const THintAnimationType animation = tree->EffectiveHintAnimation();
    if (animation == THintAnimationType::hatNone) {
        AnimationStep(0, 0);
        update();
        return;
    }
    // A fade runs over the range HintFadeAlpha expects, a slide takes one step for each pixel row.
    const int steps = animation == THintAnimationType::hatFade ? 255 : height();
    // A fade gets twice the set time: 200 becomes 400.
    const uint32_t duration = uint32_t(tree->Tree().AnimationDuration()) * (animation == THintAnimationType::hatFade ? 2 : 1);
    // The window may be destroyed while the animation runs. The guarded pointer then turns null,
    // and both the callback and the last step check it before touching a member.
    QPointer<TNodeTreeHintWindow> self(this);
    tree->RunAnimation(steps, duration, [self](int step, int stepSize, void *) {
        if (!self || !self->isVisible())
            return false;
        self->AnimationStep(step, stepSize);
        return true;
    }, nullptr);
    if (self)
        AnimationStep(0, 0);
}

// Paints the complete hint into FDrawBuffer once; the animation steps only combine this picture
// with the background.
void TNodeTreeHintWindow::DrawHint()
{
    FDrawBuffer.fill(QApplication::palette().color(QPalette::ToolTipBase));
    TNodeTreeView *tree = FHintData.Tree;
    TTreeHintKind kind = vhkText;
    if (FHintData.Node && tree)
        tree->DoGetHintKind(FHintData.Node, FHintData.Column, kind);
    if (kind == vhkOwnerDraw && tree) {
        TBitmap bitmap;
        bitmap.SetSize(FDrawBuffer.width(), FDrawBuffer.height());
        tree->DoDrawHint(bitmap.Canvas(), FHintData.Node, TRect(0, 0, FDrawBuffer.width(), FDrawBuffer.height()),
                         FHintData.Column);
        // Replaces the whole buffer, so an owner-drawn hint gets neither the fill above nor the
        // frame below.
        FDrawBuffer = bitmap.ToImage().convertToFormat(QImage::Format_ARGB32);
        return;
    }
    QPainter p(&FDrawBuffer);
    p.setPen(Qt::black);
    p.drawRect(0, 0, FDrawBuffer.width() - 1, FDrawBuffer.height() - 1);
    const QFont font = HintFontOf(FHintData);
    p.setFont(font);
    p.setPen(QApplication::palette().color(QPalette::ToolTipText));
    const bool tooltip = FHintData.Node && tree && tree->Tree().HintMode() == TTreeHintMode::hmTooltip;
    int top = 2;
    // Centres a single line: in a window 18 high with a font height of 14, top is 2.
    if (tooltip)
        top = FHintData.LineBreakStyle == hlbForceMultiLine ? 1 : (height() - QFontMetrics(font).height()) / 2;
    // Of all text hints only the single-line tooltip is drawn without word wrap.
    int flags = Qt::AlignLeft | Qt::AlignTop;
    if (tooltip && FHintData.LineBreakStyle == hlbForceMultiLine)
        flags |= Qt::TextWordWrap;
    else if (!tooltip)
        flags |= Qt::TextWordWrap;
    p.drawText(QRect(1 + 3, 1 + top, FDrawBuffer.width() - 2 - 3, FDrawBuffer.height() - 2 - top), flags,
               FHintData.HintText);
}

// A stepSize below 1 marks a call outside the running animation, as ActivateHint makes it with (0,
// 0) to put up the finished picture.
void TNodeTreeHintWindow::AnimationStep(int step, int stepSize)
{
    TNodeTreeView *tree = FHintData.Tree;
    const THintAnimationType animation = tree ? tree->EffectiveHintAnimation() : THintAnimationType::hatNone;
    if (stepSize < 1) {
        if (animation != THintAnimationType::hatFade || step == 0)
            FShown = FDrawBuffer;
    } else if (animation == THintAnimationType::hatFade) {
        // Starts from a fresh background at each step; blending onto the previous result would add
        // the steps up and darken or brighten too fast.
        FTarget = FBackground.copy();
        tree_draw::BlendBitmaps(&FDrawBuffer, &FTarget, FDrawBuffer.rect(), {}, tree_draw::bmConstantAlpha,
                                HintFadeAlpha(step), 0);
        FShown = FTarget;
    } else if (animation == THintAnimationType::hatSlide) {
        FShown = FBackground.copy();
        QPainter p(&FShown);
        // Shows the lowest rows of the picture at the top of the window, so the hint seems to
        // slide down: at height 20 and step 5, rows 15 to 19 appear at 0 to 4.
        const int rows = std::clamp(step, 0, FDrawBuffer.height());
        p.drawImage(QPoint(0, 0), FDrawBuffer, QRect(0, FDrawBuffer.height() - rows, FDrawBuffer.width(), rows));
    }
    // Paints at once instead of waiting for the event loop, so that each step becomes visible.
    repaint();
}

void TNodeTreeHintWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(QPoint(0, 0), FShown.isNull() ? FDrawBuffer : FShown);
}

// A hidden window keeps no pointers to the tree or to a node, which may be deleted before the next
// hint.
void TNodeTreeHintWindow::hideEvent(QHideEvent *)
{
    FHintData = TTreeHintData{};
}

// Without a handler, any cell that has no string tree text counts as empty, so in HintShow a
// cell's room can reach across all visible columns to its right.
bool TNodeTreeView::DoGetCellIsEmpty(PTreeNode node, TColumnIndex column)
{
    // A string tree's cell with text is never empty; otherwise the
    // application may say (preset: empty).
    if (auto *strings = dynamic_cast<TCustomNodeStringTree *>(FTree.get()))
        if (!strings->GetText(node, column).isEmpty())
            return false;
    bool isEmpty = true;
    if (OnGetCellIsEmpty) {
        TBaseNodeTree::TEventGuard guard(FTree.get());
        OnGetCellIsEmpty(this, node, column, isEmpty);
    }
    return isEmpty;
}
