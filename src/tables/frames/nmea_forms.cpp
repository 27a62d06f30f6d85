/*
 * Gives the receive and the transmit PGN dialog one shared implementation, where a flag fixed at
 * construction picks the column shapes, captions, file and row check. The rules themselves live in
 * nmea_tables; this code passes them the first table and a byte limit. That limit is stored in the
 * concrete form, and Prepare_Show has to fill it before Check_Tables reads it.
 */
#include "tables/frames/nmea_forms.h"

#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "platform/ui/stdctrls.h"
#include "tables/frames/nmea_tables.h"

TFormOnDemand<TFReceiveNMEA> FReceiveNMEA;
TFormOnDemand<TFTransmitNMEA> FTransmitNMEA;

TNMEA_Form::TNMEA_Form(TComponent *owner, const QString &name, bool transmit)
    : TTable_Editor_Form(owner, name, TVariant::Plain,
                         transmit ? nmea_tables::Transmit_Shapes() : nmea_tables::Receive_Shapes(), false),
      FTransmit(transmit)
{
    OnCreate = [this](TObject *sender) { FormCreate(sender); };
}

void TNMEA_Form::Prepare_Show()
{
    // The limit fields start at 0, and against 0 a single plain receive row of 8 bytes would
    // already be refused.
    Limit_Ref() = nmea_tables::Byte_Limit;
}

void TNMEA_Form::FormCreate(TObject *)
{
    L_SW_Code->SetCaption(SW_Code);
    SetClientHeight(337);
    SetClientWidth(810);
    Set_Lang();
}

void TNMEA_Form::Set_Lang()
{
    // Both dialogs keep their texts in the same order from their base, so the OK caption is 906
    // for transmit and 882 for receive.
    const int base = FTransmit ? 904 : 880;
    SetCaption(Lang_Text(base));
    L_SW_Desc->SetCaption(Lang_Text(base + 1));
    Btn_OK->SetCaption(Lang_Text(base + 2));
    Btn_Cancel->SetCaption(Lang_Text(base + 3));
    Btn_DelRow->SetCaption(Lang_Text(base + 4));
    Btn_InsRow->SetCaption(Lang_Text(base + 5));
    Set_Headers(0);
}

QString TNMEA_Form::File_Path() const
{
    return FTransmit ? NMEA_Send_Frames_File : NMEA_Rec_Frames_File;
}

QString TNMEA_Form::Root_Name() const
{
    return nmea_tables::Root_Name();
}

QString TNMEA_Form::Version_Comment() const
{
    return nmea_tables::Version_Comment();
}

int TNMEA_Form::Data_Rows() const
{
    return nmea_tables::Table_Rows;
}

TRefusal TNMEA_Form::Check_Tables(const std::vector<TTable_Rows> &tables) const
{
    // Without a table there is nothing to refuse, and tables[0] would be out of range.
    if (tables.empty())
        return std::nullopt;
    return FTransmit ? nmea_tables::Check_Transmit(tables[0], Limit()) : nmea_tables::Check_Receive(tables[0], Limit());
}

TFReceiveNMEA::TFReceiveNMEA(TComponent *owner) : TNMEA_Form(owner, QStringLiteral("FReceiveNMEA"), false) {}

TFReceiveNMEA::~TFReceiveNMEA()
{
    // Cleared just when the holder points at this instance, so destroying another one leaves it
    // alone.
    if (FReceiveNMEA == this)
        FReceiveNMEA = nullptr;
}

TFTransmitNMEA::TFTransmitNMEA(TComponent *owner) : TNMEA_Form(owner, QStringLiteral("FTransmitNMEA"), true) {}

TFTransmitNMEA::~TFTransmitNMEA()
{
    if (FTransmitNMEA == this)
        FTransmitNMEA = nullptr;
}
