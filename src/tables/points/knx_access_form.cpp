/*
 * Runs the dialog for the table of KNX requests on top of TTable_Editor_Form. The overrides supply
 * the file, the fixed row count, fresh cells and the check, mostly by forwarding to knx_table.
 * After_Load brings the loaded priorities into their listed spelling, which the later check
 * depends on.
 */
#include "tables/points/knx_access_form.h"

#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "app/validators/decimal_text.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/core/column_grid.h"
#include "platform/ui/stdctrls.h"
#include "tables/points/knx_access_table.h"

TFormOnDemand<TFKNXAccess> FKNXAccess;

namespace {
// These are grid column numbers and have to match C_Priority and C_Position in
// knx_access_table.cpp; inserting a column before them shifts both.
constexpr int Priority_Col = 5;
constexpr int Knx_Position_Col = 14;
} // namespace

TFKNXAccess::TFKNXAccess(TComponent *owner)
    : TTable_Editor_Form(owner, QStringLiteral("FKNXAccess"), TVariant::Clip, knx_table::Shapes(), false)
{
    ACG_KNX_in_Write()->Columns()->Items(1)->SetAlignment(taCenter);
    // Enter keeps the grid's own meaning here.
    ACG_KNX_in_Write()->OnKeyPress = nullptr;
    OnCreate = [this](TObject *sender) { FormCreate(sender); };
}

TFKNXAccess::~TFKNXAccess()
{
    if (FKNXAccess == this)
        FKNXAccess = nullptr;
}

void TFKNXAccess::FormCreate(TObject *)
{
    L_SW_Code->SetCaption(SW_Code);
    SetClientHeight(337);
    SetClientWidth(1250);
    Set_Lang();
}

void TFKNXAccess::Set_Lang()
{
    SetCaption(Lang_Text(942));
    L_SW_Desc->SetCaption(Lang_Text(943));
    Btn_OK->SetCaption(Lang_Text(944));
    Btn_Cancel->SetCaption(Lang_Text(945));
    Btn_DelRow->SetCaption(Lang_Text(946));
    Btn_InsRow->SetCaption(Lang_Text(947));
    Btn_CopyRow->SetCaption(QStringLiteral("Copy Row"));
    Btn_PasteRow->SetCaption(QStringLiteral("Paste Row"));
    Set_Headers(0);
}

void TFKNXAccess::Grid_ClickCell(int table, int ARow, int ACol)
{
    // Row 0 is the header, so a click there selects nothing.
    if (ACol == 0 && ARow >= 1)
        Grid(table)->SelectRows(ARow, 1);
}

QString TFKNXAccess::File_Path() const
{
    return KNX_SetAccess_File;
}

QString TFKNXAccess::Root_Name() const
{
    return knx_table::Root_Name();
}

QString TFKNXAccess::Version_Comment() const
{
    return knx_table::Version_Comment(Converter_Type);
}

int TFKNXAccess::Data_Rows() const
{
    return knx_table::Table_Rows;
}

void TFKNXAccess::Prepare_Show()
{
    Set_Items(0, Knx_Position_Col, Number_Items(knx_table::Array_Bytes));
}

// Rewrites the priority of each used row to one of the listed spellings, since knx_table::Check
// compares it exactly: "urgent" becomes "Urgent".
void TFKNXAccess::After_Load()
{
    TLoomColumnGrid *grid = ACG_KNX_in_Write();
    for (int r = 1; r < grid->RowCount(); ++r) {
        // A row with neither source address nor priority counts as unused and stays blank. One
        // with a source but no priority goes on and gets "Normal".
        if (grid->AllCells(2, r).isEmpty() && grid->AllCells(Priority_Col, r).isEmpty())
            continue;
        grid->SetAllCells(Priority_Col, r, knx_table::Shown_Priority(grid->AllCells(Priority_Col, r)));
    }
}

QString TFKNXAccess::Fresh_Cell(int, int col) const
{
    return col == 1 ? QStringLiteral("Y") : QString();
}

TRefusal TFKNXAccess::Check_Tables(const std::vector<TTable_Rows> &tables) const
{
    // The decimal separator is fetched for each check and passed in, so knx_table::Check does not
    // depend on the setting itself.
    return tables.empty() ? std::nullopt : knx_table::Check(tables[0], Get_Decimal_Separator());
}
