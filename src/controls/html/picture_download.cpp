#include "controls/html/picture_download.h"
#include "platform/rtl/thread_handover.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>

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

bool FetchHttp(const QUrl &Url, int TimeoutMs, const std::function<bool()> &Cancelled,
               const std::function<void(qint64, qint64)> &Progress, QByteArray &Body, QString &Error)
{
    if (Url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 || Url.host().isEmpty()) {
        Error = QStringLiteral("Only http:// pictures are fetched");
        return false;
    }
    const QDeadlineTimer deadline(TimeoutMs);
    QTcpSocket s;
    s.connectToHost(Url.host(), quint16(Url.port(80)));
    // Short waits, so that a cancel is seen soon even while connecting.
    while (!s.waitForConnected(100)) {
        if (s.state() == QAbstractSocket::UnconnectedState || deadline.hasExpired() || Cancelled()) {
            Error = QStringLiteral("Could not connect: %1").arg(s.errorString());
            return false;
        }
    }
    const QByteArray path = Url.path(QUrl::FullyEncoded).isEmpty() ? QByteArray("/")
                                                                   : Url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority
                                                                                   | QUrl::RemoveFragment);
    s.write("GET " + path + " HTTP/1.0\r\nHost: " + Url.host().toUtf8() + "\r\nConnection: close\r\n\r\n");
    QByteArray data;
    qint64 headerEnd = -1;
    qint64 total = -1;
    for (;;) {
        if (Cancelled()) {
            Error = QStringLiteral("Cancelled");
            return false;
        }
        if (deadline.hasExpired()) {
            Error = QStringLiteral("Timed out");
            return false;
        }
        if (s.bytesAvailable() == 0 && !s.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 100)))) {
            if (s.state() != QAbstractSocket::ConnectedState)
                break; // closed: the body is complete
            continue;
        }
        data += s.read(64 * 1024);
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
