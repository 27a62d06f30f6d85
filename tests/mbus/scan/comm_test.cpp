// The serial port on a pseudo-terminal pair.
#include "mbus/scan/comm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

class CommPty : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[256] = {};
        ASSERT_EQ(openpty(&FMaster, &FSlave, name, nullptr, nullptr), 0);
        SlavePath = QString::fromLocal8Bit(name);
        termios t{};
        ::tcgetattr(FSlave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(FSlave, TCSANOW, &t);
        Comm.SetDeviceName(SlavePath);
        Comm.SetBaudRate(br115200);
        Comm.SetParity(paNone);
        Comm.SetStopbits(sb10);
        Comm.SetDatabits(da8);
        Comm.SetFlowControl(fcNone);
    }
    void TearDown() override
    {
        Comm.Close();
        ::close(FSlave);
        ::close(FMaster);
    }

    QByteArray Read_Master(int want, int timeoutMs = 30000)
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.size() < want && t.elapsed() < timeoutMs) {
            pollfd p{FMaster, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                char buf[256];
                const ssize_t n = ::read(FMaster, buf, sizeof buf);
                if (n > 0)
                    got.append(buf, qsizetype(n));
            }
        }
        return got;
    }

    void Write_Master(const QByteArray &bytes)
    {
        ASSERT_EQ(::write(FMaster, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    }

    // Lets the window thread run until `done` (bounded).
    template <class Done>
    static bool Pump_Until(Done done, int timeoutMs = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    int FMaster = -1, FSlave = -1;
    QString SlavePath;
    TComm Comm;
};

TEST_F(CommPty, WritesReachTheOtherEndAndReceivedBytesAreReported)
{
    ASSERT_NO_THROW(Comm.Open());
    EXPECT_TRUE(Comm.Enabled());
    EXPECT_EQ(Comm.Write("abc", 3), 3);
    EXPECT_EQ(Read_Master(3), "abc");

    int reported = 0;
    Comm.OnRxChar = [&reported](int n) { reported += n; };
    ASSERT_EQ(::write(FMaster, "12345", 5), 5);
    QElapsedTimer t;
    t.start();
    while (reported < 5 && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(reported, 5);
    char buf[16] = {};
    EXPECT_EQ(Comm.Read(buf, sizeof buf), 5);
    EXPECT_EQ(QByteArray(buf, 5), "12345");

    Comm.ReadTimeout = 50;
    EXPECT_EQ(Comm.Read(buf, sizeof buf), -1);
}

TEST_F(CommPty, SettingsThatNeedAClosedPort)
{
    Comm.Open();
    EXPECT_NO_THROW(Comm.SetDeviceName(SlavePath));
    try {
        Comm.SetDeviceName(QStringLiteral("/dev/null"));
        FAIL() << "no error";
    } catch (const ECommError &e) {
        EXPECT_EQ(e.Message(), "Port already assigned (open) (Error: -1) ");
        EXPECT_EQ(e.ErrorCode, -1);
    }
    EXPECT_THROW(Comm.Open(), ECommError);
    Comm.Close();
    EXPECT_FALSE(Comm.Enabled());
    EXPECT_EQ(Comm.InQueCount(), -1);
    try {
        Comm.SetDTRState(true);
        FAIL() << "no error";
    } catch (const ECommError &e) {
        EXPECT_EQ(e.Message(), "Port not open, unable to complete operation (Error: -1) ");
    }
}

TEST_F(CommPty, ARegularFileIsNotAPort)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("not-a-port"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Comm.SetDeviceName(file);
    try {
        Comm.Open();
        FAIL() << "no error";
    } catch (const ECommError &e) {
        EXPECT_EQ(e.Message(), "Invalid device handle, access denied (Error: -1) ");
    }
    EXPECT_FALSE(Comm.Enabled());
    Comm.SetDeviceName(dir.filePath(QStringLiteral("missing")));
    EXPECT_THROW(Comm.Open(), ECommError);
}

TEST_F(CommPty, AWriteThatCannotDrainTimesOut)
{
    Comm.Open();
    Comm.WriteTimeout = 200;
    const QByteArray big(1 << 20, 'x'); // far more than the terminal buffers while nobody reads
    EXPECT_EQ(Comm.Write(big.constData(), int(big.size())), -1);
}

// Port events reach the window thread in their fixed order: received
// characters with the count waiting, then the event character, then an empty
// transmit queue. Each handler runs only when assigned.
TEST_F(CommPty, EventsArriveOnTheWindowThreadInTheirOrder)
{
    Comm.EventChars().SetEvtChar('\n');
    ASSERT_NO_THROW(Comm.Open());
    std::vector<QString> seen;
    QThread *window = QThread::currentThread();
    bool foreignThread = false;
    auto note = [&](const QString &what) {
        foreignThread |= QThread::currentThread() != window;
        seen.push_back(what);
    };
    Comm.OnRxChar = [&](int n) { note(QStringLiteral("RxChar %1").arg(n)); };
    Comm.OnRxFlag = [&] { note(QStringLiteral("RxFlag")); };
    Comm.OnTxEmpty = [&] { note(QStringLiteral("TxEmpty")); };

    Write_Master("ab\n");
    ASSERT_TRUE(Pump_Until([&] { return !seen.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (std::vector<QString>{"RxChar 3", "RxFlag"}));

    // Nothing read yet: the next arrival reports everything waiting, and
    // without the event character there is no flag.
    seen.clear();
    Write_Master("cd");
    ASSERT_TRUE(Pump_Until([&] { return !seen.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (std::vector<QString>{"RxChar 5"}));
    char buf[8];
    EXPECT_EQ(Comm.Read(buf, sizeof buf), 5);

    // A write from another thread; its end is reported here.
    seen.clear();
    int written = 0;
    std::thread writer([&] { written = Comm.Write("xyz", 3); });
    writer.join();
    EXPECT_EQ(written, 3);
    EXPECT_EQ(Read_Master(3), "xyz");
    ASSERT_TRUE(Pump_Until([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, (std::vector<QString>{"TxEmpty"}));
    EXPECT_FALSE(foreignThread);

    // After Close nothing more is reported.
    seen.clear();
    Comm.Close();
    Write_Master("late");
    Pump_Until([] { return false; }, 150);
    EXPECT_TRUE(seen.empty());
}

// Only monitored events are reported; the set cannot change while the port is open.
TEST_F(CommPty, UnmonitoredEventsAreNotReported)
{
    Comm.SetMonitorEvents(Comm_Event(evTxEmpty) | Comm_Event(evError));
    Comm.Open();
    int rx = 0, tx = 0;
    Comm.OnRxChar = [&](int) { ++rx; };
    Comm.OnTxEmpty = [&] { ++tx; };
    Write_Master("12");
    ASSERT_EQ(Comm.Write("ab", 2), 2);
    ASSERT_TRUE(Pump_Until([&] { return tx > 0; }));
    Pump_Until([] { return false; }, 100);
    EXPECT_EQ(rx, 0);
    EXPECT_EQ(Comm.InQueCount(), 2);
    EXPECT_THROW(Comm.SetMonitorEvents(kAllCommEvents), ECommError);
    EXPECT_NO_THROW(Comm.SetMonitorEvents(Comm_Event(evTxEmpty) | Comm_Event(evError)));
}

// The far end hanging up is a line error; the port stays open until closed.
TEST_F(CommPty, AHangUpIsReportedAsAnError)
{
    Comm.Open();
    int errors = 0;
    Comm.OnError = [&](int e) { errors |= e; };
    ::close(FMaster);
    FMaster = -1;
    ::close(FSlave);
    FSlave = -1;
    ASSERT_TRUE(Pump_Until([&] { return errors != 0; }));
    EXPECT_TRUE(errors & CE_IOE);
    EXPECT_TRUE(Comm.Enabled());
    Comm.Close();
    EXPECT_FALSE(Comm.Enabled());
}

// Modem lines: a pseudo-terminal has none, so every line reads false and no
// line event comes; a change between two readings gives the events a real
// port would report.
TEST_F(CommPty, ModemLinesAndTheirEvents)
{
    Comm.Open();
    int lineEvents = 0;
    Comm.OnCts = Comm.OnDsr = Comm.OnRing = Comm.OnRlsd = [&] { ++lineEvents; };
    EXPECT_FALSE(Comm.CTS());
    EXPECT_FALSE(Comm.DSR());
    EXPECT_FALSE(Comm.RING());
    EXPECT_FALSE(Comm.RLSD());
    Pump_Until([] { return false; }, 100);
    EXPECT_EQ(lineEvents, 0);
    Comm.Close();
    EXPECT_FALSE(Comm.CTS());

    const TModemLines none;
    struct TCase
    {
        TModemLines Before, Now;
        uint32_t Events;
    } cases[] = {
        {none, none, 0},
        {none, {true, false, false, false}, EV_CTS},
        {{true, true, false, true}, none, EV_CTS | EV_DSR | EV_RLSD},
        {none, {false, false, true, false}, EV_RING},
        {{false, false, true, false}, none, 0}, // the ring indicator going off is no new ring
        {none, {false, true, false, true}, EV_DSR | EV_RLSD},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(Line_Change_Events(c.Before, c.Now), c.Events);
    EXPECT_EQ(Event_Mask(kAllCommEvents), 0x1FFu);
    EXPECT_EQ(Event_Mask(Comm_Event(evBreak) | Comm_Event(evRxChar)), uint32_t(EV_BREAK | EV_RXCHAR));
}

// Whole answers for a reader on another thread: bytes that follow each other
// closely are one packet, a quiet gap ends it, and an endless stream is cut
// into packets of the largest size.
TEST_F(CommPty, ReceivedBytesAreGatheredIntoPacketsByTheQuietGap)
{
    std::mutex lock;
    std::vector<QByteArray> packets;
    Comm.RxGapMs = 60;
    Comm.OnRxPacket = [&](const QByteArray &p) {
        std::lock_guard<std::mutex> g(lock);
        packets.push_back(p);
    };
    Comm.Open();
    auto count = [&] {
        std::lock_guard<std::mutex> g(lock);
        return packets.size();
    };
    auto wait_for = [&](size_t n) {
        QElapsedTimer t;
        t.start();
        while (count() < n && t.elapsed() < 30000)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return count() >= n;
    };
    Write_Master("68 1F");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Write_Master(" 1F 68");
    ASSERT_TRUE(wait_for(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Write_Master("E5");
    ASSERT_TRUE(wait_for(2));

    const QByteArray stream(5000, 'x');
    Write_Master(stream);
    ASSERT_TRUE(wait_for(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    std::lock_guard<std::mutex> g(lock);
    ASSERT_EQ(packets.size(), 5u);
    EXPECT_EQ(packets[0], "68 1F 1F 68");
    EXPECT_EQ(packets[1], "E5");
    EXPECT_EQ(packets[2].size(), TComm::MaxPacket);
    EXPECT_EQ(packets[3].size(), TComm::MaxPacket);
    EXPECT_EQ(packets[4].size(), 5000 - 2 * TComm::MaxPacket);
}

} // namespace
