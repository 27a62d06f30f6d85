#include "platform/ui/background_work.h"

#include "platform/ui/application.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <atomic>

namespace {
std::atomic<int> gPending{0};
}

void Run_Off_Gui_Thread(QObject *context, std::function<std::function<void()>()> work)
{
    ++gPending;
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([guard, work = std::move(work)] {
        std::function<void()> done;
        try {
            done = work();
        } catch (...) {
            done = nullptr;
        }
        QMetaObject::invokeMethod(
            qApp,
            [guard, done] {
                if (guard && done)
                    GuardedCall(nullptr, done);
                --gPending;
            },
            Qt::QueuedConnection);
    });
}

int Background_Work_Pending()
{
    return gPending.load();
}
