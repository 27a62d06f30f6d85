/*
 * Settles which file a CSV export writes to and starts the EDE export with that name. An empty
 * name carries every refusal back to the caller.
 */
#include "export/csv_export_file.h"

#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "export/ede_file.h"
#include "platform/rtl/strutils.h"
#include "platform/services/file_dialog_service.h"
#include "platform/services/message_box_service.h"

#include <QFileInfo>

QString Choose_CSV_Export_File(IFileDialogService &dialogs, IMessageBoxService &boxes,
                               const QString &projectFolder)
{
    TFileDialogOptions options;
    options.InitialDir = projectFolder;
    options.Filter = QStringLiteral("CSV (MS-DOS) (*.csv)|*.csv");
    const TFileDialogResult chosen = dialogs.Save(options);
    if (!chosen.Accepted || chosen.FileName.isEmpty())
        return QString();

    QString fileName = chosen.FileName;
    // Only the last four characters count, so "map.CSV" stays and "map.txt" becomes "map.txt.csv".
    if (AsciiUpperCase(fileName.right(4)) != QLatin1String(".CSV"))
        fileName += QStringLiteral(".csv");

    // Tested after the ending is added, so the question concerns the file really written.
    if (QFileInfo::exists(fileName)
        && boxes.Show(Lang_Text(21), QStringLiteral("Confirm"), TMsgIcon::Question, TMsgButtons::YesNoCancel) != mrYes)
        return QString();
    return fileName;
}

bool Run_BACnet_EDE_Export(IFileDialogService &dialogs, IMessageBoxService &boxes)
{
    const QString fileName = Choose_CSV_Export_File(dialogs, boxes, Project_Folder);
    if (fileName.isEmpty())
        return false;
    // Exceptions from the export pass through, so false means only that the user stopped.
    return Export_EDE_File(fileName);
}
