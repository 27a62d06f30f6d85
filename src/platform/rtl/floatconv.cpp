/*
 * Turns doubles into text and back, and rounds them to integers. Output first breaks the value
 * into sign, decimal digits and exponent and does its rounding on those digits, so results follow
 * the shortest decimal text of the double rather than its binary value; the text builders then
 * only place digits, separators and signs. Input goes the other way: the text is checked character
 * by character and rebuilt as plain ASCII for std::from_chars. Separators and currency layout come
 * from TFormatSettings.
 */
#include "platform/rtl/floatconv.h"

#include "platform/rtl/exceptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// value = 0.d1d2d3... * 10^exponent; no leading or trailing zero digits; zero
// has no digits.
struct Decimal
{
    // Also set for -0.0 and kept when rounding leaves no digits, so a minus is printed only if
    // digits is not empty.
    bool negative = false;
    std::string digits;
    // 1234.5 has digits 12345 and exponent 4; 0.05 has digits 5 and exponent -1.
    int exponent = 0;
};

Decimal ToDecimal(double value)
{
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0)
        return d;
    char buf[64];
    // Without a precision argument, to_chars gives the shortest digits that read back as the same
    // double. So 2.675 gives 2675 and rounds to 2.68 at two decimals, although the stored binary
    // value is slightly lower.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string text(buf, res.ptr);
    const auto e = text.find('e');
    for (size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            d.digits += text[i];
    }
    // The text has one digit before the point and Decimal has none, hence the + 1: 1.2345e+03
    // becomes exponent 4.
    d.exponent = std::stoi(text.substr(e + 1)) + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Keeps the first `keep` digits, rounding half away from zero on the next one.
void RoundAt(Decimal &d, int keep)
{
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    // The value is less than a tenth of the last unit kept, so it rounds to zero: 0.004 at one
    // decimal has keep = -1.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        // The carry runs left over nines. If it passes the first digit, a 1 goes in front and the
        // exponent grows: 9.96 kept to two digits becomes 100 with exponent 2, that is 10. With
        // keep 0, the same path turns 0.6 into 1.
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

char DigitAt(const Decimal &d, int index)
{
    // Positions on either side of the stored digits read as zero, so 1500 (digits 15) and 0.05
    // (digits 5) need no special case in the callers.
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[index] : '0';
}

// Fixed notation of an already rounded decimal, with `decimals` fraction digits.
QString FixedText(const Decimal &d, int decimals, QChar decimalSep, QChar thousandSep, bool group)
{
    QString intPart;
    if (d.digits.empty() || d.exponent <= 0) {
        intPart = QStringLiteral("0");
    } else {
        for (int i = 0; i < d.exponent; ++i)
            intPart += QLatin1Char(DigitAt(d, i));
    }
    if (group && !thousandSep.isNull()) {
        // Working from the right keeps the remaining positions valid: 1234567 gets separators at 4
        // and then at 1.
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, thousandSep);
    }
    if (decimals <= 0)
        return intPart;
    QString text = intPart + decimalSep;
    for (int i = 0; i < decimals; ++i)
        text += QLatin1Char(d.digits.empty() ? '0' : DigitAt(d, d.exponent + i));
    return text;
}

QString ExponentText(int exponent, int minDigits, bool alwaysSign)
{
    QString text = QStringLiteral("E");
    if (exponent < 0)
        text += u'-';
    else if (alwaysSign)
        text += u'+';
    QString num = QString::number(std::abs(exponent));
    while (num.size() < minDigits)
        num.prepend(u'0');
    return text + num;
}

QString CurrencyText(const QString &number, bool negative, const TFormatSettings &s)
{
    // The number arrives without a sign, so for a negative amount the layout alone shows it, by a
    // minus or parentheses. With $ as the currency string, -1.50 gives -$1.50 in layout 1 and
    // ($1.50) in the default one.
    const QString &c = s.CurrencyString;
    if (!negative) {
        switch (s.CurrencyFormat) {
        case 1: return number + c;
        case 2: return c + u' ' + number;
        case 3: return number + u' ' + c;
        default: return c + number;
        }
    }
    switch (s.NegCurrFormat) {
    case 1: return u'-' + c + number;
    case 2: return c + u'-' + number;
    case 3: return c + number + u'-';
    case 4: return u'(' + number + c + u')';
    case 5: return u'-' + number + c;
    case 6: return number + u'-' + c;
    case 7: return number + c + u'-';
    case 8: return u'-' + number + u' ' + c;
    case 9: return u'-' + c + u' ' + number;
    case 10: return number + u' ' + c + u'-';
    case 11: return c + u' ' + number + u'-';
    case 12: return c + u' ' + u'-' + number;
    case 13: return number + u'-' + u' ' + c;
    case 14: return u'(' + c + u' ' + number + u')';
    case 15: return u'(' + number + u' ' + c + u')';
    default: return u'(' + c + number + u')';
    }
}

} // namespace

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings &settings)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");

    precision = std::clamp(precision, 1, 17);
    Decimal d = ToDecimal(value);
    // Must come before the exponent test below, because rounding can raise the exponent: 999.6 at
    // precision 3 becomes 1000 with exponent 4 and so turns scientific.
    RoundAt(d, precision);

    // Fixed forms fall back to scientific when the integer part needs more
    // digits than the precision can show, rather than printing invented digits.
    if ((format == TFloatFormat::ffFixed || format == TFloatFormat::ffNumber) && d.exponent > precision) {
        format = TFloatFormat::ffExponent;
        digits = 3;
    }

    switch (format) {
    case TFloatFormat::ffExponent: {
        digits = std::clamp(digits, 0, 4);
        QString text;
        if (d.negative && !d.digits.empty())
            text += u'-';
        text += QLatin1Char(DigitAt(d, 0));
        text += settings.DecimalSeparator;
        for (int i = 1; i < precision; ++i)
            text += QLatin1Char(DigitAt(d, i));
        // One digit stands before the separator here, so the printed exponent is one less: 1234.5
        // with precision 5 and digits 2 gives 1.2345E+03.
        const int exponent = d.digits.empty() ? 0 : d.exponent - 1;
        return text + ExponentText(exponent, digits, true);
    }
    case TFloatFormat::ffGeneral: {
        if (d.digits.empty())
            return QStringLiteral("0");
        QString text;
        if (d.negative)
            text += u'-';
        const int n = static_cast<int>(d.digits.size());
        // 0.0001 has exponent -3 and is still written in full; 0.00001 has -4 and becomes 1E-5
        // when digits is 0.
        if (d.exponent > precision || d.exponent < -3) {
            text += QLatin1Char(d.digits[0]);
            if (n > 1) {
                text += settings.DecimalSeparator;
                text += QLatin1String(d.digits.data() + 1, n - 1);
            }
            return text + ExponentText(d.exponent - 1, std::clamp(digits, 0, 4), false);
        }
        // Shows just the decimals that exist: 1500 has n = 2 and exponent 4, so none; 0.05 has 1 +
        // 1 = 2.
        return text + FixedText(d, std::max(0, n - d.exponent), settings.DecimalSeparator, QChar(), false);
    }
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber:
    case TFloatFormat::ffCurrency: {
        digits = std::clamp(digits, 0, 18);
        // A positive exponent is the number of integer digits, so the cut falls that many decimals
        // after the point: 1234.567 at two decimals keeps 4 + 2 digits and gives 1234.57.
        RoundAt(d, d.exponent + digits);
        // Taken after rounding, so -0.004 at two decimals prints 0.00 without a minus.
        const bool negative = d.negative && !d.digits.empty();
        const QString number = FixedText(d, digits, settings.DecimalSeparator, settings.ThousandSeparator,
                                         format != TFloatFormat::ffFixed);
        if (format == TFloatFormat::ffCurrency)
            return CurrencyText(number, negative, settings);
        return negative ? u'-' + number : number;
    }
    }
    return QString();
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, FormatSettings());
}

QString FloatToStr(double value, const TFormatSettings &settings)
{
    // Fifteen digits hide binary noise: the sum 0.1 + 0.2 prints as 0.3.
    return FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0, settings);
}

QString FloatToStr(double value)
{
    return FloatToStr(value, FormatSettings());
}

bool TryStrToFloat(const QString &text, double &value, const TFormatSettings &settings)
{
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && text.at(i).unicode() <= u' ')
        ++i;
    while (end > i && text.at(end - 1).unicode() <= u' ')
        --end;

    std::string ascii;
    auto isDigit = [&](qsizetype k) { return k < end && text.at(k) >= u'0' && text.at(k) <= u'9'; };
    if (i < end && (text.at(i) == u'+' || text.at(i) == u'-')) {
        // A plus sign is accepted but not copied, because from_chars does not take one in front of
        // a number.
        if (text.at(i) == u'-')
            ascii += '-';
        ++i;
    }
    int mantissaDigits = 0;
    while (isDigit(i)) {
        ascii += static_cast<char>(text.at(i++).unicode());
        ++mantissaDigits;
    }
    if (i < end && text.at(i) == settings.DecimalSeparator) {
        ascii += '.';
        ++i;
        while (isDigit(i)) {
            ascii += static_cast<char>(text.at(i++).unicode());
            ++mantissaDigits;
        }
    }
    // Digits on one side of the separator are enough, as in .5 or 5. but a lone sign or separator
    // is not a number.
    if (mantissaDigits == 0)
        return false;
    if (i < end && (text.at(i) == u'e' || text.at(i) == u'E')) {
        ascii += 'e';
        ++i;
        if (i < end && (text.at(i) == u'+' || text.at(i) == u'-'))
            ascii += static_cast<char>(text.at(i++).unicode());
        if (!isDigit(i))
            return false;
        while (isDigit(i))
            ascii += static_cast<char>(text.at(i++).unicode());
    }
    // Anything left over, such as a thousand separator, makes the whole text invalid.
    if (i != end)
        return false;

    double result = 0;
    const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), result);
    // Numbers beyond the range of double, such as 1e400, fail here, and value keeps its old
    // content.
    if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size())
        return false;
    value = result;
    return true;
}

bool TryStrToFloat(const QString &text, double &value)
{
    return TryStrToFloat(text, value, FormatSettings());
}

double StrToFloatDef(const QString &text, double defaultValue)
{
    double value;
    return TryStrToFloat(text, value) ? value : defaultValue;
}

double StrToFloat(const QString &text)
{
    double value;
    if (!TryStrToFloat(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

int64_t RoundHalfEven(double value)
{
    // 2^63 is exactly representable; anything at or beyond it cannot be held.
    if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0)
        throw EConvertError(QStringLiteral("Invalid floating point operation"));
    const double floor = std::floor(value);
    const double diff = value - floor; // exact for doubles
    double result = floor;
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 has the odd floor -3 and
    // gives -2.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0))
        result = floor + 1;
    if (result >= 9223372036854775808.0)
        throw EConvertError(QStringLiteral("Invalid floating point operation"));
    return static_cast<int64_t>(result);
}
