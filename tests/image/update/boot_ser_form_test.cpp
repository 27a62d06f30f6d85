// The serial update wizard driven through its controls: the port list from
// the serial service, the two pages, the error without a port and the
// command line of the serial updater it starts.

#include "image/update/boot_ser_form.h"

#include "update_fixture.h"

#include "app/converter_types.h"
#include "controls/button/pbbutton.h"
#include "platform/ui/ui_test_util.h"
#include "support/fake_serial_ports.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace update_test;

namespace {

// Drives the one global wizard form through its buttons and boxes and checks what it shows, which
// program it starts and what it reports. In these tests a project comes first, then the scoped
// fakes, then Open, because the port list is already filled when the form appears. The fakes
// record process starts and message boxes, and the tests read those records after each click. The
// wizard has a steps page and an options page, and two predicates tell them apart by the
// visibility of their controls.
class BootSerDialog : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The form is a global that outlives the test body, so it is reset here. The events still
        // queued are then handled before the next test begins.
        Application->Reset();
        QApplication::processEvents();
    }

    static TFBootSer *Open()
    {
        // Creates the form only when none exists, so a second call without a reset shows the same
        // object again.
        if (!FBootSer)
            FBootSer.Create();
        uitest::ShowActive(FBootSer);
        return FBootSer;
    }

    static void Click(TPbButton *button)
    {
        // A failed ASSERT leaves only this helper: the click is skipped, but the calling test runs
        // on and fails at its later checks.
        ASSERT_TRUE(button->Visible());
        uitest::Click(button->Handle());
    }

    static QStringList Items(TFBootSer *f)
    {
        QStringList items;
        for (int i = 0; i < f->CB_Com->Items()->Count(); ++i)
            items << f->CB_Com->Items()->Strings(i);
        return items;
    }

    static bool On_Steps_Page(const TFBootSer *f)
    {
        // Checks controls of both pages, so a half-turned wizard with controls of both pages
        // visible satisfies neither predicate.
        return f->L_Steps1->Visible() && f->L_Steps5->Visible() && f->CB_Com->Visible() && f->Btn_COM_List->Visible()
               && f->Btn_Next->Visible() && f->Btn_Cancel->Visible() && !f->L_Options->Visible()
               && !f->CB_Firmware->Visible() && !f->Btn_Update->Visible();
    }
    static bool On_Options_Page(const TFBootSer *f)
    {
        return !f->L_Steps1->Visible() && !f->L_Steps4->Visible() && !f->CB_Com->Visible() && !f->Btn_COM_List->Visible()
               && !f->Btn_Next->Visible() && !f->Btn_Cancel->Visible() && f->L_Options->Visible()
               && f->CB_Firmware->Visible() && f->CB_Read_Firm->Visible() && f->CB_Conf->Visible()
               && f->CB_Read_Conf->Visible() && f->Btn_Update->Visible();
    }
};

TEST_F(BootSerDialog, PortsTheSystemNamesAreListedInOrderWithTheFirstSelected)
{
    TUpdateProject project(converter::MBus);
    TScopedSerialPortList ports;
    // Given out of order on purpose. A plain text sort would put ttyUSB10 before ttyUSB2, while
    // the expected list compares the digits as a number, so 2 comes before 10.
    ports.Names = {QStringLiteral("ttyUSB10"), QStringLiteral("ttyS1"), QStringLiteral("ttyUSB2"), QStringLiteral("ttyACM0")};
    TFBootSer *f = Open();
    EXPECT_EQ(S(Items(f)), S(QStringList{"ttyACM0", "ttyS1", "ttyUSB2", "ttyUSB10"}));
    EXPECT_EQ(f->CB_Com->ItemIndex(), 0);
    EXPECT_EQ(f->CB_Com->Text(), QStringLiteral("ttyACM0"));
    EXPECT_EQ(f->CB_Com->Style(), csDropDownList);
    EXPECT_TRUE(On_Steps_Page(f));

    // The list button asks the system again.
    ports.Names = {QStringLiteral("ttyS0")};
    // Opening has already queried the service, so only the increase caused by the click is
    // compared.
    const int calls = ports.Calls;
    Click(f->Btn_COM_List);
    EXPECT_EQ(ports.Calls, calls + 1);
    // The new list replaces the four old entries and the selection moves to the new first port.
    EXPECT_EQ(S(Items(f)), S(QStringList{"ttyS0"}));
    EXPECT_EQ(f->CB_Com->Text(), QStringLiteral("ttyS0"));
}

TEST_F(BootSerDialog, NextWithoutAPortShowsTheErrorAndStays)
{
    TUpdateProject project(converter::MBus);
    TScopedSerialPortList ports;
    TScopedMessageBoxes boxes;
    TFBootSer *f = Open();
    EXPECT_TRUE(Items(f).isEmpty());
    Click(f->Btn_Next);
    // ASSERT rather than EXPECT, because the next lines index the first recorded call.
    ASSERT_EQ(boxes.Calls.size(), 1u);
    EXPECT_EQ(boxes.Calls[0].Text, QStringLiteral("Error! Select the COM port to use for the Update"));
    EXPECT_EQ(boxes.Calls[0].Icon, TMsgIcon::Error);
    EXPECT_EQ(boxes.Calls[0].Buttons, TMsgButtons::OK);
    EXPECT_TRUE(On_Steps_Page(f));

    // With a port, Next turns to the options page.
    ports.Names = {QStringLiteral("ttyUSB0")};
    // The box still holds the empty list from opening. Changing the fake's names has no effect on
    // it until the list button is clicked.
    Click(f->Btn_COM_List);
    Click(f->Btn_Next);
    // Still the one message from the first attempt, so turning the page added none.
    EXPECT_EQ(boxes.Calls.size(), 1u);
    EXPECT_TRUE(On_Options_Page(f));
}

TEST_F(BootSerDialog, UpdateStartsTheSerialUpdaterWithTheChosenPortAndBoxes)
{
    struct Case
    {
        int Type;
        // In the order firmware, read firmware, configuration, read configuration. Each unchecked
        // box puts NO in its own place, so true, false, true, false gives "FW NO PW NO".
        bool Boxes[4];
        const char *Words; // empty: nothing is started
    };
    const Case cases[] = {
        {converter::MBus, {true, true, true, true}, "FW FR PW PR"},
        {converter::MBus_RV, {false, false, false, false}, "NO NO NO NO"},
        {converter::MBus, {true, false, true, false}, "FW NO PW NO"},
        {converter::Modbus_RTU_Master, {true, true, true, true}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Words);
        TUpdateProject project(c.Type);
        TScopedSerialPortList ports;
        ports.Names = {QStringLiteral("ttyUSB0"), QStringLiteral("ttyS3")};
        TScopedProcesses processes;
        TScopedMessageBoxes boxes;
        TFBootSer *f = Open();
        // The index refers to the sorted list. ttyS3 sorts first, so index 1 is ttyUSB0 although
        // it was given first, and the command line must carry /dev/ttyUSB0.
        f->CB_Com->SetItemIndex(1);
        Click(f->Btn_Next);
        TCheckBox *checks[4] = {f->CB_Firmware, f->CB_Read_Firm, f->CB_Conf, f->CB_Read_Conf};
        for (int i = 0; i < 4; ++i)
            checks[i]->SetChecked(c.Boxes[i]);
        Click(f->Btn_Update);

        if (!*c.Words) {
            // For this type the click neither starts a program nor shows a message; the check on
            // the boxes below covers the second half.
            EXPECT_TRUE(processes.Calls.empty());
        } else {
            ASSERT_EQ(processes.Calls.size(), 1u);
            EXPECT_EQ(processes.Calls[0].Program, Program_Folder + QStringLiteral("/Ser_52210_Update.exe"));
            QStringList expected = {QStringLiteral("/dev/ttyUSB0")};
            // Each word is an argument of its own, so the full list has seven entries: the port,
            // four words and two paths.
            expected += QString::fromLatin1(c.Words).split(QLatin1Char(' '));
            expected << Master_Folder + QStringLiteral("/sim52210_Ser.sim")
                     << Project_Folder + QStringLiteral("/bin/bank1.bin");
            EXPECT_EQ(S(processes.Calls[0].Args), S(expected));
            // The same command as a single string. Here the two paths are in quotes, while the
            // argument list above holds them bare.
            EXPECT_EQ(f->Command_Line(),
                      QStringLiteral("/dev/ttyUSB0 %1 \"%2/sim52210_Ser.sim\" \"%3/bin/bank1.bin\"")
                          .arg(QLatin1String(c.Words), Master_Folder, Project_Folder));
        }
        EXPECT_TRUE(boxes.Calls.empty());
        // The wizard stays open on its options page.
        EXPECT_TRUE(On_Options_Page(f));
        // Runs while this case's project and fakes still exist, and lets the next case open its
        // own wizard under its own project.
        Application->Reset();
    }
}

TEST_F(BootSerDialog, FailedUpdaterIsReported)
{
    TUpdateProject project(converter::MBus);
    TScopedSerialPortList ports;
    ports.Names = {QStringLiteral("ttyS0")};
    TScopedProcesses processes;
    // Only the exit code differs from the default fake program, so the updater starts normally and
    // then ends with 3.
    processes.DefaultProgram.ExitCode = 3;
    TScopedMessageBoxes boxes;
    TFBootSer *f = Open();
    // No port is chosen by hand: the first one is selected on opening, which is enough for Next.
    Click(f->Btn_Next);
    Click(f->Btn_Update);
    ASSERT_EQ(boxes.Calls.size(), 1u);
    EXPECT_TRUE(boxes.Calls[0].Text.contains(QStringLiteral("exit code 3"))) << S(boxes.Calls[0].Text);
}

TEST_F(BootSerDialog, CreatedWithItsSizeTextsAndTheBoxesChecked)
{
    TUpdateProject project(converter::MBus);
    // Set before opening, since the label is expected to carry it once the form is shown. It is a
    // global, so the last line of the test clears it again.
    SW_Code = QStringLiteral("PX52210");
    TScopedSerialPortList ports;
    TFBootSer *f = Open();
    EXPECT_EQ(f->ClientWidth(), 350);
    EXPECT_EQ(f->ClientHeight(), 233);
    EXPECT_EQ(f->L_SW_Code->Caption(), QStringLiteral("PX52210"));
    EXPECT_EQ(f->Caption(), QStringLiteral("Update Device by Serial"));
    EXPECT_EQ(f->L_Steps4->Caption(), QStringLiteral("3 - Select the COM Port for the Update"));
    EXPECT_EQ(f->Btn_COM_List->Hint(), QStringLiteral("Update COM Ports List"));
    EXPECT_EQ(f->Btn_Update->Caption(), QStringLiteral("Execute Update Firmware"));
    EXPECT_TRUE(f->CB_Firmware->Checked() && f->CB_Read_Firm->Checked() && f->CB_Conf->Checked()
                && f->CB_Read_Conf->Checked());
    EXPECT_EQ(f->CB_Com->Left(), 54);
    EXPECT_EQ(f->CB_Com->Top(), 151);
    EXPECT_EQ(f->Btn_COM_List->Left(), 209);
    EXPECT_EQ(f->CB_Read_Conf->Left(), 56);
    EXPECT_EQ(f->CB_Read_Conf->Top(), 165);
    SW_Code.clear();
}

} // namespace
