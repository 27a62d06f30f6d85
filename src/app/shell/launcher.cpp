// What the main window's buttons do.

#include "app/shared_state.h"
#include "app/shell/about_form.h"
#include "app/shell/main_form.h"
#include "app/shell/shell_look.h"
#include "app/shell/soft_options_form.h"
#include "app/store/settings.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "platform/ui/extctrls.h"

void TFWeftwrightFirmWare::Btn_Click(TObject *Sender)
{
    // The button is recognised by comparing pointers. Each branch returns, so the buttons handled
    // up here work without an open project and never reach the test of Project_Folder at the end.
    if (Sender == Btn_New) {
        Create_New_Project();
        return;
    }
    if (Sender == Btn_Open) {
        Open_Project();
        return;
    }
    if (Sender == Btn_Close) {
        Close();
        return;
    }
    if (Sender == Btn_Info) {
        FAbout->ShowModal();
        return;
    }
    if (Sender == Btn_Opz) {
        // Only OK saves the settings and touches the timer; any other result leaves both alone.
        // The timer follows the flags as they stand after the dialog, and runs only when internet
        // access and updates are both enabled.
        if (FSoftOptions->ShowModal() == mrOk) {
            Save_Setting();
            Timer_Update->SetEnabled(enable_internet && enable_update);
        }
        return;
    }
    // Every other step needs an open project.
    if (Project_Folder.isEmpty()) {
        Show_Error(Lang_Text(18));
        return;
    }
}

void TFWeftwrightFirmWare::Update_Device()
{
}

int TFWeftwrightFirmWare::Get_Type_BACnet()
{
    return 0;
}

void TFWeftwrightFirmWare::Enable_BDT_Table()
{
}

void TFWeftwrightFirmWare::BACnet_Objects_Map()
{
}

void TFWeftwrightFirmWare::BACnet_EDE_File()
{
}

void TFWeftwrightFirmWare::PROFINET_Map_231()
{
}

void TFWeftwrightFirmWare::Build_EDS_File()
{
}

void TFWeftwrightFirmWare::PROFINET_XML()
{
}
