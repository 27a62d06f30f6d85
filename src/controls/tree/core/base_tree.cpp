/*
 * Keeps the node model of a tree control: records in a slot store, linked to parent and siblings,
 * with counts and heights summed up the parent chain. Edits check their arguments, stop the
 * position cache, change links and totals, and note a change that is reported at once, after a
 * delay, or when the update block ends. FUpdateCount, FFreeingDepth and FEventDepth are the shared
 * guards that decide what may run or be reported at a given moment. A position cache maps rows to
 * pixel tops; it is built here or by a worker, and FCacheGeneration tells a stale worker result
 * from a usable one.
 */
#include "controls/tree/base_tree.h"
#include "controls/tree/core/tree_walk.h"
#include "controls/tree/core/tree_worker.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

// Counts one level of node freeing for as long as it lives (the guard that
// refuses new nodes while nodes are freed).
struct TFreeingScope
{
    // Held by reference so that nested scopes add up: DeleteNodeEx calling DeleteChildren calling
    // FreeClearedSubtree brings the counter to 3, and it is back at 0 only when the outermost
    // scope ends, also when an exception ends it.
    int &Depth;
    explicit TFreeingScope(int &depth) : Depth(depth) { ++Depth; }
    ~TFreeingScope() { --Depth; }
};

// Every live tree, so that a bare node pointer can be traced to its tree.
std::vector<TBaseNodeTree *> &LiveTrees()
{
    // Never destroyed, so a tree that outlives static destruction still finds it.
    static auto *trees = new std::vector<TBaseNodeTree *>;
    return *trees;
}

constexpr uint8_t DefaultAlign = 50;

// The record a new node starts with, before it is linked.
TTreeNode FreshRecord(uint32_t nodeHeight)
{
    // The braces zero all other fields. A zero link means no neighbour and no child, so the record
    // is already a valid childless node.
    TTreeNode record{};
    // TotalCount includes the node itself, so LinkNode can add it to the parent's total as it
    // stands, with or without children below the node.
    record.TotalCount = 1;
    record.TotalHeight = nodeHeight;
    record.NodeHeight = uint16_t(nodeHeight);
    // A new node is visible but not initialized. OnInitNode is asked later, when InitializeNode
    // runs for it.
    record.States = TTreeNodeStates{vsVisible};
    record.Align = DefaultAlign;
    return record;
}

} // namespace

void RaiseTreeError(const QString &message, int helpContext)
{
    throw ENodeTreeError(message, helpContext);
}

// ---------------------------------------------------------------------------
// Construction and destruction

TBaseNodeTree::TBaseNodeTree(TComponent *owner) : TComponent(owner)
{
    // The constructing thread is remembered: OnMainThread falls back on it when there is no
    // application object, and ReleaseFromWorkerSlow acts only on this thread.
    FMainThread = std::this_thread::get_id();
    FScrollBarOptions = std::make_unique<TScrollBarOptions>(this);
    FColors = std::make_unique<TTreeColors>(this);
    FOptions = std::make_unique<TCustomNodeTreeOptions>(this);
    FSelection.reserve(4);
    // The hidden root: one slot of the store, its own siblings, the tree as parent.
    FStore.Reset(sizeof(TTreeNode));
    FRoot = FStore.Allocate();
    // Upward walks such as the one in ChangeTotalCount run until ParentOf gives null, so the root
    // needs a link that ends the chain and not one to another slot.
    FRoot->FParent = TNodeStore::TreeLink;
    FRoot->FPrevSibling = FRoot->FNextSibling = FStore.LinkOf(FRoot);
    // The root counts as expanded and visible, so top-level nodes pass the same tests in LinkNode
    // and ChangeTotalHeight as nodes under any other open parent.
    FRoot->States = TTreeNodeStates{vsInitialized, vsExpanded, vsHasChildren, vsVisible};
    // The root's total contains its own height although it is never shown, which is why FRangeY
    // subtracts NodeHeight again. With a default height of 18 and three plain rows the total is 72
    // and the rows take 72 - 18 = 54, plus FBottomSpace.
    FRoot->TotalHeight = FDefaultNodeHeight;
    FRoot->NodeHeight = uint16_t(FDefaultNodeHeight);
    FRoot->TotalCount = 1;
    FRoot->Align = DefaultAlign;
    static uint64_t serials = 0;
    // Serials start at 1 and are not reused, unlike addresses: a tree built where a destroyed one
    // lay still gets a serial of its own, so TreeFromSerial cannot mistake one for the other.
    FSerial = ++serials;
    LiveTrees().push_back(this);
    tree_worker::AddWorkerReference();
    // A freed list is dropped and the tree repainted without it; without its
    // custom check images the tree draws the system's boxes again.
    auto repaint = [this] {
        // Clearing goes on during destruction, when a repaint has no point, so the callback checks
        // the state each time it is called.
        if (!HasState(csDestroying))
            InvalidateAll();
    };
    FImages.OnFreed = repaint;
    FStateImages.OnFreed = repaint;
    FCustomCheckImages.OnFreed = [this, repaint] {
        FCheckImageKind = ckSystemDefault;
        repaint();
    };
}

TBaseNodeTree::~TBaseNodeTree()
{
    // BuildCacheForWorker walks the same nodes that Clear frees further down, so the worker has to
    // be dealt with before anything else is taken apart.
    tree_worker::ReleaseWorkerReference(this);
    StopCacheValidation();
    // Clear passes a read-only tree that is being destroyed, but DeleteChildren returns early for
    // toReadOnly without looking at csDestroying. The option must go or the nodes would stay and
    // get no OnFreeNode.
    FOptions->SetMiscOptions(FOptions->MiscOptions() - TTreeMiscOptions{toReadOnly});
    // Set before Clear: it lifts the event handler test in CheckCanFreeNodes and makes EndUpdate
    // return before it repaints or reports.
    IncludeState(csDestroying);
    // Every node still gets its OnFreeNode.
    FEventDepth = 0;
    // CheckCanFreeNodes throws while an enumerator or an iteration is open, destroying or not. An
    // exception that leaves a destructor ends the program, so both are reset before Clear.
    FEnumerators = 0;
    ChangeStates({}, {tsIterating});
    Clear();
    // The tree leaves the list last, so an OnFreeNode handler called by Clear can still find it
    // through TreeFromNode.
    auto &trees = LiveTrees();
    trees.erase(std::remove(trees.begin(), trees.end(), this), trees.end());
}

// Asks the store of each live tree in turn, so the cost grows with the number of trees. The result
// is null when none of them holds the node as live, for example after it was deleted; a null node
// throws.
TBaseNodeTree *TBaseNodeTree::TreeFromNode(PTreeNode node)
{
    if (!node)
        throw ETreeAssertion(QStringLiteral("Node must not be nil."));
    for (TBaseNodeTree *tree : LiveTrees())
        if (tree->FStore.IsLive(node))
            return tree;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Argument checks and the safety guards

void TBaseNodeTree::CheckNodeRefused(PTreeNode node, bool allowNil, bool allowRoot) const
{
    // The order matters: null first, then liveness, then the root test. Null passes quietly only
    // where the caller takes it to mean the root or nothing.
    if (!node) {
        if (allowNil)
            return;
        throw ETreeAssertion(QStringLiteral("Node must not be nil."));
    }
    if (!FStore.IsLive(node)) {
        // Two messages for a node that is not live: an address inside the store's range is taken
        // for a slot that has been released, any other address for a node of another tree.
        if (FStore.InRange(node))
            throw ETreeAssertion(QStringLiteral("Node has been deleted."));
        throw ETreeAssertion(QStringLiteral("Node does not belong to this tree."));
    }
    if (node == FRoot && !allowRoot)
        throw ETreeAssertion(QStringLiteral("Node must not be the hidden root node."));
}

void TBaseNodeTree::CheckCanFreeNodes() const
{
    // This test has no exception for destruction, which is why the destructor resets the iteration
    // state and the enumerator count itself.
    if (FStates.Contains(tsIterating) || FEnumerators > 0)
        throw ETreeAssertion(QStringLiteral("Deleting nodes during tree iteration leads to invalid pointers."));
    // A handler is called with a node its caller goes on using afterwards, so freeing nodes there
    // would pull them from under the running method. Destruction is exempt.
    if (FEventDepth > 0 && !HasState(csDestroying))
        throw ETreeAssertion(QStringLiteral("Nodes must not be deleted from inside an event handler of the tree."));
}

// Makes sure a node has room for one pointer. With the default size of 4 and 8-byte pointers the
// test fails, so a tree that wants initial user data has to report a larger size in
// OnGetNodeDataSize.
void TBaseNodeTree::CheckUserDataSpace(const void *userData)
{
    if (!userData)
        return;
    // Checked before any node is made, so a refused call leaves no node behind.
    ResolveNodeDataSize();
    if (FNodeDataSize < int(sizeof(void *)))
        throw ETreeAssertion(ClassName() +
                             QStringLiteral(": Cannot set initial user data because there is not enough user data space allocated."));
}

// Asks for the size once: -1 stands for not asked yet. A negative answer is raised to 0, so it
// cannot be taken for -1 and asked again. The size enters the slot size and so has to be fixed
// before the first node is made.
void TBaseNodeTree::ResolveNodeDataSize()
{
    if (FNodeDataSize == -1) {
        int size = 4;
        DoGetNodeDataSize(size);
        FNodeDataSize = std::max(size, 0);
    }
}

// Throws on both paths and only chooses the message, so the decision that adding is refused must
// have been made by the caller.
void TBaseNodeTree::RefuseAddingNodes() const
{
    if (FFreeingDepth > 0)
        throw ETreeAssertion(QStringLiteral("Nodes must not be added while nodes are being deleted."));
    throw ETreeAssertion(QStringLiteral("Nodes must not be added while nodes are being sorted or read."));
}

// ---------------------------------------------------------------------------
// Node records and bookkeeping

uint32_t TBaseNodeTree::ReserveInternalData(uint32_t size)
{
    // Space reserved later would enlarge the slots while nodes already lie in them, so the
    // reservation is tied to a tree that has no node but its root.
    if (FRoot->ChildCount != 0)
        throw ETreeAssertion(QStringLiteral("Internal data allocation must be done before any node is created."));
    // The offset is taken before the total grows, so it points behind all earlier reservations. It
    // counts from the start of the node record, not from the user data.
    const uint32_t offset = uint32_t(sizeof(TTreeNode)) + FTotalInternalDataSize;
    // Rounds up to a multiple of 4: a size of 5 gives (5 + 3) & ~3 = 8, a size of 4 stays 4. After
    // a first reservation of 5 bytes the next offset is therefore 8 higher.
    FTotalInternalDataSize += (size + 3) & ~3u;
    return offset;
}

// Returns a live record that is not linked anywhere; the caller attaches it, as InsertNode does
// with LinkNode. The first call may also rebuild the store, because the slot size is known only
// once the data size has been asked.
PTreeNode TBaseNodeTree::NewNodeRecord()
{
    ReleaseFromWorker();
    ResolveNodeDataSize();
    const size_t needed = NodeSlotSize();
    if (FStore.SlotSize() != needed) {
        // The count of 1 is the root. All slots have the same size, so any further node would be
        // lost or misplaced if the store started over.
        if (FStore.LiveCount() != 1)
            throw ETreeAssertion(QStringLiteral("The node size must not change while nodes exist."));
        // Only the root lives: start the store over with the new slot size.
        // The root is the first slot again, so its address and links stay.
        TTreeNode root = *FRoot;
        FStore.Reset(needed);
        PTreeNode again = FStore.Allocate();
        Q_ASSERT(again == FRoot);
        *FRoot = root;
    }
    return FStore.Allocate(FreshRecord(FDefaultNodeHeight));
}

void TBaseNodeTree::DoGetNodeDataSize(int &size)
{
    size = 4;
    Fire(OnGetNodeDataSize, this, size);
}

// Adds a difference to the node and to each node above it up to the root, whether these are
// expanded or not. An absolute value is turned into a difference first: a total of 5 set to 1
// becomes -4, and every ancestor loses 4 as well.
void TBaseNodeTree::ChangeTotalCount(PTreeNode node, int64_t value, bool relative)
{
    ReleaseFromWorker();
    if (!relative)
        value -= node->TotalCount;
    if (value == 0)
        return;
    // The sum is made in signed 64 bits because the difference may be negative while the stored
    // total is unsigned.
    for (PTreeNode run = node; run; run = ParentOf(run))
        run->TotalCount = uint32_t(int64_t(run->TotalCount) + value);
}

// Unlike ChangeTotalCount this climbs only as far as the height is really part of the parent's
// total. Callers that show or hide something have to choose the moment of the call with the flags
// of the nodes above in mind.
void TBaseNodeTree::ChangeTotalHeight(PTreeNode node, int64_t value, bool relative)
{
    ReleaseFromWorker();
    ++FCacheGeneration; // row tops change
    if (!relative)
        value -= node->TotalHeight;
    if (value != 0) {
        PTreeNode run = node;
        for (;;) {
            run->TotalHeight = uint32_t(int64_t(run->TotalHeight) + value);
            // A hidden node adds nothing to its parent, and a collapsed parent does not contain
            // its children's heights. If a node grows by 10 under a collapsed parent, only the
            // node's own total changes.
            if (!run->States.Contains(vsVisible) || run == FRoot)
                break;
            PTreeNode parent = ParentOf(run);
            if (!parent || !parent->States.Contains(vsExpanded))
                break;
            run = parent;
        }
    }
    // Computed again also when the difference was 0, so the range follows a changed FBottomSpace
    // or root height too.
    FRangeY = FRoot->TotalHeight + FBottomSpace - FRoot->NodeHeight;
}

// Asks OnInitNode for the node's first states and applies them. The answers mostly add: leaving
// out ivsDisabled on a second initialization does not clear vsDisabled. The node must already be
// linked, since its parent is passed on and totals may change.
void TBaseNodeTree::InitializeNode(PTreeNode node)
{
    ReleaseFromWorker();
    // The flag is taken back by a destructor so that a handler that throws does not leave the node
    // marked as initializing.
    struct TInitializingGuard
    {
        PTreeNode Node;
        ~TInitializingGuard() { Node->States.Exclude(vsInitializing); }
    } guard{node};
    node->States.Include(vsInitializing);
    TTreeNodeInitStates initStates;
    if (node->States.Contains(vsInitialized))
        initStates.Include(ivsReInit);
    // Set before the handler runs, so a handler that asks something about this same node does not
    // start its initialization a second time.
    node->States.Include(vsInitialized);
    PTreeNode parent = ParentOf(node);
    // Handlers never see the hidden root: for a top-level node the parent is given as null.
    DoInitNode(parent == FRoot ? nullptr : parent, node, initStates);
    if (initStates.Contains(ivsDisabled))
        node->States.Include(vsDisabled);
    if (initStates.Contains(ivsHasChildren))
        node->States.Include(vsHasChildren);
    if (initStates.Contains(ivsSelected))
        AddToSelectionInternally(node, true);
    if (initStates.Contains(ivsMultiline))
        node->States.Include(vsMultiline);
    if (initStates.Contains(ivsFiltered)) {
        // On a repeated initialization of a node that is already filtered its height has been
        // taken off before; subtracting it again would make the total too small.
        const bool mustAdjust = !(initStates.Contains(ivsReInit) && node->States.Contains(vsFiltered));
        // Must be read before vsFiltered is set below, because afterwards the node counts as
        // filtered and the row would not be taken from FVisibleCount.
        const bool wasFullyVisible = FullyVisible(node) && !GetEffectivelyFiltered(node);
        node->States.Include(vsFiltered);
        if (!FOptions->PaintOptions().Contains(toShowFilteredNodes) && mustAdjust) {
            // Only the node's own row goes, not its children: with a row of 18 and a total of 54,
            // a total of 36 remains for the rows below it.
            ChangeTotalHeight(node, -int64_t(node->NodeHeight), true);
            if (wasFullyVisible)
                --FVisibleCount;
            if (FUpdateCount == 0)
                UpdateScrollBars(true);
        }
    }
    // The handler's answer starts without ivsExpanded, even for a node that is open. So an
    // expanded node whose handler does not ask for expansion is not collapsed here; its children
    // are asked for again instead.
    if (node->States.Contains(vsExpanded) != initStates.Contains(ivsExpanded)) {
        if (initStates.Contains(ivsExpanded))
            ToggleNode(node);
        else if (node->States.Contains(vsHasChildren))
            InitNodeChildren(node);
    }
}

// Asks how many children the node should have and creates or removes nodes to match. Null, the
// root and nodes without vsHasChildren are passed over.
void TBaseNodeTree::InitNodeChildren(PTreeNode node)
{
    ReleaseFromWorker();
    if (!node || node == FRoot || !node->States.Contains(vsHasChildren))
        return;
    // The handler starts from the present number, so one that changes nothing keeps the children
    // as they are.
    uint32_t count = node->ChildCount;
    if (DoInitChildren(node, count)) {
        SetChildCount(node, count);
        if (count == 0)
            node->States.Exclude(vsHasChildren);
    }
}

void TBaseNodeTree::DoInitNode(PTreeNode parent, PTreeNode node, TTreeNodeInitStates &initStates)
{
    Fire(OnInitNode, this, parent, node, initStates);
}

// The result tells whether anyone was asked. Without a handler it is false, and InitNodeChildren
// then leaves both the children and vsHasChildren alone.
bool TBaseNodeTree::DoInitChildren(PTreeNode node, uint32_t &childCount)
{
    if (!OnInitChildren)
        return false;
    Fire(OnInitChildren, this, node, childCount);
    return true;
}

// Initializes the node and as many levels below it as asked; 0 means the node alone, and null
// starts at the hidden root, which is not initialized itself. With visibleOnly the walk does not
// enter collapsed nodes.
void TBaseNodeTree::InitRecursive(PTreeNode node, uint32_t levels, bool visibleOnly)
{
    CheckNode(node, true, true);
    if (!node)
        node = FRoot;
    if (node != FRoot && !node->States.Contains(vsInitialized))
        InitializeNode(node);
    if (levels == 0 || (visibleOnly && !node->States.Contains(vsExpanded)))
        return;
    WalkBelow(*this, node, [&](PTreeNode child, size_t depth) {
        // This comes before the expanded state is read below, because InitializeNode may expand
        // the child and create the very children the walk goes on to.
        if (!child->States.Contains(vsInitialized))
            InitializeNode(child);
        // The levels still to go below this child.
        const uint32_t left = levels - uint32_t(std::min<size_t>(depth, levels));
        // With levels 2, a child at depth 1 leaves 1 and the walk goes on below it; at depth 2 it
        // leaves 0 and stops. Depth is capped at levels first, so the unsigned subtraction cannot
        // wrap.
        return left != 0 && !(visibleOnly && !child->States.Contains(vsExpanded));
    });
}

// Puts a node into the tree and brings indexes, counts, heights and the visible row count up to
// date. The node must not be linked at the time, since its old neighbours are not told. It may
// bring a subtree: its totals are added as a whole.
void TBaseNodeTree::LinkNode(PTreeNode node, PTreeNode destination, TTreeNodeAttachMode mode)
{
    ReleaseFromWorker();
    ++FCacheGeneration; // row tops change
    // Every mode puts the node between two neighbours (either may be none)
    // in one sibling list; the siblings after it move one index on.
    PTreeNode parent = nullptr, prev = nullptr, next = nullptr;
    uint32_t index = 0;
    switch (mode) {
    case amInsertBefore:
        parent = ParentOf(destination);
        prev = PrevSiblingOf(destination);
        next = destination;
        // The new node takes over the destination's index and the loop below moves the destination
        // and all after it. Inserting before index 2 gives the new node 2, and the old 2 becomes
        // 3.
        index = destination->Index;
        break;
    case amInsertAfter:
        parent = ParentOf(destination);
        prev = destination;
        next = NextSiblingOf(destination);
        index = destination->Index + 1;
        break;
    case amAddChildFirst:
        parent = destination;
        next = FirstChildOf(destination);
        break;
    case amAddChildLast:
        parent = destination;
        prev = LastChildOf(destination);
        // Only an append avoids renumbering: there is no next sibling, so the loop that raises the
        // indexes ends at once.
        index = prev ? prev->Index + 1 : 0;
        break;
    case amNoWhere:
        break;
    }
    if (mode != amNoWhere) {
        const uint32_t self = FStore.LinkOf(node);
        node->FParent = FStore.LinkOf(parent);
        node->FPrevSibling = FStore.LinkOf(prev);
        node->FNextSibling = FStore.LinkOf(next);
        node->Index = index;
        // A missing neighbour means the node is now the first or last child, so the parent's own
        // link has to take its place.
        if (prev)
            prev->FNextSibling = self;
        else
            parent->FFirstChild = self;
        if (next)
            next->FPrevSibling = self;
        else
            parent->FLastChild = self;
        for (PTreeNode run = next; run; run = NextSiblingOf(run))
            ++run->Index;
    }
    // Passing states from an earlier place are dropped, also with amNoWhere, where nothing else is
    // done.
    node->States.Exclude(vsChecking).Exclude(vsCutOrCopy).Exclude(vsDeleting);
    if (mode == amNoWhere)
        return;
    ++parent->ChildCount;
    parent->States.Include(vsHasChildren);
    // The count goes up through all ancestors, while the height below is added only if the parent
    // is expanded and the node visible, since a collapsed parent's total leaves its children out.
    ChangeTotalCount(parent, node->TotalCount, true);
    if (parent->States.Contains(vsExpanded) && node->States.Contains(vsVisible)) {
        ChangeTotalHeight(parent, node->TotalHeight, true);
        // Only rows that are really shown count (a parent inside a collapsed
        // branch adds no visible rows).
        if (parent == FRoot || FullyVisible(parent))
            FVisibleCount += VisibleChildCount(node) + (GetEffectivelyVisible(node) ? 1 : 0);
    }
    if (parent != FRoot) {
        // One visible child is enough to clear the flag. A hidden one sets it only when it is the
        // sole child; with siblings the flag already tells the right thing about them.
        if (GetEffectivelyVisible(node))
            parent->States.Exclude(vsAllChildrenHidden);
        else if (parent->ChildCount == 1)
            parent->States.Include(vsAllChildrenHidden);
    }
}

// Takes the node out of its parent's list and totals but does not free it; DoFreeNode does that
// next. Focus and range anchor are given up first, so a focus handler runs while the node is still
// linked.
void TBaseNodeTree::UnlinkNode(PTreeNode node, bool keepFocus, bool parentClearing, bool reindex)
{
    ReleaseFromWorker();
    ++FCacheGeneration; // row tops change
    if (!node || node == FRoot)
        throw ETreeAssertion(QStringLiteral("Node must neither be nil nor the root node."));
    if (node == FFocusedNode && !keepFocus) {
        FFocusedNode = nullptr;
        DoFocusChanged(nullptr, FFocusedColumn);
    }
    if (node == FRangeAnchor)
        ResetRangeAnchor();
    PTreeNode parent = ParentOf(node);
    // Inside an update only the need is noted, and EndUpdate then sets the flags for all nodes in
    // one pass instead of once for each removed node.
    if (parent != FRoot && !parentClearing) {
        if (FUpdateCount > 0)
            ChangeStates({tsUpdateHiddenChildrenNeeded}, {});
        else
            UpdateHiddenChildrenFlag(parent);
    }
    // A node marked vsDeleting belongs to a parent that is being cleared. DeleteChildren and
    // FreeClearedSubtree cut the links and reset the totals themselves, so doing it here as well
    // would subtract twice.
    if (node->States.Contains(vsDeleting))
        return;
    node->States.Exclude(vsChecking);
    // Both values must be read now: removing the last child clears the parent's vsExpanded below,
    // and the height and row count would then be left uncorrected.
    const bool parentWasExpanded = parent->States.Contains(vsExpanded);
    const bool wasFullyVisible = FullyVisible(node);
    --parent->ChildCount;
    if (parent->ChildCount == 0) {
        parent->States.Exclude(vsAllChildrenHidden).Exclude(vsHasChildren);
        if (parent != FRoot)
            parent->States.Exclude(vsExpanded);
    }
    ChangeTotalCount(parent, -int64_t(node->TotalCount), true);
    if (parentWasExpanded && node->States.Contains(vsVisible))
        ChangeTotalHeight(parent, -int64_t(node->TotalHeight), true);
    if (wasFullyVisible)
        FVisibleCount -= VisibleChildCount(node) + (GetEffectivelyVisible(node) ? 1 : 0);
    PTreeNode prev = PrevSiblingOf(node);
    PTreeNode next = NextSiblingOf(node);
    if (prev)
        prev->FNextSibling = node->FNextSibling;
    else
        parent->FFirstChild = node->FNextSibling;
    if (next) {
        next->FPrevSibling = node->FPrevSibling;
        // Without reindex the siblings keep a gap in their numbers. That is for a caller that
        // removes several siblings and has only the last removal renumber them, as
        // DeleteSelectedNodes does.
        if (reindex) {
            uint32_t index = node->Index;
            for (PTreeNode run = next; run; run = NextSiblingOf(run))
                run->Index = index++;
        }
    } else
        parent->FLastChild = node->FPrevSibling;
}

// Fires OnStateChange only if some state really changes; entering a state that is already set is
// silent. The handler runs before FStates is updated and still sees the old set. A state named in
// both arguments ends up cleared, since leaving is applied last.
void TBaseNodeTree::ChangeStatesAndTell(TNodeTreeStates enterStates, TNodeTreeStates leaveStates)
{
    const TNodeTreeStates actuallyEntered = enterStates - FStates;
    const TNodeTreeStates actuallyLeft = FStates * leaveStates;
    if (!(actuallyEntered + actuallyLeft).Empty())
        Fire(OnStateChange, this, enterStates, leaveStates);
    FStates = (FStates + enterStates) - leaveStates;
}

// Remembers a change without reporting it. Structure changes use timer 6 and the fields with
// Structure in their names, selection changes use timer 5 and FLastChangedNode.
void TBaseNodeTree::NotePendingChange(bool structure, PTreeNode node, TChangeReason reason)
{
    if (structure) {
        // A change that is already pending has its timer stopped, so the delay starts again with
        // each new change and a quick series ends in one report.
        if (FStates.Contains(tsStructureChangePending))
            KillTreeTimer(6);
        else
            ChangeStates({tsStructureChangePending}, {});
        FLastStructureChangeNode = node;
        // The first reason is kept, and any second real one makes it crAccumulated, even the same
        // one: two times crChildAdded gives crAccumulated. crIgnore leaves a pending reason as it
        // is.
        if (FLastStructureChangeReason == crIgnore)
            FLastStructureChangeReason = reason;
        else if (reason != crIgnore)
            FLastStructureChangeReason = crAccumulated;
    } else {
        if (FStates.Contains(tsChangePending))
            KillTreeTimer(5);
        else
            ChangeStates({tsChangePending}, {});
        FLastChangedNode = node;
    }
}

// One of three things happens: inside an update the change stays pending until EndUpdate, with a
// delay and a window a timer is started, otherwise OnChange fires before this returns.
void TBaseNodeTree::NoteChange(PTreeNode node)
{
    NotePendingChange(false, node, crIgnore);
    if (FUpdateCount > 0)
        return;
    if (FChangeDelay > 0 && HasWindow() && !FStates.Contains(tsSynchMode))
        StartTreeTimer(5, FChangeDelay);
    else
        DoChange(node);
}

void TBaseNodeTree::NoteStructureChange(PTreeNode node, TChangeReason reason)
{
    NotePendingChange(true, node, reason);
    if (FUpdateCount > 0)
        return;
    // The stored node and reason are reported, not the arguments, because the reason may have
    // become crAccumulated through earlier changes.
    if (FChangeDelay > 0 && HasWindow() && !FStates.Contains(tsSynchMode))
        StartTreeTimer(6, FChangeDelay);
    else
        DoStructureChange(FLastStructureChangeNode, FLastStructureChangeReason);
}

// The pending state and node are cleared before the event, so a change made by the handler becomes
// pending anew instead of being wiped out afterwards.
void TBaseNodeTree::DoChange(PTreeNode node)
{
    KillTreeTimer(5);
    ChangeStates({}, {tsChangePending});
    FLastChangedNode = nullptr;
    Fire(OnChange, this, node);
}

void TBaseNodeTree::DoStructureChange(PTreeNode node, TChangeReason reason)
{
    KillTreeTimer(6);
    ChangeStates({}, {tsStructureChangePending});
    // The fields may be cleared ahead of the event because node and reason were passed by value
    // and still hold what is to be reported.
    FLastStructureChangeNode = nullptr;
    FLastStructureChangeReason = crIgnore;
    Fire(OnStructureChange, this, node, reason);
}

void TBaseNodeTree::TreeTimerExpired(int id)
{
    // The state is tested because the change may have been delivered in the meantime, for example
    // by EndUpdate; a late timer then does nothing.
    if (id == 5 && FStates.Contains(tsChangePending))
        DoChange(FLastChangedNode);
    else if (id == 6 && FStates.Contains(tsStructureChangePending))
        DoStructureChange(FLastStructureChangeNode, FLastStructureChangeReason);
}

void TBaseNodeTree::StartOperation(TTreeOperationKind kind)
{
    ++FOperationCount;
    Fire(OnStartOperation, this, kind);
    // Only the outermost operation resets the cancel flag, so one started inside another cannot
    // undo a cancel meant for the whole.
    if (FOperationCount == 1)
        FOperationCanceled = false;
}

void TBaseNodeTree::EndOperation(TTreeOperationKind kind)
{
    if (FOperationCount == 0)
        throw ETreeAssertion(QStringLiteral("EndOperation must not be called when no operation in progress."));
    // Lowered before the event, so the operation counts as closed even if the handler throws. The
    // cleanup in FullExpand relies on this when it compares the counts.
    --FOperationCount;
    Fire(OnEndOperation, this, kind);
}

// The result is positive when node2 lies deeper: levels 1 and 3 give 2, the other way round -2.
int TBaseNodeTree::LevelDifference(PTreeNode node1, PTreeNode node2) const
{
    if (!node1 || !node2)
        throw ETreeAssertion(QStringLiteral("Both nodes must be Assigned."));
    return int(GetNodeLevel(node2)) - int(GetNodeLevel(node1));
}

// Counts the rows shown below the node, without the node itself; a collapsed node gives 0. Whether
// the node's own parents are open is not looked at, so callers test that before they change
// FVisibleCount.
uint32_t TBaseNodeTree::VisibleChildCount(PTreeNode node) const
{
    if (!node->States.Contains(vsExpanded))
        return 0;
    // A walk down the expanded branches that keeps its place in the links, so
    // a branch of any depth needs no stack.
    uint32_t count = 0;
    PTreeNode run = FirstChildOf(node);
    while (run) {
        bool descend = false;
        // A node without vsVisible hides its whole branch. One that has it but is not effectively
        // visible adds no row itself, while its children are still counted if it is expanded.
        if (run->States.Contains(vsVisible)) {
            if (GetEffectivelyVisible(run))
                ++count;
            descend = run->States.Contains(vsExpanded) && run->FFirstChild != 0;
        }
        if (descend) {
            run = FirstChildOf(run);
            continue;
        }
        // At the end of a sibling list the walk climbs until a parent has a next sibling. Reaching
        // the starting node ends it, so siblings of that node are never counted.
        while (run != node && !NextSiblingOf(run))
            run = ParentOf(run);
        run = run == node ? nullptr : NextSiblingOf(run);
    }
    return count;
}

void TBaseNodeTree::UpdateHiddenChildrenFlag(PTreeNode node)
{
    // Three cases: with children the flag is set only if none is visible; without children but
    // with vsHasChildren it is cleared, since the children are still to be created; a real leaf
    // has it set.
    if (node->ChildCount > 0) {
        bool anyVisible = false;
        for (PTreeNode child = FirstChildOf(node); child && !anyVisible; child = NextSiblingOf(child))
            anyVisible = GetEffectivelyVisible(child);
        if (anyVisible)
            node->States.Exclude(vsAllChildrenHidden);
        else
            node->States.Include(vsAllChildrenHidden);
    } else if (node->States.Contains(vsHasChildren))
        node->States.Exclude(vsAllChildrenHidden);
    else
        node->States.Include(vsAllChildrenHidden);
}

// Uses the walk that initializes nothing, so bringing the flags up to date does not fire
// OnInitNode through the whole tree.
void TBaseNodeTree::UpdateAllHiddenChildrenFlags()
{
    for (PTreeNode run = GetFirstNoInit(); run; run = GetNextNoInit(run))
        UpdateHiddenChildrenFlag(run);
}

// ---------------------------------------------------------------------------
// Position cache

uint32_t TBaseNodeTree::PositionCacheSize() const
{
    if (FVisibleCount < 2)
        return 0;
    // Division rounded up, one entry for each started stretch of rows: exactly CacheThreshold rows
    // need 1 entry, one row more needs 2.
    return (FVisibleCount + CacheThreshold - 1) / CacheThreshold;
}

// Squeezes marked entries out in place and keeps the order of the others. The return value is the
// new count, or -1 for an empty input. The array keeps its size, so the caller has to cut it: five
// entries with two marked return 3.
int TBaseNodeTree::CompactNodeArray(TNodeArray &nodes, int count)
{
    if (count <= 0)
        return -1;
    int write = 0;
    for (int read = 0; read < count; ++read) {
        // The lowest address bit serves as the mark. Node records are aligned, so a real pointer
        // has that bit clear.
        if (reinterpret_cast<uintptr_t>(nodes[size_t(read)]) & 1)
            continue;
        nodes[size_t(write++)] = nodes[size_t(read)];
    }
    return write;
}

// Called ahead of a change to the rows. It takes the tree back from the worker, and the raised
// generation makes TakeWorkerResult drop a result computed for the old rows.
void TBaseNodeTree::StopCacheValidation()
{
    ReleaseFromWorker();
    ++FCacheGeneration;
    ChangeStates({tsStopValidation}, {tsUseCache, tsValidating});
}

// Marks the cache as out of date but keeps FStartIndex. InvalidatePositionCache also sets that
// index to 0, so that the next build starts at the first row.
void TBaseNodeTree::InvalidatePositionCacheState()
{
    ReleaseFromWorker();
    ++FCacheGeneration;
    ChangeStates({tsValidationNeeded}, {tsUseCache, tsValidating});
    // A tree that fits into one stretch gains nothing from the cache, so the window is asked to
    // validate only above CacheThreshold rows.
    if (FWindow && FVisibleCount > CacheThreshold)
        FWindow->TreeRequestValidation();
}

void TBaseNodeTree::InvalidatePositionCache()
{
    StopCacheValidation();
    FStartIndex = 0;
    if (!FStates.Contains(tsValidationNeeded))
        ChangeStates({tsValidationNeeded}, {});
    if (FWindow && FVisibleCount > CacheThreshold)
        FWindow->TreeRequestValidation();
}

// Takes effect only on the thread that built the tree; a call from any other thread returns
// without touching the worker's list.
void TBaseNodeTree::ReleaseFromWorkerSlow()
{
    if (std::this_thread::get_id() != FMainThread)
        return;
    tree_worker::RemoveTree(this);
}

TBaseNodeTree *TBaseNodeTree::TreeFromSerial(uint64_t serial)
{
    for (TBaseNodeTree *tree : LiveTrees())
        if (tree->FSerial == serial)
            return tree;
    return nullptr;
}

// Hands the cache over to the worker if that is useful and possible. True means the work is under
// way and TakeWorkerResult has to be called later to fetch it; false means nothing was started.
bool TBaseNodeTree::StartBackgroundValidation()
{
    // A finished result is collected first: if it is still good it sets tsUseCache and no new run
    // is needed.
    TakeWorkerResult();
    if (FStates.Contains(tsUseCache) || FVisibleCount <= CacheThreshold ||
        !tree_worker::WorkerRunning() || FWorkerHolds.load(std::memory_order_acquire))
        return false;
    ChangeStates({tsValidating}, {tsStopValidation, tsValidationNeeded});
    // The generation travels with the request. If any row changes before the result is back, the
    // two numbers differ and the result is thrown away.
    tree_worker::AddTree(this, FCacheGeneration);
    return true;
}

// Moves a finished worker cache into use. It does not wait: while the worker still holds the tree
// it returns false, and the caller may try again later.
bool TBaseNodeTree::TakeWorkerResult()
{
    TCache cache;
    uint32_t generation = 0;
    bool ready = false;
    {
        // The worker fills the slot before it lets go of the tree (clearing
        // FWorkerHolds with release); while it holds the tree, hands off.
        if (FWorkerHolds.load(std::memory_order_acquire))
            return false;
        ready = FWorkerResultReady;
        if (ready) {
            cache = std::move(FWorkerCache);
            generation = FWorkerCacheGeneration;
            FWorkerCache.clear();
            FWorkerResultReady = false;
        }
    }
    if (!ready)
        return false;
    // A result is useless if rows changed since the request or if a cache was built on this side
    // in the meantime. It has already been taken out of the slot, so it cannot be offered a second
    // time.
    if (generation != FCacheGeneration || FStates.Contains(tsUseCache)) {
        ChangeStates({}, {tsValidating});
        return false;
    }
    FPositionCache = std::move(cache);
    // All entries count as filled, so a later BuildPositionCache would go on from the last one
    // unless the index has been reset.
    FStartIndex = uint32_t(FPositionCache.size());
    ChangeStates({tsUseCache}, {tsValidating, tsValidationNeeded, tsStopValidation});
    return true;
}

// The worker's counterpart of BuildPositionCache: it writes to the cache it is given and leaves
// FPositionCache alone. False means it was stopped or found fewer than two rows; after a stop the
// cache may be partly filled.
bool TBaseNodeTree::BuildCacheForWorker(uint32_t visibleCount, TCache &cache) const
{
    auto *self = const_cast<TBaseNodeTree *>(this);
    // The same rounding as in PositionCacheSize, but from the number passed in, so the result fits
    // the row count the caller started with.
    const uint32_t size = visibleCount < 2 ? 0 : (visibleCount + CacheThreshold - 1) / CacheThreshold;
    cache.clear();
    cache.reserve(size + 1);
    PTreeNode run = self->GetFirstVisibleImpl(nullptr, true, false, false);
    uint32_t top = 0;
    uint32_t step = 0;
    PTreeNode last = nullptr;
    uint32_t walked = 0;
    while (run) {
        // The stop flag is looked at when walked is 0, 1024, 2048 and so on, which keeps the check
        // cheap while a waiting thread is released after at most 1024 rows.
        if ((walked & 1023) == 0 && FWorkerStop.load(std::memory_order_relaxed))
            return false;
        // step is 0 at rows 0, CacheThreshold, twice that and so on. Each such row is stored with
        // the summed height of all rows above it, so a search can start at the nearest entry
        // instead of at the top.
        if (step == 0 && cache.size() < size)
            cache.push_back(TCacheEntry{run, top});
        step = (step + 1) % CacheThreshold;
        top += run->NodeHeight;
        last = run;
        ++walked;
        run = self->GetNextVisibleImpl(run, true, false);
    }
    // Needed only when the walk found too few rows to fill all places. The entry holds the last
    // node, but top has already been moved past it and is the bottom of all rows.
    if (last && cache.size() < size)
        cache.push_back(TCacheEntry{last, top});
    return walked > 1;
}

// Fills the cache from FStartIndex on. With 0 it starts at the first visible node, otherwise it
// continues at the last entry already filled. The result tells whether it walked over more than
// one row.
bool TBaseNodeTree::BuildPositionCache()
{
    if (FStates.Contains(tsStopValidation) && !FStates.Contains(tsValidating))
        ChangeStates({}, {tsStopValidation});
    if (FStartIndex == 0)
        FPositionCache.clear();
    const uint32_t size = PositionCacheSize();
    FPositionCache.resize(size);
    // The number of rows may have shrunk since the last build, and the index must not point past
    // the resized array.
    FStartIndex = std::min(FStartIndex, size);
    PTreeNode run;
    uint32_t top;
    uint32_t index = FStartIndex;
    // When continuing, the last filled entry supplies node and top, and index steps back by one:
    // the first turn of the loop writes that entry again with the same values and counts the next
    // stretch from it.
    if (FStartIndex > 0 && FPositionCache[FStartIndex - 1].Node) {
        run = FPositionCache[FStartIndex - 1].Node;
        top = FPositionCache[FStartIndex - 1].AbsoluteTop;
        --index;
    } else {
        run = GetFirstVisibleNoInit(nullptr, true);
        top = 0;
    }
    uint32_t walked = 0;
    PTreeNode last = nullptr;
    uint32_t step = 0;
    while (run && index < size) {
        if (step == 0)
            FPositionCache[index++] = TCacheEntry{run, top};
        step = (step + 1) % CacheThreshold;
        top += run->NodeHeight;
        last = run;
        ++walked;
        run = GetNextVisibleNoInit(run, true);
    }
    // Skip to the end of the visible nodes for the closing entry.
    while (run) {
        top += run->NodeHeight;
        last = run;
        ++walked;
        run = GetNextVisibleNoInit(run, true);
    }
    if (last && index < size) {
        FPositionCache[index++] = TCacheEntry{last, top};
    }
    // Places that were not filled are cut off, so each entry left in the cache has a node.
    FPositionCache.resize(index);
    FStartIndex = index;
    return walked > 1;
}

// Builds the whole cache now, in the calling thread, unless it is valid already. tsUseCache is set
// last, after the entries are complete.
void TBaseNodeTree::ValidateCache()
{
    if (FStates.Contains(tsUseCache))
        return;
    FStartIndex = 0;
    ChangeStates({}, {tsStopValidation});
    BuildPositionCache();
    ChangeStates({tsUseCache}, {tsValidationNeeded});
}

// ---------------------------------------------------------------------------
// Creation, insertion and deletion

PTreeNode TBaseNodeTree::AddChild(PTreeNode parent, void *userData)
{
    // Null stands for the root and creates a top-level node. The result is null when the tree is
    // read-only, so callers cannot count on getting a node.
    CheckNode(parent, true, true);
    if (FOptions->MiscOptions().Contains(toReadOnly))
        return nullptr;
    CheckCanAddNodes();
    if (userData)
        CheckUserDataSpace(userData);
    if (!parent)
        parent = FRoot;
    // The parent's OnInitNode has to run before it gets a child, because that handler may itself
    // create children or expand the node.
    if (parent != FRoot && !parent->States.Contains(vsInitialized)) {
        InitializeNode(parent);
        // The initialisation's handlers may have changed the tree.
        CheckNode(parent, false, true);
        CheckCanAddNodes();
        if (FOptions->MiscOptions().Contains(toReadOnly))
            return nullptr;
    }
    if (CanAppendChildQuickly()) {
        PTreeNode result = AppendChildQuickly(parent);
        if (userData) {
            // Copies the pointer itself into the node's data, not what it points to. The object
            // still has to be released by the program, for which OnFreeNode is the place.
            std::memcpy(result->Data(), &userData, sizeof userData);
            // Makes DoFreeNode fire OnFreeNode even if the node is never initialized; otherwise
            // the program would not learn that its pointer goes away.
            result->States.Include(vsOnFreeNodeCallRequired);
        }
        return result;
    }
    {
        // Raises the update count without the events and the closing work of BeginUpdate and
        // EndUpdate. Meanwhile NoteStructureChange only notes, so no handler runs between linking
        // the child and the end of this block.
        struct TPrivateUpdate
        {
            uint32_t &Count;
            explicit TPrivateUpdate(uint32_t &c) : Count(c) { ++Count; }
            ~TPrivateUpdate() { --Count; }
        } bracket(FUpdateCount);
        // What SetChildCount does for one more child, without its checks
        // again: adding one node at a time is how large trees are built.
        ReleaseFromWorker();
        StopCacheValidation();
        AppendChildren(parent, 1);
        NoteStructureChange(parent == FRoot ? nullptr : parent, crChildAdded);
        // A new child starts with vsVisible, so the parent no longer has hidden children only.
        parent->States.Exclude(vsAllChildrenHidden);
    }
    PTreeNode result = LastChildOf(parent);
    if (userData) {
        std::memcpy(result->Data(), &userData, sizeof userData);
        result->States.Include(vsOnFreeNodeCallRequired);
    }
    // The position cache was marked stale when the child was appended.
    if (FUpdateCount == 0) {
        InvalidatePositionCache();
        // The change noted in the block above could only become pending there. With the count back
        // at 0 this call reports it or starts the delay.
        if (FStates.Contains(tsStructureChangePending))
            NoteStructureChange(parent == FRoot ? nullptr : parent, crChildAdded);
        InvalidateToBottom(parent);
        UpdateScrollBars(true);
    }
    return result;
}

// Inside an update, after the first child added, the position cache is
// already stopped and marked stale and a structure change is already pending
// (CanAppendChildQuickly): none of the state changes of the general way would
// change anything or tell a state handler anything, and what is left for each
// further child is its record, two links and the counts of the nodes above
// it. That is how large trees are built, one AddChild after the other. This
// does what AppendChildren(parent, 1) and the notes around it in AddChild do
// then, with both walks up the parents in one pass where they meet.
PTreeNode TBaseNodeTree::AppendChildQuickly(PTreeNode parent)
{
    PTreeNode last = LastChildOf(parent);
    TTreeNode record = FreshRecord(FDefaultNodeHeight);
    // Indexes run from 0 without gaps in a sibling list, so the last child's index gives the next
    // one without counting.
    record.Index = last ? last->Index + 1 : 0;
    record.FParent = FStore.LinkOf(parent);
    record.FPrevSibling = parent->FLastChild;
    // Taken first: when the store is full nothing has changed yet.
    PTreeNode child = FStore.Allocate(record);
    const uint32_t childLink = FStore.LinkOf(child);
    if (last)
        last->FNextSibling = childLink;
    else
        parent->FFirstChild = childLink;
    parent->FLastChild = childLink;
    ++parent->ChildCount;
    ++FCacheGeneration;
    const bool expanded = parent->States.Contains(vsExpanded);
    // The new row is shown only if its parent is open and can itself be reached through open,
    // visible parents. The child has no children yet, so exactly one row is added.
    if (expanded && FullyVisibleRaw(parent))
        ++FVisibleCount;
    parent->States.Include(vsHasChildren);
    parent->States.Exclude(vsAllChildrenHidden).Exclude(vsHeightMeasured);
    PTreeNode run = parent;
    if (expanded) {
        // The new row's height goes up as far as rows are shown.
        for (;;) {
            run->TotalHeight += FDefaultNodeHeight;
            ++run->TotalCount;
            PTreeNode up = ParentOf(run);
            // Here the height stops going up, and run moves on to the parent before the break so
            // that no node is counted twice. With an expanded parent inside a collapsed one, the
            // first gets height and count, the second and all above it only the count from the
            // loop below.
            if (!run->States.Contains(vsVisible) || run == FRoot || !up || !up->States.Contains(vsExpanded)) {
                run = up;
                break;
            }
            run = up;
        }
        FRangeY = FRoot->TotalHeight + FBottomSpace - FRoot->NodeHeight;
    }
    for (; run; run = ParentOf(run))
        ++run->TotalCount;
    if (FWindow && FVisibleCount > CacheThreshold)
        FWindow->TreeRequestValidation();
    // The pending structure change, as NotePendingChange notes one more.
    KillTreeTimer(6);
    FLastStructureChangeNode = parent == FRoot ? nullptr : parent;
    // The same rule as in NotePendingChange: a reason already pending turns into crAccumulated.
    FLastStructureChangeReason = FLastStructureChangeReason == crIgnore ? crChildAdded : crAccumulated;
    return child;
}

// Creates a node next to or inside the given one. amNoWhere and a read-only tree give null.
// Everything that can be refused by the checks is refused before the record is made, so these
// leave no unlinked node behind.
PTreeNode TBaseNodeTree::InsertNode(PTreeNode node, TTreeNodeAttachMode mode, void *userData)
{
    CheckNode(node, true, true);
    if (mode == amNoWhere)
        return nullptr;
    if (FOptions->MiscOptions().Contains(toReadOnly))
        return nullptr;
    CheckCanAddNodes();
    CheckUserDataSpace(userData);
    if (!node)
        node = FRoot;
    // The root has no siblings a node could stand beside, so before and after it become first and
    // last child. Null has already been turned into the root.
    if (node == FRoot) {
        if (mode == amInsertBefore)
            mode = amAddChildFirst;
        else if (mode == amInsertAfter)
            mode = amAddChildLast;
    }
    // Only the child modes make the given node a parent, and a parent has to be initialized before
    // it gets children. For a sibling it does not matter.
    if ((mode == amAddChildFirst || mode == amAddChildLast) && node != FRoot &&
        !node->States.Contains(vsInitialized))
        InitializeNode(node);
    StopCacheValidation();
    PTreeNode result = NewNodeRecord();
    LinkNode(result, node, mode);
    if (userData) {
        std::memcpy(result->Data(), &userData, sizeof userData);
        result->States.Include(vsOnFreeNodeCallRequired);
    }
    InvalidatePositionCacheState();
    if (FUpdateCount == 0) {
        InvalidatePositionCache();
        UpdateScrollBars(true);
        // Rows move from the insertion point down. For amInsertBefore the new node is the higher
        // of the two, otherwise the given node lies above it or holds it.
        InvalidateToBottom(mode == amInsertBefore ? result : node);
    }
    // The new node itself is reported with crNodeAdded, whereas AddChild reports the parent with
    // crChildAdded.
    NoteStructureChange(result, crNodeAdded);
    return result;
}

// Gives the slot back after dropping each field of the tree that might still point to it; a field
// left out would refer to a slot that can be used for another node. The node must be unlinked and
// without children by now.
void TBaseNodeTree::DoFreeNode(PTreeNode node)
{
    if (node == FLastChangedNode)
        FLastChangedNode = nullptr;
    if (node == FCurrentHotNode)
        FCurrentHotNode = nullptr;
    if (node == FDropTargetNode)
        FDropTargetNode = nullptr;
    if (node == FLastStructureChangeNode)
        FLastStructureChangeNode = nullptr;
    // The plan to select this node passes to its parent, so that EnsureNodeSelected stays close
    // by. For a top-level node nothing is left, and the first visible node is taken later.
    if (node == FNextNodeToSelect)
        FNextNodeToSelect = ParentOf(node) == FRoot ? nullptr : ParentOf(node);
    if (node == FFocusedNode)
        FFocusedNode = nullptr;
    if (node == FLastSelected)
        FLastSelected = nullptr;
    if (node == FRangeAnchor)
        FRangeAnchor = nullptr;
    if (node == FCheckNode)
        FCheckNode = nullptr;
    if (node == FLastSearchNode)
        FLastSearchNode = nullptr;
    // The slot is released also when a handler raises.
    struct TRelease
    {
        // The destructor runs when the method ends, thus after OnFreeNode, and the handler can
        // still read the node's data.
        TNodeStore &Store;
        PTreeNode Node;
        ~TRelease() { Store.Release(Node); }
    } release{FStore, node};
    if (node->States.Contains(vsSelected))
        RemoveFromSelectionInternally(node);
    // A node that was never initialized and never had its data handed out goes silently, since the
    // program cannot have stored anything in it through these methods.
    if (node->States.Contains(vsInitialized) || node->States.Contains(vsOnFreeNodeCallRequired))
        Fire(OnFreeNode, this, node);
}

// Deletes one node with all below it: children first, then the links, then the slot. Null, the
// root and a read-only tree are ignored. With parentClearing the checks and reports are left to
// the caller.
void TBaseNodeTree::DeleteNodeEx(PTreeNode node, bool reindex, bool parentClearing)
{
    ReleaseFromWorker();
    CheckNode(node, true, true);
    if (!node || node == FRoot || FOptions->MiscOptions().Contains(toReadOnly))
        return;
    if (!parentClearing)
        CheckCanFreeNodes();
    const TFreeingScope freeing(FFreeingDepth);
    PTreeNode parent = ParentOf(node);
    // Noted before the node goes. Outside an update and without a delay the handler therefore runs
    // while the node is still in the tree.
    if (!parentClearing)
        NoteStructureChange(parent == FRoot ? nullptr : parent, crChildDeleted);
    // UpdateScrollBars may move the view when the tree gets shorter. The old offsets show that
    // further down, and then everything is repainted and not just the rows below.
    const int lastOffsetX = FOffsetX;
    const int lastOffsetY = FOffsetY;
    if (node->States.Contains(vsSelected)) {
        if (FUpdateCount == 0) {
            // Report the selection change at once.
            const bool synch = FStates.Contains(tsSynchMode);
            // In synch mode NoteChange skips the delay timer, so OnChange has fired before the
            // node it concerns is freed.
            ChangeStates({tsSynchMode}, {});
            struct TRestore
            {
                TBaseNodeTree *Tree;
                bool Synch;
                ~TRestore()
                {
                    // The mode is left only if it was not on before; a caller's own BeginSynch
                    // stays in force.
                    if (!Synch)
                        Tree->ChangeStates({}, {tsSynchMode});
                }
            } restore{this, synch};
            RemoveFromSelection(node);
            InvalidateToBottom(parent);
        } else
            RemoveFromSelectionInternally(node);
    } else
        InvalidateToBottom(parent);
    if (FStates.Contains(tsHint))
        ChangeStates({}, {tsHint});
    if (!parentClearing)
        StopCacheValidation();
    // A handler that raises while the subtree is freed does not stop the
    // teardown: the node still leaves the tree, then the error goes on.
    std::exception_ptr failure;
    try {
        DeleteChildren(node, false);
    } catch (...) {
        failure = std::current_exception();
    }
    // DeleteChildren has brought the node's totals down to itself alone, so unlinking takes just
    // this one node off the parents, and nothing is subtracted twice.
    UnlinkNode(node, false, parentClearing, reindex);
    DoFreeNode(node);
    if (failure)
        std::rethrow_exception(failure);
    if (!parentClearing) {
        // Computed again after the node has left the list, since the removed one may have been the
        // last visible child.
        if (parent != FRoot)
            UpdateHiddenChildrenFlag(parent);
        InvalidatePositionCacheState();
        if (FUpdateCount == 0) {
            InvalidatePositionCache();
            UpdateScrollBars(true);
            if (lastOffsetX != FOffsetX || lastOffsetY != FOffsetY)
                InvalidateAll();
            // Last of all, because it may select and focus another node and call handlers, which
            // should find a finished tree.
            EnsureNodeSelected();
        }
    }
}

// Frees everything below the node and resets its totals, links and expanded state. With
// resetHasChildren it also loses vsHasChildren; otherwise it still says it has children, and they
// can be asked for again.
void TBaseNodeTree::DeleteChildren(PTreeNode node, bool resetHasChildren)
{
    ReleaseFromWorker();
    CheckNode(node, true, true);
    if (!node || node->ChildCount == 0 || FOptions->MiscOptions().Contains(toReadOnly)) {
        if (resetHasChildren && node && !FOptions->MiscOptions().Contains(toReadOnly))
            node->States.Exclude(vsHasChildren);
        return;
    }
    // A node marked vsDeleting is being removed by a caller that has passed this check already.
    if (!node->States.Contains(vsDeleting))
        CheckCanFreeNodes();
    const TFreeingScope freeing(FFreeingDepth);
    std::exception_ptr failure;
    {
        struct TPrivateUpdate
        {
            uint32_t &Count;
            explicit TPrivateUpdate(uint32_t &c) : Count(c) { ++Count; }
            ~TPrivateUpdate() { --Count; }
        } bracket(FUpdateCount);
        StopCacheValidation();
        // Decided once, before the children go and vsExpanded is cleared: rows are subtracted only
        // if they were counted in FVisibleCount. A node being deleted is left out because its rows
        // were taken off along with its parent's.
        const bool countsRows =
            node == FRoot || (node->States.Contains(vsExpanded) && FullyVisible(node) && !node->States.Contains(vsDeleting));
        PTreeNode child = LastChildOf(node);
        while (child) {
            PTreeNode prev = PrevSiblingOf(child);
            if (countsRows && child->States.Contains(vsVisible))
                FVisibleCount -= VisibleChildCount(child) + (GetEffectivelyVisible(child) ? 1 : 0);
            // The mark tells UnlinkNode to leave links and totals alone, because the whole list is
            // reset below.
            child->States.Include(vsDeleting);
            // The child before this one becomes the end of the list, so a handler that walks the
            // siblings does not reach a freed slot.
            if (prev)
                prev->FNextSibling = 0;
            // Every child goes, also after a handler raised; the first error is
            // raised again once the node is consistent.
            FreeClearedSubtree(child, failure);
            child = prev;
        }
        if (resetHasChildren)
            node->States.Exclude(vsHasChildren);
        if (node != FRoot)
            node->States.Exclude(vsExpanded);
        node->ChildCount = 0;
        // The root has nothing above it, and the nodes above one being deleted are corrected by
        // the method that deletes it. So the totals are simply set, without climbing.
        if (node == FRoot || node->States.Contains(vsDeleting)) {
            node->TotalHeight = node->NodeHeight;
            node->TotalCount = 1;
            if (node == FRoot)
                FRangeY = FBottomSpace;
        } else {
            // The absolute value is turned into a difference by ChangeTotalHeight. An open node
            // with a row of 18 and three such children has 72, so -54 goes to it and to the open
            // parents. If it was collapsed its total is 18 already and nothing changes.
            const int64_t ownHeight = GetEffectivelyFiltered(node) ? 0 : node->NodeHeight;
            // The node is collapsed now: its parent chain counted its old
            // total only while the node was expanded, so adjust with the
            // node's old contribution.
            ChangeTotalHeight(node, ownHeight, false);
            ChangeTotalCount(node, 1, false);
        }
        node->FFirstChild = node->FLastChild = 0;
        InvalidatePositionCacheState();
    }
    if (FUpdateCount == 0) {
        InvalidatePositionCache();
        UpdateScrollBars(true);
        InvalidateToBottom(node);
        if (FStates.Contains(tsChangePending))
            DoChange(FLastChangedNode);
        EnsureNodeSelected();
    }
    // Raised before the structure change is noted: the node is consistent by now, but after a
    // failed handler OnStructureChange is not fired for it.
    if (failure)
        std::rethrow_exception(failure);
    if (!node->States.Contains(vsDeleting))
        NoteStructureChange(node == FRoot ? nullptr : node, crChildDeleted);
}

void TBaseNodeTree::FreeClearedSubtree(PTreeNode top, std::exception_ptr &failure)
{
    // `top` is marked vsDeleting by its parent, which is being cleared. Its
    // subtree goes children first, the last child of each node first, and
    // every node is freed also after a handler raised (the first error is
    // kept for the caller). The walk keeps its place in the nodes' own links
    // (a node's last child is cut off before it is entered), so a chain of
    // any depth needs no stack.
    ReleaseFromWorker();
    const TFreeingScope freeing(FFreeingDepth);
    // Works only inside a catch block, where there is a current exception. Later errors are
    // dropped in favour of the first.
    const auto keep = [&failure] {
        if (!failure)
            failure = std::current_exception();
    };
    // What deleting a node does before its children go.
    const auto enter = [&](PTreeNode node) {
        try {
            if (node->States.Contains(vsSelected))
                RemoveFromSelectionInternally(node);
            else
                InvalidateToBottom(ParentOf(node));
            if (FStates.Contains(tsHint))
                ChangeStates({}, {tsHint});
        } catch (...) {
            keep();
        }
    };
    enter(top);
    PTreeNode node = top;
    for (;;) {
        // For children A and B the walk enters B first and FLastChild then points to A; after A it
        // is 0 and the node counts as empty. ChildCount is still 2 then, which is how the block
        // below knows that there is something to reset.
        if (PTreeNode last = LastChildOf(node)) {
            // Cut the last child off; the node's counts are reset when it is
            // left, as a cleared node's are.
            node->FLastChild = last->FPrevSibling;
            if (PTreeNode prev = PrevSiblingOf(last))
                prev->FNextSibling = 0;
            last->States.Include(vsDeleting);
            enter(last);
            node = last;
            continue;
        }
        if (node->ChildCount > 0) {
            node->States.Exclude(vsExpanded);
            node->ChildCount = 0;
            node->TotalHeight = node->NodeHeight;
            node->TotalCount = 1;
            node->FFirstChild = node->FLastChild = 0;
            InvalidatePositionCacheState();
        }
        // Read before DoFreeNode releases the slot. For the top node it is null, which ends the
        // walk without touching the parent being cleared.
        PTreeNode parent = node == top ? nullptr : ParentOf(node);
        // Two separate blocks, so that a focus handler that throws in UnlinkNode does not keep the
        // node from being freed.
        try {
            UnlinkNode(node, false, true, false);
        } catch (...) {
            keep();
        }
        try {
            DoFreeNode(node);
        } catch (...) {
            keep();
        }
        if (!parent)
            return;
        node = parent;
    }
}

// Removes all nodes and keeps the root. A read-only tree is left alone unless it is being
// destroyed, and an open iteration makes the call throw.
void TBaseNodeTree::Clear()
{
    ReleaseFromWorker();
    if (FRoot->ChildCount == 0 || (FOptions->MiscOptions().Contains(toReadOnly) && !HasState(csDestroying)))
        return;
    CheckCanFreeNodes();
    TUpdateScope update(this);
    StopCacheValidation();
    if (FStates.Contains(tsCutPending) || FStates.Contains(tsCopyPending))
        ChangeStates({}, {tsCutPending, tsCopyPending});
    ClearSelection();
    // The pointers are dropped before the nodes go. UnlinkNode then finds no focused node and
    // fires no focus change for nodes that are about to vanish.
    FFocusedNode = nullptr;
    FLastSelected = nullptr;
    FCurrentHotNode = nullptr;
    FDropTargetNode = nullptr;
    FLastChangedNode = nullptr;
    FRangeAnchor = nullptr;
    FCheckNode = nullptr;
    FLastSearchNode = nullptr;
    DeleteChildren(FRoot, true);
    FOffsetX = 0;
    FOffsetY = 0;
}

// Deletes the selection from a sorted copy, because each deletion also takes its node out of the
// selection array.
void TBaseNodeTree::DeleteSelectedNodes()
{
    if (FSelectionCount == 0 || FOptions->MiscOptions().Contains(toReadOnly))
        return;
    CheckCanFreeNodes();
    TUpdateScope update(this);
    TNodeArray nodes = GetSortedSelection(true);
    // Runs from the end and renumbers siblings only when the next node to delete has another
    // parent. With indexes 1 and 3 selected under one parent, 3 goes without renumbering, then 1
    // goes and all nodes after it are numbered again in one pass.
    for (size_t i = nodes.size(); i-- > 1;)
        DeleteNodeEx(nodes[i], ParentOf(nodes[i]) != ParentOf(nodes[i - 1]), false);
    if (!nodes.empty())
        DeleteNodeEx(nodes[0], true, false);
}

// Collects first and changes afterwards, since setting one state may call handlers or alter other
// nodes during the walk. Each node is therefore looked at again before it is set.
void TBaseNodeTree::ClearChecked()
{
    TNodeArray checked;
    for (PTreeNode run = GetFirstNoInit(); run; run = GetNextNoInit(run))
        if (run->CheckState != csUncheckedNormal)
            checked.push_back(run);
    for (PTreeNode node : checked)
        if (FStore.IsLive(node) && node->CheckState != csUncheckedNormal)
            SetCheckState(node, csUncheckedNormal);
}

// Gives access to the user data and takes this as use of it: from now on OnFreeNode fires for the
// node, initialized or not. Null and the root give null, but an unknown or zero data size throws
// first.
unsigned char *TBaseNodeTree::GetNodeDataChecked(PTreeNode node)
{
    if (FNodeDataSize <= 0)
        throw ETreeAssertion(QStringLiteral("NodeDataSize not initialized."));
    CheckNode(node, true, true);
    if (!node || node == FRoot)
        return nullptr;
    node->States.Include(vsOnFreeNodeCallRequired);
    return node->Data();
}

// Stores a pointer in the node's data, replacing what was there without releasing it. A size that
// has not been asked yet is -1 and also fails the test.
void TBaseNodeTree::SetNodeData(PTreeNode node, void *userData)
{
    CheckNode(node, false, false);
    if (FNodeDataSize < int(sizeof(void *)))
        throw ETreeAssertion(ClassName() +
                             QStringLiteral(": Cannot set initial user data because there is not enough user data space allocated."));
    std::memcpy(node->Data(), &userData, sizeof userData);
    node->States.Include(vsOnFreeNodeCallRequired);
}

// Counts the parents below the hidden root: a top-level node has level 0, its child level 1. Null
// and the root give 0 too, so 0 alone does not prove a top-level node.
uint32_t TBaseNodeTree::GetNodeLevel(PTreeNode node) const
{
    CheckNode(node, true, true);
    if (!node || node == FRoot)
        return 0;
    uint32_t level = 0;
    for (PTreeNode run = ParentOf(node); run != FRoot; run = ParentOf(run))
        ++level;
    return level;
}

// The climb includes the hidden root, which therefore counts as a parent of every other node. A
// node is not its own parent.
bool TBaseNodeTree::HasAsParent(PTreeNode node, PTreeNode potentialParent) const
{
    CheckNode(node, true, true);
    CheckNode(potentialParent, true, true);
    if (!node || !potentialParent || node == potentialParent)
        return false;
    for (PTreeNode run = ParentOf(node); run; run = ParentOf(run))
        if (run == potentialParent)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Expanding and collapsing (no window, no animation)

void TBaseNodeTree::ToggleNode(PTreeNode node)
{
    ReleaseFromWorker();
    CheckNode(node, true, true);
    // vsToggling stops a handler from toggling the same node again while its heights and row
    // counts are half changed.
    if (!node || node == FRoot || node->States.Contains(vsToggling))
        return;
    struct TToggling
    {
        TBaseNodeTree *Tree;
        PTreeNode Node;
        ~TToggling()
        {
            // Handlers run during the toggle and the node may be gone when it ends, so its states
            // are touched only while the slot is live.
            if (Tree->FStore.IsLive(Node))
                Node->States.Exclude(vsToggling);
        }
    } toggling{this, node};
    node->States.Include(vsToggling);
    auto childHeights = [this](PTreeNode n) {
        int64_t sum = 0;
        // The children's totals already contain their own open branches, so one pass over the
        // direct children is enough. Hidden ones are left out, as LinkNode does.
        for (PTreeNode child = FirstChildOf(n); child; child = NextSiblingOf(child))
            if (child->States.Contains(vsVisible))
                sum += child->TotalHeight;
        return sum;
    };
    if (node->States.Contains(vsExpanded)) {
        bool allowed = true;
        Fire(OnCollapsing, this, node, allowed);
        if (!allowed)
            return;
        const bool shown = FullyVisible(node) && !GetEffectivelyFiltered(node);
        // Counted before vsExpanded goes, since VisibleChildCount gives 0 for a collapsed node.
        const uint32_t rows = VisibleChildCount(node);
        if (FWindow && FUpdateCount == 0 && !FStates.Contains(tsCollapsing) && VisiblePath(node))
            FWindow->TreeAnimateToggle(node, -childHeights(node));
        ChangeTotalHeight(node, -childHeights(node), true);
        node->States.Exclude(vsExpanded);
        if (shown || VisiblePath(node))
            FVisibleCount -= rows;
        InvalidatePositionCacheState();
        Fire(OnCollapsed, this, node);
        NotifyAccessible(0x800A); // state change
        // Inside an event handler freeing nodes would throw in CheckCanFreeNodes, so the children
        // are then simply kept.
        if (FOptions->AutoOptions().Contains(toAutoFreeOnCollapse) && node->ChildCount > 0 && FEventDepth == 0) {
            DeleteChildren(node, false);
            // Keeps the node expandable: the next toggle finds vsHasChildren without children and
            // asks for them through InitNodeChildren.
            node->States.Include(vsHasChildren);
        }
    } else {
        bool allowed = true;
        Fire(OnExpanding, this, node, allowed);
        if (!allowed)
            return;
        // A node never shown yet learns here whether it has children.
        EnsureInitialized(node);
        if (node->States.Contains(vsHasChildren) && node->ChildCount == 0)
            InitNodeChildren(node);
        // A node that turns out to be a leaf stays unexpanded. OnExpanding has fired by then, so
        // that event alone does not mean OnExpanded will follow.
        if (node->ChildCount == 0)
            return;
        // Measured before childHeights is called, so that the real heights enter the node's total
        // and not the default ones.
        if (FOptions->MiscOptions().Contains(toVariableNodeHeight))
            for (PTreeNode child = FirstChildOf(node); child; child = NextSiblingOf(child))
                if (child->States.Contains(vsVisible))
                    MeasureItemHeight(nullptr, child);
        if (FWindow && FUpdateCount == 0 && !FStates.Contains(tsExpanding) && !FStates.Contains(tsPainting) &&
            VisiblePath(node) && node->States.Contains(vsVisible))
            FWindow->TreeAnimateToggle(node, childHeights(node));
        // Set before the rows are counted, because VisibleChildCount returns 0 as long as the flag
        // is missing.
        node->States.Include(vsExpanded);
        ChangeTotalHeight(node, childHeights(node), true);
        if (VisiblePath(node) && node->States.Contains(vsVisible))
            FVisibleCount += VisibleChildCount(node);
        InvalidatePositionCacheState();
        Fire(OnExpanded, this, node);
        NotifyAccessible(0x800A); // state change
    }
    if (FUpdateCount == 0) {
        InvalidatePositionCache();
        UpdateScrollBars(true);
        InvalidateToBottom(node);
        if (FWindow && FStore.IsLive(node) && node->States.Contains(vsExpanded) && node->ChildCount > 0 &&
            !FStates.Contains(tsPainting))
            FWindow->TreeNodeExpanded(node);
    }
}

// Expands the node and all below it, or the whole tree for null or the root. Nodes already open
// are passed over, and a cancel stops the walk but leaves what has been expanded open.
void TBaseNodeTree::FullExpand(PTreeNode node)
{
    CheckNode(node, true, true);
    if (FRoot->TotalCount < 2)
        return;
    // A long operation the program can follow and cancel; the state keeps
    // the toggles from animating or scrolling one by one. A handler that
    // throws on the way leaves neither the state nor the operation open.
    struct TExpandRun
    {
        TBaseNodeTree *Tree;
        uint32_t OperationsBefore;
        bool Done = false;
        ~TExpandRun()
        {
            if (Done)
                return;
            Tree->ChangeStates({}, {tsExpanding});
            // StartOperation raises the count before its event. The comparison shows whether the
            // operation was opened at all, also if its own handler threw.
            if (Tree->FOperationCount > OperationsBefore) {
                try {
                    Tree->EndOperation(okExpand);
                } catch (...) {
                    // The first exception is the one that travels on.
                }
            }
        }
    } run{this, FOperationCount};
    ChangeStates({tsExpanding}, {});
    StartOperation(okExpand);
    {
        TUpdateScope update(this);
        const bool whole = !node || node == FRoot;
        PTreeNode start = whole ? GetFirst() : node;
        if (start)
            EnsureInitialized(start);
        // Found before anything is expanded. It is the first node behind the branch, and the walk
        // ends there; null means it runs to the end of the tree.
        PTreeNode stop = whole ? nullptr : NextAfterSubtree(node);
        // Leaves are toggled too: a tree that fills a node's children when
        // it expands (OnExpanding) shows them as a leaf until then.
        for (PTreeNode n = start; n && n != stop && !OperationCanceled(); n = GetNext(n))
            if (!n->States.Contains(vsExpanded))
                ToggleNode(n);
    }
    // Set before the closing calls: if one of their handlers throws, the destructor must not end
    // the operation a second time.
    run.Done = true;
    ChangeStates({}, {tsExpanding});
    EndOperation(okExpand);
}

// Goes backwards from the last node, so children are collapsed before their parents, and the given
// node comes last. The walk initializes nothing, so nodes never looked at stay that way.
void TBaseNodeTree::FullCollapse(PTreeNode node)
{
    CheckNode(node, true, true);
    TUpdateScope update(this);
    PTreeNode start = node && node != FRoot ? node : nullptr;
    PTreeNode run = GetLastNoInit(start);
    while (run && run != start) {
        if (run->States.Contains(vsExpanded))
            ToggleNode(run);
        run = GetPreviousNoInit(run);
    }
    if (start && start->States.Contains(vsExpanded))
        ToggleNode(start);
}

void TBaseNodeTree::DoResetNode(PTreeNode node)
{
    Fire(OnResetNode, this, node);
}

// Runs OnInitNode again for nodes that are initialized; others are left alone, since they get
// their turn when first needed. Null or the root without recursive means the top-level nodes only.
void TBaseNodeTree::ReinitNode(PTreeNode node, bool recursive)
{
    ReleaseFromWorker();
    CheckNode(node, true, true);
    // A node is initialised again after everything below it.
    const auto reinit = [this](PTreeNode n) {
        if (n->States.Contains(vsInitialized)) {
            // Dropping the mark lets the height be measured again, as the new content may need
            // another one.
            n->States.Exclude(vsHeightMeasured);
            InitializeNode(n);
            NodeContentChanged(n);
            InvalidateNode(n);
        }
    };
    const bool all = !node || node == FRoot;
    if (recursive)
        WalkBelow(*this, all ? FRoot : node, [](PTreeNode, size_t) { return true; }, reinit, [] { return false; });
    else if (all)
        WalkBelow(*this, FRoot, [](PTreeNode, size_t) { return false; }, reinit, [] { return false; });
    if (!all)
        reinit(node);
}

// ---------------------------------------------------------------------------
// Update blocks and synchronous mode

bool TBaseNodeTree::OnMainThread() const
{
    // With an application object its thread decides; without one, the thread that constructed the
    // tree stands in for it.
    const QThread *mainThread = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    return mainThread ? QThread::currentThread() == mainThread : std::this_thread::get_id() == FMainThread;
}

// Opens an update block, which may be nested: the outermost reports usBegin, inner ones usUpdate.
// While it is open changes are collected, and each call needs its EndUpdate.
void TBaseNodeTree::BeginUpdate()
{
    if (!OnMainThread())
        throw ETreeAssertion(QStringLiteral("UI controls like ") + ClassName() +
                             QStringLiteral(" should only be manipulated through the main thread."));
    if (!HasState(csDestroying))
        DoUpdating(FUpdateCount == 0 ? usBegin : usUpdate);
    ++FUpdateCount;
    ChangeStates({tsUpdating}, {});
}

// Only the outermost call does the collected work, in this order: hidden-children flags, position
// cache, scroll bars, structure change, selection change, repaint, and at last the check for a
// selected node.
void TBaseNodeTree::EndUpdate()
{
    if (FUpdateCount > 0)
        --FUpdateCount;
    if (HasState(csDestroying))
        return;
    if (FUpdateCount == 0 && FStates.Contains(tsUpdating)) {
        if (FStates.Contains(tsUpdateHiddenChildrenNeeded)) {
            UpdateAllHiddenChildrenFlags();
            ChangeStates({}, {tsUpdateHiddenChildrenNeeded});
        }
        // Left before the handlers below are called, so they see a tree that is no longer
        // updating.
        ChangeStates({}, {tsUpdating});
        InvalidatePositionCacheState();
        InvalidatePositionCache();
        if (HasWindow())
            UpdateScrollBars(false);
        if (FStates.Contains(tsStructureChangePending))
            DoStructureChange(FLastStructureChangeNode, FLastStructureChangeReason);
        // A destructor does the repaint, so it comes after OnChange and also takes place if that
        // handler throws.
        struct TAfterChange
        {
            TBaseNodeTree *Tree;
            ~TAfterChange()
            {
                if (Tree->HasWindow())
                    Tree->InvalidateAll();
            }
        } after{this};
        if (FStates.Contains(tsChangePending))
            DoChange(FLastChangedNode);
    }
    if (FUpdateCount == 0) {
        DoUpdating(usEnd);
        EnsureNodeSelected();
    } else
        DoUpdating(usUpdate);
}

// Starts synch mode, in which changes are reported without delay. The outermost call stops the
// timers and delivers what is still pending, so no late report from before arrives while the mode
// is on.
void TBaseNodeTree::BeginSynch()
{
    if (!HasState(csDestroying)) {
        if (FSynchUpdateCount == 0) {
            DoUpdating(usBeginSynch);
            for (int id : {5, 6, 1, 2, 3, 4, 7})
                KillTreeTimer(id);
            FSearchBuffer.clear();
            FLastSearchNode = nullptr;
            ChangeStates({}, {tsEditPending, tsIncrementalSearching, tsScrolling, tsScrollPending});
            if (FStates.Contains(tsStructureChangePending))
                DoStructureChange(FLastStructureChangeNode, FLastStructureChangeReason);
            if (FStates.Contains(tsChangePending))
                DoChange(FLastChangedNode);
        } else
            DoUpdating(usSynch);
    }
    ++FSynchUpdateCount;
    ChangeStates({tsSynchMode}, {});
}

// The mode ends with the outermost call. A surplus call does not bring the count below 0.
void TBaseNodeTree::EndSynch()
{
    if (FSynchUpdateCount > 0)
        --FSynchUpdateCount;
    if (HasState(csDestroying))
        return;
    if (FSynchUpdateCount > 0)
        DoUpdating(usSynch);
    else {
        ChangeStates({}, {tsSynchMode});
        DoUpdating(usEndSynch);
    }
}

void TBaseNodeTree::DoUpdating(TTreeUpdateState state)
{
    Fire(OnUpdating, this, state);
}

// ---------------------------------------------------------------------------
// Selection and focus (the model's part)

bool TBaseNodeTree::AddToSelectionInternally(PTreeNode node, bool constrained)
{
    ReleaseFromWorker();
    if (node->States.Contains(vsSelected))
        return false;
    // Without toMultiSelect a constrained call first empties the selection. SelectAll passes false
    // because it has tested the option itself.
    if (constrained && !FOptions->SelectionOptions().Contains(toMultiSelect) && FSelectionCount > 0)
        ClearSelectionInternally();
    // FSelection is sorted by node address, not by position in the tree, so that a node is found
    // by binary search. Code that needs tree order asks GetSortedSelection.
    auto pos = std::lower_bound(FSelection.begin(), FSelection.begin() + FSelectionCount, node);
    FSelection.insert(pos, node);
    ++FSelectionCount;
    node->States.Include(vsSelected);
    FLastSelected = node;
    FLastSelectionLevel = int(GetNodeLevel(node));
    Fire(OnAddToSelection, this, node);
    return true;
}

// Takes the node out of the array and fires OnRemoveFromSelection, but notes no change; that is
// the caller's part, so many removals can end in one OnChange. The result is false if the node was
// not selected.
bool TBaseNodeTree::RemoveFromSelectionInternally(PTreeNode node)
{
    ReleaseFromWorker();
    if (!node->States.Contains(vsSelected))
        return false;
    auto end = FSelection.begin() + FSelectionCount;
    auto pos = std::lower_bound(FSelection.begin(), end, node);
    if (pos != end && *pos == node) {
        FSelection.erase(pos);
        --FSelectionCount;
    }
    node->States.Exclude(vsSelected);
    if (node == FLastSelected)
        FLastSelected = nullptr;
    Fire(OnRemoveFromSelection, this, node);
    return true;
}

void TBaseNodeTree::ClearSelectionInternally()
{
    // Works on a copy, because each removal erases an element from FSelection and would shift the
    // list under the loop.
    TNodeArray nodes(FSelection.begin(), FSelection.begin() + FSelectionCount);
    for (PTreeNode node : nodes)
        RemoveFromSelectionInternally(node);
    FSelection.clear();
    FSelectionCount = 0;
    FLastSelectionLevel = -1;
}

void TBaseNodeTree::AddToSelection(PTreeNode node)
{
    CheckNode(node, false, false);
    if (FSelectionLocked)
        return;
    if (AddToSelectionInternally(node, true))
        NoteChange(node);
}

void TBaseNodeTree::RemoveFromSelection(PTreeNode node)
{
    // The selection array is the window's: a worker thread may not touch it.
    if (!OnMainThread())
        throw ETreeAssertion(ClassName() + QStringLiteral(".RemoveFromSelection() must only be called from UI thread."));
    CheckNode(node, false, false);
    if (FSelectionLocked)
        return;
    if (RemoveFromSelectionInternally(node)) {
        // Planned now, while the node is still linked, because the plan is read from its
        // neighbours.
        if (FSelectionCount <= 1)
            PlanNextSelection(node);
        NoteChange(node);
    }
}

// Matters only with toAlwaysSelectNode. The choice goes to the next sibling, then the previous
// one, then the parent unless that is the root, then the first child, and may end as null.
void TBaseNodeTree::PlanNextSelection(PTreeNode node)
{
    if (!FOptions->SelectionOptions().Contains(toAlwaysSelectNode))
        return;
    PTreeNode next = NextSiblingOf(node);
    if (!next)
        next = PrevSiblingOf(node);
    if (!next && ParentOf(node) != FRoot)
        next = ParentOf(node);
    if (!next)
        next = FirstChildOf(node);
    FNextNodeToSelect = next;
}

// Reports a single change with a null node, since no one node stands for the whole selection.
void TBaseNodeTree::ClearSelection()
{
    if (FSelectionCount == 0 || FSelectionLocked)
        return;
    ClearSelectionInternally();
    ResetRangeAnchor();
    NoteChange(nullptr);
}

// Fires OnAddToSelection for each node that is added but OnChange at most once, and not at all if
// everything was selected already.
void TBaseNodeTree::SelectAll(bool visibleOnly)
{
    if (!FOptions->SelectionOptions().Contains(toMultiSelect) || FSelectionLocked)
        return;
    bool changed = false;
    for (PTreeNode run = visibleOnly ? GetFirstVisible() : GetFirst(); run;
         run = visibleOnly ? GetNextVisible(run) : GetNext(run))
        changed |= AddToSelectionInternally(run, false);
    if (changed)
        NoteChange(nullptr);
}

void TBaseNodeTree::ResetRangeAnchor()
{
    // Element 0 is the selected node with the lowest address, as the array is sorted that way; it
    // need not be the topmost row.
    FRangeAnchor = FSelectionCount > 0 ? FSelection[0] : nullptr;
}

void TBaseNodeTree::EnsureNodeSelected()
{
    if (!FOptions->SelectionOptions().Contains(toAlwaysSelectNode) || FSelectionCount > 0 || IsEmpty() ||
        FSelectionLocked)
        return;
    // The planned node may have been deleted since, so it is used only while live; otherwise the
    // first visible node takes its place.
    PTreeNode node = FNextNodeToSelect && FStore.IsLive(FNextNodeToSelect) && FNextNodeToSelect != FRoot
                         ? FNextNodeToSelect
                         : GetFirstVisible();
    if (!node)
        return;
    SetSelected(node, true);
    SetFocusedNode(node);
}

bool TBaseNodeTree::DoFocusChanging(PTreeNode oldNode, PTreeNode newNode, TColumnIndex oldColumn,
                                    TColumnIndex newColumn)
{
    bool allowed = newColumn == oldColumn || !FWindow || FWindow->TreeAllowsColumnFocus(newColumn);
    Fire(OnFocusChanging, this, oldNode, newNode, oldColumn, newColumn, allowed);
    return allowed;
}

void TBaseNodeTree::DoFocusChanged(PTreeNode node, TColumnIndex column)
{
    Fire(OnFocusChanged, this, node, column);
    // Location, name, value, state, selection and focus of the focused node.
    for (unsigned event : {0x800Bu, 0x800Cu, 0x800Eu, 0x800Au, 0x8006u, 0x8005u})
        NotifyAccessible(event);
}

// Asks whether the focus may move and then moves it without reporting; the caller fires
// OnFocusChanged. True means the move was allowed, not that the node has the focus: if a handler
// deleted it, only the column changes.
bool TBaseNodeTree::MoveFocus(PTreeNode node, TColumnIndex column)
{
    if (!DoFocusChanging(FFocusedNode, node, FFocusedColumn, column))
        return false;
    if (!node || FStore.IsLive(node))
        ApplyFocusChange(node);
    FFocusedColumn = column;
    return true;
}

void TBaseNodeTree::ApplyFocusChange(PTreeNode node)
{
    PTreeNode old = FFocusedNode;
    if (old == node)
        return;
    const bool autoExpand = FOptions->AutoOptions().Contains(toAutoExpand);
    // With toAutoExpand a focus that moves between siblings closes the one it leaves, so one
    // branch at a time stays open among them.
    if (old && autoExpand && node && ParentOf(old) == ParentOf(node) && old->States.Contains(vsExpanded))
        ToggleNode(old);
    else if (old)
        InvalidateNode(old);
    // A handler of the collapse may have deleted the node to focus.
    if (node && !FStore.IsLive(node))
        return;
    FFocusedNode = node;
    if (node && autoExpand && !node->States.Contains(vsExpanded))
        ToggleNode(node);
}

void TBaseNodeTree::SetFocusedNode(PTreeNode node)
{
    CheckNode(node, true, false);
    if (node == FFocusedNode)
        return;
    // The second test covers a handler that deleted the node or moved the focus elsewhere;
    // OnFocusChanged is then not fired for a node that is not focused.
    if (MoveFocus(node, FFocusedColumn) && FFocusedNode == node)
        DoFocusChanged(node, FFocusedColumn);
}

void TBaseNodeTree::SetFocusedColumn(TColumnIndex value)
{
    if (value == FFocusedColumn)
        return;
    // The same node is passed as old and new, which tells the handler that only the column
    // changes.
    if (DoFocusChanging(FFocusedNode, FFocusedNode, FFocusedColumn, value)) {
        FFocusedColumn = value;
        DoFocusChanged(FFocusedNode, value);
    }
}

void TBaseNodeTree::SetDropTargetNode(PTreeNode node)
{
    CheckNode(node, true, false);
    FDropTargetNode = node;
}

// ---------------------------------------------------------------------------
// Images

TImageList *TBaseNodeTree::DoGetImageIndex(PTreeNode node, TTreeImageKind kind, TColumnIndex column, bool &ghosted,
                                           TImageIndex &index)
{
    CheckNode(node, false, false);
    // The extended event replaces the plain one, and only it can name another list: it starts with
    // the tree's default and returns what the handler leaves there. On the plain path the result
    // is null, which means no list was named.
    if (OnGetImageIndexEx) {
        TImageList *list = kind == ikState ? FStateImages : FImages;
        Fire(OnGetImageIndexEx, this, node, kind, column, ghosted, index, list);
        return list;
    }
    Fire(OnGetImageIndex, this, node, kind, column, ghosted, index);
    return nullptr;
}

bool TBaseNodeTree::NodeHasImage(PTreeNode node, TTreeImageKind kind, TColumnIndex column)
{
    CheckNode(node, false, false);
    if (!node->States.Contains(vsInitialized))
        InitializeNode(node);
    bool ghosted = false;
    // A handler that leaves the index alone says there is no image, while 0 is a valid one. The
    // node is initialized first because handlers may depend on data set up then.
    TImageIndex index = -1;
    DoGetImageIndex(node, kind, column, ghosted, index);
    return index > -1;
}
