// Races planted on purpose, for the ThreadSanitizer build only: they show
// that the suppressions for the system's Qt (not built with TSan) leave the
// races of our own code visible, also when their stacks pass through Qt. The
// program does one thing, chosen by its argument:
//   qthread  a thread started by QThread writes what the main thread reads;
//   queued   a worker posts a call that reads what the worker writes after
//            posting (the hand-over's mark must not hide it);
//   handover a worker hands its result over by a posted call and no longer
//            touches it: no report may come.
// The CTest cases expect a report naming the planted function, or none.

#include "platform/rtl/thread_handover.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace {

int gShared = 0;

__attribute__((noinline)) void Canary_Thread_Write(int v) { gShared = v; }
__attribute__((noinline)) int Canary_Main_Read() { return gShared; }
__attribute__((noinline)) void Canary_Late_Write(int *p) { *p = 2; }

int RunQThread()
{
    std::unique_ptr<QThread> t(QThread::create([] {
        for (int i = 0; i < 1000; ++i)
            Canary_Thread_Write(i);
    }));
    t->start();
    int sum = 0;
    for (int i = 0; i < 1000; ++i)
        sum += Canary_Main_Read();
    t->wait();
    // Printed, so that the reads stay in the program.
    std::printf("sum %d\n", sum);
    return 0;
}

int RunQueued(int argc, char **argv, bool late)
{
    QCoreApplication app(argc, argv);
    auto *value = new int(0);
    int seen = -1;
    std::thread worker([&] {
        *value = 1;
        Post_Queued(&app, [value, &seen] {
            seen = *value;
            QCoreApplication::quit();
        });
        if (late)
            Canary_Late_Write(value);
    });
    // The call runs only after the worker has long finished posting: had it
    // run first, Qt's reference count on the call (dropped last by the
    // poster) would order the late write after the read, and TSan would
    // rightly stay quiet.
    QThread::msleep(300);
    QTimer::singleShot(10000, &app, &QCoreApplication::quit);
    app.exec();
    worker.join();
    delete value;
    std::printf("seen %d\n", seen);
    return seen < 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    if (std::strcmp(argv[1], "qthread") == 0)
        return RunQThread();
    if (std::strcmp(argv[1], "queued") == 0)
        return RunQueued(argc, argv, true);
    if (std::strcmp(argv[1], "handover") == 0)
        return RunQueued(argc, argv, false);
    return 2;
}
