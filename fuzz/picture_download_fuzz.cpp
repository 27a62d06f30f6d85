// A picture fetched from an "http://" source (THTMLPicture::LoadFromURL with
// downloads on). A loopback server answers the download with the input, the
// whole HTTP answer as the server sent it (head and picture bytes).
// Invariants:
//  - the download ends in exactly one of its two events, on the GUI thread;
//  - a completed download leaves a decoded picture with a size;
//  - a failed one (a refused head, bytes that are no picture) leaves the
//    picture empty.

#include "controls/html/html_picture.h"
#include "platform/rtl/exceptions.h"

#include "offscreen_app.h"
#include "fuzz_target.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <arpa/inet.h>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace picture_download_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "picture download invariant failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

// One listening socket on 127.0.0.1 for every input; each download is one
// connection that gets the answer and is closed.
int Listener(quint16 &port)
{
    static int fd = -1;
    static quint16 bound = 0;
    if (fd < 0) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            Fail("no loopback listener");
        bound = ntohs(a.sin_port);
    }
    port = bound;
    return fd;
}

// Accepts one connection, reads the request's head and sends the answer.
void Serve(int listener, QByteArray answer)
{
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0)
        return;
    const int c = ::accept(listener, nullptr, nullptr);
    if (c < 0)
        return;
    QByteArray request;
    char buf[1024];
    while (!request.contains("\r\n\r\n") && request.size() < 8192) {
        pollfd q{c, POLLIN, 0};
        if (::poll(&q, 1, 2000) <= 0)
            break;
        const ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        request.append(buf, qsizetype(n));
    }
    for (qsizetype sent = 0; sent < answer.size();) {
        const ssize_t n = ::send(c, answer.constData() + sent, size_t(answer.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += n;
    }
    ::close(c);
}

} // namespace

extern "C" int LW_FUZZ_INIT(picture_download)(int *argc, char ***argv)
{
    TOffscreenApp<QApplication>::Start(argc, argv);
    TOffscreenApp<QApplication>::EndAtExit();
    THTMLPicture::SetDownloadsEnabled(true);
    return 0;
}

extern "C" int LW_FUZZ_TEST(picture_download)(const uint8_t *data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    const QByteArray answer(reinterpret_cast<const char *>(data), qsizetype(size));
    quint16 port = 0;
    const int listener = Listener(port);
    std::thread server(Serve, listener, answer);

    int completes = 0, errors = 0;
    bool wrongThread = false;
    QString error;
    {
        THTMLPicture pic;
        pic.OnDownLoadComplete = [&] {
            ++completes;
            wrongThread = wrongThread || QThread::currentThread() != qApp->thread();
        };
        pic.OnDownLoadError = [&](const QString &e) {
            ++errors;
            error = e;
            wrongThread = wrongThread || QThread::currentThread() != qApp->thread();
        };
        pic.LoadFromURL(QStringLiteral("http://127.0.0.1:%1/picture.png").arg(port));
        const QDeadlineTimer deadline(15000);
        while (completes + errors == 0 && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (completes + errors == 0)
            Fail("the download ended in no event");
        // Anything still queued must not fire a second event.
        QApplication::processEvents();
        if (completes + errors != 1)
            Fail("the download ended in more than one event");
        if (wrongThread)
            Fail("a download event ran outside the GUI thread");
        if (completes == 1 && (pic.GetEmpty() || pic.Width() <= 0 || pic.Height() <= 0))
            Fail("a completed download left no picture");
        if (errors == 1 && !pic.GetEmpty())
            Fail("a failed download left a picture", error);
    }
    server.join();
    return 0;
}

} // namespace picture_download_fuzz
