#pragma once

// The CAN edition's frame tables without any window: the frames the converter
// receives from the bus and those it sends, their columns, file layout and the
// check of their rows.

#include "tables/points/table_file.h"

namespace can_frames {

enum class TDirection { Receive, Send };

constexpr int Table_Rows = 500;

std::vector<TTable_Shape> Shapes(TDirection direction);
QString Root_Name(TDirection direction);
inline QString Version_Comment() { return QStringLiteral("SW_VERSION = 1.201"); }
// The items of the Type column, as the file and the image builder spell them.
QStringList Type_Items();

// Checks the rows in use (up to the first empty Cob-ID); the first refusal
// names its row and rule.
TRefusal Check(TDirection direction, const TTable_Rows &rows);

} // namespace can_frames
