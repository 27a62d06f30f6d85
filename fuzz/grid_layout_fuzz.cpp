// The table's column layout kept outside the program: the column state text
// (count#widths#order#visibility) and the widths and order in a key file
// (LoadColSizes, LoadColPositions). Byte 0: bit 0 picks the key file (else
// the state text), bits 1-4 the grid's column count less 1; the rest is the
// text or the file. Invariants:
//  - loading raises nothing but the conversion and list errors;
//  - every column is still there once: the column heads are the same set,
//    whatever order or hiding the input asks for;
//  - a state text the grid saves loads into a second grid and saves to the
//    same text (what is kept is kept whole); widths stay within 0..32767.

#include "grid_files_common.h"
#include "controls/grid/core/grid_settings.h"
#include "fuzz_target.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

namespace grid_layout_fuzz {

using namespace gridfuzz;

namespace {

std::unique_ptr<TLoomStringGrid> LayoutGrid(int cols)
{
    std::unique_ptr<TLoomStringGrid> g(new TLoomStringGrid(nullptr));
    g->SetColCount(cols);
    g->SetRowCount(3);
    g->SetFixedCols(0);
    g->SetFixedRows(1);
    for (int c = 0; c < cols; ++c)
        g->SetCells(c, 0, QStringLiteral("c%1").arg(c));
    return g;
}

// The heads of every column, the hidden ones too.
QSet<QString> Heads(TLoomStringGrid &g)
{
    QSet<QString> heads;
    g.UnHideColumnsAll();
    for (int c = 0; c < g.ColCount(); ++c)
        heads.insert(g.Cells(c, 0));
    return heads;
}

void CheckWidths(TLoomStringGrid &g)
{
    for (int c = 0; c < g.ColCount(); ++c)
        if (g.ColWidths(c) < 0 || g.ColWidths(c) > 32767)
            Fail("a column width outside 0..32767");
}

} // namespace

extern "C" int LW_FUZZ_INIT(grid_layout)(int *, char ***)
{
    EnsureApplication();
    return 0;
}

extern "C" int LW_FUZZ_TEST(grid_layout)(const uint8_t *data, size_t size)
{
    EnsureApplication();
    if (size < 1 || size > 1 << 14)
        return 0;
    const bool keyFile = data[0] & 1;
    const int cols = 1 + ((data[0] >> 1) & 15);
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    std::unique_ptr<TLoomStringGrid> g = LayoutGrid(cols);

    if (keyFile) {
        static QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("layout.ini"));
        WriteInput(name, bytes);
        g->ColumnSize()->SetLocation(clIniFile);
        g->ColumnSize()->SetKey(name);
        g->ColumnSize()->SetSection(QStringLiteral("Grid"));
        const QSet<QString> before = Heads(*g);
        try {
            g->LoadColSizes();
            CheckWidths(*g);
            g->LoadColPositions();
        } catch (const EConvertError &) {
        } catch (const EListError &) {
        } catch (...) {
            Fail("the layout key file raised a foreign exception");
        }
        CheckWidths(*g);
        if (g->AllColCount() != cols || Heads(*g) != before)
            Fail("column positions lost or doubled a column");
        return 0;
    }

    const QString text = QString::fromUtf8(bytes);
    try {
        g->StringToColumnStates(text);
    } catch (const EConvertError &) {
        return 0;
    } catch (const EListError &) {
        return 0;
    } catch (...) {
        Fail("the column state text raised a foreign exception", text);
    }
    CheckWidths(*g);
    const QString saved = g->ColumnStatesToString();
    std::unique_ptr<TLoomStringGrid> second = LayoutGrid(1);
    try {
        second->StringToColumnStates(saved);
    } catch (const Exception &e) {
        Fail("a saved column state text does not load", saved + QLatin1String(": ") + e.Message());
    }
    if (second->ColumnStatesToString() != saved)
        Fail("a saved column state text loads differently", saved);
    if (g->AllColCount() < 1 || g->AllColCount() > 513)
        Fail("column count outside what the state text may ask for");
    // Columns the text added are empty; those the grid had keep their heads.
    const QSet<QString> heads = Heads(*g);
    for (int c = 0; c < cols && c < g->AllColCount(); ++c)
        if (!heads.contains(QStringLiteral("c%1").arg(c)))
            Fail("a column state text lost a column", text);
    return 0;
}

} // namespace grid_layout_fuzz
