/*
 * Runs the J1939 receive and transmit dialogs from one base form, whose FTransmit flag picks the
 * columns, texts, file, root name and row check. The two derived forms hold the byte limit:
 * Prepare_Show has them set it, and Check_Tables reads it back through Limit. Receive rows load
 * through the shared editor, transmit rows through the reader in j1939_tables.
 */
#include "tables/frames/j1939_forms.h"

#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/core/column_grid.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/stdctrls.h"
#include "tables/frames/j1939_tables.h"

TFormOnDemand<TFReceiveJ1939> FReceiveJ1939;
TFormOnDemand<TFTransmitJ1939> FTransmitJ1939;

TJ1939_Form::TJ1939_Form(TComponent *owner, const QString &name, bool transmit)
    : TTable_Editor_Form(owner, name, TVariant::Clip,
                         transmit ? j1939_tables::Transmit_Shapes() : j1939_tables::Receive_Shapes(), false),
      FTransmit(transmit), FHints(std::make_unique<TStringList>())
{
    TLoomColumnGrid *grid = sga();
    // The frame keeps the press for its double click; the row number click comes after it.
    auto press = grid->OnMouseDown;
    // The earlier handler was copied before this assignment replaces it and is called first, so
    // both run on one press. MouseToCell yields column then row, while ClickCell takes row then
    // column.
    grid->OnMouseDown = [this, grid, press](TObject *sender, TMouseButton button, TShiftState shift, int X, int Y) {
        if (press)
            press(sender, button, shift, X, Y);
        int col = -1, row = -1;
        grid->MouseToCell(X, Y, col, row);
        ClickCell(row, col);
    };
    OnCreate = [this](TObject *sender) { FormCreate(sender); };
}

// Defined here because the header only forward-declares TStringList, and the unique_ptr needs the
// complete type to delete it.
TJ1939_Form::~TJ1939_Form() = default;

void TJ1939_Form::FormCreate(TObject *)
{
    L_SW_Code->SetCaption(SW_Code);
    SetClientHeight(337);
    SetClientWidth(FTransmit ? 800 : 876);
    Set_Lang();
}

void TJ1939_Form::Set_Lang()
{
    // Both dialogs lay out their texts alike from the base: button captions at +2 to +7, button
    // hints at +8 to +13, header hints at +25 to +34. For transmit, Btn_OK takes caption 2502 and
    // hint 2508.
    const int base = FTransmit ? 2500 : 2400;
    SetCaption(Lang_Text(base));
    L_SW_Desc->SetCaption(Lang_Text(base + 1));
    TPbButton *buttons[] = {Btn_OK, Btn_Cancel, Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow};
    for (int i = 0; i < 6; ++i) {
        buttons[i]->SetCaption(Lang_Text(base + 2 + i));
        buttons[i]->SetHint(Lang_Text(base + 8 + i));
        buttons[i]->SetShowHint(true);
    }
    Set_Headers(0);
    // Emptied first so that another language change does not append a second set of ten hints.
    FHints->Clear();
    for (int i = base + 25; i <= base + 34; ++i)
        FHints->Add(Lang_Text(i));
}

void TJ1939_Form::ClickCell(int ARow, int ACol)
{
    TLoomColumnGrid *grid = sga();
    if (ACol != 0 || ARow < 1 || ARow >= grid->RowCount())
        return;
    grid->SetRow(ARow);
    grid->SetSelection(TGridRect{1, ARow, grid->ColCount() - 1, ARow});
}

QString TJ1939_Form::File_Path() const
{
    return FTransmit ? J1939_Send_Frames_File : J1939_Rec_Frames_File;
}

QString TJ1939_Form::Root_Name() const
{
    return FTransmit ? j1939_tables::Transmit_Root() : j1939_tables::Receive_Root();
}

QString TJ1939_Form::Version_Comment() const
{
    return j1939_tables::Version_Comment();
}

int TJ1939_Form::Data_Rows() const
{
    return j1939_tables::Table_Rows;
}

// The limit starts at 0, so it has to be set before a check; otherwise the first row with data
// bytes would exceed it.
void TJ1939_Form::Prepare_Show()
{
    Set_Limit();
}

void TJ1939_Form::Load_Tables()
{
    // The transmit file has reading rules of its own (the byte count, the flags or the single type).
    if (!FTransmit) {
        TTable_Editor_Form::Load_Tables();
        return;
    }
    const TTable_Load load = j1939_tables::Read_Transmit_File(File_Path());
    TLoomColumnGrid *grid = sga();
    grid->BeginUpdate();
    // The reader returns one table even on failure, so index 0 exists. Row i goes to grid row i +
    // 1, below the header, and column 0 is left out. Rows read before an error are still shown,
    // and the error is reported after the grid is updated.
    const TTable_Rows &rows = load.Tables[0];
    for (size_t i = 0; i < rows.size(); ++i)
        for (int c = 1; c < rows[i].size() && c < grid->AllColCount(); ++c)
            grid->SetAllCells(c, int(i) + 1, rows[i][c]);
    grid->EndUpdate();
    Report_Load_Error(load.Error);
}

TRefusal TJ1939_Form::Check_Tables(const std::vector<TTable_Rows> &tables) const
{
    if (tables.empty())
        return std::nullopt;
    return FTransmit ? j1939_tables::Check_Transmit(tables[0], Limit())
                     : j1939_tables::Check_Receive(tables[0], Limit());
}

// Hints are stored from index 0 while data columns count from 1, so column 1 takes string 0; a
// column outside the list gets an empty hint.
QString TJ1939_Form::Column_Hint(int, int col) const
{
    return col >= 1 && col <= FHints->Count() ? FHints->Strings(col - 1) : QString();
}

TFReceiveJ1939::TFReceiveJ1939(TComponent *owner) : TJ1939_Form(owner, QStringLiteral("FReceiveJ1939"), false) {}

TFReceiveJ1939::~TFReceiveJ1939()
{
    if (FReceiveJ1939 == this)
        FReceiveJ1939 = nullptr;
}

void TFReceiveJ1939::Set_Limit()
{
    NUM_BYTE_IN = j1939_tables::Receive_Limit;
}

TFTransmitJ1939::TFTransmitJ1939(TComponent *owner) : TJ1939_Form(owner, QStringLiteral("FTransmitJ1939"), true) {}

TFTransmitJ1939::~TFTransmitJ1939()
{
    if (FTransmitJ1939 == this)
        FTransmitJ1939 = nullptr;
}

void TFTransmitJ1939::Set_Limit()
{
    NUM_BYTE_OUT = j1939_tables::Transmit_Limit;
}
