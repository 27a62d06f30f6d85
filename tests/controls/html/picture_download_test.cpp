// Pictures fetched over HTTP on a download thread, against a loopback
// server: a picture arrives, bytes that are no picture, an answer too large,
// a server that never answers, a cancel, and downloads left switched off.
// Then the client's own sockets: IPv6 and a looked-up name, connections that
// are refused or never complete, answers cut short, a server hanging up.

#include "controls/html/html_picture.h"
#include "controls/html/picture_download.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Answers every connection with one fixed reply (empty: never answers).
class TLoopbackServer : public QTcpServer
{
public:
    explicit TLoopbackServer(QByteArray reply, const QHostAddress &address = QHostAddress::LocalHost)
        : FReply(std::move(reply))
    {
        listen(address, 0);
        EXPECT_TRUE(isListening());
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                ++Connections;
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    Request += s->readAll();
                    if (Request.contains("\r\n\r\n") && !FReply.isEmpty()) {
                        s->write(FReply);
                        s->disconnectFromHost();
                    }
                });
            }
        });
    }
    QString Url(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QLatin1String(path));
    }
    int Connections = 0;
    QByteArray Request;

private:
    QByteArray FReply;
};

QByteArray PngBytes()
{
    QImage img(7, 5, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

QByteArray Answer(const QByteArray &body, qint64 length = -1)
{
    return "HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: "
           + QByteArray::number(length < 0 ? body.size() : length) + "\r\n\r\n" + body;
}

// Runs the event loop until done() or the time is up (by default long
// enough for a slow and busy machine: a wait that succeeds ends sooner).
bool SpinUntil(const std::function<bool()> &done, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return done();
}

struct TPictureWatch
{
    int Completed = 0, Cancelled = 0;
    QString Error;
    qint64 LastProgress = -1;
    void Attach(THTMLPicture &p)
    {
        p.OnDownLoadComplete = [this] { ++Completed; };
        p.OnDownLoadError = [this](const QString &e) { Error = e; };
        p.OnDownLoadCancel = [this] { ++Cancelled; };
        p.OnDownLoadProgress = [this](qint64 got, qint64) { LastProgress = got; };
    }
};

class PictureDownload : public ::testing::Test
{
protected:
    void SetUp() override { THTMLPicture::SetDownloadsEnabled(true); }
    void TearDown() override { THTMLPicture::SetDownloadsEnabled(false); }
};

TEST_F(PictureDownload, APictureArrivesOnTheGuiThreadAndIsDecoded)
{
    TLoopbackServer server(Answer(PngBytes()));
    THTMLPicture pic;
    TPictureWatch w;
    w.Attach(pic);
    pic.LoadFromURL(server.Url("/logo.png"));
    ASSERT_TRUE(SpinUntil([&] { return w.Completed > 0 || !w.Error.isEmpty(); }));
    EXPECT_EQ(w.Completed, 1) << w.Error.toStdString();
    EXPECT_FALSE(pic.GetEmpty());
    EXPECT_EQ(pic.Width(), 7);
    EXPECT_EQ(pic.Height(), 5);
    EXPECT_EQ(w.LastProgress, PngBytes().size());
    EXPECT_TRUE(server.Request.startsWith("GET /logo.png HTTP/1.0\r\n"));
    // One fetch per picture: a second load of it asks nothing.
    pic.LoadFromURL(server.Url("/logo.png"));
    SpinUntil([] { return false; }, 100);
    EXPECT_EQ(server.Connections, 1);
}

TEST_F(PictureDownload, BadAnswersEndInAnErrorAndAnEmptyPicture)
{
    const struct
    {
        const char *Name;
        QByteArray Reply;
        const char *Expect;
    } cases[] = {
        {"not a picture", Answer("<html>hello</html>"), ""},
        {"100 MB announced", Answer("", 100LL * 1024 * 1024), "too large"},
        {"not found", "HTTP/1.0 404 Not Found\r\n\r\n", "404"},
        {"no HTTP", "garbage without end of header", "No HTTP answer"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TLoopbackServer server(c.Reply);
        THTMLPicture pic;
        TPictureWatch w;
        w.Attach(pic);
        pic.LoadFromURL(server.Url("/p"));
        ASSERT_TRUE(SpinUntil([&] { return w.Completed > 0 || !w.Error.isEmpty(); }));
        EXPECT_EQ(w.Completed, 0);
        EXPECT_TRUE(w.Error.contains(QLatin1String(c.Expect))) << w.Error.toStdString();
        EXPECT_TRUE(pic.GetEmpty());
    }
}

TEST_F(PictureDownload, AStreamPastTheLimitIsCutOffWithoutALength)
{
    // No Content-Length: the reader stops at the limit by itself.
    QByteArray big = "HTTP/1.0 200 OK\r\n\r\n";
    big += QByteArray(MaxPictureBytes + 4096, 'x');
    TLoopbackServer server(big);
    QByteArray body;
    QString error;
    // FetchHttp blocks: it runs off the thread that serves. Its results are
    // read after the join, which orders them for ThreadSanitizer too (a
    // QThread's end is signalled inside Qt, where TSan cannot see it).
    bool ok = true;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        ok = FetchHttp(QUrl(server.Url("/big")), 10000, [] { return false; }, [](qint64, qint64) {}, body, error);
        done = true;
    });
    const bool finished = SpinUntil([&] { return done.load(); }, 20000);
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.contains(QLatin1String("too large"))) << error.toStdString();
    EXPECT_LE(body.size(), 0);
}

TEST_F(PictureDownload, ASilentServerTimesOutAndACancelEndsTheWaitAtOnce)
{
    TLoopbackServer silent{QByteArray()};
    QString error;
    bool ended = false;
    {
        TDownLoadEvents ev;
        ev.OnError = [&](const QString &e) {
            error = e;
            ended = true;
        };
        TDownLoadThread d(QUrl(silent.Url("/slow")), ev, 300);
        ASSERT_TRUE(SpinUntil([&] { return ended; }));
        EXPECT_EQ(error, QStringLiteral("Timed out"));
    }
    // A picture freed or cancelled mid-download returns at once and tells nothing more.
    THTMLPicture pic;
    TPictureWatch w;
    w.Attach(pic);
    pic.LoadFromURL(silent.Url("/never"));
    SpinUntil([&] { return silent.Connections > 0; });
    QElapsedTimer t;
    t.start();
    pic.CancelDownLoad();
    // A cancel the download did not see would wait out its ten-second
    // deadline; the bound leaves room for a machine many times slower.
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(w.Cancelled, 1);
    SpinUntil([] { return false; }, 200);
    EXPECT_TRUE(w.Error.isEmpty());
    EXPECT_EQ(w.Completed, 0);
}

TEST(PictureDownloadOff, NothingIsFetchedUnlessSwitchedOnOrNotHttp)
{
    TLoopbackServer server(Answer(PngBytes()));
    THTMLPicture off;
    off.LoadFromURL(server.Url("/a.png"));
    THTMLPicture::SetDownloadsEnabled(true);
    THTMLPicture ftp;
    ftp.LoadFromURL(QStringLiteral("ftp://127.0.0.1:%1/a.png").arg(server.serverPort()));
    THTMLPicture::SetDownloadsEnabled(false);
    SpinUntil([] { return false; }, 200);
    EXPECT_EQ(server.Connections, 0);
    EXPECT_TRUE(off.GetEmpty());
    EXPECT_TRUE(ftp.GetEmpty());
}

// The fetch on a thread of its own while this one serves Qt's event loop (for
// the QTcpServer fixtures), with the time it took.
struct TFetchResult
{
    bool Ok = false;
    QByteArray Body;
    QString Error;
    qint64 ElapsedMs = 0;
};

TFetchResult RunFetch(const QString &url, int timeoutMs, std::function<bool(qint64)> cancelAfter = {})
{
    TFetchResult r;
    std::atomic<bool> done{false};
    QElapsedTimer t;
    t.start();
    std::thread worker([&] {
        r.Ok = FetchHttp(
            QUrl(url), timeoutMs, [&] { return cancelAfter && cancelAfter(t.elapsed()); }, [](qint64, qint64) {},
            r.Body, r.Error);
        r.ElapsedMs = t.elapsed();
        done = true;
    });
    const bool finished = SpinUntil([&] { return done.load(); }, timeoutMs + 10000);
    worker.join();
    EXPECT_TRUE(finished);
    return r;
}

// A bare listening socket on IPv4 loopback, served (if at all) by a thread
// of its own: the shapes a QTcpServer cannot take.
class TRawListener
{
public:
    explicit TRawListener(int backlog = 8)
    {
        FFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(FFd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        EXPECT_EQ(listen(FFd, backlog), 0);
        socklen_t len = sizeof a;
        getsockname(FFd, reinterpret_cast<sockaddr *>(&a), &len);
        FPort = ntohs(a.sin_port);
    }
    ~TRawListener()
    {
        if (FServer.joinable())
            FServer.join();
        for (int fd : FClients)
            close(fd);
        close(FFd);
    }
    // Accepts one connection and hands it to serve, which closes it.
    void ServeOne(std::function<void(int)> serve)
    {
        FServer = std::thread([this, serve] {
            const int c = accept(FFd, nullptr, nullptr);
            if (c >= 0)
                serve(c);
        });
    }
    // Fills the accept queue of a listener made with backlog 0, so that the
    // next connection attempt is left waiting for its handshake.
    void FillAcceptQueue()
    {
        for (int i = 0; i < 2; ++i) {
            const int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(FPort);
            ::connect(c, reinterpret_cast<sockaddr *>(&a), sizeof a);
            FClients.push_back(c);
        }
        QThread::msleep(50);
    }
    QString Url(const char *path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(QLatin1String(path)); }
    int Port() const { return FPort; }

private:
    int FFd = -1;
    int FPort = 0;
    std::thread FServer;
    std::vector<int> FClients;
};

// Reads a request up to its blank line.
void ReadRequest(int fd)
{
    QByteArray got;
    char buf[4096];
    while (!got.contains("\r\n\r\n")) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return;
        got.append(buf, qsizetype(n));
    }
}

TEST(FetchHttpSockets, AnIpv6LoopbackAndALookedUpNameAreReached)
{
    const struct
    {
        const char *Name;
        QHostAddress Listen;
        const char *Host;
    } cases[] = {
        {"IPv6 literal", QHostAddress::LocalHostIPv6, "[::1]"},
        {"host name", QHostAddress::LocalHost, "localhost"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TLoopbackServer server(Answer(PngBytes()), c.Listen);
        ASSERT_TRUE(server.isListening()) << "no " << c.Name << " loopback here";
        const TFetchResult r =
            RunFetch(QStringLiteral("http://%1:%2/pic.png?v=2").arg(QLatin1String(c.Host)).arg(server.serverPort()), 30000);
        EXPECT_TRUE(r.Ok) << r.Error.toStdString();
        EXPECT_EQ(r.Body, PngBytes());
        EXPECT_TRUE(server.Request.startsWith("GET /pic.png?v=2 HTTP/1.0\r\n")) << server.Request.toStdString();
    }
}

TEST(FetchHttpSockets, ConnectionsThatFailEndSoonWithTheReason)
{
    // A port nobody listens on: refused at once.
    int closedPort = 0;
    {
        TRawListener gone;
        closedPort = gone.Port();
    }
    // (The bounds below are far under the deadlines and the system's own
    // connect time-out of about two minutes, and far over what a machine
    // many times slower than this one needs.)
    const TFetchResult refused = RunFetch(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort), 60000);
    EXPECT_FALSE(refused.Ok);
    EXPECT_EQ(refused.Error, QStringLiteral("Could not connect: Connection refused"));
    EXPECT_LT(refused.ElapsedMs, 30000);

    // A handshake that never completes: the deadline ends the wait...
    TRawListener full(0);
    full.FillAcceptQueue();
    const TFetchResult late = RunFetch(full.Url("/x"), 400);
    EXPECT_FALSE(late.Ok);
    EXPECT_EQ(late.Error, QStringLiteral("Could not connect: Connection timed out"));
    EXPECT_GE(late.ElapsedMs, 350);
    EXPECT_LT(late.ElapsedMs, 30000);
    // ... and so does a cancel, long before it.
    const TFetchResult cancelled = RunFetch(full.Url("/x"), 60000, [](qint64 ms) { return ms > 200; });
    EXPECT_FALSE(cancelled.Ok);
    EXPECT_TRUE(cancelled.Error.startsWith(QLatin1String("Could not connect"))) << cancelled.Error.toStdString();
    EXPECT_LT(cancelled.ElapsedMs, 30000);
}

TEST(FetchHttpSockets, AnswersThatNeverComeOrBreakOffAreErrors)
{
    {
        // Accepted (by the system) and never answered.
        TRawListener silent;
        const TFetchResult r = RunFetch(silent.Url("/x"), 400);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Error, QStringLiteral("Timed out"));
        EXPECT_GE(r.ElapsedMs, 350);
        EXPECT_LT(r.ElapsedMs, 30000); // the listener would stay silent for ever
    }
    {
        // Closed before the announced length: a cut picture is not delivered.
        TRawListener cut;
        cut.ServeOne([](int fd) {
            ReadRequest(fd);
            const QByteArray a = "HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n0123456789";
            send(fd, a.constData(), size_t(a.size()), MSG_NOSIGNAL);
            close(fd);
        });
        const TFetchResult r = RunFetch(cut.Url("/x"), 30000);
        EXPECT_FALSE(r.Ok);
        EXPECT_TRUE(r.Error.contains(QLatin1String("cut short"))) << r.Error.toStdString();
        EXPECT_TRUE(r.Body.isEmpty());
    }
    {
        // Hung up in the middle of a request too long for the socket's
        // buffers: an error, and the process lives on (no SIGPIPE).
        TRawListener rude;
        rude.ServeOne([](int fd) {
            char buf[1024];
            recv(fd, buf, sizeof buf, 0);
            linger l{1, 0}; // reset, not a polite close
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
            close(fd);
        });
        const TFetchResult r = RunFetch(rude.Url("/") + QString(8 * 1024 * 1024, QLatin1Char('a')), 30000);
        EXPECT_FALSE(r.Ok);
        EXPECT_FALSE(r.Error.isEmpty());
    }
}

} // namespace
