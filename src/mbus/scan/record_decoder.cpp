/*
 * Decodes a record area in one forward walk: it reads a record's header bytes, checks that its
 * data fits, stores the raw numbers and texts in a new TVariable_MBus and then lets Decode_VIF
 * fill in the value. The text tables are built on first use and shared afterwards, so most records
 * copy a text instead of formatting one, and texts made per record come from the pool FTexts.
 * App_Data_Val and App_Vife_Val are scratch buffers rewritten for each decoded record, so two
 * threads must not run one decoder at the same time. Records already in the list stay there when
 * the walk stops early.
 */
#include "mbus/scan/record_decoder.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Ten DIFEs bring ten storage nibbles, and the DIF adds one more bit: 41 bits in all, which the
// 64-bit storage number can hold.
constexpr int kMaxDifes = 10;

// What the low nibble of a DIF says about the data that follows the header.
struct TDataField
{
    // Number of data bytes. It is 0 for code 13 as well, because there the LVAR byte supplies the
    // length.
    int Length;
    QString Text;     // DataFieldStr
    QString Desc;     // descdim
    bool Bcd;
};

// The row number is the DIF's low nibble, so the order of the rows must not change; sixteen rows
// cover every value a nibble can take. DIF 0Ch, for example, picks row 12: four bytes of BCD.
const std::array<TDataField, 16> &Data_Fields()
{
    static const std::array<TDataField, 16> t = {{
        {0, QString(), QStringLiteral("No data"), false},
        {1, QStringLiteral("8 Bit Integer"), QStringLiteral("8 Bit Integer"), false},
        {2, QStringLiteral("16 Bit Integer"), QStringLiteral("16 Bit Integer"), false},
        {3, QStringLiteral("24 Bit Integer"), QStringLiteral("24 Bit Integer"), false},
        {4, QStringLiteral("32 Bit Integer"), QStringLiteral("32 Bit Integer"), false},
        {4, QStringLiteral("32 Bit Real"), QStringLiteral("32 Bit real"), false},
        {6, QStringLiteral("48 Bit Integer"), QStringLiteral("48 Bit Integer"), false},
        {8, QStringLiteral("64 Bit Integer"), QStringLiteral("64 Bit Integer"), false},
        {0, QString(), QStringLiteral("Selection for Readout"), false},
        {1, QStringLiteral("2 Digit BCD"), QStringLiteral("2 digit BCD"), true},
        {2, QStringLiteral("4 Digit BCD"), QStringLiteral("4 digit BCD"), true},
        {3, QStringLiteral("6 Digit BCD"), QStringLiteral("6 digit BCD"), true},
        {4, QStringLiteral("8 Digit BCD"), QStringLiteral("8 digit BCD"), true},
        {0, QString(), QString(), false}, // variable length: by LVAR
        {6, QStringLiteral("12 Digit BCD"), QStringLiteral("12 digit BCD"), true},
        {0, QStringLiteral("Special Function"), QString(), false},
    }};
    return t;
}

// "$XX" for every byte value, over static storage so that filling a variable
// copies no text and counts no references.
const std::array<QString, 256> &Hex_Dollar()
{
    // The strings below only point into this buffer, so it must live as long as they and their
    // copies do; that is why it is static.
    static char16_t text[256][3];
    static const std::array<QString, 256> t = [] {
        static const char kHex[] = "0123456789ABCDEF";
        std::array<QString, 256> a;
        for (int i = 0; i < 256; ++i) {
            text[i][0] = u'$';
            text[i][1] = char16_t(kHex[i >> 4]);
            text[i][2] = char16_t(kHex[i & 15]);
            a[size_t(i)] = QString::fromRawData(reinterpret_cast<const QChar *>(text[i]), 3);
        }
        return a;
    }();
    return t;
}

// Splits an LVAR byte into a kind and a byte count. The ranges are tested in rising order, so each
// branch needs only its upper bound. LVAR C3h, for example, gives n = 3 and the text "6 digits",
// as a BCD byte holds two digits.
void Make_Variable_Length(uint8_t lvar, int &n, QString &text, QString &desc, bool &reserved)
{
    reserved = false;
    if (lvar <= 0xBF) {
        n = lvar;
        text = QStringLiteral("Variable Length - ASCII String with %1characters").arg(n);
        desc = QStringLiteral("Variable length: ASCII string with %1 characters").arg(n);
    } else if (lvar <= 0xCF) {
        n = lvar - 0xC0;
        text = QStringLiteral("Variable Length - Positive BCD Number with %1 digits").arg(2 * n);
        desc = QStringLiteral("Variable length: Positive BCD number with %1 *2 digits").arg(n);
    } else if (lvar <= 0xDF) {
        n = lvar - 0xD0;
        text = QStringLiteral("Variable Length - Negative BCD Number with %1 digits").arg(2 * n);
        desc = QStringLiteral("Variable length: Negative BCD number with %1 *2 digits").arg(n);
    } else if (lvar <= 0xEF) {
        n = lvar - 0xE0;
        text = QStringLiteral("Variable Length - Binary Number with %1 Bytes").arg(n);
        desc = QStringLiteral("Variable length: Binary number with %1 bytes").arg(n);
    } else if (lvar <= 0xFA) {
        n = lvar - 0xF0;
        text = QStringLiteral("Variable Length - Floating Point Number with %1 Bytes").arg(n);
        desc = QStringLiteral("Variable length: Floating Point number with %1 bytes").arg(n);
    } else {
        // A reserved LVAR tells no length, so none is assumed: the walk goes on right after the
        // LVAR byte, and the caller marks the record as an error.
        n = 0;
        text = QStringLiteral("Variable Length - Reserved");
        desc = QStringLiteral("Variable length: Reserved");
        reserved = true;
    }
}

// The texts of every LVAR value, made once: a variable-length record then
// copies its texts instead of formatting them.
struct TVariableLength
{
    int Length = 0;
    QString Text, Desc;
    bool Reserved = false;
};

// Indexed by the whole LVAR byte, so all 256 values have an entry and the lookup needs no range
// check.
const std::array<TVariableLength, 256> &Variable_Lengths()
{
    static const std::array<TVariableLength, 256> t = [] {
        std::array<TVariableLength, 256> a;
        for (int i = 0; i < 256; ++i) {
            TVariableLength &e = a[size_t(i)];
            Make_Variable_Length(uint8_t(i), e.Length, e.Text, e.Desc, e.Reserved);
        }
        return a;
    }();
    return t;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Gives a fresh variable's field a shared copy of a text. Copying and moving a
// QString are inline; plain assignment is a library call, once per field and
// record.
inline void Share_Text(QString &field, const QString &text) { field = QString(text); }

// The bytes as hex pairs, "0A1B".
QString Hex_Pairs(TTextPool &pool, const uint8_t *bytes, int count)
{
    // An empty string that is not null, so isNull() stays false for a field that was set but has
    // no bytes.
    if (count == 0)
        return QString(0, Qt::Uninitialized);
    char16_t *d = pool.Reserve(2 * count);
    for (int i = 0; i < count; ++i) {
        d[2 * i] = char16_t(kHexDigits[bytes[i] >> 4]);
        d[2 * i + 1] = char16_t(kHexDigits[bytes[i] & 15]);
    }
    return pool.Take(2 * count);
}

// The extension bytes as the decoder lists them, "$XX " each.
QString Dollar_List(TTextPool &pool, const uint8_t *bytes, int count)
{
    // Four characters per byte, the closing space included: bytes 81h 02h become "$81 $02 ", eight
    // characters.
    char16_t *d = pool.Reserve(4 * count);
    for (int i = 0; i < count; ++i) {
        d[4 * i] = u'$';
        d[4 * i + 1] = char16_t(kHexDigits[bytes[i] >> 4]);
        d[4 * i + 2] = char16_t(kHexDigits[bytes[i] & 15]);
        d[4 * i + 3] = u' ';
    }
    return pool.Take(4 * count);
}

} // namespace

// The mask keeps the index within the four texts whatever number is passed; 5, for example, gives
// the text of 1.
const QString &Function_Field_Text(int functionField)
{
    static const QString t[4] = {QStringLiteral("Istantaneous value"), QStringLiteral("Maximum value"),
                                 QStringLiteral("Minimum value"), QStringLiteral("Value during error state")};
    return t[functionField & 3];
}

// Reads the full date and time only when the second has changed. Records decoded in one call share
// one stamp, because this runs once before the walk.
void TRecordDecoder::Refresh_Stamp()
{
    const std::time_t now = std::time(nullptr);
    if (now == FStampSecond)
        return;
    FStampSecond = now;
    FStamp = Now();
}

// At the top of the loop P stands on a DIF; inside it, P is the last byte consumed. An empty or
// null area returns 1 and counts no error. The walk can also end without an error, at manufacturer
// data or at codes it cannot decode, and the rest of the area is then left unread.
int TRecordDecoder::Decode_Records(TVariableList &list, int Last, const uint8_t *area)
{
    if (Last < 0 || area == nullptr)
        return 1;
    Refresh_Stamp();
    // Room for the records a typical area holds, so the list grows once.
    const size_t expected = size_t(Last / 3 + 1);
    // Several areas may be added to one list. Reserving just the exact need each time would move
    // the list at every call, so the capacity at least doubles instead.
    if (list.capacity() - list.size() < expected)
        list.reserve(std::max(list.size() + expected, 2 * list.capacity()));
    const QChar sep = FormatSettings().DecimalSeparator;
    const auto &fields = Data_Fields();
    const auto &hex = Hex_Dollar();
    int result = 1;
    int P = 0;

    while (P <= Last) {
        // Reads the next byte of the record; false when it lies past the area.
        auto next = [&](uint8_t &out) {
            // The test comes before the increment, so a refused read leaves P where it was and
            // touches no byte past Last.
            if (P + 1 > Last)
                return false;
            out = area[++P];
            return true;
        };
        auto truncated = [&] { ++Errors; return result; };

        const uint8_t dif = area[P];
        uint8_t difes[kMaxDifes];
        int numDife = 0;
        uint8_t vif = 0;
        uint8_t vifes[kMaxVifes];
        int numVife = 0;
        uint8_t text[256];
        int textLen = 0;
        // These three DIFs stand alone: neither extension bytes nor a VIF follow, so reading on
        // would swallow the next bytes as a header.
        const bool special = dif == 0x0F || dif == 0x1F || dif == 0x2F;

        if (!special) {
            if (dif & 0x80) {
                uint8_t d;
                do {
                    // Tested before the read, so an eleventh DIFE is refused before it could be
                    // written past the array.
                    if (numDife == kMaxDifes) {
                        ++Errors;
                        return result;
                    }
                    if (!next(d))
                        return truncated();
                    difes[numDife++] = d;
                } while (d & 0x80);
            }
            if (!next(vif))
                return truncated();
            // The length is one byte, so at most 255 characters arrive and the 256-byte buffer
            // cannot overflow.
            auto read_text = [&] {
                uint8_t len;
                if (!next(len))
                    return false;
                for (int i = 0; i < len; ++i)
                    if (!next(text[textLen++]))
                        return false;
                return true;
            };
            // A plain-text unit stands between the VIF and the first VIFE, so it has to be read
            // before the VIFE loop. The mask accepts 7Ch and FCh alike.
            if ((vif & 0x7F) == 0x7C && !read_text())
                return truncated();
            if (vif & 0x80) {
                uint8_t v;
                do {
                    if (numVife == kMaxVifes) {
                        ++Errors;
                        return result;
                    }
                    if (!next(v))
                        return truncated();
                    vifes[numVife++] = v;
                } while (v & 0x80);
            }
        }

        const int code = dif & 0x0F;
        int length = fields[size_t(code)].Length;
        QString fieldText = fields[size_t(code)].Text;
        QString fieldDesc = fields[size_t(code)].Desc;
        bool reservedLvar = false;
        uint8_t lvar = 0;
        // The LVAR byte is the last one of the header, after all VIFEs, and replaces the length
        // and texts taken from the table.
        if (code == 13) {
            if (!next(lvar))
                return truncated();
            const TVariableLength &e = Variable_Lengths()[lvar];
            length = e.Length;
            Share_Text(fieldText, e.Text);
            Share_Text(fieldDesc, e.Desc);
            reservedLvar = e.Reserved;
        }
        // P is the last header byte, so the data fills P + 1 to P + length. With P = 2 and Last =
        // 5, three bytes fit and four are refused.
        if (P + length > Last) {
            ++Errors;
            return result;
        }
        const uint8_t *data = area + P + 1;
        P += length;

        if (dif == 0x1F)
            result = 0;

        // Every member has its initializer: zeroing the whole record first,
        // as value-initialization would, is wasted work.
        auto var = std::make_unique_for_overwrite<TVariable_MBus>();
        // The flag depends on the data-field code alone, so a variable-length BCD number (code 13)
        // leaves it false.
        var->Is_BCD = fields[size_t(code)].Bcd;
        var->DataFieldStr = std::move(fieldText);
        var->Stamp = FStamp;
        var->Real_Wireless_Var = true;
        Share_Text(var->DIF, hex[dif]);

        // Code 15 has no value to decode. Depending on the full DIF it ends the walk or is stepped
        // over.
        if (code == 0x0F) {
            if (dif == 0x0F || dif == 0x1F)
                return result; // manufacturer data: the rest is not decodable
            if (dif >= 0x3F && dif <= 0x7F)
                return result; // data type that cannot be decoded
            if (dif == 0x2F && Wireless) {
                var->Real_Wireless_Var = false;
                list.push_back(std::move(var));
            }
            // An idle filler is one byte with no data, so P moves just past it; the wired scan
            // leaves no trace of it in the list.
            ++P;
            continue;
        }

        var->dimension = uint8_t(code);
        var->descdim = std::move(fieldDesc);
        var->nbyte = length;
        // The record made so far is dropped here, as it has not been added to the list yet.
        if (code == 8)
            return result; // selection for readout ends the walk
        if (reservedLvar) {
            var->sterror = QStringLiteral("Non analizabile");
            var->errata = true;
        }
        var->function_fild = uint16_t((dif >> 4) & 3);
        var->storage_number = (dif >> 6) & 1;
        if (numDife > 0) {
            // The first DIFE holds the lowest bits, so the loop runs from the last one back. DIF
            // C4h with the single DIFE 52h gives storage nibble 2, tariff 1 and subunit 1; the
            // DIF's bit 6 becomes the lowest storage bit, so the storage number is 2 * 2 + 1 = 5.
            uint64_t storage = 0;
            uint32_t tariff = 0, subunit = 0;
            for (int i = numDife - 1; i >= 0; --i) {
                storage = (storage << 4) | (difes[i] & 0x0F);
                tariff = (tariff << 2) | ((difes[i] >> 4) & 3);
                subunit = (subunit << 1) | ((difes[i] >> 6) & 1);
            }
            var->DIFE = Dollar_List(FTexts, difes, numDife);
            var->numdife = numDife;
            var->storage_number = int64_t((storage << 1) | ((dif >> 6) & 1));
            var->tarif = uint16_t(tariff);
            var->device = uint16_t(subunit);
        }

        var->VIF = vif;
        if (vif == 0x7E || vif == 0xFE)
            return result;
        // FDh and FBh announce that the real code is in the first VIFE, so vifvalue takes that
        // byte, and casovif tells which of the two tables it belongs to.
        if (vif == 0xFD) {
            var->casovif = 1;
            var->vifvalue = numVife > 0 ? vifes[0] : -1;
        } else if (vif == 0xFB) {
            var->casovif = 2;
            var->vifvalue = numVife > 0 ? vifes[0] : -1;
        } else if (vif == 0x7F || vif == 0xFF) {
            var->casovif = 100;
        } else if (vif == 0x7C || vif == 0xFC) {
            var->casovif = 101;
            // The characters are sent last one first; received as "hWk", the unit becomes "kWh".
            char16_t *unit = FTexts.Reserve(textLen);
            for (int i = 0; i < textLen; ++i)
                unit[i] = text[textLen - 1 - i];
            var->VIF_ASCII = FTexts.Take(textLen);
        } else if (vif != 0x7B && vif != 0x7D) {
            var->vifvalue = vif;
        }
        if (numVife > 0) {
            var->VIFE = Dollar_List(FTexts, vifes, numVife);
            var->PrinVIFE = vifes[0];
        }

        // Bytes 0..3 little-endian; the bytes from 4 on are summed in groups
        // of four at the same shifts.
        uint32_t a = 0, b = 0, high = 0;
        // For the six bytes 01 to 06, a becomes 04030201h and both b and high become 0605h. They
        // differ only beyond eight bytes: byte 8 is then added onto byte 4 in b, while high stops
        // at byte 7.
        const int head = std::min(length, 4);
        for (int k = 0; k < head; ++k)
            a |= uint32_t(data[k]) << (8 * k);
        for (int k = 4; k < length; ++k)
            b += uint32_t(data[k]) << (8 * (k % 4));
        for (int k = 4; k < std::min(length, 8); ++k)
            high |= uint32_t(data[k]) << (8 * (k - 4));
        // Up to eight bytes the text is made from the numbers when read.
        if (length == 0)
            var->Long_Data = QString(0, Qt::Uninitialized);
        else if (length > 8)
            var->Long_Data = Hex_Pairs(FTexts, data, length);
        var->Data_High = high;
        var->dato_A = int32_t(a);
        var->dato_B = int32_t(b);

        // The value decoder may read up to kDataSlack bytes past the data and
        // the VIFE after the last: they must read as zero.
        const int copied = std::min(length, kMaxDataBytes);
        // The copy is cut to the buffer's size, as a variable-length record can be longer. Zeroing
        // the slack also removes what an earlier, longer record left there.
        std::memcpy(App_Data_Val, data, size_t(copied));
        std::memset(App_Data_Val + copied, 0, kDataSlack);
        // Cleared as a whole first: the buffer has one entry more than the largest number of
        // VIFEs, so a zero follows even a full list.
        std::memset(App_Vife_Val, 0, sizeof App_Vife_Val);
        std::memcpy(App_Vife_Val, vifes, size_t(numVife));

        TVifInput in;
        in.VIF = vif;
        in.VIFE = numVife > 0 ? vifes[0] : 0;
        in.DataField = code;
        in.LVAR = lvar;
        in.nbyte = length;
        in.Data = App_Data_Val;
        in.Vifes = App_Vife_Val;
        in.DecimalSeparator = sep;
        in.Texts = &FTexts;
        // Taken before the move: the list then owns the pointer, but the record itself stays in
        // place, so the reference remains valid.
        TVariable_MBus &v = *var;
        list.push_back(std::move(var));
        Decode_VIF(in, v);
        Share_Text(v.FunctionFieldStr, Function_Field_Text(v.function_fild));
        // P was on the last data byte, or on the last header byte when there was no data; one step
        // on is the next DIF.
        ++P;
    }
    return result;
}
