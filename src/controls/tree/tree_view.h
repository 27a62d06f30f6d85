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
//
// Coordinates: tree coordinates start at the top of the first top-level node;
// client y = tree y + OffsetY (OffsetY <= 0), client x = tree x - effective
// horizontal offset. The header is hidden and there are no columns: every row
// is one cell of column NoColumn, read left to right.

#include "controls/tree/base_tree.h"

#include "platform/gfx/bitmap.h"
#include "platform/ui/wincontrol.h"

#include <QBrush>

#include <array>
#include <unordered_map>
#include <memory>
#include <vector>

class QAbstractScrollArea;
class QScrollBar;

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
    void TreeNodeExpanded(PTreeNode node) override;

    // The widget of the client area (the scroll area's viewport).
    QWidget *ClientWidget() const override;

    // ---- geometry (tree_geometry.cpp)
    TRect ClientRect() const override;
    TRect GetDisplayRect(PTreeNode node, TColumnIndex column, bool textOnly, bool unclipped = false);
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
    bool VisibleSiblingAfter(PTreeNode node);
    bool VisibleSiblingBefore(PTreeNode node);
    bool FirstVisibleChildIs(PTreeNode parent, PTreeNode node);
    bool LastVisibleChildIs(PTreeNode parent, PTreeNode node);
    void VerticalPositions(bool hasImages, bool hasStateImages, int &buttonTop, int &imageCentre, PTreeNode node);
    void EraseNodeBackground(TTreePaintInfo &info, TRect r);
    // The built-in check images (16 x 16; index by CheckImageIndex).
    TImageList *CheckImages();

    // ---- painting (tree_paint.cpp)
    void PaintTree(TCanvas &targetCanvas, const TRect &window, TPoint target, TTreeInternalPaintOptions options);
    // The tree as the window shows it (client area), painted into an image.
    QImage RenderClient();
    int BuildLineImages(PTreeNode node, TLineImage &lineImage);
    void PaintTreeLines(TTreePaintInfo &info, int vAlign, int indentSize, const TLineImage &lineImage);
    void PaintNodeButton(TCanvas &canvas, PTreeNode node, const TRect &r, int buttonX, int buttonY);
    void DrawDottedHorzLine(TCanvas &canvas, int left, int right, int top);
    void DrawDottedVertLine(TCanvas &canvas, int top, int bottom, int left);
    void PlaceImageInCell(TImageList *images, int vAlign, TRect &r, TTreeImageInfo &slot);
    void PaintImage(TTreePaintInfo &info, TTreeImageInfoIndex slot, bool doOverlay);
    void PaintCheckImage(TCanvas &canvas, const TTreeImageInfo &slot, bool selected);
    void PrepareCellBackground(TTreePaintInfo &info, int windowOrgX, int maxWidth);
    void PaintDropMark(TCanvas &canvas, const TRect &r);
    void PaintSelectionRectangle(TCanvas &canvas, int windowOrgX, const TRect &targetRect, const TRect &selRect);
    // The content width of a cell (the string tree: its text width plus two text margins).
    virtual int NodeContentWidth(PTreeNode node, TColumnIndex column);
    virtual void PaintNodeContent(TTreePaintInfo &info);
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

    // ---- keyboard (tree_keys.cpp)
    // The WM_KEYDOWN handling after OnKeyDown; `key` 0 afterwards when handled.
    void HandleKeyDown(WORD &key, TShiftState shift);

    // ---- events of the window side
    TTreePaintEvent OnBeforePaint;
    TTreePaintEvent OnAfterPaint;
    TTreeBeforeItemEraseEvent OnBeforeItemErase;
    TTreeAfterCellPaintEvent OnAfterCellPaint;
    TTreeScrollEvent OnScroll;
    TTreeNodeClickEvent OnNodeClick;
    TTreeNodeClickEvent OnNodeDblClick;
    TTreeKeyActionEvent OnKeyAction;
    TTreeGetCursorEvent OnGetCursor;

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
    void HitPositionsLeftToRight(THitInfo &hitInfo, int offset, int cellWidth);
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
    void RemoveTagged();
    void DoScrolled(int dx, int dy);
    void RunValidation();
    void EndIncrementalSearch();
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
    TColumnIndex FCurrentHotColumn = NoColumn;
    bool FHotNodeButtonHit = false;
    TRect FNewSelRect;
    TRect FLastSelRect;
    TShiftState FDrawSelShiftState;
    PTreeNode FHeightTrackNode = nullptr;
    TPoint FHeightTrackPoint;
    TDropMode FLastDropMode = dmNowhere;
    bool FAltPressed = false;
};
