// Printing a grid: to PDF through the grid's printer (read back with the
// poppler tools), preview and page drawing onto an image, and the ranges the
// grid refuses.

#include "platform/grid/grid_test_util.h"

#include "controls/grid/print/grid_print_render.h"
#include "controls/grid/loom_string_grid.h"

#include "platform/gfx/canvas.h"
#include "platform/rtl/datetime.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <vector>

namespace {

using namespace gridtest;

QString Tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class GridPrint : public UiTest
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Grid = new TLoomStringGrid(Form);
        Grid->SetParent(Form);
        Grid->SetFixedRows(0);
        Grid->SetFixedCols(0);
        Grid->SetColCount(3);
        Grid->SetRowCount(30);
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 3; ++c)
                Grid->SetCells(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
        // Ten rows a page, so that the page count does not hang on font metrics.
        Grid->OnPrintNewPage = [](TObject *, int row, bool &np) { np = row % 10 == 0; };
    }
    void TearDown() override
    {
        delete Form;
        UiTest::TearDown();
    }

    QString PrintToPdf(const QString &name)
    {
        const QString path = Dir.filePath(name);
        Grid->Printer()->setOutputFormat(QPrinter::PdfFormat);
        Grid->Printer()->setOutputFileName(path);
        Grid->Print();
        return path;
    }

    TForm *Form = nullptr;
    TLoomStringGrid *Grid = nullptr;
    QTemporaryDir Dir;
};

bool HasPoppler() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

TEST_F(GridPrint, ThreePagesToPdfWithHeaderFooterAndLines)
{
    if (!HasPoppler())
        GTEST_SKIP() << "poppler-utils missing";
    TPrintSettings &ps = *Grid->PrintSettings();
    ps.SetPageNr(ppBottomCenter);
    ps.SetPagePrefix(QStringLiteral("Page"));
    ps.SetTitle(ppTopLeft);
    ps.SetTitleText(QStringLiteral("Stock list"));
    ps.SetJobName(QStringLiteral("T"));
    const QString pdf = PrintToPdf(QStringLiteral("three.pdf"));

    const QString info = Tool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+T\\b")))) << info.toStdString();
    for (int page = 1; page <= 3; ++page) {
        const QString text = Tool(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                  QString::number(page), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1/3").arg(page))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Stock list"))) << text.toStdString();
        const int first = (page - 1) * 10;
        EXPECT_TRUE(text.contains(QStringLiteral("r%1c0").arg(first))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("r%1c2").arg(first + 9))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("r%1c0").arg(first + 10))) << text.toStdString();
    }

    // The first page rendered: the cell borders are long dark lines.
    const QString png = Dir.filePath(QStringLiteral("p1"));
    Tool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"),
                                     QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                     QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, png});
    QImage img(png + QStringLiteral(".png"));
    ASSERT_FALSE(img.isNull());
    // A row of the image belongs to a line when it holds a long run of
    // grey pixels (thin lines come out anti-aliased).
    int longLines = 0;
    for (int y = 0; y < img.height(); ++y) {
        int run = 0, longest = 0;
        for (int x = 0; x < img.width(); ++x) {
            run = qGray(img.pixel(x, y)) < 200 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        longLines += longest > img.width() / 10;
    }
    // Eleven row borders (above and below ten rows); no text makes a run
    // that long.
    EXPECT_GE(longLines, 11);
}

TEST_F(GridPrint, PrintStartRangeAndFastPrint)
{
    if (!HasPoppler())
        GTEST_SKIP() << "poppler-utils missing";
    int counted = -1;
    Grid->OnPrintStart = [&](TObject *, int n, int &from, int &to) {
        counted = n;
        from = 2;
        to = 3;
    };
    Grid->PrintSettings()->SetPageNr(ppBottomRight);
    QString pdf = PrintToPdf(QStringLiteral("range.pdf"));
    EXPECT_EQ(counted, 3);
    EXPECT_TRUE(Tool(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))));
    QString text = Tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("2/3")));
    EXPECT_FALSE(text.contains(QStringLiteral("r0c0")));

    // An inverted range prints nothing and leaves no file.
    Grid->OnPrintStart = [](TObject *, int, int &from, int &to) {
        from = 3;
        to = 1;
    };
    pdf = PrintToPdf(QStringLiteral("none.pdf"));
    EXPECT_FALSE(QFile::exists(pdf));

    // Not counted: the numbers carry no page count.
    Grid->OnPrintStart = nullptr;
    Grid->FFastPrint = true;
    pdf = PrintToPdf(QStringLiteral("fast.pdf"));
    text = Tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_FALSE(text.contains(QStringLiteral("/3")));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b3\\b"))));
}

// OnPrintCancel is asked after each printed page, in the output: the pages
// are counted without it, so OnPrintStart hears the whole count and a page
// printed before a cancel carries it ("1/3"); the pages after the cancel are
// not printed.
TEST_F(GridPrint, ACancelStopsTheOutputAfterItsPageAndKeepsTheCount)
{
    if (!HasPoppler())
        GTEST_SKIP() << "poppler-utils missing";
    struct TCase
    {
        const char *Name;
        int CancelAfter; // 0: never
        int Printed;
    } const cases[] = {
        {"after the first page", 1, 1},
        {"after the last page", 3, 3},
        {"never", 0, 3},
    };
    Grid->PrintSettings()->SetPageNr(ppBottomRight);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList heard;
        Grid->OnPrintStart = [&](TObject *, int n, int &, int &) { heard << QStringLiteral("start %1").arg(n); };
        Grid->OnPrintCancel = [&](TObject *, int page, bool &cancel) {
            heard << QStringLiteral("cancel? %1").arg(page);
            cancel = page == c.CancelAfter;
        };
        const QString pdf = PrintToPdf(QStringLiteral("cancel%1.pdf").arg(c.CancelAfter));
        QStringList expected{QStringLiteral("start 3")};
        for (int page = 1; page <= c.Printed; ++page)
            expected << QStringLiteral("cancel? %1").arg(page);
        EXPECT_EQ(heard, expected);
        EXPECT_TRUE(Tool(QStringLiteral("pdfinfo"), {pdf})
                        .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(c.Printed))));
        for (int page = 1; page <= c.Printed; ++page) {
            const QString text =
                Tool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                  QString::number(page), pdf, QStringLiteral("-")});
            EXPECT_TRUE(text.contains(QStringLiteral("%1/3").arg(page))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("r%1c0").arg((page - 1) * 10))) << text.toStdString();
        }
    }

    // A preview of the pages 1 to 3 (the range the last print left) is
    // output too: it asks after each page it draws and stops at a cancel.
    QStringList heard;
    Grid->OnPrintStart = [&](TObject *, int n, int &, int &) { heard << QStringLiteral("start %1").arg(n); };
    Grid->OnPrintCancel = [&](TObject *, int page, bool &cancel) {
        heard << QStringLiteral("cancel? %1").arg(page);
        cancel = page == 2;
    };
    QImage img(600, 800, QImage::Format_RGB32);
    QPainter painter(&img);
    TCanvas canvas(&painter);
    Grid->PrintPreview(&canvas, TRect{0, 0, 600, 800});
    painter.end();
    EXPECT_EQ(heard, QStringList({QStringLiteral("start 3"), QStringLiteral("cancel? 1"), QStringLiteral("cancel? 2")}));
    EXPECT_EQ(Grid->PrintPageCount(), 3);
}

TEST_F(GridPrint, RangesOutsideTheGridRaise)
{
    const TGridRect bad[] = {{0, 0, 3, 5}, {0, 0, 2, 30}, {2, 0, 1, 5}, {-1, 0, 1, 1}};
    Grid->Printer()->setOutputFormat(QPrinter::PdfFormat);
    Grid->Printer()->setOutputFileName(Dir.filePath(QStringLiteral("bad.pdf")));
    for (const TGridRect &r : bad)
        EXPECT_THROW(Grid->PrintRect(r), ELoomGridError) << r.Left << "," << r.Top << "," << r.Right;
    // A rectangle of 10,000 columns is refused before anything is measured.
    Grid->SetColCount(10000);
    EXPECT_THROW(Grid->PrintRect({0, 0, 9999, 3}), ELoomGridError);
    EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("bad.pdf"))));
}

// Dark pixels of an image inside and outside a rectangle.
std::pair<int, int> DarkInOut(const QImage &img, const QRect &r)
{
    int in = 0, out = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                (r.contains(x, y) ? in : out)++;
    return {in, out};
}

TEST_F(GridPrint, PreviewDrawsTheChosenPageInsideItsRectangle)
{
    Grid->PrintSettings()->SetPageNr(ppBottomCenter);
    auto draw = [&](auto &&how) {
        QImage img(600, 800, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        TCanvas canvas(&painter);
        how(canvas);
        painter.end();
        return img;
    };
    const TRect area{50, 40, 550, 760};
    const QImage page1 = draw([&](TCanvas &c) { Grid->PrintPreview(&c, area); });
    EXPECT_EQ(Grid->PrintPageCount(), 3);
    Grid->SelectPreviewPage(3);
    const QImage page3 = draw([&](TCanvas &c) { Grid->PrintPreview(&c, area); });
    Grid->SelectPreviewPage(1);
    const QImage first = draw([&](TCanvas &c) { Grid->PrintDraw(&c, area); });

    const QRect r(50, 40, 500, 720);
    const auto [in1, out1] = DarkInOut(page1, r);
    EXPECT_GT(in1, 500);
    EXPECT_EQ(out1, 0);
    EXPECT_NE(page1, page3); // other rows, other page number
    const auto [inF, outF] = DarkInOut(first, r);
    EXPECT_GT(inF, 500);
    EXPECT_EQ(outF, 0);
    EXPECT_NE(page1, first); // "1/3" in the preview, "1" when drawn alone
}

TEST_F(GridPrint, FontHeightsInTenthsOfMillimetres)
{
    EXPECT_EQ(Grid->MapFontHeight(10), -35);  // 10 x 254 / 72 = 35.27
    EXPECT_EQ(Grid->MapFontHeight(72), -254);
    EXPECT_EQ(Grid->MapFontSize(254), 72);
    EXPECT_EQ(Grid->MapFontSize(35), 9);
}

} // namespace

namespace {

// The smallest rectangle holding every pixel the test accepts.
template <class Pred>
QRect Box(const QImage &img, Pred pred)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (pred(img.pixel(x, y)))
                r |= QRect(x, y, 1, 1);
    return r;
}

// The grid's first page drawn on a white 600 x 800 picture.
QImage FirstPage(TLoomStringGrid &grid)
{
    QImage img(600, 800, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    TCanvas canvas(&painter);
    grid.PrintDraw(&canvas, TRect{0, 0, 600, 800});
    painter.end();
    return img;
}

bool IsRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; }
bool IsYellow(QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 60; }
bool IsLime(QRgb p) { return qRed(p) < 60 && qGreen(p) > 200 && qBlue(p) < 60; }

// Cells on paper are painted as on screen: their colours, merged areas
// drawn whole, cell graphics only when the settings ask for them.
TEST_F(GridPrint, CellsOnPaperKeepTheirColoursMergesAndGraphics)
{
    Grid->SetColors(1, 1, clRed);
    Grid->AddProgress(2, 4, clLime, clWhite);
    Grid->SetCells(2, 4, QStringLiteral("60"));
    Grid->MergeCells(0, 5, 2, 2);
    Grid->SetColors(0, 5, clYellow);
    for (const bool graphics : {true, false}) {
        Grid->PrintSettings()->SetPrintGraphics(graphics);
        const QImage img = FirstPage(*Grid);

        // The red cell's background fills its box, not only its text.
        const QRect red = Box(img, IsRed);
        ASSERT_FALSE(red.isEmpty()) << graphics;
        int redCount = 0;
        for (int y = red.top(); y <= red.bottom(); ++y)
            for (int x = red.left(); x <= red.right(); ++x)
                redCount += IsRed(img.pixel(x, y));
        EXPECT_GT(redCount * 10, red.width() * red.height() * 6) << graphics;

        // The merged area: one yellow box two rows high and two columns
        // wide, with no cell border across its middle.
        const QRect yellow = Box(img, IsYellow);
        ASSERT_FALSE(yellow.isEmpty()) << graphics;
        EXPECT_NEAR(yellow.height(), 2 * red.height(), 4) << graphics;
        EXPECT_GT(yellow.width(), red.width() + 10) << graphics;
        const int midY = yellow.center().y() + yellow.height() / 4;
        for (int x = yellow.left() + 1; x < yellow.right(); ++x)
            ASSERT_TRUE(IsYellow(img.pixel(x, midY))) << graphics << " x " << x;
        for (int y = yellow.center().y(); y < yellow.bottom(); ++y)
            ASSERT_TRUE(IsYellow(img.pixel(yellow.center().x(), y))) << graphics << " y " << y;

        // The progress bar is a graphic: on paper only with PrintGraphics.
        EXPECT_EQ(!Box(img, IsLime).isEmpty(), graphics);
    }
}

// A merged area that a page break cuts is drawn on each page over its own
// rows there: on the next page it covers the rows of the area that page
// holds, and the rows below the area keep their own cells.
TEST_F(GridPrint, AMergedAreaCutByAPageCoversOnlyItsOwnRowsOnTheNextPage)
{
    Grid->MergeCells(0, 8, 2, 4); // rows 8 to 11: two on page 1, two on page 2
    Grid->SetColors(0, 8, clYellow);
    Grid->SetColors(2, 10, clRed); // one row high, beside the area on page 2
    Grid->SetColors(0, 12, clLime); // the row right below the area
    auto page = [&](int n) {
        Grid->SelectPreviewPage(n);
        QImage img(600, 800, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        TCanvas canvas(&painter);
        Grid->PrintPreview(&canvas, TRect{0, 0, 600, 800});
        painter.end();
        return img;
    };
    const QImage first = page(1);
    ASSERT_EQ(Grid->PrintPageCount(), 3);
    const QImage second = page(2);
    const QRect red = Box(second, IsRed), yellow = Box(second, IsYellow), lime = Box(second, IsLime);
    ASSERT_FALSE(red.isEmpty());
    ASSERT_FALSE(yellow.isEmpty());
    ASSERT_FALSE(lime.isEmpty()) << "the row below the area keeps its own cell";
    EXPECT_NEAR(yellow.height(), 2 * red.height(), 4) << "two rows of the area on page 2";
    EXPECT_LE(yellow.bottom(), lime.top()) << "the area stops above the next row";
    // Page 1 holds the area's first two rows, from its base cell on.
    const QRect red1 = Box(first, IsRed), yellow1 = Box(first, IsYellow);
    EXPECT_TRUE(red1.isEmpty());
    ASSERT_FALSE(yellow1.isEmpty());
    EXPECT_NEAR(yellow1.height(), 2 * red.height(), 4);
    Grid->SelectPreviewPage(1);
}

// Word boxes of one PDF page: word -> rectangle (points).
std::map<QString, QRectF> Words(const QString &pdf)
{
    std::map<QString, QRectF> out;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                           QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return out;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out[m.captured(5)] = QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    }
    return out;
}

TEST_F(GridPrint, CellsOnPaperKeepTheirAlignmentFontsAndDataKinds)
{
    if (!HasPoppler())
        GTEST_SKIP() << "poppler-utils missing";
    Grid->SetCells(1, 2, QStringLiteral("rightw"));
    Grid->SetAlignments(1, 2, taRightJustify);
    Grid->SetCells(1, 3, QStringLiteral("leftwordmuchlonger"));
    Grid->SetCells(2, 2, QStringLiteral("smallword"));
    Grid->SetCells(2, 3, QStringLiteral("bigword"));
    Grid->SetFontSizes(2, 3, 20);
    Grid->SetCells(0, 4, QStringLiteral("plaincheck"));
    Grid->AddCheckBox(0, 4, true, false);
    Grid->SetCells(0, 6, QStringLiteral("datacheck"));
    Grid->AddCheckBox(0, 6, true, true);
    const auto words = Words(PrintToPdf(QStringLiteral("cells.pdf")));
    for (const char *w : {"rightw", "leftwordmuchlonger", "smallword", "bigword", "plaincheck"})
        ASSERT_TRUE(words.count(QString::fromLatin1(w))) << w;
    const QRectF right = words.at(QStringLiteral("rightw"));
    const QRectF left = words.at(QStringLiteral("leftwordmuchlonger"));
    // The long text sets the column's width; the short right-aligned one
    // ends where the long one ends, far from where it starts.
    EXPECT_GT(right.left(), left.left() + left.width() / 2);
    EXPECT_NEAR(right.right(), left.right(), 6);
    EXPECT_GT(words.at(QStringLiteral("bigword")).height(), 1.6 * words.at(QStringLiteral("smallword")).height());
    // A check box without graphics prints its text; a data check box has
    // only data for text and prints nothing.
    EXPECT_FALSE(words.count(QStringLiteral("datacheck")));
}

// The print border hook decides a cell's sides and pen on paper.
TEST_F(GridPrint, ThePrintBorderHookChoosesSidesAndPen)
{
    auto draw = [&] { return FirstPage(*Grid); };
    // The longest horizontal run of pixels the test accepts, over the page.
    auto longestRun = [](const QImage &img, auto pred) {
        int longest = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0, run = 0; x < img.width(); ++x) {
                run = pred(img.pixel(x, y)) ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        return longest;
    };
    auto dark = [](QRgb p) { return qGray(p) < 160 && qRed(p) < 150; };
    const int plainLines = longestRun(draw(), dark);
    EXPECT_GT(plainLines, 60) << "pbSingle draws the cells' sides";

    Grid->OnGetCellPrintBorder = [](TObject *, int, int, TPen *, TCellBorders &b) { b = TCellBorders(); };
    EXPECT_LT(longestRun(draw(), dark), 30) << "no sides left: no long lines";

    Grid->PrintSettings()->SetBorders(pbNoborder);
    Grid->OnGetCellPrintBorder = [](TObject *, int r, int c, TPen *pen, TCellBorders &b) {
        if (r == 1 && c == 1) {
            b = TCellBorders{cbBottom};
            pen->SetColor(clRed);
        }
    };
    const QImage one = draw();
    EXPECT_GT(longestRun(one, [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 80; }), 20);
    EXPECT_LT(longestRun(one, dark), 30);
}

// A turned cell is measured by its turned box: text at 90 degrees makes its
// row tall and leaves its column narrow.
TEST_F(GridPrint, ATurnedCellIsMeasuredByItsTurnedBox)
{
    const QString text = QStringLiteral("averylongtextstandingonitsend");
    Grid->SetCells(1, 3, text);
    Grid->SetCells(2, 3, text);
    Grid->AddRotated(1, 3, 90, text);
    for (int r = 0; r < 30; ++r)
        if (r != 3)
            Grid->SetCells(1, r, QStringLiteral("x"));
    gridprint::TGridPrintJob job(*Grid, {0, 0, 2, 29}, false);
    const gridprint::TPrintLayout &layout = job.Layout(2100, 2970);
    ASSERT_GT(layout.PageCount(), 0);
    int turnedRow = 0, plainRow = 0;
    for (const auto &page : layout.Pages)
        for (const auto &row : page.Rows) {
            if (row.Row == 3)
                turnedRow = row.Height;
            if (row.Row == 4)
                plainRow = row.Height;
        }
    int turnedCol = 0, plainCol = 0;
    for (const auto &c : layout.Strips.front().Columns) {
        if (c.Col == 1)
            turnedCol = c.Width;
        if (c.Col == 2)
            plainCol = c.Width;
    }
    EXPECT_GT(turnedRow, 3 * plainRow);
    EXPECT_LT(turnedCol * 3, plainCol);
}

bool IsBlue(QRgb p) { return qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60; }

// A printed page with fills, a big font and a side the border hook colours:
// every cell's text is on the page, each font stays with its own cell, the
// fills show, and the coloured side is drawn whole along the filled cell
// below it.
TEST_F(GridPrint, APdfPageKeepsEveryCellItsFontsFillsAndSides)
{
    if (!HasPoppler())
        GTEST_SKIP() << "poppler-utils missing";
    Grid->SetColors(2, 1, clBlue);
    Grid->SetColors(1, 4, clYellow);
    Grid->SetFontSizes(2, 2, 20);
    Grid->OnGetCellPrintBorder = [](TObject *, int r, int c, TPen *pen, TCellBorders &b) {
        if (r == 3 && c == 1) {
            b = TCellBorders{cbBottom};
            pen->SetColor(clRed);
            pen->SetWidth(10);
        }
    };
    const QString pdf = PrintToPdf(QStringLiteral("sides.pdf"));

    const auto words = Words(pdf);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(words.count(QStringLiteral("r%1c%2").arg(r).arg(c))) << r << " " << c;
    ASSERT_TRUE(words.count(QStringLiteral("r2c2")) && words.count(QStringLiteral("r3c0")));
    // The big cell is big; the first cell after it (next row) is not.
    const double small = words.at(QStringLiteral("r4c0")).height();
    EXPECT_GT(words.at(QStringLiteral("r2c2")).height(), 1.6 * small);
    EXPECT_NEAR(words.at(QStringLiteral("r3c0")).height(), small, 0.2 * small);

    const QString png = Dir.filePath(QStringLiteral("sides"));
    Tool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-f"),
                                     QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                     QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, png});
    const QImage img(png + QStringLiteral(".png"));
    ASSERT_FALSE(img.isNull());
    EXPECT_FALSE(Box(img, IsBlue).isEmpty());
    const QRect yellow = Box(img, IsYellow);
    const QRect red = Box(img, IsRed);
    ASSERT_FALSE(yellow.isEmpty());
    ASSERT_FALSE(red.isEmpty());
    // The red side lies on the yellow cell's top edge, as long as the cell
    // is wide, and keeps its whole width (1 mm: 5.7 pixels) over the fill:
    // the fill shows only below it.
    EXPECT_GE(red.width(), yellow.width() - 4);
    EXPECT_NEAR(yellow.top(), red.bottom() + 1, 1);
    int thick = 0;
    for (int y = red.top(); y <= red.bottom(); ++y)
        thick += IsRed(img.pixel(yellow.center().x(), y));
    EXPECT_GE(thick, 5);
}

// Sides that meet on one line are drawn as one line; a side the border hook
// takes away still leaves its gap in that line.
TEST_F(GridPrint, ASideTheHookTakesAwayLeavesAGapInItsLine)
{
    Grid->OnGetCellPrintBorder = [](TObject *, int r, int c, TPen *, TCellBorders &b) {
        if (c == 1 && r == 5)
            b = b - cbBottom;
        if (c == 1 && r == 6)
            b = b - cbTop;
    };
    const QImage img = FirstPage(*Grid);
    // The longest run of dark pixels of each pixel row.
    struct TRun
    {
        int Left = 0, Length = 0;
    };
    std::vector<TRun> runs(size_t(img.height()));
    int longest = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0, start = 0; x < img.width(); ++x) {
            if (qGray(img.pixel(x, y)) >= 128) {
                start = x + 1;
                continue;
            }
            if (x - start + 1 > runs[size_t(y)].Length)
                runs[size_t(y)] = {start, x - start + 1};
        }
        longest = std::max(longest, runs[size_t(y)].Length);
    }
    ASSERT_GT(longest, 60);
    int whole = 0;
    for (const TRun &r : runs)
        whole += r.Length >= longest - 2;
    // Ten rows: eleven lines across the table, one of them broken where
    // its middle cell's part is missing.
    EXPECT_EQ(whole, 10);
    int broken = 0;
    for (const TRun &r : runs)
        broken += r.Length > longest / 5 && r.Length < longest - 10;
    EXPECT_GE(broken, 1);
}

// A grid that keeps what its export notification hears.
class NoticeGrid : public TLoomStringGrid
{
public:
    using TLoomStringGrid::TLoomStringGrid;
    std::vector<std::pair<int, int>> Notices; // (state, row)

protected:
    void ExportNotification(int AState, int ARow) override { Notices.emplace_back(AState, ARow); }
};

// The rows a print lays out report 3 when the print leaves rows out (it starts
// below the fixed rows or ends before the last row above the footers), 1 when
// it takes every row; the start (0) and the end (2) bracket them, on paper and
// in the preview alike.
TEST_F(GridPrint, EachPrintedRowTellsWhetherThePrintLeavesRowsOut)
{
    auto *g = new NoticeGrid(Form);
    g->SetParent(Form);
    g->SetColCount(2);
    g->SetRowCount(6);
    g->SetFixedRows(1);
    for (int r = 0; r < 6; ++r)
        g->SetCells(0, r, QStringLiteral("r%1").arg(r));
    g->Printer()->setOutputFormat(QPrinter::PdfFormat);
    g->Printer()->setOutputFileName(Dir.filePath(QStringLiteral("notices.pdf")));
    struct TCase
    {
        TGridRect Rect;
        int Footers;
        int RowState;
    };
    const TCase cases[] = {
        {{0, 2, 1, 4}, 0, 3}, // rows 2-4 of six: both ends left out
        {{0, 2, 1, 5}, 0, 3}, // starts below the fixed row
        {{0, 1, 1, 4}, 0, 3}, // ends before the last row
        {{0, 1, 1, 5}, 0, 1}, // every row below the fixed one
        {{0, 0, 1, 5}, 0, 1}, // the whole grid
        {{0, 1, 1, 4}, 1, 1}, // the last row is a footer: nothing left out
        {{0, 1, 1, 3}, 1, 3},
    };
    for (const TCase &c : cases) {
        g->SetFixedFooters(c.Footers);
        const auto check = [&](const char *how) {
            ASSERT_GE(g->Notices.size(), 2u) << how;
            EXPECT_EQ(g->Notices.front(), std::make_pair(0, -1)) << how;
            EXPECT_EQ(g->Notices.back(), std::make_pair(2, -1)) << how;
            std::vector<int> rows;
            for (std::size_t i = 1; i + 1 < g->Notices.size(); ++i) {
                EXPECT_EQ(g->Notices[i].first, c.RowState) << how << " row " << g->Notices[i].second;
                rows.push_back(g->Notices[i].second);
            }
            for (int r = c.Rect.Top; r <= c.Rect.Bottom; ++r)
                EXPECT_NE(std::find(rows.begin(), rows.end(), r), rows.end()) << how << " row " << r;
        };
        g->Notices.clear();
        g->PrintRect(c.Rect);
        check("print");
        g->Notices.clear();
        QImage img(300, 400, QImage::Format_RGB32);
        QPainter painter(&img);
        TCanvas canvas(&painter);
        g->PrintPreviewRect(&canvas, TRect(0, 0, 300, 400), c.Rect);
        painter.end();
        check("preview");
    }
}

} // namespace
