#pragma once

#include <QChar>
#include <QString>

// Decimal numbers typed into the tables with either separator.

// Reads a decimal text whichever separator the user typed: with separator "."
// every "," becomes "." first, with any other separator every "." becomes ",".
// The text is then read with the regional conventions (their decimal
// separator). Returns true with the value; false with value 1.0 when the text
// is no number or lies outside the range of a 32-bit float.
bool Text_To_Float(const QString &text, QChar separator, float &value);

// The regional decimal separator as the tables use it: "," or "."; any other
// (or no) regional separator counts as ",".
QChar Get_Decimal_Separator();
