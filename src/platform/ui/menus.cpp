/*
 * Keeps menu entries as a tree with links in both directions and turns that tree into a fresh
 * QMenu each time a popup is shown. Parent and child lists stay in step because an item's
 * destructor unlinks it from its parent, which Delete and Clear rely on. A choice in the Qt menu
 * travels back through the action's signal to the item's Click.
 */
#include "platform/ui/menus.h"

#include "platform/ui/application.h"
#include "platform/ui/keys.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

// ---- TMenuItem -------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent *owner) : TComponent(owner) {}

// The sub-items go first, while this item's list still exists for them to unlink from.
TMenuItem::~TMenuItem()
{
    Clear();
    if (FParent)
        FParent->Remove(this);
}

// Throws EListError for an index outside 0..Count()-1, so Delete fails before destroying anything.
TMenuItem *TMenuItem::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError::OutOfBounds(index);
    return FItems[size_t(index)];
}

int TMenuItem::IndexOf(const TMenuItem *item) const
{
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TMenuItem::Add(TMenuItem *item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem *item)
{
    if (!item)
        return;
    if (item->FParent)
        item->FParent->Remove(item);
    // Clamped only after the item has left its old parent, which may be this one: moving the first
    // of three items to index 3 leaves two, so it lands at 2, the end.
    index = std::clamp(index, 0, Count());
    FItems.insert(FItems.begin() + index, item);
    item->FParent = this;
}

void TMenuItem::Remove(TMenuItem *item)
{
    FItems.erase(std::remove(FItems.begin(), FItems.end(), item), FItems.end());
    if (item && item->FParent == this)
        item->FParent = nullptr;
}

void TMenuItem::Delete(int index)
{
    TMenuItem *item = Items(index);
    delete item; // unlinks itself
}

void TMenuItem::Clear()
{
    // The loop ends because each destroyed item removes itself from FItems.
    while (!FItems.empty())
        delete FItems.back();
}

void TMenuItem::Click()
{
    if (FEnabled && OnClick)
        OnClick(this);
}

// ---- TPopupMenu -----------------------------------------------------------------------

TPopupMenu::TPopupMenu(TComponent *owner) : TComponent(owner), FItems(std::make_unique<TMenuItem>(nullptr)) {}

// Deleting the menu drops the connections that captured this object; a null pointer is harmless.
TPopupMenu::~TPopupMenu() { delete FMenu.data(); }

void TPopupMenu::Notification(TComponent *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FPopupComponent)
        FPopupComponent = nullptr;
}

void TPopupMenu::Fill(QMenu *menu, TMenuItem *item)
{
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem *child = item->Items(i);
        if (!child->Visible())
            continue;
        // Tested before the sub-items, so a "-" item with children still shows as a plain line.
        if (child->IsLine()) {
            menu->addSeparator();
            continue;
        }
        if (child->Count() > 0) {
            QMenu *sub = menu->addMenu(child->Caption());
            sub->setEnabled(child->Enabled());
            Fill(sub, child);
            continue;
        }
        QAction *action = menu->addAction(child->Caption());
        action->setEnabled(child->Enabled());
        // Checkable only when checked, so unchecked items show no box. A click does not write the
        // state back to the item.
        action->setCheckable(child->Checked());
        action->setChecked(child->Checked());
        action->setToolTip(GetShortHint(child->Hint()));
        // The item may be destroyed while the menu is open: look it up by pointer
        // only if it is still in the tree.
        QObject::connect(action, &QAction::triggered, menu, [this, child] {
            // Compares addresses without touching the child, which may already be gone.
            std::function<bool(TMenuItem *)> contains = [&](TMenuItem *node) {
                if (node == child)
                    return true;
                for (int k = 0; k < node->Count(); ++k)
                    if (contains(node->Items(k)))
                        return true;
                return false;
            };
            if (contains(FItems.get()))
                GuardedCall(child, [child] { child->Click(); });
        });
    }
}

void TPopupMenu::Popup(int x, int y)
{
    if (OnPopup)
        OnPopup(this);
    delete FMenu.data();
    FMenu = new QMenu();
    // Keeps the closed menu alive for Menu() until the next Popup or destruction. popup() returns
    // at once, without waiting for a choice.
    FMenu->setAttribute(Qt::WA_DeleteOnClose, false);
    Fill(FMenu, FItems.get());
    FMenu->popup(QPoint(x, y));
}
