#pragma once

// Where a drop-down pop-up opens and where an edit's caption label goes:
// pure functions of the screen and the edit's geometry, so that every rule
// can be checked without a window.

#include "platform/gfx/types.h"

#include <cstdint>

enum class TDropPosition { dpAuto, dpDown, dpUp };
using enum TDropPosition;

// The fifteen places of a drop-down edit's label (the thirteenth keeps its
// historic spelling).
enum class TDropLabelPosition {
    lpLeftTop, lpLeftCenter, lpLeftBottom, lpTopLeft, lpBottomLeft, lpLeftTopLeft, lpLeftCenterLeft,
    lpLeftBottomLeft, lpTopCenter, lpBottomCenter, lpRightTop, lpRightCenter, lpRighBottom, lpTopRight,
    lpBottomRight
};

struct TDropDownPlacement
{
    // False when the pop-up cannot get its minimum size on either side of
    // the edit inside the work area: it is then not opened at all.
    bool Fits = true;
    TRect Bounds;
};

// The smallest pop-up the form accepts.
inline constexpr int kDropDownMinWidth = 80;
inline constexpr int kDropDownMinHeight = 50;

// EditOrigin: the edit's top-left corner on the screen; Width x Height: the
// pop-up's wanted size; ScreenHeight: the primary screen's height (dpAuto
// opens below when the pop-up ends above it, else above); WorkArea: the
// usable area of the monitor nearest the edit.
//
// dpDown opens one pixel over the edit's bottom edge, dpUp ends at the
// edit's top. A pop-up reaching past the right edge of a work area that
// starts at 0 or more is moved left to end there. The pop-up then never
// leaves the work area: it keeps its top and is cut to the work area
// (vertically and, on a work area starting at 0 or more, horizontally);
// when that leaves less than the minimum height it opens on the other side
// of the edit if there is more room there, and when neither side holds the
// minimum size it does not open.
TDropDownPlacement PlaceDropDown(TDropPosition Position, TPoint EditOrigin, int EditHeight, int Width, int Height,
                                 int ScreenHeight, const TRect &WorkArea);

// The label's top-left corner for an edit at (Left, Top, Width, Height), a
// label of LabelWidth x LabelHeight whose caption measures TextWidth, and
// the gap Margin.
TPoint DropLabelOrigin(TDropLabelPosition Position, const TRect &Edit, int TextWidth, int LabelWidth,
                       int LabelHeight, int Margin);

// The drop-down button opens the pop-up only when more than 250 ms passed
// since the pop-up last lost the activation (0: never), so that the click
// that closed an open pop-up does not open it again at once.
bool DropDownMayOpen(int64_t NowMs, int64_t DeactivatedAtMs);
