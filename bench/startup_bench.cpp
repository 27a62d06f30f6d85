// Start-up of the program up to its shown main window: the main window is
// created (with its folders, settings, texts and layout; the dialogs are made
// on their first use), then shown and painted.

#include "platform/ui/application.h"
#include "shell/main_form.h"
#include "shell/program.h"

#include "bench_peer.h"
#include "bench_scale.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "bench_source.h"

namespace startup_bench {

LW_BENCH_SOURCE(startup_bench)

namespace {

QApplication &App()
{
    static int argc = 1;
    static char name[] = "startup_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Start-up as the user meets it: a process started, its main window shown
// and painted, the process ended (loading and the application object
// included), against a plain Qt window program doing the same.
double RunOnceMs(const char *program, const QStringList &args)
{
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.start(QString::fromLocal8Bit(program), args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_Peer_PlainQtWindowProcess(benchmark::State &state)
{
    double ms = 0;
    for (auto _ : state) {
        const double once = RunOnceMs(LW_STARTUP_PLAIN, {});
        if (once < 0) {
            state.SkipWithError("the plain Qt window program did not run");
            return;
        }
        ms += once;
    }
    RecordPeer(state, "process", ms / 1000);
}
BENCHMARK(BM_Peer_PlainQtWindowProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(5));

void BM_StartUpProcessToShownMainWindow(benchmark::State &state)
{
    QTemporaryDir folder;
    double ms = 0;
    for (auto _ : state) {
        const double once = RunOnceMs(LW_STARTUP_LOOMWRIGHT, {folder.path()});
        if (once < 0) {
            state.SkipWithError("the start-up did not show its main window");
            return;
        }
        ms += once;
    }
    ReportAgainstPeer(state, "process", ms / 1000);
}
BENCHMARK(BM_StartUpProcessToShownMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(5));

void BM_StartUpToShownMainWindow(benchmark::State &state)
{
    App();
    QTemporaryDir folder;
    Set_Start_Program_Folder(folder.path());
    Set_Start_User_Data_Folder(folder.path());
    for (auto _ : state) {
        Create_Application_Forms();
        FWeftwrightFirmWare->Show();
        QApplication::processEvents();
        state.PauseTiming();
        if (!FWeftwrightFirmWare || !FWeftwrightFirmWare->Visible())
            state.SkipWithError("the main window did not show");
        Application->Reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    Set_Start_Program_Folder(QString());
    Set_Start_User_Data_Folder(QString());
}
BENCHMARK(BM_StartUpToShownMainWindow)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace startup_bench
