#pragma once

// The direction a gradient runs in (drop-down buttons and bars, tab sheets).
enum class TGradientDirection { gdHorizontal, gdVertical };
using enum TGradientDirection;
