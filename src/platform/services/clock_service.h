#pragma once

#include <QDateTime>
#include <functional>

// Wall clock, monotonic tick and blocking sleep. Code that measures or waits
// goes through this so a fake clock can drive time-outs without real waiting.
class IClock
{
public:
    virtual ~IClock() = default;
    virtual QDateTime Now() = 0;      // local date and time
    virtual qint64 TickMs() = 0;      // monotonic milliseconds; only differences mean anything
    virtual void Sleep(int ms) = 0;   // blocks the calling thread (no event processing)
};

IClock &Clock();
IClock *SetClock(IClock *service);

// Timers for the program's periodic jobs. Callbacks run on the thread that owns
// the timers (the main thread, from its event loop). Stopping or starting timers
// from inside a callback is allowed, including stopping the running one.
// The owner of a callback must stop its timer before the callback's captures die.
class ITimerService
{
public:
    virtual ~ITimerService() = default;
    // Returns an id > 0. A single-shot timer fires once and is then inactive.
    virtual int Start(int intervalMs, bool periodic, std::function<void()> callback) = 0;
    virtual void Stop(int id) = 0;   // unknown or already stopped ids are ignored
    virtual bool IsActive(int id) const = 0;
};

ITimerService &Timers();
ITimerService *SetTimers(ITimerService *service);
