#pragma once

#include <QString>
#include <cstdint>
#include <initializer_list>

// One argument of Format: an integer (32 or 64 bit), a floating-point value or a
// text. Built implicitly, so Format(fmt, 5, name, 2.5) reads naturally.
class TVarRec
{
public:
    enum class Kind { Int, Int64, Double, String };

    TVarRec(int v) : FKind(Kind::Int), FInt(v) {}
    TVarRec(long v) : FKind(Kind::Int64), FInt(v) {}
    TVarRec(long long v) : FKind(Kind::Int64), FInt(v) {}
    TVarRec(unsigned v) : FKind(Kind::Int64), FInt(v) {}
    TVarRec(unsigned long v) : FKind(Kind::Int64), FInt(static_cast<int64_t>(v)) {}
    TVarRec(unsigned long long v) : FKind(Kind::Int64), FInt(static_cast<int64_t>(v)) {}
    TVarRec(double v) : FKind(Kind::Double), FDouble(v) {}
    TVarRec(float v) : FKind(Kind::Double), FDouble(v) {}
    TVarRec(const QString &v) : FKind(Kind::String), FString(v) {}
    TVarRec(const char *v) : FKind(Kind::String), FString(QString::fromUtf8(v)) {}
    TVarRec(QChar v) : FKind(Kind::String), FString(v) {}

    Kind kind() const { return FKind; }
    int64_t asInt() const { return FInt; }
    double asDouble() const { return FDouble; }
    const QString &asString() const { return FString; }

private:
    Kind FKind;
    int64_t FInt = 0;
    double FDouble = 0;
    QString FString;
};

// printf-like formatting with the classic directive set:
//   %[-][width][.precision]type, width and precision may be "*" (taken from the
//   argument list), "%%" gives "%".
//   d  decimal integer; precision = minimum digits ("%.8d" -> 00000042)
//   u  unsigned decimal (a negative 32-bit value reads as its unsigned pattern)
//   x  upper-case hexadecimal; precision = minimum digits
//   s  text; precision = maximum characters
//   f  fixed, precision decimals (default 2)      e  scientific (default 15 digits)
//   g  general (default 15 significant digits)    n  like f with thousand separators
//   m  money in the currency layout of FormatSettings
// Separators come from FormatSettings() at the time of the call. An unknown
// directive, a missing argument or an argument of the wrong kind (an integer
// for %f, a float for %d, a number for %s) raises EConvertError
// "Format '<fmt>' invalid or incompatible with argument".
QString Format(const QString &fmt, std::initializer_list<TVarRec> args);

template <typename... Args>
QString Format(const QString &fmt, const Args &...args)
{
    return Format(fmt, std::initializer_list<TVarRec>{TVarRec(args)...});
}
