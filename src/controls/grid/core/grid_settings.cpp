/*
 * Implements the setters and Assign methods of the grid's settings objects. A setter stores its
 * value and, where the outside has to react, calls an event or the owner grid; some do so only on
 * a real change, others on every assignment. Each Assign first casts its source and leaves the
 * target untouched when the source is null or of another class. Some of them copy through the
 * setters and so raise events during the copy, while others write the fields directly and stay
 * silent. Which way a field is copied therefore decides what the grid hears, and in what state it
 * finds the object.
 */
#include "controls/grid/core/grid_settings.h"

#include "controls/grid/core/int_list.h"
#include "controls/grid/loom_string_grid.h"

// ======================= search footer

TSearchFooter::TSearchFooter(TComponent *, bool InitDesign)
{
    // The texts are filled in only on request. The ampersand follows the usual caption convention
    // of marking the next letter as the shortcut key, here n and p.
    if (InitDesign) {
        FFindNextCaption = QStringLiteral("Find &next");
        FFindPrevCaption = QStringLiteral("Find &previous");
        FMatchCaseCaption = QStringLiteral("Match case");
        FHighLightCaption = QStringLiteral("Highlight");
        FHintClose = QStringLiteral("Close");
        FHintFindNext = QStringLiteral("Find next occurrence");
        FHintFindPrev = QStringLiteral("Find previous occurrence");
        FHintHighlight = QStringLiteral("Highlight occurrences");
    }
}

// The setters of this class report through this one place; without a handler a change is just
// stored.
void TSearchFooter::Changed()
{
    if (OnChange)
        OnChange(this);
}

// Reports every assignment, even one that stores the value already held.
#define SEARCH_SET(Type, Name)                                                                                     \
    void TSearchFooter::Set##Name(Type value)                                                                      \
    {                                                                                                              \
        F##Name = value;                                                                                           \
        Changed();                                                                                                 \
    }
// Stays silent when the value is unchanged, so a handler may set the same property again to the
// same value without starting an endless round of calls.
#define SEARCH_SET_ON_CHANGE(Type, Name)                                                                           \
    void TSearchFooter::Set##Name(Type value)                                                                      \
    {                                                                                                              \
        if (F##Name == value)                                                                                      \
            return;                                                                                                \
        F##Name = value;                                                                                           \
        Changed();                                                                                                 \
    }

// Visible and the four switches listed after it compare first; the properties further down report
// each time they are set.
SEARCH_SET_ON_CHANGE(bool, Visible)
SEARCH_SET_ON_CHANGE(bool, ShowFindNext)
SEARCH_SET_ON_CHANGE(bool, ShowFindPrev)
SEARCH_SET_ON_CHANGE(bool, ShowHighLight)
SEARCH_SET_ON_CHANGE(bool, ShowMatchCase)
SEARCH_SET(TColor, Color)
SEARCH_SET(TColor, ColorTo)
SEARCH_SET(bool, ShowClose)
SEARCH_SET(bool, AutoSearch)
SEARCH_SET(bool, AlwaysHighLight)
SEARCH_SET(int, SearchColumn)
SEARCH_SET(bool, SearchActiveColumnOnly)
SEARCH_SET(bool, SearchMatchStart)
SEARCH_SET(bool, SearchFixedCells)
SEARCH_SET(bool, SearchHiddenRows)
SEARCH_SET(TSearchDirection, SearchDirection)
SEARCH_SET(QString, FindNextCaption)
SEARCH_SET(QString, FindPrevCaption)
SEARCH_SET(QString, MatchCaseCaption)
SEARCH_SET(QString, HighLightCaption)
SEARCH_SET(QString, HintClose)
SEARCH_SET(QString, HintFindNext)
SEARCH_SET(QString, HintFindPrev)
SEARCH_SET(QString, HintHighlight)

void TSearchFooter::SetFont(const TFont &value)
{
    // Copies into the footer's own font object and reports without comparing.
    FFont.Assign(value);
    Changed();
}

// Copies through the setters, so OnChange runs many times, and its handler can see a footer that
// is only partly copied. Copying from a footer with equal settings still raises 18 calls: the five
// comparing setters stay silent, and the other 18 of the 23 report.
void TSearchFooter::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TSearchFooter *>(Source);
    if (s == nullptr)
        return;
    // Not copied: AutoSearch, SearchFixedCells, AutoThemeAdapt.
    SetVisible(s->FVisible);
    SetColor(s->FColor);
    SetColorTo(s->FColorTo);
    SetFont(s->FFont);
    SetShowClose(s->FShowClose);
    SetShowFindNext(s->FShowFindNext);
    SetShowFindPrev(s->FShowFindPrev);
    SetShowHighLight(s->FShowHighLight);
    SetShowMatchCase(s->FShowMatchCase);
    SetAlwaysHighLight(s->FAlwaysHighLight);
    SetSearchColumn(s->FSearchColumn);
    SetSearchActiveColumnOnly(s->FSearchActiveColumnOnly);
    SetSearchMatchStart(s->FSearchMatchStart);
    SetSearchHiddenRows(s->FSearchHiddenRows);
    SetSearchDirection(s->FSearchDirection);
    SetFindNextCaption(s->FFindNextCaption);
    SetFindPrevCaption(s->FFindPrevCaption);
    SetMatchCaseCaption(s->FMatchCaseCaption);
    SetHighLightCaption(s->FHighLightCaption);
    SetHintClose(s->FHintClose);
    SetHintFindNext(s->FHintFindNext);
    SetHintFindPrev(s->FHintFindPrev);
    SetHintHighlight(s->FHintHighlight);
}

// ======================= navigation

void TNavigation::SetAdvanceInsert(bool value)
{
    // An unchanged value ends here, so OnChange signals real changes only.
    if (FAdvanceInsert == value)
        return;
    FAdvanceInsert = value;
    if (OnChange)
        OnChange(this);
}

void TNavigation::SetAdvanceDirection(TAdvanceDirection value)
{
    if (FAdvanceDirection == value)
        return;
    FAdvanceDirection = value;
    if (OnChange)
        OnChange(this);
}

// Turning this on also turns on AdvanceOnEnter, but turning it off does not take that back:
// starting with both false, setting true and then false leaves AdvanceOnEnter true. No event is
// raised.
void TNavigation::SetAdvanceAuto(bool value)
{
    FAdvanceAuto = value;
    if (value)
        FAdvanceOnEnter = true;
}

// Most fields are written directly and raise nothing. Only AdvanceInsert and AdvanceDirection go
// through their setters, so OnChange runs at most twice, and only if those values differ.
void TNavigation::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TNavigation *>(Source);
    if (s == nullptr)
        return;
    // KeepScrollOnSort and the handler belong to the target and are not taken from the source.
    // They are saved here and put back at the end, which also undoes any change a handler makes to
    // them during the copy.
    const bool keepScroll = FKeepScrollOnSort;
    const TSettingsNotify onChange = OnChange;
    FAllowInsertRow = s->FAllowInsertRow;
    FAllowDeleteRow = s->FAllowDeleteRow;
    FAlwaysEdit = s->FAlwaysEdit;
    FAdvanceOnEnter = s->FAdvanceOnEnter;
    // A handler called from here sees the four fields above already copied and the ones below
    // still at their old values.
    SetAdvanceInsert(s->FAdvanceInsert);
    FAutoGotoWhenSorted = s->FAutoGotoWhenSorted;
    FAutoGotoIncremental = s->FAutoGotoIncremental;
    FAutoComboDropSize = s->FAutoComboDropSize;
    SetAdvanceDirection(s->FAdvanceDirection);
    FAllowClipboardShortCuts = s->FAllowClipboardShortCuts;
    FAllowSmartClipboard = s->FAllowSmartClipboard;
    FAllowRTFClipboard = s->FAllowRTFClipboard;
    FAllowFmtClipboard = s->FAllowFmtClipboard;
    FAllowClipboardAlways = s->FAllowClipboardAlways;
    FAllowClipboardRowGrow = s->FAllowClipboardRowGrow;
    FAllowClipboardColGrow = s->FAllowClipboardColGrow;
    // Written to the field on purpose of order: SetAdvanceAuto would force AdvanceOnEnter to true
    // and so overwrite the value copied above when the source has AdvanceAuto true and
    // AdvanceOnEnter false.
    FAdvanceAuto = s->FAdvanceAuto;
    FAppendOnArrowDown = s->FAppendOnArrowDown;
    FInsertPosition = s->FInsertPosition;
    FCursorWalkEditor = s->FCursorWalkEditor;
    FCursorMoveRows = s->FCursorMoveRows;
    FMoveRowOnSort = s->FMoveRowOnSort;
    FMoveScrollOnly = s->FMoveScrollOnly;
    FImproveMaskSel = s->FImproveMaskSel;
    FKeepHorizScroll = s->FKeepHorizScroll;
    FLineFeedOnEnter = s->FLineFeedOnEnter;
    FHomeEndKey = s->FHomeEndKey;
    FTabToNextAtEnd = s->FTabToNextAtEnd;
    FTabAdvanceDirection = s->FTabAdvanceDirection;
    FCopyHTMLTagsToClipboard = s->FCopyHTMLTagsToClipboard;
    FEditSelectAll = s->FEditSelectAll;
    FSkipFixedCells = s->FSkipFixedCells;
    FAllowCtrlEnter = s->FAllowCtrlEnter;
    FCursorWalkAlwaysEdit = s->FCursorWalkAlwaysEdit;
    FAdvanceAutoEdit = s->FAdvanceAutoEdit;
    FLeftRightRowSelect = s->FLeftRightRowSelect;
    FComboGetUpDown = s->FComboGetUpDown;
    FSkipDisabledRows = s->FSkipDisabledRows;
    FAdvanceOnEnterLoop = s->FAdvanceOnEnterLoop;
    FAdvanceSkipReadOnlyCells = s->FAdvanceSkipReadOnlyCells;
    FClipboardPasteAction = s->FClipboardPasteAction;
    FCursorAdvance = s->FCursorAdvance;
    FKeepScrollOnSort = keepScroll;
    OnChange = onChange;
}

// ======================= mouse actions

bool TMouseActions::Designing()
{
    // Without a handler the answer stays false, so the object then behaves as in a running
    // program.
    bool designing = false;
    if (OnIsDesigning)
        OnIsDesigning(this, designing);
    return designing;
}

// Turning this on brings two other options with it, and turning it off leaves both on. The repaint
// request goes out on every call, changed or not.
void TMouseActions::SetHotmailRowSelect(bool value)
{
    FHotmailRowSelect = value;
    if (value) {
        // Sets the field and not the property, so the design-time rule in SetDisjunctRowSelect
        // does not run, and column and cell selection keep their values.
        FDisjunctRowSelect = true;
        FCheckAllCheck = true;
    }
    if (OnInvalidate)
        OnInvalidate(this);
}

void TMouseActions::SetEditOnDblClickOnly(bool value)
{
    FEditOnDblClickOnly = value;
    // Raised on each assignment of true, even a repeated one; setting false raises nothing.
    if (value && OnDisableEdit)
        OnDisableEdit(this);
}

// Row, column and cell selection exclude each other only while designing, where the one switched
// on last wins. With row selection on, switching on column selection leaves just columns in the
// designer, but leaves both on in a running program.
void TMouseActions::SetDisjunctRowSelect(bool value)
{
    FDisjunctRowSelect = value;
    if (value && Designing()) {
        FDisjunctColSelect = false;
        FDisjunctCellSelect = false;
    }
}

void TMouseActions::SetDisjunctColSelect(bool value)
{
    FDisjunctColSelect = value;
    // A running program skips this block, so code there can combine the selection kinds freely.
    if (value && Designing()) {
        FDisjunctRowSelect = false;
        FDisjunctCellSelect = false;
    }
}

void TMouseActions::SetDisjunctCellSelect(bool value)
{
    FDisjunctCellSelect = value;
    // Switching a kind off does not touch the others, so all three may be off together.
    if (value && Designing()) {
        FDisjunctRowSelect = false;
        FDisjunctColSelect = false;
    }
}

// Of the setters here for mouse options, this is the one that raises OnChange, and only for a new
// value.
void TMouseActions::SetWheelAction(TWheelAction value)
{
    if (FWheelAction == value)
        return;
    FWheelAction = value;
    if (OnChange)
        OnChange(this);
}

// Copies the fields directly, so the exclusion rule of the three disjunct setters is not applied:
// a source with both row and column selection on passes on both, even while designing.
void TMouseActions::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TMouseActions *>(Source);
    if (s == nullptr)
        return;
    // Not copied: SizeFixedRow, HotmailRowSelect, EditOnDblClickOnly, FixedComboValues.
    FAllColumnSize = s->FAllColumnSize;
    FAllRowSize = s->FAllRowSize;
    FAllSelect = s->FAllSelect;
    FAutoSizeColOnDblClick = s->FAutoSizeColOnDblClick;
    FCaretPositioning = s->FCaretPositioning;
    // This and DisjunctRowSelect are copied as plain values, although the HotmailRowSelect option
    // that can switch them on stays the target's own.
    FCheckAllCheck = s->FCheckAllCheck;
    FColSelect = s->FColSelect;
    FDirectComboClose = s->FDirectComboClose;
    FDirectComboDrop = s->FDirectComboDrop;
    FDirectDateClose = s->FDirectDateClose;
    FDirectDateDrop = s->FDirectDateDrop;
    FDirectEdit = s->FDirectEdit;
    FDisjunctRowSelect = s->FDisjunctRowSelect;
    FDisjunctRowSelectNoCtrl = s->FDisjunctRowSelectNoCtrl;
    FDisjunctColSelect = s->FDisjunctColSelect;
    FDisjunctCellSelect = s->FDisjunctCellSelect;
    FFixedRowsEdit = s->FFixedRowsEdit;
    FFixedColsEdit = s->FFixedColsEdit;
    FFixedColsEditor = s->FFixedColsEditor;
    FFixedRowsEditor = s->FFixedRowsEditor;
    FMoveRowOnNodeClick = s->FMoveRowOnNodeClick;
    FNoAutoRangeScroll = s->FNoAutoRangeScroll;
    FNodeAllExpandContract = s->FNodeAllExpandContract;
    FNoScrollOnPartialRow = s->FNoScrollOnPartialRow;
    FPreciseCheckBoxCheck = s->FPreciseCheckBoxCheck;
    FPreciseNodeClick = s->FPreciseNodeClick;
    FRangeSelectAndEdit = s->FRangeSelectAndEdit;
    FRowSelect = s->FRowSelect;
    FRowSelectPersistent = s->FRowSelectPersistent;
    FSelectOnRightClick = s->FSelectOnRightClick;
    FSizeFixedCol = s->FSizeFixedCol;
    FWheelIncrement = s->FWheelIncrement;
    // Comes last so that an OnChange handler finds all the other copied options in place.
    SetWheelAction(s->FWheelAction);
}

// ======================= synchronised grid, bands, focus helper

void TSyncGrid::SetGrid(TLoomStringGrid *value)
{
    // A grid cannot be its own partner. Passing the owner is ignored and the earlier partner
    // stays; for an object with an owner, null goes through and clears the link.
    if (value == FOwner)
        return;
    FGrid = value;
}

void TSyncGrid::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TSyncGrid *>(Source);
    if (s == nullptr)
        return;
    // Goes through the setter to keep that rule. If the source's partner is this object's owner,
    // the present partner stays while the flags below are still copied.
    SetGrid(s->FGrid);
    FScrollHorizontal = s->FScrollHorizontal;
    FScrollVertical = s->FScrollVertical;
    FSelectionRow = s->FSelectionRow;
    FSelectionColumn = s->FSelectionColumn;
    FMoveRow = s->FMoveRow;
    FMoveColumn = s->FMoveColumn;
}

// While the bands are inactive, colours and lengths are stored silently, as they have no effect on
// view until SetActive reports the switch.
void TBands::ChangedWhileActive()
{
    if (FActive && OnChange)
        OnChange(this);
}

// Reports in both directions, on and off, which is why it does not use ChangedWhileActive: that
// would stay silent when the bands are switched off.
void TBands::SetActive(bool value)
{
    if (FActive == value)
        return;
    FActive = value;
    if (OnChange)
        OnChange(this);
}

// Two conditions must hold for a report: the value is new and the bands are active.
#define BANDS_SET(Type, Name)                                                                                      \
    void TBands::Set##Name(Type value)                                                                             \
    {                                                                                                              \
        if (F##Name == value)                                                                                      \
            return;                                                                                                \
        F##Name = value;                                                                                           \
        ChangedWhileActive();                                                                                      \
    }
BANDS_SET(TColor, PrimaryColor)
BANDS_SET(TColor, SecondaryColor)
BANDS_SET(int, PrimaryLength)
BANDS_SET(int, SecondaryLength)

void TBands::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TBands *>(Source);
    if (s == nullptr)
        return;
    // Set first, so the setters below already follow the copied state. From an inactive source at
    // most one OnChange comes, for the switch itself; from an active one up to five, one for the
    // switch and one for each of the four differing values.
    SetActive(s->FActive);
    SetPrimaryColor(s->FPrimaryColor);
    SetSecondaryColor(s->FSecondaryColor);
    SetPrimaryLength(s->FPrimaryLength);
    SetSecondaryLength(s->FSecondaryLength);
    // Copied without a report, so a difference in this value alone raises no event.
    FPrint = s->FPrint;
}

void TFocusHelper::Assign(const TPersistent *Source)
{
    if (const auto *s = dynamic_cast<const TFocusHelper *>(Source))
        FEnabled = s->FEnabled;
}

// ======================= node look

void TCellNode::Repaint()
{
    // Works without an owner too; the new value is then only stored.
    if (FOwner)
        FOwner->Invalidate();
}

// Compares before storing, so setting an equal value does not cause a repaint of the grid.
#define NODE_SET(Type, Name)                                                                                       \
    void TCellNode::Set##Name(Type value)                                                                          \
    {                                                                                                              \
        if (F##Name == value)                                                                                      \
            return;                                                                                                \
        F##Name = value;                                                                                           \
        Repaint();                                                                                                 \
    }
NODE_SET(TNodeType, NodeType)
NODE_SET(bool, ShowTree)
NODE_SET(bool, ShowTreeFull)
NODE_SET(int, NodeIndent)
NODE_SET(TColor, TreeColor)

void TCellNode::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TCellNode *>(Source);
    if (s == nullptr)
        return;
    // Fields are written directly and Repaint is not called, so whoever assigns a node look and
    // wants it shown at once has to invalidate the grid.
    FColor = s->FColor;
    FNodeType = s->FNodeType;
    FNodeColor = s->FNodeColor;
    // The glyphs are objects held by each node look, so their contents are copied by their own
    // Assign.
    FExpandGlyph.Assign(s->FExpandGlyph);
    FExpandOne = s->FExpandOne;
    FContractGlyph.Assign(s->FContractGlyph);
    FShowTree = s->FShowTree;
    FShowTreeFull = s->FShowTreeFull;
    FNodeIndent = s->FNodeIndent;
    FTreeColor = s->FTreeColor;
}

// ======================= column sizes

void TColumnSize::SetStretch(bool value)
{
    // The value is stored before the call, so StretchColumn already finds the new setting. The
    // call follows for false as well as true, and for an unchanged value.
    FStretch = value;
    // A grid that has no parent yet is not stretched here; it only gets the value stored.
    if (FOwner && FOwner->Parent())
        FOwner->StretchColumn(FStretchColumn);
}

// Stretch and StretchColumn are copied as plain fields, so no column is resized by the copy; that
// takes a later SetStretch.
void TColumnSize::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TColumnSize *>(Source);
    if (s == nullptr)
        return;
    FSave = s->FSave;
    FKey = s->FKey;
    FSection = s->FSection;
    FStretch = s->FStretch;
    FStretchColumn = s->FStretchColumn;
    FSynchWithGrid = s->FSynchWithGrid;
    FSynchNormalCellsOnly = s->FSynchNormalCellsOnly;
    FLocation = s->FLocation;
    FRows = s->FRows;
}

// ======================= HTML export

THTMLSettings::THTMLSettings() : FColWidths(std::make_unique<TIntList>(0, 0)) {}

THTMLSettings::~THTMLSettings() = default;

// Nothing is reported; the copied values are simply there for the next reader of the settings.
void THTMLSettings::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const THTMLSettings *>(Source);
    if (s == nullptr)
        return;
    // ExportImages and the column widths stay this object's own.
    FAutoPreview = s->FAutoPreview;
    FConvertSpecialChars = s->FConvertSpecialChars;
    FNonBreakingText = s->FNonBreakingText;
    FSaveColor = s->FSaveColor;
    FSaveFonts = s->FSaveFonts;
    FFooterFile = s->FFooterFile;
    FHeaderFile = s->FHeaderFile;
    FBorderSize = s->FBorderSize;
    FCellSpacing = s->FCellSpacing;
    FCellPadding = s->FCellPadding;
    FTableStyle = s->FTableStyle;
    FPrefixTag = s->FPrefixTag;
    FSuffixTag = s->FSuffixTag;
    FSummary = s->FSummary;
    FWidth = s->FWidth;
    FXHTML = s->FXHTML;
}

// ======================= printing

void TPrintSettings::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TPrintSettings *>(Source);
    if (s == nullptr)
        return; // another class: nothing to copy
    // Every field is copied by name and without an event. A field added to the class needs its own
    // line here, or an assignment leaves the target's old value without any sign.
    FTime = s->FTime;
    FDate = s->FDate;
    FPageNr = s->FPageNr;
    FPageNumSep = s->FPageNumSep;
    FDateFormat = s->FDateFormat;
    FTitle = s->FTitle;
    // The four fonts are copied by content into the target's own font objects, so later changes to
    // the source's fonts are not meant to carry over.
    FFont.Assign(s->FFont);
    FHeaderFont.Assign(s->FHeaderFont);
    FFooterFont.Assign(s->FFooterFont);
    FFixedFont.Assign(s->FFixedFont);
    FBorders = s->FBorders;
    FBorderStyle = s->FBorderStyle;
    FTitleText = s->FTitleText;
    // The title lines are a list object held by value; its Assign takes a pointer, hence the
    // address of the source's list.
    FTitleLines.Assign(&s->FTitleLines);
    FCentered = s->FCentered;
    FRepeatFixedRows = s->FRepeatFixedRows;
    FRepeatFixedCols = s->FRepeatFixedCols;
    FFooterSize = s->FFooterSize;
    FHeaderSize = s->FHeaderSize;
    FLeftSize = s->FLeftSize;
    FRightSize = s->FRightSize;
    FColumnSpacing = s->FColumnSpacing;
    FRowSpacing = s->FRowSpacing;
    FTitleSpacing = s->FTitleSpacing;
    FOrientation = s->FOrientation;
    FPagePrefix = s->FPagePrefix;
    FPageSuffix = s->FPageSuffix;
    FFixedHeight = s->FFixedHeight;
    FFixedWidth = s->FFixedWidth;
    FUseFixedHeight = s->FUseFixedHeight;
    FUseFixedWidth = s->FUseFixedWidth;
    FFitToPage = s->FFitToPage;
    FNoAutoSize = s->FNoAutoSize;
    FPrintGraphics = s->FPrintGraphics;
    FJobName = s->FJobName;
    FNoAutoSizeRow = s->FNoAutoSizeRow;
    FPageNumberOffset = s->FPageNumberOffset;
    FMaxPagesOffset = s->FMaxPagesOffset;
    FUseDisplayFont = s->FUseDisplayFont;
    FUseDefaultOrientation = s->FUseDefaultOrientation;
    FBorderColor = s->FBorderColor;
}
