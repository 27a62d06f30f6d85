// The text grid file (exact bytes, Unicode and ANSI), the text line stream
// that stops at the first foreign line, and CellToReal's error text.

#include "grid_files_fixture.h"

#include "platform/rtl/streams.h"

using namespace gridfilestest;

namespace {

using TextFile = GridFiles;

TEST_F(TextFile, ThreeByTwoGridBytes)
{
    Fill(*Grid, {{"", "", ""}, {"", "a\r\nb", ""}});
    Grid->SaveToFile(Path("g.txt"), false);
    EXPECT_EQ(ReadBytes(Path("g.txt")), QByteArrayLiteral("3,2\r\ncw 0,64\r\ncw 1,64\r\ncw 2,64\r\n1,1,a\x09\x08" "b\r\n"));

    Grid->SaveToFile(Path("u.txt"), true);
    const QByteArray u = ReadBytes(Path("u.txt"));
    ASSERT_TRUE(u.startsWith("\xFF\xFE"));
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(u.constData() + 2), (u.size() - 2) / 2),
              QStringLiteral("3,2\r\ncw 0,64\r\ncw 1,64\r\ncw 2,64\r\n1,1,a\x09\x08" "b\r\n"));
}

TEST_F(TextFile, MultiLineCellsLoadByTheSetting)
{
    Fill(*Grid, {{"x", "é€"}, {"", "a\r\nb"}});
    Grid->SetColWidths(1, 77);
    for (bool unicode : {false, true}) {
        Grid->SaveToFile(Path("g.txt"), unicode);
        for (bool multi : {false, true}) {
            TLoomStringGrid *t = NewGrid();
            t->SetFixedRows(0);
            t->SetFixedCols(0);
            t->SetMultilinecells(multi);
            t->SetCells(0, 1, QStringLiteral("kept"));
            t->LoadFromFile(Path("g.txt"));
            EXPECT_EQ(t->ColCount(), 2);
            EXPECT_EQ(t->RowCount(), 2);
            EXPECT_EQ(t->ColWidths(1), 77);
            EXPECT_EQ(t->Cells(0, 0), QStringLiteral("x"));
            EXPECT_EQ(t->Cells(1, 0), QStringLiteral("é€"));
            EXPECT_EQ(t->Cells(1, 1), multi ? QStringLiteral("a\r\nb") : QStringLiteral("a"));
            // Loading does not clear first.
            EXPECT_EQ(t->Cells(0, 1), QStringLiteral("kept"));
        }
    }
}

// Line breaks of every kind in a cell, beside a cell a line of their rest
// would overwrite: every cell comes back as it was, as a CR LF text does
// (its first line only when multi-line cells are off). A bare line feed stays
// in the file as it stands and a line ends only at CR LF; a carriage return
// without a line feed is written as it stands too (made character 9 with no
// character 8 beside it, it would come back as a tab).
TEST_F(TextFile, LineBreaksOfEveryKindComeBackIntoTheirOwnCells)
{
    struct TCase
    {
        const char *Name;
        QString Text, FirstLine;
        QByteArray Line; // as the ANSI file holds it
    } const cases[] = {
        {"bare line feed", QStringLiteral("c\nd"), QStringLiteral("c\nd"), "1,1,c\nd\r\n"},
        {"CR LF", QStringLiteral("c\r\nd"), QStringLiteral("c"), "1,2,c\x09\x08" "d\r\n"},
        {"carriage return alone", QStringLiteral("c\rd"), QStringLiteral("c\rd"), "1,3,c\rd\r\n"},
        {"line feed at the end", QStringLiteral("c\n"), QStringLiteral("c\n"), "1,4,c\n\r\n"},
        {"line feed first", QStringLiteral("\n0,0,x"), QStringLiteral("\n0,0,x"), "1,5,\n0,0,x\r\n"},
        {"carriage return at the end", QStringLiteral("c\r"), QStringLiteral("c\r"), "1,6,c\r\r\n"},
        {"CR LF and a bare line feed", QStringLiteral("a\r\nb\nc"), QStringLiteral("a"),
         "1,7,a\x09\x08" "b\x08" "c\r\n"},
        {"two line feeds", QStringLiteral("\n\n"), QStringLiteral("\n\n"), "1,8,\n\n\r\n"},
    };
    const int rows = int(std::size(cases)) + 1;
    Grid->SetFixedRows(0);
    Grid->SetFixedCols(0);
    Grid->SetColCount(2);
    Grid->SetRowCount(rows);
    Grid->SetCells(0, 0, QStringLiteral("keep me"));
    for (int i = 0; i < rows - 1; ++i)
        Grid->SetCells(1, i + 1, cases[i].Text);
    for (bool unicode : {false, true}) {
        Grid->SaveToFile(Path("breaks.txt"), unicode);
        if (!unicode) {
            const QByteArray bytes = ReadBytes(Path("breaks.txt"));
            for (const TCase &c : cases)
                EXPECT_TRUE(bytes.contains("\r\n" + c.Line)) << c.Name;
        }
        for (bool multi : {false, true}) {
            SCOPED_TRACE(std::string(unicode ? "Unicode" : "ANSI") + (multi ? ", multi-line" : ", single-line"));
            TLoomStringGrid *t = NewGrid();
            t->SetFixedRows(0);
            t->SetFixedCols(0);
            t->SetMultilinecells(multi);
            t->LoadFromFile(Path("breaks.txt"));
            ASSERT_EQ(t->RowCount(), rows);
            EXPECT_EQ(t->Cells(0, 0), QStringLiteral("keep me"));
            EXPECT_EQ(t->Cells(1, 0), QString());
            for (int i = 0; i < rows - 1; ++i) {
                EXPECT_EQ(t->Cells(1, i + 1), multi ? cases[i].Text : cases[i].FirstLine) << cases[i].Name;
                EXPECT_EQ(t->Cells(0, i + 1), QString()) << cases[i].Name;
            }
        }
    }
}

// A file holding no CR LF at all was not written by the grid (which ends
// every line so): a tool that ends lines with line feeds wrote it, and its
// lines end at each line feed (or carriage return).
TEST_F(TextFile, AFileOfLineFeedLinesReadsLineByLine)
{
    WriteBytes(Path("lf.txt"), "2,2\ncw 1,70\n0,0,a\n1,1,b\n");
    WriteBytes(Path("cr.txt"), "2,2\r1,0,c\r");
    TLoomStringGrid *t = NewGrid();
    t->SetFixedRows(0);
    t->SetFixedCols(0);
    t->LoadFromFile(Path("lf.txt"));
    EXPECT_EQ(t->ColCount(), 2);
    EXPECT_EQ(t->ColWidths(1), 70);
    EXPECT_EQ(t->Cells(0, 0), QStringLiteral("a"));
    EXPECT_EQ(t->Cells(1, 1), QStringLiteral("b"));
    t->LoadFromFile(Path("cr.txt"));
    EXPECT_EQ(t->Cells(1, 0), QStringLiteral("c"));
    EXPECT_EQ(t->Cells(0, 0), QStringLiteral("a"));
}

TEST_F(TextFile, BadFiles)
{
    WriteBytes(Path("empty.txt"), QByteArray());
    WriteBytes(Path("zero.txt"), "0,5\r\n1,1,x\r\n");
    WriteBytes(Path("trail.txt"), "2,2\r\n0,0,keep\r\n\r\n\r\n");
    WriteBytes(Path("small.txt"), "2,2\r\ncw 3,99\r\n5,5,out\r\n1,0,in\r\n");
    TLoomStringGrid *t = NewGrid();
    t->SetFixedRows(0);
    t->SetFixedCols(0);
    t->SetColCount(0);
    try {
        t->LoadFromFile(Path("zero.txt"));
        FAIL() << "no error";
    } catch (const ELoomGridError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File contains no data or corrupt file ") + Path("zero.txt"));
    }
    EXPECT_THROW(t->LoadFromFile(Path("missing.txt")), EFileError);
    // Empty lines name no cell.
    t->LoadFromFile(Path("trail.txt"));
    EXPECT_EQ(t->Cells(0, 0), QStringLiteral("keep"));
    t->LoadFromFile(Path("small.txt"));
    EXPECT_EQ(t->Cells(1, 0), QStringLiteral("in"));
    EXPECT_NE(t->ColWidths(1), 99);
}

TEST_F(TextFile, StreamCopiesCellsAndStopsAtAForeignLine)
{
    Fill(*Grid, {{"a", "b"}, {"c", "d\r\ne"}});
    TMemoryStream ms;
    Grid->SaveToStream(ms);
    const qint64 gridEnd = ms.Size();
    const QString tail = QStringLiteral("not a cell line\r\n");
    ms.WriteBuffer(tail.constData(), tail.size() * 2);
    ms.SetPosition(0);
    TLoomStringGrid *t = NewGrid();
    t->SetFixedRows(0);
    t->SetFixedCols(0);
    t->SetMultilinecells(true);
    t->LoadFromStream(ms);
    EXPECT_EQ(CellsOf(*t), CellsOf(*Grid));
    EXPECT_EQ(ms.Position(), gridEnd);

    const auto bad = [&](const QString &text) {
        TMemoryStream s;
        s.WriteBuffer(text.constData(), text.size() * 2);
        s.SetPosition(0);
        t->LoadFromStream(s);
    };
    EXPECT_THROW(bad(QStringLiteral("2,x\r\n")), EConvertError);
    EXPECT_THROW(bad(QStringLiteral("2,2\r\ncw 9,10\r\n")), ELoomGridError);
    EXPECT_THROW(bad(QStringLiteral("2,2\r\n1,zz,text\r\n")), EConvertError);
}

TEST_F(TextFile, CellToReal)
{
    Fill(*Grid, {{"", "12.5", "1-2"}});
    EXPECT_EQ(Grid->CellToReal(0, 0), 0.0);
    EXPECT_EQ(Grid->CellToReal(1, 0), 12.5);
    try {
        Grid->CellToReal(2, 0);
        FAIL() << "no error";
    } catch (const ELoomGridError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error at position: 2 in Cell [2, 0]."));
    }
}

} // namespace
