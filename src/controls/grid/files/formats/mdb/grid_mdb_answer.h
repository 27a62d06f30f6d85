#pragma once

// The answer of the database reader (loomwright-mdb), read as it arrives.
// It comes from a program working on a file a user handed us, so it is taken
// as untrusted bytes: every length is checked against what arrived, nothing
// raises, and the records complete before a fault stay readable.
//
// The reader counts the records while they arrive and stops wanting more
// once the grid could not hold them, so an answer costs memory in proportion
// to the grid's limit, not to what the database holds.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

namespace gridmdb {

class TAnswerReader
{
public:
    enum class TState {
        Reading,    // more may come
        Complete,   // the answer ended as it should
        Failed,     // the database reader stopped with a message (Error)
        Faulty,     // the stream broke its own rules (Error says how)
        TooLarge,   // more records than the grid takes beside FixedCols and FixedRows
    };

    TAnswerReader(qint64 fixedCols, qint64 fixedRows);

    // Reads what the stream (everything that arrived so far, the same bytes
    // again with more behind them) adds; false once no more is wanted.
    bool Feed(QByteArrayView stream);

    TState State() const { return FState; }
    const QString &Error() const { return FError; }
    const QStringList &Names() const { return FNames; }
    qint64 Records() const { return FRecords; }
    // The bytes of the whole records read, for ForEachCell.
    qsizetype RecordsBegin() const { return FRecordsBegin; }
    qsizetype RecordsEnd() const { return FPos; }

private:
    bool Fail(TState state, const QString &why);

    qint64 FFixedCols, FFixedRows;
    TState FState = TState::Reading;
    QString FError;
    QStringList FNames;
    bool FHaveNames = false;
    qint64 FMaxRecords = 0;
    qint64 FRecords = 0;
    qsizetype FPos = 0;
    qsizetype FRecordsBegin = 0;
};

// The cells of the records in [begin, end) of a stream a TAnswerReader has
// read, as the grid shows them: numbers and dates in the regional settings,
// truth values as True and False, binary values as hexadecimal digits, an
// empty value as an empty text.
void ForEachCell(QByteArrayView stream, qsizetype begin, qsizetype end, int fields,
                 const std::function<void(qint64 record, int field, const QString &text)> &cell);

} // namespace gridmdb
