#include "controls/proper_case.h"

#include <algorithm>

namespace {

bool IsWordBreak(QChar c)
{
    return c == u' ' || c == u'\'' || c == u',' || c == u'-' || c == u'.';
}

void Upper(QString &s, qsizetype i)
{
    if (i >= 0 && i < s.size())
        s[i] = s[i].toUpper();
}

} // namespace

QString ProperCase(const QString &Text)
{
    QString s = Text;
    for (qsizetype i = 0; i < s.size(); ++i)
        s[i] = i == 0 || IsWordBreak(s[i - 1]) ? s[i].toUpper() : s[i].toLower();

    // "Mc" names, read on the text as it now stands: only the one at the start
    // and the first one after a blank.
    if (s.startsWith(QStringLiteral("Mc")))
        Upper(s, 2);
    if (const qsizetype p = s.indexOf(QStringLiteral(" Mc")); p >= 0)
        Upper(s, p + 3);

    // Roman numerals at the end: a character among the last three that
    // follows " I" or " II" is part of the numeral. Left to right, so that
    // each one made upper case counts for the next.
    for (qsizetype i = std::max<qsizetype>(0, s.size() - 3); i < s.size(); ++i) {
        const QStringView before = QStringView(s).left(i);
        if (before.endsWith(u" I") || before.endsWith(u" II"))
            Upper(s, i);
    }
    return s;
}
