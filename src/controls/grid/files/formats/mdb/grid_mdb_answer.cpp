/*
 * Turns the database reader's byte stream into grid texts in two passes over the same bytes. While
 * the answer arrives, TAnswerReader::Feed checks its items, keeps the field names and counts the
 * records without converting a value. Its position moves past an item only when the whole item is
 * there, so the bytes between RecordsBegin and RecordsEnd can be read later. ForEachCell then
 * walks those bytes and converts each cell. Both passes measure cells with SkipCell and so agree
 * on where a cell ends.
 */
#include "controls/grid/files/formats/mdb/grid_mdb_answer.h"

#include "controls/grid/files/containers/grid_load_limits.h"
#include "controls/grid/files/formats/mdb/mdb_answer_format.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/floatconv.h"

#include <cmath>
#include <cstring>

namespace gridmdb {

namespace {

using namespace mdbanswer;

// The caller has checked that four bytes lie at `at`. Building the value from unsigned bytes needs
// no alignment and no particular byte order of the machine: 2C 01 00 00 gives 300.
quint32 U32(QByteArrayView b, qsizetype at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(b.data() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint64 U64(QByteArrayView b, qsizetype at) { return quint64(U32(b, at)) | quint64(U32(b, at + 4)) << 32; }

double Double(QByteArrayView b, qsizetype at)
{
    const quint64 bits = U64(b, at);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

QString Utf16(QByteArrayView b, qsizetype at, qsizetype bytes)
{
    // Copied rather than read in place, since a text may start at an odd offset.
    QString s(bytes / 2, Qt::Uninitialized);
    std::memcpy(s.data(), b.data() + at, size_t(bytes / 2 * 2));
    return s;
}

// More leaves the position where it was, so the same item can be tried again; Bad means that
// further bytes cannot mend it.
enum class TStep { Done, More, Bad };

// A length-prefixed text at `pos`; More when it has not all arrived.
TStep Text(QByteArrayView b, qsizetype &pos, QString *into)
{
    if (b.size() - pos < 4)
        return TStep::More;
    const qsizetype bytes = U32(b, pos);
    if (bytes % 2)
        return TStep::Bad;
    // Checked before anything is allocated: a false length of 4 GB just waits for bytes.
    if (b.size() - pos - 4 < bytes)
        return TStep::More;
    if (into)
        *into = Utf16(b, pos + 4, bytes);
    pos += 4 + bytes;
    return TStep::Done;
}

// One cell at `pos`: its size without reading its value.
TStep SkipCell(QByteArrayView b, qsizetype &pos)
{
    if (pos >= b.size())
        return TStep::More;
    const auto type = static_cast<unsigned char>(b[pos]);
    switch (type) {
    case CellNull:
    case CellTrue:
    case CellFalse:
        ++pos;
        return TStep::Done;
    case CellInteger:
    case CellFloat:
    case CellDateTime:
    case CellDateTimeExtended:
        // The type byte and eight bytes of value.
        if (b.size() - pos < 9)
            return TStep::More;
        pos += 9;
        return TStep::Done;
    case CellText:
    case CellBinary: {
        if (b.size() - pos < 5)
            return TStep::More;
        const qsizetype bytes = U32(b, pos + 1);
        if (type == CellText && bytes % 2)
            return TStep::Bad;
        // A text of three UTF-16 units has length 6 and takes 11 bytes: type, four of length, six
        // of text.
        if (b.size() - pos - 5 < bytes)
            return TStep::More;
        pos += 5 + bytes;
        return TStep::Done;
    }
    // An unknown type has no known size, so the next cell could not be found.
    default:
        return TStep::Bad;
    }
}

QString DateText(double v)
{
    if (std::isfinite(v)) {
        try {
            return DateTimeToStr(v);
        } catch (const Exception &) {
        }
    }
    // Outside the calendar's years: the value as the database holds it.
    return FloatToStr(v);
}

// An extended date as the grid shows other dates (the time when it is not
// midnight), its seconds followed by their fraction where it has one.
QString ExtendedDateText(qint64 ticks)
{
    constexpr qint64 kTicksPerSecond = 10'000'000;
    constexpr qint64 kTicksPerDay = kTicksPerSecond * SecsPerDay;
    constexpr qint64 kDaysToDayZero = 693'593;      // 0001-01-01 to 1899-12-30
    constexpr qint64 kLastDay = 3'652'058;          // 9999-12-31
    // A count outside the years 1 to 9999 is shown as the bare number of ticks.
    if (ticks < 0 || ticks / kTicksPerDay > kLastDay)
        return QString::number(ticks);
    const qint64 inDay = ticks % kTicksPerDay;
    QString text = DateToStr(TDateTime(ticks / kTicksPerDay - kDaysToDayZero));
    if (inDay == 0)
        return text;
    // Only whole seconds go through FormatDateTime; the fraction is inserted as text and keeps up
    // to seven digits.
    const qint64 seconds = inDay / kTicksPerSecond;
    QString format = FormatSettings().LongTimeFormat;
    if (const qint64 fraction = inDay % kTicksPerSecond) {
        // The zeros on the left keep the place value: 500 ticks become "0000500", then "00005".
        // The fraction is not 0 here, so the chopping stops at a digit.
        QString digits = QString::number(fraction).rightJustified(7, u'0');
        while (digits.endsWith(u'0'))
            digits.chop(1);
        // After the seconds of the time's format, as a literal.
        const QString literal = u'"' + QString(FormatSettings().DecimalSeparator) + digits + u'"';
        const qsizetype s = format.indexOf(u's', 0, Qt::CaseInsensitive);
        if (s < 0) {
            format += literal;
        } else {
            // Past the whole run of s: with a point as separator, hh:nn:ss becomes hh:nn:ss".5"
            // for half a second.
            qsizetype e = s;
            while (e < format.size() && format[e].toLower() == u's')
                ++e;
            format.insert(e, literal);
        }
    }
    return text + u' ' + FormatDateTime(format, TDateTime(seconds) / SecsPerDay);
}

} // namespace

TAnswerReader::TAnswerReader(qint64 fixedCols, qint64 fixedRows) : FFixedCols(fixedCols), FFixedRows(fixedRows) {}

// Returns false so that Feed can end with it. FPos stays as the caller left it, which keeps the
// records before a fault readable.
bool TAnswerReader::Fail(TState state, const QString &why)
{
    FState = state;
    FError = why;
    return false;
}

bool TAnswerReader::Feed(QByteArrayView b)
{
    if (FState != TState::Reading)
        return false;
    if (FPos == 0) {
        if (b.isEmpty())
            return true;
        // Part of the magic is compared as far as it goes: "LWM" waits for more, "LWX" fails at
        // once.
        if (b.size() < kMagicSize)
            return std::memcmp(b.data(), kMagic, size_t(b.size())) == 0 ||
                   Fail(TState::Faulty, QStringLiteral("its answer does not begin as the grid's reader answers"));
        if (std::memcmp(b.data(), kMagic, kMagicSize) != 0)
            return Fail(TState::Faulty, QStringLiteral("its answer does not begin as the grid's reader answers"));
        FPos = kMagicSize;
    }
    for (;;) {
        if (FPos >= b.size())
            return true;
        const char item = b[FPos];
        // A trial position: when the item is cut short, FPos still points at its type byte and the
        // next call reads it again.
        qsizetype pos = FPos + 1;
        if (item == ItemError) {
            QString message;
            const TStep s = Text(b, pos, &message);
            if (s == TStep::More)
                return true;
            if (s == TStep::Bad)
                return Fail(TState::Faulty, QStringLiteral("its message is broken"));
            FPos = pos;
            return Fail(TState::Failed, message);
        }
        if (item == ItemEnd) {
            // RecordsEnd then takes in this item too; ForEachCell stops there because it is no
            // record.
            FPos = pos;
            if (!FHaveNames)
                return Fail(TState::Faulty, QStringLiteral("it ended without naming its fields"));
            FState = TState::Complete;
            return false;
        }
        if (item == ItemColumns) {
            if (FHaveNames)
                return Fail(TState::Faulty, QStringLiteral("it named its fields twice"));
            if (b.size() - pos < 4)
                return true;
            const qint64 count = U32(b, pos);
            pos += 4;
            // Refusing 0 also keeps the division by cols below from dividing by zero when there
            // are no fixed columns.
            if (count == 0 || count + FFixedCols > gridload::MaxLoadCount)
                return Fail(TState::Faulty, QStringLiteral("it gives %1 fields").arg(count));
            // Gathered apart from FNames, since a list cut short is read again from its first
            // name.
            QStringList names;
            for (qint64 i = 0; i < count; ++i) {
                QString name;
                const TStep s = Text(b, pos, &name);
                if (s == TStep::More)
                    return true;
                if (s == TStep::Bad)
                    return Fail(TState::Faulty, QStringLiteral("a field name is broken"));
                names << name;
            }
            FNames = names;
            FHaveNames = true;
            // The most records the grid holds beside its fixed rows (one
            // row stays for an empty answer).
            const qint64 cols = count + FFixedCols;
            // With room for 1000 cells, four fields and one fixed column give 200 rows; two fixed
            // rows leave 198 records, unless MaxLoadCount is lower.
            FMaxRecords = std::min<qint64>(gridload::MaxLoadCount, gridload::MaxLoadCells / cols) - FFixedRows;
            FPos = pos;
            FRecordsBegin = pos;
            continue;
        }
        if (item == ItemRecord) {
            if (!FHaveNames)
                return Fail(TState::Faulty, QStringLiteral("a record came before the field names"));
            for (qsizetype i = 0; i < FNames.size(); ++i) {
                const TStep s = SkipCell(b, pos);
                if (s == TStep::More)
                    return true;
                if (s == TStep::Bad)
                    return Fail(TState::Faulty, QStringLiteral("record %1 is broken").arg(FRecords + 1));
            }
            // Exactly FMaxRecords records pass; the next one ends the reading and is left outside
            // RecordsEnd.
            if (FRecords >= FMaxRecords)
                return Fail(TState::TooLarge, QString());
            ++FRecords;
            FPos = pos;
            continue;
        }
        return Fail(TState::Faulty, QStringLiteral("after %1 records it holds bytes of no kind it knows").arg(FRecords));
    }
}

// `fields` must be the number of names the reader found, or cells and record starts would be taken
// from the wrong bytes.
void ForEachCell(QByteArrayView b, qsizetype begin, qsizetype end, int fields,
                 const std::function<void(qint64 record, int field, const QString &text)> &cell)
{
    b = b.first(std::min(end, b.size()));
    qsizetype pos = begin;
    for (qint64 record = 0; pos < b.size() && b[pos] == char(ItemRecord); ++record) {
        ++pos;
        for (int f = 0; f < fields; ++f) {
            // Keeps the place of the type byte while SkipCell moves pos past the cell; pos - at -
            // 5 is then the length of a text or binary value.
            const qsizetype at = pos;
            if (SkipCell(b, pos) != TStep::Done)
                return;
            QString text;
            switch (static_cast<unsigned char>(b[at])) {
            case CellTrue: text = QStringLiteral("True"); break;
            case CellFalse: text = QStringLiteral("False"); break;
            case CellInteger: text = QString::number(qint64(U64(b, at + 1))); break;
            case CellFloat: {
                const double d = Double(b, at + 1);
                text = std::isfinite(d) ? FloatToStr(d) : QString();
                break;
            }
            case CellDateTime: text = DateText(Double(b, at + 1)); break;
            case CellDateTimeExtended: text = ExtendedDateText(qint64(U64(b, at + 1))); break;
            case CellText: text = Utf16(b, at + 5, pos - at - 5); break;
            case CellBinary: text = QString::fromLatin1(QByteArray(b.data() + at + 5, pos - at - 5).toHex().toUpper()); break;
            // CellNull keeps the empty text; SkipCell has already turned away unknown types.
            default: break;
            }
            cell(record, f, text);
        }
    }
}

} // namespace gridmdb
