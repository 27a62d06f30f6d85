// The wired scan over a serial port: a pseudo-terminal pair with fake meters
// on the far side, fake time for the answer time-outs.
#include "fake_serial_line.h"
#include "mbus/scan/comm.h"
#include "mbus/scan/scan_decode.h"
#include "platform/rtl/formatsettings.h"
#include "scan_notices.h"
#include "scan_test_util.h"
#include "support/fake_services.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <termios.h>

namespace {

TFakeMeter Meter(uint8_t a, uint32_t id, std::vector<const char *> frames)
{
    TFakeMeter m;
    m.Primary = a;
    m.Id = id;
    for (const char *f : frames)
        m.Records.push_back(HexBytes(f));
    return m;
}

class SerialScan : public ::testing::Test, public TNoticeRecorder
{
protected:
    SerialScan() : FFormat(Dot_Settings())
    {
        Engine.Hand_Back = [](std::function<void()> fn) { fn(); };
    }

    void SetUp() override { ASSERT_FALSE(Line.Device().isEmpty()) << "no pseudo-terminal"; }


    // No parity by default: a pseudo-terminal takes no parity setting.
    bool Start(TScanType type, bool sndNke = false, int cutAfter = 3, int baud = 2400, int parity = 0)
    {
        return Engine.Start_Scan(type, TSelectHard::shSerial, Line.Device(), baud, parity, false, sndNke, cutAfter,
                                 false, 0, false, Recorder());
    }

    template <class Done>
    void Run_Until(Done done, int maxSteps = 200000)
    {
        for (int i = 0; i < maxSteps && Engine.InScan() && !done(); ++i) {
            Engine.Scan_Step();
            ASSERT_TRUE(Wait_Line_Settled(Line, Engine));
            Clock.Advance(40);
        }
    }
    void Run_To_End() { Run_Until([] { return false; }); }


    FormatSettingsGuard FFormat;
    TScopedClock Clock;
    TFakeSerialLine Line;
    TMBusScanDecode Engine;
};

// The primary search talks M-Bus frames only (no converter commands), reads a
// meter that announces a second frame, and stops before the next address.
TEST_F(SerialScan, PrimarySearchReadsTheMetersAndStops)
{
    Line.Meters = {Meter(5, 0x12345678, {"04 13 39 30 00 00 1F", "02 5A 01 01"}),
                   Meter(17, 0x00000017, {"04 6D 1E 0E AF 29"})};
    ASSERT_TRUE(Start(TScanType::saPrimaryAddress, true));
    EXPECT_EQ(Engine.ComPort(), Line.Device());

    // The line runs at the scan's settings: 2400 baud, 8 data bits, 1 stop bit.
    termios t{};
    ASSERT_EQ(::tcgetattr(Line.Terminal_Fd(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B2400));
    EXPECT_FALSE(t.c_cflag & PARENB);
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_FALSE(t.c_cflag & CSTOPB);

    Run_Until([this] {
        const auto n = Notices_Copy();
        return !n.empty() && n.back().Kind == 2 && n.back().Value == 17;
    });
    Engine.Stop_Scan();
    Run_To_End();
    EXPECT_FALSE(Engine.InScan());
    EXPECT_EQ(Engine.Result(), 1);
    EXPECT_EQ(Engine.Step_Scan(), 203);

    ASSERT_EQ(Engine.List_Slave_MBus.size(), 2u);
    const TSlave_MBus &a = *Engine.List_Slave_MBus[0];
    EXPECT_EQ(a.Primary_Addresss, 5);
    EXPECT_EQ(a.Secondary_Addresss, "12345678");
    ASSERT_EQ(a.List_Var.size(), 2u);
    EXPECT_EQ(a.List_Var[0]->ValueStr(), "12.345");
    EXPECT_EQ(a.List_Var[1]->ValueStr(), "25.7");
    EXPECT_EQ(Engine.List_Slave_MBus[1]->Primary_Addresss, 17);

    const auto received = Line.Received();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.front(), HexBytes("10 40 FF 3F 16"));
    for (const QByteArray &d : received)
        EXPECT_FALSE(d.contains("Brenlo")) << "a converter command went out on the serial line";
    std::vector<QByteArray> to5;
    for (const QByteArray &d : received)
        if (d.size() == 5 && uint8_t(d[2]) == 0x05)
            to5.push_back(d);
    const std::vector<QByteArray> want5 = {HexBytes("10 40 05 45 16"), HexBytes("10 7B 05 80 16"),
                                           HexBytes("10 5B 05 60 16")};
    EXPECT_EQ(to5, want5);

    const auto notices = Notices_Copy();
    ASSERT_EQ(notices.size(), 20u);
    EXPECT_EQ(notices.front(), (TNotice{1, 0, 0, 1}));
    for (int addr = 0; addr <= 17; ++addr)
        EXPECT_EQ(notices[size_t(addr + 1)], (TNotice{2, addr, addr == 5 || addr == 17 ? 1 : 0, 1}));
    EXPECT_EQ(notices.back(), (TNotice{3, 0, 0, 1}));
}

// Meters that collide, on a line where nobody answers an unmatched selection:
// silence leads on like the converter's no-meter answer, so the search sends
// the same selections and finds every meter.
TEST_F(SerialScan, SecondarySearchResolvesCollisionsOnTheBareLine)
{
    Line.Meters = {Meter(1, 0x12345678, {"04 13 39 30 00 00"}), Meter(2, 0x12345679, {"02 5A 01 01"}),
                   Meter(3, 0x87654321, {"04 13 01 00 00 00"})};
    ASSERT_TRUE(Start(TScanType::saSecondaryAddress, false, 3, 9600, 0));
    termios t{};
    ASSERT_EQ(::tcgetattr(Line.Terminal_Fd(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B9600));
    EXPECT_FALSE(t.c_cflag & PARENB);
    Run_To_End();
    EXPECT_FALSE(Engine.InScan());
    EXPECT_EQ(Line.Selections(), 80);
    const std::vector<TNotice> want = {{1, 0, 0, 2}, {2, 0x12345678, 1, 2}, {2, 0x12345679, 1, 2},
                                       {2, int(0x87654321u), 1, 2}, {3, 0, 0, 2}};
    EXPECT_EQ(Notices_Copy(), want);
    ASSERT_EQ(Engine.List_Slave_MBus.size(), 3u);
    EXPECT_EQ(Engine.List_Slave_MBus[1]->Secondary_Addresss, "12345679");
    EXPECT_EQ(Line.Received().front(), HexBytes("10 40 FF 3F 16"));
}

// A meter that does not answer in time is not found; an abort closes the port
// without an end notice, and a new scan can open it again.
TEST_F(SerialScan, SilenceAndAbortEndTheScanAndThePortCanBeOpenedAgain)
{
    Line.Silent = true;
    ASSERT_TRUE(Start(TScanType::saPrimaryAddress));
    EXPECT_FALSE(Start(TScanType::saPrimaryAddress)); // refused while running
    Run_Until([this] { return Notices_Copy().size() >= 3; });
    const auto notices = Notices_Copy();
    ASSERT_GE(notices.size(), 3u);
    EXPECT_EQ(notices[1], (TNotice{2, 0, 0, 1}));
    EXPECT_EQ(notices[2], (TNotice{2, 1, 0, 1}));
    Engine.Abort_Scan();
    Run_To_End();
    EXPECT_FALSE(Engine.InScan());
    EXPECT_NE(Notices_Copy().back().Kind, 3);

    Line.Silent = false;
    Line.Meters = {Meter(0, 0x00000001, {"04 13 39 30 00 00"})};
    Notices.clear();
    ASSERT_TRUE(Start(TScanType::saPrimaryAddress));
    Run_Until([this] { return Notices_Copy().size() >= 2; });
    ASSERT_GE(Notices_Copy().size(), 2u);
    EXPECT_EQ(Notices_Copy()[1], (TNotice{2, 0, 1, 1}));
    Engine.Abort_Scan();
    Run_To_End();
}

// A port that cannot be opened fails the start with the port's error; the
// engine stays idle. A bare port name is looked up under /dev. The scan's
// parity goes to the port: a pseudo-terminal, which has no parity, refuses
// even parity.
TEST_F(SerialScan, APortThatCannotBeOpenedFailsTheStart)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plain-file"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    struct TCase
    {
        QString Address, Device;
        int Parity;
        QString Message;
    } cases[] = {
        {file, file, 0, QStringLiteral("Invalid device handle, access denied (Error: -1) ")},
        {QStringLiteral("ttyLoomwrightNoSuchPort"), QStringLiteral("/dev/ttyLoomwrightNoSuchPort"), 0,
         QStringLiteral("Error accessing specified device (Error: 2) ")},
        {Line.Device(), Line.Device(), 1, QStringLiteral("Error updating DataControlBlock")},
    };
    for (const TCase &c : cases) {
        try {
            Engine.Start_Scan(TScanType::saPrimaryAddress, TSelectHard::shSerial, c.Address, 2400, c.Parity, false,
                              false, 3, false, 0, false, Recorder());
            ADD_FAILURE() << "no error for " << c.Address.toStdString();
        } catch (const ECommError &e) {
            EXPECT_TRUE(e.Message().startsWith(c.Message)) << e.Message().toStdString();
        }
        EXPECT_EQ(Engine.ComPort(), c.Device);
        EXPECT_FALSE(Engine.InScan());
    }
    // The port was closed again: a start without parity opens it.
    ASSERT_TRUE(Start(TScanType::saPrimaryAddress));
    Engine.Abort_Scan();
    Run_To_End();
    EXPECT_FALSE(Engine.InScan());
    // The wireless scan has no serial path.
    EXPECT_THROW(Engine.Start_Scan_Wireless(TSelectHard::shSerial, QString(), 10001, 5, 0, false, nullptr), Exception);
    EXPECT_FALSE(Engine.InScan());
}

// The worker thread runs a serial scan to its end in real time of its own.
TEST_F(SerialScan, WorkerThreadRunsASerialScan)
{
    Line.Meters = {Meter(2, 0x00000002, {"04 13 39 30 00 00"})};
    Clock.OnSleep = [this](int) { Wait_Line_Settled(Line, Engine); };
    Engine.Start_Thread();
    Engine.Run();
    ASSERT_TRUE(Start(TScanType::saPrimaryAddress));
    for (int i = 0; i < 20000 && Notices_Copy().size() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Engine.Stop_Scan();
    for (int i = 0; i < 20000 && Engine.InScan(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(Engine.InScan());
    ASSERT_EQ(Engine.List_Slave_MBus.size(), 1u);
    EXPECT_EQ(Engine.List_Slave_MBus[0]->Primary_Addresss, 2);
    EXPECT_EQ(Notices_Copy().back(), (TNotice{3, 0, 0, 1}));
}

} // namespace
