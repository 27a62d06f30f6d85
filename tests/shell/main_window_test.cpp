// The main window at work: language changes, the periodic version check, its
// links and the buttons that work before a project is open.

#include "shell_fixture.h"
#include "support/background_wait.h"

#include "app/texts/lang_table.h"
#include "app/texts/language_file.h"
#include "export/profinet_file_name_form.h"
#include "image/update/boot_ser_form.h"
#include "image/update/boot_tcp_form.h"
#include "params/pargen_form.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/extctrls.h"
#include "shell/about_form.h"
#include "shell/new_project_form.h"
#include "shell/open_conf_form.h"
#include "shell/soft_options_form.h"
#include "shell/stubs/service_dialogs.h"

#include <QDir>

namespace {

// The dialogs a language change re-labels, in its order.
const QStringList Relabelled = {
    "TFNew_Project", "TFOpenConf", "TFSoftOptions", "TFBootTCP", "TFBootSer", "TFParGen", "TFNewIDNode",
    "TFBACnet_Eng_Unit", "TFMeter_Bus", "TFBACnetSetAccess", "TFSetAccess", "TFBACnetSetAccess_ModSlave",
    "TFSetAccessTCP", "TFCAN_Rec_Frames", "TFCAN_Send_Frame", "TF_Rec_Info", "TF_Sen_Info",
    "TFSet_PDO_Access", "TFSet_SDO_Client_Access", "TFSet_SDO_Server_Access", "TFProfinetFileName",
    "TFDefOffset", "TFDNet", "TFReceiveJ1939", "TFTransmitJ1939", "TFReceiveNMEA", "TFTransmitNMEA",
    "TFKNXAccess", "TFSNMPManagerAccess", "TFConf_BAC_MBus_Quendari", "TFTemplate_Creation"};

} // namespace

// Every dialog has to exist before the change, because Change_Language re-labels only windows
// already made. The result is then checked in two ways: the trace for the dialogs that record
// their own Set_Lang call, and the captions for most of the others.
TEST_F(ShellTest, ChangeLanguageRelabelsTheMainWindowAndTheThirtyOneDialogsInOrder)
{
    TFWeftwrightFirmWare *w = Start();
    Create_Every_Dialog();
    // Guards the list at the top of the file: a name added to or dropped from it by mistake stops
    // the test here, before the order is compared.
    ASSERT_EQ(Relabelled.size(), 31);

    // A new language is loaded, as the options dialog does before the change.
    // Without a byte-order mark a language file is Windows-1252.
    Folder->WriteFile(QStringLiteral("LANGUAGE/Deutsch.lng"),
                      QStringLiteral("STR0 = Anfang\nSTR17 = Gerät aktualisieren\nSTR33 = Konfiguration öffnen\n"
                                     "STR38 = Optionen\nSTR57 = Ethernet-Update\nSTR106 = M-Bus Netz\n"
                                     "STR123 = Kommunikation\nSTR73 = Serielles Update\n"
                                     "STR782 = PROFINET XML Dateiname\n"
                                     "STR268 = Einheit\nSTR351 = BACnet Objekte\nSTR383 = Modbus Anfragen\n"
                                     "STR442 = BACnet Objekte 2\nSTR477 = Modbus TCP Anfragen\n"
                                     "STR942 = KNX Zugriff\nSTR1095 = SNMP Manager Zugriff\n"
                                     "STR536 = CAN Empfang\nSTR605 = CAN Senden Info\nSTR740 = SDO Server\n")
                          .toLatin1());
    // Change_Language only hands out the texts of the loaded table, so the name must be set and
    // the file loaded first. With the two steps left out, the windows would be given the old texts
    // again.
    Language_Name = QStringLiteral("Deutsch");
    Load_Language();

    // The trace is a local list reached through a global pointer. The pointer goes back to nullptr
    // right after the change, since a later Set_Lang would otherwise write into a list that no
    // longer exists.
    QStringList trace;
    Set_Lang_Trace = &trace;
    w->Change_Language();
    Set_Lang_Trace = nullptr;

    // The dialogs with their own record of it, in the order of the change (the
    // communication, Ethernet and serial update, options, unit picker and
    // point table dialogs are checked by their texts).
    QStringList expected = Relabelled;
    // What is removed here and below leaves the dialogs expected in the trace: 31 names less 7 in
    // this loop, 9 single ones and 13 in the last loop leaves 2, TFNew_Project and then
    // TFOpenConf. removeAll compares whole strings, so removing "TFSetAccess" does not touch
    // "TFSetAccessTCP".
    for (const char *name : {"TFBACnet_Eng_Unit", "TFBACnetSetAccess", "TFSetAccess", "TFBACnetSetAccess_ModSlave",
                             "TFSetAccessTCP", "TFKNXAccess", "TFSNMPManagerAccess"})
        expected.removeAll(QLatin1String(name));
    expected.removeAll(QStringLiteral("TFSoftOptions"));
    expected.removeAll(QStringLiteral("TFBootTCP"));
    expected.removeAll(QStringLiteral("TFBootSer"));
    expected.removeAll(QStringLiteral("TFParGen"));
    expected.removeAll(QStringLiteral("TFProfinetFileName"));
    expected.removeAll(QStringLiteral("TFNewIDNode"));
    expected.removeAll(QStringLiteral("TFMeter_Bus"));
    expected.removeAll(QStringLiteral("TFConf_BAC_MBus_Quendari"));
    expected.removeAll(QStringLiteral("TFTemplate_Creation"));
    for (const char *name : {"TFSet_PDO_Access", "TFDefOffset", "TFDNet", "TFReceiveJ1939", "TFTransmitJ1939",
                             "TFReceiveNMEA", "TFTransmitNMEA", "TFCAN_Rec_Frames", "TFCAN_Send_Frame",
                             "TF_Rec_Info", "TF_Sen_Info", "TFSet_SDO_Client_Access", "TFSet_SDO_Server_Access"})
        expected.removeAll(QLatin1String(name));
    // Compares the whole list, so a swapped order, a dialog re-labelled twice or an unexpected
    // name in the trace fails as well as a missing one.
    EXPECT_EQ(trace, expected);

    // Each caption is traced back to its STR number in the file above: STR0 gives "Anfang", STR17
    // the update button. The umlauts also prove the Windows-1252 reading, as toLatin1 writes "ä"
    // as the single byte E4, which is not valid UTF-8 in that place.
    EXPECT_EQ(w->L_Begin->Caption(), QStringLiteral("Anfang"));
    EXPECT_EQ(w->Btn_CreateBin->Caption(), QStringLiteral("Gerät aktualisieren"));
    EXPECT_EQ(w->Btn_MBus->Caption(), QStringLiteral("M-Bus Netz"));
    EXPECT_EQ(FOpenConf->Caption(), QStringLiteral("Konfiguration öffnen"));
    EXPECT_EQ(FKNXAccess->Caption(), QStringLiteral("KNX Zugriff"));
    EXPECT_EQ(FSNMPManagerAccess->Caption(), QStringLiteral("SNMP Manager Zugriff"));
    EXPECT_EQ(FSoftOptions->Caption(), QStringLiteral("Optionen"));
    EXPECT_EQ(FBootTCP->Caption(), QStringLiteral("Ethernet-Update"));
    EXPECT_EQ(FBootSer->Caption(), QStringLiteral("Serielles Update"));
    EXPECT_EQ(FParGen->Caption(), QStringLiteral("Kommunikation"));
    EXPECT_EQ(FProfinetFileName->Caption(), QStringLiteral("PROFINET XML Dateiname"));
    EXPECT_EQ(FBACnet_Eng_Unit->Caption(), QStringLiteral("Einheit"));
    EXPECT_EQ(FBACnetSetAccess->Caption(), QStringLiteral("BACnet Objekte"));
    EXPECT_EQ(FSetAccess->Caption(), QStringLiteral("Modbus Anfragen"));
    EXPECT_EQ(FBACnetSetAccess_ModSlave->Caption(), QStringLiteral("BACnet Objekte 2"));
    EXPECT_EQ(FSetAccessTCP->Caption(), QStringLiteral("Modbus TCP Anfragen"));
    EXPECT_EQ(FCAN_Rec_Frames->Caption(), QStringLiteral("CAN Empfang"));
    EXPECT_EQ(F_Sen_Info->Caption(), QStringLiteral("CAN Senden Info"));
    EXPECT_EQ(FSet_SDO_Server_Access->Caption(), QStringLiteral("SDO Server"));
    // The project labels follow only at the next new or open project.
    EXPECT_EQ(w->L_Name_Conf->Caption(), QStringLiteral("None Configuration Opened "));
}

// The arrow on a form variable makes the dialog on first use, while Existing() only looks. The
// test relies on that difference: one dialog is made before the change and the other only after
// it.
TEST_F(ShellTest, ChangeLanguageMakesNoDialogAndOneMadeLaterSpeaksTheNewLanguage)
{
    TFWeftwrightFirmWare *w = Start();
    // This access makes the open dialog with the English text, so that the change below has one
    // existing window to re-label.
    EXPECT_EQ(FOpenConf->Caption(), QStringLiteral("Open Configuration"));
    Folder->WriteFile(QStringLiteral("LANGUAGE/Deutsch.lng"),
                      QStringLiteral("STR0 = Anfang\nSTR33 = Konfiguration öffnen\nSTR38 = Optionen\n").toLatin1());
    Language_Name = QStringLiteral("Deutsch");
    Load_Language();
    // Counted after the open dialog was made and just before the change, so any difference
    // afterwards comes from Change_Language itself.
    const int windows = Application->ComponentCount();
    w->Change_Language();
    EXPECT_EQ(Application->ComponentCount(), windows);
    // Existing() must be asked before the arrow is used on FSoftOptions two lines further down,
    // because that access makes the dialog and would spoil the check.
    EXPECT_EQ(FSoftOptions.Existing(), nullptr);
    EXPECT_EQ(FOpenConf->Caption(), QStringLiteral("Konfiguration öffnen"));
    EXPECT_EQ(FSoftOptions->Caption(), QStringLiteral("Optionen"));
}

TEST_F(ShellTest, OptionsDialogLanguageChoiceReachesTheMainWindow)
{
    TFWeftwrightFirmWare *w = Start();
    // The main window has to have connected both handlers by the end of Start. They are asserted,
    // not just expected, because the lines below call them.
    ASSERT_TRUE(FSoftOptions->OnChangeLanguage);
    ASSERT_TRUE(FSoftOptions->OnSetUpdateTimer);
    Folder->WriteText(QStringLiteral("LANGUAGE/Deutsch.lng"), QStringLiteral("STR0 = Anfang\n"));
    Language_Name = QStringLiteral("Deutsch");
    Load_Language();
    // Called directly, as the dialog does after a choice. The label can change only if the handler
    // leads to the main window's own re-labelling.
    FSoftOptions->OnChangeLanguage();
    EXPECT_EQ(w->L_Begin->Caption(), QStringLiteral("Anfang"));
    FSoftOptions->OnSetUpdateTimer(true);
    EXPECT_TRUE(w->Timer_Update->Enabled());
}

TEST_F(ShellTest, VersionCheckShowsTheDownloadLinkOnlyWhileANewerVersionIsReported)
{
    // The settings are written before Start because the main window decides at start-up whether
    // the timer runs. With the default settings it stays off, as the options test further down
    // asserts.
    Write_Settings(QString(), QStringLiteral("English"), true, true);
    TFWeftwrightFirmWare *w = Start();
    ASSERT_TRUE(w->Timer_Update->Enabled());

    // First check after one minute: the server is unreachable, so no link.
    Timers.AdvanceTime(59999);
    // One millisecond short of the first minute nothing may have been asked yet. The next step of
    // 1 ms reaches 60000 and fires the timer.
    EXPECT_TRUE(Http.Calls.empty());
    Timers.AdvanceTime(1);
    // The request runs beside the GUI thread, so its result can be checked only after this wait.
    // The same holds after each later check.
    ASSERT_TRUE(uitest::Wait_For_Background_Work());
    ASSERT_EQ(Http.Calls.size(), 1u);
    EXPECT_FALSE(w->LL_Update->Visible());
    // After the first check the interval grows from one minute to two hours: 2 x 60 x 60 x 1000 =
    // 7200000 ms. The failed request must neither stop the timer nor keep the short interval.
    EXPECT_EQ(w->Timer_Update->Interval(), 7200000);
    EXPECT_TRUE(w->Timer_Update->Enabled());

    // Two hours after that check: a newer version.
    Http.Reply(200, "VER. 1.806");
    // Again one millisecond short, which shows that the two hours count from the last check and
    // not from the start of the program.
    Timers.AdvanceTime(7200000 - 1);
    EXPECT_EQ(Http.Calls.size(), 1u);
    Timers.AdvanceTime(1);
    ASSERT_TRUE(uitest::Wait_For_Background_Work());
    ASSERT_EQ(Http.Calls.size(), 2u);
    EXPECT_TRUE(w->LL_Update->Visible());
    const QString caption = w->LL_Update->Caption();
    // The caption is itself the markup of the link, so it is checked in three parts: the opening
    // tag, the product fragment and the visible text. The server address in between is left open.
    EXPECT_TRUE(caption.startsWith(QStringLiteral("<a href=\""))) << caption.toStdString();
    EXPECT_TRUE(caption.contains(QStringLiteral("#GT52214\">"))) << caption.toStdString();
    EXPECT_TRUE(caption.endsWith(QStringLiteral(">New Version Available. Click Here for more Details</a>")))
        << caption.toStdString();

    // The same version as this build: the link goes away again.
    Http.Reply(200, "VER. 1.805");
    // The link was visible from the check before, so this round shows that it is hidden again and
    // not merely left alone.
    Timers.AdvanceTime(7200000);
    ASSERT_TRUE(uitest::Wait_For_Background_Work());
    ASSERT_EQ(Http.Calls.size(), 3u);
    EXPECT_FALSE(w->LL_Update->Visible());
    // Covers all three requests, the failed one included: each must carry a positive time limit,
    // so that a silent server cannot hold a check forever.
    for (const THttpCall &call : Http.Calls)
        EXPECT_GT(call.TimeoutMs, 0);
}

TEST_F(ShellTest, LinksOpenThroughTheDesktopAndTheOemEditionHasNoProductLink)
{
    struct Case
    {
        int Type;
        const char *Query;   // nullptr: nothing opens
    };
    // Type 0 must send PX52214 and type 17 PX52228, which shows that the query follows the model.
    // Type 2016 has no link, so its click must open nothing.
    for (const Case c : {Case{0, "frompg=PX52214"}, Case{17, "frompg=PX52228"}, Case{2016, nullptr}}) {
        SCOPED_TRACE(c.Type);
        Urls.Urls.clear();
        TFWeftwrightFirmWare *w = Start_Main_Window(c.Type);
        w->L_BrenloClick(w->L_Brenlo);
        if (c.Query) {
            ASSERT_EQ(Urls.Urls.size(), 1u);
            EXPECT_EQ(Urls.Urls[0].query(), QString::fromLatin1(c.Query));
        } else {
            EXPECT_TRUE(Urls.Urls.empty());
        }
        // Each round builds its own main window. The reset clears the application's windows before
        // the next type starts, and before the last part below.
        Application->Reset();
    }

    TFWeftwrightFirmWare *w = Start_Main_Window(0);
    Urls.Urls.clear();
    // The handler must open the address it is given. It is deliberately not the one in any
    // caption, so a link rebuilt from the settings would fail here.
    w->LL_UpdateLinkClick(w->LL_Update, QStringLiteral("http://example.invalid/dl#GT52214"), sltURL);
    ASSERT_EQ(Urls.Urls.size(), 1u);
    EXPECT_EQ(Urls.Urls[0].toString(), QStringLiteral("http://example.invalid/dl#GT52214"));
}

// Without a project each step button shows one error box and opens no dialog, while the about and
// options buttons still work.
TEST_F(ShellTest, StepButtonsNeedAnOpenProjectExceptProjectOptionsAboutAndClose)
{
    TFWeftwrightFirmWare *w = Start();
    w->Show();
    // Clicked as the user would, on a few of them; the rest through the handler.
    for (TPbButton *b : {w->Btn_Prm_Gen, w->Btn_CreateBin, w->Btn_ModM_SetAccess}) {
        SCOPED_TRACE(b->Name().toStdString());
        // Cleared in every round, so that a count of 1 belongs to this button alone and a second
        // box for the same click is noticed.
        Boxes.Calls.clear();
        Click(b);
        ASSERT_EQ(Boxes.Calls.size(), 1u);
        EXPECT_EQ(Boxes.Calls[0].Text, QStringLiteral("Error! Project not Valid"));
        EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Error);
        EXPECT_EQ(Boxes.Calls[0].Buttons, TMsgButtons::OK);
    }
    // Goes through the table of step buttons, so a button added there is tested without a change
    // here. Step_Button turns the table entry into the control that Btn_Click takes as its sender.
    for (const TStepButtonInfo &info : Step_Buttons()) {
        SCOPED_TRACE(info.Name);
        Boxes.Calls.clear();
        w->Btn_Click(w->Step_Button(info.Button));
        ASSERT_EQ(Boxes.Calls.size(), 1u);
        EXPECT_EQ(Boxes.Calls[0].Text, QStringLiteral("Error! Project not Valid"));
    }
    // Covers both loops above: a refused step must stop after its message and not go on to open
    // its dialog.
    EXPECT_TRUE(Modal.Windows.empty());

    // About and options open their dialogs without a project.
    Boxes.Calls.clear();
    Click(w->Btn_Info);
    Click(w->Btn_Opz);
    ASSERT_EQ(Modal.Windows.size(), 2u);
    EXPECT_EQ(Modal.Windows[0], FAbout->Handle());
    EXPECT_EQ(Modal.Windows[1], FSoftOptions->Handle());
    EXPECT_TRUE(Boxes.Calls.empty());
    // Cancelled options write nothing.
    EXPECT_FALSE(Folder->Exists(QStringLiteral("Loomwright.xml")));
}

TEST_F(ShellTest, OptionsOkWritesTheSettingsAndSwitchesTheVersionCheck)
{
    TFWeftwrightFirmWare *w = Start();
    ASSERT_FALSE(w->Timer_Update->Enabled());
    // The script plays the user while the dialog is open. Ticking the boxes before the button is
    // clicked would be lost, because showing the dialog loads them from the current flags.
    Modal.Scripts.push_back([](QWidget *) {
        FSoftOptions->CB_En_Con->SetChecked(true);
        FSoftOptions->CB_Update->SetChecked(true);
        FSoftOptions->Btn_OKClick(FSoftOptions->Btn_OK);
    });
    w->Btn_Click(w->Btn_Opz);
    EXPECT_TRUE(w->Timer_Update->Enabled());
    // Read back from the settings, where a ticked box is stored as "1". This shows that OK saves
    // at once and does not wait for the program to close.
    EXPECT_EQ(Setting("lastinternet", "enable_internet"), QStringLiteral("1"));
    EXPECT_EQ(Setting("lastinternet", "enable_update"), QStringLiteral("1"));
}

TEST_F(ShellTest, NewAndOpenProjectUpdateTheProjectLabels)
{
    TFWeftwrightFirmWare *w = Start();
    w->Show();

    // Queued before the click because the dialog is modal: Click returns only after it has closed,
    // so the name has to be typed from within.
    Modal.Scripts.push_back([](QWidget *) {
        FNew_Project->E_New_Proj->SetText(QStringLiteral("Plant A"));
        FNew_Project->Btn_OKClick(FNew_Project->Btn_OK);
    });
    Click(w->Btn_New);
    ASSERT_EQ(Modal.Windows.size(), 1u);
    EXPECT_EQ(Modal.Windows[0], FNew_Project->Handle());
    // Creating a project makes its folder and the bin folder inside it, and Project_Folder then
    // points to the new folder without a separate open.
    EXPECT_TRUE(QDir(Folder->FilePath(QStringLiteral("PROJECTS/Plant A/bin"))).exists());
    EXPECT_EQ(Project_Folder, Folder->FilePath(QStringLiteral("PROJECTS/Plant A")));
    EXPECT_EQ(w->L_Name_Conf->Caption(), QStringLiteral("Opened Configuration of the Converter : "));
    EXPECT_EQ(w->L_Name_Conf_L2->Caption(), QStringLiteral("Plant A"));

    // A cancelled open changes nothing.
    Folder->MakeDir(QStringLiteral("PROJECTS/Boiler"));
    // No script is queued for this showing, so the dialog closes without OK and the label must
    // keep "Plant A", although a second project now exists.
    Click(w->Btn_Open);
    EXPECT_EQ(w->L_Name_Conf_L2->Caption(), QStringLiteral("Plant A"));

    // Open another one: the dialog preselects the open project; the user picks Boiler.
    Modal.Scripts.push_back([](QWidget *) {
        EXPECT_EQ(FOpenConf->Name_Conf, QStringLiteral("Plant A"));
        // Row 0 is Boiler, which sorts before Plant A. The row is set first, because the click
        // handler takes the choice from it.
        FOpenConf->ListBox1->SetItemIndex(0);
        FOpenConf->ListBox1Click(FOpenConf->ListBox1);
        FOpenConf->SetModalResult(mrOk);
    });
    Click(w->Btn_Open);
    // Opening must move the name, the folder and the parameter file together. If one kept its old
    // value, later steps would work on two projects at once.
    EXPECT_EQ(Project_Name, QStringLiteral("Boiler"));
    EXPECT_EQ(Project_Folder, Folder->FilePath(QStringLiteral("PROJECTS/Boiler")));
    EXPECT_EQ(ParGen_File, Folder->FilePath(QStringLiteral("PROJECTS/Boiler/ParGen.xml")));
    EXPECT_EQ(w->L_Name_Conf_L2->Caption(), QStringLiteral("Boiler"));

    // With a project open the step buttons no longer refuse.
    Boxes.Calls.clear();
    // The same button was refused in the step button test while no project was open. Only the open
    // project makes the difference here.
    w->Btn_Click(w->Btn_ModM_SetAccess);
    EXPECT_TRUE(Boxes.Calls.empty());
}

TEST_F(ShellTest, OpenWithNothingChosenLeavesNoProjectOpen)
{
    Folder->MakeDir(QStringLiteral("PROJECTS/Plant"));
    // The settings name the last project, and Start opens it if its folder is there. That gives
    // the test an open project to lose.
    Write_Settings(QStringLiteral("Plant"));
    TFWeftwrightFirmWare *w = Start();
    ASSERT_FALSE(Project_Folder.isEmpty());

    // The projects folder emptied meanwhile; OK with no name chosen.
    QDir(Folder->FilePath(QStringLiteral("PROJECTS/Plant"))).removeRecursively();
    // Clears the preselected name, so that OK comes back with an empty choice and not with the
    // project that was just deleted.
    FOpenConf->Name_Conf.clear();
    Modal.Scripts.push_back([](QWidget *) { FOpenConf->SetModalResult(mrOk); });
    w->Btn_Click(w->Btn_Open);

    // Folder and parameter file must both be emptied. A path left over would point into the
    // deleted project, and the step button below would no longer refuse.
    EXPECT_TRUE(Project_Folder.isEmpty());
    EXPECT_TRUE(ParGen_File.isEmpty());
    EXPECT_EQ(w->L_Name_Conf->Caption(), QStringLiteral("None Configuration Opened "));
    EXPECT_EQ(w->L_Name_Conf_L2->Caption(), QStringLiteral("Use Step1 to open or create new configuration"));
    Boxes.Calls.clear();
    w->Btn_Click(w->Btn_Prm_Gen);
    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Boxes.Calls[0].Text, QStringLiteral("Error! Project not Valid"));
}

TEST_F(ShellTest, CloseButtonEndsTheProgramAndWritesTheSettings)
{
    TFWeftwrightFirmWare *w = Start();
    w->Show();
    // Changed only in memory after the start, so the value found in the settings at the end can
    // have got there only through closing.
    Last_IP_Address = QStringLiteral("10.1.2.3");
    Click(w->Btn_Close);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(Setting("lastipadd", "ipaddress"), QStringLiteral("10.1.2.3"));
}
