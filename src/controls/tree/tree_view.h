#pragma once

// TNodeTreeView: the tree control on a window. It shows one tree model
// (TBaseNodeTree or a string tree) and is the model's window: the model's
// invalidation, scroll-bar and timer requests arrive here.
//
// The sources of the window side:
//   tree_view.cpp         construction, the widget, window messages, timers
//   tree_geometry.cpp     rectangles, hit tests, ranges, scroll bars, offsets
//   tree_paint_support.cpp  button bitmaps, line segments, row erase
//   tree_paint.cpp        the painting pass and the painting of each element
//   tree_mouse.cpp        mouse buttons, moves, the wheel, hot tracking
//   tree_keys.cpp         keyboard commands
//   tree_selection.cpp    click, range and rubber-band selection
//   tree_autoscroll.cpp   auto-scroll at the edges, wheel panning
//   tree_animation.cpp    the step animation, animated expand and collapse
//   tree_editing.cpp      editing, drag, hint and whole-selection entry points
//   string_edit_link.cpp  the string tree's own node editor
//
// Coordinates: tree coordinates start at the top of the first top-level node;
// client y = tree y + OffsetY (OffsetY <= 0), client x = tree x - effective
// horizontal offset. Without header columns every row is one cell of column
// NoColumn, read left to right; with columns a row is one cell per visible
// column, and fixed columns do not scroll (tree_view_header.cpp).

#include "controls/tree/base_tree.h"
#include "controls/tree/draw_tree.h"
#include "controls/tree/header/tree_header.h"
#include "controls/tree/paint/tree_styled_scrollbars.h"

#include "platform/gfx/bitmap.h"
#include "platform/ui/wincontrol.h"

#include <QBrush>
#include <QKeySequence>

class QTimer;

#include <array>
#include <functional>
#include <unordered_map>
#include <memory>
#include <vector>

// Identifiers of the view's own timers (the drag's expand timer is 1).
inline constexpr UINT_PTR EditTimer = 2;
inline constexpr UINT_PTR ScrollTimer = 4;

class QAbstractScrollArea;
class TCustomNodeStringTree;
class QAccessibleInterface;
class QAccessibleEvent;
struct TTVItemW;
class QPrinter;
class QMimeData;
class QScrollBar;
class QWidget;
class TNodeTreeView;
struct TTreeHintData;
struct TTreeHintInfo;
class TNodeTreeHintWindow;

// Directions of auto-scrolling and wheel panning.
enum class TScrollDirection { sdLeft, sdUp, sdRight, sdDown };
using enum TScrollDirection;
using TScrollDirections = TEnumSet<TScrollDirection, uint8_t>;

// How an area moves during a toggle animation.
enum class TToggleAnimationMode { tamScrollUp, tamScrollDown, tamNoScroll };
using enum TToggleAnimationMode;

// The state of one expand or collapse animation.
struct TToggleAnimationData
{
    TColor Brush = clWindow;   // fills the stripe uncovered by the first step
    TRect R1;
    TRect R2;
    TToggleAnimationMode Mode1 = tamNoScroll;
    TToggleAnimationMode Mode2 = tamNoScroll;
    double ScaleFactor = 0;
    double MissedSteps = 0;
};
// The step routine of RunAnimation: (step, step size, data); false stops.
using TAnimationCallback = std::function<bool(int Step, int StepSize, void *Data)>;

// The in-place editor of a node, opened by EditNode or a delayed click.
class ITreeEditLink
{
public:
    virtual ~ITreeEditLink() = default;
    virtual bool BeginEdit() = 0;
    virtual bool CancelEdit() = 0;
    virtual bool EndEdit() = 0;
    virtual bool PrepareEdit(TNodeTreeView *Tree, PTreeNode Node, TColumnIndex Column) = 0;
    virtual TRect GetBounds() = 0;
    virtual void ProcessMessage(TMessage &Message) = 0;
    virtual void SetBounds(const TRect &R) = 0;
};

enum class TTreeHintKind { vhkText, vhkOwnerDraw };
using enum TTreeHintKind;

// The drag manager of a tree: the drop side of a drag over it (whether one
// is over it, the data it carries and the tree of this program it came
// from). A program may hand the tree its own (OnCreateDragManager).
class TTreeDragManager
{
public:
    virtual ~TTreeDragManager() = default;
    virtual bool IsDropTarget() const { return FIsDropTarget; }
    virtual void SetIsDropTarget(bool value) { FIsDropTarget = value; }
    // The data object of the drag over the tree (nil when none) and its
    // source tree when the drag started in a tree of this program.
    virtual const QMimeData *DataObject() const { return FDataObject; }
    virtual TBaseNodeTree *DragSource() const { return FDragSource; }
    // No drop-target picture service of its own: the dragging side draws.
    virtual bool DropTargetHelperSupported() const { return false; }
    // Called by the tree as a drag enters it (nil, nil when it leaves).
    virtual void NoteDrag(const QMimeData *data, TBaseNodeTree *source)
    {
        FDataObject = data;
        FDragSource = source;
    }

private:
    bool FIsDropTarget = false;
    const QMimeData *FDataObject = nullptr;
    TBaseNodeTree *FDragSource = nullptr;
};

class TTreeDragImage;

enum class THitPosition {
    hiAbove, hiBelow, hiNowhere, hiOnItem, hiOnItemButton, hiOnItemButtonExact, hiOnItemCheckbox, hiOnItemIndent,
    hiOnItemLabel, hiOnItemLeft, hiOnItemRight, hiOnNormalIcon, hiOnStateIcon, hiToLeft, hiToRight, hiUpperSplitter,
    hiLowerSplitter,
};
using enum THitPosition;
using THitPositions = TEnumSet<THitPosition, uint32_t>;

struct THitInfo
{
    PTreeNode HitNode = nullptr;
    THitPositions HitPositions;
    TColumnIndex HitColumn = NoColumn;
    TPoint HitPoint;
};

enum class TTreeInternalPaintOption {
    poBackground, poColumnColor, poDrawFocusRect, poDrawSelection, poDrawDropMark, poGridLines, poMainOnly,
    poSelectedOnly, poUnbuffered,
};
using enum TTreeInternalPaintOption;
using TTreeInternalPaintOptions = TEnumSet<TTreeInternalPaintOption, uint16_t>;

enum class TTreeLineType { ltNone, ltBottomRight, ltTopDown, ltTopDownRight, ltRight, ltTopRight, ltLeft, ltLeftBottom };
using enum TTreeLineType;
using TLineImage = std::vector<TTreeLineType>;

enum class TDropMode { dmNowhere, dmAbove, dmOnNode, dmBelow };
using enum TDropMode;

enum class TItemEraseAction { eaColor, eaDefault, eaNone };
using enum TItemEraseAction;

struct TTreeImageInfo
{
    TImageIndex Index = -1;
    int XPos = 0;
    int YPos = 0;
    bool Ghosted = false;
    TImageList *Images = nullptr;
};
enum TTreeImageInfoIndex { iiNormal, iiState, iiCheck, iiOverlay };

struct TTreePaintInfo
{
    TCanvas *Canvas = nullptr;
    TTreeInternalPaintOptions PaintOptions;
    PTreeNode Node = nullptr;
    TColumnIndex Column = NoColumn;
    int Position = 0;
    TRect CellRect;
    TRect ContentRect;
    int NodeWidth = 0;
    TAlignment Alignment = taLeftJustify;
    TAlignment CaptionAlignment = taLeftJustify;
    // The reading of the cell: right to left lays the content out from the
    // cell's right edge (indent, lines, button, images, then the text).
    TBiDiMode BidiMode = bdLeftToRight;
    TPoint BrushOrigin;
    std::array<TTreeImageInfo, 4> ImageInfo;
};

// Options of ScrollToOffset.
enum class TScrollUpdateOption { suoRepaintHeader, suoRepaintScrollBars, suoScrollClientArea, suoUpdateNCArea };
using enum TScrollUpdateOption;
using TScrollUpdateOptions = TEnumSet<TScrollUpdateOption, uint8_t>;
inline constexpr TScrollUpdateOptions DefaultScrollUpdateFlags{suoRepaintHeader, suoRepaintScrollBars,
                                                              suoScrollClientArea, suoUpdateNCArea};

class TNodeTreeView;
using TTreeBeforeItemEraseEvent = std::function<void(TNodeTreeView *Sender, TCanvas *Canvas, PTreeNode Node,
                                                     const TRect &ItemRect, TColor &ItemColor,
                                                     TItemEraseAction &EraseAction)>;
using TTreePaintEvent = std::function<void(TNodeTreeView *Sender, TCanvas *TargetCanvas)>;
using TTreeAfterCellPaintEvent = std::function<void(TNodeTreeView *Sender, TCanvas *TargetCanvas, PTreeNode Node,
                                                    TColumnIndex Column, const TRect &CellRect)>;
using TTreeScrollEvent = std::function<void(TNodeTreeView *Sender, int DeltaX, int DeltaY)>;
using TTreeNodeClickEvent = std::function<void(TNodeTreeView *Sender, const THitInfo &HitInfo)>;
using TTreeKeyActionEvent = std::function<void(TNodeTreeView *Sender, WORD &CharCode, TShiftState &Shift,
                                               bool &DoDefault)>;
using TTreeGetCursorEvent = std::function<void(TNodeTreeView *Sender, TCursor &Cursor)>;
using TTreeCreateEditorEvent =
    std::function<void(TNodeTreeView *Sender, PTreeNode Node, TColumnIndex Column, ITreeEditLink *&EditLink)>;
using TTreeEditingEvent =
    std::function<void(TNodeTreeView *Sender, PTreeNode Node, TColumnIndex Column, bool &Allowed)>;
using TTreeEditChangeEvent = std::function<void(TNodeTreeView *Sender, PTreeNode Node, TColumnIndex Column)>;
using TTreeEditCancelEvent = std::function<void(TNodeTreeView *Sender, TColumnIndex Column)>;
using TTreeDrawHintEvent = std::function<void(TNodeTreeView *Sender, TCanvas *HintCanvas, PTreeNode Node,
                                              const TRect &R, TColumnIndex Column)>;
using TTreeGetHintSizeEvent =
    std::function<void(TNodeTreeView *Sender, PTreeNode Node, TColumnIndex Column, TRect &R)>;
using TTreeColumnClickEvent = std::function<void(TNodeTreeView *Sender, TColumnIndex Column, TShiftState Shift)>;
using TTreeGetHintKindEvent =
    std::function<void(TNodeTreeView *Sender, PTreeNode Node, TColumnIndex Column, TTreeHintKind &Kind)>;
using TTreeGetHelpContextEvent =
    std::function<void(TNodeTreeView *Sender, PTreeNode Node, TColumnIndex Column, int &HelpContext)>;
using TTreeGetPopupMenuEvent =
    std::function<void(TNodeTreeView *Sender, PTreeNode Node, TColumnIndex Column, const TPoint &P,
                       bool &AskParent, TPopupMenu *&PopupMenu)>;

class TNodeTreeView : public TCustomControl, public TNodeTreeWindow
{
public:
    // Takes ownership of `tree`.
    TNodeTreeView(TComponent *owner, std::unique_ptr<TBaseNodeTree> tree);
    ~TNodeTreeView() override;

    TBaseNodeTree &Tree() { return *FTree; }
    const TBaseNodeTree &Tree() const { return *FTree; }

    // ---- TNodeTreeWindow
    void TreeInvalidate() override;
    void TreeInvalidateNode(PTreeNode node) override;
    void TreeInvalidateToBottom(PTreeNode node) override;
    void TreeUpdateScrollBars(bool doRepaint) override;
    void TreeScrollIntoView(PTreeNode node, bool center, bool horizontally) override;
    void TreeStartTimer(int id, uint32_t ms) override;
    void TreeKillTimer(int id) override;
    void TreeRequestValidation() override;
    void TreeBuildButtonBitmaps() override { BuildButtonBitmaps(true, true); }
    void TreeCancelEdit() override { CancelEditNode(); }
    void TreeNodeExpanded(PTreeNode node) override;
    void ChildrenAboveExpanded(PTreeNode node, bool autoScroll);
    void TreeExportStyle(TTreeExportStyle &style) override;
    TColor TreeFontColor() const override;
    TColor TreeColor() const override { return Color(); }

    // The widget of the client area (the scroll area's viewport).
    QWidget *ClientWidget() const override;

    // ---- geometry (tree_geometry.cpp)
    TRect ClientRect() const override;
    // With applyCellContentMargin the text rectangle is narrowed by the cell's
    // content margin (OnBeforeCellPaint in margin mode).
    TRect GetDisplayRect(PTreeNode node, TColumnIndex column, bool textOnly, bool unclipped = false,
                         bool applyCellContentMargin = false);
    void GetHitTestInfoAt(int x, int y, bool relative, THitInfo &hitInfo);
    TRect GetTreeRect() const;
    TRect InvalidateNode(PTreeNode node);
    void InvalidateChildren(PTreeNode node, bool recursive);
    void InvalidateToBottom(PTreeNode node);
    void RepaintNode(PTreeNode node);
    bool ScrollIntoView(PTreeNode node, bool center, bool horizontally = false);
    void UpdateScrollBars(bool doRepaint);
    void UpdateVerticalScrollBar(bool doRepaint);
    void UpdateHorizontalScrollBar(bool doRepaint);
    void UpdateRanges();
    void UpdateHorizontalRange();
    void UpdateVerticalRange();
    int EffectiveOffsetX() const { return FEffectiveOffsetX; }
    int OffsetX() const { return FTree->FOffsetX; }
    int OffsetY() const { return FTree->FOffsetY; }
    void SetOffsetX(int value);
    void SetOffsetY(int value);
    // Clamps and applies the offsets; false when nothing changed.
    bool ScrollToOffset(int x, int y, TScrollUpdateOptions options = DefaultScrollUpdateFlags);
    bool ScrollBarShown(bool vertical) const;
    // The row of a node in tree coordinates (top and whether it is shown).
    bool NodeTop(PTreeNode node, int &top);
    int MaxRightExtent();
    void ResetRangeAnchor() { FTree->ResetRangeAnchor(); }

    // ---- paint support (tree_paint_support.cpp)
    void BuildButtonBitmaps(bool needButtons, bool needLines);
    const TBitmap &PlusBM() const { return *FPlusBM; }
    const TBitmap &MinusBM() const { return *FMinusBM; }
    void DrawLineSegments(TTreePaintInfo &info, int x, int y, int h, int vAlign, TTreeLineType style, bool reverse);
    PTreeNode ShownSiblingFrom(PTreeNode run, bool forward);
    bool VisibleSiblingAfter(PTreeNode node);
    bool VisibleSiblingBefore(PTreeNode node);
    bool FirstVisibleChildIs(PTreeNode parent, PTreeNode node);
    bool LastVisibleChildIs(PTreeNode parent, PTreeNode node);
    void VerticalPositions(bool hasImages, bool hasStateImages, int &buttonTop, int &imageCentre, PTreeNode node);
    void EraseNodeBackground(TTreePaintInfo &info, TRect r);
    // The check images of the tree's CheckImageKind (16 x 16; index by
    // CheckImageIndex): CustomCheckImages for ckCustom when set.
    TImageList *CheckImages();
    // The built-in check images of one kind (ckCustom: the system default).
    TImageList *CheckImageList(TCheckImageKind kind);
    // The expand buttons are being made anew: the program may draw its own
    // into the six bitmaps and change their size.
    using TTreePrepareButtonImagesEvent =
        std::function<void(TNodeTreeView *Sender, TBitmap *PlusBM, TBitmap *PlusHotBM, TBitmap *PlusSelectedHotBM,
                           TBitmap *MinusBM, TBitmap *MinusHotBM, TBitmap *MinusSelectedHotBM, TSize &Size)>;
    TTreePrepareButtonImagesEvent OnPrepareButtonBitmaps;

    // ---- painting (tree_paint.cpp)
    void PaintTree(TCanvas &targetCanvas, const TRect &window, TPoint target, TTreeInternalPaintOptions options);
    // The tree as the window shows it (client area), painted into an image.
    QImage RenderClient();
    int BuildLineImages(PTreeNode node, TLineImage &lineImage);
    void PaintTreeLines(TTreePaintInfo &info, int vAlign, int indentSize, const TLineImage &lineImage);
    void PaintNodeButton(TCanvas &canvas, PTreeNode node, const TRect &r, int buttonX, int buttonY,
                         TBiDiMode bidiMode = bdLeftToRight);
    void DrawDottedHorzLine(TCanvas &canvas, int left, int right, int top);
    // On a selection the gaps of the dots show the selection colour, else
    // the background colour.
    void DrawDottedVertLine(TCanvas &canvas, int top, int bottom, int left, bool onSelection = false);
    void PlaceImageInCell(TImageList *images, TBiDiMode bidiMode, int vAlign, TRect &r, TTreeImageInfo &slot);
    void PaintImage(TTreePaintInfo &info, TTreeImageInfoIndex slot, bool doOverlay);
    void PaintCheckImage(TCanvas &canvas, const TTreeImageInfo &slot, bool selected);
    void PrepareCellBackground(TTreePaintInfo &info, int windowOrgX, int maxWidth);
    void PaintDropMark(TCanvas &canvas, const TRect &r);
    void PaintSelectionRectangle(TCanvas &canvas, int windowOrgX, const TRect &targetRect, const TRect &selRect);
    // The content width of a cell (the string tree: its text width plus two text margins).
    virtual int NodeContentWidth(PTreeNode node, TColumnIndex column);
    // The room after the content: a string tree's static text when shown.
    int NodeExtraWidth(PTreeNode node, TColumnIndex column);
    virtual void PaintNodeContent(TTreePaintInfo &info);
    // The height a text needs in a cell (empty: the cell's own text), as it
    // wraps in a multi-line node.
    int ComputeNodeHeight(TCanvas &canvas, PTreeNode node, TColumnIndex column, QString text = QString());
    // With toAutoSpanColumns: the next visible column after `column` whose
    // cell is not empty; `cellRect` grows over the empty cells passed.
    TColumnIndex NextPaintColumn(PTreeNode node, TColumnIndex column, TRect &cellRect);
    // The space between a cell and its content (OnBeforeCellPaint asked in
    // margin mode; a draw tree's OnGetCellContentMargin).
    TPoint CellContentMargin(PTreeNode node, TColumnIndex column, TTreeCellContentMarginType type,
                             TCanvas *canvas = nullptr);
    TDropMode LastDropMode() const { return FLastDropMode; }
    void SetLastDropMode(TDropMode mode) { FLastDropMode = mode; }

    // ---- selection (tree_selection.cpp)
    static int CompareNodeOrder(TBaseNodeTree &tree, PTreeNode node1, PTreeNode node2, bool considerChildrenAbove);
    void SelectRange(PTreeNode startNode, PTreeNode endNode, bool addOnly);
    void ToggleRangeSelection(PTreeNode startNode, PTreeNode endNode);
    void ApplyClickSelection(PTreeNode lastFocused, PTreeNode newNode, TShiftState shift, bool dragPending);
    bool ApplyRubberBand();
    void ClearSelectionEx(bool notify);
    void InvertSelection(bool visibleOnly);
    void FocusNode(PTreeNode node, bool scroll);
    bool IsMouseSelecting() const;
    TRect SelectionRect() const { return FNewSelRect; }

    // ---- mouse (tree_mouse.cpp)
    void ProcessMouseDown(TMessage &message, THitInfo &hitInfo);
    void ProcessMouseUp(TMessage &message, const THitInfo &hitInfo);
    void ProcessMouseDblClick(TMessage &message, const THitInfo &hitInfo);
    bool UpdateSelectionRect(int x, int y);
    void UpdateHotTrack(int x, int y);
    void StopWheelPanning();
    bool HotNodeButtonHit() const { return FHotNodeButtonHit; }

    // ---- timers and window messages (tree_view.cpp)
    // The window timers by id: 1 expand (drop target), 5 change, 6 structure
    // change, 7 search, 8 theme.
    void TreeTimer(int id);
    // Expands the drop target the drag has rested on (expand timer).
    void ExpandDropTarget();

    // ---- auto-scroll, wheel panning (tree_autoscroll.cpp)
    bool AutoScrollAllowed() const;
    TScrollDirections ScrollDirectionsAt(int x, int y);
    void StartAutoScroll(int x, int y);
    void ScrollOnTimer();
    // Scrolls within `clip` (client coordinates; nil: the client area).
    bool ScrollToOffset(int x, int y, TScrollUpdateOptions options, const TRect *clip);
    void StartWheelPanning(TPoint position);
    void UpdatePanningCursor(int x, int y);
    TScrollDirections ScrollDirections() const { return FScrollDirections; }
    // The panning window (nil when not panning) and the name of the panning
    // cursor in use ("TREE_MOVEN"..., empty when none).
    QWidget *PanningWindow() const { return FPanningWindow.get(); }
    const QString &PanningCursorName() const { return FPanningCursorName; }
    TPoint LastClickPos() const { return FLastClickPos; }
    // Made on first use: OnCreateDragManager may hand one, else the tree's own.
    TTreeDragManager *DragManager();
    using TTreeCreateDragManagerEvent =
        std::function<void(TNodeTreeView *Sender, std::shared_ptr<TTreeDragManager> &DragManager)>;
    TTreeCreateDragManagerEvent OnCreateDragManager;
    // The picture that follows the pointer while nodes are dragged.
    TTreeDragImage &DragImageObject();
    // The tree painted anew below the visible drag picture: the picture's
    // saved screen takes the tree's part up.
    void RecaptureUnderDragImage();
    // The cursor position in client coordinates (the screen's cursor).
    TPoint CursorClientPos() const;

    // ---- toggle animation (tree_animation.cpp)
    // Runs `callback` over `duration` ms in about `steps` steps, then once
    // more with (0, 0) for the final frame.
    void RunAnimation(int steps, uint32_t duration, const TAnimationCallback &callback, void *data);
    bool ToggleAnimationStep(int step, int stepSize, void *data);
    // Fills `data` for the toggle of `node` by `delta` pixels (negative: a
    // collapse); false when nothing is to be animated.
    bool PlanToggleAnimation(PTreeNode node, int64_t delta, TToggleAnimationData &data, int &rate1, int &rate2);
    int PrepareToggleAnimation(TToggleAnimationData &data, int &rate1, int &rate2);
    // The picture shown while an animation runs (empty otherwise).
    const QImage &AnimationFrame() const { return FAnimationFrame; }
    // The picture of the header strip while a column resize slides (empty otherwise).
    const QImage &HeaderAnimationFrame() const { return FHeaderAnimationFrame; }
    // Slides the parts right of a column edge by `step` pixels, 32 times,
    // over pictures of the header and the client area (one millisecond of
    // the clock between steps).
    void AnimateColumnResize(const TRect &headerPart, const TRect &clientPart, int step);
    void TreeAnimateToggle(PTreeNode node, int64_t delta) override;

    // ---- editing, drag and hint entry points (tree_editing.cpp)
    bool EditNode(PTreeNode node, TColumnIndex column);
    bool EndEditNode();
    bool CancelEditNode();
    virtual bool CanEdit(PTreeNode node, TColumnIndex column);
    bool IsEditing() const;
    void BeginEditing();
    bool FinishEditing();
    bool CancelEditing();
    void PlaceEditor();
    ITreeEditLink *EditLink() const { return FEditLink.get(); }
    TColumnIndex EditColumn() const { return FEditColumn; }
    void ClearSelection() { ClearSelectionEx(true); }
    void SelectAll(bool visibleOnly);
    void BeginDrag(bool immediate, int threshold = -1);
    bool Dragging() const;
    int DragThreshold() const { return FDragThreshold; }
    void StartOleDrag();
    void CancelOperation() { FTree->CancelOperation(); }
    bool CanFocus() const;
    // The standard edit actions: select all and delete (copy, cut and paste
    // are not handled).
    bool ExecuteAction(QKeySequence::StandardKey action);
    virtual void GetTextInfo(PTreeNode node, TColumnIndex column, TFont *font, TRect &r, QString &text);
    void DoDrawHint(TCanvas *canvas, PTreeNode node, const TRect &r, TColumnIndex column);
    void DoGetHintSize(PTreeNode node, TColumnIndex column, TRect &r);
    void DoGetHintKind(PTreeNode node, TColumnIndex column, TTreeHintKind &kind);
    // Text hints; the owner-drawn tree's are owner-drawn too.
    virtual TTreeHintKind DefaultHintKind() const;

    // ---- keyboard (tree_keys.cpp)
    // The WM_KEYDOWN handling after OnKeyDown; `key` 0 afterwards when handled.
    void HandleKeyDown(WORD &key, TShiftState shift);

    // ---- events of the window side
    TTreePaintEvent OnBeforePaint;
    TTreePaintEvent OnAfterPaint;
    TTreeBeforeItemEraseEvent OnBeforeItemErase;
    TTreeAfterCellPaintEvent OnAfterCellPaint;
    TTreeScrollEvent OnScroll;
    // A scroll bar was shown or hidden (Bar: SB_HORZ or SB_VERT).
    std::function<void(TNodeTreeView *Sender, int Bar, bool Show)> OnShowScrollBar;
    TTreeNodeClickEvent OnNodeClick;
    TTreeNodeClickEvent OnNodeDblClick;
    TTreeKeyActionEvent OnKeyAction;
    TTreeGetCursorEvent OnGetCursor;
    TTreeCreateEditorEvent OnCreateEditor;
    TTreeEditingEvent OnEditing;
    TTreeEditChangeEvent OnEdited;
    TTreeEditCancelEvent OnEditCancelled;
    TTreeDrawHintEvent OnDrawHint;
    TTreeGetHintSizeEvent OnGetHintSize;
    TTreeGetHintKindEvent OnGetHintKind;
    // F1: asked for the focused node, then its parents, until one gives a
    // context; else the tree's and its parents' HelpContext.
    TTreeGetHelpContextEvent OnGetHelpContext;
    // The context menu of a node (AskParent: ask the parent node next) or,
    // for no node, of the tree.
    TTreeGetPopupMenuEvent OnGetPopupMenu;

    // ---- context menu (tree_keys.cpp)
    // The menu OnGetPopupMenu gives for a node, walking up its parents while
    // asked to; nil without a handler or an answer.
    TPopupMenu *DoGetPopupMenu(PTreeNode node, TColumnIndex column, const TPoint &p);
    // Shows that menu at client point p (right-button release, context-menu key).
    void ShowPopupMenu(PTreeNode node, TColumnIndex column, const TPoint &p);

    // ---- header and columns (tree_view_header.cpp)
    // The header above the client area; shown with hoVisible. Its columns
    // split every row into cells.
    TTreeHeader &Header() { return *FHeader; }
    const TTreeHeader &Header() const { return *FHeader; }
    // The header's height when shown, else 0.
    int HeaderHeight() const;
    // The header strip's widget (hidden without hoVisible).
    QWidget *HeaderWidget() const;
    // True when the header has columns.
    bool UseColumns() const { return FHeader && FHeader->UseColumns(); }
    // The column that shows the tree structure (NoColumn without columns).
    TColumnIndex MainColumn() const { return FHeader ? FHeader->MainColumn() : NoColumn; }
    bool IsMainColumn(TColumnIndex column) const { return column == NoColumn || column == MainColumn(); }
    // The widest content of a column over all visible nodes (smart: only the
    // nodes in view).
    int GetMaxColumnWidth(TColumnIndex column, bool useSmartColumnWidth = false);
    int MeasureMaxColumnWidth(TColumnIndex column, bool useSmartColumnWidth);
    void InvalidateColumn(TColumnIndex column);
    // Brings a column into view horizontally; false for no or a bad column.
    bool ScrollColumnIntoView(TColumnIndex column, bool center = false);
    // The tree sorted by a column (the header's click sort and sort changes
    // come here).
    virtual void SortTree(TColumnIndex column, TSortDirection direction, bool doInit = true);
    // The header as the window shows it, painted into an image.
    QImage RenderHeader();
    // Focuses a node and a column together (through OnFocusChanging).
    bool FocusNodeAndColumn(PTreeNode node, TColumnIndex column);
    TTreeColumnClickEvent OnColumnClick;
    TTreeColumnClickEvent OnColumnDblClick;
    // Right-to-left reading: the columns that follow the tree's reading
    // (coParentBidiMode) take it, and with toAutoBidiColumnOrdering the
    // columns stand in reverse order, the first one at the right.
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    // Setting a mode of the tree's own stops it following its parent.
    void SetBiDiMode(TBiDiMode value);
    // While set, the reading order follows the layout direction of the window
    // the tree lies in (right to left there: bdRightToLeft).
    bool ParentBiDiMode() const { return FParentBiDiMode; }
    void SetParentBiDiMode(bool value);
    bool UseRightToLeftAlignment() const { return FBiDiMode == bdRightToLeft; }
    bool TreeRightToLeft() const override { return FBiDiMode != bdLeftToRight; }
    // The reading of a cell: a real column's own, else the tree's.
    TBiDiMode CellBiDiMode(TColumnIndex column) const;
    // A drag of nodes begins (before the data are made) and ends (Accepted:
    // it dropped somewhere).
    std::function<void(TNodeTreeView *Sender)> OnStartDrag;
    std::function<void(TNodeTreeView *Sender, bool Accepted)> OnEndDrag;
    bool TreeAllowsColumnFocus(TColumnIndex column) const override
    {
        return !UseColumns() || FHeader->AllowFocus(column);
    }
    TColumnIndex TreeMainColumn() const override { return UseColumns() ? MainColumn() : NoColumn; }
    // The cursor over a hot node with toHotTrack (crDefault: the control's).
    TCursor HotCursor() const { return FHotCursor; }
    void SetHotCursor(TCursor value) { FHotCursor = value; }
    // The cursor the client area shows at (x, y): a node splitter's, the hot
    // cursor, or the control's; OnGetCursor has the last word.
    TCursor CursorAt(int x, int y);
    // The covers that paint the scroll bars in the active program style.
    TVclStyleScrollBarsHook *StyleScrollBarsHook() const { return FStyleHook.get(); }

protected:
    void Dispatch(TMessage &message) override;
    void Paint() override;
    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyUp(WORD &key, TShiftState shift) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void Resize() override;
    void DoEnter() override;
    void DoExit() override;
    bool HandleNativeEvent(QEvent *event) override;

private:
    class TTreeWidget;
    friend class TTreeWidget;
    struct TPaintPass;

    // Geometry helpers.
    void HitPositionsLeftToRight(THitInfo &hitInfo, int offset, int cellWidth, TAlignment alignment);
    void HitPositionsRightToLeft(THitInfo &hitInfo, int offset, int cellWidth, TAlignment alignment);
    // The effective horizontal offset for an OffsetX (right-to-left
    // alignment counts it from the right end of the range).
    int EffectiveOffsetOf(int offsetX) const;
    int NodeIndentWidth(PTreeNode node) const;
    int CheckImageWidth();
    bool ShowsCheckImages() const;
    void ApplyScrollInfo(bool vertical, bool show, int max, int page, int pos);
    void ScrollBarAction(bool vertical, int action);
    void HandleScroll(bool vertical, int code, int trackPos);
    void HandleMouseWheel(TMessage &message);
    void HandleButtonMessage(TMessage &message);
    void HandleMouseLeave();
    void HandleKeyUpCheck(WORD key);
    void HandleCommandKey(WORD &key, TShiftState shift);
    void HandleNavigationKey(WORD &key, TShiftState shift);
    void MouseCheckPress(PTreeNode node);
    void MouseCheckRelease(const THitInfo &hitInfo);
    bool AddNodesToSelection(const TNodeArray &nodes);
    void DoScrolled(int dx, int dy);
    void RunValidation();
    void EndIncrementalSearch();
    // Stops wheel panning and the expand, edit, header, scroll and search
    // timers, and forgets the incremental search.
    void EndTimedWork();
    void HandleKillFocus();
    void HandleCancelMode();
    void HandleThemeChanged();
    void RecreateWindow();
    TColor BackgroundColor() const;
    TColor SelectionColor(bool border) const;
    bool PaintFocused() const;

    std::unique_ptr<TBaseNodeTree> FTree;
    TTreeWidget *FWidget = nullptr;
    int FEffectiveOffsetX = 0;
    bool FVertBarShown = false;
    bool FHorzBarShown = false;
    bool FSyncingBars = false;
    bool FValidationPosted = false;

    // Paint resources.
    std::unique_ptr<TBitmap> FPlusBM, FMinusBM, FHotPlusBM, FHotMinusBM, FSelectedHotPlusBM, FSelectedHotMinusBM;
    std::array<uint8_t, 8> FLinePattern{};
    // The brush of the dotted lines, made once per pattern and colour pair
    // (a tree page paints thousands of line pieces).
    struct TLineBrush
    {
        std::array<uint8_t, 8> Pattern{};
        QRgb Line = 0;
        QRgb Back = 0;
        QBrush Brush;
    };
    TLineBrush FLineBrush;
    const QBrush &LineBrush(const QColor &line, const QColor &back);
    std::unique_ptr<TImageList> FCheckImages;
    TCheckImageKind FCheckImagesKind = ckSystemDefault;
    TBiDiMode FBiDiMode = bdLeftToRight;
    bool FParentBiDiMode = true;
    void ApplyBiDiMode(TBiDiMode value);
    void AdoptParentBiDiMode();
    // Text painting: the text and static text of the cell being painted.
    void PaintNodeText(TTreePaintInfo &info, TCustomNodeStringTree &strings, const QString &text);
    void PaintNodeStaticText(TTreePaintInfo &info, TCustomNodeStringTree &strings, const QString &text);
    void PrepareTextFont(TTreePaintInfo &info);
    QImage FRowBuffer;
    std::unique_ptr<TBitmap> FMeasureBitmap;
    // Node -> top of the position cache's entries (for NodeTop).
    std::unordered_map<PTreeNode, uint32_t> FCacheIndex;
    const TCacheEntry *FCacheIndexOf = nullptr;
    uint32_t FCacheIndexGeneration = 0;
    size_t FCacheIndexSize = 0;
    // The last rows located (node -> tree top), valid for one cache generation.
    struct TRowTop
    {
        PTreeNode Node = nullptr;
        int Top = 0;
    };
    std::array<TRowTop, 8> FTopMemo{};
    size_t FTopMemoNext = 0;
    uint32_t FTopMemoGeneration = ~0u;

    // Mouse and hot tracking.
    TPoint FLastClickPos;
    TColumnIndex FCurrentHotColumn = 0;
    bool FHotNodeButtonHit = false;
    TRect FNewSelRect;
    TRect FLastSelRect;
    TShiftState FDrawSelShiftState;
    PTreeNode FHeightTrackNode = nullptr;
    TPoint FHeightTrackPoint;
    TDropMode FLastDropMode = dmNowhere;
    bool FAltPressed = false;

    // Auto-scroll and wheel panning.
    class TPanningWindow;
    TScrollDirections FScrollDirections;
    int64_t FDragScrollStart = 0;
    std::unique_ptr<QWidget> FPanningWindow;
    QString FPanningCursorName;
    std::shared_ptr<TTreeDragManager> FDragManager;
    bool DropTargetActive() const { return FDragManager && FDragManager->IsDropTarget(); }
    std::unique_ptr<TTreeDragImage> FDragImage;
    // Counts the tree's paints, so that the drag picture takes up what lies
    // below it again only after the tree painted something anew.
    unsigned FPaintCount = 0;
    void ScrollTimerExpired();
    void PanningMouseMove(int x, int y);

    // Toggle animation: the frame shown while it runs.
    QImage FAnimationFrame;
    QImage FHeaderAnimationFrame;
    void ScrollAnimationArea(const TRect &area, int delta, bool up, bool first, TColor fill);

    // Editing and dragging.
    struct TLinkCall;
    std::unique_ptr<ITreeEditLink> FEditLink;
    std::vector<std::unique_ptr<ITreeEditLink>> FRetiredLinks;
    int FLinkCallDepth = 0;
    void ReleaseEditLink();
    TColumnIndex FEditColumn = NoColumn;
    // The pending edit was asked for by a double click (its own release
    // must not drop it).
    bool FDblClickEditPending = false;
    int FDragThreshold = 0;

    // ---- header and columns (tree_view_header.cpp)
    class THeaderHost;
    class THeaderWidget;
    friend class THeaderHost;
    friend class THeaderWidget;
    std::unique_ptr<TTreeHeaderHost> FHeaderHost;
    std::unique_ptr<TTreeHeader> FHeader;
    THeaderWidget *FHeaderWidget = nullptr;
    std::unique_ptr<TVclStyleScrollBarsHook> FStyleHook;
    TCursor FHotCursor = crDefault;
    bool FDestroying = false;
    void UpdateCursor(int x, int y);
    void CreateHeader();
    // Places the header strip above the client area and lays the frame out.
    void LayoutHeader();
    // Paints one row's cells, one per visible column; `scrollX` is the
    // horizontal scroll of the pass (fixed columns ignore it).
    void PaintRowCells(TCanvas &canvas, QPainter &painter, PTreeNode node, const TRect &window, int height,
                       TTreeInternalPaintOptions options, const TLineImage &lineImage, int buttonX, int buttonY,
                       int vAlign, int scrollX);
    // One cell of a row (tree_paint.cpp).
    // `vertGridLine`: the cell may end in a vertical grid line (the caller
    // knows the column's place among the others and on the client).
    void PaintCell(TTreePaintInfo &info, const TLineImage &lineImage, int buttonX, int buttonY, int vAlign,
                   bool isMain, bool vertGridLine = false);
    // The area below the last row, `below` in target coordinates (its top
    // at tree y `treeTop`): each column's strip in its colour, with
    // full-height vertical grid lines when asked for.
    void PaintColumnsBelow(QPainter &painter, const QRect &below, int treeTop, const TRect &window, TPoint target,
                           TTreeInternalPaintOptions options);
    // The column a click focuses (the focused column when it may not move).
    TColumnIndex ClickFocusColumn(const THitInfo &hit, bool labelHit) const;
    // Handles Tab and the column moves of Left/Right/Home/End with columns;
    // true when the key was used.
    bool HandleColumnKey(WORD key, TShiftState shift);
    // ==== Drag and drop of nodes (tree_dragdrop.cpp)
public:
    using TDragAllowedEvent = std::function<void(TNodeTreeView *Sender, PTreeNode Node, TColumnIndex Column, bool &Allowed)>;
    using TDragOverEvent = std::function<void(TNodeTreeView *Sender, TBaseNodeTree *Source, TDropMode Mode,
                                              TDragOperations &Effect, bool &Accept)>;
    using TDragDropEvent = std::function<void(TNodeTreeView *Sender, TBaseNodeTree *Source, const QMimeData *Data,
                                              TDropMode Mode, TDragOperations &Effect)>;
    // A press on a node may start a drag: always when automatic, else when
    // OnDragAllowed allows it.
    TDragAllowedEvent OnDragAllowed;
    // Whether a drag over the tree may drop here (preset: not accepted).
    TDragOverEvent OnDragOver;
    // The drop; the handler inserts the nodes, usually with ProcessDrop.
    TDragDropEvent OnDragDrop;
    bool DragAutomatic() const { return FDragAutomatic; }
    void SetDragAutomatic(bool value) { FDragAutomatic = value; }
    bool DragAllowedAt(PTreeNode node, TColumnIndex column);
    // The effect a drag suggests: move within the tree, copy from elsewhere,
    // changed by Ctrl, Shift and Alt where allowed.
    TDragOperations DefaultDropEffect(TBaseNodeTree *source, Qt::KeyboardModifiers modifiers,
                                      TDragOperations allowed) const;
    // The drop mode at y for a hit; in a report a hit that cannot take a drop
    // loses its node.
    TDropMode DropModeAt(int y, THitInfo &hit);
    // The drag and drop events of the client widget.
    bool HandleDragEvent(QEvent *event);
    // The attach mode a drop mode asks for.
    static TTreeNodeAttachMode AttachModeOf(TDropMode mode);
    // Sets the drag picture up for a drag whose pointer is at `hotSpot`
    // (client): the selected rows within DragWidth x DragHeight around it,
    // only the main column with diMainColumnOnly; the tree's background
    // shows what lies below. Nothing with diNoImage.
    void PrepareDragImage(TPoint hotSpot, const QMimeData *dataObject);

private:
    void RunDrag();
    // A drag over the tree near an edge scrolls it, after AutoScrollDelay,
    // one increment per step while the mouse rests there.
    void ArmDragScroll(int x, int y);
    void DragScrollStep();
    void EndDragScroll();
    bool FDragAutomatic = false;
    // ==== end of drag and drop

    // ==== Hints (tree_hint.cpp)
public:
    // The hint query at a client position: 0 when a hint shows (then `info`
    // says where and for what), 1 when none.
    int HintShow(TPoint pos, TTreeHintInfo &info);
    // Shows the hint for the mouse resting at `pos`; false when none shows.
    bool ShowHintAt(TPoint pos);
    void CancelHint();
    // The pointer stands over the tree's client area, in the tree's own
    // window (or in its hint there), not in another window over it nor
    // outside the tree.
    bool PointerOverTree() const;
    virtual QString NodeHint(PTreeNode node, TColumnIndex column, TTreeTooltipLineBreakStyle &style);
    virtual QString NodeTooltip(PTreeNode node, TColumnIndex column, TTreeTooltipLineBreakStyle &style);
    THintAnimationType EffectiveHintAnimation() const;
    // Whether a cell shows nothing (a text hint may then span over it).
    using TTreeGetCellIsEmptyEvent =
        std::function<void(TNodeTreeView *Sender, PTreeNode Node, TColumnIndex Column, bool &IsEmpty)>;
    TTreeGetCellIsEmptyEvent OnGetCellIsEmpty;
    virtual bool DoGetCellIsEmpty(PTreeNode node, TColumnIndex column);
    // The client area for which the current hint stays valid.
    TRect LastHintRect() const { return FLastHintRect; }
    const TTreeHintData &HintData() const { return *FHintData; }
    TNodeTreeHintWindow *HintWindow() const { return FHintWindow.get(); }

private:
    bool HintAllowed() const;
    // While a hint shows, the pointer is watched: a leave the tree is not
    // told of (the pointer going from the hint straight out of the window)
    // still takes the hint down.
    void WatchHintPointer();
    std::unique_ptr<TTreeHintData> FHintData;
    QTimer *FHintWatch = nullptr; // owned by the client widget
    std::unique_ptr<TNodeTreeHintWindow> FHintWindow;
    TRect FLastHintRect;
    // ==== end of hints

    // ==== Paint events and background pictures (tree_paint_events.cpp)
public:
    enum class TTreeCellPaintMode { cpmPaint, cpmGetContentMargin };
    using TTreeBeforeItemPaintEvent = std::function<void(TNodeTreeView *Sender, TCanvas *TargetCanvas, PTreeNode Node,
                                                         const TRect &ItemRect, bool &CustomDraw)>;
    using TTreeAfterItemPaintEvent =
        std::function<void(TNodeTreeView *Sender, TCanvas *TargetCanvas, PTreeNode Node, const TRect &ItemRect)>;
    using TTreeBeforeCellPaintEvent =
        std::function<void(TNodeTreeView *Sender, TCanvas *TargetCanvas, PTreeNode Node, TColumnIndex Column,
                           TTreeCellPaintMode CellPaintMode, const TRect &CellRect, TRect &ContentRect)>;
    using TTreeBackgroundPaintEvent =
        std::function<void(TNodeTreeView *Sender, TCanvas *TargetCanvas, const TRect &R, bool &Handled)>;
    // A row painted by the application: true skips the tree's own painting of it.
    TTreeBeforeItemPaintEvent OnBeforeItemPaint;
    TTreeAfterItemPaintEvent OnAfterItemPaint;
    TTreeAfterItemPaintEvent OnAfterItemErase;
    // Before a cell's content; a narrowed ContentRect moves the content.
    TTreeBeforeCellPaintEvent OnBeforeCellPaint;
    // The area below the last row; Handled skips the tree's own filling.
    TTreeBackgroundPaintEvent OnPaintBackground;
    // The 8 x 8 pattern of the tree lines with lsCustomStyle (a row a byte,
    // a clear bit draws the line colour); preset to the dotted pattern.
    using TTreeGetLineStyleEvent = std::function<void(TNodeTreeView *Sender, std::array<uint8_t, 8> &Bits)>;
    TTreeGetLineStyleEvent OnGetLineStyle;
    // Before each level's line image of a row: PosX is where it is drawn.
    using TTreeBeforeDrawLineImageEvent =
        std::function<void(TNodeTreeView *Sender, PTreeNode Node, int Level, int &PosX)>;
    TTreeBeforeDrawLineImageEvent OnBeforeDrawTreeLine;
    bool DoBeforeItemPaint(TCanvas &canvas, PTreeNode node, const TRect &itemRect);
    void DoAfterItemPaint(TCanvas &canvas, PTreeNode node, const TRect &itemRect);
    void DoAfterItemErase(TCanvas &canvas, PTreeNode node, const TRect &itemRect);
    void DoBeforeCellPaint(TCanvas &canvas, PTreeNode node, TColumnIndex column, TTreeCellPaintMode mode,
                           const TRect &cellRect, TRect &contentRect);
    bool DoPaintBackground(TCanvas &canvas, const TRect &r);
    // The picture behind the rows with toShowBackground: tiled, or once with
    // toStaticBackground, placed at the background offsets.
    const QImage &Background() const { return FBackground; }
    void SetBackground(const QImage &picture);
    int BackgroundOffsetX() const { return FBackgroundOffsetX; }
    int BackgroundOffsetY() const { return FBackgroundOffsetY; }
    void SetBackgroundOffsetX(int value);
    void SetBackgroundOffsetY(int value);
    // True when the pass with `options` draws the background picture.
    bool UseBackground(TTreeInternalPaintOptions options) const;
    // Draws the background picture into `r` of `canvas`, `offset` the
    // content position of the canvas origin.
    void PaintBackgroundPicture(TCanvas &canvas, const TRect &r, TPoint offset);

private:
    QImage FBackground;
    int FBackgroundOffsetX = 0;
    int FBackgroundOffsetY = 0;
    // The content top of the row being painted (for background alignment).
    int FPaintRowTop = 0;
    // ==== end of paint events

    // ==== Printing (tree_print.cpp)
public:
    // Prints the whole tree area, with the header above it when asked and
    // shown, over as many pages as it needs; false when the printer failed.
    bool Print(QPrinter *printer, bool printHeader);
    // ==== end of printing

    // ==== Incremental search (tree_search.cpp)
public:
    // One typed character of the search (8: Backspace; 0 only restarts the
    // time-out).
    void IncrementalSearchKey(WORD charCode);
    // The beep of a search that finds nothing (replaceable, e.g. by tests).
    static std::function<void(unsigned type)> MessageBeep;

private:
    void RunIncrementalSearch(QChar typed, bool back);
    // ==== end of incremental search

    // ==== Accessibility (tree_accessibility.cpp)
public:
    // The accessible objects handed out on WM_GETOBJECT (nil before the
    // first request or without providers).
    QAccessibleInterface *Accessible() const { return FAccessible; }
    QAccessibleInterface *AccessibleItem() const { return FAccessibleItem; }
    void TreeNotifyAccessible(unsigned event) override;
    // Hands an event to the assistive technology listening (replaceable,
    // e.g. by tests, where no such listener exists).
    static std::function<void(QAccessibleEvent *)> RaiseAccessibleEvent;

private:
    void AnswerGetObject(TMessage &message);
    void ReleaseAccessibleObjects();
    QAccessibleInterface *FAccessible = nullptr;
    QAccessibleInterface *FAccessibleItem = nullptr;
    unsigned FAccessibleItemId = 0;
    // ==== end of accessibility

    // ==== Node height tracking (tree_mouse.cpp)
public:
    // Whether the edge of `node`'s row in `column` may be dragged (preset:
    // toNodeHeightResize, a real node and a fixed column).
    using TTreeCanSplitterResizeNodeEvent = std::function<void(TNodeTreeView *Sender, TPoint P, PTreeNode Node,
                                                               TColumnIndex Column, bool &Allowed)>;
    using TTreeNodeHeightTrackingEvent =
        std::function<void(TNodeTreeView *Sender, PTreeNode Node, TColumnIndex Column, TShiftState Shift,
                           TPoint &TrackPoint, TPoint P, bool &Allowed)>;
    using TTreeNodeHeightDblClickResizeEvent = std::function<void(
        TNodeTreeView *Sender, PTreeNode Node, TColumnIndex Column, TShiftState Shift, TPoint P, bool &Allowed)>;
    TTreeCanSplitterResizeNodeEvent OnCanSplitterResizeNode;
    TTreeNodeHeightTrackingEvent OnNodeHeightTracking;
    TTreeNodeHeightDblClickResizeEvent OnNodeHeightDblClickResize;
    bool NodeSplitterAllowed(TPoint p, PTreeNode node, TColumnIndex column);

private:
    bool DoNodeHeightTracking(PTreeNode node, TColumnIndex column, TShiftState shift, TPoint &trackPoint, TPoint p);
    bool DoNodeHeightDblClickResize(PTreeNode node, TColumnIndex column, TShiftState shift, TPoint p);
    TColumnIndex FHeightTrackColumn = NoColumn;
    // ==== end of node height tracking

    // ==== Remaining window messages and window plumbing (tree_messages.cpp)
public:
    // When toAutoChangeScale is set: a font whose "Tg" is taller than the
    // default node height raises that height.
    void AutoScaleNodeHeight();
    // The header's rectangle in the control (inside the frame; empty height
    // when the header is hidden).
    void UpdateHeaderRect();
    TRect HeaderRect() const { return FHeaderRect; }
    // The area the last paint of the client area covered.
    TRect UpdateRect() const { return FUpdateRect; }
    // Watches a canvas's font for changes by paint handlers: FontChanged()
    // tells whether one happened since it was last cleared.
    void HookFontChange(TCanvas &canvas);
    void UnhookFontChange(TCanvas &canvas);
    bool FontChanged() const { return FFontChanged; }
    // A cell's text: a string tree's own, else what GetTextInfo tells.
    QString CellText(PTreeNode node, TColumnIndex column);
    void SetFontChanged(bool value) { FFontChanged = value; }

private:
    bool HandleTreeMessage(TMessage &message);
    bool AnswerGetItemRect(bool textOnly, TRect *rect);
    PTreeNode AnswerGetNextItem(WPARAM which, PTreeNode node);
    bool AnswerGetItem(TTVItemW *item);
    void TreeFontChanged();
    TRect FHeaderRect;
    TRect FUpdateRect;
    TFont *FHookedFont = nullptr;
    TCanvas *FHookedCanvas = nullptr;
    std::function<void()> FOldFontChange;
    bool FFontChanged = false;
    // ==== end of remaining window messages

    // ==== Selection ranges and focus (tree_selection_range.cpp)
public:
    // Binary search of the sorted selection between `lower` and `upper`
    // (negative: the whole of it); `index` is the node's place or where it
    // would go.
    bool FindInSelection(PTreeNode node, int &index, int upper = -1, int lower = -1) const;
    // Removes the visible nodes from `startNode` to `endNode` (both
    // included, either order) from the selection.
    void UnselectRange(PTreeNode startNode, PTreeNode endNode);
    // Without a focused node: focuses the first selected, else the first
    // visible node.
    void EnsureNodeFocused();
    // ==== end of selection ranges
};
