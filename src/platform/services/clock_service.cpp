#include "platform/services/clock_service.h"

#include "platform/services/service_slot.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <map>

namespace {

class TRealClock final : public IClock
{
public:
    TRealClock() { FStart.start(); }
    QDateTime Now() override { return QDateTime::currentDateTime(); }
    qint64 TickMs() override { return FStart.elapsed(); }
    void Sleep(int ms) override
    {
        if (ms > 0)
            QThread::msleep(static_cast<unsigned long>(ms));
    }

private:
    QElapsedTimer FStart;
};

// One QTimer per started timer, owned here and deleted (later) when it stops:
// deleteLater keeps a timer that is stopped from inside its own callback alive
// until that callback has returned.
class TRealTimers final : public ITimerService
{
public:
    ~TRealTimers() override
    {
        for (auto &[id, timer] : FTimers)
            delete timer;
    }

    int Start(int intervalMs, bool periodic, std::function<void()> callback) override
    {
        const int id = FNextId++;
        auto *timer = new QTimer();
        timer->setSingleShot(!periodic);
        timer->setInterval(intervalMs < 0 ? 0 : intervalMs);
        // Short timers (auto-repeat, animation) keep their period: Qt's coarse
        // kind may fire 5 % off, 20 ms on a 400 ms repeat.
        if (intervalMs < 1000)
            timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, [this, id, periodic, callback = std::move(callback)] {
            if (!periodic)
                Stop(id);
            if (callback)
                callback();
        });
        FTimers[id] = timer;
        timer->start();
        return id;
    }

    void Stop(int id) override
    {
        auto it = FTimers.find(id);
        if (it == FTimers.end())
            return;
        it->second->stop();
        it->second->deleteLater();
        FTimers.erase(it);
    }

    bool IsActive(int id) const override { return FTimers.count(id) != 0; }

private:
    int FNextId = 1;
    std::map<int, QTimer *> FTimers;
};

TServiceSlot<IClock> &ClockSlot()
{
    static TRealClock real;
    static TServiceSlot<IClock> slot(real);
    return slot;
}

TServiceSlot<ITimerService> &TimerSlot()
{
    static TRealTimers real;
    static TServiceSlot<ITimerService> slot(real);
    return slot;
}

} // namespace

IClock &Clock()
{
    return ClockSlot().Get();
}

IClock *SetClock(IClock *service)
{
    return ClockSlot().Set(service);
}

ITimerService &Timers()
{
    return TimerSlot().Get();
}

ITimerService *SetTimers(ITimerService *service)
{
    return TimerSlot().Set(service);
}
