#pragma once

// Small windows the grid shows over itself: the arrows marking where a
// moved column or row will drop, and the input-transparent window that
// carries the current cell's glow.

#include "platform/ui/extctrls.h"

#include <array>

enum class TArrowDirection { arrUp, arrDown, arrLeft, arrRight };
using enum TArrowDirection;

// A lime arrow-shaped popup; clicks outside the arrow's outline reach the
// window below.
class TArrowWindow : public TPanel
{
public:
    TArrowWindow(TWinControl *AOwner, TArrowDirection Direction);
    TArrowDirection Dir() const { return FDir; }
    // The outline, in window pixels.
    const std::array<TPoint, 7> &Arrow() const { return FArrow; }
    static std::array<TPoint, 7> ArrowOutline(TArrowDirection Direction);

protected:
    void Paint() override;

private:
    TArrowDirection FDir;
    std::array<TPoint, 7> FArrow;
};

// A disabled, top-most tool window of size 0 x 0 until placed; it never
// takes input or the focus.
class TGridFocusWindow : public TCustomControl
{
public:
    explicit TGridFocusWindow(TComponent *AOwner);
};
