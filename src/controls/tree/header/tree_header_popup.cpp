/*
 * Builds a menu that shows and hides header columns, and keeps the list of providers that create
 * accessible objects for a tree. The menu is filled anew each time it pops up, so it reflects the
 * current columns; a click turns the column's coVisible option over and then reports the change.
 * The provider list is one shared instance whose order matters: the first provider serves as base
 * and fallback, later ones are asked before it, newest first.
 */
#include "controls/tree/header/tree_header_popup.h"

#include "controls/tree/header/tree_header.h"

#include <algorithm>

TTreeHeaderPopupMenu::TTreeHeaderPopupMenu(TComponent *owner, TTreeHeader *header)
    : TPopupMenu(owner), FHeader(header)
{
}

// The item is shown normally unless a handler changes cmd; Rebuild skips the column for apHidden
// and grays it for apDisabled.
TAddPopupItemType TTreeHeaderPopupMenu::DoAddHeaderPopupItem(TColumnIndex column)
{
    TAddPopupItemType cmd = apNormal;
    if (OnAddHeaderPopupItem)
        OnAddHeaderPopupItem(FHeader, column, cmd);
    return cmd;
}

void TTreeHeaderPopupMenu::DoColumnChange(TColumnIndex column, bool visible)
{
    if (OnColumnChange)
        OnColumnChange(FHeader, column, visible);
}

void TTreeHeaderPopupMenu::Rebuild()
{
    Items()->Clear();
    if (!FHeader)
        return;
    if (FOptions.Contains(poResizeToFitItem)) {
        auto *item = new TMenuItem(nullptr);
        item->SetCaption(QStringLiteral("&Resize All Columns To Fit"));
        // ItemClick recognizes this item by its name, as it stands for no column.
        item->SetName(QString::fromLatin1(ResizeToFitMenuItemName));
        item->OnClick = [this, item](TObject *) { ItemClick(item); };
        Items()->Add(item);
        auto *line = new TMenuItem(nullptr);
        line->SetCaption(QStringLiteral("-"));
        Items()->Add(line);
    }
    TNodeTreeColumns *columns = FHeader->Columns();
    int visibleCount = 0;
    TMenuItem *lastVisible = nullptr;
    for (int p = 0; p < columns->Count(); ++p) {
        // p is either the column index itself or a position on screen that is translated to an
        // index.
        const TColumnIndex index =
            FOptions.Contains(poOriginalOrder) ? p : columns->ColumnFromPosition(TColumnPosition(p));
        if (!columns->IsValidColumn(index))
            continue;
        TNodeTreeColumn *c = columns->Items(index);
        const bool visible = c->Options().Contains(coVisible);
        // Counted before the handler is asked, so a visible column left out of the menu still
        // counts as one that stays visible.
        if (visible)
            ++visibleCount;
        const TAddPopupItemType cmd = DoAddHeaderPopupItem(index);
        if (cmd == apHidden)
            continue;
        auto *item = new TMenuItem(nullptr);
        // The tag carries the column index to ItemClick, which checks it again before use.
        item->SetTag(index);
        item->SetCaption(c->Text());
        item->SetHint(c->Hint());
        item->SetImageIndex(c->ImageIndex());
        item->SetChecked(visible);
        item->OnClick = [this, item](TObject *) { ItemClick(item); };
        if (cmd == apDisabled)
            item->SetEnabled(false);
        if (visible)
            lastVisible = item;
        Items()->Add(item);
    }
    // The last visible column cannot be hidden.
    if (visibleCount == 1 && !FOptions.Contains(poAllowHideAll) && lastVisible)
        lastVisible->SetEnabled(false);
}

void TTreeHeaderPopupMenu::Popup(int x, int y)
{
    Rebuild();
    TPopupMenu::Popup(x, y);
}

void TTreeHeaderPopupMenu::ItemClick(TMenuItem *item)
{
    if (!FHeader)
        return;
    if (item->Name() == QLatin1String(ResizeToFitMenuItemName)) {
        FHeader->AutoFitColumns(true, smaUseColumnOption, NoColumn, NoColumn);
        return;
    }
    TNodeTreeColumns *columns = FHeader->Columns();
    const TColumnIndex index = TColumnIndex(item->Tag());
    if (!columns->IsValidColumn(index))
        return;
    TNodeTreeColumn *c = columns->Items(index);
    TTreeColumnOptions o = c->Options();
    // The new state is the opposite of the item's check mark, which Rebuild took from the column.
    const bool visible = !item->Checked();
    if (visible)
        o.Include(coVisible);
    else
        o.Exclude(coVisible);
    // The option is set before the event, so a handler already finds the column in its new state.
    c->SetOptions(o);
    item->SetChecked(visible);
    DoColumnChange(index, visible);
}

// ============================================================ accessibility

TTreeAccessibilityFactory &TTreeAccessibilityFactory::GetAccessibilityFactory()
{
    // Created on the first call and shared by all callers from then on.
    static TTreeAccessibilityFactory factory;
    return factory;
}

void TTreeAccessibilityFactory::RegisterAccessibleProvider(std::shared_ptr<ITreeAccessibleProvider> provider)
{
    // A null or already registered provider is ignored. New ones go to the end, which makes the
    // registration order the order of precedence.
    if (provider && std::find(FAccessibleProviders.begin(), FAccessibleProviders.end(), provider) ==
                        FAccessibleProviders.end())
        FAccessibleProviders.push_back(std::move(provider));
}

void TTreeAccessibilityFactory::UnRegisterAccessibleProvider(const std::shared_ptr<ITreeAccessibleProvider> &provider)
{
    const auto it = std::find(FAccessibleProviders.begin(), FAccessibleProviders.end(), provider);
    if (it != FAccessibleProviders.end())
        FAccessibleProviders.erase(it);
}

void *TTreeAccessibilityFactory::CreateIAccessible(void *tree, bool hasAccessible, void *accessibleItem)
{
    if (!tree)
        return nullptr;
    // Without an accessible object for the tree, the first provider makes one; the later ones are
    // not asked.
    if (!hasAccessible && !FAccessibleProviders.empty())
        return FAccessibleProviders.front()->CreateIAccessible(tree);
    if (accessibleItem)
        return accessibleItem;
    if (FAccessibleProviders.empty())
        return nullptr;
    // With three providers, numbers 2 and 1 are tried, and number 0 after the loop. Stopping at 1
    // also keeps the unsigned index from wrapping below zero.
    for (size_t i = FAccessibleProviders.size() - 1; i >= 1; --i) {
        if (void *result = FAccessibleProviders[i]->CreateIAccessible(tree))
            return result;
    }
    return FAccessibleProviders.front()->CreateIAccessible(tree);
}
