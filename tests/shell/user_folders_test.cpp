// Where the program keeps what the user makes: projects, device templates and
// the settings file go to the user's data folder, what ships with the program
// stays in the program folder, and a PROJECTS folder beside the program (a
// portable install) keeps all of it there. A project must outlive the build
// folder the program ran from.

#include "shell_fixture.h"

#include "app/store/project_store.h"
#include "app/store/user_data_folder.h"
#include "shell/new_project_form.h"
#include "shell/open_conf_form.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

bool Is_Dir(const QString &path)
{
    return QFileInfo(path).isDir();
}

bool Is_File(const QString &path)
{
    return QFileInfo(path).isFile();
}

// The settings file's project name, or a null string when there is none.
QString Settings_Project(const QString &file)
{
    if (!Is_File(file))
        return QString();
    TXmlDocument doc;
    doc.LoadFromFile(file);
    const TXmlNode g = doc.Root().FindChild(QStringLiteral("lastproj"));
    const TXmlNode v = g ? g.FindChild(QStringLiteral("projectname")) : TXmlNode();
    return v ? v.Text() : QString();
}

// The desktop's view of the program (its name and XDG_DATA_HOME) for one
// test, put back afterwards.
class TScopedDataHome
{
public:
    explicit TScopedDataHome(const QString &dataHome)
        : FOld_Home(qgetenv("XDG_DATA_HOME")), FOld_Name(QCoreApplication::applicationName()),
          FOld_Organisation(QCoreApplication::organizationName())
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
        Set_Application_Identity();
    }
    ~TScopedDataHome()
    {
        qputenv("XDG_DATA_HOME", FOld_Home);
        QCoreApplication::setApplicationName(FOld_Name);
        QCoreApplication::setOrganizationName(FOld_Organisation);
    }

private:
    QByteArray FOld_Home;
    QString FOld_Name;
    QString FOld_Organisation;
};

} // namespace

class UserFoldersTest : public ShellTest
{
protected:
    // "New Configuration" with `name` typed and OK pressed, as the user does it.
    void Create_Project(TFWeftwrightFirmWare *w, const QString &name)
    {
        Modal.Scripts.push_back([name](QWidget *) {
            FNew_Project->E_New_Proj->SetText(name);
            FNew_Project->Btn_OKClick(FNew_Project->Btn_OK);
        });
        Click(w->Btn_New);
        ASSERT_EQ(Project_Name, name);
    }
};

TEST_F(UserFoldersTest, WhatTheUserMakesGoesToTheUserDataFolderUnlessProjectsStandsBesideTheProgram)
{
    struct TCase
    {
        const char *Name;
        int Type;
        bool Portable;
    };
    const TCase cases[] = {{"edition 0", 0, false},
                           {"edition 0, portable", 0, true},
                           {"template edition", 1001, false},
                           {"template edition, portable", 1002, true}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TTempProgramFolder program, user;
        if (c.Portable)
            program.MakeDir(QStringLiteral("PROJECTS"));
        // The user's folder does not exist before the first start.
        const QString userData = user.FilePath(QStringLiteral("share/Loomwright"));
        Set_Start_Program_Folder(program.Path());
        Set_Start_User_Data_Folder(userData);
        Reset_Shell_State();

        TFWeftwrightFirmWare *w = Start(c.Type);
        Create_Project(w, QStringLiteral("Plant"));
        w->Close();

        const QString home = c.Portable ? program.Path() : userData;
        EXPECT_EQ(User_Data_Folder, home);
        EXPECT_EQ(Project_Folder, home + QStringLiteral("/PROJECTS/Plant"));
        EXPECT_EQ(ParGen_File, home + QStringLiteral("/PROJECTS/Plant/ParGen.xml"));
        EXPECT_TRUE(Is_Dir(home + QStringLiteral("/PROJECTS/Plant/bin")));
        EXPECT_EQ(Settings_Project(home + QStringLiteral("/Loomwright.xml")), QStringLiteral("Plant"));
        const bool templates = c.Type == 1001 || c.Type == 1002;
        EXPECT_EQ(Is_Dir(home + QStringLiteral("/TEMPLATE")), templates);
        EXPECT_EQ(Template_Folder, templates ? home + QStringLiteral("/TEMPLATE") : QString());
        // A template named in the template editor lands beside the others.
        if (templates) {
            QString path;
            EXPECT_EQ(Check_New_Template_Name(QStringLiteral("Meter"), path), std::nullopt);
            EXPECT_EQ(path, home + QStringLiteral("/TEMPLATE/Meter.xml"));
        }

        // What ships with the program stays with it.
        EXPECT_EQ(Master_Folder, program.FilePath(QStringLiteral("MASTER")));
        EXPECT_EQ(Language_Folder, program.FilePath(QStringLiteral("LANGUAGE")));
        EXPECT_TRUE(Is_Dir(program.FilePath(QStringLiteral("MASTER"))));
        EXPECT_TRUE(Is_Dir(program.FilePath(QStringLiteral("LANGUAGE"))));
        if (c.Portable) {
            EXPECT_FALSE(QFileInfo::exists(userData)) << "a portable install leaves the user's folder alone";
        } else {
            for (const char *made : {"PROJECTS", "TEMPLATE", "Loomwright.xml"})
                EXPECT_FALSE(program.Exists(QString::fromLatin1(made))) << made << " in the program folder";
        }
        Application->Reset();
    }
}

// The program run from a build folder, as ./run.sh runs it: the project it
// created is still there after the build folder was removed and built again.
TEST_F(UserFoldersTest, AProjectOutlivesTheBuildFolderTheProgramRanFrom)
{
    TTempProgramFolder checkout, dataHome;
    const TScopedDataHome desktop(dataHome.Path());
    const QString build = checkout.FilePath(QStringLiteral("build"));
    const QString programFolder = build + QStringLiteral("/release/src");
    ASSERT_TRUE(QDir().mkpath(programFolder));
    Set_Start_Program_Folder(programFolder);
    // The folders as the program itself finds them.
    Set_Start_User_Data_Folder(QString());
    const QString userData = dataHome.FilePath(QStringLiteral("Loomwright"));
    EXPECT_EQ(Start_User_Data_Folder(), userData);

    TFWeftwrightFirmWare *w = Start();
    Create_Project(w, QStringLiteral("Plant"));
    EXPECT_EQ(Project_Folder, userData + QStringLiteral("/PROJECTS/Plant"));
    w->Close();
    Application->Reset();

    // A clean rebuild: the build folder goes, a new one comes.
    ASSERT_TRUE(QDir(build).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(programFolder));
    Reset_Shell_State();

    w = Start();
    EXPECT_EQ(Project_Name, QStringLiteral("Plant"));
    EXPECT_EQ(Project_Folder, userData + QStringLiteral("/PROJECTS/Plant"));
    EXPECT_EQ(w->L_Name_Conf_L2->Caption(), QStringLiteral("Plant"));
    EXPECT_EQ(Load_Existing_Configuration(), QStringList{QStringLiteral("Plant")});
    // Opened again through the open dialog, as after any start.
    Modal.Scripts.push_back([](QWidget *) {
        FOpenConf->ListBox1->SetItemIndex(0);
        FOpenConf->ListBox1Click(FOpenConf->ListBox1);
        FOpenConf->SetModalResult(mrOk);
    });
    Click(w->Btn_Open);
    EXPECT_EQ(Project_Folder, userData + QStringLiteral("/PROJECTS/Plant"));
    EXPECT_FALSE(QFileInfo::exists(programFolder + QStringLiteral("/PROJECTS")));
    EXPECT_FALSE(QFileInfo::exists(programFolder + QStringLiteral("/Loomwright.xml")));
}
