#pragma once

// The register map of the two special M-Bus master editions (PROFINET /
// M-Bus, Modbus TCP / M-Bus): a semicolon-separated list of the register
// range every served value occupies - the node state and identification
// number of each device and every template variable of the object types 2,
// 13 and 23. Each item takes 4 registers (2 in the Modbus TCP edition).
//
// Windows-1252 text, CR LF line ends, written whole. Errors are raised and
// nothing is written after one: a project or template file that does not
// parse (EXmlError); a template name that is not a plain file name, or a
// field that holds ";", a double quote or a line break, which would shift the columns
// (EProjectValueError, naming device and field); a file that cannot be
// written (EFileError). A device whose template does not exist gives no
// lines.

#include <QString>
#include <QStringList>

namespace pnmap {

// The text with "0" before it up to the width; a longer text unchanged.
QString Pad_Left_Zeros(const QString &text, int width);

// The lines of the map of M_Bus_Custom_RV.xml with the templates of
// templateFolder, for a converter type (1003: width 2, else 4).
QStringList PROFINET_Map_Lines(const QString &customFile, const QString &templateFolder, int converterType);

} // namespace pnmap

// The export of the open project: MBus_Custom_RV_File, Template_Folder and
// Converter_Type of the shared state.
void Export_PROFINET_Map_File(const QString &fileName);
