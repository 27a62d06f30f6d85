// The M-Bus network editor with a network of 250 nodes x 50 variables.
//
// Targets: load + show the editor (read M_Bus.xml, fill the tree) < 150 ms;
// OK (write the whole file) < 100 ms. The peer in the same run: filling a
// QTreeWidget directly with the same items, which is what the tree costs at
// the least.

#include "app/converter_types.h"
#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/cell_editors/register_cell_editors.h"
#include "mbus/editor/mbus_network.h"
#include "mbus/editor/meter_bus_form.h"
#include "platform/services/modal_runner.h"
#include "platform/ui/application.h"
#include "platform/xml/xml_document.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include "bench_scale.h"

namespace {

constexpr int Nodes = 250;
constexpr int Variables = 50;

QApplication *The_App = nullptr;

QApplication &App()
{
    static int argc = 1;
    static char name[] = "mbus_editor_bench";
    static char *argv[] = {name, nullptr};
    if (!The_App) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        The_App = new QApplication(argc, argv);
    }
    return *The_App;
}

std::vector<TNodo> Network(int nodeCount = Nodes, int variableCount = Variables)
{
    std::vector<TNodo> nodes;
    for (int i = 0; i < nodeCount; ++i) {
        TNodo n;
        n.Enable = true;
        n.Node_ID_Primary = i;
        n.Node_ID_Secondary = 10000000 + i;
        n.Description = QStringLiteral("Meter %1").arg(i);
        for (int j = 0; j < variableCount; ++j) {
            TVariabile v;
            v.Enable = true;
            v.Description = QStringLiteral("Value %1 (U0S%2T0)").arg(j).arg(j);
            v.Type_Of_Data = j % 26;
            v.Position = j % 100 + 1;
            v.BACnet_EngUnit = 95;
            n.Var_List.push_back(v);
        }
        nodes.push_back(n);
    }
    return nodes;
}

// Shows the window (the editor loads the network as it is shown), lets it
// paint once and closes it: what a modal showing costs without the user.
class TAt_Once_Runner : public IModalRunner
{
public:
    TModalResult Run(QWidget *window, const std::function<TModalResult()> &) override
    {
        window->show();
        QApplication::processEvents();
        return mrCancel;
    }
};

struct TSetup
{
    TSetup()
    {
        App();
        Set_Default_Texts();
        Converter_Type = converter::MBus;
        MBus_File = Dir.filePath(QStringLiteral("M_Bus.xml"));
        Write_MBus_Network(MBus_File, Network(), Converter_Type);
        SetModalRunner(&Runner);
        FMeter_Bus.Create();
    }
    // The editor is a window: it goes while Qt still runs, before the
    // application object (see main).
    ~TSetup()
    {
        Application->DestroyForms();
        FMeter_Bus = nullptr;
        SetModalRunner(nullptr);
    }
    QTemporaryDir Dir;
    TAt_Once_Runner Runner;
};

TSetup *The_Setup = nullptr;

TSetup &Setup()
{
    if (!The_Setup)
        The_Setup = new TSetup;
    return *The_Setup;
}

void BM_LoadAndShowEditor(benchmark::State &state)
{
    Setup();
    for (auto _ : state) {
        FMeter_Bus->ShowModal();
        benchmark::DoNotOptimize(FMeter_Bus->Nodi_List.size());
    }
    state.counters["nodes"] = double(FMeter_Bus->Nodi_List.size());
}
BENCHMARK(BM_LoadAndShowEditor)->Unit(benchmark::kMillisecond);

void BM_OkWritesNetwork(benchmark::State &state)
{
    Setup();
    for (auto _ : state) {
        // The editor as the user has it before OK: the network loaded, the tree full.
        state.PauseTiming();
        FMeter_Bus->ShowModal();
        state.ResumeTiming();
        FMeter_Bus->PbButton2Click(nullptr);
    }
    state.counters["nodes"] = double(Nodes);
}
BENCHMARK(BM_OkWritesNetwork)->Unit(benchmark::kMillisecond);

// A damaged or huge network of 100,000 elements (9,091 nodes of 10
// variables): the editor opens it in well under a second.
void BM_LoadAndShowEditor_100k_Elements(benchmark::State &state)
{
    Setup();
    // The smoke run of the test build opens a fifth of it: the same road.
    Write_MBus_Network(MBus_File, Network(BenchCount(9091), 10), Converter_Type);
    for (auto _ : state) {
        FMeter_Bus->ShowModal();
        benchmark::DoNotOptimize(FMeter_Bus->Nodi_List.size());
    }
    state.counters["nodes"] = double(FMeter_Bus->Nodi_List.size());
    Write_MBus_Network(MBus_File, Network(), Converter_Type);
}
BENCHMARK(BM_LoadAndShowEditor_100k_Elements)->Unit(benchmark::kMillisecond);

// The peer of the OK's write: the same network through a document tree
// (built, then saved), as the file was written before it went out element by
// element.
void BM_Peer_DocumentTreeWrite(benchmark::State &state)
{
    Setup();
    const std::vector<TNodo> nodes = Network();
    const QString file = Setup().Dir.filePath(QStringLiteral("M_Bus_peer.xml"));
    for (auto _ : state) {
        TXmlDocument doc;
        Build_MBus_Network(doc, nodes, Converter_Type);
        doc.SaveToFile(file);
    }
}
BENCHMARK(BM_Peer_DocumentTreeWrite)->Unit(benchmark::kMillisecond);

// The write alone, element by element.
void BM_WriteNetworkFile(benchmark::State &state)
{
    Setup();
    const std::vector<TNodo> nodes = Network();
    const QString file = Setup().Dir.filePath(QStringLiteral("M_Bus_peer.xml"));
    for (auto _ : state)
        Write_MBus_Network(file, nodes, Converter_Type);
}
BENCHMARK(BM_WriteNetworkFile)->Unit(benchmark::kMillisecond);

// The peer: the same 12,751 items straight into a QTreeWidget.
void BM_Peer_QTreeWidgetFill(benchmark::State &state)
{
    App();
    for (auto _ : state) {
        QTreeWidget tree;
        auto *root = new QTreeWidgetItem(QStringList{QStringLiteral("M-Bus Network")});
        tree.addTopLevelItem(root);
        for (int i = 0; i < Nodes; ++i) {
            auto *node = new QTreeWidgetItem(root, QStringList{QStringLiteral("ID %1 - Meter %1").arg(i)});
            for (int j = 0; j < Variables; ++j)
                new QTreeWidgetItem(node, QStringList{QStringLiteral("VAR - Value %1").arg(j)});
        }
        root->setExpanded(true);
        benchmark::DoNotOptimize(tree.topLevelItemCount());
    }
}
BENCHMARK(BM_Peer_QTreeWidgetFill)->Unit(benchmark::kMillisecond);

} // namespace

// Our own entry: the editor and the application go after the run, while
// every static of Qt and of the program still lives.
int main(int argc, char **argv)
{
    RegisterGridCellEditors();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete The_Setup;
    delete The_App;
    return 0;
}
