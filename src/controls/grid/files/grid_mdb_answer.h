#pragma once

// What Debian's mdbtools programs print about an Access database, read back.
// Their output comes from a file a user handed us and from programs that may
// have stopped half-way, so every reader here takes it as untrusted bytes:
// bounds-checked, never throwing, and keeping the complete records read
// before the first fault (with the fault in Error).
//
// Two shapes are read:
//  - mdb-export -d TAB -e -Q: one line of field names, then one line per
//    record, fields separated by tabs; tab, line feed, carriage return and
//    backslash inside a value come escaped (\t \n \r \\), so a line is a
//    record and a tab a boundary.
//  - mdb-sql -P -d DELIMITER: a blank line, the names, one line per record and
//    a closing count ("3 Rows retrieved"). Values come as they are: the caller
//    passes a delimiter no value holds, and a line break inside a value is
//    told from a record's end by the kinds of the first and last fields (a
//    number, date or truth value never holds one).

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

namespace gridmdb {

// How a field's value reads as text; from the type names of "describe table".
enum class TFieldKind { Text, Integer, Float, Boolean, DateTime, Other };
TFieldKind KindOfType(const QString &typeName);

struct TField
{
    QString Name;
    TFieldKind Kind = TFieldKind::Other;
};

// The field names and the records read (every record has one text per name),
// and what went wrong, if anything, after the last of them.
struct TRecords
{
    QStringList Names;
    std::vector<QStringList> Rows;
    QString Error;
};

// A value as the grid shows it: numbers and dates in the regional settings,
// truth values as True and False; an empty value (also a missing one) is an
// empty text. `tool` is the raw value; dates come as "%Y-%m-%d %H:%M:%S" from
// mdb-export (IsoDates) and in the C locale's "%x %X" from mdb-sql.
QString ValueText(TFieldKind kind, QByteArrayView tool, bool isoDates);

// The fields of a table, from mdb-sql's answer to "describe table"; none
// when it could not be read whole.
std::vector<TField> ParseDescribe(QByteArrayView out, QByteArrayView delimiter, QString &error);

// The table a query reads, from the plan mdb-sql shows with "set showplan on";
// empty when it names none.
QString ParsePlanTable(QByteArrayView out);

// mdb-export's records of a table whose fields are `fields` (their names must
// head the output as they are).
TRecords ParseExport(QByteArrayView out, const std::vector<TField> &fields);

// mdb-sql's records; a field whose name matches one of `tableFields` (in any
// case) takes its kind, any other counts as Other.
TRecords ParseQueryAnswer(QByteArrayView out, QByteArrayView delimiter, const std::vector<TField> &tableFields);

} // namespace gridmdb
