// loomwright-mdb: reads an Access database for the grid, in a process of its
// own, so that a damaged file costs the grid a message and never the program
// (the grid runs it with limits on time, memory and output).
//
//   loomwright-mdb --table FILE    the table named on standard input, whole
//   loomwright-mdb --query FILE    the Access SQL query on standard input
//
// Standard input is UTF-8; the answer on standard output is the stream of
// controls/grid/files/formats/mdb/mdb_answer_format.h. libmdb's own warnings go to
// standard error, where the grid takes its words from.

#include "mdbreader/access_file.h"
#include "mdbreader/access_sql.h"
#include "mdbreader/answer_writer.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>
#include <new>
#include <unistd.h>

namespace {

// A table name or a query: a few kilobytes; more is no query of a user's.
constexpr size_t kMaxInput = 1 << 20;

QString ReadInput(bool &tooLong)
{
    QByteArray input;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        input.append(buffer, qsizetype(n));
        if (size_t(input.size()) > kMaxInput) {
            tooLong = true;
            break;
        }
    }
    return QString::fromUtf8(input);
}

} // namespace

int main(int argc, char **argv)
{
    const bool table = argc == 3 && std::strcmp(argv[1], "--table") == 0;
    const bool query = argc == 3 && std::strcmp(argv[1], "--query") == 0;
    if (!table && !query) {
        std::fprintf(stderr, "usage: loomwright-mdb --table FILE | --query FILE (the name or query on standard input)\n");
        return 2;
    }
    // libmdb prints some of its complaints on standard output: the answer
    // gets a descriptor of its own and standard output becomes standard
    // error, where the grid reads the library's words.
    const int answerFd = ::dup(STDOUT_FILENO);
    std::FILE *answer = answerFd >= 0 ? ::fdopen(answerFd, "wb") : nullptr;
    if (!answer || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::fprintf(stderr, "loomwright-mdb: no standard output\n");
        return 2;
    }
    bool tooLong = false;
    const QString text = ReadInput(tooLong);
    mdbread::TAnswerWriter out(answer);
    if (tooLong) {
        out.Error(QStringLiteral("The table name or query is longer than %1 bytes").arg(kMaxInput));
        return 1;
    }
    mdbread::TAccessFile db;
    if (!db.Open(QFile::decodeName(argv[2]))) {
        out.Error(db.Error);
        return 1;
    }
    QString error;
    bool ok;
    try {
        if (table) {
            const QString name = db.FindTable(text);
            if (name.isEmpty()) {
                out.Error(QStringLiteral("%1 is not a table in this database").arg(mdbread::ShownName(text)));
                return 1;
            }
            std::vector<mdbread::TColumn> columns;
            const auto onColumns = [&](const std::vector<mdbread::TColumn> &cols) {
                QStringList names;
                for (const mdbread::TColumn &c : cols)
                    names << c.Name;
                out.Columns(names);
            };
            ok = db.ReadTable(name, columns, onColumns, [&](const std::vector<mdbread::TValue> &record) {
                out.Record(record);
                return out.Good();
            });
            if (ok && columns.empty()) {
                ok = false;
                db.Error = QStringLiteral("The table %1 has no fields").arg(mdbread::ShownName(name));
            }
            error = db.Error;
        } else {
            ok = mdbread::RunQuery(db, text, out, error);
        }
    } catch (const std::bad_alloc &) {
        // What the reader holds is bounded by its limit on memory: a value
        // beyond it stops the reading with a message, the records before it
        // stay.
        ok = false;
        error = table ? QStringLiteral("The table %1 cannot be read: out of memory").arg(mdbread::ShownName(text))
                      : QStringLiteral("The query stopped: out of memory");
    }
    if (!ok) {
        out.Error(error);
        return 1;
    }
    out.End();
    return 0;
}
