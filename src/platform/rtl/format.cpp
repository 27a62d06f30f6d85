/*
 * Expands a format text in one left-to-right pass: plain characters are copied, and each directive
 * is parsed, paired with the next unread argument and appended. One cursor into the argument list
 * serves both "*" counts and values, so arguments must come in the order width, precision, value.
 * Floating-point fields go through FloatToStrF with the process-wide settings, while integer and
 * text fields are built here. A failed check throws, so a partial result never reaches the caller.
 */
#include "platform/rtl/format.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/floatconv.h"
#include "platform/rtl/formatsettings.h"

namespace {

[[noreturn]] void FormatError(const QString &fmt)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(fmt));
}

// Adds zeros on the left up to minDigits and never shortens. A precision of -1, meaning none was
// given, adds nothing.
QString PadDigits(QString digits, int minDigits)
{
    if (digits.size() < minDigits)
        digits.prepend(QString(minDigits - digits.size(), u'0'));
    return digits;
}

} // namespace

QString Format(const QString &fmt, std::initializer_list<TVarRec> args)
{
    const TFormatSettings &settings = FormatSettings();
    const TVarRec *next = args.begin();
    auto takeArg = [&]() -> const TVarRec & {
        // Checked before the dereference, so running out of arguments throws instead of reading
        // past the list. Arguments left over at the end are ignored.
        if (next == args.end())
            FormatError(fmt);
        return *next++;
    };
    auto takeCount = [&]() -> int {
        const TVarRec &a = takeArg();
        // Only Kind::Int passes, so a long or unsigned count throws and the cast to int loses
        // nothing.
        if (a.kind() != TVarRec::Kind::Int)
            FormatError(fmt);
        return static_cast<int>(a.asInt());
    };

    QString out;
    out.reserve(fmt.size() + 16);
    const qsizetype n = fmt.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = fmt.at(i++);
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i < n && fmt.at(i) == u'%') {
            out += u'%';
            ++i;
            continue;
        }

        bool leftAlign = false;
        if (i < n && fmt.at(i) == u'-') {
            leftAlign = true;
            ++i;
        }
        int width = 0;
        if (i < n && fmt.at(i) == u'*') {
            width = takeCount();
            ++i;
        } else {
            // isDigit also accepts digits of other scripts, for which subtracting u'0' would give
            // a wrong number, hence the limit of 128. The cap keeps width * 10 from overflowing on
            // a long run of digits. A leading 0 is no flag: "%05d" pads 42 with three blanks.
            while (i < n && fmt.at(i).isDigit() && fmt.at(i).unicode() < 128) {
                width = std::min(width * 10 + (fmt.at(i).unicode() - u'0'), 100000);
                ++i;
            }
        }
        // -1 stays distinct from an explicit 0: "%f" gives two decimals, "%.f" none. A negative
        // count from "*" also acts as not given.
        int precision = -1;
        if (i < n && fmt.at(i) == u'.') {
            ++i;
            precision = 0;
            if (i < n && fmt.at(i) == u'*') {
                precision = takeCount();
                ++i;
            } else {
                while (i < n && fmt.at(i).isDigit() && fmt.at(i).unicode() < 128) {
                    precision = std::min(precision * 10 + (fmt.at(i).unicode() - u'0'), 100000);
                    ++i;
                }
            }
        }
        if (i >= n)
            FormatError(fmt);
        const char16_t type = fmt.at(i++).toLower().unicode();
        const TVarRec &arg = takeArg();
        const bool isInt = arg.kind() == TVarRec::Kind::Int || arg.kind() == TVarRec::Kind::Int64;

        QString field;
        switch (type) {
        case u'd': {
            if (!isInt)
                FormatError(fmt);
            const int64_t v = arg.asInt();
            // Magnitude in the unsigned domain: the 64-bit minimum has no positive twin.
            const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
            // The zeros go on before the sign, so the sign is not counted: "%.3d" turns -7 into
            // "-007".
            field = PadDigits(QString::number(magnitude), precision);
            if (v < 0)
                field.prepend(u'-');
            break;
        }
        case u'u':
        case u'x': {
            if (!isInt)
                FormatError(fmt);
            // The argument's kind decides the width of the pattern: with %x, -1 passed as int
            // gives 8 F digits, passed as long long it gives 16.
            const uint64_t v = arg.kind() == TVarRec::Kind::Int
                                   ? static_cast<uint32_t>(static_cast<int32_t>(arg.asInt()))
                                   : static_cast<uint64_t>(arg.asInt());
            field = PadDigits(type == u'u' ? QString::number(v) : QString::number(v, 16).toUpper(), precision);
            break;
        }
        case u's':
            if (arg.kind() != TVarRec::Kind::String)
                FormatError(fmt);
            field = precision >= 0 ? arg.asString().left(precision) : arg.asString();
            break;
        case u'f':
        case u'n':
        case u'm':
        case u'e':
        case u'g': {
            if (arg.kind() != TVarRec::Kind::Double)
                FormatError(fmt);
            // For f, n and m the precision counts decimals beside a fixed 15 significant digits;
            // for e and g it replaces those 15 digits.
            const double v = arg.asDouble();
            if (type == u'f')
                field = FloatToStrF(v, TFloatFormat::ffFixed, 15, precision < 0 ? 2 : precision, settings);
            else if (type == u'n')
                field = FloatToStrF(v, TFloatFormat::ffNumber, 15, precision < 0 ? 2 : precision, settings);
            else if (type == u'm')
                field = FloatToStrF(v, TFloatFormat::ffCurrency, 15,
                                    precision < 0 ? settings.CurrencyDecimals : precision, settings);
            else if (type == u'e')
                field = FloatToStrF(v, TFloatFormat::ffExponent, precision < 0 ? 15 : precision, 3, settings);
            else
                field = FloatToStrF(v, TFloatFormat::ffGeneral, precision < 0 ? 15 : precision, 0, settings);
            break;
        }
        default:
            FormatError(fmt);
        }

        // Width is a minimum: a longer field is kept whole, and a negative "*" width pads nothing.
        if (field.size() < width) {
            const QString fill(width - field.size(), u' ');
            field = leftAlign ? field + fill : fill + field;
        }
        out += field;
    }
    return out;
}
