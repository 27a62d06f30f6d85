#pragma once

// The SNMP manager access dialog of the SNMP manager edition: the requests
// the converter sends to SNMP agents, kept in the project's SNMP_Manager.xml.

#include "platform/ui/form_on_demand.h"
#include "tables/points/table_editor_form.h"

class TStringList;

class TFSNMPManagerAccess : public TTable_Editor_Form
{
public:
    explicit TFSNMPManagerAccess(TComponent *owner);
    ~TFSNMPManagerAccess() override;

    void FormCreate(TObject *Sender);
    void Set_Lang() override;

    TLoomColumnGrid *ACG_SNMP() const { return Grid(0); }
    // Hints of the data columns, column 1 first.
    TStringList *Hint_SNMP() const { return FHint_SNMP.get(); }
    bool Do_Copy_SNMP() const { return Copied(0); }

protected:
    QString File_Path() const override;
    QString Root_Name() const override;
    QString Version_Comment() const override;
    int Data_Rows() const override;
    void Prepare_Show() override;
    void After_Load() override;
    QString Fresh_Cell(int table, int col) const override;
    TRefusal Check_Tables(const std::vector<TTable_Rows> &tables) const override;
    int Delete_Question() const override { return 1142; }
    QString Column_Hint(int table, int col) const override;

private:
    std::unique_ptr<TStringList> FHint_SNMP;
};
extern TFormOnDemand<TFSNMPManagerAccess> FSNMPManagerAccess;
