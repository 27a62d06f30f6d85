#pragma once

// The J1939 PGN dialogs: the parameter groups the converter receives
// (TFReceiveJ1939, J1939_Rec_Frames.xml) and transmits (TFTransmitJ1939,
// J1939_Send_Frames.xml), with row copy and paste, header hints, Enter to the
// next cell and a click on a row number that selects the row.

#include "platform/ui/form_on_demand.h"
#include "tables/points/table_editor_form.h"

class TStringList;

class TJ1939_Form : public TTable_Editor_Form
{
public:
    TJ1939_Form(TComponent *owner, const QString &name, bool transmit);
    ~TJ1939_Form() override;

    void FormCreate(TObject *Sender);
    void Set_Lang() override;
    // A click on a cell: on a row number it selects the whole row.
    void ClickCell(int ARow, int ACol);

    TLoomColumnGrid *sga() const { return Grid(0); }
    bool Do_Copy() const { return Copied(0); }
    // Header hints of the data columns, column 1 first.
    TStringList *Hints() const { return FHints.get(); }

protected:
    QString File_Path() const override;
    QString Root_Name() const override;
    QString Version_Comment() const override;
    int Data_Rows() const override;
    void Prepare_Show() override;
    void Load_Tables() override;
    TRefusal Check_Tables(const std::vector<TTable_Rows> &tables) const override;
    int Delete_Question() const override { return FTransmit ? 2543 : 2447; }
    QString Column_Hint(int table, int col) const override;

    // The limit of the data bytes of all rows, set at every showing.
    virtual void Set_Limit() = 0;
    virtual int Limit() const = 0;

private:
    bool FTransmit;
    std::unique_ptr<TStringList> FHints;
};

class TFReceiveJ1939 : public TJ1939_Form
{
public:
    explicit TFReceiveJ1939(TComponent *owner);
    ~TFReceiveJ1939() override;
    int NUM_BYTE_IN = 0;
    TStringList *Hint_ReceiveJ1939() const { return Hints(); }

protected:
    void Set_Limit() override;
    int Limit() const override { return NUM_BYTE_IN; }
};
extern TFormOnDemand<TFReceiveJ1939> FReceiveJ1939;

class TFTransmitJ1939 : public TJ1939_Form
{
public:
    explicit TFTransmitJ1939(TComponent *owner);
    ~TFTransmitJ1939() override;
    int NUM_BYTE_OUT = 0;
    TStringList *Hint_TransmitJ1939() const { return Hints(); }

protected:
    void Set_Limit() override;
    int Limit() const override { return NUM_BYTE_OUT; }
};
extern TFormOnDemand<TFTransmitJ1939> FTransmitJ1939;
