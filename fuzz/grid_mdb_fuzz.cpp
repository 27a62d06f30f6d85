// The answer of the database reader (loomwright-mdb) as the grid reads it
// while it arrives. The first byte sets the grid's fixed rows (and so how
// many records it takes), the second how the bytes arrive (in chunks of that
// size), the rest is the stream. Invariants:
//  - nothing is raised;
//  - the bytes read in chunks give what they give read at once;
//  - the records counted are the records walked, one text per field each,
//    and never more than the grid takes;
//  - a record is counted only once all of it arrived.

#include "controls/grid/files/containers/grid_load_limits.h"
#include "controls/grid/files/formats/mdb/grid_mdb_answer.h"

#include "fuzz_target.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace grid_mdb_fuzz {

using gridmdb::TAnswerReader;

namespace {

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "database answer invariant failed: %s\n", what);
    std::abort();
}

struct TRead
{
    TAnswerReader::TState State;
    QString Error;
    QStringList Names;
    qint64 Records;
    qsizetype Begin, End;
};

TRead Read(const QByteArray &stream, qint64 fixedRows, qsizetype chunk)
{
    TAnswerReader reader(0, fixedRows);
    for (qsizetype n = chunk; n < stream.size(); n += chunk)
        if (!reader.Feed(stream.first(n)))
            break;
    reader.Feed(stream);
    return {reader.State(), reader.Error(), reader.Names(), reader.Records(), reader.RecordsBegin(), reader.RecordsEnd()};
}

} // namespace

extern "C" int LW_FUZZ_TEST(grid_mdb)(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 1 << 16)
        return 0;
    // Fixed rows near the grid's limit make it take a handful of records.
    const qint64 fixedRows = data[0] < 128 ? data[0] : gridload::MaxLoadCount - (data[0] - 128);
    const qsizetype chunk = 1 + data[1] % 64;
    const QByteArray stream(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    try {
        const TRead whole = Read(stream, fixedRows, stream.size() + 1);
        const TRead chunks = Read(stream, fixedRows, chunk);
        if (whole.State != chunks.State || whole.Error != chunks.Error || whole.Names != chunks.Names ||
            whole.Records != chunks.Records || whole.End != chunks.End)
            Fail("the stream read in chunks gives another answer than read at once");
        if (whole.End > stream.size() || whole.Begin > whole.End)
            Fail("the records lie outside the stream");
        if (whole.Records > 0 && whole.Names.isEmpty())
            Fail("records without field names");
        // (A grid too small for even one row beside its fixed ones takes
        // no record; placing the names is then refused by the grid itself.)
        if (whole.Records > 0 && !gridload::FitsGrid(whole.Names.size(), fixedRows + whole.Records))
            Fail("more records taken than the grid holds");
        qint64 cells = 0, lastRecord = -1;
        gridmdb::ForEachCell(stream, whole.Begin, whole.End, int(whole.Names.size()),
                             [&](qint64 record, int field, const QString &) {
                                 if (field == 0 && record != lastRecord + 1)
                                     Fail("a record skipped");
                                 if (field < 0 || field >= whole.Names.size())
                                     Fail("a field beyond the names");
                                 lastRecord = record;
                                 ++cells;
                             });
        if (cells != whole.Records * whole.Names.size())
            Fail("the records walked are not the records counted");
    } catch (...) {
        Fail("the reader of the database answer raised");
    }
    return 0;
}

} // namespace grid_mdb_fuzz
