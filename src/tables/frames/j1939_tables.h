#pragma once

// The J1939 PGN tables without any window: the parameter groups the converter
// receives (J1939_Rec_Frames.xml) and transmits (J1939_Send_Frames.xml), their
// columns, the transmit file's reading rules and the check of their rows with
// the running total of data bytes.

#include "tables/points/table_file.h"

namespace j1939_tables {

constexpr int Table_Rows = 512;
// The data bytes of all receive rows / all transmit rows together.
constexpr int Receive_Limit = 1440;
constexpr int Transmit_Limit = 512;

std::vector<TTable_Shape> Receive_Shapes();
std::vector<TTable_Shape> Transmit_Shapes();
inline QString Receive_Root() { return QStringLiteral("Receive_J1939"); }
inline QString Transmit_Root() { return QStringLiteral("Transmit_J1939"); }
inline QString Version_Comment() { return QStringLiteral("SW_VERSION = 1.000"); }

// Reads a transmit file: a missing attribute leaves its cell empty, an empty
// byte count becomes "8", the three send flags start at "N". A row that
// carries the single transmission type of the NMEA 2000 files ("T_Type") takes
// its flag from it instead of the flag attributes; such a file (root
// "Receive_NMEA_2000") is read as well. Errors as Read_Table_File.
TTable_Load Read_Transmit_File(const QString &path);
TTable_Load Read_Transmit_Bytes(const QByteArray &bytes, const QString &source);

TRefusal Check_Receive(const TTable_Rows &rows, int limit = Receive_Limit);
TRefusal Check_Transmit(const TTable_Rows &rows, int limit = Transmit_Limit);

} // namespace j1939_tables
