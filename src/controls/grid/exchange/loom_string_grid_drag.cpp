// Drag and drop of the grid through Qt's drag objects (XDND on X11): the
// grid's window as drop target and the selection or a column as drag source.

#include "controls/grid/files/grid_bin_codec.h"
#include "controls/grid/exchange/grid_clipboard.h"
#include "controls/grid/exchange/grid_drag.h"
#include "controls/grid/paint/grid_overlay_windows.h"
#include "controls/grid/loom_string_grid.h"

#include "platform/rtl/streams.h"
#include "platform/ui/application.h"
#include "platform/ui/keys.h"

#include <QAbstractScrollArea>
#include <QPixmap>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include "controls/html/html_text.h"

using namespace griddrag;

namespace {

// Turns the drag events of the grid's window into calls on the grid.
class TGridDropFilter : public QObject
{
public:
    explicit TGridDropFilter(TLoomStringGrid *grid) : FGrid(grid) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter: {
            // The object as a whole: taken when it offers anything the grid
            // accepts; the place is judged by the moves that follow.
            auto *e = static_cast<QDragEnterEvent *>(event);
            const bool taken = FGrid->DragDropSettings()->OleDropTarget()
                               && Accepts(OfferedFormats(*e->mimeData()), FlagsOf(*FGrid));
            // The drag scrolling hears of every drag over the grid, also of
            // one the grid does not take: such a drag is let in so that its
            // moves and its leave come (each move refuses the drop). Without
            // the scrolling, a refused drag sends no moves and no leave, and
            // must not start a timer it could never stop.
            const bool scrolls = FGrid->DragScrollOptions()->Active();
            DragScroll(e->position().toPoint(), taken || scrolls ? DragEntered : DragLeft);
            if (taken) {
                e->setDropAction(Action(e));
                e->accept();
            } else if (scrolls) {
                e->setDropAction(Qt::IgnoreAction);
                e->accept();
            } else {
                e->ignore();
            }
            return true;
        }
        case QEvent::DragMove: {
            auto *e = static_cast<QDragMoveEvent *>(event);
            DragScroll(e->position().toPoint(), DragMoved);
            if (FGrid->DragOverPoint(e->mimeData(), ClientPoint(e->position().toPoint()))) {
                e->setDropAction(Action(e));
                e->accept();
            } else {
                e->ignore();
            }
            return true;
        }
        case QEvent::DragLeave:
            DragScroll(QPoint(), DragLeft);
            FGrid->HideDropArrows();
            return true;
        case QEvent::Drop: {
            auto *e = static_cast<QDropEvent *>(event);
            // The drag ends here without a leave.
            DragScroll(QPoint(), DragLeft);
            const Qt::DropAction action = Action(e);
            if (FGrid->DropAtPoint(e->mimeData(), ClientPoint(e->position().toPoint()))) {
                e->setDropAction(action);
                e->accept();
            } else {
                e->ignore();
            }
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

    static TAcceptFlags FlagsOf(const TLoomStringGrid &g)
    {
        TAcceptFlags f;
        f.Text = g.DragDropSettings()->OleAcceptText();
        f.Files = g.DragDropSettings()->OleAcceptFiles();
        f.URLs = g.DragDropSettings()->OleAcceptURLs();
        f.Cols = g.DragDropSettings()->OleColumnReorder() || static_cast<bool>(g.OnOleDropCol);
        f.RTFSwitch = RTFDragDrop();
        return f;
    }

private:
    // The states the drag scrolling hears of, as the grid's drag-over
    // handling reports them.
    enum TDragScrollState { DragEntered = 0, DragLeft = 1, DragMoved = 2 };

    // The drag scrolling hears of every move first, whatever the drop
    // target then makes of the place.
    void DragScroll(const QPoint &p, TDragScrollState state)
    {
        const QPoint q = ClientPoint(p);
        FGrid->DragScrollOver(q.x(), q.y(), state);
    }

    // A point of the grid's window in the grid's own coordinates (mirrored
    // while the cells stand from the right).
    QPoint ClientPoint(const QPoint &p) const
    {
        if (!FGrid->UseRightToLeftOrientation())
            return p;
        const QPoint q = FGrid->ScrollArea()->viewport()->mapFrom(FGrid->Handle(), p);
        return QPoint(FGrid->MirrorX(q.x()), q.y());
    }

    static Qt::DropAction Action(const QDropEvent *e)
    {
        const bool ctrl = e->modifiers().testFlag(Qt::ControlModifier);
        return EffectFor(ctrl, e->possibleActions().testFlag(Qt::MoveAction)) == TDropEffect::Move
                   ? Qt::MoveAction
                   : Qt::CopyAction;
    }

    TLoomStringGrid *FGrid;
};

} // namespace

namespace {

// The application's handlers and the loading of a dropped file may raise:
// the error is shown after the drag has ended, never thrown into the drag
// loop (the drag counts as refused).
template <class F>
bool Guarded(TLoomStringGrid *grid, F &&fn)
{
    try {
        return fn();
    } catch (...) {
        Application->HandleExceptionLater(grid, std::current_exception());
        return false;
    }
}

} // namespace

bool TLoomStringGrid::DragCell(const QPoint &P, int &ACol, int &ARow)
{
    MouseToCell(P.x(), P.y(), ACol, ARow);
    if (ARow >= 0 || RowCount() == 0)
        return false;
    const TRect last = CellRect(std::max(0, std::min(ACol, ColCount() - 1)), RowCount() - 1);
    return last.IsEmpty() ? P.y() >= ClientRect().Height() - 1 : P.y() >= last.Bottom;
}

bool TLoomStringGrid::DragOverPoint(const QMimeData *Data, const QPoint &P)
{
    int c = -1, r = -1;
    const bool below = DragCell(P, c, r);
    return Guarded(this, [&] { return DragOverAllowed(Data, c, r, below); });
}

bool TLoomStringGrid::DropAtPoint(const QMimeData *Data, const QPoint &P)
{
    int c = -1, r = -1;
    const bool below = DragCell(P, c, r);
    // The last move's verdict holds for the drop (an append below the rows
    // included).
    const bool taken =
        Guarded(this, [&] { return DragOverAllowed(Data, c, r, below) && DropMimeDataAt(Data, c, r); });
    HideDropArrows();
    return taken;
}

void TLoomStringGrid::UpdateDropTarget()
{
    QWidget *w = Handle();
    if (!w)
        return;
    // The drag scrolling needs the drags over the window as much as drops do.
    const bool on = DragDropSettings()->OleDropTarget() || DragScrollOptions()->Active();
    w->setAcceptDrops(on);
    if (on && !FDropFilter) {
        FDropFilter = new TGridDropFilter(this);
        FDropFilter->setParent(w);
        w->installEventFilter(FDropFilter);
    } else if (!on && FDropFilter) {
        w->removeEventFilter(FDropFilter);
        delete FDropFilter;
        FDropFilter = nullptr;
    }
}

bool TLoomStringGrid::DragOverAllowed(const QMimeData *Data, int ACol, int ARow, bool BelowRows)
{
    FDropAppend = false;
    if (!Data || !DragDropSettings()->OleDropTarget())
        return false;
    const TDropFormats formats = OfferedFormats(*Data);
    if (!Accepts(formats, TGridDropFilter::FlagsOf(*this)))
        return false;
    TDragOverInput in;
    in.Col = ACol < ColCount() ? ACol : -1;
    in.Row = ARow < RowCount() ? ARow : -1;
    in.BelowLastRow = BelowRows;
    in.Formats = formats;
    in.ColCount = ColCount();
    in.RowCount = RowCount();
    in.FixedCols = FixedCols();
    in.FixedRows = FixedRows();
    in.FixedRowAlways = FFixedRowAlways;
    in.EntireRows = DragDropSettings()->OleEntireRows();
    in.AppendRows = DragDropSettings()->OleAppendRows();
    const TDragOverTarget t = DragOverRule(in);
    // Near the edges a cell drag scrolls the grid one row or column.
    if (t.Allow && !(formats & dfCol) && t.Row >= 0 && t.Col >= 0 && t.Col < ColCount()) {
        if (t.Row < FixedRows() && TopRow() > FixedRows())
            SetTopRow(TopRow() - 1);
        else if (t.Row == TopRow() + VisibleRowCount() && t.Row < RowCount())
            SetTopRow(TopRow() + 1);
        // Sideways every second move only: columns are wide, a drag would race.
        if ((FTimerTicks++ & 1) == 0) {
            if (t.Col < FixedCols() && LeftCol() > FixedCols())
                SetLeftCol(LeftCol() - 1);
            else if (t.Col == LeftCol() + VisibleColCount() && t.Col < ColCount())
                SetLeftCol(LeftCol() + 1);
        }
    }
    bool allow = t.Allow;
    if (OnOleDragOver)
        OnOleDragOver(this, t.Row, t.Col, allow);
    allow = DragOverFinal(t, formats, allow);
    FDropAppend = allow && t.Append;
    if (allow && t.Col >= 0 && t.Row >= 0)
        ShowDropArrows(t.Col, t.Row, formats & dfCol, t.Append);
    else
        HideDropArrows();
    return allow;
}

void TLoomStringGrid::ShowDropArrows(int ACol, int ARow, bool Column, bool Append)
{
    auto place = [this](TArrowWindow *&arrow, TArrowDirection dir, TPoint client) {
        if (!arrow)
            arrow = new TArrowWindow(this, dir);
        const TRect at = ClientRectToScreen(Bounds(client.X, client.Y, 10, 11));
        arrow->SetBounds(at.Left, at.Top, 10, 11);
        arrow->Show();
    };
    if (Column) {
        // Above and below the header cell the column would go to; after
        // the last column, at that column's right edge.
        const bool after = ACol >= ColCount();
        const TRect r = CellRect(after ? ColCount() - 1 : ACol, 0);
        const int x = after ? r.Right : r.Left;
        place(ArwD, arrDown, TPoint(x, r.Top - 8));
        place(ArwU, arrUp, TPoint(x, r.Bottom));
        if (ArwL)
            ArwL->Hide();
        return;
    }
    if (ARow == 0 && FFixedRowAlways) {
        ARow = 1;
        Append = false;
    }
    const int c = DragDropSettings()->OleEntireRows() ? FixedCols() : ACol;
    if (c >= ColCount() || ARow >= RowCount()) {
        HideDropArrows();
        return;
    }
    const TRect r = CellRect(c, ARow);
    place(ArwL, arrLeft, TPoint(r.Left - 10, Append ? r.Bottom : r.Top));
    for (TArrowWindow *a : {ArwD, ArwU})
        if (a)
            a->Hide();
}

void TLoomStringGrid::HideDropArrows()
{
    for (TArrowWindow *a : {ArwL, ArwD, ArwU})
        if (a)
            a->Hide();
}

bool TLoomStringGrid::DropMimeDataAt(const QMimeData *Data, int ACol, int ARow)
{
    const bool append = FDropAppend;
    FDropAppend = false;
    if (append) {
        ACol = FixedCols();
        ARow = RowCount() - 1;
    }
    if (!Data)
        return false;
    const TDropFormats offered = OfferedFormats(*Data);
    const TAcceptFlags flags = TGridDropFilter::FlagsOf(*this);
    if (!Accepts(offered, flags))
        return false;
    if (offered & dfCol) {
        const int col = DecodeColumn(Data->data(QString::fromLatin1(ColumnMimeType)));
        if (col < 0 || col >= ColCount())
            return false;
        // Right of the last column means after it.
        int at = ACol < 0 || ACol >= ColCount() ? ColCount() : ACol;
        if (DragDropSettings()->OleColumnReorder()) {
            const int to = std::min(at, ColCount() - 1);
            if (to >= FixedCols() && col >= FixedCols() && to != col)
                MoveColumn(col, to);
        }
        if (OnOleDropCol)
            OnOleDropCol(this, ARow, at, col);
        return true;
    }
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return false;
    if (DragDropSettings()->OleEntireRows())
        ACol = FixedCols();
    bool taken = false;
    if (offered & dfGridCells) {
        // A payload that lies is not taken at all.
        const std::optional<QByteArray> stream = DecodeDropCells(Data->data(QString::fromLatin1(DropCellsMimeType)));
        if (stream) {
            BeginPaste();
            TMemoryStream ms(*stream);
            try {
                LoadAtPointFromBinStream(TPoint(ACol, ARow), ms);
                taken = true;
            } catch (const EReadError &) {
                // Refused whole: nothing of it was placed.
            }
            EndPaste();
            if (taken && OnOleDropped)
                OnOleDropped(this, Selection());
        }
    } else if ((offered & dfRTF) && flags.RTFSwitch) {
        const QString rtf = gridclip::ReadRtfPayload(Data->data(QString::fromLatin1(RtfMimeType)));
        bool allow = !rtf.isEmpty();
        if (allow && OnOleDrop)
            OnOleDrop(this, ARow, ACol, rtf, allow);
        if (allow) {
            StoreCellValue(RealColIndex(ACol), ARow, rtf);
            taken = true;
        }
    } else if ((offered & dfText) && flags.Text && !(offered & dfURL)) {
        taken = DropTextAt(Data->text(), ACol, ARow, append);
    }
    if ((offered & dfFile) && flags.Files) {
        const QStringList files = DroppedFiles(*Data);
        // Only a single file is taken; a list of several is left alone.
        if (files.size() == 1) {
            bool allow = true;
            if (OnOleDropFile)
                OnOleDropFile(this, ARow, ACol, files.front(), allow);
            // A name may name both kinds (data.csv.xlsx): each is tried.
            const QString upper = files.front().toUpper();
            if (allow && upper.contains(QStringLiteral(".CSV"))) {
                if (OnOleDrop)
                    OnOleDrop(this, -1, -1, files.front(), allow);
                if (allow)
                    LoadFromCSV(files.front());
            }
            if (allow && upper.contains(QStringLiteral(".XLS"))) {
                if (OnOleDrop)
                    OnOleDrop(this, -1, -1, files.front(), allow);
                if (allow)
                    LoadFromXLS(files.front());
            }
            taken = taken || allow;
        }
    }
    if ((offered & dfURL) && flags.URLs && !(offered & dfFile)) {
        const QString url = Data->urls().isEmpty() ? Data->text() : Data->urls().front().toString();
        bool allow = true;
        if (OnOleDropURL)
            OnOleDropURL(this, ARow, ACol, url, allow);
        if (allow) {
            StoreCellValue(RealColIndex(ACol), ARow, url);
            taken = true;
        }
    }
    if (taken) {
        SetGridModified(true);
        Repaint();
    }
    return taken;
}

bool TLoomStringGrid::DropTextAt(const QString &Text, int ACol, int ARow, bool Append)
{
    int cols = 0, lines = 0;
    gridclip::MeasureTabText(Text, cols, lines);
    const int breaks = lines - 1;
    bool allow = true;
    if (OnOleDrop)
        OnOleDrop(this, ARow, ACol, Text, allow);
    if (!allow)
        return false;
    // Rows dropped above the block this grid is dragging push it down: the
    // drag's end must still find (and take away) the rows it dragged.
    if (FOleDragging && DragDropSettings()->OleRemoveRows() && FDropSelection.Top >= ARow) {
        FDropSelection.Top += breaks + 1;
        FDropSelection.Bottom += breaks + 1;
    }
    if (ARow == 0 && FFixedRowAlways && RowCount() == 1)
        ARow = 1;
    if (DragDropSettings()->OleInsertRows()) {
        if (Append) {
            ARow = RowCount();
            SetRowCount(RowCount() + breaks + 1);
        } else {
            InsertRows(ARow, breaks + 1);
            if (TopRow() > FixedRows())
                SetTopRow(TopRow() + 1);
        }
    }
    ACol = std::max(ACol, FixedCols());
    int rows = 0, pasted = 0;
    if (PasteTextAtCell(ACol, ARow, rows, pasted, Text) <= 0)
        return false;
    SetSelection({ACol, ARow, std::min(ColCount() - 1, ACol + cols - 1), std::min(RowCount() - 1, ARow + breaks)});
    if (OnOleDropped)
        OnOleDropped(this, Selection());
    return true;
}

// ---- drags from the grid

QPixmap TLoomStringGrid::DragPicture(const TGridRect &Rect)
{
    QWidget *w = Handle();
    if (!w || !DragDropSettings()->ShowCells())
        return QPixmap();
    // The visible part of the dragged cells, as they are painted.
    const int left = std::max(Rect.Left, LeftCol()), top = std::max(Rect.Top, TopRow());
    const int right = std::min(Rect.Right, LeftCol() + VisibleColCount());
    const int bottom = std::min(Rect.Bottom, TopRow() + VisibleRowCount());
    if (right < left || bottom < top || right >= ColCount() || bottom >= RowCount())
        return QPixmap();
    const TRect a = CellRect(left, top), b = CellRect(right, bottom);
    const QRect r = MirrorRect(TRect(a.Left, a.Top, b.Right, b.Bottom)).ToQRect();
    QAbstractScrollArea *area = ScrollArea();
    return area ? area->viewport()->grab(r) : QPixmap();
}

int TLoomStringGrid::StartCellDrag()
{
    QWidget *w = Handle();
    if (!w)
        return 0;
    TGridRect sel = Selection();
    sel = {std::min(sel.Left, sel.Right), std::min(sel.Top, sel.Bottom), std::max(sel.Left, sel.Right),
           std::max(sel.Top, sel.Bottom)};
    FDropSelection = sel;
    QByteArray stream;
    if (AllowFmtClipboard()) {
        TMemoryStream ms;
        SaveRectToBinStream(sel, ms);
        stream = ms.Data();
    }
    const QString text = SelectionToText(sel, MouseActions()->DisjunctRowSelect());
    const QString tl = GridCells(RealColIndex(sel.Left), sel.Top);
    FOleDragging = true;
    const TDropEffect done =
        DoTextDragDrop(w, text, tl.contains(QStringLiteral("{\\")) ? tl : QString(), stream, DragPicture(sel));
    FOleDragging = false;
    if (Destroying() || done == TDropEffect::None)
        return 0; // cancelled: nothing changes, nothing is told
    const int effect = done == TDropEffect::Move ? 2 : 1;
    if (effect == 2 && !DragDropSettings()->OleCopyAlways()) {
        // Moved away: the dragged rows go, or the dragged cells are emptied.
        const TGridRect d = FDropSelection;
        BeginUpdate();
        if (DragDropSettings()->OleRemoveRows() && Options().Contains(goRowSelect)) {
            if (MouseActions()->DisjunctRowSelect())
                RemoveSelectedRows();
            else if (d.Top >= FixedRows() && d.Top < RowCount())
                RemoveRowsEx(d.Top, std::min(d.Bottom, RowCount() - 1) - d.Top + 1);
        } else if (MouseActions()->DisjunctRowSelect() || MouseActions()->DisjunctColSelect()) {
            ClearSelection();
        } else {
            for (int r = d.Top; r <= d.Bottom && r < RowCount(); ++r)
                for (int c = d.Left; c <= d.Right && c < ColCount(); ++c)
                    if (!IsFixed(c, r))
                        SetCells(RealColIndex(c), r, QString());
        }
        EndUpdate();
        SetGridModified(true);
        Invalidate();
    }
    if (OnOleDragStop)
        OnOleDragStop(this, effect);
    return effect;
}

int TLoomStringGrid::StartColumnDrag(int ACol)
{
    QWidget *w = Handle();
    if (!w || ACol < 0 || ACol >= ColCount())
        return 0;
    FOleDragging = true;
    const TDropEffect done = DoColumnDragDrop(w, ACol, DragPicture({ACol, 0, ACol, 0}));
    FOleDragging = false;
    const int effect = done == TDropEffect::Move ? 2 : done == TDropEffect::Copy ? 1 : 0;
    if (effect && OnOleDragStop && !Destroying())
        OnOleDragStop(this, effect);
    return effect;
}

bool TLoomStringGrid::OleMouseDragStart(int X, int Y, int ACol, int ARow)
{
    if (!FSelectionClick || ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount()
        || !DragDropSettings()->OleDropSource() || GetKeyState(VK_LBUTTON) >= 0 || GridState() == gsColSizing
        || InSelectionResizer(X, Y))
        return false;
    if (std::abs(X - Clickposx) <= 3 && std::abs(Y - Clickposy) <= 3)
        return false;
    FSelectionClick = false;
    bool allow = true;
    const int RCol = RealColIndex(ACol);
    if (DragDropSettings()->OleColumnsOnly() && ARow >= FixedRows())
        allow = false;
    else if (OnOleDrag)
        OnOleDrag(this, ARow, RCol, Cells(RCol, ARow), allow);
    if (!allow) {
        // The press goes on as a range selection from where it began.
        if (GridState() == gsNormal) {
            int pc = -1, pr = -1;
            MouseToCell(Clickposx, Clickposy, pc, pr);
            if (pc >= FixedCols() && pr >= FixedRows() && pc < ColCount() && pr < RowCount())
                MoveColRow(pc, pr, true, true);
            SetGridState(gsSelecting);
        }
        return false;
    }
    if (OnOleDragStart)
        OnOleDragStart(this, ARow, RCol);
    DoStartBlockFocus(ACol, ARow);
    // The drag loop swallows the release: the press ends here.
    FMouseDownMove = false;
    FMouseKeepDown = false;
    if (ARow < FixedRows() && DragDropSettings()->OleColumnDragDrop())
        StartColumnDrag(ACol);
    else
        StartCellDrag();
    if (!Destroying()) {
        SetGridState(gsNormal);
        DoEndBlockFocus(ACol, ARow);
    }
    return true;
}

bool TLoomStringGrid::OleArmedRelease(int X, int Y, int ACol, int ARow)
{
    if (!FSelectionClick)
        return false;
    FSelectionClick = false;
    if (ACol < FixedCols() || ARow < FixedRows() || ACol >= ColCount() || ARow >= RowCount())
        return false;
    if (MouseActions()->DisjunctRowSelect() && DragDropSettings()->OleDropSource()) {
        const int rr = MouseActions()->RowSelectPersistent() ? RealRowIndex(ARow) : ARow;
        if (GetKeyState(VK_CONTROL) < 0 || MouseActions()->DisjunctRowSelectNoCtrl()) {
            SetRowSelect(rr, !RowSelect(rr));
            if (OnMouseUp)
                OnMouseUp(this, mbLeft, TShiftState() << ssCtrl, X, Y);
        } else {
            ClearRowSelect();
        }
        Invalidate();
        return true;
    }
    // A click inside the selection that did not drag selects the cell (or row).
    if (ACol != Col() || ARow != Row() || !(Selection() == TGridRect{ACol, ARow, ACol, ARow}))
        MoveColRow(ACol, ARow, true, true);
    if (!Options().Contains(goRowSelect))
        SetSelection({ACol, ARow, ACol, ARow});
    RepaintCell(0, ARow);
    return false;
}
