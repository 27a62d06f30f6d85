// Access databases read into the grid by the program's own reader
// (loomwright-mdb), checked cell for cell against independent readers: the
// npm package mdb-reader (shares no code with libmdb; installed into the
// build folder on first use) and mdb-export's CSV as Python reads it.
//
// Fixtures: node-adodb.mdb is the example of the npm package node-adodb (with
// its licence): a table Users of a long integer, two texts (Chinese ones among
// them), a date and a truth value. access-variety.mdb is derived from it by
// make_access_variety.py: a deleted column (a gap in the column numbers),
// texts beyond the Basic Multilingual Plane in both text forms, a text with
// line breaks inside and at its end, dates before 1930, after 2029 and before
// 1899-12-30 with a time of day; access-memo.mdb (by the same script) turns
// UserSex into a memo field whose texts have line breaks at both ends.
// calcFieldTestV2010.accdb (Access 2010: calculated columns) and
// extDateTestV2019.accdb (Access 2019: a "Date/Time Extended" column) are
// test databases of the Java library Jackcess (with its licence).

#include "grid_files_fixture.h"

#include "controls/grid/files/containers/grid_load_limits.h"
#include "controls/grid/files/formats/mdb/grid_mdb.h"
#include "controls/grid/files/formats/mdb/mdb_answer_format.h"
#include "mdbreader/access_file.h"
#include "mdbreader/access_sql.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/application.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtEndian>

#include <limits>
#include <vector>

namespace gridfilestest {
namespace {

using gridmdb::TAnswerReader;

QString BuildFolder() { return QCoreApplication::applicationDirPath() + QStringLiteral("/.."); }

QString Fixture(const char *name)
{
    // The build names this source relative to the build folder (the parent of
    // the test program's folder), whatever folder the test runs in.
    QFileInfo source(QStringLiteral(__FILE__));
    if (source.isRelative())
        source = QFileInfo(BuildFolder() + u'/' + QStringLiteral(__FILE__));
    return source.absolutePath() + QStringLiteral("/fixtures/") + QLatin1String(name);
}

// Dates the way a German desktop shows them, so that a value passed on in
// a tool's own form is told from one in the program's.
TFormatSettings GermanSettings()
{
    TFormatSettings s = TFormatSettings::Invariant();
    s.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    s.DateSeparator = u'.';
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    s.DecimalSeparator = u',';
    return s;
}

// The reader's limits for the lifetime of the guard.
class TLimitsGuard
{
public:
    TLimitsGuard() : FOld(gridmdb::ReaderLimits()) {}
    ~TLimitsGuard() { gridmdb::ReaderLimits() = FOld; }
    TLimitsGuard(const TLimitsGuard &) = delete;
    TLimitsGuard &operator=(const TLimitsGuard &) = delete;

private:
    TOutputLimits FOld;
};

// ---- the reader's answer, written by hand as a stand-in reader writes it

QByteArray Le32(quint32 v)
{
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray Text16(const QString &s) { return Le32(quint32(s.size() * 2)) + QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2); }

QByteArray Columns(const QStringList &names)
{
    QByteArray b = QByteArray(1, 'C') + Le32(quint32(names.size()));
    for (const QString &n : names)
        b += Text16(n);
    return b;
}

QByteArray CellText(const QString &s) { return QByteArray(1, char(mdbanswer::CellText)) + Text16(s); }
QByteArray CellInt(qint64 v)
{
    QByteArray b(9, 0);
    b[0] = char(mdbanswer::CellInteger);
    qToLittleEndian(v, b.data() + 1);
    return b;
}
QByteArray CellDouble(mdbanswer::TCellType type, double v)
{
    QByteArray b(9, 0);
    b[0] = char(type);
    qToLittleEndian(v, b.data() + 1);
    return b;
}
const QByteArray kMagic(mdbanswer::kMagic, mdbanswer::kMagicSize);

// A query and the cells the grid shows for it, its header row first.
struct TQueryCase
{
    const char *sql;
    QList<QStringList> cells;
};

class GridMdb : public GridFiles
{
protected:
    // Each query loaded into the grid shows its cells.
    void ExpectQueries(const QString &db, const std::vector<TQueryCase> &cases)
    {
        for (const TQueryCase &c : cases) {
            SCOPED_TRACE(c.sql);
            Grid->LoadFromMDBSQL(db, QString::fromUtf8(c.sql));
            EXPECT_EQ(CellsOf(*Grid), c.cells);
        }
    }
    void SetUp() override
    {
        GridFiles::SetUp();
        const QString reader = BuildFolder() + QStringLiteral("/src/loomwright-mdb");
        ASSERT_TRUE(QFileInfo(reader).isExecutable()) << "the database reader of this build: " << reader.toStdString();
        gridmdb::SetReaderProgram(reader);
    }
    void TearDown() override
    {
        gridmdb::SetReaderProgram(QString());
        GridFiles::TearDown();
    }

    // mdb-export's CSV of node-adodb.mdb's Users read by Python's csv module,
    // as the grid should show it: dates in the settings above (no time at
    // midnight), truth values as True and False. `where` is a Python
    // condition on the record `r` (a dict of texts).
    static QList<QStringList> PeerRecords(const QString &db, const QString &where = QStringLiteral("True"))
    {
        static const QString script = QStringLiteral(R"(
import csv, io, json, subprocess, sys
db, where = sys.argv[1], sys.argv[2]
out = subprocess.run(['mdb-export', '-D', '%d.%m.%Y %H:%M:%S', '-T', '%d.%m.%Y %H:%M:%S', db, 'Users'],
                     capture_output=True, check=True).stdout.decode('utf-8')
rows = list(csv.reader(io.StringIO(out, newline='')))
names = rows[0]
def shown(name, v):
    if name == 'UserBirthday' and v.endswith(' 00:00:00'):
        return v[:-9]
    if name == 'UserMarried':
        return {'1': 'True', '0': 'False'}[v]
    return v
result = [names]
for row in rows[1:]:
    r = dict(zip(names, row))
    if eval(where):
        result.append([shown(f, r[f]) for f in names])
print(json.dumps(result))
)");
        return PythonRows(script, {db, where});
    }

    // A table's records as mdb-reader reads them, chosen, ordered, cut and
    // narrowed as a query would: `where` is a JavaScript condition on the
    // record `r`, `order` a list of [field, "asc"|"desc"] (texts compared
    // without case), `top` the first records kept (0: all), `fields` the
    // fields kept (all when empty).
    struct TPeerQuery
    {
        QString db, table, where;
        QJsonArray order;
        int top = 0;
        QStringList fields;
    };

    // mdb-reader's records for each query, as the grid should show them.
    // Dates are read as the database's engine reads them: a value before
    // 1899-12-30 counts its time of day forward from its (negative) day,
    // which mdb-reader does not. All queries are answered by one run of node
    // (its start and the reading of each database cost more than a query).
    // Empty when mdb-reader cannot be had (the test is then skipped).
    static QList<QList<QStringList>> IndependentRecordsOf(const std::vector<TPeerQuery> &queries)
    {
        const QString prefix = BuildFolder() + QStringLiteral("/node");
        static bool tried = false, had = false;
        if (!tried) {
            tried = true;
            had = QFileInfo::exists(prefix + QStringLiteral("/node_modules/mdb-reader/package.json"));
            const QString npm = QStandardPaths::findExecutable(QStringLiteral("npm"));
            if (!had && !npm.isEmpty()) {
                QProcess p;
                p.start(npm, {QStringLiteral("install"), QStringLiteral("--no-audit"), QStringLiteral("--no-fund"),
                              QStringLiteral("--prefix"), prefix, QStringLiteral("mdb-reader@3")});
                p.waitForFinished(300000);
                had = QFileInfo::exists(prefix + QStringLiteral("/node_modules/mdb-reader/package.json"));
            }
        }
        if (!had || QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            return {};
        static const QByteArray script = R"JS(
import MDBReader from "mdb-reader";
import { readFileSync } from "fs";
const queries = JSON.parse(readFileSync(process.argv[2], "utf8"));
const two = n => String(n).padStart(2, "0");
function dateText(d) {
  let v = d.getTime() / 86400000 + 25569;
  let day = Math.trunc(v), time = Math.abs(v - day);
  const u = new Date((day - 25569) * 86400000);
  let s = two(u.getUTCDate()) + "." + two(u.getUTCMonth() + 1) + "." + u.getUTCFullYear();
  const secs = Math.floor(Math.round(time * 86400000) / 1000);
  if (secs) s += " " + two(Math.floor(secs / 3600)) + ":" + two(Math.floor(secs / 60) % 60) + ":" + two(secs % 60);
  return s;
}
const shown = v => v === null || v === undefined ? "" : v === true ? "True" : v === false ? "False"
  : v instanceof Date ? dateText(v) : v instanceof Uint8Array ? Buffer.from(v).toString("hex").toUpperCase() : typeof v === "number" ? String(v).replace(".", ",") : String(v);
const key = v => typeof v === "string" ? v.toLocaleLowerCase() : v instanceof Date ? v.getTime() : v;
const readers = new Map();
const answers = queries.map(({ db, table, where, order, top, fields }) => {
  if (!readers.has(db)) readers.set(db, new MDBReader(readFileSync(db)));
  const t = readers.get(db).getTable(table);
  const names = fields.length ? fields : t.getColumnNames();
  const keep = new Function("r", "return " + where);
  let rows = t.getData().filter(keep);
  for (const [f, dir] of [...order].reverse())
    rows.sort((a, b) => { const x = key(a[f]), y = key(b[f]); const c = x < y ? -1 : x > y ? 1 : 0; return dir === "desc" ? -c : c; });
  if (top) rows = rows.slice(0, top);
  return [names, ...rows.map(r => names.map(n => shown(r[n])))];
});
console.log(JSON.stringify(answers));
)JS";
        QFile f(prefix + QStringLiteral("/grid_mdb_peer.mjs"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        QJsonArray list;
        for (const TPeerQuery &q : queries)
            list.append(QJsonObject{{"db", q.db},
                                    {"table", q.table},
                                    {"where", q.where},
                                    {"order", q.order},
                                    {"top", q.top},
                                    {"fields", QJsonArray::fromStringList(q.fields)}});
        QTemporaryFile queryFile;
        EXPECT_TRUE(queryFile.open());
        queryFile.write(QJsonDocument(list).toJson());
        queryFile.close();
        QProcess p;
        p.start(QStringLiteral("node"), {f.fileName(), queryFile.fileName()});
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QList<QList<QStringList>> answers;
        for (const QJsonValue &answer : QJsonDocument::fromJson(p.readAllStandardOutput()).array())
            answers << JsonRows(QJsonDocument(answer.toArray()).toJson());
        EXPECT_EQ(answers.size(), qsizetype(queries.size()));
        return answers;
    }

    // The same for one query.
    static QList<QStringList> IndependentRecords(const QString &db, const QString &table, const QString &where,
                                                 const QJsonArray &order, int top, const QStringList &fields)
    {
        return IndependentRecordsOf({TPeerQuery{db, table, where, order, top, fields}}).value(0);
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

    // A stand-in reader: a shell script that writes `answer` (printf's
    // escapes of its bytes) and then runs `then`.
    static QString Octal(const QByteArray &bytes)
    {
        QString escaped;
        for (const char c : bytes)
            escaped += QStringLiteral("\\%1").arg(uint(uchar(c)), 3, 8, QLatin1Char('0'));
        return escaped;
    }

    void StandIn(const QByteArray &answer, const QString &then = QString())
    {
        const QString escaped = Octal(answer);
        const QString file = Path(QStringLiteral("stand_in_reader"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nPATH=/usr/bin:/bin\ncat >/dev/null\nprintf '%1'\n%2\n").arg(escaped, then).toUtf8());
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        gridmdb::SetReaderProgram(file);
    }

    // The message of the EDatabaseError the load raises; empty when none.
    QString LoadError(bool table, const QString &db, const QString &what)
    {
        try {
            if (table)
                Grid->LoadFromMDBTable(db, what);
            else
                Grid->LoadFromMDBSQL(db, what);
        } catch (const EDatabaseError &e) {
            return e.Message();
        }
        return QString();
    }

    // A message of the reader as the grid raises it: its first line ends
    // with the database it is about.
    static QString AboutFile(const QString &message, const QString &db)
    {
        const qsizetype end = message.indexOf(u'\n');
        return QString(message).insert(end < 0 ? message.size() : end, QStringLiteral(" (file \"%1\")").arg(db));
    }

    FormatSettingsGuard Settings{GermanSettings()};
};

// ---- the databases read whole and by queries, against an independent reader

TEST_F(GridMdb, TablesAndQueriesMatchAnIndependentReaderCellForCell)
{
    struct Case
    {
        const char *db;
        bool table;
        const char *sql;     // the table's name when `table`
        const char *where;   // the same choice for mdb-reader, in JavaScript
        QJsonArray order;
        int top;
        QStringList fields;
        const char *peerTable = "Users";
    };
    const QJsonArray byIdDown{QJsonArray{"UserId", "desc"}};
    const QJsonArray byName{QJsonArray{"UserName", "asc"}};
    const std::vector<Case> cases = {
        {"node-adodb.mdb", true, "Users", "true", {}, 0, {}},
        {"node-adodb.mdb", true, "[users]", "true", {}, 0, {}},
        {"node-adodb.mdb", false, "SELECT * FROM Users WHERE UserId = 2", "r.UserId === 2", {}, 0, {}},
        {"node-adodb.mdb", false, "SELECT * FROM Users WHERE UserName LIKE 'a%'", "/^a/i.test(r.UserName)", {}, 0, {}},
        {"node-adodb.mdb", false, "select * from users where UserSex = 'male'", "r.UserSex.toLowerCase() === 'male'", {}, 0, {}},
        {"node-adodb.mdb", false, "SELECT TOP 2 UserBirthday, UserName, UserMarried FROM Users WHERE UserMarried = True ORDER BY UserId DESC",
         "r.UserMarried", byIdDown, 2, {"UserBirthday", "UserName", "UserMarried"}},
        {"node-adodb.mdb", false, "SELECT * FROM [Users] WHERE [UserBirthday] <= #12/18/1988# ORDER BY UserName",
         "r.UserBirthday <= new Date(Date.UTC(1988, 11, 18))", byName, 0, {}},
        // A column deleted in Access: the columns keep their numbers.
        {"access-variety.mdb", true, "Users", "true", {}, 0, {}},
        {"access-variety.mdb", false, "SELECT * FROM Users WHERE UserId = 2", "r.UserId === 2", {}, 0, {}},
        {"access-variety.mdb", false, "SELECT UserName, UserId FROM Users WHERE UserBirthday <= #1/1/1930# ORDER BY UserBirthday",
         "r.UserBirthday < new Date(Date.UTC(1930, 0, 1))", QJsonArray{QJsonArray{"UserBirthday", "asc"}}, 0, {"UserName", "UserId"}},
        {"access-variety.mdb", false, "SELECT * FROM Users WHERE UserBirthday > #2029-12-31 23:00#", "r.UserBirthday > new Date(Date.UTC(2029, 11, 31, 23))", {}, 0, {}},
        // Characters beyond the Basic Multilingual Plane, compared without case.
        {"access-variety.mdb", false, "SELECT * FROM Users WHERE UserName = 'ab\U0001F60A'", "r.UserName === 'AB\U0001F60A'", {}, 0, {}},
        {"access-variety.mdb", false, "SELECT * FROM Users WHERE UserName LIKE '%\U0001F60A' OR UserName LIKE '_'",
         "/\U0001F60A$/u.test(r.UserName) || [...r.UserName].length === 1", {}, 0, {}},
        {"access-variety.mdb", false, "SELECT TOP 1 * FROM Users ORDER BY UserName DESC", "true", QJsonArray{QJsonArray{"UserName", "desc"}}, 1, {}},
        // Long binary values of the system tables, in their records and on
        // pages of their own; dates with milliseconds.
        {"node-adodb.mdb", false, "SELECT Id, Name, LvProp, Owner FROM MSysObjects ORDER BY Id", "true",
         QJsonArray{QJsonArray{"Id", "asc"}}, 0, {"Id", "Name", "LvProp", "Owner"}, "MSysObjects"},
        {"node-adodb.mdb", true, "msysaccessstorage", "true", {}, 0, {}, "MSysAccessStorage"},
        // Memo texts in their records, with line breaks at their ends.
        {"access-memo.mdb", true, "Users", "true", {}, 0, {}},
        {"access-memo.mdb", false, "SELECT UserSex, UserName FROM Users WHERE UserSex LIKE '%LINE%' OR UserSex LIKE '%\U0001F60A%'",
         "/line|\U0001F60A/iu.test(r.UserSex || '')", {}, 0, {"UserSex", "UserName"}},
        // Texts with line breaks at both ends of the answer.
        {"access-variety.mdb", false, "SELECT UserName AS A, UserId, UserName AS B FROM Users WHERE UserName LIKE '%ne%'",
         "/ne/.test(r.UserName)", {}, 0, {"UserName", "UserId"}},
    };
    // The values as the program shows them, written out (also where no
    // independent reader can be had).
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(1);
    Grid->LoadFromMDBTable(Fixture("access-variety.mdb"), QStringLiteral("Users"));
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{
                                  {"UserId", "UserName", "UserBirthday", "UserMarried"},
                                  {"1", "AB\U0001F60A", "04.03.1901 10:30:00", "True"},
                                  {"2", "Li\nne\n", "28.02.2100 23:59:59", "False"},
                                  {"3", "\U00020000", "04.07.1850 06:00:00", "True"},
                              }));
    Grid->LoadFromMDBSQL(Fixture("access-variety.mdb"),
                         QStringLiteral("SELECT UserName AS A, UserId, UserName AS B FROM Users WHERE UserId = 2"));
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{"A", "UserId", "B"}, {"Li\nne\n", "2", "Li\nne\n"}}));
    Grid->LoadFromMDBSQL(Fixture("access-memo.mdb"), QStringLiteral("SELECT UserSex, UserId, UserSex AS Again FROM Users ORDER BY UserId"));
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{"UserSex", "UserId", "Again"},
                                                  {"\nfirst line\nlast line\n", "4", "\nfirst line\nlast line\n"},
                                                  {"\r\n\U0001F60A memo \u00e9\r\n", "5", "\r\n\U0001F60A memo \u00e9\r\n"},
                                                  {"", "6", ""}}));
    std::vector<TPeerQuery> queries;
    for (const Case &c : cases)
        queries.push_back({Fixture(c.db), QString::fromUtf8(c.peerTable), QString::fromUtf8(c.where), c.order, c.top, c.fields});
    const QList<QList<QStringList>> answers = IndependentRecordsOf(queries);
    if (answers.isEmpty())
        GTEST_SKIP() << "mdb-reader (npm) cannot be had here: node and npm with the npm registry are needed";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.sql);
        const QString db = Fixture(c.db);
        Grid->SetFixedCols(0);
        Grid->SetFixedRows(1);
        if (c.table)
            Grid->LoadFromMDBTable(db, QString::fromUtf8(c.sql));
        else
            Grid->LoadFromMDBSQL(db, QString::fromUtf8(c.sql));
        QList<QStringList> want = answers.value(qsizetype(i));
        if (QByteArray(c.sql).contains(" AS A"))
            for (QStringList &row : want)
                row = row.first() == QLatin1String("UserName") ? QStringList{"A", "UserId", "B"} : QStringList{row[0], row[1], row[0]};
        ASSERT_GE(want.size(), 2);
        EXPECT_EQ(CellsOf(*Grid), want);
    }
}

// A database that Access itself wrote: the test file of the npm package
// mdb-parse (ISC licence), fetched from the npm registry on first use and not
// kept here. Every user table (names with a blank and a slash among them) and
// queries with =, LIKE, <=, TOP, ORDER BY and a text compared without case,
// against the independent reader.
TEST_F(GridMdb, ADatabaseAccessWroteReadsAsTheIndependentReaderHasIt)
{
    const QString folder = BuildFolder() + QStringLiteral("/node/mdb-parse");
    const QString db = folder + QStringLiteral("/fruit.mdb");
    if (!QFileInfo::exists(db) && !QStandardPaths::findExecutable(QStringLiteral("npm")).isEmpty()) {
        QDir().mkpath(folder);
        QProcess pack;
        pack.setWorkingDirectory(folder);
        pack.start(QStringLiteral("npm"), {QStringLiteral("pack"), QStringLiteral("--silent"), QStringLiteral("mdb-parse@1.0.4")});
        pack.waitForFinished(300000);
        QProcess tar;
        tar.setWorkingDirectory(folder);
        tar.start(QStringLiteral("tar"), {QStringLiteral("-xzf"), QStringLiteral("mdb-parse-1.0.4.tgz"), QStringLiteral("--strip-components=2"),
                                          QStringLiteral("package/test/fruit.mdb")});
        tar.waitForFinished(60000);
    }
    if (!QFileInfo::exists(db))
        GTEST_SKIP() << "mdb-parse's test database (npm) cannot be had here";
    struct Case
    {
        bool table;
        const char *sql;     // the table's name when `table`
        const char *where;   // the same choice for mdb-reader, in JavaScript
        QJsonArray order;
        int top;
        QStringList fields;
        const char *peerTable = "Fruit";
    };
    const QJsonArray bySugarDown{QJsonArray{"Sugar", "desc"}, QJsonArray{"Fruit", "asc"}};
    const std::vector<Case> cases = {
        {true, "Fruit", "true", {}, 0, {}},
        {true, "Fruit Salad", "true", {}, 0, {}, "Fruit Salad"},
        {true, "Veggie Salad", "true", {}, 0, {}, "Veggie Salad"},
        {true, "Muffin/Bread", "true", {}, 0, {}, "Muffin/Bread"},
        {true, "Dried", "true", {}, 0, {}, "Dried"},
        {false, "SELECT * FROM Fruit WHERE Fiber = 2", "r.Fiber === 2", {}, 0, {}},
        {false, "SELECT Fruit, Sugar FROM Fruit WHERE Fruit LIKE 'b%' OR Sugar <= 5", "/^b/i.test(r.Fruit) || r.Sugar <= 5", {}, 0,
         {"Fruit", "Sugar"}},
        {false, "SELECT TOP 5 Fruit, Sugar FROM Fruit ORDER BY Sugar DESC, Fruit", "true", bySugarDown, 5, {"Fruit", "Sugar"}},
        {false, "SELECT * FROM [Fruit] WHERE Fruit = 'APPLE'", "r.Fruit.toLowerCase() === 'apple'", {}, 0, {}},
        {false, "SELECT [Fruit], [Vit A] FROM Fruit WHERE [Vit A] >= 100 ORDER BY [Vit A]", "r['Vit A'] >= 100",
         QJsonArray{QJsonArray{"Vit A", "asc"}}, 0, {"Fruit", "Vit A"}},
    };
    std::vector<TPeerQuery> queries;
    for (const Case &c : cases)
        queries.push_back({db, QString::fromUtf8(c.peerTable), QString::fromUtf8(c.where), c.order, c.top, c.fields});
    const QList<QList<QStringList>> answers = IndependentRecordsOf(queries);
    if (answers.isEmpty())
        GTEST_SKIP() << "mdb-reader (npm) cannot be had here: node and npm with the npm registry are needed";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.sql);
        Grid->SetFixedCols(0);
        Grid->SetFixedRows(1);
        if (c.table)
            Grid->LoadFromMDBTable(db, QString::fromUtf8(c.sql));
        else
            Grid->LoadFromMDBSQL(db, QString::fromUtf8(c.sql));
        const QList<QStringList> want = answers.value(qsizetype(i));
        ASSERT_GE(want.size(), 2);
        EXPECT_EQ(CellsOf(*Grid), want);
    }
}

TEST_F(GridMdb, TheDeletedColumnsBytesNeverShow)
{
    // The records of access-variety.mdb still hold the deleted column's texts;
    // a reader that maps the columns by position would show them.
    const QString db = Fixture("access-variety.mdb");
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(1);
    for (const char *sql : {"SELECT * FROM Users", "SELECT * FROM Users WHERE UserId > 0",
                            "SELECT UserBirthday, UserMarried FROM Users WHERE UserBirthday IS NOT NULL"}) {
        SCOPED_TRACE(sql);
        Grid->LoadFromMDBSQL(db, QString::fromUtf8(sql));
        for (const QStringList &row : CellsOf(*Grid))
            for (const QString &cell : row)
                EXPECT_FALSE(cell.contains(QLatin1String("Male")) || cell.contains(QLatin1String("Female")) || cell == QStringLiteral("男"))
                    << cell.toStdString();
    }
    Grid->LoadFromMDBSQL(db, QStringLiteral("SELECT UserId FROM Users WHERE UserMarried = True AND UserBirthday < #1900-01-01#"));
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{"UserId"}, {"3"}}));
}

TEST_F(GridMdb, AVariableValueEndingBeforeItStartsIsEmptyAsAnotherReaderHasIt)
{
    // The first record's end of variable data (0x1d) set before UserSex's
    // start (0x17), as old Jet 3 files' system tables hold such records: the
    // value reads as an empty text, and the table is not refused for it.
    const QString db = Patched(QStringLiteral("ends_before_start.mdb"),
                               {{QByteArray::fromHex("fffe4d616c651d0017000e00"), QByteArray::fromHex("fffe4d616c65150017000e00")}});
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(1);
    Grid->LoadFromMDBTable(db, QStringLiteral("Users"));
    const QList<QStringList> table = CellsOf(*Grid);
    ASSERT_EQ(table.size(), 4);
    EXPECT_EQ(table[1], (QStringList{"1", "Nuintun", "", "25.01.1989", "True"}));
    EXPECT_EQ(table[2][2], QStringLiteral("Female"));
    Grid->LoadFromMDBSQL(db, QStringLiteral("SELECT UserId FROM Users WHERE UserSex = ''"));
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{"UserId"}, {"1"}}));
    const QList<QStringList> want = IndependentRecords(db, QStringLiteral("Users"), QStringLiteral("true"), {}, 0, {});
    if (want.isEmpty())
        GTEST_SKIP() << "mdb-reader (npm) cannot be had here: node and npm with the npm registry are needed";
    EXPECT_EQ(table, want);
}

TEST_F(GridMdb, ALargeNumberColumnReadsAsItsWholeNumbers)
{
    // UserBirthday's column entry given the type of Access 2016's "Large
    // Number" (0x13, a signed 8-byte integer): its eight bytes read as one
    // whole number, exact beyond a double's 53 bits, by table and in queries.
    const QString db = Patched(QStringLiteral("large_number.mdb"),
                               {{QByteArray::fromHex("08590600000300020003000408000003000000000004000800"),
                                 QByteArray::fromHex("13590600000300020003000408000003000000000004000800")}});
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(1);
    Grid->LoadFromMDBTable(db, QStringLiteral("Users"));
    const QList<QStringList> table = CellsOf(*Grid);
    ASSERT_EQ(table.size(), 4);
    EXPECT_EQ(table[1][3], QStringLiteral("4674671816902443008"));
    Grid->LoadFromMDBSQL(db, QStringLiteral("SELECT UserId, UserBirthday + 1 AS next FROM Users WHERE UserBirthday > 4674661371541979136"));
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{"UserId", "next"}, {"1", "4674671816902443009"}}));
    const QList<QStringList> want = IndependentRecords(db, QStringLiteral("Users"), QStringLiteral("true"), {}, 0, {});
    if (want.isEmpty())
        GTEST_SKIP() << "mdb-reader (npm) cannot be had here: node and npm with the npm registry are needed";
    EXPECT_EQ(table, want);
}

TEST_F(GridMdb, DeletedRecordsStayDeleted)
{
    // The second record's entry in its page's table of rows (page 27; the
    // count at byte 12, the offsets from byte 14) flagged as deleted (0x4000),
    // and flagged with the other bit (0x8000), which leaves a record readable.
    QByteArray bytes = ReadBytes(Fixture("node-adodb.mdb"));
    const qsizetype entry = 27 * 4096 + 14 + 2;
    ASSERT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 27 * 4096 + 12), 3);
    const quint16 offset = qFromLittleEndian<quint16>(bytes.constData() + entry);
    for (const quint16 flag : {quint16(0x4000), quint16(0x8000)}) {
        SCOPED_TRACE(flag);
        QByteArray flagged = bytes;
        qToLittleEndian<quint16>(offset | flag, flagged.data() + entry);
        const QString db = Path(QStringLiteral("flagged.mdb"));
        WriteBytes(db, flagged);
        Grid->SetFixedCols(0);
        Grid->SetFixedRows(1);
        Grid->LoadFromMDBSQL(db, QStringLiteral("SELECT UserId, UserName FROM Users ORDER BY UserId"));
        const QList<QStringList> cells = CellsOf(*Grid);
        if (flag == 0x4000) {
            EXPECT_EQ(cells, (QList<QStringList>{{"UserId", "UserName"}, {"1", "Nuintun"}, {"3", "张三"}}));
        } else {
            EXPECT_EQ(cells, (QList<QStringList>{{"UserId", "UserName"}, {"1", "Nuintun"}, {"2", "Angela"}, {"3", "张三"}}));
        }
        const QList<QStringList> want = IndependentRecords(db, QStringLiteral("Users"), QStringLiteral("true"),
                                                           QJsonArray{QJsonArray{"UserId", "asc"}}, 0, {"UserId", "UserName"});
        if (!want.isEmpty()) {
            EXPECT_EQ(cells, want);
        }
    }
}

TEST_F(GridMdb, AccessSqlBeyondTheOldSubset)
{
    const QString db = Fixture("node-adodb.mdb");
    Grid->SetFixedRows(1);
    Grid->SetFixedCols(0);
    const std::vector<TQueryCase> cases = {
        {"SELECT UserName FROM Users ORDER BY UserId DESC", {{"UserName"}, {"张三"}, {"Angela"}, {"Nuintun"}}},
        {"SELECT UserMarried, COUNT(*) AS n FROM Users GROUP BY UserMarried ORDER BY n", {{"UserMarried", "n"}, {"False", "1"}, {"True", "2"}}},
        {"SELECT a.UserId, b.UserName FROM Users a INNER JOIN Users b ON a.UserId = b.UserId + 1 ORDER BY a.UserId",
         {{"UserId", "UserName"}, {"2", "Nuintun"}, {"3", "Angela"}}},
        {"SELECT UserId FROM Users WHERE UserName IN ('angela', 'NUINTUN') ORDER BY 1", {{"UserId"}, {"1"}, {"2"}}},
        {"SELECT UserId FROM Users WHERE UserBirthday BETWEEN #1/1/1987# AND #12/31/1988#", {{"UserId"}, {"2"}}},
        {"SELECT UserId FROM Users WHERE UserSex IS NULL", {{"UserId"}, {""}}},
        {"SELECT MAX(UserId) AS most, MIN(UserName) AS least FROM Users", {{"most", "least"}, {"3", "Angela"}}},
        {"SELECT DISTINCT TOP 1 UserMarried FROM Users ORDER BY UserMarried", {{"UserMarried"}, {"True"}}},
        {"SELECT UserName & \"-\" & UserSex AS who FROM Users WHERE UserId = 1;", {{"who"}, {"Nuintun-Male"}}},
        // The earliest and latest of a date column are dates.
        {"SELECT MAX(UserBirthday) AS latest, MIN([Users].[UserBirthday]) earliest, MAX(UserId) AS most FROM Users",
         {{"latest", "earliest", "most"}, {"25.01.1989", "18.12.1986", "3"}}},
        // Date() is today's day number (SQLite's own date() is a text), Log
        // the natural logarithm.
        {"SELECT UserId, Round(Log(100), 3) AS l FROM Users WHERE Date() - UserBirthday > 10000 AND Now() > Date() ORDER BY UserId",
         {{"UserId", "l"}, {"1", "4,605"}, {"2", "4,605"}, {"3", "4,605"}}},
        // Access divides two whole numbers as real numbers.
        {"SELECT UserId / 2 AS half, 7 / UserId / 2 AS q FROM Users WHERE UserId = 1", {{"half", "q"}, {"0,5", "3,5"}}},
        // A date moved by days is a date; days between dates are a number.
        {"SELECT UserBirthday + 1 AS next, UserBirthday - 1.5 AS before, 2 + [Users].UserBirthday AS later, UserBirthday - UserBirthday AS none, "
         "#1/1/2000# - UserBirthday AS days FROM Users WHERE UserId = 1",
         {{"next", "before", "later", "none", "days"}, {"26.01.1989", "23.01.1989 12:00:00", "27.01.1989", "0", "3993"}}},
        {"SELECT *, UserBirthday + 1 AS next FROM Users WHERE UserId = 2",
         {{"UserId", "UserName", "UserSex", "UserBirthday", "UserMarried", "next"}, {"2", "Angela", "Female", "18.12.1988", "False", "19.12.1988"}}},
        {"SELECT MAX(UserBirthday + 7) AS latest, MIN(IIf(UserId > 1, UserBirthday, Null)) AS earliest FROM Users",
         {{"latest", "earliest"}, {"01.02.1989", "18.12.1986"}}},
        // Round takes halves to the even neighbour, of the decimal value.
        {"SELECT Round(2.5) AS a, Round(0.125, 2) AS b, Round(2.675, 2) AS c, Round(-3.5) AS d, Round(UserId + 0.5) AS e, "
         "Round(UserId) AS f, Round(Null) AS g, Round('2.5') AS h FROM Users WHERE UserId = 1",
         {{"a", "b", "c", "d", "e", "f", "g", "h"}, {"2", "0,12", "2,68", "-4", "2", "1", "", "2"}}},
        // InStr and Replace find texts without regard to case, as Access
        // compares them; InStr's compare 0 asks for the case as it is.
        {"SELECT InStr('Hello', 'h') AS a, Replace('Hello', 'h', 'J') AS b, InStr(UserName, 'N') AS c, "
         "InStr(2, UserName, 'N') AS d, InStr(1, UserName, 'n', 0) AS e, InStr(1, UserName, 'N', 1) AS f, "
         "Replace(UserName, 'N', '*') AS g, InStr(UserName, 'x') AS h, InStr(Null, 'a') AS i, Replace(UserName, Null, 'a') AS j "
         "FROM Users WHERE UserId = 1",
         {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, {"1", "Jello", "1", "4", "4", "1", "*ui*tu*", "0", "", ""}}},
        {"SELECT UserId FROM Users WHERE InStr(UserName, 'GEL') > 0 OR Replace(UserSex, 'MALE', '') = '' ORDER BY UserId", {{"UserId"}, {"1"}, {"2"}}},
    };
    ExpectQueries(db, cases);
}

// ---- what Access 2010 and 2019 store: calculated and extended-date columns

TEST_F(GridMdb, CalculatedColumnsReadAsAccessShowsThem)
{
    // What Access shows for the table (given with the fixture), in the
    // grid's own number form; the columns from LastFirst on are calculated
    // (texts, a memo, a long integer, currency, truth values, a double, a
    // single and decimals).
    const QString db = Fixture("calcFieldTestV2010.accdb");
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(1);
    Grid->LoadFromMDBTable(db, QStringLiteral("Table1"));
    const QList<QStringList> access = {
        {"ID", "FirstName", "LastName", "LastFirst", "City", "LastFirstLen", "Salary", "MonthlySalary", "IsRich", "AllNames",
         "WeeklySalary", "SalaryTest", "BoolTest", "Popularity", "DecimalTest", "FloatTest", "BigNumTest"},
        {"1", "Bruce", "Wayne", "Wayne, Bruce", "Gotham", "12", "1000000", "83333,3333", "True", "Wayne, Bruce=Wayne, Bruce",
         "19230,7692307692", "1000000", "True", "50,325", "50,325", "2583,2092", "56505085819,4248"},
        {"2", "Bart", "Simpson", "Simpson, Bart", "Springfield", "13", "-1", "-0,0833", "False", "Simpson, Bart=Simpson, Bart",
         "-0,0192307692307692", "-1", "True", "-36,2222", "-36,2222", "0,0035889593", "-0,0784734499180613"},
        {"3", "John", "Doe", "Doe, John", "Nowhere", "9", "0", "0", "False", "Doe, John=Doe, John", "0", "0", "True", "0,0123",
         "0,0123", "0", "0"},
        {"4", "Test", "User", "User, Test", "Hockessin", "10", "100", "8,3333", "False", "User, Test=User, Test", "1,92307692307692",
         "100", "True", "102030405060,654", "102030405060,654", "1,27413E-10", "2,78701928982422E-7"},
    };
    EXPECT_EQ(CellsOf(*Grid), access);
    // Queries compute with the values, not with their stored form.
    const std::vector<TQueryCase> cases = {
        {"SELECT LastFirst, MonthlySalary * 12 AS yearly, IsRich FROM Table1 WHERE IsRich = True",
         {{"LastFirst", "yearly", "IsRich"}, {"Wayne, Bruce", "999999,9996", "True"}}},
        {"SELECT ID, AllNames FROM Table1 WHERE LastFirstLen > 10 AND AllNames LIKE '%simpson%' ORDER BY ID DESC",
         {{"ID", "AllNames"}, {"2", "Simpson, Bart=Simpson, Bart"}}},
        {"SELECT TOP 2 ID, DecimalTest FROM Table1 ORDER BY DecimalTest DESC", {{"ID", "DecimalTest"}, {"4", "102030405060,654"}, {"1", "50,325"}}},
    };
    ExpectQueries(db, cases);
}

TEST_F(GridMdb, ExtendedDatesReadAsDatesWithTheirFraction)
{
    // DateExtStr is a calculated text that Access wrote from DateExt
    // ("6/14/2021 10:45:12.3456789 PM"): what Access shows, here in the
    // grid's date form, without a time at midnight and with the fraction
    // of a second where it has one. Years 100, 1265 and 1765 among them.
    const QString db = Fixture("extDateTestV2019.accdb");
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(1);
    Grid->LoadFromMDBTable(db, QStringLiteral("Table1"));
    const QList<QStringList> cells = CellsOf(*Grid);
    ASSERT_EQ(cells.size(), 10);
    ASSERT_EQ(cells[0], (QStringList{"ID", "Field1", "DateExt", "DateNormal", "DateExtStr", "DateNormalCalc"}));
    static const QRegularExpression shown(QStringLiteral(R"(^(\d+)/(\d+)/(\d+)(?: (\d+):(\d+):(\d+)\.(\d{7}) ([AP]M))?$)"));
    QStringList years;
    for (const QStringList &row : cells.mid(1)) {
        SCOPED_TRACE(row.join(u'|').toStdString());
        if (row[4].isEmpty()) {
            EXPECT_EQ(row[2], QString());
            continue;
        }
        const QRegularExpressionMatch m = shown.match(row[4]);
        ASSERT_TRUE(m.hasMatch());
        QString want = QStringLiteral("%1.%2.%3").arg(m.captured(2).toInt(), 2, 10, QLatin1Char('0')).arg(m.captured(1).toInt(), 2, 10, QLatin1Char('0'))
                           .arg(m.captured(3).toInt(), 4, 10, QLatin1Char('0'));
        if (m.capturedLength(4) > 0) {
            const int hour = m.captured(4).toInt() % 12 + (m.captured(8) == QLatin1String("PM") ? 12 : 0);
            QString fraction = m.captured(7);
            while (fraction.endsWith(u'0'))
                fraction.chop(1);
            if (hour || m.captured(5).toInt() || m.captured(6).toInt() || !fraction.isEmpty())
                want += QStringLiteral(" %1:%2:%3").arg(hour, 2, 10, QLatin1Char('0')).arg(m.captured(5)).arg(m.captured(6)) +
                        (fraction.isEmpty() ? QString() : u',' + fraction);
        }
        EXPECT_EQ(row[2], want);
        // The ordinary date of the same record agrees to its seconds.
        EXPECT_TRUE(row[2].startsWith(row[3])) << row[3].toStdString();
        years << m.captured(3);
    }
    EXPECT_EQ(years, (QStringList{"2020", "2021", "2021", "2021", "2021", "1265", "1765", "100"}));
    // By queries: compared with #dates#, ordered, and read exactly.
    Grid->LoadFromMDBSQL(db, QStringLiteral("SELECT ID, DateExt FROM Table1 WHERE DateExt > #6/14/2021 12:00# ORDER BY DateExt DESC"));
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{"ID", "DateExt"}, {"6", "14.06.2021 22:45:12,3456789"}, {"3", "14.06.2021 12:45:00"}}));
    Grid->LoadFromMDBSQL(db, QStringLiteral("SELECT MIN(DateExt) AS first, MAX(DateExt) AS last, MAX(DateExt) + 1 AS after FROM Table1"));
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{"first", "last", "after"},
                                                  {"14.06.0100 12:45:00,1234567", "14.06.2021 22:45:12,3456789", "15.06.2021 22:45:12"}}));
}

TEST(AccessReader, ExtendedDatesDecodeFromTheirText)
{
    struct Case
    {
        const char *text;
        bool ok;
        qint64 ticks;
        double date;
    };
    const qint64 day = mdbread::kTicksPerDay;
    const std::vector<Case> cases = {
        {"0000000000000000000:0000000000000000000:7 ", true, 0, -693593},
        {"0000000000000365240:0000000452967891234:7 ", true, 365240 * day + 452967891234LL, -328353 - 45296.7891234 / 86400},
        {"0000000000000738153:0000000452967891234:7 ", true, 738153 * day + 452967891234LL, 44560 + 45296.7891234 / 86400},
        {"0000000000003652058:0000000863999999999:7 ", true, 3652058 * day + 863999999999LL, 2958465.99999999999884},
        {"0000000000003652059:0000000000000000000:7 ", false, 0, 0},   // after 9999-12-31
        {"0000000000000738153:0000000864000000000:7 ", false, 0, 0},   // a day has 86,400 seconds
        {"000000000000073815x:0000000452967891234:7 ", false, 0, 0},
        {"0000000000000738153-0000000452967891234:7 ", false, 0, 0},
        {"0000000000000738153:0000000452967891234", false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        mdbread::TValue v;
        const QByteArray bytes(c.text);
        EXPECT_EQ(mdbread::DecodeExtendedDate(reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()), v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v.Type, mdbread::TValueType::DateTimeExtended);
            EXPECT_EQ(v.Integer, c.ticks);
            EXPECT_DOUBLE_EQ(v.Float, c.date);
        }
    }
}

TEST(AccessReader, CalculatedDecimalsDecodeExactly)
{
    struct Case
    {
        const char *hex;
        bool ok;
        mdbread::TValueType type;
        qint64 integer;
        double value;
    };
    using T = mdbread::TValueType;
    const std::vector<Case> cases = {
        // 19230.7692307692 and its negative at scale 16 (12 bytes: a group of
        // 4, then one of 8).
        {"0e000a0000000000ec04b01fe7ae0000", true, T::Float, 0, 19230.7692307692},
        {"0e00108000000000ec04b01fe7ae0000", true, T::Float, 0, -0.0192307692307692},
        // 29 digits: 56505085819.424791296572280180 at scale 18.
        {"0e00120058e993b6744deac8f7aa5218", true, T::Float, 0, 56505085819.424791296572280180},
        // 0 at scale 8; a whole number; 8 bytes alone; 16 bytes.
        {"0000080000000000000000000000000000", false, T::Null, 0, 0},
        {"0e00080000000000000000000000000000000000", true, T::Integer, 0, 0},
        {"0e0008000000000000000000000000000000", false, T::Null, 0, 0},
        {"0e000800000000000000000000000000", true, T::Integer, 0, 0},
        {"0e00000100000000e803000000000000", true, T::Integer, -1000, 0},
        {"0e00000000000000ffffffffffffff7f", true, T::Integer, std::numeric_limits<qint64>::max(), 0},
        {"0e0000000000000000000000000000800000", false, T::Null, 0, 0},
        {"0e00000001000000ffffffffffffffff", true, T::Float, 0, 36893488147419103231.0},
        {"00000200", false, T::Null, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hex);
        const QByteArray bytes = QByteArray::fromHex(c.hex);
        mdbread::TValue v;
        EXPECT_EQ(mdbread::DecodeCalculatedDecimal(reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()), v), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(v.Type, c.type);
        if (c.type == T::Integer) {
            EXPECT_EQ(v.Integer, c.integer);
        } else {
            EXPECT_DOUBLE_EQ(v.Float, c.value);
        }
    }
}

// ---- damaged databases refused with the table's name

TEST_F(GridMdb, ADamagedDataPageOrAFileCutShortIsRefusedKeepingTheRecordsBefore)
{
    const QByteArray good = ReadBytes(Fixture("node-adodb.mdb"));
    const qsizetype page = 27 * 4096;   // the records of Users
    ASSERT_EQ(qFromLittleEndian<quint16>(good.constData() + page + 12), 3);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *message;
        int records;   // read before the damage
    };
    const auto rowCount = [&](quint16 rows) {
        QByteArray b = good;
        qToLittleEndian<quint16>(rows, b.data() + page + 12);
        return b;
    };
    // The second record (at 4019, after the first's 38 bytes) claims 65535
    // fields, which its 39 bytes cannot hold.
    QByteArray unsplittable = good;
    ASSERT_EQ(qFromLittleEndian<quint16>(good.constData() + page + 14 + 2), 4019);
    ASSERT_EQ(qFromLittleEndian<quint16>(good.constData() + page + 4019), 5);
    qToLittleEndian<quint16>(0xffff, unsplittable.data() + page + 4019);
    // The table's map of its data pages is a record at the end of page 26.
    const qsizetype mapPage = 26 * 4096;
    const std::vector<Case> cases = {
        // The page declares more records than it holds: no phantom record.
        {"more_rows.mdb", rowCount(5), "The table Users cannot be read: its page 27 declares 5 records, and the record 4 lies outside it", 3},
        {"many_rows.mdb", rowCount(4000), "The table Users cannot be read: its page 27 declares 4000 records, more than a page holds", 0},
        // A record that cannot be split stops the reading there: skipped,
        // the records after it would show as if none were missing.
        {"unsplittable.mdb", unsplittable, "The table Users cannot be read: the record 2 of its page 27 cannot be split into its fields", 1},
        // Cut before the records' page, and inside it.
        {"cut.mdb", good.left(page), "The table Users cannot be read: the file ends before its page 27 (it is cut short)", 0},
        {"cut_inside.mdb", good.left(page + 2000), "The table Users cannot be read: the file ends before its page 27 (it is cut short)", 0},
        // Cut before the page of the table's page map, or inside it: what is
        // left of the page reads as zeros, a map of no pages, which is no
        // empty table.
        {"cut_before_map.mdb", good.left(mapPage), "The table Users cannot be read: the file ends before its page 26, which holds its page map (it is cut short)", 0},
        {"cut_inside_map.mdb", good.left(mapPage + 1504), "The table Users cannot be read: the file ends before its page 26, which holds its page map (it is cut short)", 0},
        {"cut_late_in_map.mdb", good.left(mapPage + 3584), "The table Users cannot be read: the file ends before its page 26, which holds its page map (it is cut short)", 0},
        // Cut after the table's pages: its records are all there, but the
        // file is no whole number of pages.
        {"cut_after.mdb", good.left(150000), "The table Users may be incomplete: the file ends inside its page 36 (it is cut short)", 3},
    };
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(1);
    Grid->LoadFromMDBTable(Fixture("node-adodb.mdb"), QStringLiteral("Users"));
    const QList<QStringList> whole = CellsOf(*Grid).mid(1);
    ASSERT_EQ(whole.size(), 3);
    EXPECT_EQ(whole[2][1], QStringLiteral("张三"));
    for (const Case &c : cases) {
        WriteBytes(Path(QLatin1String(c.name)), c.bytes);
        for (bool table : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (table ? " as a table" : " by a query"));
            Grid->SetFixedCols(0);
            Grid->SetFixedRows(1);
            const QString message = LoadError(table, Path(QLatin1String(c.name)),
                                              table ? QStringLiteral("Users") : QStringLiteral("SELECT UserId, UserName FROM Users WHERE UserId > 0"));
            EXPECT_TRUE(message.startsWith(QLatin1String(c.message))) << message.toStdString();
            if (table) {
                // The names and the records before the damage stay.
                const QList<QStringList> cells = CellsOf(*Grid);
                ASSERT_GE(cells.size(), 1);
                EXPECT_EQ(cells[0], (QStringList{"UserId", "UserName", "UserSex", "UserBirthday", "UserMarried"}));
                const QList<QStringList> records = cells.mid(1);
                if (c.records == 0)
                    EXPECT_EQ(records, QList<QStringList>{QStringList(5)});
                else
                    EXPECT_EQ(records, whole.mid(0, c.records));
            }
        }
    }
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
    // By a query: the line breaks lie between texts at both ends of the record.
    Grid->LoadFromMDBSQL(db, QStringLiteral("SELECT UserName, [U\\s\te;x] FROM Users WHERE UserId < 3"));
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{"UserName", "U\\s\te;x"}, {"Nuintun", "Male"}, {"A|\"\n\t\\", "x,y\r\nz"}}));
}

// ---- failures

TEST_F(GridMdb, BadQueriesAndTablesRaiseTheReadersMessage)
{
    const QString db = Fixture("node-adodb.mdb");
    const QByteArray bytes = ReadBytes(db);
    Fill(*Grid, {{"a", "b"}, {"c", "d"}});
    const QList<QStringList> before = CellsOf(*Grid);
    const QString huge = QString(100000, u'N');
    struct Case
    {
        bool table;
        QString sql, message;
    };
    const std::vector<Case> cases = {
        {true, "Nope", "Nope is not a table in this database"},
        {false, "SELECT * FROM Nope WHERE a = 1", "Nope is not a table in this database"},
        {false, "SELECT * FROM Users WHERE Nope = 1", "The query cannot be run: no such column: Nope"},
        {false, "SELECT UserName FROM Users ORDER UserId", "The query cannot be run: near \"UserId\": syntax error"},
        // A table's name is a name, never the start of a query's clauses.
        {true, "Users WHERE", "Users WHERE is not a table in this database"},
        {false, "SELECT * FROM Users WHERE UserName = 'x", "A text in the query has no closing quote"},
        {false, "SELECT * FROM Users WHERE UserBirthday < #31/31/1999#", "The date #31/31/1999# in the query cannot be read"},
        {false, "SELECT TOP 5 PERCENT * FROM Users", "TOP n PERCENT is not supported"},
        {false, "SELECT * FROM Users WHERE UserId = ?", "The query asks for parameters"},
        // Nothing but reading: the database and the disk stay as they are.
        {false, "DELETE FROM Users", "The query cannot be run: not authorized"},
        {false, "DROP TABLE Users", "The query cannot be run: not authorized"},
        {false, "INSERT INTO Users (UserId) VALUES (9)", "The query cannot be run: not authorized"},
        {false, "SELECT 1; DELETE FROM Users", "The query holds more than one statement"},
        {false, "ATTACH DATABASE 'evil.db' AS evil", "The query cannot be run"},
        {false, "PRAGMA table_info(Users)", "The query cannot be run: not authorized"},
        {false, "SELECT * FROM sqlite_master; CREATE TABLE x(a)", "The query holds more than one statement"},
        // A huge name is shortened inside the message, whose words stay.
        {true, huge, QString(64, u'N') + QStringLiteral("... is not a table in this database")},
        {false, QStringLiteral("SELECT * FROM [%1] WHERE 1").arg(huge), QString(64, u'N') + QStringLiteral("... is not a table in this database")},
        {false, QStringLiteral("SELECT [%1] FROM Users").arg(huge), QString(64, u'N') + QStringLiteral("...")},
        // Only the functions a reading query needs.
        {false, "SELECT fts3_tokenizer('simple') FROM Users", "The query uses the function fts3_tokenizer, which is not supported"},
        {false, "SELECT fts3_tokenizer('simple', x'0000000000000000') FROM Users", "The query uses the function fts3_tokenizer"},
        {false, "SELECT UserId FROM Users WHERE length(sqlite_version()) > 0", "The query uses the function length"},
        {false, "SELECT load_extension('/tmp/x') FROM Users", "The query uses the function load_extension"},
        {false, "SELECT Upper(UserName), randomblob(8) FROM Users", "The query uses the function Upper"},
        {false, "SELECT Date(UserBirthday) FROM Users", "The query uses the function Date"},
        {false, "SELECT * FROM Users WHERE UserName GLOB 'A*'", "The query uses the function GLOB"},
        // What Access computes otherwise than the engine would.
        {false, "SELECT UserId, 'born ' & UserBirthday FROM Users", "The query's field 2 joins a date to a text"},
        {false, "SELECT IIf(UserMarried, UserBirthday, 0) FROM Users", "The query's field 1 chooses between a date and another value"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.left(80).toStdString());
        const QString message = LoadError(c.table, db, c.sql);
        EXPECT_TRUE(message.contains(c.message)) << message.left(400).toStdString();
        EXPECT_LE(message.size(), 1000);
        // Nothing was read: the grid is as it was.
        EXPECT_EQ(CellsOf(*Grid), before);
    }
    EXPECT_EQ(ReadBytes(db), bytes);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("evil.db")));
    // A value Access refuses while the records are read.
    EXPECT_EQ(LoadError(false, db, QStringLiteral("SELECT Round(UserId, -1) FROM Users")),
              AboutFile(QStringLiteral("The query stopped: Round takes no negative number of decimal places"), db));
    EXPECT_EQ(LoadError(false, db, QStringLiteral("SELECT InStr(0, UserName, 'a') FROM Users")),
              AboutFile(QStringLiteral("The query stopped: InStr's start must be 1 or more"), db));
    EXPECT_EQ(LoadError(false, db, QStringLiteral("SELECT InStr(1, UserName, 'a', 3) FROM Users")),
              AboutFile(QStringLiteral("The query stopped: InStr's compare must be 0, 1, 2 or -1"), db));
    // A replacement that would grow beyond what the engine holds stops the
    // query instead of filling the memory.
    EXPECT_TRUE(LoadError(false, db,
                          QStringLiteral("SELECT Replace(Replace(Replace(Replace(Replace('%1', 'a', '%1'), 'a', '%1'), 'a', '%1'), "
                                         "'a', '%1'), 'a', '%1') FROM Users")
                              .arg(QString(1000, u'a')))
                    .contains(QStringLiteral("too big")));
}

TEST_F(GridMdb, ATextAQueryBuildsBeyondTheReadersMemoryStopsItWithOutOfMemory)
{
    // The reader runs with a quarter of its usual memory, so that a text of
    // 3 * 2^23 characters (a text doubled 23 times by a recursive query)
    // lies beyond what it holds: LIKE, Replace and InStr over it ended the
    // reader with a signal, where a longer text stops with "out of memory".
    struct TRestore
    {
        qint64 Memory = gridmdb::ReaderLimits().MaxMemoryBytes;
        ~TRestore() { gridmdb::ReaderLimits().MaxMemoryBytes = Memory; }
    } restore;
    gridmdb::ReaderLimits().MaxMemoryBytes = qint64(256) << 20;
    const QString db = Fixture("node-adodb.mdb");
    const auto built = [](int doublings, const char *field) {
        return QStringLiteral("WITH RECURSIVE t(s, n) AS (SELECT 'abc', 0 UNION ALL SELECT s & s, n + 1 FROM t WHERE n < %1) "
                              "SELECT %2 AS x FROM t WHERE n = %1")
            .arg(doublings)
            .arg(QLatin1String(field));
    };
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(1);
    for (const char *field : {"s LIKE '%x%'", "Replace(s, 'a', 'b')", "InStr(s, 'x')"}) {
        SCOPED_TRACE(field);
        // A text within the reader's memory is answered.
        EXPECT_EQ(LoadError(false, db, built(12, field)), QString());
        EXPECT_EQ(Grid->RowCount(), 2);
        const QString message = LoadError(false, db, built(23, field));
        EXPECT_TRUE(message.startsWith(QLatin1String("The query stopped: out of memory"))) << message.toStdString();
    }
    // The text itself is bounded by that memory, a 32nd of it (8 MB here):
    // one of 3 * 2^22 bytes stops the query, naming the bound.
    const QString message = LoadError(false, db, built(22, "s = 'x'"));
    EXPECT_TRUE(message.startsWith(QLatin1String("The query stopped: out of memory: a text or binary value of more than 8 MB")))
        << message.toStdString();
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
        {"half.mdb", good.left(100000), "The table Users cannot be read: the file ends before its page 25 (it is cut short)"},
        // Cut where the table's definition would begin: no byte of its page.
        {"cut_at_definition.mdb", good.left(25 * 4096), "The table Users cannot be read: the file ends before its page 25 (it is cut short)"},
        {"first_page.mdb", good.left(4096), "The database's list of tables cannot be read: the file is cut short"},
        {"scrambled.mdb", scrambled, "The database's list of tables cannot be read"},
        {"scrambled_head.mdb", scrambledHead, "The file cannot be opened as an Access database"},
        {"records_page.mdb", records, "page 27 from map doesn't match"},
        {"empty.mdb", QByteArray(), "The database's list of tables cannot be read"},
        {"text.mdb", QByteArray("UserId,UserName\n1,x\n"), "The file cannot be opened as an Access database"},
    };
    for (const Case &c : cases) {
        WriteBytes(Path(QLatin1String(c.name)), c.bytes);
        for (bool table : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (table ? " as a table" : " by a query"));
            const QString message = LoadError(table, Path(QLatin1String(c.name)),
                                              table ? QStringLiteral("Users") : QStringLiteral("SELECT * FROM Users WHERE UserId > 1"));
            EXPECT_TRUE(message.contains(QLatin1String(c.message))) << message.toStdString();
            // Which file is wrong, on the message's first line.
            EXPECT_TRUE(message.section(u'\n', 0, 0).contains(QStringLiteral("\"%1\"").arg(Path(QLatin1String(c.name)))))
                << message.toStdString();
        }
    }
    const QString missing = LoadError(true, Path(QStringLiteral("missing.mdb")), QStringLiteral("Users"));
    EXPECT_TRUE(missing.contains(QStringLiteral("\"%1\"").arg(Path(QStringLiteral("missing.mdb"))))) << missing.toStdString();
    // The grid and the program go on.
    Grid->SetFixedRows(1);
    Grid->SetFixedCols(0);
    Grid->LoadFromMDBTable(Fixture("node-adodb.mdb"), QStringLiteral("Users"));
    EXPECT_EQ(Grid->RowCount(), 4);
    EXPECT_EQ(Grid->Cells(1, 3), QStringLiteral("张三"));
}

TEST_F(GridMdb, AMissingReaderIsNamed)
{
    Fill(*Grid, {{"a", "b"}});
    gridmdb::SetReaderProgram(Path(QStringLiteral("no_such_reader")));
    for (bool table : {true, false}) {
        const QString message = LoadError(table, Fixture("node-adodb.mdb"), table ? QStringLiteral("Users") : QStringLiteral("SELECT 1"));
        EXPECT_TRUE(message.startsWith(QStringLiteral("The database reader loomwright-mdb is missing"))) << message.toStdString();
    }
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{"a", "b"}}));
    // Beside the running program is where the program looks by itself.
    gridmdb::SetReaderProgram(QString());
    EXPECT_EQ(gridmdb::ReaderProgram(), QCoreApplication::applicationDirPath() + QStringLiteral("/loomwright-mdb"));
}

// Readers that stop half-way: stand-ins that answer some records, then fail
// in each way a reader can.
TEST_F(GridMdb, RecordsReadBeforeAFailureStay)
{
    const QByteArray head = kMagic + Columns({"UserId", "UserName"});
    const QByteArray two = QByteArray("R") + CellInt(1) + CellText("a") + QByteArray("R") + CellInt(2) + CellText("b\nc");
    struct Case
    {
        const char *name;
        QByteArray answer;
        QString then, message;
    };
    const std::vector<Case> cases = {
        {"a message", head + two + QByteArray("E") + Text16("A value of the column UserName cannot be read"),
         "echo 'mdb_read_table: Unable to read page 25' >&2; exit 1",
         "A value of the column UserName cannot be read\nmdb_read_table: Unable to read page 25"},
        {"cut inside a record", head + two + QByteArray("R") + CellInt(3), "exit 1", "The database reader ended with exit code 1"},
        {"no end", head + two, "", "The database reader's answer ends early"},
        {"a crash", head + two, "kill -SEGV $$", "The database reader ended with signal 11"},
        {"bytes of no kind", head + two + QByteArray("X"), "",
         "The database reader's answer cannot be read: after 2 records it holds bytes of no kind it knows"},
        {"warnings of damage", head + two + QByteArray("Z"), "echo 'warning: page 27 from map doesn'\\''t match' >&2",
         "The database is damaged: records may be missing\nwarning: page 27 from map doesn't match"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StandIn(c.answer, c.then);
        Grid->SetFixedRows(1);
        Grid->SetFixedCols(0);
        Fill(*Grid, {{"old", "old"}, {"old", "old"}, {"old", "old"}, {"old", "old"}, {"old", "old"}});
        Grid->SetFixedRows(1);
        EXPECT_EQ(LoadError(true, Path(QStringLiteral("any.mdb")), QStringLiteral("Users")),
                  AboutFile(c.message, Path(QStringLiteral("any.mdb"))));
        EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{"UserId", "UserName"}, {"1", "a"}, {"2", "b\nc"}}));
    }
}

TEST_F(GridMdb, AReaderThatNeverAnswersIsStoppedAtTheOneDeadline)
{
    const TLimitsGuard limits;
    gridmdb::ReaderLimits().TimeoutMs = 1500;
    // Half an answer, then silence; and a reader that started another
    // program and waits for it.
    StandIn(kMagic + Columns({"UserId"}) + QByteArray("R") + CellInt(1), QStringLiteral("sleep 300 & wait"));
    Fill(*Grid, {{"a"}});
    const TCursor cursor = Screen->Cursor();
    const QString message = LoadError(false, Path(QStringLiteral("any.mdb")), QStringLiteral("SELECT * FROM Users WHERE 1"));
    EXPECT_EQ(message, AboutFile(QStringLiteral("The database reader did not finish within 2 seconds and was stopped"),
                                 Path(QStringLiteral("any.mdb"))));
    EXPECT_EQ(Screen->Cursor(), cursor);
    // The record that arrived stays.
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{"1"}}));
}

TEST_F(GridMdb, DamagedObjectPropertiesNeitherHangNorHideTheRecords)
{
    // Copies of the example databases with bytes changed (found by fuzzing)
    // on which libmdb's own reading of the list of tables, which decodes
    // every object's properties, ran for minutes (the first) or flooded its
    // warnings into gigabytes (the second). The list is read without the
    // properties: the first answers at once that its table cannot be read,
    // the second gives its records, well within the reader's deadline, and
    // then says that the file is cut short (it ends inside a page).
    Fill(*Grid, {{"a", "b"}});
    for (bool table : {true, false}) {
        SCOPED_TRACE(table);
        const QString message = LoadError(table, Fixture("node-adodb-libmdb-hangs.mdb"),
                                          table ? QStringLiteral("Users") : QStringLiteral("SELECT * FROM Users WHERE UserId > 1"));
        EXPECT_TRUE(message.startsWith(QStringLiteral("The table Users cannot be read"))) << message.toStdString();
        EXPECT_LE(message.count(u'\n'), 8);
        EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{"a", "b"}}));
    }
    Grid->SetRowCount(4);
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(1);
    Grid->LoadFromMDBTable(Fixture("access-variety.mdb"), QStringLiteral("Users"));
    const QList<QStringList> undamaged = CellsOf(*Grid);
    ASSERT_EQ(undamaged.size(), 4);
    Grid->SetCells(1, 1, QStringLiteral("changed"));
    EXPECT_EQ(LoadError(true, Fixture("node-adodb-libmdb-floods.mdb"), QStringLiteral("Users")),
              AboutFile(QStringLiteral("The table Users may be incomplete: the file ends inside its page 41 (it is cut short)"),
                        Fixture("node-adodb-libmdb-floods.mdb")));
    EXPECT_EQ(CellsOf(*Grid), undamaged);
}

TEST_F(GridMdb, AFloodOfTinyRecordsIsRefusedAtTheGridsLimit)
{
    // Endless records of one empty field, and of fifty: the reader is stopped
    // where the grid's limit is passed (long before the answer's own limit),
    // and the grid is left as it was.
    const TLimitsGuard limits;
    gridmdb::ReaderLimits().MaxOutputBytes = qint64(64) << 20;
    struct Case
    {
        int fields;
        qint64 rows;   // the rows the grid would need when refused
    };
    for (const Case c : {Case{1, gridload::MaxLoadCount + 1}, Case{50, gridload::MaxLoadCells / 50 + 1}}) {
        SCOPED_TRACE(c.fields);
        QStringList names;
        for (int i = 0; i < c.fields; ++i)
            names << QStringLiteral("F%1").arg(i);
        const QByteArray record = QByteArray("R") + QByteArray(c.fields, char(mdbanswer::CellNull));
        StandIn(kMagic + Columns(names), QStringLiteral("while :; do printf '%1'; done").arg(Octal(record.repeated(256))));
        Fill(*Grid, {{"a", "b"}});
        Grid->SetFixedRows(0);
        Grid->SetFixedCols(0);
        try {
            Grid->LoadFromMDBSQL(Path(QStringLiteral("any.mdb")), QStringLiteral("SELECT * FROM Flood WHERE 1"));
            ADD_FAILURE() << "no error";
        } catch (const ELoomGridError &e) {
            EXPECT_EQ(e.Message(), gridload::TooLargeText(Path(QStringLiteral("any.mdb")), c.fields, c.rows));
        }
        EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{"a", "b"}}));
    }
}

TEST_F(GridMdb, TheCursorIsRestoredOnEveryExit)
{
    Screen->SetCursor(crHandPoint);
    StandIn(kMagic + Columns({"A"}) + QByteArray("Z"));
    Grid->LoadFromMDBTable(Path(QStringLiteral("any.mdb")), QStringLiteral("T"));
    EXPECT_EQ(Screen->Cursor(), crHandPoint);
    StandIn(kMagic + QByteArray("E") + Text16("no"));
    EXPECT_EQ(LoadError(true, Path(QStringLiteral("any.mdb")), QStringLiteral("T")),
              AboutFile(QStringLiteral("no"), Path(QStringLiteral("any.mdb"))));
    EXPECT_EQ(Screen->Cursor(), crHandPoint);
    Screen->SetCursor(crDefault);
}

// ---- the reader's routines, in this (instrumented) program

TEST(AccessReader, TextsDecodeInBothForms)
{
    struct Case
    {
        QByteArray bytes;
        QString text;
    };
    const std::vector<Case> cases = {
        {QByteArray("\xff\xfe" "Male"), "Male"},
        // A zero byte switches to two bytes a character and back.
        {QByteArray("\xff\xfe" "AB\x00\x3d\xd8\x0a\xde\x00" "c", 11), "AB\U0001F60Ac"},
        {QByteArray("\xff\xfe\x00\x20\x5f\x09\x4e", 7), "张三"},
        {QByteArray("\x40\xd8\x00\xdc\x61\x00", 6), "\U00020000a"},
        // Cut short: the half character is dropped, nothing read beyond.
        {QByteArray("\x61\x00\x62", 3), "a"},
        {QByteArray("\xff\xfe\x00\x61", 4), ""},
        {QByteArray("\xff\xfe", 2), ""},
        {QByteArray(), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mdbread::DecodeJet4Text(reinterpret_cast<const unsigned char *>(c.bytes.constData()), size_t(c.bytes.size())), c.text)
            << c.bytes.toHex().toStdString();
}

TEST(AccessReader, DateLiteralsAreTheDatabasesValues)
{
    struct Case
    {
        const char *text;
        bool ok;
        double value;
    };
    const std::vector<Case> cases = {
        {"12/30/1899", true, 0},
        {"1899-12-31 06:00", true, 1.25},
        {"12/29/1899 6:00:00 AM", true, -1.25},   // the time counts forward from the negative day
        {"12/29/1899 6:00 PM", true, -1.75},
        {"1/1/1930", true, 10959},
        {"1/1/30", true, 10959},                  // two-digit years: 30-99 are 19xx
        {"1/1/29", true, 47119},                  // 00-29 are 20xx
        {"2100-02-28 23:59:59", true, 73109 + 86399.0 / 86400},
        {"12:00", true, 0.5},
        {"2/29/1900", false, 0},
        {"13/1/2000", false, 0},
        {"1/1/2000 24:00", false, 0},
        {"1/1/2000 13:00 PM", false, 0},
        {"", false, 0},
        {"yesterday", false, 0},
    };
    for (const Case &c : cases) {
        double v = -99;
        EXPECT_EQ(mdbread::ParseDateLiteral(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST(AccessReader, AccessSqlTranslated)
{
    struct Case
    {
        const char *access, *sqlite, *error;
    };
    const std::vector<Case> cases = {
        {"SELECT TOP 3 * FROM [My Table] ORDER BY [a b];", "SELECT * FROM \"My Table\" ORDER BY \"a b\" LIMIT 3", ""},
        {"select distinct top 10 x from t", "select distinct x from t LIMIT 10", ""},
        {"SELECT DISTINCTROW a FROM t", "SELECT DISTINCT a FROM t", ""},
        {"SELECT * FROM t WHERE d < #1/2/1930# AND ok = True", "SELECT * FROM t WHERE d < (10960) AND ok = (-1)", ""},
        {"SELECT a & \"it's\" & 'x''y' FROM [t]]", "SELECT a || 'it''s' || 'x''y' FROM \"t\"]", ""},
        {"SELECT a MOD 2 FROM t WHERE b = False", "SELECT a % 2 FROM t WHERE b = (0)", ""},
        {"SELECT [a\"b] FROM t", "SELECT \"a\"\"b\" FROM t", ""},
        {"SELECT a / b FROM [x/y]", "SELECT a *1.0/ b FROM \"x/y\"", ""},
        {"SELECT Log(a), log (b), [log](c) FROM t WHERE d < Date() OR e > Now ( ) OR f = Time() OR Date(g)",
         "SELECT ln(a), ln (b), \"log\"(c) FROM t WHERE d < CAST((julianday('now','localtime') - 2415018.5) AS INTEGER) OR "
         "e > (julianday('now','localtime') - 2415018.5) OR f = ((julianday('now','localtime') - 2415018.5) - "
         "CAST((julianday('now','localtime') - 2415018.5) AS INTEGER)) OR Date(g)",
         ""},
        {"SELECT Format(d, 'yyyy') FROM t", "", "Access's function Format, which is not supported"},
        {"SELECT hex (n) FROM t", "", "Access's function hex, which is not supported"},
        {"SELECT top FROM t", "SELECT top FROM t", "TOP must be followed"},
        {"SELECT TOP 5 PERCENT a FROM t", "", "TOP n PERCENT is not supported"},
        {"SELECT `a b`, [c`d] FROM `t]`", "SELECT \"a b\", \"c`d\" FROM \"t]\"", ""},
        {"SELECT * FROM [t", "", "no closing bracket"},
        {"SELECT * FROM `t", "", "A `name` in the query has no closing quote"},
        {"SELECT 'a", "", "no closing quote"},
        {"SELECT #nope#", "", "The date #nope# in the query cannot be read"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.access);
        const mdbread::TTranslation t = mdbread::TranslateAccessSql(QString::fromUtf8(c.access));
        if (*c.error) {
            EXPECT_TRUE(t.Error.contains(QString::fromUtf8(c.error))) << t.Error.toStdString();
        } else {
            EXPECT_EQ(t.Error, QString());
            EXPECT_EQ(t.Sql, QString::fromUtf8(c.sqlite));
        }
    }
}

TEST(AccessReader, TheFieldsAccessTypesAsDatesAreFound)
{
    // d and [a b] are date columns, n and x are not.
    const auto isDate = [](const QString &name) { return name == QLatin1String("d") || name == QLatin1String("a b"); };
    struct Case
    {
        const char *sql;
        std::vector<bool> dates;
        const char *error = "";
    };
    const std::vector<Case> cases = {
        {"SELECT MAX(d), x, MIN(t.d) AS m, max ( [a b] ) latest FROM t", {true, false, true, true}},
        {"SELECT DISTINCT TOP 2 MAX(d) FROM t GROUP BY x", {true}},
        {"SELECT COUNT(*), MAX(d + 1), MAX(f(d)), MIN((SELECT MAX(d) FROM u)) FROM t", {false, true, false, false}},
        // A date moved by days is a date; the days between two dates are not.
        {"SELECT d + 1, 1 + d, d - 1.5, d - d, d - [a b] AS span, -d, (d + x) * 2 FROM t", {true, true, true, false, false, true, false}},
        {"SELECT #1/1/2020# + n, Date() + 7, Now(), Time(), Date(), d, n + 1, 'x' FROM t", {true, true, true, true, true, true, false, false}},
        {"SELECT SUM(d), AVG(t.d), SUM(n), COUNT(d), d > #1/1/2000#, d BETWEEN 1 AND 2, d IS NULL, d IN (1, 2) FROM t",
         {true, true, false, false, false, false, false, false}},
        {"SELECT IIf(n > 1, d, [a b] + 1), IIf(n > 1, Null, d), IIf(n, 1, 2) FROM t", {true, true, false}},
        {"SELECT *, d + 1 AS next FROM t", {false, true}},
        {"SELECT t.*, d FROM t", {false, true}},
        {"SELECT ((((d)))) + 1 FROM t", {true}},
        // What Access computes otherwise, refused.
        {"SELECT n, 'born ' & d FROM t", {}, "field 2 joins a date to a text"},
        {"SELECT IIf(n > 1, d, 0) FROM t", {}, "field 1 chooses between a date and another value"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        const mdbread::TTranslation t = mdbread::TranslateAccessSql(QString::fromUtf8(c.sql));
        ASSERT_EQ(t.Error, QString());
        std::vector<bool> dates;
        QString error;
        const bool ok = mdbread::SelectListDates(t.Fields, isDate, dates, error);
        if (*c.error) {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
        } else {
            EXPECT_TRUE(ok) << error.toStdString();
            EXPECT_EQ(dates, c.dates);
        }
    }
    // Nesting of any depth is typed without running out of stack.
    std::vector<bool> dates;
    QString error;
    const QString deep = QStringLiteral("SELECT ") + QString(100000, u'(') + QStringLiteral("d") + QString(100000, u')') + QStringLiteral(" FROM t");
    EXPECT_TRUE(mdbread::SelectListDates(mdbread::TranslateAccessSql(deep).Fields, isDate, dates, error));
}

TEST(AccessReader, RoundHalvesToEvenOnTheDecimalValue)
{
    struct Case
    {
        double value;
        int digits;
        double rounded;
    };
    const std::vector<Case> cases = {
        {2.5, 0, 2},       {3.5, 0, 4},       {-2.5, 0, -2},     {-3.5, 0, -4},      {0.5, 0, 0},
        {1.5, 0, 2},       {2.4999, 0, 2},    {2.5001, 0, 3},    {0.125, 2, 0.12},   {0.135, 2, 0.14},
        // 2.675 is held in binary as 2.67499999...: Access rounds the
        // decimal value it shows.
        {2.675, 2, 2.68},  {1.005, 2, 1},     {0.285, 2, 0.28},  {99.5, 0, 100},     {9.995, 2, 10},
        {0.004, 2, 0},     {0.005, 2, 0},     {0.0051, 2, 0.01}, {0.0004, 2, 0},     {123.456, 5, 123.456},
        {1e20, 2, 1e20},   {-0.0625, 3, -0.062}, {1234567.5, 0, 1234568},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mdbread::RoundAsAccess(c.value, c.digits), c.rounded) << c.value << " to " << c.digits;
}

TEST(AccessReader, LikeMatchesWithoutCaseByCharacters)
{
    struct Case
    {
        const char *pattern, *text;
        bool match;
    };
    const std::vector<Case> cases = {
        {"a%", "Angela", true},       {"%LA", "Angela", true},     {"_ngel_", "Angela", true},
        {"ä%", "Ärger", true},        {"%straSSe", "Hauptstrasse", true}, {"ΣΊΣΥΦΟΣ", "σίσυφος", true},
        {"_", "\U0001F60A", true},    {"__", "\U0001F60A", false}, {"%\U0001F60A", "ab\U0001F60A", true},
        {"a%b%c", "aXbYc", true},     {"a%b%c", "aXbY", false},    {"%", "", true},
        {"_", "", false},             {"abc", "abcd", false},       {"%a%a%a%a%b", "aaaaaaaaaaaaaaaaaaaa", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mdbread::LikeMatches(QString::fromUtf8(c.pattern), QString::fromUtf8(c.text)), c.match) << c.pattern << " " << c.text;
    EXPECT_TRUE(mdbread::LikeMatches(QStringLiteral("100!%"), QStringLiteral("100%"), U'!'));
    EXPECT_FALSE(mdbread::LikeMatches(QStringLiteral("100!%"), QStringLiteral("1000"), U'!'));
}

TEST(AccessReader, InStrAndReplaceFindTextsWithoutCase)
{
    using mdbread::InStrAsAccess;
    EXPECT_EQ(InStrAsAccess(1, QStringLiteral("Hello"), QStringLiteral("LL"), true), 3);
    EXPECT_EQ(InStrAsAccess(1, QStringLiteral("Hello"), QStringLiteral("LL"), false), 0);
    EXPECT_EQ(InStrAsAccess(4, QStringLiteral("Hello"), QStringLiteral("l"), true), 4);
    EXPECT_EQ(InStrAsAccess(5, QStringLiteral("Hello"), QStringLiteral("l"), true), 0);
    EXPECT_EQ(InStrAsAccess(1, QStringLiteral("Ärger"), QStringLiteral("ä"), true), 1);
    EXPECT_EQ(InStrAsAccess(1, QStringLiteral("σίσυφος"), QStringLiteral("ΟΣ"), true), 6);
    // Positions count UTF-16 units, as Access counts a text's length.
    EXPECT_EQ(InStrAsAccess(1, QStringLiteral("\U0001F60Ax"), QStringLiteral("X"), true), 3);
    // Empty texts, and starts before or past the text.
    EXPECT_EQ(InStrAsAccess(3, QStringLiteral("Hello"), QString(), true), 3);
    EXPECT_EQ(InStrAsAccess(1, QString(), QString(), true), 0);
    EXPECT_EQ(InStrAsAccess(6, QStringLiteral("Hello"), QString(), true), 0);
    EXPECT_EQ(InStrAsAccess(0, QStringLiteral("Hello"), QStringLiteral("h"), true), 0);
    EXPECT_EQ(InStrAsAccess(2147483647, QStringLiteral("Hello"), QStringLiteral("h"), true), 0);

    using mdbread::ReplaceAsAccess;
    EXPECT_EQ(ReplaceAsAccess(QStringLiteral("Hello"), QStringLiteral("h"), QStringLiteral("J")), QStringLiteral("Jello"));
    EXPECT_EQ(ReplaceAsAccess(QStringLiteral("aAaA"), QStringLiteral("aa"), QStringLiteral("b")), QStringLiteral("bb"));
    EXPECT_EQ(ReplaceAsAccess(QStringLiteral("aaa"), QStringLiteral("AA"), QStringLiteral("b")), QStringLiteral("ba"));
    // The replacement is not searched again.
    EXPECT_EQ(ReplaceAsAccess(QStringLiteral("Ab"), QStringLiteral("a"), QStringLiteral("aa")), QStringLiteral("aab"));
    EXPECT_EQ(ReplaceAsAccess(QStringLiteral("Hello"), QString(), QStringLiteral("x")), QStringLiteral("Hello"));
    EXPECT_EQ(ReplaceAsAccess(QStringLiteral("ÄrgÄr"), QStringLiteral("ä"), QString()), QStringLiteral("rgr"));
}

// ---- the answer as the grid reads it

TEST(GridMdbAnswers, CellsReadAsTheProgramShowsThem)
{
    FormatSettingsGuard settings(GermanSettings());
    const QByteArray answer =
        kMagic + Columns({"Id", "Name", "When", "Ok", "Pic", "Price", "Old", "Huge"}) + QByteArray("R") + CellInt(-42) +
        CellText("a\tb\r\n\U0001F60A") + CellDouble(mdbanswer::CellDateTime, -1.25) + QByteArray(1, char(mdbanswer::CellTrue)) +
        QByteArray(1, char(mdbanswer::CellBinary)) + Le32(3) + QByteArray("\x01\xab\xff", 3) +
        CellDouble(mdbanswer::CellFloat, 12.5) + CellDouble(mdbanswer::CellDateTime, 32533) + CellDouble(mdbanswer::CellDateTime, 1e300) +
        QByteArray("R") + QByteArray(8, char(mdbanswer::CellNull)) + QByteArray("Z");
    TAnswerReader reader(0, 0);
    EXPECT_FALSE(reader.Feed(answer));
    ASSERT_EQ(reader.State(), TAnswerReader::TState::Complete);
    QList<QStringList> rows(2, QStringList(8));
    gridmdb::ForEachCell(answer, reader.RecordsBegin(), reader.RecordsEnd(), 8,
                         [&](qint64 r, int f, const QString &text) { rows[r][f] = text; });
    EXPECT_EQ(rows[0], (QStringList{"-42", "a\tb\r\n\U0001F60A", "29.12.1899 06:00:00", "True", "01ABFF", "12,5", "25.01.1989", "1E300"}));
    EXPECT_EQ(rows[1], QStringList(8));
}

TEST(GridMdbAnswers, ExtendedDatesShowAsDatesWithTheirFraction)
{
    const auto cell = [](qint64 ticks) {
        QByteArray b(9, 0);
        b[0] = char(mdbanswer::CellDateTimeExtended);
        qToLittleEndian(ticks, b.data() + 1);
        return b;
    };
    const qint64 day = 864'000'000'000;
    struct Case
    {
        qint64 ticks;
        const char *german, *twelveHours;
    };
    const std::vector<Case> cases = {
        {0, "01.01.0001", "1/1/0001"},
        {693593 * day, "30.12.1899", "12/30/1899"},
        {693592 * day + 5'000'000, "29.12.1899 00:00:00,5", "12/29/1899 12:00:00.5 AM"},
        // The fraction's leading zeros are its value: ,05 is not ,5.
        {693594 * day + 432'000'500'000, "31.12.1899 12:00:00,05", "12/31/1899 12:00:00.05 PM"},
        {738153 * day + 12'345, "30.12.2021 00:00:00,0012345", "12/30/2021 12:00:00.0012345 AM"},
        {738153 * day + 10 * 10'000'000LL + 1, "30.12.2021 00:00:10,0000001", "12/30/2021 12:00:10.0000001 AM"},
        {738153 * day + 452967891234LL, "30.12.2021 12:34:56,7891234", "12/30/2021 12:34:56.7891234 PM"},
        {3652058 * day + day - 1, "31.12.9999 23:59:59,9999999", "12/31/9999 11:59:59.9999999 PM"},
        {3652059 * day, "3155378976000000000", "3155378976000000000"},   // beyond 9999: the number as it came
        {-1, "-1", "-1"},
    };
    TFormatSettings american = TFormatSettings::Invariant();
    american.ShortDateFormat = QStringLiteral("m/d/yyyy");
    american.LongTimeFormat = QStringLiteral("h:nn:ss AMPM");
    for (const bool german : {true, false}) {
        FormatSettingsGuard settings(german ? GermanSettings() : american);
        QByteArray answer = kMagic + Columns({"When"});
        for (const Case &c : cases)
            answer += QByteArray("R") + cell(c.ticks);
        answer += "Z";
        TAnswerReader reader(0, 0);
        EXPECT_FALSE(reader.Feed(answer));
        ASSERT_EQ(reader.State(), TAnswerReader::TState::Complete);
        QStringList shown(qsizetype(cases.size()));
        gridmdb::ForEachCell(answer, reader.RecordsBegin(), reader.RecordsEnd(), 1, [&](qint64 r, int, const QString &text) { shown[r] = text; });
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ(shown[qsizetype(i)], QString::fromLatin1(german ? cases[i].german : cases[i].twelveHours)) << cases[i].ticks;
    }
}

TEST(GridMdbAnswers, StreamsReadInChunksAndTheirFaults)
{
    const QByteArray head = kMagic + Columns({"Id", "Note"});
    const QByteArray one = QByteArray("R") + CellInt(1) + CellText("x");
    struct Case
    {
        const char *name;
        QByteArray stream;
        TAnswerReader::TState state;
        qint64 records;
        const char *error;
    };
    using S = TAnswerReader::TState;
    const std::vector<Case> cases = {
        {"complete", head + one + one + "Z", S::Complete, 2, ""},
        {"nothing", QByteArray(), S::Reading, 0, ""},
        {"no records", head + "Z", S::Complete, 0, ""},
        {"a message after a record", head + one + "E" + Text16("stopped"), S::Failed, 1, "stopped"},
        {"a message first", kMagic + "E" + Text16("Nope is not a table"), S::Failed, 0, "Nope is not a table"},
        {"cut inside a record", head + one + one.left(5), S::Reading, 1, ""},
        {"cut inside a text", head + one + QByteArray("R") + CellInt(2) + CellText("long").left(6), S::Reading, 1, ""},
        {"no magic", QByteArray("LWMDB2\n") + "Z", S::Faulty, 0, "does not begin"},
        {"a record before the names", kMagic + one, S::Faulty, 0, "before the field names"},
        {"names twice", head + Columns({"A"}), S::Faulty, 0, "twice"},
        {"no fields", kMagic + Columns({}), S::Faulty, 0, "0 fields"},
        {"a text of odd length", head + QByteArray("R") + CellInt(1) + QByteArray(1, char(mdbanswer::CellText)) + Le32(3) + "abc", S::Faulty, 0, "record 1"},
        {"a cell of no type", head + QByteArray("R\x09", 2), S::Faulty, 0, "record 1"},
        {"an item of no kind", head + one + "Q", S::Faulty, 1, "after 1 records"},
        {"an end without names", kMagic + "Z", S::Faulty, 0, "without naming"},
        {"a length beyond the stream", head + QByteArray("R") + CellInt(1) + QByteArray(1, char(mdbanswer::CellText)) + Le32(0xfffffffe), S::Reading, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Byte by byte, and at once: the same answer.
        for (qsizetype chunk : {qsizetype(1), std::max<qsizetype>(1, c.stream.size())}) {
            TAnswerReader reader(0, 0);
            // Nothing yet (a reader that has not written anything) is no fault.
            EXPECT_TRUE(reader.Feed(QByteArrayView()));
            for (qsizetype n = chunk; n <= c.stream.size(); n += chunk)
                if (!reader.Feed(c.stream.first(n)))
                    break;
            EXPECT_EQ(reader.State(), c.state);
            EXPECT_EQ(reader.Records(), c.records);
            EXPECT_TRUE(reader.Error().contains(QLatin1String(c.error))) << reader.Error().toStdString();
        }
    }
}

TEST(GridMdbAnswers, RecordsCountTowardTheGridsLimitWithItsFixedRowsAndColumns)
{
    // Fifty fields beside ten fixed columns: the grid takes 50,000,000 / 60
    // rows, its fixed rows among them.
    const QByteArray head = kMagic + Columns(QStringList(50, QStringLiteral("F")));
    const QByteArray record = QByteArray("R") + QByteArray(50, char(mdbanswer::CellNull));
    const qint64 rows = gridload::MaxLoadCells / 60;
    TAnswerReader reader(10, 5);
    QByteArray stream = head + record.repeated(rows - 5);
    EXPECT_TRUE(reader.Feed(stream));
    EXPECT_EQ(reader.Records(), rows - 5);
    stream += record;
    EXPECT_FALSE(reader.Feed(stream));
    EXPECT_EQ(reader.State(), TAnswerReader::TState::TooLarge);
    EXPECT_EQ(reader.Records(), rows - 5);
}

TEST(GridMdbAnswers, MessagesKeepTheFirstDistinctLinesAtAReadableLength)
{
    const QString flood = QStringLiteral("Unable to read page 25\n").repeated(5000);
    const QString message = gridmdb::ReadableMessage(QStringLiteral("The table Users cannot be read"), flood.toUtf8());
    EXPECT_EQ(message, QStringLiteral("The table Users cannot be read\nUnable to read page 25"));
    // A huge name is shortened where it stands; the words around it stay.
    const QString huge = gridmdb::ReadableMessage(QString(100000, u'N') + QStringLiteral(" is not a table in this database"), {});
    EXPECT_EQ(huge, QString(64, u'N') + QStringLiteral("... is not a table in this database"));
    EXPECT_EQ(gridmdb::ReadableMessage(QStringLiteral("The query cannot be run: no such column: ") + QString(5000, u'x'), {}),
              QStringLiteral("The query cannot be run: no such column: ") + QString(64, u'x') + QStringLiteral("..."));
    const QString words = QStringLiteral("word ").repeated(100);
    EXPECT_EQ(gridmdb::ReadableMessage(words, {}), words.left(200) + QStringLiteral("..."));
    QByteArray many;
    for (int i = 0; i < 50; ++i)
        many += "warning " + QByteArray::number(i) + "\n\n";
    const QStringList lines = gridmdb::ReadableMessage(QStringLiteral("What failed"), many).split(u'\n');
    EXPECT_EQ(lines.first(), QStringLiteral("What failed"));
    EXPECT_EQ(lines[1], QStringLiteral("warning 0"));
    EXPECT_LE(lines.size(), 8);
}

} // namespace
} // namespace gridfilestest
