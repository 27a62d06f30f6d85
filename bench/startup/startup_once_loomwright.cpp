// The program's own start-up up to its shown and painted main window, as its
// entry makes it, in a process of its own (loading included); then it ends.
// The program folder (and the user's folder) is the folder given as the first argument.
#include "platform/ui/application.h"
#include "shell/main_form.h"
#include "shell/program.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc > 1) {
        // The user's folder too: a benchmark never writes into the real one.
        Set_Start_Program_Folder(QString::fromLocal8Bit(argv[1]));
        Set_Start_User_Data_Folder(QString::fromLocal8Bit(argv[1]));
    }
    Start_Program_Libraries();
    Application->Initialize();
    Application->SetTitle(QStringLiteral("Loomwright"));
    Create_Application_Forms();
    FWeftwrightFirmWare->Show();
    QApplication::processEvents();
    // The main window shown and the dialogs left to their first use: the main
    // window and the one dialog made at the start.
    const int code = FWeftwrightFirmWare->Visible() && Application->ComponentCount() == 2 ? 0 : 3;
    Application->Reset();
    Stop_Program_Libraries();
    return code;
}
