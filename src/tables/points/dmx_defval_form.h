#pragma once

// The DMX default value dialog of the DMX edition: one row per channel of
// the universe, kept in the project's DMX_Default_Values.xml.

#include "platform/ui/form_on_demand.h"
#include "tables/points/table_editor_form.h"

class TFDMXDefVal : public TTable_Editor_Form
{
public:
    explicit TFDMXDefVal(TComponent *owner);
    ~TFDMXDefVal() override;

    void FormCreate(TObject *Sender);
    void Set_Lang() override;

    TLoomColumnGrid *ACG_DMX_Def_Val() const { return Grid(0); }
    // The channel count of this showing (ParGen.xml's DMX_Num_Channels).
    int Channels() const { return FChannels; }

protected:
    QString File_Path() const override;
    QString Root_Name() const override;
    QString Version_Comment() const override;
    int Data_Rows() const override { return FChannels; }
    void Prepare_Show() override;
    QString Fresh_Cell(int table, int col) const override;
    TTable_Rows Rows_To_Check(int table) const override { return All_Rows(table); }
    TRefusal Check_Tables(const std::vector<TTable_Rows> &tables) const override;
    int Delete_Question() const override { return 0; }

private:
    int FChannels = 512;
};
extern TFormOnDemand<TFDMXDefVal> FDMXDefVal;
