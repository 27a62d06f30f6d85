/*
 * Performs a blocking HTTP/1.0 GET over a non-blocking TCP socket and turns the raw reply into a
 * THttpResponse. DoGet checks the caller's text, resolves the host and tries its addresses in turn
 * through Exchange, which connects, sends and reads under one absolute deadline. Failures travel
 * as a response with an outcome and a text. HeaderEnd and ParseContentLength serve both the early
 * stop while reading and the final parse, so the two agree on where the body starts and how long
 * it is.
 */
#include "platform/services/http_client.h"

#include "platform/services/service_slot.h"
#include "platform/services/socket_util.h"

#include <cerrno>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

using namespace lw_socket;

namespace {

// A version reply is a few bytes; anything near this is not what we asked for.
constexpr qsizetype kMaxReplyBytes = 16 * 1024 * 1024;

THttpResponse Failure(THttpOutcome outcome, const QString &error)
{
    THttpResponse response;
    response.Outcome = outcome;
    response.Error = error;
    return response;
}

// Returns the length of the head, or -1 with bodyStart untouched while no blank line has arrived.
// The earlier of the two line-ending styles wins, so a blank line inside the body is not taken for
// the end of the head. In "HTTP/1.0 200 OK\r\n\r\nhi" the match is at 15 and the body starts at
// 19.
qsizetype HeaderEnd(const QByteArray &raw, qsizetype *bodyStart)
{
    const qsizetype crlf = raw.indexOf("\r\n\r\n");
    const qsizetype lf = raw.indexOf("\n\n");
    if (crlf >= 0 && (lf < 0 || crlf < lf)) {
        *bodyStart = crlf + 4;
        return crlf;
    }
    if (lf >= 0) {
        *bodyStart = lf + 2;
        return lf;
    }
    return -1;
}

bool ParseContentLength(const QByteArray &value, qint64 *length)
{
    bool ok = false;
    const qint64 n = value.trimmed().toLongLong(&ok);
    if (!ok || n < 0)
        return false;
    *length = n;
    return true;
}

// True once the reply carries a Content-Length and all of its body: no need to
// wait for the server to close.
bool ReplyComplete(const QByteArray &raw)
{
    qsizetype bodyStart = 0;
    const qsizetype end = HeaderEnd(raw, &bodyStart);
    if (end < 0)
        return false;
    const QList<QByteArray> lines = raw.left(end).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        qint64 length = 0;
        // The first Content-Length that parses decides, as in ParseHttpReply. With the body
        // starting at 38, a length of 2 and 40 bytes read, 40 - 38 >= 2 ends the reading.
        if (colon > 0 && line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0
            && ParseContentLength(line.mid(colon + 1), &length))
            return raw.size() - bodyStart >= length;
    }
    return false;
}

bool HasLineBreak(const QByteArray &text)
{
    return text.contains('\r') || text.contains('\n');
}

class TRealHttpClient final : public IHttpClient
{
protected:
    THttpResponse DoGet(const QString &host, quint16 port, const QByteArray &pathAndQuery, const THttpHeaders &headers,
                        int timeoutMs) override
    {
        // A line break in a caller's text would smuggle extra lines into the request.
        if (HasLineBreak(pathAndQuery))
            return Failure(THttpOutcome::Failed, QStringLiteral("Invalid request path"));
        for (const THttpHeader &header : headers) {
            // A colon inside a name would move the split between name and value: "A:B" with value
            // "c" would read as A with value "B: c".
            if (HasLineBreak(header.first) || HasLineBreak(header.second) || header.first.contains(':'))
                return Failure(THttpOutcome::Failed, QStringLiteral("Invalid request header"));
        }
        // One absolute deadline bounds the waits for all addresses together, and the lookup below
        // already uses up part of it. A zero or negative time-out gives a deadline of now.
        const int64_t deadline = NowMs() + (timeoutMs > 0 ? timeoutMs : 0);

        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        const QByteArray hostName = host.toUtf8();
        const QByteArray service = QByteArray::number(port);
        const int gai = getaddrinfo(hostName.constData(), service.constData(), &hints, &found);
        if (gai != 0 || !found)
            return Failure(THttpOutcome::Failed,
                           QStringLiteral("Cannot resolve %1: %2").arg(host, QString::fromLocal8Bit(gai_strerror(gai))));

        THttpResponse last = Failure(THttpOutcome::Failed, QStringLiteral("Cannot connect to %1").arg(host));
        for (addrinfo *ai = found; ai; ai = ai->ai_next) {
            last = Exchange(ai, host, BuildHttpGetRequest(pathAndQuery, headers), deadline);
            // The error text steers the loop: Exchange begins it with "Cannot connect" only for
            // failures before anything is sent, so a request that may have reached the server is
            // not repeated. Rewording those texts would stop the fallback to further addresses. A
            // time-out ends the loop too, as the shared deadline is used up.
            if (last.Outcome != THttpOutcome::Failed || !last.Error.startsWith(QLatin1String("Cannot connect")))
                break;   // only a refused connection tries the next address
        }
        // Exchange reads the address through ai, so the list must live until the loop is over.
        freeaddrinfo(found);
        return last;
    }

private:
    static THttpResponse Exchange(const addrinfo *ai, const QString &host, const QByteArray &request, int64_t deadline)
    {
        // Non-blocking mode keeps connect, send and recv from stalling, so that Wait is where the
        // time passes and the deadline holds. Close-on-exec keeps the socket out of programs
        // started meanwhile.
        TFd fd(::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol));
        if (!fd.Valid())
            return Failure(THttpOutcome::Failed, QStringLiteral("Cannot connect to %1: %2").arg(host, ErrnoText(errno)));

        if (::connect(fd.Get(), ai->ai_addr, ai->ai_addrlen) != 0) {
            if (errno != EINPROGRESS)
                return Failure(THttpOutcome::Failed, QStringLiteral("Cannot connect to %1: %2").arg(host, ErrnoText(errno)));
            if (!Wait(fd.Get(), POLLOUT, deadline))
                return Failure(THttpOutcome::TimedOut, QStringLiteral("Connecting to %1 timed out").arg(host));
            // Writable only means that the connection attempt is over; SO_ERROR tells how it
            // ended, with 0 for success.
            int error = 0;
            socklen_t size = sizeof error;
            getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &size);
            if (error != 0)
                return Failure(THttpOutcome::Failed, QStringLiteral("Cannot connect to %1: %2").arg(host, ErrnoText(error)));
        }

        qsizetype sent = 0;
        while (sent < request.size()) {
            if (!Wait(fd.Get(), POLLOUT, deadline))
                return Failure(THttpOutcome::TimedOut, QStringLiteral("Sending to %1 timed out").arg(host));
            // send may take just part of the request, so the next round goes on from sent.
            // MSG_NOSIGNAL makes a closed connection an EPIPE error instead of a SIGPIPE, which by
            // default ends the process.
            const ssize_t n = ::send(fd.Get(), request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
            if (n < 0 && errno != EINTR && errno != EAGAIN)
                return Failure(THttpOutcome::Failed, QStringLiteral("Sending to %1 failed: %2").arg(host, ErrnoText(errno)));
            if (n > 0)
                sent += n;
        }

        QByteArray raw;
        char buffer[16384];
        for (;;) {
            // Checked before waiting, so a server that keeps the connection open after a full body
            // does not cost the whole time-out. Without a usable Content-Length the loop goes on
            // until the server closes.
            if (ReplyComplete(raw))
                break;
            if (!Wait(fd.Get(), POLLIN, deadline))
                return Failure(THttpOutcome::TimedOut, QStringLiteral("No reply from %1 in time").arg(host));
            const ssize_t n = ::recv(fd.Get(), buffer, sizeof buffer, 0);
            if (n == 0)
                break;
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                // A reset after a complete reply still leaves that reply usable.
                if (raw.isEmpty())
                    return Failure(THttpOutcome::Failed, QStringLiteral("Reading from %1 failed: %2").arg(host, ErrnoText(errno)));
                break;
            }
            raw.append(buffer, n);
            if (raw.size() > kMaxReplyBytes)
                return Failure(THttpOutcome::Failed, QStringLiteral("Reply from %1 is too large").arg(host));
        }
        return ParseHttpReply(raw);
    }

    // Waits until the socket is ready or the deadline passed; false on time-out.
    static bool Wait(int fd, short events, int64_t deadline)
    {
        // The remaining time is worked out anew each round, so signals that interrupt poll do not
        // stretch the wait.
        for (;;) {
            pollfd p{fd, events, 0};
            const int r = ::poll(&p, 1, RemainingMs(deadline));
            if (r > 0)
                return true;   // errors and hang-ups show up in the following call
            if (r == 0)
                return false;
            if (errno != EINTR)
                return true;
        }
    }
};

TServiceSlot<IHttpClient> &HttpClientSlot()
{
    static TRealHttpClient real;
    // The slot is built on real, so real comes first: function statics are destroyed in reverse
    // order, and real outlives the slot.
    static TServiceSlot<IHttpClient> slot(real);
    return slot;
}

} // namespace

IHttpClient &HttpClient()
{
    return HttpClientSlot().Get();
}

IHttpClient *SetHttpClient(IHttpClient *service)
{
    return HttpClientSlot().Set(service);
}

QByteArray HttpAuthority(const QString &host, quint16 port)
{
    // Only an IPv6 address holds a colon; one already in brackets stays so.
    QByteArray authority = host.toUtf8();
    // The colons of a bare IPv6 address would run into the one before the port. The bracket test
    // keeps "[::1]" from becoming "[[::1]]".
    if (host.contains(u':') && !host.startsWith(u'['))
        authority = '[' + authority + ']';
    if (port != 80)
        authority += ':' + QByteArray::number(port);
    return authority;
}

QByteArray BuildHttpGetRequest(const QByteArray &pathAndQuery, const THttpHeaders &headers)
{
    QByteArray request = "GET " + (pathAndQuery.isEmpty() ? QByteArray("/") : pathAndQuery) + " HTTP/1.0\r\n";
    for (const THttpHeader &header : headers)
        request += header.first + ": " + header.second + "\r\n";
    request += "\r\n";
    return request;
}

THttpResponse ParseHttpReply(const QByteArray &raw)
{
    if (raw.isEmpty())
        return Failure(THttpOutcome::Failed, QStringLiteral("Empty reply"));
    qsizetype bodyStart = raw.size();
    qsizetype headerEnd = HeaderEnd(raw, &bodyStart);
    if (headerEnd < 0)
        headerEnd = raw.size();   // closed before the blank line: all of it is head

    const QList<QByteArray> lines = raw.left(headerEnd).split('\n');
    const QByteArray status = lines.front().trimmed();
    // "HTTP/<d>.<d> <ddd>[ <reason>]"
    const QList<QByteArray> parts = status.split(' ');
    if (parts.size() < 2 || !parts.at(0).startsWith("HTTP/") || parts.at(1).size() != 3)
        return Failure(THttpOutcome::Failed, QStringLiteral("Not an HTTP reply"));
    bool ok = false;
    const int code = parts.at(1).toInt(&ok);
    if (!ok || code < 100 || code > 999)
        return Failure(THttpOutcome::Failed, QStringLiteral("Not an HTTP reply"));

    THttpResponse response;
    response.Outcome = THttpOutcome::Ok;
    response.StatusCode = code;
    // The reason phrase follows the second blank and may hold blanks itself: in "HTTP/1.0 404 Not
    // Found" that blank is at 12, which gives "Not Found". Without a second blank indexOf returns
    // -1 and the text stays empty.
    const qsizetype reason = status.indexOf(' ', status.indexOf(' ') + 1);
    if (reason > 0)
        response.StatusText = status.mid(reason + 1).trimmed();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = colon > 0 ? line.left(colon).trimmed() : QByteArray();
        if (name.isEmpty())
            continue;   // not a header line (no name before a colon): ignored rather than trusted
        response.Headers.append({name, line.mid(colon + 1).trimmed()});
    }
    response.Body = raw.mid(bodyStart);
    for (const THttpHeader &header : std::as_const(response.Headers)) {
        qint64 length = 0;
        if (header.first.compare("content-length", Qt::CaseInsensitive) == 0 && ParseContentLength(header.second, &length)) {
            // Surplus bytes past the stated length are cut off; a shorter body is kept as
            // received.
            if (length < response.Body.size())
                response.Body.truncate(qsizetype(length));
            break;
        }
    }
    return response;
}
