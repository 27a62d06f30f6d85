/*
 * Builds two modal dialogs that collect Modbus start registers: one for a single number, one for a
 * grid with a number per row. Each constructor lays out the controls and hooks the handlers, and
 * the create event then fixes the client size and fills in the texts through Set_Lang. OK goes
 * through a range check and ends the dialog with mrOk only when the input passes, while Cancel
 * carries its modal result itself and skips the check. The single number is handed over in
 * StartModAdd; the grid's numbers stay in its cells.
 */
#include "mbus/scan/scan_modbus_start_form.h"

#include "app/shared_state.h"
#include "app/shell_look.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/core/column_grid.h"
#include "platform/rtl/strtoint.h"
#include "platform/services/message_box_service.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/make_control.h"
#include "platform/ui/stdctrls.h"

TFormOnDemand<TFScanModbusStart> FScanModbusStart;
TFormOnDemand<TFModbusStartAdd_SD> FModbusStartAdd_SD;

namespace {

// Shared by both constructors, so a change to the title font or positions here alters both dialogs
// alike.
void Style_Title(TTitleBand &band)
{
    band.L_SW_Code->Font()->SetSize(24);
    band.L_SW_Code->SetTop(6);
    band.L_SW_Desc->Font()->SetColor(clGray);
    band.L_SW_Desc->SetTop(48);
}

} // namespace

// ---- start register ------------------------------------------------------------------

TFScanModbusStart::TFScanModbusStart(TComponent *owner) : TForm(owner)
{
    SetName(QStringLiteral("FScanModbusStart"));
    Style_Dialog(this, 331, 162);
    TTitleBand band = Make_Title_Band(this, 331);
    Style_Title(band);
    P_Title = band.Panel;
    L_SW_Code = band.L_SW_Code;
    L_SW_Desc = band.L_SW_Desc;
    L_StartModAdd = Make_Label(this, this, QStringLiteral("L_StartModAdd"), 16, 80);
    E_StartModAdd = Make_Control<TEdit>(this, this, QStringLiteral("E_StartModAdd"), 16, 98, 121, 21);
    Btn_OK = Make_Control<TPbButton>(this, this, QStringLiteral("Btn_OK"), 16, 128, 145, 28);
    Btn_OK->SetDefault(true);
    // OK is given no modal result here, unlike Cancel below: the click handler must be able to
    // keep the dialog open when the number is refused.
    Btn_OK->OnClick = [this](TObject *s) { Btn_OKClick(s); };
    Btn_Cancel = Make_Control<TPbButton>(this, this, QStringLiteral("Btn_Cancel"), 170, 128, 145, 28);
    Btn_Cancel->SetCancel(true);
    Btn_Cancel->SetModalResult(mrCancel);
    OnCreate = [this](TObject *s) { FormCreate(s); };
}

TFScanModbusStart::~TFScanModbusStart()
{
    // The global is cleared only if it refers to this very form, so destroying another instance
    // leaves it alone.
    if (FScanModbusStart == this)
        FScanModbusStart = nullptr;
}

void TFScanModbusStart::FormCreate(TObject *)
{
    SetClientWidth(331);
    SetClientHeight(162);
    Set_Lang();
}

void TFScanModbusStart::Set_Lang()
{
    SetCaption(Lang_Text(1800));
    L_SW_Code->SetCaption(Lang_Text(1801));
    L_SW_Desc->SetCaption(Lang_Text(1802));
    L_StartModAdd->SetCaption(Lang_Text(1803));
    Btn_OK->SetCaption(Lang_Text(1804));
    Btn_Cancel->SetCaption(Lang_Text(1805));
}

void TFScanModbusStart::Btn_OKClick(TObject *)
{
    // Text that is not a number becomes -1 and so fails the same range test as a number that is
    // too small: "abc" gives -1 and is refused, 70000 is refused as above 65535, 40001 is
    // accepted.
    const int value = StrToIntDef(E_StartModAdd->Text(), -1);
    if (value < 1 || value > 65535) {
        Show_Error(Lang_Text(1806));
        return;
    }
    // Written only after the check, so a refused or cancelled entry leaves the earlier value;
    // callers need the modal result to tell the cases apart.
    StartModAdd = value;
    SetModalResult(mrOk);
}

// ---- start address per meter ---------------------------------------------------------

TFModbusStartAdd_SD::TFModbusStartAdd_SD(TComponent *owner) : TForm(owner)
{
    SetName(QStringLiteral("FModbusStartAdd_SD"));
    Style_Dialog(this, 511, 336);
    TTitleBand band = Make_Title_Band(this, 511);
    Style_Title(band);
    P_Title = band.Panel;
    L_SW_Code = band.L_SW_Code;
    L_SW_Desc = band.L_SW_Desc;

    CB_En_NodeState = Make_Control<TCheckBox>(this, this, QStringLiteral("CB_En_NodeState"), 16, 76, 230, 17);
    CB_En_IndNum = Make_Control<TCheckBox>(this, this, QStringLiteral("CB_En_IndNum"), 256, 76, 240, 17);

    sga = Make_Control<TLoomColumnGrid>(this, this, QStringLiteral("sga"), 16, 100, 479, 190);
    sga->SetColCount(2);
    // One header row plus 30 data rows to begin with. Check_Data goes by RowCount, so the count
    // has to match the rows really filled: a spare blank row would block OK.
    sga->SetRowCount(31);
    sga->SetFixedCols(1);
    sga->SetFixedRows(1);
    sga->SetDefaultRowHeight(22);
    sga->SetScrollBars(ssVertical);
    sga->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing});
    sga->FixedFont()->SetStyle({fsBold});
    for (int c = 0; c <= 1; ++c) {
        sga->Columns()->Items(c)->SetEditor(edNormal);
        sga->SetColWidths(c, 200);
    }
    // Column 0 only labels the row; goEditing applies to the whole grid, so this leaves column 1
    // as the one to type in.
    sga->Columns()->Items(0)->SetReadOnly(true);

    Btn_OK = Make_Control<TPbButton>(this, this, QStringLiteral("Btn_OK"), 16, 300, 145, 28);
    Btn_OK->SetDefault(true);
    Btn_OK->OnClick = [this](TObject *s) { Btn_OKClick(s); };
    Btn_Cancel = Make_Control<TPbButton>(this, this, QStringLiteral("Btn_Cancel"), 170, 300, 145, 28);
    Btn_Cancel->SetCancel(true);
    Btn_Cancel->SetModalResult(mrCancel);
    OnCreate = [this](TObject *s) { FormCreate(s); };
}

TFModbusStartAdd_SD::~TFModbusStartAdd_SD()
{
    if (FModbusStartAdd_SD == this)
        FModbusStartAdd_SD = nullptr;
}

void TFModbusStartAdd_SD::FormCreate(TObject *)
{
    SetClientWidth(511);
    SetClientHeight(336);
    // The title shows SW_Code rather than a language text, which is why it is set here and not in
    // Set_Lang.
    L_SW_Code->SetCaption(SW_Code);
    Set_Lang();
}

void TFModbusStartAdd_SD::Set_Lang()
{
    SetCaption(Lang_Text(2200));
    L_SW_Desc->SetCaption(Lang_Text(2201));
    CB_En_NodeState->SetCaption(Lang_Text(2202));
    CB_En_IndNum->SetCaption(Lang_Text(2203));
    // Cells are addressed column first, then row: these two are the headings in row 0, which
    // Check_Data skips.
    sga->SetCells(0, 0, Lang_Text(2204));
    sga->SetCells(1, 0, Lang_Text(2205));
    Btn_OK->SetCaption(Lang_Text(2206));
    Btn_Cancel->SetCaption(Lang_Text(2207));
}

bool TFModbusStartAdd_SD::Check_Data()
{
    for (int r = 1; r < sga->RowCount(); ++r) {
        const QString cell = sga->Cells(1, r);
        // Tested apart from the range so that a blank cell gets its own message; StrToIntDef would
        // turn it into -1 and report it as out of range.
        if (cell.isEmpty()) {
            Show_Error(Lang_Text(2208) + QString::number(r) + Lang_Text(2209));
            return false;
        }
        const int value = StrToIntDef(cell, -1);
        if (value < 1 || value > 59999) {
            // Since row 0 is the header, r is also the data row's number counted from 1: a bad
            // value in the third data row is reported as 3.
            Show_Error(Lang_Text(2208) + QString::number(r) + Lang_Text(2210));
            return false;
        }
    }
    return true;
}

void TFModbusStartAdd_SD::Btn_OKClick(TObject *)
{
    if (Check_Data())
        SetModalResult(mrOk);
}
