#pragma once

// TNodeTreeView: the tree control on a window. It shows one tree model
// (TBaseNodeTree or a string tree) and is the model's window: the model's
// invalidation, scroll-bar and timer requests arrive here. Painting, geometry,
// mouse and keyboard handling build on this class.

#include "controls/tree/base_tree.h"

#include "platform/ui/wincontrol.h"

#include <memory>

class TNodeTreeView : public TCustomControl, public TNodeTreeWindow
{
public:
    // Takes ownership of `tree`.
    TNodeTreeView(TComponent *owner, std::unique_ptr<TBaseNodeTree> tree);
    ~TNodeTreeView() override;

    TBaseNodeTree &Tree() { return *FTree; }

    // TNodeTreeWindow
    void TreeInvalidate() override;
    void TreeInvalidateNode(PTreeNode node) override;
    void TreeInvalidateToBottom(PTreeNode node) override;
    void TreeUpdateScrollBars(bool doRepaint) override;
    void TreeScrollIntoView(PTreeNode node, bool center, bool horizontally) override;
    void TreeStartTimer(int id, uint32_t ms) override;
    void TreeKillTimer(int id) override;

protected:
    void Dispatch(TMessage &message) override;

private:
    std::unique_ptr<TBaseNodeTree> FTree;
};
