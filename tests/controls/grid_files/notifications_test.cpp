// What every export tells the grid's notification hook, progress reports,
// inserting delimited text below the grid, and pictures beside the HTML page.

#include "grid_files_fixture.h"

#include "controls/grid/core/cell_graphic.h"

#include "platform/gfx/bitmap.h"
#include "platform/rtl/streams.h"

#include <QDir>

using namespace gridfilestest;

namespace {

class RecordingGrid : public TLoomStringGrid
{
public:
    using TLoomStringGrid::TLoomStringGrid;
    QStringList Calls;

protected:
    void ExportNotification(int AState, int ARow) override { Calls << QStringLiteral("%1:%2").arg(AState).arg(ARow); }
};

using Notifications = GridFiles;

TEST_F(Notifications, EveryExportReportsStartRowsAndDone)
{
    auto *g = new RecordingGrid(Form);
    g->SetParent(Form);
    Fill(*g, {{"a", "b"}, {"c", "d"}});
    const QStringList expected{"0:0", "1:0", "1:1", "2:-1"};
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
        g->Calls.clear();
        exports[i]();
        EXPECT_EQ(g->Calls, expected) << i;
    }
}

TEST_F(Notifications, ProgressIsReportedOncePerValue)
{
    Fill(*Grid, {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}});
    QList<int> seen;
    Grid->OnFileProgress = [&](TObject *, int p) { seen << p; };
    Grid->SaveToCSV(Path("p.csv"));
    EXPECT_EQ(seen, (QList<int>{0, 25, 50, 75, 100}));
    seen.clear();
    TLoomStringGrid *t = NewEmptyGrid();
    t->OnFileProgress = [&](TObject *, int p) { seen << p; };
    t->LoadFromCSV(Path("p.csv"));
    EXPECT_EQ(seen, (QList<int>{20, 40, 60, 80, 100}));
}

TEST_F(Notifications, InsertAddsBelowTheGrid)
{
    WriteBytes(Path("more.csv"), "x,y\r\nz,w\r\n");
    Fill(*Grid, {{"a", "b"}});
    Grid->InsertFromCSV(Path("more.csv"));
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
    EXPECT_TRUE(ReadBytes(Path("page.html")).contains(("pic<img src= \"file://" + img + "\">").toUtf8()));
    Grid->HTMLSettings()->SetExportImages(false);
    EXPECT_FALSE(Grid->SaveToHTMLString(QString()).contains(QStringLiteral("<img")));
}

} // namespace
