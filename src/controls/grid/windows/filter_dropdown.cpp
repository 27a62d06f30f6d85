#include "controls/grid/windows/filter_dropdown.h"

#include "controls/grid/loom_string_grid.h"

#include "platform/ui/application.h"
#include "platform/ui/messages.h"

#include <QApplication>
#include <QCursor>
#include <QListWidget>
#include <QMouseEvent>

#include <functional>

namespace {

// The cancel-mode notice with the mouse at `global`: outside the list's
// client area the list closes and no column's list is open any more.
void CancelModeAt(TWinControl &List, TLoomStringGrid *Grid, QPoint global, bool outside = false)
{
    const TPoint p = List.ScreenToClient(TPoint(global.x(), global.y()));
    const TRect r = List.ClientRect();
    if (outside || p.X < r.Left || p.X >= r.Right || p.Y < r.Top || p.Y >= r.Bottom) {
        if (Grid)
            Grid->SetFilterCol(-1);
        List.Hide();
    }
}

// An open list hears the cancel-mode notice whenever the mouse goes
// elsewhere: a press anywhere in the program outside the list (on the grid,
// on another control, on the form), or another program's window taking the
// mouse. Nothing else of the program would close it: it is a child of the
// grid, not a pop-up window.
class TOutsidePressWatch : public QObject
{
public:
    TOutsidePressWatch(QWidget *list, std::function<void()> cancel)
        : QObject(list), FList(list), FCancel(std::move(cancel))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        const QEvent::Type type = e->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
            type != QEvent::ApplicationDeactivate)
            return false;
        if (!FList->isVisible())
            return false;
        // A press anywhere on the list, its scroll bar included, is its own.
        if (type != QEvent::ApplicationDeactivate &&
            QRect(FList->mapToGlobal(QPoint(0, 0)), FList->size())
                .contains(static_cast<QMouseEvent *>(e)->globalPosition().toPoint()))
            return false;
        FCancel();
        return false;
    }

private:
    QWidget *FList;
    std::function<void()> FCancel;
};

} // namespace

void DropListCancelMode(TWinControl &List, TLoomStringGrid *Grid)
{
    CancelModeAt(List, Grid, QCursor::pos());
}

TDropList::TDropList(TComponent *AOwner) : TListBox(AOwner)
{
    new TOutsidePressWatch(Widget(),
                           [this] { GuardedCall(this, [this] { CancelModeAt(*this, Grid, QPoint(), true); }); });
    // A click on an item (the release inside the list's item area). The
    // choice runs once the list has finished with the release: hiding the
    // list inside its own release handler leaves the mouse grabbed by it.
    QObject::connect(
        Widget(), &QListWidget::itemClicked, Widget(),
        [this](QListWidgetItem *) { GuardedCall(this, [this] { Choose(); }); }, Qt::QueuedConnection);
}

void TDropList::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_CANCELMODE)
        DropListCancelMode(*this, Grid);
    TListBox::Dispatch(Message);
}

void TDropList::Choose()
{
    // One choice per release, however it reaches the list.
    if (!Visible())
        return;
    Hide();
    if (OnSelect)
        OnSelect(this, ItemIndex());
}

void TDropList::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TListBox::MouseUp(Button, Shift, X, Y);
    Choose();
}

void TDropList::KeyDown(WORD &Key, TShiftState Shift)
{
    TListBox::KeyDown(Key, Shift);
    if (Key == VK_RETURN)
        Choose();
}

TDropCheckList::TDropCheckList(TComponent *AOwner) : TListBox(AOwner)
{
    new TOutsidePressWatch(Widget(),
                           [this] { GuardedCall(this, [this] { CancelModeAt(*this, Grid, QPoint(), true); }); });
    QObject::connect(Widget(), &QListWidget::itemChanged, Widget(), [this](QListWidgetItem *) {
        if (!FFilling && OnSelect)
            GuardedCall(this, [this] { OnSelect(this, -1); });
    });
}

void TDropCheckList::SetItemsUnchecked(const QStringList &Items)
{
    FFilling = true;
    Clear();
    for (const QString &s : Items)
        this->Items()->Add(s);
    for (int i = 0; i < Widget()->count(); ++i) {
        QListWidgetItem *item = Widget()->item(i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    FFilling = false;
}

bool TDropCheckList::Checked(int Index) const
{
    const QListWidgetItem *item = Widget()->item(Index);
    return item && item->checkState() == Qt::Checked;
}

void TDropCheckList::SetChecked(int Index, bool Value)
{
    // Ticks set by code are no choice of the user.
    FFilling = true;
    if (QListWidgetItem *item = Widget()->item(Index))
        item->setCheckState(Value ? Qt::Checked : Qt::Unchecked);
    FFilling = false;
}

void TDropCheckList::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_CANCELMODE)
        DropListCancelMode(*this, Grid);
    TListBox::Dispatch(Message);
}
