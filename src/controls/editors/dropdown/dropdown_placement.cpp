// Pop-up placement and label positions of the drop-down edits.

#include "controls/editors/dropdown/dropdown_placement.h"

#include <algorithm>

namespace {

// The pop-up at Top, Height cut to the work area's rows.
TRect CutToRows(TRect r, const TRect &work)
{
    r.Top = std::max(r.Top, work.Top);
    r.Bottom = std::min(r.Bottom, work.Bottom);
    // A pop-up wholly outside the rows gets height 0 instead of a negative one, which the height
    // tests in PlaceDropDown read as no room.
    if (r.Bottom < r.Top)
        r.Bottom = r.Top;
    return r;
}

} // namespace

TDropDownPlacement PlaceDropDown(TDropPosition Position, TPoint EditOrigin, int EditHeight, int Width, int Height,
                                 int ScreenHeight, const TRect &WorkArea)
{
    const int downTop = EditOrigin.Y + EditHeight - 1;
    const int upTop = EditOrigin.Y - Height;
    // Example for dpAuto: an edit at Y = 760 and a pop-up 300 high give 1060, below a screen
    // height of 1080, so it opens downwards.
    bool down = Position == dpDown || (Position == dpAuto && EditOrigin.Y + Height < ScreenHeight);
    int left = EditOrigin.X;
    // An edit that itself starts past the right edge is not moved; the cut further down then
    // leaves a negative width, and Fits becomes false.
    if (WorkArea.Left >= 0 && left + Width > WorkArea.Right && left < WorkArea.Right)
        left = WorkArea.Right - Width;

    TDropDownPlacement p;
    auto onSide = [&](bool below) {
        const int top = below ? downTop : upTop;
        return CutToRows(TRect(left, top, left + Width, top + Height), WorkArea);
    };
    TRect r = onSide(down);
    // The smaller of the two heights counts, so a pop-up that wants just 30 rows is content with
    // 30.
    if (r.Height() < std::min(Height, kDropDownMinHeight)) {
        const TRect other = onSide(!down);
        if (other.Height() > r.Height())
            r = other;
    }
    if (WorkArea.Left >= 0) {
        // Example: 2000 wide on a work area from 0 to 1920 was first moved to -80; it is shifted
        // back to 0 and then cut at 1920.
        if (r.Left < WorkArea.Left)
            OffsetRect(r, WorkArea.Left - r.Left, 0);
        r.Right = std::min(r.Right, WorkArea.Right);
    }
    p.Bounds = r;
    p.Fits = r.Height() >= std::min(Height, kDropDownMinHeight) && r.Width() >= std::min(Width, kDropDownMinWidth);
    return p;
}

TPoint DropLabelOrigin(TDropLabelPosition Position, const TRect &Edit, int TextWidth, int LabelWidth,
                       int LabelHeight, int Margin)
{
    const int L = Edit.Left, T = Edit.Top, W = Edit.Width(), H = Edit.Height();
    const int w = LabelWidth, h = LabelHeight, m = Margin;
    const int centred = T + (H - h) / 2;
    using P = TDropLabelPosition;
    switch (Position) {
    // These three end the caption Margin before the edit, using the measured text. The
    // lpLeft...Left places ignore the text width and put the label's left edge Margin before the
    // edit.
    case P::lpLeftTop: return TPoint(L - TextWidth - m, T);
    case P::lpLeftCenter: return TPoint(L - TextWidth - m, centred);
    case P::lpLeftBottom: return TPoint(L - TextWidth - m, T + H - h);
    case P::lpTopLeft: return TPoint(L, T - h - m);
    case P::lpBottomLeft: return TPoint(L, T + H + m);
    case P::lpLeftTopLeft: return TPoint(L - m, T);
    case P::lpLeftCenterLeft: return TPoint(L - m, centred);
    case P::lpLeftBottomLeft: return TPoint(L - m, T + H - h);
    case P::lpTopCenter: return TPoint(L + (W - w) / 2, T - h - m);
    case P::lpBottomCenter: return TPoint(L + (W - w) / 2, T + H + m);
    case P::lpRightTop: return TPoint(L + W + m, T);
    case P::lpRightCenter: return TPoint(L + W + m, centred);
    case P::lpRighBottom: return TPoint(L + W + m, T + H - h);
    case P::lpTopRight: return TPoint(L + W - w, T - h - m);
    case P::lpBottomRight: return TPoint(L + W - w, T + H + m);
    }
    return TPoint(L, T);
}

bool DropDownMayOpen(int64_t NowMs, int64_t DeactivatedAtMs)
{
    return DeactivatedAtMs == 0 || NowMs - DeactivatedAtMs > 250;
}
