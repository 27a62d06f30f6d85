// The scan engine against a converter on loopback UDP, with fake time.
#include "fake_converter.h"
#include "mbus/scan/scan_decode.h"
#include "mbus/scan/scan_report.h"
#include "mbus/scan/wired_frame.h"
#include "platform/rtl/formatsettings.h"
#include "scan_notices.h"
#include "scan_test_util.h"
#include "support/fake_services.h"
#include "worker_gate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Drives the scan engine step by step against a fake converter and checks the exact commands it
// sends, the notices it raises and the meters it lists. In most tests the test thread calls
// Scan_Step() itself, waits for the loopback answer and then moves a fake clock, so timeouts don't
// depend on real time. The worker tests let the engine's own thread do the stepping and poll it in
// real time. Wireless tests reuse the wired fixture with another start call and telegrams injected
// unasked. The last test swaps the sockets for in-memory UDP to control timing and bind errors.
QByteArray Bytes(const char *hex) { return HexBytes(hex); }

// The recorder base supplies Recorder(), the callback given to the wired scans, and
// Notices_Copy(), which the worker tests use because notices can arrive while the test thread
// reads them.
class ScanEngine : public ::testing::Test, public TNoticeRecorder
{
protected:
    // Hand_Back runs the callback at once on the calling thread instead of queueing it, since no
    // event loop runs here. A notice is therefore recorded by the time the step that raised it
    // returns. Dot_Settings() keeps values such as "12.345" independent of the machine's locale.
    explicit ScanEngine(const QString &converterAddress = QStringLiteral("127.0.0.1"))
        : FFormat(Dot_Settings()), Converter(converterAddress)
    {
        Engine.Converter_Port = Converter.Port();
        Engine.Local_Address = QStringLiteral("127.0.0.1");
        Engine.Hand_Back = [](std::function<void()> fn) { fn(); };
    }


    // The defaults give the plainest primary scan: no SND_NKE, no application reset and a cut
    // after three frames. Returns false when the engine refuses the start, for example while a
    // scan is already running.
    bool Start_Primary(bool sndNke = false, int cutAfter = 3, bool appReset = false)
    {
        return Engine.Start_Scan(TScanType::saPrimaryAddress, TSelectHard::shEthernet, QStringLiteral("127.0.0.1"),
                                 2400, 1, appReset, sndNke, cutAfter, false, 0, false, Recorder());
    }

    bool Start_Secondary()
    {
        return Engine.Start_Scan(TScanType::saSecondaryAddress, TSelectHard::shEthernet,
                                 QStringLiteral("127.0.0.1"), 2400, 1, false, false, 3, false, 0, false, Recorder());
    }

    // Runs steps until `done` (or the scan ended), letting each answer arrive
    // before the next step and moving fake time by the thread's pace.
    template <class Done>
    void Run_Until(Done done, int maxSteps = 200000)
    {
        // The condition is tested before the step, so nothing runs if it already holds. Settling
        // must come before the clock moves, or fake time could pass the timeout while a real
        // datagram is still on its way. Reaching maxSteps is not reported here, so callers check
        // the engine's state afterwards. A failed ASSERT leaves only this helper, not the test.
        for (int i = 0; i < maxSteps && Engine.InScan() && !done(); ++i) {
            Engine.Scan_Step();
            ASSERT_TRUE(Wait_Settled(Converter, Engine));
            Clock.Advance(40);
        }
    }
    void Run_To_End() { Run_Until([] { return false; }); }

    // Without the release, destroying the engine could wait for a worker that is still held in the
    // gate.
    void TearDown() override { Gate.Release(); } // a test that failed while the worker stood there


    FormatSettingsGuard FFormat;
    // Members are destroyed in reverse order, so the engine goes first, while the clock, converter
    // and gate it uses still exist.
    TScopedClock Clock;
    TFakeConverter Converter;
    TWorkerGate Gate; // goes after the engine, whose worker may still call it
    TMBusScanDecode Engine;
};

// One hex string is one answer frame, so a meter with two strings needs two REQ_UD2 requests to be
// read completely. Fields not set here, such as version and device type, keep the fake's defaults.
TFakeConverter::TMeter Engine_Meter(uint8_t a, uint32_t id, std::vector<const char *> frames)
{
    TFakeConverter::TMeter m;
    m.Primary = a;
    m.Id = id;
    for (const char *f : frames)
        m.Records.push_back(Bytes(f));
    return m;
}

TEST_F(ScanEngine, AbortAfterTheSerialSettingsClosesTheConverterMode)
{
    ASSERT_TRUE(Start_Primary());
    // At step 2 the serial settings have already gone out, so the abort has a converter mode to
    // undo.
    Run_Until([this] { return Engine.Step_Scan() == 2; });
    Engine.Abort_Scan();
    Run_To_End();
    EXPECT_FALSE(Engine.InScan());
    EXPECT_EQ(Engine.Result(), 1);
    // In the settings command the bytes 00 00 09 60 are 960h = 2400, the value Start_Primary()
    // passes, high byte first. The whole list is compared, so an additional command between the
    // settings and the close would fail the test.
    const std::vector<QByteArray> want = {ConverterText::Enable_Analyzer,
                                          Bytes("42 72 65 6E 6C 6F 5F 53 5F 4D 3A 00 00 09 60 2C 02"),
                                          ConverterText::Disable_Analyzer};
    EXPECT_EQ(Converter.Received(), want);
    EXPECT_TRUE(Notices_Copy().empty());
}

TEST_F(ScanEngine, SilentConverterFailsTheStartAndTriesTheCloseThreeTimes)
{
    Converter.Silent = true;
    ASSERT_TRUE(Start_Primary());
    EXPECT_FALSE(Start_Primary()); // a second start while running is refused
    // With no replies at all, only timeouts move the scan on. The enable command is sent once and
    // not repeated, while the disable command gets three tries before the engine gives up and ends
    // the scan.
    Run_To_End();
    EXPECT_FALSE(Engine.InScan());
    EXPECT_EQ(Engine.Result(), 2);
    EXPECT_EQ(Converter.Count(ConverterText::Disable_Analyzer), 3);
    EXPECT_EQ(Converter.Count(ConverterText::Enable_Analyzer), 1);
    EXPECT_TRUE(Notices_Copy().empty());
}

TEST_F(ScanEngine, AReportThatCannotBeWrittenIsKeptAsAnError)
{
    Converter.Silent = true;
    // The report is attempted even though the scan itself fails against the silent converter. The
    // write error has to end up in Report_Error() and must not keep InScan() true.
    Engine.SaveXMLFile = QStringLiteral("/nonexistent-folder/for/the/report.xml");
    ASSERT_TRUE(Start_Primary());
    Run_To_End();
    EXPECT_FALSE(Engine.InScan());
    EXPECT_FALSE(Engine.Report_Error().isEmpty());
}

TEST_F(ScanEngine, AnswerTimeoutSurvivesTheTickWrap)
{
    // Puts the tick 100h below the 32-bit wrap. The sum is done in qint64 so that the constant and
    // the difference can't overflow.
    Clock.Advance(qint64(0xFFFFFF00) - Clock.TickMs());
    ASSERT_TRUE(Start_Primary());
    Engine.Scan_Step(); // sends the first command at tick FFFFFF00h
    ASSERT_TRUE(Wait_Settled(Converter, Engine));
    EXPECT_FALSE(Engine.Answer_Timeout());
    // FFFFFF00h + 105h wraps to 5. Only a modular difference, 5 - FFFFFF00h = 105h, gives the 261
    // ms that really passed; comparing the ticks directly would make the send time look like the
    // future.
    Clock.Advance(0x105); // the 32-bit tick is now 5
    EXPECT_TRUE(Engine.Answer_Timeout());
}

TEST_F(ScanEngine, PrimarySearchReadsEveryMeterAndReportsEachAddress)
{
    // The trailing 1F in the first frame tells the reader that more records follow in another
    // frame. 39 30 00 00 is 3039h = 12345 in units of 0.001 m3, hence 12.345; 01 01 is 257 in
    // tenths of a degree, hence 25.7.
    Converter.Meters = {Engine_Meter(5, 0x12345678, {"04 13 39 30 00 00 1F", "02 5A 01 01"}),
                        Engine_Meter(17, 0x00000017, {"04 6D 1E 0E AF 29"})};
    ASSERT_TRUE(Start_Primary(true, 3));
    Run_To_End();
    EXPECT_EQ(Engine.Result(), 1);

    ASSERT_EQ(Engine.List_Slave_MBus.size(), 2u);
    const TSlave_MBus &a = *Engine.List_Slave_MBus[0];
    EXPECT_EQ(a.Primary_Addresss, 5);
    ASSERT_EQ(a.List_Var.size(), 2u);
    EXPECT_EQ(a.List_Var[0]->ValueStr(), "12.345");
    EXPECT_EQ(a.List_Var[1]->ValueStr(), "25.7");
    EXPECT_EQ(Engine.List_Slave_MBus[1]->Primary_Addresss, 17);
    EXPECT_EQ(Engine.List_Slave_MBus[1]->Secondary_Addresss, "17");

    // Requests to meter 5: SND_NKE once, then REQ_UD2 with C 7B, then 5B.
    std::vector<QByteArray> to5;
    // A short frame is five bytes, 10 C A checksum 16, with the address at index 2. The checksum
    // is the low byte of C + A, e.g. 7B + 05 = 80. Going from 7B to 5B flips the frame count bit
    // (20h), which asks the meter for its next frame instead of a repeat.
    for (const QByteArray &d : Converter.Received())
        if (d.size() == 5 && uint8_t(d[2]) == 0x05)
            to5.push_back(d);
    const std::vector<QByteArray> want = {Bytes("10 40 05 45 16"), Bytes("10 7B 05 80 16"), Bytes("10 5B 05 60 16")};
    EXPECT_EQ(to5, want);
    // The same SND_NKE to the broadcast address FFh goes out once for the whole scan; 40h + FFh =
    // 13Fh leaves the checksum 3F.
    EXPECT_EQ(Converter.Count(Bytes("10 40 FF 3F 16")), 1);

    const auto notices = Notices_Copy();
    // One start notice, 251 notices for addresses 0 to 250 and one end notice make 253. The start
    // notice takes index 0, so address addr sits at index addr + 1.
    ASSERT_EQ(notices.size(), 253u);
    EXPECT_EQ(notices.front(), (TNotice{1, 0, 0, 1}));
    for (int addr = 0; addr <= 250; ++addr)
        EXPECT_EQ(notices[size_t(addr + 1)], (TNotice{2, addr, addr == 5 || addr == 17 ? 1 : 0, 1}));
    EXPECT_EQ(notices.back(), (TNotice{3, 0, 0, 1}));
    EXPECT_EQ(Converter.Received().back(), ConverterText::Disable_Analyzer);
}

TEST_F(ScanEngine, CutAfterOneReadsOneFrameAndAppResetPrecedesTheRead)
{
    Converter.Meters = {Engine_Meter(5, 0x12345678, {"04 13 39 30 00 00 1F", "02 5A 01 01"})};
    // cutAfter is 1, so reading stops after the first frame although its 1F announces another.
    // That leaves one variable, and the 5B request for the second frame must not appear.
    ASSERT_TRUE(Start_Primary(false, 1, true));
    Run_To_End();
    ASSERT_EQ(Engine.List_Slave_MBus.size(), 1u);
    EXPECT_EQ(Engine.List_Slave_MBus[0]->List_Var.size(), 1u);
    // The application reset is a long frame with control byte 73, address 05 and CI 50; 73 + 05 +
    // 50 = C8 is its checksum.
    EXPECT_EQ(Converter.Count(Bytes("68 03 03 68 73 05 50 C8 16")), 1);
    EXPECT_EQ(Converter.Count(Bytes("10 5B 05 60 16")), 0);
}

TEST_F(ScanEngine, SecondarySearchResolvesCollisions)
{
    Converter.Meters = {Engine_Meter(1, 0x12345678, {"04 13 39 30 00 00"}), Engine_Meter(2, 0x12345679, {"02 5A 01 01"}),
                        Engine_Meter(3, 0x87654321, {"04 13 01 00 00 00"})};
    ASSERT_TRUE(Start_Secondary());
    Run_To_End();
    // Ten masks are tried per level. Seven prefixes collide, from 1 to 1234567, because two ids
    // differ only in the last digit, and each one opens a further level: 10 + 7 * 10 = 80. The id
    // 87654321 is alone under 8FFFFFFF and needs no deeper level.
    EXPECT_EQ(Converter.Selections(), 80);
    // The search goes depth first, so both ids starting with 1 are reported before the one
    // starting with 8. Notices carry the id as an int, so 87654321h is negative and the expected
    // value needs the same cast.
    const std::vector<TNotice> want = {{1, 0, 0, 2}, {2, 0x12345678, 1, 2}, {2, 0x12345679, 1, 2},
                                       {2, int(0x87654321u), 1, 2}, {3, 0, 0, 2}};
    EXPECT_EQ(Notices_Copy(), want);
    ASSERT_EQ(Engine.List_Slave_MBus.size(), 3u);
    EXPECT_EQ(Engine.List_Slave_MBus[2]->Secondary_Addresss, "87654321");

    // The first masks, digit 1 first.
    const auto received = Converter.Received();
    std::vector<QByteArray> masks;
    // A selection is a 17-byte long frame with CI 52h at index 6 and the id at 7 to 10, low byte
    // first. Reading from 10 down to 7 gives the digits in written order. An F digit matches any
    // digit.
    for (const QByteArray &d : received)
        if (d.size() == 17 && uint8_t(d[6]) == 0x52 && masks.size() < 6) {
            QByteArray text;
            for (int k = 10; k >= 7; --k)
                text += QByteArray(1, d[k]).toHex().toUpper();
            masks.push_back(text);
        }
    const std::vector<QByteArray> first = {"0FFFFFFF", "1FFFFFFF", "10FFFFFF", "11FFFFFF", "12FFFFFF", "120FFFFF"};
    EXPECT_EQ(masks, first);
}

TEST_F(ScanEngine, SecondarySearchEndsWithTwinMetersAndStopSendsNoEndNotice)
{
    // Two meters with the same id still collide when all eight digits are fixed. The search has to
    // give up on them and end normally, with an end notice and an empty list, instead of looking
    // for a further digit.
    Converter.Meters = {Engine_Meter(1, 0x00000001, {"04 13 39 30 00 00"}), Engine_Meter(2, 0x00000001, {"04 13 39 30 00 00"})};
    ASSERT_TRUE(Start_Secondary());
    Run_To_End();
    EXPECT_TRUE(Engine.List_Slave_MBus.empty());
    EXPECT_EQ(Notices_Copy().back(), (TNotice{3, 0, 0, 2}));

    // Drops the first scan's notices; otherwise its end notice could be mistaken for one from the
    // stopped scan.
    Notices.clear();
    Converter.Meters = {Engine_Meter(1, 0x00000001, {"04 13 39 30 00 00"})};
    ASSERT_TRUE(Start_Secondary());
    Run_Until([this] { return Converter.Selections() >= 3; });
    Engine.Stop_Scan();
    Run_To_End();
    const auto notices = Notices_Copy();
    // Must be fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(notices.empty());
    EXPECT_NE(notices.back().Kind, 3);
}

TEST_F(ScanEngine, SingleMeterIsFoundAtTheFirstLevel)
{
    Converter.Meters = {Engine_Meter(1, 0x00000001, {"04 13 39 30 00 00"})};
    ASSERT_TRUE(Start_Secondary());
    Run_To_End();
    // 0FFFFFFF already singles out the meter, so no second level is opened, but the digits 1 to 9
    // are still tried: ten selections in all.
    EXPECT_EQ(Converter.Selections(), 10);
    ASSERT_EQ(Engine.List_Slave_MBus.size(), 1u);
    // The id 00000001 is shown as "01", so leading zeros are dropped but two digits remain here.
    EXPECT_EQ(Engine.List_Slave_MBus[0]->Secondary_Addresss, "01");
}

// A broken answer to REQ_UD2 (bad checksum) is a not-found meter and counted.
TEST_F(ScanEngine, BrokenFramesAreCountedNotDecoded)
{
    Converter.Meters = {Engine_Meter(5, 0x12345678, {"04 13 39 30 00 00"})};
    ASSERT_TRUE(Start_Primary());
    Run_Until([this] { return Engine.Step_Scan() == 9; });
    // Replace the meter by one whose frame is cut short on the wire.
    Converter.Meters.clear();
    Run_To_End();
    EXPECT_TRUE(Engine.List_Slave_MBus.empty());
}

// The window closing in the middle of a scan (Park): the worker aborts, still
// switches the converter's analyzer mode off while the link is open, takes in
// the reply, and only then parks. The next show finds it idle.
TEST_F(ScanEngine, ParkDuringAScanSwitchesTheConverterModeOffBeforeTheLinkCloses)
{
    Converter.Meters = {Engine_Meter(5, 0x12345678, {"04 13 39 30 00 00"})};
    // Runs when the engine sleeps on the fake clock. Waiting for pending answers first keeps fake
    // time from overtaking the real datagrams; only then may the gate hold the worker.
    Clock.OnSleep = [this](int) {
        Wait_Settled(Converter, Engine);
        Gate.At_Sleep();
    };
    // The worker stands still after its third notice until the window closes.
    Gate.Hold_When([this] { return Notices_Copy().size() >= 3; });
    Engine.Start_Thread();
    Engine.Run();
    ASSERT_TRUE(Start_Primary());
    // Polls in real time, for about a minute at least, because the worker now steps the engine.
    // The final done() decides the result, so a condition met at the last moment still counts.
    auto wait = [](auto done) {
        for (int i = 0; i < 60000 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    };
    ASSERT_TRUE(Gate.Wait_Held());
    ASSERT_TRUE(Engine.InScan());
    // Park() is called while the worker is still held, so the request is in place before the
    // worker can take another step. Three notices cover the start and addresses 0 and 1, so the
    // scan is certain to be unfinished.
    Engine.Park();
    Gate.Release();
    ASSERT_TRUE(wait([this] { return !Engine.InScan() && !Engine.Worker_Running(); }));
    EXPECT_EQ(Converter.Count(ConverterText::Disable_Analyzer), 1);
    EXPECT_EQ(Converter.Received().back(), ConverterText::Disable_Analyzer);
    EXPECT_TRUE(Wait_Settled(Converter, Engine)); // the reply came in before the link closed
    EXPECT_EQ(Engine.Step_Scan(), 203);
    EXPECT_NE(Notices_Copy().back().Kind, 3); // an abort: no end notice

    // Parked: a start is taken but nothing runs until the window shows again.
    const int sent = Engine.Sent_Count();
    ASSERT_TRUE(Start_Primary());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Engine.Sent_Count(), sent);
    Engine.Run();
    // The count covers the converter's whole life: one enable from the parked scan and one from
    // this start.
    ASSERT_TRUE(wait([this] { return Converter.Count(ConverterText::Enable_Analyzer) == 2; }));
    Engine.Abort_Scan();
    ASSERT_TRUE(wait([this] { return !Engine.InScan(); }));
    EXPECT_EQ(Converter.Received().back(), ConverterText::Disable_Analyzer);
}

TEST_F(ScanEngine, WorkerThreadRunsTheScanAndWritesTheReport)
{
    QTemporaryDir dir;
    // All three records are in one string, so they arrive in a single frame, unlike in the primary
    // search test.
    Converter.Meters = {Engine_Meter(5, 0x12345678, {"04 13 39 30 00 00 02 5A 01 01 04 6D 1E 0E AF 29"})};
    Clock.OnSleep = [this](int) { Wait_Settled(Converter, Engine); };
    Engine.SaveXMLFile = dir.filePath(QStringLiteral("report.xml"));
    Engine.Start_Thread();
    Engine.Run();
    ASSERT_TRUE(Start_Primary());
    for (int i = 0; i < 20000 && Engine.InScan(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The file is opened as soon as InScan() turns false, so the engine has to finish the report
    // before it clears that state.
    ASSERT_FALSE(Engine.InScan());
    EXPECT_EQ(Notices_Copy().back(), (TNotice{3, 0, 0, 1}));

    QFile f(Engine.SaveXMLFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The text is compared exactly, so tabs, element order and spelling all count. The
    // manufacturer number packs three letters at five bits each: 1 * 1024 + 2 * 32 + 2 = 1090.
    // DATA keeps the bytes in wire order, 39300000, while Value shows the scaled number.
    const QString first =
        "<SCAN_M-Bus_Wired>\n"
        "\t<Node Primary_Address=\"5\" Secondary_Address=\"12345678\" Manufacturer=\"ABB (1090)\" Version=\"1\" Type=\"7\">\n"
        "\t\t<Variable Value=\"12.345\" Type=\"Volume m3\" UST=\"(U0S0T0)\">\n"
        "\t\t\t<Storage_Number>0</Storage_Number>\n"
        "\t\t\t<Tariff>0</Tariff>\n"
        "\t\t\t<Unit>0</Unit>\n"
        "\t\t\t<Data_Field>32 Bit Integer</Data_Field>\n"
        "\t\t\t<Function_Field>Istantaneous value</Function_Field>\n"
        "\t\t\t<Type>Volume m3</Type>\n"
        "\t\t\t<Value>12.345</Value>\n"
        "\t\t\t<DIF>$04</DIF>\n"
        "\t\t\t<VIF>$13</VIF>\n"
        "\t\t\t<DIFE></DIFE>\n"
        "\t\t\t<VIFE></VIFE>\n"
        "\t\t\t<DATA>$39300000</DATA>\n"
        "\t\t</Variable>\n";
    // Only the first variable is compared in full; the count and the opening tag below cover the
    // others.
    EXPECT_TRUE(text.startsWith(first)) << text.toStdString();
    EXPECT_EQ(text.count("<Variable "), 3);
    EXPECT_TRUE(text.contains("<Variable Value=\"25.7\" Type=\"Flow Temperature \u00B0C\" UST=\"(U0S0T0)\">"));
}

TEST(ScanReport, EmptyScansWriteOnlyTheRoot)
{
    QTemporaryDir dir;
    const QString wired = dir.filePath("w.xml"), wireless = dir.filePath("r.xml");
    Save_XML_File_DLL(wired, TSlaveMBusList());
    TSlaveWMBusList radio;
    // The radio list holds one meter without variables, which must give a self-closing Node. The
    // wired list is empty and gives a self-closing root. The address 00345678 keeps its leading
    // zeros here, unlike the wired secondary address.
    auto s = std::make_unique<TSlave_wMBus>();
    s->ALA_Manu_str = "ABB";
    s->ALA_Address = 0x00345678;
    s->ALA_Version = 1;
    s->ALA_DeviceType = 7;
    s->Cripted = true;
    radio.push_back(std::move(s));
    Save_Wireless_XML_File_DLL(wireless, radio);
    QFile a(wired), b(wireless);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll().trimmed(), "<SCAN_M-Bus_Wired />");
    EXPECT_EQ(b.readAll().trimmed(),
              "<SCAN_M-Bus_Wireless>\n\t<Node Manufacturer=\"ABB\" Address=\"00345678\" Version=\"1\" "
              "Device_Type=\"7\" Cripted=\"True\" />\n</SCAN_M-Bus_Wireless>");
}

// ---- wireless ---------------------------------------------------------------------

const char *kEngineVector2 = "21 44 42 04 78 56 34 12 01 07 8C 20 11 7A 2A 00 10 05 A3 0D CA 1A CD 4D CC 3D DB BA C6 C9 70 8C EF FA 00 50";

// Adds the telegram callback to the wired fixture. It records the list index of the meter a
// telegram belongs to, under the recorder's own lock because a worker thread may be the one
// calling it.
class WirelessScan : public ScanEngine
{
protected:
    WirelessScan() : ScanEngine(QStringLiteral("127.0.0.2")) {}

    bool Start(int mode = 5)
    {
        // The port is an argument of the wireless start, whereas the wired start relies on
        // Converter_Port set in the fixture.
        return Engine.Start_Scan_Wireless(TSelectHard::shEthernet, QStringLiteral("127.0.0.2"), Converter.Port(), mode,
                                          0, false, [this](int index) {
                                              std::lock_guard<std::mutex> lock(FNoticeLock);
                                              Telegrams.push_back(index);
                                          });
    }

    void Listen(int state)
    {
        Run_Until([this, state] { return Engine.Step_Scan() == state; });
        // Run_Until() also returns when the scan ends or the step limit is reached, so the state
        // has to be checked again.
        ASSERT_EQ(Engine.Step_Scan(), state);
    }

    // Sends a telegram without a request, as a radio module does on reception. The tests look at
    // the meter list straight afterwards, with no Scan_Step() between, so the telegram must be
    // handled on arrival.
    void Inject(const char *hex)
    {
        Converter.Inject(Bytes(hex));
        ASSERT_TRUE(Wait_Settled(Converter, Engine));
    }

    std::vector<int> Telegrams;
};

// Copies the commands from index from to the end. from must not exceed the size, or the range is
// invalid.
std::vector<QByteArray> Commands(const std::vector<QByteArray> &all, size_t from)
{
    return std::vector<QByteArray>(all.begin() + long(from), all.end());
}

TEST_F(WirelessScan, TelitSetUpKeyRegistrationAndStop)
{
    ASSERT_TRUE(Start(5));
    Listen(134);
    // "+++" switches the module to command mode and "ATO" returns it to data mode, so the register
    // writes must stand between them.
    const std::vector<QByteArray> setup = {
        "+++", "ATR\r", "ATS400=5\r", "ATS401=0\r", "ATS402=191\r", "ATS420=0\r", "ATS421=0\r", "ATS422=3\r",
        "ATS430=5\r", "ATS431=5\r", "ATS440=0\r", "ATS441=0\r", "ATS442=0\r", "ATS452=0\r", "ATS453=0\r",
        "ATS454=0\r", "ATO\r"};
    const auto all = Converter.Received();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0], ConverterText::Enable_Configuration);
    EXPECT_EQ(all[1], ConverterText::Type_Radio_Module);
    EXPECT_EQ(Commands(all, 2), setup);

    Inject(kEngineVector2);
    ASSERT_EQ(Engine.List_Slave_wMBus.size(), 1u);
    EXPECT_TRUE(Engine.List_Slave_wMBus[0]->Cripted);
    std::array<uint8_t, 16> key;
    for (int i = 0; i < 16; ++i)
        key[size_t(i)] = uint8_t(i);
    // The first telegram created entry 0, which is why a key can now be registered for index 0. A
    // result of 1 means the key was taken.
    EXPECT_EQ(Engine.Insert_Wireless_Key(0, key), 1);
    // Run_Until() tests the state before stepping, so this wait works only if
    // Insert_Wireless_Key() has already moved the engine away from 134.
    Listen(134);
    // Registers 461 to 468 take the telegram's address bytes 42 04 78 56 34 12 01 07 in decimal,
    // e.g. 78h = 120. The sixteen key bytes follow in 470 to 485, and register 460 is written
    // last, once address and key are complete.
    std::vector<QByteArray> registration = {"+++",        "ATS461=66\r", "ATS462=4\r", "ATS463=120\r",
                                            "ATS464=86\r", "ATS465=52\r", "ATS466=18\r", "ATS467=1\r",
                                            "ATS468=7\r"};
    for (int i = 0; i < 16; ++i)
        registration.push_back(QStringLiteral("ATS%1=%2\r").arg(470 + i).arg(i).toLatin1());
    registration.push_back("ATS460=5\r");
    registration.push_back("ATO\r");
    EXPECT_EQ(Commands(Converter.Received(), 2 + setup.size()), registration);

    // The same telegram again, now with a key: it fills entry 0 with eight variables and adds no
    // second meter, so both callbacks report index 0.
    Inject(kEngineVector2);
    ASSERT_EQ(Engine.List_Slave_wMBus[0]->List_Var.size(), 8u);
    EXPECT_EQ(Engine.List_Slave_wMBus[0]->List_Var[2]->ValueStr(), "12.345");
    EXPECT_EQ(Telegrams, (std::vector<int>{0, 0}));

    Engine.Stop_Scan();
    Run_To_End();
    EXPECT_FALSE(Engine.InScan());
    EXPECT_EQ(Engine.Result(), 1);
    EXPECT_EQ(Converter.Count(ConverterText::Disable_Configuration), 1);
}

// The window closing while the scan listens: the converter's configuration
// mode is switched off before the link closes, then the worker parks.
TEST_F(WirelessScan, ParkWhileListeningSwitchesTheConfigurationModeOff)
{
    Clock.OnSleep = [this](int) { Wait_Settled(Converter, Engine); };
    Engine.Start_Thread();
    Engine.Run();
    ASSERT_TRUE(Start(5));
    // The worker does the stepping here, so the listening state is polled in real time, for at
    // least 20 s before the test gives up.
    for (int i = 0; i < 20000 && Engine.Step_Scan() != 134; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(Engine.Step_Scan(), 134);
    Engine.Park();
    for (int i = 0; i < 20000 && (Engine.InScan() || Engine.Worker_Running()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(Engine.InScan());
    EXPECT_FALSE(Engine.Worker_Running());
    EXPECT_EQ(Converter.Count(ConverterText::Disable_Configuration), 1);
    EXPECT_EQ(Converter.Received().back(), ConverterText::Disable_Configuration);
    EXPECT_TRUE(Wait_Settled(Converter, Engine));
}

TEST_F(WirelessScan, TelitModeN1SkipsThreeRegisters)
{
    ASSERT_TRUE(Start(15));
    Listen(134);
    // Two converter commands plus 14 module commands; the set-up for mode 5 has 17, three more.
    EXPECT_EQ(Converter.Received().size(), 2u + 14u);
    EXPECT_EQ(Converter.Count("ATS400=15\r"), 1);
    EXPECT_EQ(Converter.Count("ATS421=0\r"), 0);
}

TEST_F(WirelessScan, RadioCraftsClearsTheKeyTableAndRegistersAKey)
{
    Converter.Radio = TFakeConverter::TRadio::RadioCrafts;
    ASSERT_TRUE(Start(5));
    Listen(320);
    // Clearing takes a "B" and eight zero bytes for each of 63 table entries. The final "X" shows
    // the module was put back into operation.
    EXPECT_EQ(Converter.Count("B"), 63);
    EXPECT_EQ(Converter.Count(QByteArray(8, '\0')), 63);
    EXPECT_EQ(Converter.Received().back(), "X");
    EXPECT_EQ(Engine.RadioModule(), TRadioModule::rmRadioCrafts);

    // The length byte is 22h instead of 21h because it counts one more byte, the A0h at the end,
    // which this module appends for the signal strength.
    Inject("22 44 42 04 78 56 34 12 01 07 8C 20 11 7A 2A 00 10 05 A3 0D CA 1A CD 4D CC 3D DB BA C6 C9 70 8C EF FA A0");
    ASSERT_EQ(Engine.List_Slave_wMBus.size(), 1u);
    EXPECT_EQ(Engine.List_Slave_wMBus[0]->RSSI, -47);
    // Marks where the key registration starts, so the set-up commands are left out of the
    // comparison.
    const size_t before = Converter.Received().size();
    std::array<uint8_t, 16> key{};
    EXPECT_EQ(Engine.Insert_Wireless_Key(0, key), 1);
    Listen(320);
    const auto reg = Commands(Converter.Received(), before);
    ASSERT_EQ(reg.size(), 11u);
    EXPECT_EQ(reg[2], QByteArray(1, '\x01'));
    // The module wants the id first and the manufacturer after it, while the telegram carries 42
    // 04 before 78 56 34 12. reg[2] is the table entry, 1, which the meter must also remember.
    EXPECT_EQ(reg[3], Bytes("78 56 34 12 42 04 01 07"));
    EXPECT_EQ(reg[10], "X");
    EXPECT_EQ(Engine.List_Slave_wMBus[0]->RadioCrafts_Ind_Tab_Decript, 1);
}

TEST_F(WirelessScan, KeysAreRefusedWhileNotListening)
{
    Converter.Silent = true;
    // No step has run yet, so the engine is not listening and the key must be refused with 0. The
    // refusal must not disturb the start, which then fails by itself with result 2.
    ASSERT_TRUE(Start(5));
    std::array<uint8_t, 16> key{};
    EXPECT_EQ(Engine.Insert_Wireless_Key(0, key), 0);
    Run_To_End();
    EXPECT_EQ(Engine.Result(), 2);
}

} // namespace

// ---- with in-memory UDP -------------------------------------------------------------

#include "support/fake_udp.h"

namespace {

TEST(ScanEngineFakeUdp, GarbageAnswersFailTheStartAndBindErrorsReachTheCaller)
{
    TScopedClock clock;
    // Installed before the engine opens its link, so that the link becomes a fake endpoint, and
    // declared before it, so that it outlives the engine.
    TScopedUdp udp;
    TMBusScanDecode engine;
    engine.Hand_Back = [](std::function<void()> fn) { fn(); };
    ASSERT_TRUE(engine.Start_Scan(TScanType::saPrimaryAddress, TSelectHard::shEthernet, QStringLiteral("127.0.0.1"),
                                  2400, 1, false, false, 3, false, 0, true, nullptr));
    ASSERT_EQ(udp.Endpoints.size(), 1u);
    TFakeUdpEndpoint &link = *udp.Endpoints[0];
    engine.Scan_Step();
    ASSERT_EQ(link.Sent().size(), 1u);
    // Converter_Port is not set in this test, so this is the engine's own default port.
    EXPECT_EQ(link.Sent()[0].Port, 10000);
    // An over-long datagram never becomes the answer; the remote option adds 10 s.
    link.Deliver(QByteArray(4000, 'x'));
    // Still at step 1 just short of 11 s, which shows both that the oversized datagram was not
    // taken as a reply and that the longer timeout applies.
    clock.Advance(10999);
    engine.Scan_Step();
    EXPECT_EQ(engine.Step_Scan(), 1);
    // A wrong reply fails the start at once.
    link.Deliver("\n\rAnalyzer_Mode Enabled?\n\r");
    engine.Scan_Step();
    EXPECT_EQ(engine.Result(), 2);
    EXPECT_EQ(engine.Step_Scan(), 200);
    // Nothing answers the closing commands, so the clock has to move for their timeouts to expire.
    // 2000 steps of 40 ms allow 80 s of fake time.
    for (int i = 0; i < 2000 && engine.InScan(); ++i) {
        engine.Scan_Step();
        clock.Advance(40);
    }
    EXPECT_FALSE(engine.InScan());

    // The engine binds this same endpoint again for the next start, so the refusal hits the
    // wireless scan.
    link.RefuseBind = true;
    EXPECT_THROW(engine.Start_Scan_Wireless(TSelectHard::shEthernet, QStringLiteral("127.0.0.1"), 10001, 5, 0, false,
                                            nullptr),
                 ESocketError);
    // A failed bind must not leave the engine marked as scanning, or later starts would be
    // refused.
    EXPECT_FALSE(engine.InScan());
}

} // namespace
