// The serial port on a pseudo-terminal pair.
#include "mbus/scan/comm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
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

    QByteArray Read_Master(int want, int timeoutMs = 2000)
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
    while (reported < 5 && t.elapsed() < 3000)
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

} // namespace
