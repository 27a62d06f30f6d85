#include "shell/program.h"

#include "app/store/user_data_folder.h"
#include "controls/cell_editors/register_cell_editors.h"
#include "controls/grid/core/grid_module.h"
#include "controls/tree/core/tree_accessibility_providers.h"
#include "image/update/boot_tcp_form.h"
#include "mbus/editor/mbus_lists.h"
#include "params/pargen_form.h"
#include "platform/gfx/picture_decode.h"
#include "platform/ui/application.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/stdctrls.h"
#include "shell/about_form.h"
#include "shell/main_form.h"
#include "shell/new_project_form.h"
#include "shell/open_conf_form.h"
#include "shell/soft_options_form.h"
#include "shell/stubs/service_dialogs.h"

#include <QApplication>

void Create_Application_Forms()
{
    // The scan and the exports ask the M-Bus unit table through the application.
    Install_MBus_EngUnit_Table();
    // The template editor names a new template through the new-configuration dialog.
    TFTemplate_Creation::Ask_Template_Name = [](QString &templatePath) {
        if (!FNew_Project)
            return false;
        FNew_Project->Type_Form = 1;
        const bool ok = FNew_Project->ShowModal() == mrOk;
        FNew_Project->Type_Form = 0;
        if (ok)
            templatePath = FNew_Project->Template_Name;
        return ok;
    };
    // A double click on a variable's unit in the M-Bus editor opens the unit picker.
    TFMeter_Bus::Eng_Unit_Picker = [](QString &unit) {
        if (!FBACnet_Eng_Unit)
            return false;
        FBACnet_Eng_Unit->Set_Selected(unit);
        if (FBACnet_Eng_Unit->ShowModal() != mrOk)
            return false;
        unit = FBACnet_Eng_Unit->E_Selected_EU->Text();
        return true;
    };
    // The options dialog re-labels the windows and switches the version check
    // through the main window; it gets that wiring whenever it is made.
    FSoftOptions.OnCreated = [](TFSoftOptions *options) {
        options->OnChangeLanguage = [] {
            if (FWeftwrightFirmWare)
                FWeftwrightFirmWare->Change_Language();
        };
        options->OnSetUpdateTimer = [](bool enabled) {
            if (FWeftwrightFirmWare)
                FWeftwrightFirmWare->Timer_Update->SetEnabled(enabled);
        };
    };
    if (TFSoftOptions *options = FSoftOptions.Existing())
        FSoftOptions.OnCreated(options);
    // The main window first: its creation prepares the folders, settings,
    // texts and the last project every dialog relies on.
    Application->CreateForm(FWeftwrightFirmWare);
    // The PROFINET file-name dialog shows the date the program started, which
    // it takes when it is made: it is made now. Every other dialog is made the
    // first time it is used (form_on_demand.h), which spares the start-up the
    // creation of some forty windows a session mostly never opens.
    FProfinetFileName.Create();
}

int Loomwright_Main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Names the user data folder: projects and settings go to ~/.local/share/Loomwright.
    Set_Application_Identity();
    Start_Program_Libraries();
    Application->Initialize();
    Application->SetTitle(QStringLiteral("Loomwright"));
    Create_Application_Forms();
    Application->Run();
    Stop_Program_Libraries();
    return 0;
}

void Start_Program_Libraries()
{
    // Every picture reader of the process, ours or Qt's own (rich text,
    // icons), refuses pictures past the floor before allocating them.
    Set_Picture_Allocation_Floor();
    // Screen readers reach the trees through this system's accessible objects.
    RegisterTreeAccessibleProviders();
    gridmodule::InitializeStringGridModule();
    gridmodule::InitializeColumnGridModule();
    // The grids' special cell editors live above the grid and join it here.
    RegisterGridCellEditors();
}

void Stop_Program_Libraries()
{
    // The table control's process-wide state is released at the end.
    gridmodule::FinalizeStringGridModule();
}
