// Spreadsheet workbooks and word-processing documents of the grid. The file
// formats are in grid_xlsx, grid_xls and grid_docx; here the cells are walked
// and placed.

#include "controls/grid/core/grid_defs.h"
#include "controls/grid/files/formats/docx/grid_docx.h"
#include "controls/grid/files/containers/grid_load_limits.h"
#include "controls/grid/files/formats/xls/grid_xls.h"
#include "controls/grid/files/formats/xlsx/grid_xlsx.h"
#include "controls/grid/loom_string_grid.h"

#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The hourglass while a file is read or written, restored on every exit.
class TBusyCursor
{
public:
    TBusyCursor() : FOld(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }
    ~TBusyCursor() { Screen->SetCursor(FOld); }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;

private:
    TCursor FOld;
};

// Runs a road through a workbook file. A refusal whose message does not name
// the file yet gets its name, so that it says which file is wrong and what
// is wrong with it; its class stays. The grid's own "worksheet not found"
// keeps its words.
template <class F>
auto NamingFile(const QString &fileName, F &&road) -> decltype(road())
{
    try {
        return road();
    } catch (ELoomGridError &) {
        throw;
    } catch (Exception &e) {
        const QString quoted = QStringLiteral("\"%1\"").arg(fileName);
        if (!e.Message().contains(quoted))
            e.SetMessage(e.Message() + QStringLiteral(" (file %1)").arg(quoted));
        throw;
    }
}

} // namespace

QStringList TLoomStringGrid::GetXLSSheets(const QString &FileName)
{
    return NamingFile(FileName, [&] {
        // A workbook is read by what it holds, not by its name: a legacy one
        // renamed to .xlsx (or the other way round) still opens.
        if (gridxls::IsLegacyWorkbookFile(FileName))
            return gridxls::TXlsWorkbook::Open(FileName).SheetNames();
        return gridxlsx::TWorkbook::Open(FileName).SheetNames();
    });
}

void TLoomStringGrid::LoadFromXLS(const QString &Filename) { ReadXLS(Filename, QString()); }

void TLoomStringGrid::LoadFromXLSSheet(const QString &Filename, const QString &SheetName)
{
    ReadXLS(Filename, SheetName);
}

void TLoomStringGrid::ReadXLS(const QString &Filename, const QString &SheetName)
{
    TBusyCursor busy;
    const auto readSheet = [&](const auto &book) {
        int index = book.ActiveSheet();
        if (!SheetName.isEmpty()) {
            index = book.FindSheet(SheetName);
            if (index < 0)
                throw ELoomGridError(QStringLiteral("Excel worksheet ") + SheetName + QStringLiteral(" not found"));
        }
        return book.ReadSheet(index);
    };
    gridxlsx::TSheetCells sheet = NamingFile(Filename, [&] {
        return gridxls::IsLegacyWorkbookFile(Filename) ? readSheet(gridxls::TXlsWorkbook::Open(Filename))
                                                       : readSheet(gridxlsx::TWorkbook::Open(Filename));
    });
    // An empty sheet's used range is its first cell.
    const gridxlsx::TRangeAddress used = sheet.Empty ? gridxlsx::TRangeAddress{1, 1, 1, 1} : sheet.Used;
    const int cols = used.LastCol - used.FirstCol + 1;
    const int rows = used.LastRow - used.FirstRow + 1;
    const int colOff = (!SaveFixedCells() && !SaveFixedCols()) ? FixedCols() : 0;
    const int rowOff = (!SaveFixedCells() && !SaveFixedRows()) ? FixedRows() : 0;
    if (!gridload::FitsGrid(qint64(cols) + colOff, qint64(rows) + rowOff))
        throw ELoomGridError(gridload::TooLargeText(Filename, qint64(cols) + colOff, qint64(rows) + rowOff));

    // Cells in the order they are placed; of two cells at one place the later
    // one counts, as it would in the sheet.
    std::vector<gridxlsx::TSheetCell> &cells = sheet.Cells;
    const auto before = [](const gridxlsx::TSheetCell &a, const gridxlsx::TSheetCell &b) {
        return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
    };
    if (!std::is_sorted(cells.begin(), cells.end(), before))
        std::stable_sort(cells.begin(), cells.end(), before);

    const int oldFixedCols = FixedCols(), oldFixedRows = FixedRows();
    BeginUpdate();
    SetColCount(cols + colOff);
    SetRowCount(rows + rowOff);
    if (oldFixedCols < ColCount())
        SetFixedCols(oldFixedCols);
    if (oldFixedRows < RowCount())
        SetFixedRows(oldFixedRows);
    // Every cell of the range is written, the empty ones too: texts of an
    // earlier load must not stay behind in cells the sheet leaves empty. A
    // row goes into the store in one block where the grid stores texts as
    // they are read.
    const bool asRead = LoadsTextAsRead();
    if (asRead)
        StoreReserveRows(rows + rowOff);
    std::vector<QStringView> line(static_cast<size_t>(cols));
    size_t k = 0;
    for (int r = 0; r < rows; ++r) {
        std::fill(line.begin(), line.end(), QStringView());
        std::size_t chars = 0;
        for (; k < cells.size() && cells[k].Row - used.FirstRow == r; ++k) {
            QStringView &slot = line[size_t(cells[k].Col - used.FirstCol)];
            chars -= std::size_t(slot.size());
            slot = sheet.Text(cells[k]);
            chars += std::size_t(slot.size());
        }
        if (asRead) {
            StoreReserveRow(r + rowOff, colOff + cols, chars);
            StoreCellsQuiet(colOff, r + rowOff, line.data(), line.size());
        } else {
            for (int c = 0; c < cols; ++c)
                LoadCellView(c + colOff, r + rowOff, line[size_t(c)], false);
        }
    }
    if (asRead)
        InvalidateGrid();
    EndUpdate();
    CellsChanged(TGridRect{0, 0, ColCount(), RowCount()});
    CellsLoaded();
}

void TLoomStringGrid::SaveToXLS(const QString &Filename, bool CreateNewSheet)
{
    WriteXLS(Filename, QString(), CreateNewSheet);
}

void TLoomStringGrid::SaveToXLSSheet(const QString &Filename, const QString &SheetName)
{
    WriteXLS(Filename, SheetName, false);
}

void TLoomStringGrid::WriteXLS(const QString &Filename, const QString &SheetName, bool /*CreateNewSheet*/)
{
    TBusyCursor busy;
    // Rows SaveStartRow .. RowCount - 1 and columns SaveStartCol .. ColCount - 1.
    std::vector<QStringList> rows;
    rows.reserve(size_t(std::max(0, RowCount() - SaveStartRow())));
    ExportNotification(esExportStart, SaveStartRow());
    for (int r = SaveStartRow(); r < RowCount(); ++r) {
        ExportNotification(esExportNextRow, r);
        QStringList row;
        row.reserve(std::max(0, ColCount() - SaveStartCol()));
        for (int c = SaveStartCol(); c < ColCount(); ++c)
            row << GetSaveCellText(RealColIndex(c), r);
        rows.push_back(std::move(row));
    }
    ExportNotification(esExportDone, -1);
    NamingFile(Filename, [&] {
        // A new workbook takes the format its name says; a sheet added to an
        // existing one keeps the format the workbook has (a legacy workbook
        // named .xlsx, or one saved with a password, says so instead of
        // "not a zip archive").
        const bool existing = !SheetName.isEmpty() && QFileInfo::exists(Filename);
        if (existing ? gridxls::IsLegacyWorkbookFile(Filename) : gridxls::IsLegacyWorkbookName(Filename))
            gridxls::WriteSheet(Filename, SheetName, rows);
        else
            gridxlsx::WriteSheet(Filename, SheetName, rows);
    });
}

void TLoomStringGrid::SaveToDOC(const QString &Filename, bool CreateNewDocument)
{
    WriteDOC(Filename, QString(), false, CreateNewDocument);
}

void TLoomStringGrid::AppendToDoc(const QString &Filename, const QString &Bookmark)
{
    WriteDOC(Filename, Bookmark, true, false);
}

void TLoomStringGrid::WriteDOC(const QString &Filename, const QString &Bookmark, bool Append,
                               bool /*CreateNewDocument*/)
{
    TBusyCursor busy;
    // Every row and column, the fixed ones included.
    griddocx::TDocTable t;
    t.Rows = RowCount();
    t.Cols = ColCount();
    t.Texts.reserve(size_t(std::max(0, t.Rows)) * size_t(std::max(0, t.Cols)));
    t.Aligns.reserve(t.Texts.capacity());
    ExportNotification(esExportStart, 0);
    for (int d = 1; d <= RowCount(); ++d) {
        ExportNotification(esExportNextRow, d);
        for (int g = 1; g <= ColCount(); ++g) {
            t.Texts.push_back(GetSaveCellText(RealColIndex(g - 1), d - 1));
            TAlignment h = TAlignment::taLeftJustify;
            TVAlignment v = vtaTop;
            GetCellAlignment(g - 1, d - 1, h, v);
            t.Aligns.push_back(h == TAlignment::taRightJustify ? griddocx::TParaAlign::Right
                               : h == TAlignment::taCenter ? griddocx::TParaAlign::Center
                                                   : griddocx::TParaAlign::Left);
        }
    }
    ExportNotification(esExportDone, -1);
    if (Append)
        griddocx::AppendToDocument(Filename, Bookmark, Text(), t);
    else
        griddocx::WriteDocument(Filename, Text(), t);
}
