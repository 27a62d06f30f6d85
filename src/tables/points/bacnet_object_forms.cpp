/*
 * Drives the BACnet object dialogs, a master one and one for the other editions, through a shared
 * form. The edition is settled at construction and decides shapes, captions, file and visible
 * columns. Prepare_Show then loads the sizes, from which come the position lists, the visible
 * pages and the later row check. Two cell helpers support editing: a unit picker for both tables
 * and a length preset for the write table.
 */
#include "tables/points/bacnet_object_forms.h"

#include "app/converter_types.h"
#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/core/column_grid.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/stdctrls.h"
#include "tables/points/eng_unit_form.h"

TFormOnDemand<TFBACnetSetAccess> FBACnetSetAccess;
TFormOnDemand<TFBACnetSetAccess_ModSlave> FBACnetSetAccess_ModSlave;

using namespace bacnet_tables;

namespace {

// The master dialog serves the RTU edition unless this is the TCP one; the
// other dialog takes the other editions' tables whatever the type.
TObject_Edition Edition_For(int converterType, bool master)
{
    // For the master dialog, a type other than TCP master is mapped to the RTU master, so it gets
    // a master edition even if the converter is something else.
    if (!master)
        return Other_Edition_Of(converterType);
    return Edition_Of(converterType == converter::Modbus_TCP_Master ? converter::Modbus_TCP_Master
                                                                    : converter::Modbus_RTU_Master);
}

// Column numbers as stored in the grid, not as displayed.
constexpr int Col_Type = 1, Col_Unit = 2, Col_Position = 3, Col_Length = 5, Col_Swap = 6;

} // namespace

// The base class is built before FEdition, so the edition has to be worked out separately for the
// shapes. The position lists are filled later, in Prepare_Show.
TBACnet_Object_Form::TBACnet_Object_Form(TComponent *owner, const QString &name, int converterType, bool master)
    : TTable_Editor_Form(owner, name, TVariant::Plain,
                         Shapes(Edition_For(converterType, master), 0, 0), true),
      FEdition(Edition_For(converterType, master))
{
    OnCreate = [this](TObject *sender) { FormCreate(sender); };
}

void TBACnet_Object_Form::FormCreate(TObject *)
{
    L_SW_Code->SetCaption(SW_Code);
    SetClientHeight(337);
    if (FEdition.Master) {
        SetClientWidth(784);
    } else {
        SetClientWidth(FEdition.Swap_Shown ? 804 : 764);
        // A hidden Swap column keeps its cells: they move with their row and are saved.
        if (!FEdition.Swap_Shown) {
            ACG_BACnet_in_Read()->HideColumn(Col_Swap);
            ACG_BACnet_in_Write()->HideColumn(Col_Swap);
        }
    }
    PageControl1->SetActivePage(TS_BACnet_in_Write());
    PageControl1->SetActivePage(TS_BACnet_in_Read());
    Set_Lang();
}

void TBACnet_Object_Form::Set_Lang()
{
    const int base = FEdition.Master ? 351 : 442;
    SetCaption(Lang_Text(base));
    L_SW_Desc->SetCaption(Lang_Text(base + 1));
    Btn_OK->SetCaption(Lang_Text(base + 2));
    Btn_Cancel->SetCaption(Lang_Text(base + 3));
    Btn_DelRow->SetCaption(Lang_Text(base + 4));
    Btn_InsRow->SetCaption(Lang_Text(base + 5));
    Set_Headers(0);
    Set_Headers(1);
}

QString TBACnet_Object_Form::File_Path() const
{
    return FEdition.Master ? BACnet_SetAccess_File : BACnet_SetAccess_File_2;
}

void TBACnet_Object_Form::Prepare_Show()
{
    // Fetched again for each showing; the lists and the check below depend on it.
    FSizes = Read_Sizes(FEdition, ParGen_File);
    if (FEdition.Master) {
        // Replaces both sizes before the lists are built from them, while Desc_Lenght keeps the
        // value from Read_Sizes.
        FSizes.NByte_IN = FSizes.NByte_OUT = 1439;
        PageControl1->SetActivePage(TS_BACnet_in_Read());
    } else {
        // An earlier showing may have hidden a page. Without this reset, a change of the DMX
        // direction from 0 to 1 would leave both pages hidden.
        TS_BACnet_in_Read()->SetTabVisible(true);
        TS_BACnet_in_Write()->SetTabVisible(true);
        if (FEdition.Type == converter::DMX) {
            // One direction only: the table of the other stays loaded and checked.
            const bool out = FSizes.DMX_Direction != 0;
            (out ? TS_BACnet_in_Read() : TS_BACnet_in_Write())->SetTabVisible(false);
            // The page just hidden must not remain the active one.
            PageControl1->SetActivePage(out ? TS_BACnet_in_Write() : TS_BACnet_in_Read());
        }
    }
    // These public members are copies: Check_Tables works from FSizes, so changing them alone does
    // not move the limits of the check.
    NByte_IN = FSizes.NByte_IN;
    NByte_OUT = FSizes.NByte_OUT;
    Desc_Lenght = FSizes.Desc_Lenght;
    Set_Items(0, Col_Position, Number_Items(NByte_IN));
    Set_Items(1, Col_Position, Number_Items(NByte_OUT));
    ACG_BACnet_in_Write()->Columns()->Items(Col_Length)->SetReadOnly(!FEdition.Write_Length_Editable);
}

TRefusal TBACnet_Object_Form::Check_Tables(const std::vector<TTable_Rows> &tables) const
{
    return Check(FEdition, FSizes, tables);
}

void TBACnet_Object_Form::Unit_Picker(int table, int ARow, int ACol)
{
    TLoomColumnGrid *grid = Grid(table);
    // Ignores the header row, other columns and a missing picker form. The clicked column is
    // translated first, because hidden columns make displayed and stored numbers differ.
    if (ARow < 1 || grid->RealColIndex(ACol) != Col_Unit || !FBACnet_Eng_Unit)
        return;
    // An editor open on the cell would store its text over the pick.
    if (grid->EditorMode())
        grid->HideInplaceEdit();
    // The picker opens on the unit already in the cell, and leaving it without OK keeps that unit.
    FBACnet_Eng_Unit->Set_Selected(grid->AllCells(Col_Unit, ARow));
    if (FBACnet_Eng_Unit->ShowModal() == mrOk)
        grid->SetAllCells(Col_Unit, ARow, FBACnet_Eng_Unit->E_Selected_EU->Text());
}

void TBACnet_Object_Form::ACG_BACnet_in_WriteComboChange(int ACol, int ARow, int, const QString &text)
{
    if (ACol != Col_Type || ARow < 1)
        return;
    // A type without a preset leaves the length as it was.
    if (const std::optional<QString> length = Length_Preset(FEdition, text))
        ACG_BACnet_in_Write()->SetAllCells(Col_Length, ARow, *length);
}

void TBACnet_Object_Form::Grid_ComboChange(int table, int ACol, int ARow, const QString &text)
{
    // Choices in the read table set no length.
    if (table == 1)
        ACG_BACnet_in_WriteComboChange(ACol, ARow, -1, text);
}

// Converter_Type is read once, here, so a form built before the type changes keeps its old
// edition.
TFBACnetSetAccess::TFBACnetSetAccess(TComponent *owner)
    : TBACnet_Object_Form(owner, QStringLiteral("FBACnetSetAccess"), Converter_Type, true)
{
}

TFBACnetSetAccess::~TFBACnetSetAccess()
{
    if (FBACnetSetAccess == this)
        FBACnetSetAccess = nullptr;
}

TFBACnetSetAccess_ModSlave::TFBACnetSetAccess_ModSlave(TComponent *owner)
    : TBACnet_Object_Form(owner, QStringLiteral("FBACnetSetAccess_ModSlave"), Converter_Type, false)
{
}

TFBACnetSetAccess_ModSlave::~TFBACnetSetAccess_ModSlave()
{
    // The holder is reset for its own instance alone, so it does not keep pointing at a destroyed
    // form.
    if (FBACnetSetAccess_ModSlave == this)
        FBACnetSetAccess_ModSlave = nullptr;
}
