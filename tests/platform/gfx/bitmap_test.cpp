/*
 * Checks bitmaps, pictures and image lists by painting small known patterns, putting them through
 * an operation and reading single pixels back through a canvas. Test colours are chosen so that a
 * shifted, swapped or smeared pixel reads differently from the right one. File tests work in a
 * temporary folder that goes away with the test, and they look for the path in the error message.
 * The failure cases also check that the object still holds what it held before.
 */
#include "platform/gfx/bitmap.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// FillRect leaves out the right and bottom edge, so width and height cover exactly the whole
// bitmap. The brush keeps the colour afterwards.
void Fill(TBitmap &bmp, TColor color)
{
    bmp.Canvas()->Brush()->SetColor(color);
    bmp.Canvas()->FillRect(Rect(0, 0, bmp.Width(), bmp.Height()));
}

// Give E explicitly; F is deduced. An exception of another type passes through and fails the test.
// If nothing is thrown, the marker text comes back, which holds no path, so a contains check on it
// fails too.
template <typename E, typename F>
QString MessageOf(F &&f)
{
    try {
        f();
    } catch (const E &e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

} // namespace

// The canvas pointer is taken once and has to survive every change of size, including the step
// from no pixels to some. Going from 4x3 to 6x5, (1,1) lies in the overlap and (5,4) in the new
// white part.
TEST(Bitmap, NewPixelsAreWhiteAndResizeKeepsTheOverlap)
{
    TBitmap bmp;
    EXPECT_TRUE(bmp.Empty());
    TCanvas *canvas = bmp.Canvas(); // taken before there are pixels
    bmp.SetSize(4, 3);
    EXPECT_EQ(canvas->Pixels(3, 2), clWhite);
    canvas->SetPixels(1, 1, clRed);
    bmp.SetSize(6, 5);
    EXPECT_EQ(canvas->Pixels(1, 1), clRed); // the same canvas draws on the new pixels
    EXPECT_EQ(canvas->Pixels(5, 4), clWhite);
    canvas->SetPixels(5, 4, clBlue);
    EXPECT_EQ(bmp.Canvas()->Pixels(5, 4), clBlue);
    bmp.SetWidth(0);
    EXPECT_TRUE(bmp.Empty());
    canvas->Rectangle(0, 0, 5, 5); // no pixels: nothing happens
}

// Pixel x starts at byte x * bytes of its row, with blue first: RGB(10, 20, 30) at x = 1 in 24
// bits is stored as 30, 20, 10 in bytes 3 to 5. pfDevice uses four bytes, like pf32bit. The test
// goes both ways, canvas to bytes and bytes to canvas.
TEST(Bitmap, ScanLinesHoldBlueGreenRed)
{
    struct Case { TPixelFormat format; int bytes; };
    for (const Case k : {Case{pf24bit, 3}, Case{pf32bit, 4}, Case{pfDevice, 4}}) {
        SCOPED_TRACE(static_cast<int>(k.format));
        TBitmap bmp;
        bmp.SetPixelFormat(k.format);
        bmp.SetSize(3, 2);
        bmp.Canvas()->SetPixels(1, 1, RGB(10, 20, 30));
        const uchar *row = bmp.ScanLine(1);
        EXPECT_EQ(row[k.bytes + 0], 30);
        EXPECT_EQ(row[k.bytes + 1], 20);
        EXPECT_EQ(row[k.bytes + 2], 10);

        uchar *w = bmp.ScanLine(0);
        w[2 * k.bytes + 0] = 1; // blue
        w[2 * k.bytes + 1] = 2;
        w[2 * k.bytes + 2] = 3; // red
        EXPECT_EQ(bmp.Canvas()->Pixels(2, 0), RGB(3, 2, 1));

        EXPECT_THROW(bmp.ScanLine(2), EInvalidGraphicOperation);
        EXPECT_THROW(bmp.ScanLine(-1), EInvalidGraphicOperation);
    }
}

// QImage shares its pixels until one side writes, but a write through a raw row pointer goes
// unnoticed by that scheme. ScanLine therefore has to give the bitmap its own copy first, and the
// canvas has to move to that copy, or the red pixel would turn up in kept.
TEST(Bitmap, ScanLineWritesDoNotLeakIntoSharedCopies)
{
    TBitmap bmp(2, 2);
    bmp.Canvas(); // painter active
    const QImage kept = bmp.Image(); // shares the pixels
    bmp.ScanLine(0)[0] = 0;
    EXPECT_EQ(kept.pixel(0, 0), qRgb(255, 255, 255));
    bmp.Canvas()->SetPixels(1, 1, clRed); // the canvas follows the bitmap's own copy
    EXPECT_EQ(bmp.Canvas()->Pixels(1, 1), clRed);
    EXPECT_EQ(kept.pixel(1, 1), qRgb(255, 255, 255));
}

TEST(Bitmap, TransparentDrawingLeavesTheTransparentColourOut)
{
    TBitmap glyph(4, 4);
    Fill(glyph, clFuchsia);
    glyph.Canvas()->SetPixels(1, 1, clRed);
    glyph.Canvas()->SetPixels(2, 3, clGreen);
    EXPECT_EQ(glyph.TransparentColor(), clFuchsia); // the bottom-left pixel

    struct Case { bool transparent; TColor fixed; TColor at00; TColor at11; };
    const Case cases[] = {
        {false, clNone, clFuchsia, clRed},
        {true, clNone, clBlue, clRed},
        {true, clRed, clFuchsia, clBlue}, // a fixed transparent colour
    };
    // All cases share one glyph, and a case with clNone leaves the transparent colour as it was.
    // The case with a fixed colour therefore has to stay last.
    for (const Case &k : cases) {
        TBitmap target(6, 6);
        Fill(target, clBlue);
        glyph.SetTransparent(k.transparent);
        if (k.fixed != clNone)
            glyph.SetTransparentColor(k.fixed);
        // Drawn at (1,1), glyph pixel (0,0) lands on (1,1), (1,1) on (2,2) and (2,3) on (3,4). The
        // glyph covers 1 to 4, so (5,5) keeps the target's blue.
        target.Canvas()->Draw(1, 1, glyph);
        EXPECT_EQ(target.Canvas()->Pixels(1, 1), k.at00);
        EXPECT_EQ(target.Canvas()->Pixels(2, 2), k.at11);
        EXPECT_EQ(target.Canvas()->Pixels(3, 4), clGreen);
        EXPECT_EQ(target.Canvas()->Pixels(5, 5), clBlue);
    }
    // Automatic mode drops the fixed red and goes back to the bottom-left pixel.
    glyph.SetTransparentMode(tmAuto);
    EXPECT_EQ(glyph.TransparentColor(), clFuchsia);
}

TEST(Bitmap, DrawingABitmapOntoItselfReadsTheOldPixels)
{
    TBitmap bmp(5, 5);
    bmp.Canvas()->SetPixels(0, 0, clRed);
    // If freshly written pixels were read back, the red of (0,0) would run on from (1,1) to (2,2)
    // and down the diagonal.
    bmp.Canvas()->Draw(1, 1, bmp);
    EXPECT_EQ(bmp.Canvas()->Pixels(0, 0), clRed);
    EXPECT_EQ(bmp.Canvas()->Pixels(1, 1), clRed);
    EXPECT_EQ(bmp.Canvas()->Pixels(2, 2), clWhite);
}

TEST(Bitmap, AssignCopiesPixelsAndSettings)
{
    TBitmap a(3, 3);
    a.SetPixelFormat(pf24bit);
    a.Canvas()->SetPixels(2, 2, clRed);
    a.SetTransparent(true);
    // The bottom-left pixel is white, so reading red from b proves that the fixed colour was
    // copied, not worked out again from the pixels.
    a.SetTransparentColor(clRed);
    TBitmap b;
    b.Assign(a);
    a.Canvas()->SetPixels(2, 2, clBlue); // no sharing after the copy
    EXPECT_EQ(b.Canvas()->Pixels(2, 2), clRed);
    EXPECT_EQ(b.PixelFormat(), pf24bit);
    EXPECT_TRUE(b.Transparent());
    EXPECT_EQ(b.TransparentColor(), clRed);
}

TEST(Bitmap, FilesRoundTripAndFailuresNameTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("glyph.bmp"));

    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(5, 3);
    // The last pixel of the last row, with three different channels, shows up a wrong row order,
    // row length or channel order in the file.
    bmp.Canvas()->SetPixels(4, 2, RGB(1, 2, 3));
    bmp.SaveToFile(name);

    TBitmap loaded;
    loaded.LoadFromFile(name);
    EXPECT_EQ(loaded.Width(), 5);
    EXPECT_EQ(loaded.Height(), 3);
    EXPECT_EQ(loaded.PixelFormat(), pf24bit);
    EXPECT_EQ(loaded.Canvas()->Pixels(4, 2), RGB(1, 2, 3));

    const QString missing = dir.filePath(QStringLiteral("missing.bmp"));
    EXPECT_TRUE(MessageOf<EFileError>([&] { loaded.LoadFromFile(missing); }).contains(missing));
    EXPECT_EQ(loaded.Width(), 5); // unchanged after the failure

    const QString junk = dir.filePath(QStringLiteral("junk.bmp"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    EXPECT_TRUE(MessageOf<EFileError>([&] { loaded.LoadFromFile(junk); }).contains(junk));

    const QString unwritable = dir.filePath(QStringLiteral("no/such/folder/x.bmp"));
    EXPECT_TRUE(MessageOf<EFileError>([&] { bmp.SaveToFile(unwritable); }).contains(unwritable));
}

TEST(Picture, LoadsEachKindOfFile)
{
    QTemporaryDir dir;
    QImage img(3, 2, QImage::Format_ARGB32);
    img.fill(qRgba(255, 0, 0, 255));
    // One fully transparent pixel, used at the end to tell whether drawing respects alpha: the
    // white target must show through at (0,0).
    img.setPixel(0, 0, qRgba(0, 0, 0, 0));
    ASSERT_TRUE(img.save(dir.filePath(QStringLiteral("logo.png"))));
    ASSERT_TRUE(img.save(dir.filePath(QStringLiteral("photo.jpg")), "JPEG"));
    ASSERT_TRUE(QImageWriter(dir.filePath(QStringLiteral("app.ico")), "ICO").write(img));
    TBitmap bmp(2, 2);
    bmp.SaveToFile(dir.filePath(QStringLiteral("UPPER.BMP")));

    struct Case { const char *file; const char *className; int w; };
    const Case cases[] = {
        {"logo.png", "TPngImage", 3}, {"photo.jpg", "TJPEGImage", 3}, {"app.ico", "TIcon", 3}, {"UPPER.BMP", "TBitmap", 2},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.file);
        TPicture pic;
        int changes = 0;
        pic.OnChange = [&] { ++changes; };
        pic.LoadFromFile(dir.filePath(QString::fromLatin1(k.file)));
        ASSERT_NE(pic.Graphic(), nullptr);
        EXPECT_EQ(pic.Graphic()->ClassName(), QString::fromLatin1(k.className));
        EXPECT_EQ(pic.Width(), k.w);
        EXPECT_GE(changes, 1);
    }

    // The PNG keeps its alpha when drawn.
    TPicture png;
    png.LoadFromFile(dir.filePath(QStringLiteral("logo.png")));
    TBitmap target(3, 2);
    target.Canvas()->Draw(0, 0, *png.Graphic());
    EXPECT_EQ(target.Canvas()->Pixels(0, 0), clWhite);
    EXPECT_EQ(target.Canvas()->Pixels(1, 0), clRed);
}

TEST(Picture, FailuresKeepTheHeldGraphic)
{
    QTemporaryDir dir;
    TPicture pic;
    TBitmap bmp(4, 4);
    pic.SetGraphic(bmp);
    EXPECT_EQ(pic.Width(), 4);

    const QString unknown = dir.filePath(QStringLiteral("logo.xyz"));
    QFile f(unknown);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<svg/>");
    f.close();
    EXPECT_TRUE(MessageOf<EFileError>([&] { pic.LoadFromFile(unknown); }).contains(unknown));
    const QString missing = dir.filePath(QStringLiteral("missing.png"));
    EXPECT_TRUE(MessageOf<EFileError>([&] { pic.LoadFromFile(missing); }).contains(missing));
    EXPECT_EQ(pic.Width(), 4);
    EXPECT_EQ(pic.Graphic()->ClassName(), QStringLiteral("TBitmap"));

    TPicture copy;
    copy.Assign(pic);
    EXPECT_EQ(copy.Width(), 4);
    EXPECT_NE(copy.Graphic(), pic.Graphic());

    TPicture empty;
    // This has to come before Bitmap(), which creates a graphic and so ends the state that makes
    // saving fail.
    EXPECT_THROW(empty.SaveToFile(dir.filePath(QStringLiteral("x.bmp"))), EInvalidGraphic);
    EXPECT_EQ(empty.Bitmap()->Width(), 0); // asking for the bitmap makes an empty one
    EXPECT_EQ(empty.Graphic()->ClassName(), QStringLiteral("TBitmap"));
}

TEST(ImageList, StripsSplitIntoImagesAndDrawByIndex)
{
    TBitmap strip(48, 16);
    TCanvas &s = *strip.Canvas();
    const TColor colours[] = {clRed, clLime, clBlue};
    for (int i = 0; i < 3; ++i) {
        s.Brush()->SetColor(colours[i]);
        s.FillRect(Rect(i * 16, 0, i * 16 + 16, 16));
    }
    s.SetPixels(16, 15, clFuchsia); // a transparent pixel in the second image

    TImageList list(16, 16);
    EXPECT_EQ(list.Add(strip), 0);
    // Both calls cut the 48-pixel strip into three images and return the index of the first.
    // Images 0 to 2 are unmasked and 3 to 5 masked.
    EXPECT_EQ(list.AddMasked(strip, clFuchsia), 3);
    EXPECT_EQ(list.Count(), 6);

    TBitmap target(20, 20);
    Fill(target, clWhite);
    // Image 4 is the masked second one. Strip pixel (16,15) is its (0,15), which lands on (2,17)
    // when drawn at (2,2).
    list.Draw(*target.Canvas(), 2, 2, 4);
    EXPECT_EQ(target.Canvas()->Pixels(2, 2), clLime);
    EXPECT_EQ(target.Canvas()->Pixels(2, 17), clWhite); // masked pixel left out
    EXPECT_EQ(target.Canvas()->Pixels(18, 18), clWhite);
    list.Draw(*target.Canvas(), 2, 2, 1);
    EXPECT_EQ(target.Canvas()->Pixels(2, 17), clFuchsia); // unmasked copy keeps it

    Fill(target, clWhite);
    list.Draw(*target.Canvas(), 0, 0, 5, false); // disabled: embossed in the 3D colours
    EXPECT_EQ(target.Canvas()->Pixels(0, 0), ColorToRGB(clBtnShadow));
    // The highlight copy lies one pixel right and down of the shadow, so it reaches (16,16), just
    // outside the 16x16 image.
    EXPECT_EQ(target.Canvas()->Pixels(16, 16), ColorToRGB(clBtnHighlight));

    // Drawing with a bad index is ignored, while deleting with one throws.
    list.Draw(*target.Canvas(), 0, 0, 6); // out of range: nothing
    list.Draw(*target.Canvas(), 0, 0, -1);
    EXPECT_THROW(list.Delete(6), EListError);
    list.Delete(0);
    EXPECT_EQ(list.Count(), 5);

    TBitmap copy;
    // Deleting image 0 moved the others down by one, so index 0 is now the lime image.
    list.GetBitmap(0, copy);
    EXPECT_EQ(copy.Width(), 16);
    EXPECT_EQ(copy.Canvas()->Pixels(0, 0), clLime);

    // Stored images don't fit a new width, so changing it empties the list.
    list.SetWidth(32);
    EXPECT_EQ(list.Count(), 0);
}

TEST(ImageList, MaskBitmapAndNarrowStrips)
{
    TBitmap image(10, 8); // narrower than the list: one image
    Fill(image, clRed);
    TBitmap mask(10, 8);
    Fill(mask, clBlack);
    mask.Canvas()->SetPixels(0, 0, clWhite); // white = transparent
    TImageList list(16, 16);
    EXPECT_EQ(list.Add(image, &mask), 0);
    EXPECT_EQ(list.Count(), 1);
    TBitmap target(16, 16);
    Fill(target, clBlue);
    list.Draw(*target.Canvas(), 0, 0, 0);
    EXPECT_EQ(target.Canvas()->Pixels(0, 0), clBlue);
    EXPECT_EQ(target.Canvas()->Pixels(1, 0), clRed);
    // The image covers 10x8 of the 16x16 cell, and the rest of the cell has to act as transparent.
    // An empty bitmap adds nothing and returns -1.
    EXPECT_EQ(target.Canvas()->Pixels(12, 12), clBlue); // outside the small image
    EXPECT_EQ(list.Add(TBitmap()), -1);
}
