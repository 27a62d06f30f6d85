// Access databases: the records of a table or a query placed in the grid.
// The tools and their answers are in grid_mdb and grid_mdb_answer.

#include "controls/grid/files/grid_load_limits.h"
#include "controls/grid/files/grid_mdb.h"
#include "controls/grid/loom_string_grid.h"

void TLoomStringGrid::LoadFromMDBTable(const QString &Filename, const QString &Table)
{
    LoadFromMDBSQL(Filename, QStringLiteral("SELECT * FROM ") + Table);
}

void TLoomStringGrid::LoadFromMDBSQL(const QString &Filename, const QString &SQL)
{
    const gridmdb::TRecords records = gridmdb::ReadQuery(Filename, SQL);
    const int fields = int(records.Names.size());
    if (fields == 0)
        throw EDatabaseError(records.Error.isEmpty() ? QStringLiteral("The query gives no fields") : records.Error);
    const qint64 rows = qint64(records.Rows.size());
    if (!gridload::FitsGrid(qint64(fields) + FixedCols(), FixedRows() + std::max<qint64>(rows, 1)))
        throw ELoomGridError(gridload::TooLargeText(Filename, qint64(fields) + FixedCols(), FixedRows() + rows));

    struct TUpdate
    {
        TLoomStringGrid *Grid;
        ~TUpdate() { Grid->EndUpdate(); }
    };
    BeginUpdate();
    {
        const TUpdate update{this};
        const int left = FixedCols();
        SetColCount(fields + left);
        if (FixedRows() > 0)
            for (int i = 0; i < fields; ++i)
                LoadCellText(i + left, FixedRows() - 1, records.Names[i]);
        // The records arrive one by one, their number unknown beforehand:
        // the grid grows by a row when a record lies beyond its last one.
        int row = FixedRows();
        for (const QStringList &record : records.Rows) {
            if (row >= RowCount())
                GrowRowCount();
            for (int i = 0; i < fields; ++i)
                LoadCellText(i + left, row, record[i]);
            ++row;
        }
        // A grid that held more rows than the answer ends at its last record,
        // so no row of earlier contents reads as part of it; an empty answer
        // leaves one empty row.
        if (row == FixedRows()) {
            for (int c = left; c < ColCount(); ++c)
                SetCells(c, row, QString());
            ++row;
        }
        SetRowCount(row);
    }
    if (!records.Error.isEmpty())
        throw EDatabaseError(records.Error);
}
