#pragma once

// The line layout engine behind HTMLDrawText. One object lives for one call:
// it walks the preprocessed text line by line, each line twice (a measuring
// pass that decides what fits, then a drawing or hit-testing pass over the
// same part), keeping the tag state (fonts, colours, anchors, lists...)
// between lines. Text positions are indexes into one string, so long texts
// are laid out in time proportional to their length.

#include "controls/html/html_draw.h"
#include "controls/html/html_tag.h"

#include "platform/gfx/canvas.h"
#include "platform/gfx/graphics.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QStaticText>
#include <QString>
#include <optional>
#include <vector>

class THTMLPicture;
struct THTMLControlTag;

namespace htmlrender {

enum class TMode { Measure, Draw };
enum class TAlign { Left, Right, Center };

// Tag state that both passes of a line start from.
struct TTagState
{
    bool InAnchor = false;
    QString AnchorHref;
    QString AnchorTitle;
    int AnchorStartX = 0;
    int AnchorStartTop = 0;
    bool AnchorStartedOnLine = false;
    bool AnchorUnderPoint = false;
    int AnchorCount = 0;
    int ListLevel = 0;
    int ImageCounter = 0;
    bool Hidden = false;
    bool Shadow = false;
    bool Superscript = false;
    bool Subscript = false;
    bool ErrorUnderline = false;
    bool ParagraphBackground = false;
    TColor ParagraphColor = clNone;
    TAlign Align = TAlign::Left;
    int Indent = 0;
    // Colours put back by closing tags.
    TColor HoverSavedBack = clNone;
    TColor HoverSavedText = clNone;
    TColor FontSavedBack = clNone;
    TColor HighlightSavedText = clNone;
    TColor HighlightSavedBack = clNone;
    TColor ParagraphSavedBack = clNone;
    // Focus rectangle of the focused anchor under construction.
    bool FocusOpen = false;
    int FocusStartX = 0;
};

// What one pass over a line produced.
struct TLineEnd
{
    qsizetype ConsumedEnd = 0; // the line's part of the text ends here
    qsizetype Next = 0;        // the next line starts here (later when text was dropped)
};

// Metrics of one font shape with the widths of short runs measured in it,
// kept between calls (cells repeat their words and fonts).
struct TFontSlot
{
    TFont Font;
    QFont QtFont;
    QFontMetrics Metrics;
    QHash<QString, int> Widths;
    QHash<QString, QStaticText> Texts;

    // Tells slots apart even when a new one takes the memory of a dropped one.
    const quint64 Serial;

    explicit TFontSlot(const TFont &font)
        : Font(font), QtFont(font.ToQFont()), Metrics(QtFont), Serial(NextSerial())
    {
    }

private:
    static quint64 NextSerial()
    {
        static quint64 serial = 0;
        return ++serial;
    }
};

class TRenderer
{
public:
    TRenderer(TCanvas &canvas, const TRect &area, const THTMLDrawArgs &args, THTMLDrawResult &out);
    bool Render(const QString &text);

private:
    // ---- one line (html_draw.cpp)
    TLineEnd Line(TMode mode, qsizetype from, qsizetype limit);
    void Run(TMode mode, qsizetype from, qsizetype runEnd, qsizetype limit);
    // Applies the tag at FPos (text[FPos] == '<'); false when the tag stays for the next line.
    bool Tag(TMode mode, qsizetype limit);
    void OpenAnchor(TMode mode, const QString &tag);
    void CloseAnchor(TMode mode);
    void EndFocusRect(bool drawing, int bottom);
    void FontTag(TMode mode, const QString &tag);
    void ParagraphTag(TMode mode, const QString &tag);
    void ListItem(TMode mode);
    void DrawZigZag(int left, int right, int bottom);
    void DrawRunText(const QString &run, const TRect &box, unsigned flags);

    // ---- objects in the line (html_objects.cpp)
    bool ImageTag(TMode mode, const QString &tag);
    bool ControlTag(TMode mode, const QString &attributes);
    void BodyTag(TMode mode, const QString &tag);
    THTMLPicture *FindSourcePicture(const QString &source);
    void DrawControl(const THTMLControlTag &c, int x, int width, int height);
    // Room test shared by images and controls: true when the object fits on the line.
    bool ObjectFits(int width) const;

    // ---- measuring
    const QFontMetrics &Metrics();
    // Width of a plain run (no prefixes, no tabs) in the current font.
    int PlainWidth(QStringView text);
    int GhHeight() { return Metrics().height(); }
    // Width of a run as the line flags draw it ("&" prefixes, tabs, ellipsis when maxWidth >= 0).
    int RunWidth(const QString &run, int maxWidth);
    qsizetype NextLt(qsizetype from);
    qsizetype NextBlank(qsizetype from);
    void SetBackground(TColor color);
    TColor Background() const;
    bool HoverApplies() const;

    TCanvas &FCanvas;
    const TRect FArea;
    const THTMLDrawArgs &FArgs;
    THTMLDrawResult &FOut;
    QString FText;
    unsigned FLineFlags = 0;

    TFont FBaseFont;
    TFont FMeasureFont;
    TFont FDrawFont;
    TColor FEntryBrushColor = clNone;
    QString FHitControlIDIn;
    int FPixelsPerInchX = 96;
    int FPixelsPerInchY = 96;

    TTagState FState;
    int FHoverImage = -1;

    // Line geometry shared by the two passes of a line.
    int FLineHeight = 0;
    int FLineWidth = 0;
    int FImageOffset = 0;
    int FSupOffset = 0;
    int FSubOffset = 0;
    TRect FBox;          // the line box of the running pass
    int FX = 0;          // drawing position
    qsizetype FPos = 0;  // read position in FText
    bool FLineEnded = false;
    bool FLineFull = false;
    bool FDropRest = false;
    bool FLineHasText = false;
    bool FLastRunEndsBlank = false;
    bool FListItemSeen = false;
    int FTrailingBlank = 0;
    bool FAnchorTextHit = false;
    bool FObjectHit = false;
    bool FSecondPass = false; // the drawing or hit-testing pass over a measured line

    // Metrics cache: the font the metrics belong to.
    struct TFontSlot *FSlot = nullptr;
    bool FPainterSaved = false;
    // What the painter was last given for runs drawn straight through it.
    quint64 FPainterSlot = 0;
    TColor FPainterColor = clNone;
    qsizetype FLtFrom = -1;
    qsizetype FLtAt = -1;
    qsizetype FBlankFrom = -1;
    qsizetype FBlankAt = -1;
};

// ---- shared small helpers
// Sizes are added without overflowing: sums stop at +-2^30 pixels.
inline int AddSat(long long a, long long b)
{
    const long long r = a + b;
    constexpr long long limit = 1LL << 30;
    return static_cast<int>(r > limit ? limit : (r < -limit ? -limit : r));
}
// Largest size one object, indent or position in a line may claim.
inline constexpr int MaxObjectSize = 1 << 16;

// A colour value from a tag: "#RRGGBB" or a "cl..." name; an empty value leaves current.
TColor TagColor(const QString &value, TColor current);

} // namespace htmlrender
