#pragma once

// Fetches one picture named by an "http://" source on a thread of its own,
// so that the GUI thread never waits for the network. The result comes back
// on the GUI thread through the picture's download events. Only plain HTTP
// is spoken; answers larger than MaxPictureBytes, slower than the timeout or
// not decodable as a picture end in OnDownLoadError.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

inline constexpr qint64 MaxPictureBytes = 16 * 1024 * 1024;

struct TDownLoadEvents
{
    std::function<void(qint64 Received, qint64 Total)> OnProgress; // Total -1 when unknown
    std::function<void(const QByteArray &Data)> OnComplete;
    std::function<void(const QString &Error)> OnError;
};

class TDownLoadThread
{
public:
    // Starts at once; the events fire on the thread that started it (which
    // must run an event loop). TimeoutMs bounds the whole transfer.
    TDownLoadThread(const QUrl &Url, TDownLoadEvents Events, int TimeoutMs = 10000);
    // Stops the transfer; no event fires afterwards.
    ~TDownLoadThread();
    TDownLoadThread(const TDownLoadThread &) = delete;
    TDownLoadThread &operator=(const TDownLoadThread &) = delete;
    bool Finished() const;
    // Waits for the thread's end (tests).
    bool Wait(int Ms);

private:
    struct TState;
    std::shared_ptr<TState> FState;
};

// Reads the head of an HTTP answer from the start of Data. 0: more bytes
// are needed; 1: a 200 answer whose body starts at BodyStart, Length its
// announced size or -1; -1: refused, Error says why.
int ParseHttpHead(const QByteArray &Data, qint64 &BodyStart, qint64 &Length, QString &Error);

// The blocking fetch itself (run on the download thread): the body of a
// 200 answer, or an error text. Cancel is polled between reads.
bool FetchHttp(const QUrl &Url, int TimeoutMs, const std::function<bool()> &Cancelled,
               const std::function<void(qint64, qint64)> &Progress, QByteArray &Body, QString &Error);
