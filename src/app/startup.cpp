#include "app/startup.h"

#include "app/editions.h"
#include "app/shared_state.h"
#include "app/store/project_store.h"
#include "app/store/settings.h"
#include "app/store/user_data_folder.h"
#include "app/texts/lang_table.h"
#include "app/texts/language_file.h"
#include "platform/rtl/exceptions.h"

TStartUpResult Start_Up_State(const QString &programFolder, const QString &userDataFolder)
{
    TStartUpResult result;
    Create_Shared_Lists();

    Set_Folders(programFolder, Resolve_User_Data_Folder(programFolder, userDataFolder));
    Create_Program_Folders();

    Project_Name.clear();
    Load_Setting();
    result.Update_Timer_Enabled = enable_internet && enable_update;

    Set_Edition_Texts();

    try {
        Load_Language();
    } catch (const Exception &e) {
        // An unreadable language file must not stop the start half-way: the
        // window would keep its design texts and miss its shared lists. Fall
        // back to English as for a missing file and go on.
        result.Language_Error = e.Message();
        Language_Name = QStringLiteral("English");
        try {
            Load_Language();
        } catch (const Exception &) {
            Set_Default_Texts();
        }
    }

    result.Project_Open = Reopen_Last_Project();
    Set_Files();
    return result;
}
