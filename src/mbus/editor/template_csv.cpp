/*
 * Turns CSV text into a list of cells with their grid positions, leaving the writing to the
 * caller.
 */
#include "mbus/editor/template_csv.h"

#include <QStringList>

std::vector<TTemplate_CSV_Cell> Template_CSV_Cells(const QByteArray &file, int firstCol, int colCount, int rowCount)
{
    std::vector<TTemplate_CSV_Cell> cells;
    if (firstCol < 0)
        firstCol = 0;
    const QStringList lines = QString::fromUtf8(file).split(QLatin1Char('\n'));
    for (int n = 1; n < lines.size() && n < rowCount; ++n) {
        QString rest = lines[n].trimmed();
        if (rest.isEmpty())
            continue;
        int col = firstCol;
        while (col < colCount) {
            const qsizetype semi = rest.indexOf(QLatin1Char(';'));
            if (semi < 0) {
                cells.push_back({col, n, rest.trimmed()});
                break;
            }
            cells.push_back({col++, n, rest.left(semi).trimmed()});
            rest = rest.mid(semi + 1).trimmed();
            // A closing semicolon adds no empty cell, but a gap between values does: "a;;b;" gives
            // "a", "" and "b" in three neighbouring columns and nothing after them.
            if (rest.isEmpty())
                break;
        }
    }
    return cells;
}
