#pragma once

// The SNMP MIB export of the SNMP agent edition: an SMIv2 module that names
// the converter's objects below the maker's enterprise node - a fixed tree,
// one object per enabled row of the read and write trap tables of
// SNMP_Trap.xml and one notification per enabled read row.
//
// The module is written so that MIB compilers accept it:
//  - NOTIFICATION-TYPE is imported, and a notification carries the object it
//    reports (OBJECTS) instead of object clauses a notification cannot have;
//  - an object named from its row's description gets a valid SMI descriptor
//    derived from it (Mib_Descriptor_From), unique in the module; the
//    description itself stays the DESCRIPTION text in ASCII: a double quote
//    written as a single one, line breaks as blanks, a letter with a mark
//    as its base letter and any other character outside ASCII as "?".
//
// Errors are raised: a trap file that does not parse (EXmlError), more than
// 256 enabled rows in one list (EProjectValueError), a file that cannot be
// written (EFileError). Nothing is written after one.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class IFileDialogService;
class IMessageBoxService;
struct TFileDialogOptions;

namespace mib {

// Byte n (0..255) is 1 when the n-th collected read row has the type "INT";
// byte 256 + n the same for the n-th collected write row.
extern std::array<uint8_t, 512> MIB_Int_Flags;

// Rows per list the converter serves (and the flags hold).
constexpr int MIB_Rows_Per_List = 256;

// Empties MIB_Read_Names and MIB_Write_Names (creating them when needed) and
// fills them and MIB_Int_Flags from the trap file; a missing file leaves
// them empty.
void Collect_MIB_Objects(const QString &trapFile);

// A valid SMIv2 descriptor made from a description: its runs of letters and
// digits (a letter with a mark taken as its base letter) joined in camel case ("Room temp 1" -> "roomTemp1", "Temp" ->
// "temp"), "v" before a leading digit, at most 64 characters. Empty when the
// description holds no letter or digit.
QString Mib_Descriptor_From(const QString &description);

// The module's lines for the collected names, each without its line end.
QStringList MIB_Lines();

// Writes the module of the collected names (CR LF, Windows-1252), whole.
void Write_MIB_File(const QString &fileName);

// The whole step: the save dialog (options of the main window's MIB dialog,
// opened in the project folder), text 1916 before replacing a file, then the
// collection from SNMP_Trap_File and the file. True when a file was written.
bool Export_MIB_File(IFileDialogService &dialogs, IMessageBoxService &boxes, const TFileDialogOptions &saveMIB);

} // namespace mib
