#pragma once

// TFontFace: the Qt font made from a TFont (its face, height, style, pitch,
// charset and orientation; the colour plays no part) together with the
// metrics text drawing needs and the advances of the Latin-1 characters.
//
// Making a Qt font and its metrics is dear, and a table's painter switches
// between a few fonts for every cell, so faces are made once and shared:
// For() hands out the face of a font from a small cache of the thread.
//
// Width() is the text's advance as drawn. Canvas fonts are drawn without
// kerning or shaping (see TFont::ToQFont), so a Latin-1 text is as wide as the
// sum of its characters' advances. Qt keeps advances in 1/64 pixel and rounds
// only the sum; the table keeps them the same way, so a Latin-1 text is
// measured exactly without laying it out. Other texts are measured by Qt.

#include "graphics.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

class TFontFace
{
public:
    static std::shared_ptr<const TFontFace> For(const TFont &font);

    explicit TFontFace(const TFont &font);

    const QFont &Font() const { return FFont; }
    const QFontMetrics &Metrics() const { return FMetrics; }

    int Height() const { return FHeight; }
    int Ascent() const { return FAscent; }
    int Leading() const { return FLeading; }
    int AverageCharWidth() const { return FAverageCharWidth; }
    int LineWidth() const { return FLineWidth; }
    int UnderlinePos() const { return FUnderlinePos; }
    int Width(const QString &text) const;
    int Width(QChar ch) const;
    // Width of text.mid(from, length) (length < 0: to the end).
    int Width(const QString &text, qsizetype from, qsizetype length) const;
    // True when Width() of this text comes from the table.
    bool FromTable(QStringView text) const;

    // Whether this face's own description matches the font (colour ignored).
    bool Describes(const TFont &font) const;

private:
    QFont FFont;
    QFontMetrics FMetrics;
    QString FName;
    int FFontHeight = 0;
    std::uint8_t FStyleBits = 0;
    int FCharset = 0;
    TFontPitch FPitch = fpDefault;
    int FOrientation = 0;

    int FHeight = 0;
    int FAscent = 0;
    int FLeading = 0;
    int FAverageCharWidth = 0;
    int FLineWidth = 1;
    int FUnderlinePos = 0;
    // Advance of each Latin-1 character in 1/64 pixel; -1 for characters the
    // table does not answer for (control characters, the soft hyphen).
    std::array<std::int32_t, 256> FAdvance{};
    static int Round64(std::int64_t sum) { return static_cast<int>((sum + 32) >> 6); }
};
