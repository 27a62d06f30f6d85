#pragma once

// The SNMP manager access table without any window: the requests the
// converter sends to SNMP agents, the file SNMP_Manager.xml and the check of
// its rows.

#include "tables/points/table_file.h"

namespace snmp_manager_table {

constexpr int Table_Rows = 496;
// Positions 0 to 1439 of the exchange memory.
constexpr int Array_Bytes = 1440;
// The converter's room for the OIDs, users and passwords of all requests
// (each text with its terminating zero, plus one).
constexpr int Max_Text_Total = 45056;

// One table, its rows directly under the root; the key is the IP Address.
std::vector<TTable_Shape> Shapes();
inline QString Root_Name() { return QStringLiteral("SNMP_Agent_Access"); }
// "SW_VERSION = 1.207" for the SNMP manager edition; empty for any other type.
QString Version_Comment(int converterType);

// Checks the rows in use; then the room the texts of all enabled rows take.
TRefusal Check(const TTable_Rows &rows);

} // namespace snmp_manager_table
