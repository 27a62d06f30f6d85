#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

using THttpHeader = QPair<QByteArray, QByteArray>;   // name, value
using THttpHeaders = QList<THttpHeader>;

enum class THttpOutcome { Ok, Failed, TimedOut };

struct THttpResponse
{
    THttpOutcome Outcome = THttpOutcome::Failed;
    QString Error;            // Failed / TimedOut: what went wrong
    int StatusCode = 0;       // Ok: the status of the reply (any, including 4xx/5xx)
    QByteArray StatusText;    // reason phrase
    THttpHeaders Headers;     // reply headers in their order, values trimmed
    QByteArray Body;
    bool Ok() const { return Outcome == THttpOutcome::Ok; }
};

constexpr int kHttpDefaultTimeoutMs = 10000;

// Blocking HTTP/1.0 GET on the calling thread, no event loop needed.
// The request is exactly: "GET <pathAndQuery> HTTP/1.0\r\n", then the given
// headers in the given order as "Name: Value\r\n" (no Host unless given), then
// "\r\n". The reply is read until the server closes the connection. The time-out
// covers the whole exchange (connect, send, receive); name lookup is the
// system's. A reply that is not HTTP gives Failed.
class IHttpClient
{
public:
    virtual ~IHttpClient() = default;
    THttpResponse Get(const QString &host, quint16 port, const QByteArray &pathAndQuery,
                      const THttpHeaders &headers = {}, int timeoutMs = kHttpDefaultTimeoutMs)
    {
        return DoGet(host, port, pathAndQuery, headers, timeoutMs);
    }

protected:
    virtual THttpResponse DoGet(const QString &host, quint16 port, const QByteArray &pathAndQuery,
                                const THttpHeaders &headers, int timeoutMs) = 0;
};

IHttpClient &HttpClient();
IHttpClient *SetHttpClient(IHttpClient *service);

// The server as a request's Host header and a URL's authority name it: the
// host, an IPv6 address in brackets, and ":port" unless the port is HTTP's
// own 80 ("www.example.com", "127.0.0.1:8080", "[::1]:8080").
QByteArray HttpAuthority(const QString &host, quint16 port);

// Building blocks of the real client, public so that they can be tested alone.
QByteArray BuildHttpGetRequest(const QByteArray &pathAndQuery, const THttpHeaders &headers);
// Parses a complete reply (status line, headers, body). Never reads outside `raw`.
THttpResponse ParseHttpReply(const QByteArray &raw);
