#include "platform/rtl/strtoint.h"

#include "platform/rtl/exceptions.h"

#include <limits>

namespace {

// Parses the text into a magnitude and a sign without building any temporary
// string: the conversion runs for every cell of large tables, so it stays a
// single pass over the UTF-16 data. `limit` is the largest magnitude a positive
// value may have; a negative one may go one further (two's complement minimum).
//
// Hexadecimal digits are a magnitude like decimal ones and obey the same signed
// range: "$7FFFFFFF" is the largest 32-bit value and "$FFFFFFFF" fails instead
// of wrapping round to -1. A user who types FFFFFFFF into a field that holds a
// signed number means 4294967295, not -1, so a silent wrap would store a value
// other than the one on screen. A sign may stand before the prefix ("-$1F" is
// -31), as for decimal digits.
bool ParseInteger(const QString &text, uint64_t limit, bool &negative, uint64_t &magnitude)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    const char16_t *end = p + text.size();

    while (p < end && *p == u' ')
        ++p;
    negative = false;
    if (p < end && (*p == u'-' || *p == u'+')) {
        negative = *p == u'-';
        ++p;
    }

    bool hex = false;
    if (p < end && *p == u'$') {
        hex = true;
        ++p;
    } else if (p < end && (*p == u'x' || *p == u'X')) {
        hex = true;
        ++p;
    } else if (end - p >= 2 && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) {
        hex = true;
        p += 2;
    }
    if (p == end)
        return false; // no digits at all: "", "-", "$", "0x"

    const uint64_t maxMagnitude = negative ? limit + 1 : limit;
    uint64_t value = 0;
    if (hex) {
        for (; p < end; ++p) {
            unsigned digit;
            const char16_t c = *p;
            if (c >= u'0' && c <= u'9')
                digit = c - u'0';
            else if (c >= u'a' && c <= u'f')
                digit = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                digit = c - u'A' + 10;
            else
                return false;
            if (value > (maxMagnitude - digit) / 16)
                return false;
            value = value * 16 + digit;
        }
    } else {
        for (; p < end; ++p) {
            const char16_t c = *p;
            if (c < u'0' || c > u'9')
                return false;
            const unsigned digit = c - u'0';
            if (value > (maxMagnitude - digit) / 10)
                return false;
            value = value * 10 + digit;
        }
    }
    magnitude = value;
    return true;
}

template <typename T>
bool TryConvert(const QString &text, T &value)
{
    bool negative;
    uint64_t magnitude;
    if (!ParseInteger(text, static_cast<uint64_t>(std::numeric_limits<T>::max()), negative, magnitude))
        return false;
    // Negate in the unsigned domain so that the minimum value needs no signed overflow.
    value = negative ? static_cast<T>(0 - magnitude) : static_cast<T>(magnitude);
    return true;
}

} // namespace

bool TryStrToInt(const QString &text, int &value)
{
    return TryConvert(text, value);
}

int StrToIntDef(const QString &text, int defaultValue)
{
    int value;
    return TryConvert(text, value) ? value : defaultValue;
}

bool TryStrToInt64(const QString &text, int64_t &value)
{
    return TryConvert(text, value);
}

int64_t StrToInt64Def(const QString &text, int64_t defaultValue)
{
    int64_t value;
    return TryConvert(text, value) ? value : defaultValue;
}

int StrToInt(const QString &text)
{
    int value;
    if (!TryConvert(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}
