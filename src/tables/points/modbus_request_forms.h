/*
 * Declares the common Modbus request form and its two concrete variants, which pass it a fixed
 * name and the RTU or TCP flag. Index 0 is the read grid and sheet, index 1 the write grid and
 * sheet, and the overrides give the base editor the file, row count and checks.
 */
#pragma once

// The Modbus master request dialogs: TFSetAccess (RTU master editions) and
// TFSetAccessTCP (TCP master), each a read and a write table of requests kept
// in the project's request file.

#include "platform/ui/form_on_demand.h"
#include "tables/points/table_editor_form.h"

class TModbus_Request_Form : public TTable_Editor_Form
{
public:
    TModbus_Request_Form(TComponent *owner, const QString &name, bool tcp);

    void FormCreate(TObject *Sender);
    void Set_Lang() override;

    // Bytes of exchange memory per direction; both stay zero until Prepare_Show sets them and
    // builds the Position lists from them.
    int NByte_IN = 0;
    int NByte_OUT = 0;

    TLoomColumnGrid *ACG_Modbus_Read() const { return Grid(0); }
    TLoomColumnGrid *ACG_Modbus_Write() const { return Grid(1); }
    TTabSheet *TS_Modbus_Read() const { return Sheet(0); }
    TTabSheet *TS_Modbus_Write() const { return Sheet(1); }

protected:
    QString File_Path() const override;
    QString Root_Name() const override;
    QString Version_Comment() const override;
    int Data_Rows() const override;
    void Prepare_Show() override;
    TRefusal Check_Tables(const std::vector<TTable_Rows> &tables) const override;
    int Delete_Question() const override { return FTcp ? 533 : 441; }

private:
    // Must agree with the shapes given to the base, since column numbers and text numbers are
    // chosen by it.
    bool FTcp;
};

class TFSetAccess : public TModbus_Request_Form
{
public:
    explicit TFSetAccess(TComponent *owner);
    ~TFSetAccess() override;
};
extern TFormOnDemand<TFSetAccess> FSetAccess;

class TFSetAccessTCP : public TModbus_Request_Form
{
public:
    explicit TFSetAccessTCP(TComponent *owner);
    ~TFSetAccessTCP() override;
    static bool Check_IP_Address(const QString &text);
};
extern TFormOnDemand<TFSetAccessTCP> FSetAccessTCP;
