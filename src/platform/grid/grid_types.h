#pragma once

// Types shared by the base grid, the draw and string grids and the inplace
// editor: the option and draw-state sets, cell coordinates and rectangles,
// the per-axis drawing information, the grid's events and the scroll codes
// that reach its scroll handlers.

#include "platform/gfx/types.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/messages.h"

#include <QString>
#include <functional>
#include <initializer_list>

class TObject;

// A small set over an enumeration, written like the classic sets:
// Options.Contains(goEditing), Options + goEditing, TGridOptions{goVertLine, goHorzLine}.
template <class E>
class TGridSet
{
public:
    constexpr TGridSet() = default;
    constexpr TGridSet(std::initializer_list<E> items)
    {
        for (E e : items)
            FBits |= Bit(e);
    }
    constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr TGridSet &operator<<(E e) { FBits |= Bit(e); return *this; }
    constexpr TGridSet &operator>>(E e) { FBits &= ~Bit(e); return *this; }
    constexpr TGridSet operator+(E e) const { TGridSet r = *this; return r << e; }
    constexpr TGridSet operator-(E e) const { TGridSet r = *this; return r >> e; }
    constexpr TGridSet operator+(TGridSet o) const { TGridSet r; r.FBits = FBits | o.FBits; return r; }
    constexpr TGridSet operator-(TGridSet o) const { TGridSet r; r.FBits = FBits & ~o.FBits; return r; }
    constexpr TGridSet operator*(TGridSet o) const { TGridSet r; r.FBits = FBits & o.FBits; return r; }
    constexpr unsigned Bits() const { return FBits; }
    friend constexpr bool operator==(TGridSet, TGridSet) = default;

private:
    static constexpr unsigned Bit(E e) { return 1u << static_cast<int>(e); }
    unsigned FBits = 0;
};

enum class TGridOption {
    goFixedVertLine,
    goFixedHorzLine,
    goVertLine,
    goHorzLine,
    goRangeSelect,
    goDrawFocusSelected,
    goRowSizing,
    goColSizing,
    goRowMoving,
    goColMoving,
    goEditing,
    goTabs,
    goRowSelect,
    goAlwaysShowEditor,
    goThumbTracking,
};
using enum TGridOption;
using TGridOptions = TGridSet<TGridOption>;

enum class TGridDrawStateFlag { gdSelected, gdFocused, gdFixed, gdRowSelected, gdHotTrack, gdPressed };
using enum TGridDrawStateFlag;
using TGridDrawState = TGridSet<TGridDrawStateFlag>;

// What a mouse drag over the grid is doing.
enum class TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };
using enum TGridState;

// A cell address: X is the column, Y the row.
struct TGridCoord
{
    int X = 0;
    int Y = 0;
    friend constexpr bool operator==(const TGridCoord &, const TGridCoord &) = default;
};

// A block of cells; all four edges are cell indexes and inclusive.
struct TGridRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr TGridCoord TopLeft() const { return TGridCoord{Left, Top}; }
    constexpr TGridCoord BottomRight() const { return TGridCoord{Right, Bottom}; }
    constexpr bool Contains(int col, int row) const
    {
        return col >= Left && col <= Right && row >= Top && row <= Bottom;
    }
    friend constexpr bool operator==(const TGridRect &, const TGridRect &) = default;
};

constexpr TGridRect GridRect(int left, int top, int right, int bottom) { return TGridRect{left, top, right, bottom}; }
// The block spanned by two corners in any order.
constexpr TGridRect GridRect(TGridCoord a, TGridCoord b)
{
    return TGridRect{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}
constexpr bool PointInGridRect(int col, int row, const TGridRect &r) { return r.Contains(col, row); }

// Where one axis (columns or rows) lies on the screen. Pixel positions count
// from the client origin; a cell is followed by a grid line of
// EffectiveLineWidth pixels.
struct TGridAxisDrawInfo
{
    int EffectiveLineWidth = 0;
    int FixedBoundary = 0;       // first pixel after the fixed cells and their lines
    int GridBoundary = 0;        // first pixel after the last cell shown (clipped to GridExtent)
    int GridExtent = 0;          // client width or height
    int LastFullVisibleCell = 0; // last scrolling cell shown whole
    int LastVisibleCell = 0;     // last scrolling cell shown at all (maybe cut off)
    int FullVisBoundary = 0;     // first pixel after LastFullVisibleCell and its line
    int FixedCellCount = 0;
    int FirstGridCell = 0;       // LeftCol or TopRow
    int GridCellCount = 0;       // ColCount or RowCount
};

struct TGridDrawInfo
{
    TGridAxisDrawInfo Horz;
    TGridAxisDrawInfo Vert;
};

// Raised for a bad index or a fixed count that does not fit the grid.
class EInvalidGridOperation : public Exception
{
public:
    using Exception::Exception;
    static EInvalidGridOperation IndexOutOfRange()
    {
        return EInvalidGridOperation(QStringLiteral("Grid index out of range"));
    }
};

// ---- scroll bars ---------------------------------------------------------------------
// Which bar a WM_HSCROLL / WM_VSCROLL or a scroll call is about.
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
// The request code, in the low word of the message's WParam; the high word
// holds the thumb position (on the 0..127 scale) for the two thumb codes.
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINELEFT = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_LINERIGHT = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGELEFT = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_PAGERIGHT = 3;
inline constexpr int SB_THUMBPOSITION = 4;
inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_TOP = 6;
inline constexpr int SB_LEFT = 6;
inline constexpr int SB_BOTTOM = 7;
inline constexpr int SB_RIGHT = 7;
inline constexpr int SB_ENDSCROLL = 8;

// The thumb of a bar that has something to scroll moves over 0..127.
inline constexpr int GRID_SCROLL_RANGE = 127;

// The state of one scroll bar in the classic terms: with a page above 0 the
// highest position is Max - Page + 1.
struct TGridScrollInfo
{
    int Min = 0;
    int Max = 0;
    int Page = 0;
    int Pos = 0;
    friend constexpr bool operator==(const TGridScrollInfo &, const TGridScrollInfo &) = default;
};

// ---- events --------------------------------------------------------------------------
using TDrawCellEvent =
    std::function<void(TObject *Sender, int ACol, int ARow, const TRect &Rect, TGridDrawState State)>;
using TSelectCellEvent = std::function<void(TObject *Sender, int ACol, int ARow, bool &CanSelect)>;
using TGetEditEvent = std::function<void(TObject *Sender, int ACol, int ARow, QString &Value)>;
using TSetEditEvent = std::function<void(TObject *Sender, int ACol, int ARow, const QString &Value)>;
using TMovedEvent = std::function<void(TObject *Sender, int FromIndex, int ToIndex)>;
using TMouseWheelUpDownEvent = std::function<void(TObject *Sender, TShiftState Shift, TPoint MousePos, bool &Handled)>;
