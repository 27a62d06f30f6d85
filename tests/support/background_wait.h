#pragma once

// Lets the event loop run until every piece of background work has handed its
// answer back to the GUI thread (or the time runs out).

#include "platform/ui/background_work.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace uitest {

inline bool Wait_For_Background_Work(int timeoutMs = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (Background_Work_Pending() > 0) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

} // namespace uitest
