/*
 * Implements the server and the client SDO dialog as one form whose role, fixed at construction,
 * selects shapes, captions, width, file and rules. Page 0 holds the read table and page 1 the
 * write table, and the row rules are left to sdo_tables. The two concrete classes add a name, a
 * role and the upkeep of their global holder.
 */
#include "tables/frames/sdo_forms.h"

#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/stdctrls.h"

TFormOnDemand<TFSet_SDO_Server_Access> FSet_SDO_Server_Access;
TFormOnDemand<TFSet_SDO_Client_Access> FSet_SDO_Client_Access;

using sdo_tables::TRole;

TSDO_Access_Form::TSDO_Access_Form(TComponent *owner, const QString &name, TRole role)
    : TTable_Editor_Form(owner, name, TVariant::Plain, sdo_tables::Shapes(role), true), FRole(role)
{
    OnCreate = [this](TObject *sender) { FormCreate(sender); };
}

void TSDO_Access_Form::FormCreate(TObject *)
{
    L_SW_Code->SetCaption(SW_Code);
    SetClientWidth(FRole == TRole::Server ? 749 : 798);
    SetClientHeight(337);
    PageControl1->SetActivePage(TS_SDO_Read());
    Set_Lang();
}

void TSDO_Access_Form::Set_Lang()
{
    // The captions follow the base in equal order for both roles: OK is 742 for the server and 691
    // for the client.
    const int base = FRole == TRole::Server ? 740 : 689;
    SetCaption(Lang_Text(base));
    L_SW_Desc->SetCaption(Lang_Text(base + 1));
    Btn_OK->SetCaption(Lang_Text(base + 2));
    Btn_Cancel->SetCaption(Lang_Text(base + 3));
    Btn_DelRow->SetCaption(Lang_Text(base + 4));
    Btn_InsRow->SetCaption(Lang_Text(base + 5));
    Set_Headers(0);
    Set_Headers(1);
}

QString TSDO_Access_Form::File_Path() const
{
    return FRole == TRole::Server ? SDO_Server_CANopen_File : SDO_Client_CANopen_File;
}

void TSDO_Access_Form::Prepare_Show()
{
    PageControl1->SetActivePage(TS_SDO_Read());
    // Check_Tables hands these on as the read and write sizes. They start at 0, which would leave
    // no valid address, so they must be set before a check.
    PROFINET_NByte_IN = PROFINET_NByte_OUT = sdo_tables::Memory_Size;
}

TRefusal TSDO_Access_Form::Check_Tables(const std::vector<TTable_Rows> &tables) const
{
    // The role goes along because the columns differ: Address_B1 is column 4 for the server but 6
    // or 7 for the client.
    return sdo_tables::Check(FRole, tables, PROFINET_NByte_IN, PROFINET_NByte_OUT);
}

int TSDO_Access_Form::Delete_Question() const
{
    return FRole == TRole::Server ? 781 : 739;
}

TFSet_SDO_Server_Access::TFSet_SDO_Server_Access(TComponent *owner)
    : TSDO_Access_Form(owner, QStringLiteral("FSet_SDO_Server_Access"), TRole::Server)
{
}

TFSet_SDO_Server_Access::~TFSet_SDO_Server_Access()
{
    // Leaves the holder alone if it refers to a different instance.
    if (FSet_SDO_Server_Access == this)
        FSet_SDO_Server_Access = nullptr;
}

TFSet_SDO_Client_Access::TFSet_SDO_Client_Access(TComponent *owner)
    : TSDO_Access_Form(owner, QStringLiteral("FSet_SDO_Client_Access"), TRole::Client)
{
}

TFSet_SDO_Client_Access::~TFSet_SDO_Client_Access()
{
    if (FSet_SDO_Client_Access == this)
        FSet_SDO_Client_Access = nullptr;
}
