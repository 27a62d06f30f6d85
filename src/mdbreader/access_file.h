#pragma once

// An Access database read with Debian's libmdb, value by value: libmdb finds
// the records and splits them into fields; every value is then decoded here
// from its raw bytes, texts as the UTF-16 the database holds (so characters
// beyond the Basic Multilingual Plane survive), dates as the database's own
// double. The file is untrusted: a value that points outside its page or its
// file is reported, never followed.

#include <QByteArray>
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
enum class TColumnKind { Boolean, Integer, Float, Decimal, DateTime, Text, Binary };

struct TColumn
{
    QString Name;
    TColumnKind Kind = TColumnKind::Text;
};

enum class TValueType : unsigned char { Null, Integer, Float, True, False, DateTime, Text, Binary };

struct TValue
{
    TValueType Type = TValueType::Null;
    qint64 Integer = 0;
    double Float = 0;    // Float and DateTime
    QString Text;
    QByteArray Bytes;
};

// Receives a table's records one by one; false stops the reading.
using TRecordSink = std::function<bool(const std::vector<TValue> &record)>;

// Texts of the database: UTF-16LE, or Access's compressed form (FF FE, then
// one byte per character until a zero byte switches to two and back).
QString DecodeJet4Text(const unsigned char *bytes, size_t size);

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

    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

} // namespace mdbread
