#pragma once

#include "platform/rtl/formatsettings.h"

#include <QString>
#include <cstdint>

// Floating-point texts in the regional conventions.
//
// Values are turned into text from their shortest round-trip decimal digits,
// rounded to the requested precision with halves away from zero. So 2.675
// formats as "2.68" with two decimals, as a reader of the number expects, even
// though the nearest double lies a hair below 2.675; and 0.1 + 0.2 shows as
// "0.3" at the default 15 significant digits.

enum class TFloatFormat
{
    ffGeneral,  // shortest of fixed and scientific, no trailing zeros
    ffExponent, // d.dddE+ddd
    ffFixed,    // fixed decimals
    ffNumber,   // fixed decimals with thousand separators
    ffCurrency  // money in the settings' currency layout
};

// `precision` = significant digits (1..17); `digits` = decimals for the fixed
// forms, minimum exponent digits (0..4) for the others. A fixed form whose
// integer part needs more than `precision` digits comes out as ffExponent
// (three exponent digits) instead of showing invented digits.
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings &settings);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
// General format with 15 significant digits.
QString FloatToStr(double value, const TFormatSettings &settings);
QString FloatToStr(double value);

// Reads [blanks][sign]digits[separator digits][E[sign]digits][blanks] with the
// settings' decimal separator (no thousand separators). Out-of-range values fail.
bool TryStrToFloat(const QString &text, double &value, const TFormatSettings &settings);
bool TryStrToFloat(const QString &text, double &value);
double StrToFloatDef(const QString &text, double defaultValue);
// Raises EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(const QString &text);

// Nearest integer, halves to the even neighbour (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
// NaN, infinities and values outside the 64-bit range raise EConvertError.
int64_t RoundHalfEven(double value);
