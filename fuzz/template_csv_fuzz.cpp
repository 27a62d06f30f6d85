// The template editor's CSV import: any file the user picks. Byte 0 chooses
// the first column (0 or 1), byte 1 the grid's column count, byte 2 its row
// count; the rest is the file. Invariants:
//  - every cell lies inside the grid, from the first column on, below the
//    header row, and each (column, row) is filled once;
//  - a value is trimmed and holds no line break nor semicolon (every value
//    ends at one);
//  - a row is filled only from its own line (line n fills row n).

#include "mbus/editor/template_csv.h"
#include "fuzz_target.h"

#include <QSet>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace template_csv_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "template_csv invariant failed: %s %s\n", what, qPrintable(detail.left(200)));
    std::abort();
}

} // namespace

extern "C" int LW_FUZZ_TEST(template_csv)(const uint8_t *data, size_t size)
{
    if (size < 3 || size > 1 << 16)
        return 0;
    const int firstCol = data[0] & 1;
    const int cols = data[1] % 40;
    const int rows = data[2];
    const QByteArray file(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3));
    const std::vector<TTemplate_CSV_Cell> cells = Template_CSV_Cells(file, firstCol, cols, rows);
    const QStringList lines = QString::fromUtf8(file).split(QLatin1Char('\n'));
    QSet<qint64> seen;
    for (const TTemplate_CSV_Cell &c : cells) {
        if (c.Col < firstCol || c.Col >= cols || c.Row < 1 || c.Row >= rows || c.Row >= lines.size())
            Fail("cell outside the grid", QStringLiteral("%1,%2").arg(c.Col).arg(c.Row));
        seen.insert(qint64(c.Row) << 32 | c.Col);
        if (c.Text != c.Text.trimmed() || c.Text.contains(QLatin1Char('\n')) || c.Text.contains(QLatin1Char(';')))
            Fail("value not trimmed or not cut at a semicolon", c.Text);
        if (!lines[c.Row].contains(c.Text))
            Fail("value not from its own line", c.Text);
    }
    if (seen.size() != qsizetype(cells.size()))
        Fail("a cell filled twice");
    return 0;
}

} // namespace template_csv_fuzz
