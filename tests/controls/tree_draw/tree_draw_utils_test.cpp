#include "controls/tree/paint/tree_draw_utils.h"

#include <gtest/gtest.h>

using namespace tree_draw;

namespace {

// Every character is 10 pixels wide, so "..." is 30.
int FixedWidth(const QString &s) { return int(s.size()) * 10; }

QImage Filled(int w, int h, uint32_t pixel)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(pixel);
    return image;
}

} // namespace

TEST(TreeDrawUtils, SortRectEdgesSwapsEachPair)
{
    EXPECT_EQ(SortRectEdges({10, 20, 5, 3}), (TEdges{5, 3, 10, 20}));
    EXPECT_EQ(SortRectEdges({1, 2, 3, 4}), (TEdges{1, 2, 3, 4}));
    EXPECT_EQ(SortRectEdges({1, 9, 3, 4}), (TEdges{1, 4, 3, 9}));
}

TEST(TreeDrawUtils, FitTextWithEllipsisTable)
{
    struct Case
    {
        QString text;
        int width;
        int ellipsis;
        QString expected;
    };
    const Case cases[] = {
        {"abcdef", 100, 0, "abcdef"},  // fits with the ellipsis room: whole
        {"abcdef", 90, 0, "abcdef"},   // 60 + 30 = 90 still fits
        {"abcdef", 60, 0, "abc..."},   // exactly as wide: shortened, room reserved
        {"abcdef", 55, 0, "ab..."},    // 20 + 30 <= 55
        {"abcdef", 31, 0, "..."},      // nothing but the ellipsis
        {"abcdef", 30, 0, ""},         // no wider than the ellipsis: empty
        {"abcdef", 0, 0, ""},          // no room
        {"", 100, 0, ""},              // empty text
        {"abcdef", 40, 5, "abc..."},   // a given ellipsis width is used as is
    };
    for (const Case &c : cases)
        EXPECT_EQ(FitTextWithEllipsis(FixedWidth, c.text, c.width, c.ellipsis), c.expected)
            << c.text.toStdString() << " in " << c.width;
}

TEST(TreeDrawUtils, FitTextWithEllipsisOfALongTextMeasuresLogarithmically)
{
    int calls = 0;
    const QString big(1 << 20, QLatin1Char('x'));
    const QString out = FitTextWithEllipsis([&](const QString &s) { ++calls; return FixedWidth(s); }, big, 1000);
    EXPECT_EQ(out, QString(97, QLatin1Char('x')) + "...");
    EXPECT_LT(calls, 30);
}

TEST(TreeDrawUtils, WrapTextToWidthTable)
{
    struct Case
    {
        QString text;
        int width;
        bool rtl;
        QString expected;
    };
    const Case cases[] = {
        {"aa bb cc", 50, false, "aa bb\ncc"},
        {"  aa bb cc  ", 50, false, "aa bb\ncc"},   // trimmed
        {"aa bb cc", 50, true, "bb cc\naa"},        // the first line holds the end
        {"abcdefgh", 30, false, "abc\ndef\ngh"},    // over-long word: leading parts
        {"abcdefgh", 30, true, "fgh\ncde\nab"},     // right-to-left: trailing parts
        {"ab abcdefgh", 30, false, "ab\nabc\ndef\ngh"},
        {"abc", 5, false, "a\nb\nc"},               // at least one character a line
        {"", 50, false, ""},
        {"   ", 50, false, ""},
        {"one", 100, false, "one"},                 // no trailing line feed
    };
    for (const Case &c : cases)
        EXPECT_EQ(WrapTextToWidth(FixedWidth, c.text, c.width, c.rtl), c.expected)
            << c.text.toStdString() << " in " << c.width << (c.rtl ? " rtl" : "");
}

TEST(TreeDrawUtils, BlendKernelTables)
{
    // Constant alpha: 0 keeps the destination, 256 copies the source, 128 halves.
    for (int t : {0, 1, 100, 255})
        for (int s : {0, 77, 255}) {
            EXPECT_EQ(BlendByte(s, t, 0, 0), t);
            EXPECT_EQ(BlendByte(s, t, 256, 0), s);
            EXPECT_EQ(BlendByte(s, t, 128, 0), (t * 128 + s * 128) >> 8);
        }
    // Bias saturates at both ends.
    EXPECT_EQ(BlendByte(0, 250, 0, 20), 255);
    EXPECT_EQ(BlendByte(0, 10, 0, -20), 0);
    EXPECT_EQ(BlendByte(0, 100, 0, -20), 80);
    // Colour mix: black at alpha 50 darkens by about a fifth.
    for (int t : {0, 50, 200, 255})
        EXPECT_EQ(BlendColorByte(0, t, 50), (t * 206) >> 8);
    EXPECT_EQ(BlendColorByte(255, 0, 256), 255);
}

TEST(TreeDrawUtils, BlendBitmapsModes)
{
    const QImage source = Filled(4, 4, 0x80FF4000);  // a=0x80 r=0xFF g=0x40 b=0
    struct Case
    {
        TBlendMode mode;
        int alpha;
        int bias;
        uint32_t expected;  // onto 0x00000000... dest = 0x40404040
    };
    const Case cases[] = {
        {bmConstantAlpha, 0, 0, 0x40404040},
        {bmConstantAlpha, 256, 0, 0x80FF4000},
        {bmConstantAlpha, 128, 0, 0x609F4020},
        {bmConstantAlpha, 0, 16, 0x50505050},
        {bmPerPixelAlpha, 0, 0, 0x609F4020},      // w = 0x80
        {bmMasterAlpha, 128, 0, 0x506F4030},      // w = 0x40
        {bmConstantAlphaAndColor, 50, 0, 0x33333333},  // black: 0x40 * 206 >> 8 = 0x33, alpha byte too
        {bmConstantAlphaAndColor, 256, 0x0000FF, 0x00FF0000},  // red in 0x00BBGGRR lands in the red byte
    };
    for (const Case &c : cases) {
        QImage dest = Filled(4, 4, 0x40404040);
        BlendBitmaps(&source, &dest, QRect(0, 0, 2, 2), QPoint(1, 1), c.mode, c.alpha, c.bias);
        const QPoint inside = c.mode == bmConstantAlphaAndColor ? QPoint(0, 0) : QPoint(1, 1);
        EXPECT_EQ(reinterpret_cast<const uint32_t *>(dest.constScanLine(inside.y()))[inside.x()], c.expected)
            << int(c.mode) << " alpha " << c.alpha;
        // Outside the target rectangle nothing changes.
        EXPECT_EQ(reinterpret_cast<const uint32_t *>(dest.constScanLine(3))[3], 0x40404040u);
    }
}

TEST(TreeDrawUtils, BlendBitmapsRefusesOtherDepthsAndStaysInside)
{
    QImage dest = Filled(4, 4, 0);
    const QImage rgb24(4, 4, QImage::Format_RGB888);
    try {
        BlendBitmaps(&rgb24, &dest, QRect(0, 0, 2, 2), {}, bmConstantAlpha, 128, 0);
        FAIL() << "no error";
    } catch (const TBlendError &e) {
        EXPECT_STREQ(e.what(), "Alpha blending error: bitmap must use 32 bpp.");
    }
    EXPECT_THROW(BlendBitmaps(&dest, nullptr, QRect(0, 0, 2, 2), {}, bmConstantAlpha, 128, 0), TBlendError);
    // An empty rectangle does nothing, even with a missing bitmap.
    EXPECT_NO_THROW(BlendBitmaps(nullptr, nullptr, QRect(), {}, bmConstantAlpha, 128, 0));
    // Rectangles reaching past either picture are cut, never read or written outside.
    const QImage source = Filled(4, 4, 0xFFFFFFFF);
    BlendBitmaps(&source, &dest, QRect(-10, -10, 100, 100), QPoint(2, 2), bmConstantAlpha, 256, 0);
    BlendBitmaps(nullptr, &dest, QRect(-5, -5, 50, 50), {}, bmConstantAlphaAndColor, 128, 0);
}

TEST(TreeDrawUtils, SplitDragRectanglesTable)
{
    struct Case
    {
        int dx, dy;
        TEdges scroll;
        std::vector<TStrip> restore, capture;
    };
    const Case cases[] = {
        {3, 2, {0, 0, 17, 8}, {{17, 0, 3, 10}, {0, 8, 17, 2}}, {{0, 0, 3, 10}, {3, 0, 17, 2}}},
        {-3, -2, {3, 2, 20, 10}, {{0, 0, 3, 10}, {3, 0, 17, 2}}, {{17, 0, 3, 10}, {0, 8, 17, 2}}},
        {0, 4, {0, 0, 20, 6}, {{0, 6, 20, 4}}, {{0, 0, 20, 4}}},
        {5, 0, {0, 0, 15, 10}, {{15, 0, 5, 10}}, {{0, 0, 5, 10}}},
        {0, 0, {0, 0, 20, 10}, {}, {}},
    };
    for (const Case &c : cases) {
        const TDragSplit split = SplitDragRectangles(20, 10, c.dx, c.dy);
        EXPECT_EQ(split.Clip, (TEdges{0, 0, 20, 10}));
        EXPECT_EQ(split.Scroll, c.scroll) << c.dx << "," << c.dy;
        EXPECT_EQ(split.Restore, c.restore) << c.dx << "," << c.dy;
        EXPECT_EQ(split.Capture, c.capture) << c.dx << "," << c.dy;
    }
}
