/*
 * Lets the user fill two tables, objects and requests, and writes them to a template file. The row
 * buttons and the CSV import work on the table of the open page, while OK always takes both. OK
 * first has Controllo_dati fill List_BACnet and List_MBus from the grids, then looks for text the
 * file cannot hold, and only then asks for a name and writes. The lists serve one OK click and are
 * emptied before it starts; the grids hold the data in between. Column 0 carries the row number
 * and row 0 the headers, so most loops over cells start at 1.
 */
#include "mbus/editor/template_form.h"

#include "mbus/editor/template_csv.h"

#include "app/header_fit.h"
#include "app/dialog_keys.h"
#include "app/shared_state.h"
#include "app/table_cell_refusal.h"
#include "app/table_rows.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/loom_string_grid.h"
#include "platform/rtl/exceptions.h"
#include "platform/services/file_dialog_service.h"
#include "platform/services/message_box_service.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/make_control.h"
#include "platform/ui/stdctrls.h"

#include <QFile>
#include <QFileInfo>

TFormOnDemand<TFTemplate_Creation> FTemplate_Creation;
std::function<bool(QString &templatePath)> TFTemplate_Creation::Ask_Template_Name;

namespace {

// The extra row is the header, so the data rows run from 1 to Template_Table_Rows.
constexpr int Table_Rows = Template_Table_Rows + 1;

TLoomStringGrid *Make_Table(TComponent *owner, TWinControl *parent, const QString &name, int cols)
{
    auto *grid = Make_Control<TLoomStringGrid>(owner, parent, name, 4, 4, 1060, 200);
    grid->SetColCount(cols);
    grid->SetRowCount(Table_Rows);
    grid->SetFixedRows(1);
    grid->SetFixedCols(1);
    grid->SetOptions(grid->Options() + goEditing);
    return grid;
}

// Whether a row holds any text, its first cell included: OK and Insert Row
// judge a row by the same rule (a row Insert Row would push out of the table
// is one OK would have saved or named).
bool Template_Row_Holds_Text(const TLoomStringGrid *grid, int row)
{
    // Column 0 is left out because Erase_Table writes the row number there, which would make every
    // row count as filled.
    for (int c = 1; c < grid->ColCount(); ++c)
        if (!grid->Cells(c, row).trimmed().isEmpty())
            return true;
    return false;
}

bool Ask(const QString &text)
{
    // Any answer but Yes counts as a no, including a box closed without a choice.
    return MessageBoxes().Show(text, QStringLiteral("Confirm"), TMsgIcon::Question, TMsgButtons::YesNo) == mrYes;
}

} // namespace

TFTemplate_Creation::TFTemplate_Creation(TComponent *owner) : TForm(owner)
{
    SetName(QStringLiteral("FTemplate_Creation"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    Font()->SetName(QStringLiteral("Verdana"));
    Font()->SetSize(8);

    P_Title = new TPanel(this);
    P_Title->SetName(QStringLiteral("P_Title"));
    P_Title->SetParent(this);
    P_Title->SetBevelOuter(bvNone);
    P_Title->SetCaption(QString());
    P_Title->SetHeight(50);
    P_Title->SetAlign(alTop);
    L_SW_Code = Make_Control<TLabel>(this, P_Title, QStringLiteral("L_SW_Code"));
    L_SW_Code->SetBounds(10, 4, 200, 24);
    L_SW_Code->Font()->SetSize(16);
    L_SW_Code->Font()->SetColor(clGray);
    L_SW_Desc = Make_Control<TLabel>(this, P_Title, QStringLiteral("L_SW_Desc"));
    L_SW_Desc->SetBounds(12, 32, 400, 16);
    L_SW_Desc->Font()->SetStyle({fsBold});

    PageControl1 = Make_Control<TPageControl>(this, this, QStringLiteral("PageControl1"), 8, 54, 1067, 236);
    TS_BACnet_Objects = Make_Control<TTabSheet>(this, PageControl1, QStringLiteral("TS_BACnet_Objects"));
    TS_MBus_Requests = Make_Control<TTabSheet>(this, PageControl1, QStringLiteral("TS_MBus_Requests"));
    ACG_BACnet = Make_Table(this, TS_BACnet_Objects, QStringLiteral("ACG_BACnet"), 13);
    ACG_MBus = Make_Table(this, TS_MBus_Requests, QStringLiteral("ACG_MBus"), 8);
    for (TLoomStringGrid *grid : {ACG_BACnet, ACG_MBus}) {
        grid->SetShowHint(true);
        // The grid is captured by value: the loop variable is gone by the time a handler runs, and
        // each handler must keep its own table.
        grid->OnKeyPress = [this, grid](TObject *, QChar &key) { ACG_KeyPress(grid, key); };
        grid->OnGridHint = [this, grid](TObject *, int ARow, int ACol, QString &hint) {
            ACG_GridHint(grid, ARow, ACol, hint);
        };
        grid->OnClickCell = [this, grid](TObject *, int ARow, int ACol) { ACG_ClickCell(grid, ARow, ACol); };
        grid->OnDblClickCell = [this, grid](TObject *, int ARow, int ACol) { ACG_DblClickCell(grid, ARow, ACol); };
    }

    int x = 8;
    // Creates one button of the row and moves x on for the next, so the order of the calls below
    // is the order on screen. The member pointer comes in by reference because it is filled here;
    // the click handler captures only copies, which outlive this constructor.
    auto button = [&](TPbButton *&b, const char *name, void (TFTemplate_Creation::*handler)(TObject *)) {
        b = Make_Control<TPbButton>(this, this, QLatin1String(name), x, 298, 125, 30);
        if (handler)
            b->OnClick = [this, handler](TObject *s) { (this->*handler)(s); };
        // The step is the width of 125 plus a gap of 8: the buttons start at 8, 141, 274 and so
        // on, and the eighth at 939 ends at 1064, inside the client width of 1083.
        x += 133;
    };
    button(Btn_InsRow, "Btn_InsRow", &TFTemplate_Creation::Btn_InsRowClick);
    button(Btn_DelRow, "Btn_DelRow", &TFTemplate_Creation::Btn_DelRowClick);
    button(Btn_CopyRow, "Btn_CopyRow", &TFTemplate_Creation::Btn_CopyRowClick);
    button(Btn_PasteRow, "Btn_PasteRow", &TFTemplate_Creation::Btn_PasteRowClick);
    button(Btn_Import, "Btn_Import", &TFTemplate_Creation::Btn_ImportClick);
    button(Btn_Erase, "Btn_Erase", &TFTemplate_Creation::Btn_EraseClick);
    button(Btn_Create_Template, "Btn_Create_Template", &TFTemplate_Creation::Btn_Create_TemplateClick);
    // Cancel has no handler; its modal result closes the window.
    button(Btn_Cancel, "Btn_Cancel", nullptr);
    Btn_Cancel->SetCancel(true);
    Btn_Cancel->SetModalResult(mrCancel);

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    // Typed rows live only in the window until OK: Escape must not take them
    // away unasked (Cancel and the close box still discard).
    Keep_Open_On_Escape(this);
}

TFTemplate_Creation::~TFTemplate_Creation()
{
    if (FTemplate_Creation == this)
        FTemplate_Creation = nullptr;
}

void TFTemplate_Creation::FormCreate(TObject *)
{
    L_SW_Code->SetCaption(SW_Code);
    SetClientWidth(1083);
    SetClientHeight(337);
    Set_Lang();
}

void TFTemplate_Creation::Set_Lang()
{
    SetCaption(Lang_Text(1400));
    L_SW_Desc->SetCaption(Lang_Text(1401));
    TS_BACnet_Objects->SetCaption(Lang_Text(1402));
    TS_MBus_Requests->SetCaption(Lang_Text(1403));
    // The header texts of both tables follow each other without a gap: 1420 to 1432 for the
    // objects, 1433 to 1440 for the requests. A new column in the first table would run into the
    // second one's texts.
    for (int c = 0; c < 13; ++c)
        ACG_BACnet->SetCells(c, 0, Lang_Text(1420 + c));
    for (int c = 0; c < 8; ++c)
        ACG_MBus->SetCells(c, 0, Lang_Text(1433 + c));
    Fit_Column_Headers(ACG_BACnet);
    Fit_Column_Headers(ACG_MBus);
    // Object table: columns 1 to 12 take texts 1441 to 1452, the row-number
    // column none; request table: columns 0 to 7 take texts 1453 to 1460.
    Hint_BACnet.clear();
    // The empty entry keeps the list index equal to the column number, which ACG_GridHint relies
    // on.
    Hint_BACnet << QString();
    for (int c = 1; c < 13; ++c)
        Hint_BACnet << Lang_Text(1440 + c);
    // Without clearing, a second call would append its texts behind the old ones, and the hints
    // would stay in the former language.
    Hint_MBus.clear();
    for (int c = 0; c < 8; ++c)
        Hint_MBus << Lang_Text(1453 + c);
    const std::pair<TPbButton *, int> buttons[] = {{Btn_Create_Template, 1404}, {Btn_Cancel, 1405},
                                                   {Btn_DelRow, 1406},          {Btn_InsRow, 1407},
                                                   {Btn_CopyRow, 1408},         {Btn_PasteRow, 1409},
                                                   {Btn_Import, 1410},          {Btn_Erase, 1411}};
    for (const auto &[button, text] : buttons) {
        button->SetCaption(Lang_Text(text));
        // Each hint stands eight texts after its caption: 1404 goes with 1412 and 1411 with 1419.
        button->SetHint(Lang_Text(text + 8));
        button->SetShowHint(true);
    }
}

void TFTemplate_Creation::FormShow(TObject *)
{
    // Every showing starts with empty tables. FCopied is not cleared, but with both flags off
    // Btn_PasteRowClick ignores it.
    Do_Copy_BACnet = Do_Copy_MBus = false;
    Erase_Table(ACG_BACnet);
    Erase_Table(ACG_MBus);
    // The page comes to the front before one of its cells is given the focus.
    PageControl1->SetActivePage(TS_BACnet_Objects);
    Focus_First_Cell(ACG_BACnet);
}

TLoomStringGrid *TFTemplate_Creation::Active_Grid() const
{
    // Any page other than the request page answers with the object table.
    return PageControl1->ActivePage() == TS_MBus_Requests ? ACG_MBus : ACG_BACnet;
}

void TFTemplate_Creation::ACG_KeyPress(TLoomStringGrid *grid, QChar &key) { Grid_Enter_Next_Cell(grid, key); }

void TFTemplate_Creation::ACG_GridHint(TLoomStringGrid *grid, int ARow, int ACol, QString &hint)
{
    const QStringList &hints = grid == ACG_BACnet ? Hint_BACnet : Hint_MBus;
    // Only header cells have a hint; elsewhere it is emptied. The bound check matters because the
    // two lists differ in length, 13 entries against 8.
    hint = ARow == 0 && ACol >= 0 && ACol < hints.size() ? hints[ACol] : QString();
}

void TFTemplate_Creation::ACG_ClickCell(TLoomStringGrid *grid, int ARow, int ACol)
{
    // A click on a row number selects the whole row; the header row is excluded.
    if (ACol == 0 && ARow >= 1)
        grid->SelectRows(ARow, 1);
}

void TFTemplate_Creation::ACG_DblClickCell(TLoomStringGrid *grid, int ARow, int ACol)
{
    Grid_DblClick_AutoSize(grid, ARow, ACol);
}

void TFTemplate_Creation::Erase_Table(TLoomStringGrid *grid)
{
    for (int r = 1; r < grid->RowCount(); ++r) {
        // The numbers are written anew because an import into the request table can overwrite
        // column 0. The header row is left alone.
        grid->SetCells(0, r, QString::number(r));
        for (int c = 1; c < grid->ColCount(); ++c)
            grid->SetCells(c, r, QString());
    }
}

void TFTemplate_Creation::Delete_Lists()
{
    List_BACnet.clear();
    List_MBus.clear();
}

// Fills both lists from the grids and answers whether they may be written. The content check comes
// first, then the search for rows cut off by a gap; either one shows its own message, so the
// caller just stops on false.
bool TFTemplate_Creation::Controllo_dati()
{
    auto cells = [](TLoomStringGrid *g) {
        // A row past the end of the grid reads as empty text, so the check may ask for more rows
        // than there are.
        return [g](int c, int r) { return r < g->RowCount() ? g->Cells(c, r) : QString(); };
    };
    const QString refusal = Controllo_Dati_Template(cells(ACG_BACnet), cells(ACG_MBus), List_BACnet, List_MBus);
    if (!refusal.isEmpty()) {
        Show_Error(refusal);
        return false;
    }
    // A row with an empty first cell ends its table in the template: rows
    // typed at or below it would be left out unseen. OK says which row.
    const std::pair<TLoomStringGrid *, TTabSheet *> tables[] = {{ACG_BACnet, TS_BACnet_Objects},
                                                                {ACG_MBus, TS_MBus_Requests}};
    for (const auto &table : tables) {
        // Named, not bound: clang before 16 cannot capture a structured binding.
        TLoomStringGrid *const grid = table.first;
        TTabSheet *const sheet = table.second;
        // Column 1 is the first typed cell of a row and decides whether the row counts.
        const auto keyEmpty = [grid](int r) { return grid->Cells(1, r).trimmed().isEmpty(); };
        const auto holdsText = [grid](int r) { return Template_Row_Holds_Text(grid, r); };
        const int rows = std::min(grid->RowCount(), Template_Table_Rows + 1);
        // With rows 1 and 2 filled, row 3 blank and row 4 filled, the table would end after row 2
        // and lose row 4, so this is refused. A negative Row means that nothing is cut off.
        const TTable_End end = Find_Table_End(sheet->Caption(), grid->Cells(1, 0), rows, keyEmpty, holdsText);
        if (end.Row < 0)
            continue;
        Show_Error(end.Text);
        // The refused row may be on the page that is not open, so its page is brought up before
        // the row is selected and the grid focused.
        PageControl1->SetActivePage(sheet);
        Select_Table_End(grid, end, 1);
        if (grid->CanFocus())
            SetActiveControl(grid);
        return false;
    }
    return true;
}

void TFTemplate_Creation::Btn_Create_TemplateClick(TObject *)
{
    // Controllo_dati can refuse after the lists were filled, and the return below leaves them so;
    // clearing here keeps those entries out of this attempt.
    Delete_Lists();
    if (!Controllo_dati())
        return;
    // A text the template cannot keep is named where it stands before a name
    // is asked for (the writer's own refusal cannot say which cell).
    const std::pair<TLoomStringGrid *, TTabSheet *> tables[] = {{ACG_BACnet, TS_BACnet_Objects},
                                                                {ACG_MBus, TS_MBus_Requests}};
    for (const auto &table : tables) {
        const TCell_Refusal refusal = Find_Unkept_Cell(table.second->Caption(), *table.first, Template_Table_Rows,
                                                       QStringLiteral("text of an XML element"));
        if (refusal.Col < 0)
            continue;
        Show_Error(refusal.Text);
        PageControl1->SetActivePage(table.second);
        Select_Unkept_Cell(table.first, refusal);
        if (table.first->CanFocus())
            SetActiveControl(table.first);
        Delete_Lists();
        return;
    }
    QString path;
    // The function is tested before the call because calling an empty std::function throws. If
    // none is installed or it answers false, nothing is written.
    if (Ask_Template_Name && Ask_Template_Name(path)) {
        try {
            Create_Template_XML_File(path, List_BACnet, List_MBus);
        } catch (const Exception &e) {
            Show_Error(e.Message());
        }
    }
    Delete_Lists();
}

void TFTemplate_Creation::Btn_InsRowClick(TObject *)
{
    TLoomStringGrid *g = Active_Grid();
    // The lowest place for a new row is 1, which keeps the header row from being pushed down.
    const int at = std::max(1, g->Row());
    const int last = g->RowCount() - 1;
    // The table has a fixed number of rows, so an insert drops the last one; whether that row
    // holds text is passed on for the decision.
    if (!Room_For_Insert(PageControl1->ActivePage()->Caption(), last, Template_Row_Holds_Text(g, last)))
        return;
    // The copy runs from the bottom up, since from the top down it would repeat one row all the
    // way. With at = 2 and a last row of 5, row 4 goes to 5, 3 to 4 and 2 to 3, and then row 2 is
    // emptied. Column 0 stays, so the numbering remains in order.
    for (int r = g->RowCount() - 1; r > at; --r)
        for (int c = 1; c < g->ColCount(); ++c)
            g->SetCells(c, r, g->Cells(c, r - 1));
    for (int c = 1; c < g->ColCount(); ++c)
        g->SetCells(c, at, QString());
}

void TFTemplate_Creation::Btn_DelRowClick(TObject *)
{
    TLoomStringGrid *g = Active_Grid();
    const int at = g->Row();
    // The row test comes first, so no question is asked when the header row is current.
    if (at < 1 || !Ask(Lang_Text(1488) + QString::number(at)))
        return;
    // Here the copy runs from the top down, each row taking the one below before that one is
    // overwritten. It stops one row early because it reads row r + 1.
    for (int r = at; r < g->RowCount() - 1; ++r)
        for (int c = 1; c < g->ColCount(); ++c)
            g->SetCells(c, r, g->Cells(c, r + 1));
    // The last row has nothing below it to take over and would otherwise appear twice.
    for (int c = 1; c < g->ColCount(); ++c)
        g->SetCells(c, g->RowCount() - 1, QString());
}

void TFTemplate_Creation::Btn_CopyRowClick(TObject *)
{
    TLoomStringGrid *g = Active_Grid();
    FCopied.clear();
    // The row number is copied too, only so that an index in FCopied equals its column; pasting
    // skips it.
    for (int c = 0; c < g->ColCount(); ++c)
        FCopied << g->Cells(c, g->Row());
    // The flags record the source table, and copying from one table ends pasting into the other.
    Do_Copy_BACnet = g == ACG_BACnet;
    Do_Copy_MBus = g == ACG_MBus;
}

void TFTemplate_Creation::Btn_PasteRowClick(TObject *)
{
    TLoomStringGrid *g = Active_Grid();
    // A row copied from the other table does not fit this one.
    if ((g == ACG_BACnet && !Do_Copy_BACnet) || (g == ACG_MBus && !Do_Copy_MBus) || g->Row() < 1)
        return;
    // Pasting replaces the typed cells of the current row, empty ones included, and moves no other
    // row.
    for (int c = 1; c < g->ColCount() && c < FCopied.size(); ++c)
        g->SetCells(c, g->Row(), FCopied[c]);
}

void TFTemplate_Creation::Btn_ImportClick(TObject *)
{
    TFileDialogOptions options;
    options.Filter = QStringLiteral("CSV File (*.csv)|*.csv");
    const TFileDialogResult chosen = FileDialogs().Open(options);
    if (!chosen.Accepted)
        return;
    if (!QFileInfo::exists(chosen.FileName)) {
        Show_Error(Lang_Text(1491));
        return;
    }
    // The question comes only once the file is known to exist, and before any cell changes.
    if (!Ask(Lang_Text(1490)))
        return;
    TLoomStringGrid *g = Active_Grid();
    // In the object table the values start after the row number. In the request table the first
    // value of each line lands in column 0, in place of the number.
    Import_CSV(g, chosen.FileName, g == ACG_BACnet ? 1 : 0);
}

void TFTemplate_Creation::Import_CSV(TLoomStringGrid *grid, const QString &fileName, int firstCol)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        // Both values go in with one arg call, so a "%2" within the file name is not taken for a
        // placeholder.
        Show_Error(QStringLiteral("Cannot read \"%1\": %2").arg(fileName, file.errorString()));
        return;
    }
    // Only cells the file has a value for are written. The table is not erased first, so a line
    // with two values leaves the later columns of its row as they were, and rows past the end of
    // the file keep their text.
    for (const TTemplate_CSV_Cell &cell : Template_CSV_Cells(file.readAll(), firstCol, grid->ColCount(), grid->RowCount()))
        grid->SetCells(cell.Col, cell.Row, cell.Text);
}

void TFTemplate_Creation::Btn_EraseClick(TObject *)
{
    // Only the table of the open page is emptied.
    if (Ask(Lang_Text(1489)))
        Erase_Table(Active_Grid());
}
