// The column grid's column files: a column stream (LoadColumnsFromStream, the
// "[Item]" / "Key=Value" text SaveColumnsToStream writes) and the column
// position section of an INI file (LoadColumnPositions). Byte 0 chooses which
// (bit 0) and the grid's column count (bits 1-4); the rest is the file.
// Invariants:
//  - loading never raises anything but the documented Exception types;
//  - a stream loaded, saved and loaded into a second grid saves to the same
//    bytes (what is kept is kept whole);
//  - after loading positions every column is still there once: the items'
//    names are the same set and their positions a permutation.

#include "controls/grid/core/column_grid.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

#include "offscreen_app.h"
#include "fuzz_target.h"

#include <QApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace grid_columns_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "grid_columns invariant failed: %s %s\n", what, qPrintable(detail.left(200)));
    std::abort();
}


QByteArray Saved(TLoomColumnGrid &grid)
{
    TMemoryStream out;
    grid.SaveColumnsToStream(out);
    out.SetPosition(0);
    QByteArray bytes(int(out.Size()), '\0');
    out.Read(bytes.data(), int(out.Size()));
    return bytes;
}

void Check_Stream(const QByteArray &file, int columns)
{
    TLoomColumnGrid grid(nullptr);
    grid.SetColCount(columns);
    TMemoryStream in(file);
    try {
        grid.LoadColumnsFromStream(in);
    } catch (const Exception &) {
        return;
    }
    const QByteArray first = Saved(grid);
    TLoomColumnGrid other(nullptr);
    other.SetColCount(columns);
    TMemoryStream again(first);
    other.LoadColumnsFromStream(again);
    if (Saved(other) != first)
        Fail("a saved column stream reads back differently", QString::fromUtf8(first.left(200)));
}

void Check_Positions(const QByteArray &file, int columns)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cols.ini"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(file) != file.size())
        Fail("cannot write the input");
    f.close();
    TLoomColumnGrid grid(nullptr);
    grid.SetColCount(columns);
    QSet<QString> names;
    for (int i = 0; i < grid.Columns()->Count(); ++i) {
        grid.Columns()->Items(i)->SetName(QStringLiteral("c%1").arg(i));
        names.insert(QStringLiteral("c%1").arg(i));
    }
    grid.Columns()->SetOrganization();
    try {
        grid.LoadColumnPositions(path, QStringLiteral("S"));
    } catch (const Exception &) {
        return;
    }
    const int n = grid.Columns()->Count();
    if (n != int(names.size()))
        Fail("the column count changed", QString::number(n));
    QSet<QString> after;
    QSet<int> positions;
    for (int i = 0; i < n; ++i) {
        after.insert(grid.Columns()->Items(i)->Name());
        positions.insert(grid.Columns()->Items(i)->DefIdx());
    }
    if (after != names)
        Fail("a column was lost or doubled");
    for (int p = 0; p < n; ++p)
        if (!positions.contains(p))
            Fail("the positions are no permutation", QString::number(p));
}

} // namespace

extern "C" int LW_FUZZ_INIT(grid_columns)(int *argc, char ***argv)
{
    TOffscreenApp<QApplication>::Start(argc, argv);
    return 0;
}

extern "C" int LW_FUZZ_TEST(grid_columns)(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 15)
        return 0;
    const int columns = 1 + ((data[0] >> 1) & 0x0F);
    const QByteArray file(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] & 1)
        Check_Positions(file, columns);
    else
        Check_Stream(file, columns);
    return 0;
}

} // namespace grid_columns_fuzz
