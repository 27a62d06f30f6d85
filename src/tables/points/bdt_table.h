#pragma once

// The BACnet/IP broadcast distribution table without any window: its columns,
// file layout and the check of its rows.

#include "tables/points/table_file.h"

namespace bdt_table {

constexpr int Table_Rows = 10;

std::vector<TTable_Shape> Shapes();
inline QString Root_Name() { return QStringLiteral("BACnet_BDT"); }
// "SW_VERSION = ..." of the converter type; empty for a type without a version here.
QString Version_Comment(int converterType);

// Checks every row (not only those before the first empty IP Address): a row
// without an IP Address or not enabled passes.
TRefusal Check(const TTable_Rows &rows);

} // namespace bdt_table
