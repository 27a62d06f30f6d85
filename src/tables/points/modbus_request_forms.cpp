/*
 * Supplies the window side of the two Modbus request editors. One shared form class sets captions,
 * sizes, the Position lists, the file path and the row check, and a flag fixed at construction
 * selects the RTU or the TCP set of each. Column layouts and checks come from modbus_tables, so no
 * table rule is kept here. The two derived forms differ just in name and flag, and each clears its
 * own global when it is destroyed.
 */
#include "tables/points/modbus_request_forms.h"

#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/stdctrls.h"
#include "tables/points/modbus_requests_table.h"

TFormOnDemand<TFSetAccess> FSetAccess;
TFormOnDemand<TFSetAccessTCP> FSetAccessTCP;

TModbus_Request_Form::TModbus_Request_Form(TComponent *owner, const QString &name, bool tcp)
    : TTable_Editor_Form(owner, name, TVariant::Plain, modbus_tables::Shapes(tcp), true), FTcp(tcp)
{
    OnCreate = [this](TObject *sender) { FormCreate(sender); };
}

void TModbus_Request_Form::FormCreate(TObject *)
{
    L_SW_Code->SetCaption(SW_Code);
    SetClientHeight(337);
    SetClientWidth(FTcp ? 1240 : 1165);
    PageControl1->SetActivePage(TS_Modbus_Read());
    Set_Lang();
}

void TModbus_Request_Form::Set_Lang()
{
    // Both runs of texts have the same order, so one base serves them: the OK caption is 385 for
    // RTU and 479 for TCP.
    const int base = FTcp ? 477 : 383;
    SetCaption(Lang_Text(base));
    L_SW_Desc->SetCaption(Lang_Text(base + 1));
    Btn_OK->SetCaption(Lang_Text(base + 2));
    Btn_Cancel->SetCaption(Lang_Text(base + 3));
    Btn_DelRow->SetCaption(Lang_Text(base + 4));
    Btn_InsRow->SetCaption(Lang_Text(base + 5));
    Set_Headers(0);
    Set_Headers(1);
}

QString TModbus_Request_Form::File_Path() const
{
    return FTcp ? ModbusTCPM_SetAccess_File : ModbusM_SetAccess_File;
}

QString TModbus_Request_Form::Root_Name() const
{
    return modbus_tables::Root_Name();
}

QString TModbus_Request_Form::Version_Comment() const
{
    return modbus_tables::Version_Comment(FTcp);
}

int TModbus_Request_Form::Data_Rows() const
{
    return modbus_tables::Table_Rows;
}

void TModbus_Request_Form::Prepare_Show()
{
    PageControl1->SetActivePage(TS_Modbus_Read());
    NByte_IN = NByte_OUT = modbus_tables::Memory_Size;
    // Position is column 7 of the RTU read table. TCP puts IP address and port in front, which
    // makes it 9, and the write tables have OnChange before it, hence one more there.
    const int position = FTcp ? 9 : 7;
    Set_Items(0, position, Number_Items(NByte_IN));
    Set_Items(1, position + 1, Number_Items(NByte_OUT));
}

TRefusal TModbus_Request_Form::Check_Tables(const std::vector<TTable_Rows> &tables) const
{
    return modbus_tables::Check(FTcp, tables);
}

TFSetAccess::TFSetAccess(TComponent *owner) : TModbus_Request_Form(owner, QStringLiteral("FSetAccess"), false) {}

TFSetAccess::~TFSetAccess()
{
    // The global is cleared only while it still refers to this form, so the end of another
    // instance leaves it alone.
    if (FSetAccess == this)
        FSetAccess = nullptr;
}

TFSetAccessTCP::TFSetAccessTCP(TComponent *owner)
    : TModbus_Request_Form(owner, QStringLiteral("FSetAccessTCP"), true)
{
}

TFSetAccessTCP::~TFSetAccessTCP()
{
    if (FSetAccessTCP == this)
        FSetAccessTCP = nullptr;
}

bool TFSetAccessTCP::Check_IP_Address(const QString &text)
{
    return modbus_tables::Check_IP_Address(text);
}
