/*
 * Runs the two-page PDO dialog on top of the table editor form, with the receive table at index 0
 * and the transmit table at index 1. Shapes, row count and row rules come from pdo_table, while
 * this class supplies captions, the file path and the memory sizes.
 */
#include "tables/frames/pdo_access_form.h"

#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/stdctrls.h"
#include "tables/frames/pdo_table.h"

TFormOnDemand<TFSet_PDO_Access> FSet_PDO_Access;

TFSet_PDO_Access::TFSet_PDO_Access(TComponent *owner)
    : TTable_Editor_Form(owner, QStringLiteral("FSet_PDO_Access"), TVariant::Plain, pdo_table::Shapes(), true)
{
    OnCreate = [this](TObject *sender) { FormCreate(sender); };
}

TFSet_PDO_Access::~TFSet_PDO_Access()
{
    // Another instance may be the registered one, and its entry must survive.
    if (FSet_PDO_Access == this)
        FSet_PDO_Access = nullptr;
}

void TFSet_PDO_Access::FormCreate(TObject *)
{
    L_SW_Code->SetCaption(SW_Code);
    SetClientHeight(337);
    SetClientWidth(798);
    PageControl1->SetActivePage(TS_Receive_PDO());
    Set_Lang();
}

void TFSet_PDO_Access::Set_Lang()
{
    SetCaption(Lang_Text(630));
    L_SW_Desc->SetCaption(Lang_Text(631));
    Btn_OK->SetCaption(Lang_Text(632));
    Btn_Cancel->SetCaption(Lang_Text(633));
    Btn_DelRow->SetCaption(Lang_Text(634));
    Btn_InsRow->SetCaption(Lang_Text(635));
    Set_Headers(0);
    Set_Headers(1);
}

QString TFSet_PDO_Access::File_Path() const
{
    return PDO_CANopen_File;
}

QString TFSet_PDO_Access::Root_Name() const
{
    return pdo_table::Root_Name();
}

int TFSet_PDO_Access::Data_Rows() const
{
    return pdo_table::Table_Rows;
}

void TFSet_PDO_Access::Prepare_Show()
{
    // FormCreate picks the page at creation; repeating it here makes a later showing start on the
    // receive page too.
    PageControl1->SetActivePage(TS_Receive_PDO());
    // Needed before Check_Tables: addresses may run from 0 to size - 1, so a size of 0 would
    // refuse each one tested.
    PROFINET_NByte_IN = PROFINET_NByte_OUT = pdo_table::Memory_Size;
}

TRefusal TFSet_PDO_Access::Check_Tables(const std::vector<TTable_Rows> &tables) const
{
    return pdo_table::Check(tables, PROFINET_NByte_IN, PROFINET_NByte_OUT);
}
