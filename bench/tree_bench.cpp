// The tree model with 1,000,000 nodes (1,000 parents x 999 children, 16 bytes
// of user data each), side by side with Qt's QStandardItemModel building the
// same tree in the same run. Both sides time the build alone: each one's
// destruction runs with the clock stopped (the tree takes over the node range
// of the tree before it; Qt's items come from the C library's heap).
//
// Targets: build < 150 ms; <= 48 bytes per node beyond the user data; a full
// GetNext walk < 10 ms; GetNodeAt / AbsoluteIndex of the last node < 1 ms once
// the position cache is built.

#include "controls/tree/base_tree.h"

#include <QByteArray>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>
#include <memory>
#include "bench_peer.h"
#include "bench_scale.h"

namespace {

constexpr int Parents = 1000;
const int ChildrenPerParent = BenchSmoke() ? 9 : 999;
constexpr int UserDataSize = 16;
const double NodeCount = Parents * (1.0 + ChildrenPerParent);

std::unique_ptr<TBaseNodeTree> BuildTree()
{
    auto tree = std::make_unique<TBaseNodeTree>(nullptr);
    tree->SetNodeDataSize(UserDataSize);
    tree->BeginUpdate();
    for (int p = 0; p < Parents; ++p) {
        PTreeNode parent = tree->AddChild(nullptr);
        std::memcpy(tree->GetNodeData(parent), &p, sizeof p);
        for (int c = 0; c < ChildrenPerParent; ++c) {
            PTreeNode child = tree->AddChild(parent);
            std::memcpy(tree->GetNodeData(child), &c, sizeof c);
        }
    }
    tree->EndUpdate();
    return tree;
}

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

void BM_QStandardItemModelBuild(benchmark::State &state)
{
    double bytesPerNode = 0;
    TLapClock clock;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        std::unique_ptr<QStandardItemModel> model;
        {
            TLapClock::TLap lap(clock);
            model = std::make_unique<QStandardItemModel>();
            QStandardItem *root = model->invisibleRootItem();
            const QByteArray data(UserDataSize, '\0');
            for (int p = 0; p < Parents; ++p) {
                auto *parent = new QStandardItem;
                parent->setData(data, Qt::UserRole);
                QList<QStandardItem *> children;
                children.reserve(ChildrenPerParent);
                for (int c = 0; c < ChildrenPerParent; ++c) {
                    auto *child = new QStandardItem;
                    // A copy of its own per node, as the tree's user data is.
                    child->setData(QByteArray(data.constData(), UserDataSize), Qt::UserRole);
                    children.append(child);
                }
                parent->appendRows(children);
                root->appendRow(parent);
            }
        }
        state.PauseTiming();
        bytesPerNode = double(HeapInUse() - before) / NodeCount;
        model.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_node"] = bytesPerNode;
    state.counters["overhead_per_node"] = bytesPerNode - UserDataSize;
    RecordPeer(state, "build", clock.Seconds());
}
BENCHMARK(BM_QStandardItemModelBuild)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void BM_TreeBuild(benchmark::State &state)
{
    double bytesPerNode = 0;
    TLapClock clock;
    for (auto _ : state) {
        std::unique_ptr<TBaseNodeTree> tree;
        {
            TLapClock::TLap lap(clock);
            tree = BuildTree();
        }
        state.PauseTiming();
        bytesPerNode = double(tree->Store().BytesInUse()) / (NodeCount + 1);
        tree.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_node"] = bytesPerNode;
    state.counters["overhead_per_node"] = bytesPerNode - UserDataSize;
    ReportAgainstPeer(state, "build", clock.Seconds());
}
BENCHMARK(BM_TreeBuild)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));


TBaseNodeTree &SharedTree()
{
    static std::unique_ptr<TBaseNodeTree> tree = [] {
        auto t = BuildTree();
        // Every node shown, so the last node is row 1,000,000.
        t->BeginUpdate();
        for (PTreeNode p = t->GetFirstNoInit(); p; p = t->GetNextSiblingNoInit(p))
            t->SetExpanded(p, true);
        t->EndUpdate();
        return t;
    }();
    return *tree;
}

void BM_TreeGetNextWalk(benchmark::State &state)
{
    TBaseNodeTree &tree = SharedTree();
    size_t visited = 0;
    for (auto _ : state) {
        visited = 0;
        for (PTreeNode n = tree.GetFirst(); n; n = tree.GetNext(n))
            ++visited;
        benchmark::DoNotOptimize(visited);
    }
    state.counters["nodes"] = double(visited);
}
BENCHMARK(BM_TreeGetNextWalk)->Unit(benchmark::kMillisecond);

void BM_TreeNodeAtLastRow(benchmark::State &state)
{
    TBaseNodeTree &tree = SharedTree();
    tree.ValidateCache();
    const PTreeNode last = tree.GetLastNoInit();
    const int y = int(tree.RootNode()->TotalHeight - tree.RootNode()->NodeHeight) - 1;
    for (auto _ : state) {
        int top = 0;
        PTreeNode hit = tree.GetNodeAt(0, y, false, top);
        if (hit != last)
            state.SkipWithError("GetNodeAt missed the last node");
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_TreeNodeAtLastRow)->Unit(benchmark::kMicrosecond);

void BM_TreeAbsoluteIndexOfLast(benchmark::State &state)
{
    TBaseNodeTree &tree = SharedTree();
    const PTreeNode last = tree.GetLastNoInit();
    for (auto _ : state) {
        const uint32_t index = tree.AbsoluteIndex(last);
        if (index != uint32_t(NodeCount) - 1)
            state.SkipWithError("wrong absolute index");
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(BM_TreeAbsoluteIndexOfLast)->Unit(benchmark::kMicrosecond);

} // namespace
