// The mini-HTML renderer: tag language, line layout, text drawing, anchors
// and hit-testing. Images, in-text controls and backgrounds are in
// html_objects.cpp.

#include "controls/html/html_draw.h"

#include "controls/html/html_renderer.h"
#include "controls/html/html_text.h"

#include "platform/rtl/strutils.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPainter>
#include <QStaticText>
#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>

namespace {

// Turns a string with a small tag language into lines of text on a canvas, or measures or
// hit-tests the same layout without drawing it. HTMLDrawText builds one renderer per call; Render
// normalises the text and takes it line by line. Each line is first measured to learn where it
// ends and how wide and high it is, then, unless only measuring is asked, walked again over the
// same characters to draw or hit-test. Line hands tags to Tag and the text between them to Run.
// FState carries tag effects across lines and is rewound between the two passes, while font slots
// with their width and layout caches are shared by all renderers.
TColor GHighlightBack = clHighlight;
TColor GHighlightText = clHighlightText;

// DT_EXTERNALLEADING | DT_EXPANDTABS | DT_SINGLELINE | DT_BOTTOM: every run sits
// on the bottom of its box, so runs of different sizes share the line's foot.
constexpr unsigned BaseLineFlags = 0x268;

// Largest font a tag may ask for, in points; larger numbers are taken as this.
constexpr int MaxFontPoints = 1000;

// Runs longer than this are drawn only as far as they can be seen.
constexpr qsizetype LongRun = 512;

// The entities of the sweep; "&amp;" gives "&&" (the drawing shows one "&").
struct TSweepEntity
{
    QLatin1StringView Name;
    QStringView Text;
};

// "&amp;" has to stay first: ReplaceSweepEntities recognises it by its position in this table and
// treats it differently from the others.
const TSweepEntity SweepEntities[] = {
    {QLatin1StringView("&amp;"), u"&&"},   {QLatin1StringView("&quot;"), u"\""},
    {QLatin1StringView("&sect;"), u"\u00A7"}, {QLatin1StringView("&permil;"), u"\u2030"},
    {QLatin1StringView("&reg;"), u"\u00AE"}, {QLatin1StringView("&copy;"), u"\u00A9"},
    {QLatin1StringView("&para;"), u"\u00B6"}, {QLatin1StringView("&trade;"), u"\u2122"},
    {QLatin1StringView("&euro;"), u"\u20AC"},
};

// Replaces the sweep entities (any case) until none is left, in one pass: the
// second "&" that "&amp;" leaves may start another entity with the text after
// it, exactly as repeated sweeps would find it.
QString ReplaceSweepEntities(const QString &text)
{
    // A working copy, because the scan writes into it: the semicolon of a matched "&amp;" is
    // overwritten with "&" and read again.
    QString s = text;
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        if (s.at(i) != u'&') {
            const qsizetype amp = s.indexOf(u'&', i);
            const qsizetype end = amp < 0 ? s.size() : amp;
            out += QStringView(s).mid(i, end - i);
            i = end;
            continue;
        }
        // An "&" that starts none of the table's entities is copied as it stands. That leaves
        // "&nbsp;", "&lt;" and "&gt;" in the text for DecodeRun, after tags and words have been
        // told apart.
        const TSweepEntity *hit = nullptr;
        for (const TSweepEntity &e : SweepEntities)
            if (QStringView(s).mid(i).startsWith(e.Name, Qt::CaseInsensitive)) {
                hit = &e;
                break;
            }
        if (!hit) {
            out += u'&';
            ++i;
        } else if (hit == &SweepEntities[0]) {
            out += u'&';
            i += hit->Name.size() - 1;
            s[i] = u'&';
        } else {
            out += hit->Text;
            i += hit->Name.size();
        }
    }
    return out;
}

// "&nbsp;" (a blank that is no word break), "&lt;" and "&gt;" inside a run.
QString DecodeRun(QStringView raw)
{
    // Decoding this late is what keeps the characters harmless to the layout: Line has already
    // split the text at "<" and at blanks, so a decoded "<" cannot open a tag and a decoded blank
    // cannot end a run. These three names are matched in lower case only.
    QString run = raw.toString();
    if (run.contains(u'&')) {
        run.replace(QLatin1StringView("&nbsp;"), QLatin1StringView(" "));
        run.replace(QLatin1StringView("&lt;"), QLatin1StringView("<"));
        run.replace(QLatin1StringView("&gt;"), QLatin1StringView(">"));
    }
    return run;
}

// The text as drawn with "&" prefixes: "&&" shows "&", "&x" shows x.
QString ShownText(const QString &run)
{
    // Widths must be taken from this form, not from the raw run, or each prefix would count as a
    // drawn character. "A&&B" gives "A&B", "&File" gives "File", and a single "&" at the very end
    // is dropped.
    if (!run.contains(u'&'))
        return run;
    QString r;
    r.reserve(run.size());
    for (qsizetype i = 0; i < run.size(); ++i) {
        if (run.at(i) != u'&') {
            r += run.at(i);
            continue;
        }
        if (i + 1 >= run.size())
            break;
        r += run.at(++i);
    }
    return r;
}

// Compares what decides the glyphs and their widths. Colour and orientation are left out on
// purpose of the comparison, so a tag that only recolours the text keeps the same font slot and
// its caches.
bool SameFontShape(const TFont &a, const TFont &b)
{
    return a.Name() == b.Name() && a.Height() == b.Height() && a.Style() == b.Style() && a.Pitch() == b.Pitch();
}

} // namespace

// The pair is global: it applies to the highlight tags of every renderer from the next one drawn,
// not to a single control.
void SetHTMLHighlightColors(TColor backColor, TColor textColor)
{
    GHighlightBack = backColor;
    GHighlightText = textColor;
}

TColor HTMLHighlightBackColor() { return GHighlightBack; }
TColor HTMLHighlightTextColor() { return GHighlightText; }

unsigned BiDiDrawTextFlags(unsigned flags, uint8_t readingOrder)
{
    // Nothing changes unless the system locale itself runs right to left. There, reading order 1
    // mirrors the alignment (right becomes left, left becomes right, centred stays), and any order
    // but 0 also asks for right-to-left reading.
    const bool rtlLocale = QLocale::system().textDirection() == Qt::RightToLeft;
    if (rtlLocale && readingOrder == 1) {
        if (flags & DT_RIGHT)
            flags &= ~DT_RIGHT;
        else if (!(flags & DT_CENTER))
            flags |= DT_RIGHT;
    }
    if (rtlLocale && readingOrder != 0)
        flags |= DT_RTLREADING;
    return flags;
}

namespace htmlrender {

// An empty value keeps the current colour, a leading "#" means hex digits, and anything else is
// looked up as a name. The lower-casing matters because the font and paragraph tags arrive here
// already in upper case.
TColor TagColor(const QString &value, TColor current)
{
    if (value.isEmpty())
        return current;
    if (value.startsWith(u'#'))
        return HTMLColorFromHex(value);
    return HTMLColorByName(AsciiLowerCase(value));
}

TRenderer::TRenderer(TCanvas &canvas, const TRect &area, const THTMLDrawArgs &args, THTMLDrawResult &out)
    : FCanvas(canvas), FArea(area), FArgs(args), FOut(out)
{
    // A resolution of zero or less counts as not given and falls back to 96 dots per inch.
    FPixelsPerInchX = args.PixelsPerInchX > 0 ? args.PixelsPerInchX : 96;
    FPixelsPerInchY = args.PixelsPerInchY > 0 ? args.PixelsPerInchY : 96;
}

namespace {

// The font slots, the most recent last; a few fonts serve every cell of a
// table. Painting happens on the window thread only. The list is emptied when
// the application object ends, while the font caches its fonts use exist.
std::vector<std::unique_ptr<TFontSlot>> &FontSlots()
{
    // The vector is allocated once and not deleted, so no static destructor runs on it at exit;
    // its contents go earlier, through ForgetFontSlots.
    static auto *fontSlots = new std::vector<std::unique_ptr<TFontSlot>>();
    return *fontSlots;
}

// Fonts must not outlive the application object that owns the font caches.
void ForgetFontSlots()
{
    FontSlots().clear();
}

// At 16 slots the one added first makes room for a new font, however recently it was used. Runs of
// up to 64 characters are cached, and a slot's width or layout table is emptied as a whole once it
// holds 4096 entries, which bounds the memory without tracking age.
constexpr size_t MaxFontSlots = 16;
constexpr qsizetype MaxCachedRun = 64;
constexpr qsizetype MaxCachedWidths = 4096;

} // namespace

// Finds the slot for the font the canvas has now. Tags change that font in place, so the shape is
// compared on every call instead of being trusted from the last one. Afterwards FSlot points to
// the matching slot, which PlainWidth and DrawRunText rely on. The returned reference lives only
// as long as that slot stays in the list.
const QFontMetrics &TRenderer::Metrics()
{
    const TFont &f = *FCanvas.Font();
    if (!FSlot || !SameFontShape(f, FSlot->Font)) {
        auto &known = FontSlots();
        FSlot = nullptr;
        for (const auto &slot : known)
            if (SameFontShape(f, slot->Font)) {
                FSlot = slot.get();
                break;
            }
        if (!FSlot) {
            // The static initialiser runs once per process, so the clean-up routine is registered
            // a single time, with the first slot made.
            static const bool registered = [] {
                qAddPostRoutine(ForgetFontSlots);
                return true;
            }();
            (void)registered;
            // Removing the oldest slot destroys its metrics and caches. FSlot was set to null
            // above, so this renderer does not keep pointing at the removed one.
            if (known.size() >= MaxFontSlots)
                known.erase(known.begin());
            known.push_back(std::make_unique<TFontSlot>(f));
            FSlot = known.back().get();
        }
    }
    return FSlot->Metrics;
}

int TRenderer::PlainWidth(QStringView text)
{
    // Has to come before any use of FSlot: this call is what selects the slot whose width table is
    // read below.
    const QFontMetrics &fm = Metrics();
    // Longer runs seldom repeat, and keeping them as keys would cost more than measuring them, so
    // they bypass the table.
    if (text.size() > MaxCachedRun)
        return fm.horizontalAdvance(text.toString());
    QHash<QString, int> &widths = FSlot->Widths;
    const QString key = text.toString();
    const auto it = widths.constFind(key);
    if (it != widths.constEnd())
        return it.value();
    if (widths.size() >= MaxCachedWidths)
        widths.clear();
    const int w = fm.horizontalAdvance(key);
    widths.insert(key, w);
    return w;
}

namespace {

// Counts the characters looked through by all renderers in the process. Relaxed order is enough,
// since no other data is published through it.
std::atomic<std::uint64_t> TextSearched{0};

// Looks for Ch in Text from From on and counts what was looked through.
qsizetype CountedIndexOf(const QString &Text, QChar Ch, qsizetype From)
{
    const qsizetype at = Text.indexOf(Ch, From);
    // The found character counts as looked at. In "ab cd" a search for the blank from 0 stops at 2
    // and adds 3; a search from 3 finds none and adds the remaining 2. The lower bound of 0 covers
    // a start beyond the end.
    const qsizetype end = at < 0 ? Text.size() : at + 1;
    TextSearched.fetch_add(std::uint64_t(std::max<qsizetype>(end - From, 0)), std::memory_order_relaxed);
    return at;
}

} // namespace

// Keeps the last answer, which holds for any start between that search and the blank it found; if
// none was found, it holds to the end of the text. Without this, a long text with many tags and no
// blanks would be searched to its end again for every run. It relies on FText staying unchanged
// while lines are laid out.
qsizetype TRenderer::NextBlank(qsizetype from)
{
    if (FBlankFrom >= 0 && from >= FBlankFrom && (FBlankAt < 0 || from <= FBlankAt))
        return FBlankAt;
    FBlankFrom = from;
    FBlankAt = CountedIndexOf(FText, u' ', from);
    return FBlankAt;
}

qsizetype TRenderer::NextLt(qsizetype from)
{
    // The answer stays valid for every start between the last search and the "<" it found.
    if (FLtFrom >= 0 && from >= FLtFrom && (FLtAt < 0 || from <= FLtAt))
        return FLtAt;
    FLtFrom = from;
    FLtAt = CountedIndexOf(FText, u'<', from);
    return FLtAt;
}

// Gives the width of a run as it will be shown. A negative maxWidth asks for the whole width;
// otherwise a run that is too wide is measured as its longest fitting start plus "...", matching
// the ellipsis of the unwrapped drawing.
int TRenderer::RunWidth(const QString &run, int maxWidth)
{
    const QFontMetrics &fm = Metrics();
    const QString shown = ShownText(run);
    // The lower bound of 1 keeps the division by the tab stop valid for a font that reports an
    // average width of 0.
    const int tabStop = std::max(1, 8 * fm.averageCharWidth());
    const auto plainWidth = [&](QStringView s) {
        if (s.size() <= LongRun)
            return PlainWidth(s);
        // Very long texts are measured word by word (pieces of at most 64
        // characters), in time proportional to their length; repeated words
        // come from the width cache.
        long long w = 0;
        for (qsizetype at = 0; at < s.size();) {
            qsizetype end = std::min(s.size(), at + MaxCachedRun);
            const qsizetype blank = s.mid(at, end - at).indexOf(u' ');
            // The blank stays with the word before it, so the pieces join up without gaps, and a
            // word with its blank is the same cache key wherever it occurs.
            if (blank >= 0)
                end = at + blank + 1;
            w += PlainWidth(s.mid(at, end - at));
            at = end;
        }
        return AddSat(w, 0);
    };
    const auto width = [&](QStringView s) {
        if (!s.contains(u'\t'))
            return plainWidth(s);
        // Summed in 64 bits, because a very long text could exceed an int; AddSat brings the total
        // back to int at the end.
        long long x = 0;
        qsizetype start = 0;
        for (;;) {
            const qsizetype tab = s.indexOf(u'\t', start);
            x += plainWidth(s.mid(start, tab < 0 ? -1 : tab - start));
            if (tab < 0)
                return AddSat(x, 0);
            // Moves on to the next multiple of the tab stop, counted from the start of the run.
            // With stops of 48, x = 50 gives (50 / 48 + 1) * 48 = 96, and a text ending exactly at
            // 48 also goes to 96.
            x = (x / tabStop + 1) * tabStop;
            start = tab + 1;
        }
    };
    const int full = width(shown);
    if (maxWidth < 0 || full <= maxWidth)
        return full;
    // Ellipsis: the longest start that fits with "..." after it. Look only as
    // far as a start that is too wide by itself.
    const QString dots = QStringLiteral("...");
    // Doubles the candidate length until it is too wide even without the dots, which makes it an
    // upper bound for the search. If about 100 of 1000 characters fit, 64 still fits, 128 does
    // not, and only lengths up to 128 are tried.
    qsizetype hi = std::min<qsizetype>(shown.size(), 64);
    while (hi < shown.size() && width(QStringView(shown).left(hi)) <= maxWidth)
        hi = std::min(shown.size(), hi * 2);
    qsizetype lo = 0; // fits (or is 0)
    while (lo < hi) {
        // Rounded up so that the loop ends: with lo = 3 and hi = 4, rounding down would try 3
        // again and again whenever it fits.
        const qsizetype mid = (lo + hi + 1) / 2;
        if (width(QStringView(shown).left(mid).toString() + dots) <= maxWidth)
            lo = mid;
        else
            hi = mid - 1;
    }
    // If not even one character fits beside the dots, lo is 0 and the dots alone are measured; the
    // result is still never more than the full width of the run.
    return std::min(full, width(QStringView(shown).left(lo).toString() + dots));
}

// Reports a clear brush as clNone, the same value SetBackground takes to clear it. Tags can
// therefore save the background as a single colour and put back "none" as well.
TColor TRenderer::Background() const
{
    return FCanvas.Brush()->Style() == bsClear ? clNone : FCanvas.Brush()->Color();
}

void TRenderer::SetBackground(TColor color)
{
    if (color == clNone)
        FCanvas.Brush()->SetStyle(bsClear);
    else
        FCanvas.Brush()->SetColor(color);
}

bool TRenderer::HoverApplies() const
{
    // The anchor count has already been raised when this is asked, so hover indexes start at 1:
    // the first anchor is hovered when HoverAnchorIndex is 1. Without HoverOnly the hover look
    // goes to every anchor.
    return !FArgs.HoverOnly || FArgs.HoverAnchorIndex == FState.AnchorCount;
}

// ---------------------------------------------------------------- the whole text

bool TRenderer::Render(const QString &input)
{
    TPen &pen = *FCanvas.Pen();
    const TColor savedPenColor = pen.Color();
    const int savedPenWidth = pen.Width();
    const TBrush savedBrush = *FCanvas.Brush();
    // Taken before the brush is cleared below. The blink tag later uses this colour to make text
    // vanish into the background.
    FEntryBrushColor = savedBrush.Color();
    FBaseFont = *FCanvas.Font();
    // Two running fonts, since the measuring pass finishes a line before the second pass starts
    // it. Each pass resumes with the font its own previous line ended with, so font tags left open
    // carry over line ends in both.
    FMeasureFont = FBaseFont;
    FDrawFont = FBaseFont;
    // Has to be read before the outputs are reset, because outside hit-testing the same field is
    // cleared a few lines below.
    FHitControlIDIn = FOut.HitControlID;

    // Puts the canvas back on every way out of Render. The painter state is popped only if it was
    // pushed, which happens for drawing alone; an unmatched restore would disturb the caller's own
    // saved state.
    struct TRestore
    {
        TRenderer &R;
        TColor PenColor;
        int PenWidth;
        TBrush Brush;
        ~TRestore()
        {
            if (QPainter *p = R.FCanvas.Painter(); p && R.FPainterSaved)
                p->restore();
            R.FCanvas.Pen()->SetColor(PenColor);
            R.FCanvas.Pen()->SetWidth(PenWidth);
            R.FCanvas.SetBrush(Brush);
            R.FCanvas.SetFont(R.FBaseFont);
        }
    } restore{*this, savedPenColor, savedPenWidth, savedBrush};

    FCanvas.Brush()->SetStyle(bsClear);
    if (QPainter *p = FCanvas.Painter(); p && !FArgs.MeasureOnly && !FArgs.HitTestOnly) {
        p->save(); // runs drawn straight through the painter leave it as it was
        FPainterSaved = true;
    }

    FOut.HitControlRect = TRect();
    FOut.HitControlValue.clear();
    FOut.HitControlType.clear();
    if (!FArgs.HitTestOnly)
        FOut.HitControlID.clear();
    FOut.MaxLineWidth = 0;
    FOut.TotalHeight = 0;
    FOut.AnchorCount = 0;
    FOut.PlainText.clear();
    FOut.FocusedHref.clear();
    FOut.HitTitle.clear();
    FOut.HitAnchorIndex = -1;
    bool result = false;

    FCanvas.SetBkMode(TRANSPARENT);
    FLineFlags = BiDiDrawTextFlags(BaseLineFlags, FArgs.ReadingOrder);
    if (!FArgs.WrapWords)
        FLineFlags |= DT_END_ELLIPSIS;

    // Entities go first, then the unwrapping of hash tags, then line breaks. From here on,
    // positions are indexes into the resulting FText, not into the caller's input.
    QString text = input.contains(u'&') ? ReplaceSweepEntities(input) : input;
    text = HTMLLineBreaksToBR(HTMLUnwrapHashTags(text), true);
    FText = text;

    const qsizetype n = FText.size();
    int top = FArea.Top;
    qsizetype pos = 0;
    while (pos < n) {
        // Measuring pass: what fits on this line.
        FCanvas.SetFont(FMeasureFont);
        // Cleared before the state is copied, so both passes start the line without them: a raised
        // or lowered part does not reach beyond the end of its line.
        FState.Superscript = FState.Subscript = false;
        FLineHeight = GhHeight();
        FLineWidth = FImageOffset = FSupOffset = FSubOffset = 0;
        // The second pass reads the same tags again. Without this copy, anchors would be counted
        // twice and list levels raised twice.
        const TTagState before = FState;
        FBox = TRect(FArea.Left + 1, top, FArea.Right, top + FLineHeight);
        FSecondPass = false;
        const TLineEnd end = Line(TMode::Measure, pos, n);
        FMeasureFont = *FCanvas.Font();

        TRect box(FArea.Left + 1, top, FArea.Right, 0);
        if (FState.Align == TAlign::Right) {
            if (box.Right - FLineWidth > box.Left)
                box.Left = box.Right - FLineWidth;
        } else if (FState.Align == TAlign::Center) {
            if (box.Right - box.Left - FLineWidth > 0)
                box.Left += (box.Right - box.Left - FLineWidth) / 2;
        }
        box.Left += FState.Indent;
        box.Bottom = AddSat(top, AddSat(FLineHeight, FSubOffset + FSupOffset));

        if (FArgs.MeasureOnly) {
            // The anchor state goes back as it was; counts and levels carry on.
            FState.InAnchor = before.InAnchor;
            FState.AnchorHref = before.AnchorHref;
            FState.AnchorTitle = before.AnchorTitle;
        } else {
            // Second pass over the same part: draw it, or hit-test it with the
            // line's final place and size.
            FCanvas.SetFont(FDrawFont);
            // Only these two survive the rewind: the box was just placed with them, and starting
            // from the old values would undo an align or indent tag met on this very line.
            const TAlign align = FState.Align;
            const int indent = FState.Indent;
            FState = before;
            FState.Align = align;
            FState.Indent = indent;
            FBox = box;
            FSecondPass = true;
            // Stops at what the measuring pass placed, so text that belongs to the next line is
            // not drawn here. Hit-testing uses the Measure mode too, told apart from the first
            // pass by FSecondPass.
            Line(FArgs.HitTestOnly ? TMode::Measure : TMode::Draw, pos, end.ConsumedEnd);
            // Anchor text counts as hit only within one text height above the foot of the text, so
            // the space above it on a line made taller by something else does not respond.
            const int textBottom = box.Bottom - FImageOffset;
            if ((FAnchorTextHit && FArgs.HitY > textBottom - GhHeight() && FArgs.HitY < textBottom) || FObjectHit)
                result = true;
            FDrawFont = *FCanvas.Font();
        }

        const int advance = AddSat(FLineHeight, FSubOffset + FSupOffset);
        top = AddSat(top, advance);
        FOut.TotalHeight = AddSat(FOut.TotalHeight, advance);
        // At least one character is passed per round, so the loop ends even when a line could
        // place nothing.
        pos = std::max(end.Next, pos + 1);
        // Stops when another line of the current font would cross the bottom edge. The test comes
        // after the line, so the first one is handled even in an area that is too low, and
        // measuring goes on to the end to give the full height.
        if (!FArgs.MeasureOnly && top + GhHeight() > FArea.Bottom)
            break;
    }
    // Text that produced no line still reports the height of one line in the base font.
    if (FOut.TotalHeight == 0) {
        FCanvas.SetFont(FBaseFont);
        FOut.TotalHeight = GhHeight();
    }
    FOut.AnchorCount = FState.AnchorCount;
    return result;
}

// ---------------------------------------------------------------- one line

TLineEnd TRenderer::Line(TMode mode, qsizetype from, qsizetype limit)
{
    // Sets aside the room for subscripts at the foot. With a line height of 16 and both offsets 4,
    // the box is 24 high: normal text ends at 20, superscript at 16 and subscript at 24. In the
    // measuring pass the offset is still 0.
    FBox.Bottom -= FSubOffset;
    FLineWidth = 0;
    FTrailingBlank = 0;
    FLineEnded = FLineFull = FDropRest = false;
    FAnchorTextHit = FObjectHit = false;
    FLineHasText = FLastRunEndsBlank = FListItemSeen = false;
    FState.AnchorStartedOnLine = false;
    FX = FBox.Left;
    FPos = from;
    qsizetype consumed = from;

    // A paragraph colour that began on an earlier line is repeated here across the whole area,
    // before any run is drawn on top of it.
    if (mode == TMode::Draw && FState.ParagraphBackground) {
        SetBackground(FState.ParagraphColor);
        FCanvas.FillRect(TRect(FArea.Left, FBox.Top, FArea.Right, FBox.Top + FLineHeight));
    }

    while (FPos < limit && !FLineEnded && !FLineFull && !FDropRest) {
        if (FText.at(FPos) == u'<') {
            if (limit - FPos <= 2) { // a lone "<" (and one character) at the end
                FDropRest = true;
                break;
            }
            const qsizetype gt = FText.indexOf(u'>', FPos);
            if (gt < 0 || gt >= limit) { // no ">": the rest cannot be read
                FDropRest = true;
                break;
            }
            // On false the position is left on the tag itself, so the next line starts by reading
            // it again.
            if (!Tag(mode, gt))
                break; // the object stays for the next line
            FPos = gt + 1;
            consumed = FPos;
            continue;
        }
        const qsizetype lt = NextLt(FPos);
        const qsizetype segEnd = (lt < 0 || lt > limit) ? limit : lt;
        qsizetype runEnd = segEnd;
        if (FArgs.WrapWords) {
            const qsizetype blank = NextBlank(FPos);
            // The blank belongs to the run before it, so a new line starts with a word. Without
            // wrapping, a run reaches to the next tag.
            if (blank >= 0 && blank < segEnd)
                runEnd = blank + 1;
        }
        Run(mode, FPos, runEnd, limit);
        // Run moves FPos only if it accepted the text; a refused run is not counted as consumed
        // and opens the next line.
        if (FPos == runEnd)
            consumed = FPos;
    }

    if (mode == TMode::Draw && FState.FocusOpen) {
        // The focused anchor goes on on the next line: frame this line's part.
        EndFocusRect(true, FBox.Bottom);
        FState.FocusStartX = FArea.Left + 1;
    }
    // A blank at the end of the line takes no part in its width; otherwise right-aligned and
    // centred lines would sit too far left by that blank.
    FLineWidth = AddSat(FLineWidth, -FTrailingBlank);
    FOut.MaxLineWidth = std::max(FOut.MaxLineWidth, FLineWidth);

    TLineEnd end;
    end.ConsumedEnd = consumed;
    // Dropping the rest sends the position to the end of the text, so no further line follows.
    end.Next = FDropRest ? FText.size() : FPos;
    return end;
}

void TRenderer::Run(TMode mode, qsizetype from, qsizetype runEnd, qsizetype)
{
    const QString run = DecodeRun(QStringView(FText).mid(from, runEnd - from));
    // A raised or lowered run reserves a quarter of its height, so a run 16 high adds 4. The
    // measuring pass collects the largest values, and the second pass places its runs with them.
    if (!run.isEmpty()) {
        const int h = GhHeight();
        if (FState.Superscript)
            FSupOffset = std::max(FSupOffset, h / 4);
        if (FState.Subscript)
            FSubOffset = std::max(FSubOffset, h / 4);
        FLineHeight = std::max(FLineHeight, h);
    }
    // Hidden text is passed over without being measured for width, drawn or hit-tested.
    if (FState.Hidden) {
        FOut.PlainText += run;
        FPos = runEnd;
        return;
    }
    const int boxWidth = FBox.Width();
    int runWidth = 0;
    if (mode == TMode::Measure) {
        // Measured whole: a run that overflows a single line is the one that ends it.
        runWidth = RunWidth(run, -1);
        FLineWidth = AddSat(FLineWidth, runWidth);
    } else {
        TRect box(FX, FBox.Top, FBox.Right, FBox.Bottom);
        if (FState.Superscript)
            box.Bottom -= FSupOffset;
        if (FState.Subscript)
            box.Bottom += FSubOffset;
        box.Bottom -= FImageOffset;
        // The focus index starts at 0, while the count already includes the open anchor; hence the
        // 1 added.
        if (FState.InAnchor && FState.AnchorCount == FArgs.FocusAnchorIndex + 1)
            FOut.FocusedHref = FState.AnchorHref;
        // With wrapping, the measuring pass has already accepted the run, so its full width
        // counts. On a single line the width is limited to what is left of the box, as the
        // ellipsis will show it.
        runWidth = RunWidth(run, FArgs.WrapWords ? -1 : box.Width());
        // Only the part that can be seen is handed to the drawing of long runs.
        QString shown = run;
        if (shown.size() > LongRun) {
            qsizetype k = LongRun;
            // Doubles the kept part until it is wider than the box. The cut is thus out of sight,
            // and an unwrapped run still overflows, so it gets its ellipsis.
            while (k < shown.size() && RunWidth(shown.left(k), -1) <= box.Width())
                k = std::min(shown.size(), k * 2);
            shown.truncate(k);
        }
        // A run that starts beyond the right edge cannot be seen.
        const bool visible = FX < FBox.Right && FCanvas.Painter();
        // The shadow is the same text in another colour, drawn first so that the real text covers
        // it.
        if (visible && FState.Shadow) {
            const TColor color = FCanvas.Font()->Color();
            FCanvas.Font()->SetColor(FArgs.ShadowColor);
            TRect shadow = box;
            OffsetRect(shadow, FArgs.ShadowDistance, FArgs.ShadowDistance);
            DrawRunText(shown, shadow, FLineFlags);
            FCanvas.Font()->SetColor(color);
        }
        if (visible)
            DrawRunText(shown, box, FLineFlags);
        if (visible && FState.ErrorUnderline)
            DrawZigZag(box.Left, box.Left + runWidth, box.Bottom);
        FX = AddSat(FX, runWidth);
        FLineWidth = AddSat(FLineWidth, runWidth);
    }

    if (FSecondPass && FState.InAnchor) {
        // Hit-testing of anchor text, relative to the line's left edge.
        const int hx = FArgs.HitX - FBox.Left;
        // The width already includes this run, so the run covers the last runWidth pixels of it:
        // at a line width of 80 and a run of 30, offsets 50 to 80 hit. This waits for the second
        // pass because the aligned left edge is not known before.
        if (hx >= FLineWidth - runWidth && FLineWidth >= hx) {
            FAnchorTextHit = true;
            if (FBox.Top < FArgs.HitY && FArgs.HitY < FBox.Bottom) {
                FOut.HitAnchor = FState.AnchorHref;
                FOut.HitTitle = FState.AnchorTitle;
                // Remembered until the closing tag, since only CloseAnchor knows where the anchor
                // ends and can report its rectangle and index.
                FState.AnchorUnderPoint = true;
            }
        }
    }

    bool fits = true;
    if (!FSecondPass) {
        // A run wider than the whole box fits where it stands alone; after other
        // text it starts the next line.
        fits = FLineWidth < boxWidth || (runWidth >= boxWidth && !FLineHasText);
        // A word continued after a tag is not split.
        if (!fits && FLineHasText && !FLastRunEndsBlank)
            fits = true;
        if (!FArgs.WrapWords) {
            // One line only: the run that reaches the right edge ends in "..." and
            // the text after it goes.
            fits = true;
            if (FLineWidth >= boxWidth)
                FDropRest = true;
        }
    }
    if (!fits) {
        // Takes the refused run back out, so the line is aligned by the text it really holds.
        FLineWidth = AddSat(FLineWidth, -runWidth);
        FLineFull = true;
        return;
    }
    FPos = runEnd;
    FOut.PlainText += run;
    const bool endsBlank = run.endsWith(u' ');
    FTrailingBlank = endsBlank ? RunWidth(QStringLiteral(" "), -1) : 0;
    FLineHasText = true;
    FLastRunEndsBlank = endsBlank;
}

// Draws one run on the foot of its box, directly through the painter where that gives the same
// picture, otherwise through the canvas.
void TRenderer::DrawRunText(const QString &run, const TRect &box, unsigned flags)
{
    const TFont &font = *FCanvas.Font();
    // Rotated text is put out by position and without a box. Prefixes are resolved beforehand,
    // because the drawing flags that would handle them are not passed along.
    if (font.Orientation() != 0) {
        FCanvas.TextOut(box.Left, box.Bottom - GhHeight(), ShownText(run));
        return;
    }
    QPainter *painter = FCanvas.Painter();
    const QFontMetrics &fm = Metrics();
    const int lineHeight = fm.height() + std::max(0, fm.leading());
    // The height includes external leading, in step with the leading flag in the line flags, so
    // both ways of drawing place the text alike.
    const int y = box.Bottom - lineHeight;
    // Most runs are plain words that fit their box: draw them straight away,
    // as the canvas's DrawText would (bottom line, text background), without
    // its general layout. Prefixes, tabs, ellipses and clipping go through it.
    const bool plain = painter && !(flags & (DT_RTLREADING | DT_NOCLIP)) && !run.contains(u'&')
                       && !run.contains(u'\t') && y >= box.Top;
    const int width = plain ? PlainWidth(run) : 0;
    if (!plain || width > box.Width()) {
        FCanvas.DrawText(run, box, flags);
        return;
    }
    const TBrush &brush = *FCanvas.Brush();
    const bool opaque = FCanvas.BkMode() == OPAQUE && brush.Style() != bsClear && brush.Color() != clNone;
    if (opaque && width > 0)
        painter->fillRect(QRect(box.Left, y, width, lineHeight), TColorToQColor(brush.Color()));
    if (font.Color() == clNone || font.Color() == clDefault)
        return;
    // Blanks show nothing unless a line runs under or through them.
    const TFontStyles lines = font.Style() * TFontStyles{fsUnderline, fsStrikeOut};
    if (lines.Empty() && run.trimmed().isEmpty())
        return;
    // Font and pen are set only when they differ from the last run drawn this way. Colour is
    // tracked on its own because slots ignore it. Code that leaves another font or pen on this
    // painter would have to reset these two fields.
    if (FPainterSlot != FSlot->Serial) {
        painter->setFont(FSlot->QtFont);
        FPainterSlot = FSlot->Serial;
    }
    if (FPainterColor != font.Color()) {
        painter->setPen(TColorToQColor(font.Color()));
        FPainterColor = font.Color();
    }
    if (run.size() > MaxCachedRun) {
        // drawText takes the baseline, hence the ascent added here; drawStaticText below takes the
        // top left corner.
        painter->drawText(QPoint(box.Left, y + fm.ascent()), run);
        return;
    }
    // Laid-out runs are kept with their font: a repaint draws them without a new layout.
    QHash<QString, QStaticText> &texts = FSlot->Texts;
    auto it = texts.find(run);
    if (it == texts.end()) {
        if (texts.size() >= MaxCachedWidths)
            texts.clear();
        QStaticText text(run);
        // Needed because QStaticText otherwise guesses the format, and a run with a decoded "<"
        // could be taken for rich text.
        text.setTextFormat(Qt::PlainText);
        text.setPerformanceHint(QStaticText::AggressiveCaching);
        text.prepare(QTransform(), FSlot->QtFont);
        it = texts.insert(run, text);
    }
    painter->drawStaticText(QPoint(box.Left, y), it.value());
}

void TRenderer::DrawZigZag(int left, int right, int bottom)
{
    TPen &pen = *FCanvas.Pen();
    const TColor color = pen.Color();
    const int width = pen.Width();
    pen.SetColor(clRed);
    pen.SetWidth(1);
    std::vector<TPoint> points;
    // Rounds down to an even number on both sides of zero: 7 gives 6, -3 gives -4. Peaks depend on
    // x itself, not on the start of the run, so the waves of neighbouring runs join up.
    int x = left >= 0 ? left & ~1 : -((-left + 1) & ~1);
    for (; x <= right; x += 2)
        points.emplace_back(x, (x % 4 == 0) ? bottom + 1 : bottom - 1);
    // A run too narrow for two points gets no line.
    if (points.size() >= 2)
        FCanvas.Polyline(points);
    pen.SetColor(color);
    pen.SetWidth(width);
}

// ---------------------------------------------------------------- tags

bool TRenderer::Tag(TMode mode, qsizetype gt)
{
    const QStringView tag = QStringView(FText).mid(FPos + 1, gt - FPos - 1); // between "<" and ">"
    if (tag.isEmpty())
        return true;
    const bool drawing = mode == TMode::Draw;
    const bool measuring = mode == TMode::Measure;
    TFont &font = *FCanvas.Font();
    const auto setStyle = [&font](TFontStyle s, bool on) {
        TFontStyles styles = font.Style();
        font.SetStyle(on ? styles + s : styles - s);
    };
    const auto upper = [](QChar c) { return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c; };
    const auto is = [&tag](const char16_t *name) { return tag.compare(QStringView(name), Qt::CaseInsensitive) == 0; };
    const auto starts = [&tag](const char16_t *name) { return tag.startsWith(QStringView(name), Qt::CaseInsensitive); };
    const QChar c0 = upper(tag.at(0));
    const QChar c1 = tag.size() > 1 ? upper(tag.at(1)) : QChar();

    if (c0 == u'/') {
        if (FText.size() - FPos <= 3)
            return true;
        switch (c1.unicode()) {
        case u'A': CloseAnchor(mode); break;
        case u'B':
            // Only the exact bold end tag ends bold; other closing tags that start with B, such as
            // the one for blinking, give back the base colour.
            if (is(u"/B"))
                setStyle(fsBold, false);
            else
                font.SetColor(FBaseFont.Color());
            break;
        case u'E':
            if (drawing)
                FState.ErrorUnderline = false;
            break;
        case u'F':
            // Goes back to the font Render started with, not to that of an enclosing font tag:
            // there is no stack of fonts.
            font.SetName(FBaseFont.Name());
            font.SetHeight(FBaseFont.Height());
            if (!measuring && !FArgs.SelectedCell) {
                font.SetColor(FBaseFont.Color());
                SetBackground(FState.FontSavedBack);
            }
            break;
        case u'H':
            if (!measuring) {
                font.SetColor(FState.HighlightSavedText);
                SetBackground(FState.HighlightSavedBack);
            }
            break;
        case u'I': setStyle(fsItalic, false); break;
        case u'L': FLineEnded = true; break;
        case u'P':
            // The line ends, but alignment and indent stay as they are until another paragraph tag
            // changes them.
            FLineEnded = true;
            if (!measuring) {
                SetBackground(FState.ParagraphSavedBack);
                FState.ParagraphBackground = false;
            }
            break;
        case u'R': font.SetOrientation(FBaseFont.Orientation()); break;
        case u'S':
            if (starts(u"/SU"))
                FState.Superscript = FState.Subscript = false;
            else if (starts(u"/SH"))
                FState.Shadow = false;
            else
                setStyle(fsStrikeOut, false);
            break;
        case u'U':
            // The same letter closes underline and lists. At level 0 it is taken as underline,
            // which also keeps the level from falling below 0.
            if (is(u"/U") || FState.ListLevel == 0)
                setStyle(fsUnderline, false);
            else
                --FState.ListLevel;
            break;
        case u'Z': FState.Hidden = false; break;
        default: break;
        }
        return true;
    }

    switch (c0.unicode()) {
    case u'A': OpenAnchor(mode, tag.toString()); break;
    case u'B':
        if (is(u"B")) {
            setStyle(fsBold, true);
        } else if (c1 == u'R') {
            FLineEnded = true;
            FOut.PlainText += u'\r';
        } else if (c1 == u'L') {
            // In the dark phase the text is still laid out and drawn, in the colour of the
            // background, so nothing moves while it blinks.
            if (!FArgs.BlinkVisible)
                font.SetColor(FEntryBrushColor);
        } else if (c1 == u'O') {
            BodyTag(mode, tag.toString());
        }
        break;
    case u'C': {
        const qsizetype blank = tag.indexOf(u' ');
        return ControlTag(mode, blank < 0 ? QString() : tag.mid(blank + 1).toString());
    }
    case u'E':
        if (drawing)
            FState.ErrorUnderline = true;
        break;
    case u'F': FontTag(mode, AsciiUpperCase(tag.toString())); break;
    case u'H':
        if (c1 == u'I') {
            if (drawing) {
                FState.HighlightSavedText = font.Color();
                FState.HighlightSavedBack = Background();
                SetBackground(GHighlightBack);
                font.SetColor(GHighlightText);
            }
        } else if (c1 == u'R') {
            FLineEnded = true;
            if (drawing) {
                TPen &pen = *FCanvas.Pen();
                const TColor color = pen.Color();
                pen.SetColor(clBlack);
                FCanvas.MoveTo(FBox.Left, FBox.Bottom + 1);
                FCanvas.LineTo(FBox.Right, FBox.Bottom + 1);
                pen.SetColor(color);
            }
        }
        break;
    case u'I':
        if (is(u"I")) {
            setStyle(fsItalic, true);
        } else if (c1 == u'N') {
            const THTMLTagAttributes attrs(tag.mid(3));
            const QString x = attrs.Quoted(u"x");
            if (IsWholeNumber(x)) {
                const int n = std::min(HTMLStrToInt(x), MaxObjectSize);
                // Moves only forward, like a tab: x = 100 after 60 pixels of text continues at
                // 100, while after 120 pixels the tag does nothing.
                if (FLineWidth < n) {
                    FLineWidth = n;
                    FX = FArea.Left + n;
                }
            }
        } else if (c1 == u'M') {
            return ImageTag(mode, tag.toString());
        }
        break;
    case u'L': ListItem(mode); return !FLineFull;
    case u'P': ParagraphTag(mode, AsciiUpperCase(tag.toString())); break;
    case u'R': {
        const THTMLTagAttributes attrs(tag.mid(1));
        // The angle is given in whole degrees and stored in tenths, so 45 becomes 450. Values
        // outside 0 to 360 are cut to that range, and an unquoted one is ignored.
        if (const auto *a = attrs.FirstStartingWith(u'a'); a && a->Quoted)
            font.SetOrientation(std::clamp(HTMLStrToInt(a->Value), 0, 360) * 10);
        break;
    }
    case u'S':
        if (is(u"S"))
            setStyle(fsStrikeOut, true);
        else if (c1 == u'H')
            FState.Shadow = true;
        else if (is(u"SUB"))
            FState.Subscript = true;
        else if (is(u"SUP"))
            FState.Superscript = true;
        break;
    case u'U':
        if (is(u"U")) {
            setStyle(fsUnderline, true);
        } else {
            // Any other tag with this first letter opens a list: one level deeper, with its items
            // starting on a new line.
            ++FState.ListLevel;
            FLineEnded = true;
        }
        break;
    case u'Z': FState.Hidden = true; break;
    default: break;
    }
    return true;
}

void TRenderer::OpenAnchor(TMode mode, const QString &tag)
{
    const bool drawing = mode == TMode::Draw;
    TFont &font = *FCanvas.Font();
    // Compared before the count is raised, so focus index 0 means the first anchor; the hover
    // index, compared after it, calls the same anchor 1.
    if (drawing && FArgs.FocusAnchorIndex == FState.AnchorCount) {
        FState.FocusOpen = true;
        FState.FocusStartX = FX;
    }
    ++FState.AnchorCount;
    const bool isHover = FArgs.HoverAnchorIndex == FState.AnchorCount;
    if (drawing && HoverApplies()) {
        font.SetStyle(font.Style() + fsUnderline);
        if (FArgs.HoverBackColor != clNone) {
            FState.HoverSavedBack = Background();
            SetBackground(FArgs.HoverBackColor);
        }
        if (FArgs.HoverTextColor != clNone) {
            FState.HoverSavedText = font.Color();
            font.SetColor(FArgs.HoverTextColor);
        }
    }
    // The link colour gives way only if a hover text colour is set, this anchor is the hovered one
    // and hovering is limited to it. In a selected cell the colour is left alone.
    if (!FArgs.SelectedCell && (FArgs.HoverTextColor == clNone || !isHover || !FArgs.HoverOnly))
        font.SetColor(FArgs.LinkColor);
    const THTMLTagAttributes attrs(QStringView(tag).mid(1));
    // An anchor without an address still counts in the numbering but does not become a target for
    // hit-testing.
    if (const auto *href = attrs.Find(u"HREF")) {
        FState.AnchorHref = href->Quoted ? href->Value : QString();
        FState.InAnchor = true;
    }
    if (attrs.Has(u"TITLE"))
        FState.AnchorTitle = attrs.Quoted(u"TITLE");
    // Kept for the rectangle that CloseAnchor reports. The line width reached so far is where the
    // anchor's text begins.
    FState.AnchorStartX = FBox.Left + FLineWidth;
    FState.AnchorStartTop = FBox.Top;
    FState.AnchorStartedOnLine = true;
    FState.AnchorUnderPoint = false;
}

void TRenderer::CloseAnchor(TMode mode)
{
    const bool drawing = mode == TMode::Draw;
    TFont &font = *FCanvas.Font();
    if (drawing && HoverApplies()) {
        font.SetStyle(font.Style() - fsUnderline);
        if (FArgs.HoverBackColor != clNone)
            SetBackground(FState.HoverSavedBack);
        if (FArgs.HoverTextColor != clNone)
            font.SetColor(FState.HoverSavedText);
    }
    // Text after the anchor gets the base colour, whatever colour was in force before it.
    if (!FArgs.SelectedCell)
        font.SetColor(FBaseFont.Color());
    FState.InAnchor = false;
    if (FState.AnchorUnderPoint) {
        // If the anchor began on an earlier line, the rectangle covers only its part on this one,
        // from the left edge. The index counts from 1, so it can be handed back as the hover
        // index.
        const int left = FState.AnchorStartedOnLine ? FState.AnchorStartX : FBox.Left;
        const int top = FState.AnchorStartedOnLine ? FState.AnchorStartTop : FBox.Top;
        FOut.HitAnchorRect = TRect(left, top, FBox.Left + FLineWidth, FBox.Bottom);
        FOut.HitAnchorIndex = FState.AnchorCount;
        FState.AnchorUnderPoint = false;
    }
    if (FState.FocusOpen && FState.AnchorCount == FArgs.FocusAnchorIndex + 1) {
        EndFocusRect(drawing, FBox.Bottom - FImageOffset);
        FState.FocusOpen = false;
    }
}

void TRenderer::EndFocusRect(bool drawing, int bottom)
{
    if (!drawing)
        return;
    // One text height tall and one pixel wider on either side than the text between the start and
    // the current position.
    const TRect r(FState.FocusStartX - 1, bottom - GhHeight(), FX + 1, bottom);
    FCanvas.DrawFocusRect(r);
}

void TRenderer::FontTag(TMode mode, const QString &up)
{
    const bool drawing = mode == TMode::Draw;
    TFont &font = *FCanvas.Font();
    const THTMLTagAttributes attrs(QStringView(up).mid(4));
    if (const QString face = attrs.Quoted(u"FACE"); !face.isEmpty())
        font.SetName(face);
    if (attrs.Has(u"COLOR") && !FArgs.SelectedCell)
        font.SetColor(TagColor(attrs.Quoted(u"COLOR"), font.Color()));
    if (attrs.Has(u"BGCOLOR") && drawing && !FArgs.SelectedCell) {
        FState.FontSavedBack = Background();
        SetBackground(TagColor(attrs.Quoted(u"BGCOLOR"), Background()));
    }
    if (attrs.Has(u"SIZE")) {
        static constexpr int Sizes[] = {8, 10, 12, 14, 16};
        const int n = HTMLStrToInt(attrs.Any(u"SIZE"));
        // Sizes 1 to 5 are steps from the table, so 3 gives 12 points; other numbers are points
        // themselves, so 7 gives 7 and 5000 is cut to 1000.
        font.SetSize(n >= 1 && n <= 5 ? Sizes[n - 1] : std::min(n, MaxFontPoints));
    }
}

void TRenderer::ParagraphTag(TMode mode, const QString &up)
{
    const THTMLTagAttributes attrs(QStringView(up).mid(1));
    const QString align = attrs.Quoted(u"ALIGN");
    // The value needs only to contain the word, and the later tests win. A paragraph without a
    // known alignment keeps the one in force.
    if (align.contains(QLatin1StringView("RIGHT")))
        FState.Align = TAlign::Right;
    if (align.contains(QLatin1StringView("LEFT")))
        FState.Align = TAlign::Left;
    if (align.contains(QLatin1StringView("CENTER")))
        FState.Align = TAlign::Center;
    if (attrs.Has(u"INDENT"))
        FState.Indent = std::min(HTMLStrToInt(attrs.Quoted(u"INDENT")), MaxObjectSize);
    if (attrs.Has(u"BGCOLOR")) {
        FState.ParagraphColor = TagColor(attrs.Quoted(u"BGCOLOR"), clNone);
        // Colours this line from here and sets the flag by which Line fills the following ones.
        // The line height is already final, because the measuring pass has been over the line.
        if (mode == TMode::Draw) {
            FState.ParagraphSavedBack = Background();
            FCanvas.Pen()->SetColor(FState.ParagraphColor == clNone ? FCanvas.Pen()->Color() : FState.ParagraphColor);
            SetBackground(FState.ParagraphColor);
            FCanvas.FillRect(TRect(FArea.Left, FBox.Top, FArea.Right, FBox.Top + FLineHeight));
            FState.ParagraphBackground = true;
        }
    }
}

void TRenderer::ListItem(TMode mode)
{
    // A second item on the same line ends it in the measuring pass. Tag then returns false, so the
    // next line starts with that item.
    if (FListItemSeen && !FSecondPass) {
        FLineFull = true;
        return;
    }
    FListItemSeen = true;
    const int level = FState.ListLevel;
    FLineWidth = AddSat(FLineWidth, level * 12LL);
    // Each level is 12 pixels wide and the bullet takes the last 12: at level 2 the bullet stands
    // at 12 and the text starts at 24. The products are 64-bit, so a deep level cannot overflow
    // before AddSat.
    FX = AddSat(FX, level * 12LL - 12);
    if (mode == TMode::Draw) {
        // The bullet: a dot on odd levels, a ring ("o") on even ones.
        const QString bullet = (level % 2 == 1) ? QStringLiteral("\u2022") : QStringLiteral("o");
        FCanvas.DrawText(bullet, TRect(FX, FBox.Top, FX + 12, FBox.Bottom), DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    }
    FX = AddSat(FX, 12);
}

} // namespace htmlrender

// Returns true if the given point lies on anchor text or an object, when drawing as well as when
// hit-testing; with MeasureOnly there is no second pass and the result is false.
bool HTMLDrawText(TCanvas &Canvas, const QString &Text, const TRect &Area, const THTMLDrawArgs &Args,
                  THTMLDrawResult &Out)
{
    htmlrender::TRenderer renderer(Canvas, Area, Args, Out);
    return renderer.Render(Text);
}

// A running total for the whole process; to judge one call, take the difference before and after
// it.
std::uint64_t HTMLTextSearched() { return htmlrender::TextSearched.load(std::memory_order_relaxed); }
