// A packet received on the pinger's ICMP socket: anything the network hands
// over, with or without its IPv4 header. The first byte says which socket
// (raw or datagram), the next four the identifier and sequence the pinger
// waits for; the rest is the packet, given to the matcher in a buffer of its
// own size so that a read past it is caught. Invariants:
//  - the answer is -1 or the payload after the headers, never more than the
//    packet holds;
//  - an answer is only given for an echo reply (type 0, code 0) with the
//    sequence asked for (and, on a raw socket, the identifier).

#include "platform/services/pinger.h"
#include "fuzz_target.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace icmp_reply_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, int value)
{
    std::fprintf(stderr, "icmp reply invariant failed: %s (%d)\n", what, value);
    std::abort();
}

} // namespace

extern "C" int LW_FUZZ_TEST(icmp_reply)(const uint8_t *data, size_t size)
{
    if (size < 5 || size > 70000)
        return 0;
    const bool raw = data[0] & 1;
    const quint16 identifier = quint16(data[1] << 8 | data[2]);
    const quint16 sequence = quint16(data[3] << 8 | data[4]);
    const int n = int(size - 5);
    std::unique_ptr<unsigned char[]> packet(new unsigned char[size_t(n) + (n == 0)]);
    std::memcpy(packet.get(), data + 5, size_t(n));

    const int payload = Echo_Reply_Payload(packet.get(), n, raw, identifier, sequence);
    if (payload < -1 || (payload >= 0 && payload > n - 8))
        Fail("payload outside the packet", payload);
    if (payload >= 0) {
        const int offset = n - 8 - payload;
        const unsigned char *icmp = packet.get() + offset;
        if (raw && offset != (packet[0] & 0x0F) * 4)
            Fail("the ICMP message is not after the IPv4 header", offset);
        if (!raw && offset != 0)
            Fail("a datagram socket's packet has no IPv4 header", offset);
        if (icmp[0] != 0 || icmp[1] != 0)
            Fail("not an echo reply", icmp[0]);
        if (quint16(icmp[6] << 8 | icmp[7]) != sequence)
            Fail("another request's reply", icmp[7]);
        if (raw && quint16(icmp[4] << 8 | icmp[5]) != identifier)
            Fail("another process's reply", icmp[5]);
    }
    return 0;
}

} // namespace icmp_reply_fuzz
