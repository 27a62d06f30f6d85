// Sort strings a program stored and hands back to the table (the one-line
// text form of the sort settings and the sort key list). Byte 0 sets the
// grid's column count (1-8) and fixed rows (bit 3); the rest (UTF-8) is the
// stored string. Invariants:
//  - loading raises nothing but "Invalid sort settings specifier" (or, for
//    a key list without a key, the indexed sort's own refusal), and a
//    refused string changes no cell;
//  - whatever it names, a sort only reorders whole body rows: the counts,
//    the fixed rows and the multiset of body rows stay as they were;
//  - the sort key list saves back into a string that loads to the same list.

#include "grid_files_common.h"
#include "fuzz_target.h"

#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <memory>

namespace grid_sort_string_fuzz {

using namespace gridfuzz;

namespace {

QStringList BodyRows(TLoomStringGrid &g, int from)
{
    QStringList rows;
    for (int r = from; r < g.RowCount(); ++r) {
        QString row;
        for (int c = 0; c < g.ColCount(); ++c)
            row += g.Cells(c, r) + QLatin1Char('|');
        rows << row;
    }
    return rows;
}

} // namespace

extern "C" int LW_FUZZ_INIT(grid_sort_string)(int *, char ***)
{
    EnsureApplication();
    return 0;
}

extern "C" int LW_FUZZ_TEST(grid_sort_string)(const uint8_t *data, size_t size)
{
    EnsureApplication();
    if (size < 1 || size > 4096)
        return 0;
    const int cols = 1 + (data[0] & 7);
    const int fixed = (data[0] & 8) ? 1 : 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));

    std::unique_ptr<TLoomStringGrid> g(new TLoomStringGrid(nullptr));
    g->SetColCount(cols);
    g->SetRowCount(6);
    g->SetFixedCols(0);
    g->SetFixedRows(fixed);
    // Numbers, dates, blanks and words, so that every compare style runs.
    static const char *const kTexts[] = {"12", "", "b", "3.5", "01/02/2003", "-7", "A", "x y", "10", "2"};
    for (int r = 0; r < g->RowCount(); ++r)
        for (int c = 0; c < cols; ++c)
            g->SetCells(c, r, QString::fromLatin1(kTexts[(r * 3 + c * 7) % 10]));
    const QString before = Snapshot(*g);
    QStringList rowsBefore = BodyRows(*g, fixed);
    QStringList fixedBefore = BodyRows(*g, 0).mid(0, fixed);

    try {
        g->SortSettings()->LoadFromString(text);
    } catch (const Exception &e) {
        // A key list that names no key cannot sort by it.
        if (e.Message() != QStringLiteral("Invalid sort settings specifier")
            && e.Message() != QStringLiteral("No indexes specified for indexed sort"))
            Fail("foreign error", e.Message());
        if (Snapshot(*g) != before)
            Fail("a refused sort string changed cells", text);
        return 0;
    } catch (...) {
        Fail("foreign exception", text);
    }
    if (g->ColCount() != cols || g->RowCount() != 6 || g->FixedRows() != fixed)
        Fail("a sort string changed the grid's size", text);
    if (BodyRows(*g, 0).mid(0, fixed) != fixedBefore)
        Fail("a sort moved a fixed row", text);
    QStringList rowsAfter = BodyRows(*g, fixed);
    std::sort(rowsBefore.begin(), rowsBefore.end());
    std::sort(rowsAfter.begin(), rowsAfter.end());
    if (rowsAfter != rowsBefore)
        Fail("a sort lost or doubled a row", text);

    // The key list as the grid saves it comes back the same.
    TSortIndexList &keys = *g->SortIndexList();
    const QString saved = keys.SaveToString();
    TSortIndexList again(0, 0);
    again.LoadFromString(saved);
    if (again.SaveToString() != saved)
        Fail("the sort keys do not load back", saved);
    return 0;
}

} // namespace grid_sort_string_fuzz
