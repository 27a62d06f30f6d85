#include "controls/html/picture_download.h"
#include "platform/rtl/thread_handover.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

int ParseHttpHead(const QByteArray &Data, qint64 &BodyStart, qint64 &Length, QString &Error)
{
    const qsizetype end = Data.indexOf("\r\n\r\n");
    if (end < 0) {
        if (Data.size() > 64 * 1024) {
            Error = QStringLiteral("Header too long");
            return -1;
        }
        return 0;
    }
    const QList<QByteArray> lines = Data.left(end).split('\n');
    const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
    if (status.size() < 2 || !status[0].startsWith("HTTP/") || status[1] != "200") {
        Error = QStringLiteral("HTTP answer %1").arg(QString::fromLatin1(status.value(1).left(16)));
        return -1;
    }
    Length = -1;
    for (const QByteArray &l : lines)
        if (l.toLower().startsWith("content-length:")) {
            bool ok = false;
            const qint64 n = l.mid(15).trimmed().toLongLong(&ok);
            if (!ok || n < 0) {
                Error = QStringLiteral("Bad Content-Length");
                return -1;
            }
            Length = n;
        }
    if (Length > MaxPictureBytes) {
        Error = QStringLiteral("Picture too large (%1 bytes)").arg(Length);
        return -1;
    }
    BodyStart = end + 4;
    return 1;
}

namespace {

// A socket closed on every way out of the fetch.
class TSocketFd
{
public:
    explicit TSocketFd(int Fd = -1) : FFd(Fd) {}
    ~TSocketFd() { Reset(); }
    TSocketFd(const TSocketFd &) = delete;
    TSocketFd &operator=(const TSocketFd &) = delete;
    int Get() const { return FFd; }
    void Reset(int Fd = -1)
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = Fd;
    }

private:
    int FFd;
};

struct TAddrInfoFree
{
    void operator()(addrinfo *a) const { freeaddrinfo(a); }
};
using TAddrInfoPtr = std::unique_ptr<addrinfo, TAddrInfoFree>;

// A waiting step never longer than this, so that a cancel is seen soon.
constexpr qint64 WaitSliceMs = 100;

int SliceMs(const QDeadlineTimer &Deadline)
{
    return int(std::clamp<qint64>(Deadline.remainingTime(), 1, WaitSliceMs));
}

// A name look-up that can be given up: resolvers may wait for seconds, so a
// host name is looked up on a thread of its own while this one watches the
// cancel and the deadline. A look-up given up finishes unseen and frees its
// answer itself.
struct TLookup
{
    std::mutex Lock;
    std::condition_variable Ready;
    bool Done = false;
    int Code = 0;
    int Errno = 0;
    TAddrInfoPtr Result;
};

QString LookupError(int Code, int Errno)
{
    return QString::fromLocal8Bit(Code == EAI_SYSTEM ? strerror(Errno) : gai_strerror(Code));
}

// The addresses of Host, or nullptr and the reason (a cancel and the end of
// the time included).
TAddrInfoPtr LookUp(const QByteArray &Host, const QByteArray &Port, const QDeadlineTimer &Deadline,
                    const std::function<bool()> &Cancelled, QString &Error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    // An address written as numbers needs no resolver.
    int code = getaddrinfo(Host.constData(), Port.constData(), &hints, &found);
    if (code == 0)
        return TAddrInfoPtr(found);
    if (code != EAI_NONAME) {
        Error = LookupError(code, errno);
        return nullptr;
    }
    auto lookup = std::make_shared<TLookup>();
    hints.ai_flags = AI_NUMERICSERV;
    std::thread([lookup, Host, Port, hints] {
        addrinfo *answer = nullptr;
        const int rc = getaddrinfo(Host.constData(), Port.constData(), &hints, &answer);
        const int err = errno;
        const std::lock_guard<std::mutex> hold(lookup->Lock);
        lookup->Code = rc;
        lookup->Errno = err;
        lookup->Result.reset(rc == 0 ? answer : nullptr);
        lookup->Done = true;
        lookup->Ready.notify_all();
    }).detach();
    std::unique_lock<std::mutex> hold(lookup->Lock);
    while (!lookup->Done) {
        if (Cancelled()) {
            Error = QString::fromLocal8Bit(strerror(ECANCELED));
            return nullptr;
        }
        if (Deadline.hasExpired()) {
            Error = QString::fromLocal8Bit(strerror(ETIMEDOUT));
            return nullptr;
        }
        lookup->Ready.wait_for(hold, std::chrono::milliseconds(SliceMs(Deadline)));
    }
    if (lookup->Code != 0) {
        Error = LookupError(lookup->Code, lookup->Errno);
        return nullptr;
    }
    return std::move(lookup->Result);
}

// Waits until Fd is ready for Events, in short slices. 1: ready; 0: cancelled
// or out of time; -1: poll failed. Errno says why when not ready.
int WaitFor(int Fd, short Events, const QDeadlineTimer &Deadline, const std::function<bool()> &Cancelled,
            int &Errno)
{
    for (;;) {
        if (Cancelled()) {
            Errno = ECANCELED;
            return 0;
        }
        if (Deadline.hasExpired()) {
            Errno = ETIMEDOUT;
            return 0;
        }
        pollfd p{Fd, Events, 0};
        const int n = poll(&p, 1, SliceMs(Deadline));
        if (n > 0)
            return 1;
        if (n < 0 && errno != EINTR) {
            Errno = errno;
            return -1;
        }
    }
}

// A connected socket to one of the addresses, tried in turn; on failure the
// reason of the last one tried.
int ConnectAny(const addrinfo *Addresses, const QDeadlineTimer &Deadline, const std::function<bool()> &Cancelled,
               TSocketFd &Socket)
{
    int err = ECONNREFUSED;
    for (const addrinfo *a = Addresses; a; a = a->ai_next) {
        Socket.Reset(socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (Socket.Get() < 0) {
            err = errno;
            continue;
        }
        int rc;
        do
            rc = connect(Socket.Get(), a->ai_addr, a->ai_addrlen);
        while (rc < 0 && errno == EINTR);
        if (rc == 0)
            return 0;
        if (errno != EINPROGRESS) {
            err = errno;
            continue;
        }
        const int ready = WaitFor(Socket.Get(), POLLOUT, Deadline, Cancelled, err);
        if (ready == 0)
            break; // cancelled or out of time: no other address either
        if (ready < 0)
            continue;
        int soError = 0;
        socklen_t len = sizeof soError;
        if (getsockopt(Socket.Get(), SOL_SOCKET, SO_ERROR, &soError, &len) < 0)
            soError = errno;
        if (soError == 0)
            return 0;
        err = soError;
    }
    Socket.Reset();
    return err;
}

// Sends all of Data. False when the peer is gone: what it answered before
// may still be read.
bool SendAll(int Fd, const QByteArray &Data, const QDeadlineTimer &Deadline, const std::function<bool()> &Cancelled)
{
    qsizetype sent = 0;
    while (sent < Data.size()) {
        // MSG_NOSIGNAL: a peer that closed early must not end the program by SIGPIPE.
        const ssize_t n = send(Fd, Data.constData() + sent, size_t(Data.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            int err = 0;
            if (WaitFor(Fd, POLLOUT, Deadline, Cancelled, err) != 1)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

} // namespace

bool FetchHttp(const QUrl &Url, int TimeoutMs, const std::function<bool()> &Cancelled,
               const std::function<void(qint64, qint64)> &Progress, QByteArray &Body, QString &Error)
{
    if (Url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 || Url.host().isEmpty()) {
        Error = QStringLiteral("Only http:// pictures are fetched");
        return false;
    }
    const QDeadlineTimer deadline(TimeoutMs);
    QString lookupError;
    const TAddrInfoPtr addresses =
        LookUp(Url.host(QUrl::EncodeUnicode).toUtf8(), QByteArray::number(Url.port(80)), deadline, Cancelled, lookupError);
    if (!addresses) {
        Error = QStringLiteral("Could not connect: %1").arg(lookupError);
        return false;
    }
    TSocketFd s;
    if (const int err = ConnectAny(addresses.get(), deadline, Cancelled, s); err != 0) {
        Error = QStringLiteral("Could not connect: %1").arg(QString::fromLocal8Bit(strerror(err)));
        return false;
    }
    const QByteArray path = Url.path(QUrl::FullyEncoded).isEmpty() ? QByteArray("/")
                                                                   : Url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority
                                                                                   | QUrl::RemoveFragment);
    // A request the server did not take whole may still have been answered
    // (a refusal sent before reading): the answer decides.
    SendAll(s.Get(), "GET " + path + " HTTP/1.0\r\nHost: " + Url.host().toUtf8() + "\r\nConnection: close\r\n\r\n",
            deadline, Cancelled);
    QByteArray data;
    qint64 headerEnd = -1;
    qint64 total = -1;
    char buffer[64 * 1024];
    for (;;) {
        if (Cancelled()) {
            Error = QStringLiteral("Cancelled");
            return false;
        }
        if (deadline.hasExpired()) {
            Error = QStringLiteral("Timed out");
            return false;
        }
        pollfd p{s.Get(), POLLIN, 0};
        if (poll(&p, 1, SliceMs(deadline)) <= 0)
            continue; // nothing yet (or a signal)
        const ssize_t got = recv(s.Get(), buffer, sizeof buffer, 0);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            // A reset is no end of the answer: what came may be cut anywhere.
            Error = QStringLiteral("Connection lost: %1").arg(QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        if (got == 0)
            break; // closed: the body is complete
        data.append(buffer, qsizetype(got));
        if (headerEnd < 0) {
            qint64 start = 0;
            const int head = ParseHttpHead(data, start, total, Error);
            if (head < 0)
                return false;
            if (head == 0)
                continue;
            headerEnd = start;
            data.remove(0, start);
        }
        if (data.size() > MaxPictureBytes) {
            Error = QStringLiteral("Picture too large");
            return false;
        }
        Progress(data.size(), total);
        if (total >= 0 && data.size() >= total)
            break;
    }
    if (headerEnd < 0) {
        Error = QStringLiteral("No HTTP answer");
        return false;
    }
    if (total >= 0 && data.size() < total) {
        // Closed before the announced length: a cut picture is no picture.
        Error = QStringLiteral("Answer cut short (%1 of %2 bytes)").arg(data.size()).arg(total);
        return false;
    }
    Body = total >= 0 ? data.left(total) : data;
    return true;
}

struct TDownLoadThread::TState
{
    std::atomic<bool> Cancel{false};
    std::atomic<bool> Done{false};
    std::unique_ptr<QThread> Thread;
    QPointer<QObject> Home; // the starting thread's delivery point
    std::unique_ptr<QObject> HomeObject;
};

TDownLoadThread::TDownLoadThread(const QUrl &Url, TDownLoadEvents Events, int TimeoutMs)
    : FState(std::make_shared<TState>())
{
    FState->HomeObject = std::make_unique<QObject>();
    FState->Home = FState->HomeObject.get();
    std::weak_ptr<TState> weak = FState;
    auto deliver = [weak](std::function<void()> f) {
        const std::shared_ptr<TState> st = weak.lock();
        if (!st || !st->Home)
            return;
        Post_Queued(st->Home.data(), [weak, f = std::move(f)] {
            if (const auto live = weak.lock(); live && !live->Cancel)
                f();
        });
    };
    // The thread holds its state only while it runs: no ownership cycle.
    FState->Thread.reset(QThread::create([weak, Url, TimeoutMs, Events, deliver] {
        const std::shared_ptr<TState> st = weak.lock();
        if (!st)
            return;
        QByteArray body;
        QString error;
        const bool ok = FetchHttp(
            Url, TimeoutMs, [&] { return st->Cancel.load(); },
            [&](qint64 got, qint64 total) {
                if (Events.OnProgress)
                    deliver([e = Events.OnProgress, got, total] { e(got, total); });
            },
            body, error);
        if (ok && Events.OnComplete)
            deliver([e = Events.OnComplete, body] { e(body); });
        else if (!ok && Events.OnError)
            deliver([e = Events.OnError, error] { e(error); });
        st->Done = true;
    }));
    FState->Thread->start();
}

TDownLoadThread::~TDownLoadThread()
{
    FState->Cancel = true;
    FState->Thread->wait();
}

bool TDownLoadThread::Finished() const { return FState->Done; }

bool TDownLoadThread::Wait(int Ms) { return FState->Thread->wait(QDeadlineTimer(Ms)); }
