// The analog clock and the calculator: a whole 180 x 180 face painted (peer:
// the same face drawn with plain QPainter calls), one second-hand step
// (the cached face copied and the pointers drawn over it; peer: the same with
// QPainter), and 1,000 calculator key presses (peer: 1,000 numbers written
// into a line edit).

#include "controls/editors/clocks/analog_clock.h"
#include "controls/editors/calculator/calculator.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <cmath>
#include <benchmark/benchmark.h>
#include "bench_source.h"

namespace time_editors_bench {

// Runs the clock and the calculator without showing a window and sets each beside a loop of plain
// Qt calls of similar size. The clock benchmarks share the TClockBench fixture, which brings up
// the application, fixes the time and holds two bitmaps: one for a face, one for a composed frame.
// Setup is done ahead of each loop, so the loops hold the drawing, key or text work. Any function
// that touches a widget or paints text must go through App() first.
LW_BENCH_SOURCE(time_editors_bench)

namespace {

QApplication &App()
{
    // QApplication keeps a reference to argc and the argv pointers for its whole life, so all
    // three must be static; locals would dangle once App() returned.
    static int argc = 1;
    static char name[] = "time_editors_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        // Only an unset or empty variable is replaced, so a run can still pick a real platform
        // from outside. It has to happen before the constructor, which loads the platform plugin.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

struct TClockBench
{
    TClockBench()
    {
        Clock.SetBounds(0, 0, 180, 180);
        Clock.SetAnimation(false);
        Clock.SetTime(EncodeTime(10, 20, 30, 0));
        Face.SetSize(180, 180);
        Frame.SetSize(180, 180);
    }
    QApplication &Application = App(); // before any widget
    TLoomWatch Clock{nullptr};
    TBitmap Face, Frame;
};

void BM_ClockFacePaint(benchmark::State &state)
{
    TClockBench b;
    for (auto _ : state) {
        // The white fill wipes the pass before, so every iteration starts from the same
        // background, and the peer pays for the same fill.
        TCanvas &cv = *b.Face.Canvas();
        cv.Brush()->SetColor(clWhite);
        cv.FillRect(TRect(0, 0, 180, 180));
        b.Clock.DrawFace(cv);
        b.Clock.DrawPointers(cv);
    }
}
BENCHMARK(BM_ClockFacePaint)->Unit(benchmark::kMicrosecond);

// The peer: a face of the same parts with QPainter (no classic pixel rules).
void BM_Peer_QPainterFace(benchmark::State &state)
{
    App();
    QImage img(180, 180, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&img);
        p.fillRect(img.rect(), Qt::white);
        p.setPen(QPen(Qt::black, 4));
        p.drawEllipse(10, 10, 160, 160);
        const double r = 78;
        for (int i = 0; i < 60; ++i) {
            // Ticks are 6 degrees apart. Each fifth one runs from radius 70 to 78 in black, the
            // others from 74.1 to 78 in gray.
            const double a = i * 6 * M_PI / 180, ri = i % 5 ? r * 0.95 : r - 8;
            p.setPen(QPen(i % 5 ? Qt::gray : Qt::black, 1));
            p.drawLine(QPointF(90 + std::cos(a) * ri, 90 + std::sin(a) * ri), QPointF(90 + std::cos(a) * r, 90 + std::sin(a) * r));
        }
        for (int i = 1; i <= 12; ++i) {
            // Sine for x and minus cosine for y put zero degrees at the top: 3 gives 90 degrees
            // and lands at (148, 94). The base is (86, 94), not the centre (90, 90), because
            // drawText takes the left end of the baseline.
            const double a = i * 30 * M_PI / 180;
            p.drawText(QPointF(86 + std::sin(a) * 62, 94 - std::cos(a) * 62), QString::number(i));
        }
        p.setPen(QPen(Qt::black, 4));
        p.drawLine(90, 90, 120, 70);
        p.setPen(QPen(Qt::black, 3));
        p.drawLine(90, 90, 90, 34);
    }
}
BENCHMARK(BM_Peer_QPainterFace)->Unit(benchmark::kMicrosecond);

void BM_ClockSecondHandStep(benchmark::State &state)
{
    TClockBench b;
    b.Clock.SetAuto(true);
    // Painted once and then only read. Copying it whole into Frame also removes the pointers of
    // the step before.
    b.Clock.DrawFace(*b.Face.Canvas());
    for (auto _ : state) {
        TCanvas &cv = *b.Frame.Canvas();
        cv.Draw(0, 0, b.Face);
        b.Clock.DrawPointers(cv);
    }
}
BENCHMARK(BM_ClockSecondHandStep)->Unit(benchmark::kMicrosecond);

void BM_ClockMinuteAnimationStep(benchmark::State &state)
{
    TClockBench b;
    b.Clock.SetAnimation(true);
    b.Clock.DrawFace(*b.Face.Canvas());
    int target = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new target is set only when the last movement has ended, with the clock stopped. Steps
        // of 29 give 0, 29, 58, 27 and so on; 29 and 60 share no factor, so all 60 minutes come up
        // before one repeats.
        if (!b.Clock.Animating())
            b.Clock.SetMinute(target = (target + 29) % 60);
        state.ResumeTiming();
        b.Clock.AnimationTick();
        TCanvas &cv = *b.Frame.Canvas();
        cv.Draw(0, 0, b.Face);
        b.Clock.DrawPointers(cv);
    }
}
BENCHMARK(BM_ClockMinuteAnimationStep)->Unit(benchmark::kMicrosecond);

void BM_Peer_QPainterPointerStep(benchmark::State &state)
{
    App();
    QImage face(180, 180, QImage::Format_RGB32), frame(180, 180, QImage::Format_RGB32);
    face.fill(Qt::white);
    for (auto _ : state) {
        QPainter p(&frame);
        p.drawImage(0, 0, face);
        p.setPen(QPen(Qt::black, 4));
        p.drawLine(90, 90, 120, 70);
        p.setPen(QPen(Qt::black, 3));
        p.drawLine(90, 90, 90, 34);
        p.setPen(QPen(Qt::red, 1));
        p.drawLine(90, 90, 150, 120);
    }
}
BENCHMARK(BM_Peer_QPainterPointerStep)->Unit(benchmark::kMicrosecond);

void BM_Calculator1000Keys(benchmark::State &state)
{
    App();
    TForm *form = CreateNewForm<TForm>(nullptr);
    auto *calc = new TLoomCalculatorDropdown(form);
    calc->SetParent(form);
    // Digits, operators and "=" in a cycle: 1,000 presses per iteration.
    const int keys[] = {7, 10, 3, 17, 12, 4, 5, 13, 9, 17, 18, 16};
    for (auto _ : state) {
        // 1,000 presses are 83 full cycles of the 12 keys plus 4, so an iteration ends on index 3
        // and the next restarts at index 0 without resetting the calculator.
        for (int i = 0; i < 1000; ++i)
            calc->PressKey(keys[i % std::size(keys)]);
        benchmark::DoNotOptimize(calc->Value());
    }
    // The calculator was created with the form as its owner and is not deleted separately.
    delete form;
}
BENCHMARK(BM_Calculator1000Keys)->Unit(benchmark::kMicrosecond);

void BM_Peer_LineEdit1000Numbers(benchmark::State &state)
{
    App();
    QLineEdit edit;
    double v = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            // Halving before adding keeps v below 2,000 however many iterations run, so the text
            // never grows past four digits and two decimals.
            v = v * 0.5 + i;
            edit.setText(QString::number(v, 'f', 2));
        }
        benchmark::DoNotOptimize(edit.text());
    }
}
BENCHMARK(BM_Peer_LineEdit1000Numbers)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace time_editors_bench
