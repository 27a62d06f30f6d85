// Fixed-width text files read by the grid (LoadFromFixed). Byte 0: bits 0-2
// the number of column positions less 2, bit 3 trimming, bits 4-5 the row
// limit (none, 1, 2, 3); then one byte per position; the rest is the file.
// Invariants:
//  - loading raises nothing but the grid's error, and a refused file or
//    position list changes no cell;
//  - the grid gets one column per field and at least one row per line;
//  - no field is wider than its columns, and untrimmed fields fill exactly
//    the text between the first and the last position.

#include "grid_files_common.h"
#include "controls/grid/core/int_list.h"
#include "fuzz_target.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace grid_fixed_fuzz {

using namespace gridfuzz;

extern "C" int LW_FUZZ_INIT(grid_fixed)(int *, char ***)
{
    EnsureApplication();
    return 0;
}

extern "C" int LW_FUZZ_TEST(grid_fixed)(const uint8_t *data, size_t size)
{
    EnsureApplication();
    if (size < 1 || size > 1 << 16)
        return 0;
    const int count = 2 + (data[0] & 7);
    const bool trim = data[0] & 8;
    static const int kLimits[] = {-1, 1, 2, 3};
    const int maxRows = kLimits[(data[0] >> 4) & 3];
    if (size < size_t(1 + count))
        return 0;
    TIntList positions(0, 0);
    for (int i = 0; i < count; ++i)
        positions.Add(data[1 + i]);
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1 + count, qsizetype(size - 1 - size_t(count)));

    static QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("fixed.txt"));
    WriteInput(name, bytes);
    std::unique_ptr<TLoomStringGrid> g(NewGrid());
    // Empty cells, so that a field is never judged by a cell the file did
    // not reach; the fixed column shows where the fields start.
    for (int r = 0; r < g->RowCount(); ++r)
        for (int c = 0; c < g->ColCount(); ++c)
            g->SetCells(c, r, QString());
    g->SetFixedCols(1);
    const QString before = Snapshot(*g);
    try {
        g->LoadFromFixed(name, &positions, trim, maxRows);
    } catch (const ELoomGridError &) {
        if (Snapshot(*g) != before)
            Fail("a refused fixed-width file changed the grid");
        return 0;
    } catch (...) {
        Fail("fixed-width file raised a foreign exception");
    }
    std::vector<int> pos;
    for (int i = 0; i < positions.Count(); ++i)
        pos.push_back(positions.Items(i));
    if (!std::is_sorted(pos.begin(), pos.end()))
        Fail("the positions are not left ascending");
    // The grid is sized for the fixed column and the fields; the fields
    // fill the columns from the first one a file reaches.
    if (g->ColCount() != g->FixedCols() + count - 1)
        Fail("one column per field");
    const int first = g->SaveStartCol();
    for (int r = g->SaveStartRow(); r < g->RowCount(); ++r) {
        qsizetype total = 0;
        for (int k = 1; k < count; ++k) {
            const QString t = g->Cells(first + k - 1, r);
            if (t.size() > pos[size_t(k)] - pos[size_t(k - 1)])
                Fail("a field wider than its columns", t);
            total += t.size();
        }
        if (!trim && total > pos.back() - pos.front())
            Fail("untrimmed fields longer than the line's span");
    }
    if (maxRows > 0 && g->RowCount() > std::max(4, g->SaveStartRow() + maxRows))
        Fail("more rows than the row limit allows");
    return 0;
}

} // namespace grid_fixed_fuzz
