// The mini-HTML of cell texts, hints and captions: the tag parser and the
// renderer (measuring, drawing and hit-testing on an offscreen bitmap) and the
// text routines the grid calls on cell texts. The first byte chooses the
// drawing options, the second the width of the area; the rest is the text
// (UTF-8). Invariants:
//  - every call returns: no exception, sizes are never negative, the text
//    height never 0;
//  - measuring covers drawing: a drawing call (which stops at the area's
//    bottom) is never taller or wider than the measuring call;
//  - the canvas leaves every call with the font, pen and brush it had;
//  - the plain text holds no more than the text itself (each pass once);
//  - entity encoding is undone by decoding, stripping never grows the text,
//    and a control value written into the text reads back unchanged.

#include "controls/html/html_draw.h"
#include "controls/html/html_text.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"

#include "offscreen_app.h"
#include "fuzz_target.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace minihtml_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "minihtml invariant failed: %s %s\n", what, qPrintable(detail.left(200)));
    std::abort();
}



void SetUp(TCanvas &c)
{
    c.Font()->SetName(QStringLiteral("Tahoma"));
    c.Font()->SetSize(8);
    c.Font()->SetColor(clBlack);
    c.Brush()->SetColor(clWhite);
    c.FillRect(TRect(0, 0, 320, 160));
}

} // namespace

extern "C" int LW_FUZZ_INIT(minihtml)(int *argc, char ***argv)
{
    TOffscreenApp<QGuiApplication>::Start(argc, argv);
    return 0;
}

extern "C" int LW_FUZZ_TEST(minihtml)(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 1 << 16)
        return 0;
    const uint8_t options = data[0];
    const int width = 8 + data[1] * 2;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    TBitmap page(320, 160);
    TCanvas &c = *page.Canvas();
    SetUp(c);
    const TFont font = *c.Font();
    const TColor penColor = c.Pen()->Color();
    const TColor brushColor = c.Brush()->Color();

    THTMLDrawArgs args;
    args.WrapWords = options & 1;
    args.SelectedCell = options & 2;
    args.HoverOnly = options & 4;
    args.BlinkVisible = options & 8;
    args.ButtonDown = options & 16;
    args.FocusAnchorIndex = (options >> 5) - 1;
    args.HoverAnchorIndex = options >> 6;
    args.HitX = width / 2;
    args.HitY = 7;
    const TRect area(2, 2, 2 + width, 150);

    const auto restored = [&](const char *call) {
        if (!(*c.Font() == font) || c.Pen()->Color() != penColor || c.Brush()->Color() != brushColor)
            Fail("canvas not restored after", QString::fromLatin1(call));
    };

    THTMLDrawArgs measureArgs = args;
    measureArgs.MeasureOnly = true;
    THTMLDrawResult measured;
    HTMLDrawText(c, text, area, measureArgs, measured);
    restored("measuring");
    if (measured.MaxLineWidth < 0 || measured.TotalHeight <= 0 || measured.AnchorCount < 0)
        Fail("bad measured size", text);
    if (measured.PlainText.size() > text.size() + 1)
        Fail("plain text longer than the text", text);
    if (measured.HitAnchorIndex != -1 || !measured.HitControlID.isEmpty())
        Fail("measuring reported a hit", text);

    THTMLDrawResult drawn;
    HTMLDrawText(c, text, area, args, drawn);
    restored("drawing");
    if (drawn.TotalHeight <= 0 || drawn.TotalHeight > measured.TotalHeight)
        Fail("drawing taller than measuring", text);
    if (drawn.MaxLineWidth < 0 || drawn.MaxLineWidth > measured.MaxLineWidth)
        Fail("drawing wider than measuring", text);
    if (drawn.PlainText.size() > 2 * (text.size() + 1))
        Fail("plain text of drawing too long", text);

    THTMLDrawArgs hitArgs = args;
    hitArgs.HitTestOnly = true;
    THTMLDrawResult hit;
    const bool isHit = HTMLDrawText(c, text, area, hitArgs, hit);
    restored("hit-testing");
    if (hit.HitAnchorIndex > hit.AnchorCount || (hit.HitAnchorIndex != -1 && hit.HitAnchorIndex < 1))
        Fail("anchor index outside the anchors", text);
    if (!isHit && !hit.HitControlID.isEmpty())
        Fail("control reported without a hit", text);

    // The text routines of the grid's cell services.
    if (HTMLDecodeEntities(HTMLEncodeEntities(text, true), true) != text)
        Fail("entity round trip", text);
    if (HTMLStripTags(text).size() > text.size() || HTMLStripTagsOnly(text).size() > text.size())
        Fail("stripping grew the text", text);
    const int at = HTMLVisibleToIndex(text, 2);
    if (at < 0 || at > text.size() + 1)
        Fail("visible index outside the text", text);
    const QString id = NextHTMLControlID(text, QString());
    if (!id.isEmpty()) {
        QString copy = text;
        const QString value = QStringLiteral("v&<\"\u00E9");
        if (SetHTMLControlValue(copy, id, value)) {
            QString back;
            if (!GetHTMLControlValue(copy, id, back) || back != value)
                Fail("control value does not read back", text);
        } else {
            Fail("control found but not rewritten", text);
        }
    }
    const QString marked = HTMLTagMatches(text, QStringLiteral("a"), QStringLiteral("hi"), false);
    if (marked.size() > 16 * (text.size() + 1))
        Fail("highlighting grew without bound", text);
    // The application ends before the font caches Qt made while drawing: an
    // exit handler registered after them runs first.
    static const bool exitHandler = (TOffscreenApp<QGuiApplication>::EndAtExit(), true);
    (void)exitHandler;
    return 0;
}

} // namespace minihtml_fuzz
