#pragma once

// The common shape of every point table dialog: a title band, one or two
// tables (each on its own tab sheet, or one table without sheets), a button
// band, and the file the tables come from at every showing and go back to on
// OK.
//
//  - Show: every table is cleared and numbered, then filled from the file. A
//    file that cannot be read whole (not well formed, another dialog's file, a
//    row without a required attribute, more rows than the table holds) is
//    reported with its name; the rows read until then are shown, and the next
//    OK asks before it writes over that file.
//  - OK: every row of every table is checked (the first refusal is shown with
//    its row and rule, the dialog stays open, nothing is written); then the
//    whole file is written and the dialog closes with OK.
//  - Plain variant: Delete Row asks, then the rows below move up; Insert Row.
//    Clip variant: besides, Copy Row and Paste Row through the one row
//    clipboard of the program, header hints, Enter to the next cell and a
//    header double click that fits the column.
//    Own variant: a fixed dialog with only OK and Cancel and no tables of the
//    frame; the dialog builds its own body, reads its file its own way
//    (Load_Tables) and hands the rows to write to the frame (Rows_To_Write),
//    so the check, the overwrite question and the writing stay the frame's.

#include "platform/ui/form.h"
#include "tables/points/table_file.h"

#include <functional>
#include <vector>

class TLabel;
class TPanel;
class TPageControl;
class TTabSheet;
class TPbButton;
class TLoomColumnGrid;

class TTable_Editor_Form : public TForm
{
public:
    enum class TVariant { Plain, Clip, Own };

    TTable_Editor_Form(TComponent *owner, const QString &name, TVariant variant, std::vector<TTable_Shape> shapes,
                       bool sheets);
    ~TTable_Editor_Form() override;

    // ---- the parts of the window
    TPanel *P_Title = nullptr;
    TLabel *L_SW_Code = nullptr;
    TLabel *L_SW_Desc = nullptr;
    TPanel *P_Button = nullptr;
    TPbButton *Btn_OK = nullptr;
    TPbButton *Btn_Cancel = nullptr;
    TPbButton *Btn_DelRow = nullptr;
    TPbButton *Btn_InsRow = nullptr;
    TPbButton *Btn_CopyRow = nullptr;    // Clip variant only
    TPbButton *Btn_PasteRow = nullptr;   // Clip variant only
    TPageControl *PageControl1 = nullptr;

    int Table_Count() const { return int(FGrids.size()); }
    TLoomColumnGrid *Grid(int table) const { return FGrids[size_t(table)]; }
    TTabSheet *Sheet(int table) const { return FSheets.empty() ? nullptr : FSheets[size_t(table)]; }
    const TTable_Shape &Shape(int table) const { return FShapes[size_t(table)]; }
    // The table of the active tab sheet (the first without sheets).
    int Active_Table() const;

    // ---- handlers (wired to the controls; tests call them as the controls do)
    void FormShow(TObject *Sender);
    void Btn_OKClick(TObject *Sender);
    void Btn_DelRowClick(TObject *Sender);
    void Btn_InsRowClick(TObject *Sender);
    void Btn_CopyRowClick(TObject *Sender);
    void Btn_PasteRowClick(TObject *Sender);
    // A double click on a cell of a table (row and column as displayed).
    virtual void Grid_DblClickCell(int table, int ARow, int ACol);
    // A pick made in a pick-list cell of a table.
    virtual void Grid_ComboChange(int table, int ACol, int ARow, const QString &text) {}
    // A click on a cell of a table (row and column as displayed).
    virtual void Grid_ClickCell(int table, int ARow, int ACol) {}
    // A check box of a table toggled by the user (real column).
    virtual void Grid_CheckBoxClick(int table, int ACol, int ARow) {}

    // Checks every row of every table; shows the first refusal and gives false.
    bool Controllo_dati();
    // A row that would end a table's file before rows the user typed (its key
    // is empty): says which, brings it into view and gives false.
    bool Check_Table_Ends();
    // A row of a table holds text the user typed: a cell other than a check
    // box that is neither empty nor what a fresh row holds there.
    bool Row_Holds_Text(int table, int row) const;
    // The rows in use of a table (up to the first empty key), as the file takes them.
    TTable_Rows Table_Rows(int table) const;
    // The text the last show reported about the file; empty when it was read whole.
    const QString &Load_Error() const { return FLoad_Error; }

    // Copy flag of a table: a row of it was copied in this showing.
    bool Copied(int table) const { return FCopied[size_t(table)]; }

    virtual void Set_Lang() = 0;

protected:
    // ---- what each dialog gives
    virtual QString File_Path() const = 0;
    virtual QString Root_Name() const = 0;
    virtual QString Version_Comment() const = 0;
    // Data rows of each table in this showing.
    virtual int Data_Rows() const = 0;
    // Before the tables are cleared: sizes, pick lists, pages.
    virtual void Prepare_Show() {}
    // After the file was read into the tables (also when it could not be read whole).
    virtual void After_Load() {}
    // Text of a cell of a fresh row (the enable column of the Clip dialogs).
    virtual QString Fresh_Cell(int table, int col) const { return QString(); }
    // The rows of a table the check looks at: those in use (up to the first
    // empty key) unless a dialog checks every row.
    virtual TTable_Rows Rows_To_Check(int table) const { return Table_Rows(table); }
    // Every data row of a table.
    TTable_Rows All_Rows(int table) const;
    // The first refusal among the tables' rows to check; none when all pass.
    virtual TRefusal Check_Tables(const std::vector<TTable_Rows> &tables) const = 0;
    // Text index of the Delete Row question.
    virtual int Delete_Question() const = 0;
    // Header hint of a data column (Clip variant); empty for none.
    virtual QString Column_Hint(int table, int col) const { return QString(); }

    // Where the keyboard is when the dialog opens: the active table, on its
    // first editable cell. A dialog with its own body names its own first field.
    virtual void Focus_First_Field();
    // Fills the tables from the file; a dialog with its own body reads its own
    // way and reports a damaged file with Report_Load_Error.
    virtual void Load_Tables();
    // Remembers and shows what went wrong while reading the file: the next OK
    // asks before it writes over that file.
    void Report_Load_Error(const QString &error);
    // The rows OK writes, one list per shape: the rows in use of each table.
    virtual std::vector<TTable_Rows> Rows_To_Write() const;

    // Writes the header row of a table from its shapes' text indices.
    void Set_Headers(int table);
    // Writes a pick list into a column of a table.
    void Set_Items(int table, int col, const QStringList &items);
    // Sets the row count of every table (data rows + header).
    void Set_Data_Rows(int rows);
    void Place_Buttons(int okLeft);

private:
    void Create_Controls(bool sheets);
    TLoomColumnGrid *Create_Grid(TWinControl *parent, const TTable_Shape &shape, int table);
    void Clear_Tables();
    bool Confirm_Overwrite() const;

    TVariant FVariant;
    std::vector<TTable_Shape> FShapes;
    std::vector<TLoomColumnGrid *> FGrids;
    std::vector<TTabSheet *> FSheets;
    std::vector<bool> FCopied;
    QString FLoad_Error;
    // Where the last mouse press of each grid was, for its double click.
    std::vector<std::pair<int, int>> FPress;
};

// Shows `text` in the error box of the table dialogs.
void Table_Error(const QString &text);
