/*
 * Derives the number, date, time and money conventions from the system locale and holds the one
 * copy the process shares. FromSystem starts from the built-in defaults and replaces those the
 * locale answers usefully, translating Qt's date and time patterns into the letters used here.
 * FormatSettings hands out the shared copy by reference, and FormatSettingsGuard works by
 * assigning through that reference and putting the saved copy back.
 */
#include "platform/rtl/formatsettings.h"

#include <QLocale>

namespace {

// An empty text or one of several UTF-16 units cannot fit the single QChar field, so both give the
// fallback.
QChar SingleChar(const QString &s, QChar fallback)
{
    return s.size() == 1 ? s.at(0) : fallback;
}

// The first character of a Qt date/time pattern that is neither a pattern
// letter, a blank nor inside quotes: the separator the locale uses.
QChar FirstSeparator(const QString &pattern, QChar fallback)
{
    bool quoted = false;
    for (QChar c : pattern) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && !c.isLetter() && c != u' ')
            return c;
    }
    return fallback;
}

// Rewrites a Qt pattern in the letters our formatter understands: the locale's
// separator becomes the "/" or ":" placeholder, "M" (month) becomes "m", "m"
// (minute) becomes "n", "H" becomes "h" and "AP"/"ap" becomes "ampm".
QString ConvertPattern(const QString &pattern, QChar separator, QChar placeholder)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            quoted = !quoted;
            out += u'"';
            continue;
        }
        if (quoted) {
            out += c;
            continue;
        }
        // Each source character is tested once, so a month "M" that became "m" is not turned into
        // "n" by the next rule. With ":" as separator, "h:mm AP" becomes "h:nn ampm"; with ".",
        // "dd.MM.yyyy" becomes "dd/mm/yyyy".
        if (c == separator) {
            out += placeholder;
        } else if (c == u'M') {
            out += u'm';
        } else if (c == u'm') {
            out += u'n';
        } else if (c == u'H') {
            out += u'h';
        } else if (c == u'A' || c == u'a') {
            if (i + 1 < pattern.size() && (pattern.at(i + 1) == u'P' || pattern.at(i + 1) == u'p'))
                ++i;
            out += QStringLiteral("ampm");
        } else if (c == u't') {
            // time zone: our values carry none
        } else {
            out += c;
        }
    }
    // Dropping the time zone letters can leave a blank at the end: "HH:mm:ss t" comes out as
    // "hh:nn:ss".
    return out.trimmed();
}

} // namespace

TFormatSettings TFormatSettings::Invariant()
{
    return TFormatSettings();
}

TFormatSettings TFormatSettings::FromSystem()
{
    TFormatSettings s;
    const QLocale locale = QLocale::system();
    s.DecimalSeparator = SingleChar(locale.decimalPoint(), s.DecimalSeparator);
    s.ThousandSeparator = SingleChar(locale.groupSeparator(), s.ThousandSeparator);

    const QString datePattern = locale.dateFormat(QLocale::ShortFormat);
    // The separator must be known before the conversion below, which replaces exactly that
    // character with the placeholder.
    s.DateSeparator = FirstSeparator(datePattern, s.DateSeparator);
    if (!datePattern.isEmpty())
        s.ShortDateFormat = ConvertPattern(datePattern, s.DateSeparator, u'/');

    const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    const QString longTime = locale.timeFormat(QLocale::LongFormat);
    // Taken from the short pattern and used for the long one as well, since there is only one
    // TimeSeparator field.
    s.TimeSeparator = FirstSeparator(shortTime, s.TimeSeparator);
    if (!shortTime.isEmpty())
        s.ShortTimeFormat = ConvertPattern(shortTime, s.TimeSeparator, u':');
    if (!longTime.isEmpty())
        s.LongTimeFormat = ConvertPattern(longTime, s.TimeSeparator, u':');
    if (!locale.amText().isEmpty())
        s.TimeAMString = locale.amText();
    if (!locale.pmText().isEmpty())
        s.TimePMString = locale.pmText();

    s.CurrencyString = locale.currencySymbol();
    // The layout is read off a formatted sample amount. Without a symbol or a sample, both layout
    // codes keep their defaults.
    const QString sample = locale.toCurrencyString(1.0);
    if (!s.CurrencyString.isEmpty() && !sample.isEmpty()) {
        const bool before = sample.startsWith(s.CurrencyString);
        // The gap may be a no-break space (U+00A0) instead of a plain blank; trimmed() removes
        // either, while the test for a trailing symbol names both.
        const bool spaced = before ? sample.mid(s.CurrencyString.size(), 1).trimmed().isEmpty()
                                   : sample.chopped(s.CurrencyString.size()).endsWith(QChar(0xA0))
                                         || sample.chopped(s.CurrencyString.size()).endsWith(u' ');
        // "$1.00" gives 0 and 1 (negative "-$1"), "1,00 €" gives 3 and 8 (negative "-1 €"). All
        // four negative codes chosen here put the minus sign first.
        s.CurrencyFormat = before ? (spaced ? 2 : 0) : (spaced ? 3 : 1);
        s.NegCurrFormat = before ? (spaced ? 9 : 1) : (spaced ? 8 : 5);
    }
    return s;
}

TFormatSettings &FormatSettings()
{
    // A function-local static is built once, on the first call, even when several threads arrive
    // together; that covers the creation only, not later changes.
    static TFormatSettings settings = TFormatSettings::FromSystem();
    return settings;
}

FormatSettingsGuard::FormatSettingsGuard() : FSaved(FormatSettings()) {}

// FSaved is copied in the initializer list, before the body overwrites the shared settings; the
// other order would save the new values.
FormatSettingsGuard::FormatSettingsGuard(const TFormatSettings &settings) : FSaved(FormatSettings())
{
    FormatSettings() = settings;
}

FormatSettingsGuard::~FormatSettingsGuard()
{
    // The whole structure is put back, so changes made to single fields during the guard's life
    // are undone too. Nested guards must end in reverse order, as scopes do.
    FormatSettings() = FSaved;
}
