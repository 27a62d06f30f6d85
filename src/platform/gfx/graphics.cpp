/*
 * Holds the value rules of font, pen and brush and turns a font description into a QFont. A setter
 * compares first, stores, then calls Changed(), so a listener reads the finished state and a
 * repeated value stays silent. Assign stores all fields before its single notification, and
 * copying or assigning leaves each object's own OnChange out of it. ToQFont caches nothing: it
 * works from the current fields at each call and takes the family from MapFontName, whose table is
 * built once on first use.
 */
#include "graphics.h"

#include "platform/rtl/int_math.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <cmath>

namespace {

const QString DefaultSans = QStringLiteral("DejaVu Sans");
const QString DefaultMono = QStringLiteral("DejaVu Sans Mono");
const QString DefaultSerif = QStringLiteral("DejaVu Serif");

// Font names the windows ask for, and the installed family drawn instead.
const QHash<QString, QString> &FontTable()
{
    // Keys have to be lower case without outer spaces, because MapFontName normalises the
    // requested name that way before the lookup; a key such as "Tahoma" would not be found.
    static const QHash<QString, QString> table = {
        {QStringLiteral("ms sans serif"), DefaultSans},
        {QStringLiteral("microsoft sans serif"), DefaultSans},
        {QStringLiteral("ms shell dlg"), DefaultSans},
        {QStringLiteral("ms shell dlg 2"), DefaultSans},
        {QStringLiteral("tahoma"), DefaultSans},
        {QStringLiteral("verdana"), DefaultSans},
        {QStringLiteral("segoe ui"), DefaultSans},
        {QStringLiteral("arial"), DefaultSans},
        {QStringLiteral("helvetica"), DefaultSans},
        {QStringLiteral("small fonts"), DefaultSans},
        {QStringLiteral("courier new"), DefaultMono},
        {QStringLiteral("courier"), DefaultMono},
        {QStringLiteral("consolas"), DefaultMono},
        {QStringLiteral("lucida console"), DefaultMono},
        {QStringLiteral("fixedsys"), DefaultMono},
        {QStringLiteral("terminal"), DefaultMono},
        {QStringLiteral("times new roman"), DefaultSerif},
        {QStringLiteral("times"), DefaultSerif},
        {QStringLiteral("georgia"), DefaultSerif},
    };
    return table;
}

} // namespace

// The table wins over the installed fonts: "Arial" gives DejaVu Sans even where Arial is
// installed, and the pitch plays no part in a hit.
QString MapFontName(const QString &name, TFontPitch pitch)
{
    const auto it = FontTable().constFind(name.trimmed().toLower());
    if (it != FontTable().constEnd())
        return it.value();
    // The family check uses the name as given, not the trimmed lower-case key. An empty name skips
    // it and falls to the default for the pitch.
    if (!name.isEmpty() && QFontDatabase::hasFamily(name))
        return name;
    return pitch == fpFixed ? DefaultMono : DefaultSans;
}

// ---------------------------------------------------------------- TFont

TFont::TFont()
    : FName(QStringLiteral("Tahoma")), FHeight(-11), FColor(clWindowText), FCharset(DEFAULT_CHARSET), FPitch(fpDefault),
      FOrientation(0)
{
}

// The base is default-constructed instead of copied, so the new font starts without a listener;
// copying the base would make changes to the copy call the original's listener.
TFont::TFont(const TFont &other)
    : TGraphicsObject(), FName(other.FName), FHeight(other.FHeight), FStyle(other.FStyle), FColor(other.FColor),
      FCharset(other.FCharset), FPitch(other.FPitch), FOrientation(other.FOrientation)
{
}

// Going through Assign keeps this font's own OnChange, which a member-wise assignment would
// replace with the source's.
TFont &TFont::operator=(const TFont &other)
{
    Assign(other);
    return *this;
}

// Unlike the setters this does not compare values first: assigning an equal font still notifies,
// while assigning a font to itself does nothing.
void TFont::Assign(const TFont &source)
{
    if (this == &source)
        return;
    FName = source.FName;
    FHeight = source.FHeight;
    FStyle = source.FStyle;
    FColor = source.FColor;
    FCharset = source.FCharset;
    FPitch = source.FPitch;
    FOrientation = source.FOrientation;
    Changed();
}

// Compares the seven values; OnChange does not count, so fonts with different listeners can be
// equal.
bool TFont::operator==(const TFont &o) const
{
    return FName == o.FName && FHeight == o.FHeight && FStyle == o.FStyle && FColor == o.FColor && FCharset == o.FCharset
           && FPitch == o.FPitch && FOrientation == o.FOrientation;
}

void TFont::SetName(const QString &name)
{
    if (name.isEmpty() || name == FName)
        return;
    FName = name;
    Changed();
}

void TFont::SetNameAsIs(const QString &name)
{
    if (name == FName)
        return;
    FName = name;
    Changed();
}

namespace {

// Sizes come from settings files too: the most negative height (or size)
// turns into the largest positive one instead of overflowing.
int NegatedSize(int v) { return v == INT32_MIN ? INT32_MAX : -v; }

} // namespace

// The sign flips between the two units: height -11 gives -11 * 72 / 96 = -8.25, so size 8, while a
// cell height of 16 reads as size -12.
int TFont::Size() const
{
    return NegatedSize(MulDiv(FHeight, 72, PixelsPerInch));
}

// 8 points become 10.67 pixels, stored as height -11. Negative points therefore store a positive
// height, which ToQFont takes as a cell height. Whether anyone is notified is decided in
// SetHeight, on the rounded pixels.
void TFont::SetSize(int points)
{
    SetHeight(NegatedSize(MulDiv(points, PixelsPerInch, 72)));
}

void TFont::SetHeight(int pixels)
{
    if (pixels == FHeight)
        return;
    FHeight = pixels;
    Changed();
}

void TFont::SetStyle(TFontStyles style)
{
    if (style == FStyle)
        return;
    FStyle = style;
    Changed();
}

void TFont::SetColor(TColor color)
{
    if (color == FColor)
        return;
    FColor = color;
    Changed();
}

void TFont::SetCharset(int charset)
{
    if (charset == FCharset)
        return;
    FCharset = charset;
    Changed();
}

void TFont::SetPitch(TFontPitch pitch)
{
    if (pitch == FPitch)
        return;
    FPitch = pitch;
    Changed();
}

void TFont::SetOrientation(int tenthsOfDegree)
{
    if (tenthsOfDegree == FOrientation)
        return;
    FOrientation = tenthsOfDegree;
    Changed();
}

// Colour, charset and orientation are not part of the result, so code that draws with it has to
// take the colour and the angle from the TFont.
QFont TFont::ToQFont() const
{
    QFont f(MapFontName(FName, FPitch));
    // The hint guides Qt's choice of a substitute when the mapped family itself is not available.
    if (FPitch == fpFixed)
        f.setStyleHint(QFont::Monospace);
    f.setBold(FStyle.Contains(fsBold));
    f.setItalic(FStyle.Contains(fsItalic));
    f.setUnderline(FStyle.Contains(fsUnderline));
    f.setStrikeOut(FStyle.Contains(fsStrikeOut));
    // Classic text is drawn without smoothing; it also keeps text on a bitmap
    // free of blended fringes that would spoil a transparent colour. It is
    // neither kerned nor shaped either: a text is as wide as its characters'
    // advances, which keeps measuring cheap (see TFontFace).
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferNoShaping));
    f.setKerning(false);

    int pixels = 0;
    if (FHeight < 0) {
        pixels = -FHeight;
    } else if (FHeight > 0) {
        // A positive height is the whole cell (ascent + descent): scale down to the em size.
        QFont probe = f;
        // Measures ascent plus descent at an em of 100 pixels, with the same family and styles, to
        // get the ratio of cell to em. If the cell measures 125, a height of 20 gives 20 * 100 /
        // 125 = 16 pixels.
        probe.setPixelSize(100);
        const QFontMetricsF fm(probe);
        const qreal cell = fm.ascent() + fm.descent();
        pixels = cell > 0 ? static_cast<int>(std::lround(FHeight * 100.0 / cell)) : FHeight;
    } else {
        pixels = 11; // height 0: the default size
    }
    // Qt accepts only pixel sizes above zero, and scaling a tiny cell height can round to 0.
    f.setPixelSize(std::max(1, pixels));
    return f;
}

// ---------------------------------------------------------------- TPen

TPen::TPen(const TPen &other)
    : TGraphicsObject(), FColor(other.FColor), FWidth(other.FWidth), FStyle(other.FStyle), FMode(other.FMode)
{
}

TPen &TPen::operator=(const TPen &other)
{
    Assign(other);
    return *this;
}

// The width needs no clamping here, since the source's own width is 1 or came through SetWidth.
void TPen::Assign(const TPen &source)
{
    if (this == &source)
        return;
    FColor = source.FColor;
    FWidth = source.FWidth;
    FStyle = source.FStyle;
    FMode = source.FMode;
    Changed();
}

void TPen::SetColor(TColor color)
{
    if (color == FColor)
        return;
    FColor = color;
    Changed();
}

void TPen::SetWidth(int width)
{
    // Clamped before the comparison, so asking for 0 on a pen of width 1 changes nothing and
    // notifies nobody.
    width = std::max(1, width);
    if (width == FWidth)
        return;
    FWidth = width;
    Changed();
}

void TPen::SetStyle(TPenStyle style)
{
    if (style == FStyle)
        return;
    FStyle = style;
    Changed();
}

void TPen::SetMode(TPenMode mode)
{
    if (mode == FMode)
        return;
    FMode = mode;
    Changed();
}

// ---------------------------------------------------------------- TBrush

TBrush::TBrush(const TBrush &other) : TGraphicsObject(), FColor(other.FColor), FStyle(other.FStyle) {}

TBrush &TBrush::operator=(const TBrush &other)
{
    Assign(other);
    return *this;
}

void TBrush::Assign(const TBrush &source)
{
    if (this == &source)
        return;
    FColor = source.FColor;
    FStyle = source.FStyle;
    Changed();
}

void TBrush::SetColor(TColor color)
{
    // "No colour" means no fill; a real colour on a clear brush means fill again.
    TBrushStyle style = FStyle;
    // A hatched brush keeps its hatch when it gets a real colour, but not across clNone: bsCross
    // turns to bsClear, and the next real colour makes it bsSolid.
    if (color == clNone)
        style = bsClear;
    else if (style == bsClear)
        style = bsSolid;
    // Both have to match to stay silent: a clear white brush that is given white keeps its colour
    // but becomes solid, and listeners must hear of that.
    if (color == FColor && style == FStyle)
        return;
    FColor = color;
    FStyle = style;
    Changed();
}

// The colour stays as it was, so a brush set to bsClear and back to bsSolid fills with its earlier
// colour.
void TBrush::SetStyle(TBrushStyle style)
{
    if (style == FStyle)
        return;
    FStyle = style;
    Changed();
}
