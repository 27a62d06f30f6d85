#pragma once

#include <QByteArray>
#include <QString>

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

IPinger &Pinger();
IPinger *SetPinger(IPinger *service);
