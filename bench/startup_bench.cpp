// Start-up of the program up to its shown main window: the 41 windows are
// created in order (the main window first, with its folders, settings, texts
// and layout), then the main window is shown and painted.

#include "platform/ui/application.h"
#include "shell/main_form.h"
#include "shell/program.h"

#include "bench_peer.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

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

// The peer, in the same process: a plain Qt main window with a column of
// step buttons and a status text, created, shown and painted.
void BM_Peer_PlainQtMainWindow(benchmark::State &state)
{
    App();
    TLapClock clock;
    for (auto _ : state) {
        auto window = std::make_unique<QMainWindow>();
        {
            TLapClock::TLap lap(clock);
            auto *central = new QWidget;
            auto *column = new QVBoxLayout(central);
            for (int i = 1; i <= 8; ++i)
                column->addWidget(new QPushButton(QStringLiteral("Step %1").arg(i)));
            column->addWidget(new QLabel(QStringLiteral("No project open")));
            window->setCentralWidget(central);
            window->resize(640, 480);
            window->show();
            QApplication::processEvents();
        }
        state.PauseTiming();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    RecordPeer(state, "startup", clock.Seconds());
}
BENCHMARK(BM_Peer_PlainQtMainWindow)->Unit(benchmark::kMillisecond);

void BM_StartUpToShownMainWindow(benchmark::State &state)
{
    App();
    QTemporaryDir folder;
    Set_Start_Program_Folder(folder.path());
    TLapClock clock;
    for (auto _ : state) {
        {
            TLapClock::TLap lap(clock);
            Create_Application_Forms();
            FWeftwrightFirmWare->Show();
            QApplication::processEvents();
        }
        state.PauseTiming();
        if (Application->ComponentCount() != 41)
            state.SkipWithError("not all windows were created");
        Application->Reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    Set_Start_Program_Folder(QString());
    ReportAgainstPeer(state, "startup", clock.Seconds());
}
BENCHMARK(BM_StartUpToShownMainWindow)->Unit(benchmark::kMillisecond);

} // namespace
