#pragma once

// Queries in Access's SQL, run by an embedded SQLite over the tables they
// name, each read whole from the database when the query first needs it.
// What Access writes differently is translated: TOP n, [bracketed names],
// "double-quoted texts", #date# literals, True and False, & for joining
// texts; texts compare and match (=, <, LIKE, ORDER BY, GROUP BY) without
// regard to case, as the database's own engine compares them.

#include "mdbreader/access_file.h"
#include "mdbreader/answer_writer.h"

#include <QString>

namespace mdbread {

// The query in SQLite's words; Error set when it cannot be translated.
struct TTranslation
{
    QString Sql;
    QString Error;
    // Per field of the outermost select list, the column whose MIN or MAX it
    // is (so that a date stays a date), else empty; empty throughout when the
    // list holds a * (its fields are not known here).
    QStringList Extremes;
};
TTranslation TranslateAccessSql(const QString &sql);

// A #date# literal's text (between the #) as the database's date value:
// month/day/year or year-month-day, with or without a time (24 hours, or
// 12 with AM and PM), or a time alone. False when it is none.
bool ParseDateLiteral(const QString &text, double &value);

// Whether `text` matches the LIKE pattern (% any run, _ one character,
// `escape` taking the next character as it is), without regard to case.
bool LikeMatches(const QString &pattern, const QString &text, char32_t escape = 0);

// Runs the query and writes its answer; false with `error` set when it could
// not be run or stopped (the records written before stay).
bool RunQuery(TAccessFile &db, const QString &sql, TAnswerWriter &out, QString &error);

} // namespace mdbread
