// The windows the grid floats over its own cells: the glowing frame around
// the cell being edited, and the arrows at the target of a column or row
// being moved.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/paint/grid_glow.h"
#include "controls/grid/paint/grid_overlay_windows.h"

#include "platform/gfx/canvas.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace {

// The glow's look: a frame 4 pixels wide with corners of 5, blurred by 3,
// in a light blue at an opacity of 230; the window reaches 4 pixels out of
// the cell on every side (9 pixels wider and higher than the cell).
constexpr int GlowPen = 4;
constexpr int GlowCorner = 5;
constexpr int GlowRadius = 3;
constexpr TColor GlowColor = TColor(0xFDD397);
constexpr quint8 GlowOpacity = 230;
constexpr int FrameOut = 4;
constexpr int FrameGrow = 9;

// The one grid in the program whose frame follows its cell.
TLoomStringGrid *gFrameGrid = nullptr;

// Any window of the program that moves or changes size moves the tracked
// grid's frame back onto its cell; a hidden top-level window of that grid
// takes the frame with it.
class TFocusFrameTracker : public QObject
{
public:
    bool eventFilter(QObject *Obj, QEvent *Ev) override
    {
        const QEvent::Type t = Ev->type();
        if (!gFrameGrid || FBusy || (t != QEvent::Move && t != QEvent::Resize && t != QEvent::Hide)
            || !Obj->isWidgetType())
            return false;
        TGridFocusWindow *frame = gFrameGrid->FocusWindow();
        QWidget *grid = gFrameGrid->Handle();
        if (!frame || !grid || Obj == frame->Handle())
            return false;
        FBusy = true;
        if (t == QEvent::Hide) {
            if (Obj == grid || Obj == grid->window())
                gFrameGrid->HideFocusWindow();
        } else {
            gFrameGrid->MoveFocusWindow();
        }
        FBusy = false;
        return false;
    }

private:
    bool FBusy = false;
};

void TrackFrames()
{
    static TFocusFrameTracker *tracker = nullptr;
    if (!tracker && qApp) {
        tracker = new TFocusFrameTracker();
        tracker->setParent(qApp);
        qApp->installEventFilter(tracker);
    }
}

// What the program shows under a screen rectangle of the grid's window:
// the rendering of the grid's top-level window there, the button face
// where the rectangle leaves that window.
QImage PictureUnder(QWidget *Grid, const QRect &Screen)
{
    QImage out(Screen.size(), QImage::Format_RGB32);
    out.fill(TColorToQColor(ColorToRGB(clBtnFace)));
    QWidget *top = Grid ? Grid->window() : nullptr;
    if (!top)
        return out;
    const QRect local(top->mapFromGlobal(Screen.topLeft()), Screen.size());
    const QRect inside = local & top->rect();
    if (inside.isEmpty())
        return out;
    QPainter p(&out);
    p.drawPixmap(inside.topLeft() - local.topLeft(), top->grab(inside));
    return out;
}

} // namespace

TLoomStringGrid *TLoomStringGrid::FocusFrameGrid() { return gFrameGrid; }

void TLoomStringGrid::ShowFocusWindow(const TRect &R)
{
    if (Designing() || Destroying())
        return;
    if (!FFocusWindow)
        FFocusWindow = new TGridFocusWindow(this);
    TGridFocusWindow &win = *FFocusWindow;
    win.Hide();
    const int W = R.Width() + FrameGrow;
    const int H = R.Height() + FrameGrow;
    win.SetBounds(win.Left(), win.Top(), W, H);

    TBitmap mask;
    MakeGlowMask(mask, W, H, GlowPen, GlowCorner, GlowRadius);
    TBitmap colour;
    colour.SetPixelFormat(pf24bit);
    colour.SetSize(W, H);
    TCanvas &c = *colour.Canvas();
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(GlowColor);
    c.Pen()->SetColor(GlowColor);
    c.Rectangle(TRect(0, 0, W, H));
    TGridAlphaMask glow;
    glow.MergeMask(mask, colour, GlowColor);
    glow.SetOpacity(GlowOpacity);
    ApplyAlphaMask(win, glow);

    // The cell itself stays uncovered: a ring of 4 pixels at the left and
    // top and 5 at the right and bottom.
    if (QWidget *w = win.Handle())
        w->setMask(QRegion(0, 0, W, H).subtracted(QRegion(FrameOut, FrameOut, R.Width(), R.Height())));

    const TPoint p = ClientRectToScreen(R).TopLeft();
    win.SetBounds(p.X - FrameOut, p.Y - FrameOut, W, H);
    win.SetBackdrop(PictureUnder(Handle(), QRect(win.Left(), win.Top(), W, H)));
    win.Show(); // a tool-tip kind of window: shown without activation
}

void TLoomStringGrid::HideFocusWindow()
{
    // Only this grid's own frame is forgotten: another grid's frame, shown
    // meanwhile, goes on following its cell.
    if (gFrameGrid == this)
        gFrameGrid = nullptr;
    if (FFocusWindow)
        FFocusWindow->Hide();
}

void TLoomStringGrid::MoveFocusWindow()
{
    if (!FFocusWindow || Destroying())
        return;
    const TRect R = CellRect(Col(), Row());
    const int W = R.Width() + FrameGrow;
    const int H = R.Height() + FrameGrow;
    if (W != FFocusWindow->Width() || H != FFocusWindow->Height()) {
        // A cell of another size needs a glow of its own size.
        ShowFocusWindow(R);
        return;
    }
    const TPoint p = ClientRectToScreen(R).TopLeft();
    FFocusWindow->SetBounds(p.X - FrameOut, p.Y - FrameOut, W, H);
    FFocusWindow->SetBackdrop(PictureUnder(Handle(), QRect(p.X - FrameOut, p.Y - FrameOut, W, H)));
}

void TLoomStringGrid::UpdateFocusFrame()
{
    if (!FocusHelper()->Enabled() || Designing() || Destroying())
        return;
    gFrameGrid = this;
    TrackFrames();
    ShowFocusWindow(CellRect(Col(), Row()));
}

// ---- the move arrows ---------------------------------------------------------------

TArrowWindow *TLoomStringGrid::ArrowWindow(int Direction) const
{
    switch (Direction) {
    case 0:
        return ArwU;
    case 1:
        return ArwD;
    case 2:
        return ArwL;
    case 3:
        return ArwR;
    default:
        return nullptr;
    }
}

TArrowWindow *TLoomStringGrid::MakeArrow(TArrowWindow *&Arrow, int Direction)
{
    if (!Arrow) {
        Arrow = new TArrowWindow(this, TArrowDirection(Direction));
        Arrow->SetColor(FArrowColor);
        // Large enough for the outline: the shape cuts the rest away.
        Arrow->SetBounds(0, 0, 11, 11);
    }
    return Arrow;
}

void TLoomStringGrid::SetArrowColor(TColor Value)
{
    FArrowColor = Value;
    for (TArrowWindow *a : {ArwU, ArwD, ArwL, ArwR})
        if (a)
            a->SetColor(Value);
}

void TLoomStringGrid::ShowMoveArrows(int ACol, int ARow)
{
    if (Designing())
        return;
    const bool cols = GridState() == gsColMoving;
    if (!cols && GridState() != gsRowMoving)
        return;
    if (!cols && FFloatingFooter->Visible() && FFloatingFooter->FooterStyle() == fsFixedLastRow
        && ARow == RowCount() - 1)
        return;
    // Column moves: up and down arrows below and above the target's
    // header; row moves: left and right arrows beside the target's first
    // cell. Either pair marks the edge the moved line will take.
    TArrowWindow *first = cols ? MakeArrow(ArwU, 0) : MakeArrow(ArwL, 2);
    TArrowWindow *second = cols ? MakeArrow(ArwD, 1) : MakeArrow(ArwR, 3);
    const bool show = cols ? ACol >= FixedCols() && ACol < ColCount() && ACol >= LeftCol()
                                 && ACol < LeftCol() + VisibleColCount() + 1 && ARow >= 0
                           : ARow >= FixedRows() && ARow < RowCount() && ARow >= TopRow()
                                 && ARow < TopRow() + VisibleRowCount() + 1 && ACol >= 0;
    if (!show) {
        first->Hide();
        second->Hide();
        return;
    }
    const TRect R = cols ? CellRect(ACol, 0) : CellRect(0, ARow);
    const TRect S = ClientRectToScreen(R);
    const TPoint tl = S.TopLeft();
    const TPoint br(S.Right, S.Bottom);
    auto place = [](TArrowWindow *a, int x, int y) {
        a->SetBounds(x, y, a->Width(), a->Height());
        a->Show();
    };
    if (cols) {
        // The edge the moved column takes, on the side it shows (right to
        // left the near edge of a column stands on its right).
        const bool nearEdge = (ACol < Movecell) != UseRightToLeftOrientation();
        const int left = nearEdge ? S.Left - 5 : S.Right - 5;
        place(first, left, br.Y);
        place(second, left, tl.Y - 8);
    } else {
        const int top = ARow < Movecell ? tl.Y - 5 : tl.Y + R.Height() - 5;
        place(first, tl.X - 10, top);
        place(second, br.X, top);
    }
}

void TLoomStringGrid::HideMoveArrows()
{
    for (TArrowWindow *a : {ArwU, ArwD, ArwL, ArwR})
        if (a)
            a->Hide();
}
