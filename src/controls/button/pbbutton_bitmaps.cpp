// The button's own bitmaps, drawn in code: the glyph strips of the predefined
// kinds (normal image, then its disabled twin) and the popup arrow. Magenta is
// the background, so the bottom-left pixel makes it transparent.

#include "controls/button/pbbuttons.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <cstring>
#include <functional>

namespace {

// Must stay a colour that no symbol uses, or parts of the symbol would vanish along with the
// background.
const QColor kBackground(255, 0, 255);

using TSymbol = std::function<void(QPainter &, const QColor &main, const QColor &accent)>;

QPen Thick(const QColor &c, int w = 2)
{
    QPen pen(c);
    pen.setWidth(w);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void Check(QPainter &p, const QColor &c, const QColor &)
{
    p.setPen(Thick(c));
    p.drawPolyline(QPolygon({QPoint(4, 9), QPoint(7, 12), QPoint(13, 5)}));
}

void Cross(QPainter &p, const QColor &c, const QColor &)
{
    p.setPen(Thick(c));
    p.drawLine(5, 5, 12, 12);
    p.drawLine(12, 5, 5, 12);
}

void Question(QPainter &p, const QColor &c, const QColor &)
{
    p.setPen(Thick(c));
    p.drawPolyline(QPolygon({QPoint(6, 5), QPoint(8, 3), QPoint(11, 4), QPoint(11, 7), QPoint(9, 9), QPoint(9, 11)}));
    p.fillRect(8, 13, 2, 2, c);
}

void NoSign(QPainter &p, const QColor &c, const QColor &)
{
    p.setPen(Thick(c));
    p.drawEllipse(3, 3, 11, 11);
    p.drawLine(5, 12, 12, 5);
}

// The one symbol that uses the accent colour, for the door leaf inside the frame.
void Door(QPainter &p, const QColor &c, const QColor &accent)
{
    p.setPen(Thick(c, 1));
    p.drawRect(4, 2, 9, 13);
    p.fillRect(6, 4, 5, 10, accent);
    p.fillRect(9, 9, 1, 1, c);
}

void Stop(QPainter &p, const QColor &c, const QColor &)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygon({QPoint(6, 2), QPoint(11, 2), QPoint(15, 6), QPoint(15, 11), QPoint(11, 15),
                            QPoint(6, 15), QPoint(2, 11), QPoint(2, 6)}));
    // The bar is white whatever colour is passed in, so it also shows in the grey disabled image.
    p.fillRect(5, 8, 8, 2, Qt::white);
}

void Retry(QPainter &p, const QColor &c, const QColor &)
{
    p.setPen(Thick(c));
    // QPainter counts arcs in sixteenths of a degree, counter-clockwise from three o'clock: this
    // one starts at the top and runs 270 degrees to the right-hand side, leaving the upper right
    // quarter open. The arrowhead below sits at its start.
    p.drawArc(4, 4, 10, 10, 90 * 16, 270 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygon({QPoint(8, 1), QPoint(12, 4), QPoint(8, 7)}));
}

void Ignore(QPainter &p, const QColor &c, const QColor &)
{
    p.setPen(Thick(c));
    p.drawLine(3, 9, 14, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygon({QPoint(11, 5), QPoint(15, 9), QPoint(11, 13)}));
}

void DoubleCheck(QPainter &p, const QColor &c, const QColor &)
{
    p.setPen(Thick(c));
    p.drawPolyline(QPolygon({QPoint(2, 9), QPoint(5, 12), QPoint(10, 5)}));
    p.drawPolyline(QPolygon({QPoint(7, 11), QPoint(9, 13), QPoint(15, 5)}));
}

// Two 18-pixel images side by side: the symbol in its colours, then embossed
// in grey and white for the disabled look.
QImage Strip(int height, const TSymbol &symbol, const QColor &main, const QColor &accent)
{
    // The width is fixed at two cells of 18, so symbols have to stay within x 0 to 17; height may
    // be larger, which only adds background rows at the bottom.
    QImage image(36, height, QImage::Format_ARGB32);
    image.fill(kBackground);
    QPainter p(&image);
    // Smoothed edges would mix with the magenta, and the mixed pixels would no longer match the
    // transparent colour.
    p.setRenderHint(QPainter::Antialiasing, false);
    symbol(p, main, accent);
    // 18 moves to the second cell, and the extra 1 right and down places the white highlight. The
    // grey copy then goes to (18, 0) on top: the point (4, 9) of a symbol lands white at (23, 10)
    // and grey at (22, 9). In the reverse order white would cover the grey.
    p.translate(19, 1);
    symbol(p, Qt::white, Qt::white);
    p.translate(-1, -1);
    symbol(p, QColor(128, 128, 128), QColor(192, 192, 192));
    return image;
}

QImage Arrow()
{
    QImage image(5, 3, QImage::Format_ARGB32);
    image.fill(kBackground);
    // Each row loses a pixel at both ends: x 0 to 4, then 1 to 3, then 2 alone. The bottom-left
    // pixel thus stays magenta, as transparency needs.
    for (int row = 0; row < 3; ++row)
        for (int x = row; x < 5 - row; ++x)
            image.setPixelColor(x, row, Qt::black);
    return image;
}

} // namespace

// Looks the name up exactly, case included, and draws the picture anew on each call. For a null or
// unknown name it returns false and leaves the bitmap untouched.
bool PbLoadButtonBitmap(const char *name, TBitmap &bitmap)
{
    struct TEntry
    {
        const char *Name;
        TSymbol Symbol;
        QColor Main;
        QColor Accent;
        int Height;
    };
    // Built once, on the first call. The names have to match the Resource entries of PbKindInfo.
    static const TEntry entries[] = {
        {"LBOK", Check, QColor(0, 128, 0), QColor(0, 128, 0), 18},
        {"LBCANCEL", Cross, QColor(192, 0, 0), QColor(192, 0, 0), 18},
        {"LBHELP", Question, QColor(0, 0, 160), QColor(0, 0, 160), 18},
        {"LBYES", Check, QColor(0, 128, 0), QColor(0, 128, 0), 18},
        {"LBNO", NoSign, QColor(192, 0, 0), QColor(192, 0, 0), 18},
        {"LBCLOSE", Door, QColor(64, 64, 64), QColor(160, 120, 64), 18},
        {"LBABORT", Stop, QColor(192, 0, 0), QColor(192, 0, 0), 18},
        {"LBRETRY", Retry, QColor(0, 96, 160), QColor(0, 96, 160), 18},
        {"LBIGNORE", Ignore, QColor(96, 96, 0), QColor(96, 96, 0), 18},
        {"LBALL", DoubleCheck, QColor(0, 128, 0), QColor(0, 128, 0), 19},
    };
    if (!name)
        return false;
    // Kept out of the table because it is a single image without a disabled twin.
    if (std::strcmp(name, "LBARROW") == 0) {
        bitmap.LoadFromImage(Arrow());
        return true;
    }
    for (const TEntry &e : entries)
        if (std::strcmp(name, e.Name) == 0) {
            bitmap.LoadFromImage(Strip(e.Height, e.Symbol, e.Main, e.Accent));
            return true;
        }
    return false;
}
