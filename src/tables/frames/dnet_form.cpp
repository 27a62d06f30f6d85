/*
 * Shows the DeviceNet network table in the shared table editor. The constructor hands the editor
 * its columns from dnet_table, the overrides give it the file, root name and row count, and
 * Check_Tables passes the first table's rows to dnet_table::Check. FormCreate ends with Set_Lang,
 * which fills in the captions and headers.
 */
#include "tables/frames/dnet_form.h"

#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "platform/ui/stdctrls.h"
#include "tables/frames/dnet_table.h"

TFormOnDemand<TFDNet> FDNet;

TFDNet::TFDNet(TComponent *owner)
    : TTable_Editor_Form(owner, QStringLiteral("FDNet"), TVariant::Plain, dnet_table::Shapes(), false)
{
    OnCreate = [this](TObject *sender) { FormCreate(sender); };
}

// The global is cleared only if it refers to this very form, so destroying another instance leaves
// it alone.
TFDNet::~TFDNet()
{
    if (FDNet == this)
        FDNet = nullptr;
}

void TFDNet::FormCreate(TObject *)
{
    L_SW_Code->SetCaption(SW_Code);
    SetClientHeight(337);
    SetClientWidth(609);
    Set_Lang();
}

void TFDNet::Set_Lang()
{
    SetCaption(Lang_Text(815));
    L_SW_Desc->SetCaption(Lang_Text(816));
    Btn_OK->SetCaption(Lang_Text(817));
    Btn_Cancel->SetCaption(Lang_Text(818));
    Btn_DelRow->SetCaption(Lang_Text(819));
    Btn_InsRow->SetCaption(Lang_Text(820));
    Set_Headers(0);
}

QString TFDNet::File_Path() const
{
    return DNETM_Net_File;
}

QString TFDNet::Root_Name() const
{
    return dnet_table::Root_Name();
}

QString TFDNet::Version_Comment() const
{
    return dnet_table::Version_Comment();
}

int TFDNet::Data_Rows() const
{
    return dnet_table::Table_Rows;
}

TRefusal TFDNet::Check_Tables(const std::vector<TTable_Rows> &tables) const
{
    return tables.empty() ? std::nullopt : dnet_table::Check(tables[0]);
}
