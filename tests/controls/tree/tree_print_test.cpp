// Printing a tree to a PDF file: the number of pages follows the tree's
// height in printer pages, rounded up, with no empty page for an exact fit.

#include "tree_view_fixture.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>

using namespace tree_test;

namespace {

// The page height in tree pixels, the way printing scales it.
int PageHeightInTreePixels(TNodeTreeView &view, QPrinter &printer)
{
    const QFont font = view.Font()->ToQFont();
    const double scale = QFontMetricsF(font, &printer).height() / QFontMetricsF(font).height();
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    return int(std::nearbyint(page.height() / scale));
}

// A PDF printer at 150 dpi, a resolution other than the screen's. The tree's
// font keeps its pixel size on the printer, so a page is as many tree pixels
// as printer pixels: at 1,200 dpi each page printed was a picture of 130
// million pixels, at 150 dpi one of two million.
void MakePdfPrinter(QPrinter &printer, const QString &path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(150);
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
