#pragma once

// Dates and numbers read out of cell texts: day/month/year and month/day/year
// texts, dates in the order of the short date format, date steps for series,
// the canonical form of a number text, and value limits. Stateless; they read
// the regional settings at each call.

#include "platform/rtl/datetime.h"

#include <QString>

namespace gridtext {

// Every decimal separator becomes ".", every thousand separator is dropped.
QString CanonicalNumberText(const QString &text);

// A date in the order of the short date format, optionally followed by a
// blank and a time; false when the text has another shape or names no date.
bool ParseLocaleDateTime(const QString &text, TDateTime &value);

// Month/day/year and day/month/year texts ("/", else ".", else "-" between
// the fields); two-digit years: up to 25 is 20xx, else 19xx. 0 for a text of
// another shape; a date that does not exist raises EConvertError.
TDateTime ParseDateMDY(const QString &text);
TDateTime ParseDateDMY(const QString &text);

// The date separator at position 2 or later and again at least one character on.
bool LooksLikeDate(const QString &text);

// The date moved by years, months or days when exactly one of them is not 0,
// else by Step. Month steps cross one year boundary at most. A date that does
// not exist raises EConvertError.
TDateTime AddToDate(int Years, int Months, int Days, TDateTime Date, TDateTime Step);

// Value within Min and Max; a limit of 0 or less means no limit on that side.
int LimitValue(int Value, int Min, int Max);
inline int IntMax(int A, int B) { return A > B ? A : B; }
inline int IntMin(int A, int B) { return A < B ? A : B; }

} // namespace gridtext
