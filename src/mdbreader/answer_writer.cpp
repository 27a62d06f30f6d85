/*
 * Turns column names, records, an error and an end mark into tagged binary items, gathered in one
 * byte buffer and written to a C stream. The constructor puts the magic bytes first, so they
 * precede every item. Records leave the buffer once it reaches 64 KiB, while an error or the end
 * mark is flushed at once and the destructor flushes what remains. After a failed write FGood
 * stays false and later bytes are dropped.
 */
#include "mdbreader/answer_writer.h"

#include "controls/grid/files/formats/mdb/mdb_answer_format.h"

#include <cstring>
#include <new>

namespace mdbread {

namespace {
constexpr qsizetype kFlushAt = 1 << 16;
}

TAnswerWriter::TAnswerWriter(std::FILE *out) : FOut(out)
{
    FBuffer.reserve(kFlushAt * 2);
    FBuffer.append(mdbanswer::kMagic, mdbanswer::kMagicSize);
}

TAnswerWriter::~TAnswerWriter() { Flush(); }

void TAnswerWriter::U32(quint32 v)
{
    // The lowest byte goes first whatever the machine's own order: 0x0102 is written as 02 01 00
    // 00.
    for (int i = 0; i < 4; ++i)
        FBuffer.append(char(v >> (8 * i)));
}

void TAnswerWriter::U64(quint64 v)
{
    for (int i = 0; i < 8; ++i)
        FBuffer.append(char(v >> (8 * i)));
}

void TAnswerWriter::Text(const QString &text)
{
    // The length counts bytes, not characters: "ab" gives 4, then 61 00 62 00.
    U32(quint32(text.size() * 2));
    for (QChar c : text) {
        FBuffer.append(char(c.unicode() & 0xff));
        FBuffer.append(char(c.unicode() >> 8));
    }
}

void TAnswerWriter::Flush()
{
    // Flushing the stream as well makes a failed write show in FGood here, where the caller can
    // still stop reading.
    if (FGood && !FBuffer.isEmpty())
        FGood = std::fwrite(FBuffer.constData(), 1, size_t(FBuffer.size()), FOut) == size_t(FBuffer.size()) &&
                std::fflush(FOut) == 0;
    // Emptied after a failure too, so that unwanted records do not pile up in memory.
    FBuffer.clear();
}

void TAnswerWriter::Columns(const QStringList &names)
{
    FBuffer.append(char(mdbanswer::ItemColumns));
    U32(quint32(names.size()));
    for (const QString &n : names)
        Text(n);
}

void TAnswerWriter::Record(const std::vector<TValue> &values)
{
    // A record whose writing ran out of memory leaves no part of it behind,
    // so that the message after it reads as one.
    const qsizetype start = FBuffer.size();
    try {
        WriteRecord(values);
    } catch (const std::bad_alloc &) {
        FBuffer.truncate(start);
        throw;
    }
    // Tested only after a whole record, so the buffer can pass the threshold by that record's
    // size.
    if (FBuffer.size() >= kFlushAt)
        Flush();
}

void TAnswerWriter::WriteRecord(const std::vector<TValue> &values)
{
    // No cell count is written, so the cells must match the columns in number and order.
    FBuffer.append(char(mdbanswer::ItemRecord));
    for (const TValue &v : values) {
        switch (v.Type) {
        case TValueType::Null: FBuffer.append(char(mdbanswer::CellNull)); break;
        case TValueType::True: FBuffer.append(char(mdbanswer::CellTrue)); break;
        case TValueType::False: FBuffer.append(char(mdbanswer::CellFalse)); break;
        case TValueType::Integer:
            FBuffer.append(char(mdbanswer::CellInteger));
            U64(quint64(v.Integer));
            break;
        case TValueType::Float:
        case TValueType::DateTime: {
            FBuffer.append(char(v.Type == TValueType::Float ? mdbanswer::CellFloat : mdbanswer::CellDateTime));
            quint64 bits;
            // Copies the bit pattern without converting the number: 1.0 travels as
            // 0x3FF0000000000000.
            std::memcpy(&bits, &v.Float, sizeof bits);
            U64(bits);
            break;
        }
        case TValueType::DateTimeExtended:
            FBuffer.append(char(mdbanswer::CellDateTimeExtended));
            U64(quint64(v.Integer));
            break;
        case TValueType::Text:
            FBuffer.append(char(mdbanswer::CellText));
            Text(v.Text);
            break;
        case TValueType::Binary:
            FBuffer.append(char(mdbanswer::CellBinary));
            U32(quint32(v.Bytes.size()));
            FBuffer.append(v.Bytes);
            break;
        }
    }
}

void TAnswerWriter::Error(const QString &message)
{
    FBuffer.append(char(mdbanswer::ItemError));
    Text(message);
    Flush();
}

void TAnswerWriter::End()
{
    FBuffer.append(char(mdbanswer::ItemEnd));
    Flush();
}

} // namespace mdbread
