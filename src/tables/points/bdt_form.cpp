/*
 * Binds the general table editor to the single broadcast distribution table. The constructor hands
 * the editor the column shape and hooks up FormCreate, which sets the size and loads the texts
 * through Set_Lang. File name, version and row check are passed on to shared state or bdt_table,
 * so this code holds no address rules.
 */
#include "tables/points/bdt_form.h"

#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/core/column_grid.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/stdctrls.h"
#include "tables/points/bdt_table.h"

TFormOnDemand<TFBACnet_BDT> FBACnet_BDT;

TFBACnet_BDT::TFBACnet_BDT(TComponent *owner)
    : TTable_Editor_Form(owner, QStringLiteral("FBACnet_BDT"), TVariant::Clip, bdt_table::Shapes(), false),
      FHint_BDT(std::make_unique<TStringList>())
{
    Place_Buttons(18);
    // The enable box sits in the middle of its cell; an address has at most 15 characters.
    ACG()->Columns()->Items(1)->SetAlignment(taCenter);
    ACG()->Columns()->Items(2)->SetEditLength(15);
    OnCreate = [this](TObject *sender) { FormCreate(sender); };
}

TFBACnet_BDT::~TFBACnet_BDT()
{
    // Clears the shared pointer only when it refers to this form, so destroying another instance
    // leaves it alone.
    if (FBACnet_BDT == this)
        FBACnet_BDT = nullptr;
}

void TFBACnet_BDT::FormCreate(TObject *)
{
    L_SW_Code->SetCaption(SW_Code);
    SetClientHeight(337);
    SetClientWidth(824);
    Set_Lang();
}

void TFBACnet_BDT::Set_Lang()
{
    SetCaption(Lang_Text(2100));
    L_SW_Desc->SetCaption(Lang_Text(2101));
    TPbButton *buttons[] = {Btn_OK, Btn_Cancel, Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow};
    // The array order ties buttons to texts: Btn_InsRow at index 3 gets caption 2105 and hint
    // 2111.
    for (int i = 0; i < 6; ++i) {
        buttons[i]->SetCaption(Lang_Text(2102 + i));
        buttons[i]->SetHint(Lang_Text(2108 + i));
        buttons[i]->SetShowHint(true);
    }
    Set_Headers(0);
    // Without this, a second language change would append five more hints and the old ones would
    // still show.
    FHint_BDT->Clear();
    for (int i = 2120; i <= 2124; ++i)
        FHint_BDT->Add(Lang_Text(i));
}

QString TFBACnet_BDT::File_Path() const
{
    return BACnet_BDT_File;
}

QString TFBACnet_BDT::Root_Name() const
{
    return bdt_table::Root_Name();
}

QString TFBACnet_BDT::Version_Comment() const
{
    return bdt_table::Version_Comment(Converter_Type);
}

int TFBACnet_BDT::Data_Rows() const
{
    return bdt_table::Table_Rows;
}

QString TFBACnet_BDT::Fresh_Cell(int, int col) const
{
    // A fresh row starts enabled but has no address, so the check passes over it.
    return col == 1 ? QStringLiteral("Y") : QString();
}

TRefusal TFBACnet_BDT::Check_Tables(const std::vector<TTable_Rows> &tables) const
{
    return tables.empty() ? std::nullopt : bdt_table::Check(tables[0]);
}

QString TFBACnet_BDT::Column_Hint(int, int col) const
{
    // Columns count from 1 and the list from 0: column 5 reads entry 4, text 2124.
    return col >= 1 && col <= FHint_BDT->Count() ? FHint_BDT->Strings(col - 1) : QString();
}
