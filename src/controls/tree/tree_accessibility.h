#pragma once

// Accessibility of the tree control: the process-wide registry of providers
// that make the accessible objects a tree hands out on WM_GETOBJECT, and the
// two objects this system provides itself - one for the tree (role: tree) and
// one for its focused node (role: tree item) - on Qt's accessibility
// interfaces, so screen readers and tests reach the tree through
// QAccessible::queryAccessibleInterface of its widget.

#include <QAccessibleInterface>

#include <vector>

class TNodeTreeView;

// Makes an accessible object for a tree (nil: none from this provider).
class ITreeAccessibleProvider
{
public:
    virtual ~ITreeAccessibleProvider() = default;
    virtual QAccessibleInterface *CreateIAccessible(TNodeTreeView *ATree) = 0;
};

class TTreeAccessibilityFactory
{
public:
    // Appends a provider unless it is registered already.
    void RegisterAccessibleProvider(ITreeAccessibleProvider *Provider);
    void UnRegisterAccessibleProvider(ITreeAccessibleProvider *Provider);
    // The tree's own object from the first provider while the tree has none;
    // after that its item object, from the most recently registered provider
    // that makes one. Nil for no tree or no provider.
    QAccessibleInterface *CreateIAccessible(TNodeTreeView *ATree);
    const std::vector<ITreeAccessibleProvider *> &Providers() const { return FAccessibleProviders; }

private:
    std::vector<ITreeAccessibleProvider *> FAccessibleProviders;
};

// The factory of the process, made on first use with this system's two
// providers registered (the tree's object first, then the item's).
TTreeAccessibilityFactory *GetAccessibilityFactory();
ITreeAccessibleProvider *DefaultTreeAccessibleProvider();
ITreeAccessibleProvider *DefaultTreeAccessibleItemProvider();

// The Windows accessibility event codes the tree raises, and their Qt events.
enum TTreeAccessibleEventCode : unsigned {
    EVENT_OBJECT_FOCUS = 0x8005,
    EVENT_OBJECT_SELECTION = 0x8006,
    EVENT_OBJECT_STATECHANGE = 0x800A,
    EVENT_OBJECT_LOCATIONCHANGE = 0x800B,
    EVENT_OBJECT_NAMECHANGE = 0x800C,
    EVENT_OBJECT_VALUECHANGE = 0x800E,
};
