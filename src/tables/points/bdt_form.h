#pragma once

// The BACnet/IP broadcast distribution table dialog: up to ten BBMDs of other
// subnets, kept in the project's BACnet_BDT.xml.

#include "platform/ui/form_on_demand.h"
#include "tables/points/table_editor_form.h"

class TStringList;

class TFBACnet_BDT : public TTable_Editor_Form
{
public:
    explicit TFBACnet_BDT(TComponent *owner);
    ~TFBACnet_BDT() override;

    void FormCreate(TObject *Sender);
    void Set_Lang() override;

    TLoomColumnGrid *ACG() const { return Grid(0); }
    // Hints of the data columns, column 1 first.
    TStringList *Hint_BDT() const { return FHint_BDT.get(); }
    bool Do_Copy() const { return Copied(0); }

protected:
    QString File_Path() const override;
    QString Root_Name() const override;
    QString Version_Comment() const override;
    int Data_Rows() const override;
    QString Fresh_Cell(int table, int col) const override;
    TTable_Rows Rows_To_Check(int table) const override { return All_Rows(table); }
    TRefusal Check_Tables(const std::vector<TTable_Rows> &tables) const override;
    int Delete_Question() const override { return 2129; }
    QString Column_Hint(int table, int col) const override;

private:
    std::unique_ptr<TStringList> FHint_BDT;
};
extern TFormOnDemand<TFBACnet_BDT> FBACnet_BDT;
