#pragma once

// Fakes of the replaceable services, and guards that install them for one scope.
//
// Usage in a test:
//     TScopedMessageBoxes boxes;          // installed now, previous one back at scope end
//     boxes.Answers = {mrYes};
//     RunTheCode();
//     ASSERT_EQ(boxes.Calls.size(), 1u);
//     EXPECT_EQ(boxes.Calls[0].Icon, TMsgIcon::Question);
//
// Every TScopedXxx is the fake itself (derived from TFakeXxx), so a test talks to
// one object. TServiceGuard installs any other implementation the same way.

#include "platform/services/clock_service.h"
#include "platform/services/file_dialog_service.h"
#include "platform/services/http_client.h"
#include "platform/services/message_box_service.h"
#include "platform/services/modal_runner.h"
#include "platform/services/pinger.h"
#include "platform/services/process_service.h"
#include "platform/services/url_opener.h"

#include <QDateTime>
#include <QList>
#include <QUrl>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

class QWidget;

// ---- guards ---------------------------------------------------------------------

template <class Interface>
class TServiceGuard
{
public:
    using Setter = Interface *(*)(Interface *);
    TServiceGuard(Setter setter, Interface *service) : FSetter(setter), FPrevious(setter(service)) {}
    ~TServiceGuard() { FSetter(FPrevious); }
    TServiceGuard(const TServiceGuard &) = delete;
    TServiceGuard &operator=(const TServiceGuard &) = delete;

private:
    Setter FSetter;
    Interface *FPrevious;
};

// A fake that installs itself for its lifetime.
template <class Interface, class Fake, Interface *(*Setter)(Interface *)>
class TInstalledFake : public Fake
{
public:
    template <class... Args>
    explicit TInstalledFake(Args &&...args) : Fake(std::forward<Args>(args)...), FPrevious(Setter(this))
    {
    }
    ~TInstalledFake() override { Setter(FPrevious); }
    TInstalledFake(const TInstalledFake &) = delete;
    TInstalledFake &operator=(const TInstalledFake &) = delete;

private:
    Interface *FPrevious;
};

// ---- message boxes --------------------------------------------------------------

struct TMessageBoxCall
{
    QString Text;
    QString Caption;
    TMsgIcon Icon = TMsgIcon::None;
    TMsgButtons Buttons = TMsgButtons::OK;
};

// Records every box; answers from the queue, then DefaultAnswer. DefaultAnswer
// mrNone means "the first button of the set" (OK, Yes, Abort, Retry).
class TFakeMessageBoxes : public IMessageBoxService
{
public:
    TModalResult Show(const QString &text, const QString &caption, TMsgIcon icon, TMsgButtons buttons) override;

    std::vector<TMessageBoxCall> Calls;
    std::deque<TModalResult> Answers;
    TModalResult DefaultAnswer = mrNone;
};
using TScopedMessageBoxes = TInstalledFake<IMessageBoxService, TFakeMessageBoxes, &SetMessageBoxes>;

// ---- file dialogs ---------------------------------------------------------------

struct TFileDialogCall
{
    bool Save = false;   // false: Open
    TFileDialogOptions Options;
};

// Records every dialog; answers from the queue, then cancels.
class TFakeFileDialogs : public IFileDialogService
{
public:
    TFileDialogResult Open(const TFileDialogOptions &options) override;
    TFileDialogResult Save(const TFileDialogOptions &options) override;

    // Scripts an accepted dialog choosing `fileName` (the filter index stays the requested one).
    void Choose(const QString &fileName);
    void Cancel();

    std::vector<TFileDialogCall> Calls;
    std::deque<TFileDialogResult> Answers;   // FilterIndex 0 = keep the requested one

private:
    TFileDialogResult Answer(bool save, const TFileDialogOptions &options);
};
using TScopedFileDialogs = TInstalledFake<IFileDialogService, TFakeFileDialogs, &SetFileDialogs>;

// ---- modal runner ---------------------------------------------------------------

// Shows the window, then runs the next script (queue first, then Script) with the
// window instead of waiting; the script clicks buttons or sets the result. The
// result is pollResult() when non-zero, else mrCancel (as if the user closed it).
// Without any script the window is "closed" at once.
class TFakeModalRunner : public IModalRunner
{
public:
    using TScript = std::function<void(QWidget *window)>;
    TModalResult Run(QWidget *window, const std::function<TModalResult()> &pollResult) override;

    std::deque<TScript> Scripts;
    TScript Script;
    std::vector<QWidget *> Windows;   // every window run, in order (do not dereference after it died)
};
using TScopedModalRunner = TInstalledFake<IModalRunner, TFakeModalRunner, &SetModalRunner>;

// ---- clock and timers -----------------------------------------------------------

// Time stands still until Advance() or Sleep() moves it.
class TFakeClock : public IClock
{
public:
    explicit TFakeClock(const QDateTime &start = QDateTime(QDate(2024, 1, 15), QTime(10, 0, 0)));
    QDateTime Now() override;
    qint64 TickMs() override;
    void Sleep(int ms) override;

    void Advance(qint64 ms);
    void SetNow(const QDateTime &now);   // moves the wall clock only; the tick is monotonic

    // Workers sleep on this clock while the test thread reads and moves it:
    // the counts are atomic, the time and the hook are under a lock.
    std::atomic<int> SleepCount{0};
    std::atomic<qint64> SleptMs{0};

    // Runs after the time moved (e.g. to end a wait). A test may replace or
    // clear it at any time: the change waits for a call in progress, so the
    // old hook never runs on after the change (nor on what it refers to).
    class THook
    {
    public:
        THook &operator=(std::function<void(int ms)> hook)
        {
            std::lock_guard<std::recursive_mutex> hold(FLock);
            FHook = std::move(hook);
            return *this;
        }
        THook &operator=(std::nullptr_t) { return *this = std::function<void(int ms)>(); }
        void operator()(int ms)
        {
            std::lock_guard<std::recursive_mutex> hold(FLock);
            if (FHook)
                FHook(ms);
        }

    private:
        std::recursive_mutex FLock;
        std::function<void(int ms)> FHook;
    };
    THook OnSleep;

private:
    mutable std::mutex FLock;
    QDateTime FNow;
    qint64 FTick = 1000000;
};
using TScopedClock = TInstalledFake<IClock, TFakeClock, &SetClock>;

// Timers fire only from AdvanceTime(), in order of their due time. With a fake
// clock attached the clock is moved along, so callbacks see the time they fire at.
class TFakeTimers : public ITimerService
{
public:
    explicit TFakeTimers(TFakeClock *clock = nullptr) : FClock(clock) {}
    int Start(int intervalMs, bool periodic, std::function<void()> callback) override;
    void Stop(int id) override;
    bool IsActive(int id) const override;

    void AdvanceTime(qint64 ms);
    int ActiveCount() const { return int(FTimers.size()); }

private:
    struct TTimer
    {
        qint64 Interval;
        bool Periodic;
        qint64 Due;
        std::function<void()> Callback;
    };
    TFakeClock *FClock;
    qint64 FTime = 0;
    int FNextId = 1;
    std::map<int, TTimer> FTimers;
};
using TScopedTimers = TInstalledFake<ITimerService, TFakeTimers, &SetTimers>;

// ---- processes ------------------------------------------------------------------

// How a scripted program behaves.
struct TFakeProgram
{
    bool Starts = true;
    QString Error = QStringLiteral("No such file or directory");   // when it does not start
    int RunningPolls = 0;              // polls answered "running" before it ends (-1: never ends)
    TProcessState End = TProcessState::Exited;
    int ExitCode = 0;
};

struct TProcessCall
{
    QString Program;
    QStringList Args;
    QString WorkingDir;
};

class TFakeProcesses : public IProcessService
{
public:
    TProcessStart Start(const QString &program, const QStringList &args, const QString &workingDir) override;

    std::vector<TProcessCall> Calls;
    std::deque<TFakeProgram> Programs;   // one per start; then DefaultProgram
    TFakeProgram DefaultProgram;
    int KillCount = 0;
};
using TScopedProcesses = TInstalledFake<IProcessService, TFakeProcesses, &SetProcesses>;

// ---- URLs -----------------------------------------------------------------------

class TFakeUrlOpener : public IUrlOpener
{
public:
    bool Open(const QUrl &url) override
    {
        Urls.push_back(url);
        return Result;
    }
    std::vector<QUrl> Urls;
    bool Result = true;
};
using TScopedUrlOpener = TInstalledFake<IUrlOpener, TFakeUrlOpener, &SetUrlOpener>;

// ---- HTTP -----------------------------------------------------------------------

struct THttpCall
{
    QString Host;
    quint16 Port = 0;
    QByteArray PathAndQuery;
    THttpHeaders Headers;
    int TimeoutMs = 0;
};

// Records every request; answers from the queue, then DefaultResponse (a failure).
class TFakeHttpClient : public IHttpClient
{
public:
    TFakeHttpClient();
    std::vector<THttpCall> Calls;
    std::deque<THttpResponse> Responses;
    THttpResponse DefaultResponse;
    void Reply(int status, const QByteArray &body);   // queues an Ok response

protected:
    THttpResponse DoGet(const QString &host, quint16 port, const QByteArray &pathAndQuery,
                        const THttpHeaders &headers, int timeoutMs) override;
};
using TScopedHttpClient = TInstalledFake<IHttpClient, TFakeHttpClient, &SetHttpClient>;

// ---- ping -----------------------------------------------------------------------

struct TPingCall
{
    QString Host;
    int TimeoutMs = 0;
    QByteArray Payload;
};

// Answers per attempt from the queue, then DefaultResult (a time-out).
class TFakePinger : public IPinger
{
public:
    TFakePinger();
    TPingResult Ping(const QString &host, int timeoutMs, const QByteArray &payload) override;
    void QueueReply(int bytes = 32);
    void QueueTimeout();
    void QueueError(const QString &text);

    std::vector<TPingCall> Calls;
    std::deque<TPingResult> Results;
    TPingResult DefaultResult;
};
using TScopedPinger = TInstalledFake<IPinger, TFakePinger, &SetPinger>;
