#include "controls/grid/files/grid_mdb.h"

#include "platform/services/program_output.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

namespace gridmdb {

namespace {

const QString kMdbSql = QStringLiteral("mdb-sql");
const QString kMdbExport = QStringLiteral("mdb-export");
const QString kIsoDateTime = QStringLiteral("%Y-%m-%d %H:%M:%S");

// The longest message of a tool passed on; a damaged database can make
// mdbtools repeat a warning for every row.
constexpr qsizetype kMaxMessage = 2000;

QString Locate(const QString &tool)
{
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty())
        throw EDatabaseError(QStringLiteral("%1 (Debian package mdbtools) is not installed").arg(tool));
    return path;
}

// A field delimiter for mdb-sql, which prints values as they are: control
// characters around random letters, which no value of a database holds but
// by a chance too small to matter (and then the record count gives it away).
QByteArray Delimiter()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray d("\x1f");
    for (int i = 0; i < 12; ++i)
        d.append(letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)]);
    d.append('\x1e');
    return d;
}

TProgramOutput Run(const QString &path, const QStringList &args, const QByteArray &input)
{
    TOutputRequest r;
    r.Program = path;
    r.Args = args;
    r.Input = input;
    // mdbtools prints dates in the C locale's form and converts texts to
    // UTF-8 unless MDBICONV names another set; MDBOPTS can make it print
    // debugging lines among the records.
    r.SetEnv = {QStringLiteral("LC_ALL=C.UTF-8")};
    r.UnsetEnv = {QStringLiteral("MDBICONV"), QStringLiteral("MDBOPTS")};
    return RunForOutput(r);
}

// What went wrong in a run, in the tool's own words where it gave any; empty
// when nothing did. mdb-sql reports a bad query or database on standard
// error only and still ends with 0.
QString Failure(const QString &tool, const TProgramOutput &run)
{
    QString said = QString::fromUtf8(run.Err).trimmed();
    if (said.size() > kMaxMessage)
        said = said.left(kMaxMessage) + QStringLiteral("...");
    const auto withSaid = [&](const QString &what) { return said.isEmpty() ? what : said + u'\n' + what; };
    switch (run.End) {
    case TOutputEnd::NotStarted:
        return QStringLiteral("%1 could not be started: %2").arg(tool, run.Error);
    case TOutputEnd::TimedOut:
        return withSaid(QStringLiteral("%1 did not finish within %2 seconds and was stopped")
                            .arg(tool)
                            .arg(TOutputLimits().TimeoutMs / 1000));
    case TOutputEnd::TooMuchOutput:
        return withSaid(QStringLiteral("%1 gave more than %2 MB and was stopped")
                            .arg(tool)
                            .arg(TOutputLimits().MaxOutputBytes >> 20));
    case TOutputEnd::Crashed:
        return withSaid(QStringLiteral("%1 ended with signal %2").arg(tool).arg(run.ExitCode));
    case TOutputEnd::Exited:
        if (run.ExitCode != 0 && said.isEmpty())
            return QStringLiteral("%1 ended with exit code %2").arg(tool).arg(run.ExitCode);
        return said;
    }
    return said;
}

// mdb-sql reads its commands line by line and treats some lines ("go",
// "quit", "set ...") as its own: a query is passed as one line.
QByteArray OneLine(const QString &sql)
{
    QString line = sql;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line.toUtf8() + '\n';
}

QStringList SqlArgs(const QByteArray &delimiter, const QString &db)
{
    return {QStringLiteral("-P"), QStringLiteral("-d"), QString::fromLatin1(delimiter), db};
}

// The table's fields and their kinds; `table` as written in a query.
std::vector<TField> Describe(const QString &sqlPath, const QString &db, const QString &table, QString &error)
{
    const QByteArray delimiter = Delimiter();
    const TProgramOutput run =
        Run(sqlPath, SqlArgs(delimiter, db), OneLine(QStringLiteral("describe table ") + table));
    error = Failure(kMdbSql, run);
    if (!error.isEmpty())
        return {};
    return ParseDescribe(run.Out, delimiter, error);
}

TRecords Failed(const QString &error)
{
    TRecords r;
    r.Error = error;
    return r;
}

} // namespace

TRecords ReadQuery(const QString &fileName, const QString &sql)
{
    const QString sqlPath = Locate(kMdbSql);
    // An absolute path never starts with "-", which the tools would take for an option.
    const QString db = QFileInfo(fileName).absoluteFilePath();

    static const QRegularExpression wholeTable(
        QStringLiteral(R"(^\s*select\s+\*\s+from\s+(\[([^\]\-][^\]]*)\]|([^\s\[\];'"\-][^\s\[\];'"]*))\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch whole = wholeTable.match(sql);
    if (whole.hasMatch()) {
        const QString exportPath = Locate(kMdbExport);
        const QString table = whole.captured(2).isEmpty() ? whole.captured(3) : whole.captured(2);
        QString error;
        const std::vector<TField> fields = Describe(sqlPath, db, whole.captured(1), error);
        if (!error.isEmpty())
            return Failed(error);
        if (fields.empty())
            return Failed(QStringLiteral("The table %1 has no fields").arg(table));
        // Values with tabs and line breaks escaped, no quotes, dates whole,
        // binary values as hexadecimal digits.
        const TProgramOutput run =
            Run(exportPath,
                {QStringLiteral("-d"), QStringLiteral("\t"), QStringLiteral("-e"), QStringLiteral("-Q"),
                 QStringLiteral("-D"), kIsoDateTime, QStringLiteral("-T"), kIsoDateTime, QStringLiteral("-b"),
                 QStringLiteral("hex"), db, table},
                {});
        TRecords records = ParseExport(run.Out, fields);
        const QString failure = Failure(kMdbExport, run);
        if (!failure.isEmpty())
            records.Error = failure;
        return records;
    }

    // Any other query: the table it reads (from mdb-sql's plan, without
    // running it) gives the kinds of the fields, then the query runs.
    const QByteArray line = OneLine(sql);
    const QByteArray planDelimiter = Delimiter();
    const TProgramOutput plan = Run(sqlPath, SqlArgs(planDelimiter, db),
                                    QByteArrayLiteral("set showplan on\nset noexec on\n") + line);
    QString error = Failure(kMdbSql, plan);
    if (!error.isEmpty())
        return Failed(error);
    const QString table = ParsePlanTable(plan.Out);
    std::vector<TField> fields;
    if (!table.isEmpty() && !table.contains(u']')) {
        QString ignored;   // without the kinds every value reads as text
        fields = Describe(sqlPath, db, u'[' + table + u']', ignored);
    }
    const QByteArray delimiter = Delimiter();
    const TProgramOutput answer = Run(sqlPath, SqlArgs(delimiter, db), line);
    TRecords records = ParseQueryAnswer(answer.Out, delimiter, fields);
    const QString failure = Failure(kMdbSql, answer);
    if (!failure.isEmpty())
        records.Error = failure;
    return records;
}

} // namespace gridmdb
