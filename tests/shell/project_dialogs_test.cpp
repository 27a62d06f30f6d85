// The new-project and open-project dialogs driven through their handlers.

#include "shell_fixture.h"

#include "platform/rtl/stringlist.h"
#include "platform/ui/stdctrls.h"
#include "shell/new_project_form.h"
#include "shell/open_conf_form.h"

#include <QDir>

// A refused name must give one error box, leave the result at mrNone, which is what keeps a dialog
// open, and create nothing on disk. The OK handler is called directly, without showing the dialog.
TEST_F(ShellTest, NewProjectRefusesBadNamesWithTheirTextAndStaysOpen)
{
    Start();
    Folder->MakeDir(QStringLiteral("PROJECTS/Plant"));
    struct Case
    {
        const char *Name;
        const char *Text;
    };
    // Texts are compared exactly, including the capital P that only the empty name's message has.
    // "PLANT" must collide with the folder Plant even on a file system that tells case apart, and
    // the last three names would nest below PROJECTS or climb out of it.
    const Case cases[] = {
        {"", "Error! Name Project is not valid"},
        {"Plant", "Error! Name project is not valid because directory already exists"},
        {"PLANT", "Error! Name project is not valid because directory already exists"},
        {"../outside", "Error! Name project is not valid"},
        {"a/b", "Error! Name project is not valid"},
        {"..", "Error! Name project is not valid"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Boxes records across the whole loop, so it is emptied for the count of one to belong to
        // this case alone.
        Boxes.Calls.clear();
        FNew_Project->SetModalResult(mrNone);
        FNew_Project->E_New_Proj->SetText(QString::fromUtf8(c.Name));
        FNew_Project->Btn_OKClick(FNew_Project->Btn_OK);
        ASSERT_EQ(Boxes.Calls.size(), 1u);
        EXPECT_EQ(Boxes.Calls[0].Text, QString::fromLatin1(c.Text));
        EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Error);
        EXPECT_EQ(FNew_Project->ModalResult(), mrNone);
    }
    // Checked once after all six refusals: no project was opened, "../outside" made no folder
    // beside PROJECTS, and PROJECTS still holds nothing but Plant.
    EXPECT_TRUE(Project_Folder.isEmpty());
    EXPECT_FALSE(QDir(Folder->FilePath(QStringLiteral("outside"))).exists());
    EXPECT_EQ(QDir(Folder->FilePath(QStringLiteral("PROJECTS"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Plant")});
}

TEST_F(ShellTest, EnterInTheNewProjectNameRunsOkAndKeepsTheNameAsTyped)
{
    Start();
    // The script is queued first because ShowModal runs it while the dialog is up. It finds the
    // field empty although "left over" is set below, so the showing itself clears the text.
    Modal.Scripts.push_back([](QWidget *) {
        // The name field starts empty at every showing.
        EXPECT_EQ(FNew_Project->E_New_Proj->Text(), QString());
        FNew_Project->E_New_Proj->SetText(QStringLiteral("Plant  2"));
        // Character 13 is the Enter key. The handler takes the key by reference and sets it to 0
        // to mark it as used up.
        QChar key(13);
        FNew_Project->E_New_ProjKeyPress(FNew_Project->E_New_Proj, key);
        EXPECT_EQ(key, QChar(0));
    });
    FNew_Project->E_New_Proj->SetText(QStringLiteral("left over"));
    EXPECT_EQ(FNew_Project->ShowModal(), mrOk);
    EXPECT_EQ(Project_Name, QStringLiteral("Plant  2"));
    EXPECT_TRUE(QDir(Folder->FilePath(QStringLiteral("PROJECTS/Plant  2/bin"))).exists());
    EXPECT_FALSE(ParGen_File.isEmpty());
}

TEST_F(ShellTest, TemplateModeTakesItsOwnTextsAndOnlyNamesTheFile)
{
    Start(1001);
    // The mode must be set before ShowModal, since the texts are chosen at each showing.
    FNew_Project->Type_Form = 1;
    Modal.Scripts.push_back([](QWidget *) {
        EXPECT_EQ(FNew_Project->Caption(), QStringLiteral("Insert Name of Template"));
        EXPECT_EQ(FNew_Project->Label1->Caption(), QStringLiteral("Name of the new Template"));
        FNew_Project->E_New_Proj->SetText(QStringLiteral("  meter.txt "));
        FNew_Project->Btn_OKClick(nullptr);
        // The first name is refused for its extension and the dialog goes on. This one is
        // accepted: blanks trimmed and .xml added, "  meter " becomes TEMPLATE/meter.xml. Hence
        // one box in all.
        FNew_Project->E_New_Proj->SetText(QStringLiteral("  meter "));
        FNew_Project->Btn_OKClick(nullptr);
    });
    EXPECT_EQ(FNew_Project->ShowModal(), mrOk);
    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Boxes.Calls[0].Text, QStringLiteral("Error! File Extension not Valie (It must be .xml)"));
    EXPECT_EQ(FNew_Project->Template_Name, Folder->FilePath(QStringLiteral("TEMPLATE/meter.xml")));
    EXPECT_FALSE(Folder->Exists(QStringLiteral("TEMPLATE/meter.xml")));
    EXPECT_TRUE(Project_Folder.isEmpty());

    // Back in project mode the project texts return at the next showing.
    FNew_Project->Type_Form = 0;
    Modal.Scripts.push_back(
        [](QWidget *) { EXPECT_EQ(FNew_Project->Caption(), QStringLiteral("Create New Configuration")); });
    FNew_Project->ShowModal();
}

TEST_F(ShellTest, OpenDialogListsProjectsAndPreselectsTheOpenOneRegardlessOfCase)
{
    // The names are sorted ignoring case; a plain character sort would put beta after Gamma.
    for (const char *name : {"beta", "Alpha", "Gamma"})
        Folder->MakeDir(QStringLiteral("PROJECTS/") + QString::fromLatin1(name));
    Folder->WriteText(QStringLiteral("PROJECTS/not_a_project.txt"), QStringLiteral("x"));
    Start();

    struct Case
    {
        QString Open_Folder;   // Project_Folder before showing
        int Selected;
        const char *Name_Conf;
    };
    // An open folder spelled GAMMA selects entry 2 and yields the name as it is on disk, Gamma.
    // With no open project, or one whose folder is gone, the first entry is taken.
    const Case cases[] = {
        {QString(), 0, "Alpha"},
        {Folder->FilePath(QStringLiteral("PROJECTS/GAMMA")), 2, "Gamma"},
        {Folder->FilePath(QStringLiteral("PROJECTS/Deleted")), 0, "Alpha"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name_Conf);
        Project_Folder = c.Open_Folder;
        FOpenConf->ShowModal();
        EXPECT_EQ(FOpenConf->Conf_List, (QStringList{"Alpha", "beta", "Gamma"}));
        ASSERT_EQ(FOpenConf->ListBox1->Items()->Count(), 3);
        EXPECT_EQ(FOpenConf->ListBox1->ItemIndex(), c.Selected);
        EXPECT_EQ(FOpenConf->Name_Conf, QString::fromLatin1(c.Name_Conf));
    }
    EXPECT_EQ(FOpenConf->Search_Open_Conf(QStringLiteral("BETA")), 1);
    EXPECT_EQ(FOpenConf->Search_Open_Conf(QStringLiteral("Delta")), -1);

    // A click on an entry chooses it.
    FOpenConf->ListBox1->SetItemIndex(1);
    // The last case left Name_Conf at Alpha, so beta can only come from this handler.
    FOpenConf->ListBox1Click(FOpenConf->ListBox1);
    EXPECT_EQ(FOpenConf->Name_Conf, QStringLiteral("beta"));
}

TEST_F(ShellTest, OpenDialogWithNoProjectsKeepsTheEarlierChoice)
{
    Start();
    // With nothing to list there is no entry to select, and the showing must not overwrite this
    // name.
    FOpenConf->Name_Conf = QStringLiteral("Earlier");
    FOpenConf->ShowModal();
    EXPECT_EQ(FOpenConf->ListBox1->Items()->Count(), 0);
    EXPECT_EQ(FOpenConf->ListBox1->ItemIndex(), -1);
    EXPECT_EQ(FOpenConf->Name_Conf, QStringLiteral("Earlier"));
}
