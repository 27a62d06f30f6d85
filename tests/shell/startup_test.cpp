// Start-up of the program: the windows it creates, the folders, settings,
// language and last project it prepares, and the settings written at close.

#include "shell_fixture.h"
#include "support/background_wait.h"

#include "app/texts/lang_table.h"
#include "platform/ui/extctrls.h"
#include "shell/new_project_form.h"
#include "shell/open_conf_form.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace {

// The instance names of the program's 41 windows.
const QStringList Window_Order = {
    "FWeftwrightFirmWare", "FNew_Project", "FOpenConf", "FAbout", "FBootTCP", "FParGen",
    "FMeter_Bus", "FNewIDNode", "FBACnet_Eng_Unit", "FSetAccess", "FBACnetSetAccess",
    "FBACnetSetAccess_ModSlave", "FSetAccessTCP", "F_Rec_Info", "F_Sen_Info", "FCAN_Rec_Frames",
    "FCAN_Send_Frame", "FSet_PDO_Access", "FSet_SDO_Client_Access", "FSet_SDO_Server_Access",
    "FDefOffset", "FDNet", "FBootSer", "FProfinetFileName", "FSoftOptions", "FKNXAccess",
    "FMBus_Custom", "FDMXDefVal", "FSNMPManagerAccess", "FConf_BAC_MBus_Quendari", "FScanDecode",
    "FTemplate_Creation", "FInsertKeyWireless", "FScanModbusStart", "FSNMP_Trap_Access",
    "FBACnet_BDT", "FModbusStartAdd_SD", "FReceiveJ1939", "FTransmitJ1939", "FReceiveNMEA",
    "FTransmitNMEA"};

} // namespace

// The instance names of the windows the application owns, in their order of creation.
QStringList Window_Names()
{
    QStringList names;
    // Walking the components also checks them: each caller learns at once if the application owns
    // something that is not a window, or if a window is already showing.
    for (int i = 0; i < Application->ComponentCount(); ++i) {
        auto *form = dynamic_cast<TCustomForm *>(Application->Components(i));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has
        // to return a list. The null test below then skips the entry.
        EXPECT_NE(form, nullptr);
        if (!form)
            continue;
        EXPECT_FALSE(form->Visible()) << form->Name().toStdString();
        names << form->Name();
    }
    return names;
}

// The dialogs sit behind handles that create their window when it is asked for. The test counts
// the windows before any use, after one use and after every handle has been used.
TEST_F(ShellTest, StartMakesTheMainWindowAndTheDateKeepingDialogTheRestComeOnFirstUse)
{
    Start();
    // The PROFINET file-name dialog keeps the date of the start: it is made then.
    EXPECT_EQ(Window_Names(), QStringList({"FWeftwrightFirmWare", "FProfinetFileName"}));
    EXPECT_EQ(Application->MainForm(), FWeftwrightFirmWare);
    // Existing() looks without creating. Any access through the arrow would make the dialog and
    // spoil the check.
    EXPECT_EQ(FOpenConf.Existing(), nullptr);

    // A dialog is made, hidden and with its texts, when it is first asked for,
    // once; the main window stays the main window.
    EXPECT_EQ(FOpenConf->Caption(), QStringLiteral("Open Configuration"));
    // Turning the handle into a plain pointer gives the window that already exists; the pointer is
    // kept to show later that it was never replaced.
    TFOpenConf *open = FOpenConf;
    EXPECT_EQ(FOpenConf.Existing(), open);
    EXPECT_EQ(Window_Names(), QStringList({"FWeftwrightFirmWare", "FProfinetFileName", "FOpenConf"}));
    EXPECT_EQ(Application->MainForm(), FWeftwrightFirmWare);

    // Every other dialog: 41 windows, each made once, texts ready.
    Create_Every_Dialog();
    QStringList names = Window_Names();
    // The 40 dialogs and the main window give 41. The size is compared as well as the set, since a
    // set would hide a window made twice. The order is left out because FProfinetFileName and
    // FOpenConf were made ahead of the others.
    EXPECT_EQ(names.size(), Window_Order.size());
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()), QSet<QString>(Window_Order.begin(), Window_Order.end()));
    EXPECT_EQ(FOpenConf.Existing(), open);
    EXPECT_EQ(FNew_Project->Caption(), QStringLiteral("Create New Configuration"));
    EXPECT_EQ(FNew_Project->L_SW_Code->Caption(), QStringLiteral("PX52214"));
}

TEST_F(ShellTest, ADialogGoneIsMadeAgainOnItsNextUse)
{
    Start();
    TFAbout *first = FAbout;
    ASSERT_NE(first, nullptr);
    // Deleted behind the handle's back: the handle has to notice and report null instead of
    // keeping a dangling pointer, and Get() then builds a new window under the same name.
    delete first;
    EXPECT_EQ(FAbout.Existing(), nullptr);
    EXPECT_NE(FAbout.Get(), nullptr);
    EXPECT_EQ(FAbout->Name(), QStringLiteral("FAbout"));
    // The end of the program takes whatever was made.
    Application->Reset();
    EXPECT_EQ(FAbout.Existing(), nullptr);
    EXPECT_EQ(FProfinetFileName.Existing(), nullptr);
}

// Follows a start with no settings file and no folders through to the close, so what it finds are
// the program's defaults.
TEST_F(ShellTest, FirstStartInAnEmptyFolderMakesTheFoldersOpensNothingAndWritesAllSettingsAtClose)
{
    TFWeftwrightFirmWare *w = Start();

    for (const char *folder : {"MASTER", "PROJECTS", "LANGUAGE"})
        EXPECT_TRUE(QDir(Folder->FilePath(QString::fromLatin1(folder))).exists()) << folder;
    // The template folder belongs to the template editions, and this start uses type 0. The
    // settings file is also still missing here: starting reads settings but does not write them.
    EXPECT_FALSE(Folder->Exists(QStringLiteral("TEMPLATE")));
    EXPECT_FALSE(Folder->Exists(QStringLiteral("Loomwright.xml")));

    EXPECT_TRUE(Project_Folder.isEmpty());
    EXPECT_TRUE(ParGen_File.isEmpty());
    EXPECT_EQ(w->L_Name_Conf->Caption(), QStringLiteral("None Configuration Opened "));
    EXPECT_EQ(w->L_Name_Conf_L2->Caption(), QStringLiteral("Use Step1 to open or create new configuration"));
    EXPECT_EQ(Language_Name, QStringLiteral("English"));
    // Without a settings file both internet flags are off, so the update timer stays off too.
    EXPECT_FALSE(w->Timer_Update->Enabled());
    EXPECT_EQ(w->Caption(), QStringLiteral("Brenlo - Loomwright PX52214 - BACnet / Modbus m "));
    EXPECT_EQ(w->L_SW_Code->Caption(), QStringLiteral("PX52214"));
    EXPECT_EQ(w->L_SW_Desc->Caption(), QStringLiteral("BACnet / Modbus Master - Converter"));
    EXPECT_TRUE(Boxes.Calls.empty());

    // Closing the main window writes the settings and ends the application.
    w->Close();
    EXPECT_TRUE(Application->Terminated());
    // Setting() loads this file, so the test stops here if it was not written. The values below
    // are then the defaults, every one written out although none was ever read or changed.
    ASSERT_TRUE(Folder->Exists(QStringLiteral("Loomwright.xml")));
    EXPECT_EQ(Setting("lastproj", "projectname"), QString(""));
    EXPECT_EQ(Setting("lastipadd", "ipaddress"), QStringLiteral("192.168.2.205"));
    EXPECT_EQ(Setting("lastlang", "language"), QStringLiteral("English"));
    EXPECT_EQ(Setting("lastinternet", "enable_internet"), QStringLiteral("0"));
    EXPECT_EQ(Setting("lastinternet", "enable_update"), QStringLiteral("0"));
    EXPECT_EQ(Setting("lastinternet", "enable_jump_field_tables"), QStringLiteral("0"));
    EXPECT_EQ(Setting("lastinternet", "Double_Click_Auto_Size"), QStringLiteral("0"));
}

TEST_F(ShellTest, TemplateEditionsAlsoGetTheTemplateFolder)
{
    for (int type : {1001, 1002, 1003}) {
        SCOPED_TRACE(type);
        // Each type gets its own empty folder, so a TEMPLATE folder made for one type cannot
        // satisfy the check for the next. The start folders are global and have to be pointed at
        // it before the window is created.
        TTempProgramFolder folder;
        Set_Start_Program_Folder(folder.Path());
        Set_Start_User_Data_Folder(folder.Path());
        Start_Main_Window(type);
        EXPECT_TRUE(QDir(folder.FilePath(QStringLiteral("TEMPLATE"))).exists());
        EXPECT_TRUE(QDir(folder.FilePath(QStringLiteral("PROJECTS"))).exists());
        // The window goes before its temporary folder does at the end of the round, and the next
        // type starts without a main window.
        Application->Reset();
    }
}

TEST_F(ShellTest, LastProjectIsReopenedOnlyWhenItsFolderStillExists)
{
    struct Case
    {
        const char *Name;
        bool Folder_Exists;
    };
    // Plant runs first, so the empty Project_Folder expected for Gone also shows that nothing of
    // the earlier project carries over into the next start.
    for (const Case &c : {Case{"Plant", true}, Case{"Gone", false}}) {
        SCOPED_TRACE(c.Name);
        TTempProgramFolder folder;
        Set_Start_Program_Folder(folder.Path());
        Set_Start_User_Data_Folder(folder.Path());
        const QString name = QString::fromLatin1(c.Name);
        // Only the project name is given. The start has to cope with the missing language, address
        // and internet groups, without a message box.
        folder.WriteText(QStringLiteral("Loomwright.xml"),
                         QStringLiteral("<Conf_Settings><lastproj><projectname>%1</projectname></lastproj>"
                                        "</Conf_Settings>")
                             .arg(name));
        // The settings name the project in both cases; the folder on disk is the only difference
        // between them.
        if (c.Folder_Exists)
            folder.MakeDir(QStringLiteral("PROJECTS/") + name);

        TFWeftwrightFirmWare *w = Start();
        if (c.Folder_Exists) {
            EXPECT_EQ(Project_Folder, folder.FilePath(QStringLiteral("PROJECTS/Plant")));
            EXPECT_EQ(ParGen_File, folder.FilePath(QStringLiteral("PROJECTS/Plant/ParGen.xml")));
            EXPECT_EQ(w->L_Name_Conf->Caption(), QStringLiteral("Opened Configuration of the Converter : "));
            EXPECT_EQ(w->L_Name_Conf_L2->Caption(), QStringLiteral("Plant"));
        } else {
            EXPECT_TRUE(Project_Folder.isEmpty());
            EXPECT_EQ(w->L_Name_Conf->Caption(), QStringLiteral("None Configuration Opened "));
            EXPECT_EQ(w->L_Name_Conf_L2->Caption(), QStringLiteral("Use Step1 to open or create new configuration"));
        }
        EXPECT_TRUE(Boxes.Calls.empty());

        // The settings written at close still name the project, found or not.
        w->Close();
        TXmlDocument doc;
        doc.LoadFromFile(folder.FilePath(QStringLiteral("Loomwright.xml")));
        // A project that could not be opened keeps its name in the settings, so it would be opened
        // again once its folder is back.
        EXPECT_EQ(doc.Root().FindChild("lastproj").FindChild("projectname").Text(), name);
        // The group was absent from the file that was read, yet the close writes it with all four
        // of its flags.
        EXPECT_EQ(doc.Root().FindChild("lastinternet").ChildCount(), 4);
        Application->Reset();
    }
}

TEST_F(ShellTest, LanguageFileOfTheSettingsRelabelsTheMainWindow)
{
    // UTF-8 with its byte-order mark; the pilcrows keep the trailing blank.
    Folder->WriteFile(QStringLiteral("LANGUAGE/Italiano.lng"),
                      QByteArray("\xEF\xBB\xBF")
                          + QStringLiteral("STR0 = Inizio\nSTR11 = ¶Configurazione aperta: ¶\nSTR15 = Nuova\n").toUtf8());
    // STR11 is the caption for an opened project, so the settings need a project that really
    // exists for it to show.
    Folder->MakeDir(QStringLiteral("PROJECTS/Plant"));
    Write_Settings(QStringLiteral("Plant"), QStringLiteral("Italiano"));

    TFWeftwrightFirmWare *w = Start();
    EXPECT_EQ(Language_Name, QStringLiteral("Italiano"));
    EXPECT_EQ(w->L_Begin->Caption(), QStringLiteral("Inizio"));
    // The pilcrows are removed while the blank between them stays, which a plain trimmed line
    // would have lost.
    EXPECT_EQ(w->L_Name_Conf->Caption(), QStringLiteral("Configurazione aperta: "));
    EXPECT_EQ(w->L_Name_Conf_L2->Caption(), QStringLiteral("Plant"));
    EXPECT_EQ(w->Btn_New->Caption(), QStringLiteral("Nuova"));
    // Entries the file leaves alone keep their English text.
    EXPECT_EQ(w->L_Step_1->Caption(), QStringLiteral("Step 1"));
    EXPECT_EQ(w->Btn_Open->Caption(), QStringLiteral("Open Configuration"));
    EXPECT_EQ(w->Btn_Opz->Hint(), QStringLiteral("Options"));
    EXPECT_TRUE(Boxes.Calls.empty());
}

TEST_F(ShellTest, UnreadableLanguageFileFallsBackToEnglishAndTheStartGoesOn)
{
    // A language file that exists but cannot be read (reading this target always fails).
    QDir().mkpath(Folder->FilePath(QStringLiteral("LANGUAGE")));
    // The link exists, so the file is found and the failure comes only when it is read. Without
    // the link the test would be about a missing file instead, hence the ASSERT.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), Folder->FilePath(QStringLiteral("LANGUAGE/Broken.lng"))));
    Folder->MakeDir(QStringLiteral("PROJECTS/Plant"));
    Write_Settings(QStringLiteral("Plant"), QStringLiteral("Broken"));

    TFWeftwrightFirmWare *w = Start();
    // The failure is told once, with the file's name in the text, and does not stop the start.
    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Error);
    EXPECT_TRUE(Boxes.Calls[0].Text.contains(QStringLiteral("Broken.lng"))) << Boxes.Calls[0].Text.toStdString();

    // The rest of the start ran: English texts, the project reopened, paths set, lists made.
    EXPECT_EQ(Language_Name, QStringLiteral("English"));
    EXPECT_EQ(w->L_Begin->Caption(), QStringLiteral("Begin"));
    EXPECT_EQ(w->L_Name_Conf_L2->Caption(), QStringLiteral("Plant"));
    EXPECT_FALSE(ParGen_File.isEmpty());
    EXPECT_NE(Copy_Row_List, nullptr);
    EXPECT_EQ(Window_Names(), QStringList({"FWeftwrightFirmWare", "FProfinetFileName"}));
}

TEST_F(ShellTest, SettingsThatCannotBeWrittenAreReportedAndTheWindowStillCloses)
{
    // The start runs before the obstacle is put in place, so reading the settings is not disturbed
    // and only the write at close fails.
    TFWeftwrightFirmWare *w = Start();
    // A folder where the settings file belongs: the file cannot replace it.
    Folder->MakeDir(QStringLiteral("Loomwright.xml/blocker"));

    w->Close();
    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Error);
    EXPECT_TRUE(Boxes.Calls[0].Text.contains(QStringLiteral("Loomwright.xml"))) << Boxes.Calls[0].Text.toStdString();
    // A failed write must not keep the user in the program: after the message the window is hidden
    // and the application ends as usual.
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(w->Visible());
}

TEST_F(ShellTest, UpdateTimerRunsOnlyWhenBothInternetFlagsAreSet)
{
    struct Case
    {
        bool Internet, Update, Runs;
    };
    // The timer runs only for internet and update together; one flag alone is not enough. Both
    // flags off is the default that the first-start test covers.
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.Internet << c.Update);
        Write_Settings(QString(), QStringLiteral("English"), c.Internet, c.Update);
        TFWeftwrightFirmWare *w = Start();
        EXPECT_EQ(w->Timer_Update->Enabled(), c.Runs);
        // The interval is one minute whether or not the timer is enabled.
        EXPECT_EQ(w->Timer_Update->Interval(), 60000);
        // Two hours later: the server was asked only when the timer runs.
        Timers.AdvanceTime(2 * 3600 * 1000);
        // A request may run as background work, so the recorded calls are read only after that
        // work has finished. The wait gives false when it runs out of time.
        ASSERT_TRUE(uitest::Wait_For_Background_Work());
        // Checks both directions: calls were recorded when the timer runs, and none when it does
        // not.
        EXPECT_EQ(Http.Calls.empty(), !c.Runs);
        // The recorder lives as long as the test, so calls left from this round would count
        // against the next. The reset then removes the windows before the next start makes new
        // ones.
        Http.Calls.clear();
        Application->Reset();
    }
}
