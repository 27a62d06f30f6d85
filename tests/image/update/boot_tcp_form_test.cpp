// The Ethernet update dialog driven through its controls: address boxes, ping
// test, pages, the job file it writes and the updater it starts.

#include "image/update/boot_tcp_form.h"

#include "update_fixture.h"

#include "controls/button/pbbutton.h"
#include "image/build/bin_configuration.h"
#include "platform/ui/ui_test_util.h"
#include "support/golden.h"

#include <QApplication>
#include <QFile>
#include <gtest/gtest.h>

using namespace update_test;

namespace {

// Drives the Ethernet update dialog from typed address to started updater. The first page takes an
// address and pings it, and only a found device lets Next store the address and turn to the
// options page, where Update starts the updater for the project type, for some types after writing
// a job file. Scoped fakes stand in for ping, processes, message boxes and the clock, and must
// exist before the click that uses them. The last fixture builds real bank files and runs real
// scripts instead of the process fake.
class BootTcpDialog : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Drops the global dialog so that the address, ping result and page of one test do not
        // reach the next.
        Application->Reset();
        QApplication::processEvents();
    }

    // The dialog as the main window shows it (shown here without the modal wait).
    static TFBootTCP *Open(int bacnetType = 0)
    {
        if (!FBootTCP)
            FBootTCP.Create();
        // Assigned on each call, also when the form already exists, so a reopened dialog does not
        // keep the type of an earlier call.
        FBootTCP->BACnetType = bacnetType;
        uitest::ShowActive(FBootTCP);
        return FBootTCP;
    }

    static void Click(TPbButton *button)
    {
        // On failure only this helper returns; the caller goes on without the click.
        ASSERT_TRUE(button->Visible());
        uitest::Click(button->Handle());
    }

    static QStringList Boxes(const TFBootTCP *f)
    {
        return {f->E_IP1->Text(), f->E_IP2->Text(), f->E_IP3->Text(), f->E_IP4->Text()};
    }

    static void Set_Boxes(TFBootTCP *f, const QString &a, const QString &b, const QString &c, const QString &d)
    {
        f->E_IP1->SetText(a);
        f->E_IP2->SetText(b);
        f->E_IP3->SetText(c);
        f->E_IP4->SetText(d);
    }

    static bool On_First_Page(const TFBootTCP *f)
    {
        return f->E_IP1->Visible() && f->Btn_Ping->Visible() && f->Btn_Next->Visible() && f->Btn_Cancel->Visible()
               && !f->CB_Firmware->Visible() && !f->Btn_Update->Visible();
    }
    static bool On_Second_Page(const TFBootTCP *f)
    {
        // The ping result line must be gone as well, not just the address boxes and buttons.
        return !f->E_IP1->Visible() && !f->E_IP4->Visible() && !f->Btn_Ping->Visible() && !f->LPing->Visible()
               && !f->Btn_Next->Visible() && !f->Btn_Cancel->Visible() && f->L_Options->Visible()
               && f->CB_Firmware->Visible() && f->CB_Read_Firm->Visible() && f->CB_Conf->Visible()
               && f->CB_Read_Conf->Visible() && f->Btn_Update->Visible();
    }

    // Ping with two replies and Next: the second page of a dialog on `address`.
    static TFBootTCP *Open_Second_Page(TScopedPinger &pinger, int bacnetType = 0)
    {
        TFBootTCP *f = Open(bacnetType);
        // Two replies are what ends a ping test as found. They must be queued before the click,
        // because the whole ping runs inside it.
        pinger.QueueReply();
        pinger.QueueReply();
        Click(f->Btn_Ping);
        Click(f->Btn_Next);
        // EXPECT does not stop the function, so the form is returned even if the page did not
        // turn.
        EXPECT_TRUE(On_Second_Page(f));
        return f;
    }
};

// ---- the road of "Update Device" for type 0 ------------------------------------------------

TEST_F(BootTcpDialog, TypedAddressPingNextAndUpdateWriteTheJobAndStartTheUpdater)
{
    TUpdateProject project(0);
    Last_IP_Address.clear();   // the boxes keep their own texts
    TScopedClock clock;
    TTimedPinger pinger(clock);
    pinger.QueueReply();
    pinger.QueueReply();
    TScopedProcesses processes;
    TScopedMessageBoxes boxes;
    TScopedModalRunner runner;
    // ShowModal would wait for a user, so the runner gets this script to act on the window in the
    // meantime. It captures locals by reference, which is fine as it runs while this test body is
    // still active.
    runner.Script = [&](QWidget *window) {
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
        TFBootTCP *f = FBootTCP;
        // Emptied first so that the boxes hold nothing but the typed text. Each typed dot moves
        // the focus on, which spreads 192, 168, 2 and 205 over the four boxes.
        Set_Boxes(f, QString(), QString(), QString(), QString());
        f->E_IP1->SetFocus();
        uitest::Type(QStringLiteral("192.168.2.205"));
        Click(f->Btn_Ping);
        Click(f->Btn_Next);
        Click(f->Btn_Update);
    };

    // Created by hand instead of through Open, which would show the dialog without the modal wait
    // this test goes through.
    FBootTCP.Create();
    FBootTCP->BACnetType = 0;
    FBootTCP->ShowModal();

    // Two replies end the ping, so Next and Update must have sent no further one.
    ASSERT_EQ(pinger.Calls.size(), 2u);
    EXPECT_EQ(pinger.Calls[0].Host, QStringLiteral("192.168.2.205"));
    EXPECT_EQ(pinger.Calls[0].TimeoutMs, 400);
    // The echo data is the address text itself.
    EXPECT_EQ(pinger.Calls[0].Payload, QByteArray("192.168.2.205"));
    EXPECT_EQ(Last_IP_Address, QStringLiteral("192.168.2.205"));

    QFile golden(Golden_Path("ethernet_update_type0_all.xml"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
    // The stored file holds placeholders for the folders of the project, so it is expanded before
    // the comparison.
    EXPECT_TRUE(TextEquals(project.Expand(QString::fromUtf8(golden.readAll())), project.Job_Text()));

    ASSERT_EQ(processes.Calls.size(), 1u);
    EXPECT_EQ(processes.Calls[0].Program, Program_Folder + QStringLiteral("/Ethernet_Update.exe"));
    // This updater gets no arguments; what it needs is in the job file checked above.
    EXPECT_TRUE(processes.Calls[0].Args.isEmpty());
    EXPECT_TRUE(boxes.Calls.empty());
}

// ---- address boxes ---------------------------------------------------------------------------

TEST_F(BootTcpDialog, ShowingFillsTheBoxesFromTheLastAddressOnlyWhenItIsValid)
{
    // A row expecting four nines is one where the last address is refused and the boxes stay as
    // they were: too few or too many parts, a part above 255, a part that is no number, or no text
    // at all. Spaces around the parts are accepted and trimmed.
    struct
    {
        const char *Last;
        QStringList Expected;
    } const cases[] = {
        {"192.168.2.205", {"192", "168", "2", "205"}},
        {" 192 . 168 . 2 . 205 ", {"192", "168", "2", "205"}},
        {"0.0.0.0", {"0", "0", "0", "0"}},
        {"1.2.3", {"9", "9", "9", "9"}},
        {"1.2.3.4.5", {"9", "9", "9", "9"}},
        {"256.1.1.1", {"9", "9", "9", "9"}},
        {"1.2.x.4", {"9", "9", "9", "9"}},
        {"", {"9", "9", "9", "9"}},
    };
    TUpdateProject project(0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Last);
        FBootTCP.Create();
        // The marker goes in before the dialog is shown, because showing is what fills the boxes.
        // It tells "left alone" from "filled".
        Set_Boxes(FBootTCP, "9", "9", "9", "9");
        Last_IP_Address = QLatin1String(c.Last);
        TFBootTCP *f = Open();
        EXPECT_EQ(S(Boxes(f)), S(c.Expected));
        Application->Reset();
    }
}

TEST_F(BootTcpDialog, ValidIPKeepsTheTrimmedPartsItFound)
{
    QString a, b, c, d;
    // The text is cut at the first three dots and the rest goes to the fourth part. Here that rest
    // is "4.5", which is no number, so the result is false although all four outputs were set.
    EXPECT_FALSE(TFBootTCP::Valid_IP(QStringLiteral(" 1 . 2 .3.4.5"), a, b, c, d));
    EXPECT_EQ((QStringList{a, b, c, d}), (QStringList{"1", "2", "3", "4.5"}));
    // Dashes show which outputs the call leaves untouched. In "7.8" only the part before the dot
    // is stored; the 8 has no dot after it and is dropped.
    a = b = c = d = QStringLiteral("-");
    EXPECT_FALSE(TFBootTCP::Valid_IP(QStringLiteral("7.8"), a, b, c, d));
    EXPECT_EQ((QStringList{a, b, c, d}), (QStringList{"7", "-", "-", "-"}));
    // Both ends of the range, 0 and 255, are accepted. A leading zero is allowed and the part is
    // returned as text, so "010" is not turned into "10".
    EXPECT_TRUE(TFBootTCP::Valid_IP(QStringLiteral("255.0.010.1"), a, b, c, d));
    EXPECT_EQ(c, QStringLiteral("010"));
    // A minus sign is refused, so a part has a lower bound as well as an upper one.
    EXPECT_FALSE(TFBootTCP::Valid_IP(QStringLiteral("-1.0.0.1"), a, b, c, d));
}

TEST_F(BootTcpDialog, AddressPromptNamesTheHardwareOfTheType)
{
    // The two spaces before the hardware name belong to the expected text. Type 5 has no prompt of
    // its own and must leave the caption as it was.
    struct
    {
        int Type;
        const char *Expected;
    } const cases[] = {
        {0, "Insert the IP Address of  GT52214"},
        {20, "Insert the IP Address of  KRV001"},
        {2016, "Insert the IP Address of  NR-OL-TQ4-XC"},
        {1003, "Insert the IP Address of  GT52230"},
        {5, "unchanged"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Type);
        TUpdateProject project(c.Type);
        FBootTCP.Create();
        // Written before showing, which is when the prompt is set. Open then finds the form
        // already created and uses this same one.
        FBootTCP->L_IP_Address->SetCaption(QStringLiteral("unchanged"));
        EXPECT_EQ(S(Open()->L_IP_Address->Caption()), c.Expected);
        Application->Reset();
    }
}

TEST_F(BootTcpDialog, DotMovesToTheNextBoxExceptInTheLast)
{
    TUpdateProject project(0);
    TFBootTCP *f = Open();
    Set_Boxes(f, QString(), QString(), QString(), QString());
    f->E_IP1->SetFocus();
    // The first three dots move the focus and are not entered. The fourth is typed in the last
    // box, where there is no next one, so it stays as text and gives "4.5".
    uitest::Type(QStringLiteral("10.20.30.4.5"));
    EXPECT_EQ(S(Boxes(f)), S(QStringList{"10", "20", "30", "4.5"}));
    EXPECT_TRUE(f->E_IP4->Focused());
}

// ---- ping test -----------------------------------------------------------------------------

enum class TAnswer { Reply, Empty_Reply, Timeout, Error };

// One ping run: the answers the fake gives in order, and the result line, colour, found flag and
// number of echo attempts that must follow.
struct TPingCase
{
    const char *Name;
    std::vector<TAnswer> Answers;   // then time-outs
    const char *Text;
    TColor Color;
    bool Found;
    size_t Attempts;
};

// GoogleTest finds this overload by the argument's type and prints the case by name instead of
// dumping its bytes.
void PrintTo(const TPingCase &c, std::ostream *os) { *os << c.Name; }

// The base already derives from the GoogleTest class, so only the parameter interface is added
// here.
class BootTcpPing : public BootTcpDialog, public ::testing::WithParamInterface<TPingCase>
{
};

TEST_P(BootTcpPing, ResultLineAndAttempts)
{
    const TPingCase &c = GetParam();
    TUpdateProject project(0);
    TScopedClock clock;
    TTimedPinger pinger(clock);
    // All answers are queued before the click, since the ping test runs to its end inside it.
    for (TAnswer a : c.Answers) {
        switch (a) {
        case TAnswer::Reply: pinger.QueueReply(64); break;
        // A reply that carries no bytes. It ends quickly like a real one but does not count
        // towards the two that are needed.
        case TAnswer::Empty_Reply: pinger.QueueReply(0); break;
        case TAnswer::Timeout: pinger.QueueTimeout(); break;
        case TAnswer::Error: pinger.QueueError(QStringLiteral("Cannot resolve host")); break;
        }
    }
    TFBootTCP *f = Open();
    Click(f->Btn_Ping);
    EXPECT_EQ(S(f->LPing->Caption()), c.Text);
    EXPECT_EQ(f->LPing->Font()->Color(), c.Color);
    // True only in the cases whose line reads "Device Found!".
    EXPECT_EQ(f->Esegui_Ping, c.Found);
    // For one reply and then silence: the reply takes 2 ms and the 25th time-out ends at 2 + 25 ×
    // 400 = 10002 ms, past the limit, so there are 1 + 25 = 26 attempts. When the replies come,
    // the second one ends the test even if time-outs lie between them, which gives 4 attempts for
    // time-out, reply, time-out, reply.
    EXPECT_EQ(pinger.Calls.size(), c.Attempts);
    // Even a found device does not turn the page; that takes a click on Next.
    EXPECT_TRUE(On_First_Page(f));
}

constexpr TColor Green = RGB(0, 128, 0);
constexpr TColor Red = RGB(255, 0, 0);

// Time-outs take 400 ms each, replies 2 ms: attempts go on while at most 10 s
// passed since the start, so a silent device gets 26 (the 26th ends at 10.4 s).
INSTANTIATE_TEST_SUITE_P(
    Answers, BootTcpPing,
    ::testing::Values(
        TPingCase{"TwoRepliesEndTheTest", {TAnswer::Reply, TAnswer::Reply, TAnswer::Reply}, "Device Found!", Green, true, 2},
        TPingCase{"ReplyAfterTimeouts", {TAnswer::Timeout, TAnswer::Reply, TAnswer::Timeout, TAnswer::Reply},
                  "Device Found!", Green, true, 4},
        TPingCase{"NoAnswer", {}, "Device Not Found!", Red, false, 26},
        TPingCase{"FirstReplyThenSilenceTheLastAttemptDecides", {TAnswer::Reply}, "Device Not Found!", Red, false, 26},
        // Two quick answers (2 ms each) leave room for 25 time-outs.
        TPingCase{"RepliesWithoutBytesCountAsSilence", {TAnswer::Empty_Reply, TAnswer::Empty_Reply},
                  "Device Not Found!", Red, false, 27},
        TPingCase{"ErrorEndsTheTest", {TAnswer::Reply, TAnswer::Error}, "Error!!! Check the Ip Address", Red, false, 2}),
    [](const ::testing::TestParamInfo<TPingCase> &info) { return std::string(info.param.Name); });

TEST_F(BootTcpDialog, NextWithoutAFoundDeviceShowsItsMessageAndStays)
{
    TUpdateProject project(0);
    // The silent ping below runs against this clock, so its ten seconds are counted there.
    TScopedClock clock;
    TTimedPinger pinger(clock);
    TScopedMessageBoxes boxes;
    Last_IP_Address = QStringLiteral("10.0.0.1");
    TFBootTCP *f = Open();

    Click(f->Btn_Next);   // no ping yet
    Click(f->Btn_Ping);   // silent device
    EXPECT_EQ(f->LPing->Caption(), QStringLiteral("Device Not Found!"));
    Click(f->Btn_Next);

    // One message for Next before any ping and one for Next after a failed ping. Both cases are
    // refused in the same way.
    ASSERT_EQ(boxes.Calls.size(), 2u);
    for (const TMessageBoxCall &call : boxes.Calls) {
        EXPECT_EQ(call.Text, QStringLiteral("Device not found in network"));
        EXPECT_EQ(call.Icon, TMsgIcon::Error);
        EXPECT_EQ(call.Buttons, TMsgButtons::OK);
    }
    EXPECT_TRUE(On_First_Page(f));
    EXPECT_EQ(Last_IP_Address, QStringLiteral("10.0.0.1"));
}

// The ping keeps the window live between its attempts; a click on Next in
// that time must not report "not found" for a device that then answers.
class TPingerClickingNext : public TScopedPinger
{
public:
    // Must be set before the first ping, as it is used without a null check.
    TFBootTCP *Form = nullptr;
    std::vector<bool> Next_Enabled;
    std::vector<bool> Ping_Enabled;
    // Clicks nothing. It notes whether both buttons are enabled at the moment of each attempt and
    // then lets the base class give the queued answer.
    TPingResult Ping(const QString &host, int timeoutMs, const QByteArray &payload) override
    {
        Next_Enabled.push_back(Form->Btn_Next->Enabled());
        Ping_Enabled.push_back(Form->Btn_Ping->Enabled());
        return TScopedPinger::Ping(host, timeoutMs, payload);
    }
};

TEST_F(BootTcpDialog, NextAndPingWaitWhileAPingRuns)
{
    TUpdateProject project(0);
    TScopedMessageBoxes boxes;
    TPingerClickingNext pinger;
    TFBootTCP *f = Open();
    // The pinger exists before the dialog, so the form can be handed over only now, still ahead of
    // the first click on Ping.
    pinger.Form = f;
    pinger.QueueReply();
    pinger.QueueReply();
    Click(f->Btn_Ping);

    ASSERT_EQ(pinger.Next_Enabled.size(), 2u);
    // One entry for each of the two attempts: the buttons stay disabled for the whole run, not
    // just at its start.
    EXPECT_EQ(pinger.Next_Enabled, (std::vector<bool>{false, false}));
    EXPECT_EQ(pinger.Ping_Enabled, (std::vector<bool>{false, false}));
    EXPECT_TRUE(f->Btn_Next->Enabled());
    EXPECT_TRUE(f->Btn_Ping->Enabled());
    EXPECT_EQ(f->LPing->Caption(), QStringLiteral("Device Found!"));
    EXPECT_TRUE(boxes.Calls.empty());

    // An echo client that fails gives both buttons back too.
    pinger.QueueError(QStringLiteral("no route"));
    Click(f->Btn_Ping);
    EXPECT_TRUE(f->Btn_Next->Enabled());
    EXPECT_TRUE(f->Btn_Ping->Enabled());
}

TEST_F(BootTcpDialog, NextStoresTheAddressAsEditedAfterThePingWithoutPingingAgain)
{
    TUpdateProject project(0);
    TScopedPinger pinger;
    TScopedProcesses processes;
    TFBootTCP *f = Open();
    pinger.QueueReply();
    pinger.QueueReply();
    Click(f->Btn_Ping);
    // Editing a box does not cancel the earlier ping result. Next reads the boxes as they are now,
    // so 206 is stored although the pinged address was another.
    f->E_IP4->SetText(QStringLiteral("206"));
    Click(f->Btn_Next);

    EXPECT_EQ(pinger.Calls.size(), 2u);
    EXPECT_TRUE(On_Second_Page(f));
    EXPECT_EQ(Last_IP_Address, QStringLiteral("192.168.2.206"));

    Click(f->Btn_Update);
    TXmlDocument job;
    job.LoadFromFile(Program_Folder + QStringLiteral("/Ethernet_Update.xml"));
    // The job must carry the same edited address that Next stored, not the one that was pinged.
    EXPECT_EQ(Find(job.Root(), QStringLiteral("IP_Address_Dev")).Text(), QStringLiteral("192.168.2.206"));
}

TEST_F(BootTcpDialog, ReopeningStartsOverButKeepsTheChoices)
{
    TUpdateProject project(0);
    TScopedPinger pinger;
    TScopedProcesses processes;
    TFBootTCP *f = Open_Second_Page(pinger);
    EXPECT_EQ(f->ClientWidth(), 350);
    EXPECT_EQ(f->ClientHeight(), 233);
    EXPECT_TRUE(f->CB_Firmware->Checked() && f->CB_Read_Firm->Checked() && f->CB_Conf->Checked()
                && f->CB_Read_Conf->Checked());
    f->CB_Read_Firm->SetChecked(false);
    // Hidden but not destroyed, so the next Open shows the same object. Showing resets the page,
    // the result line and the ping flag, while the check boxes keep what the user chose.
    f->Hide();

    f = Open();
    EXPECT_TRUE(On_First_Page(f));
    EXPECT_EQ(f->LPing->Caption(), QString());
    // With the flag cleared, the ping from before hiding no longer opens the way to the second
    // page.
    EXPECT_FALSE(f->Esegui_Ping);
    EXPECT_FALSE(f->CB_Read_Firm->Checked());
    EXPECT_TRUE(f->CB_Firmware->Checked());

    // A new ping is required before Next goes on.
    TScopedMessageBoxes boxes;
    Click(f->Btn_Next);
    EXPECT_EQ(boxes.Calls.size(), 1u);
    EXPECT_TRUE(On_First_Page(f));
}

// ---- the update action -------------------------------------------------------------------------

TEST_F(BootTcpDialog, UpdateStartsTheUpdaterOfTheType)
{
    // Two ways to hand over the work: a job file and no arguments, or arguments and no job file.
    // Type 9 is given one bank file and a closing "1", type 14 the folder of the banks. Type 5 has
    // no updater.
    struct
    {
        int Type;
        int BACnet_Type;
        const char *Program;   // "" when nothing starts
        bool Job;              // Ethernet_Update.xml written
        const char *Job_Boot_Port;
        QStringList Args;      // @M@ = Master_Folder, @P@ = Project_Folder
    } const cases[] = {
        {1, 0, "Ethernet_Update.exe", true, "2007", {}},
        {3, 1, "Ethernet_Update.exe", true, "2008", {}},
        {2016, 0, "Ethernet_Update_Tolvek.exe", true, "2008", {}},
        {9, 1, "TCP_52221_Update.exe", false, "",
         {"192.168.2.205", "2007", "FW", "FR", "PW", "PR", "@M@/sim52221.sim", "@P@/bin/bank1.bin", "1"}},
        {14, 0, "TCP_52226_Update.exe", false, "",
         {"192.168.2.205", "2007", "FW", "FR", "PW", "PR", "@M@/sim52226.sim", "@P@/bin"}},
        {5, 0, "", false, "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Type);
        TUpdateProject project(c.Type);
        TScopedPinger pinger;
        TScopedProcesses processes;
        TScopedMessageBoxes boxes;
        TFBootTCP *f = Open_Second_Page(pinger, c.BACnet_Type);
        Click(f->Btn_Update);

        // Checked in both directions: an updater that takes arguments must not leave a job file
        // behind.
        EXPECT_EQ(project.Folder.Exists(QStringLiteral("Ethernet_Update.xml")), c.Job);
        if (c.Job) {
            TXmlDocument job;
            job.LoadFromFile(Program_Folder + QStringLiteral("/Ethernet_Update.xml"));
            EXPECT_EQ(Find(job.Root(), QStringLiteral("Boot_Port")).Text(), QLatin1String(c.Job_Boot_Port));
        }
        if (*c.Program == 0) {
            EXPECT_TRUE(processes.Calls.empty());
        } else {
            ASSERT_EQ(processes.Calls.size(), 1u);
            EXPECT_EQ(processes.Calls[0].Program, Program_Folder + QLatin1Char('/') + QLatin1String(c.Program));
            QStringList args;
            // Taken by value, because replace changes the string in place and the table is const.
            for (QString a : c.Args)
                args << a.replace(QStringLiteral("@M@"), Master_Folder).replace(QStringLiteral("@P@"), Project_Folder);
            EXPECT_EQ(S(processes.Calls[0].Args), S(args));
        }
        // Also holds for type 5, where Update does nothing and says nothing.
        EXPECT_TRUE(boxes.Calls.empty());
        // Update does not close the dialog or turn the page, whether or not a program was started.
        EXPECT_TRUE(On_Second_Page(f));
        Application->Reset();
    }
}

TEST_F(BootTcpDialog, UpdaterOutcomesOtherThanACleanExitAreReported)
{
    // The fields of the fake program are, in order: whether it starts, the start error, how many
    // polls it keeps running, how it ends and its code. Minus one poll means it never ends by
    // itself, which brings on the time-out.
    struct
    {
        const char *Name;
        TFakeProgram Program;
        const char *Expected;   // part of the message; nullptr: no message
    } const cases[] = {
        {"clean exit", TFakeProgram{}, nullptr},
        {"not started", TFakeProgram{false, QStringLiteral("Permission denied"), 0, TProcessState::Exited, 0},
         "could not be started: Permission denied"},
        {"exit code", TFakeProgram{true, QString(), 3, TProcessState::Exited, 3}, "ended with exit code 3"},
        {"crash", TFakeProgram{true, QString(), 0, TProcessState::Crashed, 11}, "ended abnormally"},
        {"time-out", TFakeProgram{true, QString(), -1, TProcessState::Exited, 0}, "did not finish within 150 seconds"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TUpdateProject project(0);
        TScopedClock clock;
        TScopedPinger pinger;
        TScopedProcesses processes;
        processes.DefaultProgram = c.Program;
        TScopedMessageBoxes boxes;
        TFBootTCP *f = Open_Second_Page(pinger);
        // Read after the dialog has reached the second page, so the time spent on the ping is not
        // counted.
        const qint64 before = clock.TickMs();
        Click(f->Btn_Update);

        ASSERT_EQ(processes.Calls.size(), 1u);
        if (!c.Expected) {
            EXPECT_TRUE(boxes.Calls.empty());
        } else {
            ASSERT_EQ(boxes.Calls.size(), 1u);
            EXPECT_TRUE(boxes.Calls[0].Text.contains(QLatin1String(c.Expected))) << boxes.Calls[0].Text.toStdString();
            // Each message also names the program it is about by its full path.
            EXPECT_TRUE(boxes.Calls[0].Text.contains(Program_Folder + QStringLiteral("/Ethernet_Update.exe")));
            EXPECT_EQ(boxes.Calls[0].Icon, TMsgIcon::Error);
        }
        if (c.Program.RunningPolls < 0) {
            // Applies only to the program that never ends. The 10 ms are a tolerance, so at least
            // 149990 ms must have passed on the clock.
            EXPECT_GE(clock.TickMs() - before, 150000 - 10);
        }
        EXPECT_TRUE(On_Second_Page(f));   // the update can be started again
        Application->Reset();
    }
}

TEST_F(BootTcpDialog, JobThatCannotBeWrittenIsShownAndStartsNothing)
{
    TUpdateProject project(0);
    project.Folder.WriteText(QStringLiteral("Ethernet_Update.xml/occupied"), QStringLiteral("x"));   // a folder in the way
    TScopedPinger pinger;
    TScopedProcesses processes;
    TScopedMessageBoxes boxes;
    TFBootTCP *f = Open_Second_Page(pinger);
    Click(f->Btn_Update);

    // The save fails because a folder has the name of the job file, and the message must name that
    // file.
    ASSERT_EQ(boxes.Calls.size(), 1u);
    EXPECT_EQ(boxes.Calls[0].Icon, TMsgIcon::Error);
    EXPECT_TRUE(boxes.Calls[0].Text.contains(QStringLiteral("Ethernet_Update.xml"))) << boxes.Calls[0].Text.toStdString();
    // The job is written before the updater is started, so a failed write must stop the whole
    // update.
    EXPECT_TRUE(processes.Calls.empty());
    EXPECT_TRUE(On_Second_Page(f));
}

// ---- end to end: bank files, job file and a real updater script ------------------------------

const char *const MSTP_ParGen =
    "<Par_Gen><BACnet_IP1>10</BACnet_IP1><BACnet_IP2>0</BACnet_IP2><BACnet_IP3>0</BACnet_IP3><BACnet_IP4>7</BACnet_IP4>"
    "<BACnet_DEV_IDE>1234</BACnet_DEV_IDE><BACnet_Type>1</BACnet_Type><BACnet_Ser_ID>5</BACnet_Ser_ID>"
    "<ModbusM_BAUDRATE>4</ModbusM_BAUDRATE><ModbusM_TIMEOUT>500</ModbusM_TIMEOUT></Par_Gen>";

// Its row uses the same Position and Bit, 10 and 0, as the Modbus request below, so the object and
// the request refer to the same data.
const char *const Objects =
    "<BACnet_to_Modbus><BACnet_in_Read>"
    "<row Data_Type=\"Analog Input\" Eng_Unit=\"62\" Position=\"10\" Bit=\"0\" Length=\"4\" Mnemonic=\"AI_1\"/>"
    "</BACnet_in_Read><BACnet_in_Write/></BACnet_to_Modbus>";

const char *const Requests =
    "<BACnet_to_Modbus><Modbus_Read>"
    "<row Slave_ID=\"1\" Type=\"Holding Register\" Address=\"100\" NPoint=\"2\" PollTime=\"1000\" MaxError=\"3\" "
    "Position=\"10\" Bit=\"0\" Float_Conv=\"N\" Endian=\"Big\" Operation=\"\" Signed=\"N\" Swap_W=\"N\" Mnemonic=\"r\"/>"
    "</Modbus_Read><Modbus_Write/></BACnet_to_Modbus>";

// Uses no process fake, so the updater named in the project's program folder is really started, or
// really found to be absent.
class BootTcpEndToEnd : public BootTcpDialog
{
protected:
    // A type-0 project on BACnet MS/TP, built and written as the main window does.
    void SetUp() override
    {
        // The project comes first because the three files are written into it. The configuration
        // is then built from them, and only after that can the bank files be saved.
        Project = std::make_unique<TUpdateProject>(0);
        Project->Write(QStringLiteral("ParGen.xml"), QLatin1String(MSTP_ParGen));
        Project->Write(QStringLiteral("ModbusM_BACnet_SetAccess.xml"), QLatin1String(Objects));
        Project->Write(QStringLiteral("ModbusM_SetAccess.xml"), QLatin1String(Requests));
        Create_Bin_Configuration();
        Save_Bin_Files();
    }
    void TearDown() override
    {
        // The dialog is dropped while the project still exists, and the project goes last. Held by
        // a pointer, it can be released at exactly this point.
        BootTcpDialog::TearDown();
        Project.reset();
    }
    std::unique_ptr<TUpdateProject> Project;
};

TEST_F(BootTcpEndToEnd, UpdaterScriptRunsWithTheJobAndTheBankFilesInPlace)
{
    // The updater keeps a copy of the job it found and its argument count.
    Project->Folder.WriteScript(QStringLiteral("Ethernet_Update.exe"),
                                QStringLiteral("cd \"$(dirname \"$0\")\"\n"
                                               "cp Ethernet_Update.xml job_seen.xml\n"
                                               "echo \"ran with $# arguments\" > ran.txt\n"));
    TScopedPinger pinger;
    TScopedMessageBoxes boxes;
    // The type 1 matches the BACnet_Type in the project's ParGen.xml, and the two protection
    // values checked below depend on it.
    TFBootTCP *f = Open_Second_Page(pinger, 1);
    Click(f->Btn_Update);

    EXPECT_TRUE(boxes.Calls.empty());
    EXPECT_EQ(Project->Folder.ReadText(QStringLiteral("ran.txt")), QStringLiteral("ran with 0 arguments\n"));
    TXmlDocument job;
    // Stops here if the script made no copy, as the rest of the test reads it.
    ASSERT_TRUE(Project->Folder.Exists(QStringLiteral("job_seen.xml")));
    job.LoadFromFile(Project->Folder.FilePath(QStringLiteral("job_seen.xml")));
    const TXmlNode protections = Find(job.Root(), QStringLiteral("Protections"));
    ASSERT_EQ(protections.ChildCount(), 2);
    EXPECT_EQ(protections.Child(0).Text(), QStringLiteral("0x52214B"));   // MS/TP variants
    EXPECT_EQ(protections.Child(1).Text(), QStringLiteral("0x52214D"));

    // Every bank the job names was written by the build.
    QStringList banks;
    // The job has two separate lists of operations. Only those with bank type 2 name a file that
    // the build must have written.
    for (const char *path : {"Operations", "ESP32/Operations"}) {
        const TXmlNode operations = Find(job.Root(), QLatin1String(path));
        for (int i = 0; i < operations.ChildCount(); ++i) {
            const TXmlNode op = operations.Child(i);
            if (op.FindChild(QStringLiteral("Ope_Bank_Type")).Text() == QStringLiteral("2"))
                banks << op.FindChild(QStringLiteral("Ope_FileName")).Text();
        }
    }
    // A fixed count, so that the loop below cannot pass just because no bank was found.
    ASSERT_EQ(banks.size(), 5);
    for (const QString &bank : banks) {
        EXPECT_TRUE(bank.startsWith(Project_Folder + QStringLiteral("/bin/"))) << bank.toStdString();
        // QFileInfo gives size 0 for a file that does not exist, so this catches a missing bank as
        // well as an empty one.
        EXPECT_GT(QFileInfo(bank).size(), 0) << bank.toStdString();
    }
}

TEST_F(BootTcpEndToEnd, FailingUpdaterScriptIsReportedWithItsExitCode)
{
    // A real process that starts and then ends with 3, so the code in the message comes from the
    // system and not from a fake.
    Project->Folder.WriteScript(QStringLiteral("Ethernet_Update.exe"), QStringLiteral("exit 3\n"));
    TScopedPinger pinger;
    TScopedMessageBoxes boxes;
    TFBootTCP *f = Open_Second_Page(pinger);
    Click(f->Btn_Update);

    // The job was written before the updater ran, and a failing updater does not remove it.
    EXPECT_TRUE(Project->Folder.Exists(QStringLiteral("Ethernet_Update.xml")));
    ASSERT_EQ(boxes.Calls.size(), 1u);
    EXPECT_TRUE(boxes.Calls[0].Text.contains(QStringLiteral("exit code 3"))) << boxes.Calls[0].Text.toStdString();
    EXPECT_EQ(boxes.Calls[0].Icon, TMsgIcon::Error);
}

TEST_F(BootTcpEndToEnd, MissingUpdaterIsReported)
{
    // No script is written here, so there is no program at the expected path and the start itself
    // fails. That gives the message for a failed start, not one with an exit code.
    TScopedPinger pinger;
    TScopedMessageBoxes boxes;
    TFBootTCP *f = Open_Second_Page(pinger);
    Click(f->Btn_Update);

    ASSERT_EQ(boxes.Calls.size(), 1u);
    EXPECT_TRUE(boxes.Calls[0].Text.contains(QStringLiteral("could not be started"))) << boxes.Calls[0].Text.toStdString();
}

} // namespace
