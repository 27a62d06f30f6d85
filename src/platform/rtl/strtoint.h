#pragma once

#include <QString>
#include <cstdint>

// The one integer rule for texts typed by the user: leading blanks skipped, an
// optional sign, then decimal digits, or hexadecimal digits after "$", "x" or
// "0x" (any case). The digits must run to the end of the text (a trailing blank
// fails) and the value must fit the target range. A failed conversion yields
// the default the caller names.
bool TryStrToInt(const QString &text, int &value);
int StrToIntDef(const QString &text, int defaultValue);
bool TryStrToInt64(const QString &text, int64_t &value);
int64_t StrToInt64Def(const QString &text, int64_t defaultValue);
// Strict form: raises EConvertError ("'<text>' is not a valid integer value").
int StrToInt(const QString &text);
