// Printing a tree to a PDF file: the tree keeps its size on paper whatever
// the printer's resolution, and the number of pages follows the tree's height
// in printer pages, rounded up, with no empty page for an exact fit.

#include "tree_view_fixture.h"

#include "platform/gfx/canvas.h"

#include <QElapsedTimer>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>

using namespace tree_test;

namespace {

// The page height in tree pixels: the printer's canvas takes the tree font at
// its size in points, and a page holds its height over the scale, the text
// height of "Tj" on the printer over that on the screen.
int PageHeightInTreePixels(TNodeTreeView &view, QPrinter &printer)
{
    TBitmap bitmap(1, 1);
    TCanvas &canvas = *bitmap.Canvas();
    canvas.SetFont(*view.Font());
    const double screen = canvas.TextHeight(QStringLiteral("Tj"));
    TFont onPrinter(*view.Font());
    onPrinter.SetHeight(-int(std::lround(view.Font()->Size() * printer.resolution() / 72.0)));
    canvas.SetFont(onPrinter);
    const double scale = canvas.TextHeight(QStringLiteral("Tj")) / screen;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    return int(std::nearbyint(page.height() / scale));
}

// A PDF printer at 150 dpi, a resolution other than the screen's.
void MakePdfPrinter(QPrinter &printer, const QString &path, int dpi = 150)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(dpi);
    printer.setOutputFileName(path);
}

int PdfPages(const QString &path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    if (!info.waitForFinished(10000))
        return -1;
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

// Paper 2 inches high holds 192 pixels of a screen at 96 dpi. A tree of 27
// rows of 18 (486 pixels, two and a half such pages) prints on 3 pages at every
// printer resolution: the scale follows the printer's text height, so a
// printer of 1,200 dpi prints the tree as large as one of 150 dpi does (at
// scale 1 it would print it an eighth as large, on one page).
TEST(TreePrint, TheTreeKeepsItsSizeOnPaperAtEveryResolution)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const int dpi : {96, 150, 300, 600, 1200}) {
        TViewFixture f(200, 50);
        f.AddTopLevel(27);
        ASSERT_EQ(f.View->GetTreeRect().Height(), 27 * 18);
        QPrinter printer;
        const QString path = dir.filePath(QStringLiteral("tree-%1.pdf").arg(dpi));
        MakePdfPrinter(printer, path, dpi);
        printer.setFullPage(true);
        ASSERT_TRUE(printer.setPageLayout(QPageLayout(QPageSize(QSizeF(2, 2), QPageSize::Inch),
                                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0))));
        ASSERT_EQ(printer.pageLayout().paintRectPixels(dpi).height(), 2 * dpi);
        ASSERT_TRUE(f.View->Print(&printer, false)) << dpi << " dpi";
        EXPECT_EQ(PdfPages(path), 3) << dpi << " dpi";
    }
}

TEST(TreePrint, PagesFollowTheTreeHeight)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case
    {
        const char *what;
        double pages;  // the tree's height in pages
        int expected;
    };
    const Case cases[] = {
        {"two and a half pages", 2.5, 3},
        {"one row", 0.0, 1},
        {"a little over one page", 1.1, 2},
    };
    for (const Case &c : cases) {
        TViewFixture f(200, 50);
        QPrinter printer;
        const QString path = dir.filePath(QString::fromLatin1(c.what) + ".pdf");
        MakePdfPrinter(printer, path);
        const int pageHeight = PageHeightInTreePixels(*f.View, printer);
        ASSERT_GT(pageHeight, 100);
        const int nodes = std::max(1, int(std::ceil(c.pages * pageHeight / 18.0)));
        f.AddTopLevel(nodes);
        const int colorBefore = int(f.View->Color());
        ASSERT_TRUE(f.View->Print(&printer, false)) << c.what;
        EXPECT_EQ(PdfPages(path), c.expected) << c.what << " (" << nodes << " rows of 18, page " << pageHeight << ")";
        EXPECT_EQ(int(f.View->Color()), colorBefore) << "the colour comes back after printing";
    }
}

TEST(TreePrint, ExactFitHasNoEmptyPage)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    QTemporaryDir dir;
    TViewFixture f(200, 50);
    QPrinter printer;
    MakePdfPrinter(printer, dir.filePath("exact.pdf"));
    const int pageHeight = PageHeightInTreePixels(*f.View, printer);
    // Rows as high as a whole page: two rows fill exactly two pages.
    f.Tree().SetDefaultNodeHeight(uint32_t(pageHeight));
    f.AddTopLevel(2);
    ASSERT_EQ(f.View->GetTreeRect().Height(), 2 * pageHeight);
    ASSERT_TRUE(f.View->Print(&printer, false));
    EXPECT_EQ(PdfPages(dir.filePath("exact.pdf")), 2);
}

TEST(TreePrint, NoPrinterPrintsNothing)
{
    TViewFixture f(200, 50);
    f.AddTopLevel(3);
    EXPECT_FALSE(f.View->Print(nullptr, true));
    EXPECT_FALSE(f.Tree().TreeStates().Contains(tsPainting));
}
