#include "controls/grid/data/grid_sort.h"

#include "controls/grid/files/formats/csv/grid_char_scan.h"
#include "controls/grid/core/grid_text.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/memory_advice.h"
#include "platform/rtl/strutils.h"

#include <QDate>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>


namespace {

// The decimal digits of every script as ASCII digits, so that a date or time
// written in, say, Arabic-Indic digits reads as the same date or time.
QString AsciiDigits(const QString &text)
{
    const auto otherDigit = [](QChar c) {
        return c.unicode() > 0x7F && c.category() == QChar::Number_DecimalDigit && c.digitValue() >= 0;
    };
    if (std::none_of(text.begin(), text.end(), otherDigit))
        return text;
    QString out = text;
    for (QChar &c : out)
        if (otherDigit(c))
            c = QChar(u'0' + c.digitValue());
    return out;
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

template <class T>
int Cmp(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A decimal number with "." as point: [blanks][sign]digits[.digits][e[sign]digits][blanks].
// On failure `partial` holds the value of the usable characters before the
// first unusable one (0 when there are none).
bool ParseDecimal(QStringView text, double &value, double &partial)
{
    partial = 0;
    // The usual texts without the copy and the full conversion.
    if (gridscan::PlainDecimal(text.utf16(), text.size(), value))
        return true;
    char buf[128];
    qsizetype b = 0;
    while (b < text.size() && text[b] == u' ')
        ++b;
    qsizetype e = text.size();
    while (e > b && text[e - 1] == u' ')
        --e;
    const qsizetype n = std::min<qsizetype>(e - b, qsizetype(sizeof buf) - 1);
    qsizetype len = 0;
    for (; len < n; ++len) {
        const char16_t c = text[b + len].unicode();
        if (c > 127)
            break;
        buf[len] = char(c);
    }
    const char *first = buf;
    if (len > 0 && buf[0] == '+')
        ++first;
    auto [ptr, ec] = std::from_chars(first, buf + len, value, std::chars_format::general);
    if (ec == std::errc() && ptr == buf + len && len == e - b && len > 0)
        return true;
    // The leading usable part: sign, digits and a decimal part.
    qsizetype k = 0;
    std::string lead;
    if (k < len && (buf[k] == '-' || buf[k] == '+'))
        lead += buf[k++];
    while (k < len && buf[k] >= '0' && buf[k] <= '9')
        lead += buf[k++];
    if (k < len && buf[k] == '.') {
        std::string frac = ".";
        ++k;
        while (k < len && buf[k] >= '0' && buf[k] <= '9')
            frac += buf[k++];
        if (frac.size() > 1)
            lead += frac;
    }
    const char *lf = lead.c_str();
    if (!lead.empty() && lead[0] == '+')
        ++lf;
    double v = 0;
    auto r = std::from_chars(lf, lead.c_str() + lead.size(), v);
    if (r.ec == std::errc())
        partial = v;
    return false;
}

// Texts without a time part give their time of 0.
bool ParseTimePart(const QString &text, double &value)
{
    const QChar sep = FormatSettings().TimeSeparator;
    const QStringList parts = Trim(AsciiDigits(text)).split(sep);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    int f[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        f[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    TDateTime t = 0;
    if (!TryEncodeTime(f[0], f[1], f[2], 0, t))
        return false;
    value = t;
    return true;
}

// Fields of a date in the order day, month, year (dmy) or month, day, year;
// a missing year is the current one, a year below 100 falls in the century
// around today.
bool EncodeDateFields(const QStringList &parts, bool dayFirst, double &value)
{
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    int f[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        f[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || parts[i].trimmed().isEmpty())
            return false;
    }
    int year = QDate::currentDate().year();
    if (parts.size() == 3) {
        year = f[2];
        if (parts[2].trimmed().size() <= 2) {
            const int now = QDate::currentDate().year();
            year += (now - 50) / 100 * 100;
            if (year < now - 50)
                year += 100;
        }
    }
    const int day = dayFirst ? f[0] : f[1];
    const int month = dayFirst ? f[1] : f[0];
    TDateTime d = 0;
    if (!TryEncodeDate(year, month, day, d))
        return false;
    value = d;
    return true;
}

bool DayFirstInLocale()
{
    const QString fmt = FormatSettings().ShortDateFormat.toLower();
    const qsizetype d = fmt.indexOf(u'd');
    const qsizetype m = fmt.indexOf(u'm');
    return d >= 0 && (m < 0 || d < m);
}

bool ParseDateWith(const QString &text, const QString &seps, bool dayFirst, double &value)
{
    QString t = Trim(AsciiDigits(text));
    for (const QChar s : seps)
        t.replace(s, QChar(u'/'));
    return EncodeDateFields(t.split(u'/'), dayFirst, value);
}

// visit(id) for the ids 0 .. n - 1 in order, the table asked a few rows
// ahead for the records the walk reaches next.
template <class TRows, class TVisit>
void WalkRowsAhead(TRows &rows, int firstRow, int n, TVisit visit)
{
    constexpr int Ahead = 8;
    for (int id = 0; id < n; ++id) {
        if (id + Ahead < n)
            rows.SortPrefetch(firstRow + id + Ahead);
        visit(id);
    }
}

// In place, cycle by cycle: place p takes the item of id ids[p].
template <class TItems>
void TakeByIds(TItems &items, const std::vector<int> &ids)
{
    std::vector<bool> done(items.size());
    for (std::size_t start = 0; start < done.size(); ++start) {
        if (done[start])
            continue;
        const auto first = items[start];
        std::size_t p = start;
        for (;;) {
            done[p] = true;
            const std::size_t from = std::size_t(ids[p]);
            if (from == start) {
                items[p] = first;
                break;
            }
            items[p] = items[from];
            p = from;
        }
    }
}

} // namespace

bool SortStrToTime(const QString &Text, double &Value) { return ParseTimePart(Text, Value); }

bool SortStrToDateTime(const QString &Text, double &Value)
{
    const QString t = Trim(Text);
    if (t.isEmpty())
        return false;
    const qsizetype blank = t.indexOf(u' ');
    const QString datePart = blank < 0 ? t : t.left(blank);
    double d = 0;
    if (!ParseDateWith(datePart, QString(FormatSettings().DateSeparator), DayFirstInLocale(), d)) {
        // A time alone.
        if (blank < 0 && ParseTimePart(t, d)) {
            Value = d;
            return true;
        }
        return false;
    }
    double time = 0;
    if (blank >= 0 && !ParseTimePart(t.mid(blank + 1), time))
        return false;
    Value = d + time;
    return true;
}

bool ParseDateDMY(const QString &Text, double &Value)
{
    return ParseDateWith(Text, QStringLiteral("-.") + FormatSettings().DateSeparator, true, Value);
}

bool ParseDateMDY(const QString &Text, double &Value)
{
    return ParseDateWith(Text, QStringLiteral("-.") + FormatSettings().DateSeparator, false, Value);
}

TSortStyle StartSortStyle(const TSortOptions &Options)
{
    if (Options.AutoFormat)
        return ssAutomatic;
    return Options.IgnoreCase ? ssAlphaNoCase : ssAlphabetic;
}

// ---- keys ------------------------------------------------------------------------------------

// What the comparisons of one cell need; the fields after `text` are filled
// on first use. The key moves with its row at every exchange, so that the
// partition loops walk the keys in memory order: it holds only what the
// usual styles need and is kept small; the rest is in TColdKey, which stays
// with the row's id.
struct TRowSorter::TKey
{
    // Where the table keeps the text, or the sorter's own copy of it
    // (TColumnKeys::owned).
    QStringView text;
    // The first HeadUnits UTF-16 units of the text, four per word, the first
    // in the top bits, 0 past its end: two texts whose heads differ compare
    // as their heads do, and two no longer than the head whose heads tie
    // compare by length, without reaching for the texts themselves (which
    // lie all over the table's memory).
    static constexpr qsizetype HeadUnits = 16;
    std::uint64_t head[HeadUnits / 4] = {};
    double number = 0; // ssNumeric or ssFinancial (a column uses one of them)
    std::uint16_t have = 0;
    std::int8_t numberKind = -1; // ClassifyNumber of the text
    // Automatic style: 0 no separator at the second or third position (or no
    // character after it), 1 one there without digits around, 2 with digits.
    std::int8_t dateMark = 0, timeMark = 0;
    bool isCheck : 1 = false, checkState : 1 = false;
    bool numberOk : 1 = false, numberBlank : 1 = false;
    bool hasDateSep : 1 = false, hasTimeSep : 1 = false;
};

struct TRowSorter::TColdKey
{
    QString alt;               // upper-cased (ssAlphaNoCase) or stripped (ssHTML) text
    double date = 0, time = 0; // ssDate/ssDateTime (or the EU/US date styles) and ssTime
    int image = -1;
};

enum : std::uint16_t {
    HaveUpper = 1, HaveNumber = 2, HaveFinancial = 4, HaveDate = 8, HaveTime = 16, HaveDmy = 32, HaveMdy = 64,
    HaveStripped = 128, HaveImage = 256, HaveCheck = 512, HaveText = 1024, HaveCellType = 2048
};

// The flat key of a cell, for the styles that compare texts or numbers
// (TColumnKeys::flat): the column's style is resolved once, and for the
// automatic style each cell's class (check box, number, the separators of a
// date or time) is read once, so that a comparison is a few tests on two
// keys that lie next to each other. The heads are those of TKey. Where the
// keys cannot decide (a check box, a date or time the automatic style picks)
// the comparison goes the general path. 48 bytes; the texts themselves (for
// heads that tie) are in TColumnKeys::flatText by the row's id.
struct TRowSorter::TFlatKey
{
    static constexpr qsizetype HeadUnits = 16;
    std::uint64_t head[HeadUnits / 4];
    double number;
    std::uint32_t length; // of the text, at most UINT32_MAX
    std::uint32_t flags;
};

namespace {

enum : std::uint32_t {
    FlatFilled = 1u << 0,
    FlatCheck = 1u << 1,
    FlatNumberKind = 1u << 2,   // ClassifyNumber says a number (the automatic style picks numeric)
    FlatDateSep = 1u << 3,      // the text holds the date separator
    FlatTimeSep = 1u << 4,      // ... the time separator
    FlatDateMark = 1u << 5,     // the date separator at the 2nd or 3rd position ...
    FlatDateDigits = 1u << 6,   // ... between digits
    FlatTimeMark = 1u << 7,
    FlatTimeDigits = 1u << 8,
    FlatNumberRead = 1u << 9,   // number, FlatNumberOk and FlatNumberBlank hold
    FlatNumberOk = 1u << 10,
    FlatNumberBlank = 1u << 11,
    FlatDisplayAsked = 1u << 12 // the display text decided an unreadable number
};

// A fixed-size array of a type whose all-zero bytes are its empty value,
// for a sort's keys of a million rows: the memory comes zeroed from the
// system, for this sort alone (see TZeroedBlock).
template <class T>
class TZeroedArray
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    void Allocate(std::size_t n)
    {
        FData = static_cast<T *>(FBlock.Allocate(std::max<std::size_t>(n, 1) * sizeof(T)));
        if (!FData) {
            FSize = 0;
            throw std::bad_alloc();
        }
        FSize = n;
    }
    std::size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    T &operator[](std::size_t i) { return FData[i]; }
    const T &operator[](std::size_t i) const { return FData[i]; }

private:
    TZeroedBlock FBlock;
    T *FData = nullptr;
    std::size_t FSize = 0;
};

} // namespace

struct TRowSorter::TColumnKeys
{
    TSortStyle style = ssAutomatic;
    QString prefix, suffix;
    // Flat keys (TFlatKey) instead of the general ones: made for the usual
    // styles when the sort reads the table where it is and no compare event
    // is assigned. By place when flatByPlace (they then move with the rows),
    // else by the row's id.
    bool flat = false;
    bool flatNoCase = false;   // heads and texts compare upper-cased (ASCII)
    bool flatClasses = false;  // the automatic or alphanumeric style: cells' classes read
    bool flatNumbers = false;  // the style can compare numbers
    // The style compares numbers only (ssNumeric, ssFinancial), texts only
    // (the alphabetic ones), or picks one per comparison (the rest).
    enum class TFlatStyle : std::uint8_t { Numbers, Texts, Picked } flatStyle = TFlatStyle::Picked;
    bool flatByPlace = false;
    bool flatComplete = false;
    int flatFilled = 0;
    TZeroedArray<TFlatKey> flatKeys; // all zero: nothing filled
    TZeroedArray<QStringView> flatText; // by id
    std::vector<QString> flatOwned;    // by id: texts not read in place
    bool moving = false;               // in FMoving
    // By the row's place for the column a sort starts with (they move with
    // the rows), else by the row's id (a column the cascade reaches is read
    // for rows that tie, in no order, and its keys need not move).
    std::vector<TKey> keys;
    std::vector<TColdKey> cold; // by the row's id; made when a style first needs it
    // By the row's id: the texts that could not be read in place; made
    // (once, at full size, so the views into them stay put) when a text
    // first needs it.
    std::vector<QString> owned;
    bool byId = true;
    int filled = 0;        // keys read so far
    bool complete = false; // every key read
};

namespace {

// p: where the separator first is (-1: nowhere).
std::int8_t SeparatorMarkAt(QStringView t, qsizetype p)
{
    // 0-based; position 2 or 3 is index 1 or 2
    if ((p != 1 && p != 2) || p + 1 >= t.size())
        return 0;
    return gridtext::IsDigitChar(t[p - 1]) && gridtext::IsDigitChar(t[p + 1]) ? 2 : 1;
}

std::int8_t SeparatorMark(QStringView t, QChar sep) { return SeparatorMarkAt(t, t.indexOf(sep)); }

// The text of a number style: prefix and suffix (first occurrences) out, for
// the financial style every thousand separator too, the regional decimal
// separator as ".".
QString NumberText(QStringView text, const QString &prefix, const QString &suffix, bool financial)
{
    QString t = text.toString();
    if (!prefix.isEmpty()) {
        const qsizetype p = t.indexOf(prefix);
        if (p >= 0)
            t.remove(p, prefix.size());
    }
    if (!suffix.isEmpty()) {
        const qsizetype p = t.indexOf(suffix);
        if (p >= 0)
            t.remove(p, suffix.size());
    }
    const TFormatSettings &fs = FormatSettings();
    if (financial)
        t.remove(fs.ThousandSeparator);
    if (fs.DecimalSeparator != u'.') {
        const qsizetype p = t.indexOf(fs.DecimalSeparator);
        if (p >= 0)
            t[p] = u'.';
    }
    return t;
}

} // namespace

TRowSorter::TRowSorter(TSortRows &Rows, const TSortOptions &Options, int FirstRow, int LastRow)
    : FRows(Rows), FOptions(Options), FFirst(FirstRow), FLast(std::max(LastRow, FirstRow - 1)),
      FColumnCount(Rows.SortColumnCount()), FEvents(Rows.SortHasCompareEvents())
{
    FPerm.resize(std::size_t(FLast - FFirst + 1));
    for (std::size_t i = 0; i < FPerm.size(); ++i)
        FPerm[i] = int(i);
}

TRowSorter::~TRowSorter() = default;

TRowSorter::TColumnKeys &TRowSorter::Column(int ACol)
{
    if (ACol >= int(FColumns.size()))
        FColumns.resize(std::size_t(ACol) + 1);
    auto &slot = FColumns[std::size_t(ACol)];
    if (!slot) {
        slot = std::make_unique<TColumnKeys>();
        TColumnKeys &k = *slot;
        k.style = StartSortStyle(FOptions);
        FRows.SortFormat(ACol, k.style, k.prefix, k.suffix);
        const std::size_t n = std::size_t(FLast - FFirst + 1);
        switch (k.style) {
        case ssAutomatic:
        case ssAlphabetic:
        case ssAlphaCase:
        case ssAlphaNoCase:
        case ssNumeric:
        case ssFinancial:
        case ssAlphaNumeric:
        case ssAlphaNumericNoCase:
            k.flat = FKeyCompare && FDeferred && !FEvents;
            break;
        default:
            break;
        }
        if (k.flat) {
            k.flatNoCase = k.style == ssAlphaNoCase || k.style == ssAlphaNumericNoCase
                           || (k.style == ssAutomatic && FOptions.IgnoreCase);
            k.flatClasses = k.style == ssAutomatic || k.style == ssAlphaNumeric || k.style == ssAlphaNumericNoCase;
            k.flatNumbers = k.flatClasses || k.style == ssNumeric || k.style == ssFinancial;
            k.flatStyle = k.flatClasses ? TColumnKeys::TFlatStyle::Picked
                          : k.flatNumbers ? TColumnKeys::TFlatStyle::Numbers
                                          : TColumnKeys::TFlatStyle::Texts;
            k.flatKeys.Allocate(n);
            k.flatText.Allocate(n);
            // The general keys are made when a comparison first needs them,
            // by the row's id.
            k.byId = true;
            if (ACol == FLeadColumn) {
                k.flatByPlace = true;
                MovesWithRows(k);
            }
        } else {
            // Keys are filled row by row when a comparison first needs them: a
            // column reached only by the cascade reads just the rows that tie.
            k.keys.resize(n);
            k.byId = ACol != FLeadColumn;
            if (!k.byId)
                MovesWithRows(k);
        }
    }
    return *slot;
}

void TRowSorter::MovesWithRows(TColumnKeys &K)
{
    if (!K.moving) {
        K.moving = true;
        FMoving.push_back(&K);
    }
}

TRowSorter::TKey &TRowSorter::KeyOf(TColumnKeys &K, int ARow)
{
    if (K.keys.empty())
        K.keys.resize(std::size_t(FLast - FFirst + 1));
    const std::size_t place = std::size_t(ARow - FFirst);
    return K.keys[K.byId ? std::size_t(FPerm[place]) : place];
}

void TRowSorter::FillByIds(TColumnKeys &K, int ACol)
{
    // Rows that tie reach the cascade in no order; once they are more than
    // a few, the rest of the column is read in one pass down the table.
    // Only while the table stays as it is (see FillLeadColumn).
    K.complete = true;
    WalkRowsAhead(FRows, FFirst, int(K.keys.size()),
                  [&](int id) { FillInPass(K, K.keys[std::size_t(id)], ACol, FFirst + id); });
    // From now on the keys move with the rows, like the first column's: the
    // partition loops then meet them in memory order instead of one cache
    // miss per comparison that reaches this column.
    TakeByIds(K.keys, FPerm);
    K.byId = false;
    MovesWithRows(K);
}

void TRowSorter::FillInPass(TColumnKeys &K, TKey &key, int ACol, int ATableRow)
{
    Fill(K, key, ACol, ATableRow);
    // The automatic style asks a row's cell type when it first leads a
    // comparison: asked here too, it is in the key by then.
    if (K.style == ssAutomatic && !(key.have & HaveCellType)) {
        key.isCheck = FRows.SortIsCheckCell(ACol, ATableRow);
        key.have |= HaveCellType;
    }
}

TRowSorter::TColdKey &TRowSorter::ColdOf(TColumnKeys &K, int ARow)
{
    if (K.cold.empty())
        K.cold.resize(K.keys.size());
    return K.cold[std::size_t(FPerm[std::size_t(ARow - FFirst)])];
}

void TRowSorter::Fill(TColumnKeys &K, TKey &key, int ACol, int ATableRow)
{
    if (key.have & HaveText)
        return;
    key.have |= HaveText;
    ++K.filled;
    if (!FInPlace || !FRows.SortTextInPlace(ACol, ATableRow, key.text)) {
        if (K.owned.empty())
            K.owned.resize(K.keys.size());
        // The row's id: where it was before the sort (the table's rows move
        // with the sort unless the exchanges are deferred).
        const int place = ATableRow - FFirst;
        QString &own = K.owned[std::size_t(FDeferred ? place : FPerm[std::size_t(place)])];
        own = FRows.SortText(ACol, ATableRow);
        key.text = own;
    }
    const qsizetype n = std::min(key.text.size(), TKey::HeadUnits);
    for (qsizetype i = 0; i < TKey::HeadUnits; ++i)
        key.head[i / 4] = (key.head[i / 4] << 16) | (i < n ? key.text[i].unicode() : 0u);
    if (K.style == ssAutomatic || K.style == ssAlphaNumeric || K.style == ssAlphaNumericNoCase) {
        const QChar dateSep = FormatSettings().DateSeparator;
        const QChar timeSep = FormatSettings().TimeSeparator;
        key.numberKind = std::int8_t(gridtext::ClassifyNumber(key.text));
        key.hasDateSep = key.text.contains(dateSep);
        key.hasTimeSep = key.text.contains(timeSep);
        key.dateMark = SeparatorMark(key.text, dateSep);
        key.timeMark = SeparatorMark(key.text, timeSep);
    }
}

int TRowSorter::CompareTexts(const TKey &a, const TKey &b)
{
    for (std::size_t w = 0; w < std::size(a.head); ++w)
        if (a.head[w] != b.head[w])
            return a.head[w] < b.head[w] ? -1 : 1;
    // The heads tie: two texts that fit in their heads are equal up to the
    // shorter one's end (a text holding U+0000 ties with a shorter one there).
    if (a.text.size() <= TKey::HeadUnits && b.text.size() <= TKey::HeadUnits)
        return Cmp(a.text.size(), b.text.size());
    return Sign(a.text.compare(b.text));
}

namespace {

bool IsNumberKind(int kind) { return kind == 0 || kind == 1 || kind == 5; }

} // namespace

void TRowSorter::FillNumber(TColumnKeys &K, TKey &key, int ACol, int ATableRow, bool financial)
{
    key.have |= HaveNumber;
    double v = 0, partial = 0;
    bool ok;
    bool blank;
    if (K.prefix.isEmpty() && K.suffix.isEmpty() && !financial && FormatSettings().DecimalSeparator == u'.') {
        // Nothing to take out of the text: it is read where it is.
        ok = ParseDecimal(key.text, v, partial);
        blank = key.text.isEmpty();
    } else {
        const QString t = NumberText(key.text, K.prefix, K.suffix, financial);
        ok = ParseDecimal(t, v, partial);
        blank = t.isEmpty();
    }
    if (!ok && FRows.SortDisplayText(ACol, ATableRow).isEmpty()) {
        ok = true;
        v = 0;
    }
    key.number = ok ? v : partial;
    key.numberOk = ok;
    key.numberBlank = blank;
}

inline int TRowSorter::Compare(TColumnKeys &K, int ACol, int ARow1, int ARow2, bool Descending)
{
    ++FCompares;
    if (!K.flat)
        return CompareGeneral(K, ACol, ARow1, ARow2, Descending);
    if (K.flatByPlace) {
        // The usual case at once: two keys read, a number against a number
        // or a text against a text whose heads decide, no blank to place.
        const TFlatKey &a = K.flatKeys[std::size_t(ARow1 - FFirst)];
        const TFlatKey &b = K.flatKeys[std::size_t(ARow2 - FFirst)];
        const std::uint32_t both = a.flags & b.flags;
        if (both & FlatFilled) {
            using enum TColumnKeys::TFlatStyle;
            const bool numbers = K.flatStyle == Numbers
                                 || (K.flatStyle == Picked
                                     && (a.flags & (FlatCheck | FlatNumberKind)) == FlatNumberKind
                                     && K.style == ssAutomatic);
            const bool texts = K.flatStyle == Texts
                               || (K.flatStyle == Picked && K.style == ssAutomatic
                                   && !(a.flags & (FlatCheck | FlatNumberKind | FlatDateDigits | FlatTimeDigits)));
            if (numbers && (both & FlatNumberOk)
                && (!FOptions.IgnoreBlanks || !((a.flags ^ b.flags) & FlatNumberBlank)))
                return Cmp(a.number, b.number);
            if (texts && (!FOptions.IgnoreBlanks || (a.length == 0) == (b.length == 0))) {
                for (std::size_t w = 0; w < std::size(a.head); ++w)
                    if (a.head[w] != b.head[w])
                        return a.head[w] < b.head[w] ? -1 : 1;
                if (a.length <= TFlatKey::HeadUnits && b.length <= TFlatKey::HeadUnits)
                    return Cmp(a.length, b.length);
            }
        }
    }
    return CompareFlat(K, ACol, ARow1, ARow2, Descending);
}

int TRowSorter::CompareGeneral(TColumnKeys &K, int ACol, int ARow1, int ARow2, bool Descending)
{
    if (K.byId && !K.complete && FDeferred && K.filled > 64 + int(K.keys.size() / 64))
        FillByIds(K, ACol);
    TKey &a = KeyOf(K, ARow1);
    TKey &b = KeyOf(K, ARow2);
    Fill(K, a, ACol, TableRow(ARow1));
    Fill(K, b, ACol, TableRow(ARow2));
    // The cold part of a key, found by the row the key belongs to.
    const auto cold = [&](TKey &k) -> TColdKey & { return ColdOf(K, &k == &a ? ARow1 : ARow2); };
    TSortStyle style = K.style;
    if (style == ssAutomatic) {
        if (!(a.have & HaveCellType)) {
            a.isCheck = FRows.SortIsCheckCell(ACol, TableRow(ARow1));
            a.have |= HaveCellType;
        }
        if (a.isCheck)
            style = ssCheckBox;
        else if (IsNumberKind(a.numberKind))
            style = ssNumeric;
        else {
            style = FOptions.IgnoreCase ? ssAlphaNoCase : ssAlphabetic;
            if (a.dateMark != 0) {
                if (a.dateMark == 2 && b.hasDateSep)
                    style = a.hasTimeSep ? ssDateTime : ssDate;
            } else if (a.timeMark == 2 && b.hasTimeSep) {
                style = ssTime;
            }
        }
    } else if (style == ssAlphaNumeric || style == ssAlphaNumericNoCase) {
        if (IsNumberKind(a.numberKind) && IsNumberKind(b.numberKind))
            style = ssNumeric;
        else
            style = style == ssAlphaNumeric ? ssAlphabetic : ssAlphaNoCase;
    }

    int res = 0;
    bool blankA = a.text.isEmpty();
    bool blankB = b.text.isEmpty();
    switch (style) {
    case ssAlphabetic:
    case ssAlphaCase:
        res = CompareTexts(a, b);
        break;
    case ssAlphaNoCase:
        for (TKey *k : {&a, &b})
            if (!(k->have & HaveUpper)) {
                cold(*k).alt = AsciiUpperCase(k->text.toString());
                k->have |= HaveUpper;
            }
        res = Sign(QStringView(cold(a).alt).compare(QStringView(cold(b).alt)));
        break;
    case ssAnsiAlphaCase:
        res = Sign(QString::localeAwareCompare(a.text, b.text));
        break;
    case ssAnsiAlphaNoCase:
        res = Sign(QString::localeAwareCompare(a.text.toString().toLower(), b.text.toString().toLower()));
        break;
    case ssNumeric:
    case ssFinancial: {
        const bool fin = style == ssFinancial;
        if (!(a.have & HaveNumber))
            FillNumber(K, a, ACol, TableRow(ARow1), fin);
        if (!(b.have & HaveNumber))
            FillNumber(K, b, ACol, TableRow(ARow2), fin);
        if (a.numberOk || b.numberOk)
            res = Cmp(a.number, b.number);
        blankA = a.numberBlank;
        blankB = b.numberBlank;
        break;
    }
    case ssDate:
    case ssDateTime:
        for (TKey *k : {&a, &b})
            if (!(k->have & HaveDate)) {
                double &date = cold(*k).date;
                if (!SortStrToDateTime(k->text.toString(), date))
                    date = 0;
                k->have |= HaveDate;
            }
        res = Cmp(cold(a).date, cold(b).date);
        break;
    case ssTime:
        for (TKey *k : {&a, &b})
            if (!(k->have & HaveTime)) {
                double &time = cold(*k).time;
                if (!SortStrToTime(k->text.toString(), time))
                    time = 0;
                k->have |= HaveTime;
            }
        res = Cmp(cold(a).time, cold(b).time);
        break;
    case ssShortDateEU:
    case ssShortDateUS: {
        const bool eu = style == ssShortDateEU;
        for (TKey *k : {&a, &b}) {
            const std::uint16_t bit = eu ? HaveDmy : HaveMdy;
            if (!(k->have & bit)) {
                double &v = cold(*k).date;
                const QString text = k->text.toString();
                if (!(eu ? ParseDateDMY(text, v) : ParseDateMDY(text, v)))
                    v = 0;
                k->have |= bit;
            }
        }
        res = Cmp(cold(a).date, cold(b).date);
        break;
    }
    case ssHTML: {
        int row = ARow1;
        for (TKey *k : {&a, &b}) {
            if (!(k->have & HaveStripped)) {
                cold(*k).alt = FRows.SortStrippedText(ACol, TableRow(row));
                k->have |= HaveStripped;
            }
            row = ARow2;
        }
        res = Sign(QStringView(cold(a).alt).compare(QStringView(cold(b).alt)));
        blankA = cold(a).alt.isEmpty();
        blankB = cold(b).alt.isEmpty();
        break;
    }
    case ssImages: {
        int row = ARow1;
        for (TKey *k : {&a, &b}) {
            if (!(k->have & HaveImage)) {
                cold(*k).image = FRows.SortImageHandle(ACol, TableRow(row));
                k->have |= HaveImage;
            }
            row = ARow2;
        }
        res = Cmp(cold(a).image, cold(b).image);
        break;
    }
    case ssCheckBox: {
        int row = ARow1;
        for (TKey *k : {&a, &b}) {
            if (!(k->have & HaveCheck)) {
                k->checkState = FRows.SortCheckState(ACol, TableRow(row));
                k->have |= HaveCheck;
            }
            row = ARow2;
        }
        res = Cmp(int(a.checkState), int(b.checkState));
        break;
    }
    case ssCustom: {
        int r = 0;
        if (FRows.SortCustomCompare(a.text.toString(), b.text.toString(), r))
            res = r;
        break;
    }
    case ssRaw: {
        int r = 0;
        if (FRows.SortRawCompare(ACol, ARow1, ARow2, r))
            res = r;
        break;
    }
    default:
        break;
    }

    if (FOptions.IgnoreBlanks && blankA != blankB) {
        const bool last = FOptions.BlankPos == blLast;
        res = blankA ? (last ? 1 : -1) : (last ? -1 : 1);
        if (Descending)
            res = -res;
    }
    return res;
}

// ---- flat keys ----------------------------------------------------------------------------

void TRowSorter::FillFlat(TColumnKeys &K, TFlatKey &key, int ACol, int Id)
{
    // The table's rows stay where they are (flat keys only go with deferred
    // exchanges): the row with this id is still at FFirst + Id.
    const int row = FFirst + Id;
    QStringView text;
    bool check = false;
    if (FRows.SortCellInPlace(ACol, row, text, check)) {
    } else if (FRows.SortTextInPlace(ACol, row, text)) {
        check = K.style == ssAutomatic && FRows.SortIsCheckCell(ACol, row);
    } else {
        check = K.style == ssAutomatic && FRows.SortIsCheckCell(ACol, row);
        if (K.flatOwned.empty())
            K.flatOwned.resize(K.flatKeys.size());
        QString &own = K.flatOwned[std::size_t(Id)];
        own = FRows.SortText(ACol, row);
        text = own;
    }
    FlatFromText(K, key, ACol, Id, text, check);
}

namespace {

// Separators with which a text of digits, a leading "-" and one decimal
// separator is a number to ClassifyNumber without asking it: neither of them
// a digit or another number character, and not the same.
bool PlainNumberSeparators(char16_t thousand, char16_t decimal)
{
    const auto plain = [](char16_t c) {
        return !(c >= u'0' && c <= u'9') && c != u'-' && c != u'+' && c != u'e' && c != u'E';
    };
    return plain(thousand) && plain(decimal) && thousand != decimal;
}

} // namespace

void TRowSorter::FlatFromText(TColumnKeys &K, TFlatKey &key, int ACol, int Id, QStringView text, bool check)
{
    static_assert(sizeof(TFlatKey) == 48, "a flat key is kept small: it moves at every exchange");
    std::uint32_t flags = FlatFilled;
    if (check && K.style == ssAutomatic)
        flags |= FlatCheck;
    ++K.flatFilled;
    K.flatText[std::size_t(Id)] = text;
    key.length = std::uint32_t(std::min<qsizetype>(text.size(), 0xFFFFFFFF));
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    gridscan::HeadWords(units, size, K.flatNoCase, key.head);
    key.number = 0;
    if (K.flatClasses) {
        // One pass for what Fill learns with several: the first date and
        // time separators, and whether every character can be part of a
        // number (only then, or with characters beyond ASCII, which may be
        // another script's digits, can ClassifyNumber call the text one; the
        // usual number texts it is not asked about).
        const TFormatSettings &fs = FormatSettings();
        const char16_t thousand = fs.ThousandSeparator.unicode(), decimal = fs.DecimalSeparator.unicode();
        const gridscan::TCharClasses classes = gridscan::CharClasses(
            units, size, fs.DateSeparator.unicode(), fs.TimeSeparator.unicode(), thousand, decimal);
        if ((classes.numberChars || classes.nonAscii)
            && ((classes.plainNumber >= 0 && PlainNumberSeparators(thousand, decimal))
                || IsNumberKind(gridtext::ClassifyNumber(text))))
            flags |= FlatNumberKind;
        if (classes.dateAt >= 0)
            flags |= FlatDateSep;
        if (classes.timeAt >= 0)
            flags |= FlatTimeSep;
        const std::int8_t dateMark = SeparatorMarkAt(text, classes.dateAt);
        const std::int8_t timeMark = SeparatorMarkAt(text, classes.timeAt);
        if (dateMark != 0)
            flags |= dateMark == 2 ? FlatDateMark | FlatDateDigits : FlatDateMark;
        if (timeMark != 0)
            flags |= timeMark == 2 ? FlatTimeMark | FlatTimeDigits : FlatTimeMark;
    }
    key.flags = flags;
    // The number now where it is likely to be compared (the text is at hand).
    if (K.flatNumbers && (!K.flatClasses || (flags & FlatNumberKind)))
        FlatNumber(K, key, ACol, Id);
}

void TRowSorter::FlatNumber(TColumnKeys &K, TFlatKey &key, int ACol, int Id)
{
    if (!(key.flags & FlatNumberRead)) {
        const QStringView text = K.flatText[std::size_t(Id)];
        const bool financial = K.style == ssFinancial;
        double v = 0, partial = 0;
        bool ok, blank;
        if (K.prefix.isEmpty() && K.suffix.isEmpty() && !financial && FormatSettings().DecimalSeparator == u'.') {
            ok = ParseDecimal(text, v, partial);
            blank = text.isEmpty();
        } else {
            const QString t = NumberText(text, K.prefix, K.suffix, financial);
            ok = ParseDecimal(t, v, partial);
            blank = t.isEmpty();
        }
        key.number = ok ? v : partial;
        key.flags |= FlatNumberRead | (ok ? FlatNumberOk : 0u) | (blank ? FlatNumberBlank : 0u);
    }
    // A text that is no number counts as 0 when the cell shows nothing; asked
    // only when a comparison needs the number.
    if (!(key.flags & (FlatNumberOk | FlatDisplayAsked))) {
        key.flags |= FlatDisplayAsked;
        if (FRows.SortDisplayText(ACol, FFirst + Id).isEmpty()) {
            key.number = 0;
            key.flags |= FlatNumberOk;
        }
    }
}

void TRowSorter::FillFlatRun(TColumnKeys &K, int ACol, int FirstId, int EndId)
{
    // The table reads a block of rows' cells in one call, and asks its memory
    // for the blocks that follow.
    constexpr int Block = 16;
    QStringView texts[Block];
    std::uint8_t checks[Block];
    for (int id = FirstId; id < EndId; id += Block) {
        const int count = std::min(Block, EndId - id);
        FRows.SortCellsInPlace(ACol, FFirst + id, count, texts, checks);
        for (int i = 0; i < count; ++i) {
            TFlatKey &key = K.flatKeys[std::size_t(id + i)];
            if (key.flags & FlatFilled)
                continue;
            if (checks[i] > 1)
                FillFlat(K, key, ACol, id + i);
            else
                FlatFromText(K, key, ACol, id + i, texts[i], checks[i] == 1);
        }
    }
}

void TRowSorter::FillFlatByIds(TColumnKeys &K, int ACol)
{
    // As FillByIds: the rest of the column in one pass down the table, then
    // the keys move with the rows.
    K.flatComplete = true;
    FillFlatRun(K, ACol, 0, int(K.flatKeys.size()));
    TakeByIds(K.flatKeys, FPerm);
    K.flatByPlace = true;
    MovesWithRows(K);
}

TRowSorter::TFlatKey &TRowSorter::FlatOf(TColumnKeys &K, int ACol, int ARow)
{
    const std::size_t place = std::size_t(ARow - FFirst);
    const int id = FPerm[place];
    TFlatKey &key = K.flatKeys[K.flatByPlace ? place : std::size_t(id)];
    if (!(key.flags & FlatFilled))
        FillFlat(K, key, ACol, id);
    return key;
}

int TRowSorter::CompareFlatTexts(const TColumnKeys &K, const TFlatKey &a, int IdA, const TFlatKey &b, int IdB)
{
    for (std::size_t w = 0; w < std::size(a.head); ++w)
        if (a.head[w] != b.head[w])
            return a.head[w] < b.head[w] ? -1 : 1;
    // As CompareTexts; upper-cased texts have their lengths.
    if (a.length <= TFlatKey::HeadUnits && b.length <= TFlatKey::HeadUnits)
        return Cmp(a.length, b.length);
    const QStringView ta = K.flatText[std::size_t(IdA)];
    const QStringView tb = K.flatText[std::size_t(IdB)];
    if (!K.flatNoCase)
        return Sign(ta.compare(tb));
    const qsizetype n = std::min(ta.size(), tb.size());
    for (qsizetype i = TFlatKey::HeadUnits; i < n; ++i) {
        char16_t ua = ta[i].unicode(), ub = tb[i].unicode();
        if (ua >= u'a' && ua <= u'z')
            ua = char16_t(ua - (u'a' - u'A'));
        if (ub >= u'a' && ub <= u'z')
            ub = char16_t(ub - (u'a' - u'A'));
        if (ua != ub)
            return ua < ub ? -1 : 1;
    }
    return Cmp(ta.size(), tb.size());
}

int TRowSorter::CompareFlat(TColumnKeys &K, int ACol, int ARow1, int ARow2, bool Descending)
{
    if (!K.flatByPlace && !K.flatComplete && K.flatFilled > 64 + int(K.flatKeys.size() / 64))
        FillFlatByIds(K, ACol);
    TFlatKey &a = FlatOf(K, ACol, ARow1);
    TFlatKey &b = FlatOf(K, ACol, ARow2);
    // The style of this comparison, as CompareGeneral picks it.
    bool numbers;
    switch (K.style) {
    case ssNumeric:
    case ssFinancial:
        numbers = true;
        break;
    case ssAlphaNumeric:
    case ssAlphaNumericNoCase:
        numbers = (a.flags & b.flags & FlatNumberKind) != 0;
        break;
    case ssAutomatic:
        if (a.flags & FlatCheck)
            return CompareGeneral(K, ACol, ARow1, ARow2, Descending);
        numbers = (a.flags & FlatNumberKind) != 0;
        if (!numbers) {
            // Dates and times: the general path.
            if (a.flags & FlatDateMark) {
                if ((a.flags & FlatDateDigits) && (b.flags & FlatDateSep))
                    return CompareGeneral(K, ACol, ARow1, ARow2, Descending);
            } else if ((a.flags & FlatTimeDigits) && (b.flags & FlatTimeSep)) {
                return CompareGeneral(K, ACol, ARow1, ARow2, Descending);
            }
        }
        break;
    default:
        numbers = false;
        break;
    }
    int res;
    bool blankA, blankB;
    if (numbers) {
        const int idA = FPerm[std::size_t(ARow1 - FFirst)];
        const int idB = FPerm[std::size_t(ARow2 - FFirst)];
        if (!(a.flags & FlatNumberOk))
            FlatNumber(K, a, ACol, idA);
        if (!(b.flags & FlatNumberOk))
            FlatNumber(K, b, ACol, idB);
        res = (a.flags | b.flags) & FlatNumberOk ? Cmp(a.number, b.number) : 0;
        blankA = (a.flags & FlatNumberBlank) != 0;
        blankB = (b.flags & FlatNumberBlank) != 0;
    } else {
        res = CompareFlatTexts(K, a, FPerm[std::size_t(ARow1 - FFirst)], b, FPerm[std::size_t(ARow2 - FFirst)]);
        blankA = a.length == 0;
        blankB = b.length == 0;
    }
    if (FOptions.IgnoreBlanks && blankA != blankB) {
        const bool last = FOptions.BlankPos == blLast;
        res = blankA ? (last ? 1 : -1) : (last ? -1 : 1);
        if (Descending)
            res = -res;
    }
    return res;
}

int TRowSorter::CompareCells(int ACol, int ARow1, int ARow2, bool Descending)
{
    // A column past the table's (a sort key read from a file may name any)
    // has only empty cells: they are all equal.
    if (ACol < 0 || ACol >= FColumnCount || ARow1 < FFirst || ARow1 > FLast || ARow2 < FFirst || ARow2 > FLast)
        return 0;
    return Compare(Column(ACol), ACol, ARow1, ARow2, Descending);
}

bool TRowSorter::Ignored(int ACol)
{
    // Asked once per column and sort, not once per comparison; a column past
    // the table's is not looked up (it compares equal anyway).
    if (ACol < 0 || ACol >= FColumnCount)
        return true;
    if (ACol >= int(FIgnored.size()))
        FIgnored.resize(std::size_t(ACol) + 1, -1);
    std::int8_t &v = FIgnored[std::size_t(ACol)];
    if (v < 0)
        v = FRows.SortIgnoredColumn(ACol) ? 1 : 0;
    return v == 1;
}

int TRowSorter::CompareRows(int ACol, int ARow1, int ARow2)
{
    // A row against itself (the pivot meeting its own row) is equal in every
    // column: no need to walk the cascade through them all.
    if (ARow1 == ARow2 && !FEvents)
        return 0;
    for (int c = ACol;; ++c) {
        const int res = Ignored(c) ? 0 : CompareCells(c, ARow1, ARow2, FOptions.Descending);
        if (res != 0 || !FOptions.Full || c >= FColumnCount - 1)
            return res;
    }
}

int TRowSorter::CompareRowsIndexed(int Index, int ARow1, int ARow2)
{
    if (ARow1 == ARow2 && !FEvents)
        return 0;
    for (std::size_t i = std::size_t(std::max(Index, 0)); i < FIndexes.size(); ++i) {
        const int col = int(FIndexes[i] & 0x7FFFFFFFu);
        const bool desc = (FIndexes[i] & 0x80000000u) != 0;
        const int res = Ignored(col) ? 0 : CompareCells(col, ARow1, ARow2, desc);
        if (res != 0 || !FOptions.Full)
            return desc ? -res : res;
    }
    return 0;
}

void TRowSorter::SwapPlaces(int ARow1, int ARow2)
{
    ++FSwaps;
    const std::size_t p1 = std::size_t(ARow1 - FFirst), p2 = std::size_t(ARow2 - FFirst);
    std::swap(FPerm[p1], FPerm[p2]);
    if (!FDeferred)
        FRows.SortSwap(ARow1, ARow2);
    for (TColumnKeys *col : FMoving) {
        if (!col->byId)
            std::swap(col->keys[p1], col->keys[p2]);
        if (col->flatByPlace)
            std::swap(col->flatKeys[p1], col->flatKeys[p2]);
    }
}

void TRowSorter::Swap(int ARow1, int ARow2)
{
    SwapPlaces(ARow1, ARow2);
    if (FPivot == ARow1)
        FPivot = ARow2;
    else if (FPivot == ARow2)
        FPivot = ARow1;
}

// The partition loop with the middle row as pivot; rows that compare equal
// are never exchanged. The smaller side is sorted first by recursion and the
// larger one by the loop, so the depth stays logarithmic; the two sides are
// disjoint, so the order in which they are sorted changes no result.
template <class TCmp>
void TRowSorter::QuickSort(int Left, int Right, int Dir, TCmp cmp)
{
    while (Left < Right) {
        FPivot = (Left + Right) / 2;
        int I = Left;
        int J = Right;
        do {
            while (cmp(FPivot, I) == Dir && I < Right)
                ++I;
            while (cmp(J, FPivot) == Dir && Left < J)
                --J;
            if (I <= J) {
                if (I != J && cmp(I, J) != 0)
                    Swap(I, J);
                ++I;
                --J;
            }
        } while (I <= J);
        FPivot = -1;
        if (J - Left < Right - I) {
            if (Left < J)
                QuickSort(Left, J, Dir, cmp);
            Left = I;
        } else {
            if (I < Right)
                QuickSort(I, Right, Dir, cmp);
            Right = J;
        }
    }
}

// ---- the keyed walk ------------------------------------------------------------------------
//
// When every key of the first column in a range is read and the comparison
// of any two of them is a number against a number (no check box, no blank
// to place) or a text against a text (no date or time picked), the first
// column's answer is the keys' alone. The walk below then does what
// QuickSort does with the general comparison, in the same order and with
// the same count, but the style is settled once, the pivot's key is held in
// locals (its value does not change while its row moves), rows that tie
// go straight to the next column's keys, and a scan first finds the place
// where the keys alone no longer put a row on its side of the pivot (a
// number scan tests eight keys a step, a bit per key, without a branch per
// key). The row there (an opposite key, a tie, a long text, NaN, the
// pivot's own place) goes through the full comparison, and the keys passed
// before it count as the comparisons the one-by-one scan made.

namespace {

// The first place from `from` up to `to` where pass(place) is false; to + 1
// when there is none. The first place alone (the scan stops there about
// half the time), then W a step, a bit per place (W 1: one by one).
template <int W, class TPass>
int FirstStopUp(int from, int to, TPass pass)
{
    int p = from;
    if (!pass(p))
        return p;
    if constexpr (W == 1) {
        for (++p; p <= to && pass(p); ++p) {
        }
        return p;
    }
    for (++p; to - p >= W - 1; p += W) {
        unsigned m = 0;
        for (int k = 0; k < W; ++k)
            m |= unsigned(pass(p + k)) << k;
        if (m != (1u << W) - 1)
            return p + std::countr_one(m);
    }
    if (p > to)
        return p;
    // Fewer than W left: the places past `to` read as `to` and are masked off.
    const int n = to - p + 1;
    unsigned m = 0;
    for (int k = 0; k < W; ++k)
        m |= unsigned(pass(std::min(p + k, to))) << k;
    m &= (1u << n) - 1;
    return p + std::countr_one(m);
}

// The same downwards: the first place from `from` down to `to` where
// pass(place) is false; to - 1 when there is none.
template <int W, class TPass>
int FirstStopDown(int from, int to, TPass pass)
{
    int p = from;
    if (!pass(p))
        return p;
    if constexpr (W == 1) {
        for (--p; p >= to && pass(p); --p) {
        }
        return p;
    }
    for (--p; p - to >= W - 1; p -= W) {
        unsigned m = 0;
        for (int k = 0; k < W; ++k)
            m |= unsigned(pass(p - k)) << k;
        if (m != (1u << W) - 1)
            return p - std::countr_one(m);
    }
    if (p < to)
        return p;
    const int n = p - to + 1;
    unsigned m = 0;
    for (int k = 0; k < W; ++k)
        m |= unsigned(pass(std::max(p - k, to))) << k;
    m &= (1u << n) - 1;
    return p - std::countr_one(m);
}

// Whether head a sorts after head b (four words, the first the most
// significant), without a branch.
inline bool HeadAfter(const std::uint64_t *a, const std::uint64_t *b)
{
    bool gt = a[3] > b[3];
    gt = (a[2] > b[2]) | ((a[2] == b[2]) & gt);
    gt = (a[1] > b[1]) | ((a[1] == b[1]) & gt);
    return (a[0] > b[0]) | ((a[0] == b[0]) & gt);
}

} // namespace

// What both leads share: the first column's keys by place, the count of
// its comparisons (the cascade counts its own in FCompares), and the cascade
// for rows that tie there.
struct TRowSorter::TLeadBase
{
    TLeadBase(TRowSorter &Sorter, const TFlatKey *AKeys, int AFirst, int ASign, bool ACascade, bool AIndexed, int ACol)
        : S(Sorter), Keys(AKeys), First(AFirst), Sign(ASign), Cascade(ACascade), Indexed(AIndexed), Col(ACol)
    {
    }
    TRowSorter &S;
    const TFlatKey *Keys; // by place, from First
    int First;
    int Sign;
    bool Cascade, Indexed;
    int Col;
    long Compares = 0;
    // The cascade's columns in order, each looked up when a tie first
    // reaches it: its cell comparison is then made here, without the
    // per-column lookups of CompareRows and CompareCells.
    struct TStep
    {
        TColumnKeys *K; // null: ignored, or past the table's columns (equal)
        int Col;
        bool Desc;
        // Once the column's keys are all read and move with the rows: they
        // are looked at once, and where every key of the walk's range is a
        // number, a comparison is theirs alone (as Compare would find).
        bool Checked = false;
        const TFlatKey *Numbers = nullptr;
    };
    std::vector<TStep> Steps;
    std::size_t StepCount = 0; // sort keys after the first, or columns after it
    int Left = 0, Right = -1;  // the walk's range

    // The cascade's answer for rows a and b that tie in the first column:
    // CompareRows from the next column, or CompareRowsIndexed from the
    // second sort key (the cascade is on: Full).
    int Tie(int a, int b);
};

int TRowSorter::TLeadBase::Tie(int a, int b)
{
    for (std::size_t i = 0; i < StepCount; ++i) {
        if (i == Steps.size()) {
            TStep step;
            if (Indexed) {
                step.Col = int(S.FIndexes[i + 1] & 0x7FFFFFFFu);
                step.Desc = (S.FIndexes[i + 1] & 0x80000000u) != 0;
            } else {
                step.Col = Col + 1 + int(i);
                step.Desc = S.FOptions.Descending;
            }
            step.K = S.Ignored(step.Col) ? nullptr : &S.Column(step.Col);
            Steps.push_back(step);
        }
        TStep &step = Steps[i];
        if (!step.K)
            continue;
        if (!step.Checked && step.K->flat && step.K->flatByPlace && step.K->flatComplete) {
            step.Checked = true;
            bool numbers, texts;
            S.KeysDecide(*step.K, Left, Right, numbers, texts);
            if (numbers)
                step.Numbers = &step.K->flatKeys[0];
        }
        int res;
        if (step.Numbers) {
            ++S.FCompares;
            res = Cmp(step.Numbers[a - First].number, step.Numbers[b - First].number);
        } else {
            res = S.Compare(*step.K, step.Col, a, b, step.Desc);
        }
        if (res != 0)
            return Indexed && step.Desc ? -res : res;
    }
    return 0;
}

// A first column of numbers.
struct TRowSorter::TNumberLead : TLeadBase
{
    using TLeadBase::TLeadBase;
    // Eight numbers a step: a comparison of two is cheap, a wrong guess of
    // where the scan stops is not.
    static constexpr int Block = 8;
    double Pivot = 0;

    void SetPivot(int p) { Pivot = Keys[p - First].number; }
    // Whether the keys alone answer cmp(pivot, p) == D, and cmp(p, pivot) == D,
    // D being the walk's direction times Sign (Up: D is 1).
    template <bool Up>
    bool PivotBefore(int p) const
    {
        const double x = Keys[p - First].number;
        return Up ? Pivot > x : Pivot < x;
    }
    template <bool Up>
    bool BeforePivot(int p) const
    {
        const double x = Keys[p - First].number;
        return Up ? x > Pivot : x < Pivot;
    }
    int Leads(int a, int b) const { return Cmp(Keys[a - First].number, Keys[b - First].number); }
};

// A first column of texts; heads that tie go to CompareFlatTexts.
struct TRowSorter::TTextLead : TLeadBase
{
    using TLeadBase::TLeadBase;
    // One key a step: four words a key make a block cost more than the
    // guesses it saves.
    static constexpr int Block = 1;
    const TColumnKeys *K = nullptr;
    std::uint64_t Pivot[4] = {};

    void SetPivot(int p) { std::copy(std::begin(Keys[p - First].head), std::end(Keys[p - First].head), Pivot); }
    template <bool Up>
    bool PivotBefore(int p) const
    {
        const std::uint64_t *x = Keys[p - First].head;
        return Up ? HeadAfter(Pivot, x) : HeadAfter(x, Pivot);
    }
    template <bool Up>
    bool BeforePivot(int p) const
    {
        const std::uint64_t *x = Keys[p - First].head;
        return Up ? HeadAfter(x, Pivot) : HeadAfter(Pivot, x);
    }
    int Leads(int a, int b) const
    {
        const TFlatKey &ka = Keys[a - First], &kb = Keys[b - First];
        for (std::size_t w = 0; w < std::size(ka.head); ++w)
            if (ka.head[w] != kb.head[w])
                return ka.head[w] < kb.head[w] ? -1 : 1;
        if (ka.length <= TFlatKey::HeadUnits && kb.length <= TFlatKey::HeadUnits)
            return Cmp(ka.length, kb.length);
        const std::vector<int> &perm = S.FPerm;
        return CompareFlatTexts(*K, ka, perm[std::size_t(a - First)], kb, perm[std::size_t(b - First)]);
    }
};

namespace {

// The lead's whole comparison of two rows, as QuickSortRows' (or
// QuickSortRowsIndexed's) comparison gives it.
template <class TLead>
[[gnu::always_inline]] inline int LeadCompare(TLead &lead, int a, int b)
{
    if (a == b)
        return 0;
    ++lead.Compares;
    const int res = lead.Leads(a, b);
    if (res != 0 || !lead.Cascade)
        return lead.Sign * res;
    return lead.Tie(a, b);
}

} // namespace

template <class TLead>
void TRowSorter::QuickSortLead(int Left, int Right, int Dir, TLead &Lead)
{
    if (Dir * Lead.Sign > 0)
        QuickSortLeadAs<true>(Left, Right, Dir, Lead);
    else
        QuickSortLeadAs<false>(Left, Right, Dir, Lead);
}

template <bool Up, class TLead>
void TRowSorter::QuickSortLeadAs(int Left, int Right, int Dir, TLead &Lead)
{
    while (Left < Right) {
        int P = (Left + Right) / 2;
        Lead.SetPivot(P);
        int I = Left;
        int J = Right;
        do {
            // while (cmp(P, I) == Dir && I < Right) ++I;
            for (;;) {
                const int s = FirstStopUp<TLead::Block>(I, Right,
                                                        [&](int p) { return Lead.template PivotBefore<Up>(p); });
                Lead.Compares += s - I;
                if (s > Right) {
                    I = Right;
                    break;
                }
                I = s;
                if (LeadCompare(Lead, P, I) != Dir || I >= Right)
                    break;
                ++I;
            }
            // while (cmp(J, P) == Dir && Left < J) --J;
            for (;;) {
                const int s = FirstStopDown<TLead::Block>(J, Left,
                                                          [&](int p) { return Lead.template BeforePivot<Up>(p); });
                Lead.Compares += J - s;
                if (s < Left) {
                    J = Left;
                    break;
                }
                J = s;
                if (LeadCompare(Lead, J, P) != Dir || Left >= J)
                    break;
                --J;
            }
            if (I <= J) {
                if (I != J && LeadCompare(Lead, I, J) != 0) {
                    SwapPlaces(I, J);
                    if (P == I)
                        P = J;
                    else if (P == J)
                        P = I;
                }
                ++I;
                --J;
            }
        } while (I <= J);
        if (J - Left < Right - I) {
            if (Left < J)
                QuickSortLeadAs<Up>(Left, J, Dir, Lead);
            Left = I;
        } else {
            if (I < Right)
                QuickSortLeadAs<Up>(I, Right, Dir, Lead);
            Right = J;
        }
    }
}

void TRowSorter::KeysDecide(const TColumnKeys &K, int Left, int Right, bool &ANumbers, bool &ATexts) const
{
    // Which comparison every pair of the range's keys takes (see Compare
    // and CompareFlat): numbers when each key is read as one and is a
    // number, texts when none can be picked as a number, a date or a time;
    // blanks only where the blank rule does not apply (all blank or none).
    using enum TColumnKeys::TFlatStyle;
    const bool automatic = K.style == ssAutomatic;
    bool numbers = true, texts = true;
    bool numberBlank = false, numberFilled = false, textBlank = false, textFilled = false;
    for (int r = Left; r <= Right && (numbers || texts); ++r) {
        const TFlatKey &key = K.flatKeys[std::size_t(r - FFirst)];
        const std::uint32_t f = key.flags;
        if (!(f & FlatFilled)) {
            ANumbers = ATexts = false;
            return;
        }
        bool isNumber, isText;
        switch (K.flatStyle) {
        case Numbers:
            isNumber = true;
            isText = false;
            break;
        case Texts:
            isNumber = false;
            isText = true;
            break;
        default:
            if (automatic) {
                isNumber = (f & (FlatCheck | FlatNumberKind)) == FlatNumberKind;
                isText = !(f & (FlatCheck | FlatNumberKind | FlatDateDigits | FlatTimeDigits));
            } else {
                isNumber = (f & FlatNumberKind) != 0;
                isText = !isNumber;
            }
            break;
        }
        numbers = numbers && isNumber && (f & FlatNumberOk);
        texts = texts && isText;
        numberBlank |= (f & FlatNumberBlank) != 0;
        numberFilled |= !(f & FlatNumberBlank);
        textBlank |= key.length == 0;
        textFilled |= key.length != 0;
    }
    if (FOptions.IgnoreBlanks) {
        numbers = numbers && !(numberBlank && numberFilled);
        texts = texts && !(textBlank && textFilled);
    }
    ANumbers = numbers;
    ATexts = texts;
}

bool TRowSorter::LeadWalk(int ACol, int Left, int Right, int Dir, int Sign, bool Cascade, bool Indexed)
{
    if (Left >= Right || FEvents || ACol < 0 || ACol >= FColumnCount)
        return false;
    TColumnKeys &K = Column(ACol);
    if (!K.flat || !K.flatByPlace)
        return false;
    bool numbers, texts;
    KeysDecide(K, Left, Right, numbers, texts);
    const std::size_t steps = !Cascade ? 0
                              : Indexed ? FIndexes.size() - 1
                                        : std::size_t(FColumnCount - 1 - ACol);
    if (numbers) {
        TNumberLead lead(*this, &K.flatKeys[0], FFirst, Sign, Cascade, Indexed, ACol);
        lead.StepCount = steps;
        lead.Left = Left;
        lead.Right = Right;
        QuickSortLead(Left, Right, Dir, lead);
        FCompares += lead.Compares;
        return true;
    }
    if (texts) {
        TTextLead lead(*this, &K.flatKeys[0], FFirst, Sign, Cascade, Indexed, ACol);
        lead.StepCount = steps;
        lead.Left = Left;
        lead.Right = Right;
        lead.K = &K;
        QuickSortLead(Left, Right, Dir, lead);
        FCompares += lead.Compares;
        return true;
    }
    return false;
}

void TRowSorter::FillLeadColumn(int ACol, int Left, int Right)
{
    // Every row of the range meets the first column's comparison, so its
    // keys are all read anyway: reading them in table order, a few rows
    // ahead of the cache, is cheaper than at the quicksort's first touches.
    // Only while the table stays as it is: the reads then have no order
    // anyone can see.
    if (!FDeferred || ACol < 0 || ACol >= FColumnCount || Ignored(ACol))
        return;
    constexpr int Ahead = 8;
    TColumnKeys &K = Column(ACol);
    if (K.flat) {
        // Rows still at the place of their id (a range no sort has moved
        // yet, the usual case) in runs; the others one by one.
        for (int r = Left; r <= Right;) {
            int end = r;
            while (end <= Right && FPerm[std::size_t(end - FFirst)] == end - FFirst)
                ++end;
            if (end > r) {
                FillFlatRun(K, ACol, r - FFirst, end - FFirst);
                r = end;
                continue;
            }
            if (r + Ahead <= Right)
                FRows.SortPrefetch(TableRow(r + Ahead));
            TFlatKey &key = K.flatKeys[std::size_t(r - FFirst)];
            if (!(key.flags & FlatFilled))
                FillFlat(K, key, ACol, FPerm[std::size_t(r - FFirst)]);
            ++r;
        }
        return;
    }
    for (int r = Left; r <= Right; ++r) {
        if (r + Ahead <= Right)
            FRows.SortPrefetch(TableRow(r + Ahead));
        FillInPass(K, KeyOf(K, r), ACol, TableRow(r));
    }
}

void TRowSorter::QuickSortRows(int ACol, int Left, int Right)
{
    if (ACol < 0 || Left < FFirst || Right > FLast)
        return;
    FLeadColumn = ACol;
    if (Left < Right)
        FillLeadColumn(ACol, Left, Right);
    const int dir = FOptions.Descending ? -1 : 1;
    if (ACol >= FColumnCount || Ignored(ACol)) {
        QuickSort(Left, Right, dir, [&](int a, int b) { return CompareRows(ACol, a, b); });
        return;
    }
    const bool cascade = FOptions.Full && ACol < FColumnCount - 1;
    if (LeadWalk(ACol, Left, Right, dir, 1, cascade, false))
        return;
    // CompareRows with the first column's keys at hand.
    TColumnKeys &lead = Column(ACol);
    QuickSort(Left, Right, dir, [&](int a, int b) {
        if (a == b && !FEvents)
            return 0;
        const int res = Compare(lead, ACol, a, b, FOptions.Descending);
        return res != 0 || !cascade ? res : CompareRows(ACol + 1, a, b);
    });
}

void TRowSorter::QuickSortRowsIndexed(int Left, int Right)
{
    if (FIndexes.empty() || Left < FFirst || Right > FLast)
        return;
    FLeadColumn = int(FIndexes[0] & 0x7FFFFFFFu);
    if (Left < Right)
        FillLeadColumn(FLeadColumn, Left, Right);
    if (FLeadColumn >= FColumnCount || Ignored(FLeadColumn)) {
        QuickSort(Left, Right, 1, [&](int a, int b) { return CompareRowsIndexed(0, a, b); });
        return;
    }
    const bool desc = (FIndexes[0] & 0x80000000u) != 0;
    const bool cascade = FOptions.Full && FIndexes.size() > 1;
    if (LeadWalk(FLeadColumn, Left, Right, 1, desc ? -1 : 1, cascade, true))
        return;
    // CompareRowsIndexed with the first entry's keys at hand.
    TColumnKeys &lead = Column(FLeadColumn);
    QuickSort(Left, Right, 1, [&](int a, int b) {
        if (a == b && !FEvents)
            return 0;
        const int res = Compare(lead, FLeadColumn, a, b, desc);
        if (res != 0 || !cascade)
            return desc ? -res : res;
        return CompareRowsIndexed(1, a, b);
    });
}
