#pragma once

// Shared by the grid file readers' fuzz targets: one application, one grid
// filled with known texts, and a snapshot to tell whether a refused input
// changed anything.

#include "controls/grid/loom_string_grid.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace gridfuzz {

[[noreturn]] inline void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "grid file invariant failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

// The fuzzer's bytes as the file the reader under test opens.
inline void WriteInput(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        Fail("cannot write the input file", path);
}

inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QApplication *app = nullptr;
    if (!app) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
    }
}

// A fresh 4 x 4 grid without fixed cells, every cell "k".
inline TLoomStringGrid *NewGrid()
{
    auto *g = new TLoomStringGrid(nullptr);
    g->SetFixedRows(0);
    g->SetFixedCols(0);
    g->SetColCount(4);
    g->SetRowCount(4);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            g->SetCells(c, r, QStringLiteral("k"));
    return g;
}

inline QString Snapshot(TLoomStringGrid &g)
{
    QString s = QStringLiteral("%1x%2:").arg(g.ColCount()).arg(g.RowCount());
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.ColCount(); ++c)
            s += g.Cells(c, r) + QLatin1Char('|');
    return s;
}

} // namespace gridfuzz
