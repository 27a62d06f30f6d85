/*
 * Runs the dialog that edits one default value per DMX channel on top of TTable_Editor_Form. The
 * overrides hand the base class the file path, root name, version comment, fresh cells and row
 * check, with dmx_table doing the work that needs no window. Prepare_Show stores the channel count
 * in FChannels, which Data_Rows returns as the row count, so it has to run before the rows are
 * laid out.
 */
#include "tables/points/dmx_defval_form.h"

#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/core/column_grid.h"
#include "platform/ui/stdctrls.h"
#include "tables/points/dmx_defval_table.h"

TFormOnDemand<TFDMXDefVal> FDMXDefVal;

TFDMXDefVal::TFDMXDefVal(TComponent *owner)
    : TTable_Editor_Form(owner, QStringLiteral("FDMXDefVal"), TVariant::Plain, dmx_table::Shapes(), false)
{
    // OK and Cancel only: every channel always has its row.
    Btn_DelRow->SetVisible(false);
    Btn_InsRow->SetVisible(false);
    ACG_DMX_Def_Val()->SetColWidths(0, 100);
    OnCreate = [this](TObject *sender) { FormCreate(sender); };
}

TFDMXDefVal::~TFDMXDefVal()
{
    if (FDMXDefVal == this)
        FDMXDefVal = nullptr;
}

void TFDMXDefVal::FormCreate(TObject *)
{
    L_SW_Code->SetCaption(SW_Code);
    SetClientHeight(337);
    SetClientWidth(475);
    Set_Lang();
}

void TFDMXDefVal::Set_Lang()
{
    SetCaption(Lang_Text(1062));
    L_SW_Desc->SetCaption(Lang_Text(1063));
    Btn_OK->SetCaption(Lang_Text(1064));
    Btn_Cancel->SetCaption(Lang_Text(1065));
    Set_Headers(0);
}

QString TFDMXDefVal::File_Path() const
{
    return DMX_Default_Values_File;
}

QString TFDMXDefVal::Root_Name() const
{
    return dmx_table::Root_Name();
}

QString TFDMXDefVal::Version_Comment() const
{
    return dmx_table::Version_Comment(Converter_Type);
}

void TFDMXDefVal::Prepare_Show()
{
    // Each showing follows the channel count of the communication settings.
    FChannels = dmx_table::Channel_Count(ParGen_File);
}

// Column 1 holds the default value and starts at "0", because dmx_table::Check refuses a row whose
// value is empty; the other columns may stay blank.
QString TFDMXDefVal::Fresh_Cell(int, int col) const
{
    return col == 1 ? QStringLiteral("0") : QString();
}

TRefusal TFDMXDefVal::Check_Tables(const std::vector<TTable_Rows> &tables) const
{
    return tables.empty() ? std::nullopt : dmx_table::Check(tables[0]);
}
