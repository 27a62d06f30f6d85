/*
 * Turns bytes into QString text and back for two single-byte code pages, UTF-8 and UTF-16. For the
 * code pages, decoding indexes a 128-entry table of the upper half and encoding searches a sorted
 * copy of that same table, so the two directions cannot drift apart. Reading a text file looks for
 * a byte-order mark before it considers the encoding asked for. The sorted copies are made on
 * first use and only read afterwards.
 */
#include "platform/rtl/codepage.h"

#include "platform/rtl/memory_advice.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <array>

namespace {

using UpperTable = std::array<char16_t, 128>;

// Bytes 0x80..0xFF.
constexpr UpperTable Cp1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, // C8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, // E8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF, // F8
};

// No character may stand twice in a table, or one of its two bytes would come back changed after
// decoding and encoding.
constexpr UpperTable Cp850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0, // F8
};

// Reverse lookup: the table sorted by character, built once per code page.
struct ReverseEntry
{
    char16_t ch;
    unsigned char byte;
};
using ReverseTable = std::array<ReverseEntry, 128>;

// Each entry keeps its byte because sorting loses the position: the first one of Cp1252 becomes
// the pair 0x20AC and 0x80. The binary search in Encode relies on this order.
ReverseTable MakeReverse(const UpperTable &table)
{
    ReverseTable r{};
    for (int i = 0; i < 128; ++i)
        r[i] = {table[i], static_cast<unsigned char>(0x80 + i)};
    std::sort(r.begin(), r.end(), [](const ReverseEntry &a, const ReverseEntry &b) { return a.ch < b.ch; });
    return r;
}

// One byte gives exactly one UTF-16 unit, so the text is sized beforehand and may stay
// uninitialized until the loop has filled it.
QString Decode(const QByteArray &bytes, const UpperTable &table)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the ASCII test
        // without this cast. Byte 0x9B takes entry 0x1B, which is 0x00F8 in Cp850.
        const auto b = static_cast<unsigned char>(bytes.at(i));
        out[i] = QChar(b < 0x80 ? char16_t(b) : table[b - 0x80]);
    }
    return text;
}

QByteArray Encode(const QString &text, const ReverseTable &reverse)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80) {
            bytes.append(static_cast<char>(c));
            continue;
        }
        // After the skip c still holds the high surrogate, which neither table lists, so the pair
        // ends as '?'. A lone surrogate gets its own '?'.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i; // one '?' for the whole character
        const auto it = std::lower_bound(reverse.begin(), reverse.end(), c,
                                         [](const ReverseEntry &e, char16_t ch) { return e.ch < ch; });
        // The search stops at the first entry not below c, which may be another character or the
        // end, hence both tests.
        bytes.append(it != reverse.end() && it->ch == c ? static_cast<char>(it->byte) : '?');
    }
    return bytes;
}

} // namespace

QString DecodeAnsi(const QByteArray &bytes)
{
    return Decode(bytes, Cp1252);
}

QByteArray EncodeAnsi(const QString &text)
{
    static const ReverseTable reverse = MakeReverse(Cp1252);
    return Encode(text, reverse);
}

QString DecodeOem(const QByteArray &bytes)
{
    return Decode(bytes, Cp850);
}

QByteArray EncodeOem(const QString &text)
{
    static const ReverseTable reverse = MakeReverse(Cp850);
    return Encode(text, reverse);
}

bool IsValidUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder runs only when its result is converted to QString, so this variable is needed
    // although nothing reads it.
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

QString DecodeUtf8(QByteArrayView bytes, bool *valid)
{
    if (bytes.isEmpty()) {
        if (valid)
            *valid = true;
        return QString::fromUtf8(bytes); // null stays null
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // requiredSpace is an upper bound, so appendToBuffer stays inside the text; the pointer it
    // returns gives the true length.
    QString text(decoder.requiredSpace(bytes.size()), Qt::Uninitialized);
    AdviseLargePages(text.constData(), std::size_t(text.size()) * sizeof(QChar));
    const QChar *end = decoder.appendToBuffer(text.data(), bytes);
    const qsizetype size = end - text.constData();
    // Characters of several bytes leave room behind: given back when it is much.
    if (size < text.size() / 2) {
        // Three-byte characters fill only about a third of the space, which is worth a
        // reallocation. ASCII fills nearly all of it and is just cut to length.
        text.resize(size);
        text.squeeze();
    } else {
        text.truncate(size);
    }
    if (valid)
        *valid = !decoder.hasError();
    return text;
}

QString DecodeText(const QByteArray &bytes, TTextEncoding encoding)
{
    // The text behind a mark is decoded where it lies, not from a copy.
    const QByteArrayView all(bytes);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return DecodeUtf8(all.sliced(3));
    // The mark outranks the argument: a file read as Ansi that begins with FF FE is still taken as
    // UTF-16.
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        return decoder(all.sliced(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16BE);
        return decoder(all.sliced(2));
    }
    switch (encoding) {
    case TTextEncoding::Ansi:
        return DecodeAnsi(bytes);
    case TTextEncoding::Oem:
        return DecodeOem(bytes);
    case TTextEncoding::Utf16: {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        return decoder(bytes);
    }
    case TTextEncoding::Utf8:
        break;
    }
    return DecodeUtf8(bytes);
}

QByteArray EncodeText(const QString &text, TTextEncoding encoding)
{
    switch (encoding) {
    case TTextEncoding::Ansi:
        return EncodeAnsi(text);
    case TTextEncoding::Oem:
        return EncodeOem(text);
    case TTextEncoding::Utf16: {
        QStringEncoder encoder(QStringEncoder::Utf16LE);
        // QStringEncoder writes no mark by default, so it is put in front here: "A" becomes FF FE
        // 41 00.
        return QByteArray("\xFF\xFE", 2) + QByteArray(encoder(text));
    }
    case TTextEncoding::Utf8:
        break;
    }
    return text.toUtf8();
}
