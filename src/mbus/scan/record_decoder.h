#pragma once

#include "mbus/scan/scan_records.h"
#include "mbus/scan/text_pool.h"
#include "mbus/scan/value_decoder.h"

#include <QString>
#include <cstdint>
#include <ctime>

// Walks the data records of one M-Bus application-layer payload and turns each
// into a TVariable_MBus. Every read stays inside the record area: a record that
// runs past it, or that carries more than ten DIFEs or VIFEs, ends the walk;
// the records before it stay and the fault is counted in Errors.
class TRecordDecoder
{
public:
    // In a wireless scan an idle filler (2Fh) becomes a placeholder variable.
    bool Wireless = false;
    // Records refused because they ran past the area or carried too many
    // extension bytes, since construction.
    int Errors = 0;

    // Decodes the records of area[0..Last] into `list`. Returns 1, or 0 when a
    // DIF 1Fh announced more records in the next telegram.
    int Decode_Records(TVariableList &list, int Last, const uint8_t *area);

    // The shared text blocks the decoded texts come from.
    TTextPool &Texts() { return FTexts; }

private:
    void Refresh_Stamp();

    uint8_t App_Data_Val[kMaxDataBytes + kDataSlack] = {};
    uint8_t App_Vife_Val[kMaxVifes + 1] = {};
    // The time of decoding, read again when the second changes.
    std::time_t FStampSecond = -1;
    double FStamp = 0;
    // The records' texts: one shared block for many of them.
    TTextPool FTexts;
};

// The texts of the function field and of the data-field codes.
const QString &Function_Field_Text(int functionField);
