#pragma once

// TBaseNodeTree: the node model of the tree control.
//
// A tree of small node records made on demand. The tree holds no content: it
// asks its owner through events (OnInitNode, OnInitChildren, OnGetText of the
// string tree...) the first time a node is needed. This class is the whole
// model - nodes, counts and heights, navigation, update blocks, change
// notification, properties, options and check boxes - and works without a
// window. Everything that needs one (painting, scroll bars, timers, hit
// tests) goes through the virtual window hooks at the end of the class, which
// do nothing here; the tree view control (tree_view.h) overrides them.
//
// Safety rules of the public calls (the tree's own decisions):
// - Every node argument is checked: a node of another tree, a deleted node or
//   a pointer that is no node raises ETreeAssertion without reading it. A
//   freed slot may be reused by a later node; a stale pointer then names
//   that newer node of the same tree (never freed memory).
// - No node can be freed while one of the tree's event handlers runs
//   (OnInitNode, OnFreeNode, OnChecked, OnChange, ... every event): DeleteNode,
//   DeleteChildren, Clear, DeleteSelectedNodes, shrinking a child count,
//   HasChildren := false and the NodeDataSize / RootNodeCount rebuilds raise
//   ETreeAssertion there, and the tree stays unchanged. The operation that
//   called the handler may still be using the node, so this is the one rule
//   that keeps every pointer on the stack valid. Adding nodes from a handler
//   is allowed (slots never move), except while nodes are being freed.
// - Node enumerations (Nodes(), ChildNodes()... in a range-for) count as an
//   iteration: deleting or clearing while one is active raises the iteration
//   assertion, as inside IterateSubtree.

#include "controls/sort_direction.h"
#include "controls/tree/core/node_store.h"
#include "controls/tree/core/tree_options.h"
#include "controls/tree/tree_types.h"

#include "platform/gfx/bitmap.h"
#include "platform/rtl/component.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

class TBaseNodeTree;
class TImageList;
class TCanvas;
class TStream;
class TTreeDataObject;
class QMimeData;
struct TTreeExportStyle;

// Events (Sender is the tree).
using TTreeInitNodeEvent =
    std::function<void(TBaseNodeTree *Sender, PTreeNode ParentNode, PTreeNode Node, TTreeNodeInitStates &InitialStates)>;
using TTreeFreeNodeEvent = std::function<void(TBaseNodeTree *Sender, PTreeNode Node)>;
using TTreeInitChildrenEvent = std::function<void(TBaseNodeTree *Sender, PTreeNode Node, uint32_t &ChildCount)>;
using TTreeGetNodeDataSizeEvent = std::function<void(TBaseNodeTree *Sender, int &NodeDataSize)>;
using TTreeChangeEvent = std::function<void(TBaseNodeTree *Sender, PTreeNode Node)>;
using TTreeStructureChangeEvent = std::function<void(TBaseNodeTree *Sender, PTreeNode Node, TChangeReason Reason)>;
using TTreeStateChangeEvent =
    std::function<void(TBaseNodeTree *Sender, TNodeTreeStates Enter, TNodeTreeStates Leave)>;
using TTreeUpdatingEvent = std::function<void(TBaseNodeTree *Sender, TTreeUpdateState State)>;
using TTreeOperationEvent = std::function<void(TBaseNodeTree *Sender, TTreeOperationKind OperationKind)>;
using TTreeAllowEvent = std::function<void(TBaseNodeTree *Sender, PTreeNode Node, bool &Allowed)>;
using TTreeCheckChangingEvent =
    std::function<void(TBaseNodeTree *Sender, PTreeNode Node, TCheckState &NewState, bool &Allowed)>;
using TTreeFocusChangingEvent = std::function<void(TBaseNodeTree *Sender, PTreeNode OldNode, PTreeNode NewNode,
                                                   TColumnIndex OldColumn, TColumnIndex NewColumn, bool &Allowed)>;
using TTreeFocusChangedEvent = std::function<void(TBaseNodeTree *Sender, PTreeNode Node, TColumnIndex Column)>;
using TTreeHotNodeEvent = std::function<void(TBaseNodeTree *Sender, PTreeNode OldNode, PTreeNode NewNode)>;
using TTreeGetImageEvent = std::function<void(TBaseNodeTree *Sender, PTreeNode Node, TTreeImageKind Kind,
                                              TColumnIndex Column, bool &Ghosted, TImageIndex &ImageIndex)>;
using TTreeGetImageExEvent =
    std::function<void(TBaseNodeTree *Sender, PTreeNode Node, TTreeImageKind Kind, TColumnIndex Column,
                       bool &Ghosted, TImageIndex &ImageIndex, TImageList *&ImageList)>;
using TTreeNodeCopiedEvent = std::function<void(TBaseNodeTree *Sender, PTreeNode Node)>;
// Sorting, streams, moving and copying.
using TTreeCompareEvent = std::function<void(TBaseNodeTree *Sender, PTreeNode Node1, PTreeNode Node2,
                                             TColumnIndex Column, int &Result)>;
using TTreeSaveNodeEvent = std::function<void(TBaseNodeTree *Sender, PTreeNode Node, TStream &Stream)>;
using TTreeSaveTreeEvent = std::function<void(TBaseNodeTree *Sender, TStream &Stream)>;
using TTreeNodeMovingEvent =
    std::function<void(TBaseNodeTree *Sender, PTreeNode Node, PTreeNode Target, bool &Allowed)>;
using TTreeGetNodeProc = std::function<void(TBaseNodeTree *Sender, PTreeNode Node, void *Data, bool &Abort)>;

// A walk over nodes of one kind, usable in a range-for:
//   for (PTreeNode n : tree.Nodes()) ...
enum class TVZTreeNodeEnumerationMode {
    vneAll, vneChecked, vneChild, vneCutCopy, vneInitialized, vneLeaf, vneLevel, vneNoInit, vneSelected,
    vneVisible, vneVisibleChild, vneVisibleNoInitChild, vneVisibleNoInit,
};
using enum TVZTreeNodeEnumerationMode;

struct TTreeNodeEnumeration
{
    TVZTreeNodeEnumerationMode FMode = vneAll;
    TBaseNodeTree *FTree = nullptr;
    bool FConsiderChildrenAbove = false;
    PTreeNode FNode = nullptr;
    uint32_t FNodeLevel = 0;
    TCheckState FState = csCheckedNormal;
    bool FIncludeFiltered = false;

    // The node after `node` (the first one for nil), filtered nodes skipped
    // where the mode says so.
    PTreeNode NextOf(PTreeNode node) const;

    class Iterator
    {
    public:
        // Starts the walk: the first node is looked up with the guard in place.
        explicit Iterator(const TTreeNodeEnumeration *e);
        Iterator(const Iterator &) = delete;
        Iterator &operator=(const Iterator &) = delete;
        ~Iterator();
        PTreeNode operator*() const { return FNode; }
        Iterator &operator++();
        bool operator!=(std::nullptr_t) const { return FNode != nullptr; }

    private:
        const TTreeNodeEnumeration *FEnumeration;
        PTreeNode FNode;
    };
    Iterator begin() const;
    std::nullptr_t end() const { return nullptr; }
};

// The window side of a tree: the tree view control implements it and attaches
// itself with SetWindow; without one the tree runs headless.
class TNodeTreeWindow
{
public:
    virtual ~TNodeTreeWindow() = default;
    virtual void TreeInvalidate() = 0;
    virtual void TreeInvalidateNode(PTreeNode node) = 0;
    virtual void TreeInvalidateToBottom(PTreeNode node) = 0;
    virtual void TreeUpdateScrollBars(bool doRepaint) = 0;
    virtual void TreeScrollIntoView(PTreeNode node, bool center, bool horizontally) = 0;
    virtual void TreeStartTimer(int id, uint32_t ms) = 0;
    virtual void TreeKillTimer(int id) = 0;
    // The position cache became invalid: the window lets the worker rebuild
    // it once the current change is over (its event loop is idle).
    virtual void TreeRequestValidation() {}
    // Button style, fill mode, line style or a colour changed.
    virtual void TreeBuildButtonBitmaps() {}
    // A node was expanded outside an update block (the window may scroll
    // its new children into view).
    virtual void TreeNodeExpanded(PTreeNode node) {}
    // A node is about to show (delta > 0) or hide (delta < 0) that many
    // pixels of children, outside an update block: the window may animate it.
    virtual void TreeAnimateToggle(PTreeNode node, int64_t delta) {}
    // Whether the header lets a column take the focus (true without one).
    virtual bool TreeAllowsColumnFocus(TColumnIndex column) const { return true; }
    // The header's main column (NoColumn without columns).
    virtual TColumnIndex TreeMainColumn() const { return NoColumn; }
    // The order of nodes is about to change: a running edit ends (false:
    // it cannot end now).
    virtual bool TreeFinishEditing() { return true; }
    // A node is reset: a running edit is cancelled.
    virtual void TreeCancelEdit() {}
    // An accessibility event of the tree (its Windows event code); the
    // window raises it when it has handed out an accessible object.
    virtual void TreeNotifyAccessible(unsigned event) {}
    // What an export writes of the window: fonts, colours, sizes and the
    // header's visible columns.
    virtual void TreeExportStyle(TTreeExportStyle &style) {}
    // The colour of the node texts: the window font's.
    virtual TColor TreeFontColor() const { return clWindowText; }
    // The window's own colour (its Color).
    virtual TColor TreeColor() const { return clWindow; }
    // Whether the window reads right to left (its columns and rows mirrored).
    virtual bool TreeRightToLeft() const { return false; }
};

class TBaseNodeTree : public TComponent
{
public:
    explicit TBaseNodeTree(TComponent *owner);
    ~TBaseNodeTree() override;

    // ---- the record, the store and the root
    PTreeNode RootNode() const { return FRoot; }
    // Raw links (the root for a top-level node's parent; nil for the root's parent).
    PTreeNode ParentOf(const TTreeNode *n) const { return FStore.At(n->FParent); }
    PTreeNode NextSiblingOf(const TTreeNode *n) const { return FStore.At(n->FNextSibling); }
    PTreeNode PrevSiblingOf(const TTreeNode *n) const { return FStore.At(n->FPrevSibling); }
    PTreeNode FirstChildOf(const TTreeNode *n) const { return FStore.At(n->FFirstChild); }
    PTreeNode LastChildOf(const TTreeNode *n) const { return FStore.At(n->FLastChild); }
    // True when `node` is a live node of this tree (the root included).
    bool IsNodeOf(const void *node) const { return node && FStore.IsLive(node); }
    // The tree that owns a node (nil when no live tree does).
    static TBaseNodeTree *TreeFromNode(PTreeNode node);
    const TNodeStore &Store() const { return FStore; }

    // ---- creation, insertion, deletion
    virtual PTreeNode AddChild(PTreeNode parent, void *userData = nullptr);
    PTreeNode InsertNode(PTreeNode node, TTreeNodeAttachMode mode, void *userData = nullptr);
    void DeleteNode(PTreeNode node) { DeleteNodeEx(node, true, false); }
    void DeleteNodeEx(PTreeNode node, bool reindex, bool parentClearing);
    void DeleteChildren(PTreeNode node, bool resetHasChildren = false);
    virtual void DeleteSelectedNodes();
    virtual void Clear();
    void ClearChecked();
    // Address of the node's user data; nil for nil and the root. A live node
    // of this tree is answered here (comparisons of a sort ask for it at
    // every step); everything else takes the checked way.
    unsigned char *GetNodeData(PTreeNode node)
    {
        if (FNodeDataSize > 0 && node && node != FRoot && FStore.IsLive(node)) {
            node->States.Include(vsOnFreeNodeCallRequired);
            return node->Data();
        }
        return GetNodeDataChecked(node);
    }
    template <typename T>
    T *GetNodeData(PTreeNode node)
    {
        return reinterpret_cast<T *>(GetNodeData(node));
    }
    void SetNodeData(PTreeNode node, void *userData);
    uint32_t GetNodeLevel(PTreeNode node) const;
    bool HasAsParent(PTreeNode node, PTreeNode potentialParent) const;
    bool IsEmpty() const { return FRoot->ChildCount == 0; }
    void InitRecursive(PTreeNode node, uint32_t levels = 0xFFFFFFFFu, bool visibleOnly = true);
    // Re-initialises a node (OnInitNode with ivsReInit), and its children when recursive.
    void ReinitNode(PTreeNode node, bool recursive);
    void ToggleNode(PTreeNode node);
    void FullExpand(PTreeNode node = nullptr);
    void FullCollapse(PTreeNode node = nullptr);

    // ---- navigation (see tree_navigation.cpp)
    PTreeNode GetFirst(bool considerChildrenAbove = false);
    PTreeNode GetFirstNoInit(bool considerChildrenAbove = false);
    PTreeNode GetNext(PTreeNode node, bool considerChildrenAbove = false);
    PTreeNode GetNextNoInit(PTreeNode node, bool considerChildrenAbove = false);
    PTreeNode GetFirstInitialized(bool considerChildrenAbove = false);
    PTreeNode GetNextInitialized(PTreeNode node, bool considerChildrenAbove = false);
    PTreeNode GetFirstChecked(TCheckState state = csCheckedNormal, bool considerChildrenAbove = false);
    PTreeNode GetNextChecked(PTreeNode node, TCheckState state = csCheckedNormal, bool considerChildrenAbove = false);
    PTreeNode GetFirstCutCopy(bool considerChildrenAbove = false);
    PTreeNode GetNextCutCopy(PTreeNode node, bool considerChildrenAbove = false);
    PTreeNode GetFirstSelected(bool considerChildrenAbove = false);
    PTreeNode GetNextSelected(PTreeNode node, bool considerChildrenAbove = false);
    PTreeNode GetFirstLeaf();
    PTreeNode GetNextLeaf(PTreeNode node);
    PTreeNode GetFirstLevel(uint32_t nodeLevel);
    PTreeNode GetNextLevel(PTreeNode node, uint32_t nodeLevel);
    PTreeNode GetFirstChild(PTreeNode node);
    PTreeNode GetFirstChildNoInit(PTreeNode node);
    PTreeNode GetNextSibling(PTreeNode node);
    PTreeNode GetNextSiblingNoInit(PTreeNode node);
    PTreeNode GetNextVisibleSibling(PTreeNode node, bool includeFiltered = false);
    PTreeNode GetNextVisibleSiblingNoInit(PTreeNode node, bool includeFiltered = false);
    PTreeNode GetFirstVisibleChild(PTreeNode node, bool includeFiltered = false);
    PTreeNode GetFirstVisibleChildNoInit(PTreeNode node, bool includeFiltered = false);
    PTreeNode GetFirstVisible(PTreeNode node = nullptr, bool considerChildrenAbove = true, bool includeFiltered = false);
    PTreeNode GetFirstVisibleNoInit(PTreeNode node = nullptr, bool considerChildrenAbove = true,
                                    bool includeFiltered = false);
    PTreeNode GetNextVisible(PTreeNode node, bool considerChildrenAbove = true);
    PTreeNode GetNextVisibleNoInit(PTreeNode node, bool considerChildrenAbove = true);
    PTreeNode GetLast(PTreeNode node = nullptr, bool considerChildrenAbove = false);
    PTreeNode GetLastNoInit(PTreeNode node = nullptr, bool considerChildrenAbove = false);
    PTreeNode GetLastChild(PTreeNode node);
    PTreeNode GetLastChildNoInit(PTreeNode node);
    PTreeNode GetLastInitialized(PTreeNode node = nullptr, bool considerChildrenAbove = false);
    PTreeNode GetPrevious(PTreeNode node, bool considerChildrenAbove = false);
    PTreeNode GetPreviousNoInit(PTreeNode node, bool considerChildrenAbove = false);
    PTreeNode GetPreviousInitialized(PTreeNode node, bool considerChildrenAbove = false);
    PTreeNode GetPreviousChecked(PTreeNode node, TCheckState state = csCheckedNormal, bool considerChildrenAbove = false);
    PTreeNode GetPreviousCutCopy(PTreeNode node, bool considerChildrenAbove = false);
    PTreeNode GetPreviousSelected(PTreeNode node, bool considerChildrenAbove = false);
    PTreeNode GetPreviousLeaf(PTreeNode node);
    PTreeNode GetPreviousLevel(PTreeNode node, uint32_t nodeLevel);
    PTreeNode GetPreviousSibling(PTreeNode node);
    PTreeNode GetPreviousSiblingNoInit(PTreeNode node);
    PTreeNode GetPreviousVisibleSibling(PTreeNode node, bool includeFiltered = false);
    PTreeNode GetPreviousVisibleSiblingNoInit(PTreeNode node, bool includeFiltered = false);
    PTreeNode GetLastVisibleChild(PTreeNode node, bool includeFiltered = false);
    PTreeNode GetLastVisibleChildNoInit(PTreeNode node, bool includeFiltered = false);
    PTreeNode GetLastVisible(PTreeNode node = nullptr, bool considerChildrenAbove = true, bool includeFiltered = false);
    PTreeNode GetLastVisibleNoInit(PTreeNode node = nullptr, bool considerChildrenAbove = true,
                                   bool includeFiltered = false);
    PTreeNode GetPreviousVisible(PTreeNode node, bool considerChildrenAbove = true);
    PTreeNode GetPreviousVisibleNoInit(PTreeNode node, bool considerChildrenAbove = true);
    PTreeNode GetVisibleParent(PTreeNode node, bool includeFiltered = false);
    bool GetEffectivelyFiltered(PTreeNode node) const;
    bool GetEffectivelyVisible(PTreeNode node) const;
    uint32_t AbsoluteIndex(PTreeNode node);
    PTreeNode GetNodeAt(int x, int y);
    PTreeNode GetNodeAt(int x, int y, bool relative, int &nodeTop);
    PTreeNode IterateSubtree(PTreeNode node, const TTreeGetNodeProc &callback, void *data,
                             TTreeNodeStates filter = {}, bool doInit = false, bool childNodesOnly = false);
    TNodeArray GetSortedSelection(bool resolve);
    TNodeArray GetSortedCutCopySet(bool resolve);

    TTreeNodeEnumeration Nodes(bool considerChildrenAbove = false);
    TTreeNodeEnumeration CheckedNodes(TCheckState state = csCheckedNormal, bool considerChildrenAbove = false);
    TTreeNodeEnumeration ChildNodes(PTreeNode node);
    TTreeNodeEnumeration CutCopyNodes(bool considerChildrenAbove = false);
    TTreeNodeEnumeration InitializedNodes(bool considerChildrenAbove = false);
    TTreeNodeEnumeration LeafNodes();
    TTreeNodeEnumeration LevelNodes(uint32_t nodeLevel);
    TTreeNodeEnumeration NoInitNodes(bool considerChildrenAbove = false);
    TTreeNodeEnumeration SelectedNodes(bool considerChildrenAbove = false);
    TTreeNodeEnumeration VisibleNodes(PTreeNode node = nullptr, bool considerChildrenAbove = true,
                                      bool includeFiltered = false);
    TTreeNodeEnumeration VisibleChildNodes(PTreeNode node, bool includeFiltered = false);
    TTreeNodeEnumeration VisibleChildNoInitNodes(PTreeNode node, bool includeFiltered = false);
    TTreeNodeEnumeration VisibleNoInitNodes(PTreeNode node = nullptr, bool considerChildrenAbove = true,
                                            bool includeFiltered = false);

    // ---- update blocks, synchronous mode, assignment
    virtual void BeginUpdate();
    virtual void EndUpdate();
    // An update block held for as long as the scope lives (none for a null
    // tree): a throw on the way cannot leave the tree in an update.
    class TUpdateScope
    {
    public:
        explicit TUpdateScope(TBaseNodeTree *tree) : FTree(tree)
        {
            if (FTree)
                FTree->BeginUpdate();
        }
        ~TUpdateScope()
        {
            if (FTree)
                FTree->EndUpdate();
        }
        TUpdateScope(const TUpdateScope &) = delete;
        TUpdateScope &operator=(const TUpdateScope &) = delete;

    private:
        TBaseNodeTree *FTree;
    };
    void BeginSynch();
    void EndSynch();
    void Assign(const TPersistent *source) override;
    uint32_t UpdateCount() const { return FUpdateCount; }

    // ---- long operations
    void StartOperation(TTreeOperationKind kind);
    void EndOperation(TTreeOperationKind kind);
    bool OperationCanceled() const { return FOperationCount > 0 && FOperationCanceled; }
    void CancelOperation() { if (FOperationCount > 0) FOperationCanceled = true; }
    uint32_t OperationCount() const { return FOperationCount; }

    // ---- tree states
    TNodeTreeStates TreeStates() const { return FStates; }
    void SetTreeStates(TNodeTreeStates value) { FStates = value; }
    // Without a state handler this is two set operations, done at every node
    // a program adds: kept where the compiler can fold it in.
    void ChangeStates(TNodeTreeStates enterStates, TNodeTreeStates leaveStates)
    {
        if (!OnStateChange) {
            FStates = (FStates + enterStates) - leaveStates;
            return;
        }
        ChangeStatesAndTell(enterStates, leaveStates);
    }

    // ---- position cache
    bool BuildPositionCache();
    // Lets the worker thread rebuild the cache when it is not valid and the
    // tree has more than CacheThreshold visible nodes (main thread only; the
    // window does this when its event loop is idle). True when queued.
    bool StartBackgroundValidation();
    // Takes a cache the worker finished, when it still matches the tree
    // (main thread). True when the cache is in use now.
    bool TakeWorkerResult();
    // Must run before anything changes a node record or the options the
    // worker reads: makes sure the worker does not read this tree meanwhile.
    void ReleaseFromWorker()
    {
        if (FWorkerHolds.load(std::memory_order_acquire))
            ReleaseFromWorkerSlow();
    }
    // True while the worker has the tree queued or is building its cache.
    bool WorkerHoldsTree() const { return FWorkerHolds.load(std::memory_order_acquire); }
    uint64_t Serial() const { return FSerial; }
    // The live tree with this serial number (main thread); nil when gone.
    static TBaseNodeTree *TreeFromSerial(uint64_t serial);
    void InvalidatePositionCache();
    // Builds the position cache now when it is not valid (used before hit tests).
    void ValidateCache();
    uint32_t PositionCacheSize() const;
    const TCache &PositionCache() const { return FPositionCache; }
    static int CompactNodeArray(TNodeArray &nodes, int count);

    // ---- tree properties
    uint32_t DefaultNodeHeight() const { return FDefaultNodeHeight; }
    void SetDefaultNodeHeight(uint32_t value);
    int NodeDataSize() const { return FNodeDataSize; }
    void SetNodeDataSize(int value);
    // While the tree is loading, a count set is only kept; the nodes are
    // made when loading ends (Loaded).
    uint32_t RootNodeCount() const
    {
        return FStates.Contains(tsNeedRootCountUpdate) ? FLoadedRootCount : FRoot->ChildCount;
    }
    void SetRootNodeCount(uint32_t value);
    uint32_t Indent() const { return FIndent; }
    void SetIndent(uint32_t value);
    int Margin() const { return FMargin; }
    void SetMargin(int value);
    int TextMargin() const { return FTextMargin; }
    void SetTextMargin(int value);
    uint32_t ChangeDelay() const { return FChangeDelay; }
    void SetChangeDelay(uint32_t value) { FChangeDelay = value; }
    uint32_t AnimationDuration() const { return FAnimationDuration; }
    void SetAnimationDuration(uint32_t value);
    uint32_t EditDelay() const { return FEditDelay; }
    void SetEditDelay(uint32_t value) { FEditDelay = value; }
    uint32_t AutoExpandDelay() const { return FAutoExpandDelay; }
    void SetAutoExpandDelay(uint32_t value) { FAutoExpandDelay = value; }
    uint32_t AutoScrollDelay() const { return FAutoScrollDelay; }
    void SetAutoScrollDelay(uint32_t value) { FAutoScrollDelay = value; }
    uint16_t AutoScrollInterval() const { return FAutoScrollInterval; }
    void SetAutoScrollInterval(int value);
    uint32_t BottomSpace() const { return FBottomSpace; }
    void SetBottomSpace(uint32_t value);
    TTreeNodeAttachMode DefaultPasteMode() const { return FDefaultPasteMode; }
    void SetDefaultPasteMode(TTreeNodeAttachMode value) { FDefaultPasteMode = value; }
    TTreeNodeAlignment NodeAlignment() const { return FNodeAlignment; }
    void SetNodeAlignment(TTreeNodeAlignment value);
    TTreeButtonStyle ButtonStyle() const { return FButtonStyle; }
    void SetButtonStyle(TTreeButtonStyle value);
    TTreeButtonFillMode ButtonFillMode() const { return FButtonFillMode; }
    void SetButtonFillMode(TTreeButtonFillMode value);
    TTreeLineStyle LineStyle() const { return FLineStyle; }
    void SetLineStyle(TTreeLineStyle value);
    TTreeLineMode LineMode() const { return FLineMode; }
    void SetLineMode(TTreeLineMode value);
    uint32_t SelectionCurveRadius() const { return FSelectionCurveRadius; }
    void SetSelectionCurveRadius(uint32_t value);
    uint8_t SelectionBlendFactor() const { return FSelectionBlendFactor; }
    void SetSelectionBlendFactor(uint8_t value) { FSelectionBlendFactor = value; }
    TTreeDrawSelectionMode DrawSelectionMode() const { return FDrawSelectionMode; }
    void SetDrawSelectionMode(TTreeDrawSelectionMode value) { FDrawSelectionMode = value; }
    TTreeHintMode HintMode() const { return FHintMode; }
    void SetHintMode(TTreeHintMode value) { FHintMode = value; }
    THintAnimationType HintAnimation() const { return FAnimationType; }
    void SetHintAnimation(THintAnimationType value) { FAnimationType = value; }
    TTreeIncrementalSearch IncrementalSearch() const { return FIncrementalSearch; }
    void SetIncrementalSearch(TTreeIncrementalSearch value);
    TTreeSearchDirection IncrementalSearchDirection() const { return FSearchDirection; }
    void SetIncrementalSearchDirection(TTreeSearchDirection value) { FSearchDirection = value; }
    TTreeSearchStart IncrementalSearchStart() const { return FSearchStart; }
    void SetIncrementalSearchStart(TTreeSearchStart value) { FSearchStart = value; }
    uint32_t IncrementalSearchTimeout() const { return FSearchTimeout; }
    void SetIncrementalSearchTimeout(uint32_t value) { FSearchTimeout = value; }
    const QString &SearchBuffer() const { return FSearchBuffer; }
    TTreeDragType DragType() const { return FDragType; }
    void SetDragType(TTreeDragType value) { FDragType = value; }
    TTreeDragImageKind DragImageKind() const { return FDragImageKind; }
    void SetDragImageKind(TTreeDragImageKind value) { FDragImageKind = value; }
    TDragOperations DragOperations() const { return FDragOperations; }
    void SetDragOperations(TDragOperations value) { FDragOperations = value; }
    int DragWidth() const { return FDragWidth; }
    void SetDragWidth(int value) { FDragWidth = value; }
    int DragHeight() const { return FDragHeight; }
    void SetDragHeight(int value) { FDragHeight = value; }
    const QString &EmptyListMessage() const { return FEmptyListMessage; }
    void SetEmptyListMessage(const QString &value);
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool value) { FWantTabs = value; }
    const QString &AccessibleName() const { return FAccessibleName; }
    void SetAccessibleName(const QString &value) { FAccessibleName = value; }
    TCheckImageKind CheckImageKind() const { return FCheckImageKind; }
    void SetCheckImageKind(TCheckImageKind value);
    TImageList *Images() const { return FImages; }
    void SetImages(TImageList *value);
    TImageList *StateImages() const { return FStateImages; }
    void SetStateImages(TImageList *value);
    TImageList *CustomCheckImages() const { return FCustomCheckImages; }
    void SetCustomCheckImages(TImageList *value);

    TCustomNodeTreeOptions &TreeOptions() { return *FOptions; }
    const TCustomNodeTreeOptions &TreeOptions() const { return *FOptions; }
    void SetTreeOptions(const TCustomNodeTreeOptions &value) { FOptions->Assign(&value); }
    TScrollBarOptions &ScrollBarOptions() { return *FScrollBarOptions; }
    void SetScrollBarOptions(const TScrollBarOptions &value) { FScrollBarOptions->Assign(&value); }
    TTreeColors &Colors() { return *FColors; }
    const TTreeColors &Colors() const { return *FColors; }
    void SetColors(const TTreeColors &value) { FColors->Assign(&value); }

    // Read-only and run-time properties.
    uint32_t VisibleCount() const { return FVisibleCount; }
    // Initialises every node, then counts them (the root excluded).
    uint32_t TotalCount();
    int CheckedCount();
    int CutCopyCount();
    int SelectedCount() const { return FSelectionCount; }
    bool SelectionLocked() const { return FSelectionLocked; }
    void SetSelectionLocked(bool value) { FSelectionLocked = value; }
    PTreeNode FocusedNode() const { return FFocusedNode; }
    void SetFocusedNode(PTreeNode node);
    TColumnIndex FocusedColumn() const { return FFocusedColumn; }
    void SetFocusedColumn(TColumnIndex value);
    PTreeNode HotNode() const { return FCurrentHotNode; }
    PTreeNode DropTargetNode() const { return FDropTargetNode; }
    void SetDropTargetNode(PTreeNode node);
    int OffsetX() const { return FOffsetX; }
    int OffsetY() const { return FOffsetY; }
    uint32_t RangeX() const { return FRangeX; }
    uint32_t RangeY() const { return FRangeY; }

    // ---- node properties
    uint32_t ChildCount(PTreeNode node) const;
    void SetChildCount(PTreeNode node, uint32_t newChildCount);
    bool ChildrenInitialized(PTreeNode node) const;
    bool Expanded(PTreeNode node) const;
    void SetExpanded(PTreeNode node, bool value);
    bool FullyVisible(PTreeNode node) const;
    void SetFullyVisible(PTreeNode node, bool value);
    bool HasChildren(PTreeNode node) const;
    void SetHasChildren(PTreeNode node, bool value);
    bool IsDisabled(PTreeNode node) const;
    void SetIsDisabled(PTreeNode node, bool value);
    bool IsFiltered(PTreeNode node) const;
    void SetIsFiltered(PTreeNode node, bool value);
    bool IsVisible(PTreeNode node);
    void SetIsVisible(PTreeNode node, bool value);
    bool MultiLine(PTreeNode node) const;
    void SetMultiLine(PTreeNode node, bool value);
    uint32_t GetNodeHeight(PTreeNode node) const;
    void SetNodeHeight(PTreeNode node, uint32_t value);
    PTreeNode NodeParent(PTreeNode node) const;
    bool Selected(PTreeNode node) const;
    void SetSelected(PTreeNode node, bool value);
    uint8_t VerticalAlignment(PTreeNode node) const;
    void SetVerticalAlignment(PTreeNode node, int value);
    bool VisiblePath(PTreeNode node) const;
    void SetVisiblePath(PTreeNode node, bool value);
    TCheckState CheckState(PTreeNode node) const;
    void SetCheckState(PTreeNode node, TCheckState value);
    TCheckType CheckType(PTreeNode node) const;
    void SetCheckType(PTreeNode node, TCheckType value);
    void SetCheckStateForAll(TCheckState checkState, bool selectedOnly, bool excludeDisabled = true);

    // ---- selection (the part the model needs; the mouse and keys come later)
    virtual void AddToSelection(PTreeNode node);
    virtual void RemoveFromSelection(PTreeNode node);
    void ClearSelection();
    void SelectAll(bool visibleOnly);

    // ---- check boxes
    static TCheckState NextCheckState(TCheckType type, TCheckState state);
    // The image to draw for a check (-1 for none); `node` may be nil.
    int CheckImageIndex(PTreeNode node, TCheckType type, TCheckState state, bool enabled) const;

    // ---- events
    TTreeInitNodeEvent OnInitNode;
    TTreeFreeNodeEvent OnFreeNode;
    TTreeInitChildrenEvent OnInitChildren;
    TTreeGetNodeDataSizeEvent OnGetNodeDataSize;
    TTreeChangeEvent OnChange;
    TTreeStructureChangeEvent OnStructureChange;
    TTreeStateChangeEvent OnStateChange;
    TTreeUpdatingEvent OnUpdating;
    TTreeOperationEvent OnStartOperation;
    TTreeOperationEvent OnEndOperation;
    TTreeChangeEvent OnResetNode;
    TTreeAllowEvent OnExpanding;
    TTreeAllowEvent OnCollapsing;
    TTreeChangeEvent OnExpanded;
    TTreeChangeEvent OnCollapsed;
    TTreeCheckChangingEvent OnChecking;
    TTreeChangeEvent OnChecked;
    TTreeChangeEvent OnAddToSelection;
    TTreeChangeEvent OnRemoveFromSelection;
    TTreeFocusChangingEvent OnFocusChanging;
    TTreeFocusChangedEvent OnFocusChanged;
    TTreeHotNodeEvent OnHotChange;
    TTreeGetImageEvent OnGetImageIndex;
    TTreeGetImageExEvent OnGetImageIndexEx;

    // The image of a node: OnGetImageIndexEx (list preset to Images, or
    // StateImages for ikState) or else OnGetImageIndex (nil list).
    TImageList *DoGetImageIndex(PTreeNode node, TTreeImageKind kind, TColumnIndex column, bool &ghosted,
                                TImageIndex &index);
    bool NodeHasImage(PTreeNode node, TTreeImageKind kind, TColumnIndex column);

protected:
    void Loaded() override;
    // Whether the caller runs on the thread of the program's windows.
    bool OnMainThread() const;

    // ---- internal routines other tree classes build on
    uint32_t ReserveInternalData(uint32_t size);
    PTreeNode NewNodeRecord();
    // Bytes per node: record, user data and internal data (node data size resolved).
    size_t NodeSlotSize() const
    {
        return (sizeof(TTreeNode) + size_t(std::max(FNodeDataSize, 0)) + FTotalInternalDataSize + 7) & ~size_t(7);
    }
    // AddChild's way for a program that adds many nodes inside an update.
    bool CanAppendChildQuickly() const
    {
        constexpr TNodeTreeStates held{tsStopValidation, tsValidationNeeded, tsStructureChangePending};
        constexpr TNodeTreeStates cleared{tsUseCache, tsValidating};
        return FUpdateCount > 0 && FStates.ContainsAll(held) && (FStates * cleared).Empty() && FNodeDataSize >= 0 &&
               FStore.SlotSize() == NodeSlotSize() && !FWorkerHolds.load(std::memory_order_acquire);
    }
    PTreeNode AppendChildQuickly(PTreeNode parent);
    void ChangeTotalCount(PTreeNode node, int64_t value, bool relative);
    void ChangeTotalHeight(PTreeNode node, int64_t value, bool relative);
    void InitializeNode(PTreeNode node);
    void InitNodeChildren(PTreeNode node);
    void LinkNode(PTreeNode node, PTreeNode destination, TTreeNodeAttachMode mode);
    void UnlinkNode(PTreeNode node, bool keepFocus, bool parentClearing, bool reindex);
    void NoteChange(PTreeNode node);
    void NoteStructureChange(PTreeNode node, TChangeReason reason);
    void NotePendingChange(bool structure, PTreeNode node, TChangeReason reason);
    virtual void DoChange(PTreeNode node);
    virtual void DoStructureChange(PTreeNode node, TChangeReason reason);
    void InvalidatePositionCacheState();
    void StopCacheValidation();
    unsigned char *GetNodeDataChecked(PTreeNode node);
    void ChangeStatesAndTell(TNodeTreeStates enterStates, TNodeTreeStates leaveStates);
    // Appends `delta` new children to `node` (checked by the caller) and
    // updates every count and height above them.
    void AppendChildren(PTreeNode node, uint32_t delta);
    int LevelDifference(PTreeNode node1, PTreeNode node2) const;
    uint32_t VisibleChildCount(PTreeNode node) const;
    // Frees the subtree of a child of a node being cleared (no recursion).
    void FreeClearedSubtree(PTreeNode top, std::exception_ptr &failure);
    void UpdateHiddenChildrenFlag(PTreeNode node);
    void UpdateAllHiddenChildrenFlags();
    void EnsureNodeSelected();
    void ResetRangeAnchor();
    // With toAlwaysSelectNode: remembers the node to select once `node`
    // leaves an otherwise empty selection.
    void PlanNextSelection(PTreeNode node);
    bool AddToSelectionInternally(PTreeNode node, bool constrained);
    bool RemoveFromSelectionInternally(PTreeNode node);
    void ClearSelectionInternally();
    bool MoveFocus(PTreeNode node, TColumnIndex column);
    // Makes `node` the focused node (nil: none). With toAutoExpand the node
    // that loses the focus closes when the new one is its sibling, and the
    // new one opens.
    void ApplyFocusChange(PTreeNode node);
    virtual void DoFreeNode(PTreeNode node);
    virtual void DoInitNode(PTreeNode parent, PTreeNode node, TTreeNodeInitStates &initStates);
    virtual bool DoInitChildren(PTreeNode node, uint32_t &childCount);
    virtual void DoGetNodeDataSize(int &size);
    bool DoChecking(PTreeNode node, TCheckState &newState);
    virtual void DoChecked(PTreeNode node);
    virtual void ApplyCheckClick(PTreeNode node, TCheckState newState);
    bool PropagateCheckState(PTreeNode node, TCheckState value);
    virtual bool UpdateParentCheckState(PTreeNode node, TCheckState newState);
    virtual void DoUpdating(TTreeUpdateState state);
    bool DoFocusChanging(PTreeNode oldNode, PTreeNode newNode, TColumnIndex oldColumn, TColumnIndex newColumn);
    void DoFocusChanged(PTreeNode node, TColumnIndex column);
    virtual void DoResetNode(PTreeNode node);
    // Class-specific reactions to a change of the text source, default none.
    virtual void NodeContentChanged(PTreeNode node) {}

    // Checks a node argument: nil and the root are refused where `allowRoot` /
    // `allowNil` say so; a node of another tree or a deleted node always.
    // Every public call checks its nodes, so a live node passes here inline.
    void CheckNode(PTreeNode node, bool allowNil, bool allowRoot) const
    {
        if (node && FStore.IsLive(node) && (allowRoot || node != FRoot))
            return;
        CheckNodeRefused(node, allowNil, allowRoot);
    }
    void CheckNodeRefused(PTreeNode node, bool allowNil, bool allowRoot) const;
    // Refuses freeing nodes while a handler runs or an iteration is active.
    void CheckCanFreeNodes() const;
    void CheckCanAddNodes() const
    {
        if (FFreeingDepth > 0 || FSortDepth > 0 || FStreamDepth > 0)
            RefuseAddingNodes();
    }
    [[noreturn]] void RefuseAddingNodes() const;
    // Raw tests without argument checks.
    bool FullyVisibleRaw(PTreeNode node) const;
    bool VisiblePathRaw(PTreeNode node) const;
    bool EffectivelyFilteredRaw(PTreeNode node) const
    {
        return node->States.Contains(vsFiltered) && !FOptions->PaintOptions().Contains(toShowFilteredNodes);
    }
    bool EffectivelyVisibleRaw(PTreeNode node) const
    {
        return node->States.Contains(vsVisible) && !EffectivelyFilteredRaw(node);
    }
    // Children-above order is used: the argument asks for it and the option is set.
    bool ChildrenAbove(bool consider) const
    {
        return consider && FOptions->PaintOptions().Contains(toChildrenAbove);
    }
    void EnsureInitialized(PTreeNode node)
    {
        if (node && node != FRoot && !node->States.Contains(vsInitialized))
            InitializeNode(node);
    }
    void EnsureChildren(PTreeNode node)
    {
        if (node != FRoot && node->States.Contains(vsHasChildren) && node->ChildCount == 0)
            InitNodeChildren(node);
    }
    // The node after the whole subtree of `node` in tree order (no initialising).
    PTreeNode NextAfterSubtree(PTreeNode node) const;
    PTreeNode NextVisibleAfter(PTreeNode node, bool init);
    PTreeNode GetNextVisibleImpl(PTreeNode node, bool considerChildrenAbove, bool init);
    PTreeNode GetPreviousVisibleImpl(PTreeNode node, bool considerChildrenAbove, bool init);
    PTreeNode GetFirstVisibleImpl(PTreeNode node, bool considerChildrenAbove, bool includeFiltered, bool init);
    PTreeNode NextInOrder(PTreeNode node, bool considerChildrenAbove, bool init);
    PTreeNode PreviousInOrder(PTreeNode node, bool considerChildrenAbove, bool init);
    PTreeNode LastInSubtree(PTreeNode node, bool considerChildrenAbove, bool init);
    // The mirrored walks of the navigation, each once with its direction
    // (forward: next, first; backward: previous, last).
    // One step in tree order without initialising.
    PTreeNode StepInOrder(PTreeNode node, bool forward, bool considerChildrenAbove);
    // The step after `node`, or the tree's first (last) node without one.
    PTreeNode StepInOrderOrEdge(PTreeNode node, bool forward, bool considerChildrenAbove);
    // From `run` on, the first node in order that `found` accepts.
    template <class TFound>
    PTreeNode SeekInOrder(PTreeNode run, bool forward, bool considerChildrenAbove, TFound found);
    PTreeNode SiblingOf(PTreeNode node, bool forward, bool init);
    PTreeNode VisibleSiblingOf(PTreeNode node, bool forward, bool includeFiltered, bool init);
    PTreeNode EdgeChildOf(PTreeNode node, bool first, bool init);
    PTreeNode FirstVisibleChildOf(PTreeNode node, bool includeFiltered, bool init);
    PTreeNode LastVisibleChildOf(PTreeNode node, bool includeFiltered, bool init);
    PTreeNode LeafInOrder(PTreeNode node, bool forward);
    PTreeNode CheckedInOrder(PTreeNode node, TCheckState state, bool forward, bool considerChildrenAbove);
    PTreeNode CutCopyInOrder(PTreeNode node, bool forward, bool considerChildrenAbove);
    PTreeNode SelectedInOrder(PTreeNode node, bool forward, bool considerChildrenAbove);
    // Not shown: invisible, or filtered out while filtered nodes are not asked for.
    bool HiddenOrFiltered(PTreeNode node, bool includeFiltered) const
    {
        return !node->States.Contains(vsVisible) || (!includeFiltered && EffectivelyFilteredRaw(node));
    }
    void CheckUserDataSpace(const void *userData);
    void ResolveNodeDataSize();

    // Fires a handler with the event guard held.
    template <typename F, typename... A>
    void Fire(const F &handler, A &&...args)
    {
        if (!handler)
            return;
        TEventGuard guard(this);
        handler(std::forward<A>(args)...);
    }
    struct TEventGuard
    {
        explicit TEventGuard(TBaseNodeTree *t) : Tree(t) { ++Tree->FEventDepth; }
        ~TEventGuard() { --Tree->FEventDepth; }
        TBaseNodeTree *Tree;
    };

    // ---- window hooks (nothing happens without a window)
    virtual bool HasWindow() const { return FWindow != nullptr; }
    virtual void InvalidateAll() { if (FWindow) FWindow->TreeInvalidate(); }
    virtual void InvalidateNode(PTreeNode node) { if (FWindow) FWindow->TreeInvalidateNode(node); }
    virtual void InvalidateToBottom(PTreeNode node) { if (FWindow) FWindow->TreeInvalidateToBottom(node); }
    virtual void UpdateScrollBars(bool doRepaint) { if (FWindow) FWindow->TreeUpdateScrollBars(doRepaint); }
    virtual void UpdateVerticalScrollBar(bool doRepaint) { UpdateScrollBars(doRepaint); }
    virtual void ScrollIntoView(PTreeNode node, bool center, bool horizontally)
    {
        if (FWindow)
            FWindow->TreeScrollIntoView(node, center, horizontally);
    }
    virtual void StartTreeTimer(int id, uint32_t ms) { if (FWindow) FWindow->TreeStartTimer(id, ms); }
    virtual void KillTreeTimer(int id) { if (FWindow) FWindow->TreeKillTimer(id); }
    virtual void RebuildButtonImages() { if (FWindow) FWindow->TreeBuildButtonBitmaps(); }
    void NotifyAccessible(unsigned event) { if (FWindow) FWindow->TreeNotifyAccessible(event); }

public:
    // The window of the tree (nil: headless). The window outlives its tree or
    // detaches itself first.
    void SetWindow(TNodeTreeWindow *window) { FWindow = window; }
    TNodeTreeWindow *Window() const { return FWindow; }
    // A tree timer expired (5: change, 6: structure change).
    void TreeTimerExpired(int id);

protected:

    friend struct TTreeNodeEnumeration;
    friend class TCustomNodeTreeOptions;
    friend class TCustomStringTreeOptions;
    friend class TTreeColors;
    friend class TScrollBarOptions;
    friend class TNodeTreeView;

    // Fields.
    TNodeStore FStore;
    uint32_t FTotalInternalDataSize = 0;
    PTreeNode FRoot = nullptr;
    uint32_t FDefaultNodeHeight = 18;
    uint32_t FIndent = 18;
    std::unique_ptr<TCustomNodeTreeOptions> FOptions;
    uint32_t FUpdateCount = 0;
    uint32_t FSynchUpdateCount = 0;
    int FNodeDataSize = -1;
    uint32_t FLoadedRootCount = 0; // RootNodeCount set while loading
    TNodeTreeStates FStates;
    PTreeNode FLastSelected = nullptr;
    PTreeNode FFocusedNode = nullptr;
    TColumnIndex FFocusedColumn = NoColumn;
    TChangeReason FLastStructureChangeReason = crIgnore;
    PTreeNode FLastStructureChangeNode = nullptr;
    PTreeNode FLastChangedNode = nullptr;
    PTreeNode FCurrentHotNode = nullptr;
    THintAnimationType FAnimationType = THintAnimationType::hatSystemDefault;
    TTreeHintMode FHintMode = TTreeHintMode::hmDefault;
    uint32_t FChangeDelay = 0;
    uint32_t FEditDelay = 1000;
    TCache FPositionCache;
    uint32_t FVisibleCount = 0;
    uint32_t FStartIndex = 0;
    TNodeArray FSelection;
    int FSelectionCount = 0;
    bool FSelectionLocked = false;
    PTreeNode FRangeAnchor = nullptr;
    PTreeNode FCheckNode = nullptr;
    TCheckState FPendingCheckState = csUncheckedNormal;
    uint32_t FCheckPropagationCount = 0;
    int FLastSelectionLevel = -1;
    int FMargin = 4;
    int FTextMargin = 4;
    uint32_t FAnimationDuration = 200;
    bool FWantTabs = false;
    TTreeNodeAlignment FNodeAlignment = naProportional;
    QString FEmptyListMessage;
    // Lists the tree does not own: each link lets go when its list is freed.
    TImageListLink FImages;
    TImageListLink FStateImages;
    TImageListLink FCustomCheckImages;
    TCheckImageKind FCheckImageKind = ckSystemDefault;
    std::unique_ptr<TTreeColors> FColors;
    TTreeButtonStyle FButtonStyle = TTreeButtonStyle::bsRectangle;
    TTreeButtonFillMode FButtonFillMode = TTreeButtonFillMode::fmTreeColor;
    TTreeLineStyle FLineStyle = TTreeLineStyle::lsDotted;
    TTreeLineMode FLineMode = TTreeLineMode::lmNormal;
    uint32_t FSelectionCurveRadius = 0;
    uint8_t FSelectionBlendFactor = 128;
    TTreeDrawSelectionMode FDrawSelectionMode = TTreeDrawSelectionMode::smDottedRectangle;
    TTreeDragImageKind FDragImageKind = TTreeDragImageKind::diComplete;
    TDragOperations FDragOperations{TDragOperation::doCopy, TDragOperation::doMove};
    PTreeNode FDropTargetNode = nullptr;
    TTreeDragType FDragType = TTreeDragType::dtOLE;
    int FDragWidth = 200;
    int FDragHeight = 350;
    std::unique_ptr<TScrollBarOptions> FScrollBarOptions;
    uint16_t FAutoScrollInterval = 1;
    uint32_t FAutoScrollDelay = 1000;
    uint32_t FAutoExpandDelay = 1000;
    int FOffsetX = 0;
    int FOffsetY = 0;
    uint32_t FRangeX = 0;
    uint32_t FRangeY = 0;
    uint32_t FBottomSpace = 0;
    TTreeNodeAttachMode FDefaultPasteMode = amAddChildLast;
    TTreeIncrementalSearch FIncrementalSearch = TTreeIncrementalSearch::isNone;
    uint32_t FSearchTimeout = 1000;
    QString FSearchBuffer;
    PTreeNode FLastSearchNode = nullptr;
    TTreeSearchDirection FSearchDirection = TTreeSearchDirection::sdForward;
    TTreeSearchStart FSearchStart = TTreeSearchStart::ssFocusedNode;
    uint32_t FOperationCount = 0;
    bool FOperationCanceled = false;
    PTreeNode FNextNodeToSelect = nullptr;
    QString FAccessibleName;

    TNodeTreeWindow *FWindow = nullptr;

    // Background validation (see tree_worker.h). FWorkerHolds and FWorkerStop
    // are shared with the worker; the hand-over slot (FWorkerCache,
    // FWorkerCacheGeneration, FWorkerResultReady) is guarded by the worker's lock.
    friend struct TTreeWorkerAccess;
    void ReleaseFromWorkerSlow();
    // The worker's build: reads the visible nodes only; false when stopped.
    bool BuildCacheForWorker(uint32_t visibleCount, TCache &cache) const;
    std::atomic<bool> FWorkerHolds{false};
    std::atomic<bool> FWorkerStop{false};
    TCache FWorkerCache;
    uint32_t FWorkerCacheGeneration = 0;
    bool FWorkerResultReady = false;
    uint32_t FCacheGeneration = 0; // main thread: grows with every invalidation
    // The last row GetNodeAt found (main thread, one cache generation): the
    // next look-up nearby (the next row painted, a key's step) walks from it.
    PTreeNode FNodeAtMemo = nullptr;
    uint32_t FNodeAtMemoTop = 0;
    uint32_t FNodeAtMemoGeneration = ~0u;
    uint64_t FSerial = 0;

    // Guards of the safety rules above.
    int FEventDepth = 0;      // handlers running
    int FFreeingDepth = 0;    // nodes being freed
    int FEnumerators = 0;     // active node enumerations
    std::thread::id FMainThread;
    // ==== Sorting, tree streams, moving and copying nodes
    // (tree_sort.cpp, tree_stream.cpp, tree_move.cpp)
public:
    // Orders the children of `node` (nil = the top-level nodes) by a stable
    // merge sort of the sibling list. A comparison that raises leaves the
    // children in their order from before the sort.
    virtual void Sort(PTreeNode node, TColumnIndex column, TSortDirection direction, bool doInit = true);
    // Orders every sibling list; a column below NoColumn sorts nothing.
    virtual void SortTree(TColumnIndex column, TSortDirection direction, bool doInit = true);

    // The tree stream: a 12-byte header, the number of top-level nodes and
    // one node record per top-level node (see tree_stream.h).
    virtual void SaveToStream(TStream &stream, PTreeNode node = nullptr);
    void SaveToFile(const QString &fileName);
    virtual void LoadFromStream(TStream &stream);
    virtual void LoadFromFile(const QString &fileName);
    void AddFromStream(TStream &stream, PTreeNode targetNode);

    void MoveTo(PTreeNode source, PTreeNode target, TTreeNodeAttachMode mode, bool childrenOnly);
    void MoveTo(PTreeNode node, TBaseNodeTree *tree, TTreeNodeAttachMode mode, bool childrenOnly);
    PTreeNode CopyTo(PTreeNode source, PTreeNode target, TTreeNodeAttachMode mode, bool childrenOnly);
    PTreeNode CopyTo(PTreeNode source, TBaseNodeTree *tree, TTreeNodeAttachMode mode, bool childrenOnly);

    TTreeCompareEvent OnCompareNodes;
    TTreeSaveNodeEvent OnSaveNode;
    TTreeSaveNodeEvent OnLoadNode;
    TTreeSaveTreeEvent OnSaveTree;
    TTreeSaveTreeEvent OnLoadTree;
    TTreeNodeMovingEvent OnNodeMoving;
    TTreeNodeMovingEvent OnNodeCopying;
    TTreeNodeCopiedEvent OnNodeMoved;
    TTreeNodeCopiedEvent OnNodeCopied;

    // Node records of the node chunk format (public for the clipboard and
    // drag code, which carries nodes between trees in it).
    void WriteNodeToStream(TStream &stream, PTreeNode node);
    // Reads one node record into `node`, which is linked in this tree, and
    // fixes the counts, heights and selection (the root is refused).
    void InsertStreamNode(TStream &stream, int version, PTreeNode node);

    // ---- clipboard and drops (tree_clipboard.cpp)
    virtual void CopyToClipboard();
    virtual void CutToClipboard();
    virtual bool PasteFromClipboard();
    void CancelCutOrCopy();
    void FinishCutOrCopy();
    void FlushClipboard();
    // Inserts the nodes of a drop at `targetNode` (nil = root); `effect`
    // is cleared when the nodes moved themselves. Never raises.
    bool ProcessDrop(const QMimeData *data, PTreeNode targetNode, TDragOperations &effect, TTreeNodeAttachMode mode);
    bool ProcessOLEData(TBaseNodeTree *source, const QMimeData *data, PTreeNode targetNode, TTreeNodeAttachMode mode,
                        bool optimized);
    // A data object of the selected nodes in every format of the tree.
    TTreeDataObject *CreateDataObject(bool forClipboard);
    // The data object a drag or the clipboard takes: the program's from
    // OnCreateDataObject, else the tree's own (the caller owns it).
    QMimeData *DataObjectFor(bool forClipboard);
    // The program's own data object for a drag or the clipboard (nil: the
    // tree's).
    using TTreeCreateDataObjectEvent = std::function<void(TBaseNodeTree *Sender, QMimeData *&DataObject)>;
    TTreeCreateDataObjectEvent OnCreateDataObject;
    // Formats (MIME types) the program offers besides the tree's own; each is
    // rendered by OnRenderOLEData (Rendered preset false: left out).
    using TTreeGetUserClipboardFormatsEvent = std::function<void(TBaseNodeTree *Sender, QStringList &Formats)>;
    using TTreeRenderOLEDataEvent = std::function<void(TBaseNodeTree *Sender, const QString &Format,
                                                       QByteArray &Data, bool ForClipboard, bool &Rendered)>;
    TTreeGetUserClipboardFormatsEvent OnGetUserClipboardFormats;
    TTreeRenderOLEDataEvent OnRenderOLEData;
    // The format names the tree may offer (empty: all of its class).
    const QStringList &ClipboardFormats() const { return FClipboardFormats; }
    void SetClipboardFormats(const QStringList &value) { FClipboardFormats = value; }
    // The nodes of a running drag of this tree.
    const TNodeArray &DragSelection() const { return FDragSelection; }
    void SetDragSelection(const TNodeArray &nodes) { FDragSelection = nodes; }

protected:
    virtual void RenderFormats(TTreeDataObject &data, const TNodeArray &nodes, bool forClipboard);
    QByteArray RenderNativeData(const TNodeArray &nodes);
    void MarkCutOrCopy();
    bool HandToClipboard();
    void SelectionToClipboard(bool cut);
    QStringList FClipboardFormats;
    TNodeArray FDragSelection;

    virtual int DoCompareNodes(PTreeNode node1, PTreeNode node2, TColumnIndex column);
    PTreeNode MergeSortAscending(PTreeNode &chain, uint32_t count, TColumnIndex column);
    PTreeNode MergeSortDescending(PTreeNode &chain, uint32_t count, TColumnIndex column);
    PTreeNode MergeAscending(PTreeNode a, PTreeNode b, TColumnIndex column);
    PTreeNode MergeDescending(PTreeNode a, PTreeNode b, TColumnIndex column);
    // The two directions of the sibling chain's merge sort: one routine each.
    PTreeNode MergeSortChain(PTreeNode &chain, uint32_t count, TColumnIndex column, bool ascending);
    PTreeNode MergeChains(PTreeNode a, PTreeNode b, TColumnIndex column, bool ascending);
    void SortNodeRange(PTreeNode *nodes, PTreeNode *scratch, size_t count, TColumnIndex column, bool ascending);
    void SortSubtree(PTreeNode node, TColumnIndex column, TSortDirection direction, bool doInit);
    // Ends a pending or running edit before the order changes (false: the
    // edit could not end and the sort is abandoned).
    virtual bool EndEditForStructureChange();

    virtual void WriteNodeChunks(TStream &stream, PTreeNode node);
    // Reads one chunk of a node (its header is read, the stream stands at its
    // data); true when it was understood. No chunk may pass its own end.
    virtual bool ReadChunk(TStream &stream, int version, PTreeNode node, int chunkType, int chunkSize);
    // Reads one anchor chunk, which must end no later than `limit`.
    void ReadNodeFromStream(TStream &stream, int version, PTreeNode node, int64_t limit);
    static void SkipNodeInStream(TStream &stream);
    virtual void DoSaveNode(PTreeNode node, TStream &stream);
    virtual void DoLoadNode(PTreeNode node, TStream &stream);
    void ReadTreeBody(TStream &stream, int version, PTreeNode target);
    // Recounts TotalCount and TotalHeight of a subtree read from a stream.
    void RecountSubtree(PTreeNode node);
    void DoNodeMoved(PTreeNode node) { Fire(OnNodeMoved, this, node); }
    void DoNodeCopied(PTreeNode node) { Fire(OnNodeCopied, this, node); }
    bool DoNodeMoving(PTreeNode node, PTreeNode target);
    bool DoNodeCopying(PTreeNode node, PTreeNode target);
    int FStreamDepth = 0; // nesting of the node being read
    int FSortDepth = 0;   // sibling lists being merged (no node may be added)
    // ==== end of sorting, streams, moving and copying

    // ==== Incremental search: the node test (tree_search.cpp)
public:
    // Whether `node` matches what was typed: 0 when it does (the handler's
    // preset), any other value when it does not.
    using TTreeIncrementalSearchEvent =
        std::function<void(TBaseNodeTree *Sender, PTreeNode Node, const QString &SearchText, int &Result)>;
    TTreeIncrementalSearchEvent OnIncrementalSearch;
    virtual int DoIncrementalSearch(PTreeNode node, const QString &text);
    PTreeNode LastSearchNode() const { return FLastSearchNode; }
    // ==== end of incremental search

    // ==== Variable node heights (tree_validation.cpp)
public:
    // The height of a row with toVariableNodeHeight, asked once per node
    // (again after ReinitNode or ResetNode); `canvas` may be nil.
    using TTreeMeasureItemEvent =
        std::function<void(TBaseNodeTree *Sender, TCanvas *TargetCanvas, PTreeNode Node, int &NodeHeight)>;
    TTreeMeasureItemEvent OnMeasureItem;
    virtual void MeasureItemHeight(TCanvas *canvas, PTreeNode node);
    // ==== end of variable node heights

    // ==== Validation and re-initialisation (tree_validation.cpp)
public:
    // Initialises `node` (nil: the root, never initialised itself) and, when
    // recursive, its whole subtree, children records included.
    void ValidateNode(PTreeNode node, bool recursive);
    // Initialises the children of `node` (nil: the root), their children
    // too when recursive.
    void ValidateChildren(PTreeNode node, bool recursive);
    // Asks the child count of `node` (nil: the root) again, then
    // re-initialises every child (recursively when asked).
    virtual void ReinitChildren(PTreeNode node, bool recursive);
    // Returns `node` to the uninitialised state: OnResetNode, its children
    // deleted, its flags cleared; nil or the root clears the tree.
    virtual void ResetNode(PTreeNode node);

private:
    // The node after `n` in tree order within the subtree of `top`.
    PTreeNode NextWithin(PTreeNode n, PTreeNode top) const;
    // ==== end of validation

    // ==== What moves and copies share (tree_move.cpp)
    // The tree a move or copy lands in; `target` and `mode` as they apply there.
    TBaseNodeTree *ResolveTarget(PTreeNode &target, TTreeNodeAttachMode &mode);
    void WriteMoveRecords(TStream &stream, PTreeNode source, bool childrenOnly);
};
