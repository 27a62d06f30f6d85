// Column-aligned text export and fixed-width export and import.

#include "grid_files_fixture.h"

using namespace gridfilestest;

namespace {

using FixedAscii = GridFiles;

TEST_F(FixedAscii, ColumnAlignedText)
{
    Fill(*Grid, {{"abc", "x"}, {"abcdef", "mid"}});
    Grid->SetAlignments(0, 0, taRightJustify);
    Grid->SetAlignments(1, 1, taCenter);
    Grid->SaveToASCII(Path("a.txt"), false);
    // Widths 6 and 3; right-aligned "abc" gets three blanks in front, every
    // column one separating blank.
    EXPECT_EQ(ReadBytes(Path("a.txt")).toStdString(), std::string("   abc x   \r\nabcdef mid \r\n"));
    Grid->AppendToASCII(Path("a.txt"), false);
    // One export is two lines of 7 + 4 + 2 = 13 bytes, 26 in all. Appending doubles that and puts
    // no byte order mark in between.
    EXPECT_EQ(ReadBytes(Path("a.txt")).size(), 2 * 26);
    // Appending to a file that does not exist yet creates it; with true it starts with the
    // little-endian UTF-16 byte order mark.
    Grid->AppendToASCII(Path("new.txt"), true);
    EXPECT_TRUE(ReadBytes(Path("new.txt")).startsWith("\xFF\xFE"));
}

TEST_F(FixedAscii, MultiLineCellsContinueBelow)
{
    Fill(*Grid, {{"ab", "one\r\ntwo\r\nthree"}});
    Grid->SetMultilinecells(true);
    Grid->SaveToASCII(Path("m.txt"), false);
    EXPECT_EQ(ReadBytes(Path("m.txt")).toStdString(), std::string("ab one   \r\n   two   \r\n   three \r\n"));
    // A column wider than 255 characters keeps its width.
    Fill(*Grid, {{QString(300, QLatin1Char('w')), "z"}});
    Grid->SaveToASCII(Path("w.txt"), false);
    EXPECT_EQ(ReadBytes(Path("w.txt")), QByteArray(300, 'w') + " z \r\n");
}

TEST_F(FixedAscii, FixedWidthBothWays)
{
    Fill(*Grid, {{"abcdef", "x"}, {"ab", "yz"}});
    TIntList widths(0, 0);
    // An empty list is filled by the call with each column's longest text plus one blank: 6 + 1 =
    // 7 and 2 + 1 = 3.
    Grid->SaveToFixed(Path("f.txt"), &widths);
    ASSERT_EQ(widths.Count(), 2);
    EXPECT_EQ(widths[0], 7);
    EXPECT_EQ(widths[1], 3);
    EXPECT_EQ(ReadBytes(Path("f.txt")).toStdString(), std::string("abcdef x  \r\nab     yz \r\n"));

    TIntList cut(0, 0);
    cut.Add(3);
    cut.Add(1);
    // A list that already holds widths is obeyed: "abcdef" is cut to "abc", "yz" to "y", and "ab"
    // is padded to three.
    Grid->SaveToFixed(Path("c.txt"), &cut);
    EXPECT_EQ(ReadBytes(Path("c.txt")).toStdString(), std::string("abcx\r\nab y\r\n"));

    WriteBytes(Path("in.txt"), "abcdefgh\r\n1234  78\r\nzz\r\n");
    TLoomStringGrid *t = NewEmptyGrid();
    TIntList pos(0, 0);
    pos.Add(9);
    pos.Add(1); // out of order: read ascending, the list sorted in place
    pos.Add(5);
    // Positions are 1-based column starts and the last one ends the column before it, so 1, 5, 9
    // give two columns of four characters. With true "  78" is trimmed to "78"; -1 reads every
    // line.
    t->LoadFromFixed(Path("in.txt"), &pos, true, -1);
    EXPECT_EQ(pos[0], 1);
    EXPECT_EQ(pos[2], 9);
    EXPECT_EQ(CellsOf(*t), (QList<QStringList>{{"abcd", "efgh"}, {"1234", "78"}, {"zz", ""}}));
    WriteBytes(Path("blanks.txt"), "ab  cd  \r\nnot read\r\n");
    // With false the blanks stay, and 1 stops after the first line. Row 1 still shows "1234" from
    // the load before.
    t->LoadFromFixed(Path("blanks.txt"), &pos, false, 1);
    EXPECT_EQ(t->Cells(0, 0), QStringLiteral("ab  "));
    EXPECT_EQ(t->Cells(1, 0), QStringLiteral("cd  "));
    EXPECT_EQ(t->Cells(0, 1), QStringLiteral("1234"));

    TIntList one(0, 0);
    one.Add(1);
    // A single position bounds no column, so the load is refused.
    EXPECT_THROW(t->LoadFromFixed(Path("in.txt"), &one, true, -1), ELoomGridError);
    try {
        t->LoadFromFixed(Path("missing.txt"), &pos, true, -1);
        FAIL();
    } catch (const ELoomGridError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File ") + Path("missing.txt") + QStringLiteral(" not found"));
    }
}

} // namespace
