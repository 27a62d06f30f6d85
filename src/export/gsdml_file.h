#pragma once

// The PROFINET GSDML export of the BACnet / PROFINET edition (type 9) and of
// the PROFINET / M-Bus master edition (type 1002): the device description an
// IO controller's engineering tool imports - one device access point with
// one module whose submodule carries an input and an output octet string.
//
// The file is UTF-8 with a byte-order mark and CR LF line ends, one element
// per line. Every value the project gives (station name, lengths) is written
// with XML escaping, and any character outside ASCII as a character
// reference, so every XML reader takes the same text from it whatever
// encoding it assumes.

#include <QString>
#include <QStringList>

class IFileDialogService;
class IMessageBoxService;

namespace gsdml {

struct TPROFINET_Sizes
{
    int In_Length = 1439;  // received from the IO controller
    int Out_Length = 1439; // sent to the IO controller
    QString Station_Name;
};

// Load_PROFINET_Sizes (type 9) and Load_PROFINET_Sizes_MBus (type 1002) from
// ParGen.xml; a missing file gives the defaults. A file that does not parse
// raises EXmlError.
TPROFINET_Sizes Load_PROFINET_Sizes(const QString &parGenFile);
TPROFINET_Sizes Load_PROFINET_Sizes_MBus(const QString &parGenFile);

// The file's lines for a converter type (1002 or any other) and the sizes.
QStringList GSDML_Lines(int converterType, const TPROFINET_Sizes &sizes);

// The bytes as written: byte-order mark, UTF-8, CR LF.
QByteArray GSDML_File_Bytes(int converterType, const TPROFINET_Sizes &sizes);

// Write_GSDML_File / Write_GSDML_File_MBus: reads ParGen.xml and writes the
// file whole.
void Write_GSDML_File(const QString &parGenFile, const QString &fileName);
void Write_GSDML_File_MBus(const QString &parGenFile, const QString &fileName);

// The whole step after the name dialog: the save dialog (it only chooses the
// folder; the file takes the composed name), text 790 before replacing a
// file, then the writer of the converter type. A composed name that holds a
// path separator or a control character is refused with an error box.
// True when a file was written.
bool Create_GSDML_File(IFileDialogService &dialogs, IMessageBoxService &boxes, const QString &composedName);

} // namespace gsdml
