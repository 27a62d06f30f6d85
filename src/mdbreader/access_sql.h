#pragma once

// Queries in Access's SQL, run by an embedded SQLite over the tables they
// name, each read whole from the database when the query first needs it.
// What Access writes differently is translated: TOP n, [bracketed names],
// "double-quoted texts", #date# literals, True and False, & for joining
// texts; texts compare, match and are found (=, <, LIKE, ORDER BY, GROUP BY,
// InStr, Replace) without regard to case, as the database's own engine
// compares them.

#include "mdbreader/access_file.h"
#include "mdbreader/answer_writer.h"

#include <QString>

#include <functional>
#include <vector>

namespace mdbread {

enum class TToken { Space, Word, Number, Text, Name, Date, Other };

// A piece of the query as written: a word, a number, a 'text' (quoted for
// SQLite), a [name] (held "quoted"), a #date# (held as its day number) or a
// sign.
struct TPiece
{
    TToken Kind;
    QString Text;
};

// A field of the outermost select list: its pieces without blanks (the
// alias with them), or a * (t.* too).
struct TSelectField
{
    std::vector<TPiece> Pieces;
    bool Star = false;
};

// The query in SQLite's words; Error set when it cannot be translated.
struct TTranslation
{
    QString Sql;
    QString Error;
    std::vector<TSelectField> Fields;
};
TTranslation TranslateAccessSql(const QString &sql);

// Which fields of the select list are dates, as Access types them: a date
// column, a #date#, Date(), Now() and Time(); a date plus or minus a number
// (a date minus a date is a number of days); the MIN, MAX, SUM or AVG of a
// date; IIf of two dates. False with `error` set for what Access computes
// otherwise than the query engine and is not supported (a date joined to a
// text, IIf of a date and another value). One entry per field (a * is
// false); `isDateColumn` tells a column's name (case-folded) from others.
bool SelectListDates(const std::vector<TSelectField> &fields, const std::function<bool(const QString &)> &isDateColumn,
                     std::vector<bool> &dates, QString &error);

// Access's Round: to `digits` places, a half to the even neighbour, of the
// decimal value the number shows (its shortest decimal form), so that
// Round(2.5) is 2, Round(0.125, 2) is 0.12 and Round(2.675, 2) is 2.68.
double RoundAsAccess(double value, int digits);

// The functions a query may call: the ones Access shares with the query
// engine (their names in lower case), and those the translation writes.
bool FunctionAllowed(const QString &name);

// A #date# literal's text (between the #) as the database's date value:
// month/day/year or year-month-day, with or without a time (24 hours, or
// 12 with AM and PM), or a time alone. False when it is none.
bool ParseDateLiteral(const QString &text, double &value);

// Whether `text` matches the LIKE pattern (% any run, _ one character,
// `escape` taking the next character as it is), without regard to case.
bool LikeMatches(const QString &pattern, const QString &text, char32_t escape = 0);

// Access's InStr: the 1-based position of `find` in `text` at or after
// `start` (>= 1), counted in UTF-16 units as Access counts a text's length;
// 0 when it is not there or `text` is empty; `start` itself for an empty
// `find` inside the text. `withoutCase` is the text compare Access's queries
// use unless a binary compare is asked for.
qint64 InStrAsAccess(qint64 start, const QString &text, const QString &find, bool withoutCase);

// Access's Replace in a query: every `find` in `text` (left to right, not
// overlapping, without regard to case) becomes `with`; an empty `find`
// changes nothing.
QString ReplaceAsAccess(const QString &text, const QString &find, const QString &with);

// Runs the query and writes its answer; false with `error` set when it could
// not be run or stopped (the records written before stay).
bool RunQuery(TAccessFile &db, const QString &sql, TAnswerWriter &out, QString &error);

} // namespace mdbread
