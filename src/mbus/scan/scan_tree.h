#pragma once

// The check-box tree of the scan window (meters, their variables, the details
// of each variable) over the tree control. Nodes are handed out as opaque
// handles, so the window's own sources need none of the tree control's
// headers; each node keeps its caption (the TMyRec of the window).

#include <QString>
#include <functional>

class TComponent;
class TControl;
class TImageList;
class TNodeTreeView;
class TWinControl;

class TScan_Tree
{
public:
    using TNode = void *;

    // The tree view, named and put on `parent`; `images` gives the level pictures.
    TScan_Tree(TComponent *owner, TWinControl *parent, const QString &name, TImageList *images);
    TScan_Tree(const TScan_Tree &) = delete;
    TScan_Tree &operator=(const TScan_Tree &) = delete;

    TControl *Control() const;
    TNodeTreeView *View() const { return FView; }

    void Begin_Update();
    void End_Update();
    void Clear();
    // A new last child of `parent` (nullptr: a meter) with its caption and,
    // when `checkBox`, a check box in the given state. No check event fires.
    TNode Add(TNode parent, const QString &caption, bool checkBox, bool checked);

    // A node counts as ticked only when it is checked-normal; nullptr or a
    // node that is not (or no longer) of this tree counts as ticked.
    bool Is_Ticked(TNode node) const;
    void Set_Checked(TNode node, bool checked);   // as a click would: the check event fires

    unsigned Root_Count() const;
    unsigned Child_Count(TNode node) const;
    TNode First_Root() const;
    TNode Child(TNode parent, unsigned index) const;   // nullptr parent: the roots
    unsigned Level(TNode node) const;
    unsigned Index(TNode node) const;
    QString Caption(TNode node) const;

    // After a check box changed to checked or unchecked (user or Set_Checked).
    std::function<void(TNode node, bool checked)> On_Checked;

private:
    TNodeTreeView *FView;
    bool FFilling = false;
};
