// Sorting and filtering the table control: 20 columns of mixed numeric and
// text cells.
//   1,000,000 rows: sort by a numeric column < 400 ms, by a text column
//   < 800 ms, by two columns (sort keys, ties on the first) < 1.2 s; a
//   "contains" filter on one column < 150 ms, removing it < 50 ms.
// Peers in the same run: QSortFilterProxyModel over a QStandardItemModel with
// the same data, and std::stable_sort of the sorted column's texts. 20 million standard items do not fit this machine's memory
// beside the other builds, so that peer runs at 100,000 rows, and the table
// runs at 100,000 rows too for the ratio. At 1,000,000 rows the proxy sorts
// and filters a plain table model that keeps the same texts in one vector
// (what a Qt program would write for a table this size); the table's
// figures at that size print "x_peer" against it.
// Build in Release with -DLOOMWRIGHT_BENCH=ON.

#include "controls/grid/loom_string_grid.h"

#include "platform/ui/form.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <utility>
#include <vector>
#include "bench_peer.h"
#include "bench_scale.h"

namespace {

constexpr int Cols = 20;

QApplication &App()
{
    static int argc = 1;
    static char name[] = "grid_sort_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

const char *const Words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel",
                             "india", "juliet", "kilo", "lima", "mike", "november", "oscar", "papa"};

// Column 1: integers; column 2: two words and a number; column 3: one of 8
// words (many ties); the rest alternate numbers and words.
QString CellText(int c, int r, std::mt19937 &rng)
{
    switch (c % 4) {
    case 1:
        return QString::number(int(rng() % 1000000));
    case 2:
        return QString::fromLatin1(Words[rng() % 16]) + QLatin1Char(' ') + QString::fromLatin1(Words[rng() % 16])
               + QString::number(rng() % 1000);
    case 3:
        return QString::fromLatin1(Words[rng() % 8]);
    default:
        return c == 0 ? QString::number(r) : QString::number(double(rng() % 100000) / 100.0, 'f', 2);
    }
}

struct Table
{
    std::unique_ptr<TForm> form;
    TLoomStringGrid *grid = nullptr;

    explicit Table(int rows)
    {
        App();
        form.reset(CreateNewForm<TForm>(nullptr));
        form->SetBounds(0, 0, 800, 600);
        grid = new TLoomStringGrid(form.get());
        grid->SetParent(form.get());
        grid->SetColCount(Cols);
        grid->SetRowCount(rows + 1);
        std::mt19937 rng(42);
        for (int r = 1; r <= rows; ++r)
            for (int c = 0; c < Cols; ++c)
                grid->SetCells(c, r, CellText(c, r, rng));
    }
};

Table &TableOf(int rows)
{
    static std::unique_ptr<Table> big, small;
    auto &t = rows >= BenchCount(1000000) ? big : small;
    if (!t || t->grid->RowCount() != rows + 1)
        t = std::make_unique<Table>(rows);
    return *t;
}

struct Peer
{
    QStandardItemModel model;
    QSortFilterProxyModel proxy;
    explicit Peer(int rows) : model(rows, Cols)
    {
        App();
        std::mt19937 rng(42);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < Cols; ++c) {
                const QString t = CellText(c, r + 1, rng);
                auto *item = new QStandardItem;
                if (c % 4 == 1)
                    item->setData(t.toInt(), Qt::DisplayRole); // numbers sort as numbers
                else
                    item->setData(t, Qt::DisplayRole);
                model.setItem(r, c, item);
            }
        proxy.setSourceModel(&model);
    }
};

Peer &PeerOf(int rows)
{
    static std::unique_ptr<Peer> p;
    if (!p || p->model.rowCount() != rows)
        p = std::make_unique<Peer>(rows);
    return *p;
}

// At 1,000,000 rows a figure prints its ratio to the proxy over the plain
// table model (registered before it, so measured first in the same run).
void ReportAtFullSize(benchmark::State &state, const char *peer, const TLapClock &clock)
{
    if (state.range(0) == BenchCount(1000000))
        ReportAgainstPeer(state, peer, clock.Seconds());
}

void SortColumn(benchmark::State &state, int col, const char *peer)
{
    Table &t = TableOf(int(state.range(0)));
    TLapClock clock;
    for (auto _ : state) {
        {
            TLapClock::TLap lap(clock);
            t.grid->Sort(col, sdAscending);
        }
        state.PauseTiming();
        t.grid->QUnSort();
        state.ResumeTiming();
    }
    ReportAtFullSize(state, peer, clock);
}

void BM_Grid_SortNumeric(benchmark::State &state) { SortColumn(state, 1, "sort numeric"); }
void BM_Grid_SortText(benchmark::State &state) { SortColumn(state, 2, "sort text"); }

void BM_Grid_SortTwoColumns(benchmark::State &state)
{
    Table &t = TableOf(int(state.range(0)));
    TLapClock clock;
    for (auto _ : state) {
        {
            TLapClock::TLap lap(clock);
            t.grid->SortIndexList()->Clear();
            t.grid->SortIndexList()->AddIndex(3, true);
            t.grid->SortIndexList()->AddIndex(1, false);
            t.grid->QSortIndexed();
        }
        state.PauseTiming();
        t.grid->QUnSort();
        state.ResumeTiming();
    }
    ReportAtFullSize(state, "sort two", clock);
}

void BM_Grid_FilterContains(benchmark::State &state)
{
    Table &t = TableOf(int(state.range(0)));
    t.grid->Filter()->Clear();
    TFilterData *f = t.grid->Filter()->Add();
    f->SetColumn(2);
    f->SetCondition(QStringLiteral("*alpha*"));
    TLapClock clock;
    for (auto _ : state) {
        {
            TLapClock::TLap lap(clock);
            t.grid->SetFilterActive(true);
        }
        state.PauseTiming();
        state.counters["shown"] = t.grid->RowCount() - 1;
        t.grid->SetFilterActive(false);
        state.ResumeTiming();
    }
    ReportAtFullSize(state, "filter", clock);
}

void BM_Grid_FilterRemove(benchmark::State &state)
{
    Table &t = TableOf(int(state.range(0)));
    t.grid->Filter()->Clear();
    TFilterData *f = t.grid->Filter()->Add();
    f->SetColumn(2);
    f->SetCondition(QStringLiteral("*alpha*"));
    for (auto _ : state) {
        state.PauseTiming();
        t.grid->SetFilterActive(true);
        state.ResumeTiming();
        t.grid->SetFilterActive(false);
    }
}

// The same texts as the table's in one vector behind a plain table model;
// the numeric column answers numbers, as the standard items' peer does.
class TPlainTableModel : public QAbstractTableModel
{
public:
    explicit TPlainTableModel(int rows) : FRows(rows), FCells(std::size_t(rows) * Cols), FNumbers(std::size_t(rows))
    {
        std::mt19937 rng(42);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < Cols; ++c) {
                QString t = CellText(c, r + 1, rng);
                if (c % 4 == 1)
                    FNumbers[std::size_t(r)] = t.toInt();
                FCells[std::size_t(r) * Cols + std::size_t(c)] = std::move(t);
            }
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : FRows; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : Cols; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return QVariant();
        const std::size_t r = std::size_t(index.row());
        if (index.column() == 1)
            return FNumbers[r];
        return FCells[r * Cols + std::size_t(index.column())];
    }

private:
    int FRows;
    std::vector<QString> FCells;
    std::vector<int> FNumbers; // column 1 only: the other numeric columns are not sorted here
};

struct PlainPeer
{
    TPlainTableModel model;
    QSortFilterProxyModel proxy;
    explicit PlainPeer(int rows) : model(rows)
    {
        App();
        proxy.setSourceModel(&model);
    }
};

PlainPeer &PlainPeerOf(int rows)
{
    static std::unique_ptr<PlainPeer> p;
    if (!p || p->model.rowCount() != rows)
        p = std::make_unique<PlainPeer>(rows);
    return *p;
}

void PlainPeerSort(benchmark::State &state, const char *name, int first, Qt::SortOrder firstOrder, int second)
{
    PlainPeer &p = PlainPeerOf(int(state.range(0)));
    TLapClock clock;
    for (auto _ : state) {
        {
            TLapClock::TLap lap(clock);
            p.proxy.sort(first, firstOrder);
            if (second >= 0)
                p.proxy.sort(second, Qt::AscendingOrder);
        }
        state.PauseTiming();
        p.proxy.sort(-1);
        state.ResumeTiming();
    }
    RecordPeer(state, name, clock.Seconds());
}

void BM_ProxyPeer_SortNumeric(benchmark::State &state) { PlainPeerSort(state, "sort numeric", 1, Qt::AscendingOrder, -1); }
void BM_ProxyPeer_SortText(benchmark::State &state) { PlainPeerSort(state, "sort text", 2, Qt::AscendingOrder, -1); }
// Two keys: a sort by the second key, then a stable sort by the first.
void BM_ProxyPeer_SortTwoColumns(benchmark::State &state) { PlainPeerSort(state, "sort two", 1, Qt::DescendingOrder, 3); }

void BM_ProxyPeer_FilterContains(benchmark::State &state)
{
    PlainPeer &p = PlainPeerOf(int(state.range(0)));
    p.proxy.setFilterKeyColumn(2);
    TLapClock clock;
    for (auto _ : state) {
        {
            TLapClock::TLap lap(clock);
            p.proxy.setFilterFixedString(QStringLiteral("alpha"));
        }
        state.PauseTiming();
        state.counters["shown"] = p.proxy.rowCount();
        p.proxy.setFilterFixedString(QString());
        state.ResumeTiming();
    }
    RecordPeer(state, "filter", clock.Seconds());
}

void PeerSort(benchmark::State &state, int col)
{
    Peer &p = PeerOf(int(state.range(0)));
    for (auto _ : state) {
        p.proxy.sort(col, Qt::AscendingOrder);
        state.PauseTiming();
        p.proxy.sort(-1);
        state.ResumeTiming();
    }
}

void BM_Peer_SortNumeric(benchmark::State &state) { PeerSort(state, 1); }
void BM_Peer_SortText(benchmark::State &state) { PeerSort(state, 2); }

// The proxy sorts by one column only; two keys take a sort by the second
// key, then a stable sort by the first.
void BM_Peer_SortTwoColumns(benchmark::State &state)
{
    Peer &p = PeerOf(int(state.range(0)));
    for (auto _ : state) {
        p.proxy.sort(1, Qt::DescendingOrder);
        p.proxy.sort(3, Qt::AscendingOrder);
        state.PauseTiming();
        p.proxy.sort(-1);
        state.ResumeTiming();
    }
}

void BM_Peer_FilterContains(benchmark::State &state)
{
    Peer &p = PeerOf(int(state.range(0)));
    p.proxy.setFilterKeyColumn(2);
    for (auto _ : state) {
        p.proxy.setFilterFixedString(QStringLiteral("alpha"));
        state.PauseTiming();
        state.counters["shown"] = p.proxy.rowCount();
        p.proxy.setFilterFixedString(QString());
        state.ResumeTiming();
    }
}

void BM_Peer_FilterRemove(benchmark::State &state)
{
    Peer &p = PeerOf(int(state.range(0)));
    p.proxy.setFilterKeyColumn(2);
    for (auto _ : state) {
        state.PauseTiming();
        p.proxy.setFilterFixedString(QStringLiteral("alpha"));
        state.ResumeTiming();
        p.proxy.setFilterFixedString(QString());
    }
}

// A lower bound at full size: the same column's texts in a vector, sorted
// by std::stable_sort (row numbers alongside); numbers converted first.
struct StdPeer
{
    std::vector<QString> numbers, texts;
    explicit StdPeer(int rows)
    {
        std::mt19937 rng(42);
        for (int r = 1; r <= rows; ++r)
            for (int c = 0; c < Cols; ++c) {
                QString t = CellText(c, r, rng);
                if (c == 1)
                    numbers.push_back(std::move(t));
                else if (c == 2)
                    texts.push_back(std::move(t));
            }
    }
};

StdPeer &StdPeerOf(int rows)
{
    static std::unique_ptr<StdPeer> p;
    if (!p || int(p->texts.size()) != rows)
        p = std::make_unique<StdPeer>(rows);
    return *p;
}

void BM_StdStableSort_Numeric(benchmark::State &state)
{
    StdPeer &p = StdPeerOf(int(state.range(0)));
    for (auto _ : state) {
        std::vector<std::pair<double, int>> keys(p.numbers.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            keys[i] = {p.numbers[i].toDouble(), int(i)};
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        benchmark::DoNotOptimize(keys.data());
    }
}

void BM_StdStableSort_Text(benchmark::State &state)
{
    StdPeer &p = StdPeerOf(int(state.range(0)));
    for (auto _ : state) {
        std::vector<std::pair<QString, int>> keys(p.texts.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            keys[i] = {p.texts[i], int(i)};
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        benchmark::DoNotOptimize(keys.data());
    }
}

#define TABLE_BENCH(fn)                                                                                            \
    BENCHMARK(fn)->Arg(BenchCount(100000))->Arg(BenchCount(1000000))->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
#define PEER_BENCH(fn) BENCHMARK(fn)->Arg(BenchCount(100000))->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
// The proxy at full size: one sort of a million rows takes it seconds. Its
// filter removal is left out there: it took about a minute a time (380 ms at
// 100,000 rows, see the standard items' peer).
#define PROXY_PEER_BENCH(fn) BENCHMARK(fn)->Arg(BenchCount(1000000))->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

PROXY_PEER_BENCH(BM_ProxyPeer_SortNumeric)
TABLE_BENCH(BM_Grid_SortNumeric)
PEER_BENCH(BM_Peer_SortNumeric)
BENCHMARK(BM_StdStableSort_Numeric)->Arg(BenchCount(1000000))->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
PROXY_PEER_BENCH(BM_ProxyPeer_SortText)
TABLE_BENCH(BM_Grid_SortText)
PEER_BENCH(BM_Peer_SortText)
BENCHMARK(BM_StdStableSort_Text)->Arg(BenchCount(1000000))->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
PROXY_PEER_BENCH(BM_ProxyPeer_SortTwoColumns)
TABLE_BENCH(BM_Grid_SortTwoColumns)
PEER_BENCH(BM_Peer_SortTwoColumns)
PROXY_PEER_BENCH(BM_ProxyPeer_FilterContains)
TABLE_BENCH(BM_Grid_FilterContains)
PEER_BENCH(BM_Peer_FilterContains)
TABLE_BENCH(BM_Grid_FilterRemove)
PEER_BENCH(BM_Peer_FilterRemove)

} // namespace
