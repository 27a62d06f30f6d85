/*
 * Packs typed, named values into length-prefixed byte records and parses such records back.
 * TBinRecordWriter appends to one growing buffer, so the order of calls is the order of the
 * properties, and Finish adds the closing bytes. Reading runs through a TCursor that checks the
 * remaining length before it hands out bytes: ReadRecord goes to ReadFrom, which calls
 * ReadValueFrom once per property. The free Append functions write single values in the same
 * encoding, for callers that lay out a record by themselves.
 */
#include "controls/grid/files/formats/cell_stream/grid_bin_codec.h"

#include "platform/rtl/streams.h"

#include <cmath>
#include <cstring>

namespace gridbin {

namespace {

const QByteArray Signature = QByteArrayLiteral("TPF0");

void PutInt32(QByteArray &out, std::uint32_t v)
{
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    out.append(b, 4);
}

// Writes a length byte and then the UTF-8 bytes, so the limit of 255 counts bytes and not
// characters.
void PutShortString(QByteArray &out, const QString &s)
{
    QByteArray u = s.toUtf8();
    if (u.size() > 255) {
        // At most 255 bytes, cut before a character that does not fit whole:
        // half a character would read back as a replacement character.
        qsizetype n = 255;
        // Continuation bytes have the form 10xxxxxx. If a three-byte character occupies bytes 254
        // to 256, u[255] is a continuation byte, n steps back to 254, where the lead byte stands,
        // and the text is cut to 254 bytes.
        while (n > 0 && (static_cast<unsigned char>(u[n]) & 0xC0) == 0x80)
            --n;
        u.truncate(n);
    }
    out.append(char(u.size()));
    out.append(u);
}

// Bounds-checked cursor over the record bytes.
class TCursor
{
public:
    TCursor(const QByteArray &bytes, qsizetype pos) : FBytes(bytes), FPos(pos) {}
    qsizetype Pos() const { return FPos; }
    void Need(qsizetype n) const
    {
        // The remaining length is compared instead of computing FPos + n, which could overflow for
        // a huge n.
        if (n < 0 || FBytes.size() - FPos < n)
            throw EReadError(QStringLiteral("Stream read error"));
    }
    std::uint8_t Byte()
    {
        Need(1);
        return std::uint8_t(FBytes[FPos++]);
    }
    const char *Take(qsizetype n)
    {
        Need(n);
        const char *p = FBytes.constData() + FPos;
        FPos += n;
        return p;
    }
    std::uint32_t UInt32()
    {
        const auto *p = reinterpret_cast<const std::uint8_t *>(Take(4));
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
               std::uint32_t(p[3]) << 24;
    }
    // A 32-bit length that must fit the rest of the data.
    qsizetype Length(qsizetype unit)
    {
        // The product is formed in 64 bits, so a count of 0xFFFFFFFF with a unit of 2 cannot wrap
        // to a small number. The check comes before the caller allocates anything of that size.
        const std::uint32_t n = UInt32();
        if (qint64(n) * unit > FBytes.size() - FPos)
            throw EReadError(QStringLiteral("Stream read error"));
        return qsizetype(n);
    }
    QString ShortString()
    {
        const int n = Byte();
        return QString::fromUtf8(Take(n), n);
    }

private:
    // Held by reference: the byte array must outlive the cursor.
    const QByteArray &FBytes;
    qsizetype FPos;
};

// Reads the type byte and then the payload that type calls for, filling only the matching member
// of the result. The depth is 0 for a property's value and 1 for an item inside a list.
TBinValue ReadValueFrom(TCursor &in, int depth)
{
    TBinValue v;
    v.Type = TValueType(in.Byte());
    switch (v.Type) {
    case vaInt8:
        // The cast restores the sign: the byte 0xFF becomes -1, not 255.
        v.Int = std::int8_t(in.Byte());
        break;
    case vaInt16: {
        const auto *p = reinterpret_cast<const std::uint8_t *>(in.Take(2));
        v.Int = std::int16_t(std::uint16_t(p[0] | p[1] << 8));
        break;
    }
    case vaInt32:
        v.Int = std::int32_t(in.UInt32());
        break;
    case vaExtended:
        v.Float = DecodeExtended(in.Take(10));
        break;
    case vaString: {
        const int n = in.Byte();
        v.Text = QString::fromLatin1(in.Take(n), n);
        break;
    }
    case vaIdent:
        v.Text = in.ShortString();
        break;
    case vaFalse:
    case vaTrue:
    case vaNull:
        break;
    case vaBinary: {
        const qsizetype n = in.Length(1);
        v.Bytes = QByteArray(in.Take(n), n);
        break;
    }
    case vaSet:
        // A set has no count; the empty name, a single 0 byte, ends it.
        for (;;) {
            const QString name = in.ShortString();
            if (name.isEmpty())
                break;
            v.List << name;
        }
        break;
    case vaLString: {
        const qsizetype n = in.Length(1);
        v.Text = QString::fromLatin1(in.Take(n), n);
        break;
    }
    case vaWString: {
        // The length counts UTF-16 units, so the bytes taken are twice that number.
        const qsizetype n = in.Length(2);
        const char *p = in.Take(n * 2);
        v.Text.resize(n);
        for (qsizetype i = 0; i < n; ++i)
            v.Text[i] = QChar(char16_t(std::uint8_t(p[2 * i]) | std::uint8_t(p[2 * i + 1]) << 8));
        break;
    }
    case vaUTF8String: {
        const qsizetype n = in.Length(1);
        v.Text = QString::fromUtf8(in.Take(n), n);
        break;
    }
    case vaList:
        // Only lists of plain values occur; nested lists are refused rather than
        // followed to any depth.
        if (depth > 0)
            throw EReadError(QStringLiteral("Invalid property value"));
        for (;;) {
            // The terminator is itself read as a value: its type byte is vaNull, which has no
            // payload.
            TBinValue item = ReadValueFrom(in, depth + 1);
            if (item.Type == vaNull)
                break;
            if (!item.IsText())
                throw EReadError(QStringLiteral("Invalid property value"));
            v.List << item.Text;
        }
        break;
    default:
        throw EReadError(QStringLiteral("Invalid property value"));
    }
    return v;
}

TBinRecord ReadFrom(TCursor &in)
{
    if (QByteArray(in.Take(4), 4) != Signature)
        throw EReadError(QStringLiteral("Invalid stream format"));
    TBinRecord rec;
    rec.ClassName = in.ShortString();
    in.ShortString(); // object name, always empty
    for (;;) {
        const QString name = in.ShortString();
        if (name.isEmpty())
            break;
        TBinValue value = ReadValueFrom(in, 0);
        // vaNull is only a list terminator in this format, so a named property holding it is
        // refused.
        if (value.Type == vaNull)
            throw EReadError(QStringLiteral("Invalid property value"));
        rec.Properties.push_back({name, std::move(value)});
    }
    if (in.Byte() != 0) // the record never has children
        throw EReadError(QStringLiteral("Invalid stream format"));
    return rec;
}

} // namespace

// A linear search with an exact, case-sensitive match; with duplicate names the first one wins.
const TBinProperty *TBinRecord::Find(const QString &name) const
{
    for (const TBinProperty &p : Properties)
        if (p.Name == name)
            return &p;
    return nullptr;
}

TValueType TextValueType(const QString &text)
{
    // Two or more UTF-8 bytes per UTF-16 unit on average select the wide form. One "é" is 2 bytes
    // for 1 unit, giving vaWString; "aé" is 3 bytes for 2 units, giving vaUTF8String. An empty
    // text compares 0 with 0 and also gets vaWString.
    const QByteArray u = text.toUtf8();
    if (u.size() >= 2 * text.size())
        return vaWString;
    for (char c : u)
        if (std::uint8_t(c) >= 0x80)
            return vaUTF8String;
    return u.size() >= 256 ? vaLString : vaString;
}

// Layout of the result: an 8-byte mantissa, low byte first, then 15 bits of exponent with the sign
// on top. Unlike a double, this form stores the leading 1 of the mantissa as bit 63, and the
// exponent bias is 16383 instead of 1023. The value 1.0 becomes mantissa 0x8000000000000000 and
// exponent 0x3FFF. Zero keeps both fields 0 apart from its sign.
QByteArray EncodeExtended(double value)
{
    QByteArray out(10, '\0');
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    const bool negative = bits >> 63;
    const int exp = int((bits >> 52) & 0x7FF);
    std::uint64_t frac = bits & ((std::uint64_t(1) << 52) - 1);
    std::uint64_t mantissa = 0;
    int e80 = 0;
    if (exp == 0x7FF) { // infinity or NaN
        e80 = 0x7FFF;
        mantissa = (std::uint64_t(1) << 63) | (frac << 11);
    } else if (exp == 0) {
        if (frac != 0) { // subnormal double: normalise
            // The wider exponent can hold such a value in normal form, so the fraction is shifted
            // until its leading 1 reaches bit 52. The smallest double has frac 1, needs 52 shifts
            // and gets the exponent 1 - 1023 - 52 + 16383 = 15309.
            int shift = 0;
            while (!(frac & (std::uint64_t(1) << 52))) {
                frac <<= 1;
                ++shift;
            }
            e80 = 1 - 1023 - shift + 16383;
            mantissa = frac << 11;
        }
    } else {
        e80 = exp - 1023 + 16383;
        mantissa = (std::uint64_t(1) << 63) | (frac << 11);
    }
    for (int i = 0; i < 8; ++i)
        out[i] = char((mantissa >> (8 * i)) & 0xFF);
    const int top = (negative ? 0x8000 : 0) | e80;
    out[8] = char(top & 0xFF);
    out[9] = char((top >> 8) & 0xFF);
    return out;
}

// Needs 10 readable bytes. A mantissa with more than 53 significant bits is rounded to a double;
// those made by EncodeExtended have 11 zero bits at the end and come back exactly.
double DecodeExtended(const char *bytes)
{
    std::uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa |= std::uint64_t(std::uint8_t(bytes[i])) << (8 * i);
    const int top = std::uint8_t(bytes[8]) | std::uint8_t(bytes[9]) << 8;
    const bool negative = top & 0x8000;
    const int e80 = top & 0x7FFF;
    double v;
    // The shift drops the explicit leading 1; fraction bits that remain mean NaN, none mean
    // infinity. Otherwise the mantissa counts as an integer, hence the extra 63: for 1.0 it is
    // 2^63 scaled by 2^-63.
    if (e80 == 0x7FFF)
        v = (mantissa << 1) ? std::nan("") : INFINITY;
    else
        v = std::ldexp(double(mantissa), e80 - 16383 - 63);
    return negative ? -v : v;
}

// The final 0 byte is the object name as an empty short string, which ReadFrom reads and discards.
TBinRecordWriter::TBinRecordWriter(const QString &className)
{
    FBytes = Signature;
    PutShortString(FBytes, className);
    FBytes.append('\0');
}

void TBinRecordWriter::Name(const QString &name) { PutShortString(FBytes, name); }

void TBinRecordWriter::Integer(const QString &name, std::int32_t value)
{
    Name(name);
    AppendIntegerValue(FBytes, value);
}

void TBinRecordWriter::TextValue(const QString &value) { AppendTextValue(FBytes, value); }

void TBinRecordWriter::Text(const QString &name, const QString &value)
{
    if (value.isEmpty())
        return;
    Name(name);
    TextValue(value);
}

void TBinRecordWriter::Boolean(const QString &name, bool value)
{
    Name(name);
    FBytes.append(char(value ? vaTrue : vaFalse));
}

void TBinRecordWriter::Ident(const QString &name, const QString &value)
{
    Name(name);
    FBytes.append(char(vaIdent));
    PutShortString(FBytes, value);
}

void TBinRecordWriter::Extended(const QString &name, double value)
{
    Name(name);
    FBytes.append(char(vaExtended));
    FBytes.append(EncodeExtended(value));
}

void TBinRecordWriter::Set(const QString &name, const QStringList &names)
{
    Name(name);
    FBytes.append(char(vaSet));
    for (const QString &n : names)
        PutShortString(FBytes, n);
    FBytes.append('\0');
}

void TBinRecordWriter::Binary(const QString &name, const QByteArray &bytes)
{
    Name(name);
    FBytes.append(char(vaBinary));
    PutInt32(FBytes, std::uint32_t(bytes.size()));
    FBytes.append(bytes);
}

void TBinRecordWriter::TextList(const QString &name, const QStringList &items)
{
    Name(name);
    FBytes.append(char(vaList));
    // Empty items are written too, unlike in Text, so the positions in the list are kept.
    for (const QString &item : items)
        TextValue(item);
    FBytes.append(char(vaNull));
}

// The first 0 is an empty property name, which ends the properties; the second ends the empty
// child list. The buffer itself stays unchanged.
QByteArray TBinRecordWriter::Finish() const { return FBytes + QByteArray(2, '\0'); }

void AppendShortString(QByteArray &out, const QString &s) { PutShortString(out, s); }

void AppendIntegerValue(QByteArray &out, std::int32_t value)
{
    // The bounds are those of the signed types, because the reader extends the sign: 127 takes one
    // byte, 128 already two, and 40000 takes four.
    if (value >= -128 && value <= 127) {
        out.append(char(vaInt8));
        out.append(char(value));
    } else if (value >= -32768 && value <= 32767) {
        out.append(char(vaInt16));
        out.append(char(value & 0xFF));
        out.append(char((value >> 8) & 0xFF));
    } else {
        out.append(char(vaInt32));
        PutInt32(out, std::uint32_t(value));
    }
}

void AppendTextValue(QByteArray &out, const QString &value)
{
    // Pure ASCII (the common case) is measured and written in one pass.
    bool ascii = true;
    for (QChar c : value)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii && !value.isEmpty()) {
        if (value.size() >= 256) {
            out.append(char(vaLString));
            PutInt32(out, std::uint32_t(value.size()));
        } else {
            out.append(char(vaString));
            out.append(char(value.size()));
        }
        // The buffer grows once and is then filled through a pointer, taken after the resize
        // because that may move the data.
        const qsizetype at = out.size();
        out.resize(at + value.size());
        char *p = out.data() + at;
        for (QChar c : value)
            *p++ = char(c.unicode());
        return;
    }
    const TValueType t = TextValueType(value);
    out.append(char(t));
    if (t == vaWString) {
        PutInt32(out, std::uint32_t(value.size()));
        for (QChar c : value) {
            out.append(char(c.unicode() & 0xFF));
            out.append(char(c.unicode() >> 8));
        }
    } else if (t == vaUTF8String) {
        const QByteArray u = value.toUtf8();
        PutInt32(out, std::uint32_t(u.size()));
        out.append(u);
    } else { // the empty text
        out.append(char(0));
    }
}

TBinValue ReadValue(const QByteArray &bytes, qsizetype &pos)
{
    TCursor in(bytes, pos);
    TBinValue v = ReadValueFrom(in, 0);
    // Reached only after a successful read, so `pos` keeps its old value when an exception is
    // thrown.
    pos = in.Pos();
    return v;
}

TBinRecord ReadRecord(const QByteArray &bytes, qsizetype &pos)
{
    TCursor in(bytes, pos);
    TBinRecord rec = ReadFrom(in);
    pos = in.Pos();
    return rec;
}

TBinRecord ReadRecord(TStream &stream)
{
    // Records are small apart from graphic data; read what is left and move
    // the stream past the record only.
    const int64_t start = stream.Position();
    const QByteArray rest = stream.ReadRest();
    qsizetype pos = 0;
    TBinRecord rec = ReadRecord(rest, pos);
    // The position in the bytes is relative to `start`: a 60-byte record read at 100 leaves the
    // stream at 160.
    stream.SetPosition(start + pos);
    return rec;
}

} // namespace gridbin
