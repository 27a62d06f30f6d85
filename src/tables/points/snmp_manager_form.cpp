/*
 * Runs the single-grid editor for SNMP requests on top of the common table editor form. The
 * constructor hands the table shape to the base and hooks up FormCreate, which sets the size and
 * the texts. Column hints live in a text list that Set_Lang rebuilds together with the captions,
 * so both follow the language. The row check and the file details are passed on from
 * snmp_manager_table.
 */
#include "tables/points/snmp_manager_form.h"

#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/core/column_grid.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/stdctrls.h"
#include "tables/points/snmp_manager_table.h"

TFormOnDemand<TFSNMPManagerAccess> FSNMPManagerAccess;

namespace {
// Must stay equal to the place of the Position column in the shape, counted from 1.
constexpr int Position_Col = 12;
// Hint texts of columns 1 to 22.
constexpr int Column_Hints[] = {1118, 1119, 1120, 1121, 1122, 1123, 1124, 1125, 1126, 1127, 1128,
                                1129, 1130, 1150, 2343, 1950, 1951, 1952, 1953, 1954, 1955, 1131};
} // namespace

TFSNMPManagerAccess::TFSNMPManagerAccess(TComponent *owner)
    : TTable_Editor_Form(owner, QStringLiteral("FSNMPManagerAccess"), TVariant::Clip, snmp_manager_table::Shapes(),
                         false),
      FHint_SNMP(std::make_unique<TStringList>())
{
    Place_Buttons(18);
    ACG_SNMP()->Columns()->Items(1)->SetAlignment(taCenter);
    OnCreate = [this](TObject *sender) { FormCreate(sender); };
}

TFSNMPManagerAccess::~TFSNMPManagerAccess()
{
    if (FSNMPManagerAccess == this)
        FSNMPManagerAccess = nullptr;
}

void TFSNMPManagerAccess::FormCreate(TObject *)
{
    L_SW_Code->SetCaption(SW_Code);
    SetClientHeight(337);
    SetClientWidth(1230);
    Set_Lang();
}

void TFSNMPManagerAccess::Set_Lang()
{
    SetCaption(Lang_Text(1095));
    L_SW_Desc->SetCaption(Lang_Text(1096));
    TPbButton *buttons[] = {Btn_OK, Btn_Cancel, Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow};
    // Captions 1097 to 1102 and hints 1143 to 1148 follow the order of the array, so reordering
    // the buttons would mix up their texts.
    for (int i = 0; i < 6; ++i) {
        buttons[i]->SetCaption(Lang_Text(1097 + i));
        buttons[i]->SetHint(Lang_Text(1143 + i));
        buttons[i]->SetShowHint(true);
    }
    Set_Headers(0);
    // Without this, a second call would append the new hints behind the old ones, and Column_Hint
    // would go on returning the old language.
    FHint_SNMP->Clear();
    for (int index : Column_Hints)
        FHint_SNMP->Add(Lang_Text(index));
}

QString TFSNMPManagerAccess::File_Path() const
{
    return SNMP_Manager_File;
}

QString TFSNMPManagerAccess::Root_Name() const
{
    return snmp_manager_table::Root_Name();
}

QString TFSNMPManagerAccess::Version_Comment() const
{
    return snmp_manager_table::Version_Comment(Converter_Type);
}

int TFSNMPManagerAccess::Data_Rows() const
{
    return snmp_manager_table::Table_Rows;
}

void TFSNMPManagerAccess::Prepare_Show()
{
    Set_Items(0, Position_Col, Number_Items(snmp_manager_table::Array_Bytes));
}

void TFSNMPManagerAccess::After_Load()
{
    if (ACG_SNMP()->CanFocus())
        ACG_SNMP()->SetFocus();
}

QString TFSNMPManagerAccess::Fresh_Cell(int, int col) const
{
    // Only Enable gets a value here; the other columns give an empty text, even those with a
    // default in the shape.
    return col == 1 ? QStringLiteral("Y") : QString();
}

TRefusal TFSNMPManagerAccess::Check_Tables(const std::vector<TTable_Rows> &tables) const
{
    // No table at all passes, which also keeps the index in bounds.
    return tables.empty() ? std::nullopt : snmp_manager_table::Check(tables[0]);
}

QString TFSNMPManagerAccess::Column_Hint(int, int col) const
{
    // The list starts at 0 and columns at 1, so column 12 reads entry 11; a column outside the
    // list has an empty hint.
    return col >= 1 && col <= FHint_SNMP->Count() ? FHint_SNMP->Strings(col - 1) : QString();
}
