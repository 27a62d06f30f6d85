/*
 * Builds the wired M-Bus request frames and turns the bytes that come back into slaves with
 * decoded variables. An answer is classified first, and one that passes as a long frame can then
 * go to the decoder, which checks the length again but not the checksum. The CI field chooses the
 * path: variable data go to the shared record decoder, while other structures leave only a slave
 * with a note. The slave index returned for one frame can be passed in with the next, so that a
 * meter's further records join the same slave.
 */
#include "mbus/scan/wired_frame.h"

#include "mbus/scan/value_decoder.h"

namespace {

// The checksum is the plain sum modulo 256, taken from the C field up to the byte before the
// checksum.
uint8_t Sum(const uint8_t *p, int n)
{
    uint8_t s = 0;
    for (int i = 0; i < n; ++i)
        s = uint8_t(s + p[i]);
    return s;
}

QByteArray Short_Frame(uint8_t c, uint8_t a)
{
    // The sum is cut to eight bits: C 40h with address FEh gives 13Eh, sent as 3Eh.
    const uint8_t f[5] = {0x10, c, a, uint8_t(c + a), 0x16};
    return QByteArray(reinterpret_cast<const char *>(f), 5);
}

} // namespace

QByteArray Frame_SND_NKE(uint8_t address) { return Short_Frame(0x40, address); }

QByteArray Frame_REQ_UD2(uint8_t c, uint8_t address) { return Short_Frame(c, address); }

QByteArray Frame_App_Reset(uint8_t c, uint8_t address)
{
    uint8_t f[9] = {0x68, 0x03, 0x03, 0x68, c, address, 0x50, 0, 0x16};
    // Three bytes are summed, C, address and CI, the same three the length bytes 03h declare.
    f[7] = Sum(f + 4, 3);
    return QByteArray(reinterpret_cast<const char *>(f), 9);
}

QByteArray Frame_Select(uint8_t c, const int digits[8])
{
    // A negative digit becomes nibble Fh, the wildcard of secondary addressing.
    auto nib = [digits](int i) { return uint8_t(digits[i] < 0 ? 0x0F : digits[i] & 0x0F); };
    // The digit pairs go out last pair first: 1 2 3 4 5 6 7 8 is sent as 78h 56h 34h 12h. The four
    // FFh bytes leave manufacturer, version and medium open.
    uint8_t f[17] = {0x68, 0x0B, 0x0B, 0x68, c, 0xFD, 0x52,
                     uint8_t((nib(6) << 4) | nib(7)), uint8_t((nib(4) << 4) | nib(5)),
                     uint8_t((nib(2) << 4) | nib(3)), uint8_t((nib(0) << 4) | nib(1)),
                     0xFF, 0xFF, 0xFF, 0xFF, 0, 0x16};
    f[15] = Sum(f + 4, 11);
    return QByteArray(reinterpret_cast<const char *>(f), 17);
}

const QByteArray &No_Slave_Answer()
{
    static const QByteArray a("NO_SLAVE\n\r", 10);
    return a;
}

bool Is_Valid_Long_Frame(const uint8_t *d, int len)
{
    // The length is tested before any byte is read. Records start at byte 19 and two bytes close
    // the frame, so 22 bytes is the shortest frame with record data.
    if (d == nullptr || len <= 21)
        return false;
    if (d[0] != 0x68 || d[3] != 0x68 || d[1] != d[2] || d[len - 1] != 0x16)
        return false;
    // The length field must describe the datagram: a frame cut short or padded
    // is not taken for a meter's answer.
    if (int(d[1]) + 6 != len)
        return false;
    // Six bytes stay out of the sum: the four start bytes, the checksum and the stop byte.
    return Sum(d + 4, len - 6) == d[len - 2];
}

TAnswerKind Classify_Answer(const uint8_t *data, int len)
{
    if (len == 1 && data[0] == 0xE5)
        return TAnswerKind::Ack;
    const QByteArray &none = No_Slave_Answer();
    if (len == none.size() && std::equal(data, data + len, reinterpret_cast<const uint8_t *>(none.constData())))
        return TAnswerKind::NoSlave;
    if (Is_Valid_Long_Frame(data, len))
        return TAnswerKind::LongFrame;
    return TAnswerKind::Other;
}

namespace {

int Secondary_Address_Chars(uint32_t id, char buf[8])
{
    static const char kHex[] = "0123456789ABCDEF";
    int n = 0;
    // Leading zeros are skipped until the last two digits: 00012345h gives "12345" and 0 gives
    // "00". The text has no terminator, so callers must use the returned length.
    for (int shift = 28; shift >= 0; shift -= 4) {
        const int nib = int((id >> shift) & 15);
        if (n > 0 || nib != 0 || shift < 8)
            buf[n++] = kHex[nib];
    }
    return n;
}

} // namespace

QString Secondary_Address_Text(uint32_t id)
{
    char buf[8];
    return QString::fromLatin1(buf, Secondary_Address_Chars(id, buf));
}

TAnswerStructure Answer_Structure(uint8_t ci)
{
    switch (ci) {
    case 0x72:
    case 0x76:
    case 0x7A:
        return TAnswerStructure::Variable;
    case 0x73:
    case 0x77:
        return TAnswerStructure::Fixed;
    default:
        return TAnswerStructure::Other;
    }
}

const QString &Fixed_Structure_Note()
{
    static const QString text = QStringLiteral("Fixed data structure: data not decoded");
    return text;
}

QString Undecoded_Structure_Note(uint8_t ci)
{
    return QStringLiteral("Data structure of CI field $%1: data not decoded")
        .arg(QString::number(ci, 16).toUpper().rightJustified(2, u'0'));
}

namespace {

// A fixed-structure answer: identification number (eight BCD digits), access
// number, status, medium and units, two counters. The units and the medium
// are packed into bits the scan does not interpret, so only the
// identification and the status are taken; 77h sends the number most
// significant byte first.
void Read_Fixed_Header(TSlave_MBus &slave, TRecordDecoder &decoder, const uint8_t *f)
{
    const bool msbFirst = f[6] == 0x77;
    uint32_t id = 0;
    // Both byte orders give the same number: 78 56 34 12 under 73h and 12 34 56 78 under 77h
    // become 12345678h.
    for (int i = 0; i < 4; ++i)
        id |= uint32_t(f[7 + i]) << (msbFirst ? 8 * (3 - i) : 8 * i);
    char text[8];
    slave.Secondary_Addresss = decoder.Texts().Latin1(text, Secondary_Address_Chars(id, text));
    slave.Status = f[12];
}

} // namespace

TWiredDecode Decode_Wired_Frame(TSlaveMBusList &list, TRecordDecoder &decoder, int Index,
                                const uint8_t *f, int len)
{
    TWiredDecode r;
    if (f == nullptr || len <= 21)
        return r;
    const TAnswerStructure structure = Answer_Structure(f[6]);
    if (structure != TAnswerStructure::Variable) {
        // Reading these answers as variable records makes up values from
        // bytes that mean something else: the meter is listed, its data are not.
        if (Index < 0 || Index >= int(list.size())) {
            auto slave = std::make_unique<TSlave_MBus>();
            slave->Primary_Addresss = f[5];
            if (structure == TAnswerStructure::Fixed)
                Read_Fixed_Header(*slave, decoder, f);
            list.push_back(std::move(slave));
            Index = int(list.size()) - 1;
        }
        // The note is also set on a slave that already existed; its identification and status stay
        // as they were.
        list[size_t(Index)]->Answer_Note =
            structure == TAnswerStructure::Fixed ? Fixed_Structure_Note() : Undecoded_Structure_Note(f[6]);
        r.Index = Index;
        return r;
    }
    if (Index < 0 || Index >= int(list.size())) {
        auto slave = std::make_unique<TSlave_MBus>();
        slave->Primary_Addresss = f[5];
        const uint32_t id = uint32_t(f[7]) | uint32_t(f[8]) << 8 | uint32_t(f[9]) << 16 | uint32_t(f[10]) << 24;
        // The header's texts come from the decoder's shared text blocks, as
        // the records' do.
        char text[8];
        slave->Secondary_Addresss = decoder.Texts().Latin1(text, Secondary_Address_Chars(id, text));
        slave->Manufacture = f[11] | f[12] << 8;
        Trova_Man_Chars(uint16_t(slave->Manufacture), text);
        slave->descManufacture = decoder.Texts().Latin1(text, 3);
        slave->Version = f[13];
        slave->Medium = f[14];
        slave->descmedium = Desc_Medium(f[14]);
        slave->Status = f[16];
        list.push_back(std::move(slave));
        Index = int(list.size()) - 1;
    }
    r.Index = Index;
    // The length passed is the offset of the last record byte from byte 19, not a byte count: in a
    // 30-byte frame that byte is f[27], so 8 is passed.
    r.Complete = decoder.Decode_Records(list[size_t(Index)]->List_Var, len - 3 - 19, f + 19);
    return r;
}
