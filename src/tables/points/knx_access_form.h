#pragma once

// The KNX access table dialog of the KNX editions: the converter's KNX
// requests, kept in the project's KNX_SetAccess.xml.

#include "platform/ui/form_on_demand.h"
#include "tables/points/table_editor_form.h"

class TFKNXAccess : public TTable_Editor_Form
{
public:
    explicit TFKNXAccess(TComponent *owner);
    ~TFKNXAccess() override;

    void FormCreate(TObject *Sender);
    void Set_Lang() override;
    // A click on column 0 selects the whole row.
    void Grid_ClickCell(int table, int ARow, int ACol) override;
    // No header double click in this dialog.
    void Grid_DblClickCell(int, int, int) override {}

    TLoomColumnGrid *ACG_KNX_in_Write() const { return Grid(0); }
    bool Do_Copy_In_Write() const { return Copied(0); }
    // The read table is never edited: its section in the file stays empty.
    bool Do_Copy_In_Read() const { return false; }

protected:
    QString File_Path() const override;
    QString Root_Name() const override;
    QString Version_Comment() const override;
    int Data_Rows() const override;
    void Prepare_Show() override;
    void After_Load() override;
    QString Fresh_Cell(int table, int col) const override;
    TRefusal Check_Tables(const std::vector<TTable_Rows> &tables) const override;
    int Delete_Question() const override { return 1000; }
};
extern TFormOnDemand<TFKNXAccess> FKNXAccess;
