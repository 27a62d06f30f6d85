/*
 * Trimming, ASCII case mapping and 1-based searching and copying, built on QString's 0-based
 * calls. The arguments stay untouched; the index shifts happen in PosEx and Copy, and Pos
 * delegates to PosEx.
 */
#include "platform/rtl/strutils.h"

QString Trim(const QString &s)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    // An all-blank text stops at first == last, so the second loop does nothing and the result is
    // empty.
    while (first < last && s.at(first).unicode() <= u' ')
        ++first;
    while (last > first && s.at(last - 1).unicode() <= u' ')
        --last;
    return s.mid(first, last - first);
}

QString TrimLeft(const QString &s)
{
    qsizetype first = 0;
    while (first < s.size() && s.at(first).unicode() <= u' ')
        ++first;
    return s.mid(first);
}

QString TrimRight(const QString &s)
{
    qsizetype last = s.size();
    while (last > 0 && s.at(last - 1).unicode() <= u' ')
        --last;
    return s.left(last);
}

QString AsciiUpperCase(const QString &s)
{
    QString result = s;
    for (QChar &c : result) {
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return result;
}

QString AsciiLowerCase(const QString &s)
{
    QString result = s;
    for (QChar &c : result) {
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return result;
}

bool SameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int Pos(const QString &sub, const QString &s)
{
    return PosEx(sub, s, 1);
}

int PosEx(const QString &sub, const QString &s, int offset)
{
    if (sub.isEmpty() || offset < 1 || offset > s.size())
        return 0;
    // indexOf's -1 becomes 0 here. Seeking "b" in "abcb" with offset 3 starts at 2, finds 3 and
    // returns 4.
    return static_cast<int>(s.indexOf(sub, offset - 1)) + 1;
}

QString Copy(const QString &s, int index, int count)
{
    // The count is not reduced: index -1 with count 2 on "abc" gives "ab".
    if (index < 1)
        index = 1;
    if (count <= 0 || index > s.size())
        return QString();
    return s.mid(index - 1, count);
}
