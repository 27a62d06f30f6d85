/*
 * Recognises numbers, links, markup and cell references in cell texts, converts to and from the
 * wide form, and cuts out what a cell has room to show. The free functions keep no state, but the
 * number routines read the regional separators at each call, so one text can be judged differently
 * after those change. TLongTextFacts puts a small cache before the searches: short texts go
 * straight to them, long ones through Entry, which finds or makes a slot that is filled at the
 * first question. Even a lookup reorders the slots, so one object must not be used from two
 * threads at once without a lock.
 */
#include "controls/grid/core/grid_text.h"

#include <algorithm>

#include "platform/rtl/formatsettings.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/strtoint.h"

namespace gridtext {

// Tests three readings in one pass: integer, fixed-point and exponent. A character can strike out
// a reading but not bring it back, and the counts of minus signs and decimal points have the last
// word. With "," for thousands and "." for decimals, "1,234.5" loses the integer reading at the
// comma, keeps the fixed one and gives 1.
int ClassifyNumber(QStringView text)
{
    if (text.isEmpty())
        return 2;
    const TFormatSettings &fs = FormatSettings();
    const QChar thousand = fs.ThousandSeparator;
    const QChar decimal = fs.DecimalSeparator;
    bool intLike = true, fixedLike = true, expLike = true, hasExp = false;
    int lastThousand = 0; // 1-based; 0 = none yet
    int decimals = 0, minus = 0;
    const int n = int(text.size());
    for (int i = 1; i <= n; ++i) {
        const QChar c = text[i - 1];
        const bool digit = IsDigitChar(c);
        if (!digit && c != u'-')
            intLike = false;
        if (c == u'e' || c == u'E') {
            if (hasExp)
                expLike = false;
            hasExp = true;
        }
        // A minus past the first character can only belong to an exponent, as in "1e-5", so the
        // exponent reading alone survives it.
        if (i > 1 && c == u'-') {
            intLike = false;
            fixedLike = false;
        }
        if (i == 1 && (c == u'e' || c == u'E'))
            expLike = false;
        if (i == n && (c == u'e' || c == u'E' || c == u'+' || c == u'-'))
            expLike = false;
        if (!digit && c != u'-' && c != thousand && c != decimal)
            fixedLike = false;
        const bool expChar = digit || c == thousand || c == decimal || c == u'e' || c == u'E' || c == u'+' || c == u'-';
        if (!expChar || c == thousand)
            expLike = false;
        if (c == thousand) {
            // Separators need at least three characters between them. In "1,23,456" they stand at
            // 2 and 5, and 5 - 2 = 3 is below 4, so the fixed reading falls.
            if (lastThousand > 0 && i - lastThousand < 4)
                fixedLike = false;
            lastThousand = i;
        }
        if (c == decimal)
            ++decimals;
        if (c == u'-')
            ++minus;
        // No number after all: the rest of a long text (a rich cell's RTF)
        // cannot change that.
        if (!intLike && !fixedLike && !expLike)
            return 2;
    }
    int result = 2;
    if (intLike) {
        result = 0;
    } else {
        if (fixedLike && !hasExp)
            result = 1;
        if (expLike && hasExp) {
            result = 5;
            // "-1e-5" holds two minus signs, one for the number and one for its exponent. They
            // count as one here, or the test below would reject it.
            if (minus == 2)
                minus = 1;
        }
    }
    // Catches what the single-character tests let through: "1.2.3" keeps the fixed reading but has
    // two decimal points.
    if (minus > 1 || decimals > 1)
        result = 2;
    return result;
}

// Strips the front up to the first number character, then copies until something that cannot
// belong to a number. "$ 1,234.50" gives "1234.50" with "," for thousands, and "(1,234)" gives
// "-1234".
QString NumericPart(const QString &text)
{
    if (text.isEmpty())
        return QString();
    const TFormatSettings &fs = FormatSettings();
    QString s = Trim(text);
    // Noted before the loop below removes the opening bracket. A leading minus is removed by that
    // loop too, so both end up in this flag and the sign is put back at the end.
    bool negative = s.startsWith(u'(') && s.endsWith(u')');
    while (s.size() >= 2) {
        const QChar c = s[0];
        if (IsDigitChar(c) || c == fs.ThousandSeparator || c == fs.DecimalSeparator || c == u'e' || c == u'E')
            break;
        if (c == u'-')
            negative = true;
        s.remove(0, 1);
    }
    QString r;
    for (QChar c : s) {
        // Must come before the test for ".": where "." separates thousands and "," decimals,
        // "1.234,5" has to become "1234.5".
        if (c == fs.ThousandSeparator)
            continue;
        if (c == fs.DecimalSeparator)
            r += u'.';
        else if (IsDigitChar(c) || c == u'-' || c == u'.' || c == u'e' || c == u'E' || c == u'+')
            r += c;
        else
            break;
    }
    if (negative)
        r.prepend(u'-');
    return r;
}

int CountLines(const QString &text, bool multiLine)
{
    if (!multiLine)
        return 1;
    // LF is not counted, so a CR LF pair adds one line and a lone LF none.
    return 1 + int(text.count(u'\r'));
}

QString UnescapeNewLines(const QString &text)
{
    QString r = text;
    r.replace(QStringLiteral("\\n"), QStringLiteral("\r"));
    return r;
}

QString EncodeWideText(const QString &wide)
{
    QString r = QStringLiteral("|\\");
    r.reserve(2 + wide.size() * 2);
    for (QChar c : wide) {
        // U+20AC becomes the two characters 0x20 and 0xAC, and DecodeWideText joins them again as
        // 0x20 << 8 | 0xAC. The high byte comes first in both.
        r += QChar(char16_t(c.unicode() >> 8));
        r += QChar(char16_t(c.unicode() & 0xFF));
    }
    return r;
}

QString EncodeWideCell(const QString &wide) { return wide.isEmpty() ? QString() : EncodeWideText(wide); }

bool IsWideText(QStringView text)
{
    // The prefix is two characters long, so an even total means whole pairs follow it.
    if (!text.startsWith(u"|\\") || text.size() % 2 != 0)
        return false;
    for (qsizetype i = 2; i < text.size(); ++i)
        if (text[i].unicode() > 0xFF)
            return false;
    return true;
}

QString DecodeWideText(const QString &text)
{
    if (!IsWideText(text))
        return text;
    QString r;
    r.reserve((text.size() - 2) / 2);
    for (qsizetype i = 2; i + 1 < text.size(); i += 2)
        r += QChar(char16_t((text[i].unicode() << 8) | text[i + 1].unicode()));
    return r;
}

// Escapes the angle brackets, then wraps the first link found. The prefix must be given in upper
// case, as it is compared with an upper-cased copy. When it is missing, result stays untouched.
bool InsertURLAnchor(const QString &text, const QString &prefix, QString &result)
{
    if (!AsciiUpperCase(text).contains(prefix))
        return false;
    QString s = text;
    s.replace(u'<', QStringLiteral("&lt;"));
    s.replace(u'>', QStringLiteral("&gt;"));
    const qsizetype start = AsciiUpperCase(s).indexOf(prefix);
    auto isLinkChar = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'%'
               || u == u'(' || u == u')' || u == u'-' || u == u'.' || u == u'/' || u == u':' || u == u'@'
               || u == u'\\' || u == u'_' || u == u'{' || u == u'}';
    };
    qsizetype end = start;
    while (end < s.size() && isLinkChar(s[end]))
        ++end;
    const QString link = s.mid(start, end - start);
    result = s.left(start) + QStringLiteral("<a href=\"") + link + QStringLiteral("\">") + link
             + QStringLiteral("</a>") + s.mid(end);
    return true;
}

namespace {

// The kind of a text by its start alone: 0 when only its tags can tell. A
// text that starts with "|\\" is no kind of its own: whether a cell holds
// its text in the wide form is the cell's to say (a typed "|\\AB" is plain).
int KindByStart(const QString &text)
{
    if (text.startsWith(QStringLiteral("{\\")))
        return 2;
    if (text.startsWith(u'='))
        return 3;
    return 0;
}

// Only an upper-case "<B", "<I" or "<C" (or any closing tag) makes a text
// markup: a plain text such as "Flow<cold" or "T<boiler 2" must show whole.
bool HoldsTags(const QString &text)
{
    return text.contains(u'<')
           && (text.contains(QStringLiteral("</")) || text.contains(QStringLiteral("<B"))
               || text.contains(QStringLiteral("<I")) || text.contains(QStringLiteral("<C")));
}


} // namespace

int GetCellTextKind(const QString &text, bool html)
{
    if (const int kind = KindByStart(text))
        return kind;
    return html && HoldsTags(text) ? 1 : 0;
}

TLongTextFacts::TEntry &TLongTextFacts::Entry(const QString &text)
{
    // Done before the lookup, so a long text that the cells have dropped is freed at the next
    // question about any long text.
    Forget();
    // Compares address and length, not characters, so a hit costs the same for any size. An equal
    // text in another buffer counts as a new one.
    for (int i = 0; i < Kept; ++i)
        if (!FEntries[i].Text.isNull() && FEntries[i].Text.constData() == text.constData()
            && FEntries[i].Text.size() == text.size()) {
            // Moves the hit to the front and shifts those before it back by one: A B C D with C
            // asked for becomes C A B D. The returned reference is good until the next call of
            // Entry, which may move the slots again.
            std::rotate(FEntries, FEntries + i, FEntries + i + 1);
            return FEntries[0];
        }
    // The one asked about longest ago makes room.
    std::rotate(FEntries, FEntries + Kept - 1, FEntries + Kept);
    FEntries[0] = TEntry();
    FEntries[0].Text = text;
    return FEntries[0];
}

void TLongTextFacts::Forget()
{
    for (TEntry &e : FEntries)
        if (!e.Text.isNull() && e.Text.isDetached())
            e = TEntry();
}

int TLongTextFacts::Kind(const QString &text, bool html)
{
    // The start is checked first, so rich texts and formulas are settled without a search and take
    // no slot.
    if (const int kind = KindByStart(text))
        return kind;
    if (!html)
        return 0;
    if (text.size() < LongText)
        return HoldsTags(text) ? 1 : 0;
    TEntry &e = Entry(text);
    if (e.Tags < 0) {
        e.Tags = HoldsTags(text) ? 1 : 0;
        FSearched += std::uint64_t(text.size());
    }
    return e.Tags;
}

qsizetype TLongTextFacts::FirstBreak(const QString &text)
{
    if (text.size() < LongText)
        return FirstLineBreak(text);
    TEntry &e = Entry(text);
    // Unsearched is -2 because -1 is a real answer, no break at all, and must be kept like any
    // other.
    if (e.Break == -2) {
        e.Break = FirstLineBreak(text);
        // Counts the characters passed before the break, or the whole text when there is none.
        FSearched += std::uint64_t(e.Break < 0 ? text.size() : e.Break);
    }
    return e.Break;
}

qsizetype TLongTextFacts::FirstCR(const QString &text)
{
    if (text.size() < LongText)
        return text.indexOf(u'\r');
    TEntry &e = Entry(text);
    if (e.CR == -2) {
        e.CR = text.indexOf(u'\r');
        FSearched += std::uint64_t(e.CR < 0 ? text.size() : e.CR);
    }
    return e.CR;
}

qsizetype FirstLineBreak(QStringView text)
{
    const qsizetype cr = text.indexOf(u'\r');
    // LF is looked for only before the CR, so a later one costs nothing. "ab\ncd\r" has its CR at
    // 5 and its LF at 2, and gives 2.
    const qsizetype lf = text.first(cr < 0 ? text.size() : cr).indexOf(u'\n');
    return lf >= 0 ? lf : cr;
}

QString CutFirstLine(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'\r' || text[i] == u'\n')
            return text.left(i);
    return text;
}

QString ShownLinePart(const QString &line, qsizetype chars, int align)
{
    if (line.size() <= chars)
        return line;
    if (align == 1)
        return line.right(chars);
    // Ten characters with room for four: (10 - 4) / 2 = 3, so those at index 3 to 6 show.
    if (align == 2)
        return line.mid((line.size() - chars) / 2, chars);
    return line.left(chars);
}

QString ShownFirstLineStart(const QString &text, qsizetype chars)
{
    const qsizetype n = std::min(text.size(), chars);
    for (qsizetype i = 0; i < n; ++i)
        if (text[i] == u'\r' || text[i] == u'\n')
            return text.left(i);
    return text.left(n);
}

QString ShownParagraphs(const QString &text, qsizetype lines, qsizetype chars)
{
    const qsizetype n = std::min(text.size(), chars);
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        // Steps over the LF of a pair, so CR LF ends one paragraph and not two.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        // The closing break stays in the result: "a\r\nb\rc" with two lines allowed gives
        // "a\r\nb\r".
        if (++breaks >= lines)
            return text.left(i + 1);
    }
    return n == text.size() ? text : text.left(n);
}

bool TLongTextFacts::IsURL(const QString &text)
{
    if (text.size() < LongText)
        return gridtext::IsURL(text);
    TEntry &e = Entry(text);
    if (e.URL < 0) {
        // The namespace is needed: a plain IsURL here would name this method and call itself
        // without end.
        e.URL = gridtext::IsURL(text) ? 1 : 0;
        FSearched += std::uint64_t(text.size());
    }
    return e.URL == 1;
}

bool IsURL(const QString &text)
{
    return text.contains(QStringLiteral("://")) || text.contains(QStringLiteral("mailto:"), Qt::CaseInsensitive);
}

QString StripURLScheme(const QString &text)
{
    const qsizetype p = text.indexOf(QStringLiteral("://"));
    if (p >= 0)
        return text.mid(p + 3);
    if (text.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
        return text.mid(7);
    return text;
}

// "R12C3" has its C at index 3, so the row is "12" and the column "3": x becomes 3 and y 12. Both
// parts go into locals first, so a column that fails to parse cannot leave y half set.
bool ParseRowColRef(const QString &text, int &x, int &y)
{
    if (text.size() < 4 || text.at(0).toUpper() != u'R')
        return false;
    const qsizetype c = text.indexOf(u'C', 1, Qt::CaseInsensitive);
    if (c < 0)
        return false;
    int row = 0, col = 0;
    if (!TryStrToInt(text.mid(1, c - 1), row) || !TryStrToInt(text.mid(c + 1), col))
        return false;
    x = col;
    y = row;
    return true;
}

} // namespace gridtext
