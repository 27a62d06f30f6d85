// The table dialogs at the largest tables they hold: the Modbus RTU request
// dialog with 1,000 read and 1,000 write requests, the BACnet object dialog
// with 1,000 read and 1,000 write objects (its object limit). Measured: the
// show (clear, number, read the file into the grids, paint once) and OK (take
// the rows back, check every row, write the file). The peer: the same cells
// put into Qt's QStandardItemModel shown in a QTableView.

#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "platform/services/message_box_service.h"
#include "platform/ui/application.h"
#include "tables/points/bacnet_object_forms.h"
#include "tables/points/modbus_request_forms.h"
#include "tables/points/bacnet_objects_table.h"
#include "tables/points/modbus_requests_table.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

class TCountingBoxes : public IMessageBoxService
{
public:
    TModalResult Show(const QString &text, const QString &, TMsgIcon, TMsgButtons) override
    {
        ++Count;
        Last = text;
        return mrYes;
    }
    int Count = 0;
    QString Last;
};

struct TWorld
{
    TWorld()
    {
        static int argc = 1;
        static char name[] = "table_dialogs_bench";
        static char *argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = new QApplication(argc, argv);
        Application->Initialize();
        Set_Default_Texts();
        Create_Shared_Lists();
        SetMessageBoxes(&Boxes);
        ModbusM_SetAccess_File = Dir.filePath(QStringLiteral("ModbusM_SetAccess.xml"));
        BACnet_SetAccess_File = Dir.filePath(QStringLiteral("ModbusM_BACnet_SetAccess.xml"));
        ParGen_File = Dir.filePath(QStringLiteral("ParGen.xml"));
        Converter_Type = 0;

        std::vector<TTable_Rows> requests(2);
        for (int i = 0; i < 1000; ++i) {
            const QString pos = QString::number(i);
            requests[0].push_back({QString(), "1", "Holding Register", "0", "1", "1000", "3", pos, "0", "N", "Little",
                                   "None", "N", "N", QStringLiteral("read %1").arg(i)});
            requests[1].push_back({QString(), "2", "Holding Register", "0", "1", "1000", "N", "3", pos, "0", "N",
                                   "Little", "None", "N", "N", "N", QStringLiteral("write %1").arg(i)});
        }
        Write_Table_File(ModbusM_SetAccess_File, modbus_tables::Root_Name(), modbus_tables::Version_Comment(false),
                         modbus_tables::Shapes(false), requests);
        std::vector<TTable_Rows> objects(2);
        for (int i = 0; i < 1000; ++i) {
            const QString pos = QString::number(i);
            objects[0].push_back({QString(), "Analog Input", "95", pos, "0", "1", QStringLiteral("AI %1").arg(i)});
            objects[1].push_back({QString(), "Analog Value", "95", pos, "0", "4", QStringLiteral("AV %1").arg(i)});
        }
        const bacnet_tables::TObject_Edition edition = bacnet_tables::Edition_Of(0);
        Write_Table_File(BACnet_SetAccess_File, bacnet_tables::Root_Name(), edition.Comment,
                         bacnet_tables::Shapes(edition, 1439, 1439), objects);
        Requests = requests;
        Application->CreateForm(FSetAccess);
        Application->CreateForm(FBACnetSetAccess);
    }
    // Forms are windows: they must go while Qt's own statics still live
    // (a window's destructor asks Qt's thread storage, which an exit handler
    // run after Qt's statics would find destroyed), and before the
    // QApplication, so that the application object's own destructor at exit
    // finds nothing left to destroy.
    ~TWorld()
    {
        Application->DestroyForms();
        FSetAccess = nullptr;
        FBACnetSetAccess = nullptr;
        SetMessageBoxes(nullptr);
        delete App;
    }
    QApplication *App;
    QTemporaryDir Dir;
    TCountingBoxes Boxes;
    std::vector<TTable_Rows> Requests;
};

TWorld *The_World = nullptr;

TWorld &World()
{
    if (!The_World)
        The_World = new TWorld;
    return *The_World;
}

void Show_Once(TTable_Editor_Form *form)
{
    form->FormShow(nullptr);
    form->Show();
    QApplication::processEvents();
    form->Hide();
}

void BM_ModbusRequests_LoadAndShow(benchmark::State &state)
{
    TWorld &w = World();
    for (auto _ : state)
        Show_Once(FSetAccess);
    if (w.Boxes.Count)
        state.SkipWithError(qPrintable(w.Boxes.Last));
}
BENCHMARK(BM_ModbusRequests_LoadAndShow)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ModbusRequests_OK(benchmark::State &state)
{
    TWorld &w = World();
    FSetAccess->FormShow(nullptr);
    for (auto _ : state) {
        FSetAccess->SetModalResult(mrNone);
        FSetAccess->Btn_OKClick(nullptr);
    }
    if (w.Boxes.Count || FSetAccess->ModalResult() != mrOk)
        state.SkipWithError(qPrintable(w.Boxes.Last));
}
BENCHMARK(BM_ModbusRequests_OK)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BACnetObjects_LoadAndShow(benchmark::State &state)
{
    TWorld &w = World();
    for (auto _ : state)
        Show_Once(FBACnetSetAccess);
    if (w.Boxes.Count)
        state.SkipWithError(qPrintable(w.Boxes.Last));
}
BENCHMARK(BM_BACnetObjects_LoadAndShow)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BACnetObjects_OK(benchmark::State &state)
{
    TWorld &w = World();
    FBACnetSetAccess->FormShow(nullptr);
    for (auto _ : state) {
        FBACnetSetAccess->SetModalResult(mrNone);
        FBACnetSetAccess->Btn_OKClick(nullptr);
    }
    if (w.Boxes.Count || FBACnetSetAccess->ModalResult() != mrOk)
        state.SkipWithError(qPrintable(w.Boxes.Last));
}
BENCHMARK(BM_BACnetObjects_OK)->Unit(benchmark::kMillisecond)->Iterations(10);

// Peer: the request cells of both tables into two standard item models, the first shown.
void BM_Peer_QStandardItemModel_Show(benchmark::State &state)
{
    TWorld &w = World();
    for (auto _ : state) {
        QStandardItemModel read(2001, 15), write(2001, 17);
        QStandardItemModel *models[] = {&read, &write};
        for (int t = 0; t < 2; ++t)
            for (size_t r = 0; r < w.Requests[size_t(t)].size(); ++r) {
                const TTable_Row &row = w.Requests[size_t(t)][r];
                for (int c = 1; c < row.size(); ++c)
                    models[t]->setItem(int(r) + 1, c, new QStandardItem(row[c]));
            }
        QTableView view;
        view.setModel(&read);
        view.resize(1165, 228);
        view.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(write.rowCount());
    }
}
BENCHMARK(BM_Peer_QStandardItemModel_Show)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

// Our own entry: the world is taken down after the run, while every static
// of Qt and of the program still lives.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete The_World;
    The_World = nullptr;
    return 0;
}
