// Column layout kept outside the program: the column state text and the
// widths and order in a key file (given, or our own in the user's
// configuration folder).

#include "grid_files_fixture.h"

#include "controls/grid/core/grid_settings.h"

#include "platform/rtl/inifile.h"

using namespace gridfilestest;

namespace {

using ColumnStore = GridFiles;

// Gives the captions in the order shown. ColCount leaves out hidden columns, and RealColIndex
// turns a shown place into the number Cells expects: with 1 and 3 of five hidden, places 0, 1, 2
// read columns 0, 2, 4.
QStringList Header(TLoomStringGrid &g)
{
    QStringList h;
    for (int c = 0; c < g.ColCount(); ++c)
        h << g.Cells(g.RealColIndex(c), 0);
    return h;
}

// The captions A, B, C and so on name the columns by their first place, so a test can tell later
// where each one went. The grid is returned so that a new one can be set up in one expression.
TLoomStringGrid *Columns(GridFiles &, TLoomStringGrid *g, int n)
{
    g->SetFixedCols(0);
    g->SetColCount(n);
    for (int c = 0; c < n; ++c)
        g->SetCells(c, 0, QString(QChar(u'A' + c)));
    return g;
}

TEST_F(ColumnStore, StateText)
{
    Columns(*this, Grid, 3);
    Grid->SetColWidths(1, 80);
    // Four parts stand between the marks: the column count, the widths, the order and a 1 for each
    // visible column.
    EXPECT_EQ(Grid->ColumnStatesToString(), QStringLiteral("3#64,80,64#0,1,2#1,1,1"));
    // A text without any mark is ignored and does not raise, unlike the damaged ones in
    // BadStateTextsRaise.
    Grid->StringToColumnStates(QStringLiteral("no marks here"));
    EXPECT_EQ(Grid->ColCount(), 3);
    EXPECT_EQ(Grid->ColWidths(1), 80);
}

TEST_F(ColumnStore, HiddenColumnsAndWidthsTravel)
{
    Columns(*this, Grid, 5);
    for (int c = 0; c < 5; ++c)
        Grid->SetColWidths(c, 40 + 10 * c);
    // The higher column is hidden first, so that hiding it cannot shift the number of the other.
    Grid->HideColumn(3);
    Grid->HideColumn(1);
    const QString state = Grid->ColumnStatesToString();
    TLoomStringGrid *t = Columns(*this, NewGrid(), 5);
    t->StringToColumnStates(state);
    EXPECT_EQ(t->ColCount(), 3);
    EXPECT_EQ(t->NumHiddenColumns(), 2);
    EXPECT_TRUE(t->IsHiddenColumn(1));
    EXPECT_TRUE(t->IsHiddenColumn(3));
    EXPECT_EQ(Header(*t), (QStringList{"A", "C", "E"}));
    // Widths are asked for by shown place: 40, 60 and 80 were given to columns 0, 2 and 4.
    EXPECT_EQ(t->ColWidths(0), 40);
    EXPECT_EQ(t->ColWidths(1), 60);
    EXPECT_EQ(t->ColWidths(2), 80);
}

TEST_F(ColumnStore, MovedColumnsTravel)
{
    Columns(*this, Grid, 3);
    Grid->MoveColumn(0, 2);
    ASSERT_EQ(Header(*Grid), (QStringList{"B", "C", "A"}));
    const QString state = Grid->ColumnStatesToString();
    TLoomStringGrid *t = Columns(*this, NewGrid(), 3);
    t->StringToColumnStates(state);
    EXPECT_EQ(Header(*t), (QStringList{"B", "C", "A"}));
    EXPECT_EQ(t->ColumnStatesToString(), state);
}

TEST_F(ColumnStore, BadStateTextsRaise)
{
    Columns(*this, Grid, 3);
    EXPECT_THROW(Grid->StringToColumnStates(QStringLiteral("3#64,64#0,1,2#1,1,1")), EListError);
    EXPECT_THROW(Grid->StringToColumnStates(QStringLiteral("x#1#0#1")), EConvertError);
    // The count is a valid int, the largest there is, yet it must be refused as a number and not
    // used to size the grid.
    EXPECT_THROW(Grid->StringToColumnStates(QStringLiteral("2147483647#1#0#1")), EConvertError);
    // An order that is no arrangement of the columns is not applied.
    Grid->StringToColumnStates(QStringLiteral("3#64,64,64#7,7,-5#1,1,1"));
    EXPECT_EQ(Header(*Grid), (QStringList{"A", "B", "C"}));
}

TEST_F(ColumnStore, WidthsAndOrderInAKeyFile)
{
    for (TColumnSizeLocation where : {clIniFile, clRegistry}) {
        // The registry location is a file below the user's configuration folder. Pointing that at
        // the test's own folder, before anything is saved, keeps the real settings untouched.
        qputenv("XDG_CONFIG_HOME", Dir.filePath(QStringLiteral("config")).toUtf8());
        TLoomStringGrid *g = Columns(*this, NewGrid(), 3);
        g->ColumnSize()->SetLocation(where);
        g->ColumnSize()->SetKey(where == clIniFile ? Path("cols.ini") : QStringLiteral("Software\\Loom\\Grid"));
        g->ColumnSize()->SetSection(QStringLiteral("Main"));
        g->SetColWidths(2, 99);
        // The width is set before the move and must go along with column C to place 0.
        g->MoveColumn(2, 0);
        g->SaveColSizes();
        g->SaveColPositions();

        TLoomStringGrid *t = Columns(*this, NewGrid(), 3);
        t->ColumnSize()->Assign(g->ColumnSize());
        // Order first, then sizes: widths are stored by place after the move, so Col0 = 99 belongs
        // to C. Loaded the other way round, 99 would be given to A.
        t->LoadColPositions();
        t->LoadColSizes();
        EXPECT_EQ(t->ColWidths(0), 99);
        EXPECT_EQ(Header(*t), (QStringList{"C", "A", "B"}));
    }
    const QString file = Dir.filePath(QStringLiteral("config/loomwright/registry.ini"));
    TIniFile ini(file);
    // Key and section are joined by a backslash into one section name. Pos0 = 2 says that place 0
    // shows the column first numbered 2. The default -1 tells a missing entry from a stored one.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Software\\Loom\\Grid\\Main"), QStringLiteral("Col0"), -1), 99);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Software\\Loom\\Grid\\Main"), QStringLiteral("Pos0"), -1), 2);

    // Nothing stored: nothing changes.
    TLoomStringGrid *t = Columns(*this, NewGrid(), 3);
    t->ColumnSize()->SetLocation(clIniFile);
    t->ColumnSize()->SetKey(Path("empty.ini"));
    t->ColumnSize()->SetSection(QStringLiteral("Main"));
    t->LoadColPositions();
    t->LoadColSizes();
    EXPECT_EQ(Header(*t), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(t->ColWidths(0), 64);
}

} // namespace
