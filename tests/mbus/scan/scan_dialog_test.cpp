// The Scan & Decode window driven through its buttons against a converter on
// loopback UDP: the worker thread runs the scan with fake time, the window
// shows the progress and the results, and the saved network is compared with
// a golden file.

#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/core/column_grid.h"
#include "controls/grid/loom_string_grid.h"
#include "fake_converter.h"
#include "fake_serial_line.h"
#include "mbus/scan/aes_crypto.h"
#include "mbus/scan/comm.h"
#include "mbus/scan/insert_key_form.h"
#include "mbus/scan/scan_decode_form.h"
#include "mbus/scan/scan_modbus_start_form.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/library_sonames.h"
#include "platform/ui/application.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/stdctrls.h"
#include "scan_test_util.h"
#include "support/fake_services.h"
#include "support/golden.h"
#include "support/program_folder.h"
#include "worker_gate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QListWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The build names this source relative to the build folder (the parent of
// the test program's folder), whatever folder the test runs in.
QString Golden_File(const char *name)
{
    QFileInfo source(QStringLiteral(__FILE__));
    if (source.isRelative())
        source = QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + QStringLiteral(__FILE__));
    return source.absolutePath() + QStringLiteral("/golden/") + QLatin1String(name);
}

TFakeConverter::TMeter Dialog_Meter(uint8_t a, uint32_t id, const char *records)
{
    TFakeConverter::TMeter m;
    m.Primary = a;
    m.Id = id;
    m.Records.push_back(HexBytes(records));
    return m;
}

const char *kMeter5 = "04 13 39 30 00 00 02 5A 01 01 04 6D 1E 0E AF 29";
const char *kMeter17 = "04 13 39 30 00 00 02 5A 01 01";

TFormatSettings ScanDialog_Settings()
{
    TFormatSettings s = TFormatSettings::Invariant();
    s.DecimalSeparator = u'.';
    return s;
}

class ScanDialog : public ::testing::Test
{
protected:
    ScanDialog() : FFormat(ScanDialog_Settings()) {}

    void SetUp() override
    {
        FSavedParGen = ParGen_File;
        Set_Default_Texts();
        ParGen_File = Folder.WriteText(QStringLiteral("ParGen.xml"),
                                       QStringLiteral("<Par_Gen><BACnet_IP1>127</BACnet_IP1><BACnet_IP2>0</BACnet_IP2>"
                                                      "<BACnet_IP3>0</BACnet_IP3><BACnet_IP4>1</BACnet_IP4></Par_Gen>"));
        FScanDecode.Create();
        FInsertKeyWireless.Create();
        FScanModbusStart.Create();
        FModbusStartAdd_SD.Create();
        Form = FScanDecode;
        Form->XML_Code_Dev = 6;
        Form->Form_Type = 0;
        Form->FileName_MBus = Folder.FilePath(QStringLiteral("M_Bus.xml"));
        Form->Engine().Converter_Port = Converter.Port();
        Form->Engine().Local_Address = QStringLiteral("127.0.0.1");
        // The worker's sleeps move fake time and let every answer arrive
        // first; there, too, the worker stops where a test holds it.
        TMBusScanDecode *engine = &Form->Engine();
        Clock.OnSleep = [this, engine](int) {
            Wait_Settled(Converter, *engine);
            Gate.At_Sleep();
        };
        // The window's notices are counted as the worker hands them over.
        engine->Hand_Back = [this, deliver = engine->Hand_Back](std::function<void()> fn) {
            ++Handed;
            deliver(std::move(fn));
        };
        Form->FormShow(nullptr);
    }

    void TearDown() override
    {
        Gate.Release(); // a test that failed while the worker stood there
        Application->Reset();
        ParGen_File = FSavedParGen;
    }

    // Waits (real time, bounded) for the worker to end the scan, delivering
    // its notices, then lets the window's poll timer see the end.
    void Finish_Scan()
    {
        for (int i = 0; i < 60000 && Form->Engine().InScan(); ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(Form->Engine().InScan());
        QCoreApplication::processEvents();
        ASSERT_TRUE(Form->T_InScan->Enabled());
        Timers.AdvanceTime(1000);
        EXPECT_FALSE(Form->T_InScan->Enabled());
    }

    // Holds the worker once the scan started next has reported `lines`
    // addresses (its start notice and one notice per address), and shows
    // them: the scan stands there, still running, until Release().
    void Hold_Scan_At_Line(int lines)
    {
        const int target = Handed + 1 + lines;
        Gate.Hold_When([this, target] { return Handed >= target; });
    }
    void Wait_Held_At_Line(int lines)
    {
        ASSERT_TRUE(Gate.Wait_Held()) << "the scan never reported " << lines << " addresses";
        for (int i = 0; i < 60000 && Form->LB_AvailableDevice->Count() < lines; ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(Form->LB_AvailableDevice->Count(), lines);
        ASSERT_TRUE(Form->Engine().InScan());
    }

    QStringList Progress() const
    {
        QStringList lines;
        for (int i = 0; i < Form->LB_AvailableDevice->Count(); ++i)
            lines << Form->LB_AvailableDevice->Items()->Strings(i);
        return lines;
    }

    std::vector<QString> Texts() const
    {
        std::vector<QString> t;
        for (const TMessageBoxCall &c : Boxes.Calls)
            t.push_back(c.Text);
        return t;
    }

    FormatSettingsGuard FFormat;
    TTempProgramFolder Folder;
    TScopedClock Clock;
    TScopedTimers Timers;   // the window's poll timer fires when the test says so
    TScopedMessageBoxes Boxes;
    TScopedModalRunner Modal;
    TFakeConverter Converter;
    TWorkerGate Gate;
    std::atomic<int> Handed{0};
    TFScanDecode *Form = nullptr;
    QString FSavedParGen;
};

// Both the wired (code 6) and the wireless (code 12) window open on the
// project's converter address; generic address elements, where a file has
// them, still count for the codes that read them.
TEST_F(ScanDialog, BothScanWindowsTakeTheProjectsAddress)
{
    struct TCase
    {
        int Code;
        const char *File;
        const char *Address;
    } const cases[] = {
        {6, "<Par_Gen><BACnet_IP1>10</BACnet_IP1><BACnet_IP2>1</BACnet_IP2><BACnet_IP3>2</BACnet_IP3>"
            "<BACnet_IP4>3</BACnet_IP4></Par_Gen>", "10.1.2.3"},
        {12, "<Par_Gen><BACnet_IP1>10</BACnet_IP1><BACnet_IP2>1</BACnet_IP2><BACnet_IP3>2</BACnet_IP3>"
             "<BACnet_IP4>4</BACnet_IP4></Par_Gen>", "10.1.2.4"},
        {12, "<Par_Gen><BACnet_IP1>10</BACnet_IP1><BACnet_IP2>1</BACnet_IP2><BACnet_IP3>2</BACnet_IP3>"
             "<BACnet_IP4>4</BACnet_IP4><IP_1>172</IP_1><IP_2>16</IP_2><IP_3>0</IP_3><IP_4>9</IP_4></Par_Gen>",
         "172.16.0.9"},
    };
    for (const TCase &c : cases) {
        Folder.WriteText(QStringLiteral("ParGen.xml"), QLatin1String(c.File));
        Form->XML_Code_Dev = c.Code;
        Form->Form_Type = c.Code == 12 ? 1 : 0;
        Form->FormShow(nullptr);
        EXPECT_EQ(QStringList({Form->E_IP1->Text(), Form->E_IP2->Text(), Form->E_IP3->Text(), Form->E_IP4->Text()})
                      .join(QLatin1Char('.')),
                  QLatin1String(c.Address))
            << "code " << c.Code;
    }
}

TEST_F(ScanDialog, WiredScanShowsProgressAndTheTickedResultIsSavedAsTheNetwork)
{
    EXPECT_EQ(Form->E_IP1->Text() + Form->E_IP2->Text() + Form->E_IP3->Text() + Form->E_IP4->Text(), "127001");
    EXPECT_EQ(Form->Style(), 1);
    Converter.Meters = {Dialog_Meter(5, 0x12345678, kMeter5), Dialog_Meter(17, 0x17, kMeter17)};
    Form->BtnClick(Form->Btn_StartScan);
    EXPECT_EQ(Form->Style(), 2);
    EXPECT_TRUE(Form->Btn_StopScan->Visible());
    EXPECT_TRUE(Form->Btn_AbortScan->Visible());
    EXPECT_FALSE(Form->Btn_StartScan->Visible());
    Finish_Scan();

    // One line per address, red where nobody answered; no start or end line.
    const QStringList lines = Progress();
    ASSERT_EQ(lines.size(), 251);
    EXPECT_EQ(lines[5], QStringLiteral("ID = 5\t"));
    EXPECT_EQ(lines[17], QStringLiteral("ID = 17\t"));
    EXPECT_EQ(lines[4], QStringLiteral("ID = 4\t[NOT FOUND]"));
    EXPECT_FALSE(Progress_Line_Not_Found(lines[5]));
    EXPECT_TRUE(Progress_Line_Not_Found(lines[250]));

    // The end: the results, New Scan and Save Conf.; code 6 offers no per-node save.
    EXPECT_EQ(Form->Style(), 3);
    EXPECT_TRUE(Form->Btn_NewScan->Visible());
    EXPECT_TRUE(Form->Btn_SaveConf->Visible());
    EXPECT_FALSE(Form->Btn_SaveConfManual->Visible());
    EXPECT_EQ(Form->L_Num_Slave->Caption(), "2");
    TScan_Tree &tree = *Form->VST;
    ASSERT_EQ(tree.Root_Count(), 2u);
    TScan_Tree::TNode meter17 = tree.Child(nullptr, 1);
    ASSERT_EQ(tree.Child_Count(meter17), 2u);
    EXPECT_EQ(tree.Caption(tree.First_Root()),
              "Primary Address = 5 - Secondary Address = 12345678 - Manufacturer = ABB(1090) - Version = 1 - Type = 7");
    TScan_Tree::TNode flow = tree.Child(meter17, 1);
    EXPECT_EQ(tree.Caption(flow), QStringLiteral("Value = 25.7 - Type = Flow Temperature \u00B0C (U0S0T0)"));
    EXPECT_EQ(tree.Child_Count(flow), 12u);
    EXPECT_EQ(tree.Caption(tree.Child(flow, 11)), "DATA = $0101");
    EXPECT_EQ(tree.Caption(tree.Child(flow, 8)), "VIF = $5A");

    // Untick the flow temperature of meter 17 and save to a new file.
    tree.Set_Checked(flow, false);
    Form->BtnClick(Form->Btn_SaveConf);
    ASSERT_EQ(Texts(), (std::vector<QString>{Lang_Text(1330)}));
    EXPECT_TRUE(TextMatchesGoldenFile(Golden_File("scan_network_wired.xml"), Folder.ReadText(QStringLiteral("M_Bus.xml"))));

    // Saving again: Cancel leaves the file, Yes appends, No replaces.
    const QByteArray first = Folder.ReadFile(QStringLiteral("M_Bus.xml"));
    Boxes.Answers = {mrCancel};
    Form->BtnClick(Form->Btn_SaveConf);
    EXPECT_EQ(Folder.ReadFile(QStringLiteral("M_Bus.xml")), first);
    Boxes.Answers = {mrYes};
    Form->BtnClick(Form->Btn_SaveConf);
    EXPECT_EQ(Folder.ReadText(QStringLiteral("M_Bus.xml")).count(QStringLiteral("<Nodo ")), 4);
    EXPECT_TRUE(Modal.Windows.empty()); // code 6 asks for no start register
    Boxes.Answers = {mrNo};
    Form->BtnClick(Form->Btn_SaveConf);
    EXPECT_EQ(Folder.ReadFile(QStringLiteral("M_Bus.xml")), first);

    // New Scan empties the results and goes back to the options.
    Form->BtnClick(Form->Btn_NewScan);
    EXPECT_EQ(Form->Style(), 1);
    EXPECT_EQ(tree.Root_Count(), 0u);
    EXPECT_TRUE(Form->Engine().List_Slave_MBus.empty());
}

// A meter that answers with the fixed data structure is listed with its
// identification number and a note line instead of made-up variables.
TEST_F(ScanDialog, FixedStructureAnswerShowsTheMeterAndANote)
{
    TFakeConverter::TMeter fixed;
    fixed.Primary = 9;
    fixed.Records = {QByteArray()};
    // CI 73h, identification 31 41 59 26 (least significant byte first),
    // access, status, medium and units, two counters.
    fixed.Application_Data = HexBytes("73 26 59 41 31 11 00 C9 08 21 43 00 00 00 00 00 00");
    Converter.Meters = {Dialog_Meter(5, 0x12345678, kMeter5), fixed};
    Form->BtnClick(Form->Btn_StartScan);
    Finish_Scan();
    EXPECT_EQ(Progress().at(9), QStringLiteral("ID = 9\t"));
    TScan_Tree &tree = *Form->VST;
    ASSERT_EQ(tree.Root_Count(), 2u);
    EXPECT_EQ(tree.Child_Count(tree.First_Root()), 3u);
    TScan_Tree::TNode meter9 = tree.Child(nullptr, 1);
    EXPECT_EQ(tree.Caption(meter9),
              "Primary Address = 9 - Secondary Address = 31415926 - Manufacturer = (0) - Version = 0 - Type = 0");
    ASSERT_EQ(tree.Child_Count(meter9), 1u);
    EXPECT_EQ(tree.Caption(tree.Child(meter9, 0)), "Fixed data structure: data not decoded");
    EXPECT_EQ(tree.Child_Count(tree.Child(meter9, 0)), 0u);
}

TEST_F(ScanDialog, StopAndAbortEndTheScanAndTheWindowStaysUsable)
{
    Converter.Meters = {Dialog_Meter(5, 0x12345678, kMeter5)};
    Hold_Scan_At_Line(8);
    Form->BtnClick(Form->Btn_StartScan);
    ASSERT_NO_FATAL_FAILURE(Wait_Held_At_Line(8));
    Form->BtnClick(Form->Btn_StartScan); // refused while running
    EXPECT_EQ(Texts(), (std::vector<QString>{Lang_Text(1326)}));
    Form->BtnClick(Form->Btn_StopScan);
    Gate.Release();
    Finish_Scan();
    EXPECT_EQ(Form->Style(), 3);
    EXPECT_EQ(Progress().size(), 8) << "the stop ends the search at the next address";
    EXPECT_EQ(Form->Engine().List_Slave_MBus.size(), 1u);
    EXPECT_EQ(Converter.Received().back(), ConverterText::Disable_Analyzer);

    // A new scan, aborted: no end notice, the converter mode is closed.
    Form->BtnClick(Form->Btn_NewScan);
    Hold_Scan_At_Line(3);
    Form->BtnClick(Form->Btn_StartScan);
    ASSERT_NO_FATAL_FAILURE(Wait_Held_At_Line(3));
    Form->BtnClick(Form->Btn_AbortScan);
    Gate.Release();
    Finish_Scan();
    EXPECT_EQ(Form->Style(), 3);
    EXPECT_EQ(Progress().size(), 3);
    EXPECT_EQ(Converter.Received().back(), ConverterText::Disable_Analyzer);

    // A third start runs again to its end.
    Form->BtnClick(Form->Btn_NewScan);
    Form->BtnClick(Form->Btn_StartScan);
    Finish_Scan();
    EXPECT_EQ(Progress().size(), 251);

    // Closing in the middle of a scan: the worker still switches the
    // converter's analyzer mode off, and the reply arrives while the link is
    // open; then the worker parks and the window goes cleanly.
    Form->BtnClick(Form->Btn_NewScan);
    Hold_Scan_At_Line(2);
    Form->BtnClick(Form->Btn_StartScan);
    ASSERT_NO_FATAL_FAILURE(Wait_Held_At_Line(2));
    const int disables = Converter.Count(ConverterText::Disable_Analyzer);
    TCloseAction action = caHide;
    Form->FormClose(nullptr, action);
    Gate.Release();
    for (int i = 0; i < 60000 && (Form->Engine().InScan() || Form->Engine().Worker_Running()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(Form->Engine().InScan());
    EXPECT_FALSE(Form->Engine().Worker_Running());
    // The last datagram may still be on its way to the fake converter when
    // the worker has parked: count only once both sides have settled.
    EXPECT_TRUE(Wait_Settled(Converter, Form->Engine()));
    EXPECT_EQ(Converter.Count(ConverterText::Disable_Analyzer), disables + 1);
    EXPECT_EQ(Converter.Received().back(), ConverterText::Disable_Analyzer);
    EXPECT_EQ(Form->Engine().Step_Scan(), 203);
}

// The window's serial start path. Every style disables the hardware list at
// "Ethernet", so a user cannot choose it; set directly, a secondary scan over
// a serial port (a pseudo-terminal with two meters) shows its progress and
// the meters found.
TEST_F(ScanDialog, SecondaryScanOverASerialPort)
{
    TFakeSerialLine line;
    ASSERT_FALSE(line.Device().isEmpty());
    line.Meters = {Dialog_Meter(1, 0x00000012, kMeter5), Dialog_Meter(2, 0x00000034, kMeter17)};
    TMBusScanDecode *engine = &Form->Engine();
    Clock.OnSleep = [&line, engine](int) { Wait_Line_Settled(line, *engine); };
    Form->CB_HardwareType->SetItemIndex(1);
    // A port that is not there: the start raises to the button's handler
    // and the window stays at its options.
    Form->CB_ComPort->Items()->Add(QStringLiteral("ttyLoomwrightNoSuchPort"));
    Form->CB_ComPort->SetItemIndex(Form->CB_ComPort->Items()->Count() - 1);
    EXPECT_THROW(Form->BtnClick(Form->Btn_StartScan), ECommError);
    EXPECT_EQ(Form->Style(), 1);
    EXPECT_FALSE(Form->Engine().InScan());

    Form->CB_ComPort->Items()->Add(line.Device().mid(5)); // the name under /dev
    Form->CB_ComPort->SetItemIndex(Form->CB_ComPort->Items()->Count() - 1);
    Form->CB_MBus_Parity->SetItemIndex(0); // a pseudo-terminal has no parity
    Form->CB_ScanBy->SetItemIndex(1);
    Form->BtnClick(Form->Btn_StartScan);
    EXPECT_EQ(Form->Style(), 2);
    Finish_Scan();
    EXPECT_EQ(Progress(), (QStringList{Lang_Text(1327), "ID = 00000012", "ID = 00000034", Lang_Text(1328)}));
    EXPECT_EQ(Form->Engine().ComPort(), line.Device());
    EXPECT_EQ(Form->L_Num_Slave->Caption(), "2");
    EXPECT_EQ(Form->VST->Root_Count(), 2u);
    EXPECT_TRUE(Converter.Received().empty()); // nothing went to the converter
    EXPECT_TRUE(Texts().empty());
    Clock.OnSleep = nullptr; // the line goes before the fixture
}

TEST_F(ScanDialog, ASilentConverterEndsWithAnalyzerNotFound)
{
    Converter.Silent = true;
    Form->BtnClick(Form->Btn_StartScan);
    Finish_Scan();
    EXPECT_EQ(Texts(), (std::vector<QString>{Lang_Text(1329)}));
    EXPECT_EQ(Form->Style(), 1);
    EXPECT_TRUE(Form->Btn_StartScan->Visible());
}

TEST_F(ScanDialog, SaveNodeAddressesAsksForEveryMetersStartRegister)
{
    Form->XML_Code_Dev = 0;
    Converter.Meters = {Dialog_Meter(5, 0x12345678, kMeter5), Dialog_Meter(17, 0x17, kMeter17)};
    Form->BtnClick(Form->Btn_StartScan);
    Finish_Scan();
    ASSERT_TRUE(Form->Btn_SaveConfManual->Visible());
    Modal.Scripts.push_back([](QWidget *) {
        TLoomColumnGrid *sga = FModbusStartAdd_SD->sga;
        EXPECT_EQ(sga->RowCount(), 3);
        EXPECT_EQ(sga->Cells(0, 1), "5 - 12345678");
        EXPECT_EQ(sga->Cells(1, 2), "1");
        sga->SetCells(1, 1, QStringLiteral("100"));
        sga->SetCells(1, 2, QStringLiteral("200"));
        FModbusStartAdd_SD->CB_En_NodeState->SetChecked(true);
        FModbusStartAdd_SD->Btn_OKClick(nullptr);
    });
    Form->BtnClick(Form->Btn_SaveConfManual);
    const QString text = Folder.ReadText(QStringLiteral("M_Bus.xml"));
    // Each node starts at its own register, the node state first.
    EXPECT_TRUE(text.contains(QStringLiteral("Cut_After=\"3\" Node_State=\"100\" Ident_Num=\"0\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("Cut_After=\"3\" Node_State=\"200\" Ident_Num=\"0\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("ModReg=\"201\"")));

    // Appending with Save Conf. asks for the start register.
    Boxes.Answers = {mrYes};
    Modal.Scripts.push_back([](QWidget *) {
        FScanModbusStart->E_StartModAdd->SetText(QStringLiteral("40"));
        FScanModbusStart->Btn_OKClick(nullptr);
    });
    Form->BtnClick(Form->Btn_SaveConf);
    EXPECT_TRUE(Folder.ReadText(QStringLiteral("M_Bus.xml")).contains(QStringLiteral("ModReg=\"40\"")));
}

TEST_F(ScanDialog, LayoutFollowsTheScanKindAndTheDeviceCode)
{
    // Wired only: no scan method row, options from y 99.
    EXPECT_FALSE(Form->CB_ScanMethod->Visible());
    EXPECT_EQ(Form->L_ScanBy->Top(), 11);
    EXPECT_EQ(Form->CB_ScanBy->Top(), 8);
    EXPECT_EQ(Form->L_MBus_ParGen->Top(), 99);
    EXPECT_EQ(Form->L_Opt_Cut_After->Top(), 99 + 152);
    EXPECT_FALSE(Form->CB_HardwareType->Enabled());

    struct TCase
    {
        int Code;
        QString Port;
        bool Enabled;
    };
    for (const TCase &c : {TCase{12, "10001", false}, TCase{18, "10001", true}, TCase{6, "4711", true}}) {
        Form->XML_Code_Dev = c.Code;
        Form->Form_Type = 1;
        Form->E_Port->SetText(QStringLiteral("4711"));
        Form->CB_ScanMethod->SetItemIndex(1);
        Form->Move_Object_Type_Form();
        EXPECT_EQ(Form->ClientHeight(), 571);
        EXPECT_FALSE(Form->CB_ScanBy->Visible());
        EXPECT_EQ(Form->L_HardwareType->Top(), 43);
        EXPECT_EQ(Form->L_Port->Top(), 43 + 48);
        EXPECT_EQ(Form->E_Port->Text(), c.Port) << c.Code;
        EXPECT_EQ(Form->E_Port->Enabled(), c.Enabled) << c.Code;
        EXPECT_FALSE(Form->CB_MBus_Baud->Visible());
        EXPECT_EQ(Form->L_wMBus_Mode->Top(), 43 + 48 + 32 + 32);
    }
    Form->CB_ScanMethod->SetItemIndex(0);
    Form->Move_Object_Type_Form();
    EXPECT_EQ(Form->L_ScanBy->Top(), 43);
    EXPECT_EQ(Form->L_MBus_ParGen->Top(), 75 + 24 + 32);
}

TEST_F(ScanDialog, AddressEditsTakeNoDotAndMoveOn)
{
    QChar key = u'.';
    Form->E_IPKeyPress(Form->E_IP4, key);
    EXPECT_TRUE(key.isNull());
    key = u'7';
    Form->E_IPKeyPress(Form->E_IP1, key);
    EXPECT_EQ(key, u'7');
}

// ---- wireless --------------------------------------------------------------------------

const char *kDialogVector1 = "14 44 42 04 11 22 33 44 01 07 7A 2A 00 00 00 04 13 39 30 00 00 00 50";
const char *kDialogVector2 = "21 44 42 04 78 56 34 12 01 07 8C 20 11 7A 2A 00 10 05 A3 0D CA 1A CD 4D CC 3D DB BA C6 C9 "
                       "70 8C EF FA 00 50";


// The wireless window listening to a converter on 127.0.0.2.
class ScanDialogWireless : public ::testing::Test
{
protected:
    ScanDialogWireless() : FFormat(ScanDialog_Settings()), converter(QStringLiteral("127.0.0.2")) {}

    void SetUp() override
    {
        FSavedParGen = ParGen_File;
        ParGen_File.clear();
        Set_Default_Texts();
        FScanDecode.Create();
        FInsertKeyWireless.Create();
        FModbusStartAdd_SD.Create();
        form = FScanDecode;
        engine = &form->Engine();
        engine->Local_Address = QStringLiteral("127.0.0.1");
        clock.OnSleep = [this](int) { Wait_Settled(converter, *engine); };
        form->XML_Code_Dev = 6;
        form->Form_Type = 1;
        form->FileName_MBus = folder.FilePath(QStringLiteral("M_Bus.xml"));
        form->FormShow(nullptr);
        form->CB_ScanMethod->SetItemIndex(1);
        form->Move_Object_Type_Form();
        form->E_IP1->SetText(QStringLiteral("127"));
        form->E_IP2->SetText(QStringLiteral("0"));
        form->E_IP3->SetText(QStringLiteral("0"));
        form->E_IP4->SetText(QStringLiteral("2"));
        form->E_Port->SetText(QString::number(converter.Port()));
        form->BtnClick(form->Btn_StartScan);
        EXPECT_EQ(form->Style(), 4);
        settle([&] { return engine->Step_Scan() == 134; });
        ASSERT_EQ(engine->Step_Scan(), 134);
    }

    // The window and its threads go before the converter and the fakes.
    void TearDown() override
    {
        Application->Reset();
        ParGen_File = FSavedParGen;
    }

    // Delivers the threads' notices until done() (real time, bounded).
    template <class F>
    void settle(F done)
    {
        for (int i = 0; i < 20000 && !done(); ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QCoreApplication::processEvents();
    }

    // The key of kDialogVector2's meter (row 2) through the key dialog.
    void Enter_Key_Of_Row_2()
    {
        modal.Scripts.push_back([](QWidget *) {
            FInsertKeyWireless->E_Key->SetText(QStringLiteral("000102030405060708090A0B0C0D0E0F"));
            FInsertKeyWireless->Btn_OKClick(nullptr);
        });
        form->LSG_WirelessDblClickCell(2, 3);
        settle([&] { return engine->Step_Scan() == 134 && converter.Count("ATO\r") == 2; });
    }

    FormatSettingsGuard FFormat;
    TScopedClock clock;
    TScopedTimers timers;
    TScopedMessageBoxes boxes;
    TScopedModalRunner modal;
    TTempProgramFolder folder;
    TFakeConverter converter;
    TFScanDecode *form = nullptr;
    TMBusScanDecode *engine = nullptr;
    QString FSavedParGen;
};

TEST_F(ScanDialogWireless, MetersHeardFillTheTableAndAKeyMakesOneReadable)
{
    converter.Inject(HexBytes(kDialogVector1));
    converter.Inject(HexBytes(kDialogVector2));
    settle([&] { return form->LSG_Wireless->Cells(0, 2) == "2"; });
    TLoomStringGrid *grid = form->LSG_Wireless;
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Cells(8, 1), "44332211");
    EXPECT_EQ(grid->Cells(8, 2), "12345678");
    EXPECT_EQ(grid->Cells(2, 1), "0x44");
    EXPECT_EQ(grid->Cells(7, 1), "ABB(0442)");
    EXPECT_EQ(grid->Cells(9, 1), "1 (01)");
    EXPECT_EQ(grid->Cells(11, 1), "-82");
    EXPECT_EQ(grid->Colors(3, 1), TColor(168 << 16 | 255 << 8 | 168));
    EXPECT_EQ(grid->Colors(3, 2), TColor(185 << 16 | 187 << 8 | 255));
    int image = -1;
    EXPECT_TRUE(grid->GetImageIdx(12, 2, image));
    EXPECT_EQ(image, 0);

    // The encrypted meter's tree, then its key through the key dialog.
    grid->SetRow(2);
    form->LSG_WirelessClickCell(2, 3);
    TScan_Tree &tree = *form->VST_Wireless;
    ASSERT_EQ(tree.Root_Count(), 1u);
    EXPECT_TRUE(tree.Caption(tree.First_Root()).endsWith("CRIPTED!!"));
    Enter_Key_Of_Row_2();
    EXPECT_TRUE(boxes.Calls.empty());
    converter.Inject(HexBytes(kDialogVector2));
    settle([&] { return grid->Colors(3, 2) == TColor(168 << 16 | 255 << 8 | 168); });
    EXPECT_EQ(grid->Colors(3, 2), TColor(168 << 16 | 255 << 8 | 168));

    // Untick the first real record; a later telegram keeps the choice.
    form->LSG_WirelessClickCell(2, 3);
    TScan_Tree::TNode volume = tree.Child(tree.First_Root(), 2);
    ASSERT_EQ(tree.Caption(volume).left(14), "Value = 12.345");
    EXPECT_EQ(tree.Caption(tree.Child(tree.First_Root(), 0)), "Idle Filler");
    tree.Set_Checked(volume, false);
    const int heard = engine->Received_Count();
    converter.Inject(HexBytes(kDialogVector2));
    settle([&] { return engine->Received_Count() > heard; });

    form->BtnClick(form->Btn_StopScan);
    settle([&] { return !engine->InScan(); });
    timers.AdvanceTime(1000);
    EXPECT_EQ(form->Style(), 5);
    form->BtnClick(form->Btn_SaveConf);
    const QString text = folder.ReadText(QStringLiteral("M_Bus.xml"));
    EXPECT_EQ(text.count(QStringLiteral("<Nodo ")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("wMBus_Add=\"305419896\" wMBus_Ver=\"1\" wMBus_DevType=\"7\" "
                                             "wMBus_En_Key=\"1\" wMBus_Key_1=\"0\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("wMBus_Key_16=\"15\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Variabile Enable=\"0\" Position=\"3\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Variabile Enable=\"1\" Position=\"4\"")));
}

// Without the cipher library a telegram with the right key stays "CRIPTED!!",
// and one message, naming the library, says why (not one per telegram).
TEST_F(ScanDialogWireless, WithoutTheCipherLibraryAKeyedMeterStaysEncryptedAndOneMessageSaysWhy)
{
    const char *missing = "libloomwright-absent-crypto.so.3";
    Use_Aes_Library(missing);
    struct TRestore
    {
        ~TRestore() { Use_Aes_Library(LibCrypto_SoName); }
    } restore;
    converter.Inject(HexBytes(kDialogVector1));
    converter.Inject(HexBytes(kDialogVector2));
    settle([&] { return form->LSG_Wireless->Cells(0, 2) == "2"; });
    TLoomStringGrid *grid = form->LSG_Wireless;
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_TRUE(boxes.Calls.empty()) << "no key yet: nothing to decrypt";

    grid->SetRow(2);
    Enter_Key_Of_Row_2();
    for (int telegram = 0; telegram < 3; ++telegram) {
        const int heard = engine->Received_Count();
        converter.Inject(HexBytes(kDialogVector2));
        settle([&] { return engine->Received_Count() > heard && !boxes.Calls.empty(); });
    }
    ASSERT_EQ(boxes.Calls.size(), 1u);
    EXPECT_EQ(boxes.Calls[0].Icon, TMsgIcon::Error);
    EXPECT_TRUE(boxes.Calls[0].Text.startsWith(QStringLiteral("Cannot decrypt the telegrams: Cannot load the library ")
                                               + QLatin1String(missing) + QStringLiteral(": ")))
        << boxes.Calls[0].Text.toStdString();
    // The meter is shown as the telegram stands: encrypted.
    EXPECT_EQ(grid->Colors(3, 2), TColor(185 << 16 | 187 << 8 | 255));
    form->LSG_WirelessClickCell(2, 3);
    TScan_Tree &tree = *form->VST_Wireless;
    ASSERT_EQ(tree.Root_Count(), 1u);
    EXPECT_TRUE(tree.Caption(tree.First_Root()).endsWith("CRIPTED!!")) << tree.Caption(tree.First_Root()).toStdString();

    // With the library back the same telegram reads.
    Use_Aes_Library(LibCrypto_SoName);
    converter.Inject(HexBytes(kDialogVector2));
    settle([&] { return grid->Colors(3, 2) == TColor(168 << 16 | 255 << 8 | 168); });
    EXPECT_EQ(grid->Colors(3, 2), TColor(168 << 16 | 255 << 8 | 168));
    EXPECT_EQ(boxes.Calls.size(), 1u);
}

// ---- the small dialogs ------------------------------------------------------------------

TEST_F(ScanDialog, SmallDialogsCheckTheirInput)
{
    struct TCase
    {
        QString Key;
        int Message;   // 0: accepted
    };
    for (const TCase &c : {TCase{"000102030405060708090A0B0C0D0E0F", 0}, TCase{"00010203", 1704},
                           TCase{"000102030405060708090A0B0C0D0E0G", 1703},
                           TCase{"000102030405060708090A0B0C0D0E0 ", 1703}}) {
        Boxes.Calls.clear();
        FInsertKeyWireless->SetModalResult(mrNone);
        FInsertKeyWireless->E_Key->SetText(c.Key);
        FInsertKeyWireless->Btn_OKClick(nullptr);
        if (c.Message == 0) {
            EXPECT_TRUE(Boxes.Calls.empty()) << c.Key.toStdString();
            EXPECT_EQ(FInsertKeyWireless->ModalResult(), mrOk);
        } else {
            EXPECT_EQ(Texts(), (std::vector<QString>{Lang_Text(c.Message)})) << c.Key.toStdString();
            EXPECT_EQ(FInsertKeyWireless->ModalResult(), mrNone);
        }
    }
    FInsertKeyWireless->E_Key->SetText(QStringLiteral("0a"));
    EXPECT_EQ(FInsertKeyWireless->E_Key->Text(), "0A"); // typed in capitals
    const auto key = Key_Bytes(QStringLiteral("000102030405060708090A0B0C0D0EFF"));
    EXPECT_EQ(key[10], 10);
    EXPECT_EQ(key[15], 255);

    for (const auto &[text, ok] : std::vector<std::pair<QString, bool>>{
             {"1", true}, {"65535", true}, {"0", false}, {"65536", false}, {"abc", false}, {"", false}}) {
        Boxes.Calls.clear();
        FScanModbusStart->SetModalResult(mrNone);
        FScanModbusStart->E_StartModAdd->SetText(text);
        FScanModbusStart->Btn_OKClick(nullptr);
        EXPECT_EQ(FScanModbusStart->ModalResult(), ok ? mrOk : mrNone) << text.toStdString();
        if (ok)
            EXPECT_EQ(FScanModbusStart->StartModAdd, text.toInt());
        else
            EXPECT_EQ(Texts(), (std::vector<QString>{Lang_Text(1806)})) << text.toStdString();
    }

    TLoomColumnGrid *sga = FModbusStartAdd_SD->sga;
    sga->SetRowCount(4);
    for (int r = 1; r <= 3; ++r)
        sga->SetCells(1, r, QStringLiteral("59999"));
    Boxes.Calls.clear();
    EXPECT_TRUE(FModbusStartAdd_SD->Check_Data());
    sga->SetCells(1, 2, QStringLiteral("60000"));
    sga->SetCells(1, 3, QString());
    EXPECT_FALSE(FModbusStartAdd_SD->Check_Data());
    EXPECT_EQ(Texts(), (std::vector<QString>{Lang_Text(2208) + "2" + Lang_Text(2210)}));
    sga->SetCells(1, 2, QStringLiteral("1"));
    Boxes.Calls.clear();
    EXPECT_FALSE(FModbusStartAdd_SD->Check_Data());
    EXPECT_EQ(Texts(), (std::vector<QString>{"Error row 3!! Modbus Start Address cannot be empty"}));
    sga->SetRowCount(1);
    EXPECT_TRUE(FModbusStartAdd_SD->Check_Data());
}

// The report a scan writes when it is given a path, whole, against its golden.
TEST(ScanReportFile, WiredScanWritesTheGoldenReport)
{
    FormatSettingsGuard format(ScanDialog_Settings());
    TScopedClock clock;
    TTempProgramFolder folder;
    TFakeConverter converter;
    converter.Meters = {Dialog_Meter(5, 0x12345678, kMeter5)};
    TMBusScanDecode engine;
    engine.Converter_Port = converter.Port();
    engine.Local_Address = QStringLiteral("127.0.0.1");
    engine.Hand_Back = [](std::function<void()> fn) { fn(); };
    clock.OnSleep = [&](int) { Wait_Settled(converter, engine); };
    engine.SaveXMLFile = folder.FilePath(QStringLiteral("report.xml"));
    engine.Start_Thread();
    engine.Run();
    ASSERT_TRUE(engine.Start_Scan(TScanType::saPrimaryAddress, TSelectHard::shEthernet, QStringLiteral("127.0.0.1"),
                                  2400, 1, false, false, 3, false, 0, false, nullptr));
    for (int i = 0; i < 60000 && engine.InScan(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(engine.InScan());
    EXPECT_TRUE(engine.Report_Error().isEmpty());
    EXPECT_TRUE(TextMatchesGoldenFile(Golden_File("scan_report_wired.xml"), folder.ReadText(QStringLiteral("report.xml"))));
    engine.Park();
}

TEST(ScanDialogPlace, KeyDialogIsMovedIntoTheWindow)
{
    // Near the bottom-right corner the dialog moves left and up by what would stick out.
    EXPECT_EQ(TFScanDecode::Key_Dialog_Place({1000, 700}, {900, 500}, {922, 523}, {481, 47}), QPoint(541, 676));
    EXPECT_EQ(TFScanDecode::Key_Dialog_Place({300, 300}, {100, 100}, {922, 523}, {481, 47}), QPoint(300, 300));
}

} // namespace
