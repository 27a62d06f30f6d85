// Sorting, saving and loading a tree of 1,000,000 nodes (1,000 parents with
// 999 children each). Peer: QStandardItemModel sorting the same tree (the
// same keys) in the same run.

#include "controls/tree/base_tree.h"
#include "controls/tree/string_tree.h"
#include "platform/rtl/streams.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStandardItemModel>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>
#include "bench_peer.h"
#include "bench_scale.h"
#include "bench_source.h"

namespace tree_ops_bench {

// Times sorting, streaming, CSV export and clipboard copying on a two-level tree whose nodes carry
// one int each. Keys supplies repeatable pseudo-random values, BuildTree turns them into a tree,
// and SetKeys puts them back before each timed sort. The Qt peer and the tree sort both start from
// the keys of seed 1; the peer is registered first, so its "sort" time is recorded before the tree
// reports against it.
LW_BENCH_SOURCE(tree_ops_bench)

namespace {

constexpr int Parents = 1000;
// A full run has 1000 * 999 children plus 1000 parents = 1,000,000 nodes; a smoke run has 1000 * 9
// + 1000 = 10,000.
const int ChildrenEach = BenchSmoke() ? 9 : 999;

std::vector<int> Keys(unsigned seed)
{
    // The engine depends on the seed alone, so equal seeds give equal keys in each run; the values
    // stay within 0..99999.
    std::mt19937 random(seed);
    std::vector<int> keys(size_t(Parents) * ChildrenEach);
    for (int &k : keys)
        k = int(random() % 100000);
    return keys;
}

std::unique_ptr<TBaseNodeTree> BuildTree(const std::vector<int> &keys)
{
    auto tree = std::make_unique<TBaseNodeTree>(nullptr);
    tree->SetNodeDataSize(4);
    tree->BeginUpdate();
    size_t k = 0;
    for (int p = 0; p < Parents; ++p) {
        // Parents take no key: k moves on only for children, so keys must hold at least Parents *
        // ChildrenEach values.
        PTreeNode parent = tree->AddChild(nullptr);
        for (int c = 0; c < ChildrenEach; ++c)
            *tree->GetNodeData<int>(tree->AddChild(parent)) = keys[k++];
    }
    tree->EndUpdate();
    return tree;
}

// Writes by position, not by node: the walk follows the current sibling order, so after a sort the
// first child of a parent again gets that parent's first key, and the children are back in
// unsorted key order.
void SetKeys(TBaseNodeTree &tree, const std::vector<int> &keys)
{
    size_t k = 0;
    for (PTreeNode p = tree.GetFirstChildNoInit(nullptr); p; p = tree.GetNextSiblingNoInit(p))
        for (PTreeNode c = tree.GetFirstChildNoInit(p); c; c = tree.GetNextSiblingNoInit(c))
            *tree.GetNodeData<int>(c) = keys[k++];
}

void BM_PeerQStandardItemModelSortChildrenOf1000Parents(benchmark::State &state)
{
    const std::vector<int> keys = Keys(1);
    QStandardItemModel model;
    std::vector<QStandardItem *> parents;
    size_t k = 0;
    for (int p = 0; p < Parents; ++p) {
        auto *parent = new QStandardItem();
        QList<QStandardItem *> children;
        children.reserve(ChildrenEach);
        for (int c = 0; c < ChildrenEach; ++c) {
            auto *item = new QStandardItem();
            item->setData(keys[k++], Qt::DisplayRole);
            children.append(item);
        }
        // appendRows hands the items to the parent and appendRow hands the parent to the model,
        // which frees them all; the pointers kept in parents are only borrowed.
        parent->appendRows(children);
        model.appendRow(parent);
        parents.push_back(parent);
    }
    TLapClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        // Puts the unsorted keys back by child position, outside the timing; otherwise iterations
        // after the first would sort rows already in order.
        k = 0;
        for (QStandardItem *parent : parents)
            for (int c = 0; c < ChildrenEach; ++c)
                parent->child(c)->setData(keys[k++], Qt::DisplayRole);
        state.ResumeTiming();
        // The lap lives to the end of the loop body, so it spans the sorts but not the refill
        // above.
        TLapClock::TLap lap(clock);
        for (QStandardItem *parent : parents)
            parent->sortChildren(0);
    }
    RecordPeer(state, "sort", clock.Seconds());
}
BENCHMARK(BM_PeerQStandardItemModelSortChildrenOf1000Parents)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

// range(0): 0 = the comparison reads the keys through GetNodeData (checked),
// 1 = straight from the record (TTreeNode::Data).
void BM_TreeSortChildrenOf1000Parents(benchmark::State &state)
{
    const std::vector<int> keys = Keys(1);
    auto tree = BuildTree(keys);
    if (state.range(0) == 0)
        tree->OnCompareNodes = [](TBaseNodeTree *sender, PTreeNode a, PTreeNode b, TColumnIndex, int &result) {
            // Keys lie in 0..99999, so the difference cannot overflow: 5 against 99999 gives
            // -99994, which marks a as the smaller.
            result = *sender->GetNodeData<int>(a) - *sender->GetNodeData<int>(b);
        };
    else
        tree->OnCompareNodes = [](TBaseNodeTree *, PTreeNode a, PTreeNode b, TColumnIndex, int &result) {
            result = *reinterpret_cast<const int *>(a->Data()) - *reinterpret_cast<const int *>(b->Data());
        };
    TLapClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        SetKeys(*tree, keys);
        state.ResumeTiming();
        TLapClock::TLap lap(clock);
        // The update bracket is inside the lap, so whatever EndUpdate does after the 1000 sorts
        // counts towards the time.
        tree->BeginUpdate();
        for (PTreeNode p = tree->GetFirstChildNoInit(nullptr); p; p = tree->GetNextSiblingNoInit(p))
            tree->Sort(p, NoColumn, sdAscending, false);
        tree->EndUpdate();
    }
    ReportAgainstPeer(state, "sort", clock.Seconds());
}
BENCHMARK(BM_TreeSortChildrenOf1000Parents)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));


void BM_TreeSaveToStream(benchmark::State &state)
{
    auto tree = BuildTree(Keys(2));
    for (auto _ : state) {
        TMemoryStream stream;
        tree->SaveToStream(stream);
        benchmark::DoNotOptimize(stream.Size());
    }
}
BENCHMARK(BM_TreeSaveToStream)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

void BM_TreeLoadFromStream(benchmark::State &state)
{
    auto tree = BuildTree(Keys(3));
    TMemoryStream stream;
    tree->SaveToStream(stream);
    TBaseNodeTree target(nullptr);
    target.SetNodeDataSize(4);
    for (auto _ : state) {
        // Each load must begin at the start of the saved data; the save before the loop has moved
        // the position past it.
        stream.SetPosition(0);
        target.LoadFromStream(stream);
        benchmark::DoNotOptimize(target.RootNode()->TotalCount);
    }
}
BENCHMARK(BM_TreeLoadFromStream)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

void BM_TreeCsvExport(benchmark::State &state)
{
    const std::vector<int> keys = Keys(4);
    TNodeStringTree tree(nullptr);
    tree.SetNodeDataSize(4);
    // Only normal text is supplied; for other text types the string stays as it came in.
    tree.OnGetText = [](TBaseNodeTree *, PTreeNode node, TColumnIndex, TVSTTextType type, QString &text) {
        if (type == ttNormal)
            text = QString::number(*reinterpret_cast<const int *>(node->Data()));
    };
    tree.BeginUpdate();
    size_t k = 0;
    for (int p = 0; p < Parents; ++p) {
        PTreeNode parent = tree.AddChild(nullptr);
        for (int c = 0; c < ChildrenEach; ++c)
            *tree.GetNodeData<int>(tree.AddChild(parent)) = keys[k++];
    }
    tree.EndUpdate();
    for (auto _ : state) {
        const QByteArray csv = tree.ContentToClipboard(QStringLiteral("CSV"), tstAll);
        benchmark::DoNotOptimize(csv.size());
    }
}
BENCHMARK(BM_TreeCsvExport)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

// 100 parents with 999 children each, all selected, copied to the
// clipboard: the node records and the HTML, RTF, CSV and text renderings.
void BM_TreeCopy100000NodesToClipboard(benchmark::State &state)
{
    static int argc = 1;
    static char name[] = "tree_ops_bench";
    static char *argv[] = {name, nullptr};
    // Qt picks the platform plugin while the application object is built, so the variable must be
    // set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
    TNodeStringTree tree(nullptr);
    tree.SetNodeDataSize(4);
    tree.OnGetText = [](TBaseNodeTree *, PTreeNode node, TColumnIndex, TVSTTextType type, QString &text) {
        if (type == ttNormal)
            text = QString::number(*reinterpret_cast<const int *>(node->Data()));
    };
    // The options are read, extended and set back as a whole, which keeps the others;
    // multi-selection is turned on before SelectAll needs it.
    TTreeSelectionOptions s = tree.TreeOptions().SelectionOptions();
    s.Include(toMultiSelect);
    tree.TreeOptions().SetSelectionOptions(s);
    tree.BeginUpdate();
    for (int p = 0; p < 100; ++p) {
        PTreeNode parent = tree.AddChild(nullptr);
        *tree.GetNodeData<int>(parent) = p;
        for (int c = 0; c < ChildrenEach; ++c)
            *tree.GetNodeData<int>(tree.AddChild(parent)) = c;
    }
    tree.EndUpdate();
    tree.SelectAll(false);
    for (auto _ : state) {
        tree.CopyToClipboard();
        benchmark::DoNotOptimize(QGuiApplication::clipboard()->mimeData());
    }
    // With everything selected this is 100 + 100 * 999 = 100,000 in a full run and 1000 in a smoke
    // run.
    state.counters["nodes"] = double(tree.SelectedCount());
}
BENCHMARK(BM_TreeCopy100000NodesToClipboard)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

} // namespace

} // namespace tree_ops_bench
