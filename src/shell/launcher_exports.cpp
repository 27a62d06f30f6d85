// The main window's export steps: the file-name questions, then the writer.

#include "app/shared_state.h"
#include "shell/launcher_exports.h"
#include "shell/main_form.h"
#include "shell/stubs/service_dialogs.h"
#include "app/texts/lang_table.h"
#include "export/csv_export_file.h"
#include "export/ede_file.h"
#include "platform/services/file_dialog_service.h"
#include "platform/services/message_box_service.h"

#include <QFileInfo>

void TFWeftwrightFirmWare::BACnet_Objects_Map()
{
    const QString fileName = Choose_CSV_Export_File(FileDialogs(), MessageBoxes(), Project_Folder);
    if (!fileName.isEmpty())
        Build_Objects_Map(fileName);
}

void TFWeftwrightFirmWare::BACnet_EDE_File()
{
    Run_BACnet_EDE_Export(FileDialogs(), MessageBoxes());
}

void TFWeftwrightFirmWare::PROFINET_Map_231()
{
    const QString fileName = Choose_CSV_Export_File(FileDialogs(), MessageBoxes(), Project_Folder);
    if (!fileName.isEmpty())
        Export_PROFINET_Map_File(fileName);
}

void TFWeftwrightFirmWare::Build_EDS_File()
{
    TFileDialogOptions options = SaveEDS;
    options.InitialDir = Project_Folder;
    const TFileDialogResult chosen = FileDialogs().Save(options);
    if (!chosen.Accepted || chosen.FileName.isEmpty())
        return;
    // Like the CSV exports, an existing file is only replaced after a Yes.
    if (QFileInfo::exists(chosen.FileName)
        && MessageBoxes().Show(Lang_Text(21), QStringLiteral("Confirm"), TMsgIcon::Question,
                               TMsgButtons::YesNoCancel)
               != mrYes)
        return;
    Write_EDS_File(chosen.FileName);
}

void TFWeftwrightFirmWare::PROFINET_XML()
{
    if (FProfinetFileName->ShowModal() == mrOk)
        Create_GSDML_File(FProfinetFileName->Name_File_XML);
}

// ---- writers not present in this build --------------------------------------
// Each answers false and touches nothing, so the step simply ends.

bool Build_Objects_Map(const QString &)
{
    return false;
}

bool Export_PROFINET_Map_File(const QString &)
{
    return false;
}

bool Write_EDS_File(const QString &)
{
    return false;
}

bool Create_GSDML_File(const QString &)
{
    return false;
}

bool Create_GSD_File()
{
    return false;
}

bool Export_MIB_File()
{
    return false;
}
