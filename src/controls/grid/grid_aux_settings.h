/*
 * Gives each group of grid options a small object whose GRID_PROP lines state type, name and
 * default together, so a fresh object is usable before anything is set. The option groups derive
 * from TPersistent and override Assign, which lets a whole group be copied in one call. Filter
 * conditions and hidden rows are collection items instead, because their number varies at run
 * time. Where an object keeps a pointer to the grid, it is a plain back reference, while bitmaps,
 * fonts and the hidden row's list belong to the object holding them. Callbacks are std::function
 * members that start empty.
 */
#pragma once

// The settings objects of the table control that its painting, sorting,
// filtering and printing read: floating footer, sort settings, drag and drop,
// control look, grouping, balloons, modified rows, progress bars, the filter
// drop-down and the active filter, the background, and the hidden-row store
// entry. Here they carry their values and defaults; the behaviour that reads
// them is the painting, input and row-operation code.

#include "controls/grid/grid_defs.h"
#include "controls/grid/grid_props.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/graphics.h"
#include "platform/rtl/collection.h"
#include "platform/rtl/stringlist.h"

#include <functional>
#include <memory>

// Only pointers to the grid appear below, so this declaration is enough and the grid's own header
// need not be included here.
class TLoomStringGrid;
using TAuxNotify = std::function<void(TObject *Sender)>;

// The using enum line after this type puts its enumerators in the surrounding scope, so a new name
// here must not clash with those of the other enums imported the same way.
enum class TFooterStyle { fsFixedLastRow, fsColumnPreview, fsCustomPreview, fsCustomPaint };
using enum TFooterStyle;

// OnCalcFooter receives Value by reference, so a handler can replace the text in place. Test the
// callback before calling it: an empty std::function throws std::bad_function_call.
class TFloatingFooter : public TPersistent
{
public:
    explicit TFloatingFooter(TLoomStringGrid *AOwner) : FOwner(AOwner) {}
    // Source arrives as the base type, so the body must establish its real class before reading
    // any setting. A setting added to this class is copied only if that body handles it.
    void Assign(const TPersistent *Source) override;
    GRID_PROP(bool, Visible, false)
    GRID_PROP(TFooterStyle, FooterStyle, fsFixedLastRow)
    GRID_PROP_SET(TColor, Color, clBtnFace)
    GRID_PROP(TColor, BorderColor, clNone)
    GRID_PROP(bool, EnableCalculation, true)
    GRID_PROP(bool, CalculateHiddenRows, true)
    std::function<void(TObject *Sender, int ACol, QString &Value, int ARow)> OnCalcFooter;

private:
    // Not owned: the grid has to outlive this object, or the pointer dangles.
    TLoomStringGrid *FOwner;
};

enum class TIndexSortKey { ikShift, ikCtrl, ikAlt };
using enum TIndexSortKey;

// Column starts at -1 while Row starts at 0, so code must check Column before using it as an
// index.
class TSortSettings : public TPersistent
{
public:
    explicit TSortSettings(TLoomStringGrid *AOwner) {}
    void Assign(const TPersistent *Source) override;
    GRID_PROP(bool, Show, false)
    GRID_PROP(bool, SortFull, true)
    GRID_PROP(bool, SortAutoFormat, true)
    GRID_PROP(TColor, IndexColor, 0xFFFF)
    GRID_PROP(bool, AutoSortForGrouping, true)
    GRID_PROP(bool, VirtualCells, true)
    GRID_PROP(TColor, HeaderColor, clNone)
    GRID_PROP(TColor, HeaderColorTo, clNone)
    GRID_PROP(TColor, HeaderMirrorColor, clNone)
    GRID_PROP(TColor, HeaderMirrorColorTo, clNone)
    GRID_PROP(bool, IgnoreCase, false)
    GRID_PROP(int, Column, -1)
    GRID_PROP(int, Row, 0)
    GRID_PROP(bool, Direction, true)
    GRID_PROP(TIndexSortKey, IndexSortKey, ikShift)

private:
    TBitmap FAscGlyph, FDescGlyph, FIndexAscGlyph, FIndexDescGlyph;
};

class TDragDropSettings : public TPersistent
{
public:
    explicit TDragDropSettings(TLoomStringGrid *AOwner) {}
    void Assign(const TPersistent *Source) override;
    GRID_PROP(bool, OleDropTarget, false)
    GRID_PROP(bool, OleAcceptFiles, true)
    GRID_PROP(bool, OleAcceptText, true)
    GRID_PROP(bool, OleAcceptURLs, true)
    GRID_PROP(bool, OleAppendRows, false)
    GRID_PROP(bool, ShowCells, true)
};

// By default the wait before the first scroll is four times the wait between later ones (1000
// against 250). The margins are separate values: with 50 at the top and 50 at the bottom, an area
// less than 100 high has overlapping margins, and the reading code must choose a direction.
class TDragScrollOptions : public TPersistent
{
public:
    void Assign(const TPersistent *Source) override;
    GRID_PROP(bool, Active, false)
    GRID_PROP(int, InitialDelay, 1000)
    GRID_PROP(int, RepeatDelay, 250)
    GRID_PROP(int, MarginTop, 50)
    GRID_PROP(int, MarginBottom, 50)
    GRID_PROP(int, MarginLeft, 50)
    GRID_PROP(int, MarginRight, 50)
};

// This enum is not imported with using enum, so its names need the qualifier, as the default of
// ControlStyle shows.
enum class TGridControlStyle { csClassic, csFlat, csWinXP, csGlyph, csTheme, csMetro };

class TControlLook : public TPersistent
{
public:
    explicit TControlLook(TLoomStringGrid *AOwner) : FOwner(AOwner) {}
    void Assign(const TPersistent *Source) override;
    GRID_PROP(int, CheckSize, 15)
    GRID_PROP(int, RadioSize, 10)
    GRID_PROP(int, DropDownCount, 8)
    GRID_PROP(int, ProgressMarginX, 2)
    GRID_PROP(int, ProgressMarginY, 2)
    GRID_PROP(TGridControlStyle, ControlStyle, TGridControlStyle::csTheme)
    GRID_PROP(bool, FixedDropdownButton, false)
    GRID_PROP(bool, DropDownAlwaysVisible, false)
    GRID_PROP(bool, SpinButtonsAlwaysVisible, false)
    GRID_PROP(TColor, Color, clBlack)
    GRID_PROP(TColor, CommentColor, clRed)
    GRID_PROP(bool, FlatButton, false)
    GRID_PROP(bool, ProgressXP, false)
    GRID_PROP(TColor, ProgressBorderColor, clGray)
    GRID_PROP(TColor, FixedGradientFrom, clNone)
    GRID_PROP(TColor, FixedGradientTo, clNone)

private:
    TLoomStringGrid *FOwner;
};

class TGrouping : public TPersistent
{
public:
    void Assign(const TPersistent *Source) override;
    GRID_PROP(TColor, HeaderColor, clNone)
    GRID_PROP(TColor, HeaderColorTo, clNone)
    GRID_PROP(TColor, HeaderTextColor, clNone)
    GRID_PROP(TColor, SummaryColor, clNone)
    GRID_PROP(TColor, SummaryColorTo, clNone)
    GRID_PROP(TColor, SummaryTextColor, clNone)
    GRID_PROP(bool, HeaderUnderline, false)
    GRID_PROP(int, HeaderLineWidth, 2)
    GRID_PROP(TColor, HeaderLineColor, 0xFF0000)
    GRID_PROP(bool, SummaryLine, false)
    GRID_PROP(TColor, SummaryLineColor, 0xFF0000)
    GRID_PROP(int, SummaryLineWidth, 2)
    GRID_PROP(bool, ShowGroupCount, false)
    GRID_PROP(QString, GroupCountFormat, QString())
    GRID_PROP(bool, Summary, false)
};

// The three delays start at -1, which is not a length of time, so a reader has to test for it
// before using them as one.
class TBalloonSettings : public TPersistent
{
public:
    void Assign(const TPersistent *Source) override;
    GRID_PROP(TColor, TextColor, clNone)
    GRID_PROP(TColor, BackgroundColor, clNone)
    GRID_PROP(int, InitialDelay, -1)
    GRID_PROP(int, AutoHideDelay, -1)
    GRID_PROP(int, ReshowDelay, -1)
    GRID_PROP(int, Transparency, 0)
    bool Enable() const { return FEnable; }
    // FEnable is private, so outside code can change it only through this call, unlike
    // OnEnableChange, which is open to assignment.
    void SetEnable(bool value);
    std::function<void(TObject *Sender)> OnEnableChange;

private:
    bool FEnable = false;
};

class TShowModified : public TPersistent
{
public:
    void Assign(const TPersistent *Source) override;
    GRID_PROP(TColor, Color, 0xFFFF)
    GRID_PROP(bool, Enabled, false)
    TAuxNotify OnChange;
};

// Four levels of colours need three boundaries, but only two are settings here, Level1Perc (70)
// and Level2Perc (90); the painting code has to supply the other. Keep the first below the second
// when changing either, or the level between them has no range left.
class TGridProgressAppearance : public TPersistent
{
public:
    void Assign(const TPersistent *Source) override;
    GRID_PROP(TColor, CompleteColor, 0xFF)
    GRID_PROP(TColor, CompleteFontColor, 0xFF0000)
    GRID_PROP(TColor, UnCompleteColor, clNone)
    GRID_PROP(TColor, UnCompleteFontColor, clWindowText)
    GRID_PROP(TColor, Level0Color, 0xFF00)
    GRID_PROP(TColor, Level0ColorTo, 0xE1FFE1)
    GRID_PROP(TColor, Level1Color, 0xFFFF)
    GRID_PROP(TColor, Level1ColorTo, 0xCAFFFF)
    GRID_PROP(TColor, Level2Color, 0x53A9FF)
    GRID_PROP(TColor, Level2ColorTo, 0xA8D3FF)
    GRID_PROP(TColor, Level3Color, 0xFF)
    GRID_PROP(TColor, Level3ColorTo, 0xCACAFF)
    GRID_PROP(int, Level1Perc, 70)
    GRID_PROP(int, Level2Perc, 90)
    GRID_PROP(TColor, BorderColor, 0)
    GRID_PROP(bool, ShowBorder, false)
    GRID_PROP(bool, Stacked, false)
    GRID_PROP(bool, ShowPercentage, true)
    GRID_PROP(bool, CompletionSmooth, true)
    GRID_PROP(bool, ShowGradient, true)
    GRID_PROP(int, Steps, 11)
    TAuxNotify OnChange;
};

class TFilterDropDown : public TPersistent
{
public:
    void Assign(const TPersistent *Source) override;
    // Returns the address of a member: never null, valid as long as this object lives, and not to
    // be deleted by the caller. The accessor itself does not raise OnChange, and the same goes for
    // the glyphs.
    TFont *Font() { return &FFont; }
    GRID_PROP(int, Width, 150)
    GRID_PROP(int, Height, 150)
    GRID_PROP(int, ColumnWidth, 0)
    GRID_PROP(TColor, Color, clWindow)
    GRID_PROP(bool, AutoSize, false)
    TBitmap *Glyph() { return &FGlyph; }
    TBitmap *GlyphActive() { return &FGlyphActive; }
    TAuxNotify OnChange;

private:
    TFont FFont;
    TBitmap FGlyph;
    TBitmap FGlyphActive;
};

// Tells how a condition combines with those before it, so the first one carries foNONE. Three
// calls of TFilter::Add in a row give foNONE, foAND, foAND.
enum class TFilterOperation { foNONE, foAND, foXOR, foOR, foSHORT };
using enum TFilterOperation;

// Column is -1 until set, so a condition fresh from TFilter::Add belongs to no column until the
// caller assigns one.
class TFilterData : public TCollectionItem
{
public:
    void Assign(const TPersistent *Source) override;
    GRID_PROP(int, Column, -1)
    GRID_PROP(QString, Condition, QString())
    GRID_PROP(bool, CaseSensitive, false)
    GRID_PROP(TFilterOperation, Operation, foNONE)
};

// The active filter conditions.
class TFilter : public TCollection
{
public:
    explicit TFilter(TLoomStringGrid *AOwner);
    // The cast is unchecked and relies on the collection holding nothing but TFilterData. The
    // qualified call is needed, since a plain Items(i) would call this method again without end.
    TFilterData *Items(int i) const { return static_cast<TFilterData *>(TCollection::Items(i)); }
    // The first condition gets foNONE, later ones foAND.
    TFilterData *Add();
    // The condition of a column, added when missing.
    TFilterData *GetColFilter(int Col);
    void RemoveColumnFilter(int Col);

private:
    TLoomStringGrid *FGrid;
};

enum class TBackgroundDisplay { bdTile, bdFixed, bdGradientHorz, bdGradientVert };
using enum TBackgroundDisplay;
enum class TBackgroundCells { bcNormal, bcFixed, bcAll };
using enum TBackgroundCells;

class TBackGround : public TPersistent
{
public:
    explicit TBackGround(TLoomStringGrid *AGrid) {}
    void Assign(const TPersistent *Source) override;
    // Points into this object, so drawing on or loading the bitmap changes the background
    // directly, without a setter.
    TBitmap *Bitmap() { return &FBitmap; }
    GRID_PROP(int, Top, 0)
    GRID_PROP(int, Left, 0)
    GRID_PROP(TBackgroundDisplay, Display, bdTile)
    GRID_PROP(TBackgroundCells, Cells, bcNormal)
    GRID_PROP(TColor, Color, clWindow)
    GRID_PROP(TColor, ColorTo, clBtnFace)

private:
    TBitmap FBitmap;
};

// One entry of the hidden-row store: the row's cells (texts with their cell
// objects, every real column), its height and the list-hide level.
class TGridItem : public TCollectionItem
{
public:
    // Starts with an empty list, so Items() is not null on a new entry and rows can be filled at
    // once.
    TGridItem() : FItems(std::make_unique<TStringList>()) {}
    GRID_PROP(int, Idx, 0)
    GRID_PROP(int, Height, 0)
    GRID_PROP(int, Level, 0)
    TStringList *Items() const { return FItems.get(); }
    // Takes the list over (no copy).
    void SetItems(std::unique_ptr<TStringList> value) { FItems = std::move(value); }

private:
    // Sole owner of the list. SetItems destroys the previous one, so a pointer got earlier from
    // Items() is invalid afterwards, and passing an empty pointer makes Items() return null.
    std::unique_ptr<TStringList> FItems;
};
