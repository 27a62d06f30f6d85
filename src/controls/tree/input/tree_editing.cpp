// TNodeTreeView: starting, ending and cancelling node editing, the selection
// as a whole, starting a drag, and the questions the hint window asks.
//
// The editor itself is an edit link (ITreeEditLink) made by OnCreateEditor,
// or for a string tree without such a handler a TStringEditLink; the tree
// owns the link it is given. A link may call back into the tree from
// its own methods (a link that ends the edit from BeginEdit, say): a link the
// tree lets go of while one of its methods runs is kept until that call has
// returned.

#include "controls/tree/tree_view.h"
#include "controls/tree/input/string_edit_link.h"
#include "controls/tree/string_tree.h"

#include "platform/ui/form.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QStyleHints>
#include <thread>

// Counts the link calls on the stack; links let go meanwhile die after the
// outermost one.
struct TNodeTreeView::TLinkCall
{
    TNodeTreeView *View;
    // Tied to scope, so the count is balanced on each return path of the method that makes the
    // call.
    explicit TLinkCall(TNodeTreeView *v) : View(v) { ++View->FLinkCallDepth; }
    ~TLinkCall()
    {
        // PlaceEditor, called from BeginEditing, takes the depth from 1 to 2 and back to 1, which
        // frees nothing; the drop to 0 at the end of BeginEditing destroys the retired links.
        if (--View->FLinkCallDepth == 0)
            View->FRetiredLinks.clear();
    }
};

// Leaves FEditLink null whether the link dies now or is parked in FRetiredLinks. BeginEditing
// refuses to start while a link is held, so an edit has to pass through here before the next one
// can begin.
void TNodeTreeView::ReleaseEditLink()
{
    if (!FEditLink)
        return;
    if (FLinkCallDepth > 0)
        FRetiredLinks.push_back(std::move(FEditLink));
    FEditLink.reset();
}

bool TNodeTreeView::IsEditing() const
{
    return FTree->FStates.Contains(tsEditing);
}

// The option checks only work out a preset. OnEditing receives it and has the last word, so a
// handler can also allow what the options forbid.
bool TNodeTreeView::CanEdit(PTreeNode node, TColumnIndex column)
{
    TBaseNodeTree &t = *FTree;
    const TTreeMiscOptions mo = t.FOptions->MiscOptions();
    // Without header columns only column -1 can be edited; with columns a
    // real column that allows it (coEditable).
    bool allowed = mo.Contains(toEditable) && Enabled() && !mo.Contains(toReadOnly);
    if (UseColumns())
        allowed = allowed && (column == NoColumn || (FHeader->Columns()->IsValidColumn(column) &&
                                                     FHeader->Columns()->Items(column)->Options().Contains(coEditable)));
    else
        allowed = allowed && column < 0;
    if (OnEditing) {
        TBaseNodeTree::TEventGuard guard(&t);
        OnEditing(this, node, column, allowed);
    }
    return allowed;
}

// Focuses the node first, because BeginEditing, PlaceEditor and FinishEditing take the edited node
// from FFocusedNode. True means that an edit is open on return.
bool TNodeTreeView::EditNode(PTreeNode node, TColumnIndex column)
{
    TBaseNodeTree &t = *FTree;
    if (!node)
        throw ETreeAssertion(QStringLiteral("Node must not be nil."));
    // -1 (the whole row) or a column of the header.
    if (column != NoColumn && !(UseColumns() && FHeader->Columns()->IsValidColumn(column)))
        throw ETreeAssertion(QStringLiteral("Column must be a valid column index (-1 if no header is shown)."));
    t.CheckNode(node, false, false);
    // An edit that is already open gives true even if it belongs to another node or column; the
    // request does not move it.
    if (t.FStates.Contains(tsEditing) || t.FOptions->MiscOptions().Contains(toReadOnly))
        return t.FStates.Contains(tsEditing);
    t.SetFocusedNode(node);
    // The focus change may not have taken effect and the node may be gone by now, so both are
    // checked before the node is passed on.
    if (t.FFocusedNode != node || !t.FStore.IsLive(node) || !CanEdit(node, column))
        return false;
    // Set only after all checks have passed, as an edit in progress relies on it; BeginEditing
    // hands it to the handler and the link.
    FEditColumn = column;
    t.EnsureInitialized(node);
    BeginEditing();
    // BeginEditing reports nothing itself: it may have found no editor, or the link may have
    // refused or already ended the edit.
    return t.FStates.Contains(tsEditing);
}

// True means that no edit is open any more, so a call with nothing to end succeeds. An edit that
// is only pending is dropped by FinishEditing without involving a link.
bool TNodeTreeView::EndEditNode()
{
    if (FTree->FStates.Contains(tsEditing) || FTree->FStates.Contains(tsEditPending))
        return FinishEditing();
    return true;
}

// False means that an edit is still open afterwards, for instance because the link refused in
// CancelEdit.
bool TNodeTreeView::CancelEditNode()
{
    if (FTree->FStates.Contains(tsEditing) || FTree->FStates.Contains(tsEditPending))
        return CancelEditing();
    return true;
}

// Opens an edit for FFocusedNode and FEditColumn, which the caller must have set. tsEditing goes
// on before the link is first called; a refusal by the link takes it off again, and the last step
// then releases the link.
void TNodeTreeView::BeginEditing()
{
    TBaseNodeTree &t = *FTree;
    t.ChangeStates({}, {tsHint});
    KillTimer(ScrollTimer);
    KillTimer(EditTimer);
    // The pending request is used up before the checks below, so it does not linger when they turn
    // the edit down.
    t.ChangeStates({}, {tsEditPending});
    FDblClickEditPending = false;
    PTreeNode node = t.FFocusedNode;
    // A link still held belongs to an edit that is not fully closed; going on would destroy it in
    // the reset below.
    if (!node || node->States.Contains(vsDisabled) || t.FOptions->MiscOptions().Contains(toReadOnly) || FEditLink)
        return;
    ITreeEditLink *made = nullptr;
    if (OnCreateEditor) {
        TBaseNodeTree::TEventGuard guard(&t);
        OnCreateEditor(this, node, FEditColumn, made);
    }
    // A string tree edits its text itself when the handler gives no editor.
    if (!made && dynamic_cast<TCustomNodeStringTree *>(FTree.get()))
        made = new TStringEditLink();
    if (!made)
        return;
    FEditLink.reset(made);
    // Stays valid to the end of the method, since call keeps a released link alive. Comparing it
    // with FEditLink tells whether the edit is still the one started here.
    ITreeEditLink *link = made;
    TLinkCall call(this);
    // Mouse gestures that are pending or running, such as a drag or a drag selection, are dropped
    // in the same step that enters the editing state.
    t.ChangeStates({tsEditing}, {tsDrawSelecting, tsDrawSelPending, tsToggleFocusedSelection, tsOLEDragPending,
                                 tsOLEDragging, tsClearPending, tsScrollPending, tsScrolling, tsMouseCheckPending});
    ScrollIntoView(node, t.FOptions->SelectionOptions().Contains(toCenterScrollIntoView),
                   !t.FOptions->AutoOptions().Contains(toDisableAutoscrollOnEdit));
    if (link->PrepareEdit(this, node, FEditColumn)) {
        // PrepareEdit may have ended this edit through the tree or led to another one; then the
        // link must be neither placed nor begun.
        if (FEditLink.get() == link && t.FStates.Contains(tsEditing)) {
            PlaceEditor();
            if (t.FStore.IsLive(node))
                InvalidateNode(node);
            if (!link->BeginEdit())
                t.ChangeStates({}, {tsEditing});
        }
    } else {
        t.ChangeStates({}, {tsEditing});
    }
    // The comparison protects a newer link. As call is still in scope, the link is only retired
    // here and dies when the method returns.
    if (!t.FStates.Contains(tsEditing) && FEditLink.get() == link)
        ReleaseEditLink();
}

// Asks the link to accept the edit and closes it only if the link agrees. State and link are
// checked again after EndEdit: if the link ended the edit from inside that call, the inner call
// has already sent OnEdited and it is not sent twice.
bool TNodeTreeView::FinishEditing()
{
    TBaseNodeTree &t = *FTree;
    KillTimer(EditTimer);
    t.ChangeStates({}, {tsEditPending});
    if (t.FStates.Contains(tsEditing) && FEditLink) {
        ITreeEditLink *link = FEditLink.get();
        TLinkCall call(this);
        if (link->EndEdit() && t.FStates.Contains(tsEditing) && FEditLink.get() == link) {
            t.ChangeStates({}, {tsEditing});
            ReleaseEditLink();
            // The edit is closed and FEditLink empty by now, so a handler that starts another edit
            // passes the link check in BeginEditing.
            if (OnEdited) {
                TBaseNodeTree::TEventGuard guard(&t);
                OnEdited(this, t.FFocusedNode, FEditColumn);
            }
        }
    } else if (t.FStates.Contains(tsEditing)) {
        // An edit without a link cannot stay open.
        t.ChangeStates({}, {tsEditing});
    }
    return !t.FStates.Contains(tsEditing);
}

// Works like FinishEditing, but the link is still held while OnEditCancelled runs; until the
// handler returns, BeginEditing turns back at its link check.
bool TNodeTreeView::CancelEditing()
{
    TBaseNodeTree &t = *FTree;
    KillTimer(EditTimer);
    t.ChangeStates({}, {tsEditPending});
    if (t.FStates.Contains(tsEditing) && FEditLink) {
        ITreeEditLink *link = FEditLink.get();
        TLinkCall call(this);
        if (link->CancelEdit() && t.FStates.Contains(tsEditing) && FEditLink.get() == link) {
            t.ChangeStates({}, {tsEditing});
            if (OnEditCancelled) {
                TBaseNodeTree::TEventGuard guard(&t);
                OnEditCancelled(this, FEditColumn);
            }
            if (!(ComponentState() & csDestroying))
                ReleaseEditLink();
        }
    } else if (t.FStates.Contains(tsEditing)) {
        t.ChangeStates({}, {tsEditing});
    }
    return !t.FStates.Contains(tsEditing);
}

// Fits the editor to the cell of the focused node. It does nothing without an open edit, when the
// edited column no longer exists, or outside the main thread.
void TNodeTreeView::PlaceEditor()
{
    TBaseNodeTree &t = *FTree;
    PTreeNode node = t.FFocusedNode;
    if (!t.FStates.Contains(tsEditing) || !node || !FEditLink ||
        (FEditColumn != NoColumn && !(UseColumns() && FHeader->Columns()->IsValidColumn(FEditColumn))) ||
        std::this_thread::get_id() != t.FMainThread)
        return;
    TRect r = GetDisplayRect(node, FEditColumn, true, !t.MultiLine(node), true);
    if (t.FOptions->MiscOptions().Contains(toGridExtensions))
        r.Right = std::max(r.Right, ClientRect().Width());
    // Leaves the bottom pixel row to the grid line.
    if (t.FOptions->PaintOptions().Contains(toShowHorzGridLines))
        --r.Bottom;
    TLinkCall call(this);
    ITreeEditLink *link = FEditLink.get();
    const TRect current = link->GetBounds();
    // An editor taller than its cell keeps its height and grows downwards: with a cell 18 high and
    // an editor 22 high, the bottom becomes top + 22.
    if (current.Height() > r.Height())
        r.Bottom = r.Top + current.Height();
    link->SetBounds(r);
}

void TNodeTreeView::SelectAll(bool visibleOnly)
{
    FTree->SelectAll(visibleOnly);
    TreeInvalidate();
}

void TNodeTreeView::BeginDrag(bool immediate, int threshold)
{
    TBaseNodeTree &t = *FTree;
    if (t.FDragType == TTreeDragType::dtVCL) {
        // The in-process drag of the platform control is not part of this
        // control: only the pending state is noted.
        t.ChangeStates({tsVCLDragPending}, {});
        return;
    }
    // A second call during a pending or running drag is ignored, so it cannot change the threshold
    // of that drag.
    if (t.FStates.Contains(tsOLEDragPending) || t.FStates.Contains(tsOLEDragging))
        return;
    // A negative threshold stands for the drag distance of the platform.
    FDragThreshold = threshold < 0 ? QGuiApplication::styleHints()->startDragDistance() : threshold;
    if (immediate)
        StartOleDrag();
    else
        t.ChangeStates({tsOLEDragPending}, {});
}

void TNodeTreeView::StartOleDrag()
{
    RunDrag();
}

// A pending OLE drag already counts as dragging, while the tsVCLDragPending noted by BeginDrag
// does not.
bool TNodeTreeView::Dragging() const
{
    const TNodeTreeStates s = FTree->FStates;
    return s.Contains(tsOLEDragPending) || s.Contains(tsOLEDragging) || s.Contains(tsVCLDragging);
}

bool TNodeTreeView::CanFocus() const
{
    if (!TCustomControl::CanFocus())
        return false;
    const TCustomForm *form = GetParentForm();
    return form && form->Enabled() && form->Visible();
}

// Split into two switches around the read-only check: selecting and copying work in a read-only
// tree, while cut, paste and delete are reached only in one that can be changed.
bool TNodeTreeView::ExecuteAction(QKeySequence::StandardKey action)
{
    TBaseNodeTree &t = *FTree;
    switch (action) {
    case QKeySequence::SelectAll:
        SelectAll(false);
        return true;
    case QKeySequence::Copy:
        t.CopyToClipboard();
        return true;
    default:
        break;
    }
    if (t.FOptions->MiscOptions().Contains(toReadOnly))
        return false;
    switch (action) {
    case QKeySequence::Cut:
        t.CutToClipboard();
        return true;
    case QKeySequence::Paste:
        t.PasteFromClipboard();
        return true;
    case QKeySequence::Delete:
        t.DeleteSelectedNodes();
        return true;
    default:
        return false;
    }
}

void TNodeTreeView::GetTextInfo(PTreeNode node, TColumnIndex column, TFont *font, TRect &r, QString &text)
{
    (void)node;
    (void)column;
    r = TRect(0, 0, 0, 0);
    text.clear();
    if (font)
        font->Assign(*Font());
}

void TNodeTreeView::DoDrawHint(TCanvas *canvas, PTreeNode node, const TRect &r, TColumnIndex column)
{
    if (!OnDrawHint)
        return;
    const TRect copy = r;
    TBaseNodeTree::TEventGuard guard(FTree.get());
    OnDrawHint(this, canvas, node, copy, column);
}

// Without a handler r stays as passed. HintShow passes an empty rectangle, so an owner-drawn hint
// whose size nobody sets is not shown.
void TNodeTreeView::DoGetHintSize(PTreeNode node, TColumnIndex column, TRect &r)
{
    if (!OnGetHintSize)
        return;
    TBaseNodeTree::TEventGuard guard(FTree.get());
    OnGetHintSize(this, node, column, r);
}

// A handler starts from the kind the caller passed in, vhkText in HintShow and DrawHint;
// DefaultHintKind counts only when there is no handler.
void TNodeTreeView::DoGetHintKind(PTreeNode node, TColumnIndex column, TTreeHintKind &kind)
{
    if (OnGetHintKind) {
        TBaseNodeTree::TEventGuard guard(FTree.get());
        OnGetHintKind(this, node, column, kind);
    } else {
        kind = DefaultHintKind();
    }
}
