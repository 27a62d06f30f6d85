// What every export tells the grid's notification hook, progress reports,
// inserting delimited text below the grid, and pictures beside the HTML page.

#include "grid_files_fixture.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/grid_cell_drawer.h"
#include "controls/grid/core/int_list.h"
#include "support/fake_services.h"

#include "platform/gfx/bitmap.h"
#include "platform/rtl/streams.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QGuiApplication>

using namespace gridfilestest;

namespace {

// Turns both notification hooks into text of the form state:row, so a test can compare a whole
// sequence in one check. Import entries get an "i" prefix because the two sets of state numbers
// overlap: without it, an export start and an import start at row 0 would both read "0:0".
class RecordingGrid : public TLoomStringGrid
{
public:
    using TLoomStringGrid::TLoomStringGrid;
    QStringList Calls;

protected:
    void ExportNotification(int AState, int ARow) override { Calls << QStringLiteral("%1:%2").arg(AState).arg(ARow); }
    void ImportNotification(int AState, int ARow) override { Calls << QStringLiteral("i%1:%2").arg(AState).arg(ARow); }
};

using Notifications = GridFiles;

TEST_F(Notifications, EveryExportReportsStartRowsAndDone)
{
    auto *g = new RecordingGrid(Form);
    g->SetParent(Form);
    Fill(*g, {{"a", "b"}, {"c", "d"}});
    // Start comes with row 0, each of the two filled rows reports state 5 with its index, and done
    // carries -1 because it belongs to no row.
    const QStringList expected{"0:0", "5:0", "5:1", "2:-1"};
    // Every writer, whether to a stream, a file or a string, is held to the same sequence. The
    // streams and the width list are built inside the lambdas, so each run starts with fresh ones.
    const std::vector<std::function<void()>> exports{
        [&] { TMemoryStream ms; g->SaveToBinStream(ms); },
        [&] { g->SaveToFile(Path("t.txt")); },
        [&] { TMemoryStream ms; g->SaveToStream(ms); },
        [&] { g->SaveToCSV(Path("t.csv")); },
        [&] { g->SaveToASCII(Path("t.asc")); },
        [&] { TIntList w(0, 0); g->SaveToFixed(Path("t.fix"), &w); },
        [&] { g->SaveToHTMLString(QString()); },
        [&] { g->SaveToXML(Path("t.xml"), "L", "R", nullptr); },
    };
    for (std::size_t i = 0; i < exports.size(); ++i) {
        // Drops what the previous export logged; otherwise the sequences would run together and
        // every later comparison would fail.
        g->Calls.clear();
        exports[i]();
        EXPECT_EQ(g->Calls, expected) << i;
    }
}

TEST_F(Notifications, StateNumbersAreTheDocumentedOnes)
{
    // Descendants outside this code compare against the numbers, not the names.
    EXPECT_EQ((std::vector<int>{TLoomStringGrid::esExportStart, TLoomStringGrid::esExportNewRow,
                                TLoomStringGrid::esExportDone, TLoomStringGrid::esExportSelRow,
                                TLoomStringGrid::esExportFail, TLoomStringGrid::esExportNextRow}),
              (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ((std::vector<int>{TLoomStringGrid::isImportStart, TLoomStringGrid::isImportNewRow,
                                TLoomStringGrid::isImportDone, TLoomStringGrid::isImportSelRow}),
              (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(Notifications, PastesReportStartRowsAndDone)
{
    auto *g = new RecordingGrid(Form);
    g->SetParent(Form);
    Fill(*g, {{"a", "b"}, {"c", "d"}, {"e", "f"}});
    g->SetOptions(g->Options() + goEditing);
    QGuiApplication::clipboard()->setText(QStringLiteral("x\ty\r\nz\tw"));
    g->Calls.clear();
    g->PasteFromClipboard();
    // The clipboard holds two lines, so rows 0 and 1 are reported and the grid's third row is not.
    // Start carries -1 here, unlike the 0 of the file exports.
    EXPECT_EQ(g->Calls, (QStringList{"i0:-1", "i1:0", "i1:1", "i2:-1"}));
    // The selection reads left, top, right, bottom: columns 0 to 1 of rows 1 to 2. The paste is
    // anchored there, so "z\tw" lands in row 2 and column 1 of that row becomes "w".
    g->SetSelection({0, 1, 1, 2});
    g->Calls.clear();
    g->PasteSelectionFromClipboard();
    EXPECT_EQ(g->Calls, (QStringList{"i0:-1", "i3:1", "i3:2", "i2:-1"}));
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("w"));
}

TEST_F(Notifications, CopiesReportEveryRowTwiceBetweenStartAndDone)
{
    auto *g = new RecordingGrid(Form);
    g->SetParent(Form);
    Fill(*g, {{"a", "b"}, {"c", "d"}, {"e", "f"}});
    g->Calls.clear();
    // The whole grid: the first pass finds the whole body (new rows), the
    // second reports each row as its text is built.
    g->CopyToClipBoard();
    EXPECT_EQ(g->Calls, (QStringList{"0:-1", "1:0", "1:1", "1:2", "1:0", "1:1", "1:2", "2:-1"}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a\tb\r\nc\td\r\ne\tf\r\n"));
    // Part of the body: the first pass reports selected rows.
    g->SetSelection({0, 1, 1, 1});
    g->Calls.clear();
    g->CopySelectionToClipboard();
    EXPECT_EQ(g->Calls, (QStringList{"0:-1", "3:1", "1:1", "2:-1"}));
    // A partial copy has no line break after its last row, while a whole-body copy ends in one.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("c\td"));
    // Down to the row above a footer is the whole body again.
    g->SetFixedFooters(1);
    // With one footer, row 2 is no longer body, so rows 0 and 1 are all of it. That gives state 1
    // instead of 3 in the first pass and brings back the closing line break.
    g->SetSelection({0, 0, 1, 1});
    g->Calls.clear();
    EXPECT_EQ(g->GetSelectionAsText(), QStringLiteral("a\tb\r\nc\td\r\n"));
    EXPECT_EQ(g->Calls, (QStringList{"0:-1", "1:0", "1:1", "1:0", "1:1", "2:-1"}));
}

TEST_F(Notifications, ProgressIsReportedOncePerValue)
{
    Fill(*Grid, {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}});
    QList<int> seen;
    Grid->OnFileProgress = [&](TObject *, int p) { seen << p; };
    Grid->SaveToCSV(Path("p.csv"));
    // Saving starts at 0 and ends at 100, so five rows give four steps of 25. A value reported
    // twice would show up as an extra entry.
    EXPECT_EQ(seen, (QList<int>{0, 25, 50, 75, 100}));
    seen.clear();
    TLoomStringGrid *t = NewEmptyGrid();
    t->OnFileProgress = [&](TObject *, int p) { seen << p; };
    t->LoadFromCSV(Path("p.csv"));
    // Loading first reports after a fifth of the data, so the same five rows give steps of 20 and
    // no 0.
    EXPECT_EQ(seen, (QList<int>{20, 40, 60, 80, 100}));
}

TEST_F(Notifications, InsertAddsBelowTheGrid)
{
    WriteBytes(Path("more.csv"), "x,y\r\nz,w\r\n");
    Fill(*Grid, {{"a", "b"}});
    Grid->InsertFromCSV(Path("more.csv"));
    // One existing row plus two from the file makes three; the file's closing line break must not
    // add an empty fourth.
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{"a", "b"}, {"x", "y"}, {"z", "w"}}));
}

TEST_F(Notifications, HtmlPicturesGoBesideThePage)
{
    Fill(*Grid, {{"pic"}});
    auto *bmp = new TBitmap(4, 3);
    TCellGraphic *g = Grid->CreateCellGraphic(0, 0);
    g->SetBitmap(bmp, false, haLeft, vaTop);
    g->SetCellCreated(true);
    Grid->SaveToHTML(Path("page.html"), false, false);
    const QString img = Path("images/img1.jpg");
    EXPECT_TRUE(QFile::exists(img));
    // The picture file goes into an images folder next to the page, and its tag follows the cell
    // text.
    EXPECT_TRUE(ReadBytes(Path("page.html")).contains(("pic<img src= \"file://" + img + "\">").toUtf8()));
    Grid->HTMLSettings()->SetExportImages(false);
    EXPECT_FALSE(Grid->SaveToHTMLString(QString()).contains(QStringLiteral("<img")));
}

TEST_F(Notifications, ShownPagesOpenAsLocalFilesOnly)
{
    TScopedUrlOpener opener;
    // The cell text is itself a web address, so the checks below also show that the page is what
    // gets opened, not its content.
    Fill(*Grid, {{"http://x.test/?q=1"}});
    Grid->SaveToHTML(Path("quiet.html"));
    EXPECT_TRUE(opener.Urls.empty());
    Grid->SaveToHTML(Path("shown.html"), true);
    Grid->HTMLSettings()->SetAutoPreview(true);
    // No show argument is passed here; the preview setting alone opens the page. The space in the
    // name checks that the path survives the trip through a URL.
    Grid->AppendToHTML(Path("more page.html"));
    ASSERT_EQ(opener.Urls.size(), 2u);
    EXPECT_EQ(opener.Urls[0], QUrl::fromLocalFile(Path("shown.html")));
    EXPECT_EQ(opener.Urls[1].scheme(), QStringLiteral("file"));
    EXPECT_EQ(opener.Urls[1].toLocalFile(), Path("more page.html"));
    // A page that could not be written is not shown.
    EXPECT_ANY_THROW(Grid->SaveToHTML(Path("no/such/folder/x.html"), true));
    EXPECT_EQ(opener.Urls.size(), 2u);
}

namespace {

// A cell object that paints nothing and asks for no space, so the picture it hands out is all an
// export can take from it. The picture is a member, so the returned pointer is valid only while
// the holder lives.
class TPictureHolder : public TObject, public IGridCellDrawer
{
public:
    TPicture Picture;
    TPoint CellDrawSize(int, int) override { return TPoint(0, 0); }
    TPicture *CellPicture() override { return &Picture; }
    void DrawCell(TCanvas *, const TRect &, TLoomStringGrid *, bool, int, int) override {}
};

} // namespace

TEST_F(Notifications, ImageListAndInterfacedCellsExportTheirPictures)
{
    TImageList images(4, 4);
    TBitmap red(4, 4);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(TRect(0, 0, 4, 4));
    images.Add(red);
    images.Add(red);
    Grid->SetGridImages(&images);
    Fill(*Grid, {{"list", "1", "multi", "held", "7"}});
    Grid->AddImageIdx(0, 0, 1, haLeft, vaTop);
    // A data image cell takes the index from its own text: "1" selects the second image, and the
    // text is not written beside it.
    Grid->AddDataImage(1, 0, 0, haLeft, vaTop);
    Grid->AddMultiImage(2, 0, 0, haLeft, vaTop);
    Grid->CellImages(2, 0)->Add(0);
    Grid->CellImages(2, 0)->Add(9); // not in the list: left out
    Grid->CellImages(2, 0)->Add(1);
    TPictureHolder holder;
    holder.Picture.SetGraphic(std::make_unique<TBitmap>(3, 3));
    Grid->AddInterfacedCell(3, 0, &holder);
    Grid->AddDataImage(4, 0, 0, haLeft, vaTop); // "7" is no image of the list
    const QString html = Grid->SaveToHTMLString(QFileInfo(Path("x")).path() + "/");
    auto img = [&](int n) { return QStringLiteral("<img src= \"file://%1\">").arg(Path(QStringLiteral("images/img%1.jpg").arg(n))); };
    // Numbering runs on from cell to cell: 1 for the list image, 2 for the data image, 3 and 4 for
    // the multi image cell, 5 for the holder. List images come before the text, the holder's
    // picture after it.
    EXPECT_TRUE(html.contains(">" + img(1) + "list</td>")) << html.toStdString();
    EXPECT_TRUE(html.contains(">" + img(2) + "</td>"));
    EXPECT_TRUE(html.contains(">" + img(3) + img(4) + "multi</td>"));
    EXPECT_TRUE(html.contains(">held" + img(5) + "</td>"));
    // Neither index 9 nor index 7 may use up a number or leave a file reference behind.
    EXPECT_FALSE(html.contains(QStringLiteral("img6")));
    EXPECT_FALSE(html.contains(QStringLiteral(">7</td>")));
    for (int n = 1; n <= 5; ++n)
        EXPECT_FALSE(QImage(Path(QStringLiteral("images/img%1.jpg").arg(n))).isNull()) << n;
    // The holder and the image list are locals that end before the fixture's grid, so both are
    // detached first.
    Grid->RemoveInterfacedCell(3, 0);
    Grid->SetGridImages(nullptr);
}

// The grid does not own its image list: freed while cells show its images,
// the grid forgets it, paints those cells without them and exports them
// without pictures.
TEST_F(Notifications, AFreedImageListLeavesTheCellsWithoutImages)
{
    auto images = std::make_unique<TImageList>(4, 4);
    TBitmap red(4, 4);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(TRect(0, 0, 4, 4));
    images->Add(red);
    images->Add(red);
    Grid->SetGridImages(images.get());
    Fill(*Grid, {{"list", "1", "multi"}});
    Grid->AddImageIdx(0, 0, 1, haLeft, vaTop);
    Grid->AddDataImage(1, 0, 0, haLeft, vaTop);
    Grid->AddMultiImage(2, 0, 0, haLeft, vaTop);
    Grid->CellImages(2, 0)->Add(0);
    Form->SetBounds(0, 0, 400, 200);
    Grid->SetBounds(0, 0, 400, 200);
    Form->Show();
    // Counts the pure red pixels in a grab of the grid; each comparison adds 0 or 1.
    auto reds = [&] {
        const QImage image = Grid->Handle()->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == QColor(255, 0, 0);
        return n;
    };
    // One image covers 4 x 4 = 16 pixels, so more than 16 means that more than one cell painted
    // its image.
    ASSERT_GT(reds(), 16); // the images show before
    images.reset();
    EXPECT_EQ(Grid->GridImages(), nullptr);
    EXPECT_EQ(reds(), 0);
    const QString html = Grid->SaveToHTMLString(QFileInfo(Path("x")).path() + "/");
    EXPECT_FALSE(html.contains(QStringLiteral("<img"))) << html.toStdString();
    // A list the grid let go of is no longer followed.
    auto first = std::make_unique<TImageList>(4, 4);
    auto second = std::make_unique<TImageList>(4, 4);
    Grid->SetGridImages(first.get());
    Grid->SetGridImages(second.get());
    first.reset();
    // Freeing the first list must not clear the pointer, which by now belongs to the second.
    EXPECT_EQ(Grid->GridImages(), second.get());
    Grid->SetGridImages(nullptr);
}

} // namespace
