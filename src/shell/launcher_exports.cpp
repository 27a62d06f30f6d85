// The main window's export steps: the file-name questions, then the writer.

#include "app/project/project_values.h"
#include "app/shared_state.h"
#include "shell/launcher_exports.h"
#include "shell/main_form.h"
#include "shell/stubs/service_dialogs.h"
#include "app/texts/lang_table.h"
#include "export/csv_export_file.h"
#include "export/ede_file.h"
#include "export/eds_file.h"
#include "export/gsd_file.h"
#include "export/gsdml_file.h"
#include "export/mib_file.h"
#include "export/objects_map_file.h"
#include "export/profinet_map_file.h"
#include "mbus/editor/mbus_network.h"
#include "platform/services/file_dialog_service.h"
#include "platform/services/message_box_service.h"

#include <QFileInfo>

void Refuse_Unreadable_MBus_Network()
{
    if (MBus_File.isEmpty() || !QFileInfo::exists(MBus_File))
        return;
    // The network is read only for its verdict and then dropped. An incomplete read leaves by
    // exception, so the caller's next lines do not run.
    const TMBus_Load_Result network = Read_MBus_Network(MBus_File, Converter_Type);
    if (!network.Complete())
        throw EProjectValueError(network.Error);
}

void TFWeftwrightFirmWare::BACnet_Objects_Map()
{
    // Checked ahead of the file question: a bad network ends the step here, before a name is asked
    // for or a file written.
    Refuse_Unreadable_MBus_Network();
    const QString fileName = Choose_CSV_Export_File(FileDialogs(), MessageBoxes(), Project_Folder);
    // An empty name means there is nothing to write, and the step ends without a message.
    if (!fileName.isEmpty())
        Build_Objects_Map(fileName);
}

void TFWeftwrightFirmWare::BACnet_EDE_File()
{
    Refuse_Unreadable_MBus_Network();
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
    // A copy takes the project folder, so SaveEDS keeps what the constructor gave it and each call
    // starts from the current Project_Folder.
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
    // Name_File_XML is read only after mrOk; any other result ends the step with no file created.
    if (FProfinetFileName->ShowModal() == mrOk)
        gsdml::Create_GSDML_File(FileDialogs(), MessageBoxes(), FProfinetFileName->Name_File_XML);
}

void Create_GSD_File()
{
    gsd::Create_GSD_File(FileDialogs(), MessageBoxes());
}

void Export_MIB_File()
{
    // A free function has no window of its own, so the MIB dialog settings come through the global
    // pointer, which must be set by then.
    mib::Export_MIB_File(FileDialogs(), MessageBoxes(), FWeftwrightFirmWare->SaveMIB);
}
