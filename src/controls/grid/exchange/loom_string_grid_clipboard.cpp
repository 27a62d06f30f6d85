// Copy, cut and paste of the grid through the system clipboard (on X11 the
// real CLIPBOARD selection, so other programs read and fill it).

#include "controls/grid/files/grid_bin_codec.h"
#include "controls/grid/exchange/grid_clipboard.h"
#include "controls/grid/exchange/grid_fill_series.h"
#include "controls/grid/loom_string_grid.h"
#include "controls/grid/core/grid_text.h"
#include "controls/grid/core/grid_wide_form.h"
#include "controls/grid/core/undo_redo.h"
#include "controls/html/html_text.h"

#include "platform/rtl/streams.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cmath>
#include <deque>
#include <limits>
#include <typeinfo>

using namespace gridclip;

namespace {

TGridRect OrderedRect(const TGridRect &r)
{
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
            std::max(r.Top, r.Bottom)};
}

void SetClipboard(QMimeData *data)
{
    if (QClipboard *cb = QGuiApplication::clipboard())
        cb->setMimeData(data);
    else
        delete data;
}

// The real columns of shown columns from..to, looked up once: with hidden
// columns each lookup walks the column map.
std::vector<int> RealColumns(const TLoomStringGrid &g, int from, int to)
{
    std::vector<int> real(static_cast<size_t>(std::max(0, to - from + 1)));
    for (int c = from; c <= to; ++c)
        real[c - from] = g.RealColIndex(c);
    return real;
}

// Makes a pasted block that ends before shown column End fit the grid. The
// fixed right columns keep their place at the right and their texts: the new
// columns come in before them, so that no pasted field lands on them (and is
// lost) and none of their texts is pasted over. The number of columns put in
// before the fixed right columns (0 when the grid grew at its end or not at
// all).
int GrowColumnsForPaste(TLoomStringGrid &Grid, int End)
{
    const int right = std::max(0, Grid.FixedRightCols());
    const int firstRight = Grid.ColCount() - right;
    if (End <= firstRight)
        return 0;
    const int want = std::min(End + right, MaxPasteCols);
    if (want <= Grid.ColCount())
        return 0;
    if (right == 0 || firstRight < 0) {
        Grid.SetColCount(want);
        return 0;
    }
    const int added = want - Grid.ColCount();
    Grid.InsertCols(Grid.RealColIndex(firstRight), added);
    return added;
}

const QMimeData *ClipboardData()
{
    QClipboard *cb = QGuiApplication::clipboard();
    return cb ? cb->mimeData() : nullptr;
}

} // namespace

// ---- copying

QString TLoomStringGrid::SelectionToText(const TGridRect &Rect, bool Disjunct)
{
    const TGridRect r = OrderedRect(Rect);
    FClipTopLeft = TPoint(r.Left, r.Top);
    ExportNotification(esExportStart, -1);
    struct Done
    {
        TLoomStringGrid *G;
        ~Done() { G->ExportNotification(esExportDone, -1); }
    } done{this};
    TCopyOptions opt;
    opt.CopyHTMLTags = FNavigation->CopyHTMLTagsToClipboard();
    // Other programs get the text a reader sees, not the markup.
    opt.StripHTML = [](const QString &text) { return HTMLStripTags(text); };
    opt.ExcelMultiLine = ExcelClipboardFormat() && Multilinecells();
    std::function<bool(int)> disjunctRows, colTaken;
    DisjunctFilters(Disjunct, disjunctRows, colTaken);
    const int right = std::min(r.Right, ColCount() - 1);
    const int bottom = std::min(r.Bottom, RowCount() - 1);
    // Descendants follow a copy row by row, as they follow the savers: a
    // first pass tells whether the whole body is copied (new rows) or a part
    // of it (selected rows), then each row as its text is built.
    const int rowState =
        r.Top <= FixedRows() && bottom >= RowCount() - FixedFooters() - 1 ? esExportNewRow : esExportSelRow;
    for (int row = r.Top; row <= bottom; ++row)
        ExportNotification(rowState, row);
    const std::function<bool(int)> rowTaken = [&](int row) {
        ExportNotification(esExportNewRow, row);
        return !disjunctRows || disjunctRows(row);
    };
    const std::vector<int> real = RealColumns(*this, r.Left, right);
    // The few texts the wide form changes, kept while the block is built: a
    // wide cell goes as its characters, which other programs read (the
    // grid-cells format carries its form), and a plain text that would read
    // as an encoding as the encoding of itself, so a paste keeps its
    // characters.
    std::deque<QString> own;
    return BuildTextBlock(r.Left, r.Top, right, bottom, rowTaken, colTaken,
                          [&](int c, int row) -> QStringView {
                              const int rc = real[c - r.Left];
                              const QStringView text = CellView(rc, row);
                              if (!text.startsWith(u"|\\"))
                                  return text;
                              bool changed = false;
                              QString field = gridtext::ReaderField(text.toString(), CellWideForm(rc, row),
                                                                    u"\t\r\n", &changed);
                              if (!changed)
                                  return text;
                              own.push_back(std::move(field));
                              return own.back();
                          },
                          opt);
}

QMimeData *TLoomStringGrid::CellsMimeData(const TGridRect &Rect, bool Disjunct)
{
    const TGridRect r = OrderedRect(Rect);
    if (r.Left < 0 || r.Top < 0 || r.Right >= ColCount() || r.Bottom >= RowCount())
        throw ELoomGridError(QStringLiteral("Invalid clipboard range"));
    auto data = std::make_unique<QMimeData>();
    data->setText(SelectionToText(r, Disjunct));
    const std::vector<int> real = RealColumns(*this, r.Left, r.Right);
    std::function<bool(int)> rowTaken, colTaken;
    DisjunctFilters(Disjunct, rowTaken, colTaken);
    data->setHtml(BuildHtmlTable(r.Left, r.Top, r.Right, r.Bottom, rowTaken, colTaken,
                                 [&](int c, int row) { return CellView(real[c - r.Left], row); }));
    if (FNavigation->AllowRTFClipboard()) {
        const QString tl = GridCells(RealColIndex(r.Left), r.Top);
        if (tl.contains(QStringLiteral("{\\")))
            data->setData(QString::fromLatin1(RtfMimeType), tl.toLatin1() + '\0');
    }
    if (AllowFmtClipboard()) {
        TMemoryStream ms;
        SaveRectToBinStream(r, ms);
        data->setData(QString::fromLatin1(CellsMimeType), ms.Data());
    }
    return data.release();
}

void TLoomStringGrid::DisjunctFilters(bool Disjunct, std::function<bool(int)> &RowTaken,
                                      std::function<bool(int)> &ColTaken)
{
    if (Disjunct && MouseActions()->DisjunctRowSelect() && !MouseActions()->DisjunctColSelect())
        RowTaken = [this](int row) {
            return RowSelect(MouseActions()->RowSelectPersistent() ? RealRowIndex(row) : row);
        };
    if (Disjunct && MouseActions()->DisjunctColSelect())
        ColTaken = [this](int col) { return ColSelect(col); };
}

QString TLoomStringGrid::GetSelectionAsText() { return SelectionToText(Selection(), false); }

void TLoomStringGrid::ExpandSelectionToMerged()
{
    TGridRect s = OrderedRect(Selection());
    if (s.Left < 0 || s.Top < 0 || s.Right >= ColCount() || s.Bottom >= RowCount())
        return;
    // A corner inside a merged area takes the whole area along.
    const TCellArea tl = FullCell(RealColIndex(s.Left), s.Top);
    const TCellArea br = FullCell(RealColIndex(s.Right), s.Bottom);
    const int left = DisplColIndex(tl.Left), right = DisplColIndex(br.Right);
    const TGridRect grown{left >= 0 ? std::min(s.Left, left) : s.Left, std::min(s.Top, tl.Top),
                          right >= 0 ? std::min(ColCount() - 1, std::max(s.Right, right)) : s.Right,
                          std::min(RowCount() - 1, std::max(s.Bottom, br.Bottom))};
    if (!(grown == s))
        SetSelection(grown);
}

void TLoomStringGrid::CopySelectionToClipboard()
{
    FClipLastOp = coCopy;
    ExpandSelectionToMerged();
    // Disjunct rows (or columns) copy the selected ones of the saved range,
    // unless the formatted form goes along (it holds one rectangle).
    if (MouseActions()->DisjunctRowSelect() && !AllowFmtClipboard())
        SetClipboard(CellsMimeData({FixedCols(), SaveStartRow(), ColCount() - FixedRightCols() - 1, SaveEndRow()}, true));
    else if (MouseActions()->DisjunctColSelect() && !AllowFmtClipboard())
        SetClipboard(CellsMimeData({SaveStartCol(), SaveStartRow(), SaveEndCol(), SaveEndRow()}, true));
    else
        SetClipboard(CellsMimeData(Selection(), false));
}

void TLoomStringGrid::CopyToClipBoard()
{
    FClipLastOp = coCopy;
    SetClipboard(CellsMimeData({0, 0, ColCount() - 1, RowCount() - 1}, false));
}

void TLoomStringGrid::CopyToClipBoardAsHTML()
{
    // Pictures would be written as files next to an HTML file; on the
    // clipboard there is no such folder.
    const bool images = FHTMLSettings->ExportImages();
    FHTMLSettings->SetExportImages(false);
    QString html;
    try {
        html = SaveToHTMLString(QString());
    } catch (...) {
        FHTMLSettings->SetExportImages(images);
        throw;
    }
    FHTMLSettings->SetExportImages(images);
    auto data = std::make_unique<QMimeData>();
    data->setHtml(html);
    data->setText(html);
    SetClipboard(data.release());
}

void TLoomStringGrid::ClearCutCells(const TGridRect &Rect, bool Undoable)
{
    const TGridRect r = OrderedRect(Rect);
    const bool always = FNavigation->AllowClipboardAlways();
    TLoomGridUndoRedo *undo = Undoable ? UndoRedo() : nullptr;
    if (undo)
        undo->StartSequence();
    BeginUpdate();
    for (int row = r.Top; row <= r.Bottom && row < RowCount(); ++row)
        for (int c = r.Left; c <= r.Right && c < ColCount(); ++c) {
            const int rc = RealColIndex(c);
            if (!always && (IsFixed(c, row) || !IsEditable(c, row)))
                continue;
            if (undo)
                undo->RegisterChange(rc, row, GridCells(rc, row), QString());
            SetCells(rc, row, QString());
        }
    EndUpdate();
    if (undo)
        undo->StopSequence();
    if (ShowModified()->Enabled())
        for (int row = r.Top; row <= r.Bottom && row < RowCount(); ++row)
            SetRowModified(row, true);
}

void TLoomStringGrid::CutSelectionToClipboard()
{
    const TGridRect sel = OrderedRect(Selection());
    CopySelectionToClipboard();
    if (MouseActions()->DisjunctRowSelect()) {
        // The selected rows are emptied whole.
        const bool persistent = MouseActions()->RowSelectPersistent();
        for (int r = FixedRows(); r < RowCount(); ++r)
            if (RowSelect(persistent ? RealRowIndex(r) : r)) {
                ClearRows(r, 1);
                if (ShowModified()->Enabled())
                    SetRowModified(r, true);
            }
    } else if (MouseActions()->DisjunctColSelect()) {
        for (int c = FixedCols(); c < ColCount(); ++c)
            if (ColSelect(c))
                ClearCols(RealColIndex(c), 1);
    } else {
        ClearCutCells(OrderedRect(Selection()), true);
    }
    FClipLastOp = coCut;
    SetGridModified(true);
    if (OnCellsChanged)
        OnCellsChanged(this, sel);
}

void TLoomStringGrid::CutToClipboard()
{
    CopyToClipBoard();
    ClearCutCells({0, 0, ColCount() - 1, RowCount() - 1}, false);
    FClipLastOp = coCut;
    SetGridModified(true);
}

// ---- pasting

void TLoomStringGrid::MarkModified(const TPoint &, const TGridRect &Target, TClipOperation)
{
    if (!ShowModified()->Enabled())
        return;
    for (int r = std::max(0, Target.Top); r <= Target.Bottom && r < RowCount(); ++r)
        SetRowModified(r, true);
}

bool TLoomStringGrid::PasteFieldWithEvents(int ACol, int ARealCol, int ARow, QString Value, bool Wide)
{
    bool allow = true;
    // A field in the encoded wide form goes through the wide events as its
    // characters and is stored encoded again, in the wide form (the grid's
    // own copy writes a plain text that reads so as the encoding of itself,
    // so its characters come back the same).
    if (Wide) {
        QString wide = gridtext::DecodeWideText(Value);
        if (OnClipboardBeforePasteWideCell)
            OnClipboardBeforePasteWideCell(this, ACol, ARow, wide, allow);
        if (!allow)
            return false;
        StoreCellValueInForm(ARealCol, ARow, gridtext::EncodeWideCell(wide), true);
        if (OnClipboardAfterPasteWideCell)
            OnClipboardAfterPasteWideCell(this, ACol, ARow, wide);
        return true;
    }
    if (OnClipboardBeforePasteCell)
        OnClipboardBeforePasteCell(this, ACol, ARow, Value, allow);
    if (!allow)
        return false;
    StoreCellValue(ARealCol, ARow, Value);
    if (OnClipboardAfterPasteCell)
        OnClipboardAfterPasteCell(this, ACol, ARow, Value);
    return true;
}

int TLoomStringGrid::PasteTextAtCell(int ACol, int ARow, int &Rows, int &Cols, const QString &Text)
{
    if (ACol < 0 || ARow < 0)
        return 0;
    if (!Options().Contains(goEditing) && !FNavigation->AllowClipboardAlways() &&
        !MouseActions()->RangeSelectAndEdit())
        return 0;
    // A first reading measures the block, the second one writes it.
    const TBlockShape shape = MeasureBlock(Text);
    Rows = shape.Lines;
    Cols = shape.LastLine;
    const int wantCols = shape.WidestLine;
    // The empty end after a final line break.
    const int emptyEnd = shape.EmptyEnd ? shape.Lines - 1 : -1;
    const int lastLine = shape.EmptyEnd ? shape.Lines - 2 : shape.Lines - 1;

    const bool always = FNavigation->AllowClipboardAlways();
    const bool insert = FNavigation->ClipboardPasteAction() == paInsert;
    // Grow once for the whole block, within the limits a paste may reach.
    if (FNavigation->AllowClipboardColGrow())
        GrowColumnsForPaste(*this, ACol + wantCols);
    // The rows a block needs come above the footer rows: grown at the end,
    // the old footer row would take the block's text and the new one stay
    // empty, so the footer lost its text and the block its last line.
    const int footers = FixedFooters();
    const int bodyEnd = RowCount() - footers;
    if (FNavigation->AllowClipboardRowGrow() && !insert && ARow + lastLine + 1 > bodyEnd &&
        (footers == 0 || ARow < bodyEnd)) {
        const int want = std::min(ARow + lastLine + 1, MaxPasteRows - footers);
        if (footers == 0)
            SetRowCount(want);
        else if (want > bodyEnd)
            InsertRows(bodyEnd, want - bodyEnd, true);
    }

    TLoomGridUndoRedo *undo = UndoRedo();
    if (undo)
        undo->StartSequence();
    BeginUpdate();
    // The columns the block can reach, with their real columns.
    const int colEnd = std::min(ColCount() - FixedRightCols(), ACol + wantCols);
    const std::vector<int> real = RealColumns(*this, ACol, colEnd - 1);
    const bool events = OnClipboardBeforePasteCell || OnClipboardAfterPasteCell || OnClipboardBeforePasteWideCell
                        || OnClipboardAfterPasteWideCell;
    // Without an undo object and without paste events a plain cell (no
    // properties, merges or check box) needs no cell rule: its text goes
    // straight into the store and the grid is repainted once at the end.
    const bool direct = !undo && !events;
    // Where the grid keeps its own rules of fixed and editable cells (no
    // events for them, no derived grid replacing them) and no rows come in
    // while pasting, a row without cell objects asks nothing per cell: a
    // cell is fixed when its row or its column is, and editable when
    // editing is on and neither is fixed. Such a row goes into the store in
    // runs of adjacent real columns; other rows take each cell's rules.
    const auto replacesCellRules = [this] {
#if defined(__GNUC__) && !defined(__clang__)
        // The functions the virtual calls would reach, against our own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
        using TFixedFn = bool (*)(TLoomStringGrid *, int, int);
        using TCellFn = void (*)(TLoomStringGrid *, int, int, bool &);
        return reinterpret_cast<TFixedFn>(this->*(&TLoomStringGrid::IsFixed))
                   != reinterpret_cast<TFixedFn>(&TLoomStringGrid::IsFixed)
               || reinterpret_cast<TCellFn>(this->*(&TLoomStringGrid::IsFixedCell))
                      != reinterpret_cast<TCellFn>(&TLoomStringGrid::IsFixedCell)
               || reinterpret_cast<TCellFn>(this->*(&TLoomStringGrid::CanEditCellQuery))
                      != reinterpret_cast<TCellFn>(&TLoomStringGrid::CanEditCellQuery)
               || reinterpret_cast<TCellFn>(this->*(&TLoomStringGrid::DoCanEditCell))
                      != reinterpret_cast<TCellFn>(&TLoomStringGrid::DoCanEditCell);
#pragma GCC diagnostic pop
#else
        // Without a way to ask, only this class itself is known to keep them.
        return typeid(*this) != typeid(TLoomStringGrid);
#endif
    };
    const bool plainRows = direct && !insert && !OnIsFixedCell && !OnCanEditCell && !replacesCellRules();
    const bool editingOn = Options().Contains(goEditing) || MouseActions()->RangeSelectAndEdit() || FEditDisable;
    constexpr int FarCell = std::numeric_limits<int>::max();
    // Per column of the block: fixed itself, or its shown column is.
    std::vector<char> colFixed;
    if (plainRows && !always) {
        colFixed.resize(real.size());
        for (std::size_t k = 0; k < real.size(); ++k) {
            const int c = ACol + int(k);
            const int d = DisplColIndex(real[k]);
            colFixed[k] = IsFixed(c, FarCell) || IsFixed(d < 0 ? c : d, FarCell);
        }
    }
    bool directWritten = false;
    int count = 0, maxCol = ACol, maxRow = ARow;
    int line = 0;
    TTextBlockReader reader(Text);
    QStringView field;
    bool lineEnd = false;
    // The fields of one line, and the texts of those the reader rewrote
    // (it keeps only the last one itself).
    std::vector<QStringView> fields;
    std::deque<QString> made;
    // Per field: an encoded wide field (a quoted field the reader rewrote
    // never is: its line breaks were the grid's or another program's text).
    std::vector<char> wideField;
    for (;;) {
        fields.clear();
        made.clear();
        wideField.clear();
        while (reader.Next(field, lineEnd)) {
            const bool rewritten = reader.InReader();
            if (rewritten) {
                made.push_back(field.toString());
                field = made.back();
            }
            wideField.push_back(!rewritten && field.startsWith(u"|\\") && gridtext::ReadsAsWideForm(field));
            fields.push_back(field);
            if (lineEnd)
                break;
        }
        if (fields.empty())
            break;
        const int r = ARow + line;
        ImportNotification(FPasteAll ? isImportNewRow : isImportSelRow, r);
        if (insert && line != emptyEnd)
            InsertRows(r, 1);
        ++line;
        count += int(fields.size());
        // The last field of the block is written only when it holds text.
        std::size_t n = fields.size();
        if (reader.AtEnd() && fields.back().isEmpty())
            --n;
        if (plainRows && r < RowCount() - FixedFooters() && !(HideLastRow() && r == RowCount() - 1) &&
            !StoredRow(r).HasObjects()) {
            // Fixed right columns are never pasted over.
            n = std::min(n, real.size());
            if (!always && (!editingOn || IsFixed(FarCell, r)))
                continue;
            std::size_t chars = 0;
            int lastReal = -1;
            for (std::size_t k = 0; k < n; ++k)
                if (always || !colFixed[k]) {
                    chars += std::size_t(fields[k].size());
                    lastReal = std::max(lastReal, real[k]);
                }
            if (lastReal < 0)
                continue;
            StoreReserveRow(r, lastReal + 1, chars);
            for (std::size_t k = 0; k < n;) {
                if (!always && colFixed[k]) {
                    ++k;
                    continue;
                }
                std::size_t e = k + 1;
                while (e < n && (always || !colFixed[e]) && real[e] == real[e - 1] + 1)
                    ++e;
                StoreCellsQuiet(real[k], r, fields.data() + k, e - k);
                for (std::size_t j = k; j < e; ++j)
                    if (wideField[j])
                        StoreMarkWideQuiet(real[j], r);
                maxCol = std::max(maxCol, ACol + int(e) - 1);
                k = e;
            }
            maxRow = std::max(maxRow, r);
            directWritten = true;
            continue;
        }
        for (std::size_t k = 0; k < n; ++k) {
            const int c = ACol + int(k);
            // Fixed right columns and footer rows are never pasted over.
            if (c >= colEnd || r >= RowCount() - FixedFooters())
                continue;
            const int rc = real[c - ACol];
            // IsEditable maps the shown column to the real one itself.
            if (!always && (IsFixed(c, r) || !IsEditable(c, r)))
                continue;
            if (events) {
                if (!PasteFieldWithEvents(c, rc, r, fields[k].toString(), wideField[k]))
                    continue;
            } else if (direct && !HasCellProperties(rc, r) && !(HideLastRow() && r == RowCount() - 1)) {
                StoreCellQuiet(rc, r, fields[k]);
                if (wideField[k])
                    StoreMarkWideQuiet(rc, r);
                directWritten = true;
            } else {
                StoreCellValueInForm(rc, r, fields[k].toString(), wideField[k]);
            }
            maxCol = std::max(maxCol, c);
            maxRow = std::max(maxRow, r);
        }
    }
    EndUpdate();
    if (directWritten)
        Invalidate();
    if (undo)
        undo->StopSequence();
    MarkModified(FClipTopLeft, {ACol, ARow, maxCol, maxRow}, FClipLastOp);
    CellsChanged({ACol, ARow, maxCol, maxRow});
    return count;
}

int TLoomStringGrid::PasteMimeDataAt(const QMimeData *Data, int ACol, int ARow, int &Rows, int &Cols)
{
    if (!Data)
        return 0;
    const QString cellsType = QString::fromLatin1(CellsMimeType);
    if (AllowFmtClipboard() && Data->hasFormat(cellsType)) {
        const QByteArray bytes = Data->data(cellsType);
        // A payload that does not decode, or claims an absurd size, is
        // refused whole before the grid is touched.
        const std::optional<gridbin::TCellStream> stream = ReadCellsPayload(bytes);
        if (!stream)
            return 0;
        const gridbin::TGridHeader &h = stream->Header;
        const int oldCols = ColCount(), oldRows = RowCount();
        BeginPaste();
        const int firstRight = ColCount() - std::max(0, FixedRightCols());
        const int added = FNavigation->AllowClipboardColGrow() ? GrowColumnsForPaste(*this, h.ColCount + ACol) : 0;
        if (FNavigation->AllowClipboardRowGrow() && h.RowCount + ARow >= RowCount())
            SetRowCount(std::min(h.RowCount + ARow, MaxPasteRows));
        if (FNavigation->ClipboardPasteAction() == paInsert && h.RowCount > 0)
            InsertRows(ARow, h.RowCount);
        if (FNavigation->AllowClipboardColGrow() || FNavigation->AllowClipboardRowGrow()) {
            Cols = ColCount();
            Rows = RowCount();
        }
        TMemoryStream ms(bytes);
        try {
            LoadAtPointFromBinStream(TPoint(ACol, ARow), ms);
        } catch (const EReadError &) {
            // The loader places nothing of a stream it refuses; the growth
            // made for it is taken back.
            if (FNavigation->ClipboardPasteAction() == paInsert && h.RowCount > 0)
                RemoveRowsEx(ARow, h.RowCount);
            if (added > 0)
                RemoveCols(RealColIndex(firstRight), added);
            SetColCount(oldCols);
            SetRowCount(oldRows);
            EndPaste();
            return 0;
        }
        MarkModified(FClipTopLeft, {ACol, ARow, ACol + h.ColCount - 1, ARow + h.RowCount - 1}, FClipLastOp);
        EndPaste();
        return h.ColCount * h.RowCount;
    }
    const QString rtfType = QString::fromLatin1(RtfMimeType);
    if (FNavigation->AllowRTFClipboard() && Data->hasFormat(rtfType)) {
        const QString rtf = ReadRtfPayload(Data->data(rtfType));
        if (!rtf.isEmpty() && ACol < ColCount() && ARow < RowCount() && IsEditable(ACol, ARow))
            StoreCellValue(RealColIndex(ACol), ARow, rtf);
        Rows = Cols = 1;
        return 0;
    }
    if (Data->hasText()) {
        const QString text = Data->text();
        if (!text.isEmpty())
            return PasteTextAtCell(ACol, ARow, Rows, Cols, text);
    }
    return 0;
}

void TLoomStringGrid::PasteFromClipboard()
{
    ImportNotification(isImportStart, -1);
    FPasteAll = true;
    int rows = 0, cols = 0;
    PasteMimeDataAt(ClipboardData(), SaveStartCol(), SaveStartRow(), rows, cols);
    ImportNotification(isImportDone, -1);
    CellsLoaded();
    SetGridModified(true);
}

void TLoomStringGrid::SetSelectionAsText(const QString &Value)
{
    const TGridRect s = OrderedRect(Selection());
    int rows = 0, cols = 0;
    PasteTextAtCell(s.Left, s.Top, rows, cols, Value);
}

void TLoomStringGrid::PasteSelectionFromClipboard()
{
    ImportNotification(isImportStart, -1);
    FPasteAll = false;
    ExpandSelectionToMerged();
    const TGridRect sel = OrderedRect(Selection());
    int rows = 0, cols = 0;
    const int at = Options().Contains(goRowSelect) ? FixedCols() : sel.Left;
    const QMimeData *data = ClipboardData();
    const int n = PasteMimeDataAt(data, at, sel.Top, rows, cols);
    const int cells = (sel.Right - sel.Left + 1) * (sel.Bottom - sel.Top + 1);
    // A series ends the paste on its own; a plain paste (no smart fill) has
    // told its cells already.
    const bool filled = FNavigation->AllowSmartClipboard() && n != cells + 1 && n > 0 && !SmartFill(sel, n);
    if (filled && sel.Right > sel.Left && sel.Bottom > sel.Top && (rows == 1 || cols == 1)) {
        // One pasted row (or column) over a block: pasted again at every
        // following row (column) of the selection.
        int r2 = 0, c2 = 0;
        if (rows == 1)
            for (int r = sel.Top + 1; r <= sel.Bottom; ++r)
                PasteMimeDataAt(data, at, r, r2, c2);
        else
            for (int c = sel.Left + 1; c <= sel.Right; ++c)
                PasteMimeDataAt(data, c, sel.Top, r2, c2);
        SetSelection(sel);
    }
    // Every paste that announced its start announces its end.
    ImportNotification(isImportDone, -1);
    if (filled) {
        CellsChanged(sel);
        CellsLoaded();
    }
    SetGridModified(true);
}

bool TLoomStringGrid::SmartFill(const TGridRect &Sel, int Count)
{
    const bool always = FNavigation->AllowClipboardAlways();
    auto writable = [&](int c, int r) {
        return c < ColCount() - FixedRightCols() && r < RowCount() - FixedFooters() && (always || (!IsFixed(c, r) && IsEditable(c, r)));
    };
    // Stores one value with the paste events (none for the top-left cell);
    // true when it was stored. A wide cell's text repeats in the wide form,
    // through the wide events.
    auto store = [&](int c, int r, QString value, bool wide = false) {
        const bool first = c == Sel.Left && r == Sel.Top;
        bool allow = true;
        if (wide && !first)
            return PasteFieldWithEvents(c, RealColIndex(c), r, value, true);
        if (wide) {
            StoreCellValueInForm(RealColIndex(c), r, value, true);
            return true;
        }
        if (!first && OnClipboardBeforePasteCell)
            OnClipboardBeforePasteCell(this, c, r, value, allow);
        if (!allow)
            return false;
        StoreCellValue(RealColIndex(c), r, value);
        if (!first && OnClipboardAfterPasteCell)
            OnClipboardAfterPasteCell(this, c, r, value);
        return true;
    };
    auto put = [&](int c, int r, const QString &value, bool wide = false) {
        if (writable(c, r) && store(c, r, value, wide))
            MarkModified(FClipTopLeft, {c, r, c, r}, coCopy);
    };
    const int cells = (Sel.Right - Sel.Left + 1) * (Sel.Bottom - Sel.Top + 1);
    BeginPaste();
    BeginUpdate();
    if (Count == 1 && cells > 1) {
        // One value repeated over the selection; a check box gives its state.
        const int rc = RealColIndex(Sel.Left);
        bool checked = false;
        const bool box = HasCheckBox(rc, Sel.Top) && GetCheckBoxState(rc, Sel.Top, checked);
        const QString v = box ? (checked ? CheckTrue() : CheckFalse()) : GridCells(rc, Sel.Top);
        const bool wide = !box && CellWideForm(rc, Sel.Top) && gridtext::ReadsAsWideForm(v);
        for (int c = Sel.Left; c <= Sel.Right; ++c)
            for (int r = Sel.Top; r <= Sel.Bottom; ++r)
                put(c, r, v, wide);
    } else if (Count > 1 && (Sel.Left == Sel.Right || Sel.Top == Sel.Bottom) && cells > 1) {
        const bool column = Sel.Left == Sel.Right;
        const QString x = GridCells(RealColIndex(Sel.Left), Sel.Top);
        const QString y = column ? GridCells(RealColIndex(Sel.Left), Sel.Top + 1)
                                 : GridCells(RealColIndex(Sel.Left + 1), Sel.Top);
        gridclip::TFillSeries series(x, y, FloatFormat());
        if (series.Kind() != gridclip::TSeriesKind::None) {
            // A series of dates, decimals or integers: it advances at every
            // cell, written or not, and ends silently at a value it cannot make.
            const bool dates = series.Kind() == gridclip::TSeriesKind::Dates;
            QString v;
            for (int c = Sel.Left; c <= Sel.Right; ++c)
                for (int r = Sel.Top; r <= Sel.Bottom; ++r) {
                    if (!series.Next(v)) {
                        c = Sel.Right + 1;
                        break;
                    }
                    if (!writable(c, r))
                        continue;
                    if (store(c, r, v) || dates)
                        MarkModified(FClipTopLeft, {c, r, c, r}, coCopy);
                }
            EndUpdate();
            EndPaste();
            CellsChanged(Sel);
            return true;
        } else {
            // The pasted texts repeat: the block ended with a line break,
            // so n - 1 cells make one round.
            const int period = std::max(1, Count - 1);
            const auto repeat = [&](int c, int r, int fromCol, int fromRow) {
                const int rc = RealColIndex(fromCol);
                const QString v = GridCells(rc, fromRow);
                put(c, r, v, CellWideForm(rc, fromRow) && gridtext::ReadsAsWideForm(v));
            };
            if (column)
                for (int r = Sel.Top + period; r <= Sel.Bottom; ++r)
                    repeat(Sel.Left, r, Sel.Left, r - period);
            else
                for (int c = Sel.Left + period; c <= Sel.Right; ++c)
                    repeat(c, Sel.Top, c - period, Sel.Top);
        }
    }
    EndUpdate();
    EndPaste();
    return false;
}
