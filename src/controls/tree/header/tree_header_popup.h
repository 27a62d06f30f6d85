#pragma once

// The header's column menu: one ticked entry per column to show or hide it,
// optionally an entry that fits every column to its content. And the registry
// of accessibility providers that hand out a tree's accessible objects.

#include "controls/tree/tree_types.h"

#include "platform/ui/menus.h"

#include <functional>
#include <memory>
#include <vector>

class TTreeHeader;

enum class TTreeHeaderPopupOption { poOriginalOrder, poAllowHideAll, poResizeToFitItem };
using enum TTreeHeaderPopupOption;
using TTreeHeaderPopupOptions = TEnumSet<TTreeHeaderPopupOption, uint8_t>;

enum class TAddPopupItemType { apNormal, apDisabled, apHidden };
using enum TAddPopupItemType;

using TAddHeaderPopupItemEvent =
    std::function<void(TTreeHeader *Sender, TColumnIndex Column, TAddPopupItemType &Cmd)>;
using TColumnChangeEvent = std::function<void(TTreeHeader *Sender, TColumnIndex Column, bool Visible)>;

class TTreeHeaderPopupMenu : public TPopupMenu
{
public:
    TTreeHeaderPopupMenu(TComponent *owner, TTreeHeader *header);

    TTreeHeaderPopupOptions Options() const { return FOptions; }
    void SetOptions(TTreeHeaderPopupOptions value) { FOptions = value; }
    TTreeHeader *Header() const { return FHeader; }
    void SetHeader(TTreeHeader *header) { FHeader = header; }

    // Rebuilds the entries from the header's columns (nothing without a header).
    void Rebuild();
    void Popup(int x, int y) override;

    TAddHeaderPopupItemEvent OnAddHeaderPopupItem;
    TColumnChangeEvent OnColumnChange;

protected:
    virtual TAddPopupItemType DoAddHeaderPopupItem(TColumnIndex column);
    virtual void DoColumnChange(TColumnIndex column, bool visible);

private:
    void ItemClick(TMenuItem *item);
    TTreeHeaderPopupOptions FOptions;
    TTreeHeader *FHeader;
};

// The name of the entry that fits every column.
inline constexpr const char *ResizeToFitMenuItemName = "TREE_ResizeToFitMenuItem";

// A supplier of accessible objects for trees.
class ITreeAccessibleProvider
{
public:
    virtual ~ITreeAccessibleProvider() = default;
    // The accessible object for `tree` (nil when this provider has none).
    virtual void *CreateIAccessible(void *tree) = 0;
};

// The process-wide registry of providers. The tree asks it when the
// accessibility layer wants the tree's objects: the tree's own object comes
// from the first provider, its item object from the latest one that has one.
class TTreeAccessibilityFactory
{
public:
    static TTreeAccessibilityFactory &GetAccessibilityFactory();
    void RegisterAccessibleProvider(std::shared_ptr<ITreeAccessibleProvider> provider);
    void UnRegisterAccessibleProvider(const std::shared_ptr<ITreeAccessibleProvider> &provider);
    // `hasAccessible`: the tree has its own object already; `accessibleItem`:
    // its item object, returned as it is when there is one.
    void *CreateIAccessible(void *tree, bool hasAccessible, void *accessibleItem);
    int ProviderCount() const { return int(FAccessibleProviders.size()); }

private:
    std::vector<std::shared_ptr<ITreeAccessibleProvider>> FAccessibleProviders;
};
