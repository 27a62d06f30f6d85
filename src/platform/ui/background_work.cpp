#include "platform/ui/background_work.h"

#include "platform/ui/application.h"
#include "platform/rtl/thread_handover.h"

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
    // The pool's job queue is locked inside Qt, where ThreadSanitizer cannot
    // see it: the mark tells it that the job was handed over.
    QThreadPool::globalInstance()->start([guard, work = std::move(work), mark = THandOverMark()] {
        mark.Acquire();
        std::function<void()> done;
        try {
            done = work();
        } catch (...) {
            done = nullptr;
        }
        Post_Queued(qApp, [guard, done] {
            if (guard && done)
                GuardedCall(nullptr, done);
            --gPending;
        });
    });
}

int Background_Work_Pending()
{
    return gPending.load();
}
