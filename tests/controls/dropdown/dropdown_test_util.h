/*
 * Swaps the program's clock and timer services for ones driven by hand, and sends keys straight to
 * a control's KeyStroke and KeyRelease. Each service installs itself in its constructor and puts
 * the former one back in its destructor, so nested instances must end in reverse order.
 * TStepTimers holds a reference to the clock and writes its Tick, so the clock must outlive the
 * timers.
 */
#pragma once

// Small fixtures of the drop-down tests: a clock that stands still until
// moved, timers that fire only when told, and a host form.

#include "platform/services/clock_service.h"
#include "platform/ui/form.h"
#include "platform/ui/messages.h"
#include "platform/ui/wincontrol.h"

#include <map>

namespace dropdowntest {

class TStillClock : public IClock
{
public:
    TStillClock() { FOld = SetClock(this); }
    ~TStillClock() override { SetClock(FOld); }
    // The date follows Tick from its start value: 1000000 reads 10:00:00 and 1002500 reads
    // 10:00:02.5.
    QDateTime Now() override { return QDateTime(QDate(2024, 1, 15), QTime(10, 0)).addMSecs(Tick - 1000000); }
    qint64 TickMs() override { return Tick; }
    void Sleep(int ms) override { Tick += ms; }
    qint64 Tick = 1000000;

private:
    IClock *FOld;
};

// Timers that fire from Advance() in due order, moving the clock along.
class TStepTimers : public ITimerService
{
public:
    explicit TStepTimers(TStillClock &clock) : FClock(clock) { FOld = SetTimers(this); }
    ~TStepTimers() override { SetTimers(FOld); }
    int Start(int intervalMs, bool periodic, std::function<void()> callback) override
    {
        const int id = FNext++;
        FTimers[id] = {intervalMs, periodic, FClock.Tick + intervalMs, std::move(callback)};
        return id;
    }
    void Stop(int id) override { FTimers.erase(id); }
    bool IsActive(int id) const override { return FTimers.count(id) != 0; }
    void Advance(qint64 ms)
    {
        const qint64 end = FClock.Tick + ms;
        for (;;) {
            int due = 0;
            qint64 at = end + 1;
            // The strict comparison on a map ordered by id lets the lower id go first when two are
            // due together. A periodic 20 ms and a single 50 ms timer under Advance(60) fire at
            // 20, 40, 50 and 60.
            for (const auto &[id, t] : FTimers)
                if (t.Due <= end && t.Due < at) {
                    at = t.Due;
                    due = id;
                }
            if (!due)
                break;
            FClock.Tick = at;
            // The callback is copied and its entry moved on or erased before the call, so a
            // callback may stop its own timer or start another; one due by the end still fires in
            // this Advance.
            auto fn = FTimers[due].Callback;
            if (FTimers[due].Periodic)
                FTimers[due].Due = at + FTimers[due].Interval;
            else
                FTimers.erase(due);
            fn();
        }
        FClock.Tick = end;
    }
    int Active() const { return int(FTimers.size()); }

private:
    struct TEntry
    {
        qint64 Interval;
        bool Periodic;
        qint64 Due;
        std::function<void()> Callback;
    };
    TStillClock &FClock;
    ITimerService *FOld;
    int FNext = 1;
    std::map<int, TEntry> FTimers;
};

// Types one character on a control as the keyboard would.
inline void Type(TWinControl *c, QChar ch, WORD vk = 0)
{
    if (vk == 0)
        vk = ch.isLetterOrNumber() ? WORD(ch.toUpper().unicode()) : WORD(0);
    c->KeyStroke(vk, 0, ch, nullptr);
}

inline void TypeText(TWinControl *c, const QString &text)
{
    for (QChar ch : text)
        Type(c, ch);
}

inline void Press(TWinControl *c, WORD vk, bool alt = false)
{
    c->KeyStroke(vk, alt ? KF_ALTDOWN_BIT : 0, QChar(), nullptr);
    c->KeyRelease(vk, alt ? KF_ALTDOWN_BIT : 0, nullptr);
}

} // namespace dropdowntest
