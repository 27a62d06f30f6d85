/*
 * Sets up the two-grid SNMP trap editor on top of TTable_Editor_Form, which runs the show, load,
 * check and save sequence and calls back into the overrides here. Grid 0 is the read list and grid
 * 1 the write list, and the same index picks the hint list. Showing the form refills the Position
 * lists, clears and loads the grids, then renumbers column 0 from the Enable cells. The row rules
 * live in snmp_trap_table; this code only hands the rows over.
 */
#include "tables/points/snmp_trap_form.h"

#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/core/column_grid.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/stdctrls.h"
#include "tables/points/snmp_trap_table.h"

TFormOnDemand<TFSNMP_Trap_Access> FSNMP_Trap_Access;

namespace {
// Hint texts of the data columns, column 1 first.
const std::vector<int> Read_Hints = {2039, 2040, 2041, 2042, 2043, 2044, 2045, 2046, 2047, 2048, 2049, 2050, 2083, 2051};
const std::vector<int> Write_Hints = {2052, 2053, 2054, 2055, 2056, 2057, 2058, 2084, 2059};
// These equal R_Position and W_Position in snmp_trap_table.cpp and must move with them, or
// Prepare_Show fills another column's pick list with byte numbers.
constexpr int Read_Position_Col = 8;
constexpr int Write_Position_Col = 4;
} // namespace

TFSNMP_Trap_Access::TFSNMP_Trap_Access(TComponent *owner)
    : TTable_Editor_Form(owner, QStringLiteral("FSNMP_Trap_Access"), TVariant::Clip, snmp_trap_table::Shapes(), true),
      FHints{std::make_unique<TStringList>(), std::make_unique<TStringList>()}
{
    // Community names and object names have at most 15 characters.
    const int limited[2][2] = {{2, 11}, {2, 7}};
    for (int t = 0; t < 2; ++t) {
        Grid(t)->Columns()->Items(1)->SetAlignment(taCenter);
        for (int col : limited[t])
            Grid(t)->Columns()->Items(col)->SetEditLength(15);
    }
    OnCreate = [this](TObject *sender) { FormCreate(sender); };
}

TFSNMP_Trap_Access::~TFSNMP_Trap_Access()
{
    if (FSNMP_Trap_Access == this)
        FSNMP_Trap_Access = nullptr;
}

void TFSNMP_Trap_Access::FormCreate(TObject *)
{
    L_SW_Code->SetCaption(SW_Code);
    SetClientHeight(337);
    SetClientWidth(1256);
    PageControl1->SetActivePageIndex(0);
    Set_Lang();
}

void TFSNMP_Trap_Access::Set_Lang()
{
    SetCaption(Lang_Text(2000));
    L_SW_Desc->SetCaption(Lang_Text(2001));
    TPbButton *buttons[] = {Btn_OK, Btn_Cancel, Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow};
    // Captions and hints follow the button order: i = 2, Btn_DelRow, takes texts 2004 and 2012, so
    // reordering the array swaps labels.
    for (int i = 0; i < 6; ++i) {
        buttons[i]->SetCaption(Lang_Text(2002 + i));
        buttons[i]->SetHint(Lang_Text(2010 + i));
        buttons[i]->SetShowHint(true);
    }
    Set_Headers(0);
    Set_Headers(1);
    const std::vector<int> *hints[2] = {&Read_Hints, &Write_Hints};
    for (int t = 0; t < 2; ++t) {
        // Column_Hint finds a text by its position, so a language change must refill the list from
        // empty instead of appending.
        FHints[t]->Clear();
        for (int index : *hints[t])
            FHints[t]->Add(Lang_Text(index));
    }
}

void TFSNMP_Trap_Access::Index_Row_Build(TLoomColumnGrid *grid)
{
    int counter = 1;
    for (int r = 1; r < grid->RowCount(); ++r) {
        // Enable cells Y, N, Y give 1, empty, 2; a lower-case y counts as enabled too.
        if (grid->AllCells(1, r).toUpper() == QLatin1String("Y"))
            grid->SetAllCells(0, r, QString::number(counter++));
        else
            grid->SetAllCells(0, r, QString());
    }
}

void TFSNMP_Trap_Access::Grid_CheckBoxClick(int table, int ACol, int)
{
    if (ACol == 1)
        Index_Row_Build(Grid(table));
}

QString TFSNMP_Trap_Access::File_Path() const
{
    return SNMP_Trap_File;
}

QString TFSNMP_Trap_Access::Root_Name() const
{
    return snmp_trap_table::Root_Name();
}

QString TFSNMP_Trap_Access::Version_Comment() const
{
    return snmp_trap_table::Version_Comment(Converter_Type);
}

int TFSNMP_Trap_Access::Data_Rows() const
{
    return snmp_trap_table::Table_Rows;
}

void TFSNMP_Trap_Access::Prepare_Show()
{
    NByte_IN = snmp_trap_table::Array_Bytes;
    NByte_OUT = snmp_trap_table::Array_Bytes;
    Set_Items(0, Read_Position_Col, Number_Items(NByte_IN));
    Set_Items(1, Write_Position_Col, Number_Items(NByte_OUT));
}

void TFSNMP_Trap_Access::After_Load()
{
    // Clear_Tables has put plain row numbers in column 0; the trap index can replace them only now
    // that the Enable cells are loaded.
    Index_Row_Build(ACG_SNMP_Read());
    Index_Row_Build(ACG_SNMP_Write());
}

QString TFSNMP_Trap_Access::Fresh_Cell(int, int col) const
{
    // A fresh row is enabled but has no Community Name, and that empty key still ends the table
    // there.
    return col == 1 ? QStringLiteral("Y") : QString();
}

TRefusal TFSNMP_Trap_Access::Check_Tables(const std::vector<TTable_Rows> &tables) const
{
    return tables.size() < 2 ? std::nullopt : snmp_trap_table::Check(tables[0], tables[1]);
}

QString TFSNMP_Trap_Access::Column_Hint(int table, int col) const
{
    // Column 13 of the read table takes Strings(12), text 2083; column 0 and columns past the list
    // get no hint.
    const TStringList *hints = FHints[table == 0 ? 0 : 1].get();
    return col >= 1 && col <= hints->Count() ? hints->Strings(col - 1) : QString();
}
