#include "mbus/scan/wireless_decoder.h"

#include "mbus/scan/aes_crypto.h"
#include "mbus/scan/value_decoder.h"
#include "platform/rtl/datetime.h"

#include <cstring>
#include <ctime>

namespace {

enum class TLayoutKind { None, Plain78, Short7A, Long72, Afl90, Direct72 };

struct TLayout
{
    TLayoutKind Kind = TLayoutKind::None;
    int Inner = -1;    // inner CI, -1 for CI 7A/72
    int Acc = -1;      // access number position
    int Cw = -1;       // configuration word position (low byte)
    int Payload = -1;  // first byte of the record area
};

// A mode-7 configuration word with bit 13 set (bit 5 of its high byte) is
// followed, after the CFE, by one byte and a four-byte field that travel in
// plain. The encrypted blocks, and so the records, begin after them; reading
// the blocks from anywhere inside those five bytes would decrypt a shifted
// stream and drop every such telegram.
constexpr int kMode7PrefixLength = 5;

bool Has_Mode7_Prefix(uint8_t cwHi) { return (cwHi & 0x1F) == 0x07 && (cwHi & 0x20) != 0; }

// Positions by CI and inner CI. `innerAt` is where the inner CI of an
// extended link layer sits.
TLayout Layout_For(const uint8_t *b, int end)
{
    TLayout l;
    const uint8_t ci = b[10];
    if (ci == 0x7A) {
        l = {TLayoutKind::Short7A, -1, 11, 13, 15};
        return l;
    }
    if (ci == 0x72) {
        l = {TLayoutKind::Direct72, -1, 19, 21, 23};
        return l;
    }
    int innerAt;
    switch (ci) {
    case 0x8C: innerAt = 13; break;
    case 0x8D: innerAt = 19; break;
    case 0x8E: innerAt = 21; break;
    case 0x8F: innerAt = 27; break;
    default: return l;
    }
    if (innerAt > end)
        return {TLayoutKind::None, -2, -1, -1, -1}; // too short for its ELL
    l.Inner = b[innerAt];
    switch (l.Inner) {
    case 0x78: l.Kind = TLayoutKind::Plain78; l.Payload = innerAt + 1; break;
    case 0x7A: l.Kind = TLayoutKind::Short7A; l.Acc = innerAt + 1; l.Cw = innerAt + 3; l.Payload = innerAt + 5; break;
    case 0x72: l.Kind = TLayoutKind::Long72; l.Acc = innerAt + 9; l.Cw = innerAt + 11; l.Payload = innerAt + 13; break;
    case 0x90:
        if (ci == 0x8C) {
            l.Kind = TLayoutKind::Afl90;
            if (14 <= end) {
                const int afll = b[14];
                l.Payload = afll + 21;
                // The configuration word's high byte sits at AFLL + 19.
                if (afll + 19 <= end && Has_Mode7_Prefix(b[afll + 19]))
                    l.Payload += kMode7PrefixLength;
            } else {
                l.Inner = -2;
            }
        }
        break;
    default: break;
    }
    return l;
}

uint32_t Le32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Mode 5: AES-CBC under the meter's key, IV from the link-layer header and the
// access number. False when the blocks do not fit in the telegram.
bool Decrypt_Mode5(uint8_t *b, int end, const TSlave_wMBus &slave)
{
    const int n = (b[16] >> 4) * 16;
    if (18 + n - 1 > end)
        return false;
    uint8_t iv[16];
    std::memcpy(iv, b + 2, 8);
    std::memset(iv + 8, b[14], 8);
    return Aes128_Cbc_Decrypt(slave.Key.data(), iv, b + 18, size_t(n));
}

enum class TMode7 { NotApplicable, Written, Failed };

// Mode 7: message key by AES-CMAC from the meter's key, the message counter
// and the identification number; AES-CBC with a zero IV. The plain bytes are
// written back only when they start with the idle fillers 2F 2F.
TMode7 Decrypt_Mode7(uint8_t *b, int end, const TSlave_wMBus &slave)
{
    int p = 15;
    if (p + 1 > end)
        return TMode7::Failed;
    const uint16_t fcl = uint16_t(b[p] | b[p + 1] << 8);
    p += 2;
    int at = 0;
    uint8_t mcr[4] = {0, 0, 0, 0};
    if (fcl & (1 << 13)) {
        if (p > end)
            return TMode7::Failed;
        at = b[p] & 0x0F;
        p += 1;
    }
    if (fcl & (1 << 9))
        p += 2;
    if (fcl & (1 << 11)) {
        if (p + 3 > end)
            return TMode7::Failed;
        std::memcpy(mcr, b + p, 4);
        p += 4;
    }
    if (fcl & (1 << 10)) {
        static const int kMacSize[] = {0, 0, 0, 2, 4, 8, 12, 16, 12};
        p += at <= 8 ? kMacSize[at] : 0;
    }
    if (fcl & (1 << 12))
        p += 2;
    // inner CI, ACC, ST, CW (2), CFE
    if (p + 5 > end || b[p] != 0x7A)
        return TMode7::NotApplicable;
    const uint8_t cwLo = b[p + 3], cwHi = b[p + 4];
    if ((cwHi & 0x1F) != 0x07)
        return TMode7::NotApplicable;
    const int start = p + 6 + (Has_Mode7_Prefix(cwHi) ? kMode7PrefixLength : 0);
    const int n = (cwLo >> 4) * 16;
    if (start + n - 1 > end)
        return TMode7::Failed;
    uint8_t input[16] = {0x00};
    std::memcpy(input + 1, mcr, 4);
    std::memcpy(input + 5, b + 4, 4);
    std::memset(input + 9, 0x07, 7);
    uint8_t kmsg[16];
    if (!Aes128_Cmac(slave.Key.data(), input, 16, kmsg))
        return TMode7::Failed;
    uint8_t plain[256];
    std::memcpy(plain, b + start, size_t(n));
    const uint8_t zero[16] = {};
    if (!Aes128_Cbc_Decrypt(kmsg, zero, plain, size_t(n)))
        return TMode7::Failed;
    if (n < 2 || plain[0] != 0x2F || plain[1] != 0x2F)
        return TMode7::Failed;
    std::memcpy(b + start, plain, size_t(n));
    return TMode7::Written;
}

// The local time of a telegram, to the second; the clock is read once per second.
TDateTime Telegram_Time()
{
    thread_local std::time_t second = -1;
    thread_local TDateTime value = 0;
    const std::time_t t = std::time(nullptr);
    if (t != second) {
        second = t;
        value = Now();
    }
    return value;
}

bool Starts_With_Fillers(const uint8_t *b, int pos, int end)
{
    return pos + 1 <= end && b[pos] == 0x2F && b[pos + 1] == 0x2F;
}

} // namespace

bool Is_Complete_Telegram(TRadioModule module, const uint8_t *datagram, int len)
{
    if (datagram == nullptr || len < 1 || len > kMaxDatagram)
        return false;
    return int(datagram[0]) + (module == TRadioModule::rmTelit ? 3 : 1) == len;
}

int8_t Telegram_RSSI(TRadioModule module, uint8_t last)
{
    if (module == TRadioModule::rmTelit)
        return int8_t(uint8_t(-int(last) - 2));
    return int8_t(int8_t(last) / 2 + 1);
}

TWirelessDecode Decode_Wireless_Frame(TRadioModule module, const uint8_t *datagram, int len,
                                      TSlaveWMBusList &list, TRecordDecoder &decoder)
{
    TWirelessDecode r;
    if (!Is_Complete_Telegram(module, datagram, len))
        return r;
    // The last telegram byte the record area may use.
    const int end = len - (module == TRadioModule::rmTelit ? 3 : 2);
    if (end < 10)
        return r;
    uint8_t b[kMaxDatagram];
    std::memcpy(b, datagram, size_t(len));
    const TDateTime now = Telegram_Time();

    const uint8_t ci = b[10];
    const bool llaIsAla = ci == 0x7A || ci == 0x8C || ci == 0x8D;
    if (!llaIsAla && end < 18)
        return r;
    const TLayout layout = Layout_For(b, end);
    if (layout.Inner == -2)
        return r;
    // A telegram too short for the header its CI announces is not a meter's.
    if (layout.Kind != TLayoutKind::None
        && (layout.Payload > end + 1 || (layout.Cw >= 0 && layout.Cw + 1 > end)))
        return r;

    const uint16_t llaMan = uint16_t(b[2] | b[3] << 8);
    const uint32_t llaId = Le32(b + 4);
    uint16_t alaMan = llaMan;
    uint32_t alaId = llaId;
    uint8_t alaVer = b[8], alaType = b[9];
    if (!llaIsAla) {
        alaMan = uint16_t(b[15] | b[16] << 8);
        alaId = Le32(b + 11);
        alaVer = b[17];
        alaType = b[18];
    }
    const int8_t rssi = Telegram_RSSI(module, datagram[len - 1]);

    int index = Find_Wireless_Slave(list, alaMan, alaId, alaVer, alaType);
    bool failed = false;
    if (index < 0) {
        auto s = std::make_unique<TSlave_wMBus>();
        s->Message_Type = b[1];
        s->ALA_Manufacturer = alaMan;
        s->ALA_Manu_str = Trova_Man(alaMan);
        s->ALA_Address = int32_t(alaId);
        s->ALA_Version = alaVer;
        s->ALA_DeviceType = alaType;
        s->LLA_Manufacturer = llaMan;
        s->LLA_Manu_str = Trova_Man(llaMan);
        s->LLA_Address = int32_t(llaId);
        s->LLA_Version = b[8];
        s->LLA_DeviceType = b[9];
        s->RSSI = rssi;
        s->RadioCrafts_Ind_Tab_Decript = -1;
        list.push_back(std::move(s));
        index = int(list.size()) - 1;
    } else if (list[size_t(index)]->Enable_Key && ci == 0x8C) {
        const TSlave_wMBus &s = *list[size_t(index)];
        if (layout.Inner == 0x7A && (b[17] & 0x05) == 0x05 && !(b[18] == 0x2F && end >= 19 && b[19] == 0x2F)) {
            if (!Decrypt_Mode5(b, end, s)) {
                failed = true;
                r.Missing_Library = Aes_Library_Error();
            }
        } else if (layout.Inner == 0x90) {
            const int afll = b[14];
            const int payload = layout.Payload; // AFLL + 21, after the plain prefix of bit 13
            if (payload + 1 <= end && b[afll + 15] == 0x7A && (b[afll + 19] & 0x07) == 0x07
                && b[payload] != 0x2F && b[payload + 1] != 0x2F) {
                if (Decrypt_Mode7(b, end, s) == TMode7::Failed) {
                    r.Index = index;
                    r.Outcome = TTelegramOutcome::DecryptionFailed;
                    r.Missing_Library = Aes_Library_Error();
                    return r; // dropped: the meter keeps its variables, time and RSSI
                }
            }
        }
    }

    TSlave_wMBus &s = *list[size_t(index)];
    s.Cancel_Var();
    s.DateTime = now;
    s.RSSI = rssi;

    bool readable = false;
    const int payload = layout.Payload;
    if (layout.Kind != TLayoutKind::None && payload >= 0) {
        int mode = 0;
        if (layout.Cw >= 0)
            mode = b[layout.Cw + 1] & 0x0F;
        switch (layout.Kind) {
        case TLayoutKind::Short7A:
        case TLayoutKind::Long72:
            readable = mode == 0 || (mode == 5 && Starts_With_Fillers(b, payload, end));
            break;
        case TLayoutKind::Direct72:
        case TLayoutKind::Afl90:
            readable = Starts_With_Fillers(b, payload, end);
            break;
        case TLayoutKind::Plain78:
            readable = true;
            break;
        case TLayoutKind::None:
            break;
        }
    }
    s.Cripted = !readable;
    if (readable && payload <= end)
        decoder.Decode_Records(s.List_Var, end - payload, b + payload);

    r.Index = index;
    if (readable)
        r.Outcome = TTelegramOutcome::Decoded;
    else if (failed || (s.Enable_Key && layout.Kind != TLayoutKind::None))
        r.Outcome = TTelegramOutcome::DecryptionFailed;
    else
        r.Outcome = TTelegramOutcome::Encrypted;
    return r;
}
