#pragma once

// The DMX default values without any window: one row per DMX channel (its
// default value and a description), the file DMX_Default_Values.xml and the
// check of its rows.

#include "tables/points/table_file.h"

namespace dmx_table {

// A DMX universe has at most 512 channels.
constexpr int Max_Channels = 512;

// One table without key: every row (channel) is saved, as a "Row" element
// directly under the root; the i-th element is channel i.
std::vector<TTable_Shape> Shapes();
inline QString Root_Name() { return QStringLiteral("DMX_Default_Values"); }
// "SW_VERSION = 1.004" for the DMX edition; empty for any other type.
QString Version_Comment(int converterType);

// The channel count of the project from ParGen.xml's DMX_Num_Channels:
// 512 without the file or the element, and for a text that is no number or a
// count outside 1 to 512 (only a hand-edited file holds one).
int Channel_Count(const QString &parGenPath);

// Checks every row: the default value is an integer 0 to 255.
TRefusal Check(const TTable_Rows &rows);

} // namespace dmx_table
