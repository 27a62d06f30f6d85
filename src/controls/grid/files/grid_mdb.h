#pragma once

// Access databases read through Debian's mdbtools programs
// (mdb-sql, mdb-export). The programs run as child processes with limits on
// time, memory and output, so a damaged database costs a message, not the
// program; their answers are read by grid_mdb_answer.

#include "controls/grid/files/grid_mdb_answer.h"
#include "platform/rtl/exceptions.h"

#include <QString>

// A failure of the database tools, in their own words where they gave any.
class EDatabaseError : public Exception
{
public:
    using Exception::Exception;
};

namespace gridmdb {

// The records of an SQL query in mdbtools' dialect. A query of a whole table
// ("SELECT * FROM name") goes through mdb-export, which gives every value
// exactly; any other through mdb-sql, which prints dates with two-digit
// years. Raises EDatabaseError when a tool is not installed; every other
// failure comes back in Error, after the records read before it.
TRecords ReadQuery(const QString &fileName, const QString &sql);

} // namespace gridmdb
