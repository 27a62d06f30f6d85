#pragma once

// The DeviceNet master network dialog: the slaves of the network with their
// input and output byte counts, kept in DNETM_Net.xml.

#include "platform/ui/form_on_demand.h"
#include "tables/points/table_editor_form.h"

class TFDNet : public TTable_Editor_Form
{
public:
    explicit TFDNet(TComponent *owner);
    ~TFDNet() override;

    void FormCreate(TObject *Sender);
    void Set_Lang() override;

    TLoomColumnGrid *LSG() const { return Grid(0); }

protected:
    QString File_Path() const override;
    QString Root_Name() const override;
    QString Version_Comment() const override;
    int Data_Rows() const override;
    TRefusal Check_Tables(const std::vector<TTable_Rows> &tables) const override;
    int Delete_Question() const override { return 830; }
};
extern TFormOnDemand<TFDNet> FDNet;
