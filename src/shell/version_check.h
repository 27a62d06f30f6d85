#pragma once

// The online check for a newer version of this program, and the addresses of
// the maker's web site it and the windows link to. The options dialog runs the
// check on request and the main window's update timer runs it periodically.

#include "platform/services/http_client.h"

#include <QString>

// The maker's web server (tests point it at a loopback server).
inline constexpr const char *kMakerWebHost = "www.brenlo.com";
inline constexpr quint16 kMakerWebPort = 80;
QString Maker_Web_Host();
quint16 Maker_Web_Port();
// An empty host goes back to the built-in server.
void Set_Maker_Web_Server(const QString &host, quint16 port);

// A version text ("VER. 1.806", "1.805") as a comparable number; -1 when unreadable.
int Conv_Version(const QString &Ver_str);

// True when the maker's server reports a version newer than this build's.
// Blocks until the server answers, the request fails or the time-out passes;
// every failure counts as "no newer version".
bool Check_Version(int timeoutMs = 10000);

// The download page with the edition's anchor, and the anchor markup of a
// link label announcing a new version (link text from the text table).
QString Download_Page_Url();
QString Download_Link_Caption(int textIndex);
// The edition's product page; empty for an edition without a product link.
QString Product_Page_Url(int type);
