#pragma once

// The picture that follows the mouse while nodes are dragged: the dragged
// rows, opaque in the middle and fading towards the border, so the place
// under it shows through. The platform's drag service moves and blends it.

#include <QImage>
#include <cstdint>
#include <optional>

namespace drag_picture {

// The fade alpha of a pixel of a W x H picture: 255 x exp(-8 x r), r the
// distance from the centre (W div 2, H div 2) in units of max(W, H),
// rounded (255 in the centre, 5 at the middle of the left edge of a square).
uint8_t FadeAlpha(int x, int y, int width, int height);

// The picture with its alpha: a pixel of the key colour is fully
// transparent; with `fade` the fade alpha times `transparency` / 255,
// otherwise `transparency` alone.
QImage Make(const QImage &picture, uint8_t transparency, bool fade, std::optional<uint32_t> colorKey = std::nullopt);

} // namespace drag_picture
