#include "mbus/scan/value_decoder.h"

#include "mbus/scan/vife_tables.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Number texts are laid out straight into the characters of their string:
// a buffer of kNumberChars.
constexpr int kNumberChars = 64;

struct TNumberText
{
    char16_t *Text;
    int Length = 0;
};

// Lays out significant digits (no leading or trailing zeros) whose first digit
// has the decimal weight 10^(intDigits-1).
void Layout_Digits(TNumberText &out, bool negative, const char *digits, int count, int intDigits, char16_t sep)
{
    char16_t *buf = out.Text;
    auto copy = [&buf](int p, const char *from, int n) {
        for (int i = 0; i < n; ++i)
            buf[p + i] = char16_t(from[i]);
    };
    int p = 0;
    if (negative)
        buf[p++] = u'-';
    if (intDigits <= 15 && intDigits >= -4) {
        if (intDigits <= 0) {
            buf[p++] = u'0';
            buf[p++] = sep;
            for (int i = 0; i < -intDigits; ++i)
                buf[p++] = u'0';
            copy(p, digits, count);
            p += count;
        } else if (count <= intDigits) {
            copy(p, digits, count);
            p += count;
            for (int i = count; i < intDigits; ++i)
                buf[p++] = u'0';
        } else {
            copy(p, digits, intDigits);
            p += intDigits;
            buf[p++] = sep;
            copy(p, digits + intDigits, count - intDigits);
            p += count - intDigits;
        }
    } else {
        buf[p++] = char16_t(digits[0]);
        if (count > 1) {
            buf[p++] = sep;
            copy(p, digits + 1, count - 1);
            p += count - 1;
        }
        buf[p++] = u'E';
        const int exp = intDigits - 1;
        char e[12];
        const auto r = std::to_chars(e, e + sizeof e, exp);
        copy(p, e, int(r.ptr - e));
        p += int(r.ptr - e);
    }
    out.Length = p;
}

void Set_Text(TNumberText &out, const char *text)
{
    out.Length = 0;
    for (; *text; ++text)
        out.Text[out.Length++] = char16_t(*text);
}

void General_Text(TNumberText &out, long double value, char16_t sep)
{
    if (std::isnan(value))
        return Set_Text(out, "NAN");
    if (std::isinf(value))
        return Set_Text(out, value < 0 ? "-INF" : "INF");
    if (value == 0)
        return Set_Text(out, "0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14Le", value);
    // "[-]d.ddddddddddddddde[+-]x"
    const bool negative = buf[0] == '-';
    const char *p = buf + (negative ? 1 : 0);
    char digits[16];
    int count = 0;
    digits[count++] = p[0];
    const char *q = p + 2;
    while (*q != 'e' && count < 15)
        digits[count++] = *q++;
    while (*q != 'e')
        ++q;
    const int exp = std::atoi(q + 1);
    while (count > 1 && digits[count - 1] == '0')
        --count;
    Layout_Digits(out, negative, digits, count, exp + 1, sep);
}

long double Pow10L(int n);

void Scaled_Text(TNumberText &out, int64_t mantissa, int exponent, char16_t sep)
{
    if (mantissa == 0)
        return Set_Text(out, "0");
    constexpr int64_t kLimit = 1000000000000000LL; // 10^15
    if (mantissa > -kLimit && mantissa < kLimit) {
        while (mantissa % 10 == 0) {
            mantissa /= 10;
            ++exponent;
        }
        const bool negative = mantissa < 0;
        char digits[24];
        const auto r = std::to_chars(digits, digits + sizeof digits, negative ? -mantissa : mantissa);
        const int count = int(r.ptr - digits);
        const int intDigits = count + exponent;
        if (intDigits <= 15 && intDigits >= -4)
            return Layout_Digits(out, negative, digits, count, intDigits, sep);
    }
    General_Text(out, static_cast<long double>(mantissa) * Pow10L(exponent), sep);
}


long double Pow10L(int n)
{
    long double r = 1.0L;
    const long double base = n < 0 ? 0.1L : 10.0L;
    // Exact powers for the positive side; the negative side divides to stay exact
    // as long as the long double allows.
    if (n >= 0) {
        for (int i = 0; i < n; ++i)
            r *= base;
        return r;
    }
    for (int i = 0; i < -n; ++i)
        r *= 10.0L;
    return 1.0L / r;
}

// Appends n with at least two digits (Two_Digits) to a character buffer.
char *Put_Two(char *p, int n)
{
    char tmp[12];
    int len = 0;
    do {
        tmp[len++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    if (len == 1)
        *p++ = '0';
    while (len > 0)
        *p++ = tmp[--len];
    return p;
}

// The value text of a date and time that the meter marks invalid.
constexpr char kInvalidTime[] = "Invalid time";

int Invalid_Time_Text(char *buf)
{
    std::memcpy(buf, kInvalidTime, sizeof kInvalidTime - 1);
    return int(sizeof kInvalidTime - 1);
}

// Writes the time point text of data field 2, 3, 4 or 6 into `buf` (48 bytes)
// and returns its length; 0 for the other data fields.
int Time_Point_Text(int dataField, const uint8_t *b, QString &description, char *buf)
{
    auto year = [](uint8_t dayByte, uint8_t monthByte) {
        return ((dayByte & 0xE0) >> 5) | ((monthByte & 0xF0) >> 1);
    };
    char *p = buf;
    auto date = [&p, &year](uint8_t day, uint8_t month) {
        p = Put_Two(p, day & 0x1F);
        *p++ = '/';
        p = Put_Two(p, month & 0x0F);
        *p++ = '/';
        p = Put_Two(p, year(day, month));
    };
    switch (dataField) {
    case 2:
        description = QStringLiteral("Time Point Date (Type G)");
        date(b[0], b[1]);
        break;
    case 4:
        description = QStringLiteral("Time Point Date and Time (Type F)");
        // The meter sets the top bit of the minute byte when its clock is not
        // valid: the fields then hold no date to show.
        if (b[0] & 0x80)
            return Invalid_Time_Text(buf);
        date(b[2], b[3]);
        *p++ = ' ';
        p = Put_Two(p, b[1] & 0x1F);
        *p++ = ':';
        p = Put_Two(p, b[0] & 0x3F);
        break;
    case 3:
        description = QStringLiteral("Time Point Extended Time Point (Type J)");
        p = Put_Two(p, b[2] & 0x1F);
        *p++ = ':';
        p = Put_Two(p, b[1] & 0x3F);
        *p++ = ':';
        p = Put_Two(p, b[0] & 0x3F);
        break;
    case 6: {
        description = QStringLiteral("Time Point Extended Date and Time Point (Type I)");
        static const char *const kDays[] = {"", "Monday ", "Tuesday ", "Wednesday ", "Thursday ",
                                            "Friday ", "Saturday ", "Sunday "};
        for (const char *d = kDays[(b[2] >> 5) & 7]; *d; ++d)
            *p++ = *d;
        date(b[3], b[4]);
        *p++ = ' ';
        p = Put_Two(p, b[2] & 0x1F);
        *p++ = ':';
        p = Put_Two(p, b[1] & 0x3F);
        *p++ = ':';
        p = Put_Two(p, b[0] & 0x3F);
        break;
    }
    default:
        description.clear();
        return 0;
    }
    return int(p - buf);
}

// Date text of the combinable date entries: data field 2 a Type G date, 4 a
// Type F date and time, anything else none.
int Combinable_Date_Text(int dataField, const uint8_t *b, char *buf)
{
    if (dataField != 2 && dataField != 4)
        return 0;
    QString ignored;
    return Time_Point_Text(dataField, b, ignored, buf);
}

struct TPrimary
{
    uint16_t Group;
    QString Text;
    int Factor; // kNoFactor when none
};

// The primary table, one entry per VIF & 7Fh.
const std::array<TPrimary, 128> &Primary_Table()
{
    static const std::array<TPrimary, 128> table = [] {
        std::array<TPrimary, 128> t;
        // Texts over static storage: copying them into a variable counts no references.
        auto raw = [](const char16_t *text) {
            return QString::fromRawData(reinterpret_cast<const QChar *>(text),
                                        qsizetype(std::char_traits<char16_t>::length(text)));
        };
        auto set = [&t, &raw](int from, int to, uint16_t group, const char16_t *text, int bits, int base) {
            for (int k = from; k <= to; ++k)
                t[size_t(k)] = {group, raw(text), bits < 0 ? kNoFactor : (k & ((1 << bits) - 1)) + base};
        };
        auto units = [&t, &raw](int from, uint16_t group, const char16_t *const texts[4]) {
            for (int i = 0; i < 4; ++i)
                t[size_t(from + i)] = {group, raw(texts[i]), kNoFactor};
        };
        static const char16_t *const kOnTime[] = {u"On Time Seconds", u"On Time Minutes", u"On Time Hours",
                                                  u"On Time Days"};
        static const char16_t *const kOperating[] = {u"Operating Time Seconds", u"Operating Time Minutes",
                                                     u"Operating Time Hours", u"Operating Time Days"};
        static const char16_t *const kAveraging[] = {u"Averaging Duration Seconds", u"Averaging Duration Minutes",
                                                     u"Averaging Duration Hours", u"Averaging Duration Days"};
        static const char16_t *const kActuality[] = {u"Actuality Duration Seconds", u"Actuality Duration Minutes",
                                                     u"Actuality Duration Hours", u"Actuality Duration Days"};
        set(0x00, 0x07, 0, u"Energy Wh", 3, -3);
        set(0x08, 0x0F, 1, u"Energy J", 3, 0);
        set(0x10, 0x17, 2, u"Volume m3", 3, -6);
        set(0x18, 0x1F, 3, u"Mass kg", 3, -3);
        units(0x20, 4, kOnTime);
        units(0x24, 5, kOperating);
        set(0x28, 0x2F, 6, u"Power W", 3, -3);
        set(0x30, 0x37, 7, u"Power J/h", 3, 0);
        set(0x38, 0x3F, 8, u"Volume Flow m3/h", 3, -6);
        set(0x40, 0x47, 9, u"Volume Flow ext. m3/min", 3, -7);
        set(0x48, 0x4F, 10, u"Volume Flow ext. m3/s", 3, -9);
        set(0x50, 0x57, 11, u"Mass Flow kg/h", 3, -3);
        set(0x58, 0x5B, 12, u"Flow Temperature °C", 2, -3);
        set(0x5C, 0x5F, 13, u"Return Temperature °C", 2, -3);
        set(0x60, 0x63, 14, u"Temperature Difference K", 2, -3);
        set(0x64, 0x67, 15, u"External Temperature °C", 2, -3);
        set(0x68, 0x6B, 16, u"Pressure bar", 2, -3);
        set(0x6C, 0x6D, 20, u"", -1, 0);        // time point: text by data field
        set(0x6E, 0x6E, 22, u"Units for H.C.A.", -1, 0);
        set(0x6F, 0x6F, kNoGroupCode, u"", -1, 0);
        units(0x70, 17, kAveraging);
        units(0x74, 18, kActuality);
        set(0x78, 0x78, 23, u"Fabrication No", -1, 0);
        set(0x79, 0x79, 24, u"Identification", -1, 0);
        set(0x7A, 0x7A, 25, u"Bus Address", -1, 0);
        set(0x7B, 0x7B, 19, u"", -1, 0);
        set(0x7C, 0x7C, 21, u"Vif in following String", -1, 0);
        set(0x7D, 0x7D, 19, u"", -1, 0);
        set(0x7E, 0x7E, kNoGroupCode, u"", -1, 0); // never reaches here: the walk ends first
        set(0x7F, 0x7F, kNoGroupCode, u"Manufacturer Specific", -1, 0);
        return t;
    }();
    return table;
}

} // namespace

QChar Man_Letter(uint8_t value)
{
    const int c = int(value) + 64;
    return c >= 65 && c <= 90 ? QChar(c) : QChar(u'?');
}

void Trova_Man_Chars(uint16_t code, char letters[3])
{
    // Each value is taken as an 8-bit quantity; the first can exceed 31 for
    // codes of 8000h and above and then gives "?".
    const uint8_t values[3] = {uint8_t(code / 1024), uint8_t((code % 1024) / 32), uint8_t(code % 32)};
    for (int i = 0; i < 3; ++i)
        letters[i] = char(Man_Letter(values[i]).unicode());
}

QString Trova_Man(uint16_t code)
{
    char letters[3];
    Trova_Man_Chars(code, letters);
    return QString::fromLatin1(letters, 3);
}

const QString &Desc_Medium(uint8_t medium)
{
    static const std::array<QString, 256> table = [] {
        std::array<QString, 256> t;
        for (QString &s : t)
            s = QStringLiteral("Other");
        static const char *const kFirst[] = {
            "Other", "Oil", "Electricity", "Gas", "Heat (outlet)", "Steam", "Hot Water", "Water",
            "Heat Cost Allocator.", "Compressed Air", "Cooling load meter (outlet)",
            "Cooling load meter (inlet)", "Heat (inlet) ", "Heat/Cooling load meter", "Bus/System",
            "Unknown Medium"};
        for (int i = 0; i < 16; ++i)
            t[size_t(i)] = QLatin1String(kFirst[i]);
        t[22] = QStringLiteral("Cold Water");
        t[23] = QStringLiteral("Dual Water");
        t[24] = QStringLiteral("Pressure");
        t[25] = QStringLiteral("A/D Converter");
        return t;
    }();
    return table[medium];
}

int64_t BCD_To_Int(const uint8_t *bytes, int count)
{
    // Computed unsigned so that nibbles Ah..Fh in long numbers wrap instead of
    // overflowing a signed value.
    uint64_t sum = 0, weight = 1;
    bool negative = false;
    for (int i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        sum += uint64_t(b & 0x0F) * weight;
        weight *= 10;
        if (i == count - 1 && (b >> 4) == 0x0F)
            negative = true;
        else
            sum += uint64_t(b >> 4) * weight;
        weight *= 10;
    }
    return negative ? -int64_t(sum) : int64_t(sum);
}

int64_t Power_Ten(int n)
{
    int64_t r = 1;
    for (int i = 0; i < n && i < 18; ++i)
        r *= 10;
    return r;
}

QString Two_Digits(int n)
{
    QString s = QString::number(n);
    if (s.size() == 1)
        s.prepend(u'0');
    return s;
}

QString Format_General(long double value, QChar decimalSeparator)
{
    char16_t buf[kNumberChars];
    TNumberText t{buf};
    General_Text(t, value, decimalSeparator.unicode());
    return QString(reinterpret_cast<const QChar *>(buf), t.Length);
}

QString Format_Scaled(int64_t mantissa, int exponent, QChar decimalSeparator)
{
    char16_t buf[kNumberChars];
    TNumberText t{buf};
    Scaled_Text(t, mantissa, exponent, decimalSeparator.unicode());
    return QString(reinterpret_cast<const QChar *>(buf), t.Length);
}

void Decode_VIF(const TVifInput &in, TVariable_MBus &var)
{
    const uint8_t *b = in.Data;

    // 1. The number. Integers stay exact (mantissa and decimal exponent);
    //    floats go through extended precision.
    int64_t mantissa = 0;
    bool isFloat = false;
    long double floatValue = 0;
    auto le = [b](int n) {
        uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | b[i];
        return v;
    };
    auto sign_extend = [](uint64_t v, int bits) {
        const uint64_t m = uint64_t(1) << (bits - 1);
        return int64_t((v ^ m) - m);
    };
    switch (in.DataField) {
    case 1: mantissa = sign_extend(le(1), 8); break;
    case 2: mantissa = sign_extend(le(2), 16); break;
    case 3: mantissa = sign_extend(le(3), 24); break;
    case 4: mantissa = sign_extend(le(4), 32); break;
    case 6: mantissa = sign_extend(le(6), 48); break;
    case 7: mantissa = int64_t(le(8)); break;
    case 5: {
        const uint32_t bits = uint32_t(le(4));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        isFloat = true;
        floatValue = f;
        break;
    }
    case 9: mantissa = BCD_To_Int(b, 1); break;
    case 10: mantissa = BCD_To_Int(b, 2); break;
    case 11: mantissa = BCD_To_Int(b, 3); break;
    case 12: mantissa = BCD_To_Int(b, 4); break;
    case 14: mantissa = BCD_To_Int(b, 6); break;
    case 13:
        if (in.LVAR >= 0xC0 && in.LVAR <= 0xC9)
            mantissa = BCD_To_Int(b, in.LVAR - 0xC0);
        else if (in.LVAR >= 0xD0 && in.LVAR <= 0xD9)
            mantissa = -BCD_To_Int(b, in.LVAR - 0xD0);
        break;
    default: break;
    }

    // 2. Primary VIF.
    const int key = in.VIF & 0x7F;
    const TPrimary &primary = Primary_Table()[size_t(key)];
    uint16_t group = primary.Group;
    QString description = primary.Text;
    // The value's text when it is not a number: a date or time, or the
    // characters of a variable-length ASCII field. A plain-text unit (7Ch)
    // only names the unit: its data field still carries the number.
    char dateText[48];
    int dateLength = 0;
    bool asciiValue = in.DataField == 13 && in.LVAR <= 0xBF;
    int exponent = 0;
    bool anyFactor = false;
    // The factors in order: a float value is scaled by their product, taken
    // in extended precision only when the value is a float.
    int factors[2 + 2 * kMaxVifes];
    int factorCount = 0;
    auto apply = [&](int factor) {
        if (factor == kNoFactor)
            return;
        exponent += factor;
        anyFactor = true;
        factors[factorCount++] = factor;
    };
    apply(primary.Factor);
    if (key == 0x6C || key == 0x6D)
        dateLength = Time_Point_Text(in.DataField, b, description, dateText);

    // 3. Where the combinable VIFEs start.
    int code = kNoVifeCode;
    int start = -1;
    if (in.VIF == 0xFD || in.VIF == 0xFB) {
        const TVifeEntry &e = in.VIF == 0xFD ? FD_Vife(in.VIFE) : FB_Vife(in.VIFE);
        description = e.Text;
        code = e.Code;
        apply(e.Factor);
        if (in.VIFE & 0x80)
            start = 1;
    } else if ((in.VIF & 0x80) && in.VIF != 0xFF && in.VIF != 0xFE) {
        start = 0;
    }

    // 4. Combinable VIFEs, at most ten. Their texts are joined once at the end.
    const QString *appended[2 * kMaxVifes + 2];
    int appendedCount = 0;
    qsizetype appendedLength = 0;
    auto append = [&](const QString &text) {
        if (text.isEmpty())
            return;
        appended[appendedCount++] = &text;
        appendedLength += text.size();
    };
    // A plain-text unit names the quantity's unit: it follows the description.
    if (key == 0x7C && !var.VIF_ASCII.isEmpty()) {
        static const QString kUnitSeparator = QStringLiteral(": ");
        append(kUnitSeparator);
        append(var.VIF_ASCII);
    }
    if (start >= 0) {
        int i = start;
        for (;;) {
            const uint8_t vife = in.Vifes[i];
            const TVifeEntry &e = Combinable_Vife(vife);
            append(e.Text);
            apply(e.Factor);
            if (e.Date) {
                char date[48];
                const int length = Combinable_Date_Text(in.DataField, b, date);
                if (length > 0) {
                    std::memcpy(dateText, date, size_t(length));
                    dateLength = length;
                    asciiValue = false;
                }
            }
            if (code == kNoVifeCode)
                code = e.Code;
            if ((vife & 0x7F) == 0x7C && i < 9) {
                ++i;
                append(Second_Extension_Text(in.Vifes[i]));
            }
            if ((in.Vifes[i] & 0x80) && i < 9)
                ++i;
            else
                break;
        }
    }

    // 5./6. Results.
    var.type_data = group;
    var.Type_Data_Vife = code == kNoVifeCode ? 0 : code;
    if (appendedCount == 0) {
        var.Desc_Type_Data = std::move(description);
    } else {
        const qsizetype length = description.size() + appendedLength;
        QString own;
        char16_t *d;
        if (in.Texts != nullptr) {
            d = in.Texts->Reserve(length);
        } else {
            own = QString(length, Qt::Uninitialized);
            d = reinterpret_cast<char16_t *>(own.data());
        }
        char16_t *p = d;
        auto copy = [&p](const QString &text) {
            std::memcpy(p, text.utf16(), size_t(text.size()) * sizeof(char16_t));
            p += text.size();
        };
        copy(description);
        for (int k = 0; k < appendedCount; ++k)
            copy(*appended[k]);
        var.Desc_Type_Data = in.Texts != nullptr ? in.Texts->Take(length) : std::move(own);
    }
    if (asciiValue) {
        // The telegram sends the text last character first. Control
        // characters would corrupt the tree and the report files.
        const int n = std::min(in.nbyte, kMaxDataBytes);
        char16_t *d = in.Texts != nullptr ? in.Texts->Reserve(n) : nullptr;
        if (d == nullptr) {
            var.Value_Text = QString(n, Qt::Uninitialized);
            d = reinterpret_cast<char16_t *>(var.Value_Text.data());
        }
        for (int i = 0; i < n; ++i) {
            const uint8_t c = b[n - 1 - i];
            d[i] = c < 0x20 || (c >= 0x7F && c <= 0x9F) ? u'?' : char16_t(c);
        }
        if (in.Texts != nullptr)
            var.Value_Text = in.Texts->Take(n);
        var.Value_Kind = TValueKind::Text;
        return;
    }
    if (dateLength > 0) {
        var.Value_Text = in.Texts != nullptr ? in.Texts->Latin1(dateText, dateLength)
                                             : QString::fromLatin1(dateText, dateLength);
        var.Value_Kind = TValueKind::Text;
        return;
    }
    // A number is written out only when its text is read: most are never
    // shown one by one, and the text would be one more string to free.
    var.Value_Separator = in.DecimalSeparator.unicode();
    if (isFloat) {
        long double floatScale = 1.0L;
        for (int k = 0; k < factorCount; ++k)
            floatScale *= Pow10L(factors[k]);
        var.Value_Float = floatValue * floatScale;
        var.Value_Kind = TValueKind::Float;
    } else {
        var.Value_Mantissa = mantissa;
        var.Value_Exponent = anyFactor ? exponent : 0;
        var.Value_Kind = TValueKind::Scaled;
    }
}
