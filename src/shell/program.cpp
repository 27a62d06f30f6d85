#include "shell/program.h"

#include "controls/cell_editors/register_cell_editors.h"
#include "controls/grid/core/grid_module.h"
#include "controls/tree/tree_accessibility_providers.h"
#include "image/update/boot_tcp_form.h"
#include "mbus/editor/mbus_lists.h"
#include "params/pargen_form.h"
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
    Application->CreateForm(FWeftwrightFirmWare);
    Application->CreateForm(FNew_Project);
    Application->CreateForm(FOpenConf);
    Application->CreateForm(FAbout);
    Application->CreateForm(FBootTCP);
    Application->CreateForm(FParGen);
    Application->CreateForm(FMeter_Bus);
    Application->CreateForm(FNewIDNode);
    Application->CreateForm(FBACnet_Eng_Unit);
    Application->CreateForm(FSetAccess);
    Application->CreateForm(FBACnetSetAccess);
    Application->CreateForm(FBACnetSetAccess_ModSlave);
    Application->CreateForm(FSetAccessTCP);
    Application->CreateForm(F_Rec_Info);
    Application->CreateForm(F_Sen_Info);
    Application->CreateForm(FCAN_Rec_Frames);
    Application->CreateForm(FCAN_Send_Frame);
    Application->CreateForm(FSet_PDO_Access);
    Application->CreateForm(FSet_SDO_Client_Access);
    Application->CreateForm(FSet_SDO_Server_Access);
    Application->CreateForm(FDefOffset);
    Application->CreateForm(FDNet);
    Application->CreateForm(FBootSer);
    Application->CreateForm(FProfinetFileName);
    Application->CreateForm(FSoftOptions);
    Application->CreateForm(FKNXAccess);
    Application->CreateForm(FMBus_Custom);
    Application->CreateForm(FDMXDefVal);
    Application->CreateForm(FSNMPManagerAccess);
    Application->CreateForm(FConf_BAC_MBus_Quendari);
    Application->CreateForm(FScanDecode);
    Application->CreateForm(FTemplate_Creation);
    Application->CreateForm(FInsertKeyWireless);
    Application->CreateForm(FScanModbusStart);
    Application->CreateForm(FSNMP_Trap_Access);
    Application->CreateForm(FBACnet_BDT);
    Application->CreateForm(FModbusStartAdd_SD);
    Application->CreateForm(FReceiveJ1939);
    Application->CreateForm(FTransmitJ1939);
    Application->CreateForm(FReceiveNMEA);
    Application->CreateForm(FTransmitNMEA);

    // The options dialog re-labels the windows and switches the version check
    // through the main window.
    FSoftOptions->OnChangeLanguage = [] {
        if (FWeftwrightFirmWare)
            FWeftwrightFirmWare->Change_Language();
    };
    FSoftOptions->OnSetUpdateTimer = [](bool enabled) {
        if (FWeftwrightFirmWare)
            FWeftwrightFirmWare->Timer_Update->SetEnabled(enabled);
    };
}

int Loomwright_Main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Screen readers reach the trees through this system's accessible objects.
    RegisterTreeAccessibleProviders();
    gridmodule::InitializeStringGridModule();
    gridmodule::InitializeColumnGridModule();
    // The grids' special cell editors live above the grid and join it here.
    RegisterGridCellEditors();
    Application->Initialize();
    Application->SetTitle(QStringLiteral("Loomwright"));
    Create_Application_Forms();
    Application->Run();
    // The table control's process-wide state is released at the end.
    gridmodule::FinalizeStringGridModule();
    return 0;
}
