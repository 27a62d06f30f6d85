// TNodeTreeView: keyboard commands (navigation, range selection, scrolling,
// expanding, the check box on Space, select all, the context menu and help).

#include "controls/tree/tree_view.h"

#include "platform/ui/application.h"
#include "platform/ui/keys.h"
#include "platform/ui/menus.h"

#include <climits>

// Offers the key to OnKeyAction first, then cancels a half-done Space press, then passes the key
// to HandleNavigationKey or HandleCommandKey. Those set the caller's key to 0 once they have dealt
// with it, so a nonzero key on return was left for further handling.
void TNodeTreeView::HandleKeyDown(WORD &key, TShiftState shift)
{
    TBaseNodeTree &t = *FTree;
    bool doDefault = true;
    if (OnKeyAction) {
        TBaseNodeTree::TEventGuard guard(&t);
        OnKeyAction(this, key, shift, doDefault);
    }
    // A handler that clears doDefault stops everything below, including the cancelling of a
    // pending check.
    if (!doDefault)
        return;
    // Another key pressed while Space is down abandons the check: the box loses its pressed look
    // and FPendingCheckState is not applied. With the flag gone, the later release of Space does
    // nothing in HandleKeyUpCheck.
    if (t.FStates.Contains(tsKeyCheckPending) && key != VK_SPACE) {
        t.ChangeStates({}, {tsKeyCheckPending});
        if (PTreeNode node = t.FCheckNode; node && t.FStore.IsLive(node)) {
            node->CheckState = UnpressedStateOf(node->CheckState);
            InvalidateNode(node);
        }
        t.FCheckNode = nullptr;
    }
    // The range VK_PRIOR to VK_DOWN covers Page Up, Page Down, End, Home and the four arrows. They
    // count as navigation only while the root has children, because HandleNavigationKey works from
    // existing nodes.
    const bool navigation = key == VK_BACK || key == VK_TAB || (key >= VK_PRIOR && key <= VK_DOWN);
    if (navigation && t.FRoot->ChildCount > 0)
        HandleNavigationKey(key, shift);
    else
        HandleCommandKey(key, shift);
}

// Runs the commands that do not move the focus. A case that handles its key sets it to 0 and
// returns; a case that breaks out lets the key reach the incremental search test at the end.
void TNodeTreeView::HandleCommandKey(WORD &key, TShiftState shift)
{
    TBaseNodeTree &t = *FTree;
    const bool ctrl = shift.Contains(ssCtrl);
    // The main keyboard's * + - / act like the numeric pad's.
    switch (key) {
    case VK_OEM_PLUS: if (shift.Contains(ssShift)) key = VK_ADD; break;
    case VK_OEM_MINUS: if (!shift.Contains(ssShift)) key = VK_SUBTRACT; break;
    case VK_OEM_2: if (!shift.Contains(ssShift)) key = VK_DIVIDE; break;
    default: break;
    }
    // A focused node that is no longer live is treated as no focus, so the cases below need only a
    // null test.
    PTreeNode focused = t.FFocusedNode && t.FStore.IsLive(t.FFocusedNode) ? t.FFocusedNode : nullptr;
    const bool searching = t.FStates.Contains(tsIncrementalSearching);
    switch (key) {
    case VK_ESCAPE:
        // Escape ends one thing at a time: a running selection rectangle first, otherwise an open
        // edit. The key is consumed even if neither is active.
        if (IsMouseSelecting()) {
            t.ChangeStates({}, {tsDrawSelPending, tsDrawSelecting});
            TreeInvalidate();
        } else if (IsEditing()) {
            CancelEditNode();
        }
        key = 0;
        return;
    case VK_F2:
        if (shift.Empty() && focused && CanEdit(focused, t.FFocusedColumn)) {
            FEditColumn = t.FFocusedColumn;
            BeginEditing();
        }
        key = 0;
        return;
    case VK_SPACE:
        // Space toggles the check box only for a node that has one and with toCheckSupport on;
        // otherwise it falls through and can serve as a search character.
        if (t.FOptions->MiscOptions().Contains(toCheckSupport) && focused && focused->CheckType != TCheckType::ctNone) {
            // Cleared before the early return, so the auto-repeat of a held Space, or Space on a
            // disabled node, does not end up in the search.
            key = 0;
            if (t.FStates.Contains(tsKeyCheckPending) || t.FStates.Contains(tsMouseCheckPending) ||
                focused->States.Contains(vsDisabled))
                return;
            TCheckState newState = TBaseNodeTree::NextCheckState(focused->CheckType, focused->CheckState);
            // Key down only agrees the new state and shows the box pressed; HandleKeyUpCheck
            // applies it on release. The node is tested again after DoChecking, before anything is
            // written to it.
            if (t.DoChecking(focused, newState) && t.FStore.IsLive(focused)) {
                t.ChangeStates({tsKeyCheckPending}, {});
                t.FCheckNode = focused;
                t.FPendingCheckState = newState;
                focused->CheckState = PressedStateOf(focused->CheckState);
                RepaintNode(focused);
            }
            return;
        }
        break;
    case 'A':
        if (ctrl) {
            t.SelectAll(true);
            TreeInvalidate();
            key = 0;
            return;
        }
        break;
    case VK_APPS:
        // The menu opens at the middle of the focused cell's content.
        if (focused) {
            const TColumnIndex column = t.FFocusedColumn;
            const TRect r = GetDisplayRect(focused, column, false, false, true);
            // The content width is cut to the column, or to the client area without columns, so
            // the middle stays within the visible cell. With r.Left 20, content 80 and a column of
            // 50, w is 50 and the menu opens at x = 45.
            int w = NodeContentWidth(focused, column);
            if (UseColumns() && FHeader->Columns()->IsValidColumn(column))
                w = std::min(w, FHeader->Columns()->Items(column)->Width());
            else
                w = std::min(w, ClientWidth());
            ShowPopupMenu(focused, column, TPoint(r.Left + w / 2, (r.Top + r.Bottom) / 2));
        } else {
            ShowPopupMenu(nullptr, t.FFocusedColumn, TPoint(-1, -1));
        }
        key = 0;
        return;
    case VK_F1:
        // The program's context for the focused node, else for one of its
        // parents, else the tree's own or that of a control around it.
        if (OnGetHelpContext) {
            int context = 0;
            // With no column focused the handler is asked about column 0, so it does not get a
            // negative index.
            const TColumnIndex column = t.FFocusedColumn >= 0 ? t.FFocusedColumn : 0;
            for (PTreeNode n = focused; n && n != t.FRoot && context == 0; n = t.ParentOf(n)) {
                TBaseNodeTree::TEventGuard guard(&t);
                OnGetHelpContext(this, n, column, context);
                // The handler may have deleted the node, and the loop step would read its parent.
                if (!t.FStore.IsLive(n))
                    break;
            }
            for (TControl *c = this; c && context == 0; c = c->Parent())
                context = c->HelpContext();
            if (context != 0)
                Application->HelpContext(context);
        }
        key = 0;
        return;
    case VK_MULTIPLY:
        // While a search is running, * + - and / are search characters, so these four cases then
        // break out instead of expanding or collapsing.
        if (!searching) {
            if (focused)
                t.FullExpand(focused);
            key = 0;
            return;
        }
        break;
    case VK_ADD:
        if (!searching) {
            if (ctrl) {
                // The comparison works as an exclusive or: with toReverseFullExpandHotKey off, the
                // whole tree expands with Ctrl+Shift, and with it on, with Ctrl alone. VK_SUBTRACT
                // uses the same test for collapsing.
                if (t.FOptions->MiscOptions().Contains(toReverseFullExpandHotKey) != shift.Contains(ssShift))
                    t.FullExpand();
            } else if (focused && !focused->States.Contains(vsExpanded)) {
                // Reached only for a node that is not expanded, so plus on an open node leaves it
                // open rather than toggling it shut.
                t.ToggleNode(focused);
            }
            key = 0;
            return;
        }
        break;
    case VK_SUBTRACT:
        if (!searching) {
            if (ctrl) {
                if (t.FOptions->MiscOptions().Contains(toReverseFullExpandHotKey) != shift.Contains(ssShift))
                    t.FullCollapse();
            } else if (focused && focused->States.Contains(vsExpanded)) {
                t.ToggleNode(focused);
            }
            key = 0;
            return;
        }
        break;
    case VK_DIVIDE:
        if (!searching) {
            if (focused)
                t.FullCollapse(focused);
            key = 0;
            return;
        }
        break;
    default:
        break;
    }
    // Everything else goes to the incremental search: the character that
    // follows is the search's. Alt or Ctrl alone make no character (both
    // together are AltGr), nor do the control codes.
    if (shift.Contains(ssAlt) != shift.Contains(ssCtrl) || key < 32)
        return;
    // Only the flag is set here; the key keeps its value, unlike for the commands above.
    t.ChangeStates({tsIncrementalSearchPending}, {});
}

// Asks OnGetPopupMenu for the node and then for its parents, until one gives a menu, clears
// askParent or is no longer live. Since askParent starts as true, a handler that does nothing
// passes the question upwards. Without a node the handler is asked once, with column -1, and
// askParent has no effect.
TPopupMenu *TNodeTreeView::DoGetPopupMenu(PTreeNode node, TColumnIndex column, const TPoint &p)
{
    if (!OnGetPopupMenu)
        return nullptr;
    TBaseNodeTree &t = *FTree;
    TBaseNodeTree::TEventGuard guard(&t);
    TPopupMenu *menu = nullptr;
    if (!node) {
        bool askParent = false;
        OnGetPopupMenu(this, nullptr, -1, p, askParent, menu);
        return menu;
    }
    for (PTreeNode n = node; n && n != t.FRoot && t.FStore.IsLive(n); n = t.ParentOf(n)) {
        bool askParent = true;
        OnGetPopupMenu(this, n, column, p, askParent, menu);
        if (menu || !askParent || !t.FStore.IsLive(n))
            break;
    }
    return menu;
}

// Takes a point in client coordinates and converts it for the menu. If DoGetPopupMenu finds no
// menu, neither the tree's state nor the edit timer is touched.
void TNodeTreeView::ShowPopupMenu(PTreeNode node, TColumnIndex column, const TPoint &p)
{
    TPopupMenu *menu = DoGetPopupMenu(node, column, p);
    if (!menu)
        return;
    FTree->ChangeStates({tsPopupMenuShown}, {});
    // Stopped before the menu opens, so that the timer does not fire while the menu is up.
    KillTimer(EditTimer);
    menu->SetPopupComponent(this);
    const TPoint screen = ClientToScreen(p);
    menu->Popup(screen.X, screen.Y);
}

// Works in two stages: the switch scrolls or moves the focus, then the code after it compares the
// old focus (start) with the new one and brings selection, range anchor and painting into line. A
// case that only scrolls therefore still passes through the second stage.
void TNodeTreeView::HandleNavigationKey(WORD &key, TShiftState shift)
{
    TBaseNodeTree &t = *FTree;
    // Column navigation gets the key first; if it takes it, no node focus or selection is changed
    // here.
    if (HandleColumnKey(key, shift)) {
        key = 0;
        return;
    }
    const TTreeSelectionOptions so = t.FOptions->SelectionOptions();
    const bool ctrl = shift.Contains(ssCtrl);
    const bool shiftKey = shift.Contains(ssShift);
    const bool alt = shift.Contains(ssAlt);
    const bool modifier = ctrl || shiftKey || alt;
    const bool extend = shiftKey && so.Contains(toMultiSelect);
    // Page and Home/End jumps with Shift can pass over many nodes, so they select a range. Arrow
    // keys move one node at a time and adjust the selection singly, except that VK_LEFT may set
    // this flag later.
    bool rangeSelect = extend && (key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME);
    // Taken before the switch, so it reflects how many nodes were selected before the key.
    const bool repaint = rangeSelect || t.FSelectionCount > 1;
    // Back and Tab clear the selection even with a modifier held, and so does every key in a tree
    // without toMultiSelect.
    const bool clearFirst = !modifier || !so.Contains(toMultiSelect) || key == VK_BACK || key == VK_TAB;
    if (t.FFocusedNode && !t.FStore.IsLive(t.FFocusedNode))
        t.FFocusedNode = nullptr;
    PTreeNode start = t.FFocusedNode;
    if (!start && modifier)
        start = t.GetFirstVisible();
    // A missing or dead anchor is replaced before use, because the Shift cases below compare node
    // positions with it.
    if (!t.FRangeAnchor || !t.FStore.IsLive(t.FRangeAnchor))
        t.FRangeAnchor = t.FSelectionCount > 0 ? t.FSelection[0] : t.GetFirst();
    const int clientHeight = ClientRect().Height();
    const int clientWidth = ClientRect().Width();
    auto before = [&](PTreeNode a, PTreeNode b) { return CompareNodeOrder(t, a, b, true) < 0; };
    auto focus = [&](PTreeNode node) {
        if (node)
            FocusNode(node, true);
    };
    PTreeNode focused = t.FFocusedNode;
    const bool rightToLeft = UseRightToLeftAlignment();
    // Offsets are 0 at the start and fall as the view moves towards the far end. The sign makes
    // Ctrl+Left and Ctrl+Right follow the screen direction in both layouts.
    const int sign = rightToLeft ? -1 : 1;

    switch (key) {
    case VK_BACK:
        // During a search the backspace character shortens the search text.
        if (t.FStates.Contains(tsIncrementalSearching))
            t.ChangeStates({tsIncrementalSearchPending}, {});
        else if (focused && t.ParentOf(focused) != t.FRoot)
            focus(t.ParentOf(focused));
        break;
    // Tab moves no focus here, but the code after the switch still reduces a multiple selection to
    // the focused node.
    case VK_TAB:
        break;
    case VK_PRIOR:
        if (ctrl && shiftKey) {
            SetOffsetX(t.FOffsetX + clientWidth);
        } else if (ctrl) {
            SetOffsetY(t.FOffsetY + clientHeight);
        } else {
            PTreeNode candidate = focused;
            if (!candidate) {
                candidate = t.GetFirstVisible();
            } else {
                int sum = 0;
                for (;;) {
                    PTreeNode prev = t.GetPreviousVisible(candidate, true);
                    // Stops before the summed heights fill the client area. With a client height
                    // of 100 and rows of 30, the sum goes 30, 60, 90 and the next would be 120, so
                    // the focus moves up three rows. Page Down moves three rows for the same
                    // numbers.
                    if (!prev || sum + int(candidate->NodeHeight) >= clientHeight)
                        break;
                    sum += candidate->NodeHeight;
                    candidate = prev;
                }
            }
            focus(candidate);
        }
        break;
    case VK_NEXT:
        if (ctrl && shiftKey) {
            SetOffsetX(t.FOffsetX - clientWidth);
        } else if (ctrl) {
            SetOffsetY(t.FOffsetY - clientHeight);
        } else {
            PTreeNode candidate = nullptr;
            if (!focused) {
                candidate = t.GetLastVisible();
            } else {
                PTreeNode n = focused;
                int sum = 0;
                do {
                    candidate = n;
                    n = t.GetNextVisible(n, true);
                    // At the end of the tree n becomes null while candidate still holds the last
                    // node reached, so the focus lands there.
                    if (n)
                        sum += candidate->NodeHeight;
                } while (n && sum < clientHeight);
            }
            focus(candidate);
        }
        break;
    case VK_HOME:
    case VK_END: {
        // Home in a left-to-right layout and End in a right-to-left one go to
        // the first node; the other two to the last. Only Home from the left
        // scrolls back to the start; the rest go to the far end.
        const bool first = (key == VK_HOME) != rightToLeft;
        PTreeNode target = first ? t.GetFirstVisible() : t.GetLastVisible();
        // Ctrl alone scrolls to the target and leaves the focus where it is. With Shift or Alt
        // added, or with toGridExtensions, the focus moves instead.
        if (ctrl && !shiftKey && !alt && !t.FOptions->MiscOptions().Contains(toGridExtensions)) {
            ScrollIntoView(target, so.Contains(toCenterScrollIntoView),
                           !t.FOptions->AutoOptions().Contains(toDisableAutoscrollOnFocus));
            SetOffsetX(key == VK_HOME && !rightToLeft ? 0 : -INT_MAX);
        } else {
            focus(target);
        }
        break;
    }
    case VK_LEFT:
        if (ctrl) {
            SetOffsetX(t.FOffsetX + sign * FHeader->Columns()->GetScrollWidth());
        } else if (focused) {
            // A plain Left first collapses an open node with visible children; the next press goes
            // to the parent. With Shift or Alt it goes to the parent at once.
            if (!modifier && focused->States.Contains(vsExpanded) && focused->ChildCount > 0 &&
                !focused->States.Contains(vsAllChildrenHidden)) {
                t.ToggleNode(focused);
            } else {
                PTreeNode parent = t.ParentOf(focused);
                if (parent != t.FRoot) {
                    // From a later child, such as Index 2, the earlier siblings lie between it and
                    // the parent, so a range is needed. From the first child the parent is the
                    // adjacent row; if the anchor lies above the parent, the selection is
                    // shrinking and the child just left drops out.
                    if (extend) {
                        if (focused->Index != 0)
                            rangeSelect = true;
                        else if (before(t.FRangeAnchor, parent))
                            t.RemoveFromSelection(focused);
                    }
                    focus(parent);
                }
            }
        } else {
            focus(t.GetFirstVisible());
        }
        break;
    case VK_RIGHT:
        if (ctrl) {
            SetOffsetX(t.FOffsetX - sign * FHeader->Columns()->GetScrollWidth());
        } else if (focused) {
            if (!modifier && !focused->States.Contains(vsExpanded) && focused->States.Contains(vsHasChildren)) {
                t.ToggleNode(focused);
            } else if (t.FStore.IsLive(focused) && focused->States.Contains(vsExpanded)) {
                PTreeNode child = t.GetFirstVisibleChild(focused);
                if (child) {
                    // A child above the anchor means the focus is moving down towards it, so the
                    // parent being left drops out of the selection.
                    if (extend && before(child, t.FRangeAnchor))
                        t.RemoveFromSelection(focused);
                    focus(child);
                }
            }
        } else {
            focus(t.GetFirstVisible());
        }
        break;
    case VK_UP:
    case VK_DOWN: {
        const bool up = key == VK_UP;
        if (ctrl) {
            SetOffsetY(t.FOffsetY + (up ? 1 : -1) * int(t.FDefaultNodeHeight));
            break;
        }
        // With nothing focused, Up enters the tree from its end and Down from its start.
        PTreeNode target = focused ? (up ? t.GetPreviousVisible(focused, true) : t.GetNextVisible(focused, true))
                                   : (up ? t.GetLastVisible() : t.GetFirstVisible());
        if (target) {
            // An open edit ends first; one that cannot end now keeps the
            // focus where it is.
            if (IsEditing() && !EndEditNode()) {
                key = 0;
                return;
            }
            // When extending, the old node is dropped only if the move goes back towards the
            // anchor. With the anchor on row 3 and the focus on row 5, Shift+Up drops row 5 and
            // focuses row 4; Shift+Down keeps row 5 and adds row 6. Without extending, the old
            // node is dropped either way.
            if (focused && (!extend || (up ? before(t.FRangeAnchor, start) : before(start, t.FRangeAnchor))))
                t.RemoveFromSelection(focused);
            focus(target);
        } else if (focused) {
            InvalidateNode(focused);
        }
        break;
    }
    default:
        break;
    }

    // After the key.
    focused = t.FFocusedNode && t.FStore.IsLive(t.FFocusedNode) ? t.FFocusedNode : nullptr;
    bool cleared = false;
    // Without a whole repaint the rows whose selection look changes are
    // repainted one by one: the node that loses the selection here (at most
    // one, or the whole tree is repainted anyway) and the focused node.
    TNodeArray deselected;
    // Skipped if the focus did not move and exactly one node is selected, which avoids a needless
    // clear and repaint.
    if (clearFirst && (start != focused || t.FSelectionCount != 1)) {
        // Copied before ClearSelection, since afterwards the selection no longer tells which rows
        // need repainting.
        if (!repaint && !rangeSelect)
            deselected.assign(t.FSelection.begin(), t.FSelection.begin() + t.FSelectionCount);
        t.ClearSelection();
        cleared = true;
    }
    // The anchor follows the focus only on plain keys; with a modifier held it stays, so
    // successive Shift moves extend from the same node.
    if (!modifier && focused) {
        t.FRangeAnchor = focused;
        t.FLastSelectionLevel = int(t.GetNodeLevel(focused));
    }
    if (focused) {
        if (rangeSelect && start)
            ToggleRangeSelection(start, focused);
        // Follows the range toggle, so a newly focused node ends up selected. If only the view
        // scrolled and nothing was cleared, the selection is left alone.
        if (focused != start || cleared)
            t.AddToSelection(focused);
    }
    // Both flags are tested because VK_LEFT can turn on rangeSelect after repaint was computed.
    if (repaint || rangeSelect) {
        TreeInvalidate();
    } else if (cleared) {
        for (PTreeNode node : deselected)
            if (t.FStore.IsLive(node))
                InvalidateNode(node);
        if (t.FFocusedNode && t.FStore.IsLive(t.FFocusedNode))
            InvalidateNode(t.FFocusedNode);
    }
    key = 0;
}

// Completes on release what HandleCommandKey began with Space: removes the pressed look and
// applies the pending check state. Releasing Tab makes sure that some node has the focus.
void TNodeTreeView::HandleKeyUpCheck(WORD key)
{
    TBaseNodeTree &t = *FTree;
    if (key == VK_TAB)
        EnsureNodeFocused();
    if (key != VK_SPACE || !t.FStates.Contains(tsKeyCheckPending))
        return;
    // The flag and FCheckNode are cleared before ApplyCheckClick, so code run from there finds no
    // check pending.
    t.ChangeStates({}, {tsKeyCheckPending});
    PTreeNode node = t.FCheckNode;
    t.FCheckNode = nullptr;
    if (!node || !t.FStore.IsLive(node))
        return;
    node->CheckState = UnpressedStateOf(node->CheckState);
    // The pressed look is undone in any case, but the new state is applied only if the node still
    // has the focus.
    if (node == t.FFocusedNode)
        t.ApplyCheckClick(node, t.FPendingCheckState);
    // ApplyCheckClick may have led to the node's removal, so it is tested once more before
    // repainting.
    if (t.FStore.IsLive(node))
        InvalidateNode(node);
}
