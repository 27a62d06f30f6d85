// Access databases read into the grid through Debian's mdbtools, checked
// against mdb-export's own CSV as Python's csv module reads it. The database
// is the example of the npm package node-adodb (fixtures/, with its licence):
// a table Users of a long integer, two texts (Chinese ones among them), a date
// and a truth value.

#include "grid_files_fixture.h"

#include "controls/grid/files/grid_mdb.h"
#include "platform/rtl/datetime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace gridfilestest {
namespace {

using gridmdb::TField;
using gridmdb::TFieldKind;
using gridmdb::TRecords;

QString Fixture(const char *name)
{
    // The build names this source relative to the build folder (the parent of
    // the test program's folder), whatever folder the test runs in.
    QFileInfo source(QStringLiteral(__FILE__));
    if (source.isRelative())
        source = QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + QStringLiteral(__FILE__));
    return source.absolutePath() + QStringLiteral("/fixtures/") + QLatin1String(name);
}

// Dates the way a German desktop shows them, so that a value passed on in
// mdbtools' own form is told from one in the program's.
TFormatSettings GermanSettings()
{
    TFormatSettings s = TFormatSettings::Invariant();
    s.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    s.DateSeparator = u'.';
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    s.DecimalSeparator = u',';
    return s;
}

// Sets PATH for the lifetime of the guard.
class TPathGuard
{
public:
    explicit TPathGuard(const QString &path) : FOld(qgetenv("PATH")) { qputenv("PATH", QFile::encodeName(path)); }
    ~TPathGuard() { qputenv("PATH", FOld); }
    TPathGuard(const TPathGuard &) = delete;
    TPathGuard &operator=(const TPathGuard &) = delete;

private:
    QByteArray FOld;
};

class GridMdb : public GridFiles
{
protected:
    void SetUp() override
    {
        GridFiles::SetUp();
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("mdb-export")).isEmpty())
            << "the Debian package mdbtools is needed (scripts/debian-packages.txt)";
    }

    // mdb-export's CSV of the table read by Python's csv module, as the grid
    // should show it: dates in the settings above (no time at midnight),
    // truth values as True and False. `where` is a Python condition on the
    // record `r` (a dict of texts); `fields` the fields kept, in their order.
    static QList<QStringList> PeerRecords(const QString &db, const QString &where = QStringLiteral("True"),
                                          const QStringList &fields = {})
    {
        static const QString script = QStringLiteral(R"(
import csv, io, json, subprocess, sys
db, where, fields = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
out = subprocess.run(['mdb-export', '-D', '%d.%m.%Y %H:%M:%S', '-T', '%d.%m.%Y %H:%M:%S', db, 'Users'],
                     capture_output=True, check=True).stdout.decode('utf-8')
rows = list(csv.reader(io.StringIO(out, newline='')))
names = rows[0]
fields = fields or names
def shown(name, v):
    if name == 'UserBirthday' and v.endswith(' 00:00:00'):
        return v[:-9]
    if name == 'UserMarried':
        return {'1': 'True', '0': 'False'}[v]
    return v
result = [fields]
for row in rows[1:]:
    r = dict(zip(names, row))
    if eval(where):
        result.append([shown(f, r[f]) for f in fields])
print(json.dumps(result))
)");
        return PythonRows(script, {db, where, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(fields)).toJson())});
    }

    // The cells of rows `top` on, columns `left` on.
    static QList<QStringList> CellsFrom(TLoomStringGrid &g, int left, int top)
    {
        QList<QStringList> rows;
        for (int r = top; r < g.RowCount(); ++r) {
            QStringList row;
            for (int c = left; c < g.ColCount(); ++c)
                row << g.Cells(c, r);
            rows << row;
        }
        return rows;
    }

    // The fixture with its bytes changed where `from` first stands (same length).
    QString Patched(const QString &name, const std::vector<std::pair<QByteArray, QByteArray>> &changes)
    {
        QByteArray bytes = ReadBytes(Fixture("node-adodb.mdb"));
        for (const auto &[from, to] : changes) {
            const qsizetype at = bytes.indexOf(from);
            EXPECT_GE(at, 0) << from.toStdString();
            EXPECT_EQ(from.size(), to.size());
            if (at >= 0)
                bytes.replace(at, from.size(), to);
        }
        WriteBytes(Path(name), bytes);
        return Path(name);
    }

    FormatSettingsGuard Settings{GermanSettings()};
};

// ---- the database read whole and by queries, against mdb-export's CSV

TEST_F(GridMdb, TableAndQueriesMatchTheExportCellForCell)
{
    const QString db = Fixture("node-adodb.mdb");
    struct Case
    {
        bool table;
        const char *sql;        // the table's name when `table`
        const char *where;      // the same condition for the peer, in Python
        QStringList fields;     // the fields the query keeps (all when empty)
    };
    const std::vector<Case> cases = {
        {true, "Users", "True", {}},
        {true, "[Users]", "True", {}},
        {false, "SELECT * FROM Users WHERE UserId > 1", "int(r['UserId']) > 1", {}},
        {false, "SELECT * FROM Users WHERE UserName LIKE 'A%'", "r['UserName'].startswith('A')", {}},
        {false, "SELECT TOP 2 UserBirthday, UserName, UserMarried FROM Users WHERE UserMarried = 1",
         "r['UserMarried'] == '1'", {"UserBirthday", "UserName", "UserMarried"}},
        {false, "select * from users where UserId = 3", "r['UserId'] == '3'", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        Grid->SetFixedCols(0);
        Grid->SetFixedRows(1);
        if (c.table)
            Grid->LoadFromMDBTable(db, QString::fromUtf8(c.sql));
        else
            Grid->LoadFromMDBSQL(db, QString::fromUtf8(c.sql));
        const QList<QStringList> want = PeerRecords(db, QString::fromUtf8(c.where), c.fields);
        ASSERT_GE(want.size(), 2);
        EXPECT_EQ(CellsOf(*Grid), want);
    }
    // The Chinese record as the database holds it, the date in the program's form.
    Grid->LoadFromMDBSQL(db, QStringLiteral("SELECT * FROM Users WHERE UserName LIKE '%三'"));
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{
                                  {"UserId", "UserName", "UserSex", "UserBirthday", "UserMarried"},
                                  {"3", "张三", "男", "18.12.1986", "True"},
                              }));
}

TEST_F(GridMdb, FixedRowsAndColumnsFrameTheRecords)
{
    const QString db = Fixture("node-adodb.mdb");
    const QList<QStringList> peer = PeerRecords(db);
    ASSERT_EQ(peer.size(), 4);
    struct Case
    {
        int fixedRows, fixedCols, rowsBefore;
    };
    // Grids smaller than the answer grow a row at a time; larger ones end at
    // the last record.
    for (const Case c : {Case{0, 0, 1}, Case{1, 0, 2}, Case{2, 0, 3}, Case{1, 1, 12}, Case{2, 1, 3}, Case{0, 1, 9}}) {
        SCOPED_TRACE(testing::Message() << "FixedRows " << c.fixedRows << ", FixedCols " << c.fixedCols << ", rows "
                                        << c.rowsBefore);
        TLoomStringGrid *g = NewEmptyGrid();
        g->SetColCount(8);
        g->SetRowCount(c.rowsBefore);
        g->SetFixedRows(c.fixedRows);
        g->SetFixedCols(c.fixedCols);
        for (int r = 0; r < g->RowCount(); ++r)
            for (int col = 0; col < g->ColCount(); ++col)
                g->SetCells(col, r, QStringLiteral("old"));
        for (bool table : {true, false}) {
            if (table)
                g->LoadFromMDBTable(db, QStringLiteral("Users"));
            else
                g->LoadFromMDBSQL(db, QStringLiteral("SELECT * FROM Users WHERE UserId > 0"));
            EXPECT_EQ(g->ColCount(), 5 + c.fixedCols);
            EXPECT_EQ(g->RowCount(), c.fixedRows + 3);
            EXPECT_EQ(g->FixedRows(), c.fixedRows);
            EXPECT_EQ(g->FixedCols(), c.fixedCols);
            EXPECT_EQ(CellsFrom(*g, c.fixedCols, c.fixedRows), peer.mid(1));
            if (c.fixedRows > 0) {
                EXPECT_EQ(CellsFrom(*g, c.fixedCols, c.fixedRows - 1).first(), peer.first());
            }
            // Rows above the names and the fixed columns are not touched.
            for (int r = 0; r < std::min(c.rowsBefore, g->RowCount()); ++r)
                for (int col = 0; col < g->ColCount(); ++col) {
                    if (r < c.fixedRows - 1 || col < c.fixedCols) {
                        EXPECT_EQ(g->Cells(col, r), QStringLiteral("old")) << col << "," << r;
                    }
                }
        }
    }
}

TEST_F(GridMdb, SeparatorsLineBreaksAndQuotesInTextsAndNames)
{
    // The texts of the second record and the name of the third field changed
    // in place (same length): the compressed texts follow the marker FF FE,
    // the names are UTF-16, first in the table's definition.
    const QString db = Patched(QStringLiteral("tricky.mdb"),
                               {{QByteArray("\xff\xfe" "Angela"), QByteArray("\xff\xfe" "A|\"\n\t\\")},
                                {QByteArray("\xff\xfe" "Female"), QByteArray("\xff\xfe" "x,y\r\nz")},
                                {QByteArray(reinterpret_cast<const char *>(u"UserSex"), 14),
                                 QByteArray(reinterpret_cast<const char *>(u"U\\s\te;x"), 14)}});
    const QStringList names = {"UserId", "UserName", "U\\s\te;x", "UserBirthday", "UserMarried"};
    const QStringList second = {"2", "A|\"\n\t\\", "x,y\r\nz", "18.12.1988", "False"};
    Grid->SetFixedRows(1);
    Grid->SetFixedCols(0);
    Grid->LoadFromMDBTable(db, QStringLiteral("Users"));
    ASSERT_EQ(Grid->RowCount(), 4);
    EXPECT_EQ(CellsOf(*Grid)[0], names);
    EXPECT_EQ(CellsOf(*Grid)[2], second);
    EXPECT_EQ(CellsOf(*Grid)[3][1], QStringLiteral("张三"));
    // Through mdb-sql, which prints values as they are: the line breaks lie
    // inside the record, between a number and a truth value at its ends.
    Grid->LoadFromMDBSQL(db, QStringLiteral("SELECT * FROM Users WHERE UserId < 3"));
    ASSERT_EQ(Grid->RowCount(), 3);
    EXPECT_EQ(CellsOf(*Grid)[0], names);
    EXPECT_EQ(CellsOf(*Grid)[2], second);
    EXPECT_EQ(CellsOf(*Grid)[1][1], QStringLiteral("Nuintun"));
}

// ---- failures

TEST_F(GridMdb, BadQueriesAndTablesRaiseTheToolsMessage)
{
    const QString db = Fixture("node-adodb.mdb");
    Fill(*Grid, {{"a", "b"}, {"c", "d"}});
    const QList<QStringList> before = CellsOf(*Grid);
    struct Case
    {
        bool table;
        const char *sql, *message;
    };
    const std::vector<Case> cases = {
        {true, "Nope", "Nope is not a table in this database"},
        {false, "SELECT * FROM Nope WHERE a = 1", "Nope is not a table in this database"},
        {false, "SELECT UserName FROM Users ORDER BY UserId", "syntax error"},
        {false, "SELECT UserSex, COUNT(*) FROM Users GROUP BY UserSex", "syntax error"},
        {false, "SELECT * FROM Users a JOIN Users b ON a.UserId = b.UserId", "syntax error"},
        {true, "Users WHERE", "syntax error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            if (c.table)
                Grid->LoadFromMDBTable(db, QString::fromUtf8(c.sql));
            else
                Grid->LoadFromMDBSQL(db, QString::fromUtf8(c.sql));
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << e.Message().toStdString();
        }
        // Nothing was read: the grid is as it was.
        EXPECT_EQ(CellsOf(*Grid), before);
    }
}

TEST_F(GridMdb, DamagedDatabasesRaiseAnErrorAndTheGridGoesOn)
{
    const QByteArray good = ReadBytes(Fixture("node-adodb.mdb"));
    ASSERT_EQ(good.size(), 200704);
    // Bytes turned over: every 13th after the first page, every 13th from the
    // start (the file header with it), and every 7th of the page that holds
    // the records (the 28th of 4096 bytes), which leaves the table's
    // description readable.
    QByteArray scrambled = good, scrambledHead = good, records = good;
    for (qsizetype i = 0; i < good.size(); i += 13) {
        if (i >= 4096)
            scrambled[i] = char(scrambled[i] ^ 0xA5);
        scrambledHead[i] = char(scrambledHead[i] ^ 0x5A);
    }
    ASSERT_EQ(good.indexOf("Nuintun") / 4096, 27);
    for (qsizetype i = 27 * 4096; i < 28 * 4096; i += 7)
        records[i] = char(records[i] ^ 0xA5);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *message;
    };
    const std::vector<Case> cases = {
        {"half.mdb", good.left(100000), "Users is not a table in this database"},
        {"first_page.mdb", good.left(4096), "Unable to read table MSysObjects"},
        {"scrambled.mdb", scrambled, "Users is not a table in this database"},
        {"scrambled_head.mdb", scrambledHead, "Unable to locate database"},
        {"records_page.mdb", records, "page 27 from map doesn't match"},
        {"empty.mdb", QByteArray(), "Users is not a table in this database"},
        {"text.mdb", QByteArray("UserId,UserName\n1,x\n"), "Unable to locate database"},
    };
    for (const Case &c : cases) {
        WriteBytes(Path(QLatin1String(c.name)), c.bytes);
        for (bool table : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (table ? " as a table" : " by a query"));
            try {
                if (table)
                    Grid->LoadFromMDBTable(Path(QLatin1String(c.name)), QStringLiteral("Users"));
                else
                    Grid->LoadFromMDBSQL(Path(QLatin1String(c.name)), QStringLiteral("SELECT * FROM Users WHERE UserId > 1"));
                ADD_FAILURE() << "no error";
            } catch (const EDatabaseError &e) {
                EXPECT_TRUE(e.Message().contains(QLatin1String(c.message))) << e.what();
            }
        }
    }
    EXPECT_THROW(Grid->LoadFromMDBTable(Path(QStringLiteral("missing.mdb")), QStringLiteral("Users")), EDatabaseError);
    // The grid and the program go on.
    Grid->SetFixedRows(1);
    Grid->SetFixedCols(0);
    Grid->LoadFromMDBTable(Fixture("node-adodb.mdb"), QStringLiteral("Users"));
    EXPECT_EQ(Grid->RowCount(), 4);
    EXPECT_EQ(Grid->Cells(1, 3), QStringLiteral("张三"));
}

TEST_F(GridMdb, MissingToolsAreNamed)
{
    const QString db = Fixture("node-adodb.mdb");
    Fill(*Grid, {{"a", "b"}});
    const QString empty = Path(QStringLiteral("empty_bin"));
    ASSERT_TRUE(QDir().mkpath(empty));
    {
        const TPathGuard path(empty);
        for (bool table : {true, false}) {
            try {
                if (table)
                    Grid->LoadFromMDBTable(db, QStringLiteral("Users"));
                else
                    Grid->LoadFromMDBSQL(db, QStringLiteral("SELECT * FROM Users WHERE UserId > 1"));
                ADD_FAILURE() << "no error";
            } catch (const EDatabaseError &e) {
                EXPECT_EQ(e.Message(), QStringLiteral("mdb-sql (Debian package mdbtools) is not installed"));
            }
        }
    }
    // mdb-sql alone: a query runs, a whole table needs mdb-export.
    const QString sqlOnly = Path(QStringLiteral("sql_only"));
    ASSERT_TRUE(QDir().mkpath(sqlOnly));
    ASSERT_TRUE(QFile::link(QStandardPaths::findExecutable(QStringLiteral("mdb-sql")), sqlOnly + QStringLiteral("/mdb-sql")));
    const TPathGuard path(sqlOnly);
    try {
        Grid->LoadFromMDBTable(db, QStringLiteral("Users"));
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("mdb-export (Debian package mdbtools) is not installed"));
    }
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{"a", "b"}}));
    Grid->LoadFromMDBSQL(db, QStringLiteral("SELECT UserName FROM Users WHERE UserId > 1"));
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{"Angela"}, {"张三"}}));
}

// Tools that fail half-way: stand-ins on the PATH that print some records,
// then a message, as mdbtools does on a page it cannot read.
TEST_F(GridMdb, RecordsReadBeforeAFailureStay)
{
    const QString bin = Path(QStringLiteral("fake_bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const auto script = [&](const QString &name, const QString &text) {
        const QString file = bin + u'/' + name;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    };
    // mdb-sql: its arguments are -P -d DELIMITER FILE, the commands come on
    // standard input.
    script(QStringLiteral("mdb-sql"), QStringLiteral(R"(#!/bin/sh
PATH=/usr/bin:/bin
d="$3"
input=$(cat)
case "$input" in
*showplan*) printf '\nTable scanning Users\n' ;;
describe*) printf '\nColumn Name%sType%sSize\nUserId%sLong Integer%s4\nUserName%sText%s510\n2 Rows retrieved\n' "$d" "$d" "$d" "$d" "$d" "$d" ;;
*) printf '\nUserId%sUserName\n1%sa\n2%sb\n3%sc\n' "$d" "$d" "$d" "$d"
   echo 'mdb_read_table: Unable to read page 25' >&2 ;;
esac
)"));
    script(QStringLiteral("mdb-export"), QStringLiteral(R"(#!/bin/sh
PATH=/usr/bin:/bin
printf 'UserId\tUserName\n1\ta\n2\tb\n3\tc'
echo 'mdb_read_table: Unable to read page 25' >&2
exit 1
)"));
    const TPathGuard path(bin);
    Grid->SetFixedRows(1);
    Grid->SetFixedCols(0);
    // mdb-export ends each record with its line break: the third is incomplete.
    // mdb-sql's last record ends only where the count line begins, and
    // without one the third is not known to be whole.
    for (bool table : {true, false}) {
        SCOPED_TRACE(table ? "table" : "query");
        try {
            if (table)
                Grid->LoadFromMDBTable(Path(QStringLiteral("any.mdb")), QStringLiteral("Users"));
            else
                Grid->LoadFromMDBSQL(Path(QStringLiteral("any.mdb")), QStringLiteral("SELECT * FROM Users WHERE UserId > 0"));
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("mdb_read_table: Unable to read page 25"));
        }
        EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{"UserId", "UserName"}, {"1", "a"}, {"2", "b"}}));
    }
}

// ---- the tools' answers read as bytes

TEST(GridMdbAnswers, ValuesReadAsTheProgramShowsThem)
{
    FormatSettingsGuard settings(GermanSettings());
    struct Case
    {
        TFieldKind kind;
        const char *tool;
        bool iso;
        const char *shown;
    };
    const std::vector<Case> cases = {
        {TFieldKind::Boolean, "1", false, "True"},
        {TFieldKind::Boolean, "0", true, "False"},
        {TFieldKind::DateTime, "1989-01-25 00:00:00", true, "25.01.1989"},
        {TFieldKind::DateTime, "1899-12-30 06:30:00", true, "30.12.1899 06:30:00"},
        {TFieldKind::DateTime, "1850-07-04 12:00:00", true, "04.07.1850 12:00:00"},
        {TFieldKind::DateTime, "12/18/86 13:05:09", false, "18.12.1986 13:05:09"},
        {TFieldKind::DateTime, "1989-02-30 00:00:00", true, "1989-02-30 00:00:00"},
        {TFieldKind::DateTime, "12/18/86", false, "12/18/86"},
        {TFieldKind::Float, "3.25", false, "3,25"},
        {TFieldKind::Float, "-12.5000", true, "-12,5"},
        {TFieldKind::Float, "1e400", true, "1e400"},
        {TFieldKind::Integer, "-42", true, "-42"},
        {TFieldKind::Text, "a\tb", true, "a\tb"},
        {TFieldKind::Text, "", true, ""},
        {TFieldKind::DateTime, "", true, ""},
        {TFieldKind::Other, "{8AB5C9C6-0D0F-4A5B-9B17-0AB8D1D4F1A1}", false, "{8AB5C9C6-0D0F-4A5B-9B17-0AB8D1D4F1A1}"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(gridmdb::ValueText(c.kind, QByteArrayView(c.tool), c.iso), QString::fromUtf8(c.shown)) << c.tool;
    // Two-digit years fall where typed ones do: within the hundred years that
    // begin fifty years before this one.
    const int year = QDate::currentDate().year();
    const QString yy = QStringLiteral("%1").arg((year + 10) % 100, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(gridmdb::ValueText(TFieldKind::DateTime, (QStringLiteral("01/02/") + yy + QStringLiteral(" 00:00:00")).toLatin1(), false),
              QStringLiteral("02.01.%1").arg(year + 10));
}

TEST(GridMdbAnswers, QueryAnswersSplitIntoRecords)
{
    const std::vector<TField> table = {{"Id", TFieldKind::Integer}, {"Note", TFieldKind::Text},
                                       {"Memo", TFieldKind::Text}, {"Flag", TFieldKind::Boolean}};
    struct Case
    {
        const char *name;
        QByteArray out;
        QList<QStringList> rows;
        bool error;
    };
    const std::vector<Case> cases = {
        {"line break in the last field, a number first", "\nId|Note\n1|a\nb\n2|c\n2 Rows retrieved\n",
         {{"1", "a\nb"}, {"2", "c"}}, false},
        {"line break in the first field, a truth value last", "\nNote|Flag\na\nb|1\nc\n|0\n2 Rows retrieved\n",
         {{"a\nb", "True"}, {"c\n", "False"}}, false},
        {"line breaks between two texts", "\nNote|Memo\nx|y\nz\nw|v\n2 Rows retrieved\n", {}, true},
        {"one break between two texts", "\nNote|Memo\nx|y\nw|v\n2 Rows retrieved\n", {{"x", "y"}, {"w", "v"}}, false},
        {"one text field, lines as records", "\nNote\nx\n\ny\n3 Rows retrieved\n", {{"x"}, {""}, {"y"}}, false},
        {"one text field holding a line break", "\nNote\nx\ny\n1 Row retrieved\n", {}, true},
        {"one number field", "\nId\n7\n8\n2 Rows retrieved\n", {{"7"}, {"8"}}, false},
        {"an unknown field counts as text", "\nNote|count\nx|3\n1 Row retrieved\n", {{"x", "3"}}, false},
        {"no records", "\nId|Note\nNo Rows retrieved\n", {}, false},
        {"no count line: the last record is not known whole", "\nId|Note\n1|a\n2|b\n3|c\n", {{"1", "a"}, {"2", "b"}}, true},
        {"a record with a field too many", "\nId|Note\n1|a\n2|b|x\n2 Rows retrieved\n", {{"1", "a"}}, true},
        {"a record with a field too few", "\nId|Note\n1\n2|b\n2 Rows retrieved\n", {}, true},
        {"more records than counted", "\nId|Note\n1|a\n2|b\n1 Row retrieved\n", {}, true},
        {"fewer records than counted", "\nId|Note\n1|a\n3 Rows retrieved\n", {}, true},
        {"empty values", "\nId|Note|Flag\n||\n1 Row retrieved\n", {{"", "", ""}}, false},
        {"nothing", "", {}, true},
        {"no blank line first", "Id|Note\n1|a\n1 Row retrieved\n", {}, true},
        {"names only, cut", "\nId|No", {}, true},
        {"a count line only", "\n3 Rows retrieved\n", {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TRecords r = gridmdb::ParseQueryAnswer(c.out, "|", table);
        EXPECT_EQ(QList<QStringList>(r.Rows.begin(), r.Rows.end()), c.rows);
        EXPECT_EQ(!r.Error.isEmpty(), c.error) << r.Error.toStdString();
        for (const QStringList &row : r.Rows)
            EXPECT_EQ(row.size(), r.Names.size());
    }
    // A delimiter of several bytes, as the reader passes one.
    const TRecords r = gridmdb::ParseQueryAnswer("\nId\x1fXy\x1eNote\n1\x1fXy\x1e|a|\n1 Row retrieved\n",
                                                 "\x1fXy\x1e", table);
    EXPECT_EQ(r.Names, (QStringList{"Id", "Note"}));
    EXPECT_EQ(QList<QStringList>(r.Rows.begin(), r.Rows.end()), (QList<QStringList>{{"1", "|a|"}}));
}

TEST(GridMdbAnswers, ExportAnswersAndDescriptions)
{
    const std::vector<TField> fields = {{"Id", TFieldKind::Integer}, {"Note", TFieldKind::Text}};
    struct Case
    {
        const char *name;
        QByteArray out;
        QList<QStringList> rows;
        bool error;
    };
    const std::vector<Case> cases = {
        {"escapes", "Id\tNote\n1\ta\\tb\\nc\\r\\\\d\n2\t\n", {{"1", "a\tb\nc\r\\d"}, {"2", ""}}, false},
        {"no records", "Id\tNote\n", {}, false},
        {"other names", "Id\tText\n1\ta\n", {}, true},
        {"cut inside a record", "Id\tNote\n1\ta\n2\tb", {{"1", "a"}}, true},
        {"a field too many", "Id\tNote\n1\ta\n2\tb\tc\n", {{"1", "a"}}, true},
        {"a field too few", "Id\tNote\n1\ta\n2\n", {{"1", "a"}}, true},
        {"an unknown escape", "Id\tNote\n1\ta\n2\tb\\x\n", {{"1", "a"}}, true},
        {"a backslash at the end", "Id\tNote\n1\tb\\\n", {}, true},
        {"a carriage return left unescaped", "Id\tNote\n1\ta\n2\ta\rb\n", {{"1", "a"}}, true},
        {"nothing", "", {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TRecords r = gridmdb::ParseExport(c.out, fields);
        EXPECT_EQ(QList<QStringList>(r.Rows.begin(), r.Rows.end()), c.rows);
        EXPECT_EQ(!r.Error.isEmpty(), c.error) << r.Error.toStdString();
    }

    QString error;
    const std::vector<TField> described = gridmdb::ParseDescribe(
        "\nColumn Name|Type|Size\nId|Long Integer|4\nWhen|DateTime|8\nMemo\nline|Memo/Hyperlink|0\n"
        "Ok|Boolean|0\nPrice|Currency|8\nPic|OLE|0\n6 Rows retrieved\n",
        "|", error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(described.size(), 6u);
    const std::vector<std::pair<QString, TFieldKind>> want = {
        {"Id", TFieldKind::Integer}, {"When", TFieldKind::DateTime}, {"Memo\nline", TFieldKind::Text},
        {"Ok", TFieldKind::Boolean}, {"Price", TFieldKind::Float},   {"Pic", TFieldKind::Other}};
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(described[i].Name, want[i].first);
        EXPECT_EQ(described[i].Kind, want[i].second);
    }
    gridmdb::ParseDescribe("\nTables\nUsers\n1 Row retrieved\n", "|", error);
    EXPECT_FALSE(error.isEmpty());

    // The plan lists the conditions (with the query's constants) before the
    // scan; the scan line names the table.
    EXPECT_EQ(gridmdb::ParsePlanTable("\nroot  ---> = 1\nTable scanning Evil\nTable scanning Users\n"),
              QStringLiteral("Users"));
    EXPECT_EQ(gridmdb::ParsePlanTable("Index scanning My using table using idx\n"), QStringLiteral("My using table"));
    EXPECT_EQ(gridmdb::ParsePlanTable("\nTables\n"), QString());
}

} // namespace
} // namespace gridfilestest
