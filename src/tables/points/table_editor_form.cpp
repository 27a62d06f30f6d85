/*
 * Runs a modal editor for one or more tables kept in an XML file, with the layout taken from
 * TTable_Shape records. The constructor builds panels, buttons and grids; each showing then clears
 * the grids, lays the file's rows over them and lets the derived form finish in After_Load. OK
 * checks the rows, looks for text past the table end and for text the file cannot keep, and writes
 * only after that. One table index runs through FShapes, FGrids, FSheets, FPress and FCopied, so
 * these must stay in the same order. FLoad_Error links loading to saving: it makes OK ask before
 * overwriting a file that was not read whole.
 */
#include "tables/points/table_editor_form.h"

#include "app/header_fit.h"

#include "app/dialog_keys.h"
#include "app/shared_state.h"
#include "app/shell_look.h"
#include "app/table_cell_refusal.h"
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

#include <QFileInfo>

void Table_Error(const QString &text)
{
    MessageBoxes().Show(text, QStringLiteral("Error"), TMsgIcon::Error, TMsgButtons::OK);
}

TTable_Editor_Form::TTable_Editor_Form(TComponent *owner, const QString &name, TVariant variant,
                                       std::vector<TTable_Shape> shapes, bool sheets)
    : TForm(owner), FVariant(variant), FShapes(std::move(shapes))
{
    SetName(name);
    if (FVariant == TVariant::Own) {
        SetBorderStyle(bsDialog);
        SetBorderIcons({biSystemMenu});
    } else {
        SetBorderStyle(bsSizeable);
        SetBorderIcons({biSystemMenu, biMaximize});
    }
    SetPosition(poScreenCenter);
    SetColor(TColor(Shell_Form_Color));
    Font()->SetName(QStringLiteral("Verdana"));
    Font()->SetHeight(-11);
    SetClientHeight(337);
    // FCopied and FPress are indexed by table, so they get their size before any grid handler can
    // run.
    FCopied.assign(FShapes.size(), false);
    FPress.assign(FShapes.size(), {-1, -1});
    Create_Controls(sheets);
    OnShow = [this](TObject *sender) { FormShow(sender); };
    // Typed rows live only in the window until OK: Escape must not take them
    // away unasked (Cancel and the close box still discard).
    Keep_Open_On_Escape(this);
    // PageControl1 is made by Create_Controls, so this test has to follow that call. Setting the
    // handler here also means the page selection made while building does not run it.
    if (PageControl1)
        PageControl1->OnChange = [this](TObject *) {
            // The page brought up gave the keyboard to its table; on a cell
            // that takes no text (never visited: its home cell) it moves to
            // the first one that does. A check box is toggled, not typed
            // into: on one the keyboard goes to the first cell of its row
            // that takes text, or the first typed value would be lost and
            // every later one land a column early.
            TLoomColumnGrid *grid = Grid(Active_Table());
            // When the keyboard is elsewhere, for instance on a button, a page change must not
            // pull it into the table.
            if (!grid->Focused())
                return;
            const int col = grid->Col(), row = grid->Row();
            // A column of width 0 is hidden, so a cell there can be current without the user
            // seeing it; it is treated like one that cannot be edited.
            if (grid->ColWidths(col) <= 0 || !grid->IsEditable(col, row)) {
                Focus_First_Cell(grid);
            } else if (grid->HasCheckBox(col, row)) {
                const int first = First_Typed_Col(grid, row);
                // A negative result means the row has no cell to type into, and the selection then
                // stays on the check box.
                if (first >= 0 && first != col)
                    grid->MoveColRow(first, row, true, true);
            }
        };
}

TTable_Editor_Form::~TTable_Editor_Form() = default;

void TTable_Editor_Form::Create_Controls(bool sheets)
{
    P_Title = Make_Control<TPanel>(this, this, QStringLiteral("P_Title"));
    P_Title->SetAlign(TAlign::alTop);
    P_Title->SetHeight(69);
    P_Title->SetBevelOuter(bvNone);
    P_Title->SetShowCaption(false);
    P_Title->SetColor(TColor(Shell_Form_Color));

    L_SW_Code = Make_Control<TLabel>(this, P_Title, QStringLiteral("L_SW_Code"));
    L_SW_Code->SetParentFont(false);
    L_SW_Code->Font()->SetName(QStringLiteral("Verdana"));
    L_SW_Code->Font()->SetHeight(-32);
    L_SW_Code->Font()->SetColor(clGray);
    L_SW_Code->SetLeft(16);
    L_SW_Code->SetTop(8);
    L_SW_Code->SetCaption(QString());

    L_SW_Desc = Make_Control<TLabel>(this, P_Title, QStringLiteral("L_SW_Desc"));
    L_SW_Desc->SetParentFont(false);
    L_SW_Desc->Font()->SetName(QStringLiteral("Verdana"));
    L_SW_Desc->Font()->SetHeight(-11);
    L_SW_Desc->Font()->SetStyle({fsBold});
    L_SW_Desc->Font()->SetColor(clGray);
    L_SW_Desc->SetLeft(16);
    L_SW_Desc->SetTop(42);
    L_SW_Desc->SetCaption(QString());

    P_Button = Make_Control<TPanel>(this, this, QStringLiteral("P_Button"));
    P_Button->SetAlign(TAlign::alBottom);
    P_Button->SetHeight(40);
    P_Button->SetBevelOuter(bvNone);
    P_Button->SetShowCaption(false);
    P_Button->SetColor(TColor(Shell_Form_Color));

    auto button = [this](const char *name) {
        auto *b = Make_Control<TPbButton>(this, P_Button, QLatin1String(name));
        b->SetStyle(TPbButtonStyle::bsEncarta);
        b->SetTabStop(true);
        return b;
    };
    Btn_OK = button("Btn_OK");
    Btn_OK->OnClick = [this](TObject *sender) { Btn_OKClick(sender); };
    Btn_Cancel = button("Btn_Cancel");
    // Cancel needs no click handler: the modal result alone closes the dialog, with no check and
    // no write.
    Btn_Cancel->SetModalResult(mrCancel);
    // The Own variant gets only OK and Cancel. The row buttons keep their null pointers there, and
    // Place_Buttons relies on that to skip them.
    if (FVariant != TVariant::Own) {
        Btn_DelRow = button("Btn_DelRow");
        Btn_DelRow->OnClick = [this](TObject *sender) { Btn_DelRowClick(sender); };
        Btn_InsRow = button("Btn_InsRow");
        Btn_InsRow->OnClick = [this](TObject *sender) { Btn_InsRowClick(sender); };
    }
    if (FVariant == TVariant::Clip) {
        Btn_CopyRow = button("Btn_CopyRow");
        Btn_CopyRow->OnClick = [this](TObject *sender) { Btn_CopyRowClick(sender); };
        Btn_PasteRow = button("Btn_PasteRow");
        Btn_PasteRow->OnClick = [this](TObject *sender) { Btn_PasteRowClick(sender); };
    }
    Place_Buttons(16);
    // The Own variant gets no grids from here. FGrids stays empty, so loops over it do nothing and
    // the row buttons' handlers test for it first.
    if (FVariant == TVariant::Own)
        return;

    if (sheets) {
        PageControl1 = Make_Control<TPageControl>(this, this, QStringLiteral("PageControl1"));
        PageControl1->SetAlign(TAlign::alClient);
    }
    for (size_t t = 0; t < FShapes.size(); ++t) {
        TWinControl *parent = this;
        if (PageControl1) {
            auto *sheet = new TTabSheet(this);
            sheet->SetName(FShapes[t].Sheet_Name);
            sheet->SetPageControl(PageControl1);
            // Sheets are added in shape order, so FSheets[t] belongs to FGrids[t]; Active_Table
            // turns a page back into a table index that way.
            FSheets.push_back(sheet);
            parent = sheet;
        }
        FGrids.push_back(Create_Grid(parent, FShapes[t], int(t)));
    }
    if (PageControl1)
        PageControl1->SetActivePageIndex(0);
}

void TTable_Editor_Form::Place_Buttons(int okLeft)
{
    // Buttons are 110 wide and in the Clip variant stand 118 apart: 16, 134, 252, 370, 488, 606,
    // which leaves gaps of 8. Only the left edge of OK can be chosen by the caller.
    const int lefts[] = {okLeft, 134, 252, FVariant == TVariant::Clip ? 370 : 368, 488, 606};
    TPbButton *buttons[] = {Btn_OK, Btn_Cancel, Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow};
    for (int i = 0; i < 6; ++i)
        if (buttons[i])
            buttons[i]->SetBounds(lefts[i], 6, 110, 28);
}

TLoomColumnGrid *TTable_Editor_Form::Create_Grid(TWinControl *parent, const TTable_Shape &shape, int table)
{
    auto *grid = Make_Control<TLoomColumnGrid>(this, parent, shape.Grid_Name);
    grid->SetAlign(TAlign::alClient);
    // One column more than the shape lists, because column 0 is the fixed number column. Shape
    // entry c is therefore grid column c + 1 throughout.
    grid->SetColCount(int(shape.Columns.size()) + 1);
    // Just the header and one data row for now; Set_Data_Rows gives the grid its real height when
    // the form is shown.
    grid->SetRowCount(2);
    grid->SetFixedCols(1);
    grid->SetFixedRows(1);
    grid->SetDefaultRowHeight(22);
    grid->SetScrollBars(ssBoth);
    grid->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
                                  goColSizing, goEditing});
    grid->FixedFont()->SetStyle({fsBold});
    // A pick list opens as wide as its longest item.
    grid->Navigation()->SetAutoComboDropSize(true);
    grid->SetColWidths(0, shape.N_Width);
    for (size_t c = 0; c < shape.Columns.size(); ++c) {
        const TColumn_Shape &col = shape.Columns[c];
        TGridColumnItem *item = grid->Columns()->Items(int(c) + 1);
        item->SetEditor(col.Editor);
        item->SetName(col.Attribute);
        if (!col.Items.isEmpty())
            item->ComboItems()->AddStrings(col.Items);
        // With clNone the item's colour is not touched.
        if (col.Color != clNone)
            item->SetColor(col.Color);
        grid->SetColWidths(int(c) + 1, col.Width);
    }
    grid->Columns()->Items(0)->SetReadOnly(true);

    // OnClick brings no coordinates, so the point of the last press is kept for it, separately for
    // each table.
    grid->OnMouseDown = [this, table](TObject *, TMouseButton, TShiftState, int X, int Y) {
        FPress[size_t(table)] = {X, Y};
    };
    grid->OnClick = [this, table, grid](TObject *) {
        // Starting from -1 lets a press outside the cells be told from a real cell, so
        // Grid_ClickCell is not called for it.
        int col = -1, row = -1;
        grid->MouseToCell(FPress[size_t(table)].first, FPress[size_t(table)].second, col, row);
        if (col >= 0 && row >= 0)
            Grid_ClickCell(table, row, col);
    };
    // Grid_CheckBoxClick takes column before row, while Grid_ClickCell and Grid_DblClickCell take
    // row before column. Both are plain ints, so the compiler will not notice a swap.
    grid->OnCheckBoxClick = [this, table](TObject *, int ACol, int ARow, bool) { Grid_CheckBoxClick(table, ACol, ARow); };
    // The cell's double click, also when the first click opened the cell's
    // editor and the second one landed in it.
    grid->OnDblClickCell = [this, table](TObject *, int ARow, int ACol) {
        if (ACol >= 0 && ARow >= 0)
            Grid_DblClickCell(table, ARow, ACol);
    };
    grid->OnSetEditText = [this, table, grid](TObject *, int ACol, int ARow, const QString &value) {
        // The event gives the column as displayed, and RealColIndex turns it into the column the
        // shape describes. Only a value that is a whole item of a pick list counts as a choice;
        // other text is passed over.
        const TGridColumnItem *item = grid->ItemOf(grid->RealColIndex(ACol));
        if (item && item->Editor() == edComboList && item->ComboItems()->IndexOf(value) >= 0)
            Grid_ComboChange(table, ACol, ARow, value);
    };
    if (FVariant == TVariant::Clip) {
        grid->SetShowHint(true);
        grid->OnGridHint = [this, table](TObject *, int ARow, int ACol, QString &hint) {
            // Only the titles in row 0 have hints. Elsewhere the text is emptied, so no hint of a
            // column shows over its data cells.
            hint = ARow == 0 && ACol >= 1 ? Column_Hint(table, ACol) : QString();
        };
        grid->OnKeyPress = [grid](TObject *, QChar &key) { Grid_Enter_Next_Cell(grid, key); };
    }
    return grid;
}

int TTable_Editor_Form::Active_Table() const
{
    // Without sheets there is a single answer, table 0. The same value is returned when no sheet
    // matches the active page, so callers must still check that there are grids.
    if (!PageControl1)
        return 0;
    const TTabSheet *active = PageControl1->ActivePage();
    for (size_t t = 0; t < FSheets.size(); ++t)
        if (FSheets[t] == active)
            return int(t);
    return 0;
}

void TTable_Editor_Form::Set_Headers(int table)
{
    TLoomColumnGrid *grid = Grid(table);
    const TTable_Shape &shape = Shape(table);
    // A negative text number means there is no translated title: column 0 then shows "N" and a
    // data column its Fixed_Title.
    grid->SetAllCells(0, 0, shape.N_Title >= 0 ? Lang_Text(shape.N_Title) : QStringLiteral("N"));
    for (size_t c = 0; c < shape.Columns.size(); ++c) {
        const TColumn_Shape &col = shape.Columns[c];
        grid->SetAllCells(int(c) + 1, 0, col.Title >= 0 ? Lang_Text(col.Title) : col.Fixed_Title);
    }
    if (TTabSheet *sheet = Sheet(table); sheet && shape.Sheet_Title >= 0)
        sheet->SetCaption(Lang_Text(shape.Sheet_Title));
    // The fitting comes last because it depends on the titles just set; after a language change
    // they may be longer.
    Fit_Column_Headers(grid);
}

void TTable_Editor_Form::Set_Items(int table, int col, const QStringList &items)
{
    TGridColumnItem *item = Grid(table)->Columns()->Items(col);
    // The item may already hold the list from its shape, so adding without clearing would show the
    // entries twice.
    item->ComboItems()->Clear();
    item->ComboItems()->AddStrings(items);
}

void TTable_Editor_Form::Set_Data_Rows(int rows)
{
    for (TLoomColumnGrid *grid : FGrids)
        if (grid->RowCount() != rows + 1)
            grid->SetRowCount(rows + 1);
}

void TTable_Editor_Form::Clear_Tables()
{
    const int rows = Data_Rows();
    // The grids must have their full height before the loop below writes to row number rows.
    Set_Data_Rows(rows);
    for (size_t t = 0; t < FGrids.size(); ++t) {
        TLoomColumnGrid *grid = FGrids[t];
        grid->BeginUpdate();
        const int cols = grid->AllColCount();
        for (int r = 1; r <= rows; ++r) {
            grid->SetAllCells(0, r, QString::number(r));
            // Counting with AllColCount takes in hidden columns too, so no value from an earlier
            // showing stays behind in them.
            for (int c = 1; c < cols; ++c)
                grid->SetAllCells(c, r, Fresh_Cell(int(t), c));
        }
        grid->EndUpdate();
    }
}

void TTable_Editor_Form::Load_Tables()
{
    const TTable_Load load = Read_Table_File(File_Path(), Root_Name(), FShapes, Data_Rows());
    for (size_t t = 0; t < FGrids.size() && t < load.Tables.size(); ++t) {
        TLoomColumnGrid *grid = FGrids[t];
        grid->BeginUpdate();
        const TTable_Rows &rows = load.Tables[t];
        // File row i goes to grid row i + 1, below the header. Rows and columns the file does not
        // supply keep the fresh values from Clear_Tables.
        for (size_t i = 0; i < rows.size(); ++i)
            for (int c = 1; c < rows[i].size() && c < grid->AllColCount(); ++c)
                grid->SetAllCells(c, int(i) + 1, rows[i][c]);
        grid->EndUpdate();
    }
    // Reported only after the grids are filled, so rows that could be read are already in place
    // when the message appears.
    Report_Load_Error(load.Error);
}

void TTable_Editor_Form::Report_Load_Error(const QString &error)
{
    // Stored even when empty, which wipes the error of an earlier showing; Confirm_Overwrite asks
    // its question only while this text is set.
    FLoad_Error = error;
    if (!FLoad_Error.isEmpty())
        Table_Error(FLoad_Error);
}

void TTable_Editor_Form::FormShow(TObject *)
{
    // The order matters: Prepare_Show sets what the tables depend on, Clear_Tables empties them,
    // Load_Tables writes over the fresh rows, and After_Load works on the loaded cells.
    Prepare_Show();
    Clear_Tables();
    // A copied row does not outlive a showing, so Paste is told that nothing was copied until Copy
    // is used again.
    FCopied.assign(FShapes.size(), false);
    Load_Tables();
    After_Load();
    for (TLoomColumnGrid *grid : FGrids)
        Grid_Home(grid);
    // Tab from the table goes down to the buttons, as they stand, not back
    // to them as they were made (the button band first).
    Order_Tabs_As_Shown(this);
    // Every showing, not only the first: the last one may have ended on a
    // button, which would take the first typed key or Enter.
    Focus_First_Field();
}

void TTable_Editor_Form::Focus_First_Field()
{
    if (!FGrids.empty())
        Focus_First_Cell(Grid(Active_Table()));
}

TTable_Rows TTable_Editor_Form::Table_Rows(int table) const
{
    const TLoomColumnGrid *grid = Grid(table);
    const int key = Shape(table).Key_Col;
    const bool trimmed = Shape(table).Key_Trimmed;
    const int cols = grid->AllColCount();
    TTable_Rows rows;
    for (int r = 1; r < grid->RowCount(); ++r) {
        const QString keyText = grid->AllCells(key, r);
        // The first empty key ends the table. With keys in rows 1, 2 and 4 only two rows are
        // returned, and Check_Table_Ends exists to catch what stands below. A key column of 0 or
        // less means there is no such end.
        if (key > 0 && (trimmed ? keyText.trimmed() : keyText).isEmpty())
            break;
        TTable_Row row;
        row.reserve(cols);
        // The empty entry stands in for column 0, so row[c] is grid column c and the column
        // numbers used by the checks fit.
        row << QString();
        for (int c = 1; c < cols; ++c)
            row << grid->AllCells(c, r);
        rows.push_back(std::move(row));
    }
    return rows;
}

TTable_Rows TTable_Editor_Form::All_Rows(int table) const
{
    const TLoomColumnGrid *grid = Grid(table);
    const int cols = grid->AllColCount();
    TTable_Rows rows;
    // Unlike Table_Rows this does not stop at an empty key, so blank rows are returned too and row
    // positions are kept.
    for (int r = 1; r < grid->RowCount(); ++r) {
        TTable_Row row;
        row << QString();
        for (int c = 1; c < cols; ++c)
            row << grid->AllCells(c, r);
        rows.push_back(std::move(row));
    }
    return rows;
}

bool TTable_Editor_Form::Controllo_dati()
{
    std::vector<TTable_Rows> tables;
    for (int t = 0; t < Table_Count(); ++t)
        tables.push_back(Rows_To_Check(t));
    if (const TRefusal refusal = Check_Tables(tables)) {
        Table_Error(*refusal);
        return false;
    }
    return true;
}

bool TTable_Editor_Form::Confirm_Overwrite() const
{
    if (FLoad_Error.isEmpty())
        return true;
    // Both values go into one arg call, so a "%2" inside the file name is not taken for the second
    // place marker.
    const QString text = QStringLiteral("%1 could not be read whole when the dialog opened:\n%2\n\n"
                                        "Write the tables as they are shown over it?")
                             .arg(QFileInfo(File_Path()).fileName(), FLoad_Error);
    return MessageBoxes().Show(text, QStringLiteral("Confirm"), TMsgIcon::Warning, TMsgButtons::YesNo) == mrYes;
}

bool TTable_Editor_Form::Row_Holds_Text(int table, int row) const
{
    // What a fresh row holds (and a check box, toggled rather than typed) is
    // no text of the user's.
    const TTable_Shape &shape = Shape(table);
    const TLoomColumnGrid *grid = Grid(table);
    for (int c = 1; c < grid->AllColCount(); ++c) {
        // Shape entry c - 1 describes grid column c. A grid column beyond the shape has no entry
        // and is judged by its text alone.
        if (size_t(c) <= shape.Columns.size() && shape.Columns[size_t(c) - 1].Editor == edDataCheckBox)
            continue;
        const QString text = grid->AllCells(c, row);
        if (!text.trimmed().isEmpty() && text != Fresh_Cell(table, c))
            return true;
    }
    return false;
}

bool TTable_Editor_Form::Check_Table_Ends()
{
    for (int t = 0; t < Table_Count(); ++t) {
        const TTable_Shape &shape = Shape(t);
        TLoomColumnGrid *grid = Grid(t);
        const int key = shape.Key_Col;
        if (key <= 0 || key >= grid->AllColCount())
            continue;
        // Emptiness is decided by the same Key_Trimmed rule as in Table_Rows. If the two differed,
        // rows could be left out of the file without this check noticing.
        const auto keyEmpty = [&](int r) {
            const QString text = grid->AllCells(key, r);
            return (shape.Key_Trimmed ? text.trimmed() : text).isEmpty();
        };
        const auto holdsText = [&](int r) { return Row_Holds_Text(t, r); };
        const TTabSheet *sheet = Sheet(t);
        const TTable_End end = Find_Table_End(sheet ? sheet->Caption() : QString(), grid->AllCells(key, 0),
                                              grid->RowCount(), keyEmpty, holdsText);
        if (end.Row < 0)
            continue;
        Table_Error(end.Text);
        // The page has to come to the front first, so that the selection and the focus land in a
        // table the user can see.
        if (PageControl1 && Sheet(t))
            PageControl1->SetActivePage(Sheet(t));
        // The key is a column number of the shape, while the selection needs the displayed
        // position, hence the conversion.
        Select_Table_End(grid, end, grid->DisplColIndex(key));
        if (grid->CanFocus())
            SetActiveControl(grid);
        return false;
    }
    return true;
}

void TTable_Editor_Form::Btn_OKClick(TObject *)
{
    // Each step that fails leaves the dialog open with the typed rows intact. The question about
    // overwriting comes last, so it is asked only when the tables could really be written.
    if (!Controllo_dati())
        return;
    if (!Check_Table_Ends())
        return;
    // A text the file cannot keep is named where it stands before anything
    // is written (the writer's own refusal cannot say which cell).
    for (int t = 0; t < Table_Count(); ++t) {
        TLoomColumnGrid *grid = Grid(t);
        TTabSheet *sheet = Sheet(t);
        const TCell_Refusal refusal = Find_Unkept_Cell(sheet ? sheet->Caption() : QString(), *grid,
                                                       grid->RowCount() - 1, QStringLiteral("value of an XML attribute"));
        if (refusal.Col < 0)
            continue;
        Table_Error(refusal.Text);
        if (PageControl1 && sheet)
            PageControl1->SetActivePage(sheet);
        Select_Unkept_Cell(grid, refusal);
        if (grid->CanFocus())
            SetActiveControl(grid);
        return;
    }
    if (!Confirm_Overwrite())
        return;
    const std::vector<TTable_Rows> tables = Rows_To_Write();
    try {
        Write_Table_File(File_Path(), Root_Name(), Version_Comment(), FShapes, tables);
    } catch (const Exception &e) {
        // A failed write is shown and the modal result stays unset, so the user can correct the
        // cause and press OK again.
        Table_Error(e.Message());
        return;
    }
    // The file now holds what the tables show, so the old load error no longer applies. It must
    // not be cleared before the write has succeeded.
    FLoad_Error.clear();
    SetModalResult(mrOk);
}

std::vector<TTable_Rows> TTable_Editor_Form::Rows_To_Write() const
{
    std::vector<TTable_Rows> tables;
    for (int t = 0; t < Table_Count(); ++t)
        tables.push_back(Table_Rows(t));
    return tables;
}

void TTable_Editor_Form::Btn_DelRowClick(TObject *)
{
    if (FGrids.empty())
        return;
    const int table = Active_Table();
    TLoomColumnGrid *grid = Grid(table);
    const int row = grid->Row();
    // Row 0 is the header and cannot be deleted.
    if (row < 1)
        return;
    if (MessageBoxes().Show(Lang_Text(Delete_Question()) + QString::number(row), QStringLiteral("Confirm"),
                            TMsgIcon::Question, TMsgButtons::YesNo)
        != mrYes)
        return;
    Delete_Grid_Row(row, grid);
}

void TTable_Editor_Form::Btn_InsRowClick(TObject *)
{
    if (FGrids.empty())
        return;
    const int table = Active_Table();
    TLoomColumnGrid *grid = Grid(table);
    const int last = grid->RowCount() - 1;
    const TTabSheet *sheet = Sheet(table);
    // The grid's row count is fixed by Data_Rows, so room for an insert depends on the last row.
    // Row_Holds_Text tells whether the user has typed anything there.
    if (!Room_For_Insert(sheet ? sheet->Caption() : QString(), last, Row_Holds_Text(table, last)))
        return;
    Insert_Grid_Row(grid->Row(), grid);
}

void TTable_Editor_Form::Btn_CopyRowClick(TObject *)
{
    if (FGrids.empty())
        return;
    const int table = Active_Table();
    TLoomColumnGrid *grid = Grid(table);
    if (grid->Row() < 1)
        return;
    Copy_Grid_Row(grid, grid->Row());
    // Only one table can be the source of a copy. After a copy on the first sheet, Paste on the
    // second one passes false to Paste_Grid_Row.
    FCopied.assign(FShapes.size(), false);
    FCopied[size_t(table)] = true;
}

void TTable_Editor_Form::Btn_PasteRowClick(TObject *)
{
    if (FGrids.empty())
        return;
    const int table = Active_Table();
    TLoomColumnGrid *grid = Grid(table);
    Paste_Grid_Row(grid, grid->Row(), FCopied[size_t(table)]);
}

void TTable_Editor_Form::Grid_DblClickCell(int table, int ARow, int ACol)
{
    // In the other variants a double click does nothing here.
    if (FVariant == TVariant::Clip)
        Grid_DblClick_AutoSize(Grid(table), ARow, ACol);
}
