/*
 * Does the string work of mini-HTML: turns entities and colour names into characters and colours,
 * reads and rewrites in-text CONTROL tags, strips tags, and wraps search hits in a tag. Nothing is
 * kept between calls but constant tables. The CONTROL functions share one walk, which parses the
 * tags afresh from the string on each call, so the text itself is the only store of a control's
 * value. Found positions are one-based with 0 for "none", while Qt's indexes are zero-based, hence
 * the many +1 and -1. Search hits are found in a stripped copy and mapped back to the tagged text
 * by counting visible characters.
 */
#include "controls/html/html_text.h"

#include "controls/html/html_tag.h"

#include "platform/rtl/strutils.h"

#include <algorithm>
#include <QHash>
#include <climits>

namespace {

// The named entities, in table order: character and name.
struct TEntity
{
    // One UTF-16 unit is enough for every character in the table, so a QChar can hold it.
    char16_t Char;
    // Stored with "&" and ";". As each name ends in ";", none is the start of another, and a
    // prefix test finds at most one entry.
    const char *Name;
};

// An entry's place here is the index HTMLEntityChar and HTMLEntityName take, so inserting in the
// middle renumbers the entries after it. The four markup entities (lt, gt, amp, quot) are not in
// this table; the encoder and decoder treat them separately, even when named entities are off.
constexpr TEntity Entities[] = {
    {0xE9, "&eacute;"}, {0xE8, "&egrave;"}, {0xEB, "&euml;"},   {0xEA, "&ecirc;"},  {0xF3, "&oacute;"},
    {0xF2, "&ograve;"}, {0xF6, "&ouml;"},   {0xF4, "&ocirc;"},  {0xED, "&iacute;"}, {0xEC, "&igrave;"},
    {0xEF, "&iuml;"},   {0xEE, "&icirc;"},  {0xFA, "&uacute;"}, {0xF9, "&ugrave;"}, {0xFC, "&uuml;"},
    {0xFB, "&ucirc;"},  {0xE1, "&aacute;"}, {0xE0, "&agrave;"}, {0xE4, "&auml;"},   {0xE2, "&acirc;"},
    {0xC9, "&Eacute;"}, {0xC8, "&Egrave;"}, {0xCB, "&Euml;"},   {0xCA, "&Ecirc;"},  {0xD3, "&Oacute;"},
    {0xD2, "&Ograve;"}, {0xD6, "&Ouml;"},   {0xD4, "&Ocirc;"},  {0xCD, "&Iacute;"}, {0xCC, "&Igrave;"},
    {0xCF, "&Iuml;"},   {0xCE, "&Icirc;"},  {0xDA, "&Uacute;"}, {0xD9, "&Ugrave;"}, {0xDC, "&Uuml;"},
    {0xDB, "&Ucirc;"},  {0xC1, "&Aacute;"}, {0xC0, "&Agrave;"}, {0xC4, "&Auml;"},   {0xC2, "&Acirc;"},
    {0xE7, "&ccedil;"}, {0xC7, "&Ccedil;"}, {0xF8, "&oslash;"}, {0xD8, "&Oslash;"}, {0xE5, "&aring;"},
    {0xC5, "&Aring;"},  {0xA9, "&copy;"},   {0xAE, "&reg;"},    {0x20AC, "&euro;"}, {0xAB, "&laquo;"},
    {0xBB, "&raquo;"},
};
constexpr int EntityCount = int(sizeof(Entities) / sizeof(Entities[0]));
// Stops the build when an entry is added or lost without this count being changed too.
static_assert(EntityCount == 51);

struct TNamedColor
{
    const char *Name;
    // Unsigned, because values such as 0xFF000001 do not fit a 32-bit int and would be a narrowing
    // error in the braces below.
    std::uint32_t Value;
};

// Red is in the lowest byte and blue in the third: clred is 0x0000FF, clblue 0xFF0000. Names must
// be lower case here, since the lookup is an exact match.
constexpr TNamedColor ColorNames[] = {
    {"clred", 0x0000FF},           {"clblack", 0x000000},           {"clblue", 0xFF0000},
    {"clgreen", 0x008000},         {"claqua", 0xFFFF00},            {"clyellow", 0x00FFFF},
    {"clfuchsia", 0xFF00FF},       {"clwhite", 0xFFFFFF},           {"cllime", 0x00FF00},
    {"clsilver", 0xC0C0C0},        {"clgray", 0x808080},            {"clolive", 0x008080},
    {"clnavy", 0x800000},          {"clpurple", 0x800080},          {"clteal", 0x808000},
    {"clmaroon", 0x000080},        {"clbackground", 0xFF000001},    {"clactivecaption", 0xFF000002},
    {"clinactivecaption", 0xFF000003}, {"clmenu", 0xFF000004},      {"clwindow", 0xFF000005},
    {"clwindowframe", 0xFF000006}, {"clmenutext", 0xFF000007},      {"clwindowtext", 0xFF000008},
    {"clcaptiontext", 0xFF000009}, {"clactiveborder", 0xFF00000A},  {"clinactiveborder", 0xFF00000B},
    {"clappworkspace", 0xFF00000C}, {"clhighlight", 0xFF00000D},    {"clhighlighttext", 0xFF00000E},
    {"clbtnface", 0xFF00000F},     {"clbtnshadow", 0xFF000010},     {"clgraytext", 0xFF000011},
    {"clbtntext", 0xFF000012},     {"clinactivecaptiontext", 0xFF000013}, {"clbtnhighlight", 0xFF000014},
    {"cl3ddkshadow", 0xFF000015},  {"cl3dlight", 0xFF000016},       {"clinfotext", 0xFF000017},
    {"clinfobk", 0xFF000018},
};

// Compares with case, which keeps "&Eacute;" and "&eacute;" apart. The view avoids copying the
// rest of the text on each test.
bool StartsWithAt(const QString &text, qsizetype at, QLatin1StringView what)
{
    return QStringView(text).mid(at).startsWith(what);
}

// One CONTROL tag of a text: where it is and what it says.
struct TFoundControl
{
    qsizetype Start = -1; // index of "<"
    qsizetype End = -1;   // index after ">"
    THTMLControlTag Tag;
};

// Walks the "<CONTROL " tags from the start; calls visit for each until it returns false.
template <class Visit>
void ForEachControl(const QString &text, Visit visit)
{
    // The blank at the end keeps longer tag names that begin with CONTROL from matching.
    static const QString key = QStringLiteral("<CONTROL ");
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype p = text.indexOf(key, from, Qt::CaseInsensitive);
        if (p < 0)
            return;
        // The first ">" ends the tag, even inside a quoted value. A value must therefore carry it
        // as an entity, which SetHTMLControlValue sees to.
        const qsizetype q = text.indexOf(u'>', p);
        if (q < 0)
            return;
        TFoundControl c;
        c.Start = p;
        c.End = q + 1;
        // The key holds no ">", so q is at least p + key.size() and the length is never negative.
        c.Tag = ParseHTMLControlTag(text.mid(p + key.size(), q - p - key.size()));
        if (!visit(c))
            return;
        from = q + 1;
    }
}

// The first control whose ID equals id exactly, case included, wins. When there is none, found is
// left as it was.
bool FindControl(const QString &text, const QString &id, TFoundControl &found)
{
    bool ok = false;
    ForEachControl(text, [&](const TFoundControl &c) {
        if (c.Tag.ID == id) {
            found = c;
            ok = true;
            return false;
        }
        return true;
    });
    return ok;
}

// Expects the type in upper case, as ParseHTMLControlTag delivers it. An empty or unknown type
// counts as editable.
bool IsEditableType(const QString &type)
{
    return type != QLatin1String("BUTTON") && type != QLatin1String("CHECK") && type != QLatin1String("RADIO");
}

} // namespace

// ---------------------------------------------------------------- search and replace

int PosNoCase(const QString &sub, const QString &text)
{
    if (sub.isEmpty())
        return 0;
    // A miss gives -1 + 1 = 0, the "not found" value.
    return int(AsciiUpperCase(text).indexOf(AsciiUpperCase(sub))) + 1;
}

bool ReplaceFirstNoCase(const QString &find, const QString &replacement, QString &text)
{
    const int p = PosNoCase(find, text);
    if (p == 0)
        return false;
    text.replace(p - 1, find.size(), replacement);
    return true;
}

// offset is a zero-based index, but position comes back one-based. An empty search or an offset
// outside the text finds nothing and sets position to 0.
int FindTextFrom(const QString &search, const QString &text, int offset, int &position, bool caseSensitive)
{
    position = 0;
    if (search.isEmpty() || offset < 0 || offset >= text.size())
        return 0;
    // Case folding keeps the length, so positions stay those of the text.
    const qsizetype p = text.indexOf(search, offset, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    position = p < 0 ? 0 : int(p) + 1;
    return position;
}

// Blanks around the digits are allowed, a sign is not. The size is not checked, so a number too
// long for an int passes too.
bool IsWholeNumber(const QString &text)
{
    const QString t = text.trimmed();
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Reads leading digits and never fails: "12px" gives 12, while "-5" and an empty text give 0.
int HTMLStrToInt(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c.unicode() - u'0');
        // Checked after each digit, so value never grows far beyond INT_MAX and the long long
        // cannot overflow.
        if (value > INT_MAX)
            return INT_MAX;
    }
    return int(value);
}

// ---------------------------------------------------------------- entities and line breaks

int HTMLEntityCount() { return EntityCount; }

// An index outside the table gives a null character, and HTMLEntityName an empty string, so a
// caller need not check the range.
QChar HTMLEntityChar(int index)
{
    return index >= 0 && index < EntityCount ? QChar(Entities[index].Char) : QChar();
}

QString HTMLEntityName(int index)
{
    return index >= 0 && index < EntityCount ? QString::fromLatin1(Entities[index].Name) : QString();
}

// Goes over the text once and never looks again at what it has produced: "&amp;lt;" becomes
// "&lt;", not "<". Repeated replacing would decode such text twice. An "&" that starts no known
// name is copied as it is.
QString HTMLDecodeEntities(const QString &text, bool named)
{
    if (!text.contains(u'&'))
        return text;
    static const struct { QLatin1StringView Name; QChar Char; } basic[] = {
        {QLatin1StringView("&lt;"), u'<'},
        {QLatin1StringView("&gt;"), u'>'},
        {QLatin1StringView("&amp;"), u'&'},
        {QLatin1StringView("&quot;"), u'"'},
    };
    QString r;
    // Each entity shrinks to one character, so the result is never longer than the text.
    r.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c != u'&') {
            r += c;
            ++i;
            continue;
        }
        qsizetype len = 0;
        QChar decoded;
        for (const auto &b : basic)
            if (StartsWithAt(text, i, b.Name)) {
                len = b.Name.size();
                decoded = b.Char;
                break;
            }
        if (len == 0 && named)
            for (const TEntity &e : Entities) {
                const QLatin1StringView name(e.Name);
                if (StartsWithAt(text, i, name)) {
                    len = name.size();
                    decoded = QChar(e.Char);
                    break;
                }
            }
        if (len == 0) {
            r += c;
            ++i;
        } else {
            r += decoded;
            i += len;
        }
    }
    return r;
}

QString HTMLEncodeEntities(const QString &text, bool named)
{
    // Built once, on the first call, so that each character costs one lookup rather than a walk
    // through the table.
    static const QHash<char16_t, QString> table = [] {
        QHash<char16_t, QString> t;
        for (const TEntity &e : Entities)
            t.insert(e.Char, QString::fromLatin1(e.Name));
        return t;
    }();
    QString r;
    r.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': r += QLatin1StringView("&amp;"); break;
        case u'"': r += QLatin1StringView("&quot;"); break;
        case u'<': r += QLatin1StringView("&lt;"); break;
        case u'>': r += QLatin1StringView("&gt;"); break;
        default:
            if (named) {
                const auto it = table.constFind(c.unicode());
                if (it != table.constEnd()) {
                    r += it.value();
                    // Leaves the switch, so the plain character is not added after its entity.
                    break;
                }
            }
            r += c;
        }
    }
    return r;
}

QString HTMLSpacesToNbsp(const QString &text)
{
    QString r = text;
    r.replace(u' ', QLatin1StringView("&nbsp;"));
    return r;
}

// The CR alone makes the break and LF is dropped, so a CR LF pair gives one BR, not two. With
// convert off, both just disappear.
QString HTMLLineBreaksToBR(const QString &text, bool convert)
{
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString r;
    r.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\n')
            continue;
        if (c == u'\r') {
            if (convert)
                r += QLatin1StringView("<BR>");
            continue;
        }
        r += c;
    }
    return r;
}

// Takes off the angle brackets and keeps the "#" and what follows: in "a<#1>b", p is 1 and gt is
// 4, so the two characters from index 2 are kept and the result is "a#1b".
QString HTMLUnwrapHashTags(const QString &text)
{
    if (!text.contains(QLatin1StringView("<#")))
        return text;
    QString r;
    r.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype p = text.indexOf(QLatin1StringView("<#"), i);
        if (p < 0)
            break;
        r += QStringView(text).mid(i, p - i);
        const qsizetype gt = text.indexOf(u'>', p + 2);
        if (gt < 0) {
            // No ">" after it: only the "<" goes.
            r += QStringView(text).mid(p + 1);
            return r;
        }
        r += QStringView(text).mid(p + 1, gt - p - 1);
        i = gt + 1;
    }
    // Adds what follows the last hash tag; the loop copies only up to and including each tag.
    r += QStringView(text).mid(i);
    return r;
}

// ---------------------------------------------------------------- colours

TColor HTMLColorByName(const QString &lowerCaseName)
{
    static const QHash<QString, TColor> table = [] {
        QHash<QString, TColor> t;
        for (const TNamedColor &c : ColorNames)
            t.insert(QString::fromLatin1(c.Name), static_cast<TColor>(c.Value));
        return t;
    }();
    // An unknown name gives 0, the same value as clblack, so the result cannot tell the two apart.
    return table.value(lowerCaseName, 0);
}

// "1F" gives 1 * 16 + 15 = 31. Only upper-case letters count as digits, so callers must pass upper
// case; any other character counts as 0, and so does a text shorter than two.
int HexPairToByte(const QString &twoChars)
{
    if (twoChars.size() < 2)
        return 0;
    const auto digit = [](QChar c) {
        if (c >= u'0' && c <= u'9')
            return c.unicode() - u'0';
        if (c >= u'A' && c <= u'F')
            return c.unicode() - u'A' + 10;
        return 0;
    };
    return digit(twoChars.at(0)) * 16 + digit(twoChars.at(1));
}

// Skips the first character without looking at it: "#FF8000" gives 255, 128, 0. Missing pairs read
// as 0, so "#FF" is pure red.
TColor HTMLColorFromHex(const QString &hash)
{
    const int r = HexPairToByte(hash.mid(1, 2));
    const int g = HexPairToByte(hash.mid(3, 2));
    const int b = HexPairToByte(hash.mid(5, 2));
    return RGB(r, g, b);
}

// ---------------------------------------------------------------- in-text CONTROL tags

THTMLControlTag ParseHTMLControlTag(const QString &attributes)
{
    // Values written without quotes are read as empty for all the attributes below.
    const THTMLTagAttributes attrs(attributes);
    THTMLControlTag t;
    t.Type = AsciiUpperCase(attrs.Quoted(u"TYPE"));
    t.ID = attrs.Quoted(u"ID");
    // Only VALUE and PROP are decoded, and SetHTMLControlValue encodes just these two again. The
    // others, the ID among them, pass through as written.
    t.Value = HTMLDecodeEntities(attrs.Quoted(u"VALUE"), true);
    t.Width = attrs.Quoted(u"WIDTH");
    t.Height = attrs.Quoted(u"HEIGHT");
    t.Prop = HTMLDecodeEntities(attrs.Quoted(u"PROP"), true);
    t.MaxLen = attrs.Quoted(u"MAXLEN");
    return t;
}

bool HasHTMLControl(const QString &text)
{
    return text.contains(QLatin1StringView("<CONTROL"), Qt::CaseInsensitive);
}

// Returns the first editable control after the one named id. An empty id starts from the
// beginning. The result is empty when id is the last editable control or is not in the text.
QString NextHTMLControlID(const QString &text, const QString &id)
{
    QString result;
    bool passed = id.isEmpty();
    ForEachControl(text, [&](const TFoundControl &c) {
        if (passed && IsEditableType(c.Tag.Type)) {
            result = c.Tag.ID;
            return false;
        }
        // Set only after the test above, so the control named id is never returned as its own
        // successor.
        if (!passed && c.Tag.ID == id)
            passed = true;
        return true;
    });
    return result;
}

// When the control is missing, value is left untouched and only the return value tells.
bool GetHTMLControlValue(const QString &text, const QString &id, QString &value)
{
    TFoundControl c;
    if (!FindControl(text, id, c))
        return false;
    value = c.Tag.Value;
    return true;
}

QString GetHTMLControlProp(const QString &text, const QString &id)
{
    TFoundControl c;
    return FindControl(text, id, c) ? c.Tag.Prop : QString();
}

// 0 stands for a missing control as well as for a missing or non-numeric MAXLEN.
int GetHTMLControlMaxLen(const QString &text, const QString &id)
{
    TFoundControl c;
    return FindControl(text, id, c) ? HTMLStrToInt(c.Tag.MaxLen) : 0;
}

// Builds the whole tag anew from the parsed fields, with the type in upper case and attributes in
// a fixed order. The tag's length can change, so positions taken from the text before the call no
// longer hold for what follows it.
bool SetHTMLControlValue(QString &text, const QString &id, const QString &value)
{
    TFoundControl c;
    if (!FindControl(text, id, c))
        return false;
    const auto quoted = [](const char *name, const QString &v) {
        // Both arguments go into one arg call, which fills the places in a single pass. With two
        // chained calls, a "%2" inside the first text would be filled as well.
        return QStringLiteral(" %1=\"%2\"").arg(QLatin1StringView(name), v);
    };
    QString tag = QStringLiteral("<CONTROL ID=\"%1\"").arg(c.Tag.ID);
    // The encoding is needed for reading the tag back: a raw quote would end the value and a raw
    // ">" the tag.
    tag += quoted("VALUE", HTMLEncodeEntities(value, true));
    tag += quoted("WIDTH", c.Tag.Width);
    tag += quoted("TYPE", c.Tag.Type);
    // The size stays with the control when its value changes.
    if (!c.Tag.Height.isEmpty())
        tag += quoted("HEIGHT", c.Tag.Height);
    if (!c.Tag.Prop.isEmpty())
        tag += quoted("PROP", HTMLEncodeEntities(c.Tag.Prop, true));
    if (!c.Tag.MaxLen.isEmpty())
        tag += quoted("MAXLEN", c.Tag.MaxLen);
    tag += u'>';
    text.replace(c.Start, c.End - c.Start, tag);
    return true;
}

QString ClearHTMLRadioControls(const QString &text)
{
    // Collect first: rewriting a tag moves the ones after it.
    QStringList radios;
    ForEachControl(text, [&](const TFoundControl &c) {
        if (c.Tag.Type == QLatin1String("RADIO"))
            radios << c.Tag.ID;
        return true;
    });
    QString r = text;
    for (const QString &id : radios)
        SetHTMLControlValue(r, id, QStringLiteral("FALSE"));
    return r;
}

// One star for each UTF-16 unit, so the length, and with it any position in the text, stays the
// same.
QString HTMLPasswordText(const QString &text)
{
    return QString(text.size(), u'*');
}

// ---------------------------------------------------------------- stripping and positions

QString HTMLStripTags(const QString &text)
{
    QString s = text;
    // Must come before the loop, which would otherwise drop these tags and join the lines around
    // them.
    s.replace(QLatin1StringView("<BR>"), QLatin1StringView("\r\n"), Qt::CaseInsensitive);
    s.replace(QLatin1StringView("<HR>"), QLatin1StringView("\r\n"), Qt::CaseInsensitive);
    QString r;
    r.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype lt = s.indexOf(u'<', i);
        if (lt < 0)
            break;
        // Searched from the "<", so a lone ">" before it stays as text: "a>b<B>c" gives "a>bc".
        const qsizetype gt = s.indexOf(u'>', lt);
        if (gt < 0)
            break; // the rest from "<" on stays
        r += QStringView(s).mid(i, lt - i);
        i = gt + 1;
    }
    r += QStringView(s).mid(i);
    return r;
}

// Unlike HTMLStripTags, it turns no tag into a line break, so each remaining character is one of
// the input's, in the same order. HTMLTagMatches relies on this to map positions back.
QString HTMLStripTagsOnly(const QString &text)
{
    QString r;
    r.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype lt = text.indexOf(u'<', i);
        const qsizetype gt = text.indexOf(u'>', i);
        // Also true when there is no ">" at all, as gt is then -1. A ">" ahead of the next "<"
        // stops the stripping, and the rest is kept with its tags.
        if (lt < 0 || gt < lt)
            break;
        r += QStringView(text).mid(i, lt - i);
        i = gt + 1;
    }
    r += QStringView(text).mid(i);
    return r;
}

// Maps the one-based place n among visible characters to a one-based index in the tagged text,
// just behind visible character n - 1 and so before any tags that follow it. In "a<B>b</B>c", n =
// 2 gives 2 and n = 3 gives 6. Place 4, one past the last visible character, gives 11, the end of
// the text. Larger n gives 0.
int HTMLVisibleToIndex(const QString &text, int n)
{
    // The first place is always the start of the text, before any leading tags and even when the
    // text is empty.
    if (n == 1)
        return 1;
    if (n < 1)
        return 0;
    int visible = 0;
    bool inTag = false;
    qsizetype lastVisible = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inTag) {
            if (c == u'>')
                inTag = false;
            continue;
        }
        if (c == u'<') {
            inTag = true;
            continue;
        }
        ++visible;
        lastVisible = i;
        if (visible == n - 1)
            break;
    }
    // The text has fewer than n - 1 visible characters, so there is no such place.
    if (visible < n - 1)
        return 0;
    // Count the visible characters after the (n-1)-th: none means the end.
    bool more = false;
    inTag = false;
    for (qsizetype i = lastVisible + 1; i < text.size() && !more; ++i) {
        const QChar c = text.at(i);
        if (inTag)
            inTag = c != u'>';
        else if (c == u'<')
            inTag = true;
        else
            more = true;
    }
    // lastVisible is zero-based: +1 makes it one-based and another +1 steps behind the character.
    // With nothing visible left, the end is used, so trailing tags come before the returned place.
    return more ? int(lastVisible) + 2 : int(text.size()) + 1;
}

QString HTMLTagMatches(const QString &text, const QString &search, const QString &tag, bool caseSensitive)
{
    // An empty search counts as contained in any text, so without this exit a text showing "<" or
    // ">" would come back escaped and without its tags.
    if (search.isEmpty())
        return text;
    QString result = text;
    QString plain = HTMLStripTagsOnly(text);
    QString what = search;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (text.contains(search, cs) && (plain.contains(u'<') || plain.contains(u'>'))) {
        // The plain text shows "<" or ">" itself: give the tags up and match on
        // the escaped text, so the inserted tags stay the only ones.
        const auto escape = [](QString s) {
            s.replace(u'<', QLatin1StringView("&lt;"));
            s.replace(u'>', QLatin1StringView("&gt;"));
            return s;
        };
        plain = escape(plain);
        result = plain;
        // The search text is escaped in the same way, or a search for "<" would no longer match
        // the escaped text.
        what = escape(what);
    }
    const QString open = u'<' + tag + u'>';
    const QString close = QStringLiteral("</") + tag + u'>';
    int offset = 0;
    int p = 0;
    while (FindTextFrom(what, plain, offset, p, caseSensitive) > 0) {
        const int e = p + int(what.size());
        const int start = HTMLVisibleToIndex(result, p);
        if (start <= 0)
            break;
        result.insert(start - 1, open);
        // Mapped after the opening tag is in. That tag is not visible, so e still counts right
        // while the index moves. For "b" in "ab" with the tag HI, p is 2 and e is 3; the text
        // becomes "a<HI>b", place 3 maps to index 7, and the closing tag goes to the end.
        const int at = HTMLVisibleToIndex(result, e);
        if (at > 0)
            result.insert(at - 1, close);
        offset = e;
    }
    return result;
}

QString HTMLRemoveTag(const QString &text, const QString &tag)
{
    const QString upper = AsciiUpperCase(tag);
    QString r = text;
    // Removing one occurrence can join the text around it into another.
    for (const QString &t : {u'<' + upper + u'>', QStringLiteral("</") + upper + u'>'}) {
        qsizetype before;
        // Repeats until a pass removes nothing: "<<B>B>" first becomes "<B>" and only the next
        // pass empties it.
        do {
            before = r.size();
            r.remove(t, Qt::CaseInsensitive);
        } while (r.size() != before);
    }
    // Done last, so that an escaped tag shown as text is not taken for a real one and removed.
    // This also undoes the escaping HTMLTagMatches may have applied.
    r.replace(QLatin1StringView("&lt;"), QLatin1StringView("<"));
    r.replace(QLatin1StringView("&gt;"), QLatin1StringView(">"));
    return r;
}
