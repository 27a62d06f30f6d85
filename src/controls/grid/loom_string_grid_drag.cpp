// Drag and drop of the grid through Qt's drag objects (XDND on X11): the
// grid's window as drop target and the selection or a column as drag source.

#include "controls/grid/grid_bin_codec.h"
#include "controls/grid/grid_clipboard.h"
#include "controls/grid/grid_drag.h"
#include "controls/grid/loom_string_grid.h"

#include "platform/rtl/streams.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QLabel>
#include <QWidget>

#include "controls/html/html_text.h"

using namespace griddrag;

namespace {

// Turns the drag events of the grid's window into calls on the grid.
class TGridDropFilter : public QObject
{
public:
    // The grid is only pointed to, not owned; the filter itself belongs to the grid's window once
    // UpdateDropTarget has set its parent.
    explicit TGridDropFilter(TLoomStringGrid *grid) : FGrid(grid) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Enter and move events derive from QDropEvent, so one cast serves both. Returning true
        // ends the handling here, and the window's own drag handlers do not see these events.
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *e = static_cast<QDropEvent *>(event);
            int c = -1, r = -1;
            Cell(e->position().toPoint(), c, r);
            if (FGrid->DragOverAllowed(e->mimeData(), c, r)) {
                e->setDropAction(Action(e));
                e->accept();
            } else {
                e->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto *e = static_cast<QDropEvent *>(event);
            int c = -1, r = -1;
            Cell(e->position().toPoint(), c, r);
            const Qt::DropAction action = Action(e);
            if (FGrid->DropMimeDataAt(e->mimeData(), c, r)) {
                // The action is set before accept() because it is what the source's exec()
                // returns, and StartCellDrag clears or removes its cells when that is a move.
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

private:
    void Cell(QPoint p, int &c, int &r) const { FGrid->MouseToCell(p.x(), p.y(), c, r); }

    static Qt::DropAction Action(const QDropEvent *e)
    {
        // Whether the source permits moving is passed along with the Ctrl state; an effect other
        // than Move is carried out as a copy.
        const bool ctrl = e->modifiers().testFlag(Qt::ControlModifier);
        return EffectFor(ctrl, e->possibleActions().testFlag(Qt::MoveAction)) == TDropEffect::Move
                   ? Qt::MoveAction
                   : Qt::CopyAction;
    }

    TLoomStringGrid *FGrid;
};

// The flags are gathered afresh for each drag event, so changed settings count at once. Columns
// are accepted only while an OnOleDropCol handler is assigned.
TAcceptFlags FlagsOf(const TLoomStringGrid &g)
{
    TAcceptFlags f;
    f.Text = g.DragDropSettings()->OleAcceptText();
    f.Files = g.DragDropSettings()->OleAcceptFiles();
    f.URLs = g.DragDropSettings()->OleAcceptURLs();
    f.Cols = static_cast<bool>(g.OnOleDropCol);
    f.RTFSwitch = g.Navigation()->AllowRTFClipboard();
    return f;
}

} // namespace

void TLoomStringGrid::UpdateDropTarget()
{
    // Without a window nothing is registered, so this has to run again once there is one. Repeated
    // calls are harmless: the filter is installed only if none is held.
    QWidget *w = Handle();
    if (!w)
        return;
    const bool on = DragDropSettings()->OleDropTarget();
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

bool TLoomStringGrid::DragOverAllowed(const QMimeData *Data, int ACol, int ARow)
{
    if (!Data || !DragDropSettings()->OleDropTarget() || !Accepts(OfferedFormats(*Data), FlagsOf(*this)))
        return false;
    // The position only sets the default answer. OnOleDragOver can refuse a normal cell or allow a
    // fixed one, but it is not asked when the format itself is not accepted.
    bool allow = ACol >= 0 && ARow >= 0 && ACol < ColCount() && ARow < RowCount() && !IsFixed(ACol, ARow);
    if (OnOleDragOver)
        OnOleDragOver(this, ARow, ACol, allow);
    return allow;
}

bool TLoomStringGrid::DropMimeDataAt(const QMimeData *Data, int ACol, int ARow)
{
    // The cell is checked again because OnOleDragOver may have allowed a position outside the
    // grid.
    if (!Data || ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return false;
    const TDropFormats offered = OfferedFormats(*Data);
    const TAcceptFlags flags = FlagsOf(*this);
    if (!Accepts(offered, flags))
        return false;
    if (DragDropSettings()->OleEntireRows())
        ACol = FixedCols();
    bool taken = false;
    // A column drop ends here and the grid itself moves nothing: OnOleDropCol gets the source
    // column and does the work. A negative index means the payload could not be used.
    if (offered & dfCol) {
        const int col = DecodeColumn(Data->data(QString::fromLatin1(ColumnMimeType)));
        if (col >= 0 && OnOleDropCol)
            OnOleDropCol(this, ARow, ACol, col);
        return col >= 0;
    }
    // The richest format wins: grid cells, then RTF, then text. If a grid-cell payload fails to
    // decode, the text beside it is not tried.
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
        // Text that comes with a URL is left to the URL step below, or the same drop could be
        // stored twice.
        taken = DropTextAt(Data->text(), ACol, ARow);
    }
    if ((offered & dfFile) && flags.Files) {
        const QStringList files = DroppedFiles(*Data);
        // Only a single file is taken; a list of several is left alone.
        if (files.size() == 1) {
            bool allow = true;
            if (OnOleDropFile)
                OnOleDropFile(this, ARow, ACol, files.front(), allow);
            if (allow && files.front().toUpper().contains(QStringLiteral(".CSV"))) {
                // OnOleDrop is asked a second time, with -1 for row and column, because the file
                // loads into the grid as a whole and not at the drop cell.
                if (OnOleDrop)
                    OnOleDrop(this, -1, -1, files.front(), allow);
                if (allow)
                    LoadFromCSV(files.front());
            }
            taken = taken || allow;
        }
    }
    // Dropped files also travel as URLs, so an offer that includes files is kept out of this step.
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

bool TLoomStringGrid::DropTextAt(const QString &Text, int ACol, int ARow)
{
    int cols = 0, lines = 0;
    gridclip::MeasureTabText(Text, cols, lines);
    // Three lines have 2 breaks: 3 rows are inserted, and a drop at row 4 selects rows 4 to 6, cut
    // off at the last row of the grid.
    const int breaks = lines - 1;
    bool allow = true;
    if (OnOleDrop)
        OnOleDrop(this, ARow, ACol, Text, allow);
    // The handler's refusal must come before InsertRows, or a refused drop would leave empty rows
    // behind.
    if (!allow)
        return false;
    if (DragDropSettings()->OleInsertRows())
        InsertRows(ARow, breaks + 1);
    ACol = std::max(ACol, FixedCols());
    int rows = 0, pasted = 0;
    if (PasteTextAtCell(ACol, ARow, rows, pasted, Text) <= 0)
        return false;
    SetSelection({ACol, ARow, std::min(ColCount() - 1, ACol + cols - 1), std::min(RowCount() - 1, ARow + breaks)});
    if (OnOleDropped)
        OnOleDropped(this, Selection());
    return true;
}

int TLoomStringGrid::StartCellDrag()
{
    QWidget *w = Handle();
    if (!w)
        return 0;
    // A selection may have been made upwards or to the left; the loops and the row count below
    // need the smaller edge first.
    TGridRect sel = Selection();
    sel = {std::min(sel.Left, sel.Right), std::min(sel.Top, sel.Bottom), std::max(sel.Left, sel.Right),
           std::max(sel.Top, sel.Bottom)};
    QByteArray stream;
    if (AllowFmtClipboard()) {
        TMemoryStream ms;
        SaveRectToBinStream(sel, ms);
        stream = ms.Data();
    }
    const QString text = SelectionToText(sel, false);
    const QString tl = GridCells(RealColIndex(sel.Left), sel.Top);
    // Qt deletes the QDrag after the operation, so it is created with new and not deleted here.
    auto *drag = new QDrag(w);
    drag->setMimeData(MakeDragData(text, tl.contains(QStringLiteral("{\\")) ? tl : QString(), stream, -1,
                                   Navigation()->AllowRTFClipboard()));
    // exec() returns only when the drag is over. Handlers may have changed the grid by then, which
    // is why the loops below test against the current row and column counts.
    const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    if (done == Qt::MoveAction) {
        // Moved away: the dragged rows go, or the dragged cells are emptied.
        if (DragDropSettings()->OleRemoveRows()) {
            // Both edges belong to the selection: rows 3 to 5 are 5 - 3 + 1 = 3 rows. The result
            // is 2 for a move, 1 for a copy and 0 for neither.
            RemoveRowsEx(sel.Top, sel.Bottom - sel.Top + 1);
            SetGridModified(true);
            return 2;
        }
        BeginUpdate();
        for (int r = sel.Top; r <= sel.Bottom && r < RowCount(); ++r)
            for (int c = sel.Left; c <= sel.Right && c < ColCount(); ++c)
                if (!IsFixed(c, r))
                    SetCells(RealColIndex(c), r, QString());
        EndUpdate();
        SetGridModified(true);
        return 2;
    }
    return done == Qt::CopyAction ? 1 : 0;
}

int TLoomStringGrid::StartColumnDrag(int ACol)
{
    QWidget *w = Handle();
    if (!w || ACol < 0 || ACol >= ColCount())
        return 0;
    auto *drag = new QDrag(w);
    // Only the column's index is carried. A move removes nothing here; the result just tells the
    // caller what the target chose.
    drag->setMimeData(MakeDragData(QString(), QString(), QByteArray(), ACol, false));
    const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    return done == Qt::MoveAction ? 2 : done == Qt::CopyAction ? 1 : 0;
}

// ---- balloon hints

void TLoomStringGrid::BalloonInit()
{
    if (FBalloonWindow)
        return; // one tip window at most
    auto *tip = new QLabel(Handle(), Qt::ToolTip | Qt::WindowStaysOnTopHint);
    tip->setObjectName(QStringLiteral("ToolTipText"));
    tip->setWordWrap(true);
    tip->setMaximumWidth(300);
    tip->setAttribute(Qt::WA_ShowWithoutActivating);
    // Transparency runs opposite to opacity: 0 is solid, and 55 gives 200 / 255, about 0.78.
    const int alpha = 255 - std::clamp(BalloonSettings()->Transparency(), 0, 255);
    tip->setWindowOpacity(alpha / 255.0);
    FBalloonWindow = tip;
}

void TLoomStringGrid::BalloonDone()
{
    delete FBalloonWindow.data();
    FBalloonWindow.clear();
}

void TLoomStringGrid::ShowCellBalloon(int ACol, int ARow, const TPoint &ScreenPos)
{
    // The cast holds because BalloonInit creates a QLabel. It has to run first; without a tip
    // window this returns without showing anything.
    auto *tip = static_cast<QLabel *>(FBalloonWindow.data());
    if (!tip || ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return;
    QString title = QStringLiteral("ToolTipText");
    QString text = BalloonText(HTMLStripTags(Cells(ACol, ARow)));
    int icon = 3;
    if (OnCellBalloon)
        OnCellBalloon(this, ACol, ARow, title, text, icon);
    title = BalloonTitle(title);
    QString style;
    // clNone adds no rule, so the label keeps its default colour.
    if (BalloonSettings()->BackgroundColor() != clNone)
        style += QStringLiteral("background:%1;").arg(TColorToQColor(BalloonSettings()->BackgroundColor()).name());
    if (BalloonSettings()->TextColor() != clNone)
        style += QStringLiteral("color:%1;").arg(TColorToQColor(BalloonSettings()->TextColor()).name());
    tip->setStyleSheet(style.isEmpty() ? QString() : QStringLiteral("QLabel{%1}").arg(style));
    // Title and text are escaped after the handler has had its say, so markup in them shows as
    // characters and only the bold title and the break are formatting.
    tip->setText(QStringLiteral("<b>%1</b><br>%2").arg(title.toHtmlEscaped(), text.toHtmlEscaped()));
    tip->adjustSize();
    tip->move(ScreenPos.X, ScreenPos.Y);
    tip->show();
}
