#pragma once

// The template editor's CSV import without a window: which cell of the grid
// each value of the file goes to. The first line is a header and skipped;
// each further line fills one grid row (line n, row n), from `firstCol` on,
// with the values between semicolons, trimmed. A blank line leaves its row as
// it is; values beyond the last column and lines beyond the last row are
// dropped.

#include <QByteArray>
#include <QString>
#include <vector>

struct TTemplate_CSV_Cell
{
    int Col = 0;
    int Row = 0;
    QString Text;
};

std::vector<TTemplate_CSV_Cell> Template_CSV_Cells(const QByteArray &file, int firstCol, int colCount, int rowCount);
