#pragma once

// What every description-file export shares: the lines become one text with
// CR LF after each line (the last one too), and the file is written whole -
// to a temporary file beside the target that then replaces it - so a failure
// never leaves a half-written or emptied file behind.

#include <QByteArray>
#include <QString>
#include <QStringList>

class IMessageBoxService;

namespace exportfile {

// The lines joined with CR LF after each one.
QString CRLF_Text(const QStringList &lines);

// The lines as a Windows-1252 ("ANSI") text with CR LF line ends, no BOM.
QByteArray Ansi_CRLF_Bytes(const QStringList &lines);

// Writes the bytes as the whole file, replacing an existing one only when
// everything was written. Raises EFileError naming the file otherwise.
void Write_Whole_File(const QString &fileName, const QByteArray &bytes);

// True when the file does not exist yet, or exists and the user answered
// Yes to `question` (an icon-question box with Yes and No).
bool May_Write(IMessageBoxService &boxes, const QString &fileName, const QString &question);

// The file name with `extension` (".gsd") appended unless it already ends
// with it in any case.
QString With_Extension(const QString &fileName, const QString &extension);

} // namespace exportfile
