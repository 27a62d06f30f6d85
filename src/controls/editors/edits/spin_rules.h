#pragma once

// The stepping and key rules of the spin edit, without a window: which
// field of a date or time text the caret picks, what one step up or down
// gives, which typed characters a spin edit keeps, and the layout of its
// two buttons. The separators and formats come from the settings given.

#include "platform/gfx/types.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"

#include <QString>

enum class TLsgSpinType { sptNormal, sptFloat, sptDate, sptTime };
using enum TLsgSpinType;
enum class TSpinDirection { spVertical, spHorizontal };
using enum TSpinDirection;

// A calendar month step: a day past the end of the target month becomes its
// last day; the time of day stays.
TDateTime SpinIncMonth(TDateTime Date, int Months);
// The same day and month Years later; 29 February into a year without it
// raises EConvertError "Invalid argument to date encode".
TDateTime SpinIncYear(TDateTime Date, int Years);

// True when the short date format names the month before the day (a format
// starting with the year counts as month first).
bool SpinMonthFirst(const QString &ShortDateFormat);

// One step of a date text: the caret (0-based) before the first date
// separator picks the first field, before the second separator the second
// field, else the year; Direction +1 or -1.
TDateTime SpinStepDate(TDateTime Value, const QString &Text, int Caret, int Direction,
                       const TFormatSettings &Settings);

struct TSpinTimeSteps
{
    int Hours = 1, Minutes = 1, Seconds = 1;
};
// One step of a time text; down steps wrap through midnight, up steps may
// pass one day. Steps of 24 hours or 60 minutes or seconds raise
// EConvertError "Invalid argument to time encode".
TDateTime SpinStepTime(TDateTime Value, const QString &Text, int Caret, int Direction, bool ShowSeconds,
                       const TSpinTimeSteps &Steps, const TFormatSettings &Settings);

// A time text ("h:nn" or "h:nn:ss" with the settings' separator, an optional
// AM/PM marker); false when it is none.
bool SpinTryParseTime(const QString &Text, TDateTime &Value, const TFormatSettings &Settings);

struct TSpinKeyContext
{
    TLsgSpinType SpinType = sptNormal;
    QString Text;
    int SelStart = 0;
    int SelLength = 0;
    int Precision = 0;
    bool EditorEnabled = true;
};
// True when the typed character is kept.
bool SpinIsValidChar(QChar Key, const TSpinKeyContext &Context, const TFormatSettings &Settings);

// The two buttons in a pair of Width x Height (the width raised to its
// minimum: 15 vertical, 20 horizontal).
struct TSpinButtonLayout
{
    int Width;
    TRect Up, Down;
};
TSpinButtonLayout SpinButtonLayout(TSpinDirection Direction, int Width, int Height);
