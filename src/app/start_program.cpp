/*
 * Splits a command-line text into arguments, runs the program through StartAndWait and turns the
 * result into a message for the user. The text function takes what the start function returned; an
 * empty text means there is nothing to show.
 */
#include "app/start_program.h"

#include <QStringList>

namespace {

// Splits a command-line text the way a shell start splits it: blanks separate,
// double quotes group, a doubled quote inside quotes stands for one quote.
QStringList Split_Parameters(const QString &text)
{
    QStringList args;
    QString current;
    bool inQuotes = false;
    bool hasArg = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            // Inside quotes, "a""b" gives a"b: the pair adds one quote, and the extra step of i
            // skips its second half so that the group stays open.
            if (inQuotes && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                current += c;
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
            // A quote alone begins an argument, so "" yields an empty argument instead of
            // vanishing.
            hasArg = true;
        } else if ((c == QLatin1Char(' ') || c == QLatin1Char('\t')) && !inQuotes) {
            if (hasArg) {
                args << current;
                current.clear();
                hasArg = false;
            }
        } else {
            current += c;
            hasArg = true;
        }
    }
    // An unclosed quote is no error: the rest of the text, blanks included, becomes the last
    // argument.
    if (hasArg)
        args << current;
    return args;
}

} // namespace

TWaitResult Start_Program(const QString &NomeSW, const QString &Parameter, quint8 tipo)
{
    Q_UNUSED(tipo);
    // The time-out text below names this limit as 150 seconds, so the two must change together.
    return StartAndWait(NomeSW, Split_Parameters(Parameter), QString(), 10, 149999);
}

QString Start_Program_Failure_Text(const QString &NomeSW, const TWaitResult &result)
{
    switch (result.Outcome) {
    case TWaitOutcome::NotStarted:
        return QStringLiteral("The program \"%1\" could not be started: %2").arg(NomeSW, result.Error);
    case TWaitOutcome::Exited:
        if (result.ExitCode == 0)
            return QString();
        return QStringLiteral("The program \"%1\" ended with exit code %2.").arg(NomeSW).arg(result.ExitCode);
    case TWaitOutcome::Crashed:
        return QStringLiteral("The program \"%1\" ended abnormally (signal %2).").arg(NomeSW).arg(result.ExitCode);
    case TWaitOutcome::TimedOut:
        return QStringLiteral("The program \"%1\" did not finish within 150 seconds; it is still running.").arg(NomeSW);
    }
    return QString();
}
