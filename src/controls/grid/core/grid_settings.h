/*
 * Declares value holders for a string grid, one class per area of behaviour, whose property
 * declarations carry the starting values. Control leaves them in two ways: some keep a
 * TLoomStringGrid pointer given at construction, others offer std::function callbacks for the
 * surrounding code to fill in. Fonts, bitmaps and string lists are held by value, so their getters
 * hand out pointers into the settings object and their setters copy into it. Such a pointer is
 * good only as long as the settings object lives. The enums stand before the classes that use them
 * and, with one exception, open their names into the enclosing scope.
 */
#pragma once

// Settings objects the string grid owns and publishes: search footer,
// navigation, mouse actions, synchronised grid, bands, focus helper, node
// look, sizing while typing, column sizes, HTML export and printing. They
// hold values; the grid reads them where it needs them. Assign copies from
// an object of the same class only (another source changes nothing).

#include "controls/grid/core/grid_defs.h"
#include "controls/grid/core/grid_props.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/graphics.h"
#include "platform/rtl/component.h"
#include "platform/rtl/stringlist.h"

#include <functional>
#include <memory>

// Forward declarations are enough here, as the classes below hold no TLoomStringGrid or TIntList
// by value. Code that calls into either needs the full type from its own header.
class TLoomStringGrid;
class TIntList;
using TSettingsNotify = std::function<void(TObject *Sender)>;

// The using enum after the type lets code write sdTopBottom without the type name. The price is
// that enumerators opened this way share one scope, so a new one must not repeat a name from
// another enum.
enum class TSearchDirection { sdTopBottom, sdLeftRight };
using enum TSearchDirection;

// Keeps the state of the search bar: which parts show, how the search runs, the captions and
// hints, and a font of its own. Captions and hints start as null strings and SearchColumn at -1,
// so code that reads them has to cope with those values.
class TSearchFooter : public TPersistent
{
public:
    TSearchFooter(TComponent *AOwner, bool InitDesign);
    void Assign(const TPersistent *Source) override;

    GRID_PROP_SET(bool, Visible, false)
    GRID_PROP_SET(TColor, Color, 0xFFFFFF)
    GRID_PROP_SET(TColor, ColorTo, clBtnFace)
    GRID_PROP_SET(bool, ShowClose, true)
    GRID_PROP_SET(bool, ShowFindNext, true)
    GRID_PROP_SET(bool, ShowFindPrev, true)
    GRID_PROP_SET(bool, ShowHighLight, true)
    GRID_PROP_SET(bool, ShowMatchCase, true)
    GRID_PROP_SET(bool, AutoSearch, true)
    GRID_PROP_SET(bool, AlwaysHighLight, false)
    GRID_PROP_SET(int, SearchColumn, -1)
    GRID_PROP_SET(bool, SearchActiveColumnOnly, false)
    GRID_PROP_SET(bool, SearchMatchStart, false)
    GRID_PROP_SET(bool, SearchFixedCells, false)
    GRID_PROP_SET(bool, SearchHiddenRows, false)
    GRID_PROP_SET(TSearchDirection, SearchDirection, sdTopBottom)
    GRID_PROP_SET(QString, FindNextCaption, QString())
    GRID_PROP_SET(QString, FindPrevCaption, QString())
    GRID_PROP_SET(QString, MatchCaseCaption, QString())
    GRID_PROP_SET(QString, HighLightCaption, QString())
    GRID_PROP_SET(QString, HintClose, QString())
    GRID_PROP_SET(QString, HintFindNext, QString())
    GRID_PROP_SET(QString, HintFindPrev, QString())
    GRID_PROP_SET(QString, HintHighlight, QString())
    GRID_PROP(bool, AutoThemeAdapt, false)

    TFont *Font() { return &FFont; }
    // Lets a const footer, such as the source handed to Assign, give out its font for reading. The
    // overload above it gives write access, and a change made through that pointer does not pass
    // through SetFont.
    const TFont *Font() const { return &FFont; }
    void SetFont(const TFont &value);

    // Holds one handler: assigning another replaces the first. It is empty until set, and calling
    // an empty std::function throws, so test it before the call.
    TSettingsNotify OnChange;

private:
    void Changed();
    TFont FFont;
};

enum class TClipboardPasteAction { paReplace, paInsert };
using enum TClipboardPasteAction;
// Two properties of TNavigation use this type, AdvanceDirection and TabAdvanceDirection, so a
// value added here becomes possible for both and must be handled wherever either is read.
enum class TAdvanceDirection { adLeftRight, adTopBottom, adLeftRightInRow, adTopBottomInCol };
using enum TAdvanceDirection;
enum class TInsertPosition { pInsertBefore, pInsertAfter };
using enum TInsertPosition;
enum class THomeEndAction { heFirstLastColumn, heFirstLastRow, heFirstLastCell };
using enum THomeEndAction;
// The one enum here without a using enum after it. Its values need the type name in front, which
// is why the default in TNavigation reads TCursorAdvance::caDefault.
enum class TCursorAdvance { caDefault, caSnake, caLoop };

// Groups the keyboard, editing, clipboard and cursor options. It keeps no pointer to a grid:
// OnChange is the one way out that it declares, so whoever owns the object must connect that to
// hear from it.
class TNavigation : public TPersistent
{
public:
    void Assign(const TPersistent *Source) override;

    GRID_PROP(bool, AllowInsertRow, false)
    GRID_PROP(bool, AllowDeleteRow, false)
    GRID_PROP(bool, AlwaysEdit, false)
    GRID_PROP(bool, AdvanceOnEnter, false)
    GRID_PROP_SET(bool, AdvanceInsert, false)
    GRID_PROP(bool, AutoGotoWhenSorted, false)
    GRID_PROP(bool, AutoGotoIncremental, false)
    GRID_PROP(bool, AutoComboDropSize, false)
    GRID_PROP_SET(TAdvanceDirection, AdvanceDirection, adLeftRight)
    GRID_PROP(bool, AllowClipboardShortCuts, false)
    GRID_PROP(bool, AllowSmartClipboard, false)
    GRID_PROP(bool, AllowRTFClipboard, false)
    GRID_PROP(bool, AllowFmtClipboard, false)
    GRID_PROP(bool, AllowClipboardAlways, false)
    GRID_PROP(bool, AllowClipboardRowGrow, true)
    GRID_PROP(bool, AllowClipboardColGrow, true)
    GRID_PROP_SET(bool, AdvanceAuto, false)
    GRID_PROP(bool, AppendOnArrowDown, false)
    GRID_PROP(TInsertPosition, InsertPosition, pInsertBefore)
    GRID_PROP(bool, CursorWalkEditor, false)
    GRID_PROP(bool, CursorMoveRows, false)
    GRID_PROP(bool, MoveRowOnSort, false)
    GRID_PROP(bool, KeepScrollOnSort, false)
    GRID_PROP(bool, MoveScrollOnly, false)
    GRID_PROP(bool, ImproveMaskSel, false)
    GRID_PROP(bool, KeepHorizScroll, false)
    GRID_PROP(bool, LineFeedOnEnter, false)
    GRID_PROP(THomeEndAction, HomeEndKey, heFirstLastColumn)
    GRID_PROP(bool, TabToNextAtEnd, false)
    GRID_PROP(TAdvanceDirection, TabAdvanceDirection, adLeftRight)
    GRID_PROP(bool, CopyHTMLTagsToClipboard, true)
    GRID_PROP(bool, EditSelectAll, true)
    GRID_PROP(bool, SkipFixedCells, true)
    GRID_PROP(bool, AllowCtrlEnter, true)
    GRID_PROP(bool, CursorWalkAlwaysEdit, true)
    GRID_PROP(bool, AdvanceAutoEdit, true)
    GRID_PROP(bool, LeftRightRowSelect, true)
    GRID_PROP(bool, ComboGetUpDown, true)
    GRID_PROP(bool, SkipDisabledRows, true)
    GRID_PROP(bool, AdvanceOnEnterLoop, true)
    GRID_PROP(bool, AdvanceSkipReadOnlyCells, true)
    GRID_PROP(TClipboardPasteAction, ClipboardPasteAction, paReplace)
    GRID_PROP(TCursorAdvance, CursorAdvance, TCursorAdvance::caDefault)

    TSettingsNotify OnChange;
};

enum class TFixedCellEdit { fceNone, fceDblClick, fceLeftClick, fceRightClick };
using enum TFixedCellEdit;
// Shares the fce prefix with TFixedCellEdit, and both are opened into the same scope. A value
// added to one must not have a name already in the other: a second fceNone, for example, would
// make the plain name ambiguous.
enum class TFixedCellEditor { fceEdit, fceComboEdit, fceComboList };
using enum TFixedCellEditor;
enum class TWheelAction { waMoveSelection, waScroll };
using enum TWheelAction;

// Groups what clicks, drags and the wheel may do. The object stores no grid pointer, so it asks
// and tells through the four callbacks below: two plain notices of a change, one question and one
// request concerning the editor.
class TMouseActions : public TPersistent
{
public:
    explicit TMouseActions(TComponent *AOwner) {}
    void Assign(const TPersistent *Source) override;

    GRID_PROP(bool, AllColumnSize, false)
    GRID_PROP(bool, AllRowSize, false)
    GRID_PROP(bool, AllSelect, false)
    GRID_PROP(bool, AutoSizeColOnDblClick, true)
    GRID_PROP(bool, CaretPositioning, false)
    GRID_PROP(bool, CheckAllCheck, false)
    GRID_PROP(bool, ColSelect, false)
    GRID_PROP(bool, DirectComboClose, false)
    GRID_PROP(bool, DirectComboDrop, false)
    GRID_PROP(bool, DirectDateClose, false)
    GRID_PROP(bool, DirectDateDrop, false)
    GRID_PROP(bool, DirectEdit, false)
    GRID_PROP_SET(bool, DisjunctRowSelect, false)
    GRID_PROP(bool, DisjunctRowSelectNoCtrl, false)
    GRID_PROP_SET(bool, DisjunctColSelect, false)
    GRID_PROP_SET(bool, DisjunctCellSelect, false)
    GRID_PROP_SET(bool, EditOnDblClickOnly, false)
    GRID_PROP(TFixedCellEdit, FixedRowsEdit, fceNone)
    GRID_PROP(TFixedCellEdit, FixedColsEdit, fceNone)
    GRID_PROP(TFixedCellEditor, FixedColsEditor, fceEdit)
    GRID_PROP(TFixedCellEditor, FixedRowsEditor, fceEdit)
    GRID_PROP_SET(bool, HotmailRowSelect, false)
    GRID_PROP(bool, MoveRowOnNodeClick, false)
    GRID_PROP(bool, NoAutoRangeScroll, false)
    GRID_PROP(bool, NodeAllExpandContract, false)
    GRID_PROP(bool, NoScrollOnPartialRow, false)
    GRID_PROP(bool, PreciseCheckBoxCheck, false)
    GRID_PROP(bool, PreciseNodeClick, true)
    GRID_PROP(bool, RangeSelectAndEdit, false)
    GRID_PROP(bool, RowSelect, false)
    GRID_PROP(bool, RowSelectPersistent, false)
    GRID_PROP(bool, SelectOnRightClick, false)
    GRID_PROP(bool, SizeFixedCol, false)
    GRID_PROP(bool, SizeFixedRow, false)
    GRID_PROP(int, WheelIncrement, 0)
    GRID_PROP_SET(TWheelAction, WheelAction, waMoveSelection)

    TStringList *FixedComboValues() { return &FFixedComboValues; }
    // Copies the lines, so the caller keeps its own list and may change or free it afterwards. The
    // setter calls none of the callbacks itself, and neither does an edit made through the pointer
    // from FixedComboValues.
    void SetFixedComboValues(const TStrings &value) { FFixedComboValues.Assign(&value); }

    TSettingsNotify OnChange;
    // Separate from OnChange, so a handler can tell a need to redraw from a change of settings.
    // Each may be connected without the other.
    TSettingsNotify OnInvalidate;
    // The function returns nothing, so the answer travels back through the bool reference. A
    // handler that does not write to it leaves the value the caller started with, so the caller
    // must initialise that bool before asking.
    std::function<void(TObject *Sender, bool &IsDesigning)> OnIsDesigning;
    TSettingsNotify OnDisableEdit;

private:
    bool Designing();
    TStringList FFixedComboValues;
};

// Ties the owning grid to one partner grid and says which movements the two share. Both grids are
// held as plain pointers and neither is owned, so the object must not be used to reach a grid that
// has been destroyed.
class TSyncGrid : public TPersistent
{
public:
    explicit TSyncGrid(TLoomStringGrid *AOwner) : FOwner(AOwner) {}
    void Assign(const TPersistent *Source) override;

    // Null until a partner is set, so test the result before using it.
    TLoomStringGrid *Grid() const { return FGrid; }
    // Setting the owning grid itself is ignored.
    void SetGrid(TLoomStringGrid *value);
    // The six flags start false and are independent, so choosing a partner with SetGrid does not
    // by itself select any kind of coupling.
    GRID_PROP(bool, ScrollHorizontal, false)
    GRID_PROP(bool, ScrollVertical, false)
    GRID_PROP(bool, SelectionRow, false)
    GRID_PROP(bool, SelectionColumn, false)
    GRID_PROP(bool, MoveRow, false)
    GRID_PROP(bool, MoveColumn, false)

private:
    // Kept so that SetGrid can recognise the owning grid and turn it down: a grid that was its own
    // partner would be answering its own movements.
    TLoomStringGrid *FOwner;
    TLoomStringGrid *FGrid = nullptr;
};

// Describes two alternating row colours, each with a run length, and whether they print. Active
// starts false and both lengths start at 1. There is no grid pointer here, so changes reach the
// outside through OnChange.
class TBands : public TPersistent
{
public:
    void Assign(const TPersistent *Source) override;
    GRID_PROP_SET(bool, Active, false)
    GRID_PROP_SET(TColor, PrimaryColor, clInfoBk)
    GRID_PROP_SET(TColor, SecondaryColor, clWindow)
    GRID_PROP_SET(int, PrimaryLength, 1)
    GRID_PROP_SET(int, SecondaryLength, 1)
    GRID_PROP(bool, Print, false)
    TSettingsNotify OnChange;

private:
    void ChangedWhileActive();
};

class TFocusHelper : public TPersistent
{
public:
    explicit TFocusHelper(TComponent *AOwner) {}
    void Assign(const TPersistent *Source) override;
    GRID_PROP(bool, Enabled, false)
};

// ---- node look, sizing while typing, column sizes, HTML export, printing

enum class TNodeType { cnFlat, cn3D, cnGlyph, cnLeaf, cnXP };
using enum TNodeType;

// Holds the look of tree nodes: type, colours, indent and two glyphs. Unlike the classes that
// report through a callback, it keeps the grid itself, which must therefore outlive it.
class TCellNode : public TPersistent
{
public:
    explicit TCellNode(TLoomStringGrid *AOwner) : FOwner(AOwner) {}
    void Assign(const TPersistent *Source) override;

    GRID_PROP(TColor, Color, clSilver)
    GRID_PROP_SET(TNodeType, NodeType, cnXP)
    GRID_PROP(TColor, NodeColor, clBlack)
    GRID_PROP(bool, ExpandOne, false)
    GRID_PROP_SET(bool, ShowTree, true)
    GRID_PROP_SET(bool, ShowTreeFull, true)
    GRID_PROP_SET(int, NodeIndent, 12)
    GRID_PROP_SET(TColor, TreeColor, clGray)
    TBitmap *ExpandGlyph() { return &FExpandGlyph; }
    // Copies into the bitmap held here, so the address ExpandGlyph gave out earlier stays valid.
    // The setter does not call Repaint, nor does drawing on the bitmap through that pointer;
    // SetContractGlyph works the same way.
    void SetExpandGlyph(const TBitmap &value) { FExpandGlyph.Assign(value); }
    TBitmap *ContractGlyph() { return &FContractGlyph; }
    void SetContractGlyph(const TBitmap &value) { FContractGlyph.Assign(value); }

private:
    void Repaint();
    TLoomStringGrid *FOwner;
    TBitmap FExpandGlyph;
    TBitmap FContractGlyph;
};

class TSizeWhileTyping : public TPersistent
{
public:
    GRID_PROP(bool, Height, false)
    GRID_PROP(bool, Width, false)
};

// The cl prefix is also that of the colour constants used as defaults above, such as clGray and
// clBlack. These names are opened into the enclosing scope, so a new location must not take the
// name of a colour.
enum class TColumnSizeLocation { clRegistry, clIniFile };
using enum TColumnSizeLocation;
enum class TAutoSizeRows { arAll, arNormal, arFixed };
using enum TAutoSizeRows;

// Says whether and where column widths are kept and which column stretches. Setting Stretch acts
// on the grid at once when it has a parent, so set StretchColumn first if that pass is to work on
// the new column.
class TColumnSize : public TPersistent
{
public:
    explicit TColumnSize(TLoomStringGrid *AOwner) : FOwner(AOwner) {}
    void Assign(const TPersistent *Source) override;

    GRID_PROP(bool, Save, false)
    GRID_PROP(QString, Key, QString())
    GRID_PROP(QString, Section, QString())
    // Stores, then re-stretches the stretch column when the grid has a parent
    // (for both values).
    GRID_PROP_SET(bool, Stretch, false)
    GRID_PROP(int, StretchColumn, -1)
    GRID_PROP(bool, SynchWithGrid, false)
    GRID_PROP(bool, SynchNormalCellsOnly, false)
    GRID_PROP(TColumnSizeLocation, Location, clRegistry)
    GRID_PROP(TAutoSizeRows, Rows, arAll)

private:
    // Needed because setting Stretch works on the grid itself and not just on a value. Not owned.
    TLoomStringGrid *FOwner;
};

// Holds the options of the HTML export together with a list of column widths. The list sits behind
// a unique_ptr, which rules out the implicit copy constructor and copy assignment, so settings are
// copied through Assign.
class THTMLSettings : public TPersistent
{
public:
    THTMLSettings();
    // Defined out of line because unique_ptr must see the complete TIntList to delete it, and this
    // header only forward-declares that type. An inline or defaulted destructor here would break
    // files that include nothing more.
    ~THTMLSettings() override;
    void Assign(const TPersistent *Source) override;

    GRID_PROP(bool, AutoPreview, false)
    GRID_PROP(bool, ConvertSpecialChars, false)
    GRID_PROP(bool, NonBreakingText, false)
    GRID_PROP(bool, SaveColor, true)
    GRID_PROP(bool, SaveFonts, true)
    GRID_PROP(QString, FooterFile, QString())
    GRID_PROP(QString, HeaderFile, QString())
    GRID_PROP(int, BorderSize, 1)
    GRID_PROP(int, CellSpacing, 0)
    GRID_PROP(int, CellPadding, 0)
    GRID_PROP(QString, TableStyle, QString())
    GRID_PROP(QString, PrefixTag, QString())
    GRID_PROP(QString, SuffixTag, QString())
    GRID_PROP(QString, Summary, QString())
    GRID_PROP(int, Width, 100)
    GRID_PROP(bool, XHTML, false)
    GRID_PROP(bool, ExportImages, true)
    TIntList *ColWidths() const { return FColWidths.get(); }

private:
    // Owned here: the pointer from ColWidths must not be deleted by the caller and ends with this
    // object. ColWidths is const, yet the list it returns can be changed, as the constness stops
    // at the pointer.
    std::unique_ptr<TIntList> FColWidths;
};

// Shared by the Time, Date, PageNr and Title properties of TPrintSettings. Each starts at ppNone,
// and nothing in the type keeps two of them from being given the same corner.
enum class TPrintPosition { ppNone, ppTopLeft, ppTopRight, ppTopCenter, ppBottomLeft, ppBottomRight, ppBottomCenter };
using enum TPrintPosition;
enum class TPrintBorders {
    pbNoborder, pbSingle, pbDouble, pbVertical, pbHorizontal, pbAround, pbAroundVertical, pbAroundHorizontal, pbCustom
};
using enum TPrintBorders;
enum class TFitToPage { fpNever, fpGrow, fpShrink, fpAlways, fpCustom };
using enum TFitToPage;
enum class TPrinterOrientation { poPortrait, poLandscape };
using enum TPrinterOrientation;

// Holds the page layout, texts, borders and fonts of a printout. Body, header, footer and fixed
// cells each have a font object of their own, so changing one leaves the other three as they were.
class TPrintSettings : public TPersistent
{
public:
    explicit TPrintSettings(TLoomStringGrid *AOwner) {}
    void Assign(const TPersistent *Source) override;

    GRID_PROP(TPrintPosition, Time, ppNone)
    GRID_PROP(TPrintPosition, Date, ppNone)
    GRID_PROP(TPrintPosition, PageNr, ppNone)
    GRID_PROP(QString, PageNumSep, QStringLiteral("/"))
    GRID_PROP(QString, DateFormat, QStringLiteral("dd/mm/yyyy"))
    GRID_PROP(TPrintPosition, Title, ppNone)
    GRID_PROP(TPrintBorders, Borders, pbSingle)
    GRID_PROP(TPenStyle, BorderStyle, psSolid)
    GRID_PROP(QString, TitleText, QString())
    GRID_PROP(bool, Centered, true)
    GRID_PROP(bool, RepeatFixedRows, false)
    GRID_PROP(bool, RepeatFixedCols, false)
    GRID_PROP(int, FooterSize, 0)
    GRID_PROP(int, HeaderSize, 0)
    GRID_PROP(int, LeftSize, 0)
    GRID_PROP(int, RightSize, 0)
    GRID_PROP(int, ColumnSpacing, 0)
    GRID_PROP(int, RowSpacing, 0)
    GRID_PROP(int, TitleSpacing, 0)
    GRID_PROP(TPrinterOrientation, Orientation, poPortrait)
    GRID_PROP(QString, PagePrefix, QString())
    GRID_PROP(QString, PageSuffix, QString())
    GRID_PROP(int, FixedHeight, 0)
    GRID_PROP(int, FixedWidth, 0)
    GRID_PROP(bool, UseFixedHeight, false)
    GRID_PROP(bool, UseFixedWidth, false)
    GRID_PROP(TFitToPage, FitToPage, fpNever)
    GRID_PROP(bool, NoAutoSize, false)
    GRID_PROP(bool, PrintGraphics, false)
    GRID_PROP(QString, JobName, QString())
    GRID_PROP(bool, NoAutoSizeRow, false)
    GRID_PROP(int, PageNumberOffset, 0)
    GRID_PROP(int, MaxPagesOffset, 0)
    GRID_PROP(bool, UseDisplayFont, true)
    GRID_PROP(bool, UseDefaultOrientation, false)
    GRID_PROP(TColor, BorderColor, clBlack)

    // Whether fixed rows and columns print along when only selected cells print.
    bool FixedCellsAlways() const { return FFixedCellsAlways; }
    // Written by hand, with its field and starting value in the private part below. It stores the
    // flag and does nothing more.
    void SetFixedCellsAlways(bool v) { FFixedCellsAlways = v; }

    TFont *Font() { return &FFont; }
    // Copies the font's values and keeps no link to the caller's font. The three font setters
    // below do the same, each into its own member.
    void SetFont(const TFont &v) { FFont.Assign(v); }
    TFont *HeaderFont() { return &FHeaderFont; }
    void SetHeaderFont(const TFont &v) { FHeaderFont.Assign(v); }
    TFont *FooterFont() { return &FFooterFont; }
    void SetFooterFont(const TFont &v) { FFooterFont.Assign(v); }
    TFont *FixedFont() { return &FFixedFont; }
    void SetFixedFont(const TFont &v) { FFixedFont.Assign(v); }
    TStringList *TitleLines() { return &FTitleLines; }
    // Copies the lines into the list held here. TitleText is a separate property: this setter does
    // not touch it, so code that changes the title must know which of the two it means.
    void SetTitleLines(const TStrings &v) { FTitleLines.Assign(&v); }

private:
    TFont FFont;
    TFont FHeaderFont;
    TFont FFooterFont;
    TFont FFixedFont;
    TStringList FTitleLines;
    bool FFixedCellsAlways = false;
};
