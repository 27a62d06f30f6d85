// Pictures fetched over HTTP on a download thread, against a loopback
// server: a picture arrives, bytes that are no picture, an answer too large,
// a server that never answers, a cancel, and downloads left switched off.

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
#include <thread>
#include <gtest/gtest.h>

namespace {

// Answers every connection with one fixed reply (empty: never answers).
class TLoopbackServer : public QTcpServer
{
public:
    explicit TLoopbackServer(QByteArray reply) : FReply(std::move(reply))
    {
        EXPECT_TRUE(listen(QHostAddress::LocalHost, 0));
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

// Runs the event loop until done() or the time is up.
bool SpinUntil(const std::function<bool()> &done, int ms = 5000)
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
    EXPECT_LT(t.elapsed(), 1000);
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

} // namespace
