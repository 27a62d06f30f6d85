#pragma once

// The SNMP trap table of the SNMP agent edition without any window: the read
// list (objects the converter sends as traps) and the write list (objects
// written into its memory), the file SNMP_Trap.xml and the check of its rows.

#include "tables/points/table_file.h"

namespace snmp_trap_table {

constexpr int Table_Rows = 256;
// Positions 0 to 1023 of each side of the exchange memory.
constexpr int Array_Bytes = 1024;

enum Table { Read = 0, Write = 1 };

// The read table (section SNMP_Trap_Read) and the write table (SNMP_Trap_Write);
// the key of both is the Community Name.
std::vector<TTable_Shape> Shapes();
inline QString Root_Name() { return QStringLiteral("SNMP_Trap"); }
// "SW_VERSION = 1.303" for the SNMP agent edition; empty for any other type.
QString Version_Comment(int converterType);

// True when the text breaks the naming rule: only "0"-"9", "A"-"Z", "a"-"z";
// with kind 1 (object name) the first character is moreover "a"-"z". The
// empty text passes both kinds.
bool Check_Error_CommName_Desc(const QString &text, int kind);

// Checks the rows in use of both tables, then that the object names
// (Descriptions) of all enabled rows differ.
TRefusal Check(const TTable_Rows &read, const TTable_Rows &write);

} // namespace snmp_trap_table
