// Creating a window full of painted controls, each with its own timer, and
// showing it: the main window carries a few hundred such buttons.

#include "platform/ui/form.h"
#include "platform/ui/wincontrol.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include "bench_source.h"

namespace ui_bench {

// Measures building a form with 300 self-painting controls, setting a timer on each, showing it
// and handling the events that follow. App must run first, since widgets need the application
// object.
LW_BENCH_SOURCE(ui_bench)

namespace {

QApplication &App()
{
    static int argc = 1;
    static char name[] = "ui_bench";
    static char *argv[] = {name, nullptr};
    // Runs once; the variable must be set before QApplication reads it, and argc and argv are
    // static because Qt keeps referring to them.
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

class TTickingControl : public TCustomControl
{
public:
    explicit TTickingControl(TComponent *owner) : TCustomControl(owner) {}
    int Ticks = 0;

protected:
    void Dispatch(TMessage &m) override
    {
        if (m.Msg == WM_TIMER)
            ++Ticks;
        TCustomControl::Dispatch(m);
    }
    void Paint() override
    {
        Canvas()->Brush()->SetColor(clYellow);
        Canvas()->FillRect(TRect(2, 2, Width() - 2, Height() - 2));
    }
};

void BM_Create300TimedControlsAndShow(benchmark::State &state)
{
    App();
    for (auto _ : state) {
        auto *form = CreateNewForm<TForm>(nullptr);
        form->SetBounds(0, 0, 1200, 800);
        for (int i = 0; i < 300; ++i) {
            auto *c = new TTickingControl(form);
            c->SetParent(form);
            // 20 columns by 15 rows: i = 299 gives column 19, row 14, so x = 1140, y = 700, and
            // the far corner 1196, 746 stays within the form.
            c->SetBounds((i % 20) * 60, (i / 20) * 50, 56, 46);
            c->SetTimer(1, 30);
        }
        form->Show();
        QApplication::processEvents();
        state.PauseTiming();
        delete form;
        // Drains events left by the deletion so they do not fall into the next timed round.
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Create300TimedControlsAndShow)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace ui_bench
