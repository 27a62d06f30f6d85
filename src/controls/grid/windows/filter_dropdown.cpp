#include "controls/grid/windows/filter_dropdown.h"

#include "controls/grid/loom_string_grid.h"

#include "platform/ui/application.h"
#include "platform/ui/messages.h"

#include <QCursor>
#include <QListWidget>

void DropListCancelMode(TWinControl &List, TLoomStringGrid *Grid)
{
    const QPoint global = QCursor::pos();
    const TPoint p = List.ScreenToClient(TPoint(global.x(), global.y()));
    const TRect r = List.ClientRect();
    if (p.X < r.Left || p.X >= r.Right || p.Y < r.Top || p.Y >= r.Bottom) {
        if (Grid)
            Grid->SetFilterCol(-1);
        List.Hide();
    }
}

TDropList::TDropList(TComponent *AOwner) : TListBox(AOwner)
{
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
