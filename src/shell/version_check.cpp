/*
 * Asks a web server for the newest version of the running edition, compares it with the built-in
 * one, and builds the links to the download and product pages. Check_Version looks up the edition,
 * sends its SW_Code and turns both version texts into numbers before comparing them. Requests and
 * links take host and port from the same two getters, so Set_Maker_Web_Server redirects both from
 * the next call on.
 */
#include "shell/version_check.h"

#include "app/editions.h"
#include "app/shared_state.h"
#include "app/texts/lang_table.h"

#include <QUrl>

namespace {

QString g_Host;          // empty: the built-in server
quint16 g_Port = kMakerWebPort;

const QByteArray kVersionPath = "/home/download/GetversionSW.asp";

// Trims the characters 0 to 32 at both ends (QString::trimmed knows other blanks).
QString Trim_Control(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

QString Server_Base()
{
    return QStringLiteral("http://") + QString::fromUtf8(HttpAuthority(Maker_Web_Host(), Maker_Web_Port()));
}

// The reply body, or nothing when the request failed in any way.
QString Query_Newest_Version(const QString &swCode, int timeoutMs)
{
    // The code is percent-encoded so that a blank or an ampersand in it stays part of the one
    // query value.
    const QByteArray path = kVersionPath + "?nomesw=" + QUrl::toPercentEncoding(swCode);
    // Host names the server as the request reached it: a server that serves
    // several sites (or one behind a proxy) answers by it.
    const THttpHeaders headers = {
        {"Host", HttpAuthority(Maker_Web_Host(), Maker_Web_Port())},
        {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
        {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"},
    };
    const THttpResponse response = HttpClient().Get(Maker_Web_Host(), Maker_Web_Port(), path, headers, timeoutMs);
    if (!response.Ok() || response.StatusCode < 200 || response.StatusCode > 299)
        return QString();
    return QString::fromLatin1(response.Body);
}

} // namespace

QString Maker_Web_Host()
{
    return g_Host.isEmpty() ? QString::fromLatin1(kMakerWebHost) : g_Host;
}

quint16 Maker_Web_Port()
{
    // The port follows the host: while no host is set, a port passed to Set_Maker_Web_Server has
    // no effect.
    return g_Host.isEmpty() ? kMakerWebPort : g_Port;
}

void Set_Maker_Web_Server(const QString &host, quint16 port)
{
    g_Host = host;
    g_Port = port;
}

// Drops everything up to the first blank, then reads the digits at 0, 2, 3 and 4 and skips the
// separator at 1. "VER. 1.806" becomes "1.806" and then 1806; characters after the fifth are
// ignored.
int Conv_Version(const QString &Ver_str)
{
    const qsizetype blank = Ver_str.indexOf(QLatin1Char(' '));
    const QString version = Trim_Control(blank >= 0 ? Ver_str.mid(blank + 1) : Ver_str);
    // The server writes d.ddd; anything shorter is not a version.
    if (version.size() < 5)
        return -1;
    int number = 0;
    for (qsizetype i : {0, 2, 3, 4}) {
        const QChar c = version.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        number = number * 10 + (c.unicode() - '0');
    }
    return number;
}

bool Check_Version(int timeoutMs)
{
    const TEdition *edition = Find_Edition(Converter_Type);
    // An edition without a version text has nothing to compare, so no request is sent.
    if (!edition || QStringView(edition->Check_Version).isEmpty())
        return false;

    const QString reply = Trim_Control(Query_Newest_Version(QString::fromUtf16(edition->SW_Code), timeoutMs));
    // Version 0.000 in the reply is handled like no reply at all.
    if (reply.isEmpty() || reply.toUpper() == QLatin1String("VER. 0.000"))
        return false;

    const int local = Conv_Version(QString::fromUtf16(edition->Check_Version));
    const int remote = Conv_Version(reply);
    // An unreadable text on either side gives -1 and never announces an update. Equal numbers do
    // not either: 1806 against 1805 is newer, 1805 against 1805 is not.
    return local != -1 && remote != -1 && remote > local;
}

QString Download_Page_Url()
{
    const TEdition *edition = Find_Edition(Converter_Type);
    // An unknown type falls back to the entry of type 0, which the edition table must therefore
    // contain.
    if (!edition)
        edition = Find_Edition(0);
    return Server_Base() + QStringLiteral("/Home/download/download.asp#") + QString::fromUtf16(edition->Download_Anchor);
}

QString Download_Link_Caption(int textIndex)
{
    return QStringLiteral("<a href=\"") + Download_Page_Url() + QStringLiteral("\">") + Lang_Text(textIndex)
           + QStringLiteral("</a>");
}

QString Product_Page_Url(int type)
{
    const TEdition *edition = Find_Edition(type);
    if (!edition || !edition->Product_Link)
        return QString();
    return Server_Base() + QStringLiteral("/HOME/default.asp?frompg=") + QString::fromUtf16(edition->SW_Code);
}
