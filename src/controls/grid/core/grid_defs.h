#pragma once

// Types shared by the table control's classes: the enumerations whose order
// matters (they are stored by ordinal), the grid's exception class and the
// event types of the cell store.

#include "platform/gfx/graphics.h"
#include "platform/grid/grid_types.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/control.h"

#include <QString>
#include <functional>

class TObject;
class TBaseGrid;

// The table control's own error: bad rows and columns, texts that are no number.
class ELoomGridError : public Exception
{
public:
    using Exception::Exception;
};

// The editor kind of a cell, in stored order.
enum class TEditorType {
    edNormal, edSpinEdit, edComboEdit, edComboList, edEditBtn, edCheckBox, edDateEdit, edDateEditUpDown,
    edTimeEdit, edButton, edDataCheckBox, edNumeric, edPositiveNumeric, edFloat, edCapital, edMixedCase,
    edPassword, edUnitEditBtn, edLowerCase, edUpperCase, edFloatSpinEdit, edTimeSpinEdit, edDateSpinEdit,
    edNumericEditBtn, edFloatEditBtn, edCustom, edRichEdit, edNone, edDateTimeEdit, edValidChars,
    edTrackbarDropDown, edMemoDropDown, edCalculatorDropDown, edTimePickerDropDown, edDetailDropDown,
    edGridDropDown, edColorPickerDropDown, edImagePickerDropDown, edLoomGridDropDown, edPositiveFloat,
    edNumericUnitEditBtn, edFloatUnitEditBtn, edMaskEditBtn
};
using enum TEditorType;

// What a cell shows besides its text (the kind of its cell graphic), in stored order.
enum class TCellType {
    ctBitmap, ctIcon, ctNone, ctImageList, ctCheckBox, ctDataCheckBox, ctRotated, ctDataImage, ctNode,
    ctRadio, ctEmpty, ctImages, ctPicture, ctFilePicture, ctValue, ctProgress, ctComment, ctButton,
    ctBitButton, ctVirtCheckBox, ctRowCheckBox, ctProgressPie, ctRangeIndicator, ctXPProgress,
    ctInterface, ctShape, ctBalloon, ctRating, ctRadioButton, ctTriStateCheckBox, ctExpand, ctScrollBar,
    ctMarker, ctSummary
};
using enum TCellType;

enum class TGridSelectionStyle { ssDefault, ssVista, ssWin7, ssOffice2007 };
using enum TGridSelectionStyle;

enum class THoverRowCell { hcNormal, hcFixed, hcSelected };
using enum THoverRowCell;
using THoverRowCells = TGridSet<THoverRowCell>;

enum class TColumnCalcType { acNONE, acSUM, acAVG, acCOUNT, acMIN, acMAX, acSPREAD, acCUSTOM, acDISTINCT, acSTDDEV };
using enum TColumnCalcType;

enum class TCellGradientDirection { GradientVertical, GradientHorizontal };
using enum TCellGradientDirection;

enum class TVAlignment { vtaTop, vtaCenter, vtaBottom };
using enum TVAlignment;

// Where a cell graphic sits relative to the text.
enum class TCellHAlign { haLeft, haRight, haCenter, haBeforeText, haAfterText, haFull };
using enum TCellHAlign;
enum class TCellVAlign { vaTop, vaBottom, vaCenter, vaUnderText, vaAboveText, vaFull };
using enum TCellVAlign;

// How a picture cell fits its picture (kept in the graphic's angle field).
enum class TStretchMode { noStretch, Stretch, StretchWithAspectRatio, Shrink, ShrinkWithAspectRatio };
using enum TStretchMode;
// The icon a cell's balloon hint shows beside its title.
enum class TBalloonIcon { biNone, biInfo, biWarning, biError };
using enum TBalloonIcon;

// Comparison style of a column when rows are sorted, in stored order.
enum class TSortStyle {
    ssAutomatic, ssAlphabetic, ssNumeric, ssDate, ssAlphaNoCase, ssAlphaCase, ssShortDateEU, ssShortDateUS,
    ssCustom, ssFinancial, ssAnsiAlphaCase, ssAnsiAlphaNoCase, ssRaw, ssHTML, ssImages, ssCheckBox,
    ssDateTime, ssTime, ssAlphaNumeric, ssAlphaNumericNoCase
};
using enum TSortStyle;

enum class TCellBorder { cbTop, cbLeft, cbRight, cbBottom };
using enum TCellBorder;
using TCellBorders = TGridSet<TCellBorder>;

enum class TSearchAction { saFindFirst, saFindPrevious, saFindNext };
using enum TSearchAction;

// The looks of the whole table (colour sets), in stored order.
enum class TGridLook {
    glStandard, glSoft, glClassic, glLoom, glXP, glListView, glVista, glWin7, glOffice2007, glCustom
};
using enum TGridLook;

enum class TScrollType { ssNormal, ssFlat, ssEncarta, ssMetro };
using enum TScrollType;

// The older colour schemes of the fixed cells.
enum class TXPColorScheme { xpNone, xpBlue, xpGreen, xpGray, vistaAero };
using enum TXPColorScheme;

enum class TScrollBarAlways { saNone, saVert, saHorz, saBoth };
using enum TScrollBarAlways;

enum class TInvalidEntryIcon { ieNone, ieInfo, ieWarning, ieError };
using enum TInvalidEntryIcon;

enum class THoverFixedCells { hfNone, hfFixedRows, hfFixedColumns, hfAll };
using enum THoverFixedCells;

enum class THintShowLargeTextPos { hpMouse, hpCell };
using enum THintShowLargeTextPos;

enum class TFilterDropDownColumns { fdNormal, fdAll };
using enum TFilterDropDownColumns;

enum class TMouseSelectMode { msNormal, msColumn, msRow, msAll, msURL, msResize };
using enum TMouseSelectMode;

// Which click shows a column's pop-up menu.
enum class TColumnPopupType {
    cpFixedCellsRClick, cpFixedCellsLClick, cpNormalCellsRClick, cpNormalCellsLClick, cpAllCellsRClick,
    cpAllCellsLClick
};
using enum TColumnPopupType;

// Event types of the cell store.
using TGetDisplTextEvent = std::function<void(TObject *Sender, int ACol, int ARow, QString &Value)>;
using TGetDisplWideTextEvent = std::function<void(TObject *Sender, int ACol, int ARow, QString &Value)>;
using TGridNotifyEvent = std::function<void(TObject *Sender)>;
using TCellEvent = std::function<void(TObject *Sender, int ACol, int ARow)>;
using TRowColBoolEvent = std::function<void(TObject *Sender, int ARow, int ACol, bool &Value)>;
using TColRowBoolEvent = std::function<void(TObject *Sender, int ACol, int ARow, bool &Value)>;
using TColRowTextEvent = std::function<void(TObject *Sender, int ACol, int ARow, QString &Value)>;
