/*
 * Answers a query written in Access's SQL with an in-memory SQLite database. RunQuery drives the
 * work: TranslateAccessSql cuts the text into pieces, rewrites them and prints SQLite's form,
 * which is then prepared again and again while LoadTable copies in the table that a failed attempt
 * names. Like, InStr, Replace and Round take the place of the engine's functions, and Authorize,
 * sharing a TGate with RunQuery, holds the user's statement to reading. The engine keeps dates as
 * plain numbers, so TTypeOf walks the select list to find the computed fields that must leave as
 * dates.
 */
#include "mdbreader/access_sql.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

namespace mdbread {

namespace {

// Days from 1970-01-01 to a day of the proleptic Gregorian calendar.
qint64 DaysFromCivil(qint64 y, int m, int d)
{
    // The year is made to begin in March, so January and February belong to the year before and a
    // leap day comes last, where it shifts no other day of its year.
    y -= m <= 2;
    // Division truncates towards zero, so a negative year is first moved down by 399 to land in
    // the 400-year block below it: -1 gives era -1, not 0.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    // Day of the March-based year, from 0. December 30 gives (153 * 9 + 2) / 5 + 29 = 304; the
    // fraction 153/5 spreads the months of 30 and 31 days.
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A block of 400 years has 146097 days. 1899-12-30 is era 4 and day 109511 of it, so 584388 +
    // 109511 - 719468 = -25569, the offset ParseDateLiteral subtracts to count from Access's day
    // zero.
    return era * 146097 + doe - 719468;
}

// Accepts the years 100 to 9999. The month is checked before it indexes the table of days, so the
// order of the tests matters.
bool ValidDate(qint64 y, int m, int d)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1)
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap);
}

// Puts the quote around the text and doubles those inside, so the engine reads the content back
// unchanged: it's becomes 'it''s'. NameOf undoes this for names.
QString Quoted(const QString &s, QChar quote)
{
    QString q = s;
    q.replace(quote, QString(2, quote));
    return quote + q + quote;
}

// Matches unquoted words without regard to case. A bracketed name has another kind, so a column
// written [From] is not taken for the keyword.
bool IsWord(const TPiece &p, const char *word)
{
    return p.Kind == TToken::Word && p.Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool IsOther(const TPiece &p, char c) { return p.Kind == TToken::Other && p.Text == QLatin1Char(c); }

// A name as written: a word, or a [name] (held quoted for SQLite).
QString NameOf(const TPiece &p)
{
    // An empty result means the piece is no name; TTypeOf::Column relies on that to stop after a
    // dot that no name follows.
    if (p.Kind == TToken::Word)
        return p.Text;
    if (p.Kind == TToken::Name && p.Text.size() >= 2)
        return p.Text.mid(1, p.Text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return QString();
}

// The fields of the outermost select list, each without its blanks.
std::vector<TSelectField> FieldsOfSelectList(const std::vector<TPiece> &pieces)
{
    // The pointers lead into the caller's vector and serve only within this function; the fields
    // get copies of the pieces, so later changes to the pieces do not reach them.
    std::vector<const TPiece *> words;   // the pieces without spaces
    for (const TPiece &p : pieces)
        if (p.Kind != TToken::Space)
            words.push_back(&p);
    size_t k = 0;
    // A query that does not begin with SELECT gets an empty list, and RunQuery then marks none of
    // its answer's columns as a computed date.
    if (k >= words.size() || !IsWord(*words[k], "SELECT"))
        return {};
    ++k;
    if (k < words.size() && (IsWord(*words[k], "DISTINCT") || IsWord(*words[k], "ALL")))
        ++k;
    std::vector<TSelectField> fields(1);
    for (int depth = 0; k < words.size(); ++k) {
        const TPiece &p = *words[k];
        // Ends the list at the first FROM or UNION outside parentheses. The FROM of a subquery
        // stands at depth 1 or more and stays part of its field.
        if (depth == 0 && (IsWord(p, "FROM") || IsWord(p, "UNION")))
            break;
        if (IsOther(p, '('))
            ++depth;
        else if (IsOther(p, ')'))
            --depth;
        // Commas inside a call do not part fields: IIf(a, b, c), d gives two fields, not four.
        if (depth == 0 && IsOther(p, ',')) {
            fields.emplace_back();
            continue;
        }
        fields.back().Pieces.push_back(p);
    }
    for (TSelectField &f : fields) {
        const std::vector<TPiece> &q = f.Pieces;
        // Either a lone * or a name, a dot and a *. Count(*) has four pieces and so is an ordinary
        // field.
        f.Star = (q.size() == 1 && IsOther(q[0], '*')) || (q.size() == 3 && IsOther(q[1], '.') && IsOther(q[2], '*'));
    }
    return fields;
}

// The type of an expression as Access gives it, as far as telling a date
// from other values goes.
enum class TValueKind { Null, Date, Text, Number, Unknown };

// A recursive-descent parser that computes no value, only the kind of one. The methods call each
// other from the loosest binding (Or) to the tightest (Primary), and K is the shared position in
// the pieces. Both references must outlive the object, and an object serves for one call of
// Expression, since K is not set back.
class TTypeOf
{
public:
    TTypeOf(const std::vector<TPiece> &pieces, const std::function<bool(const QString &)> &isDateColumn)
        : P(pieces), IsDateColumn(isDateColumn)
    {
    }

    TValueKind Expression() { return Or(); }
    // Stays empty unless a date is used in a way whose result cannot be typed. The first such
    // finding is kept, and its words are written to follow "The query's field n".
    QString Error;

private:
    const std::vector<TPiece> &P;
    const std::function<bool(const QString &)> &IsDateColumn;
    size_t K = 0;
    // Primary calls now open, one within another; parentheses and arguments of calls nest through
    // it.
    int Depth = 0;

    bool At(const char *word) const { return K < P.size() && IsWord(P[K], word); }
    bool AtSign(char c) const { return K < P.size() && IsOther(P[K], c); }
    // For signs of more than one character; the translation makes one such piece, || for Access's
    // &.
    bool AtSign(const char *text) const { return K < P.size() && P[K].Kind == TToken::Other && P[K].Text == QLatin1String(text); }

    // Past the parenthesis that closes the one just passed.
    void SkipGroup()
    {
        // Starts at depth 1 because the opening parenthesis is already behind K. Leaves K after
        // the closing one, or at the end of the pieces when it is absent.
        for (int depth = 1; K < P.size() && depth > 0; ++K) {
            if (IsOther(P[K], '('))
                ++depth;
            else if (IsOther(P[K], ')'))
                --depth;
        }
    }

    // A logical operator makes the result a number whatever its operands are, so the right side is
    // parsed just to move K past it and to collect an Error. The same holds for And, Not, Compare
    // and Product.
    TValueKind Or()
    {
        TValueKind t = And();
        while (At("OR") || At("XOR") || At("EQV") || At("IMP")) {
            ++K;
            And();
            t = TValueKind::Number;
        }
        return t;
    }
    TValueKind And()
    {
        TValueKind t = Not();
        while (At("AND")) {
            ++K;
            Not();
            t = TValueKind::Number;
        }
        return t;
    }
    TValueKind Not()
    {
        if (At("NOT")) {
            ++K;
            Not();
            return TValueKind::Number;
        }
        return Compare();
    }
    TValueKind Compare()
    {
        TValueKind t = Join();
        for (;;) {
            // The signs of <=, >= and <> arrive as separate pieces, so a run of them is taken as
            // one operator.
            if (AtSign('=') || AtSign('<') || AtSign('>') || AtSign('!')) {
                while (AtSign('=') || AtSign('<') || AtSign('>') || AtSign('!'))
                    ++K;
                Join();
            } else if (At("IS")) {
                ++K;
                if (At("NOT"))
                    ++K;
                Join();
            } else if (At("NOT") || At("LIKE") || At("IN") || At("BETWEEN")) {
                // Here NOT follows an operand, as in a NOT LIKE b; a leading NOT was already taken
                // by Not.
                if (At("NOT"))
                    ++K;
                if (At("LIKE")) {
                    ++K;
                    Join();
                    if (At("ESCAPE")) {
                        ++K;
                        Join();
                    }
                } else if (At("IN")) {
                    ++K;
                    if (AtSign('(')) {
                        ++K;
                        // The list or subquery of IN has no bearing on the kind of the result, so
                        // it is passed over unparsed.
                        SkipGroup();
                    }
                } else if (At("BETWEEN")) {
                    ++K;
                    Join();
                    // BETWEEN takes its own AND here. Left in place, it would be read by And as
                    // the logical operator and the upper bound as a separate condition.
                    if (At("AND")) {
                        ++K;
                        Join();
                    }
                } else {
                    return TValueKind::Unknown;
                }
            } else {
                return t;
            }
            t = TValueKind::Number;
        }
    }
    TValueKind Join()
    {
        TValueKind t = Sum();
        while (AtSign("||")) {
            ++K;
            const TValueKind u = Sum();
            // A date on either side would be written by Access in its system's form, which the
            // number held by the engine cannot give, so the query is refused rather than answered
            // with a day number as text.
            if ((t == TValueKind::Date || u == TValueKind::Date) && Error.isEmpty())
                Error = QStringLiteral("joins a date to a text (Access writes the date in the form of its system)");
            t = TValueKind::Text;
        }
        return t;
    }
    TValueKind Sum()
    {
        TValueKind t = Product();
        while (AtSign('+') || AtSign('-')) {
            const bool minus = AtSign('-');
            ++K;
            const TValueKind u = Product();
            const bool dateLeft = t == TValueKind::Date, dateRight = u == TValueKind::Date;
            // Null is tested first, as it wins over a date: Null + a date is Null, not a date.
            if (t == TValueKind::Null || u == TValueKind::Null)
                t = TValueKind::Null;
            else if (dateLeft && dateRight)
                t = minus ? TValueKind::Number : TValueKind::Date;   // days between two dates
            else if (dateLeft || dateRight)
                t = TValueKind::Date;   // a date moved by days
            else if (t == TValueKind::Number && u == TValueKind::Number)
                t = TValueKind::Number;
            else
                t = TValueKind::Unknown;
        }
        return t;
    }
    TValueKind Product()
    {
        TValueKind t = Unary();
        // One loop serves operators of different precedence, because the kind is Number in
        // whatever order they are applied.
        while (AtSign('*') || AtSign('/') || AtSign('%') || AtSign('\\') || AtSign('^') || At("MOD")) {
            ++K;
            Unary();
            t = TValueKind::Number;
        }
        return t;
    }
    TValueKind Unary()
    {
        if (AtSign('-') || AtSign('+')) {
            ++K;
            // A sign leaves the kind as it is, so a negated date is still a date.
            return Unary();
        }
        return Primary();
    }
    TValueKind Primary()
    {
        if (K >= P.size())
            return TValueKind::Unknown;
        struct TLeave
        {
            // The destructor lowers Depth on whichever return is taken, so the many exits below
            // need not do it themselves.
            int &D;
            ~TLeave() { --D; }
        } leave{++Depth};
        // Bounds the recursion for deeply nested parentheses and calls: past 200 levels the field
        // is simply of unknown kind, which marks no date and is no error.
        if (Depth > 200)
            return TValueKind::Unknown;
        const TPiece &p = P[K];
        switch (p.Kind) {
        case TToken::Number: ++K; return TValueKind::Number;
        case TToken::Text: ++K; return TValueKind::Text;
        case TToken::Date: ++K; return TValueKind::Date;
        case TToken::Name: return Column();
        case TToken::Other:
            if (IsOther(p, '(')) {
                ++K;
                // A subquery has a select list of its own and is not typed; SkipGroup carries K
                // behind its closing parenthesis.
                if (At("SELECT")) {
                    SkipGroup();
                    return TValueKind::Unknown;
                }
                const TValueKind t = Or();
                if (AtSign(')'))
                    ++K;
                return t;
            }
            return TValueKind::Unknown;
        case TToken::Word: break;
        default: return TValueKind::Unknown;
        }
        if (IsWord(p, "NULL")) {
            ++K;
            return TValueKind::Null;
        }
        if (IsWord(p, "TRUE") || IsWord(p, "FALSE")) {
            ++K;
            return TValueKind::Number;
        }
        if (IsWord(p, "CASE") || IsWord(p, "EXISTS")) {
            // Not typed here: skipped to its end.
            for (int depth = 0; K < P.size(); ++K) {
                if (IsOther(P[K], '('))
                    ++depth;
                else if (IsOther(P[K], ')') && --depth < 0)
                    break;
                else if (depth == 0 && IsWord(P[K], "END")) {
                    ++K;
                    break;
                }
            }
            return TValueKind::Unknown;
        }
        // A word is a call only when a parenthesis follows. A column named Date therefore goes to
        // Column, and Date() to Call.
        if (K + 1 < P.size() && IsOther(P[K + 1], '('))
            return Call();
        return Column();
    }
    TValueKind Column()
    {
        // [table.]column
        QString name = NameOf(P[K]);
        ++K;
        while (AtSign('.') && K + 1 < P.size() && !NameOf(P[K + 1]).isEmpty()) {
            // The last part of a dotted name is the column: Orders.Due asks for Due. The table is
            // dropped because the date columns are known by column name alone.
            name = NameOf(P[K + 1]);
            K += 2;
        }
        // The name is case folded to match the keys LoadTable writes. A column not known as a date
        // is Unknown rather than Number, as its real kind is not recorded.
        return IsDateColumn(name.toCaseFolded()) ? TValueKind::Date : TValueKind::Unknown;
    }
    TValueKind Call()
    {
        const QString name = P[K].Text.toUpper();
        K += 2;   // the name and its parenthesis
        std::vector<TValueKind> args;
        if (AtSign(')')) {
            ++K;
        } else {
            for (;;) {
                // Inside an aggregate, as in Max(DISTINCT x), this word comes before the argument
                // and is no part of it.
                if (At("DISTINCT") || At("ALL"))
                    ++K;
                if (AtSign('*')) {
                    ++K;
                    args.push_back(TValueKind::Number);
                } else {
                    args.push_back(Or());
                }
                if (AtSign(',')) {
                    ++K;
                    continue;
                }
                if (AtSign(')'))
                    ++K;
                else
                    SkipGroup();
                break;
            }
        }
        // These are dates only without arguments, the same condition under which the translation
        // replaces them.
        if (args.empty() && (name == QLatin1String("DATE") || name == QLatin1String("NOW") || name == QLatin1String("TIME")))
            return TValueKind::Date;
        // An aggregate of dates is treated as a date again. Other kinds give Unknown, since the
        // caller needs nothing but the answer to whether it is a date.
        if (args.size() == 1 && (name == QLatin1String("MIN") || name == QLatin1String("MAX") || name == QLatin1String("SUM")
                                 || name == QLatin1String("AVG") || name == QLatin1String("FIRST") || name == QLatin1String("LAST")))
            return args[0] == TValueKind::Date ? TValueKind::Date : TValueKind::Unknown;
        if (args.size() == 3 && name == QLatin1String("IIF")) {
            const TValueKind a = args[1], b = args[2];
            // Null takes the kind of the other branch: IIf(x, [Due], Null) is a date when Due is
            // one. The condition args[0] plays no part in the kind.
            if (a == b || b == TValueKind::Null)
                return a;
            if (a == TValueKind::Null)
                return b;
            // One column of the answer gets one type, while here it would change from record to
            // record. An Unknown branch beside a date counts as another value too.
            if ((a == TValueKind::Date || b == TValueKind::Date) && Error.isEmpty())
                Error = QStringLiteral("chooses between a date and another value with IIf (Access types each record by its choice)");
            return TValueKind::Unknown;
        }
        return TValueKind::Unknown;
    }
};

} // namespace

// Sets one flag for each field of the list, not for each column of the answer; RunQuery matches
// the two. A star keeps false, as its columns carry declared types. On false, error names the
// field, counted from 1.
bool SelectListDates(const std::vector<TSelectField> &fields, const std::function<bool(const QString &)> &isDateColumn,
                     std::vector<bool> &dates, QString &error)
{
    dates.assign(fields.size(), false);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].Star)
            continue;
        TTypeOf type(fields[i].Pieces, isDateColumn);
        dates[i] = type.Expression() == TValueKind::Date;
        if (!type.Error.isEmpty()) {
            error = QStringLiteral("The query's field %1 %2, which is not supported").arg(i + 1).arg(type.Error);
            return false;
        }
    }
    return true;
}

double RoundAsAccess(double value, int digits)
{
    if (!std::isfinite(value) || digits < 0)
        return value;
    // The shortest decimal form that reads back as the value: d.ddde±x.
    char text[64];
    // The sign is left out here and put back at the end, so a negative value rounds as its
    // positive twin does.
    const auto written = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific);
    if (written.ec != std::errc())
        return value;
    const std::string form(text, written.ptr);
    const size_t e = form.find('e');
    std::string mantissa = form.substr(0, e);
    // Without the point, the digits can be addressed by place: 2.675e+00 becomes 2675 with
    // exponent 0.
    mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '.'), mantissa.end());
    const int exponent = std::atoi(form.c_str() + e + 1);
    // mantissa[i] stands for 10^(exponent - i); kept are those down to
    // 10^-digits, the last of them at `last`.
    const long long last = (long long)exponent + digits;
    // Nothing stands behind the last wanted place, so the value is returned bit for bit.
    if (last >= (long long)mantissa.size() - 1)
        return value;
    std::string kept = last >= 0 ? mantissa.substr(0, size_t(last + 1)) : std::string();
    // With last at -1 the whole number lies one place below the last kept one: 0.6 to 0 places has
    // the rest 6 and rounds up to 1. Further below, as for 0.04, it is less than half and the rest
    // stays empty, which gives 0.
    const std::string rest = last >= 0 ? mantissa.substr(size_t(last + 1)) : (last == -1 ? mantissa : std::string());
    bool up = false;
    if (!rest.empty()) {
        const bool beyondHalf = rest.find_first_not_of('0', 1) != std::string::npos;
        // Up when above the half, or at exactly the half when the last kept digit is odd. With
        // nothing kept that digit counts as 0, which is even, so 0.5 gives 0.
        up = rest[0] > '5' || (rest[0] == '5' && (beyondHalf || (!kept.empty() && (kept.back() - '0') % 2 == 1)));
    }
    if (kept.empty())
        kept = "0";
    if (up) {
        // Carries over nines: 9.96 to 1 place keeps 99 with the rest 6, turns both nines to 0 and
        // puts a 1 in front, giving 100e-1, which is 10.
        int i = int(kept.size()) - 1;
        for (; i >= 0 && kept[size_t(i)] == '9'; --i)
            kept[size_t(i)] = '0';
        if (i >= 0)
            ++kept[size_t(i)];
        else
            kept.insert(kept.begin(), '1');
    }
    const std::string result = kept + "e" + std::to_string(-digits);
    double rounded = 0;
    std::from_chars(result.data(), result.data() + result.size(), rounded);
    return value < 0 ? -rounded : rounded;
}

// Asked by Authorize for a function in the user's statement, under the name the engine gives it. A
// name belongs here only if the engine, or the replacement RunQuery registers, computes it as
// Access does.
bool FunctionAllowed(const QString &name)
{
    // Access's own names that the engine computes alike; like (LIKE), ln
    // (Log) and julianday (Date, Now, Time) are written by the translation.
    static const QSet<QString> allowed = {
        QStringLiteral("abs"),     QStringLiteral("avg"),   QStringLiteral("cos"),   QStringLiteral("count"),
        QStringLiteral("exp"),     QStringLiteral("iif"),   QStringLiteral("instr"), QStringLiteral("julianday"),
        QStringLiteral("like"),    QStringLiteral("ln"),    QStringLiteral("ltrim"), QStringLiteral("max"),
        QStringLiteral("min"),     QStringLiteral("replace"), QStringLiteral("round"), QStringLiteral("rtrim"),
        QStringLiteral("sin"),     QStringLiteral("sum"),   QStringLiteral("tan"),   QStringLiteral("trim"),
    };
    return allowed.contains(name.toLower());
}

// Reads the text between two # signs into days since 1899-12-30, with the time as a fraction. A
// date, a time or both may be given; a time alone falls on day 0. On false, value is left as it
// was.
bool ParseDateLiteral(const QString &text, double &value)
{
    // \2 asks for the same separator twice, so 1/2-2020 does not match. Groups 1, 3 and 4 are the
    // date, 5 to 8 the hour, minute, second and AM or PM.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(?:(\d{1,4})([/.-])(\d{1,2})\2(\d{1,4}))?\s*(?:(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*([AaPp][Mm])?)?\s*$)"));
    // Both halves of the pattern are optional, so a blank text matches as well; the test for
    // groups 1 and 5 refuses it.
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch() || (m.capturedLength(1) == 0 && m.capturedLength(5) == 0))
        return false;
    qint64 days = 0;
    if (m.capturedLength(1) > 0) {
        qint64 y;
        int mo, d;
        // More than two digits in front mean year-month-day; otherwise the order is
        // month/day/year, whatever the separator. 13/2/2020 is thus refused for its month 13, not
        // read as a day.
        if (m.capturedLength(1) > 2) {   // year first
            y = m.captured(1).toLongLong();
            mo = m.captured(3).toInt();
            d = m.captured(4).toInt();
            if (m.capturedLength(4) > 2)
                return false;
        } else {
            mo = m.captured(1).toInt();
            d = m.captured(3).toInt();
            y = m.captured(4).toLongLong();
            if (m.capturedLength(4) <= 2)   // the database's own window for two-digit years
                y += y < 30 ? 2000 : 1900;
            else if (m.capturedLength(4) != 4)
                return false;
        }
        if (!ValidDate(y, mo, d))
            return false;
        days = DaysFromCivil(y, mo, d) - DaysFromCivil(1899, 12, 30);
    }
    double time = 0;
    if (m.capturedLength(5) > 0) {
        int h = m.captured(5).toInt();
        const int n = m.captured(6).toInt();
        const int s = m.captured(7).toInt();
        if (m.capturedLength(8) > 0) {
            if (h < 1 || h > 12)
                return false;
            // Turns 12 into 0 before PM adds 12, so 12 AM is hour 0 and 12 PM hour 12. Hours
            // outside 1 to 12 are refused beside AM or PM.
            h %= 12;
            if (m.captured(8).toUpper() == QLatin1String("PM"))
                h += 12;
        }
        if (h > 23 || n > 59 || s > 59)
            return false;
        time = (h * 3600 + n * 60 + s) / 86400.0;
    }
    // Before 1899-12-30 the day counts back and its time forward: 6 AM of
    // the day before is -1.25.
    value = days >= 0 ? double(days) + time : double(days) - time;
    return true;
}

// Works in passes whose order matters: cut into pieces, drop the closing semicolon, take TOP out,
// record the select list, replace functions, print. A failure sets Error and returns early, so the
// caller must look at Error before it uses Sql.
TTranslation TranslateAccessSql(const QString &sql)
{
    TTranslation t;
    std::vector<TPiece> pieces;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            qsizetype j = i;
            while (j < n && sql[j].isSpace())
                ++j;
            // A run of blanks or line breaks becomes one piece, which lets the removal of TOP
            // below take a single piece as the whole gap.
            pieces.push_back({TToken::Space, QStringLiteral(" ")});
            i = j;
        } else if (c == u'\'' || c == u'"') {
            // Both quotes make texts in Access; a doubled quote stands for itself.
            QString text;
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= n) {
                    t.Error = QStringLiteral("A text in the query has no closing quote");
                    return t;
                }
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        text += c;
                        ++j;
                        continue;
                    }
                    break;
                }
                text += sql[j];
            }
            // The piece holds the text with its quotes, so comparing a piece's Text with ";" or
            // "(" cannot be misled by a text with that content.
            pieces.push_back({TToken::Text, Quoted(text, u'\'')});
            i = j + 1;
        } else if (c == u'[' || c == u'`') {
            // A [name] or a `name`: SQLite's "name".
            const qsizetype close = sql.indexOf(c == u'[' ? u']' : u'`', i + 1);
            if (close < 0) {
                t.Error = c == u'[' ? QStringLiteral("A [name] in the query has no closing bracket")
                                    : QStringLiteral("A `name` in the query has no closing quote");
                return t;
            }
            // Kept apart from words by its kind, so [True] or [Date] stays a column name through
            // the rewriting below.
            pieces.push_back({TToken::Name, Quoted(sql.mid(i + 1, close - i - 1), u'"')});
            i = close + 1;
        } else if (c == u'#') {
            const qsizetype close = sql.indexOf(u'#', i + 1);
            double value = 0;
            if (close < 0 || !ParseDateLiteral(sql.mid(i + 1, close - i - 1), value)) {
                // Without a closing # the message shows the first 40 characters from the sign on,
                // not the whole rest of the query.
                t.Error = QStringLiteral("The date %1 in the query cannot be read (write #month/day/year# or "
                                         "#year-month-day#, with a time if needed)")
                              .arg(sql.mid(i, close < 0 ? 40 : close - i + 1));
                return t;
            }
            char buffer[40];
            // 17 significant digits bring back the same double when read, so a comparison with a
            // stored date can be exact.
            std::snprintf(buffer, sizeof buffer, "%.17g", value);
            // The parentheses keep a date before 1899-12-30 apart from a minus in front of it:
            // 5-#12/29/1899# prints 5-(-1), where 5--1 would begin a comment in SQLite.
            pieces.push_back({TToken::Date, QStringLiteral("(%1)").arg(QLatin1String(buffer))});
            i = close + 1;
        } else if (c.isLetter() || c == u'_' || c.isHighSurrogate()) {
            qsizetype j = i;
            // Both halves of a surrogate pair are taken, so letters beyond the 16-bit range stay
            // within one word.
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'$' || sql[j].isSurrogate()))
                ++j;
            pieces.push_back({TToken::Word, sql.mid(i, j - i)});
            i = j;
        } else if (c.isDigit()) {
            qsizetype j = i;
            // Letters are taken for exponents such as 1e5. In 1e-5 the sign ends the piece, but
            // the pieces are printed without gaps, so the engine still reads one number.
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'.'))
                ++j;
            pieces.push_back({TToken::Number, sql.mid(i, j - i)});
            i = j;
        } else if (c == u'&') {
            pieces.push_back({TToken::Other, QStringLiteral("||")});
            ++i;
        } else {
            pieces.push_back({TToken::Other, QString(c)});
            ++i;
        }
    }
    // No statement follows the query: a closing semicolon is dropped.
    while (!pieces.empty() && (pieces.back().Kind == TToken::Space || pieces.back().Text == QLatin1String(";")))
        pieces.pop_back();

    const auto is = IsWord;
    // SELECT [DISTINCT | DISTINCTROW | ALL] TOP n: the first n records, as
    // SQLite's LIMIT at the end.
    QString limit;
    {
        size_t k = 0;
        const auto skipSpace = [&] {
            while (k < pieces.size() && pieces[k].Kind == TToken::Space)
                ++k;
        };
        skipSpace();
        if (k < pieces.size() && is(pieces[k], "SELECT")) {
            ++k;
            skipSpace();
            // SQLite has no DISTINCTROW. It is renamed in place, so the next test and
            // FieldsOfSelectList meet a word they know.
            if (k < pieces.size() && is(pieces[k], "DISTINCTROW"))
                pieces[k].Text = QStringLiteral("DISTINCT");
            if (k < pieces.size() && (is(pieces[k], "DISTINCT") || is(pieces[k], "ALL"))) {
                ++k;
                skipSpace();
            }
            if (k < pieces.size() && is(pieces[k], "TOP")) {
                const size_t top = k;
                ++k;
                skipSpace();
                bool ok = false;
                // The conversion fails for 2.5 or 1e3 as well as for a number too large, and such
                // a TOP is refused with the same message.
                const qint64 count = k < pieces.size() && pieces[k].Kind == TToken::Number ? pieces[k].Text.toLongLong(&ok) : 0;
                if (!ok || count < 0) {
                    t.Error = QStringLiteral("TOP must be followed by a whole number of records");
                    return t;
                }
                size_t end = k + 1;
                size_t after = end;
                while (after < pieces.size() && pieces[after].Kind == TToken::Space)
                    ++after;
                if (after < pieces.size() && is(pieces[after], "PERCENT")) {
                    t.Error = QStringLiteral("TOP n PERCENT is not supported: write TOP with a number of records");
                    return t;
                }
                // Kept as text so that TOP 0 ("0") differs from no TOP (empty).
                limit = QString::number(count);
                if (end < pieces.size() && pieces[end].Kind == TToken::Space)
                    ++end;
                // Takes out TOP, its number and the blank behind it: SELECT TOP 5 a FROM t becomes
                // SELECT a FROM t, and LIMIT 5 is added at the end.
                pieces.erase(pieces.begin() + std::ptrdiff_t(top), pieces.begin() + std::ptrdiff_t(end));
            }
        }
    }
    // Taken after TOP is gone, as it would otherwise count as part of the first field, and before
    // the functions are replaced, as TTypeOf knows Date() by its name and parentheses.
    t.Fields = FieldsOfSelectList(pieces);
    // Access's functions that SQLite knows by the same name but computes
    // otherwise: the current date and time as the database's day numbers,
    // Log as the natural logarithm; Format and Hex would give other texts
    // without a word, so they are refused.
    const auto nextWord = [&pieces](size_t k) {
        while (k < pieces.size() && pieces[k].Kind == TToken::Space)
            ++k;
        return k;
    };
    // 2415018.5 is the Julian day of 1899-12-30 at midnight, so the difference is counted as the
    // stored dates are. The engine's clock gives UTC, which localtime turns into the machine's
    // time.
    static const QString now = QStringLiteral("(julianday('now','localtime') - 2415018.5)");
    for (size_t k = 0; k < pieces.size(); ++k) {
        TPiece &p = pieces[k];
        if (p.Kind != TToken::Word)
            continue;
        const size_t open = nextWord(k + 1);
        // A word without a parenthesis behind it is a column or a keyword and stays; blanks
        // between the name and the parenthesis are allowed.
        if (open >= pieces.size() || pieces[open].Text != QLatin1String("("))
            continue;
        const size_t close = nextWord(open + 1);
        const bool empty = close < pieces.size() && pieces[close].Text == QLatin1String(")");
        if (is(p, "FORMAT") || is(p, "HEX")) {
            t.Error = QStringLiteral("The query uses Access's function %1, which is not supported").arg(p.Text);
            return t;
        }
        if (is(p, "LOG")) {
            p.Text = QStringLiteral("ln");
        } else if (empty && (is(p, "DATE") || is(p, "NOW") || is(p, "TIME"))) {
            // Date is the whole part of the day number and Time its fraction; 45000.25 would give
            // 45000 and 0.25.
            p.Text = is(p, "NOW")    ? now
                     : is(p, "DATE") ? QStringLiteral("CAST(%1 AS INTEGER)").arg(now)
                                     : QStringLiteral("(%1 - CAST(%1 AS INTEGER))").arg(now);
            // Removes both parentheses and the blanks around them, as the new text is a complete
            // expression. Elements before the erased range keep their place, so the loop goes on
            // with the next piece.
            pieces.erase(pieces.begin() + std::ptrdiff_t(k + 1), pieces.begin() + std::ptrdiff_t(close + 1));
        }
    }
    for (const TPiece &p : pieces) {
        // Access's True is -1, and LoadTable stores it so; with SQLite's own 1, a comparison of a
        // yes/no column with True would find nothing. The parentheses avoid a double minus.
        if (is(p, "TRUE"))
            t.Sql += QStringLiteral("(-1)");
        else if (is(p, "FALSE"))
            t.Sql += QStringLiteral("(0)");
        else if (is(p, "MOD"))
            t.Sql += u'%';
        else if (p.Kind == TToken::Other && p.Text == QLatin1String("/"))
            // Access's / always divides as real numbers; SQLite's truncates
            // when both sides are integers (Access's \ is the whole division).
            t.Sql += QStringLiteral("*1.0/");
        else
            t.Sql += p.Text;
    }
    if (!limit.isEmpty())
        t.Sql += QStringLiteral(" LIMIT ") + limit;
    return t;
}

// Matches the whole text, with % for any run of characters and _ for one. An escape of 0 means
// there is none. For %ab and aab, the first try fails at the second a; the % then takes one
// character more and the rest matches.
bool LikeMatches(const QString &pattern, const QString &text, char32_t escape)
{
    // By characters (a surrogate pair is one), case folded on both sides;
    // the classic backtracking over the last %, linear in practice.
    const QList<uint> p = pattern.toCaseFolded().toUcs4();
    const QList<uint> s = text.toCaseFolded().toUcs4();
    qsizetype i = 0, j = 0, starP = -1, starS = 0;
    while (j < s.size()) {
        // The character after the escape must match literally; if it does not, control falls to
        // the backtracking below. An escape that ends the pattern has nothing to protect and is
        // compared as itself.
        if (i < p.size() && escape && p[i] == escape && i + 1 < p.size()) {
            if (p[i + 1] == s[j]) {
                i += 2;
                ++j;
                continue;
            }
        } else if (i < p.size() && p[i] == u'%') {
            // Remembers this % and tries it with no characters first. Earlier ones need no return,
            // since a later % can take up whatever they would have.
            starP = i++;
            starS = j;
            continue;
        } else if (i < p.size() && (p[i] == u'_' || p[i] == s[j])) {
            ++i;
            ++j;
            continue;
        }
        // No % to widen, so the mismatch is final. Otherwise the last % takes one character more
        // and matching resumes behind it.
        if (starP < 0)
            return false;
        i = starP + 1;
        j = ++starS;
    }
    // The text is used up; remaining % signs match nothing at all, while another pattern character
    // left over means failure.
    while (i < p.size() && p[i] == u'%')
        ++i;
    return i == p.size();
}

// Positions count from 1 and 0 means not found: "an" in "banana" from 3 gives 4. An empty text is
// tested before an empty find, so it gives 0 even when nothing is sought.
qint64 InStrAsAccess(qint64 start, const QString &text, const QString &find, bool withoutCase)
{
    if (start < 1 || text.isEmpty() || start > text.size())
        return 0;
    if (find.isEmpty())
        return start;
    const qsizetype at = text.indexOf(find, qsizetype(start - 1), withoutCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return at < 0 ? 0 : qint64(at) + 1;
}

QString ReplaceAsAccess(const QString &text, const QString &find, const QString &with)
{
    // An empty find would be found at each position without moving on, and the loop below would
    // not end.
    if (find.isEmpty())
        return text;
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(find, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        result += QStringView(text).mid(from, at - from);
        result += with;
        // Goes on behind the match in the original text, so the replacement is not searched again:
        // aaa with aa replaced by b gives ba.
        from = at + find.size();
    }
    result += QStringView(text).mid(from);
    return result;
}

namespace {

QString FromUtf16(const void *p, int bytes)
{
    // The engine counts bytes, QString units of two. The text is copied, so the result stays valid
    // after the engine reuses its buffer.
    return p ? QString(static_cast<const QChar *>(p), bytes / 2) : QString();
}

// The memory this process may take: the limit of its address space (the
// grid runs the reader with one), else the machine's memory.
qint64 ProcessMemory()
{
    // Stays at the largest value if neither the machine's memory nor a limit is known; RunQuery
    // clamps what it derives from it.
    qint64 memory = std::numeric_limits<qint64>::max();
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        memory = qint64(pages) * pageSize;
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        memory = std::min(memory, qint64(limit.rlim_cur));
    return memory;
}

// A value may take this share of the memory: LIKE holds about ten bytes
// for each byte of its text (as UTF-16, copied, case folded, as code
// points) beside the engine's own copies of the row.
constexpr qint64 kMemoryPerValueByte = 32;

// The engine's message for a value beyond its length limit, in the words
// of the limit it is: the reader's memory.
QString TooBigMessage(sqlite3 *db)
{
    // -1 asks for the limit without changing it, so the message follows whatever RunQuery set.
    return QStringLiteral("out of memory: a text or binary value of more than %1 MB is too big for the reader")
        .arg(sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1) >> 20);
}

// A function of the query engine whose work ran out of memory ends with
// the engine's "out of memory", as the engine's own functions do, rather
// than ending the reader: the exception must not cross the engine's frames.
template <void (*Function)(sqlite3_context *, int, sqlite3_value **)>
void OutOfMemoryAsError(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    try {
        Function(context, argc, argv);
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(context);
    }
}

// The arguments as texts; false (the function's result set to "out of
// memory") when the engine found no memory for one's UTF-16 form, which
// would otherwise read as an empty text.
bool TextArguments(sqlite3_context *context, sqlite3_value **argv, std::initializer_list<std::pair<int, QString *>> wanted)
{
    for (const auto &[i, text] : wanted) {
        // The text is asked for before its size, because this call makes the UTF-16 form that the
        // byte count refers to.
        const void *p = sqlite3_value_text16(argv[i]);
        if (!p && sqlite3_value_type(argv[i]) != SQLITE_NULL) {
            sqlite3_result_error_nomem(context);
            return false;
        }
        *text = FromUtf16(p, sqlite3_value_bytes16(argv[i]));
    }
    return true;
}

// The order behind the ACCESS collation that DeclaredType gives to text columns. Sizes come in
// bytes, and the texts need not end in a zero, hence the views with a length.
int CompareWithoutCase(void *, int aBytes, const void *a, int bBytes, const void *b)
{
    return QStringView(static_cast<const QChar *>(a), aBytes / 2)
        .compare(QStringView(static_cast<const QChar *>(b), bBytes / 2), Qt::CaseInsensitive);
}

// Serves the LIKE operator too: x LIKE y reaches the engine's functions as like(y, x), so the
// pattern is argument 0. A Null among the arguments gives Null.
void Like(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(context);
    QString pattern, text, escapeText;
    if (!TextArguments(context, argv, {{0, &pattern}, {1, &text}}) || (argc == 3 && !TextArguments(context, argv, {{2, &escapeText}})))
        return;
    char32_t escape = 0;
    if (argc == 3) {
        // Counted in code points, so one character made of a surrogate pair is accepted. An empty
        // or longer text is refused.
        const QList<uint> e = escapeText.toUcs4();
        if (e.size() != 1)
            return sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
        escape = e[0];
    }
    sqlite3_result_int(context, LikeMatches(pattern, text, escape) ? 1 : 0);
}

// Access's Round (RoundAsAccess); a whole number stays as it is.
void Round(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(context);
    const int digits = argc == 2 ? sqlite3_value_int(argv[1]) : 0;
    if (digits < 0)
        return sqlite3_result_error(context, "Round takes no negative number of decimal places", -1);
    // A text that reads as a number counts as one here. Integers skip the rounding, which goes
    // through a double and could change large ones.
    switch (sqlite3_value_numeric_type(argv[0])) {
    case SQLITE_INTEGER: return sqlite3_result_int64(context, sqlite3_value_int64(argv[0]));
    case SQLITE_FLOAT: return sqlite3_result_double(context, RoundAsAccess(sqlite3_value_double(argv[0]), digits));
    default: return sqlite3_result_error(context, "Round of a value that is no number", -1);
    }
}

// Access's InStr([start,] text, find [, compare]): compare 0 matches case
// as it is, 1 (text), 2 (database) and -1 (the database's option) without
// regard to case, as without the argument.
void InStr(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(context);
    // With two arguments text and find come first; with three or four the start stands before them
    // and they move by one.
    const int first = argc == 2 ? 0 : 1;
    qint64 start = 1;
    if (argc > 2) {
        const int kind = sqlite3_value_numeric_type(argv[0]);
        if (kind != SQLITE_INTEGER && kind != SQLITE_FLOAT)
            return sqlite3_result_error(context, "InStr's start is no number", -1);
        // Access takes the nearest whole number, a half to the even one.
        const double d = std::nearbyint(sqlite3_value_double(argv[0]));
        // Written as a negation so that a value that is not a number fails too.
        if (!(d >= 1))
            return sqlite3_result_error(context, "InStr's start must be 1 or more", -1);
        // Cut to the largest 32-bit number first, since converting a double beyond the integer's
        // range has no defined result.
        start = d > 2147483647.0 ? 2147483647 : qint64(d);
    }
    bool withoutCase = true;
    if (argc == 4) {
        const int kind = sqlite3_value_numeric_type(argv[3]);
        // 9 stands for an argument that is no number; it is none of the accepted values, so it
        // ends in the error below.
        const double compare = kind == SQLITE_INTEGER || kind == SQLITE_FLOAT ? sqlite3_value_double(argv[3]) : 9;
        if (compare == 0)
            withoutCase = false;
        else if (compare != 1 && compare != 2 && compare != -1)
            return sqlite3_result_error(context, "InStr's compare must be 0, 1, 2 or -1", -1);
    }
    QString text, find;
    if (!TextArguments(context, argv, {{first, &text}, {first + 1, &find}}))
        return;
    sqlite3_result_int64(context, InStrAsAccess(start, text, find, withoutCase));
}

// Access's Replace(text, find, with), matching without regard to case.
void Replace(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(context);
    QString text, find, with;
    if (!TextArguments(context, argv, {{0, &text}, {1, &find}, {2, &with}}))
        return;
    // Bounded before it is built: a long replacement for a short text that
    // is found often would otherwise grow beyond what the engine accepts.
    if (!find.isEmpty() && with.size() > find.size()) {
        qint64 found = 0;
        for (qsizetype at = text.indexOf(find, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(find, at + find.size(), Qt::CaseInsensitive))
            ++found;
        // Ten matches of one character in a text of 10, replaced by 100 characters: (10 + 10 * 99)
        // * 2 = 2000 bytes. When the replacement is no longer than find, the result cannot grow
        // and the count is skipped.
        const qint64 bytes = (qint64(text.size()) + found * qint64(with.size() - find.size())) * 2;
        if (bytes > sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1))
            return sqlite3_result_error_toobig(context);
    }
    const QString result = ReplaceAsAccess(text, find, with);
    // The engine must copy the text, since result ends with this function. The size fits an int
    // because of the bound above, or because the result is no longer than the text.
    sqlite3_result_text16(context, result.utf16(), int(result.size() * 2), SQLITE_TRANSIENT);
}

// While tables are loaded everything is allowed; the user's query may only
// read, and call only the functions a reading query needs.
struct TGate
{
    // RunQuery sets this around LoadTable alone, whose CREATE, INSERT and transaction would
    // otherwise be denied.
    bool Loading = false;
    QString Refused;   // the first function refused
};

// The engine calls this while it prepares a statement, so a refusal shows up as a failed prepare.
// For a function, its name comes in the second of the text arguments. Actions not listed are
// denied by default.
int Authorize(void *data, int action, const char *, const char *name, const char *, const char *)
{
    auto *gate = static_cast<TGate *>(data);
    if (gate->Loading)
        return SQLITE_OK;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        if (name && FunctionAllowed(QString::fromUtf8(name)))
            return SQLITE_OK;
        if (gate->Refused.isEmpty())
            gate->Refused = QString::fromUtf8(name ? name : "?");
        return SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

// These names are read back in RunQuery to give values their type again, so a change here needs
// one there. BOOLEAN and the date types get the engine's numeric affinity, which turns a double
// without a fraction into an integer.
const char *DeclaredType(TColumnKind kind)
{
    switch (kind) {
    case TColumnKind::Boolean: return "BOOLEAN";
    case TColumnKind::Integer: return "INTEGER";
    case TColumnKind::Float: return "REAL";
    case TColumnKind::Decimal: return "NUMERIC";
    case TColumnKind::DateTime: return "DATETIME";
    case TColumnKind::DateTimeExtended: return "DATETIMEEXT";
    case TColumnKind::Text: return "TEXT COLLATE ACCESS";
    case TColumnKind::Binary: return "BLOB";
    }
    return "BLOB";
}

class TStatement
{
public:
    TStatement() = default;
    // Finalizing a null statement does nothing, so an object that was not prepared may be
    // destroyed as well. Copies are forbidden because two owners would finalize the same
    // statement.
    ~TStatement() { sqlite3_finalize(S); }
    TStatement(const TStatement &) = delete;
    TStatement &operator=(const TStatement &) = delete;
    sqlite3_stmt *S = nullptr;
};

QString Message(sqlite3 *db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

bool Exec(sqlite3 *db, const QString &sql, QString &error)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    error = QString::fromUtf8(message ? message : "failed");
    // The engine allocated the message, so it must go back through the engine's own free; its text
    // has been copied by then.
    sqlite3_free(message);
    return false;
}

// The database's table `table` as the engine's table `as` (the name the
// query wrote).
// Extended dates are held by the engine as the database's date doubles (so
// they compare and count as dates do); `exact` keeps each double's ticks,
// -1 where two values share a double.
using TExactDates = QHash<quint64, qint64>;

// The bit pattern serves as the key, so two doubles are the same entry just when they are
// identical.
quint64 Bits(double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// Must run with the gate's Loading set. ReadTable hands the fields to onColumns and the records to
// sink, which create the table and fill it within one transaction. After a failure the transaction
// stays open, and RunQuery gives up the whole database. Adds to dateColumns and exact, which
// gather over all loaded tables.
bool LoadTable(sqlite3 *db, TAccessFile &file, const QString &table, const QString &as, QString &error,
               QHash<QString, bool> &dateColumns, TExactDates &exact)
{
    std::vector<TColumn> columns;
    TStatement insert;
    bool prepared = false;
    const auto onColumns = [&](const std::vector<TColumn> &cols) {
        QString create = QStringLiteral("CREATE TABLE %1 (").arg(Quoted(as, u'"'));
        QString values;
        for (size_t i = 0; i < cols.size(); ++i) {
            create += QStringLiteral("%1%2 %3").arg(i ? QStringLiteral(", ") : QString(), Quoted(cols[i].Name, u'"'),
                                                   QLatin1String(DeclaredType(cols[i].Kind)));
            values += i ? QStringLiteral(", ?") : QStringLiteral("?");
        }
        create += u')';
        // With no fields or a failed CREATE, prepared stays false and sink turns records away.
        if (cols.empty() || !Exec(db, create, error))
            return;
        const QByteArray sql = QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(Quoted(as, u'"'), values).toUtf8();
        prepared = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &insert.S, nullptr) == SQLITE_OK;
        if (!prepared)
            error = Message(db);
    };
    QString insertError;
    const auto sink = [&](const std::vector<TValue> &record) {
        if (!prepared)
            return false;
        // A statement that has been stepped must be reset before it takes new bindings.
        sqlite3_reset(insert.S);
        for (size_t i = 0; i < record.size(); ++i) {
            const TValue &v = record[i];
            // The engine counts parameters from 1.
            const int at = int(i) + 1;
            switch (v.Type) {
            case TValueType::Null: sqlite3_bind_null(insert.S, at); break;
            // -1 as in Access, matching the (-1) that the translation writes for True.
            case TValueType::True: sqlite3_bind_int(insert.S, at, -1); break;
            case TValueType::False: sqlite3_bind_int(insert.S, at, 0); break;
            case TValueType::Integer: sqlite3_bind_int64(insert.S, at, v.Integer); break;
            case TValueType::Float:
            case TValueType::DateTime: sqlite3_bind_double(insert.S, at, v.Float); break;
            case TValueType::DateTimeExtended: {
                sqlite3_bind_double(insert.S, at, v.Float);
                // The first value with this double stores its ticks. A different one replaces them
                // by -1, which equals no later ticks value, so the entry remains ambiguous.
                const auto known = exact.constFind(Bits(v.Float));
                if (known == exact.constEnd())
                    exact.insert(Bits(v.Float), v.Integer);
                else if (*known != v.Integer)
                    exact.insert(Bits(v.Float), -1);
                break;
            }
            case TValueType::Text:
                sqlite3_bind_text16(insert.S, at, v.Text.utf16(), int(v.Text.size() * 2), SQLITE_TRANSIENT);
                break;
            case TValueType::Binary:
                sqlite3_bind_blob(insert.S, at, v.Bytes.constData(), int(v.Bytes.size()), SQLITE_TRANSIENT);
                break;
            }
        }
        if (sqlite3_step(insert.S) != SQLITE_DONE) {
            insertError = sqlite3_errcode(db) == SQLITE_TOOBIG
                              ? QStringLiteral("The table %1 cannot be read for the query: %2").arg(ShownName(table), TooBigMessage(db))
                              : Message(db);
            return false;
        }
        return true;
    };
    if (!Exec(db, QStringLiteral("BEGIN"), error))
        return false;
    const bool read = file.ReadTable(table, columns, onColumns, sink);
    if (!read) {
        error = file.Error;
        return false;
    }
    // The callbacks leave their reasons in error and insertError, so both are looked at even when
    // ReadTable itself reports success.
    if (!error.isEmpty() || !insertError.isEmpty()) {
        if (error.isEmpty())
            error = insertError;
        return false;
    }
    if (columns.empty()) {
        error = QStringLiteral("The table %1 has no fields").arg(ShownName(table));
        return false;
    }
    // A name is a date column when every loaded table that has it holds dates.
    for (const TColumn &c : columns) {
        const QString key = c.Name.toCaseFolded();
        const bool date = c.Kind == TColumnKind::DateTime || c.Kind == TColumnKind::DateTimeExtended;
        // The default true lets the first table decide, and later tables can only take the mark
        // away: Due as a date in one table and as text in another ends as no date.
        dateColumns.insert(key, dateColumns.value(key, true) && date);
    }
    return Exec(db, QStringLiteral("COMMIT"), error);
}

} // namespace

// False comes with a reason in error. The database lives for this one call and holds just the
// tables the query turned out to need.
bool RunQuery(TAccessFile &file, const QString &sql, TAnswerWriter &out, QString &error)
{
    const TTranslation t = TranslateAccessSql(sql);
    if (!t.Error.isEmpty()) {
        error = t.Error;
        return false;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = QStringLiteral("The query engine cannot start");
        // Even a failed open may leave a handle behind, which has to be closed.
        sqlite3_close(db);
        return false;
    }
    // Closes the database on any of the returns below. The query statement is declared later and
    // so is finalized before this runs.
    struct TClose
    {
        sqlite3 *Db;
        ~TClose() { sqlite3_close_v2(Db); }
    } close{db};
    TGate gate;
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    // A "name" (the translation of a [name]) that names no column must not
    // turn into a text, as the engine would otherwise take it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_create_collation_v2(db, "ACCESS", SQLITE_UTF16, nullptr, CompareWithoutCase, nullptr);
    // Bounded by what the reader can hold, not by the engine's own limit of
    // a billion bytes a value, which is more than the reader's memory: a
    // text the query builds stops it with "out of memory" instead of
    // ending the reader. The engine's own memory (the rows it keeps, the
    // values it converts) gets half of it, the rest is for the functions
    // below and the records on their way out.
    const qint64 memory = ProcessMemory();
    // A value gets 1/32 of the memory, but at least 1 MB and at most the limit the engine already
    // has. This must precede the loading, as TooBigMessage and Replace read the limit back.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH,
                  int(std::clamp<qint64>(memory / kMemoryPerValueByte, 1 << 20, sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1))));
    // This limit holds for the engine in the whole process, not for this connection alone.
    sqlite3_hard_heap_limit64(memory / 2);
    // Registered under the built-in name and argument count, this takes the place of the engine's
    // own function, for the LIKE operator as well.
    sqlite3_create_function_v2(db, "like", 2, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, OutOfMemoryAsError<Like>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 3, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, OutOfMemoryAsError<Like>, nullptr, nullptr, nullptr);
    // Access finds and replaces texts without regard to case, as it compares them.
    for (int n = 2; n <= 4; ++n)
        sqlite3_create_function_v2(db, "instr", n, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, OutOfMemoryAsError<InStr>, nullptr, nullptr,
                                   nullptr);
    sqlite3_create_function_v2(db, "replace", 3, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, OutOfMemoryAsError<Replace>, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "round", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Round, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "round", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Round, nullptr, nullptr, nullptr);
    sqlite3_set_authorizer(db, Authorize, &gate);

    const QString tableMissing = QStringLiteral("no such table: ");
    QSet<QString> loaded;
    QHash<QString, bool> dateColumns;
    TExactDates exact;
    TStatement query;
    // The engine itself finds which tables are needed: a failed prepare names one missing table,
    // which is loaded before the next try. For FROM a, b the first try loads a, the second b, and
    // the third succeeds. A failed prepare leaves query.S null, so nothing has to be finalized
    // between tries.
    for (;;) {
        const void *tail = nullptr;
        const int rc = sqlite3_prepare16_v3(db, t.Sql.utf16(), int(t.Sql.size() * 2), 0, &query.S, &tail);
        if (rc == SQLITE_OK) {
            // tail points into the translated text, so its distance from the start tells how much
            // is left after the first statement.
            const QString rest = tail ? QString(static_cast<const QChar *>(tail),
                                                t.Sql.size() - (static_cast<const QChar *>(tail) - reinterpret_cast<const QChar *>(t.Sql.utf16())))
                                      : QString();
            if (!query.S) {
                error = QStringLiteral("The query is empty");
                return false;
            }
            if (!rest.trimmed().isEmpty()) {
                error = QStringLiteral("The query holds more than one statement");
                return false;
            }
            break;
        }
        const QString message = Message(db);
        // Tested before the message, as a refused function has a reason of its own to tell.
        if (!gate.Refused.isEmpty()) {
            // The engine names it in lower case: as the query wrote it.
            const QRegularExpression written(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(gate.Refused)),
                                             QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch m = written.match(sql);
            error = QStringLiteral("The query uses the function %1, which is not supported")
                        .arg(ShownName(m.hasMatch() ? m.captured() : gate.Refused));
            return false;
        }
        if (!message.startsWith(tableMissing)) {
            error = QStringLiteral("The query cannot be run: %1").arg(message);
            return false;
        }
        QString name = message.mid(tableMissing.size());
        // The engine may name the table with its schema in front; the reader's file knows it
        // without.
        if (name.startsWith(QLatin1String("main.")))
            name = name.mid(5);
        const QString table = file.FindTable(name);
        // A name already loaded that is still missing would be loaded without end, so it is an
        // error like an unknown table.
        if (table.isEmpty() || loaded.contains(name)) {
            error = QStringLiteral("%1 is not a table in this database").arg(ShownName(name));
            return false;
        }
        loaded.insert(name);
        gate.Loading = true;
        const bool ok = LoadTable(db, file, table, name, error, dateColumns, exact);
        gate.Loading = false;
        if (!ok)
            return false;
    }
    // A second barrier behind Authorize, judged on the finished statement.
    if (!sqlite3_stmt_readonly(query.S)) {
        error = QStringLiteral("Only queries that read records (SELECT) are run");
        return false;
    }
    // Unbound parameters would count as Null and give a wrong answer without a word.
    if (sqlite3_bind_parameter_count(query.S) > 0) {
        error = QStringLiteral("The query asks for parameters, which are not given");
        return false;
    }
    const int columns = sqlite3_column_count(query.S);
    if (columns == 0) {
        error = QStringLiteral("The query gives no fields");
        return false;
    }
    // The fields Access types as dates: by the select list, where its
    // fields can be told from the answer's (a * stands for the rest).
    std::vector<bool> fieldDates;
    // Runs after the tables are in, because dateColumns is complete only then. Names that are not
    // in it count as no dates.
    if (!SelectListDates(t.Fields, [&](const QString &name) { return dateColumns.value(name, false); }, fieldDates, error))
        return false;
    std::vector<bool> computedDate(size_t(columns), false);
    {
        const qsizetype stars = std::count_if(t.Fields.begin(), t.Fields.end(), [](const TSelectField &f) { return f.Star; });
        const qsizetype fields = qsizetype(t.Fields.size());
        for (qsizetype i = 0, f = 0; i < columns && f < fields; ++i) {
            // One * can be measured: a, *, b with 6 columns leaves 6 - 2 = 4 for the star, so b is
            // column 5 counted from 0. With several stars their shares are unknown, and the
            // columns from the first star on keep false.
            if (t.Fields[size_t(f)].Star) {
                // The columns of one *: as many as the list leaves over.
                if (stars > 1)
                    break;
                const qsizetype starColumns = columns - (fields - 1);
                i += starColumns - 1;
                ++f;
                continue;
            }
            // Without a star the list and the answer must agree in number; if they do not, the
            // positions prove nothing and no column is marked.
            computedDate[size_t(i)] = fieldDates[size_t(f)] && (stars > 0 || fields == columns);
            ++f;
        }
    }
    QStringList names;
    std::vector<QByteArray> declared;
    for (int i = 0; i < columns; ++i) {
        const void *name = sqlite3_column_name16(query.S, i);
        names << (name ? QString::fromUtf16(static_cast<const char16_t *>(name)) : QString());
        // Null for an expression, as only a column taken straight from a table has a declared
        // type.
        const char *type = sqlite3_column_decltype(query.S, i);
        declared.push_back(QByteArray(type ? type : "").toUpper());
        // Max([Due]) has no declared type but was typed as a date, so it is treated as a date
        // column from here on.
        if (!type && computedDate[size_t(i)])
            declared.back() = "DATETIME";
    }
    // Sent before the first record, so an answer without records still has its fields.
    out.Columns(names);
    std::vector<TValue> record(static_cast<size_t>(columns));
    for (;;) {
        const int rc = sqlite3_step(query.S);
        if (rc == SQLITE_DONE)
            return true;
        if (rc != SQLITE_ROW) {
            error = QStringLiteral("The query stopped: %1").arg(sqlite3_errcode(db) == SQLITE_TOOBIG ? TooBigMessage(db) : Message(db));
            return false;
        }
        for (int i = 0; i < columns; ++i) {
            TValue &v = record[size_t(i)];
            // The record is reused from row to row. A fresh value clears what the last row left,
            // and for Null it is also the final one.
            v = TValue();
            const bool isBool = declared[size_t(i)] == "BOOLEAN";
            const bool isExtended = declared[size_t(i)] == "DATETIMEEXT";
            const bool isDate = declared[size_t(i)] == "DATETIME" || isExtended;
            switch (sqlite3_column_type(query.S, i)) {
            case SQLITE_INTEGER:
                if (isBool)
                    v.Type = sqlite3_column_int64(query.S, i) ? TValueType::True : TValueType::False;
                else if (isDate) {
                    // A date without a time arrives here: the column's numeric affinity stored
                    // 45000.0 as the integer 45000.
                    v.Type = TValueType::DateTime;
                    v.Float = sqlite3_column_double(query.S, i);
                } else {
                    v.Type = TValueType::Integer;
                    v.Integer = sqlite3_column_int64(query.S, i);
                }
                break;
            case SQLITE_FLOAT:
                v.Type = isDate ? TValueType::DateTime : TValueType::Float;
                v.Float = sqlite3_column_double(query.S, i);
                // The second condition is for computed dates, such as the Max of an extended
                // column, whose type is the plain DATETIME. A double not in the table, or shared
                // by two values, gives -1 and stays an ordinary date.
                if (isExtended || (isDate && !exact.isEmpty())) {
                    // An extended date read as it is: its exact ticks.
                    const qint64 ticks = exact.value(Bits(v.Float), -1);
                    if (ticks >= 0) {
                        v.Type = TValueType::DateTimeExtended;
                        v.Integer = ticks;
                    }
                }
                break;
            case SQLITE_TEXT: {
                // No memory for the value's UTF-16 form is no empty text.
                const void *text = sqlite3_column_text16(query.S, i);
                if (!text) {
                    error = QStringLiteral("The query stopped: out of memory");
                    return false;
                }
                v.Type = TValueType::Text;
                v.Text = FromUtf16(text, sqlite3_column_bytes16(query.S, i));
                break;
            }
            case SQLITE_BLOB:
                v.Type = TValueType::Binary;
                // The data is asked for before its size, as with texts, and copied because the
                // next step releases it.
                v.Bytes = QByteArray(static_cast<const char *>(sqlite3_column_blob(query.S, i)), sqlite3_column_bytes(query.S, i));
                break;
            default:
                break;
            }
        }
        out.Record(record);
        // A writer that takes no more ends the query early, but that is no failure of the query,
        // so the result is true and error stays untouched.
        if (!out.Good())
            return true;
    }
}

} // namespace mdbread
