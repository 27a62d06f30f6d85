// Code pages of RTF text bytes.

#include "controls/grid/files/formats/rtf/rtf_code_pages.h"

#include "platform/rtl/codepage.h"

#include <QStringDecoder>

#include <map>
#include <mutex>
#include <vector>

namespace rtf {

namespace {

// The Symbol font's glyphs from 0x20 to 0xFF (0: none of Unicode's).
constexpr char16_t SymbolGlyphs[0xE0] = {
    // 0x20
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B, 0x002C,
    0x2212, 0x002E, 0x002F,
    // 0x30
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C,
    0x003D, 0x003E, 0x003F,
    // 0x40
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B,
    0x039C, 0x039D, 0x039F,
    // 0x50
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B, 0x2234,
    0x005D, 0x22A5, 0x005F,
    // 0x60
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB,
    0x03BC, 0x03BD, 0x03BF,
    // 0x70
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C,
    0x007D, 0x223C, 0,
    // 0x80, 0x90
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xA0
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190,
    0x2191, 0x2192, 0x2193,
    // 0xB0
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248, 0x2026,
    0x23D0, 0x23AF, 0x21B5,
    // 0xC0
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282,
    0x2286, 0x2208, 0x2209,
    // 0xD0
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0,
    0x21D1, 0x21D2, 0x21D3,
    // 0xE0
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7,
    0x23A8, 0x23A9, 0x23AA,
    // 0xF0
    0, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC,
    0x23AD, 0,
};

// The Wingdings glyphs word processors put before list items.
constexpr std::pair<unsigned char, char16_t> WingdingsBullets[] = {
    {0x6C, 0x25CF}, {0x6E, 0x25A0}, {0x6F, 0x25A1}, {0x71, 0x2751}, {0x75, 0x25C6}, {0x76, 0x2756},
    {0x9F, 0x2022}, {0xA7, 0x25AA}, {0xA8, 0x25FB}, {0xD8, 0x27A2}, {0xFC, 0x2714}, {0xFB, 0x2718},
};

// The names Qt's converters know a code page by.
QByteArray ConverterName(int CodePage)
{
    switch (CodePage) {
    case Utf8CodePage: return "UTF-8";
    case 437:
    case 737:
    case 775:
    case 850:
    case 852:
    case 855:
    case 857:
    case 860:
    case 861:
    case 862:
    case 863:
    case 864:
    case 865:
    case 866:
    case 869: return "cp" + QByteArray::number(CodePage);
    // The Mac's East Asian code pages as their Windows kin (no converter
    // for the Mac forms).
    case 10001: return "windows-932";
    case 10002: return "windows-950";
    case 10003: return "windows-949";
    case 10008: return "windows-936";
    default: return "windows-" + QByteArray::number(CodePage);
    }
}

// Whether Qt can decode a code page; asked once per code page.
bool CanDecode(int CodePage)
{
    static std::mutex guard;
    static std::map<int, bool> known;
    const std::lock_guard<std::mutex> lock(guard);
    if (known.size() > 256)
        known.clear(); // code pages come from documents: keep the table small
    const auto it = known.find(CodePage);
    if (it != known.end())
        return it->second;
    const bool ok = QStringDecoder(ConverterName(CodePage).constData(), QStringConverter::Flag::Stateless).isValid();
    known.emplace(CodePage, ok);
    return ok;
}

// Code page 932 (and the Mac's Japanese page, read as it): a lead byte
// 0x81-0x9F or 0xE0-0xFC takes a trail byte 0x40-0x7E or 0x80-0xFC.
bool IsShiftJis(int CodePage) { return CodePage == 932 || CodePage == 10001; }
bool IsShiftJisTrail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Shift-JIS bytes as text. The converter gives U+001A (an invisible control
// code) for the bytes the page leaves unmapped (0x80, 0xA0, 0xFD-0xFF) and
// for a lead byte whose next byte cannot be its trail, and swaps three
// control codes (IBM's form of the page): here those bytes are U+FFFD, as
// in every other code page, a trail that cannot be one is read on its own,
// and bytes below 0x80 are ASCII. Only the pairs go through the converter,
// together, each to one character.
QString DecodeShiftJis(const QByteArray &Bytes, QStringDecoder &Decoder)
{
    QString out;
    out.reserve(Bytes.size());
    QByteArray pairs;
    std::vector<qsizetype> at; // where each pair's character goes in out
    for (qsizetype i = 0; i < Bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(Bytes[i]);
        if (b < 0x80)
            out += QChar(char16_t(b));
        else if (b >= 0xA1 && b <= 0xDF)
            out += QChar(char16_t(0xFF61 + (b - 0xA1))); // half-width katakana
        else if (IsLeadByte(932, b) && i + 1 < Bytes.size() && IsShiftJisTrail(static_cast<unsigned char>(Bytes[i + 1]))) {
            at.push_back(out.size());
            out += QChar(QChar::ReplacementCharacter);
            pairs += char(b);
            pairs += Bytes[++i];
        } else
            out += QChar(QChar::ReplacementCharacter);
    }
    if (at.empty())
        return out;
    QString chars = Decoder.decode(pairs);
    if (chars.size() != qsizetype(at.size())) {
        // Each pair alone, should the converter ever give one other than one character.
        chars.clear();
        for (qsizetype k = 0; k < pairs.size(); k += 2) {
            const QString one = Decoder.decode(pairs.mid(k, 2));
            chars += one.size() == 1 ? one.at(0) : QChar(QChar::ReplacementCharacter);
        }
    }
    for (size_t k = 0; k < at.size(); ++k)
        if (chars.at(qsizetype(k)).unicode() != 0x1A)
            out[at[k]] = chars.at(qsizetype(k));
    return out;
}

} // namespace

int CodePageOfCharset(int Charset)
{
    static constexpr std::pair<int, int> table[] = {
        {0, 1252},    {2, SymbolCodePage}, {77, 10000},  {78, 10001},  {79, 10003},  {80, 10008},  {81, 10002},
        {83, 10005},  {84, 10004},  {85, 10006},  {86, 10081},  {87, 10021},  {88, 10029},  {89, 10007},
        {128, 932},   {129, 949},   {130, 1361},  {134, 936},   {136, 950},   {161, 1253},  {162, 1254},
        {163, 1258},  {177, 1255},  {178, 1256},  {186, 1257},  {204, 1251},  {222, 874},   {238, 1250},
        {254, 437},   {255, 437},
    };
    for (const auto &[charset, codePage] : table)
        if (charset == Charset)
            return codePage;
    return 0;
}

bool IsDoubleByteCodePage(int CodePage)
{
    return CodePage == 932 || CodePage == 936 || CodePage == 949 || CodePage == 950 || CodePage == 1361 ||
           CodePage == 10001 || CodePage == 10002 || CodePage == 10003 || CodePage == 10008;
}

bool IsLeadByte(int CodePage, unsigned char Byte)
{
    switch (CodePage) {
    case 932:
    case 10001: return (Byte >= 0x81 && Byte <= 0x9F) || (Byte >= 0xE0 && Byte <= 0xFC);
    case 1361: return (Byte >= 0x84 && Byte <= 0xD3) || (Byte >= 0xD8 && Byte <= 0xDE) || (Byte >= 0xE0 && Byte <= 0xF9);
    default: return IsDoubleByteCodePage(CodePage) && Byte >= 0x81 && Byte <= 0xFE;
    }
}

QString DecodeCodePage(const QByteArray &Bytes, int CodePage)
{
    if (IsSymbolCodePage(CodePage)) {
        QString out;
        out.reserve(Bytes.size());
        for (char b : Bytes)
            out += SymbolFontChar(CodePage, static_cast<unsigned char>(b));
        return out;
    }
    if (CodePage == AnsiCodePage || !CanDecode(CodePage))
        return DecodeAnsi(Bytes);
    QStringDecoder decoder(ConverterName(CodePage).constData(), QStringConverter::Flag::Stateless);
    if (IsShiftJis(CodePage))
        return DecodeShiftJis(Bytes, decoder);
    // A lead byte left without its trail: the decoder would drop it silently.
    bool lead = false;
    if (IsDoubleByteCodePage(CodePage))
        for (char b : Bytes)
            lead = !lead && IsLeadByte(CodePage, static_cast<unsigned char>(b));
    QString out = decoder.decode(lead ? Bytes.left(Bytes.size() - 1) : Bytes);
    if (lead)
        out += QChar(QChar::ReplacementCharacter);
    // The converters of the DOS code pages are IBM's, which swap three
    // control codes (0x1A, 0x1C, 0x7F); below 0x80 every code page read here
    // is ASCII. A single-byte page gives one character a byte.
    if (!IsDoubleByteCodePage(CodePage) && CodePage != Utf8CodePage && out.size() == Bytes.size())
        for (qsizetype i = 0; i < Bytes.size(); ++i)
            if (const auto b = static_cast<unsigned char>(Bytes[i]); b < 0x80)
                out[i] = QChar(char16_t(b));
    return out;
}

QChar SymbolFontChar(int CodePage, unsigned char Byte)
{
    const QChar own(char16_t(0xF000 + Byte));
    if (CodePage == WingdingsCodePage) {
        for (const auto &[b, c] : WingdingsBullets)
            if (b == Byte)
                return QChar(c);
        return own;
    }
    if (CodePage != SymbolCodePage || Byte < 0x20)
        return own;
    const char16_t c = SymbolGlyphs[Byte - 0x20];
    return c ? QChar(c) : own;
}

bool IsSymbolCodePage(int CodePage)
{
    return CodePage == SymbolCodePage || CodePage == WingdingsCodePage || CodePage == OwnGlyphsCodePage;
}

int SymbolFontCodePage(const QString &FontName)
{
    // Only the fonts whose glyphs are known here by name; Wingdings 2 and 3
    // are fonts of other glyphs than Wingdings.
    const QString name = FontName.trimmed();
    if (name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
        return SymbolCodePage;
    if (name.compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0)
        return WingdingsCodePage;
    return OwnGlyphsCodePage;
}

} // namespace rtf
