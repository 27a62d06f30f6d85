/*
 * Works on an ARGB copy of the picture and gives each pixel a new alpha from the colour key, the
 * distance to the centre or the plain transparency, dropping the alpha it had.
 */
#include "controls/tree/exchange/drag_picture.h"

#include <algorithm>
#include <cmath>

namespace drag_picture {

uint8_t FadeAlpha(int x, int y, int width, int height)
{
    // At least 1, so an empty picture doesn't divide by zero.
    const double d = std::max(std::max(width, height), 1);
    const double dx = (x - width / 2) / d;
    const double dy = (y - height / 2) / d;
    return uint8_t(std::lround(255.0 * std::exp(-8.0 * std::sqrt(dx * dx + dy * dy))));
}

QImage Make(const QImage &picture, uint8_t transparency, bool fade, std::optional<uint32_t> colorKey)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            int alpha = transparency;
            // The key is compared without its alpha byte. In the fade, adding 127 rounds to
            // nearest: 150 x 180 = 27000, and 27127 / 255 gives 106.
            if (colorKey && (p & 0xFFFFFF) == (*colorKey & 0xFFFFFF))
                alpha = 0;
            else if (fade)
                alpha = (FadeAlpha(x, y, w, h) * transparency + 127) / 255;
            line[x] = qRgba(qRed(p), qGreen(p), qBlue(p), alpha);
        }
    }
    return image;
}

} // namespace drag_picture
