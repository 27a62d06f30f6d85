// Grid sizes read from files. The cell store is sparse, but saving, printing
// and searching walk every cell: a file of a few bytes that asked for a
// million by a million cells was taken, and the next CSV save ran for
// minutes. Every reader checks columns times rows before the grid changes.

#include "grid_files_fixture.h"

#include "controls/grid/files/containers/grid_load_limits.h"
#include "platform/rtl/streams.h"

#include <functional>

using namespace gridfilestest;

namespace {

using LoadLimits = GridFiles;

QByteArray Utf16(const QString &text)
{
    QByteArray b;
    for (QChar ch : text) {
        b += char(ch.unicode() & 0xFF);
        b += char(ch.unicode() >> 8);
    }
    return b;
}

TEST_F(LoadLimits, GridsLargerThanTheCapAreRefusedAndTheGridStays)
{
    // 60 million cells, each count alone well inside the grid's range.
    QByteArray wideCsv = QByteArray(300000, ',') + "\r\n";
    for (int i = 0; i < 199; ++i)
        wideCsv += "x\r\n";
    QByteArray wideXml = "<list><r";
    for (int i = 0; i < 300000; ++i)
        wideXml += " a" + QByteArray::number(i) + "=\"\"";
    wideXml += "/>" + QByteArray("<r/>").repeated(199) + "</list>";
    WriteBytes(Path("square.txt"), "1048576,1048576\r\n0,0,x\r\n");
    WriteBytes(Path("wide.csv"), wideCsv);
    WriteBytes(Path("wide.xml"), wideXml);
    EXPECT_LE(QFileInfo(Path("square.txt")).size(), 25);

    struct Case {
        const char *what;
        std::function<void(TLoomStringGrid &)> load;
    };
    const std::vector<Case> cases = {
        {"text grid file", [&](TLoomStringGrid &g) { g.LoadFromFile(Path("square.txt")); }},
        {"text line stream",
         [&](TLoomStringGrid &g) {
             TMemoryStream ms(Utf16(QStringLiteral("1048576,1048576\r\n0,0,x\r\n")));
             g.LoadFromStream(ms);
         }},
        {"delimited text", [&](TLoomStringGrid &g) { g.LoadFromCSV(Path("wide.csv")); }},
        {"XML list", [&](TLoomStringGrid &g) { g.LoadFromXML(Path("wide.xml")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TLoomStringGrid *g = NewGrid();
        Fill(*g, {{QStringLiteral("keep"), QStringLiteral("me")}});
        const QList<QStringList> before = CellsOf(*g);
        try {
            c.load(*g);
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("a grid loads at most 50000000 cells")))
                << e.Message().toStdString();
        }
        EXPECT_EQ(g->ColCount(), 2);
        EXPECT_EQ(g->RowCount(), 1);
        EXPECT_EQ(CellsOf(*g), before);
    }
}

TEST_F(LoadLimits, AGridAtTheCapLoads)
{
    // 50 columns of a million rows: exactly the cap.
    WriteBytes(Path("cap.txt"), "50,1000000\r\n49,999999,last\r\n");
    WriteBytes(Path("over.txt"), "51,1000000\r\n");
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromFile(Path("cap.txt"));
    EXPECT_EQ(g->ColCount(), 50);
    EXPECT_EQ(g->RowCount(), 1000000);
    EXPECT_EQ(g->Cells(49, 999999), QStringLiteral("last"));
    EXPECT_THROW(NewEmptyGrid()->LoadFromFile(Path("over.txt")), ELoomGridError);
}

} // namespace
