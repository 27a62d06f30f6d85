#pragma once

// The Modbus master request tables (RTU and TCP) without any window: their
// columns and file layout, and the check of every row.

#include "tables/points/table_file.h"

namespace modbus_tables {

// Bytes of the exchange memory per direction; Positions run from 0 to this - 1.
constexpr int Memory_Size = 1439;
// Data rows of each table.
constexpr int Table_Rows = 2000;

// The read table (index 0) and the write table (index 1) of the RTU (`tcp`
// false) or TCP dialog.
std::vector<TTable_Shape> Shapes(bool tcp);

inline QString Root_Name() { return QStringLiteral("BACnet_to_Modbus"); }
// "SW_VERSION = 1.805" (RTU) or "SW_VERSION = 1.701" (TCP).
QString Version_Comment(bool tcp);

// The 17 Operation items, in order.
QStringList Operation_Items();

// True when the text is NOT a valid dotted address: four fields, each an
// integer 0..255 (the first three end at a "."; the fourth is all the rest).
bool Check_IP_Address(const QString &text);

// The first refusal among the rows in use of the read and the write table;
// none when every row passes.
TRefusal Check(bool tcp, const std::vector<TTable_Rows> &tables);

} // namespace modbus_tables
