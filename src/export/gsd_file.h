#pragma once

// The PROFIBUS GSD export of the BACnet / PROFIBUS slave edition: the device
// description file (GSD revision 5) that offers the converter's exchange data
// as modules of up to 64 bytes. Plain Windows-1252 text, CR LF line ends.

#include <QString>
#include <QStringList>

class IFileDialogService;
class IMessageBoxService;

namespace gsd {

// The file's lines for the two byte counts of ParGen.xml: out-length
// (PROFIBUS_SLAVE_NB_OUT, sent to the master) and in-length
// (PROFIBUS_SLAVE_NB_IN, received from it).
QStringList GSD_Lines(int outLength, int inLength);

// Writes the file whole.
void Write_GSD_File(const QString &fileName, int outLength, int inLength);

// The whole step: text 535 without ParGen.xml; the two lengths (0 when
// missing or no number); the save dialog in the project folder; ".gsd"
// appended unless the name ends with it in any case; text 534 before
// replacing a file. True when a file was written. A ParGen.xml that does not
// parse or a file that cannot be written raises its error.
bool Create_GSD_File(IFileDialogService &dialogs, IMessageBoxService &boxes);

} // namespace gsd
