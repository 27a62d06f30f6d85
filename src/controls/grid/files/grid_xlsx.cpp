// Office Open XML workbooks: reading the sheet list and one sheet's cells
// (see grid_xlsx.h), and the helpers the writer shares (grid_xlsx_parts.h).

#include "controls/grid/files/grid_xlsx.h"
#include "controls/grid/files/grid_load_limits.h"
#include "controls/grid/files/grid_xlsx_parts.h"
#include "controls/grid/files/grid_xlsx_sheet_rewrite.h"
#include "controls/grid/files/grid_xml_pull.h"
#include "controls/grid/files/xml_part_weight.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/floatconv.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/memory_advice.h"

#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <cmath>
#include <pugixml.hpp>
#include <set>
#include <sstream>

namespace gridxlsx {

namespace parts {

std::atomic<std::uint64_t> RelationshipComparisons{0};

// The refusal of a cell whose value cannot be what its type says, with the
// reason behind it.
[[noreturn]] void Incorrect(const QString &why)
{
    throw Exception(QStringLiteral("Incorrect XLS file: ") + why);
}

// A cell's place as the workbook writes it ("B2").
QString CellName(int row, int col) { return CellColumnName(col) + QString::number(row); }

// The element name without its namespace prefix.
const char *Local(const char *name)
{
    const char *colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}
bool Is(const pugi::xml_node &n, const char *local) { return std::strcmp(Local(n.name()), local) == 0; }

pugi::xml_node Child(const pugi::xml_node &n, const char *local)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && Is(c, local))
            return c;
    return {};
}

// An attribute by local name ("r:id" and "x:id" alike).
pugi::xml_attribute Attr(const pugi::xml_node &n, const char *local)
{
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(Local(a.name()), local) == 0)
            return a;
    return {};
}

QString Text(const pugi::xml_attribute &a) { return QString::fromUtf8(a.value()); }

// A part is parsed whole only once it is weighed (see xml_part_weight.h):
// while its tree lives the package holds the part's bytes and the parser a
// copy of its own. A part too heavy, for itself or for the road that reads
// it, is refused, naming the part and the file.
void CheckPartWeight(const gridzip::TZipPackage &pkg, const QString &part, gridxml::TPartKind kind)
{
    if (part.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive) ||
        part.compare(QLatin1String("[Content_Types].xml"), Qt::CaseInsensitive) == 0)
        kind = gridxml::TPartKind::Small;
    const QString why = gridxml::ChargePart(pkg, part, gridxml::TPartEncoding::Utf8, 2, kind);
    if (why.isEmpty())
        return;
    if (pkg.FileName().isEmpty())
        throw EXlsxError(QStringLiteral("The workbook part \"%1\" is too large to read (%2)").arg(part, why));
    throw EXlsxError(
        QStringLiteral("The workbook part \"%1\" of \"%2\" is too large to read (%3)").arg(part, pkg.FileName(), why));
}

// The part parsed whole, once weighed.
pugi::xml_parse_result ParsePart(pugi::xml_document &doc, const gridzip::TZipPackage &pkg, const QString &part,
                                 unsigned options, gridxml::TPartKind kind)
{
    CheckPartWeight(pkg, part, kind);
    const QByteArray &bytes = pkg.Part(part);
    return doc.load_buffer(bytes.constData(), size_t(bytes.size()), options, pugi::encoding_utf8);
}

void Parse(pugi::xml_document &doc, const gridzip::TZipPackage &pkg, const QString &part, gridxml::TPartKind kind)
{
    // A text of blanks only is a cell's value (" ", a tab): kept when it is
    // an element's only content, as in <t xml:space="preserve"> </t>.
    const pugi::xml_parse_result r =
        ParsePart(doc, pkg, part, pugi::parse_default | pugi::parse_ws_pcdata_single, kind);
    if (!r)
        throw EXlsxError(QStringLiteral("The workbook part \"%1\" is not well-formed XML (%2)")
                             .arg(part, QString::fromUtf8(r.description())));
}

// A relationship target resolved against its source part as a URI reference
// is: the path from the package's root, its dot segments removed, and ".."
// at the root staying at the root (a target climbing above it names a part
// at the root, which may be missing). A query or fragment names no part.
QString ResolveTarget(const QString &sourcePart, const QString &target)
{
    QString path = target;
    for (qsizetype i = 0; i < path.size(); ++i)
        if (path[i] == u'?' || path[i] == u'#') {
            path.truncate(i);
            break;
        }
    if (path.startsWith(QLatin1Char('/')))
        path = path.mid(1);
    else {
        const int slash = int(sourcePart.lastIndexOf(QLatin1Char('/')));
        path = (slash < 0 ? QString() : sourcePart.left(slash + 1)) + path;
    }
    // Segment by segment into one string: a target of millions of folders
    // is no list of millions of strings.
    QString out;
    out.reserve(path.size());
    for (qsizetype at = 0; at <= path.size();) {
        qsizetype end = path.indexOf(QLatin1Char('/'), at);
        if (end < 0)
            end = path.size();
        const QStringView s = QStringView(path).mid(at, end - at);
        at = end + 1;
        if (s.isEmpty() || s == QLatin1String("."))
            continue;
        if (s == QLatin1String("..")) {
            out.truncate(std::max<qsizetype>(0, out.lastIndexOf(QLatin1Char('/'))));
            continue;
        }
        if (!out.isEmpty())
            out += QLatin1Char('/');
        out += s;
    }
    return out;
}

// The name the package holds a resolved part under: its own, one differing
// in ASCII case only, or the same with its percent escapes decoded (part
// names are URIs; writers store them either way). The resolved name itself
// when the package has none of them, so that a refusal names it.
QString PartName(const gridzip::TZipPackage &pkg, const QString &resolved)
{
    QString actual = pkg.Actual(resolved);
    if (actual.isEmpty() && resolved.contains(QLatin1Char('%')))
        actual = pkg.Actual(QUrl::fromPercentEncoding(resolved.toUtf8()));
    return actual.isEmpty() ? resolved : actual;
}

QString RelsPartOf(const QString &part)
{
    const int slash = int(part.lastIndexOf(QLatin1Char('/')));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

std::vector<TRel> ReadRels(const gridzip::TZipPackage &pkg, const QString &sourcePart, bool required)
{
    std::vector<TRel> rels;
    const QString relsPart =
        PartName(pkg, sourcePart.isEmpty() ? QStringLiteral("_rels/.rels") : RelsPartOf(sourcePart));
    if (!required && !pkg.Has(relsPart))
        return rels;
    pugi::xml_document doc;
    Parse(doc, pkg, relsPart);
    for (pugi::xml_node r = Child(doc, "Relationships").first_child(); r; r = r.next_sibling()) {
        if (!Is(r, "Relationship") || Text(Attr(r, "TargetMode")) == QLatin1String("External"))
            continue;
        rels.push_back({Text(Attr(r, "Id")), Text(Attr(r, "Type")),
                        PartName(pkg, ResolveTarget(sourcePart, Text(Attr(r, "Target"))))});
    }
    return rels;
}

void ForEachRelationship(const gridzip::TZipPackage &pkg, const QString &relsPart, const TRelationshipVisit &visit)
{
    const std::unique_ptr<gridzip::TPartStream> stream = pkg.OpenPart(relsPart);
    gridxml::TXmlPull xml(stream.get());
    QString id, type, target, mode;
    bool rootIsRels = false;
    for (;;) {
        const gridxml::TXmlPull::TToken t = xml.Next();
        if (t == gridxml::TXmlPull::EndDocument)
            break;
        if (t == gridxml::TXmlPull::Invalid) {
            stream->CheckRead();
            throw EXlsxError(QStringLiteral("The workbook part \"%1\" is not well-formed XML (%2)")
                                 .arg(relsPart, xml.ErrorString()));
        }
        if (t != gridxml::TXmlPull::StartElement)
            continue;
        if (xml.Depth() == 1)
            rootIsRels = xml.LocalName() == "Relationships";
        if (xml.Depth() != 2 || !rootIsRels || xml.LocalName() != "Relationship")
            continue;
        for (QString *v : {&id, &type, &target, &mode})
            v->resize(0);
        xml.LocalAttribute("Id", id);
        xml.LocalAttribute("Type", type);
        xml.LocalAttribute("Target", target);
        xml.LocalAttribute("TargetMode", mode);
        visit(id, type, target, mode == QLatin1String("External"));
    }
    stream->CheckRead();
}

std::vector<TRel> ReadRelsOfType(const gridzip::TZipPackage &pkg, const QString &sourcePart, const char *typeTail)
{
    std::vector<TRel> rels;
    const QString relsPart = PartName(pkg, RelsPartOf(sourcePart));
    if (!pkg.Has(relsPart))
        return rels;
    ForEachRelationship(pkg, relsPart, [&](const QString &id, const QString &type, const QString &target, bool external) {
        if (!external && TypeEndsWith(type, typeTail))
            rels.push_back({id, type, PartName(pkg, ResolveTarget(sourcePart, target))});
    });
    return rels;
}

bool TypeEndsWith(const QString &type, const char *tail) { return type.endsWith(QLatin1String(tail)); }

// A cell reference ("B2", also written "b2") → row and column; false for
// anything else.
bool ParseCellRef(QStringView s, int &row, int &col)
{
    qsizetype i = 0;
    int c = 0, n = 0;
    for (; i < s.size(); ++i) {
        char16_t ch = s[i].unicode();
        if (ch >= u'a' && ch <= u'z')
            ch = char16_t(ch - (u'a' - u'A'));
        if (ch < u'A' || ch > u'Z')
            break;
        if (++n > 3)
            return false;
        c = c * 26 + (ch - u'A' + 1);
    }
    int r = 0, d = 0;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
        if (++d > 7)
            return false;
        r = r * 10 + (s[i++].unicode() - u'0');
    }
    if (i != s.size() || n == 0 || d == 0)
        return false;
    row = r;
    col = c;
    return true;
}

int HexDigit(char16_t ch)
{
    if (ch >= u'0' && ch <= u'9')
        return ch - u'0';
    if (ch >= u'a' && ch <= u'f')
        return ch - u'a' + 10;
    if (ch >= u'A' && ch <= u'F')
        return ch - u'A' + 10;
    return -1;
}

// The code unit of an escape "_xHHHH_" starting at i, -1 when there is none.
int EscapeAt(QStringView s, qsizetype i)
{
    if (i + 7 > s.size() || s[i] != u'_' || s[i + 1] != u'x' || s[i + 6] != u'_')
        return -1;
    int v = 0;
    for (qsizetype k = i + 2; k < i + 6; ++k) {
        const int d = HexDigit(s[k].unicode());
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

// Characters XML cannot carry, and the underscore that would start an
// escape, written in the workbook format's own escape.
QString EscapeCellText(const QString &text)
{
    const auto needs = [&](qsizetype i) {
        const char16_t u = text[i].unicode();
        if (u < 0x20)
            return u != u'\t' && u != u'\n';
        if (u == 0xFFFE || u == 0xFFFF)
            return true;
        if (QChar::isHighSurrogate(u))
            return i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1].unicode());
        if (QChar::isLowSurrogate(u))
            return i == 0 || !QChar::isHighSurrogate(text[i - 1].unicode());
        return u == u'_' && EscapeAt(text, i) >= 0;
    };
    qsizetype i = 0;
    while (i < text.size() && !needs(i))
        ++i;
    if (i == text.size())
        return text;
    QString out = text.left(i);
    for (; i < text.size(); ++i) {
        if (needs(i))
            out += QStringLiteral("_x") +
                   QString::number(text[i].unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')) +
                   QLatin1Char('_');
        else
            out += text[i];
    }
    return out;
}

// A text of a workbook with its escapes read back into characters.
QString UnescapeCellText(QString s)
{
    qsizetype i = s.indexOf(QLatin1String("_x"));
    if (i < 0)
        return s;
    QString out = s.left(i);
    while (i < s.size()) {
        const int v = EscapeAt(s, i);
        if (v >= 0) {
            out += QChar(char16_t(v));
            i += 7;
        } else
            out += s[i++];
    }
    return out;
}

// A part read as a stream of XML tokens (the parts that grow with the data:
// sheets and the shared strings). Nothing is built per element, and the walk
// keeps no stack of its own per level, so a part nested deep reads in a few
// bytes per level (to the depth the pull reader bounds). Names are compared without their
// prefixes, as the parts are written with and without them.
class TPartReader
{
public:
    using TToken = gridxml::TXmlPull::TToken;

    TPartReader(const gridzip::TZipPackage &package, const QString &part)
        : FStream(package.OpenPart(part)), FPart(part), FXml(FStream.get())
    {
    }

    TToken Next()
    {
        const TToken t = FXml.Next();
        if (t == gridxml::TXmlPull::Invalid)
            Fail();
        return t;
    }
    bool AtEnd() const { return FXml.AtEnd(); }
    qint64 SizeHint() const { return FStream->SizeHint(); }
    // The local name of the element just started or ended.
    std::string_view Name() const { return FXml.LocalName(); }
    // An attribute of the element just started, by its name as written.
    bool Attribute(std::string_view name, QString &value) const { return FXml.Attribute(name, value); }
    QStringView Text() const { return FXml.Text(); }
    // Reads past the end of the element just started.
    void Skip()
    {
        for (int depth = 1; depth > 0;) {
            const TToken t = Next();
            if (t == gridxml::TXmlPull::StartElement)
                ++depth;
            else if (t == gridxml::TXmlPull::EndElement)
                --depth;
        }
    }
    // Reads to the end of the document and checks it was whole.
    void Finish()
    {
        while (Next() != gridxml::TXmlPull::EndDocument) {
        }
        FStream->CheckRead();
    }
    // A damaged or oversized entry says so; anything else is bad XML.
    [[noreturn]] void Fail()
    {
        FStream->CheckRead();
        throw EXlsxError(QStringLiteral("The workbook part \"%1\" is not well-formed XML (%2)")
                             .arg(FPart, FXml.ErrorString()));
    }

private:
    std::unique_ptr<gridzip::TPartStream> FStream;
    QString FPart;
    gridxml::TXmlPull FXml;
};

// All <t> texts below a string item (the reader stands on its start), without
// the phonetic runs; the reader ends on the item's end.
void CollectText(TPartReader &r, QString &out)
{
    const qsizetype from = out.size();
    int depth = 1;
    int textDepth = 0; // of the <t> being read, 0 outside one
    while (depth > 0) {
        switch (r.Next()) {
        case gridxml::TXmlPull::StartElement:
            if (r.Name() == "rPh") {
                r.Skip();
                break;
            }
            ++depth;
            if (textDepth == 0 && r.Name() == "t")
                textDepth = depth;
            break;
        case gridxml::TXmlPull::EndElement:
            if (depth == textDepth)
                textDepth = 0;
            --depth;
            break;
        case gridxml::TXmlPull::Characters:
            if (depth == textDepth)
                out += r.Text();
            break;
        default:
            break;
        }
    }
    // Characters XML cannot carry come in the workbook's own escape.
    if (out.indexOf(QLatin1String("_x"), from) >= 0) {
        const QString item = UnescapeCellText(out.mid(from));
        out.truncate(from);
        out += item;
    }
}

// The integer at the start of an attribute (blanks before it skipped), 0 when
// there is none; held to the int range.
int LeadingInt(QStringView s)
{
    qsizetype i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\n' || s[i] == u'\r'))
        ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        neg = s[i++] == u'-';
    qint64 v = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
        v = std::min<qint64>(v * 10 + (s[i].unicode() - u'0'), qint64(1) << 32);
    v = neg ? -v : v;
    return int(std::clamp<qint64>(v, INT_MIN, INT_MAX));
}

bool ParseDouble(const char *s, double &v)
{
    const char *end = s + std::strlen(s);
    while (s < end && *s == ' ')
        ++s;
    const auto r = std::from_chars(s, end, v);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(v);
}

// A decimal number no double holds (past 1.8E308, or so small it is lost).
bool BeyondDoubleRange(const char *s)
{
    const char *end = s + std::strlen(s);
    while (s < end && *s == ' ')
        ++s;
    double v = 0;
    const auto r = std::from_chars(s, end, v);
    return r.ec == std::errc::result_out_of_range && r.ptr == end;
}

// The value of a date cell (type "d"), an ISO 8601 text: a date, a time of
// day, a date and time ("2021-01-01", "10:10:10", "2021-01-01T10:10:10.5Z"),
// or a duration ("PT24H0M0.000S", written for cells of elapsed-time formats).
struct TIsoValue {
    enum class TKind : unsigned char { Date, Time, DateTime, Duration } Kind;
    // A date (with its time) as a TDateTime; a time of day and a duration as
    // the days they span.
    double Value;
};

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A duration "[-]P[nW][nD][T[nH][nM][nS]]", each count with an optional
// fraction. Years and months have no fixed length in days: such a duration
// is no value this reader can give.
bool ReadIsoDuration(QStringView s, double &days)
{
    qsizetype i = 0;
    const bool negative = s.startsWith(u'-');
    if (negative)
        ++i;
    if (i >= s.size() || s[i] != u'P')
        return false;
    ++i;
    static const struct {
        char16_t Unit;
        bool Time;
        double Days;
    } units[] = {{u'W', false, 7}, {u'D', false, 1}, {u'H', true, 1.0 / 24}, {u'M', true, 1.0 / 1440},
                 {u'S', true, 1.0 / 86400}};
    size_t next = 0; // units come in their order, each once
    bool inTime = false, any = false, anyInTime = false;
    days = 0;
    while (i < s.size()) {
        if (s[i] == u'T') {
            if (inTime)
                return false;
            inTime = true;
            ++i;
            continue;
        }
        const qsizetype from = i;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
        const qsizetype intDigits = i - from;
        qsizetype fracFrom = i, fracDigits = 0;
        if (i < s.size() && (s[i] == u'.' || s[i] == u',')) {
            fracFrom = ++i;
            while (i < s.size() && IsDigit(s[i]))
                ++i;
            fracDigits = i - fracFrom;
        }
        // Counts past 15 digits are no duration a cell holds.
        if (intDigits == 0 || intDigits > 15 || i >= s.size())
            return false;
        while (next < std::size(units) && (units[next].Unit != s[i] || units[next].Time != inTime))
            ++next;
        if (next == std::size(units))
            return false;
        double count = 0;
        for (qsizetype k = from; k < from + intDigits; ++k)
            count = count * 10 + (s[k].unicode() - u'0');
        double scale = 1;
        for (qsizetype k = fracFrom; k < fracFrom + std::min<qsizetype>(fracDigits, 17); ++k)
            count += (s[k].unicode() - u'0') * (scale /= 10);
        days += count * units[next].Days;
        ++next;
        ++i;
        any = true;
        anyInTime = anyInTime || inTime;
    }
    if (!any || (inTime && !anyInTime))
        return false;
    days = negative ? -days : days;
    return true;
}

// False for a text that is no value of these forms, or a date or time no
// calendar holds (a 61st second, year 0). A time is read to the nearest
// second, carried into the date: a program that writes 16:00 as
// "15:59:59.99999979" means 16:00, as the serial it computed the text from
// shows. 24:00:00 is the midnight that ends the day. A zone (Z or +hh:mm)
// is passed over: the time shows as it was written.
bool ReadIsoValue(QStringView s, TIsoValue &out)
{
    if (s.startsWith(u'P') || s.startsWith(u"-P")) {
        out.Kind = TIsoValue::TKind::Duration;
        return ReadIsoDuration(s, out.Value);
    }
    qsizetype i = 0;
    const auto digits = [&](int n, int &v) {
        v = 0;
        for (int k = 0; k < n; ++k, ++i) {
            if (i >= s.size() || !IsDigit(s[i]))
                return false;
            v = v * 10 + (s[i].unicode() - u'0');
        }
        return true;
    };
    const auto take = [&](char16_t c) {
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool roundUp = false, fraction = false;
    const bool hasDate = s.size() >= 10 && s[4] == u'-';
    if (hasDate && !(digits(4, year) && take(u'-') && digits(2, month) && take(u'-') && digits(2, day)))
        return false;
    // A date stands alone, or a time follows it after a "T" (or a blank).
    const bool hasTime = hasDate ? take(u'T') || take(u' ') : true;
    if (hasTime) {
        if (!digits(2, hour) || !take(u':') || !digits(2, minute))
            return false;
        if (take(u':')) {
            if (!digits(2, second))
                return false;
            if (take(u'.') || take(u',')) {
                if (i >= s.size() || !IsDigit(s[i]))
                    return false;
                roundUp = s[i] >= u'5';
                for (; i < s.size() && IsDigit(s[i]); ++i)
                    fraction = fraction || s[i] != u'0';
            }
        }
        if (!take(u'Z') && (take(u'+') || take(u'-'))) {
            int zh = 0, zm = 0;
            if (!digits(2, zh) || !(take(u':') ? digits(2, zm) : i == s.size() || digits(2, zm)) || zh > 23 || zm > 59)
                return false;
        }
    }
    if (i != s.size() || (!hasDate && !hasTime))
        return false;
    const bool endOfDay = hour == 24 && minute == 0 && second == 0 && !fraction;
    if (hasTime && !endOfDay && (hour > 23 || minute > 59 || second > 59))
        return false;
    const int seconds = hour * 3600 + minute * 60 + second + (roundUp ? 1 : 0); // up to a whole day
    if (!hasDate) {
        out = {TIsoValue::TKind::Time, seconds / double(SecsPerDay)};
        return true;
    }
    TDateTime date = 0;
    if (!TryEncodeDate(year, month, day, date))
        return false;
    // The last half second of 9999-12-31 (and its 24:00) rounds into a day
    // past the last one the calendar holds.
    if (seconds == SecsPerDay) {
        if (year == 9999 && month == 12 && day == 31)
            return false;
        date += 1;
    }
    const double time = (seconds % SecsPerDay) / double(SecsPerDay);
    out = {hasTime && time != 0 ? TIsoValue::TKind::DateTime : TIsoValue::TKind::Date,
           date >= 0 ? date + time : date - time};
    return true;
}

// The serial a date (a TDateTime) is in the workbook's date system: days
// from 1904-01-01, or from 1900-01-00 with the leap day 1900-02-29 that
// never was (so 1899-12-31 is serial 0). Before 1899-12-31 the serial is the
// date's own number, as DateText reads it.
double SerialOfDate(TDateTime date, bool date1904)
{
    if (date1904)
        return date - 1462;
    const double day = std::trunc(date);
    return day >= 1 && day < 61 ? date - 1 : date;
}

// The text a date cell shows: a date, time or duration is the serial it
// stands for, shown as the cell's format shows that serial (as the same
// workbook saved with serials reads). In a cell without a date format a date
// or time shows as what it is, a duration as its number of days. A text
// that is no such value, or a serial past the calendar, shows as written:
// the rest of the sheet reads.
QString DateCellText(QStringView value, bool date1904, TSerialShow show)
{
    TIsoValue v{};
    if (!ReadIsoValue(value, v))
        return value.toString();
    using K = TIsoValue::TKind;
    const double serial = v.Kind == K::Duration || v.Kind == K::Time ? v.Value : SerialOfDate(v.Value, date1904);
    if (show == TSerialShow::Number) {
        switch (v.Kind) {
        case K::Duration: return FloatToStr(serial);
        case K::Time: return TimeToStr(v.Value);
        case K::Date: return DateToStr(v.Value);
        case K::DateTime: return DateTimeToStr(v.Value);
        }
    }
    const QString text = DateText(serial, date1904, show);
    return !text.isEmpty() ? text : v.Kind == K::Duration ? FloatToStr(serial) : value.toString();
}

// A number as the grid shows it. Short plain decimals ("12", "-0.25") keep
// their digits with the local separator; anything else goes through FloatToStr.
QString NumberToText(const char *s, double d)
{
    const size_t n = std::strlen(s);
    size_t i = s[0] == '-' ? 1 : 0, digits = 0, dot = 0;
    bool plain = n > i && n <= 16 && !(s[i] == '0' && i + 1 < n && s[i + 1] != '.');
    for (size_t k = i; plain && k < n; ++k) {
        if (s[k] == '.' && !dot && k > i && k + 1 < n)
            dot = k;
        else if (s[k] >= '0' && s[k] <= '9')
            ++digits;
        else
            plain = false;
    }
    plain = plain && digits <= 15 && !(dot && s[n - 1] == '0') &&
            std::strcmp(s, "-0") != 0;
    if (!plain)
        return FloatToStr(d);
    QString t = QString::fromLatin1(s, qsizetype(n));
    if (dot)
        t[qsizetype(dot)] = FormatSettings().DecimalSeparator;
    return t;
}

} // namespace parts

using namespace parts;

// How a number format shows a serial: the built-in date and time formats
// (also those of East Asian locales), and codes holding date or time letters
// outside quoted text, escapes and colour or locale brackets. A format with
// hours, minutes, seconds or AM/PM and neither days, years nor months shows
// the time of day alone; "m" is minutes after an hour or before seconds and
// a month elsewhere.
TSerialShow SerialShowOf(int id, const QString &code)
{
    // (55 and 56 are times in Chinese locales but dates in Japanese ones.)
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47) || (id >= 32 && id <= 35))
        return TSerialShow::TimeOfDay;
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return TSerialShow::Date;
    // The code's date and time letters in order, one per run: d y m (a run
    // of m, its length kept apart) h s, and t for AM/PM and elapsed minutes.
    QString letters;
    std::vector<int> runs;
    const auto add = [&](QChar c, int run) {
        letters += c;
        runs.push_back(run);
    };
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code[i].toLower();
        if (ch == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            i = end < 0 ? code.size() : end;
        } else if (ch == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            const QString inside = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1).toLower();
            if (!inside.isEmpty() && inside.count(inside[0]) == inside.size() &&
                QStringLiteral("hms").contains(inside[0]))
                add(inside[0] == u'm' ? u't' : inside[0], 0); // elapsed [h], [mm], [ss]
            i = end < 0 ? code.size() : end;
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i;
        } else if (code.mid(i, 5).compare(QStringLiteral("am/pm"), Qt::CaseInsensitive) == 0) {
            add(u't', 0);
            i += 4;
        } else if (code.mid(i, 3).compare(QStringLiteral("a/p"), Qt::CaseInsensitive) == 0) {
            add(u't', 0);
            i += 2;
        } else if (QStringLiteral("dymhs").contains(ch)) {
            qsizetype n = 1;
            while (i + n < code.size() && code[i + n].toLower() == ch)
                ++n;
            add(ch, int(n));
            i += n - 1;
        }
    }
    bool date = false, time = false;
    for (qsizetype k = 0; k < letters.size(); ++k) {
        const QChar c = letters[k];
        if (c == u'm' && runs[size_t(k)] <= 2) {
            const bool minutes = (k > 0 && letters[k - 1] == u'h') || (k + 1 < letters.size() && letters[k + 1] == u's');
            (minutes ? time : date) = true;
        } else {
            (c == u'h' || c == u's' || c == u't' ? time : date) = true;
        }
    }
    return date ? TSerialShow::Date : time ? TSerialShow::TimeOfDay : TSerialShow::Number;
}

QString DateText(double serial, bool date1904, TSerialShow show)
{
    if (!std::isfinite(serial))
        return {};
    // A time of day alone is the serial's fraction, whatever the date
    // system: day 0 of 1904 is no day shown by a time format.
    if (show == TSerialShow::TimeOfDay && serial >= 0 && serial < 1)
        return TimeToStr(serial);
    // Serials count days from 1900-01-00 with the leap day 1900-02-29 that
    // never was; day numbers of the date type count from 1899-12-30. Below
    // that day both agree: the whole part counts days back, the fraction is
    // the time of that day (-1.25 is 1899-12-29 06:00), as the date type
    // takes it.
    double v = date1904 ? serial + 1462 : serial;
    if (!date1904 && v < 60 && v >= 1)
        v += 1;
    // Years 1 to 9999 only: a serial past them has no date to show, and the
    // cell shows the number it holds (the rest of the sheet reads on).
    static const double firstDay = EncodeDate(1, 1, 1), lastDay = EncodeDate(9999, 12, 31);
    if (!(std::trunc(v) >= firstDay && std::trunc(v) <= lastDay))
        return {};
    // Below day 1 of the 1900 system only a time of day shows; a negative
    // serial is a day before it, never a time alone.
    if (v >= 0 && v < 1)
        return TimeToStr(v);
    if (v == std::floor(v))
        return DateToStr(v);
    return DateTimeToStr(v);
}

bool IsSheetName(const QString &name)
{
    static const QString bad = QStringLiteral("[]:*?/\\");
    bool ok = !name.isEmpty() && name.size() <= 31 && !name.startsWith(QLatin1Char('\'')) &&
              !name.endsWith(QLatin1Char('\''));
    for (QChar ch : name)
        ok = ok && !bad.contains(ch);
    return ok;
}

// ---- column letters and range addresses -------------------------------------------------

QString ColumnLetters(int Col)
{
    if (Col < 1 || Col > 702)
        throw EConvertError(QStringLiteral("Column %1 has no column letters").arg(Col));
    return CellColumnName(Col);
}

QString CellColumnName(int Col)
{
    if (Col < 1 || Col > MaxSheetCols)
        throw EConvertError(QStringLiteral("Column %1 has no column letters").arg(Col));
    QString s;
    while (Col > 0) {
        const int d = (Col - 1) % 26;
        s.prepend(QChar(char16_t(u'A' + d)));
        Col = (Col - 1) / 26;
    }
    return s;
}

namespace {

// One corner after its leading "$" is gone: "B$2" or a bare row "2".
bool ParseCorner(const QString &corner, int &row, int &col, bool &wholeRow)
{
    const int dollar = int(corner.indexOf(QLatin1Char('$')));
    bool ok = false;
    if (dollar < 0) {
        wholeRow = true;
        row = corner.toInt(&ok);
        return ok;
    }
    wholeRow = false;
    row = corner.mid(dollar + 1).toInt(&ok);
    col = 0;
    const QString letters = corner.left(dollar).toUpper();
    if (letters.isEmpty() || letters.size() > 3)
        return false;
    for (QChar ch : letters) {
        if (ch < QLatin1Char('A') || ch > QLatin1Char('Z'))
            return false;
        col = col * 26 + (ch.unicode() - u'A' + 1);
    }
    return ok;
}

QString DropDollar(const QString &s) { return s.startsWith(QLatin1Char('$')) ? s.mid(1) : s; }

} // namespace

bool ParseRangeAddress(const QString &Address, TRangeAddress &Range)
{
    const int colon = int(Address.indexOf(QLatin1Char(':')));
    bool w1 = false, w2 = false;
    if (colon >= 0) {
        if (!ParseCorner(DropDollar(Address.left(colon)), Range.FirstRow, Range.FirstCol, w1) ||
            !ParseCorner(DropDollar(Address.mid(colon + 1)), Range.LastRow, Range.LastCol, w2))
            return false;
        if (w1)
            Range.FirstCol = 1;
        if (w2)
            Range.LastCol = 256;
        return true;
    }
    if (!Address.contains(QLatin1Char('$'))) {
        Range = {1, 1, 1, 1};
        return true;
    }
    if (!ParseCorner(DropDollar(Address), Range.FirstRow, Range.FirstCol, w1))
        return false;
    if (w1)
        Range.FirstCol = 1;
    Range.LastRow = Range.FirstRow;
    Range.LastCol = Range.FirstCol;
    return true;
}

// ---- reading ------------------------------------------------------------------------------

void TSheetCells::Touch(int Row, int Col)
{
    if (Empty) {
        Used = {Row, Col, Row, Col};
        Empty = false;
    } else {
        Used.FirstRow = std::min(Used.FirstRow, Row);
        Used.LastRow = std::max(Used.LastRow, Row);
        Used.FirstCol = std::min(Used.FirstCol, Col);
        Used.LastCol = std::max(Used.LastCol, Col);
    }
}

void TSheetCells::Add(int Row, int Col, QStringView Text)
{
    const qsizetype at = Texts.size();
    Texts += Text;
    AddAppended(Row, Col, at);
}

void TSheetCells::AddAppended(int Row, int Col, qsizetype At)
{
    Touch(Row, Col);
    if (Texts.size() > At)
        Cells.push_back({Row, Col, At, Texts.size() - At});
}

std::uint64_t RelationshipsCompared() { return RelationshipComparisons.load(); }

TWorkbook::TWorkbook(gridzip::TZipPackage Package) : FPackage(std::move(Package))
{
    for (const TRel &r : ReadRels(FPackage, QString(), true))
        if (TypeEndsWith(r.Type, "/officeDocument")) {
            FWorkbookPart = r.Target;
            break;
        }
    if (FWorkbookPart.isEmpty())
        throw EXlsxError(QStringLiteral("The package names no workbook part"));
    FPackage.CheckBudget({FWorkbookPart, RelsPartOf(FWorkbookPart)});
    pugi::xml_document wb;
    Parse(wb, FPackage, FWorkbookPart, gridxml::TPartKind::Small);
    const pugi::xml_node root = Child(wb, "workbook");
    if (!root)
        throw EXlsxError(QStringLiteral("\"%1\" is not a workbook").arg(FWorkbookPart));
    const std::vector<TRel> rels = ReadRels(FPackage, FWorkbookPart, true);
    // Each sheet names its relationship by id: found by a hash of the ids,
    // not by comparing it with every relationship before it (a workbook of
    // 20,000 sheets took seconds so). The first of an id counts, as a walk
    // would find it.
    QHash<QString, std::size_t> relById;
    relById.reserve(qsizetype(rels.size()));
    for (std::size_t i = 0; i < rels.size(); ++i)
        if (!relById.contains(rels[i].Id))
            relById.insert(rels[i].Id, i);
    auto target = [&](const QString &id, QString &type) -> QString {
        const auto it = relById.constFind(id);
        if (it == relById.cend())
            return {};
        ++RelationshipComparisons;
        type = rels[*it].Type;
        return rels[*it].Target;
    };
    std::vector<int> sheetOfTab; // every <sheet> (also chart sheets) → worksheet index or -1
    for (pugi::xml_node s = Child(root, "sheets").first_child(); s; s = s.next_sibling()) {
        if (!Is(s, "sheet"))
            continue;
        // A sheet listed without a relationship has no part to show (writers
        // leave such a very hidden sheet behind): it is no sheet to read, and
        // the others are.
        const QString id = Text(Attr(s, "id"));
        if (id.isEmpty()) {
            sheetOfTab.push_back(-1);
            continue;
        }
        QString type;
        const QString part = target(id, type);
        if (part.isEmpty())
            throw EXlsxError(QStringLiteral("The sheet \"%1\" has no part").arg(Text(Attr(s, "name"))));
        if (!TypeEndsWith(type, "/worksheet")) {
            sheetOfTab.push_back(-1);
            continue;
        }
        // A sheet that leads back to the workbook or to a relationship part
        // would make the reader go round in circles.
        if (part == FWorkbookPart || part.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive) ||
            part.compare(QLatin1String("[Content_Types].xml"), Qt::CaseInsensitive) == 0)
            throw EXlsxError(QStringLiteral("The sheet \"%1\" points back at \"%2\" (cyclic relationship)")
                                 .arg(Text(Attr(s, "name")), part));
        // A sheet whose part is missing is refused when it is read, naming
        // the part: the other sheets read.
        FSheetTabs.push_back(int(sheetOfTab.size()));
        sheetOfTab.push_back(int(FSheetNames.size()));
        FSheetNames << Text(Attr(s, "name"));
        FSheetParts << part;
    }
    const int tab = Attr(Child(Child(root, "bookViews"), "workbookView"), "activeTab").as_int(0);
    FActive = (tab >= 0 && tab < int(sheetOfTab.size()) && sheetOfTab[size_t(tab)] >= 0) ? sheetOfTab[size_t(tab)] : 0;
    FDate1904 = Attr(Child(root, "workbookPr"), "date1904").as_bool(false);

    for (const TRel &r : rels) {
        if (TypeEndsWith(r.Type, "/sharedStrings")) {
            // Read when a sheet needs them, and then only the strings it uses.
            // Writers name the table even when they wrote no strings and left
            // the part out: only a sheet that shows a shared string needs it,
            // and is refused then.
            if (FPackage.Has(r.Target))
                FSharedPart = r.Target;
            else
                FMissingSharedPart = r.Target;
        } else if (TypeEndsWith(r.Type, "/styles") && FPackage.Has(r.Target) && FStylesPart.isEmpty()) {
            // Read with the first sheet: the sheet list needs no styles.
            FStylesPart = r.Target;
        }
    }
}

void TWorkbook::ReadStyles() const
{
    if (FStylesRead)
        return;
    FStylesRead = true;
    if (FStylesPart.isEmpty())
        return;
    pugi::xml_document st;
    Parse(st, FPackage, FStylesPart, gridxml::TPartKind::Large);
    const pugi::xml_node ss = Child(st, "styleSheet");
    std::map<int, QString> codes;
    for (pugi::xml_node f = Child(ss, "numFmts").first_child(); f; f = f.next_sibling())
        if (Is(f, "numFmt"))
            codes[Attr(f, "numFmtId").as_int(-1)] = Text(Attr(f, "formatCode"));
    for (pugi::xml_node x = Child(ss, "cellXfs").first_child(); x; x = x.next_sibling())
        if (Is(x, "xf")) {
            const int id = Attr(x, "numFmtId").as_int(0);
            const auto it = codes.find(id);
            FSerialStyles.push_back(SerialShowOf(id, it == codes.end() ? QString() : it->second));
        }
}

int TWorkbook::FindSheet(const QString &Name) const
{
    for (int i = int(FSheetNames.size()) - 1; i >= 0; --i)
        if (FSheetNames[i] == Name)
            return i;
    return -1;
}

// The sheet is read as a stream, cell by cell. A cell holding a shared string
// keeps its index until the whole sheet is read; then one pass over the
// shared strings picks out the strings the sheet uses, so a table of millions
// of strings costs only the ones shown.
TSheetCells TWorkbook::ReadSheet(int Index) const
{
    if (Index < 0 || Index >= FSheetParts.size())
        throw EXlsxError(QStringLiteral("The workbook has no sheet %1").arg(Index + 1));
    const QString part = FSheetParts[Index];
    // What the sheet needs is weighed before any of it is inflated.
    QStringList needs{part};
    if (!FSharedPart.isEmpty())
        needs << FSharedPart;
    if (!FStylesRead && !FStylesPart.isEmpty())
        needs << FStylesPart;
    FPackage.CheckBudget(needs);
    ReadStyles();
    TSheetCells out;
    std::vector<TSharedRef> shared;

    TPartReader r(FPackage, part);
    // Room for what the part may hold, asked for once (untouched room costs
    // no memory): growing by steps copied the cells and texts several times.
    // Both are filled once from start to end: large pages save most of the
    // page faults, which cost more than the reading here.
    out.Cells.reserve(size_t(r.SizeHint() / 24));
    out.Texts.reserve(qsizetype(r.SizeHint() / 4));
    AdviseLargePages(out.Cells.data(), out.Cells.capacity() * sizeof(TSheetCell));
    AdviseLargePages(out.Texts.constData(), size_t(out.Texts.capacity()) * sizeof(QChar));
    // Depths: 1 the worksheet, 2 its first sheetData, 3 a row, 4 a cell,
    // 5 a cell's value or inline string. Everything else is skipped.
    int depth = 0;
    bool rootIsSheet = false, dataSeen = false;
    int rowNo = 0, colNo = 0;
    // The cell being read.
    int cellRow = 0, cellCol = 0, style = 0;
    enum class TKind { Number, Shared, Str, Bool, Error, Inline, Date } kind = TKind::Number;
    bool hasValue = false, hasInline = false;
    QString attribute;      // the latest attribute asked for
    QString value;         // of the cell being read (its room kept from cell to cell)
    qsizetype inlineAt = 0; // where its inline string starts in out.Texts
    const auto cellKind = [](QStringView t) {
        if (t == u"s")
            return TKind::Shared;
        if (t == u"str")
            return TKind::Str;
        if (t == u"b")
            return TKind::Bool;
        if (t == u"e")
            return TKind::Error;
        if (t == u"d")
            return TKind::Date;
        if (t == u"inlineStr")
            return TKind::Inline;
        return TKind::Number;
    };
    const auto showOf = [&](int style) {
        return style >= 0 && size_t(style) < FSerialStyles.size() ? FSerialStyles[size_t(style)] : TSerialShow::Number;
    };
    const auto checkSize = [&] {
        const TRangeAddress &u = out.Used;
        if (!out.Empty &&
            qint64(u.LastRow - u.FirstRow + 1) * qint64(u.LastCol - u.FirstCol + 1) > MaxLoadCells)
            throw EXlsxError(QStringLiteral("The sheet \"%1\" spans %2 x %3 cells, more than a grid loads")
                                 .arg(FSheetNames[Index])
                                 .arg(u.LastCol - u.FirstCol + 1)
                                 .arg(u.LastRow - u.FirstRow + 1));
    };
    while (!r.AtEnd()) {
        const TPartReader::TToken token = r.Next();
        if (token == gridxml::TXmlPull::StartElement) {
            ++depth;
            const std::string_view name = r.Name();
            if (depth == 1) {
                rootIsSheet = name == "worksheet";
                if (!rootIsSheet) {
                    r.Skip();
                    --depth;
                }
            } else if (depth == 2) {
                if (name != "sheetData" || dataSeen) {
                    r.Skip();
                    --depth;
                } else
                    dataSeen = true;
            } else if (depth == 3) {
                if (name != "row") {
                    r.Skip();
                    --depth;
                    continue;
                }
                const bool hasRef = r.Attribute("r", attribute);
                const QStringView ra = attribute;
                rowNo = hasRef ? LeadingInt(ra) : rowNo + 1;
                if (rowNo < 1 || rowNo > MaxSheetRows)
                    throw EXlsxError(QStringLiteral("Row %1 lies outside a worksheet").arg(ra));
                colNo = 0;
            } else if (depth == 4) {
                if (name != "c") {
                    r.Skip();
                    --depth;
                    continue;
                }
                cellRow = rowNo;
                cellCol = colNo + 1;
                const bool hasRef = r.Attribute("r", attribute);
                const QStringView ref = attribute;
                if (hasRef && !ParseCellRef(ref, cellRow, cellCol))
                    throw EXlsxError(QStringLiteral("Bad cell reference \"%1\"").arg(ref));
                if (cellRow < 1 || cellRow > MaxSheetRows || cellCol < 1 || cellCol > MaxSheetCols)
                    throw EXlsxError(QStringLiteral("Cell \"%1\" lies outside a worksheet").arg(ref));
                colNo = cellCol;
                kind = r.Attribute("t", attribute) ? cellKind(attribute) : TKind::Number;
                style = r.Attribute("s", attribute) ? LeadingInt(attribute) : 0;
                hasValue = hasInline = false;
                value.resize(0);
            } else if (depth == 5 && name == "v" && !hasValue) {
                hasValue = true;
                // The value's own text; elements inside it are no part of it.
                for (int inner = 1; inner > 0;) {
                    const TPartReader::TToken t = r.Next();
                    if (t == gridxml::TXmlPull::StartElement)
                        ++inner;
                    else if (t == gridxml::TXmlPull::EndElement)
                        --inner;
                    else if (t == gridxml::TXmlPull::Characters && inner == 1) {
                        value += r.Text();
                        // A value is a number, a code or a formula's text:
                        // a run of blanks in it is not held whole.
                        if (value.size() > HeldCellBound() / 2)
                            throw EXlsxError(QStringLiteral("The value of the cell %1 takes more than %2 characters")
                                                 .arg(CellName(cellRow, cellCol))
                                                 .arg(HeldCellBound() / 2));
                    }
                }
                --depth;
            } else if (depth == 5 && name == "is" && !hasInline && kind == TKind::Inline) {
                hasInline = true;
                inlineAt = out.Texts.size();
                CollectText(r, out.Texts);
                --depth;
            } else {
                r.Skip();
                --depth;
            }
        } else if (token == gridxml::TXmlPull::EndElement) {
            if (depth == 3)
                checkSize(); // a row at a time: a sheet too large is refused before it is held
            if (depth == 4) {
                // A cell is done: its text from its type and value.
                if (kind == TKind::Inline) {
                    if (hasInline)
                        out.AddAppended(cellRow, cellCol, inlineAt);
                } else if (hasValue && value.isEmpty() && kind != TKind::Str) {
                    // A formula whose result was never computed: writers that
                    // do not calculate (openpyxl for every formula) leave its
                    // value empty. The cell is there, but holds nothing to show.
                    out.Touch(cellRow, cellCol);
                } else if (hasValue) {
                    switch (kind) {
                    case TKind::Shared: {
                        // Decimal digits only, within int (the text comes later).
                        qint64 idx = value.isEmpty() ? -1 : 0;
                        for (QChar ch : value) {
                            if (ch < u'0' || ch > u'9' || (idx = idx * 10 + (ch.unicode() - u'0')) > INT_MAX) {
                                idx = -1;
                                break;
                            }
                        }
                        if (idx < 0)
                            Incorrect(QStringLiteral("the cell %1 of \"%2\" names the shared string \"%3\"")
                                          .arg(CellName(cellRow, cellCol), FSheetNames[Index], value.left(40)));
                        out.Touch(cellRow, cellCol);
                        out.Cells.push_back({cellRow, cellCol, 0, 0});
                        shared.push_back({idx, out.Cells.size() - 1});
                        break;
                    }
                    case TKind::Str:
                        out.Add(cellRow, cellCol, UnescapeCellText(value));
                        break;
                    case TKind::Bool:
                        out.Add(cellRow, cellCol, value == u"0" ? QStringView(u"False") : QStringView(u"True"));
                        break;
                    case TKind::Error:
                        out.Touch(cellRow, cellCol); // inside the used range, but no text
                        break;
                    case TKind::Date:
                        out.Add(cellRow, cellCol, DateCellText(value, FDate1904, showOf(style)));
                        break;
                    default: {
                        // Numbers are short and ASCII; anything else is no number.
                        char v[64];
                        bool ascii = value.size() < qsizetype(sizeof v);
                        for (qsizetype i = 0; ascii && i < value.size(); ++i) {
                            ascii = value[i].unicode() > 0 && value[i].unicode() < 0x80;
                            v[i] = char(value[i].unicode());
                        }
                        double d = 0;
                        bool number = false;
                        if (ascii) {
                            v[value.size()] = 0;
                            number = ParseDouble(v, d);
                        }
                        if (!number && ascii && BeyondDoubleRange(v)) {
                            // A writer that rounds the largest double up to 16
                            // digits writes a number past the range: it shows as
                            // written, and the rest of the sheet reads.
                            out.Add(cellRow, cellCol, QString::fromLatin1(v).trimmed());
                            break;
                        }
                        if (!number)
                            Incorrect(QStringLiteral("the cell %1 of \"%2\" holds \"%3\", which is no number")
                                          .arg(CellName(cellRow, cellCol), FSheetNames[Index], value.left(40)));
                        const TSerialShow show = showOf(style);
                        const QString date = show != TSerialShow::Number ? DateText(d, FDate1904, show) : QString();
                        if (!date.isEmpty())
                            out.Add(cellRow, cellCol, date);
                        else
                            out.Add(cellRow, cellCol, NumberToText(v, d));
                    }
                    }
                }
            }
            --depth;
        }
    }
    r.Finish();
    checkSize();
    if (!shared.empty()) {
        ResolveShared(shared, out);
        // Every cell holds its own text in the grid: a string shown by many
        // cells counts once for each, as the legacy reader counts it.
        qint64 chars = 0;
        for (const TSheetCell &c : out.Cells)
            chars += c.Size;
        if (chars > gridload::MaxLoadChars)
            throw EXlsxError(QStringLiteral("The sheet \"%1\" holds more than %2 characters, more than a grid loads")
                                 .arg(FSheetNames[Index])
                                 .arg(gridload::MaxLoadChars));
        // Cells whose string is empty stay in the used range only.
        out.Cells.erase(std::remove_if(out.Cells.begin(), out.Cells.end(),
                                       [](const TSheetCell &c) { return c.Size == 0; }),
                        out.Cells.end());
    }
    return out;
}

// One pass over the shared strings: the texts of the items `wanted` names
// (sorted here by item), set into their cells. An index past the table is a
// damaged workbook.
void TWorkbook::ResolveShared(std::vector<TSharedRef> &wanted, TSheetCells &out) const
{
    const auto byItem = [](const TSharedRef &a, const TSharedRef &b) { return a.Index < b.Index; };
    // Spreadsheet programs number the strings in the order the sheet shows them.
    if (!std::is_sorted(wanted.begin(), wanted.end(), byItem))
        std::stable_sort(wanted.begin(), wanted.end(), byItem);
    const size_t count = wanted.size();
    if (FSharedPart.isEmpty()) {
        // The first such cell of the sheet.
        const auto first = std::min_element(wanted.begin(), wanted.end(), [](const TSharedRef &a, const TSharedRef &b) {
            return a.Cell < b.Cell;
        });
        const TSheetCell &cell = out.Cells[first->Cell];
        Incorrect(FMissingSharedPart.isEmpty()
                      ? QStringLiteral("the cell %1 shows a shared string, but the workbook has no shared string table")
                            .arg(CellName(cell.Row, cell.Col))
                      : QStringLiteral("the cell %1 shows a shared string, but the package lacks its part \"%2\"")
                            .arg(CellName(cell.Row, cell.Col), FMissingSharedPart));
    }
    TPartReader r(FPackage, FSharedPart);
    out.Texts.reserve(out.Texts.size() + qsizetype(r.SizeHint() / 2));
    AdviseLargePages(out.Texts.constData(), size_t(out.Texts.capacity()) * sizeof(QChar));
    size_t next = 0;
    qint64 item = 0;
    int depth = 0;
    bool rootIsTable = false;
    while (!r.AtEnd()) {
        const TPartReader::TToken token = r.Next();
        if (token == gridxml::TXmlPull::EndElement) {
            --depth;
            continue;
        }
        if (token != gridxml::TXmlPull::StartElement)
            continue;
        ++depth;
        if (depth == 1) {
            rootIsTable = r.Name() == "sst";
            if (!rootIsTable) {
                r.Skip();
                --depth;
            }
            continue;
        }
        // depth 2: an item of the table, or something to pass over.
        const bool isItem = r.Name() == "si";
        if (!isItem || next == count || wanted[next].Index != item) {
            r.Skip();
            --depth;
            item += isItem ? 1 : 0;
            continue;
        }
        // Held once, however many cells show it.
        const qsizetype at = out.Texts.size();
        CollectText(r, out.Texts);
        --depth;
        for (; next < count && wanted[next].Index == item; ++next) {
            out.Cells[wanted[next].Cell].At = at;
            out.Cells[wanted[next].Cell].Size = out.Texts.size() - at;
        }
        ++item;
    }
    r.Finish();
    if (next < count)
        Incorrect(QStringLiteral("a cell shows shared string %1, but the table holds %2 strings")
                      .arg(wanted.back().Index)
                      .arg(item));
}

} // namespace gridxlsx
