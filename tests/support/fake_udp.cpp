/*
 * Plays a UDP socket without a network: SendTo appends to a mutex-guarded list that Sent copies
 * out, and Deliver calls the installed receiver synchronously.
 */
#include "support/fake_udp.h"

void TFakeUdpEndpoint::Open(const QString &address, quint16 port)
{
    if (RefuseBind)
        throw ESocketError(QStringLiteral("Cannot bind UDP port %1").arg(port));
    FActive = true;
    // Port 0 becomes a fixed 50000, so LocalPort reports 0 only while closed.
    FPort = port != 0 ? port : 50000;
}

bool TFakeUdpEndpoint::SendTo(const QString &host, quint16 port, const QByteArray &datagram)
{
    if (!FActive)
        return false;
    std::lock_guard<std::mutex> lock(FLock);
    FSent.push_back({host, port, datagram});
    return true;
}

void TFakeUdpEndpoint::Deliver(const QByteArray &datagram, const QString &host, quint16 port)
{
    // Length is checked before the open state, so an over-long datagram counts as dropped even on
    // a closed endpoint.
    if (datagram.size() > MaxDatagram) {
        ++FDropped;
        return;
    }
    if (FActive && FReceiver)
        FReceiver(datagram, host, port);
}

std::vector<TFakeUdpEndpoint::TSent> TFakeUdpEndpoint::Sent() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FSent;
}

std::unique_ptr<IUdpEndpoint> TFakeUdp::CreateEndpoint(int maxDatagram)
{
    auto e = std::make_unique<TFakeUdpEndpoint>();
    e->MaxDatagram = maxDatagram;
    // The raw pointer is valid only while the caller keeps the endpoint.
    Endpoints.push_back(e.get());
    return e;
}
