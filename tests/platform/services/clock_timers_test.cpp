/*
 * Exercises the replaceable services for opening URLs, reading time and running timers, both as
 * real implementations and as fakes. A scoped fake puts itself behind the service accessor for its
 * lifetime, and the tests then reach it through that accessor. Real timers need a running event
 * loop, while fake ones fire inside AdvanceTime, which also moves the clock they were given.
 */
#include "support/fake_services.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

TEST(ServiceGuards, InstallAndRestoreInNestedScopes)
{
    IUrlOpener *real = &UrlOpener();
    {
        TScopedUrlOpener outer;
        EXPECT_EQ(&UrlOpener(), &outer);
        {
            TScopedUrlOpener inner;
            EXPECT_EQ(&UrlOpener(), &inner);
            UrlOpener().Open(QUrl(QStringLiteral("https://example.invalid/Home/download/download.asp#GT52214")));
            EXPECT_EQ(inner.Urls.size(), 1u);
            EXPECT_TRUE(outer.Urls.empty());
        }
        EXPECT_EQ(&UrlOpener(), &outer);

        TFakeUrlOpener plain;
        {
            // This fake does not install itself, so the guard does it through the setter. Leaving
            // the block must bring back outer, the opener that was active before, and not the real
            // one.
            TServiceGuard<IUrlOpener> guard(&SetUrlOpener, &plain);
            EXPECT_EQ(&UrlOpener(), &plain);
        }
        EXPECT_EQ(&UrlOpener(), &outer);
    }
    EXPECT_EQ(&UrlOpener(), real);
    // nullptr always means the real implementation.
    TFakeUrlOpener other;
    IUrlOpener *previous = SetUrlOpener(&other);
    SetUrlOpener(nullptr);
    EXPECT_EQ(&UrlOpener(), real);
    SetUrlOpener(previous);
}

TEST(ClockService, FakeClockMovesOnlyWhenTold)
{
    TScopedClock clock(QDateTime(QDate(2024, 2, 28), QTime(23, 59, 59)));
    const qint64 tick = Clock().TickMs();
    EXPECT_EQ(Clock().TickMs(), tick);
    Clock().Sleep(1500);
    EXPECT_EQ(Clock().TickMs(), tick + 1500);
    // 23:59:59 plus 1500 ms passes midnight, and 2024 is a leap year, so the date becomes 29
    // February at 0.5 s.
    EXPECT_EQ(Clock().Now(), QDateTime(QDate(2024, 2, 29), QTime(0, 0, 0, 500)));
    EXPECT_EQ(clock.SleepCount, 1);
    EXPECT_EQ(clock.SleptMs, 1500);
    clock.SetNow(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));   // wall clock back, tick unchanged
    EXPECT_EQ(Clock().TickMs(), tick + 1500);
}

TEST(ClockService, RealClockTickIsMonotonicAndSleepBlocks)
{
    QElapsedTimer elapsed;
    elapsed.start();
    const qint64 before = Clock().TickMs();
    Clock().Sleep(30);
    EXPECT_GE(Clock().TickMs() - before, 30);
    EXPECT_GE(elapsed.elapsed(), 30);
    EXPECT_LE(qAbs(Clock().Now().secsTo(QDateTime::currentDateTime())), 1);
}

TEST(TimerService, RealTimersFireFromTheEventLoop)
{
    QEventLoop loop;
    int singleShots = 0, periodic = 0;
    Timers().Start(10, false, [&] { ++singleShots; });
    // Declared before Start because the callback captures it by reference and reads it when it
    // fires, after the assignment.
    int id = 0;
    id = Timers().Start(5, true, [&] {
        // Stopping the running timer from its own callback must be safe.
        if (++periodic == 3) {
            Timers().Stop(id);
            // Another 50 ms of looping gives a 5 ms timer that failed to stop time to raise the
            // count above 3.
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
        }
    });
    EXPECT_TRUE(Timers().IsActive(id));
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);   // safety net
    loop.exec();
    EXPECT_EQ(singleShots, 1);
    EXPECT_EQ(periodic, 3);
    EXPECT_FALSE(Timers().IsActive(id));
    Timers().Stop(id);   // stopping twice is harmless
    Timers().Stop(12345);
    // The loop has ended, so pending deleteLater requests are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(TimerService, FakeTimersFireInOrderAsTimeAdvances)
{
    TFakeClock clock;
    TScopedTimers timers(&clock);
    std::vector<std::pair<char, qint64>> fired;
    const qint64 t0 = clock.TickMs();
    const int periodic = Timers().Start(300, true, [&] { fired.push_back({'p', clock.TickMs() - t0}); });
    Timers().Start(450, false, [&] {
        fired.push_back({'s', clock.TickMs() - t0});
        Timers().Start(100, false, [&] { fired.push_back({'n', clock.TickMs() - t0}); });
    });

    timers.AdvanceTime(299);
    EXPECT_TRUE(fired.empty());
    timers.AdvanceTime(701);   // up to 1000
    // The nested timer starts at 450 and is due 100 later, at 550, so it comes before the periodic
    // one at 600. The next periodic shot would be at 1200, beyond the 1000 reached.
    const std::vector<std::pair<char, qint64>> expected = {{'p', 300}, {'s', 450}, {'n', 550}, {'p', 600}, {'p', 900}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(clock.TickMs() - t0, 1000);
    // Both single shots are gone after firing; the periodic timer remains.
    EXPECT_EQ(timers.ActiveCount(), 1);

    Timers().Stop(periodic);
    timers.AdvanceTime(10000);
    EXPECT_EQ(fired.size(), expected.size());
    EXPECT_FALSE(Timers().IsActive(periodic));
}

TEST(TimerService, FakeTimerStoppedByItsOwnCallbackFiresOnce)
{
    TScopedTimers timers;
    int count = 0;
    int id = 0;
    // With interval 0 the timer could come due again and again during the advance; a count of 1
    // shows that Stop takes effect from inside the callback.
    id = Timers().Start(0, true, [&] {
        ++count;
        Timers().Stop(id);
    });
    timers.AdvanceTime(50);
    EXPECT_EQ(count, 1);
}
