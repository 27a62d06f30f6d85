/*
 * Turns lists of lines into text or bytes, settles file names and writes files in one piece.
 * May_Write only asks and Write_Whole_File never asks, so a caller that wants the question has to
 * put it first.
 */
#include "export/export_file.h"

#include "platform/rtl/codepage.h"
#include "platform/rtl/atomic_file.h"
#include "platform/rtl/exceptions.h"
#include "platform/services/message_box_service.h"

#include <QDir>
#include <QFileInfo>

namespace exportfile {

QString CRLF_Text(const QStringList &lines)
{
    // Counting first lets the text be allocated once: lines of 3 and 0 characters reserve 7.
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 2;
    QString text;
    text.reserve(size);
    for (const QString &line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

QByteArray Ansi_CRLF_Bytes(const QStringList &lines)
{
    return EncodeAnsi(CRLF_Text(lines));
}

void Write_Whole_File(const QString &fileName, const QByteArray &bytes)
{
    QString reason;
    if (!WriteFileAtomically(fileName, bytes, &reason))
        throw EFileError(
            QStringLiteral("Cannot write the file %1: %2").arg(QDir::toNativeSeparators(fileName), reason));
}

bool May_Write(IMessageBoxService &boxes, const QString &fileName, const QString &question)
{
    // A new file needs no question; for an existing one, any answer but Yes refuses.
    if (!QFileInfo::exists(fileName))
        return true;
    return boxes.Show(question, QStringLiteral("Confirm"), TMsgIcon::Question, TMsgButtons::YesNo) == mrYes;
}

QString With_Extension(const QString &fileName, const QString &extension)
{
    if (fileName.endsWith(extension, Qt::CaseInsensitive))
        return fileName;
    return fileName + extension;
}

} // namespace exportfile
