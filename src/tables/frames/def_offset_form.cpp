/*
 * Shows the DeviceNet slaves in one grid and the input and output bytes of the selected slave in
 * two others. List_Slaves_DN holds the data; the byte grids are only a view of the slave at index
 * Slave_Before_Select, and their texts must be stored back before another slave is shown or the
 * list is checked. FormShow loads the network first and the offsets after it, since the offsets go
 * into slaves that already exist. OK stores, checks, asks if a load went wrong, and only then
 * writes the file.
 */
#include "tables/frames/def_offset_form.h"

#include "app/header_fit.h"
#include "app/dialog_keys.h"
#include "app/shared_state.h"
#include "app/shell_look.h"
#include "app/table_rows.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/core/column_grid.h"
#include "platform/rtl/exceptions.h"
#include "platform/services/message_box_service.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/make_control.h"
#include "platform/ui/stdctrls.h"
#include "tables/frames/column_colors.h"
#include "tables/points/table_editor_form.h"

#include <QFileInfo>
#include <algorithm>

TFormOnDemand<TFDefOffset> FDefOffset;

namespace {

TPanel *Make_Panel(TForm *form, const char *name, TAlign align, int height)
{
    auto *panel = Make_Control<TPanel>(form, form, QLatin1String(name));
    panel->SetAlign(align);
    // Panel3 passes 0, as its client alignment gives it whatever height the others leave.
    if (height > 0)
        panel->SetHeight(height);
    panel->SetBevelOuter(bvNone);
    panel->SetShowCaption(false);
    panel->SetColor(TColor(Shell_Form_Color));
    return panel;
}

// One grid row per slave or byte below the header. With none the grid is its
// header alone: an empty row there would offer a byte that does not exist, and
// whatever was typed into it would be dropped unseen. The grids keep their
// header fixed at that size (FixedRowAlways).
void Set_Rows(TLoomColumnGrid *grid, int rows)
{
    // The header counts as a row: 8 bytes make 9 rows, none makes 1, and a negative number is
    // taken as none.
    const int count = std::max(rows, 0) + 1;
    // The rows given up are emptied first, so that no text of another slave
    // stays behind them.
    for (int r = count; r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->SetAllCells(c, r, QString());
    grid->SetRowCount(count);
}

TLabel *Top_Label(TForm *form, TWinControl *parent, const char *name)
{
    auto *label = Make_Control<TLabel>(form, parent, QLatin1String(name));
    label->SetAlign(TAlign::alTop);
    label->SetCaption(QString());
    return label;
}

} // namespace

TFDefOffset::TFDefOffset(TComponent *owner) : TForm(owner)
{
    SetName(QStringLiteral("FDefOffset"));
    SetBorderStyle(bsSizeable);
    SetBorderIcons({biSystemMenu, biMaximize});
    SetPosition(poScreenCenter);
    SetColor(TColor(Shell_Form_Color));
    Font()->SetName(QStringLiteral("Verdana"));
    Font()->SetHeight(-11);

    P_Title = Make_Panel(this, "P_Title", TAlign::alTop, 69);
    L_SW_Code = Make_Label(this, P_Title, QStringLiteral("L_SW_Code"), 16, 8);
    L_SW_Code->SetParentFont(false);
    L_SW_Code->Font()->SetName(QStringLiteral("Verdana"));
    L_SW_Code->Font()->SetHeight(-32);
    L_SW_Code->Font()->SetColor(clGray);
    L_SW_Desc = Make_Label(this, P_Title, QStringLiteral("L_SW_Desc"), 16, 42);
    L_SW_Desc->SetParentFont(false);
    L_SW_Desc->Font()->SetName(QStringLiteral("Verdana"));
    L_SW_Desc->Font()->SetHeight(-11);
    L_SW_Desc->Font()->SetStyle({fsBold});
    L_SW_Desc->Font()->SetColor(clGray);

    P_Button = Make_Panel(this, "P_Button", TAlign::alBottom, 40);
    Btn_OK = Make_Control<TPbButton>(this, P_Button, QStringLiteral("Btn_OK"), 16, 6, 110, 28);
    Btn_OK->SetStyle(TPbButtonStyle::bsEncarta);
    Btn_OK->OnClick = [this](TObject *sender) { bitbtn1Click(sender); };
    Btn_Cancel = Make_Control<TPbButton>(this, P_Button, QStringLiteral("Btn_Cancel"), 134, 6, 110, 28);
    Btn_Cancel->SetStyle(TPbButtonStyle::bsEncarta);
    // Cancel needs no handler: the modal result ends the dialog, and offsets reach the file only
    // through bitbtn1Click.
    Btn_Cancel->SetModalResult(mrCancel);

    // The slaves of the network table: shown only, never edited here.
    Panel1 = Make_Panel(this, "Panel1", TAlign::alTop, 162);
    Label1 = Top_Label(this, Panel1, "Label1");
    ACG_DN_Slaves = Make_Control<TLoomColumnGrid>(this, Panel1, QStringLiteral("ACG_DN_Slaves"));
    ACG_DN_Slaves->SetAlign(TAlign::alClient);
    ACG_DN_Slaves->SetColCount(4);
    ACG_DN_Slaves->SetFixedRowAlways(true);
    ACG_DN_Slaves->SetRowCount(2);
    ACG_DN_Slaves->SetFixedCols(0);
    ACG_DN_Slaves->SetFixedRows(1);
    ACG_DN_Slaves->SetDefaultRowHeight(22);
    ACG_DN_Slaves->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect});
    ACG_DN_Slaves->FixedFont()->SetStyle({fsBold});
    const int slaveWidths[] = {60, 90, 90, 220};
    for (int c = 0; c < 4; ++c) {
        ACG_DN_Slaves->SetColWidths(c, slaveWidths[c]);
        ACG_DN_Slaves->Columns()->Items(c)->SetReadOnly(true);
    }
    // Columns count from 0 here, so 0 is the slave's ID, unlike the numbers Color_Shape takes.
    Color_Columns(ACG_DN_Slaves, {{0, 0xCEFFCE}, {1, 0xFFFFD5}, {2, 0xFFFFD5}});
    ACG_DN_Slaves->OnClick = [this](TObject *sender) { ACG_DN_SlavesClick(sender); };
    // A click on a slave shows its bytes: the keyboard goes to the first
    // offset of the page on show, where typed offsets belong (left in the
    // slave list they went nowhere). The arrow keys walk the list and leave
    // the keyboard there.
    ACG_DN_Slaves->OnMouseUp = [this](TObject *, TMouseButton button, TShiftState, int X, int Y) {
        int col = -1, row = -1;
        ACG_DN_Slaves->MouseToCell(X, Y, col, row);
        // Only a left click released on the current slave row moves the keyboard; the header, the
        // empty area below the rows and a release on another row do not.
        if (button != mbLeft || row < 1 || row != ACG_DN_Slaves->Row() || row > int(List_Slaves_DN.size()))
            return;
        TLoomColumnGrid *bytes = PageControl1->ActivePage() == TabSheet2 ? ACG_ByteOUT : ACG_ByteIN;
        // A slave without bytes on this page leaves the grid with its header alone, which has no
        // offset cell to go to.
        if (bytes->RowCount() > 1 && bytes->CanFocus())
            Focus_First_Cell(bytes);
    };

    Panel3 = Make_Panel(this, "Panel3", TAlign::alClient, 0);
    Label2 = Top_Label(this, Panel3, "Label2");
    Label3 = Top_Label(this, Panel3, "Label3");
    PageControl1 = Make_Control<TPageControl>(this, Panel3, QStringLiteral("PageControl1"));
    PageControl1->SetAlign(TAlign::alClient);
    TabSheet1 = new TTabSheet(this);
    TabSheet1->SetName(QStringLiteral("TabSheet1"));
    TabSheet1->SetPageControl(PageControl1);
    TabSheet2 = new TTabSheet(this);
    TabSheet2->SetName(QStringLiteral("TabSheet2"));
    TabSheet2->SetPageControl(PageControl1);
    ACG_ByteIN = Make_Byte_Grid(TabSheet1, QStringLiteral("ACG_ByteIN"));
    ACG_ByteOUT = Make_Byte_Grid(TabSheet2, QStringLiteral("ACG_ByteOUT"));

    OnCreate = [this](TObject *sender) { FormCreate(sender); };
    OnShow = [this](TObject *sender) { FormShow(sender); };
    // Typed rows live only in the window until OK: Escape must not take them
    // away unasked (Cancel and the close box still discard).
    Keep_Open_On_Escape(this);
}

TFDefOffset::~TFDefOffset()
{
    // The global is cleared only if it still refers to this window.
    if (FDefOffset == this)
        FDefOffset = nullptr;
}

TLoomColumnGrid *TFDefOffset::Make_Byte_Grid(TTabSheet *sheet, const QString &name)
{
    auto *grid = Make_Control<TLoomColumnGrid>(this, sheet, name);
    grid->SetAlign(TAlign::alClient);
    grid->SetFixedRowAlways(true);
    // The columns are byte number, offset and mnemonic; Fill_Byte_Grid and Take_Byte_Grid rely on
    // this order.
    grid->SetColCount(3);
    grid->SetRowCount(2);
    grid->SetFixedCols(1);
    grid->SetFixedRows(1);
    grid->SetDefaultRowHeight(22);
    grid->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing});
    grid->FixedFont()->SetStyle({fsBold});
    grid->SetColWidths(0, 60);
    grid->SetColWidths(1, 90);
    grid->SetColWidths(2, 300);
    // The byte number is the row's position in the slave's lists, not data, so it cannot be
    // edited.
    grid->Columns()->Items(0)->SetReadOnly(true);
    // The offset is picked from the list only: "None" or a position.
    grid->Columns()->Items(1)->SetEditor(edComboList);
    grid->Columns()->Items(2)->SetEditor(edNormal);
    return grid;
}

void TFDefOffset::FormCreate(TObject *)
{
    L_SW_Code->SetCaption(SW_Code);
    SetClientWidth(482);
    SetClientHeight(610);
    // Set once at creation; FormShow does not change the page, so a later showing of the same
    // window keeps the one last used.
    PageControl1->SetActivePage(TabSheet1);
    Set_Lang();
}

void TFDefOffset::Set_Lang()
{
    SetCaption(Lang_Text(791));
    L_SW_Desc->SetCaption(Lang_Text(792));
    Btn_OK->SetCaption(Lang_Text(793));
    Btn_Cancel->SetCaption(Lang_Text(794));
    TabSheet1->SetCaption(Lang_Text(795));
    TabSheet2->SetCaption(Lang_Text(796));
    Label1->SetCaption(Lang_Text(797));
    Label2->SetCaption(Lang_Text(798));
    Label3->SetCaption(Lang_Text(799));
    // The header texts run on without gaps: 800 to 803 for the slaves, 804 to 806 for the inputs,
    // 807 to 809 for the outputs.
    for (int c = 0; c < 4; ++c)
        ACG_DN_Slaves->SetAllCells(c, 0, Lang_Text(800 + c));
    for (int c = 0; c < 3; ++c) {
        ACG_ByteIN->SetAllCells(c, 0, Lang_Text(804 + c));
        ACG_ByteOUT->SetAllCells(c, 0, Lang_Text(807 + c));
    }
    // Comes after the header texts are set, as the fit depends on them.
    for (TLoomColumnGrid *grid : {ACG_DN_Slaves, ACG_ByteIN, ACG_ByteOUT})
        Fit_Column_Headers(grid);
}

void TFDefOffset::FormShow(TObject *)
{
    List_Slaves_DN.clear();
    // Set before the lists below are built from them; Check_Data later uses MAX_BYTE_OUT as its
    // limit too.
    MAX_BYTE_IN = MAX_BYTE_OUT = def_offset::Memory_Size;
    const std::pair<TLoomColumnGrid *, int> lists[] = {{ACG_ByteIN, MAX_BYTE_IN}, {ACG_ByteOUT, MAX_BYTE_OUT}};
    for (const auto &[grid, size] : lists) {
        QStringList items;
        // One entry more than there are positions, for the "None" at the top.
        items.reserve(size + 1);
        items << def_offset::None() << Number_Items(size);
        TStringList *combo = grid->Columns()->Items(1)->ComboItems();
        combo->Clear();
        combo->AddStrings(items);
    }
    // Tells ACG_DN_SlavesClick that no slave is on show. Without it the first selection would
    // store the byte texts of the last showing into the slaves just loaded.
    Slave_Before_Select = -1;
    FLoad_Error.clear();
    // The order matters: this call replaces the slave list and the error text, while the next one
    // fills offsets into that list and adds to that text.
    Load_Slave_DN();
    Load_Offset_Slave_DN();
    Select_First();
    // Every table opens on its first column, whatever the last showing left.
    for (TLoomColumnGrid *grid : {ACG_DN_Slaves, ACG_ByteIN, ACG_ByteOUT})
        if (grid->ColCount() > grid->FixedCols())
            grid->SetLeftCol(grid->FixedCols());
    // The keyboard starts in the byte table on show, on its first offset.
    Focus_First_Cell(PageControl1->ActivePage() == TabSheet2 ? ACG_ByteOUT : ACG_ByteIN);
    // Reported last, so that the tables already show what could be read.
    if (!FLoad_Error.isEmpty())
        Table_Error(FLoad_Error);
}

void TFDefOffset::Load_Slave_DN()
{
    def_offset::TNetwork_Load load = def_offset::Load_Slave_DN(DNETM_Net_File);
    ACG_DN_Slaves->BeginUpdate();
    // Rows and Slaves grow together in the reader, so grid row r + 1 shows the slave at index r.
    // Selection depends on this match.
    Set_Rows(ACG_DN_Slaves, int(load.Rows.size()));
    for (size_t r = 0; r < load.Rows.size(); ++r)
        for (int c = 0; c < 4; ++c)
            ACG_DN_Slaves->SetAllCells(c, int(r) + 1, load.Rows[r][c]);
    ACG_DN_Slaves->EndUpdate();
    List_Slaves_DN = std::move(load.Slaves);
    FLoad_Error = load.Error;
}

void TFDefOffset::Load_Offset_Slave_DN()
{
    const QString error = def_offset::Load_Offset_Slave_DN(DNETM_DefOff_File, List_Slaves_DN);
    // Added below an error of the network file, if there is one, so a single message can name both
    // files.
    if (!error.isEmpty())
        FLoad_Error += (FLoad_Error.isEmpty() ? QString() : QStringLiteral("\n")) + error;
}

void TFDefOffset::Select_First()
{
    if (List_Slaves_DN.empty()) {
        // Slave_Before_Select is still -1 here, which makes the update empty both byte grids.
        Update_Slave_DN();
        return;
    }
    ACG_DN_Slaves->SetRow(1);
    ACG_DN_SlavesClick(ACG_DN_Slaves);
}

void TFDefOffset::ACG_DN_SlavesClick(TObject *)
{
    // The texts go back to the slave they belong to before the index changes; done later, they
    // would land in the newly chosen slave. A click on the same slave stores them and shows them
    // again.
    if (Slave_Before_Select != -1)
        Save_Data_ByteIN_ByteOUT();
    const int row = ACG_DN_Slaves->Row();
    // With no slaves the grid is only its header, and there is nothing to select.
    if (row < 1 || row > int(List_Slaves_DN.size()))
        return;
    ACG_DN_Slaves->SetSelection(TGridRect{0, row, ACG_DN_Slaves->ColCount() - 1, row});
    // From grid row to list index: row 3 is the slave at index 2.
    Slave_Before_Select = row - 1;
    Update_Slave_DN();
}

void TFDefOffset::Fill_Byte_Grid(TLoomColumnGrid *grid, const def_offset::TByte_Texts &offsets,
                                 const def_offset::TByte_Texts &mnemonics)
{
    // The offsets' count serves the mnemonics too, as both lists are reset to the same number of
    // bytes.
    const int bytes = offsets.Count();
    grid->BeginUpdate();
    Set_Rows(grid, bytes);
    for (int b = 0; b < bytes; ++b) {
        // Bytes are numbered from 0, so byte 0 stands in grid row 1.
        grid->SetAllCells(0, b + 1, QString::number(b));
        grid->SetAllCells(1, b + 1, offsets.Strings(b));
        grid->SetAllCells(2, b + 1, mnemonics.Strings(b));
    }
    grid->EndUpdate();
}

void TFDefOffset::Update_Slave_DN()
{
    if (Slave_Before_Select < 0 || Slave_Before_Select >= int(List_Slaves_DN.size())) {
        // No slave selected: both grids shrink to their headers, so no bytes of an earlier slave
        // stay on show.
        Set_Rows(ACG_ByteIN, 0);
        Set_Rows(ACG_ByteOUT, 0);
        return;
    }
    const TSlave_DN &slave = List_Slaves_DN[size_t(Slave_Before_Select)];
    Fill_Byte_Grid(ACG_ByteIN, slave.SL_ByteIN, slave.SL_ByteIN_M);
    Fill_Byte_Grid(ACG_ByteOUT, slave.SL_ByteOUT, slave.SL_ByteOUT_M);
}

void TFDefOffset::Take_Byte_Grid(TLoomColumnGrid *grid, def_offset::TByte_Texts &offsets,
                                 def_offset::TByte_Texts &mnemonics)
{
    // Takes the smaller of the data rows and the slave's bytes. A grid with only its header gives
    // 0 rows, so nothing is stored.
    const int rows = std::min(grid->RowCount() - 1, offsets.Count());
    for (int r = 1; r <= rows; ++r) {
        offsets.Set(r - 1, grid->AllCells(1, r));
        mnemonics.Set(r - 1, grid->AllCells(2, r));
    }
}

void TFDefOffset::Save_Data_ByteIN_ByteOUT()
{
    // Nothing is on show before the first selection or without slaves, so there is nothing to
    // store.
    if (Slave_Before_Select < 0 || Slave_Before_Select >= int(List_Slaves_DN.size()))
        return;
    TSlave_DN &slave = List_Slaves_DN[size_t(Slave_Before_Select)];
    Take_Byte_Grid(ACG_ByteIN, slave.SL_ByteIN, slave.SL_ByteIN_M);
    Take_Byte_Grid(ACG_ByteOUT, slave.SL_ByteOUT, slave.SL_ByteOUT_M);
}

bool TFDefOffset::Check_Data()
{
    // Only output offsets are compared; input bytes may share a position. It reads the list, not
    // the grids, so the bytes on show must have been stored first.
    if (const TRefusal refusal = def_offset::Check_Data(List_Slaves_DN, MAX_BYTE_OUT)) {
        Table_Error(*refusal);
        return false;
    }
    return true;
}

bool TFDefOffset::Confirm_Overwrite() const
{
    // An error in either file counts. A network table read in part matters as well: saving writes
    // only the slaves in the list, so offsets of the ones left out would be lost from the file.
    if (FLoad_Error.isEmpty())
        return true;
    const QString text = QStringLiteral("%1 could not be read whole when the dialog opened:\n%2\n\n"
                                        "Write the offsets as they are shown over it?")
                             .arg(QFileInfo(DNETM_DefOff_File).fileName(), FLoad_Error);
    return MessageBoxes().Show(text, QStringLiteral("Confirm"), TMsgIcon::Warning, TMsgButtons::YesNo) == mrYes;
}

void TFDefOffset::bitbtn1Click(TObject *)
{
    // The last edits exist only in the grids until now; without this step the check and the file
    // would miss them.
    Save_Data_ByteIN_ByteOUT();
    if (!Check_Data())
        return;
    if (!Confirm_Overwrite())
        return;
    try {
        def_offset::Save_Offset_Slave_DN(DNETM_DefOff_File, List_Slaves_DN);
    } catch (const Exception &e) {
        // A failed write leaves the dialog open with its texts, and FLoad_Error stays as it was,
        // so the next OK asks the same question again.
        Table_Error(e.Message());
        return;
    }
    FLoad_Error.clear();
    SetModalResult(mrOk);
}
