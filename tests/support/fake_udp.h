#pragma once

#include "platform/services/udp_service.h"
#include "support/fake_services.h"

#include <QByteArray>
#include <QString>
#include <mutex>
#include <vector>

// In-memory UDP endpoints: what is sent is recorded, and a test hands datagrams
// to an endpoint's receiver directly (on the test's own thread).
class TFakeUdpEndpoint final : public IUdpEndpoint
{
public:
    struct TSent
    {
        QString Host;
        quint16 Port;
        QByteArray Datagram;
    };

    void Open(const QString &address, quint16 port) override;
    void Close() override { FActive = false; }
    bool Active() const override { return FActive; }
    quint16 LocalPort() const override { return FActive ? FPort : 0; }
    bool SendTo(const QString &host, quint16 port, const QByteArray &datagram) override;
    void SetReceiver(TReceiver receiver) override { FReceiver = std::move(receiver); }
    int DroppedCount() const override { return FDropped; }

    // Hands a datagram to the receiver as the listener would (over-long ones are dropped).
    void Deliver(const QByteArray &datagram, const QString &host = QStringLiteral("127.0.0.1"), quint16 port = 10000);
    std::vector<TSent> Sent() const;

    int MaxDatagram = kUdpMaxDatagram;
    bool RefuseBind = false;

private:
    mutable std::mutex FLock;
    std::vector<TSent> FSent;
    TReceiver FReceiver;
    bool FActive = false;
    quint16 FPort = 0;
    int FDropped = 0;
};

class TFakeUdp : public IUdpService
{
public:
    std::unique_ptr<IUdpEndpoint> CreateEndpoint(int maxDatagram) override;
    // Every endpoint created so far (owned by whoever created it).
    std::vector<TFakeUdpEndpoint *> Endpoints;
};
using TScopedUdp = TInstalledFake<IUdpService, TFakeUdp, &SetUdp>;
