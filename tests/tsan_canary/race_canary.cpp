// Races planted on purpose, for the ThreadSanitizer build only: they show
// that the suppressions for the system's Qt (not built with TSan) leave the
// races of our own code visible, also when their stacks pass through Qt. The
// program does one thing, chosen by its argument:
//   qthread  a thread started by QThread writes what the main thread reads;
//   queued   a worker posts a call that reads what the worker writes after
//            posting (the hand-over's mark must not hide it);
//   handover a worker hands its result over by a posted call and no longer
//            touches it: no report may come;
//   lockorder a thread started by QThread takes two locks in one order, the
//            main thread in the other (a deadlock waiting to happen);
//   scan     the M-Bus scan's own worker thread starts a primary search
//            (this program answers as the converter) and its progress
//            callback, handed back on the worker, writes what the main
//            thread reads.
// The CTest cases expect a report naming the planted function, or none.

#include "mbus/scan/scan_decode.h"
#include "platform/rtl/thread_handover.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace {

int gShared = 0;

__attribute__((noinline)) void Canary_Thread_Write(int v) { gShared = v; }
__attribute__((noinline)) int Canary_Main_Read() { return gShared; }
__attribute__((noinline)) void Canary_Late_Write(int *p) { *p = 2; }
__attribute__((noinline)) void Canary_Scan_Write(int v) { gShared = v; }

std::mutex gFirst, gSecond;
__attribute__((noinline)) void Canary_Lock_First_Then_Second()
{
    std::lock_guard<std::mutex> a(gFirst);
    std::lock_guard<std::mutex> b(gSecond);
}
__attribute__((noinline)) void Canary_Lock_Second_Then_First()
{
    std::lock_guard<std::mutex> b(gSecond);
    std::lock_guard<std::mutex> a(gFirst);
}

int RunLockOrder()
{
    // One after the other, so that nothing hangs: the inverted order alone
    // is the finding.
    std::unique_ptr<QThread> t(QThread::create([] { Canary_Lock_First_Then_Second(); }));
    t->start();
    t->wait();
    Canary_Lock_Second_Then_First();
    return 0;
}

// Plays the converter on this machine for the scan: it answers the commands
// that start the primary search and the one that ends it; the meters it
// polls never answer.
void Answer_Scan_Commands(QUdpSocket &converter)
{
    while (converter.hasPendingDatagrams()) {
        QByteArray command(int(converter.pendingDatagramSize()), 0);
        QHostAddress from;
        quint16 port = 0;
        converter.readDatagram(command.data(), command.size(), &from, &port);
        QByteArray answer;
        if (command == "Brenlo_Enable_Analyzer_Mode")
            answer = "\n\rAnalyzer_Mode Enabled!\n\r";
        else if (command.startsWith("Brenlo_S_M:"))
            answer = "\n\rDone!";
        else if (command == "Brenlo_Disable_Analyzer_Mode")
            answer = "\n\rAnalyzer_Mode Disabled!\n\r";
        if (!answer.isEmpty())
            converter.writeDatagram(answer, from, port);
    }
}

int RunScan(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QUdpSocket converter;
    if (!converter.bind(QHostAddress::LocalHost, 0))
        return 2;
    std::atomic<bool> searching{false};
    int sum = 0;
    {
        TMBusScanDecode engine;
        engine.Local_Address = QStringLiteral("127.0.0.1");
        engine.Converter_Port = converter.localPort();
        // The progress callback runs on the scan's worker thread.
        engine.Hand_Back = [](std::function<void()> fn) { fn(); };
        engine.Start_Thread();
        engine.Run();
        if (!engine.Start_Scan(TScanType::saPrimaryAddress, TSelectHard::shEthernet, QStringLiteral("127.0.0.1"), 2400,
                               1, false, false, 3, false, 0, false, [&searching](int kind, int, int, int) {
                                   Canary_Scan_Write(kind);
                                   if (kind == 1)
                                       searching = true;
                               }))
            return 2;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!searching && std::chrono::steady_clock::now() < until) {
            sum += Canary_Main_Read();
            if (converter.waitForReadyRead(1))
                Answer_Scan_Commands(converter);
        }
        engine.Abort_Scan();
        while (engine.InScan() && std::chrono::steady_clock::now() < until)
            if (converter.waitForReadyRead(1))
                Answer_Scan_Commands(converter);
    }
    std::printf("sum %d\n", sum);
    return searching ? 0 : 3;
}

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
    if (std::strcmp(argv[1], "lockorder") == 0)
        return RunLockOrder();
    if (std::strcmp(argv[1], "scan") == 0)
        return RunScan(argc, argv);
    return 2;
}
