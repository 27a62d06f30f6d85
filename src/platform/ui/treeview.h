#pragma once

// Tree view: a tree of text items, one selected at a time.
//
// Items are TTreeNode objects owned by the view (TTreeNodes); a node owns its
// children, and deleting a node deletes them with it. Changing the selection,
// by the user or in code, fires OnChange with the new node (null when none);
// a click of the user on an item fires OnClick (also on the item already
// selected). The arrow keys walk the items, as in every tree: Up and Down
// (Home, End) move the selection, Left and Right collapse and expand (or go
// to the parent and the first child); a dialog never takes them for moving
// the focus. The context menu is the control's PopupMenu.

#include "platform/ui/wincontrol.h"

#include <functional>
#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class TTreeView;

class TTreeNode
{
public:
    ~TTreeNode();
    TTreeNode(const TTreeNode &) = delete;
    TTreeNode &operator=(const TTreeNode &) = delete;

    QString Text() const;
    void SetText(const QString &text);
    TTreeNode *Parent() const { return FParent; }
    int Count() const { return int(FChildren.size()); }
    TTreeNode *Item(int index) const;      // raises EListError when out of range
    int Index() const;                     // place among its siblings
    int Level() const;                     // 0 for a top-level node
    bool Expanded() const;
    void Expand(bool recurse = false);
    void Collapse();
    // Removes the node and its children from the tree and destroys them.
    void Delete();
    void DeleteChildren();
    TTreeView *TreeView() const { return FView; }

private:
    friend class TTreeNodes;
    friend class TTreeView;
    TTreeNode(TTreeView *view, TTreeNode *parent, QTreeWidgetItem *item) : FView(view), FParent(parent), FItem(item) {}
    TTreeView *FView;
    TTreeNode *FParent;
    QTreeWidgetItem *FItem;
    std::vector<std::unique_ptr<TTreeNode>> FChildren;
};

class TTreeNodes
{
public:
    int Count() const;                                      // every node of the tree
    TTreeNode *GetFirstNode() const;                        // first top-level node, null when empty
    int TopCount() const { return int(FTop.size()); }
    TTreeNode *TopItem(int index) const;
    TTreeNode *Add(TTreeNode *sibling, const QString &text); // a new last node at sibling's level (top when null)
    TTreeNode *AddChild(TTreeNode *parent, const QString &text); // a new last child (top level when null)
    void Clear();

private:
    friend class TTreeView;
    friend class TTreeNode;
    explicit TTreeNodes(TTreeView *view) : FView(view) {}
    TTreeView *FView;
    std::vector<std::unique_ptr<TTreeNode>> FTop;
};

class TTreeView : public TWinControl
{
public:
    using TTVChangedEvent = std::function<void(TObject *Sender, TTreeNode *Node)>;

    explicit TTreeView(TComponent *owner);
    ~TTreeView() override;

    TTreeNodes *Items() const { return FNodes.get(); }
    TTreeNode *Selected() const;
    void SetSelected(TTreeNode *node);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool value);
    // The node at a point of the client area (null when none).
    TTreeNode *GetNodeAt(int x, int y) const;
    // Where the node shows in the client area (empty when it is not visible).
    TRect NodeRect(const TTreeNode *node) const;

    QTreeWidget *Widget() const { return FTree; }

    TTVChangedEvent OnChange;

protected:
    virtual void Change(TTreeNode *node);
    int ColorRole() const override;
    void Dispatch(TMessage &message) override;

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    TTreeNode *Node_Of(QTreeWidgetItem *item) const;
    QTreeWidget *FTree;
    std::unique_ptr<TTreeNodes> FNodes;
    bool FReadOnly = false;
    bool FRowSelect = false;
    bool FSyncing = false;
};
