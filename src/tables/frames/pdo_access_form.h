#pragma once

// The CANopen PDO dialog: the receive and the transmit PDOs of the converter,
// each tied byte by byte to the exchange memory, kept in PDO_CANopen.xml.

#include "platform/ui/form_on_demand.h"
#include "tables/points/table_editor_form.h"

class TFSet_PDO_Access : public TTable_Editor_Form
{
public:
    explicit TFSet_PDO_Access(TComponent *owner);
    ~TFSet_PDO_Access() override;

    void FormCreate(TObject *Sender);
    void Set_Lang() override;

    // Exchange-memory positions the receive / transmit addresses may use.
    int PROFINET_NByte_IN = 0;
    int PROFINET_NByte_OUT = 0;

    TLoomColumnGrid *sga() const { return Grid(0); }
    TLoomColumnGrid *sgb() const { return Grid(1); }
    TTabSheet *TS_Receive_PDO() const { return Sheet(0); }
    TTabSheet *TS_Transmit_PDO() const { return Sheet(1); }

protected:
    QString File_Path() const override;
    QString Root_Name() const override;
    QString Version_Comment() const override { return QString(); }
    int Data_Rows() const override;
    void Prepare_Show() override;
    TRefusal Check_Tables(const std::vector<TTable_Rows> &tables) const override;
    int Delete_Question() const override { return 688; }
};
extern TFormOnDemand<TFSet_PDO_Access> FSet_PDO_Access;
