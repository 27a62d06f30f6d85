/*
 * Finds or builds the shared face for a font and measures text with it. For() searches the
 * thread's cache and constructs a face on a miss; the constructor copies the font's metrics and
 * fills the advance table. Width() then adds table entries while every character has one, and
 * otherwise hands the whole text to Qt.
 */
#include "font_face.h"

#include <QFontMetricsF>
#include <cmath>
#include <vector>

namespace {

// A handful of faces covers a program's windows; the oldest goes first.
constexpr std::size_t FaceCacheSize = 32;

bool InTable(char16_t u)
{
    return (u >= 32 && u < 127) || (u >= 160 && u < 256 && u != 0xAD);
}

} // namespace

std::shared_ptr<const TFontFace> TFontFace::For(const TFont &font)
{
    // Newest faces are searched first, but a hit does not move a face, so eviction follows age,
    // not use. A face dropped from the cache lives on while a caller holds its pointer.
    thread_local std::vector<std::shared_ptr<const TFontFace>> cache;
    for (auto it = cache.rbegin(); it != cache.rend(); ++it)
        if ((*it)->Describes(font))
            return *it;
    if (cache.size() >= FaceCacheSize)
        cache.erase(cache.begin());
    cache.push_back(std::make_shared<const TFontFace>(font));
    return cache.back();
}

TFontFace::TFontFace(const TFont &font)
    : FFont(font.ToQFont()), FMetrics(FFont), FName(font.Name()), FFontHeight(font.Height()),
      FStyleBits(font.Style().Bits()), FCharset(font.Charset()), FPitch(font.Pitch()), FOrientation(font.Orientation())
{
    FHeight = FMetrics.height();
    FAscent = FMetrics.ascent();
    FLeading = FMetrics.leading();
    FAverageCharWidth = FMetrics.averageCharWidth();
    FLineWidth = FMetrics.lineWidth();
    FUnderlinePos = FMetrics.underlinePos();
    const QFontMetricsF exact(FFont);
    for (int u = 0; u < 256; ++u) {
        FAdvance[std::size_t(u)] = -1;
        if (!InTable(char16_t(u)))
            continue;
        const QChar ch{char16_t(u)};
        const qreal a = exact.horizontalAdvance(ch) * 64;
        const qreal whole = std::round(a);
        // Only advances that are whole 64ths go in the table; a fractional one would make the
        // integer sum drift from the exact one, so it stays -1.
        if (std::abs(a - whole) >= 1e-6 || whole < 0 || whole >= 1e6)
            continue;
        FAdvance[std::size_t(u)] = static_cast<std::int32_t>(whole);
    }
}

bool TFontFace::Describes(const TFont &font) const
{
    return font.Height() == FFontHeight && font.Style().Bits() == FStyleBits && font.Charset() == FCharset
           && font.Pitch() == FPitch && font.Orientation() == FOrientation && font.Name() == FName;
}

bool TFontFace::FromTable(QStringView text) const
{
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u >= 256 || FAdvance[u] < 0)
            return false;
    }
    return true;
}

int TFontFace::Width(const QString &text) const
{
    return Width(text, 0, text.size());
}

int TFontFace::Width(QChar ch) const
{
    const char16_t u = ch.unicode();
    if (u < 256 && FAdvance[u] >= 0)
        return Round64(FAdvance[u]);
    return FMetrics.horizontalAdvance(ch);
}

int TFontFace::Width(const QString &text, qsizetype from, qsizetype length) const
{
    if (length < 0 || from + length > text.size())
        length = text.size() - from;
    if (length <= 0)
        return 0;
    const QChar *p = text.constData() + from;
    std::int64_t sum = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t u = p[i].unicode();
        if (u >= 256 || FAdvance[u] < 0)
            return FMetrics.horizontalAdvance(from == 0 && length == text.size() ? text : text.mid(from, length));
        // Rounding waits for the sum: two advances of 480 (7.5 pixels) give 960 and so 15 pixels,
        // while rounding each first would give 16.
        sum += FAdvance[u];
    }
    return Round64(sum);
}

