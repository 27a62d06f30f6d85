// Incremental search: typed characters move the focus to the next node whose
// text starts with what was typed within the search time-out.

#include "controls/tree/string_tree.h"
#include "controls/tree/tree_view.h"

#include <QApplication>

// Turns typed characters into a walk over the nodes. IncrementalSearchKey handles the key and the
// time-out timer, then RunIncrementalSearch goes from the start node and puts each searchable node
// to DoIncrementalSearch, where 0 means a hit. FSearchBuffer and FLastSearchNode carry the search
// from one key to the next, and a hit becomes the focused and selected node. A walk without a hit
// can end in MessageBeep, which does nothing unless a QApplication exists.
std::function<void(unsigned)> TNodeTreeView::MessageBeep = [](unsigned) {
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
};

int TBaseNodeTree::DoIncrementalSearch(PTreeNode node, const QString &text)
{
    // Starts as a hit, so a handler that leaves the result alone accepts the node.
    int result = 0;
    Fire(OnIncrementalSearch, this, node, text, result);
    return result;
}

int TCustomNodeStringTree::DoIncrementalSearch(PTreeNode node, const QString &text)
{
    // A handler replaces the text comparison altogether; without one, the text must begin with the
    // typed characters, upper and lower case told apart.
    if (OnIncrementalSearch)
        return TBaseNodeTree::DoIncrementalSearch(node, text);
    return GetText(node, FFocusedColumn).startsWith(text) ? 0 : 1;
}

void TNodeTreeView::IncrementalSearchKey(WORD charCode)
{
    TBaseNodeTree &t = *FTree;
    // The timer stops first and starts afresh at the end, so the time-out counts from the latest
    // key.
    KillTimer(7);
    const TTreeIncrementalSearch mode = t.FIncrementalSearch;
    if (mode == TTreeIncrementalSearch::isNone)
        return;
    if (charCode != 0) {
        t.ChangeStates({tsIncrementalSearching}, {});
        const bool back = charCode == 8;
        // Backspace on an empty buffer has nothing to shorten and skips the walk, but the timer
        // still restarts.
        if (!(back && t.FSearchBuffer.isEmpty()))
            RunIncrementalSearch(QChar(charCode), back);
    }
    SetTimer(7, int(t.FSearchTimeout));
}

void TNodeTreeView::RunIncrementalSearch(QChar typed, bool back)
{
    TBaseNodeTree &t = *FTree;
    const TTreeIncrementalSearch mode = t.FIncrementalSearch;
    const auto live = [&](PTreeNode n) { return n && t.FStore.IsLive(n) && n != t.FRoot ? n : nullptr; };
    // Nodes of the walk that the mode does not search are never asked.
    const auto searchable = [&](PTreeNode n) {
        if (mode == TTreeIncrementalSearch::isInitializedOnly)
            return n->States.Contains(vsInitialized);
        if (mode == TTreeIncrementalSearch::isVisibleOnly)
            return t.FullyVisible(n) && !t.GetEffectivelyFiltered(n);
        return true;
    };

    PTreeNode start = nullptr;
    switch (t.FSearchStart) {
    case TTreeSearchStart::ssAlwaysStartOver: break;
    case TTreeSearchStart::ssLastHit: start = live(t.FLastSearchNode); break;
    case TTreeSearchStart::ssFocusedNode: start = live(t.FFocusedNode); break;
    }
    if (start && !searchable(start))
        start = nullptr;
    PTreeNode first = start;
    const bool forward = (t.FSearchDirection == TTreeSearchDirection::sdForward) != back;

    // A repeated single letter cycles through the nodes that start with it,
    // unless the doubled letter matches the start node itself.
    bool cycle = false;
    // With "a" in the buffer and "a" typed again, a start node "apple" fails "aa", so the search
    // moves on with "a"; at "aaron" it stays and the text grows to "aa".
    if (t.FSearchBuffer.size() == 1 && !back && typed == t.FSearchBuffer[0])
        cycle = !start || t.DoIncrementalSearch(start, t.FSearchBuffer + typed) != 0;

    const auto firstOrLast = [&]() -> PTreeNode {
        switch (mode) {
        case TTreeIncrementalSearch::isInitializedOnly: return forward ? t.GetFirstNoInit() : t.GetLastNoInit();
        case TTreeIncrementalSearch::isVisibleOnly: return forward ? t.GetFirstVisible() : t.GetLastVisible();
        default: return forward ? t.GetFirst() : t.GetLast();
        }
    };
    const auto step = [&](PTreeNode n) -> PTreeNode {
        PTreeNode next = nullptr;
        switch (mode) {
        case TTreeIncrementalSearch::isInitializedOnly:
            next = forward ? t.GetNextNoInit(n) : t.GetPreviousNoInit(n);
            break;
        case TTreeIncrementalSearch::isVisibleOnly:
            next = forward ? t.GetNextVisible(n) : t.GetPreviousVisible(n);
            break;
        default:
            next = forward ? t.GetNext(n) : t.GetPrevious(n);
            break;
        }
        return next ? next : firstOrLast();
    };

    PTreeNode run = start;
    // A longer text may still fit the start node, so that node is tried first; in the other cases
    // the walk begins one node further on.
    if (t.FSearchBuffer.isEmpty() || !run || cycle || back)
        run = run ? step(run) : firstOrLast();
    if (!first)
        first = run;

    QString text;
    if (cycle) {
        text = t.FSearchBuffer;
    } else if (back) {
        // The shortened buffer stays even without a hit, whereas a typed character joins it only
        // when a node is found.
        t.FSearchBuffer.chop(1);
        text = t.FSearchBuffer;
    } else {
        text = t.FSearchBuffer + typed;
    }

    PTreeNode found = nullptr;
    // Nodes a handler adds during the walk do not keep it going for ever.
    uint64_t budget = uint64_t(t.FRoot->TotalCount) * 2 + 2;
    // For a TotalCount of 10, the walk tries at most 22 nodes.
    while (run && budget-- > 0) {
        if (searchable(run) && t.DoIncrementalSearch(run, text) == 0) {
            found = run;
            break;
        }
        run = step(run);
        if (run == first)
            break;
    }
    if (found) {
        ClearSelection();
        t.FSearchBuffer = text;
        t.FLastSearchNode = found;
        FocusNode(found, true);
        if (t.FStore.IsLive(found))
            t.SetSelected(found, true);
        return;
    }
    // When the walk comes round to a first node that still matches, the search rests there without
    // a beep.
    if (first && (!searchable(first) || t.DoIncrementalSearch(first, text) != 0))
        MessageBeep(0);
}
