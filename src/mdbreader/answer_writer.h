#pragma once

// Writes the reader's answer in the grid's stream format
// (controls/grid/files/formats/mdb/mdb_answer_format.h) to standard output.

#include "mdbreader/access_file.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <vector>

namespace mdbread {

class TAnswerWriter
{
public:
    explicit TAnswerWriter(std::FILE *out);
    ~TAnswerWriter();
    TAnswerWriter(const TAnswerWriter &) = delete;
    TAnswerWriter &operator=(const TAnswerWriter &) = delete;

    void Columns(const QStringList &names);
    void Record(const std::vector<TValue> &values);
    void Error(const QString &message);
    void End();

    // False once a write failed (the grid stopped reading).
    bool Good() const { return FGood; }

private:
    void WriteRecord(const std::vector<TValue> &values);
    void Text(const QString &text);
    void U32(quint32 v);
    void U64(quint64 v);
    void Flush();

    std::FILE *FOut;
    QByteArray FBuffer;
    bool FGood = true;
};

} // namespace mdbread
