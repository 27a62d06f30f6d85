// The M-Bus scan's UDP entry: whatever arrives on the scan's port while a
// wired or wireless scan runs over Ethernet - the converter's text replies,
// link-layer frames, radio telegrams, or anything else - taken by the scan's
// receiver (classification, the answer hand-over, the wireless decoding) and
// then by the state machine that waits for it. Byte 0 chooses the scan (wired
// primary / secondary, wireless with Telit or RadioCrafts); the rest is a
// list of datagrams, each one length byte and that many bytes. After every
// command the scan sends, the next datagram is delivered as its answer (a
// length of 0xFF lets the command time out instead). Invariants:
//  - nothing but the documented Exception types leaves a step, and a scan
//    ends in a bounded number of steps once its answers run out;
//  - every progress notice is one of the documented kinds, every wireless
//    notice an index into the meter list;
//  - the scan never lists more wired meters than answers it was given.

#include "mbus/scan/scan_decode.h"
#include "platform/rtl/exceptions.h"
#include "platform/services/clock_service.h"
#include "platform/services/udp_service.h"
#include "fuzz_target.h"

#include <QDateTime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace scan_udp_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, long long value = 0)
{
    std::fprintf(stderr, "scan_udp invariant failed: %s (%lld)\n", what, value);
    std::abort();
}

class TStillClock final : public IClock
{
public:
    QDateTime Now() override { return QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)).addMSecs(Tick); }
    qint64 TickMs() override { return Tick; }
    void Sleep(int ms) override { Tick += ms > 0 ? ms : 0; }
    qint64 Tick = 1000000;
};

class TMemoryEndpoint final : public IUdpEndpoint
{
public:
    void Open(const QString &, quint16 port) override
    {
        Port = port;
        Is_Active = true;
    }
    void Close() override { Is_Active = false; }
    bool Active() const override { return Is_Active; }
    quint16 LocalPort() const override { return Is_Active ? Port : 0; }
    bool SendTo(const QString &, quint16, const QByteArray &) override
    {
        ++Sent;
        return Is_Active;
    }
    void SetReceiver(TReceiver receiver) override { Receiver = std::move(receiver); }
    int DroppedCount() const override { return 0; }

    void Deliver(const QByteArray &d)
    {
        if (Is_Active && Receiver && d.size() <= kUdpMaxDatagram)
            Receiver(d, QStringLiteral("127.0.0.1"), Port);
    }

    TReceiver Receiver;
    bool Is_Active = false;
    quint16 Port = 0;
    int Sent = 0;
};

class TMemoryUdp final : public IUdpService
{
public:
    std::unique_ptr<IUdpEndpoint> CreateEndpoint(int) override
    {
        auto e = std::make_unique<TMemoryEndpoint>();
        Last = e.get();
        return e;
    }
    TMemoryEndpoint *Last = nullptr;
};

} // namespace

extern "C" int LW_FUZZ_TEST(scan_udp)(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 15)
        return 0;
    TStillClock clock;
    TMemoryUdp udp;
    IClock *oldClock = SetClock(&clock);
    IUdpService *oldUdp = SetUdp(&udp);

    std::vector<QByteArray> answers;
    for (size_t at = 1; at < size;) {
        const size_t n = data[at++];
        if (n == 0xFF) {
            answers.push_back(QByteArray());   // no answer: the command times out
            continue;
        }
        const size_t take = std::min(n, size - at);
        answers.push_back(QByteArray(reinterpret_cast<const char *>(data + at), qsizetype(take)));
        at += take;
    }

    {
        TMBusScanDecode engine;
        engine.Hand_Back = [](std::function<void()> fn) { fn(); };
        int notices = 0;
        const int mode = data[0] % 4;
        try {
            if (mode < 2) {
                engine.Start_Scan(mode == 0 ? TScanType::saPrimaryAddress : TScanType::saSecondaryAddress,
                                  TSelectHard::shEthernet, QStringLiteral("127.0.0.1"), 2400, 1, data[0] & 4,
                                  data[0] & 8, 3, false, 0, false, [&notices](int kind, int, int, int) {
                                      if (kind < 1 || kind > 3)
                                          Fail("unknown progress notice", kind);
                                      ++notices;
                                  });
            } else {
                engine.Start_Scan_Wireless(TSelectHard::shEthernet, QStringLiteral("127.0.0.1"), 10001,
                                           mode == 2 ? 5 : 15, data[0] >> 4, false, [&engine](int index) {
                                               if (index < 0 || size_t(index) >= engine.List_Slave_wMBus.size())
                                                   Fail("wireless notice outside the meter list", index);
                                           });
            }
        } catch (const Exception &) {
            SetClock(oldClock);
            SetUdp(oldUdp);
            return 0;
        }
        TMemoryEndpoint *link = udp.Last;
        size_t next = 0;
        bool aborted = false;
        int sent = link ? link->Sent : 0;
        for (int step = 0; step < 40000 && engine.InScan(); ++step) {
            try {
                engine.Scan_Step();
            } catch (const Exception &) {
            }
            if (link && link->Sent != sent) {
                sent = link->Sent;
                if (next < answers.size())
                    link->Deliver(answers[next++]);
            } else if (link && next < answers.size() && (step % 7) == 3) {
                // Unasked datagrams too: radio telegrams arrive on their own
                // (an empty one is a quiet moment).
                if (!answers[next].isEmpty())
                    link->Deliver(answers[next]);
                ++next;
            }
            clock.Sleep(50);
            // The user ends a scan that would run on (once: a second press
            // would start the closing steps again). A listening wireless scan
            // takes one unasked datagram every seven steps, so a long input
            // may still hold answers when the user gives up.
            if (!aborted && step > 5000 && (next >= answers.size() || step > 20000)) {
                engine.Abort_Scan();
                aborted = true;
            }
        }
        if (engine.InScan())
            Fail("the scan did not end once its answers ran out (step)", engine.Step_Scan());
        std::lock_guard<std::mutex> lock(engine.Results_Lock());
        if (engine.List_Slave_MBus.size() > answers.size())
            Fail("more meters than answers", qint64(engine.List_Slave_MBus.size()));
    }
    SetClock(oldClock);
    SetUdp(oldUdp);
    return 0;
}

} // namespace scan_udp_fuzz
