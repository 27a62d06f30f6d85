#pragma once

#include <QChar>
#include <QString>

// The regional number, date and time conventions the conversion routines use.
// Date and time formats use the classic pattern letters: d dd (day), m mm
// (month, or minute right after an hour), yy yyyy, h hh, n nn (minute), s ss,
// z zzz (milliseconds), ampm; "/" stands for DateSeparator and ":" for
// TimeSeparator; text in quotes is copied literally.
struct TFormatSettings
{
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u',';
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("m/d/yyyy");
    QString ShortTimeFormat = QStringLiteral("h:nn");
    QString LongTimeFormat = QStringLiteral("h:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    // Money (%m): symbol, its place for positive values (0 "$1", 1 "1$", 2 "$ 1",
    // 3 "1 $") and for negative ones (the sixteen classic patterns 0..15), and
    // the number of decimals.
    QString CurrencyString = QStringLiteral("$");
    int CurrencyFormat = 0;
    int NegCurrFormat = 0;
    int CurrencyDecimals = 2;

    // The fixed fallback values above, independent of the machine.
    static TFormatSettings Invariant();
    // The conventions of the user's locale; a separator the locale cannot give
    // as one character falls back to the invariant one.
    static TFormatSettings FromSystem();
};

// The process-wide settings. Every routine reads them at each call (nothing is
// cached), so a change takes effect at once. Initialised from the system locale
// on first use.
TFormatSettings &FormatSettings();

// Swaps the process-wide settings for the lifetime of the guard and restores
// the previous ones afterwards; meant for tests that need fixed conventions.
class FormatSettingsGuard
{
public:
    FormatSettingsGuard();
    explicit FormatSettingsGuard(const TFormatSettings &settings);
    ~FormatSettingsGuard();
    FormatSettingsGuard(const FormatSettingsGuard &) = delete;
    FormatSettingsGuard &operator=(const FormatSettingsGuard &) = delete;

private:
    TFormatSettings FSaved;
};
