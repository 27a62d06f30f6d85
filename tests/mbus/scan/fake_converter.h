#pragma once

#include "platform/services/udp_service.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// A setting of a fake that a test changes while the fake's own thread reads
// it: every change and every read holds the fake's lock. The fake's thread,
// which already holds it, reads through Locked().
template <class T>
class TGuarded
{
public:
    TGuarded(std::mutex &lock, T value = T()) : FLock(lock), FValue(std::move(value)) {}
    TGuarded(const TGuarded &) = delete;
    TGuarded &operator=(T value)
    {
        std::lock_guard<std::mutex> hold(FLock);
        FValue = std::move(value);
        return *this;
    }
    void clear() { *this = T(); }
    T Get() const
    {
        std::lock_guard<std::mutex> hold(FLock);
        return FValue;
    }
    T &Locked() { return FValue; }
    const T &Locked() const { return FValue; }

private:
    std::mutex &FLock;
    T FValue;
};

// A wired meter of the fakes below.
struct TFakeMeter
{
    uint8_t Primary = 0;
    uint32_t Id = 0;                 // 8 BCD digits, e.g. 0x12345678
    uint16_t Manufacturer = 0x0442;
    uint8_t Version = 1;
    uint8_t Medium = 7;
    std::vector<QByteArray> Records; // record area of each frame; all but the last end in 1F
    // When set, every answer carries these bytes from the CI field on instead
    // of the variable-structure header and Records.
    QByteArray Application_Data;
};

// The meters of a wired M-Bus line: answers link-layer frames (SND_NKE,
// REQ_UD2, application reset, secondary selection) as the meters would.
// Several meters selected at once answer with garbled bytes.
class TFakeWiredBus
{
public:
    // Behind the converter, a selection nobody matches gets the converter's
    // no-meter answer; on a bare line it gets silence.
    bool No_Slave_Answer = true;
    // The frame the meters send for frame i of a meter.
    static QByteArray Frame(const TFakeMeter &meter, size_t i);
    static bool Is_Link_Frame(const QByteArray &frame);
    // The answer to one frame (empty: silence).
    QByteArray Answer(std::vector<TFakeMeter> &meters, const QByteArray &frame);

private:
    int FLastAddress = -1;
    size_t FFrameIndex = 0;
    int FSelected = -1;
};

// A converter on loopback UDP for the scan tests: it answers the converter's
// text commands, emulates wired meters behind its analyzer mode (primary and
// secondary addressing, collisions) and a Telit or RadioCrafts radio module
// behind its configuration mode. Every datagram it receives is recorded.
class TFakeConverter
{
    // First, so that it is there before the settings that refer to it.
    mutable std::mutex FLock;

public:
    using TMeter = TFakeMeter;

    enum class TRadio { Telit, RadioCrafts };

    explicit TFakeConverter(const QString &address = QStringLiteral("127.0.0.1"), quint16 port = 0);
    ~TFakeConverter();

    quint16 Port() const;
    QString Address() const { return FAddress; }

    // Settings a test may change at any time (the listener reads them under the lock).
    TGuarded<std::vector<TMeter>> Meters{FLock};
    TGuarded<TRadio> Radio{FLock, TRadio::Telit};
    TGuarded<bool> Silent{FLock, false};           // answers nothing at all
    TGuarded<bool> Answer_Disable{FLock, true};    // answers the analyzer/configuration-off command

    static QByteArray Frame(const TMeter &meter, size_t i) { return TFakeWiredBus::Frame(meter, i); }

    std::vector<QByteArray> Received() const;
    int Received_Count() const { return FReceivedCount; }
    int Replied_Count() const { return FRepliedCount; }
    int Count(const QByteArray &datagram) const;
    int Selections() const;              // secondary selection frames received

    // Sends a datagram to whoever sent the last command (a radio telegram).
    void Inject(const QByteArray &datagram);

private:
    void Handle(const QByteArray &d, const QString &host, quint16 port);
    QByteArray Answer(const QByteArray &d);
    void Reply(const QByteArray &d);

    QString FAddress;
    std::unique_ptr<IUdpEndpoint> FEndpoint;
    std::vector<QByteArray> FReceived;
    std::atomic<int> FReceivedCount{0}, FRepliedCount{0};
    QString FPeerHost;
    quint16 FPeerPort = 0;
    TFakeWiredBus FBus;
    bool FAfterM = false;
};

// Waits (real time, bounded) until the converter has seen everything the scan
// sent and the scan has received everything the converter sent.
template <class Engine>
bool Wait_Settled(const TFakeConverter &c, const Engine &e, int timeoutMs = 5000);
