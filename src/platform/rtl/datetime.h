#pragma once

#include "platform/rtl/formatsettings.h"

#include <QDateTime>
#include <functional>

// A point in time as days since 1899-12-30 00:00 (the integral part) plus the
// fraction of the day. Before that day the integral part is negative and the
// fraction still counts forwards from midnight: -1.25 is 1899-12-29 06:00.
using TDateTime = double;

constexpr int HoursPerDay = 24;
constexpr int MinsPerDay = 24 * 60;
constexpr int SecsPerDay = MinsPerDay * 60;
constexpr int MSecsPerDay = SecsPerDay * 1000;

bool IsLeapYear(int year);
// 0 for a month outside 1..12.
int DaysInMonth(int year, int month);

// Years 1..9999. The Try forms report an invalid date or time with false; the
// others raise EConvertError.
bool TryEncodeDate(int year, int month, int day, TDateTime &date);
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &time);
TDateTime EncodeTime(int hour, int min, int sec, int msec);

// A value outside years 1..9999 (or not a number) raises EConvertError rather
// than producing a meaningless date.
void DecodeDate(TDateTime date, int &year, int &month, int &day);
// Milliseconds are rounded; a fraction a hair below midnight gives 23:59:59.999
// rather than an hour of 24.
void DecodeTime(TDateTime time, int &hour, int &min, int &sec, int &msec);

// The clock that Now/Date/Time read. Tests replace it to freeze time; passing
// an empty function restores the system clock. Returns the previous clock.
using TClockFunction = std::function<QDateTime()>;
TClockFunction SetClock(TClockFunction clock);
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Local wall-clock time to and from TDateTime; an invalid QDateTime gives 0.
TDateTime DateTimeFromQt(const QDateTime &dt);
QDateTime DateTimeToQt(TDateTime value);

// Formatting with the pattern letters of TFormatSettings.
QString FormatDateTime(const QString &format, TDateTime value, const TFormatSettings &settings);
QString FormatDateTime(const QString &format, TDateTime value);
QString DateToStr(TDateTime value);     // ShortDateFormat
QString TimeToStr(TDateTime value);     // LongTimeFormat
QString DateTimeToStr(TDateTime value); // date, then the time when it is not midnight

// Three integers separated by DateSeparator, in the order of day, month and
// year in ShortDateFormat; blanks around the fields are allowed. A year of one
// or two digits is placed in the hundred years that begin 50 years before the
// clock's current year. StrToDate raises EConvertError "'<text>' is not a valid date".
bool TryStrToDate(const QString &text, TDateTime &value, const TFormatSettings &settings);
bool TryStrToDate(const QString &text, TDateTime &value);
TDateTime StrToDate(const QString &text);
