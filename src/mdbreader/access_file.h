#pragma once

// An Access database read with Debian's libmdb, value by value: libmdb finds
// the records and splits them into fields; every value is then decoded here
// from its raw bytes, texts as the UTF-16 the database holds (so characters
// beyond the Basic Multilingual Plane survive), dates as the database's own
// double. The file is untrusted: a value that points outside its page or its
// file is reported, never followed.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mdbread {

// How a column's values read; decides the cell types of the answer and the
// declared types of the query engine's tables.
// Decimal: a whole value as an integer (exact to 18 digits), else a double.
// DateTimeExtended: Access 2019's "Date/Time Extended", to 100 nanoseconds
// over years 1 to 9999.
enum class TColumnKind { Boolean, Integer, Float, Decimal, DateTime, DateTimeExtended, Text, Binary };

struct TColumn
{
    QString Name;
    TColumnKind Kind = TColumnKind::Text;
};

enum class TValueType : unsigned char { Null, Integer, Float, True, False, DateTime, DateTimeExtended, Text, Binary };

// Ticks of 100 nanoseconds in a day, and the days from 0001-01-01 to the
// database's day 0 (1899-12-30).
constexpr qint64 kTicksPerDay = 864'000'000'000;
constexpr qint64 kDaysToDayZero = 693'593;

struct TValue
{
    TValueType Type = TValueType::Null;
    qint64 Integer = 0;  // Integer; for DateTimeExtended the ticks since 0001-01-01 00:00
    double Float = 0;    // Float and DateTime; for DateTimeExtended its nearest date double
    QString Text;
    QByteArray Bytes;
};

// Receives a table's records one by one; false stops the reading.
using TRecordSink = std::function<bool(const std::vector<TValue> &record)>;

// Texts of the database: UTF-16LE, or Access's compressed form (FF FE, then
// one byte per character until a zero byte switches to two and back).
QString DecodeJet4Text(const unsigned char *bytes, size_t size);

// A "Date/Time Extended" value: 42 ASCII bytes, 19 digits of days since
// 0001-01-01, ':', 12 digits of seconds into the day and 7 of 100-ns ticks,
// then ":7 ". False when the bytes are not of that form or out of the years
// 1 to 9999.
bool DecodeExtendedDate(const unsigned char *bytes, size_t size, TValue &value);

// A calculated column's Decimal (its value after the calculated value's
// header): a 2-byte length, the scale, the sign (not 0: negative), then the
// unscaled integer in groups of 4 and 8 bytes, most significant first, each
// group little-endian. False when the bytes are not of that form.
bool DecodeCalculatedDecimal(const unsigned char *bytes, size_t size, TValue &value);

// A name as it stands inside a message: cut, so that the message's own words
// survive a name of any length.
QString ShownName(const QString &name);

class TAccessFile
{
public:
    TAccessFile();
    ~TAccessFile();
    TAccessFile(const TAccessFile &) = delete;
    TAccessFile &operator=(const TAccessFile &) = delete;

    // False with Error set when the file is no database that can be read.
    bool Open(const QString &fileName);

    // The user tables' names as the database spells them; the one matching
    // `name` without regard to case (as the database's engine matches them),
    // empty when none does.
    QStringList TableNames() const;
    QString FindTable(const QString &name) const;

    // Reads the table's columns (into `columns`, then `onColumns`) and then
    // every record into `sink`. False
    // with Error set when the table cannot be read or a record cannot be
    // decoded; the records before it have reached the sink.
    bool ReadTable(const QString &table, std::vector<TColumn> &columns,
                   const std::function<void(const std::vector<TColumn> &)> &onColumns, const TRecordSink &sink);

    QString Error;

private:
    // Reads the table whose definition starts on `page`, as ReadTable does;
    // with `only`, the other columns' values are not read (they stay null).
    bool ReadDefinition(const QString &name, unsigned long page, std::vector<TColumn> &columns,
                        const std::function<void(const std::vector<TColumn> &)> &onColumns, const TRecordSink &sink,
                        const QStringList &only = {});
    // The result types of the calculated columns of the table whose
    // definition starts on `page`, by their case-folded names.
    QHash<QString, int> ResultTypes(unsigned long page);

    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

} // namespace mdbread
