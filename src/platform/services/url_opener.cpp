/*
 * Hands URLs to Qt's desktop services, through a slot whose implementation SetUrlOpener() can
 * replace.
 */
#include "platform/services/url_opener.h"

#include "platform/services/service_slot.h"

#include <QDesktopServices>

namespace {

class TRealUrlOpener final : public IUrlOpener
{
public:
    bool Open(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

TServiceSlot<IUrlOpener> &UrlOpenerSlot()
{
    // Built before the slot, which keeps a reference to it, and so destroyed after it.
    static TRealUrlOpener real;
    static TServiceSlot<IUrlOpener> slot(real);
    return slot;
}

} // namespace

IUrlOpener &UrlOpener()
{
    return UrlOpenerSlot().Get();
}

IUrlOpener *SetUrlOpener(IUrlOpener *service)
{
    return UrlOpenerSlot().Set(service);
}
