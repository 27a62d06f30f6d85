#pragma once

#include <QUrl>

// Opens a URL with the desktop's handler (web browser for http/https).
class IUrlOpener
{
public:
    virtual ~IUrlOpener() = default;
    virtual bool Open(const QUrl &url) = 0;   // false when no handler took it
};

IUrlOpener &UrlOpener();
IUrlOpener *SetUrlOpener(IUrlOpener *service);
