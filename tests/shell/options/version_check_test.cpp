// The online version check: the request it sends, how it reads the reply, and
// that no reply, a failed request or an error status never announce a version.

#include "options_fixture.h"

#include "support/loopback_server.h"

#include <QElapsedTimer>
#include <QUrlQuery>

namespace {

const QByteArray kAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
const QByteArray kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

QByteArray Http_Reply(const QByteArray &body, const QByteArray &status = "200 OK")
{
    return "HTTP/1.0 " + status + "\r\nContent-Type: text/html\r\n\r\n" + body;
}

} // namespace

// The loopback cases put the real client back in place of the fixture's fake.
class VersionCheckTest : public OptionsTest
{
};

TEST_F(VersionCheckTest, SendsExactlyTheVersionQueryToTheServerAndReadsANewerVersion)
{
    TServiceGuard<IHttpClient> real(&SetHttpClient, nullptr);
    TLoopbackTcpServer server(Http_Reply(" VER. 1.806\r\n"));
    ASSERT_TRUE(server.Listening());
    Set_Maker_Web_Server(QStringLiteral("127.0.0.1"), server.Port());

    EXPECT_TRUE(Check_Version());
    EXPECT_EQ(server.WaitForRequest(0),
              "GET /home/download/GetversionSW.asp?nomesw=PX52214 HTTP/1.0\r\n"
              "Host: 127.0.0.1:" + QByteArray::number(server.Port()) + "\r\n"
              "Accept: " + kAccept + "\r\n"
              "User-Agent: " + kUserAgent + "\r\n"
              "\r\n");
    EXPECT_EQ(server.Requests().size(), 1u);
}

// The Host header names the server as the request reached it: with its port
// (not 80 here) and, for an IPv6 address, in brackets.
TEST_F(VersionCheckTest, OverIpv6LoopbackTheHostHeaderBracketsTheAddress)
{
    TServiceGuard<IHttpClient> real(&SetHttpClient, nullptr);
    TLoopbackTcpServer server(Http_Reply("VER. 1.806"), false, TLoopbackTcpServer::TFamily::IPv6);
    if (!server.Listening())
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    Set_Maker_Web_Server(QStringLiteral("::1"), server.Port());
    EXPECT_TRUE(Check_Version());
    const QByteArray request = server.WaitForRequest(0);
    EXPECT_TRUE(request.startsWith("GET /home/download/GetversionSW.asp?nomesw=PX52214 HTTP/1.0\r\n"
                                   "Host: [::1]:" + QByteArray::number(server.Port()) + "\r\nAccept: "))
        << request.toStdString();
    EXPECT_EQ(Download_Page_Url(),
              QStringLiteral("http://[::1]:%1/Home/download/download.asp#GT52214").arg(server.Port()));
}

TEST(HttpAuthority, PortOnlyWhenNot80AndIpv6InBrackets)
{
    const struct
    {
        const char *Host;
        quint16 Port;
        const char *Authority;
    } cases[] = {
        {"www.brenlo.com", 80, "www.brenlo.com"},   {"www.brenlo.com", 8080, "www.brenlo.com:8080"},
        {"127.0.0.1", 80, "127.0.0.1"},             {"127.0.0.1", 10080, "127.0.0.1:10080"},
        {"::1", 80, "[::1]"},                       {"::1", 8080, "[::1]:8080"},
        {"fe80::1:2", 443, "[fe80::1:2]:443"},      {"[::1]", 8080, "[::1]:8080"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HttpAuthority(QString::fromLatin1(c.Host), c.Port), QByteArray(c.Authority)) << c.Host << " " << c.Port;
}

TEST_F(VersionCheckTest, OverLoopbackNoVersionAnnouncedForNoneRefusedOrSilentServer)
{
    TServiceGuard<IHttpClient> real(&SetHttpClient, nullptr);
    {
        TLoopbackTcpServer server(Http_Reply("VER. 0.000"));
        Set_Maker_Web_Server(QStringLiteral("127.0.0.1"), server.Port());
        EXPECT_FALSE(Check_Version());
        EXPECT_FALSE(server.WaitForRequest(0).isEmpty());
    }
    {
        // The port of a server that is gone: the connection is refused.
        quint16 closedPort = 0;
        {
            TLoopbackTcpServer gone;
            closedPort = gone.Port();
        }
        Set_Maker_Web_Server(QStringLiteral("127.0.0.1"), closedPort);
        EXPECT_FALSE(Check_Version());
    }
    {
        // Accepts the connection and never answers: the check gives up after its time-out.
        TLoopbackTcpServer server(QByteArray(), /*silent=*/true);
        Set_Maker_Web_Server(QStringLiteral("127.0.0.1"), server.Port());
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(Check_Version(300));
        const qint64 elapsed = clock.elapsed();
        EXPECT_GE(elapsed, 250);
        // Ended by the time-out given, not by the ten-second default (nor
        // never): room for a machine many times slower than this one.
        EXPECT_LT(elapsed, 9000);
        EXPECT_FALSE(server.WaitForRequest(0).isEmpty());
    }
}

TEST_F(VersionCheckTest, AsksTheMakersServerWithTheTenSecondTimeOutByDefault)
{
    Set_Maker_Web_Server(QString(), 0);
    Http.Reply(200, "VER. 1.806");
    EXPECT_TRUE(Check_Version());
    ASSERT_EQ(Http.Calls.size(), 1u);
    EXPECT_EQ(Http.Calls[0].Host, QString::fromLatin1(kMakerWebHost));
    EXPECT_EQ(Http.Calls[0].Port, kMakerWebPort);
    EXPECT_EQ(Http.Calls[0].TimeoutMs, 10000);
    EXPECT_EQ(Http.Calls[0].Headers,
              (THttpHeaders{{"Host", kMakerWebHost}, {"Accept", kAccept}, {"User-Agent", kUserAgent}}));
}

// Build version "1.805" (type 0) against what the server answers.
TEST_F(VersionCheckTest, ReplyTable)
{
    struct TCase
    {
        int Status;
        QByteArray Body;
        bool Newer;
    };
    const TCase cases[] = {
        {200, " VER. 1.806\r\n", true},
        {200, "VER. 1.900", true},
        {200, "ver. 1.900", true},
        {200, "X 1.900", true},        // only the text after the first blank counts
        {200, "1.806", true},          // no blank: the whole text
        {200, "VER. 1.806xyz", true},  // the digits are picked, the rest is not read
        {200, "\t\x01VER. 2.000 \x1f", true},
        {200, "VER. 1.805", false},    // equal is not newer
        {200, "VER. 1.804", false},
        {200, "VER. 0.000", false},
        {200, "vEr. 0.000", false},
        {200, "", false},
        {200, " \r\n ", false},
        {200, "VER. 1.8", false},      // too short to be a version
        {200, "VER. ", false},
        {200, "VER. 1.8a6", false},
        {200, "VER. -.806", false},
        {200, "VER. 10.001", false},   // not of the form d.ddd
        {200, "<html>Not here</html>", false},
        {404, "VER. 9.999", false},    // an error status counts as no reply
        {500, "VER. 9.999", false},
        {302, "VER. 9.999", false},
    };
    for (const TCase &c : cases) {
        Http.Calls.clear();
        Http.Reply(c.Status, c.Body);
        EXPECT_EQ(Check_Version(), c.Newer) << c.Status << " " << c.Body.toStdString();
        EXPECT_EQ(Http.Calls.size(), 1u);
    }
    // A failed or timed-out request.
    THttpResponse failed;
    failed.Outcome = THttpOutcome::TimedOut;
    Http.Responses.push_back(failed);
    EXPECT_FALSE(Check_Version());
}

TEST_F(VersionCheckTest, EachModelSendsItsCodeAndComparesItsOwnVersion)
{
    struct TCase
    {
        int Type;
        const char *Code;
        QByteArray Reply;
        bool Newer;
    };
    const TCase cases[] = {
        {1, "PX52210", "VER. 1.609", true},
        {1, "PX52210", "VER. 1.608", false},
        {16, "PX52232", "VER. 1.013", true},
        {19, "PX52212", "VER. 1.207", false},
        {20, "PXKRV001", "VER. 1.103", true},   // compares 1.102, not the 2.001 the about box shows
        {21, "PX52211", "VER. 1.006", true},
        {1003, "PX52230", "VER. 1.001", false},
    };
    for (const TCase &c : cases) {
        Converter_Type = c.Type;
        Http.Calls.clear();
        Http.Reply(200, c.Reply);
        EXPECT_EQ(Check_Version(), c.Newer) << c.Type;
        ASSERT_EQ(Http.Calls.size(), 1u);
        EXPECT_EQ(Http.Calls[0].PathAndQuery, QByteArray("/home/download/GetversionSW.asp?nomesw=") + c.Code);
    }
}

TEST_F(VersionCheckTest, ModelsWithoutAVersionAskNothing)
{
    for (int type : {2016, 5, -1, 9999}) {
        Converter_Type = type;
        Http.Reply(200, "VER. 9.999");
        EXPECT_FALSE(Check_Version()) << type;
        Http.Responses.clear();
    }
    EXPECT_TRUE(Http.Calls.empty());
}

TEST_F(VersionCheckTest, ConvVersionTable)
{
    const std::pair<QString, int> cases[] = {
        {"VER. 1.806", 1806}, {"1.805", 1805},     {"X 1.900", 1900},   {"VER.  1.806", 1806},
        {"VER. 0.000", 0},    {"VER. 1.806xyz", 1806}, {"VER. 1.8", -1}, {"VER. 1.80", -1},
        {"", -1},             {"VER.", -1},         {"VER. 10.001", -1}, {"VER. 1.8 6", -1},
        {"VER. 1,806", 1806}, {"VER. a.806", -1},
    };
    for (const auto &[text, number] : cases)
        EXPECT_EQ(Conv_Version(text), number) << text.toStdString();
}

TEST_F(VersionCheckTest, LinksToTheMakersPages)
{
    Set_Maker_Web_Server(QString(), 0);
    const QString base = QStringLiteral("http://") + QString::fromLatin1(kMakerWebHost);
    EXPECT_EQ(Download_Page_Url(), base + QStringLiteral("/Home/download/download.asp#GT52214"));
    EXPECT_EQ(Download_Link_Caption(19), QStringLiteral("<a href=\"") + base
                                             + QStringLiteral("/Home/download/download.asp#GT52214\">New Version "
                                                              "Available. Click Here for more Details</a>"));
    Converter_Type = 20;   // no hardware code of its own: type 0's anchor
    EXPECT_EQ(Download_Page_Url(), base + QStringLiteral("/Home/download/download.asp#GT52214"));
    Converter_Type = 17;
    EXPECT_EQ(Download_Page_Url(), base + QStringLiteral("/Home/download/download.asp#GT52228"));

    const QUrl product(Product_Page_Url(1002));
    EXPECT_EQ(product.host(), QString::fromLatin1(kMakerWebHost));
    EXPECT_EQ(product.path(), QStringLiteral("/HOME/default.asp"));
    EXPECT_EQ(product.query(), QStringLiteral("frompg=PX52231"));
    EXPECT_TRUE(Product_Page_Url(2016).isEmpty());
    EXPECT_TRUE(Product_Page_Url(5).isEmpty());

    // A test server shows in the links with its port.
    Set_Maker_Web_Server(QStringLiteral("127.0.0.1"), 8080);
    Converter_Type = 0;
    EXPECT_EQ(Download_Page_Url(), QStringLiteral("http://127.0.0.1:8080/Home/download/download.asp#GT52214"));
}
