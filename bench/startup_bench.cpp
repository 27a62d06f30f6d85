// Start-up of the program up to its shown main window: the 41 windows are
// created in order (the main window first, with its folders, settings, texts
// and layout), then the main window is shown and painted.

#include "platform/ui/application.h"
#include "shell/main_form.h"
#include "shell/program.h"

#include <QApplication>
#include <QTemporaryDir>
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

void BM_StartUpToShownMainWindow(benchmark::State &state)
{
    App();
    QTemporaryDir folder;
    Set_Start_Program_Folder(folder.path());
    for (auto _ : state) {
        Create_Application_Forms();
        FWeftwrightFirmWare->Show();
        QApplication::processEvents();
        state.PauseTiming();
        if (Application->ComponentCount() != 41)
            state.SkipWithError("not all windows were created");
        Application->Reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    Set_Start_Program_Folder(QString());
}
BENCHMARK(BM_StartUpToShownMainWindow)->Unit(benchmark::kMillisecond);

} // namespace
