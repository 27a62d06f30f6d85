#pragma once

// The node record, its state sets and the small value types every part of the
// tree control shares.

#include "platform/rtl/exceptions.h"

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <vector>

// A set over an enumeration, one bit per member (bit n = member n).
template <typename E, typename Word>
class TEnumSet
{
public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> members)
    {
        for (E m : members)
            FBits |= Bit(m);
    }
    static constexpr TEnumSet FromBits(Word bits)
    {
        TEnumSet s;
        s.FBits = bits;
        return s;
    }
    constexpr Word Bits() const { return FBits; }
    constexpr bool Contains(E m) const { return (FBits & Bit(m)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr TEnumSet &Include(E m) { FBits |= Bit(m); return *this; }
    constexpr TEnumSet &Exclude(E m) { FBits &= Word(~Bit(m)); return *this; }
    constexpr TEnumSet &operator<<(E m) { return Include(m); }
    constexpr TEnumSet &operator>>(E m) { return Exclude(m); }
    constexpr TEnumSet operator+(TEnumSet o) const { return FromBits(Word(FBits | o.FBits)); }
    constexpr TEnumSet operator-(TEnumSet o) const { return FromBits(Word(FBits & ~o.FBits)); }
    constexpr TEnumSet operator*(TEnumSet o) const { return FromBits(Word(FBits & o.FBits)); }
    constexpr TEnumSet &operator+=(TEnumSet o) { FBits |= o.FBits; return *this; }
    constexpr TEnumSet &operator-=(TEnumSet o) { FBits &= Word(~o.FBits); return *this; }
    // True when every member of `o` is in this set.
    constexpr bool ContainsAll(TEnumSet o) const { return (FBits & o.FBits) == o.FBits; }
    friend constexpr bool operator==(TEnumSet, TEnumSet) = default;

private:
    static constexpr Word Bit(E m) { return Word(Word(1) << static_cast<unsigned>(m)); }
    Word FBits = 0;
};

enum class TCheckType : uint8_t { ctNone, ctTriStateCheckBox, ctCheckBox, ctRadioButton, ctButton };

enum class TCheckState : uint8_t {
    csUncheckedNormal,
    csUncheckedPressed,
    csCheckedNormal,
    csCheckedPressed,
    csMixedNormal,
    csMixedPressed,
    csUncheckedDisabled,
    csCheckedDisabled,
    csMixedDisabled,
};
using enum TCheckState;

enum class TTreeNodeState {
    vsInitialized,
    vsChecking,
    vsCutOrCopy,
    vsDisabled,
    vsDeleting,
    vsExpanded,
    vsHasChildren,
    vsVisible,
    vsSelected,
    vsOnFreeNodeCallRequired,
    vsAllChildrenHidden,
    vsReleaseCallOnUserDataRequired,
    vsMultiline,
    vsHeightMeasured,
    vsToggling,
    vsFiltered,
    vsInitializing,
};
using enum TTreeNodeState;
using TTreeNodeStates = TEnumSet<TTreeNodeState, uint32_t>;

enum class TTreeNodeInitState { ivsDisabled, ivsExpanded, ivsHasChildren, ivsMultiline, ivsSelected, ivsFiltered, ivsReInit };
using enum TTreeNodeInitState;
using TTreeNodeInitStates = TEnumSet<TTreeNodeInitState, uint8_t>;

// The node record. Nodes live in the tree's node store; the five links are
// 32-bit references into that store (see node_store.h), so a node costs 48
// bytes plus its user data. Read the links through the tree (NodeParent,
// GetNextSibling... or the raw accessors ParentOf, NextSiblingOf...).
struct TTreeNode
{
    uint32_t Index;        // position among the siblings, 0 for the first child
    uint32_t ChildCount;   // number of child nodes
    uint16_t NodeHeight;   // row height in pixels
    uint16_t FReserved;
    TTreeNodeStates States;
    uint8_t Align;         // vertical alignment of button, images and lines
    TCheckState CheckState;
    TCheckType CheckType;
    uint8_t Dummy;
    uint32_t TotalCount;   // 1 + TotalCount of every child
    uint32_t TotalHeight;  // NodeHeight + (expanded) TotalHeight of visible children
    uint32_t FParent;
    uint32_t FPrevSibling;
    uint32_t FNextSibling;
    uint32_t FFirstChild;
    uint32_t FLastChild;
    // The user data follows the record.
    unsigned char *Data() { return reinterpret_cast<unsigned char *>(this + 1); }
};
static_assert(sizeof(TTreeNode) == 48, "the node record must stay 48 bytes");
using PTreeNode = TTreeNode *;
using TNodeArray = std::vector<PTreeNode>;

enum class TNodeTreeState {
    tsCancelHintAnimation, tsChangePending, tsCheckPropagation, tsCollapsing, tsToggleFocusedSelection,
    tsClearPending, tsClipboardFlushing, tsCopyPending, tsCutPending, tsDrawSelPending, tsDrawSelecting,
    tsEditing, tsEditPending, tsExpanding, tsNodeHeightTracking, tsNodeHeightTrackPending, tsHint,
    tsInAnimation, tsIncrementalSearching, tsIncrementalSearchPending, tsIterating, tsKeyCheckPending,
    tsLeftButtonDown, tsLeftDblClick, tsMouseCheckPending, tsMiddleButtonDown, tsMiddleDblClick,
    tsNeedRootCountUpdate, tsOLEDragging, tsOLEDragPending, tsPainting, tsRightButtonDown, tsRightDblClick,
    tsPopupMenuShown, tsScrolling, tsScrollPending, tsSizing, tsStopValidation, tsStructureChangePending,
    tsSynchMode, tsThumbTracking, tsToggling, tsUpdateHiddenChildrenNeeded, tsUpdating, tsUseCache,
    tsUserDragObject, tsUseThemes, tsValidating, tsPreviouslySelectedLocked, tsValidationNeeded,
    tsVCLDragging, tsVCLDragPending, tsVCLDragFinished, tsWheelPanning, tsWheelScrolling, tsWindowCreating,
    tsUseExplorerTheme,
};
using enum TNodeTreeState;
using TNodeTreeStates = TEnumSet<TNodeTreeState, uint64_t>;

enum class TChangeReason { crIgnore, crAccumulated, crChildAdded, crChildDeleted, crNodeAdded, crNodeCopied, crNodeMoved };
using enum TChangeReason;

enum class TTreeNodeAttachMode { amNoWhere, amInsertBefore, amInsertAfter, amAddChildFirst, amAddChildLast };
using enum TTreeNodeAttachMode;

enum class TTreeUpdateState { usBegin, usBeginSynch, usSynch, usUpdate, usEnd, usEndSynch };
using enum TTreeUpdateState;

enum class TTreeOperationKind { okAutoFitColumns, okGetMaxColumnWidth, okSortNode, okSortTree, okExport, okExpand };
using enum TTreeOperationKind;

enum class TTreeImageKind { ikNormal, ikSelected, ikState, ikOverlay };
using enum TTreeImageKind;

enum class TVSTTextType { ttNormal, ttStatic };

// Which export asks for a text (etRTF 1, etHTML 2, etText 3, etCustom 6).
enum class TTreeExportType { etNone, etRTF, etHTML, etText, etExcel, etWord, etCustom };
using enum TTreeExportType;
// The nodes an export walks.
enum class TVSTTextSourceType { tstAll, tstInitialized, tstSelected, tstCutCopySet, tstVisible, tstChecked };
using enum TVSTTextSourceType;
using enum TVSTTextType;

enum class TCheckImageKind { ckLightCheck, ckDarkCheck, ckLightTick, ckDarkTick, ckFlat, ckXP, ckCustom, ckSystemFlat, ckSystemDefault };
using enum TCheckImageKind;

enum class TTreeNodeAlignment { naFromBottom, naFromTop, naProportional };
using enum TTreeNodeAlignment;

enum class TTreeButtonStyle { bsRectangle, bsTriangle };
enum class TTreeButtonFillMode { fmTreeColor, fmWindowColor, fmShaded, fmTransparent };
enum class TTreeLineStyle { lsCustomStyle, lsDotted, lsSolid };
enum class TTreeLineMode { lmNormal, lmBands };
enum class TTreeDrawSelectionMode { smDottedRectangle, smBlendedRectangle };
enum class TTreeHintMode { hmDefault, hmHint, hmHintAndDefault, hmTooltip };
enum class THintAnimationType { hatNone, hatFade, hatSlide, hatSystemDefault };
enum class TTreeTooltipLineBreakStyle { hlbDefault, hlbForceSingleLine, hlbForceMultiLine };
using enum TTreeTooltipLineBreakStyle;
enum class TTreeIncrementalSearch { isAll, isNone, isInitializedOnly, isVisibleOnly };
enum class TTreeSearchDirection { sdForward, sdBackward };
enum class TTreeSearchStart { ssAlwaysStartOver, ssLastHit, ssFocusedNode };
enum class TTreeDragType { dtOLE, dtVCL };
enum class TTreeDragImageKind { diComplete, diMainColumnOnly, diNoImage };
enum class TDragOperation { doCopy, doMove, doLink };
using TDragOperations = TEnumSet<TDragOperation, uint8_t>;

using TColumnIndex = int32_t;
inline constexpr TColumnIndex NoColumn = -1;
inline constexpr TColumnIndex InvalidColumn = -2;
using TImageIndex = int32_t;

// One entry of the position cache: every 2000th visible node with its top.
struct TCacheEntry
{
    PTreeNode Node = nullptr;
    uint32_t AbsoluteTop = 0;
};
using TCache = std::vector<TCacheEntry>;
inline constexpr uint32_t CacheThreshold = 2000;

// Check-state helpers.
bool IsDisabledState(TCheckState s);
bool IsCheckedState(TCheckState s);
TCheckState EnabledStateOf(TCheckState s);
TCheckState PressedStateOf(TCheckState s);
TCheckState UnpressedStateOf(TCheckState s);
TCheckState ToggledStateOf(TCheckState s);

// Run-time errors of the tree, with a help context (2001..2007 for the
// stream, move and clipboard failures; 0 for the rest).
class ENodeTreeError : public Exception
{
public:
    ENodeTreeError(const QString &message, int helpContext = 0) : Exception(message), FHelpContext(helpContext) {}
    int HelpContext() const { return FHelpContext; }

private:
    int FHelpContext;
};

// A programming error caught by the tree (a nil or hidden-root node where a
// real node is needed, a node of another tree, a deleted node, a call at the
// wrong time). It is a tree error, so one handler catches both kinds.
class ETreeAssertion : public ENodeTreeError
{
public:
    explicit ETreeAssertion(const QString &message) : ENodeTreeError(message, 0) {}
};

[[noreturn]] void RaiseTreeError(const QString &message, int helpContext);
