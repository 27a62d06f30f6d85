#pragma once

// The tree's column header: the strip above the client area with the column
// collection, its height rules and options, the main, sort and auto-size
// columns, the width algorithms that act on several columns at once, its
// painting, its mouse handling and its binary stream record.
//
// The header holds no widget. The tree window it belongs to implements
// TTreeHeaderHost; a test may hand it a small fake instead. Coordinates:
// "client" points are the tree's, with the header above y = 0; "header"
// points add the header height to y.

#include "controls/tree/header/tree_columns.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/graphics.h"
#include "platform/ui/messages.h"

#include <functional>
#include <memory>

class TCanvas;
class TImageList;
class TStream;
class TTreeHeaderPopupMenu;

// What the header needs from the tree it belongs to.
class TTreeDragImage;

class TTreeHeaderHost
{
public:
    virtual ~TTreeHeaderHost() = default;
    virtual bool HeaderHostHasWindow() const = 0;
    virtual int HeaderHostClientWidth() const = 0;
    virtual int HeaderHostClientHeight() const = 0;
    // The control's width (used before it has a window).
    virtual int HeaderHostWidth() const { return HeaderHostClientWidth(); }
    virtual bool HeaderHostLoading() const { return false; }
    virtual bool HeaderHostDestroying() const { return false; }
    virtual bool HeaderHostUpdating() const { return false; }
    virtual bool HeaderHostEnabled() const { return true; }
    virtual int HeaderHostEffectiveOffsetX() const { return 0; }
    // The tree's content extents (FRangeX / FRangeY).
    virtual int HeaderHostRangeX() const { return 0; }
    virtual int HeaderHostRangeY() const { return 0; }
    virtual int HeaderHostIndent() const { return 18; }
    virtual TColor HeaderHostColor() const { return clWindow; }
    virtual TBiDiMode HeaderHostBiDiMode() const { return bdLeftToRight; }
    // The picture window that follows the pointer while a column is dragged
    // (the tree's drag picture); none: the header draws the column in its strip.
    virtual TTreeDragImage *HeaderHostDragImage() { return nullptr; }
    virtual const TFont *HeaderHostFont() const { return nullptr; }
    virtual bool HeaderHostAutoSort() const { return false; }
    virtual bool HeaderHostExtendedFocus() const { return false; }
    virtual bool HeaderHostAutoChangeScale() const { return false; }
    virtual TColor HeaderHostHotColor() const { return clBtnShadow; }
    // Reactions.
    virtual void HeaderHostInvalidate() {}
    // A part of the header strip (header coordinates) needs repainting.
    virtual void HeaderHostInvalidateHeader(const TRect &r) {}
    virtual void HeaderHostUpdateHorizontalScrollBar() {}
    // The header's height or visibility changed: the frame is laid out again.
    virtual void HeaderHostRefreshNonClientArea() {}
    virtual void HeaderHostEndEditNode() {}
    virtual void HeaderHostColumnResized(TColumnIndex column) {}
    virtual void HeaderHostMainColumnChanged() {}
    virtual void HeaderHostSetFocusedColumn(TColumnIndex column) {}
    virtual TColumnIndex HeaderHostFocusedColumn() const { return NoColumn; }
    virtual void HeaderHostClearFocusedColumn() {}
    virtual void HeaderHostSortTree(TColumnIndex column, TSortDirection direction) {}
    virtual int HeaderHostMaxColumnWidth(TColumnIndex column, bool useSmartColumnWidth) { return 0; }
    virtual bool HeaderHostOperationCanceled() const { return false; }
    // A column's width changes by `step` x 32 pixels: the parts right of its
    // right edge (`headerPart` in the header strip, `clientPart` in the
    // client area) slide there in 32 steps of `step` pixels.
    virtual void HeaderHostAnimateColumnResize(const TRect &headerPart, const TRect &clientPart, int step) {}
    // A long operation of the tree (auto-fitting the columns) begins / ends.
    virtual void HeaderHostStartOperation(TTreeOperationKind kind) {}
    virtual void HeaderHostEndOperation(TTreeOperationKind kind) {}
    virtual void HeaderHostSetCapture(bool capture) {}
    virtual TImageList *HeaderHostCheckImages() { return nullptr; }
    virtual void HeaderHostPopupMenu(TPopupMenu *menu, TPoint screen) {}
    virtual TPoint HeaderHostClientToScreen(TPoint p) const { return p; }
    virtual TPoint HeaderHostScreenToClient(TPoint p) const { return p; }
    virtual TRect HeaderHostWindowRect() const { return TRect(-1000000, -1000000, 1000000, 1000000); }
    virtual TShiftState HeaderHostShiftState() const { return {}; }
    virtual void HeaderHostCycleColumnCheck(TNodeTreeColumn *column) {}
    virtual int HeaderHostDragThreshold() const { return 5; }
    // The tree has at least one top-level node.
    virtual bool HeaderHostHasNodes() const { return true; }
};

enum class TTreeHeaderOption {
    hoAutoResize, hoColumnResize, hoDblClickResize, hoDrag, hoHotTrack, hoOwnerDraw, hoRestrictDrag, hoShowHint,
    hoShowImages, hoShowSortGlyphs, hoVisible, hoAutoSpring, hoFullRepaintOnResize, hoDisableAnimatedResize,
    hoHeightResize, hoHeightDblClickResize, hoHeaderClickAutoSort, hoAutoColumnPopupMenu,
};
using enum TTreeHeaderOption;
using TTreeHeaderOptions = TEnumSet<TTreeHeaderOption, uint32_t>;
inline constexpr TTreeHeaderOptions DefaultHeaderOptions = TTreeHeaderOptions::FromBits(0x20A);

enum class TTreeHeaderStyle { hsThickButtons, hsFlatButtons, hsPlates };
using enum TTreeHeaderStyle;

enum class THeaderState {
    hsAutoSizing, hsDragging, hsDragPending, hsLoading, hsColumnWidthTracking, hsColumnWidthTrackPending,
    hsHeightTracking, hsHeightTrackPending, hsResizing, hsScaling, hsNeedScaling,
};
using enum THeaderState;
using THeaderStates = TEnumSet<THeaderState, uint16_t>;

enum class THeaderHitPosition { hhiNoWhere, hhiOnColumn, hhiOnIcon, hhiOnCheckbox };
using enum THeaderHitPosition;
using THeaderHitPositions = TEnumSet<THeaderHitPosition, uint8_t>;

struct TTreeHeaderHitInfo
{
    int X = 0;
    int Y = 0;
    TMouseButton Button = TMouseButton::mbLeft;
    TShiftState Shift;
    TColumnIndex Column = NoColumn;
    THeaderHitPositions HitPosition;
};

class TTreeFixedAreaConstraints
{
public:
    int MaxHeightPercent() const { return FMaxHeightPercent; }
    int MaxWidthPercent() const { return FMaxWidthPercent; }
    int MinHeightPercent() const { return FMinHeightPercent; }
    int MinWidthPercent() const { return FMinWidthPercent; }
    // 0 .. 100 (0 = no limit); a maximum below its minimum lowers the
    // minimum, a minimum above its maximum raises the maximum.
    void SetMaxHeightPercent(int value);
    void SetMaxWidthPercent(int value);
    void SetMinHeightPercent(int value);
    void SetMinWidthPercent(int value);
    void Assign(const TTreeFixedAreaConstraints &source);
    std::function<void()> OnChange;

private:
    friend class TTreeHeader;
    friend class TNodeTreeColumn;
    void Change();
    uint8_t FMaxHeightPercent = 0;
    uint8_t FMaxWidthPercent = 0;
    uint8_t FMinHeightPercent = 0;
    uint8_t FMinWidthPercent = 0;
};

class TTreeHeader;
using THeaderNotifyEvent = std::function<void(TTreeHeader *Sender, TColumnIndex Column)>;
using THeaderClickEvent = std::function<void(TTreeHeader *Sender, const TTreeHeaderHitInfo &HitInfo)>;
using THeaderMouseEvent =
    std::function<void(TTreeHeader *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using THeaderMouseMoveEvent = std::function<void(TTreeHeader *Sender, TShiftState Shift, int X, int Y)>;
using THeaderDraggingEvent = std::function<void(TTreeHeader *Sender, TColumnIndex Column, bool &Allowed)>;
using THeaderDraggedEvent = std::function<void(TTreeHeader *Sender, TColumnIndex Column, int OldPosition)>;
using THeaderDraggedOutEvent = std::function<void(TTreeHeader *Sender, TColumnIndex Column, TPoint DropPosition)>;
using TColumnResizeEvent = std::function<void(TTreeHeader *Sender, TColumnIndex Column)>;
using TCanSplitterResizeColumnEvent =
    std::function<void(TTreeHeader *Sender, TPoint P, TColumnIndex Column, bool &Allowed)>;
using TCanSplitterResizeHeaderEvent = std::function<void(TTreeHeader *Sender, TPoint P, bool &Allowed)>;
using TColumnWidthTrackingEvent = std::function<void(TTreeHeader *Sender, TColumnIndex Column, TShiftState Shift,
                                                     TPoint &TrackPoint, TPoint P, bool &Allowed)>;
using TColumnWidthDblClickResizeEvent =
    std::function<void(TTreeHeader *Sender, TColumnIndex Column, TShiftState Shift, TPoint P, bool &Allowed)>;
using THeaderHeightTrackingEvent =
    std::function<void(TTreeHeader *Sender, TPoint &P, TShiftState Shift, bool &Allowed)>;
using THeaderHeightDblClickResizeEvent =
    std::function<void(TTreeHeader *Sender, TPoint &P, TShiftState Shift, bool &Allowed)>;
using TBeforeAutoFitColumnEvent =
    std::function<void(TTreeHeader *Sender, TColumnIndex Column, TSmartAutoFitType &SmartAutoFitType, bool &Allowed)>;
using TBeforeAutoFitColumnsEvent = std::function<void(TTreeHeader *Sender, TSmartAutoFitType &SmartAutoFitType)>;
using THeaderSenderEvent = std::function<void(TTreeHeader *Sender)>;
using THeaderShiftEvent = std::function<void(TTreeHeader *Sender, TShiftState Shift)>;
using TColumnShiftEvent = std::function<void(TTreeHeader *Sender, TColumnIndex Column, TShiftState Shift)>;
using TGetHeaderCursorEvent = std::function<void(TTreeHeader *Sender, TCursor &Cursor)>;
using TColumnVisibilityEvent = std::function<void(TTreeHeader *Sender, TColumnIndex Column, bool Visible)>;
using THeaderPopupMenuEvent =
    std::function<void(TTreeHeader *Sender, TColumnIndex Column, TPoint P, TPopupMenu *&Menu)>;
using THeaderDrawEvent = std::function<void(TTreeHeader *Sender, TCanvas *Canvas, TNodeTreeColumn *Column,
                                            const TRect &R, bool Hover, bool Pressed, int DropMark)>;

// Advanced owner draw: what one header cell (or, with no column, the strip's
// background) looks like, and which of its elements the program draws.
enum class TTreeDropMarkMode { dmmNone, dmmLeft, dmmRight };
using enum TTreeDropMarkMode;
struct THeaderPaintInfo
{
    TCanvas *TargetCanvas = nullptr;
    TNodeTreeColumn *Column = nullptr;
    TRect PaintRectangle;
    TRect TextRectangle;
    bool IsHoverIndex = false;
    bool IsDownIndex = false;
    bool IsEnabled = false;
    bool ShowHeaderGlyph = false;
    bool ShowSortGlyph = false;
    bool ShowRightBorder = false;
    TTreeDropMarkMode DropMark = dmmNone;
    TPoint GlyphPos;
    TPoint SortGlyphPos;
};
enum class THeaderPaintElement { hpeBackground, hpeDropMark, hpeHeaderGlyph, hpeSortGlyph, hpeText };
using enum THeaderPaintElement;
using THeaderPaintElements = TEnumSet<THeaderPaintElement, uint8_t>;
using THeaderPaintQueryElementsEvent =
    std::function<void(TTreeHeader *Sender, THeaderPaintInfo &PaintInfo, THeaderPaintElements &Elements)>;
using TAdvancedHeaderPaintEvent =
    std::function<void(TTreeHeader *Sender, THeaderPaintInfo &PaintInfo, THeaderPaintElements Elements)>;
// Measuring the widest content of a column (auto-fit).
using TColumnGetMaxWidthEvent = std::function<void(TTreeHeader *Sender, TColumnIndex Column, int &MaxWidth)>;
using TBeforeGetMaxColumnWidthEvent =
    std::function<void(TTreeHeader *Sender, TColumnIndex Column, bool &UseSmartColumnWidth)>;

// Cursor numbers of the header splitters in the screen's cursor list.
inline constexpr int crHeaderHeightSplit = 62;
inline constexpr int crHeaderSplit = 63;

class TTreeHeader
{
public:
    explicit TTreeHeader(TTreeHeaderHost *host);
    ~TTreeHeader();
    TTreeHeader(const TTreeHeader &) = delete;
    TTreeHeader &operator=(const TTreeHeader &) = delete;

    TTreeHeaderHost *Host() const { return FHost; }
    TNodeTreeColumns *Columns() const { return FColumns.get(); }
    bool UseColumns() const { return FColumns->Count() > 0; }
    void Assign(const TTreeHeader &source);

    // ---- properties
    TColumnIndex AutoSizeIndex() const { return FAutoSizeIndex; }
    void SetAutoSizeIndex(TColumnIndex value);
    TColor Background() const { return FBackgroundColor; }
    void SetBackground(TColor value);
    int DefaultHeight() const { return FDefaultHeight; }
    void SetDefaultHeight(int value);
    TFont &Font() { return FFont; }
    const TFont &Font() const { return FFont; }
    void SetFont(const TFont &value);
    TTreeFixedAreaConstraints &FixedAreaConstraints() { return FFixedAreaConstraints; }
    int Height() const { return FHeight; }
    void SetHeight(int value);
    TImageList *Images() const { return FImages; }
    void SetImages(TImageList *value);
    TColumnIndex MainColumn() const { return FColumns->Count() > 0 ? FMainColumn : NoColumn; }
    void SetMainColumn(TColumnIndex value);
    int MaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(int value);
    int MinHeight() const { return FMinHeight; }
    void SetMinHeight(int value);
    TTreeHeaderOptions Options() const { return FOptions; }
    void SetOptions(TTreeHeaderOptions value);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool value);
    TPopupMenu *PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu *value) { FPopupMenu = value; }
    TColumnIndex SortColumn() const { return FSortColumn; }
    void SetSortColumn(TColumnIndex value);
    TSortDirection SortDirection() const { return FSortDirection; }
    void SetSortDirection(TSortDirection value);
    int SplitterHitTolerance() const { return FSplitterHitTolerance; }
    void SetSplitterHitTolerance(int value) { FSplitterHitTolerance = value; }
    TTreeHeaderStyle Style() const { return FStyle; }
    void SetStyle(TTreeHeaderStyle value);
    THeaderStates States() const { return FStates; }

    bool AllowFocus(TColumnIndex column) const;
    bool InHeader(TPoint p) const;
    bool InHeaderSplitterArea(TPoint p) const;
    // The header strip in header coordinates (0, 0, client width, height).
    TRect HeaderRect() const;
    void Invalidate(TNodeTreeColumn *column, bool expandToBorder = false);
    void AutoFitColumns(bool animated = true, TSmartAutoFitType smartAutoFitType = smaUseColumnOption,
                        int rangeStartCol = NoColumn, int rangeEndCol = NoColumn);
    int ResizeColumns(int changeBy, TColumnIndex rangeStartCol, TColumnIndex rangeEndCol,
                      TColumnMask options = TColumnMask{coVisible});
    void RestoreColumns();
    void ClampMainColumn();
    void ApplySortColumn(TColumnIndex value);
    void ScaleHeader(int m, int d);
    void RefreshNonClientArea();
    void ApplyFixedAreaConstraints();
    void DistributeSpringWidth();
    void HeaderFontChanged();
    void FixedAreaConstraintsChanged();

    // The header's binary stream record. Loading refuses counts and lengths
    // the rest of the stream cannot hold with the stream's read error (before
    // anything is allocated); what was read before stays applied.
    void LoadFromStream(TStream &stream);
    void SaveToStream(TStream &stream) const;

    // ---- painting (tree_header_paint.cpp)
    // Paints the header part `r` (header strip coordinates of the window)
    // scrolled by `hOffset`: fixed columns stay put.
    void PaintHeader(TCanvas &canvas, const TRect &r, int hOffset);
    // Paints the columns covering `r` (header coordinates) with r's top-left
    // at `target`.
    void PaintHeader(TCanvas &canvas, TRect r, TPoint target, int rtlOffset = 0);
    // The sort arrow and drop mark sizes of the header's utility images.
    static TPoint SortGlyphSize() { return TPoint(16, 16); }

    // ---- mouse and messages (tree_header_mouse.cpp)
    // The tree hands every message to the header first; true when handled.
    bool ProcessHeaderMessage(TMessage &message);
    bool LocateColumnSplitter(TPoint p);
    bool CanTrackColumnWidth(TPoint p);
    bool CanResizeHeaderAt(TPoint p);
    // Mouse entry points in client coordinates (header above y = 0).
    bool HandleMouseDown(TMouseButton button, TShiftState shift, TPoint p);
    bool HandleMouseMove(TShiftState shift, TPoint p);
    bool HandleMouseUp(TMouseButton button, TShiftState shift, TPoint p);
    bool HandleDblClick(TMouseButton button, TShiftState shift, TPoint p);
    // Escape or focus loss: cancels a column drag or a tracking.
    bool CancelInteraction();
    // The hot state ends (the mouse left the header).
    void HoverEnded();
    // The cursor over `p`: 0 for the default, else crHeaderSplit / crHeaderHeightSplit.
    int CursorAt(TPoint p);
    // The column drag's image position (client) while dragging.
    TPoint DragImagePos() const { return FDragImagePos; }
    const QImage &DragImage() const { return FDragImage; }

    // ---- events
    THeaderClickEvent OnHeaderClick;
    THeaderClickEvent OnHeaderDblClick;
    THeaderMouseEvent OnHeaderMouseDown;
    THeaderMouseEvent OnHeaderMouseUp;
    THeaderMouseMoveEvent OnHeaderMouseMove;
    THeaderDraggingEvent OnHeaderDragging;
    THeaderDraggedEvent OnHeaderDragged;
    THeaderDraggedOutEvent OnHeaderDraggedOut;
    TColumnResizeEvent OnColumnResize;
    TCanSplitterResizeColumnEvent OnCanSplitterResizeColumn;
    TCanSplitterResizeHeaderEvent OnCanSplitterResizeHeader;
    TColumnShiftEvent OnBeforeColumnWidthTracking;
    TColumnWidthTrackingEvent OnColumnWidthTracking;
    THeaderNotifyEvent OnAfterColumnWidthTracking;
    THeaderShiftEvent OnBeforeHeaderHeightTracking;
    THeaderHeightTrackingEvent OnHeaderHeightTracking;
    THeaderSenderEvent OnAfterHeaderHeightTracking;
    TColumnWidthDblClickResizeEvent OnColumnWidthDblClickResize;
    THeaderHeightDblClickResizeEvent OnHeaderHeightDblClickResize;
    TBeforeAutoFitColumnsEvent OnBeforeAutoFitColumns;
    TBeforeAutoFitColumnEvent OnBeforeAutoFitColumn;
    THeaderNotifyEvent OnAfterAutoFitColumn;
    THeaderSenderEvent OnAfterAutoFitColumns;
    TGetHeaderCursorEvent OnGetHeaderCursor;
    TColumnVisibilityEvent OnColumnVisibilityChanged;
    THeaderPopupMenuEvent OnGetPopupMenu;
    THeaderDrawEvent OnHeaderDraw;
    THeaderPaintQueryElementsEvent OnHeaderDrawQueryElements;
    TAdvancedHeaderPaintEvent OnAdvancedHeaderDraw;
    TBeforeGetMaxColumnWidthEvent OnBeforeGetMaxColumnWidth;
    TColumnGetMaxWidthEvent OnAfterGetMaxColumnWidth;

private:
    friend class TNodeTreeColumn;
    friend class TNodeTreeColumns;
    void PaintCell(TCanvas &canvas, TColumnIndex index, const TRect &p, bool showRightBorder, bool ownerDraw,
                   bool advancedOwnerDraw);
    void DrawCaptionText(TCanvas &canvas, const QString &caption, bool wrap, unsigned format, bool hot,
                         bool enabled, TRect r);
    void BeginColumnDrag(TPoint p, TPoint start);
    void DragColumnTo(TPoint p);
    bool TrackMouseMove(TShiftState shift, TPoint p);
    void DoColumnResize(TColumnIndex column);

    TTreeHeaderHost *FHost;
    std::unique_ptr<TNodeTreeColumns> FColumns;
    int FHeight = 19;
    TFont FFont;
    bool FParentFont = false;
    TTreeHeaderOptions FOptions = DefaultHeaderOptions;
    TTreeHeaderStyle FStyle = hsThickButtons;
    TColor FBackgroundColor = clBtnFace;
    TColumnIndex FAutoSizeIndex = 0;
    TPopupMenu *FPopupMenu = nullptr;
    TColumnIndex FMainColumn = NoColumn;
    int FMaxHeight = 10000;
    int FMinHeight = 10;
    int FDefaultHeight = 19;
    TTreeFixedAreaConstraints FFixedAreaConstraints;
    TImageListLink FImages; // not owned: let go when the list is freed
    int FSplitterHitTolerance = 8;
    TColumnIndex FSortColumn = NoColumn;
    TSortDirection FSortDirection = TSortDirection::sdAscending;
    int FLastWidth = 0;
    THeaderStates FStates;
    TPoint FDragStart;
    TPoint FTrackStart;
    TPoint FTrackPoint;
    // The picture of the dragged column and where it shows (client).
    QImage FDragImage;
    TPoint FDragImagePos;
    TPoint FDragHotSpot;
    // The host's drag picture while it shows the dragged column, and the
    // restriction it had before (given back when the drag ends).
    TTreeDragImage *FColumnDragImage = nullptr;
    int FSavedDragRestriction = 0;
    void EndColumnDragImage();
};
