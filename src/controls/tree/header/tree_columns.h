/*
 * Declares one header column and the collection that holds the columns, along with the option,
 * style and layout types they share. A column is known by two numbers: its index in the
 * collection, which the click, hover, drag and drop fields use, and its display position, which
 * says where it stands on screen. The position map leads from the second to the first. The header
 * is a friend of both classes and writes some column fields directly, so left edges must be
 * recalculated after such a write.
 */
#pragma once

// The columns of a tree's header: one column (caption, width and its limits,
// display position, options) and the collection that keeps the position map,
// the left edges and answers which column lies where. Engines without a
// widget: everything the window provides comes through the header's host
// (tree_header.h), so a test can drive them with a small fake.

#include "controls/sort_direction.h"
#include "controls/tree/tree_types.h"

#include "platform/gfx/color.h"
#include "platform/gfx/types.h"
#include "platform/rtl/collection.h"
#include "platform/ui/control.h"

#include <QString>
#include <memory>
#include <vector>

class TTreeHeader;
class TNodeTreeColumns;
class TStream;
class TPopupMenu;
class TCanvas;

// The order matters: DefaultColumnOptions is given as raw bits, so moving or inserting an
// enumerator silently changes which options a new column starts with. The sixteen values fill the
// uint16_t behind the set, so one more needs a wider type.
enum class TTreeColumnOption {
    coAllowClick, coDraggable, coEnabled, coParentBidiMode, coParentColor, coResizable, coShowDropMark, coVisible,
    coAutoSpring, coFixed, coSmartResize, coAllowFocus, coDisableAnimatedResize, coWrapCaption,
    coUseCaptionAlignment, coEditable,
};
using enum TTreeColumnOption;
using TTreeColumnOptions = TEnumSet<TTreeColumnOption, uint16_t>;
// With one bit per enumerator in order, 0xFF covers the first eight, coAllowClick to coVisible,
// and 0x8800 adds bit 11, coAllowFocus, and bit 15, coEditable. A new column is therefore visible
// and resizable, but neither fixed nor auto-springing.
inline constexpr TTreeColumnOptions DefaultColumnOptions = TTreeColumnOptions::FromBits(0x88FF);

enum class TNodeTreeColumnStyle { vsText, vsOwnerDraw };
using enum TNodeTreeColumnStyle;

enum class TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
using enum TBiDiMode;

// Not exported unqualified: the button control has a layout type of the same names.
enum class TTreeHeaderColumnLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// TTreeHeader::AutoFitColumns turns this into the smart flag it passes to the host when measuring:
// set for each column with smaAllColumns, for none with smaNoColumn, and only for those having
// coSmartResize with smaUseColumnOption.
enum class TSmartAutoFitType { smaAllColumns, smaNoColumn, smaUseColumnOption };
using enum TSmartAutoFitType;

using TColumnPosition = uint32_t;

// The results of laying out one header cell.
struct TCaptionLayout
{
    TRect TextBounds;
    TPoint SortGlyphSize;
    TPoint SortGlyphPos;
    TPoint GlyphPos;
};

// One column's settings and geometry. The width limits, the bonus pixel and the spring rest are
// working data for the header's resize methods, which read and write them as friends; outside code
// goes through the setters.
class TNodeTreeColumn : public TCollectionItem
{
public:
    TNodeTreeColumn();
    ~TNodeTreeColumn() override;

    void Assign(const TPersistent *source) override;
    bool Equals(const TNodeTreeColumn &other) const;
    QString DisplayName() const override;

    TNodeTreeColumns *Owner() const;
    TTreeHeader *Header() const;

    // ---- properties
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode value);
    TAlignment CaptionAlignment() const;
    void SetCaptionAlignment(TAlignment value);
    const QString &CaptionText() const { return FCaptionText; }
    TCheckType CheckType() const { return FCheckType; }
    void SetCheckType(TCheckType value);
    TCheckState CheckState() const { return FCheckState; }
    void SetCheckState(TCheckState value);
    bool CheckBox() const { return FCheckBox; }
    void SetCheckBox(bool value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TSortDirection DefaultSortDirection() const { return FDefaultSortDirection; }
    // Stores the value and nothing else, as do the setters for the hint, the tag and the
    // collection's default width; no notification or repaint follows from here.
    void SetDefaultSortDirection(TSortDirection value) { FDefaultSortDirection = value; }
    const QString &Hint() const { return FHint; }
    void SetHint(const QString &value) { FHint = value; }
    TImageIndex ImageIndex() const { return FImageIndex; }
    void SetImageIndex(TImageIndex value);
    TTreeHeaderColumnLayout Layout() const { return FLayout; }
    void SetLayout(TTreeHeaderColumnLayout value);
    int Margin() const { return FMargin; }
    void SetMargin(int value);
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int value);
    int MinWidth() const { return FMinWidth; }
    void SetMinWidth(int value);
    TTreeColumnOptions Options() const { return FOptions; }
    void SetOptions(TTreeColumnOptions value);
    // The display position, not the index in the collection. The two differ once columns have been
    // reordered, so convert with ColumnFromPosition before calling Items.
    TColumnPosition Position() const { return FPosition; }
    void SetPosition(TColumnPosition value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value);
    TNodeTreeColumnStyle Style() const { return FStyle; }
    void SetStyle(TNodeTreeColumnStyle value);
    int64_t Tag() const { return FTag; }
    void SetTag(int64_t value) { FTag = value; }
    virtual QString GetText() const { return FText; }
    virtual void SetText(const QString &value);
    // Reads through the virtual GetText, so a derived column that overrides it decides what
    // callers see; FText is only the base class's store.
    QString Text() const { return GetText(); }
    int Width() const { return FWidth; }
    void SetWidth(int value);

    // Left edge in view coordinates (scrolled unless visible and fixed).
    int Left() const;
    // Left edge in header coordinates (unscrolled).
    int RawLeft() const { return FLeft; }
    int LastWidth() const { return FLastWidth; }
    bool BonusPixel() const { return FBonusPixel; }
    float SpringRest() const { return FSpringRest; }
    // Unscrolled coordinates, with right being the first x past the column: FLeft 100 and FWidth
    // 50 give 100 and 150, and x = 150 no longer belongs to it.
    void GetExtent(int &left, int &right) const { left = FLeft, right = FLeft + FWidth; }
    TRect GetRect() const;
    bool HasImage() const { return FHasImage; }
    TRect ImageRect() const { return FImageRect; }

    void ParentBiDiModeChanged();
    void ParentColorChanged();
    void RestoreLastWidth();
    // Every mode except bdLeftToRight counts as right-to-left reading, including
    // bdRightToLeftNoAlign.
    bool UseRightToLeftReading() const { return FBiDiMode != bdLeftToRight; }

    // The column's record in the header's binary stream.
    void LoadFromStream(TStream &stream, int version);
    void SaveToStream(TStream &stream) const;

    // Places caption, glyph and sort glyph inside `client` (the cell less 2
    // pixels on each side); the caption is measured on `canvas` with its font.
    TCaptionLayout LayoutCaptionAndGlyphs(TCanvas &canvas, const TRect &client, unsigned drawFormat,
                                          bool showSortGlyph, bool showHeaderGlyph);

private:
    // Friends may set FWidth without SetWidth, which skips whatever the setter does. Whoever does
    // so has to call RecalcPositionsAndOffsets afterwards, as ApplyFixedAreaConstraints does, or
    // FLeft of the columns behind goes stale.
    friend class TNodeTreeColumns;
    friend class TTreeHeader;
    void ChangedItem() { Changed(false); }
    // Runs after the item joined its collection.
    void AfterAdd();

    QString FText;
    QString FHint;
    int FLeft = 0;
    int FWidth = 50;
    TColumnPosition FPosition = 0;
    // FMinWidth and FMaxWidth are the limits ResizeColumns works between. When it shrinks columns
    // under hsScaling it may go below the minimum in its calculation, but it lowers a local copy
    // and leaves this field alone.
    int FMinWidth = 10;
    int FMaxWidth = 10000;
    TNodeTreeColumnStyle FStyle = vsText;
    TImageIndex FImageIndex = -1;
    TBiDiMode FBiDiMode = bdLeftToRight;
    TTreeHeaderColumnLayout FLayout = TTreeHeaderColumnLayout::blGlyphLeft;
    int FMargin = 4;
    int FSpacing = 3;
    TTreeColumnOptions FOptions = DefaultColumnOptions;
    int64_t FTag = 0;
    TAlignment FAlignment = taLeftJustify;
    TAlignment FCaptionAlignment = taLeftJustify;
    int FLastWidth = 50;
    TColor FColor = clWindow;
    // Tells which columns had the odd pixel in ResizeColumns: growing by one sets it, shrinking by
    // one clears it. Repeated small resizes thus hand the pixel round instead of always changing
    // the same column.
    bool FBonusPixel = false;
    // The fraction of a pixel that DistributeSpringWidth could not yet apply. It is kept at 0 or
    // more and below 1, and is added to the column's next share.
    float FSpringRest = 0;
    QString FCaptionText;
    bool FCheckBox = false;
    TCheckType FCheckType = TCheckType::ctCheckBox;
    TCheckState FCheckState = csUncheckedNormal;
    TRect FImageRect;
    bool FHasImage = false;
    TSortDirection FDefaultSortDirection = TSortDirection::sdAscending;
};

// Options that make a column take part in a proportional resize.
using TColumnMask = TTreeColumnOptions;

// Holds the columns in index order and, beside them, the order in which they are displayed. Its
// header owns it through a unique_ptr, so the back pointer to the header is never released here.
class TNodeTreeColumns : public TCollection
{
public:
    explicit TNodeTreeColumns(TTreeHeader *header);
    // Has to be defined where TPopupMenu is a complete type, because the unique_ptr member deletes
    // one and this header only forward-declares the class.
    ~TNodeTreeColumns() override;

    TTreeHeader *Header() const { return FHeader; }
    TNodeTreeColumn *Add();
    // The cast is unchecked and relies on the collection holding nothing but TNodeTreeColumn
    // items.
    TNodeTreeColumn *Items(int index) const { return static_cast<TNodeTreeColumn *>(TCollection::Items(index)); }
    TNodeTreeColumn *operator[](int index) const { return Items(index); }
    void Clear();
    void Assign(const TPersistent *source) override;
    bool Equals(const TNodeTreeColumns &other) const;

    TColumnIndex ClickIndex() const { return FClickIndex; }
    TColumnIndex TrackIndex() const { return FTrackIndex; }
    TColumnIndex HoverIndex() const { return FHoverIndex; }
    TColumnIndex DownIndex() const { return FDownIndex; }
    TColumnIndex DragIndex() const { return FDragIndex; }
    TColumnIndex DropTarget() const { return FDropTarget; }
    bool DropBefore() const { return FDropBefore; }
    bool CheckBoxHit() const { return FCheckBoxHit; }
    int DefaultWidth() const { return FDefaultWidth; }
    void SetDefaultWidth(int value) { FDefaultWidth = value; }
    // Entry p is the index of the column displayed at position p. With the map {2, 0, 1}, column 2
    // comes first and column 0 has position 1.
    const std::vector<int32_t> &PositionToIndex() const { return FPositionToIndex; }

    // ---- lookups (-1 no column, -2 none found)
    bool IsValidColumn(TColumnIndex column) const { return column >= 0 && column < Count(); }
    TColumnIndex GetFirstColumn() const;
    TColumnIndex GetNextColumn(TColumnIndex column) const;
    TColumnIndex GetPreviousColumn(TColumnIndex column) const;
    TColumnIndex GetNextVisibleColumn(TColumnIndex column, bool considerAllowFocus = false) const;
    TColumnIndex GetPreviousVisibleColumn(TColumnIndex column, bool considerAllowFocus = false) const;
    TColumnIndex GetFirstVisibleColumn(bool considerAllowFocus = false) const;
    TColumnIndex GetLastVisibleColumn(bool considerAllowFocus = false) const;
    std::vector<TNodeTreeColumn *> GetVisibleColumns() const;
    int GetVisibleFixedWidth() const;
    int GetScrollWidth() const;
    int TotalWidth() const;
    TColumnIndex ColumnFromPosition(TColumnPosition positionIndex) const;
    TColumnIndex ColumnFromPosition(TPoint p, bool relative = true) const;
    TColumnIndex ColumnAndBoundsAt(TPoint p, bool relative, int &left, int &right) const;
    void GetColumnBounds(TColumnIndex column, int &left, int &right) const;

    // ---- position map
    void RecalcPositionsAndOffsets(bool force = false);
    void RebuildPositionMap();
    void ResetPositionMap(bool reverse = false);
    void SyncPositionMapLength();
    void MovePositionEntry(TColumnIndex column, TColumnPosition newPosition);
    void AdjustPositionsForIndexChange(TColumnIndex oldIndex, TColumnIndex newIndex);

    void FitAutoSizeColumn(bool force = false);
    void AnimatedResize(TColumnIndex column, int newWidth);

    // ---- interaction (P in tree client coordinates, header above y = 0)
    bool HoverColumnAt(TPoint p);
    TColumnIndex PressColumnAt(TPoint p);
    bool CanResizeColumnAt(TPoint p, TColumnIndex column);
    void ProcessHeaderClick(TPoint p, TMouseButton button, bool dblClick, bool force);

    // The column part of the header's stream record.
    void LoadFromStream(TStream &stream, int version);
    void SaveToStream(TStream &stream) const;

    // The collection keeps ownership of the menu; callers must not delete the pointer or hold on
    // to it beyond the collection's life.
    TPopupMenu *ColumnPopupMenu() const { return FColumnPopupMenu.get(); }

protected:
    void Update(TCollectionItem *item) override;
    void Notify(TCollectionItem *item, TCollectionNotification action) override;

private:
    friend class TNodeTreeColumn;
    friend class TTreeHeader;
    friend class TNodeTreeView;
    // Repairs a map that is not a permutation of 0 .. Count - 1.
    void RepairPositionMap();
    void InvalidateColumnCell(TColumnIndex column);

    TTreeHeader *FHeader;
    // This and the other TColumnIndex fields hold indexes, not positions, and start as NoColumn.
    // IsValidColumn rejects that value, so test with it before calling Items.
    TColumnIndex FHoverIndex = NoColumn;
    TColumnIndex FDownIndex = NoColumn;
    TColumnIndex FTrackIndex = NoColumn;
    TColumnIndex FClickIndex = NoColumn;
    bool FCheckBoxHit = false;
    // Must be a permutation of 0 .. Count - 1. A duplicate or missing entry would show one column
    // twice and lose another.
    std::vector<int32_t> FPositionToIndex;
    int FDefaultWidth = 50;
    bool FNeedPositionsFix = false;
    // Also set by the header's destructor, just before the collection itself is destroyed.
    bool FClearing = false;
    std::unique_ptr<TPopupMenu> FColumnPopupMenu;
    TColumnIndex FDragIndex = NoColumn;
    TColumnIndex FDropTarget = NoColumn;
    bool FDropBefore = false;
};
