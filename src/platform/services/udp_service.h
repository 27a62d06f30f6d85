#pragma once

#include "platform/rtl/exceptions.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

// A socket that cannot be created or bound.
class ESocketError : public Exception
{
public:
    using Exception::Exception;
};

// A UDP endpoint: bound to a local address and port, sends datagrams to any
// host and delivers every received datagram to a handler on the endpoint's own
// listener thread. Datagrams longer than MaxDatagram are dropped whole and
// counted, never cut short.
class IUdpEndpoint
{
public:
    using TReceiver = std::function<void(const QByteArray &datagram, const QString &host, quint16 port)>;

    virtual ~IUdpEndpoint() = default;
    // Binds and starts listening. Address "" means every local address; port 0
    // a port of the system's choice. Raises ESocketError when it cannot bind.
    virtual void Open(const QString &address, quint16 port) = 0;
    virtual void Close() = 0;                       // stops the listener; idempotent
    virtual bool Active() const = 0;
    virtual quint16 LocalPort() const = 0;          // 0 while closed
    // False when the endpoint is closed or the system refused the datagram.
    virtual bool SendTo(const QString &host, quint16 port, const QByteArray &datagram) = 0;
    // Set before Open; called on the listener thread.
    virtual void SetReceiver(TReceiver receiver) = 0;
    virtual int DroppedCount() const = 0;           // over-long datagrams dropped so far
};

constexpr int kUdpMaxDatagram = 2048;

// Creates endpoints; the fake hands out in-memory ones.
class IUdpService
{
public:
    virtual ~IUdpService() = default;
    virtual std::unique_ptr<IUdpEndpoint> CreateEndpoint(int maxDatagram = kUdpMaxDatagram) = 0;
};

IUdpService &Udp();
IUdpService *SetUdp(IUdpService *service);
