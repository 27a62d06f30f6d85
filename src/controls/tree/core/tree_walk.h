#pragma once

// A depth-first walk over the nodes below one node that keeps its way back on
// a stack of its own, not on the call stack: a tree tens of thousands of
// levels deep (a chain of single children is easily built by a program) must
// not end the process the way a call per level would.

#include "controls/tree/base_tree.h"

#include <cstddef>
#include <vector>

// Visits the nodes below `top` (not `top` itself) in the order a recursive
// walk would: `enter(node, depth)` runs when the walk reaches a node (depth 1
// for the children of `top`) and answers whether to go down into the node's
// children; `leave(node)` runs once the node's children are done (or at once
// when it was not entered). Every link is read after the handlers of the
// nodes before it ran, so a handler that gives a node its children (as an
// initialisation does) is seen just as a recursive walk sees it. `stop()` is
// asked before each node; when it answers true the walk ends.
template <class Enter, class Leave, class Stop>
void WalkBelow(const TBaseNodeTree &tree, PTreeNode top, Enter &&enter, Leave &&leave, Stop &&stop)
{
    std::vector<PTreeNode> path; // the entered nodes above the current one
    PTreeNode node = tree.FirstChildOf(top);
    for (;;) {
        if (!node) {
            if (path.empty())
                return;
            node = path.back();
            path.pop_back();
            leave(node);
            node = tree.NextSiblingOf(node);
            continue;
        }
        if (stop())
            return;
        if (enter(node, path.size() + 1)) {
            path.push_back(node);
            node = tree.FirstChildOf(node);
        } else {
            leave(node);
            node = tree.NextSiblingOf(node);
        }
    }
}

template <class Enter>
void WalkBelow(const TBaseNodeTree &tree, PTreeNode top, Enter &&enter)
{
    WalkBelow(tree, top, enter, [](PTreeNode) {}, [] { return false; });
}
