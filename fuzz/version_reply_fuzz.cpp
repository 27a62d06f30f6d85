// The online version check's reply as the server (or anything posing as it)
// sends it: the HTTP reply parser, then the version check on its body. The
// first byte chooses the edition; the rest is the whole reply. Invariants:
//  - the parser never fails by exception; a reply it takes has a status of
//    three digits, headers with names, and a body taken from the reply (its
//    tail, cut to a smaller Content-Length);
//  - the check answers without exception, and "newer" only for a 2xx reply
//    whose body reads as a version above the edition's own;
//  - reading a version never gives less than -1 nor more than 9999.

#include "app/shared_state.h"
#include "platform/services/http_client.h"
#include "shell/version_check.h"
#include "fuzz_target.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace version_reply_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "version reply invariant failed: %s %s\n", what, qPrintable(detail.left(200)));
    std::abort();
}

// Hands back the fuzzed bytes as the server's reply; nothing leaves the process.
class TReplyClient final : public IHttpClient
{
public:
    QByteArray Raw;
    int Calls = 0;

protected:
    THttpResponse DoGet(const QString &, quint16, const QByteArray &, const THttpHeaders &, int) override
    {
        ++Calls;
        return ParseHttpReply(Raw);
    }
};

} // namespace

extern "C" int LW_FUZZ_TEST(version_reply)(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    static const int types[] = {0, 1, 2, 3, 4, 8, 17, 21, 1002};
    Converter_Type = types[data[0] % (sizeof types / sizeof types[0])];
    const QByteArray raw(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const THttpResponse reply = ParseHttpReply(raw);
    if (reply.Ok()) {
        if (reply.StatusCode < 100 || reply.StatusCode > 999)
            Fail("status outside three digits", QString::number(reply.StatusCode));
        bool taken = false;
        for (qsizetype at = raw.indexOf('\n'); at >= 0 && !taken; at = raw.indexOf('\n', at + 1))
            taken = raw.mid(at + 1).startsWith(reply.Body);
        if (!taken && !reply.Body.isEmpty())
            Fail("body not taken from the reply after a line end");
        for (const THttpHeader &h : reply.Headers)
            if (h.first.isEmpty())
                Fail("header without a name");
    } else if (reply.Error.isEmpty()) {
        Fail("a refused reply without a reason");
    }

    // The body as the check reads it: without control characters and blanks around it.
    QString body = QString::fromLatin1(reply.Body);
    while (!body.isEmpty() && body.front().unicode() <= 32)
        body.remove(0, 1);
    while (!body.isEmpty() && body.back().unicode() <= 32)
        body.chop(1);
    const int version = Conv_Version(body);
    if (version < -1 || version > 9999)
        Fail("version out of range", QString::number(version));

    static TReplyClient client;
    client.Raw = raw;
    client.Calls = 0;
    IHttpClient *previous = SetHttpClient(&client);
    const bool newer = Check_Version(1000);
    SetHttpClient(previous);
    if (newer && (client.Calls != 1 || !reply.Ok() || reply.StatusCode / 100 != 2 || version < 0))
        Fail("a newer version from a reply that holds none", QString::fromLatin1(raw.left(200)));
    return 0;
}

} // namespace version_reply_fuzz
