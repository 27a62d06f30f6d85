// The drop-down editors: opening a pop-up from the button until it is
// painted (peer: a Qt combo box's list), one key typed into a numeric edit
// (peer: a line edit with an integer validator), and the spin button's
// auto-repeat periods under a busy event loop (peer: plain Qt timers).

#include "controls/editors/dropdown/dropdown_edit.h"
#include "controls/editors/edits/spin_edit.h"

#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTimer>
#include <benchmark/benchmark.h>
#include "bench_scale.h"
#include "bench_source.h"

namespace dropdown_bench {

// Benchmarks come in pairs, a Loom control and its Qt counterpart, driven through matching steps
// so that their figures compare. Each one first calls App(), since widgets need the application
// object to exist. The opening and typing pairs set up their window outside the timed loop and
// measure time. The auto-repeat pair spends a fixed span in LoadedLoop() and passes the recorded
// click times to WorstRepeatError(), so its result is the worst_ms counter and not the duration.
LW_BENCH_SOURCE(dropdown_bench)

namespace {

QApplication &App()
{
    // Static because QApplication keeps a reference to argc and needs argv for as long as it
    // lives, here until the process ends.
    static int argc = 1;
    static char name[] = "dropdown_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        // Has to happen before the constructor, which picks the platform plugin. A value already
        // set in the environment wins.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

class TListDropDown : public TLoomCustomDropDown
{
public:
    explicit TListDropDown(TComponent *owner) : TLoomCustomDropDown(owner) { Init(); }
    TListBox *List = nullptr;

protected:
    void CreateDropDownForm() override
    {
        TLoomCustomDropDown::CreateDropDownForm();
        // The inherited call comes first because the list needs the pop-up form as owner and
        // parent. A repeated call stops here, so the 40 items are added once.
        if (List)
            return;
        List = new TListBox(DropDownForm());
        List->SetParent(DropDownForm());
        List->SetBounds(0, 0, 200, 150);
        for (int i = 0; i < 40; ++i)
            List->Items()->Add(QStringLiteral("Item %1").arg(i));
        SetDropDownControl(List);
    }
};

void BM_OpenDropDown(benchmark::State &state)
{
    App();
    TForm *form = CreateNewForm<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    auto *edit = new TListDropDown(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 200, 21);
    form->Show();
    QApplication::processEvents();
    for (auto _ : state) {
        edit->DropDownButtonClick();
        // repaint() paints synchronously, which puts the painting inside the timed part instead of
        // leaving it to a later paint event.
        edit->DropDownForm()->Handle()->repaint();
        QApplication::processEvents();
        // Closing is not part of the figure, but it must finish, events included, so that the next
        // click starts from a closed pop-up.
        state.PauseTiming();
        edit->HideDropDown(false);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    delete form;
}
BENCHMARK(BM_OpenDropDown)->Unit(benchmark::kMillisecond);

void BM_OpenQtComboList(benchmark::State &state)
{
    App();
    QWidget window;
    window.resize(400, 300);
    auto *combo = new QComboBox(&window);
    combo->setGeometry(10, 10, 200, 21);
    for (int i = 0; i < 40; ++i)
        combo->addItem(QStringLiteral("Item %1").arg(i));
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        combo->showPopup();
        // The list sits in its own top-level pop-up, so view()->window() is that pop-up and not
        // the window holding the combo box.
        combo->view()->window()->repaint();
        QApplication::processEvents();
        state.PauseTiming();
        combo->hidePopup();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenQtComboList)->Unit(benchmark::kMillisecond);

void BM_KeyIntoNumericEdit(benchmark::State &state)
{
    App();
    TForm *form = CreateNewForm<TForm>(nullptr);
    auto *edit = new TLoomDropDownEdit(form);
    edit->SetParent(form);
    edit->SetEditType(etNumeric);
    edit->SetText(QStringLiteral("12345678"));
    form->Show();
    edit->SetFocus();
    QApplication::processEvents();
    // Set after the focus change and its events, so that nothing they do to the cursor displaces
    // it. Each iteration types one digit and deletes it, to keep the text from growing.
    edit->Widget()->setCursorPosition(4);
    for (auto _ : state) {
        edit->KeyStroke(WORD('5'), 0, QChar(u'5'), nullptr);
        edit->KeyStroke(VK_BACK, 0, QChar(8), nullptr);
    }
    // Two keys per iteration: the items rate counts single keys, while the reported time is for
    // the pair.
    state.SetItemsProcessed(state.iterations() * 2);
    delete form;
}
BENCHMARK(BM_KeyIntoNumericEdit)->Unit(benchmark::kMicrosecond);

void BM_KeyIntoQtValidatedLineEdit(benchmark::State &state)
{
    App();
    QLineEdit edit;
    QIntValidator validator;
    edit.setValidator(&validator);
    edit.setText(QStringLiteral("12345678"));
    edit.show();
    edit.setFocus();
    QApplication::processEvents();
    // The digit goes in mid-text: 12345678 becomes 123455678, which still fits an int, so the
    // validator accepts it, and the backspace restores the text and the cursor.
    edit.setCursorPosition(4);
    for (auto _ : state) {
        QKeyEvent five(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
        QCoreApplication::sendEvent(&edit, &five);
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(&edit, &back);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_KeyIntoQtValidatedLineEdit)->Unit(benchmark::kMicrosecond);

// Runs the event loop for `ms` while a load timer keeps it busy (2 ms of work
// every 5 ms) and gives the largest distance of the recorded clicks from
// 400 ms, then 100 ms apart.
double WorstRepeatError(const std::vector<qint64> &clicks, qint64 pressedAt)
{
    double worst = 0;
    qint64 expected = pressedAt + 400;
    for (qint64 t : clicks) {
        worst = std::max(worst, double(std::llabs(t - expected)));
        // The next click is expected 100 ms after the actual one, so one delay is not counted
        // again. Pressed at 0, clicks at 405, 507 and 603 are off by 5, 2 and 4, giving 5. With no
        // clicks the result is 0, so read it together with the "repeats" counter.
        expected = t + 100;
    }
    return worst;
}

void LoadedLoop(int ms)
{
    QTimer load;
    QObject::connect(&load, &QTimer::timeout, [] {
        // Spins instead of sleeping: it holds the thread, so no other timer can fire during those
        // 2 ms.
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < 2) {
        }
    });
    load.start(5);
    QElapsedTimer run;
    run.start();
    // processEvents() returns once nothing is pending, so this loop polls. The limit is checked
    // only between calls, and the run can end slightly late.
    while (run.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_SpinAutoRepeatTiming(benchmark::State &state)
{
    App();
    TForm *form = CreateNewForm<TForm>(nullptr);
    auto *spin = new TLsgSpinEdit(form);
    spin->SetParent(form);
    spin->MaxValue = 0;
    form->Show();
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> clicks;
    // The handler refers to the local clicks and clock, so the form has to be deleted before they
    // go out of scope.
    spin->Button()->OnUpClick = [&](TObject *) { clicks.push_back(clock.elapsed()); };
    double worst = 0;
    for (auto _ : state) {
        clicks.clear();
        const qint64 pressed = clock.elapsed();
        spin->Button()->UpButton()->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        LoadedLoop(1200);
        spin->Button()->UpButton()->Perform(WM_LBUTTONUP, 0, MAKELPARAM(-50, 2));
        worst = std::max(worst, WorstRepeatError(clicks, pressed));
        // Holds the last iteration only, whereas worst covers all of them. Ideal clicks at 400,
        // 500 and so on up to 1100 ms make about 8 in the 1200 ms.
        state.counters["repeats"] = double(clicks.size());
        if (qEnvironmentVariableIsSet("LW_BENCH_TRACE"))
            for (qint64 t : clicks)
                fprintf(stderr, "click %lld\n", (long long)(t - pressed));
    }
    state.counters["worst_ms"] = worst;
    delete form;
}
BENCHMARK(BM_SpinAutoRepeatTiming)->Iterations(BenchIterations(3))->Unit(benchmark::kMillisecond);

void BM_QtTimerRepeatTiming(benchmark::State &state)
{
    App();
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> clicks;
    double worst = 0;
    for (auto _ : state) {
        clicks.clear();
        const qint64 pressed = clock.elapsed();
        QTimer repeat;
        repeat.setSingleShot(true);
        QObject::connect(&repeat, &QTimer::timeout, [&] {
            clicks.push_back(clock.elapsed());
            // The first timeout turns the 400 ms single shot into a 100 ms repeat. Later ones
            // restart the period from the moment they are handled, which matches how
            // WorstRepeatError() moves its expectation.
            repeat.setSingleShot(false);
            repeat.start(100);
        });
        repeat.start(400);
        LoadedLoop(1200);
        repeat.stop();
        worst = std::max(worst, WorstRepeatError(clicks, pressed));
        state.counters["repeats"] = double(clicks.size());
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_QtTimerRepeatTiming)->Iterations(BenchIterations(3))->Unit(benchmark::kMillisecond);

} // namespace

} // namespace dropdown_bench
