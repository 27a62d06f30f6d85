#pragma once

// How large a grid a file may ask for. The cell store is sparse, but every
// save, export, print and search walks the whole rectangle of columns times
// rows: a tiny file that claims a million by a million cells would make the
// next save run for hours. So the readers check the product, not only each
// count, before the grid's dimensions change.

#include "platform/rtl/exceptions.h"

#include <QString>

namespace gridload {

// The most columns or rows a file may give a grid.
inline constexpr int MaxLoadCount = 1 << 20;
// The most cells (columns times rows, fixed ones included) a file may give a
// grid: 50 columns of a million rows, or 20 of two and a half million.
inline constexpr qint64 MaxLoadCells = 50'000'000;
// The most characters a workbook's sheet may bring into a grid: a cell that
// shows a shared string counts with its whole text, as the grid holds a
// text of its own in every cell (a string of 4 Mi characters shown by 200
// cells took 1.5 GB).
inline constexpr qint64 MaxLoadChars = qint64(1) << 28;

inline bool FitsGrid(qint64 cols, qint64 rows)
{
    return cols >= 0 && rows >= 0 && cols <= MaxLoadCount && rows <= MaxLoadCount && cols * rows <= MaxLoadCells;
}

// The refusal every reader gives for a grid that does not fit.
inline QString TooLargeText(const QString &fileName, qint64 cols, qint64 rows)
{
    const QString what = fileName.isEmpty() ? QStringLiteral("The data") : QStringLiteral("\"%1\"").arg(fileName);
    return QStringLiteral("%1 asks for a grid of %2 columns and %3 rows; a grid loads at most %4 cells "
                          "(%5 columns or rows)")
        .arg(what)
        .arg(cols)
        .arg(rows)
        .arg(MaxLoadCells)
        .arg(MaxLoadCount);
}

} // namespace gridload
