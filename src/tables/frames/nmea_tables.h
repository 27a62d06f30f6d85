#pragma once

// The NMEA 2000 PGN tables without any window: the parameter groups the
// converter receives (NMEA_Rec_Frames.xml) and transmits
// (NMEA_Send_Frames.xml), their columns and the check of their rows with the
// running total of data bytes.

#include "tables/points/table_file.h"

namespace nmea_tables {

constexpr int Table_Rows = 62;
// The data bytes one table may use, all rows together.
constexpr int Byte_Limit = 512;

std::vector<TTable_Shape> Receive_Shapes();
std::vector<TTable_Shape> Transmit_Shapes();
// Both files carry this root.
inline QString Root_Name() { return QStringLiteral("Receive_NMEA_2000"); }
inline QString Version_Comment() { return QStringLiteral("SW_VERSION = 1.000"); }

TRefusal Check_Receive(const TTable_Rows &rows, int limit = Byte_Limit);
TRefusal Check_Transmit(const TTable_Rows &rows, int limit = Byte_Limit);

} // namespace nmea_tables
