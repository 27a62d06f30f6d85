#include "controls/grid/files/formats/mdb/grid_mdb.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

namespace gridmdb {

namespace {

const QString kReader = QStringLiteral("loomwright-mdb");

// What a message keeps: a few lines of a readable length.
constexpr int kMessageLines = 4;
constexpr qsizetype kLineLength = 200;

QString &NamedReader()
{
    static QString path;
    return path;
}

QString Seconds(int ms) { return QString::number((ms + 999) / 1000); }

// A line of a readable length: first every overlong word (a huge name the
// tool repeated) is shortened, so that the words around it survive; then
// what is still too long is cut.
QString CutLine(const QString &line)
{
    constexpr qsizetype kWordLength = 64;
    if (line.size() <= kLineLength)
        return line;
    QString shortened;
    qsizetype word = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        word = c.isSpace() ? 0 : word + 1;
        if (word <= kWordLength)
            shortened += c;
        else if (word == kWordLength + 1)
            shortened += QStringLiteral("...");
    }
    return shortened.size() > kLineLength ? shortened.left(kLineLength) + QStringLiteral("...") : shortened;
}

QString RunFailure(const TProgramOutput &run)
{
    switch (run.End) {
    case TOutputEnd::NotStarted:
        return QStringLiteral("The database reader %1 could not be started: %2").arg(kReader, run.Error);
    case TOutputEnd::TimedOut:
        return QStringLiteral("The database reader did not finish within %1 seconds and was stopped").arg(Seconds(ReaderLimits().TimeoutMs));
    case TOutputEnd::TooMuchOutput:
        return QStringLiteral("The database reader gave more than %1 MB and was stopped").arg(ReaderLimits().MaxOutputBytes >> 20);
    case TOutputEnd::Crashed:
        return QStringLiteral("The database reader ended with signal %1").arg(run.ExitCode);
    case TOutputEnd::Exited:
        if (run.ExitCode != 0)
            return QStringLiteral("The database reader ended with exit code %1").arg(run.ExitCode);
        return QStringLiteral("The database reader's answer ends early");
    case TOutputEnd::Stopped:
        break;
    }
    return QString();
}

} // namespace

TOutputLimits &ReaderLimits()
{
    static TOutputLimits limits = [] {
        TOutputLimits l;
        l.TimeoutMs = 30'000;
        return l;
    }();
    return limits;
}

QString ReaderProgram()
{
    if (!NamedReader().isEmpty())
        return NamedReader();
    return QCoreApplication::applicationDirPath() + u'/' + kReader;
}

void SetReaderProgram(const QString &path) { NamedReader() = path; }

QString ReadableMessage(const QString &what, const QByteArray &toolSaid)
{
    QStringList lines;
    for (const QString &line : what.split(u'\n')) {
        const QString cut = CutLine(line.trimmed());
        if (!cut.isEmpty() && !lines.contains(cut) && lines.size() < kMessageLines)
            lines << cut;
    }
    // libmdb's own words: its first distinct lines, a flood counted once.
    for (const QString &line : QString::fromUtf8(toolSaid).split(u'\n')) {
        if (lines.size() >= 2 * kMessageLines)
            break;
        const QString cut = CutLine(line.trimmed());
        if (!cut.isEmpty() && !lines.contains(cut))
            lines << cut;
    }
    return lines.join(u'\n');
}

TAnswer ReadQuery(const QString &fileName, const QString &sql, qint64 fixedCols, qint64 fixedRows)
{
    const QString program = ReaderProgram();
    if (!QFileInfo(program).isExecutable())
        throw EDatabaseError(QStringLiteral("The database reader %1 is missing (it belongs beside the program: %2)")
                                 .arg(kReader, CutLine(program)));
    // An absolute path never starts with "-", which would read as an option.
    const QString db = QFileInfo(fileName).absoluteFilePath();

    static const QRegularExpression wholeTable(
        QStringLiteral(R"(^\s*select\s+\*\s+from\s+(?:\[([^\]]+)\]|([^\s\[\];'"]+))\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch whole = wholeTable.match(sql);

    TOutputRequest r;
    r.Program = program;
    r.Args = {whole.hasMatch() ? QStringLiteral("--table") : QStringLiteral("--query"), db};
    r.Input = (whole.hasMatch() ? (whole.captured(1).isEmpty() ? whole.captured(2) : whole.captured(1)) : sql).toUtf8();
    // libmdb converts names with iconv into the set MDBICONV names, and
    // MDBOPTS can make it print debugging lines.
    r.SetEnv = {QStringLiteral("LC_ALL=C.UTF-8")};
    r.UnsetEnv = {QStringLiteral("MDBICONV"), QStringLiteral("MDBOPTS")};
    r.Limits = ReaderLimits();
    TAnswerReader reader(fixedCols, fixedRows);
    // The reader is stopped when the grid cannot take its answer; after its
    // end or its message it ends by itself, with libmdb's last words.
    r.OnOutput = [&](const QByteArray &out) {
        reader.Feed(out);
        return reader.State() != TAnswerReader::TState::TooLarge && reader.State() != TAnswerReader::TState::Faulty;
    };
    TProgramOutput run = RunForOutput(r);
    if (run.End != TOutputEnd::Stopped)
        reader.Feed(run.Out);

    TAnswer a;
    a.Names = reader.Names();
    a.Records = reader.Records();
    a.Begin = reader.RecordsBegin();
    a.End = reader.RecordsEnd();
    a.TooLarge = reader.State() == TAnswerReader::TState::TooLarge;
    switch (reader.State()) {
    case TAnswerReader::TState::Complete:
        if (run.End != TOutputEnd::Exited || run.ExitCode != 0)
            a.Error = ReadableMessage(RunFailure(run), run.Err);
        else if (!run.Err.trimmed().isEmpty())
            // libmdb says on standard error where it met damage, and reads
            // on past it: what it skipped is missing from the answer.
            a.Error = ReadableMessage(QStringLiteral("The database is damaged: records may be missing"), run.Err);
        break;
    case TAnswerReader::TState::Failed:
        a.Error = ReadableMessage(reader.Error(), run.Err);
        break;
    case TAnswerReader::TState::Faulty:
        a.Error = ReadableMessage(QStringLiteral("The database reader's answer cannot be read: %1").arg(reader.Error()), run.Err);
        break;
    case TAnswerReader::TState::TooLarge:
        break;
    case TAnswerReader::TState::Reading:
        a.Error = ReadableMessage(RunFailure(run), run.Err);
        break;
    }
    a.Stream = std::move(run.Out);
    return a;
}

} // namespace gridmdb
