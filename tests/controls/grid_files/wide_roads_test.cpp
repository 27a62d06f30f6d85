// Wide cells on the grid's own file roads. A wide cell's text is its
// encoding: "|\" and two characters per character, its high and its low
// byte. Every byte a road reads as something of its own (a line or field
// break, the character 11 that stands for a line break in a delimited file,
// the characters 8 and 9 of the text file's single-line form, the "~" of
// Java-style files, a byte a single-byte code page turns into another
// character) is met here on its own, in one cell beside plain neighbours, at
// both places of a character: the cell comes back with its characters (the
// neighbours untouched), or the save says it cannot carry the cell and leaves
// the file as it was.

#include "grid_files_fixture.h"

#include "controls/grid/core/grid_text.h"
#include "platform/rtl/codepage.h"

#include <functional>
#include <string>
#include <vector>

using namespace gridfilestest;

namespace {

using WideRoads = GridFiles;

// The characters: each byte 0 to 31 once as the low byte (U+4Exx, CJK
// ideographs such as U+4E0B) and once as the high byte (U+xx41), then bytes
// other roads treat specially.
std::vector<QChar> RoadCharacters()
{
    std::vector<QChar> chars;
    for (char16_t b = 0; b < 32; ++b) {
        chars.emplace_back(char16_t(0x4E00 | b));
        chars.emplace_back(char16_t((b << 8) | 0x41));
    }
    for (char16_t c : {u'\u307E' /* "0~": the Java-style line break */, u'\u7C5C' /* "|\": the form's own head */,
                       u'\u2C22' /* ",\"" */, u'\u00E9' /* 00 E9: one byte above 0x7F */,
                       u'\u96E8' /* 96 E8: 0x96 is another character in Windows-1252 */,
                       u'\uC5B4' /* C5 B4: a well-formed UTF-8 pair */,
                       u'\u20AC' /* 20 AC: in Windows-1252, not in CP850 */, u'\u2003' /* 20 03 */})
        chars.emplace_back(c);
    return chars;
}

std::string Hex(QChar c) { return QStringLiteral("U+%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0')).toStdString(); }

struct TRoad
{
    const char *Name;
    std::function<void(TLoomStringGrid &, const QString &)> Save, Load;
    // Bytes the road reads as something of its own, and the code page a road
    // without Unicode is written in (a cell it cannot carry is refused).
    QString Breaks;
    bool Ansi = false, Oem = false, Java = false;
};

std::vector<TRoad> Roads()
{
    const auto csvLoad = [](TLoomStringGrid &g, const QString &p) { g.LoadFromCSV(p); };
    const auto textLoad = [](TLoomStringGrid &g, const QString &p) { g.LoadFromFile(p); };
    return {
        {"binary file", [](TLoomStringGrid &g, const QString &p) { g.SaveToBinFile(p); },
         [](TLoomStringGrid &g, const QString &p) { g.LoadFromBinFile(p); }, QString()},
        {"text file, Unicode", [](TLoomStringGrid &g, const QString &p) { g.SaveToFile(p, true); }, textLoad,
         QStringLiteral("\x08\r")},
        {"text file, ANSI", [](TLoomStringGrid &g, const QString &p) { g.SaveToFile(p, false); }, textLoad,
         QStringLiteral("\x08\r"), true},
        {"CSV, Unicode", [](TLoomStringGrid &g, const QString &p) { g.SaveToCSV(p, true); }, csvLoad,
         QStringLiteral("\n\x0B\r")},
        {"CSV, ANSI", [](TLoomStringGrid &g, const QString &p) { g.SaveToCSV(p, false); }, csvLoad,
         QStringLiteral("\n\x0B\r"), true},
        {"CSV, OEM", [](TLoomStringGrid &g, const QString &p) { g.SaveToCSV(p, true); }, csvLoad,
         QStringLiteral("\n\x0B\r"), false, true},
        // (a Java-style field is never quoted: the delimiter ends it)
        {"CSV, Java-style", [](TLoomStringGrid &g, const QString &p) { g.SaveToCSV(p, true); }, csvLoad,
         QStringLiteral("\n\x0B\r~,"), false, false, true},
    };
}

TLoomStringGrid &Prepared(TLoomStringGrid &g, const TRoad &road)
{
    g.SetFixedRows(0);
    g.SetFixedCols(0);
    g.SetColCount(3);
    g.SetRowCount(2);
    g.SetJavaCSV(road.Java);
    g.SetOemConvert(road.Oem);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            g.SetCells(c, r, QString());
    return g;
}

// Whether the road cannot carry the wide cell of ch: it holds a byte the
// road reads as its own, or one above 0x7F on a road in a single-byte code
// page (both must go as the characters), and the code page lacks ch.
bool Refused(const TRoad &road, QChar ch)
{
    if (!road.Ansi && !road.Oem)
        return false;
    const QString s(ch);
    const bool inPage = road.Oem ? DecodeOem(EncodeOem(s)) == s : DecodeAnsi(EncodeAnsi(s)) == s;
    const QChar bytes[] = {QChar(ch.unicode() >> 8), QChar(ch.unicode() & 0xFF)};
    bool asCharacters = false;
    for (QChar b : bytes)
        asCharacters |= b.unicode() >= 0x80 || road.Breaks.contains(b);
    return asCharacters && !inPage;
}

TEST_F(WideRoads, EveryByteOfAWideCellComesBackOrIsRefused)
{
    for (const TRoad &road : Roads()) {
        SCOPED_TRACE(road.Name);
        TLoomStringGrid &from = Prepared(*Grid, road);
        TLoomStringGrid *to = NewGrid();
        const QString path = Path(QStringLiteral("wide.road"));
        for (QChar ch : RoadCharacters()) {
            SCOPED_TRACE(Hex(ch));
            Prepared(from, road);
            from.SetCells(0, 0, QStringLiteral("above"));
            from.SetCells(1, 0, QStringLiteral("x"));
            from.SetCells(0, 1, QStringLiteral("left"));
            from.SetWideCells(1, 1, gridtext::EncodeWideText(QString(ch)));
            from.SetCells(2, 1, QStringLiteral("right"));
            ASSERT_TRUE(from.IsWideCell(1, 1));
            WriteBytes(path, "old");
            if (Refused(road, ch)) {
                EXPECT_THROW(road.Save(from, path), ELoomGridError);
                EXPECT_EQ(ReadBytes(path), QByteArray("old")) << "the file is left as it was";
                continue;
            }
            road.Save(from, path);
            Prepared(*to, road).SetCells(1, 1, QStringLiteral("stale"));
            road.Load(*to, path);
            EXPECT_EQ(to->RowCount(), 2);
            EXPECT_EQ(to->ColCount(), 3);
            const QString back = to->Cells(1, 1);
            EXPECT_EQ(to->IsWideCell(1, 1) ? gridtext::DecodeWideText(back) : back, QString(ch));
            EXPECT_EQ(to->Cells(0, 0), QStringLiteral("above"));
            EXPECT_EQ(to->Cells(1, 0), QStringLiteral("x"));
            EXPECT_EQ(to->Cells(2, 0), QString());
            EXPECT_EQ(to->Cells(0, 1), QStringLiteral("left"));
            EXPECT_EQ(to->Cells(2, 1), QStringLiteral("right"));
            const bool carried = !road.Breaks.contains(QChar(ch.unicode() >> 8)) &&
                                 !road.Breaks.contains(QChar(ch.unicode() & 0xFF)) && !road.Ansi && !road.Oem;
            if (carried) {
                EXPECT_TRUE(to->IsWideCell(1, 1)) << "an encoding the road carries comes back wide";
            }
        }
    }
}

// The lines that were wrong, each on its road: the character 11 in a
// delimited file, a code page's other character for 0x96, and the bytes 10
// and 8 in cells that hold no carriage return.
TEST_F(WideRoads, TheCellsThatBroke)
{
    struct TCase
    {
        const char *Name;
        QChar Ch;
        int Road; // index into Roads()
        bool Refused;
    } const cases[] = {
        {"U+4E0B (4E 0B) in a Unicode delimited file", u'\u4E0B', 3, false},
        {"U+300B (30 0B) in a Unicode delimited file", u'\u300B', 3, false},
        {"U+0BB5 (0B B5) in a Unicode delimited file", u'\u0BB5', 3, false},
        {"U+4E0B in an ANSI delimited file: Windows-1252 has no such character", u'\u4E0B', 4, true},
        {"U+96E8 in an ANSI delimited file", u'\u96E8', 4, true},
        {"U+96E8 in an ANSI text file", u'\u96E8', 2, true},
        {"U+96E8 in a Unicode delimited file", u'\u96E8', 3, false},
        {"U+00E9 (00 E9) in an ANSI delimited file", u'\u00E9', 4, false},
        {"U+4E0A (4E 0A) in a Unicode delimited file", u'\u4E0A', 3, false},
        {"U+4E0A (4E 0A) in an ANSI text file: a bare line feed ends no line", u'\u4E0A', 2, false},
        {"U+0408 (04 08) in a Unicode text file", u'\u0408', 1, false},
        {"U+0408 (04 08) in an ANSI text file", u'\u0408', 2, true},
        {"U+0408 (04 08) in the binary file", u'\u0408', 0, false},
    };
    const std::vector<TRoad> roads = Roads();
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const TRoad &road = roads[std::size_t(c.Road)];
        EXPECT_EQ(Refused(road, c.Ch), c.Refused);
        Prepared(*Grid, road);
        Grid->SetWideCells(0, 0, gridtext::EncodeWideText(QString(c.Ch) + u'x'));
        Grid->SetCells(1, 0, QStringLiteral("next"));
        const QString path = Path(QStringLiteral("broke"));
        if (c.Refused) {
            EXPECT_THROW(road.Save(*Grid, path), ELoomGridError);
            continue;
        }
        road.Save(*Grid, path);
        TLoomStringGrid &to = Prepared(*NewGrid(), road);
        road.Load(to, path);
        const QString back = to.Cells(0, 0);
        EXPECT_EQ(to.IsWideCell(0, 0) ? gridtext::DecodeWideText(back) : back, QString(c.Ch) + u'x');
        EXPECT_EQ(to.Cells(1, 0), QStringLiteral("next"));
        EXPECT_EQ(to.RowCount(), 2);
    }
}

// A grid whose first lines hold wide cells only: the "|" heading each
// encoding is not taken for the file's delimiter (read so, a grid of two
// columns came back as three, its cells cut at their heads).
TEST_F(WideRoads, AGridOfWideCellsOnlyComesBackFromItsDelimitedFile)
{
    // (encodings of ASCII bytes that are no candidate delimiters)
    const QString chars = QStringLiteral("\u4E41\u4E4B\u5927");
    for (int cols = 1; cols <= 3; ++cols)
        for (bool unicode : {true, false}) {
            SCOPED_TRACE(std::to_string(cols) + (unicode ? " columns, Unicode" : " columns, ANSI"));
            Prepared(*Grid, Roads()[3]).SetColCount(cols);
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < cols; ++c)
                    Grid->SetWideCells(c, r, gridtext::EncodeWideText(chars.mid((c + r) % 3, 1)));
            Grid->SaveToCSV(Path("all.csv"), unicode);
            TLoomStringGrid *to = NewEmptyGrid();
            to->LoadFromCSV(Path("all.csv"));
            EXPECT_EQ(to->ColCount(), cols);
            EXPECT_EQ(to->RowCount(), 2);
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < cols; ++c) {
                    EXPECT_TRUE(to->IsWideCell(c, r)) << c << "," << r;
                    EXPECT_EQ(gridtext::DecodeWideText(to->Cells(c, r)), chars.mid((c + r) % 3, 1)) << c << "," << r;
                }
        }
}

// What Python's csv module reads in the grid's delimited files: every row
// keeps its three fields, and each wide cell's field is its encoding or its
// characters.
TEST_F(WideRoads, PythonsCsvReadsEveryRowWhole)
{
    static const QString script = QStringLiteral(R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:
    print(json.dumps(list(csv.reader(f))))
)");
    const std::vector<QChar> chars = RoadCharacters();
    for (bool unicode : {true, false}) {
        SCOPED_TRACE(unicode ? "Unicode" : "ANSI");
        const TRoad road = Roads()[unicode ? 3 : 4];
        std::vector<QChar> carried;
        for (QChar ch : chars)
            if (!Refused(road, ch))
                carried.push_back(ch);
        Prepared(*Grid, road);
        Grid->SetRowCount(int(carried.size()));
        for (std::size_t i = 0; i < carried.size(); ++i) {
            Grid->SetCells(0, int(i), QStringLiteral("left"));
            Grid->SetWideCells(1, int(i), gridtext::EncodeWideText(QString(carried[i])));
            Grid->SetCells(2, int(i), QStringLiteral("right"));
        }
        Grid->SaveToCSV(Path("py.csv"), unicode);
        const QList<QStringList> rows = PythonRows(script, {Path("py.csv"), unicode ? "utf-8-sig" : "cp1252"});
        ASSERT_EQ(rows.size(), qsizetype(carried.size()));
        for (std::size_t i = 0; i < carried.size(); ++i) {
            SCOPED_TRACE(Hex(carried[i]));
            const QStringList &row = rows[qsizetype(i)];
            ASSERT_EQ(row.size(), 3);
            EXPECT_EQ(row[0], QStringLiteral("left"));
            EXPECT_EQ(row[2], QStringLiteral("right"));
            EXPECT_EQ(gridtext::DecodeWideText(row[1]), QString(carried[i]));
        }
    }
}

} // namespace
