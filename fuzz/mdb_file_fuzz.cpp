// An Access database file as the database reader (loomwright-mdb) reads it:
// the bytes are written to a temporary file, opened with libmdb and every
// table read through the reader's own decoding (the routines the program
// runs), then a query runs over the first table. Invariants:
//  - nothing is raised and nothing is read outside libmdb's pages (the
//    sanitizers watch the decoding);
//  - every record has one value per column, of a type its column allows;
//  - the answer written for the query is one the grid reads without a fault.

#include "controls/grid/files/formats/mdb/grid_mdb_answer.h"
#include "mdbreader/access_file.h"
#include "mdbreader/access_sql.h"
#include "mdbreader/answer_writer.h"

#include "fuzz_target.h"

#include <QTemporaryFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace mdb_file_fuzz {

using mdbread::TColumn;
using mdbread::TColumnKind;
using mdbread::TValue;
using mdbread::TValueType;

namespace {

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "database file invariant failed: %s\n", what);
    std::abort();
}

bool Allowed(TColumnKind kind, const TValue &value)
{
    const TValueType type = value.Type;
    // A truth value lives in the record's null mask and is never missing,
    // unless it is calculated (a Boolean calculated from a missing value).
    if (type == TValueType::Null)
        return true;
    switch (kind) {
    case TColumnKind::Boolean: return type == TValueType::True || type == TValueType::False;
    case TColumnKind::Integer: return type == TValueType::Integer;
    case TColumnKind::Float: return type == TValueType::Float;
    case TColumnKind::Decimal: return type == TValueType::Integer || type == TValueType::Float;
    case TColumnKind::DateTime: return type == TValueType::DateTime;
    case TColumnKind::DateTimeExtended:
        // Within the years 1 to 9999.
        return type == TValueType::DateTimeExtended && value.Integer >= 0 && value.Integer < 3'652'059 * mdbread::kTicksPerDay;
    case TColumnKind::Text: return type == TValueType::Text;
    case TColumnKind::Binary: return type == TValueType::Binary;
    }
    return false;
}

// The most records read of one table: a damaged page may claim many.
constexpr int kMaxRecords = 2000;

} // namespace

extern "C" int LW_FUZZ_TEST(mdb_file)(const uint8_t *data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    QTemporaryFile file;
    if (!file.open())
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.flush();
    try {
        mdbread::TAccessFile db;
        if (!db.Open(file.fileName())) {
            if (db.Error.isEmpty())
                Fail("a file refused without a message");
            return 0;
        }
        QString first;
        for (const QString &table : db.TableNames()) {
            std::vector<TColumn> columns;
            int records = 0;
            const bool ok = db.ReadTable(table, columns, nullptr, [&](const std::vector<TValue> &record) {
                if (record.size() != columns.size())
                    Fail("a record with another number of values than columns");
                for (size_t i = 0; i < record.size(); ++i)
                    if (!Allowed(columns[i].Kind, record[i]))
                        Fail("a value of a type its column does not hold");
                return ++records < kMaxRecords;
            });
            if (!ok && db.Error.isEmpty())
                Fail("a table failed without a message");
            if (ok && first.isEmpty() && !columns.empty() && !table.startsWith(QLatin1String("MSys")))
                first = table;
        }
        if (first.isEmpty())
            return 0;
        // The query's answer through a file, as the grid would read it.
        std::FILE *out = std::tmpfile();
        if (!out)
            return 0;
        {
            mdbread::TAnswerWriter writer(out);
            QString error;
            const QString sql = QStringLiteral("SELECT TOP 3 * FROM [%1] ORDER BY 1").arg(QString(first).replace(u']', u'_'));
            if (mdbread::RunQuery(db, sql, writer, error))
                writer.End();
            else
                writer.Error(error);
        }
        QByteArray answer;
        std::rewind(out);
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0)
            answer.append(buffer, qsizetype(n));
        std::fclose(out);
        gridmdb::TAnswerReader reader(0, 0);
        reader.Feed(answer);
        if (reader.State() == gridmdb::TAnswerReader::TState::Faulty ||
            reader.State() == gridmdb::TAnswerReader::TState::Reading)
            Fail("the reader's answer is no stream the grid reads");
    } catch (...) {
        Fail("reading a database file raised");
    }
    return 0;
}

} // namespace mdb_file_fuzz
