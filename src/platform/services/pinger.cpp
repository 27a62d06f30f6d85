/*
 * Sends one ICMP echo request over IPv4 and waits for the matching reply. Ping checks the payload
 * size, resolves the host and opens a datagram ICMP socket, or a raw one when that is refused;
 * Exchange then builds the packet, sends it and reads until Echo_Reply_Payload recognises the
 * answer or the deadline passes. The raw flag goes along all the way, because the two socket kinds
 * deliver different data. The sequence counter belongs to the pinger and runs on from call to
 * call.
 */
#include "platform/services/pinger.h"

#include "platform/services/service_slot.h"
#include "platform/services/socket_util.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace lw_socket;

namespace {

constexpr int kIcmpHeader = 8;
constexpr int kMaxPayload = 65507 - kIcmpHeader;

TPingResult Error(const QString &text)
{
    TPingResult result;
    result.Outcome = TPingOutcome::Error;
    result.Error = text;
    return result;
}

// Ones' complement sum of big-endian 16-bit words, with an odd last byte taken as the high half of
// a word. Carries above 16 bits are added back in until none is left: the bytes FF FF 00 02 sum to
// 0x10001, which folds to 0x0002, and the inverted result is 0xFFFD.
quint16 Checksum(const unsigned char *data, int size)
{
    quint32 sum = 0;
    for (int i = 0; i + 1 < size; i += 2)
        sum += quint32(data[i] << 8 | data[i + 1]);
    if (size & 1)
        sum += quint32(data[size - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

bool Resolve(const QString &host, in_addr *address)
{
    const QByteArray name = host.toUtf8();
    // A dotted address is taken directly, which spares it a name lookup.
    if (inet_pton(AF_INET, name.constData(), address) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo *found = nullptr;
    if (getaddrinfo(name.constData(), nullptr, &hints, &found) != 0 || !found)
        return false;
    *address = reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

// Unprivileged processes may use datagram ICMP sockets when the system allows
// their group (net.ipv4.ping_group_range); otherwise a raw socket needs the
// privilege to open raw sockets. With neither, the caller gets a clear error.
class TRealPinger final : public IPinger
{
public:
    TPingResult Ping(const QString &host, int timeoutMs, const QByteArray &payload) override
    {
        if (payload.size() > kMaxPayload)
            return Error(QStringLiteral("Ping data too large (%1 bytes)").arg(payload.size()));
        in_addr target{};
        if (host.trimmed().isEmpty() || !Resolve(host.trimmed(), &target))
            return Error(QStringLiteral("Cannot resolve host \"%1\"").arg(host));

        TFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
        // Saved at once, because the second socket call may overwrite errno and the error text
        // reports both reasons.
        const int datagramError = errno;
        if (!fd.Valid()) {
            TFd rawFd(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP));
            if (!rawFd.Valid())
                return Error(QStringLiteral("The system refuses ICMP sockets (datagram: %1; raw: %2)")
                                 .arg(ErrnoText(datagramError), ErrnoText(errno)));
            return Exchange(rawFd.Get(), true, target, timeoutMs, payload);
        }
        return Exchange(fd.Get(), false, target, timeoutMs, payload);
    }

private:
    TPingResult Exchange(int fd, bool raw, in_addr target, int timeoutMs, const QByteArray &payload)
    {
        // The first request has number 1, and after 65535 the counter wraps to 0. A fresh number
        // per request lets a late reply to an earlier ping be told apart.
        const quint16 sequence = ++FSequence;
        QByteArray packet(kIcmpHeader + payload.size(), '\0');
        auto *p = reinterpret_cast<unsigned char *>(packet.data());
        p[0] = 8;   // echo request
        p[4] = quint8(FIdentifier >> 8);
        p[5] = quint8(FIdentifier);
        p[6] = quint8(sequence >> 8);
        p[7] = quint8(sequence);
        std::copy(payload.cbegin(), payload.cend(), packet.begin() + kIcmpHeader);
        // The checksum is computed while its own two bytes are still zero, and only after the
        // header and payload are in place.
        const quint16 sum = Checksum(p, int(packet.size()));
        p[2] = quint8(sum >> 8);
        p[3] = quint8(sum);

        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr = target;
        if (::sendto(fd, packet.constData(), size_t(packet.size()), 0, reinterpret_cast<sockaddr *>(&to), sizeof to) < 0)
            return Error(QStringLiteral("Sending the echo request failed: %1").arg(ErrnoText(errno)));

        // The deadline is fixed before the loop, so unrelated packets and interrupted calls do not
        // prolong the wait.
        const int64_t deadline = NowMs() + (timeoutMs > 0 ? timeoutMs : 0);
        QByteArray buffer(65536, '\0');
        for (;;) {
            pollfd pfd{fd, POLLIN, 0};
            const int r = ::poll(&pfd, 1, RemainingMs(deadline));
            if (r == 0)
                return TPingResult{TPingOutcome::Timeout, 0, QString()};
            if (r < 0) {
                if (errno == EINTR)
                    continue;
                return Error(QStringLiteral("Waiting for the echo reply failed: %1").arg(ErrnoText(errno)));
            }
            sockaddr_in from{};
            socklen_t fromSize = sizeof from;
            const ssize_t n = ::recvfrom(fd, buffer.data(), size_t(buffer.size()), 0,
                                         reinterpret_cast<sockaddr *>(&from), &fromSize);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                return Error(QStringLiteral("Receiving the echo reply failed: %1").arg(ErrnoText(errno)));
            }
            const int bytes = Echo_Reply_Payload(reinterpret_cast<const unsigned char *>(buffer.constData()), int(n), raw,
                                                 FIdentifier, sequence);
            // A packet that does not match, or comes from another address, is dropped and the wait
            // goes on.
            if (bytes >= 0 && from.sin_addr.s_addr == target.s_addr)
                return TPingResult{TPingOutcome::Reply, bytes, QString()};
        }
    }

    // Keeps the low 16 bits of the process id, the width of the ICMP field: 70000 becomes 4464.
    const quint16 FIdentifier = quint16(::getpid());
    quint16 FSequence = 0;
};

} // namespace

int Echo_Reply_Payload(const unsigned char *data, int size, bool raw, quint16 identifier, quint16 sequence)
{
    int offset = 0;
    if (raw) {
        if (size < 20)
            return -1;
        // The low four bits of the first byte give the IPv4 header length in 32-bit words: 0x45
        // means 5 words, so the ICMP part starts at 20.
        offset = (data[0] & 0x0F) * 4;
    }
    if (size - offset < kIcmpHeader)
        return -1;
    const unsigned char *icmp = data + offset;
    // Type 0 with code 0 is an echo reply. Our own request, seen by a raw socket on loopback, has
    // type 8 and fails here.
    if (icmp[0] != 0 || icmp[1] != 0)
        return -1;
    // A datagram socket replaces the identifier with its own and filters by it.
    if (raw && quint16(icmp[4] << 8 | icmp[5]) != identifier)
        return -1;
    if (quint16(icmp[6] << 8 | icmp[7]) != sequence)
        return -1;
    // A raw packet of 92 bytes with a 20-byte IPv4 header gives 92 - 20 - 8 = 64. An empty payload
    // gives 0, which is a valid reply, so callers test for >= 0.
    return size - offset - kIcmpHeader;
}

namespace {

TServiceSlot<IPinger> &PingerSlot()
{
    static TRealPinger real;
    static TServiceSlot<IPinger> slot(real);
    return slot;
}

} // namespace

IPinger &Pinger()
{
    return PingerSlot().Get();
}

IPinger *SetPinger(IPinger *service)
{
    return PingerSlot().Set(service);
}
