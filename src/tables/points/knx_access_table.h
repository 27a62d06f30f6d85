#pragma once

// The KNX access table of the KNX editions without any window: its columns,
// the file KNX_SetAccess.xml and the check of its rows.

#include "tables/points/table_file.h"

#include <QChar>

namespace knx_table {

constexpr int Table_Rows = 512;
// The exchange memory the table addresses: positions 0 to 1438.
constexpr int Array_Bytes = 1439;

// One table, the write table (section KNX_in_Write). The file keeps an empty
// KNX_in_Read section before it, which the dialog never fills.
std::vector<TTable_Shape> Shapes();
inline QString Root_Name() { return QStringLiteral("BACnet_to_KNX"); }
// "SW_VERSION = 1.012" for both KNX editions; empty for any other type.
QString Version_Comment(int converterType);

// A priority as the table shows it: one of the four keywords in its own
// case, whatever case the file used; any other text is "Normal".
QString Shown_Priority(const QString &text);

// Checks the rows in use of the write table; the multiplication factor is
// read with the given decimal separator (as the image builder reads it).
TRefusal Check(const TTable_Rows &rows, QChar decimalSeparator);

} // namespace knx_table
