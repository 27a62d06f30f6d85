/*
 * Checks an HTTP client and a ping service over the loopback address, together with the fakes that
 * replace them. Most HTTP tests start a local server with a canned reply, send a request to it and
 * look at the bytes the server received, the parsed response, or both. Failures come back as
 * values and not as exceptions: a reply that could be parsed counts as Ok whatever its status,
 * while time-outs and failed connections are told apart by Outcome.
 */
#include "support/fake_services.h"
#include "support/loopback_server.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// The order matters, since the request test expects these headers on the wire exactly as listed.
const THttpHeaders kVersionHeaders = {
    {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
    {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"},
};

} // namespace

// ---- HTTP -----------------------------------------------------------------------

TEST(HttpClient, SendsExactlyTheRequestAndReadsTheReply)
{
    TLoopbackTcpServer server("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nX-Odd:  spaced \r\n\r\n1.806");
    ASSERT_TRUE(server.Listening());
    const THttpResponse response =
        HttpClient().Get(QStringLiteral("127.0.0.1"), server.Port(), "/home/download/GetversionSW.asp?nomesw=PX52214",
                         kVersionHeaders);
    // The whole request is compared, so a header added by the client itself, such as Host or
    // Connection, would fail the test.
    EXPECT_EQ(server.WaitForRequest(),
              QByteArray("GET /home/download/GetversionSW.asp?nomesw=PX52214 HTTP/1.0\r\n"
                         "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
                         "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                         "\r\n"));
    ASSERT_TRUE(response.Ok()) << response.Error.toStdString();
    EXPECT_EQ(response.StatusCode, 200);
    EXPECT_EQ(response.StatusText, QByteArray("OK"));
    // The blanks around the X-Odd value are trimmed, and the headers keep the order in which they
    // arrived.
    EXPECT_EQ(response.Headers, (THttpHeaders{{"Content-Type", "text/html"}, {"X-Odd", "spaced"}}));
    EXPECT_EQ(response.Body, QByteArray("1.806"));
}

TEST(HttpClient, HostHeaderOnlyWhenGivenAndNameLookupWorks)
{
    TLoopbackTcpServer server("HTTP/1.0 404 Not Found\r\n\r\n");
    const THttpResponse response =
        HttpClient().Get(QStringLiteral("localhost"), server.Port(), "", {{"Host", "example.test"}});
    // The empty path passed above goes out as "/", since a request line needs a target.
    EXPECT_EQ(server.WaitForRequest(), QByteArray("GET / HTTP/1.0\r\nHost: example.test\r\n\r\n"));
    ASSERT_TRUE(response.Ok()) << response.Error.toStdString();
    EXPECT_EQ(response.StatusCode, 404);   // an error status is still a reply; the caller judges it
    EXPECT_TRUE(response.Body.isEmpty());
}

TEST(HttpClient, SilentServerTimesOutInsteadOfHanging)
{
    TLoopbackTcpServer server(QByteArray(), /*silent=*/true);
    QElapsedTimer elapsed;
    elapsed.start();
    const THttpResponse response = HttpClient().Get(QStringLiteral("127.0.0.1"), server.Port(), "/", {}, 300);
    EXPECT_EQ(response.Outcome, THttpOutcome::TimedOut);
    // The limit is 300 ms; the lower bound is a little less to allow for timer inaccuracy.
    EXPECT_GE(elapsed.elapsed(), 250);
    // The time-out ended the wait (the server would keep silent for ever);
    // the bound leaves room for a machine many times slower than this one.
    EXPECT_LT(elapsed.elapsed(), 30000);
    // The request did arrive, so the time ran out while waiting for the reply and not while
    // connecting.
    EXPECT_FALSE(server.WaitForRequest().isEmpty());
}

TEST(HttpClient, ContentLengthEndsTheReplyWithoutWaitingForClose)
{
    // The server answers and then keeps the connection open: Content-Length
    // must be enough to finish.
    TLoopbackTcpServer server("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabcEXTRA");
    const THttpResponse response = HttpClient().Get(QStringLiteral("127.0.0.1"), server.Port(), "/v", {}, 2000);
    ASSERT_TRUE(response.Ok()) << response.Error.toStdString();
    // The body ends after the three bytes announced, and the surplus "EXTRA" is dropped.
    EXPECT_EQ(response.Body, QByteArray("abc"));
}

TEST(HttpClient, ConnectionFailuresAreReportedNotHidden)
{
    // Borrows a port number from a server that is destroyed at the end of the block, so that
    // nothing should be listening there when the client connects.
    quint16 closedPort = 0;
    {
        TLoopbackTcpServer gone;
        closedPort = gone.Port();
    }
    const THttpResponse refused = HttpClient().Get(QStringLiteral("127.0.0.1"), closedPort, "/", {}, 2000);
    EXPECT_EQ(refused.Outcome, THttpOutcome::Failed);
    EXPECT_FALSE(refused.Error.isEmpty());

    // A connection that ends without a single byte of reply is a failure, not an Ok with an empty
    // body.
    TLoopbackTcpServer hangsUp(QByteArray(""));
    EXPECT_EQ(HttpClient().Get(QStringLiteral("127.0.0.1"), hangsUp.Port(), "/", {}, 2000).Outcome, THttpOutcome::Failed);

    // Line breaks in caller text never reach the wire.
    TLoopbackTcpServer server("HTTP/1.0 200 OK\r\n\r\n");
    EXPECT_EQ(HttpClient().Get(QStringLiteral("127.0.0.1"), server.Port(), "/a\r\nX: y", {}, 2000).Outcome,
              THttpOutcome::Failed);
    EXPECT_EQ(HttpClient().Get(QStringLiteral("127.0.0.1"), server.Port(), "/", {{"A", "b\r\nInjected: 1"}}, 2000).Outcome,
              THttpOutcome::Failed);
    // Both requests were refused before anything was sent: one for its path, the other for a
    // header value.
    EXPECT_TRUE(server.Requests().empty());
}

TEST(HttpClient, ReplyParsingSurvivesGarbage)
{
    struct Case
    {
        // The row with NUL bytes passes its length of 8 explicitly, because a plain literal would
        // end at the first NUL.
        QByteArray Raw;
        bool Ok;
        int Status;
        QByteArray Body;
    };
    // The parser is lenient after the status line: a body shorter than Content-Length is kept, a
    // negative length is ignored, and lines that are no headers are skipped. The status itself is
    // strict: it needs three digits and no leading zero, so 20 and 099 fail, while 302 passes even
    // without a reason text.
    const Case cases[] = {
        {"HTTP/1.0 200 OK\r\n\r\nbody", true, 200, "body"},
        {"HTTP/1.0 200 OK\n\nunix line ends", true, 200, "unix line ends"},
        {"HTTP/1.0 302\r\nLocation: /x\r\n\r\n", true, 302, ""},
        {"HTTP/1.0 200 OK", true, 200, ""},
        {"HTTP/1.0 200 OK\r\nContent-Length: 99\r\n\r\nshort", true, 200, "short"},
        {"HTTP/1.0 200 OK\r\nContent-Length: -4\r\n\r\nkept", true, 200, "kept"},
        {"HTTP/1.0 200 OK\r\nno colon line\r\n: empty name\r\n\r\nb", true, 200, "b"},
        {"", false, 0, ""},
        {"1.806", false, 0, ""},
        {"HTTP/1.0", false, 0, ""},
        {"HTTP/1.0 abc OK\r\n\r\n", false, 0, ""},
        {"HTTP/1.0 20 OK\r\n\r\n", false, 0, ""},
        {"HTTP/1.0 099 x\r\n\r\n", false, 0, ""},
        {QByteArray("\0\0\0\xFF\r\n\r\n", 8), false, 0, ""},
        {"\r\n\r\n", false, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Raw.toStdString());
        const THttpResponse response = ParseHttpReply(c.Raw);
        EXPECT_EQ(response.Ok(), c.Ok);
        EXPECT_EQ(response.StatusCode, c.Status);
        EXPECT_EQ(response.Body, c.Body);
        // A rejected reply must also say why.
        if (!c.Ok) {
            EXPECT_FALSE(response.Error.isEmpty());
        }
    }
    // A line whose name is blanks before the colon is no header either.
    const THttpResponse blank = ParseHttpReply("HTTP/1.0 200 OK\r\n \t: blank name\r\nX-A: 1\r\n\r\nb");
    ASSERT_EQ(blank.Headers.size(), 1);
    EXPECT_EQ(blank.Headers[0].first, QByteArray("X-A"));
    EXPECT_EQ(blank.Headers[0].second, QByteArray("1"));
}

TEST(HttpClient, FakeRecordsRequestsAndReplies)
{
    TScopedHttpClient http;
    http.Reply(200, "1.900");
    const THttpResponse first = HttpClient().Get(QStringLiteral("www.example.test"), 80, "/v?x=1", kVersionHeaders);
    EXPECT_EQ(first.Body, QByteArray("1.900"));
    // Only one reply was queued, so the second request finds none and fails.
    EXPECT_EQ(HttpClient().Get(QStringLiteral("www.example.test"), 80, "/v").Outcome, THttpOutcome::Failed);
    ASSERT_EQ(http.Calls.size(), 2u);
    EXPECT_EQ(http.Calls[0].Headers, kVersionHeaders);
    // The first call gave no time-out, so the fake must have recorded the default.
    EXPECT_EQ(http.Calls[0].TimeoutMs, kHttpDefaultTimeoutMs);
}

// ---- ICMP echo ------------------------------------------------------------------

TEST(PingService, LoopbackAnswers)
{
    // The address text is padded with zero bytes to 1024, the size that the reply has to report.
    TPingResult result = Pinger().Ping(QStringLiteral("127.0.0.1"), 1000, QByteArray("127.0.0.1").leftJustified(1024, '\0'));
    // Some systems do not let ordinary users open ICMP sockets, and then the test is skipped. The
    // check relies on the wording of the error, so a change to that text would turn the skip into
    // a failure.
    if (result.Outcome == TPingOutcome::Error && result.Error.contains(QStringLiteral("refuses ICMP")))
        GTEST_SKIP() << "ICMP sockets not allowed here: " << result.Error.toStdString();
    ASSERT_EQ(result.Outcome, TPingOutcome::Reply) << result.Error.toStdString();
    EXPECT_EQ(result.BytesReceived, 1024);

    // Requests are numbered: a second one gets its own reply.
    result = Pinger().Ping(QStringLiteral("127.0.0.1"), 1000, "x");
    ASSERT_EQ(result.Outcome, TPingOutcome::Reply) << result.Error.toStdString();
    EXPECT_EQ(result.BytesReceived, 1);
}

TEST(PingService, BadRequestsGiveErrorsNotCrashes)
{
    // Neither case reaches the network: an empty host is refused before any
    // lookup, an oversized payload before any socket.
    EXPECT_EQ(Pinger().Ping(QStringLiteral("  "), 100, "x").Outcome, TPingOutcome::Error);
    // An IPv4 packet holds at most 65535 bytes, so 70000 can never be sent.
    const TPingResult big = Pinger().Ping(QStringLiteral("127.0.0.1"), 100, QByteArray(70000, 'a'));
    EXPECT_EQ(big.Outcome, TPingOutcome::Error);
    EXPECT_FALSE(big.Error.isEmpty());
}

TEST(PingService, FakeAnswersPerAttempt)
{
    TScopedPinger pinger;
    // Queued answers are used up in order, one per call, whichever host is asked for.
    pinger.QueueTimeout();
    pinger.QueueReply(1024);
    pinger.QueueError(QStringLiteral("Cannot resolve host \"x\""));
    EXPECT_EQ(Pinger().Ping(QStringLiteral("10.0.0.5"), 400, "10.0.0.5").Outcome, TPingOutcome::Timeout);
    const TPingResult reply = Pinger().Ping(QStringLiteral("10.0.0.5"), 400, "10.0.0.5");
    EXPECT_EQ(reply.Outcome, TPingOutcome::Reply);
    EXPECT_EQ(reply.BytesReceived, 1024);
    EXPECT_EQ(Pinger().Ping(QStringLiteral("x"), 400, "x").Outcome, TPingOutcome::Error);
    EXPECT_EQ(Pinger().Ping(QStringLiteral("x"), 400, "x").Outcome, TPingOutcome::Timeout);   // default
    ASSERT_EQ(pinger.Calls.size(), 4u);
    EXPECT_EQ(pinger.Calls[0].Host, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(pinger.Calls[0].TimeoutMs, 400);
    EXPECT_EQ(pinger.Calls[0].Payload, QByteArray("10.0.0.5"));
}
