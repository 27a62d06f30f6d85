#pragma once

// The DeviceNet master network table without any window: one row per slave
// (node ID, input and output byte counts, mnemonic) in DNETM_Net.xml.

#include "tables/points/table_file.h"

namespace dnet_table {

constexpr int Table_Rows = 64;

std::vector<TTable_Shape> Shapes();
inline QString Root_Name() { return QStringLiteral("DNET_Net"); }
inline QString Version_Comment() { return QStringLiteral("SW_VERSION = 1.000"); }

// The first refused row; duplicate IDs are allowed.
TRefusal Check(const TTable_Rows &rows);

} // namespace dnet_table
