/*
 * Sends and receives IPv4 datagrams, with one socket and one listener thread for an open endpoint.
 * Open() binds the socket, makes the wake pipe and starts the thread. Listen() then passes
 * datagrams to the receiver until the pipe wakes it, while SendTo() uses the same socket from the
 * caller's thread. Udp() returns the service held in the slot, which SetUdp() can replace.
 */
#include "platform/services/udp_service.h"

#include "platform/services/service_slot.h"
#include "platform/services/socket_util.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A datagram socket with a listener thread. Close() wakes the listener through
// a pipe and joins it, so no handler runs after Close() returns.
class TUdpEndpoint final : public IUdpEndpoint
{
public:
    explicit TUdpEndpoint(int maxDatagram) : FMax(maxDatagram > 0 ? maxDatagram : kUdpMaxDatagram) {}
    ~TUdpEndpoint() override { Close(); }

    void Open(const QString &address, quint16 port) override
    {
        // An endpoint that is already open is closed first, so a failure below leaves it closed,
        // with LocalPort() at 0.
        Close();
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        if (address.isEmpty())
            sa.sin_addr.s_addr = htonl(INADDR_ANY);
        else if (inet_pton(AF_INET, address.toLatin1().constData(), &sa.sin_addr) != 1)
            throw ESocketError(QStringLiteral("Invalid IP address \"%1\"").arg(address));
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            throw ESocketError(QStringLiteral("Cannot create a UDP socket: %1").arg(lw_socket::ErrnoText(errno)));
        if (::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
            // close() may change errno, so the bind error is kept before it.
            const int e = errno;
            ::close(fd);
            throw ESocketError(QStringLiteral("Cannot bind UDP port %1: %2").arg(port).arg(lw_socket::ErrnoText(e)));
        }
        int wake[2];
        if (::pipe2(wake, O_CLOEXEC) != 0) {
            ::close(fd);
            throw ESocketError(QStringLiteral("Cannot create a pipe: %1").arg(lw_socket::ErrnoText(errno)));
        }
        // With port 0 the system picks the port in bind(), so the number is read back from the
        // socket for LocalPort().
        sockaddr_in bound{};
        socklen_t len = sizeof bound;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &len);
        // The fields are set before the thread starts, because Listen() reads FFd and FWake
        // without a lock.
        FFd = fd;
        FWake[0] = wake[0];
        FWake[1] = wake[1];
        FPort = ntohs(bound.sin_port);
        FThread = std::thread([this] { Listen(); });
    }

    void Close() override
    {
        if (FFd < 0)
            return;
        const char c = 0;
        (void)!::write(FWake[1], &c, 1);
        // The join comes before the closes: the listener still polls these descriptors, and a
        // closed number could be given to another file. A receiver must not call Close(), as the
        // thread would then join itself.
        if (FThread.joinable())
            FThread.join();
        ::close(FFd);
        ::close(FWake[0]);
        ::close(FWake[1]);
        FFd = -1;
        FWake[0] = FWake[1] = -1;
        FPort = 0;
    }

    bool Active() const override { return FFd >= 0; }
    quint16 LocalPort() const override { return FPort; }

    bool SendTo(const QString &host, quint16 port, const QByteArray &datagram) override
    {
        if (FFd < 0)
            return false;
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        // The host must be a dotted IPv4 address; a name such as "localhost" is not looked up and
        // gives false.
        if (inet_pton(AF_INET, host.toLatin1().constData(), &sa.sin_addr) != 1)
            return false;
        const ssize_t n = ::sendto(FFd, datagram.constData(), size_t(datagram.size()), 0,
                                   reinterpret_cast<sockaddr *>(&sa), sizeof sa);
        return n == datagram.size();
    }

    // A plain assignment with no lock, while the listener reads FReceiver for each datagram it
    // accepts; hence it belongs before Open().
    void SetReceiver(TReceiver receiver) override { FReceiver = std::move(receiver); }
    int DroppedCount() const override { return FDropped.load(); }

private:
    void Listen()
    {
        // One byte more than accepted, with MSG_TRUNC, tells an over-long datagram apart.
        QByteArray buffer(FMax + 1, '\0');
        pollfd fds[2] = {{FFd, POLLIN, 0}, {FWake[0], POLLIN, 0}};
        for (;;) {
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // The wake pipe is checked before the socket, so datagrams still queued when Close()
            // is called are not delivered.
            if (fds[1].revents)
                return;
            if (!(fds[0].revents & POLLIN))
                continue;
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(FFd, buffer.data(), size_t(buffer.size()), MSG_TRUNC,
                                         reinterpret_cast<sockaddr *>(&from), &len);
            if (n < 0)
                continue;
            // MSG_TRUNC makes recvfrom() return the full length even when the buffer is shorter.
            // With a limit of 2048, a datagram of 2048 bytes passes, while one of 3000 returns
            // 3000 and is counted as dropped.
            if (n > FMax) {
                ++FDropped;
                continue;
            }
            char host[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &from.sin_addr, host, sizeof host);
            if (FReceiver)
                FReceiver(QByteArray(buffer.constData(), qsizetype(n)), QString::fromLatin1(host), ntohs(from.sin_port));
        }
    }

    int FMax;
    int FFd = -1;
    int FWake[2] = {-1, -1};
    quint16 FPort = 0;
    std::thread FThread;
    TReceiver FReceiver;
    // Atomic because the listener adds to it while other threads may read it. Neither Open() nor
    // Close() resets it.
    std::atomic<int> FDropped{0};
};

class TRealUdp final : public IUdpService
{
public:
    std::unique_ptr<IUdpEndpoint> CreateEndpoint(int maxDatagram) override
    {
        return std::make_unique<TUdpEndpoint>(maxDatagram);
    }
};

TRealUdp &Real()
{
    static TRealUdp real;
    return real;
}

TServiceSlot<IUdpService> &UdpSlot()
{
    static TServiceSlot<IUdpService> slot(Real());
    return slot;
}

} // namespace

IUdpService &Udp() { return UdpSlot().Get(); }
IUdpService *SetUdp(IUdpService *service) { return UdpSlot().Set(service); }
