#pragma once

// The CANopen edition's SDO table dialogs: TFSet_SDO_Server_Access (the
// objects other nodes reach in the converter) and TFSet_SDO_Client_Access
// (the objects the converter reaches in other nodes), each with a read and a
// write page.

#include "platform/ui/form_on_demand.h"
#include "tables/frames/sdo_tables.h"
#include "tables/points/table_editor_form.h"

class TSDO_Access_Form : public TTable_Editor_Form
{
public:
    TSDO_Access_Form(TComponent *owner, const QString &name, sdo_tables::TRole role);

    void FormCreate(TObject *Sender);
    void Set_Lang() override;
    // The OK handler and the check under the names the window uses.
    void Btn_OK_Click(TObject *Sender) { Btn_OKClick(Sender); }
    void Btn_DelRow_Click(TObject *Sender) { Btn_DelRowClick(Sender); }

    // Exchange-memory size of the read and the write page, set at every showing.
    int PROFINET_NByte_IN = 0;
    int PROFINET_NByte_OUT = 0;

    TLoomColumnGrid *sga() const { return Grid(0); }
    TLoomColumnGrid *sgb() const { return Grid(1); }
    TTabSheet *TS_SDO_Read() const { return Sheet(0); }
    TTabSheet *TS_SDO_Write() const { return Sheet(1); }

protected:
    QString File_Path() const override;
    QString Root_Name() const override { return sdo_tables::Root_Name(); }
    QString Version_Comment() const override { return QString(); }
    int Data_Rows() const override { return sdo_tables::Table_Rows(FRole); }
    void Prepare_Show() override;
    TRefusal Check_Tables(const std::vector<TTable_Rows> &tables) const override;
    int Delete_Question() const override;

private:
    sdo_tables::TRole FRole;
};

class TFSet_SDO_Server_Access : public TSDO_Access_Form
{
public:
    explicit TFSet_SDO_Server_Access(TComponent *owner);
    ~TFSet_SDO_Server_Access() override;
};
extern TFormOnDemand<TFSet_SDO_Server_Access> FSet_SDO_Server_Access;

class TFSet_SDO_Client_Access : public TSDO_Access_Form
{
public:
    explicit TFSet_SDO_Client_Access(TComponent *owner);
    ~TFSet_SDO_Client_Access() override;
};
extern TFormOnDemand<TFSet_SDO_Client_Access> FSet_SDO_Client_Access;
