#pragma once

// Access databases read by the program's own reader, loomwright-mdb (built
// beside the program; src/mdbreader), as a child process with limits on time,
// memory and output, so that a damaged database costs a message, not the
// program. Its answer is read by grid_mdb_answer while it arrives.

#include "controls/grid/files/formats/mdb/grid_mdb_answer.h"
#include "platform/rtl/exceptions.h"
#include "platform/services/program_output.h"

#include <QByteArray>
#include <QString>

// A failure of the database reader, in its own words where it gave any.
class EDatabaseError : public Exception
{
public:
    using Exception::Exception;
};

namespace gridmdb {

// The limits the reader runs with: one deadline for a whole table or query
// (30 seconds; the grid waits for it on the calling thread, under the
// hourglass), 1 GB of address space, 256 MB of answer. Messages name them as
// they are; the tests shorten them.
TOutputLimits &ReaderLimits();

// The reader program: beside the running program, unless one was named
// (the tests name the one of their build); an empty path goes back to that.
QString ReaderProgram();
void SetReaderProgram(const QString &path);

struct TAnswer
{
    QByteArray Stream;
    QStringList Names;
    qint64 Records = 0;
    qsizetype Begin = 0, End = 0;   // the records' bytes in Stream (ForEachCell)
    bool TooLarge = false;          // more records than the grid takes
    QString Error;                  // what went wrong after the records, if anything
};

// The records of an Access SQL query; a query of a whole table
// ("SELECT * FROM name") is read as the table, record by record. The grid's
// fixed columns and rows count toward its limit. Raises EDatabaseError when
// the reader is missing; every other failure comes back in Error.
TAnswer ReadQuery(const QString &fileName, const QString &sql, qint64 fixedCols, qint64 fixedRows);

// A message of the reader made readable: its first distinct lines, each cut
// to a readable length, a flood of one line counted once.
QString ReadableMessage(const QString &what, const QByteArray &toolSaid);

} // namespace gridmdb
