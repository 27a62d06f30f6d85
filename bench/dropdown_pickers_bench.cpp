// The table drop-downs over 100,000 items: opening the grid drop-down until
// its table is painted, the first time and again (peer: a Qt table view over
// a model of the same rows, new and shown again), one key in narrow-down mode refiltering and repainting the table
// (peer: a sort-filter proxy model's fixed-string filter), and finding a
// typed prefix in the lookup texts (peer: a case-insensitive scan of a
// QStringList). The first narrowing of a process, which finds no memory
// left behind by an earlier one, is timed in fresh processes: the benchmark
// starts this program again for each of its runs.

#include "controls/editors/dropdown/dropdown_form.h"
#include "controls/editors/grid_dropdown/grid_dropdown.h"

#include "platform/ui/form.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTableView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>
#include "bench_peer.h"
#include "bench_scale.h"
#include "bench_source.h"

namespace dropdown_pickers_bench {

LW_BENCH_SOURCE(dropdown_pickers_bench)

namespace {

const int kItems = BenchCount(100000);

QApplication &App()
{
    static int argc = 1;
    static char name[] = "dropdown_pickers_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

QString Word(int i)
{
    static const char *syllables[] = {"ka", "lo", "mi", "ne", "po", "ru", "sa", "te", "vu", "zo"};
    QString w;
    for (int n = i; w.size() < 8; n /= 10)
        w += QString::fromLatin1(syllables[n % 10]);
    return w + QString::number(i);
}

// The drop-down with the table's key-press handling reachable.
class TBenchGridDropDown : public TCustomLoomGridDropDown
{
public:
    using TCustomLoomGridDropDown::TCustomLoomGridDropDown;
    void Press(QChar c) { ControlKeyPress(c); }
};

struct TGridWorld
{
    TForm *Form;
    TBenchGridDropDown *Edit;
    explicit TGridWorld(TLookupMethod method)
    {
        App();
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Edit = new TBenchGridDropDown(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 240, 21);
        Edit->ScreenQuery = [](TPoint) { return TDropDownScreen{2000, TRect(0, 0, 2000, 2000)}; };
        Edit->SetLookupMethod(method);
        for (const char *h : {"Name", "Code", "Note"})
            Edit->Columns()->Add()->SetHeader(QString::fromLatin1(h));
        Edit->Items()->BeginUpdate();
        for (int i = 0; i < kItems; ++i)
            Edit->Items()->AddTexts({Word(i), QString::number(i * 7), QStringLiteral("note %1").arg(i % 97)});
        Edit->Items()->EndUpdate();
        Edit->EndUpdate();
        Form->Show();
    }
    ~TGridWorld() { delete Form; }
};


class TRowsModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex & = {}) const override { return kItems; }
    int columnCount(const QModelIndex & = {}) const override { return 3; }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return i.column() == 0 ? Word(i.row()) : QString::number(i.row() * 7);
    }
};

// The main thread's processor time of the timed parts, beside the wall time
// the ratio "x_peer" is taken from: an opening takes a few milliseconds, and
// on a busy machine much of its wall time is the scheduler's. "x_peer_cpu"
// is the same ratio of processor times (Qt's painting threads left out on
// both sides).
class TThreadCpuClock
{
public:
    class TLap
    {
    public:
        explicit TLap(TThreadCpuClock &clock) : FClock(clock), FStart(Now()) {}
        ~TLap() { FClock.FSeconds += Now() - FStart; }

    private:
        TThreadCpuClock &FClock;
        double FStart;
    };
    double Seconds() const { return FSeconds; }

private:
    static double Now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
    double FSeconds = 0;
};

void ReportCpuAgainstPeer(benchmark::State &state, const std::string &name, double seconds)
{
    auto it = PeerTimes().find(name);
    if (it == PeerTimes().end() || it->second.empty() || state.iterations() == 0 || seconds <= 0)
        return;
    std::vector<double> t = it->second;
    std::nth_element(t.begin(), t.begin() + std::ptrdiff_t(t.size() / 2), t.end());
    state.counters["x_peer_cpu"] = t[t.size() / 2] / (seconds / double(state.iterations()));
}

// Opening is timed twice, each against its own peer: the first opening of a
// drop-down (its pop-up and table made and filled; the peer a new view
// over the model) and opening it again with the items unchanged (the peer
// the same view hidden and shown again). A mix of the two would give a ratio
// that depends on how many openings of a run are first ones. Many openings
// per repetition: on a busy machine a single one is mostly the scheduler's.
// The peer's pop-up: the same size as ours, shown and painted.
void ShowView(QTableView &view, QAbstractItemModel &model)
{
    view.resize(240, 200);
    view.setModel(&model);
    view.show();
    view.repaint();
    QCoreApplication::processEvents();
}

void BM_Peer_QTableViewOpen100kFirst(benchmark::State &state)
{
    App();
    TRowsModel model;
    TLapClock clock;
    TThreadCpuClock cpu;
    for (auto _ : state) {
        TLapClock::TLap lap(clock);
        TThreadCpuClock::TLap cpuLap(cpu);
        QTableView view;
        ShowView(view, model);
    }
    RecordPeer(state, "open-first", clock.Seconds());
    RecordPeer(state, "open-first-cpu", cpu.Seconds());
}
BENCHMARK(BM_Peer_QTableViewOpen100kFirst)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));

void BM_GridDropDownOpen100kFirst(benchmark::State &state)
{
    TLapClock clock;
    TThreadCpuClock cpu;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<TGridWorld>(lmLookup);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        {
            TLapClock::TLap lap(clock);
            TThreadCpuClock::TLap cpuLap(cpu);
            w->Edit->ShowDropDown();
            w->Edit->Grid()->Repaint();
            QCoreApplication::processEvents();
        }
        state.PauseTiming();
        if (w->Edit->Grid()->RowCount() != kItems + 1)
            state.SkipWithError("the table does not show every item");
        w->Edit->HideDropDown(true);
        w.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    ReportAgainstPeer(state, "open-first", clock.Seconds());
    ReportCpuAgainstPeer(state, "open-first-cpu", cpu.Seconds());
}
BENCHMARK(BM_GridDropDownOpen100kFirst)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));

void BM_Peer_QTableViewOpen100kAgain(benchmark::State &state)
{
    App();
    TRowsModel model;
    QTableView view;
    ShowView(view, model);
    TLapClock clock;
    TThreadCpuClock cpu;
    for (auto _ : state) {
        state.PauseTiming();
        view.hide();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        TLapClock::TLap lap(clock);
        TThreadCpuClock::TLap cpuLap(cpu);
        view.show();
        view.repaint();
        QCoreApplication::processEvents();
    }
    RecordPeer(state, "open-again", clock.Seconds());
    RecordPeer(state, "open-again-cpu", cpu.Seconds());
}
BENCHMARK(BM_Peer_QTableViewOpen100kAgain)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(50));

void BM_GridDropDownOpen100kAgain(benchmark::State &state)
{
    TGridWorld w(lmLookup);
    w.Edit->ShowDropDown();
    w.Edit->HideDropDown(true);
    // Opening again finds the table loaded: the rows the first opening left
    // to idle time are in.
    while (w.Edit->Grid()->RowsToLoad() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    TLapClock clock;
    TThreadCpuClock cpu;
    for (auto _ : state) {
        {
            TLapClock::TLap lap(clock);
            TThreadCpuClock::TLap cpuLap(cpu);
            w.Edit->ShowDropDown();
            w.Edit->Grid()->Repaint();
            QCoreApplication::processEvents();
        }
        state.PauseTiming();
        w.Edit->HideDropDown(true);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    ReportAgainstPeer(state, "open-again", clock.Seconds());
    ReportCpuAgainstPeer(state, "open-again-cpu", cpu.Seconds());
}
BENCHMARK(BM_GridDropDownOpen100kAgain)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(50));

void BM_NarrowDownKey100k(benchmark::State &state)
{
    TGridWorld w(lmNarrowDown);
    w.Edit->ShowDropDown();
    while (w.Edit->Grid()->RowsToLoad() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    TBenchGridDropDown *edit = w.Edit;
    // Each iteration: the first key over all rows ("k"), then a narrowing
    // second key ("a"); the figure is per key.
    for (auto _ : state) {
        QChar k(u'k'), a(u'a');
        edit->Press(k);
        w.Edit->Grid()->Repaint();
        edit->Press(a);
        w.Edit->Grid()->Repaint();
        state.PauseTiming();
        w.Edit->Grid()->RemoveAllFilters();
        QChar back(8);
        edit->Press(back);
        edit->Press(back);
        state.ResumeTiming();
    }
    state.counters["keys"] = benchmark::Counter(2.0 * double(state.iterations()), benchmark::Counter::kIsRate |
                                                                                     benchmark::Counter::kInvert);
    w.Edit->HideDropDown(true);
}
BENCHMARK(BM_NarrowDownKey100k)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

// The first key of narrow-down mode in a process that has not filtered yet.
// The parent starts this program once per iteration with only the one
// benchmark selected and kFirstKeyChild set; the child builds the drop-down,
// opens it, times its first key (refilter and repaint) and prints the figure
// in microseconds. The key comes either after the event loop has loaded the
// table's rows (a user's pause before typing) or at once, before the loop
// ran, so that the key also writes every row into the table.
constexpr const char *kFirstKeyChild = "LOOM_BENCH_FIRST_NARROWING_CHILD";

void FirstNarrowingKey(benchmark::State &state, const char *name, bool atOnce)
{
    if (qEnvironmentVariableIsSet(kFirstKeyChild)) {
        TGridWorld w(lmNarrowDown);
        w.Edit->ShowDropDown();
        if (!atOnce)
            while (w.Edit->Grid()->RowsToLoad() > 0)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QElapsedTimer timer;
        bool first = true;
        for (auto _ : state) {
            if (!first)
                continue; // only the first key is the figure
            first = false;
            timer.start();
            w.Edit->Press(QChar(u'k'));
            w.Edit->Grid()->Repaint();
            const qint64 ns = timer.nsecsElapsed();
            std::printf("first-narrowing-us=%lld\n", static_cast<long long>(ns / 1000));
            std::fflush(stdout);
        }
        w.Edit->HideDropDown(true);
        return;
    }
    App();
    double worst = 0;
    for (auto _ : state) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kFirstKeyChild), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--benchmark_filter=^%1$").arg(QString::fromLatin1(name)),
                     QStringLiteral("--benchmark_format=json")});
        if (!child.waitForFinished(120000)) {
            child.kill();
            child.waitForFinished();
            state.SkipWithError("the child process did not finish");
            return;
        }
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        const qsizetype at = out.indexOf(QStringLiteral("first-narrowing-us="));
        if (at < 0) {
            state.SkipWithError("the child process printed no figure");
            return;
        }
        const qsizetype from = at + qsizetype(std::strlen("first-narrowing-us="));
        const double seconds = out.mid(from, out.indexOf(u'\n', from) - from).toDouble() / 1e6;
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst * 1000.0;
}

void BM_NarrowDownFirstKey100k(benchmark::State &state)
{
    FirstNarrowingKey(state, "BM_NarrowDownFirstKey100k/iterations:[0-9]+/manual_time", false);
}
BENCHMARK(BM_NarrowDownFirstKey100k)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseManualTime();

void BM_NarrowDownFirstKeyAtOnce100k(benchmark::State &state)
{
    FirstNarrowingKey(state, "BM_NarrowDownFirstKeyAtOnce100k/iterations:[0-9]+/manual_time", true);
}
BENCHMARK(BM_NarrowDownFirstKeyAtOnce100k)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(5))
    ->UseManualTime();

void BM_Peer_ProxyFilterKey100k(benchmark::State &state)
{
    App();
    TRowsModel model;
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QTableView view;
    view.resize(240, 200);
    view.setModel(&proxy);
    view.show();
    for (auto _ : state) {
        proxy.setFilterFixedString(QStringLiteral("k"));
        view.repaint();
        proxy.setFilterFixedString(QStringLiteral("ka"));
        view.repaint();
        state.PauseTiming();
        proxy.setFilterFixedString(QString());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Peer_ProxyFilterKey100k)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));


void BM_Peer_StringListPrefix100k(benchmark::State &state)
{
    QStringList words;
    for (int i = 0; i < kItems; ++i)
        words << Word(i);
    const QString prefix = Word(kItems - 1).toLower();
    for (auto _ : state) {
        int found = -1;
        for (int i = 0; i < words.size(); ++i)
            if (words[i].startsWith(prefix, Qt::CaseInsensitive)) {
                found = i;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_Peer_StringListPrefix100k)->Unit(benchmark::kMicrosecond);

// The peer of the prefix lookup: Qt's own search of a model's column.
void BM_Peer_ModelMatchPrefix100k(benchmark::State &state)
{
    QStringList words;
    for (int i = 0; i < kItems; ++i)
        words << Word(i);
    QStringListModel model(words);
    const QString prefix = Word(kItems - 1).toLower();
    TLapClock clock;
    {
        TLapClock::TLap lap(clock);
        for (auto _ : state)
            benchmark::DoNotOptimize(
                model.match(model.index(0, 0), Qt::DisplayRole, prefix, 1, Qt::MatchStartsWith | Qt::MatchFixedString));
    }
    RecordPeer(state, "prefix", clock.Seconds());
}
BENCHMARK(BM_Peer_ModelMatchPrefix100k)->Unit(benchmark::kMicrosecond);

void BM_LookupPrefix100k(benchmark::State &state)
{
    TDropDownItems items;
    for (int i = 0; i < kItems; ++i)
        items.AddTexts({Word(i), QString::number(i)});
    TLookupList list;
    list.Build(items, 0);
    // The worst case: only the last item matches.
    const QString prefix = Word(kItems - 1).toLower();
    TLapClock clock;
    {
        TLapClock::TLap lap(clock);
        for (auto _ : state)
            benchmark::DoNotOptimize(list.FindPrefix(prefix, false));
    }
    if (list.FindPrefix(prefix, false) != kItems - 1)
        state.SkipWithError("the prefix lookup missed the last item");
    ReportAgainstPeer(state, "prefix", clock.Seconds());
}
BENCHMARK(BM_LookupPrefix100k)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace dropdown_pickers_bench
