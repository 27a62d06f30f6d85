#include "support/fake_services.h"

#include <QWidget>

// ---- message boxes --------------------------------------------------------------

TModalResult TFakeMessageBoxes::Show(const QString &text, const QString &caption, TMsgIcon icon, TMsgButtons buttons)
{
    Calls.push_back({text, caption, icon, buttons});
    if (!Answers.empty()) {
        const TModalResult answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    // Only an empty queue leads here; a queued mrNone is returned as it is. The fallback needs a
    // button set with at least one result.
    return DefaultAnswer != mrNone ? DefaultAnswer : MsgButtonResults(buttons).front();
}

// ---- file dialogs ---------------------------------------------------------------

TFileDialogResult TFakeFileDialogs::Open(const TFileDialogOptions &options)
{
    return Answer(false, options);
}

TFileDialogResult TFakeFileDialogs::Save(const TFileDialogOptions &options)
{
    return Answer(true, options);
}

void TFakeFileDialogs::Choose(const QString &fileName)
{
    // The 0 is replaced in Answer() by the filter index of the request, which is not known yet at
    // this point.
    Answers.push_back({true, fileName, 0});
}

void TFakeFileDialogs::Cancel()
{
    Answers.push_back({false, QString(), 0});
}

TFileDialogResult TFakeFileDialogs::Answer(bool save, const TFileDialogOptions &options)
{
    Calls.push_back({save, options});
    // With nothing queued, the result keeps its default values apart from the filter index.
    TFileDialogResult result;
    if (!Answers.empty()) {
        result = Answers.front();
        Answers.pop_front();
    }
    if (result.FilterIndex == 0)
        result.FilterIndex = options.FilterIndex;
    return result;
}

// ---- modal runner ---------------------------------------------------------------

TModalResult TFakeModalRunner::Run(QWidget *window, const std::function<TModalResult()> &pollResult)
{
    Windows.push_back(window);
    if (window)
        window->show();
    TScript script = Script;
    if (!Scripts.empty()) {
        // The script leaves the queue before it runs, so a nested modal window opened by it takes
        // the next one. With a null window the script is used up without being run.
        script = std::move(Scripts.front());
        Scripts.pop_front();
    }
    if (script && window)
        script(window);
    // Polled after the script, so that a result the script has just set is seen.
    const TModalResult result = pollResult ? pollResult() : mrNone;
    return result != mrNone ? result : mrCancel;
}

// ---- clock and timers -----------------------------------------------------------

TFakeClock::TFakeClock(const QDateTime &start) : FNow(start) {}

QDateTime TFakeClock::Now()
{
    std::lock_guard<std::mutex> hold(FLock);
    return FNow;
}

qint64 TFakeClock::TickMs()
{
    std::lock_guard<std::mutex> hold(FLock);
    return FTick;
}

void TFakeClock::Sleep(int ms)
{
    ++SleepCount;
    if (ms > 0) {
        SleptMs += ms;
        Advance(ms);
    }
    // Called after Advance() has released FLock, which is not recursive, so the hook may read or
    // move this clock. It also runs for a sleep of zero, which is counted but moves no time.
    OnSleep(ms);
}

void TFakeClock::Advance(qint64 ms)
{
    if (ms <= 0)
        return;
    std::lock_guard<std::mutex> hold(FLock);
    FTick += ms;
    FNow = FNow.addMSecs(ms);
}

void TFakeClock::SetNow(const QDateTime &now)
{
    std::lock_guard<std::mutex> hold(FLock);
    // FTick stays as it is, so measured durations are unaffected even when the date is set back.
    FNow = now;
}

int TFakeTimers::Start(int intervalMs, bool periodic, std::function<void()> callback)
{
    const int id = FNextId++;
    // A negative interval counts as zero: the timer is due at once, but fires only in the next
    // AdvanceTime(), even AdvanceTime(0).
    const qint64 interval = intervalMs > 0 ? intervalMs : 0;
    FTimers[id] = TTimer{interval, periodic, FTime + interval, std::move(callback)};
    return id;
}

void TFakeTimers::Stop(int id)
{
    FTimers.erase(id);
}

bool TFakeTimers::IsActive(int id) const
{
    return FTimers.count(id) != 0;
}

void TFakeTimers::AdvanceTime(qint64 ms)
{
    // With a periodic timer of 100 and a single one of 250, both started at 0, advancing by 300
    // fires at 100, 200, 250 and 300.
    const qint64 end = FTime + (ms > 0 ? ms : 0);
    for (;;) {
        // The earliest due timer; ties go to the one started first (lower id).
        auto next = FTimers.end();
        // The search starts afresh on each pass because a callback may have added or removed
        // timers, including ones due within this same advance.
        for (auto it = FTimers.begin(); it != FTimers.end(); ++it) {
            if (it->second.Due <= end && (next == FTimers.end() || it->second.Due < next->second.Due))
                next = it;
        }
        if (next == FTimers.end())
            break;
        if (FClock)
            FClock->Advance(next->second.Due - FTime);
        FTime = next->second.Due;
        // Copy: the callback may stop its own timer (erasing it) or start others.
        const std::function<void()> callback = next->second.Callback;
        // The timer is rescheduled or erased before its callback runs, so a Stop() from inside the
        // callback is final, and a single-shot timer is no longer active there. A periodic timer
        // of interval 0 started at 0 fires four times in AdvanceTime(3): at 0, 1, 2 and 3.
        if (next->second.Periodic)
            // A zero interval would fire forever within one advance.
            next->second.Due = FTime + (next->second.Interval > 0 ? next->second.Interval : 1);
        else
            FTimers.erase(next);
        if (callback)
            callback();
    }
    // Covers the stretch after the last firing, such as the 50 left when a timer fires at 250 in
    // an advance of 300.
    if (FClock)
        FClock->Advance(end - FTime);
    FTime = end;
}

// ---- processes ------------------------------------------------------------------

namespace {

class TFakeProcess final : public IProcess
{
public:
    TFakeProcess(const TFakeProgram &program, int *killCount, qint64 pid)
        : FProgram(program), FKillCount(killCount), FPid(pid)
    {
    }

    TProcessStatus Poll() override
    {
        if (FKilled)
            return {TProcessState::Crashed, 9};
        // A negative count stays running until killed. With RunningPolls at 2, two polls answer
        // running and the third gives the scripted end.
        if (FProgram.RunningPolls < 0 || FPolls++ < FProgram.RunningPolls)
            return {TProcessState::Running, 0};
        return {FProgram.End, FProgram.ExitCode};
    }

    void Kill() override
    {
        // This check uses up one of the running polls. A program that has run out of them counts
        // as ended, so it keeps its scripted result and KillCount does not change.
        if (!FKilled && Poll().State == TProcessState::Running) {
            FKilled = true;
            ++*FKillCount;
        }
    }

    qint64 Pid() const override { return FPid; }

private:
    TFakeProgram FProgram;
    // Points into the TFakeProcesses that started this process, which must still exist when Kill()
    // is called.
    int *FKillCount;
    qint64 FPid;
    int FPolls = 0;
    bool FKilled = false;
};

} // namespace

TProcessStart TFakeProcesses::Start(const QString &program, const QStringList &args, const QString &workingDir)
{
    Calls.push_back({program, args, workingDir});
    TFakeProgram behaviour = DefaultProgram;
    if (!Programs.empty()) {
        behaviour = Programs.front();
        Programs.pop_front();
    }
    TProcessStart start;
    if (!behaviour.Starts) {
        start.Error = behaviour.Error;
        return start;
    }
    // The call is already recorded, so the first process gets 10001. Failed starts use up a number
    // too.
    start.Process = std::make_unique<TFakeProcess>(behaviour, &KillCount, 10000 + qint64(Calls.size()));
    return start;
}

// ---- HTTP -----------------------------------------------------------------------

TFakeHttpClient::TFakeHttpClient()
{
    DefaultResponse.Outcome = THttpOutcome::Failed;
    DefaultResponse.Error = QStringLiteral("No scripted response");
}

void TFakeHttpClient::Reply(int status, const QByteArray &body)
{
    THttpResponse response;
    // Ok means that an answer arrived, whatever its status: Reply(404, ...) is still Ok.
    response.Outcome = THttpOutcome::Ok;
    response.StatusCode = status;
    response.Body = body;
    Responses.push_back(response);
}

THttpResponse TFakeHttpClient::DoGet(const QString &host, quint16 port, const QByteArray &pathAndQuery,
                                     const THttpHeaders &headers, int timeoutMs)
{
    Calls.push_back({host, port, pathAndQuery, headers, timeoutMs});
    if (Responses.empty())
        return DefaultResponse;
    THttpResponse response = Responses.front();
    Responses.pop_front();
    return response;
}

// ---- ping -----------------------------------------------------------------------

TFakePinger::TFakePinger()
{
    DefaultResult.Outcome = TPingOutcome::Timeout;
}

TPingResult TFakePinger::Ping(const QString &host, int timeoutMs, const QByteArray &payload)
{
    Calls.push_back({host, timeoutMs, payload});
    if (Results.empty())
        return DefaultResult;
    // Copied before pop_front(), which destroys the queued element.
    TPingResult result = Results.front();
    Results.pop_front();
    return result;
}

void TFakePinger::QueueReply(int bytes)
{
    Results.push_back({TPingOutcome::Reply, bytes, QString()});
}

void TFakePinger::QueueTimeout()
{
    Results.push_back({TPingOutcome::Timeout, 0, QString()});
}

void TFakePinger::QueueError(const QString &text)
{
    Results.push_back({TPingOutcome::Error, 0, text});
}
