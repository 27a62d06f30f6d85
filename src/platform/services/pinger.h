#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

enum class TPingOutcome { Reply, Timeout, Error };

struct TPingResult
{
    TPingOutcome Outcome = TPingOutcome::Error;
    int BytesReceived = 0;   // Reply: payload bytes that came back
    QString Error;           // Error: cannot resolve, no ICMP socket allowed, send failed...
};

// One ICMP echo request over IPv4, blocking until the reply or the time-out.
// `host` is a dotted address or a name. Requests are numbered by the pinger.
class IPinger
{
public:
    virtual ~IPinger() = default;
    virtual TPingResult Ping(const QString &host, int timeoutMs, const QByteArray &payload) = 0;
};

// The payload size of the echo reply numbered `sequence` in a received packet
// (with its IPv4 header when `raw`; a raw socket also checks `identifier`), or
// -1 for anything else: other ICMP traffic, our own request on loopback, a
// short or cut packet. Never reads outside `size` bytes.
int Echo_Reply_Payload(const unsigned char *data, int size, bool raw, quint16 identifier, quint16 sequence);

IPinger &Pinger();
IPinger *SetPinger(IPinger *service);
