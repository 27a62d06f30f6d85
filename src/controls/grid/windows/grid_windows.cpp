/*
 * Draws and drives three small windows of the table: a scroll strip, a hint window and a header
 * drag button. The scroll strip stores no scroll position: it reads counts, sizes and the first
 * shown row or column from its parent grid, turns them into a thumb, and writes a new position
 * back through SetFirst. The hint window is measured and placed by ActivateHint, which also stores
 * the text and sizes that Paint later uses. Hint and button both hand marked-up text to the HTML
 * painter and draw other text directly.
 */
#include "controls/grid/windows/grid_windows.h"

#include "controls/grid/core/grid_text.h"
#include "controls/grid/loom_string_grid.h"
#include "controls/html/html_draw.h"

#include "platform/gfx/canvas.h"
#include "platform/rtl/floatconv.h"

#include <QGuiApplication>
#include <QScreen>

// ======================= TScrollControl

TScrollControl::TScrollControl(TComponent *AOwner) : TCustomControl(AOwner) {}

// Null without a parent or under a parent that is no table grid; the readers below then report 0
// and the mouse handlers do nothing.
TLoomStringGrid *TScrollControl::GetGrid() const { return dynamic_cast<TLoomStringGrid *>(Parent()); }

int TScrollControl::Extent() const { return FDirection == sdVertical ? Height() : Width(); }

int TScrollControl::Count() const
{
    const TLoomStringGrid *g = GetGrid();
    return g ? (FDirection == sdVertical ? g->RowCount() : g->ColCount()) : 0;
}

int TScrollControl::Fixed() const
{
    const TLoomStringGrid *g = GetGrid();
    return g ? (FDirection == sdVertical ? g->FixedRows() : g->FixedCols()) : 0;
}

int TScrollControl::VisibleCount() const
{
    const TLoomStringGrid *g = GetGrid();
    return g ? (FDirection == sdVertical ? g->VisibleRowCount() : g->VisibleColCount()) : 0;
}

int TScrollControl::First() const
{
    const TLoomStringGrid *g = GetGrid();
    return g ? (FDirection == sdVertical ? g->TopRow() : g->LeftCol()) : 0;
}

// The value goes to the grid unchecked, so callers limit it first: at least Fixed(), at most the
// start of the last full page.
void TScrollControl::SetFirst(int Value)
{
    TLoomStringGrid *g = GetGrid();
    if (!g)
        return;
    if (FDirection == sdVertical)
        g->SetTopRow(Value);
    else
        g->SetLeftCol(Value);
}

// The track begins after the fixed rows or columns, measured in their pixel sizes, so that the
// thumb runs beside the scrolling cells.
int TScrollControl::GetTrackStart() const
{
    const TLoomStringGrid *g = GetGrid();
    if (!g)
        return 0;
    int s = 0;
    for (int i = 0; i < Fixed(); ++i)
        s += FDirection == sdVertical ? g->RowHeights(i) : g->ColWidths(i);
    return s;
}

int TScrollControl::GetTrackLength() const
{
    const TLoomStringGrid *g = GetGrid();
    if (!g)
        return 0;
    int l = Extent() - GetTrackStart();
    const int n = Count();
    const int tail = FDirection == sdVertical ? g->FixedFooters() : g->FixedRightCols();
    // The lower limit of 0 keeps the indexes valid when more footers are set than there are rows.
    // The result can be zero or less when the fixed parts fill the whole control.
    for (int i = std::max(0, n - tail); i < n; ++i)
        l -= FDirection == sdVertical ? g->RowHeights(i) : g->ColWidths(i);
    return l;
}

// With 10 rows, one of them fixed, 9 visible rows need no thumb and 8 do.
bool TScrollControl::HasThumb() const { return GetGrid() && VisibleCount() < Count() - Fixed(); }

void TScrollControl::GetThumb(int &Start, int &Length) const
{
    Start = 0;
    Length = 0;
    if (!GetGrid())
        return;
    const int L = GetTrackLength();
    const int n = Count();
    const int normal = n - Fixed();
    // A grid without normal rows has nothing to scroll: the thumb fills the track.
    const double v = n > 0 ? double(VisibleCount()) / n : 1.0;
    const double p = normal > 0 ? double(First() - Fixed()) / normal : 0.0;
    // For an extent of 220, one fixed row 20 high, 101 rows, 25 visible and row 51 first, L is 200
    // and p is 0.5, so Start is 20 + 100 = 120. Length is 200 * 25 / 101, rounded to 50.
    Start = GetTrackStart() + int(RoundHalfEven(L * p));
    // The minimum of 20 pixels keeps the thumb large enough to grab in a long table. It can push
    // the thumb past the end, so the check below moves it back: a start of 210 in an extent of 220
    // becomes 200.
    Length = std::max(20, int(RoundHalfEven(L * v)));
    if (Start + Length > Extent())
        Start = Extent() - Length;
}

void TScrollControl::SetThumbColor(TColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    Invalidate();
}

void TScrollControl::Paint()
{
    TCanvas &c = *Canvas();
    if (!HasThumb())
        return;
    int start = 0, length = 0;
    GetThumb(start, length);
    // Pen and brush share the colour, so the thumb has no visible outline.
    c.Pen()->SetColor(FColor);
    c.Brush()->SetColor(FColor);
    if (FDirection == sdVertical)
        c.Rectangle(0, start, FScrollWidth, start + length);
    else
        c.Rectangle(start, 0, start + length, FScrollWidth);
}

void TScrollControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (!GetGrid())
        return;
    const int pos = FDirection == sdVertical ? Y : X;
    int start = 0, length = 0;
    GetThumb(start, length);
    if (pos < start) {
        SetFirst(std::max(Fixed(), First() - VisibleCount()));
    } else if (pos >= start + length) {
        // A press behind the thumb pages forward, but the last page stays full: with 100 rows, 20
        // visible and row 70 first, it goes to 80, not 90. The outer limit makes Fixed() win when
        // the rows do not fill a page.
        SetFirst(std::max(Fixed(), std::min(First() + VisibleCount(), Count() - VisibleCount())));
    } else {
        // A press on the thumb scrolls nothing yet; it records where the drag began, in pixels and
        // in rows.
        FDownOnScroller = true;
        FDownPos = pos;
        FDownRow = First();
    }
    Invalidate();
}

void TScrollControl::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    TLoomStringGrid *g = GetGrid();
    if (!g || !FDownOnScroller)
        return;
    const int pos = FDirection == sdVertical ? Y : X;
    const int span = Extent() - (FDirection == sdVertical ? g->RowHeights(0) : g->ColWidths(0));
    if (span <= 0)
        return; // nothing to map the movement onto
    // The distance is measured from the press, not from the last move, so rounding errors do not
    // add up. With an extent of 220, a first row 20 high and 100 rows, 10 pixels are 10 / 200 *
    // 100 = 5 rows; a drag begun at row 30 shows row 35.
    const int moved = int(RoundHalfEven(double(pos - FDownPos) / span * Count()));
    SetFirst(std::max(Fixed(), std::min(moved + FDownRow, Count() - VisibleCount())));
    Invalidate();
}

void TScrollControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    FDownOnScroller = false;
}

// ======================= THTMLHintWindow

TRect PlaceHintRect(const TRect &Rect, int TextWidth, int TextHeight, int MarginX, int MarginY, const TRect &Monitor)
{
    // Of Rect just the top left corner counts; the size comes from the text and the margins.
    TRect r(Rect.Left, Rect.Top, Rect.Left + TextWidth + MarginX, Rect.Top + TextHeight + MarginY);
    // The hint is moved, not cut, and stays 2 pixels clear of the edge. On a monitor 0..1920, a
    // hint at 1900 that is 116 wide becomes 1802..1918.
    if (r.Right > Monitor.Left + Monitor.Width()) {
        const int w = r.Width();
        r.Right = Monitor.Left + Monitor.Width() - 2;
        r.Left = r.Right - w;
    }
    if (r.Bottom > Monitor.Top + Monitor.Height()) {
        const int h = r.Height();
        r.Bottom = Monitor.Top + Monitor.Height() - 2;
        r.Top = r.Bottom - h;
    }
    return r;
}

namespace {

QString &WideHintFont()
{
    // One name serves all hint windows; while it is empty, the canvas keeps its own font.
    static QString name;
    return name;
}

// The canvas font takes the wide-hint font name while it lives, and gets its
// own name back after, so that the window's other hints keep their font.
class TWideHintFont
{
public:
    // The old name is saved before the body replaces it. The destructor puts it back on every way
    // out of the scope, an early return included.
    explicit TWideHintFont(TCanvas &C) : FCanvas(C), FName(C.Font()->Name())
    {
        if (!WideHintFont().isEmpty())
            C.Font()->SetName(WideHintFont());
    }
    ~TWideHintFont() { FCanvas.Font()->SetName(FName); }
    TWideHintFont(const TWideHintFont &) = delete;
    TWideHintFont &operator=(const TWideHintFont &) = delete;

private:
    TCanvas &FCanvas;
    QString FName;
};

} // namespace

// The name is read again at each measuring and painting, so a hint already on screen keeps the
// size measured with the earlier font.
void SetWideHintFontName(const QString &Name) { WideHintFont() = Name; }

QString WideHintFontName() { return WideHintFont(); }

THTMLHintWindow::THTMLHintWindow(TComponent *AOwner) : THintWindow(AOwner) { SetColor(clInfoBk); }

THintWindow *THTMLHintWindow::Create(TComponent *AOwner) { return new THTMLHintWindow(AOwner); }

TRect THTMLHintWindow::CalcHintRect(int MaxWidth, const QString &AHint)
{
    TCanvas &c = *Canvas();
    // A bar and a backslash mark encoded wide text. It is measured as one line, in the font Paint
    // will use, or the window would not fit it. The result of either path is the bare text size,
    // without margins.
    if (AHint.startsWith(QStringLiteral("|\\"))) {
        const QString wide = gridtext::DecodeWideText(AHint);
        const TWideHintFont font(c);
        TRect r(0, 0, MaxWidth, 0);
        c.DrawText(wide, r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        return TRect(0, 0, r.Width(), r.Height());
    }
    THTMLDrawArgs args;
    // Nothing is drawn in this pass; the line width and height come back in out.
    args.MeasureOnly = true;
    args.ImageList = FImages;
    THTMLDrawResult out;
    HTMLDrawText(c, AHint, TRect(0, 0, MaxWidth, 4096), args, out);
    return TRect(0, 0, out.MaxLineWidth, out.TotalHeight);
}

void THTMLHintWindow::ActivateHint(const TRect &Rect, const QString &AHint)
{
    FText = AHint;
    FWide = AHint.startsWith(QStringLiteral("|\\"));
    FWideCaption = FWide ? gridtext::DecodeWideText(AHint) : QString();
    const TRect m = CalcHintRect(1008, AHint);
    FTextWidth = m.Width();
    FTextHeight = m.Height();
    TRect monitor = FMonitor;
    // A monitor set beforehand wins. Otherwise it is the screen under the hint's corner, then the
    // primary screen, and with no screen at all an area so large that the hint is hardly ever
    // moved.
    if (!FMonitorSet) {
        const QScreen *s = QGuiApplication::screenAt(QPoint(Rect.Left, Rect.Top));
        if (!s)
            s = QGuiApplication::primaryScreen();
        const QRect g = s ? s->geometry() : QRect(0, 0, 1 << 20, 1 << 20);
        // The edges are built from left plus width because QRect::right() is one less than the
        // exclusive edge TRect needs.
        monitor = TRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
    }
    // Paint insets the text by 4 pixels on each side. The wide margin of 8 covers just that; the
    // 16 for HTML leaves 8 to spare, so a text 100 wide gets a rectangle of 108.
    FBounds = PlaceHintRect(Rect, FTextWidth, FTextHeight, FWide ? 8 : 16, 4, monitor);
    SetBounds(FBounds.Left, FBounds.Top, FBounds.Width(), FBounds.Height());
    Show();
    Invalidate();
}

void THTMLHintWindow::Paint()
{
    TCanvas &c = *Canvas();
    const TRect cr(0, 0, Width(), Height());
    c.Brush()->SetColor(Color());
    c.FillRect(cr);
    c.Pen()->SetWidth(1);
    c.Pen()->SetColor(cl3DLight);
    c.MoveTo(cr.Left, cr.Bottom - 2);
    c.LineTo(cr.Left, cr.Top);
    c.LineTo(cr.Right - 1, cr.Top);
    c.Pen()->SetColor(cl3DDkShadow);
    c.MoveTo(cr.Left, cr.Bottom - 1);
    c.LineTo(cr.Right - 1, cr.Bottom - 1);
    c.LineTo(cr.Right - 1, cr.Top - 1);
    // In a window sized by ActivateHint the height is the text's plus 4, so the text starts at 2.
    // The 8 pixels added to the rectangle's bottom leave slack below it.
    const int top = cr.Top + (cr.Height() - FTextHeight) / 2;
    TRect tr(cr.Left + 4, top, cr.Right - 4, top + FTextHeight + 8);
    c.SetBkMode(TRANSPARENT);
    if (FWide) {
        const TWideHintFont font(c);
        c.DrawText(FWideCaption, tr, DT_SINGLELINE | DT_NOPREFIX);
        return;
    }
    THTMLDrawArgs args;
    args.ImageList = FImages;
    args.HoverBackColor = clNone;
    args.HoverTextColor = clNone;
    THTMLDrawResult out;
    HTMLDrawText(c, FText, tr, args, out);
}

// ======================= THeaderDragButton

THeaderDragButton::THeaderDragButton(TComponent *AOwner, TLoomStringGrid *AGrid)
    : TCustomControl(AOwner), FGrid(AGrid)
{
    SetColor(clBtnFace);
}

void THeaderDragButton::SetHeaderCaption(const QString &Value)
{
    FCaption = Value;
    Invalidate();
}

void THeaderDragButton::Paint()
{
    TCanvas &c = *Canvas();
    const TRect cr(0, 0, Width(), Height());
    // Cell 0,0 in its fixed state serves as the button's background, so it has to come before the
    // caption, whose transparent mode lets it show through.
    if (FGrid)
        FGrid->PaintCellExt(&c, 0, 0, cr, TGridDrawState{gdFixed});
    c.SetBkMode(TRANSPARENT);
    // A closing tag decides: "<b>Name</b>" goes to the HTML painter, while "a < b", or a caption
    // whose one tag is "<br>", is drawn as it stands, centred and shortened with an ellipsis.
    if (!FCaption.contains(QStringLiteral("</"))) {
        c.DrawText(FCaption, cr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        return;
    }
    THTMLDrawArgs args;
    args.ImageList = FGrid ? FGrid->GridImages() : nullptr;
    THTMLDrawResult out;
    HTMLDrawText(c, FCaption, cr, args, out);
}
