#pragma once

#include "color.h"

#include <QFont>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>

// Font, pen and brush: value objects with a change notification. A canvas
// listens to its own three objects and re-applies them before the next drawing
// call; controls listen to their font to re-layout and repaint.

// Screen resolution the font sizes are converted with (points <-> pixels).
inline constexpr int PixelsPerInch = 96;

// Charsets as the font dialogs name them; only carried along, Qt picks glyphs by text.
inline constexpr int ANSI_CHARSET = 0;
inline constexpr int DEFAULT_CHARSET = 1;
inline constexpr int SYMBOL_CHARSET = 2;
inline constexpr int OEM_CHARSET = 255;

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using enum TFontStyle;

// A set of font styles, written like the classic set: Style() << fsBold.
class TFontStyles
{
public:
    constexpr TFontStyles() = default;
    constexpr TFontStyles(std::initializer_list<TFontStyle> styles)
    {
        for (TFontStyle s : styles)
            FBits |= Bit(s);
    }

    constexpr bool Contains(TFontStyle s) const { return (FBits & Bit(s)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr TFontStyles &operator<<(TFontStyle s) { FBits |= Bit(s); return *this; }
    constexpr TFontStyles &operator>>(TFontStyle s) { FBits &= ~Bit(s); return *this; }
    constexpr TFontStyles operator+(TFontStyle s) const { TFontStyles r = *this; return r << s; }
    constexpr TFontStyles operator-(TFontStyle s) const { TFontStyles r = *this; return r >> s; }
    constexpr TFontStyles operator+(TFontStyles o) const { TFontStyles r; r.FBits = FBits | o.FBits; return r; }
    constexpr TFontStyles operator*(TFontStyles o) const { TFontStyles r; r.FBits = FBits & o.FBits; return r; }
    constexpr std::uint8_t Bits() const { return FBits; }
    friend constexpr bool operator==(TFontStyles, TFontStyles) = default;

private:
    static constexpr std::uint8_t Bit(TFontStyle s) { return static_cast<std::uint8_t>(1u << static_cast<int>(s)); }
    std::uint8_t FBits = 0;
};

enum class TFontPitch { fpDefault, fpVariable, fpFixed };
using enum TFontPitch;

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
using enum TPenStyle;

// How pen pixels combine with the pixels already there (source = pen colour).
enum class TPenMode {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
using enum TPenMode;

enum class TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
using enum TBrushStyle;

// The installed font family that stands in for a font name ("Verdana",
// "Tahoma", "MS Sans Serif", "Segoe UI", "Arial" ... -> "DejaVu Sans").
// Names are matched case-insensitively through one table; a name that is not
// in the table is used as it is when that family is installed, otherwise the
// default (the monospaced default for fixed pitch).
QString MapFontName(const QString &name, TFontPitch pitch = fpDefault);

// Base of font, pen and brush: the change notification.
class TGraphicsObject
{
public:
    virtual ~TGraphicsObject() = default;

    std::function<void()> OnChange;

protected:
    void Changed()
    {
        if (OnChange)
            OnChange();
    }
};

class TFont : public TGraphicsObject
{
public:
    TFont();
    TFont(const TFont &other);            // copies the values, not OnChange
    TFont &operator=(const TFont &other); // same as Assign
    void Assign(const TFont &source);     // copies every value; one OnChange

    QString Name() const { return FName; }
    // An empty name is ignored: the font keeps its face.
    void SetName(const QString &name);
    // The name exactly as given, an empty one too (for a font that reports
    // a stored record as it is; an empty name draws in the default face).
    void SetNameAsIs(const QString &name);

    // Size in points; Height in pixels, negative = character height without
    // internal leading (Height = -Size * 96 / 72, rounded), positive = cell height.
    int Size() const;
    void SetSize(int points);
    int Height() const { return FHeight; }
    void SetHeight(int pixels);

    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles style);

    TColor Color() const { return FColor; }
    void SetColor(TColor color);

    int Charset() const { return FCharset; }
    void SetCharset(int charset);

    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch pitch);

    // Text angle in tenths of a degree, counter-clockwise.
    int Orientation() const { return FOrientation; }
    void SetOrientation(int tenthsOfDegree);

    // The Qt font to draw with: mapped family, pixel size, styles, no antialiasing.
    QFont ToQFont() const;

    bool operator==(const TFont &other) const;

private:
    QString FName;
    int FHeight;
    TFontStyles FStyle;
    TColor FColor;
    int FCharset;
    TFontPitch FPitch;
    int FOrientation;
};

class TPen : public TGraphicsObject
{
public:
    TPen() = default;
    TPen(const TPen &other);
    TPen &operator=(const TPen &other);
    void Assign(const TPen &source);

    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    int Width() const { return FWidth; }
    void SetWidth(int width); // below 1 counts as 1
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle style);
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode mode);

private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
};

class TBrush : public TGraphicsObject
{
public:
    TBrush() = default;
    TBrush(const TBrush &other);
    TBrush &operator=(const TBrush &other);
    void Assign(const TBrush &source);

    TColor Color() const { return FColor; }
    // clNone makes the brush clear; any other colour on a clear brush makes it solid again.
    void SetColor(TColor color);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle style);

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};
