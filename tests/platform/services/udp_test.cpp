// The UDP endpoint service on loopback.
#include "platform/services/udp_service.h"

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

// Collects what an endpoint receives. The lock lets the receiver run on another thread than the
// test that is counting.
struct TInbox
{
    std::mutex Lock;
    std::vector<QByteArray> Datagrams;
    quint16 FromPort = 0;

    // The returned function keeps a pointer to this inbox, so the inbox has to outlive the
    // endpoint; declaring it first sees to that.
    IUdpEndpoint::TReceiver Receiver()
    {
        return [this](const QByteArray &d, const QString &, quint16 port) {
            std::lock_guard<std::mutex> lock(Lock);
            Datagrams.push_back(d);
            FromPort = port;
        };
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(Lock);
        return Datagrams.size();
    }
};

// Asks once more after the loop, so a condition that came true right at the 30-second limit still
// counts.
bool Wait_For(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 30000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

TEST(UdpEndpoint, DeliversDatagramsAndDropsOverLongOnesWhole)
{
    TInbox inbox;
    auto receiver = Udp().CreateEndpoint(2048);
    receiver->SetReceiver(inbox.Receiver());
    // Port 0 lets the system choose a free port, which LocalPort then tells.
    receiver->Open(QStringLiteral("127.0.0.1"), 0);
    ASSERT_TRUE(receiver->Active());
    ASSERT_NE(receiver->LocalPort(), 0);

    auto sender = Udp().CreateEndpoint();
    sender->Open(QStringLiteral("127.0.0.1"), 0);
    // The over-long datagram goes first: once the second has arrived, the drop has already been
    // counted.
    EXPECT_TRUE(sender->SendTo(QStringLiteral("127.0.0.1"), receiver->LocalPort(), QByteArray(3000, 'x')));
    EXPECT_TRUE(sender->SendTo(QStringLiteral("127.0.0.1"), receiver->LocalPort(), QByteArray(2048, 'y')));
    ASSERT_TRUE(Wait_For([&] { return inbox.Count() == 1; }));
    EXPECT_EQ(inbox.Datagrams[0], QByteArray(2048, 'y'));
    EXPECT_EQ(inbox.FromPort, sender->LocalPort());
    EXPECT_EQ(receiver->DroppedCount(), 1);

    receiver->Close();
    EXPECT_FALSE(receiver->Active());
    EXPECT_FALSE(receiver->SendTo(QStringLiteral("127.0.0.1"), sender->LocalPort(), "z"));
}

TEST(UdpEndpoint, BindFailuresRaise)
{
    auto a = Udp().CreateEndpoint();
    a->Open(QStringLiteral("127.0.0.1"), 0);
    auto b = Udp().CreateEndpoint();
    // The port is still held by the first endpoint.
    EXPECT_THROW(b->Open(QStringLiteral("127.0.0.1"), a->LocalPort()), ESocketError);
    EXPECT_THROW(b->Open(QStringLiteral("not an address"), 0), ESocketError);
    EXPECT_FALSE(b->Active());
}

} // namespace
