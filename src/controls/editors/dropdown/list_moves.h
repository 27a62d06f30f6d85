#pragma once

// Home, End, Down and Up in the list of a drop-down that keeps its own chosen
// item (colour, image, detail, multi-column and grid drop-downs): with no item
// chosen, Down and Up choose the first; at either end they stay put. Page Down
// and Page Up, in the lists that page, move kPageStep items, at most to
// either end (where they choose the end item again), and with no item chosen
// choose the first.

enum class TListMove { First, Last, Next, Previous, NextPage, PreviousPage };

// The width of a system scroll bar beside such a list, and the items Page Up
// and Page Down move in the lists that page.
inline constexpr int kScrollBarWidth = 17;
inline constexpr int kPageStep = 10;

// The item to choose for `move` in a list of `count` items of which `index`
// is chosen (-1: none); -1 when the move chooses nothing.
inline int List_Move_Target(TListMove move, int index, int count)
{
    if (count <= 0)
        return -1;
    switch (move) {
    case TListMove::First: return 0;
    case TListMove::Last: return count - 1;
    case TListMove::Next: return index < 0 ? 0 : (index + 1 < count ? index + 1 : -1);
    case TListMove::Previous: return index < 0 ? 0 : (index > 0 ? index - 1 : -1);
    case TListMove::NextPage: return index < 0 ? 0 : (index + kPageStep < count ? index + kPageStep : count - 1);
    case TListMove::PreviousPage: return index < 0 ? 0 : (index - kPageStep > 0 ? index - kPageStep : 0);
    }
    return -1;
}
