// Printing only the selected rows or columns to PDF (read back with
// pdftotext), the page events, and merged areas that cross a page border.

#include "platform/grid/grid_test_util.h"

#include "controls/grid/loom_string_grid.h"

#include "platform/gfx/canvas.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <vector>

namespace {

using namespace gridtest;

// Reads one page by giving it as both first and last page; -layout keeps the text in its columns
// and the final "-" sends it to standard output. On failure the marker text is returned, in which
// a search for a cell's text finds nothing and which shows up in the failure message.
QString PdfText(const QString &pdf, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                          QString::number(page), QStringLiteral("-layout"), pdf,
                                          QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes the number from pdfinfo's "Pages:" line. Without such a line, as when the tool gives no
// output, the result is -1, which matches no expected count.
int PdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Looks for pdftotext alone and takes it as the sign that the poppler tools are installed; tests
// that read a PDF back skip themselves without it.
bool PopplerPresent() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

// Forty rows under a header row; rows 5 to 34 selected. A page break is forced
// after rows 14 and 24, so the selection fills three pages of ten rows.
class GridPrintSelected : public UiTest
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Grid = new TLoomStringGrid(Form);
        Grid->SetParent(Form);
        Grid->SetColCount(3);
        Grid->SetRowCount(40);
        Grid->SetFixedRows(1);
        Grid->SetFixedCols(0);
        for (int c = 0; c < 3; ++c)
            Grid->SetCells(c, 0, QStringLiteral("hdr%1").arg(c));
        for (int r = 1; r < 40; ++r)
            for (int c = 0; c < 3; ++c)
                Grid->SetCells(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
        Grid->SetSelection(TGridRect{0, 5, 2, 34});
        // The handler is asked about the row to be printed next, so true for 15 puts row 15 at the
        // top of page 2. The pages hold rows 5 to 14, 15 to 24 and 25 to 34, whatever the font
        // metrics.
        Grid->OnPrintNewPage = [](TObject *, int row, bool &np) { np = row == 15 || row == 25; };
        Grid->Printer()->setOutputFormat(QPrinter::PdfFormat);
    }
    void TearDown() override
    {
        // Frees the grid too, as the form is its owner, and does so before the base class cleans
        // up.
        delete Form;
        UiTest::TearDown();
    }
    // The output name has to be set before printing starts. Each caller passes its own name, so no
    // PDF overwrites another within a test.
    QString PrintSelectedRows(const QString &name)
    {
        const QString path = Dir.filePath(name);
        Grid->Printer()->setOutputFileName(path);
        Grid->PrintSelectedRows();
        return path;
    }

    TForm *Form = nullptr;
    TLoomStringGrid *Grid = nullptr;
    // Deletes the directory with the PDFs in it when the fixture is destroyed.
    QTemporaryDir Dir;
};

TEST_F(GridPrintSelected, OnlySelectedRowsPrintAndFixedRowsFollowTheSetting)
{
    if (!PopplerPresent())
        GTEST_SKIP() << "poppler-utils missing";
    struct Case
    {
        bool FixedCellsAlways;
        bool HeaderExpected;
    };
    for (const Case &k : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(k.FixedCellsAlways);
        Grid->PrintSettings()->SetFixedCellsAlways(k.FixedCellsAlways);
        // Repeating is on in both cases, so FixedCellsAlways alone decides: with it off, the
        // header must be absent although repeating was asked for.
        Grid->PrintSettings()->SetRepeatFixedRows(true);
        const QString pdf = PrintSelectedRows(QStringLiteral("sel%1.pdf").arg(k.FixedCellsAlways));
        ASSERT_EQ(PdfPages(pdf), 3);
        for (int page = 1; page <= 3; ++page) {
            const QString text = PdfText(pdf, page);
            // Page 2 gives 5 + 10 = 15, so rows 15 to 24 are wanted there. All rows from 1 to 39
            // are looked up on each page, which also catches a row printed on the wrong page or
            // from outside the selection.
            const int first = 5 + (page - 1) * 10;
            for (int r = 1; r < 40; ++r) {
                const bool want = r >= first && r < first + 10;
                EXPECT_EQ(text.contains(QRegularExpression(QStringLiteral("\\br%1c1\\b").arg(r))), want)
                    << "page " << page << " row " << r << "\n" << text.toStdString();
            }
            EXPECT_EQ(text.contains(QStringLiteral("hdr1")), k.HeaderExpected) << text.toStdString();
        }
    }
}

TEST_F(GridPrintSelected, SelectedColumnsAndDisjunctRows)
{
    if (!PopplerPresent())
        GTEST_SKIP() << "poppler-utils missing";
    // Only column 1 of rows 5..34.
    Grid->SetSelection(TGridRect{1, 5, 1, 34});
    QString pdf = Dir.filePath(QStringLiteral("cols.pdf"));
    Grid->Printer()->setOutputFileName(pdf);
    Grid->PrintSelectedCols();
    QString text = PdfText(pdf, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("r5c1"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("r5c0"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("r5c2"))) << text.toStdString();

    // Disjunct row selection prints the flagged rows with every column.
    Grid->OnPrintNewPage = nullptr;
    Grid->MouseActions()->SetDisjunctRowSelect(true);
    // Row 3 lies outside the rectangle selected above and row 30 inside it, and that rectangle
    // covers column 1 only. Finding just these two rows, with columns 0 and 2, shows that the row
    // flags decide and not the rectangle.
    Grid->SetRowSelect(3, true);
    Grid->SetRowSelect(30, true);
    pdf = PrintSelectedRows(QStringLiteral("disjunct.pdf"));
    text = PdfText(pdf, 1);
    for (int r = 1; r < 40; ++r)
        EXPECT_EQ(text.contains(QRegularExpression(QStringLiteral("\\br%1c0\\b").arg(r))), r == 3 || r == 30)
            << r << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("r30c2"))) << text.toStdString();
}

TEST_F(GridPrintSelected, PageEventsFireOncePerPageWithItsNumber)
{
    std::vector<int> started, done, doneNextRow;
    Grid->OnPrintPage = [&](TObject *, TCanvas *canvas, int page, int w, int h) {
        EXPECT_NE(canvas, nullptr);
        EXPECT_GT(w, 0);
        EXPECT_GT(h, 0);
        started.push_back(page);
    };
    // nextRow is the first row after the finished page: 15 and 25 at the breaks, and 35 after the
    // last page, one past the selection's end.
    Grid->OnPrintPageDone = [&](TObject *, TCanvas *, int nextRow, int, int page, int, int) {
        done.push_back(page);
        doneNextRow.push_back(nextRow);
    };
    std::vector<int> measured;
    // The height is changed through the reference. Row 7 becomes three times as tall, and the page
    // numbers and next rows expected below must still hold.
    Grid->OnPrintSetRowHeight = [&](TObject *, int row, int &height) {
        measured.push_back(row);
        if (row == 7)
            height *= 3;
    };
    // Only the events matter here, the PDF is not read back, so this test runs without the poppler
    // tools.
    PrintSelectedRows(QStringLiteral("events.pdf"));
    EXPECT_EQ(started, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(done, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(doneNextRow, (std::vector<int>{15, 25, 35}));
    // Every printed row was measured; rows outside the selection were not laid out.
    for (int r = 5; r <= 34; ++r)
        EXPECT_NE(std::find(measured.begin(), measured.end(), r), measured.end()) << r;
    EXPECT_EQ(std::find(measured.begin(), measured.end(), 36), measured.end());

    // The preview raises them too, for the pages it draws.
    started.clear();
    QImage img(800, 1100, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    TCanvas canvas;
    canvas.Attach(&painter);
    Grid->PrintPreviewSelectedRows(&canvas, TRect(0, 0, 800, 1100));
    // Ends the canvas's use of the painter while the painter still exists.
    canvas.Detach();
    EXPECT_EQ(started, (std::vector<int>{1, 2, 3}));
}

TEST_F(GridPrintSelected, MergedAreaAcrossAPageBorderPrintsOnBothPages)
{
    if (!PopplerPresent())
        GTEST_SKIP() << "poppler-utils missing";
    // Rows 13 to 16 of column 1 merged; the page breaks after row 14.
    Grid->SetCells(1, 13, QStringLiteral("SPANNING"));
    Grid->MergeCells(1, 13, 1, 4);
    const QString pdf = PrintSelectedRows(QStringLiteral("merged.pdf"));
    EXPECT_TRUE(PdfText(pdf, 1).contains(QStringLiteral("SPANNING"))) << PdfText(pdf, 1).toStdString();
    EXPECT_TRUE(PdfText(pdf, 2).contains(QStringLiteral("SPANNING"))) << PdfText(pdf, 2).toStdString();
    // Page 3 starts at row 25, well below the area's last row 16.
    EXPECT_FALSE(PdfText(pdf, 3).contains(QStringLiteral("SPANNING")));
    // Drawn once per page: the text appears a single time on page 2.
    EXPECT_EQ(PdfText(pdf, 2).count(QStringLiteral("SPANNING")), 1);
}

} // namespace
