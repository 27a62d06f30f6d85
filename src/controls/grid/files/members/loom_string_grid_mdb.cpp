// Access databases: the records of a table or a query placed in the grid.
// The reader and its answer are in grid_mdb and grid_mdb_answer.

#include "controls/grid/files/containers/grid_load_limits.h"
#include "controls/grid/files/formats/mdb/grid_mdb.h"
#include "controls/grid/loom_string_grid.h"
#include "platform/ui/application.h"

#include <algorithm>

namespace {

// The hourglass while the database is read, restored on every exit.
class TMdbBusyCursor
{
public:
    TMdbBusyCursor() : FOld(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }
    ~TMdbBusyCursor() { Screen->SetCursor(FOld); }
    TMdbBusyCursor(const TMdbBusyCursor &) = delete;
    TMdbBusyCursor &operator=(const TMdbBusyCursor &) = delete;

private:
    TCursor FOld;
};

// The reader's message with the database it is about, as the workbooks'
// refusals name theirs: a grid may be filled from several databases, and
// "the file is cut short" alone does not say which. The name closes the
// message's first line, its own sentence; lines the reader's libraries
// wrote may follow.
EDatabaseError DatabaseError(const QString &fileName, QString message)
{
    const QString quoted = QStringLiteral("\"%1\"").arg(fileName);
    if (!message.contains(quoted)) {
        const qsizetype end = message.indexOf(u'\n');
        message.insert(end < 0 ? message.size() : end, QStringLiteral(" (file %1)").arg(quoted));
    }
    return EDatabaseError(message);
}

} // namespace

void TLoomStringGrid::LoadFromMDBTable(const QString &Filename, const QString &Table)
{
    // The table's name goes into the query bracketed when it holds a blank or
    // a sign: "SELECT * FROM Fruit Salad" would read the table Fruit (named
    // Salad in the query). A name the caller bracketed stays as it is.
    const bool plain = std::all_of(Table.begin(), Table.end(), [](QChar c) { return c.isLetterOrNumber() || c == u'_'; });
    const bool bracket = !plain && !Table.startsWith(u'[') && !Table.contains(u']');
    LoadFromMDBSQL(Filename, QStringLiteral("SELECT * FROM ") + (bracket ? u'[' + Table + u']' : Table));
}

void TLoomStringGrid::LoadFromMDBSQL(const QString &Filename, const QString &SQL)
{
    gridmdb::TAnswer answer;
    {
        const TMdbBusyCursor busy;
        answer = gridmdb::ReadQuery(Filename, SQL, FixedCols(), FixedRows());
    }
    const int fields = int(answer.Names.size());
    if (answer.TooLarge)
        throw ELoomGridError(gridload::TooLargeText(Filename, qint64(fields) + FixedCols(), FixedRows() + answer.Records + 1));
    if (fields == 0)
        throw DatabaseError(Filename, answer.Error.isEmpty() ? QStringLiteral("The query gives no fields") : answer.Error);
    if (!gridload::FitsGrid(qint64(fields) + FixedCols(), FixedRows() + std::max<qint64>(answer.Records, 1)))
        throw ELoomGridError(gridload::TooLargeText(Filename, qint64(fields) + FixedCols(), FixedRows() + answer.Records));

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
                LoadCellText(i + left, FixedRows() - 1, answer.Names[i]);
        // The records arrive one by one, their number unknown beforehand:
        // the grid grows by a row when a record lies beyond its last one.
        const int top = FixedRows();
        int row = top;
        gridmdb::ForEachCell(answer.Stream, answer.Begin, answer.End, fields,
                             [&](qint64 record, int field, const QString &text) {
                                 const int r = top + int(record);
                                 if (field == 0) {
                                     if (r >= RowCount())
                                         GrowRowCount();
                                     row = r + 1;
                                 }
                                 LoadCellText(field + left, r, text);
                             });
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
    if (!answer.Error.isEmpty())
        throw DatabaseError(Filename, answer.Error);
}
