// Objects in mini-HTML lines: images from an image list, the picture
// container and files, in-text controls with their hit areas, and BODY
// backgrounds.

#include "html_test_util.h"

#include "controls/html/html_picture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace htmltest;

namespace {

// Builds pictures in memory as colour strips or PNG bytes, hands them to the renderer through the
// drawing arguments and checks measured sizes, then the bounds or counts of one pure colour on the
// page. The image list, container and cache are passed as bare pointers and stay owned by the
// test, so they must outlive the calls that use them. Controls are also checked through hit tests,
// by point and by ID. RedList makes one wide strip that the list cuts into 16 pixel images: a
// count of 3 gives 48 pixels and indexes 0 to 2.
std::unique_ptr<TImageList> RedList(int count)
{
    auto list = std::make_unique<TImageList>(16, 16);
    TBitmap strip(16 * count, 16);
    strip.Canvas()->Brush()->SetColor(clRed);
    strip.Canvas()->FillRect(TRect(0, 0, 16 * count, 16));
    list->Add(strip);
    return list;
}

QByteArray PngBytes(int w, int h, QColor color)
{
    QImage img(w, h, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels until it is filled. One solid colour also stays exact
    // when the picture is stretched, so it can still be found by colour afterwards.
    img.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

TEST(HtmlImages, ImageListSizesScaleWithResolution)
{
    auto bmp = Page(200, 60);
    TCanvas &c = *bmp->Canvas();
    const int gh = Height(c);
    auto list = RedList(3);
    struct Case
    {
        QString text;
        int ppi;
        int width;
        int height;
    };
    // Sizes scale by resolution over 96: 16 * 120 / 96 = 20. Two images side by side take 32 with
    // no gap, and the "idx:" prefix is read in either case. An index too large for 32 bits takes
    // no room either, instead of wrapping round to a valid one.
    const Case cases[] = {
        {QStringLiteral("<IMG SRC=\"idx:2\">"), 96, 16, std::max(gh, 16)},
        {QStringLiteral("<IMG SRC=\"idx:2\">"), 120, 20, std::max(gh, 20)},
        {QStringLiteral("<img src=\"IDX:0\"><IMG SRC=\"idx:1\">"), 96, 32, std::max(gh, 16)},
        // Out of range or no list: no room taken.
        {QStringLiteral("<IMG SRC=\"idx:3\">"), 96, 0, gh},
        {QStringLiteral("<IMG SRC=\"idx:99999999999\">"), 96, 0, gh},
    };
    for (const Case &k : cases) {
        THTMLDrawArgs args;
        args.ImageList = list.get();
        args.PixelsPerInchX = args.PixelsPerInchY = k.ppi;
        const THTMLDrawResult out = Measure(c, k.text, TRect(0, 0, 200, 60), args);
        EXPECT_EQ(out.MaxLineWidth, k.width) << k.text.toStdString() << " " << k.ppi;
        EXPECT_EQ(out.TotalHeight, k.height) << k.text.toStdString() << " " << k.ppi;
    }
    EXPECT_EQ(Measure(c, QStringLiteral("<IMG SRC=\"idx:0\">"), TRect(0, 0, 200, 60)).MaxLineWidth, 0);

    // Drawn with its top-left at the line's start.
    THTMLDrawArgs args;
    args.ImageList = list.get();
    THTMLDrawResult out;
    HTMLDrawText(c, QStringLiteral("<IMG SRC=\"idx:1\">"), TRect(0, 0, 200, 60), args, out);
    // PixelsOf gives the last coloured column and row themselves: 16 pixels from column 1 end at
    // 16, and from row 0 at 15.
    EXPECT_EQ(PixelsOf(c, TRect(0, 0, 200, 60), clRed), TRect(1, 0, 16, 15));
}

TEST(HtmlImages, ImagesThatDoNotFitStartTheNextLine)
{
    auto bmp = Page(200, 100);
    TCanvas &c = *bmp->Canvas();
    auto list = RedList(1);
    THTMLDrawArgs args;
    args.ImageList = list.get();
    const int gh = Height(c);
    const int lineH = std::max(gh, 16);
    // Room for two images: the third goes to a second line.
    const TRect area(0, 0, 1 + 40, 100);
    // 40 pixels are left after the inset: two images take 32, three would need 48.
    THTMLDrawResult out = Measure(c, QStringLiteral("<IMG SRC=\"idx:0\"><IMG SRC=\"idx:0\"><IMG SRC=\"idx:0\">"), area, args);
    EXPECT_EQ(out.TotalHeight, 2 * lineH);
    EXPECT_EQ(out.MaxLineWidth, 32);
    // An image wider than the whole area stays where it is.
    out = Measure(c, QStringLiteral("a<IMG SRC=\"idx:0\">"), TRect(0, 0, 1 + 10, 100), args);
    // Moving the image down would not make it fit into 10 pixels, so it stays beside the "a" and
    // the height is one line.
    EXPECT_EQ(out.TotalHeight, lineH);
}

TEST(HtmlImages, ContainerPicturesAndFilesByUrl)
{
    auto bmp = Page(200, 100);
    TCanvas &c = *bmp->Canvas();
    const int gh = Height(c);
    TPictureContainer container;
    TPictureItem *item = container.Items()->Add();
    item->SetName(QStringLiteral("LOGO"));
    item->Picture()->LoadFromData(PngBytes(64, 48, Qt::blue));
    // The name is matched without regard to case, which the upper-cased tag values need, and the
    // result is the item's own picture, not a copy.
    EXPECT_EQ(container.FindPicture(QStringLiteral("Logo")), item->Picture());
    EXPECT_EQ(container.FindPicture(QStringLiteral("other")), nullptr);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("pic.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PngBytes(10, 12, Qt::green));
    file.close();

    THTMLPictureCache cache;
    THTMLDrawArgs args;
    args.PictureContainer = &container;
    args.PictureCache = &cache;
    struct Case
    {
        QString text;
        int width;
        int height;
    };
    const QString url = QStringLiteral("file://") + dir.filePath(QStringLiteral("pic.png"));
    // One given side keeps the proportions: WIDTH 32 makes the height 48 * 32 / 64 = 24, and
    // HEIGHT 24 makes the width 64 * 24 / 48 = 32. With both given, the picture is stretched to
    // them.
    const Case cases[] = {
        {QStringLiteral("<IMG SRC=\"logo\">"), 64, 48},
        {QStringLiteral("<IMG SRC=\"logo\" WIDTH=\"32\">"), 32, 24},
        {QStringLiteral("<IMG SRC=\"logo\" HEIGHT=\"24\">"), 32, 24},
        {QStringLiteral("<IMG SRC=\"logo\" WIDTH=\"20\" HEIGHT=\"30\">"), 20, 30},
        {QStringLiteral("<IMG SRC=\"nothing\">"), 0, gh},
        // Tag values arrive upper-cased: the file is still found.
        {QStringLiteral("<IMG SRC=\"") + url + QStringLiteral("\">"), 10, 12},
        {QStringLiteral("<IMG SRC=\"file:///no/such/file.png\">"), 0, gh},
        // Never fetched: no picture, no room.
        {QStringLiteral("<IMG SRC=\"http://127.0.0.1:9/x.png\">"), 0, gh},
    };
    for (const Case &k : cases) {
        const THTMLDrawResult out = Measure(c, k.text, TRect(0, 0, 200, 100), args);
        EXPECT_EQ(out.MaxLineWidth, k.width) << k.text.toStdString();
        EXPECT_EQ(out.TotalHeight, std::max(gh, k.height)) << k.text.toStdString();
    }
    // Each source was loaded once and is found again by its (upper-cased) source.
    EXPECT_NE(cache.FindPicture(url.toUpper()), nullptr);
    EXPECT_FALSE(cache.FindPicture(url.toUpper())->GetEmpty());
    EXPECT_EQ(cache.FindPicture(url), nullptr); // the lookup is exact
    const int count = cache.Count();
    Measure(c, QStringLiteral("<IMG SRC=\"") + url + QStringLiteral("\">"), TRect(0, 0, 200, 100), args);
    EXPECT_EQ(cache.Count(), count);
    // A source that could not be loaded also gets an entry, holding an empty picture, so a
    // non-null result alone does not mean there is something to draw.
    EXPECT_TRUE(cache.FindPicture(QStringLiteral("HTTP://127.0.0.1:9/X.PNG"))->GetEmpty());

    // Drawn stretched to the asked size.
    THTMLDrawResult out;
    HTMLDrawText(c, QStringLiteral("<IMG SRC=\"logo\" WIDTH=\"32\">"), TRect(0, 0, 200, 100), args, out);
    EXPECT_EQ(PixelsOf(c, TRect(0, 0, 200, 100), clBlue), TRect(1, 0, 32, 23));
}

TEST(HtmlImages, ImageInsideAnAnchorHitsAndShowsItsAlternative)
{
    auto bmp = Page(200, 60);
    TCanvas &c = *bmp->Canvas();
    TImageList list(16, 16);
    TBitmap strip(32, 16);
    strip.Canvas()->Brush()->SetColor(clRed);
    strip.Canvas()->FillRect(TRect(0, 0, 16, 16));
    strip.Canvas()->Brush()->SetColor(clLime);
    strip.Canvas()->FillRect(TRect(16, 0, 32, 16));
    list.Add(strip);
    THTMLDrawArgs args;
    args.ImageList = &list;
    // ALT names another image source here, not a text. Image 0 is red and image 1 lime, so the
    // colour on the page tells which one was drawn.
    const QString text = QStringLiteral("<A HREF=\"pic\"><IMG SRC=\"idx:0\" ALT=\"idx:1\"></A>");
    THTMLDrawResult out;
    EXPECT_TRUE(HitTest(c, text, TRect(0, 0, 200, 60), 8, 8, out, args));
    EXPECT_EQ(out.HitAnchor, QStringLiteral("pic"));
    EXPECT_FALSE(HitTest(c, text, TRect(0, 0, 200, 60), 30, 8, out, args));

    // The point over the image: the alternative picture is drawn.
    args.HitX = 8;
    args.HitY = 8;
    HTMLDrawText(c, text, TRect(0, 0, 200, 60), args, out);
    EXPECT_GT(CountPixels(c, TRect(0, 0, 200, 60), clLime), 0);
    EXPECT_EQ(CountPixels(c, TRect(0, 0, 200, 60), clRed), 0);
}

TEST(HtmlControls, GeometryAndHitAreas)
{
    auto bmp = Page(300, 60);
    TCanvas &c = *bmp->Canvas();
    const int gh = Height(c);
    const TRect area(0, 0, 300, 60);
    struct Case
    {
        QString tag;
        // The height is that of the control's own rectangle; the line it sits in may be higher, as
        // with the button's 25 in a line of 38.
        int width, height, lineHeight;
        QString type;
    };
    // CHECK and RADIO come out 16 wide whether WIDTH says 16 or 40. An EDIT follows the font: with
    // gh 16 it is 26 high and so is its line, while with gh below 13 the line stays at 23.
    const Case cases[] = {
        {QStringLiteral("<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"TRUE\" WIDTH=\"16\">"), 16, 16, 16, QStringLiteral("CHECK")},
        {QStringLiteral("<CONTROL TYPE=\"radio\" ID=\"c1\" VALUE=\"FALSE\" WIDTH=\"40\">"), 16, 16, 16, QStringLiteral("RADIO")},
        {QStringLiteral("<CONTROL TYPE=\"EDIT\" ID=\"c1\" VALUE=\"v\" WIDTH=\"80\">"), 80, gh + 10, std::max(23, gh + 10),
         QStringLiteral("EDIT")},
        {QStringLiteral("<CONTROL TYPE=\"COMBO\" ID=\"c1\" VALUE=\"v\" WIDTH=\"70\">"), 70, 25, 25, QStringLiteral("COMBO")},
        {QStringLiteral("<CONTROL TYPE=\"BUTTON\" ID=\"c1\" VALUE=\"Go\" WIDTH=\"50\" HEIGHT=\"40\">"), 50, 25, 38,
         QStringLiteral("BUTTON")},
    };
    for (const Case &k : cases) {
        const THTMLDrawResult m = Measure(c, k.tag, area);
        EXPECT_EQ(m.MaxLineWidth, k.width) << k.tag.toStdString();
        EXPECT_EQ(m.TotalHeight, k.lineHeight) << k.tag.toStdString();

        // The text in front moves the control off the line's start, so a rectangle that ignored
        // earlier runs would be caught.
        const QString text = QStringLiteral("ab") + k.tag;
        const int left = 1 + Width(c, QStringLiteral("ab"));
        THTMLDrawResult out;
        ASSERT_TRUE(HitTest(c, text, area, left + k.width / 2, k.height / 2, out)) << k.tag.toStdString();
        EXPECT_EQ(out.HitAnchor, QStringLiteral("ctrl"));
        EXPECT_EQ(out.HitControlID, QStringLiteral("c1"));
        EXPECT_EQ(out.HitControlType, k.type);
        EXPECT_EQ(out.HitControlRect, TRect(left, 0, left + k.width, k.height)) << k.tag.toStdString();

        // A lookup by ID finds the rectangle wherever the point is.
        THTMLDrawResult byId;
        // An ID set before the call turns the hit test into a search for that control; the point
        // (299, 59) is the area's last pixel, well away from it.
        byId.HitControlID = QStringLiteral("c1");
        EXPECT_TRUE(HitTest(c, text, area, 299, 59, byId));
        EXPECT_EQ(byId.HitControlRect, out.HitControlRect);
        THTMLDrawResult miss;
        EXPECT_FALSE(HitTest(c, text, area, 2, 2, miss));
        EXPECT_EQ(miss.HitControlRect, TRect());
    }
    // Without WIDTH: nothing at all.
    const THTMLDrawResult none = Measure(c, QStringLiteral("<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"TRUE\">"), area);
    // WIDTH is needed even where its value does not set the size: a CHECK takes no room without
    // it.
    EXPECT_EQ(none.MaxLineWidth, 0);
    EXPECT_EQ(none.TotalHeight, gh);
}

TEST(HtmlControls, AControlMovedToTheNextLineLeavesThisLinesHeight)
{
    auto bmp = Page(200, 100);
    TCanvas &c = *bmp->Canvas();
    const int gh = Height(c);
    const QString text = QStringLiteral("<CONTROL TYPE=\"COMBO\" ID=\"a\" WIDTH=\"50\">"
                                        "<CONTROL TYPE=\"EDIT\" ID=\"b\" WIDTH=\"50\">");
    const TRect area(0, 0, 1 + 60, 100);
    // 60 pixels hold one control. With gh 16 the lines are 25 and 26, together 51; had the edit
    // raised the first line before moving down, the sum would be 52.
    EXPECT_EQ(Measure(c, text, area).TotalHeight, 25 + std::max(23, gh + 10));
    THTMLDrawResult out;
    HTMLDrawText(c, text, area, THTMLDrawArgs{}, out);
    EXPECT_EQ(out.TotalHeight, 25 + std::max(23, gh + 10));
}

TEST(HtmlControls, DrawnLooks)
{
    const TRect area(0, 0, 200, 40);
    // A password shows one "*" per character of its value, like drawing "***" there.
    auto bmp = Page(200, 40);
    TCanvas &c = *bmp->Canvas();
    THTMLDrawResult out;
    HTMLDrawText(c, QStringLiteral("<CONTROL TYPE=\"PASSWORD\" ID=\"p\" VALUE=\"abc\" WIDTH=\"80\">"), area,
                 THTMLDrawArgs{}, out);
    auto expected = Page(200, 40);
    TCanvas &e = *expected->Canvas();
    // Positions are taken upwards from here because the line can be higher than the fixed 23: the
    // frame runs from b - 19 to b + 2.
    const int b = out.TotalHeight; // the line box's bottom
    const int lh = 23;               // the line height an edit sets
    e.Pen()->SetColor(clGray);
    e.Brush()->SetColor(clWhite);
    e.Rectangle(1, b - lh + 4, 81, b + 2);
    e.Brush()->SetStyle(bsClear);
    e.DrawText(QStringLiteral("***"), TRect(3, b - lh + 4, 81, b), DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    EXPECT_TRUE(bmp->Image() == expected->Image());

    // A checked box has dark pixels inside, an unchecked one does not.
    for (const bool checked : {true, false}) {
        auto box = Page(60, 30);
        TCanvas &bc = *box->Canvas();
        HTMLDrawText(bc,
                     QStringLiteral("<CONTROL TYPE=\"CHECK\" ID=\"c\" VALUE=\"%1\" WIDTH=\"16\">")
                         .arg(checked ? QStringLiteral("true") : QStringLiteral("FALSE")),
                     TRect(0, 0, 60, 30), THTMLDrawArgs{}, out);
        const int bottom = out.TotalHeight;
        // The rectangle leaves out the edges of the box, so that black inside it comes from the
        // mark: with bottom 16 it spans columns 5 to 13 and rows 3 to 13.
        const TRect inside(1 + 2 + 2, bottom - 15 + 2, 1 + 15 - 2, bottom - 2);
        EXPECT_EQ(CountPixels(bc, inside, clBlack) > 0, checked);
    }
}

TEST(HtmlBody, BackgroundColourFillsTheArea)
{
    auto bmp = Page(100, 50);
    TCanvas &c = *bmp->Canvas();
    THTMLDrawResult out;
    HTMLDrawText(c, QStringLiteral("<BODY BGCOLOR=\"#FFFF00\">x"), TRect(10, 10, 60, 40), THTMLDrawArgs{}, out);
    EXPECT_EQ(c.Pixels(10, 10), clYellow);
    // (59, 39) is the last pixel filled, since the area's right and bottom edges are exclusive.
    EXPECT_EQ(c.Pixels(59, 39), clYellow);
    EXPECT_EQ(c.Pixels(9, 10), clWhite);
    EXPECT_EQ(c.Pixels(60, 39), clWhite);
    // Black on the yellow shows that the background goes on before the text.
    EXPECT_GT(CountPixels(c, TRect(10, 10, 60, 40), clBlack), 0);

    auto named = Page(100, 50);
    HTMLDrawText(*named->Canvas(), QStringLiteral("<BODY BGCOLOR=\"clAqua\">"), TRect(0, 0, 100, 50), THTMLDrawArgs{},
                 out);
    EXPECT_EQ(named->Canvas()->Pixels(50, 25), clAqua);
}

TEST(HtmlBody, BackgroundPictureIsTiledInsideTheArea)
{
    auto bmp = Page(100, 50);
    TCanvas &c = *bmp->Canvas();
    TPictureContainer container;
    TPictureItem *item = container.Items()->Add();
    item->SetName(QStringLiteral("tile"));
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(Qt::white);
    // One red pixel per tile turns the count of red pixels into a count of tiles.
    img.setPixelColor(0, 0, Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    item->Picture()->LoadFromData(bytes);
    THTMLDrawArgs args;
    args.PictureContainer = &container;
    THTMLDrawResult out;
    HTMLDrawText(c, QStringLiteral("<BODY BACKGROUND=\"tile\">"), TRect(10, 10, 30, 30), args, out);
    EXPECT_EQ(c.Pixels(10, 10), clRed);
    // (14, 18) is one tile to the right and two down from the area's corner, so the tiling starts
    // at that corner and not at the page's.
    EXPECT_EQ(c.Pixels(14, 18), clRed);
    EXPECT_EQ(c.Pixels(11, 10), clWhite);
    // 20 by 20 pixels hold 5 * 5 tiles of 4. Counting over the whole page also shows that none is
    // painted outside the area.
    EXPECT_EQ(CountPixels(c, TRect(0, 0, 100, 50), clRed), 25);
}

} // namespace
