// The answers of mdbtools' programs about an Access database, as the grid's
// database reader reads them. The first byte picks the reader (and the kinds
// of the table's fields), the rest is the program's output. Invariants:
//  - nothing is raised;
//  - every record has one text per field name;
//  - an answer read without an error, of texts only, is exactly what the
//    records say written back (mdb-export's escapes, mdb-sql's delimiter),
//    so nothing was dropped, split wrongly or read out of bounds.

#include "controls/grid/files/grid_mdb_answer.h"

#include "fuzz_target.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace grid_mdb_fuzz {

using gridmdb::TField;
using gridmdb::TFieldKind;
using gridmdb::TRecords;

namespace {

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "database answer invariant failed: %s\n", what);
    std::abort();
}

void CheckWidths(const TRecords &r)
{
    for (const QStringList &row : r.Rows)
        if (row.size() != r.Names.size())
            Fail("a record with another number of values than names");
}

bool ValidUtf8(const QByteArray &b) { return QString::fromUtf8(b).toUtf8() == b; }

QByteArray Escaped(const QString &value)
{
    QByteArray out;
    for (char c : value.toUtf8()) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        default: out += c;
        }
    }
    return out;
}

TFieldKind Kind(uint8_t bits) { return TFieldKind(bits % 6); }

} // namespace

extern "C" int LW_FUZZ_TEST(grid_mdb)(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 1 << 16)
        return 0;
    const int mode = data[0] % 6;
    const uint8_t kinds = data[1];
    const QByteArray out(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const QByteArrayView delimiter("|");
    const std::vector<TField> texts = {{"Id", TFieldKind::Text}, {"Note", TFieldKind::Text}, {"When", TFieldKind::Text}};
    const std::vector<TField> typed = {{"Id", Kind(kinds)}, {"Note", Kind(kinds / 6)}, {"When", Kind(kinds / 36)}};
    try {
        switch (mode) {
        case 0: {
            QString error;
            const std::vector<TField> fields = gridmdb::ParseDescribe(out, delimiter, error);
            if (!error.isEmpty() && !fields.empty())
                Fail("fields described by an answer that could not be read");
            break;
        }
        case 1:
        case 2: {
            const std::vector<TField> &fields = mode == 1 ? texts : typed;
            const TRecords r = gridmdb::ParseExport(out, fields);
            CheckWidths(r);
            if (r.Names.size() != qsizetype(fields.size()))
                Fail("export names other than the table's");
            if (mode == 1 && r.Error.isEmpty() && ValidUtf8(out)) {
                QByteArray back = "Id\tNote\tWhen\n";
                for (const QStringList &row : r.Rows) {
                    for (qsizetype i = 0; i < row.size(); ++i)
                        back += (i ? "\t" : "") + Escaped(row[i]);
                    back += '\n';
                }
                if (back != out)
                    Fail("an export answer read without an error is not what its records say");
            }
            break;
        }
        case 3:
        case 4: {
            const TRecords r = gridmdb::ParseQueryAnswer(out, delimiter, mode == 3 ? std::vector<TField>() : typed);
            CheckWidths(r);
            if (mode == 3 && r.Error.isEmpty() && ValidUtf8(out)) {
                // Without known kinds a value may hold a line break only
                // where it cannot be mistaken for a record's end.
                QByteArray back = '\n' + r.Names.join(u'|').toUtf8() + '\n';
                for (const QStringList &row : r.Rows)
                    back += row.join(u'|').toUtf8() + '\n';
                if (!out.startsWith(back) || !out.endsWith(" retrieved\n") ||
                    out.indexOf('\n', back.size()) != out.size() - 1)
                    Fail("a query answer read without an error is not what its records say");
            }
            break;
        }
        default:
            (void)gridmdb::ParsePlanTable(out);
            break;
        }
    } catch (...) {
        Fail("a reader of the tools' answers raised");
    }
    return 0;
}

} // namespace grid_mdb_fuzz
