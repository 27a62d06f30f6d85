#pragma once

// Small windows the grid shows over itself: the arrows marking where a
// moved column or row will drop, and the input-transparent window that
// carries the current cell's glow.

#include "platform/ui/extctrls.h"

#include <QImage>

#include <array>

class TGridAlphaMask;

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
//
// Its picture is a layer of per-pixel alpha with an overall opacity. An X
// server without a compositing manager shows no translucent windows, so
// the window composes the layer itself over a picture of what lies under
// it (the backdrop) and shows the result as an opaque window.
class TGridFocusWindow : public TCustomControl
{
public:
    explicit TGridFocusWindow(TComponent *AOwner);
    bool Layered() const { return FLayered; }
    // Pre-multiplied ARGB pixels and the opacity they are shown at.
    void SetLayer(const QImage &Pixels, quint8 Opacity);
    const QImage &Layer() const { return FLayer; }
    quint8 LayerOpacity() const { return FOpacity; }
    // What lies under the window, as large as the window.
    void SetBackdrop(const QImage &Under);
    // The backdrop with the layer over it: what the window shows.
    QImage Composed() const;

protected:
    void Paint() override;

private:
    bool FLayered = false;
    QImage FLayer;
    QImage FBackdrop;
    quint8 FOpacity = 255;
};

// Gives Window the per-pixel alpha of Mask with Mask's opacity as constant
// alpha, and the mask's size; a mask without height changes nothing.
void ApplyAlphaMask(TGridFocusWindow &Window, const TGridAlphaMask &Mask);
