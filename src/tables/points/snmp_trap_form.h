#pragma once

// The SNMP trap dialog of the SNMP agent edition: the read list (traps) and
// the write list on two tab sheets, kept in the project's SNMP_Trap.xml.
// Column 0 numbers the enabled rows (the trap index), not the rows.

#include "platform/ui/form_on_demand.h"
#include "tables/points/table_editor_form.h"

class TStringList;

class TFSNMP_Trap_Access : public TTable_Editor_Form
{
public:
    explicit TFSNMP_Trap_Access(TComponent *owner);
    ~TFSNMP_Trap_Access() override;

    void FormCreate(TObject *Sender);
    void Set_Lang() override;
    // A click on an enable box renumbers that table.
    void Grid_CheckBoxClick(int table, int ACol, int ARow) override;
    // Column 0 of a grid := 1, 2, ... on the enabled rows, empty on the others.
    static void Index_Row_Build(TLoomColumnGrid *grid);

    TLoomColumnGrid *ACG_SNMP_Read() const { return Grid(0); }
    TLoomColumnGrid *ACG_SNMP_Write() const { return Grid(1); }
    TStringList *Hint_SNMP_Read() const { return FHints[0].get(); }
    TStringList *Hint_SNMP_Write() const { return FHints[1].get(); }
    bool Do_Copy_In_Read() const { return Copied(0); }
    bool Do_Copy_In_Write() const { return Copied(1); }
    int NByte_IN = 1024;
    int NByte_OUT = 1024;

protected:
    QString File_Path() const override;
    QString Root_Name() const override;
    QString Version_Comment() const override;
    int Data_Rows() const override;
    void Prepare_Show() override;
    void After_Load() override;
    QString Fresh_Cell(int table, int col) const override;
    TRefusal Check_Tables(const std::vector<TTable_Rows> &tables) const override;
    int Delete_Question() const override { return 2075; }
    QString Column_Hint(int table, int col) const override;

private:
    std::unique_ptr<TStringList> FHints[2];
};
extern TFormOnDemand<TFSNMP_Trap_Access> FSNMP_Trap_Access;
