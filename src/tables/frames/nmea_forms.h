/*
 * Declares a common dialog base and two thin concrete forms. The base answers the table editor's
 * hooks, while each concrete form owns the byte limit under its own public name and lends it to
 * the base through Limit_Ref and Limit. Prepare_Show writes through the first, Check_Tables reads
 * through the second.
 */
#pragma once

// The NMEA 2000 PGN dialogs: the parameter groups the converter receives
// (TFReceiveNMEA, NMEA_Rec_Frames.xml) and transmits (TFTransmitNMEA,
// NMEA_Send_Frames.xml).

#include "platform/ui/form_on_demand.h"
#include "tables/points/table_editor_form.h"

class TNMEA_Form : public TTable_Editor_Form
{
public:
    TNMEA_Form(TComponent *owner, const QString &name, bool transmit);

    void FormCreate(TObject *Sender);
    void Set_Lang() override;

    TLoomColumnGrid *sga() const { return Grid(0); }

protected:
    QString File_Path() const override;
    QString Root_Name() const override;
    QString Version_Comment() const override;
    int Data_Rows() const override;
    void Prepare_Show() override;
    TRefusal Check_Tables(const std::vector<TTable_Rows> &tables) const override;
    // Each number directly follows the refusal texts of the matching row check, which end at 928
    // and 902.
    int Delete_Question() const override { return FTransmit ? 929 : 903; }

    // The limit of the data bytes of all rows, set at every showing.
    virtual int &Limit_Ref() = 0;
    // Returned by value and const, because the const Check_Tables needs it and must not change it.
    virtual int Limit() const = 0;

private:
    bool FTransmit;
};

class TFReceiveNMEA : public TNMEA_Form
{
public:
    explicit TFReceiveNMEA(TComponent *owner);
    ~TFReceiveNMEA() override;
    // Stays 0 until Prepare_Show has run.
    int NUM_BYTE_IN = 0;

protected:
    int &Limit_Ref() override { return NUM_BYTE_IN; }
    int Limit() const override { return NUM_BYTE_IN; }
};
extern TFormOnDemand<TFReceiveNMEA> FReceiveNMEA;

class TFTransmitNMEA : public TNMEA_Form
{
public:
    explicit TFTransmitNMEA(TComponent *owner);
    ~TFTransmitNMEA() override;
    int NUM_BYTE_OUT = 0;

protected:
    int &Limit_Ref() override { return NUM_BYTE_OUT; }
    int Limit() const override { return NUM_BYTE_OUT; }
};
extern TFormOnDemand<TFTransmitNMEA> FTransmitNMEA;
