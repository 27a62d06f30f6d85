#pragma once

#include "mbus/scan/scan_records.h"
#include "mbus/scan/text_pool.h"

#include <QChar>
#include <QString>
#include <cstdint>

// Value information and value decoding of one M-Bus data record, and the
// conversions the decoders share (manufacturer letters, medium texts, BCD).

constexpr uint16_t kNoGroupCode = 65535;
constexpr int kMaxVifes = 10;
// Bytes the value decoder may read past the data of a record; the record
// walk keeps them zero.
constexpr int kDataSlack = 16;
constexpr int kMaxDataBytes = 256;

struct TVifInput
{
    uint8_t VIF = 0;
    uint8_t VIFE = 0;              // the first VIFE
    int DataField = 0;             // 0..15
    uint8_t LVAR = 0;
    int nbyte = 0;
    const uint8_t *Data = nullptr; // kMaxDataBytes + kDataSlack bytes, zero past the data
    const uint8_t *Vifes = nullptr;// kMaxVifes + 1 bytes, zero past the VIFEs
    QChar DecimalSeparator = u'.';
    TTextPool *Texts = nullptr;    // where the texts are made; each its own string when null
};

// Fills type_data, Type_Data_Vife, Desc_Type_Data and the value (Value_Kind
// and what it names).
void Decode_VIF(const TVifInput &in, TVariable_MBus &var);

QChar Man_Letter(uint8_t value);
QString Trova_Man(uint16_t code);    // three letters of a manufacturer code
void Trova_Man_Chars(uint16_t code, char letters[3]);
const QString &Desc_Medium(uint8_t medium);
// Reads the first `count` bytes as BCD, least significant pair first; a last
// high nibble Fh negates. Nibbles Ah..Eh count as 10..14.
int64_t BCD_To_Int(const uint8_t *bytes, int count);
int64_t Power_Ten(int n);
QString Two_Digits(int n);

// The general number format: at most 15 significant digits, no trailing
// zeros, fixed notation while the integer part has at most 15 digits and the
// magnitude is at least 0.00001, else d.dddE[-]x.
QString Format_General(long double value, QChar decimalSeparator);
// The same for value = mantissa x 10^exponent, exact where it can be.
QString Format_Scaled(int64_t mantissa, int exponent, QChar decimalSeparator);
