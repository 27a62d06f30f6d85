#pragma once

// The binary record format of the grid's cell stream: each record is "TPF0",
// the record's class name, an empty object name, a list of named properties
// (nested ones by dotted path) ended by a 0 byte, and a 0 byte for the empty
// list of child records. This file only knows records and values; what the
// grid's records hold is in grid_bin_stream.h.
//
// Reading is bounds-checked throughout: a truncated record, an unknown value
// type or a length beyond the data raises EReadError, never reads past the end.

#include "platform/rtl/exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class TStream;

// The stream reader's error: a malformed or truncated record.
class EReadError : public EFileError
{
public:
    using EFileError::EFileError;
};

namespace gridbin {

// Value type bytes of the format.
enum TValueType : std::uint8_t {
    vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaExtended = 5, vaString = 6,
    vaIdent = 7, vaFalse = 8, vaTrue = 9, vaBinary = 10, vaSet = 11, vaLString = 12,
    vaWString = 18, vaUTF8String = 20
};

// One decoded value: Int for the integer types, Float for vaExtended, Text for
// the text types and identifiers, Bytes for vaBinary, List for vaSet names and
// for the text items of a vaList.
struct TBinValue
{
    TValueType Type = vaNull;
    std::int32_t Int = 0;
    double Float = 0;
    QString Text{};
    QByteArray Bytes{};
    QStringList List{};

    bool IsInteger() const { return Type == vaInt8 || Type == vaInt16 || Type == vaInt32; }
    bool IsText() const
    {
        return Type == vaString || Type == vaLString || Type == vaWString || Type == vaUTF8String;
    }
};

struct TBinProperty
{
    QString Name;
    TBinValue Value;
};

struct TBinRecord
{
    QString ClassName;
    std::vector<TBinProperty> Properties;
    // The property of that name, or null.
    const TBinProperty *Find(const QString &name) const;
};

// Builds one record. Values are appended in call order.
class TBinRecordWriter
{
public:
    explicit TBinRecordWriter(const QString &className);
    // The smallest of vaInt8, vaInt16, vaInt32 that holds the value.
    void Integer(const QString &name, std::int32_t value);
    // Left out when the text is empty; the value type follows the text rule.
    void Text(const QString &name, const QString &value);
    void Boolean(const QString &name, bool value);
    void Ident(const QString &name, const QString &value);
    // vaExtended, the 10-byte extended-precision form.
    void Extended(const QString &name, double value);
    void Set(const QString &name, const QStringList &names);
    void Binary(const QString &name, const QByteArray &bytes);
    // A vaList of text values, ended by vaNull.
    void TextList(const QString &name, const QStringList &items);
    // The record with its two closing bytes.
    QByteArray Finish() const;

private:
    void Name(const QString &name);
    void TextValue(const QString &value);
    QByteArray FBytes;
};

// The value type a text gets: u = UTF-8 byte count, n = UTF-16 code units.
TValueType TextValueType(const QString &text);
// The 10-byte x87 extended form of a double and back.
QByteArray EncodeExtended(double value);
double DecodeExtended(const char *bytes);

// Single values for encoders that build records of a fixed shape themselves:
// a short string (names), an integer value and a text value, each appended.
void AppendShortString(QByteArray &out, const QString &s);
void AppendIntegerValue(QByteArray &out, std::int32_t value);
void AppendTextValue(QByteArray &out, const QString &value);
// One value at `pos` (type byte and payload); `pos` moves past it.
TBinValue ReadValue(const QByteArray &bytes, qsizetype &pos);

// Reads one record from the stream's position; EReadError on malformed data.
TBinRecord ReadRecord(TStream &stream);
// The same over bytes, from `pos`, which moves past the record.
TBinRecord ReadRecord(const QByteArray &bytes, qsizetype &pos);

} // namespace gridbin
