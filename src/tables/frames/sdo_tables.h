#pragma once

// The CANopen edition's SDO tables without any window. The server table lists
// the objects of the converter's own dictionary that other nodes read and
// write (SDO_Server_CANopen.xml); the client table lists the objects the
// converter reads from and writes into other nodes (SDO_Client_CANopen.xml).
// Each has a read and a write table; every data byte of an object is tied to a
// position of the exchange memory.

#include "tables/points/table_file.h"

namespace sdo_tables {

enum class TRole { Server, Client };

// Positions of the exchange memory per direction: 0 to 5999.
constexpr int Memory_Size = 6000;

int Table_Rows(TRole role);
std::vector<TTable_Shape> Shapes(TRole role);
inline QString Root_Name() { return QStringLiteral("EtherNetIP_to_SDO_CANopen"); }

// Checks the rows in use of the read table, then the write table; the first
// refusal names its row and rule. `sizes` are the memory sizes of the read
// and the write table.
TRefusal Check(TRole role, const std::vector<TTable_Rows> &tables, int readSize = Memory_Size,
               int writeSize = Memory_Size);

} // namespace sdo_tables
