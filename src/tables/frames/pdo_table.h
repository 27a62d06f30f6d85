#pragma once

// The CANopen PDO tables without any window: the receive and the transmit
// PDOs of PDO_CANopen.xml, their columns and the check of their rows.

#include "tables/points/table_file.h"

namespace pdo_table {

constexpr int Table_Rows = 30;
// Positions of the exchange memory a PDO byte may address, per direction.
constexpr int Memory_Size = 6000;

// Receive table first, then the transmit table.
std::vector<TTable_Shape> Shapes();
inline QString Root_Name() { return QStringLiteral("EtherNetIP_to_SDO_CANopen"); }

// The first refused row of the receive table, else of the transmit table.
// `nIn` / `nOut`: the positions the receive / transmit addresses may use.
TRefusal Check(const std::vector<TTable_Rows> &tables, int nIn = Memory_Size, int nOut = Memory_Size);

} // namespace pdo_table
