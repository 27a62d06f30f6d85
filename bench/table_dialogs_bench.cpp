// The table dialogs at the largest tables they hold: the Modbus RTU request
// dialog with 1,000 read and 1,000 write requests, the BACnet object dialog
// with 1,000 read and 1,000 write objects (its object limit), and the tables
// of the other editions full: 512 KNX requests, 512 DMX channels, 496 SNMP
// manager requests (version 3), 256 + 256 SNMP trap rows; the CAN receive
// frame table with 500 frames and their byte map (8 bytes each, every
// position once), the SDO server table with 500 + 500 objects and the SDO
// client table with 256 + 256 transfers. Measured: the
// show (clear, number, read the file into the grids, paint once) and OK (take
// the rows back, check every row, write the file). The peer: the same cells
// put into Qt's QStandardItemModel shown in a QTableView.

#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/cell_editors/register_cell_editors.h"
#include "platform/services/message_box_service.h"
#include "platform/ui/application.h"
#include "tables/points/bacnet_object_forms.h"
#include "tables/points/modbus_request_forms.h"
#include "tables/points/bacnet_objects_table.h"
#include "tables/points/modbus_requests_table.h"
#include "tables/frames/can_byte_map_forms.h"
#include "tables/frames/can_frame_forms.h"
#include "tables/frames/sdo_forms.h"
#include "tables/points/dmx_defval_form.h"
#include "tables/points/dmx_defval_table.h"
#include "tables/points/knx_access_form.h"
#include "tables/points/knx_access_table.h"
#include "tables/points/snmp_manager_form.h"
#include "tables/points/snmp_manager_table.h"
#include "tables/points/snmp_trap_form.h"
#include "tables/points/snmp_trap_table.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "bench_scale.h"

namespace {

class TCountingBoxes : public IMessageBoxService
{
public:
    // Answers at once with mrYes, so a dialog that raises a box does not stop the run waiting for
    // a click. The text is kept to serve as the benchmark's error message.
    TModalResult Show(const QString &text, const QString &, TMsgIcon, TMsgButtons) override
    {
        ++Count;
        Last = text;
        return mrYes;
    }
    // Never set back to 0: once a box has appeared, each benchmark that checks the count
    // afterwards reports an error too, with the text of the latest box.
    int Count = 0;
    QString Last;
};

// Everything the dialogs need, built in one go: application, texts, files, forms. The path globals
// point into Dir, so the files last only as long as this object.
struct TWorld
{
    TWorld()
    {
        // Static because QApplication keeps a reference to argc and uses argv for as long as it
        // lives.
        static int argc = 1;
        static char name[] = "table_dialogs_bench";
        static char *argv[] = {name, nullptr};
        // Must come before the QApplication is made, since Qt picks its platform plugin in that
        // constructor.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = new QApplication(argc, argv);
        Application->Initialize();
        Set_Default_Texts();
        Create_Shared_Lists();
        // Set before any form exists, so boxes raised by the forms reach the counter from the
        // start.
        SetMessageBoxes(&Boxes);
        ModbusM_SetAccess_File = Dir.filePath(QStringLiteral("ModbusM_SetAccess.xml"));
        BACnet_SetAccess_File = Dir.filePath(QStringLiteral("ModbusM_BACnet_SetAccess.xml"));
        ParGen_File = Dir.filePath(QStringLiteral("ParGen.xml"));
        Converter_Type = 0;

        // Page 0 holds the read requests and page 1 the write requests. Cells have no names, only
        // positions, so their order and number matter: a read row has 15 cells and a write row 17.
        // The first cell stays empty, and the peer benchmark skips it too.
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
        // The same 0 as Converter_Type above, so the file is written in the layout of the edition
        // that is set.
        const bacnet_tables::TObject_Edition edition = bacnet_tables::Edition_Of(0);
        Write_Table_File(BACnet_SetAccess_File, bacnet_tables::Root_Name(), edition.Comment,
                         bacnet_tables::Shapes(edition, 1439, 1439), objects);
        // Kept so that the peer benchmark can put exactly the same cells into Qt's models.
        Requests = requests;
        Write_Edition_Tables();
        FSetAccess.Create();
        FBACnetSetAccess.Create();
        FKNXAccess.Create();
        FDMXDefVal.Create();
        FSNMPManagerAccess.Create();
        FSNMP_Trap_Access.Create();
    }
    // Forms are windows: they must go while Qt's own statics still live
    // (a window's destructor asks Qt's thread storage, which an exit handler
    // run after Qt's statics would find destroyed), and before the
    // QApplication, so that the application object's own destructor at exit
    // finds nothing left to destroy.
    ~TWorld()
    {
        // The forms are destroyed here, and the pointers are cleared afterwards so that none is
        // left pointing at a destroyed form.
        Application->DestroyForms();
        FSetAccess = nullptr;
        FBACnetSetAccess = nullptr;
        FKNXAccess = nullptr;
        FDMXDefVal = nullptr;
        FSNMPManagerAccess = nullptr;
        FSNMP_Trap_Access = nullptr;
        // Boxes is a member of this object, so it must be taken out of service before it goes.
        SetMessageBoxes(nullptr);
        delete App;
    }
    // Sets the path globals and writes the full tables of the KNX, DMX and SNMP editions. The
    // constructor calls it before it creates their forms.
    void Write_Edition_Tables()
    {
        KNX_SetAccess_File = Dir.filePath(QStringLiteral("KNX_SetAccess.xml"));
        DMX_Default_Values_File = Dir.filePath(QStringLiteral("DMX_Default_Values.xml"));
        SNMP_Manager_File = Dir.filePath(QStringLiteral("SNMP_Manager.xml"));
        SNMP_Trap_File = Dir.filePath(QStringLiteral("SNMP_Trap.xml"));
        std::vector<TTable_Rows> knx(1), dmx(1), manager(1), traps(2);
        // Group addresses run from 1/1/1 to 1/1/255 and then start again, because i % 255 + 1
        // never gives 0: request 254 has 1/1/255 and request 255 has 1/1/1. Positions advance by
        // 2, up to 1022. The DMX value wraps after 255, while the channel label goes on counting
        // to 512.
        for (int i = 0; i < 512; ++i) {
            const QString n = QString::number(i);
            knx[0].push_back({QString(), "Y", QStringLiteral("1.1.%1").arg(i % 256), QStringLiteral("1/1/%1").arg(i % 255 + 1),
                              "Write", "Normal", "None", "0.5", "N", "N", "N", "Y", "Y", "1000", QString::number(i * 2),
                              "No", "2", "100", QStringLiteral("request %1").arg(i)});
            dmx[0].push_back({QString(), QString::number(i % 256), QStringLiteral("channel %1").arg(i + 1)});
        }
        for (int i = 0; i < 496; ++i)
            manager[0].push_back({QString(), "Y", "192.168.0.20", "3", "Ravine", QStringLiteral("1.3.6.1.4.1.%1").arg(i),
                                  "Int", "Get", "N", "N", "Y", "1000", QString::number(i), "2", "None", "N", "ops",
                                  "auth1", "priv1", "Auth Priv", "SHA", "AES", QStringLiteral("request %1").arg(i)});
        // The two trap pages differ in width: a read row has 15 cells and a write row 10, without
        // the three Y/N cells after the type, the time and the IP address.
        for (int i = 0; i < 256; ++i) {
            traps[0].push_back({QString(), "Y", "Ravine", "Int", "Y", "N", "Y", "1000", QString::number(i), "0", "16",
                                QStringLiteral("read%1").arg(i), "192.168.1.125", "None", QString()});
            traps[1].push_back({QString(), "Y", "Thimble", "Int", QString::number(i), "0", "16",
                                QStringLiteral("write%1").arg(i), "None", QString()});
        }
        Write_Table_File(KNX_SetAccess_File, knx_table::Root_Name(), knx_table::Version_Comment(16), knx_table::Shapes(), knx);
        Write_Table_File(DMX_Default_Values_File, dmx_table::Root_Name(), dmx_table::Version_Comment(18),
                         dmx_table::Shapes(), dmx);
        Write_Table_File(SNMP_Manager_File, snmp_manager_table::Root_Name(), snmp_manager_table::Version_Comment(19),
                         snmp_manager_table::Shapes(), manager);
        Write_Table_File(SNMP_Trap_File, snmp_trap_table::Root_Name(), snmp_trap_table::Version_Comment(17),
                         snmp_trap_table::Shapes(), traps);
    }

    QApplication *App;
    QTemporaryDir Dir;
    TCountingBoxes Boxes;
    std::vector<TTable_Rows> Requests;
};

// A plain pointer and not a static object, so that main decides when the world is taken down.
TWorld *The_World = nullptr;

// Builds the world at the first call and returns the same one afterwards. The benchmarks call it
// before their loops, so the building is not timed.
TWorld &World()
{
    if (!The_World)
        The_World = new TWorld;
    return *The_World;
}

// One measured showing. Calling FormShow directly loads the table, and processEvents carries out
// the paint that Show has only queued. Hiding the form at the end makes the Show of the next
// iteration a real showing again.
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
    // Checked once after the loop: a dialog that complained has not done the work to be measured,
    // so its time is reported as an error.
    if (w.Boxes.Count)
        state.SkipWithError(qPrintable(w.Boxes.Last));
}
BENCHMARK(BM_ModbusRequests_LoadAndShow)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

void BM_ModbusRequests_OK(benchmark::State &state)
{
    TWorld &w = World();
    // Fills the grids once, before the timing. The loop then measures only the OK, each time on
    // the same loaded rows.
    FSetAccess->FormShow(nullptr);
    for (auto _ : state) {
        // Clears the mrOk of the previous iteration. The check after the loop therefore tells
        // whether the last OK was really accepted.
        FSetAccess->SetModalResult(mrNone);
        FSetAccess->Btn_OKClick(nullptr);
    }
    if (w.Boxes.Count || FSetAccess->ModalResult() != mrOk)
        state.SkipWithError(qPrintable(w.Boxes.Last));
}
BENCHMARK(BM_ModbusRequests_OK)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

void BM_BACnetObjects_LoadAndShow(benchmark::State &state)
{
    TWorld &w = World();
    for (auto _ : state)
        Show_Once(FBACnetSetAccess);
    if (w.Boxes.Count)
        state.SkipWithError(qPrintable(w.Boxes.Last));
}
BENCHMARK(BM_BACnetObjects_LoadAndShow)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

void BM_BACnetObjects_OK(benchmark::State &state)
{
    TWorld &w = World();
    // As with the Modbus requests, the objects are loaded once and only the repeated OK is timed.
    FBACnetSetAccess->FormShow(nullptr);
    for (auto _ : state) {
        FBACnetSetAccess->SetModalResult(mrNone);
        FBACnetSetAccess->Btn_OKClick(nullptr);
    }
    if (w.Boxes.Count || FBACnetSetAccess->ModalResult() != mrOk)
        state.SkipWithError(qPrintable(w.Boxes.Last));
}
BENCHMARK(BM_BACnetObjects_OK)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

// The tables of the other editions, each full: show, then OK.
void Load_And_Show(benchmark::State &state, TTable_Editor_Form *form)
{
    TWorld &w = World();
    for (auto _ : state)
        Show_Once(form);
    if (w.Boxes.Count)
        state.SkipWithError(qPrintable(w.Boxes.Last));
}

// The form must already exist, because the caller passes its pointer by value. World() here
// returns the world the caller has built and is needed only for the message box count.
void OK(benchmark::State &state, TTable_Editor_Form *form)
{
    TWorld &w = World();
    form->FormShow(nullptr);
    for (auto _ : state) {
        form->SetModalResult(mrNone);
        form->Btn_OKClick(nullptr);
    }
    if (w.Boxes.Count || form->ModalResult() != mrOk)
        state.SkipWithError(qPrintable(w.Boxes.Last));
}

// The call to World() comes first for a reason: the form pointer is read when the arguments are
// evaluated, before the body of the called function runs, and it is the world's constructor that
// creates the form. The same holds for the seven functions below.
void BM_KNXAccess_LoadAndShow(benchmark::State &state) { World(); Load_And_Show(state, FKNXAccess); }
void BM_KNXAccess_OK(benchmark::State &state) { World(); OK(state, FKNXAccess); }
void BM_DMXDefaults_LoadAndShow(benchmark::State &state) { World(); Load_And_Show(state, FDMXDefVal); }
void BM_DMXDefaults_OK(benchmark::State &state) { World(); OK(state, FDMXDefVal); }
void BM_SNMPManager_LoadAndShow(benchmark::State &state) { World(); Load_And_Show(state, FSNMPManagerAccess); }
void BM_SNMPManager_OK(benchmark::State &state) { World(); OK(state, FSNMPManagerAccess); }
void BM_SNMPTrap_LoadAndShow(benchmark::State &state) { World(); Load_And_Show(state, FSNMP_Trap_Access); }
void BM_SNMPTrap_OK(benchmark::State &state) { World(); OK(state, FSNMP_Trap_Access); }
BENCHMARK(BM_KNXAccess_LoadAndShow)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));
BENCHMARK(BM_KNXAccess_OK)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));
BENCHMARK(BM_DMXDefaults_LoadAndShow)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));
BENCHMARK(BM_DMXDefaults_OK)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));
BENCHMARK(BM_SNMPManager_LoadAndShow)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));
BENCHMARK(BM_SNMPManager_OK)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));
BENCHMARK(BM_SNMPTrap_LoadAndShow)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));
BENCHMARK(BM_SNMPTrap_OK)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

// The CAN and CANopen tables, full, in a project folder of their own.
struct TFrames_World
{
    TFrames_World()
    {
        // The shared world must exist first: it makes the QApplication and installs the message
        // box counter that the forms created below rely on.
        World();
        CAN_Rec_Frames_File = Dir.filePath(QStringLiteral("CAN_Rec_Frames.xml"));
        CAN_Rec_Info_File = Dir.filePath(QStringLiteral("CAN_Rec_Info.xml"));
        SDO_Server_CANopen_File = Dir.filePath(QStringLiteral("SDO_Server_CANopen.xml"));
        SDO_Client_CANopen_File = Dir.filePath(QStringLiteral("SDO_Client_CANopen.xml"));
        using can_frames::TDirection;
        std::vector<TTable_Rows> frames(1);
        std::vector<can_byte_maps::TRecInfo> maps;
        // Each frame gets an entry in both files, in the same order. The identifiers are
        // hexadecimal, so frame 499 is 0x1f3. Its eight bytes take the positions i * 8 to i * 8 +
        // 7, that is 3992 to 3999 for the last of 500 frames, so no position is used twice.
        for (int i = 0; i < can_frames::Table_Rows; ++i) {
            frames[0].push_back({QString(), QStringLiteral("0x%1").arg(i, 0, 16), "2.0A (11 bits)", "8", "1000",
                                 QStringLiteral("frame %1").arg(i)});
            can_byte_maps::TRecInfo info;
            info.Dim = 8;
            for (int k = 0; k < 8; ++k)
                info.Pos[size_t(k)] = uint16_t(i * 8 + k);
            maps.push_back(info);
        }
        Write_Table_File(CAN_Rec_Frames_File, can_frames::Root_Name(TDirection::Receive), can_frames::Version_Comment(),
                         can_frames::Shapes(TDirection::Receive), frames);
        // Info_Rows turns the maps into table rows, and the braces make them the single page of
        // the file.
        Write_Table_File(CAN_Rec_Info_File, can_byte_maps::Root_Name(TDirection::Receive),
                         can_byte_maps::Version_Comment(), can_byte_maps::Info_Shapes(), {can_byte_maps::Info_Rows(maps)});
        for (const sdo_tables::TRole role : {sdo_tables::TRole::Server, sdo_tables::TRole::Client}) {
            const bool server = role == sdo_tables::TRole::Server;
            std::vector<TTable_Rows> pages(2);
            for (int p = 0; p < 2; ++p)
                for (int i = 0; i < sdo_tables::Table_Rows(role); ++i) {
                    // Four consecutive byte addresses per object: object 1 has 4 to 7, object 499
                    // has 1996 to 1999. Both pages use the same numbers.
                    const QString a = QString::number(i * 4);
                    const QStringList addresses = {a, QString::number(i * 4 + 1), QString::number(i * 4 + 2),
                                                   QString::number(i * 4 + 3)};
                    TTable_Row row;
                    row << QString();
                    // The client row has two more cells than the server row, one before the index
                    // and one after the "4".
                    if (server)
                        row << QStringLiteral("0x%1").arg(0x2000 + i, 0, 16) << "0" << "4";
                    else
                        row << "5" << QStringLiteral("0x%1").arg(0x2000 + i, 0, 16) << "0" << "4" << "1000";
                    // Only the second client page has this extra cell, and it must stand before
                    // the addresses. Client rows thus have 11 cells on the first page and 12 on
                    // the second, server rows 9 on both.
                    if (!server && p == 1)
                        row << "Y";
                    // Appending the list adds its four addresses as four separate cells.
                    row << addresses << QStringLiteral("object %1").arg(i);
                    pages[size_t(p)].push_back(row);
                }
            Write_Table_File(server ? SDO_Server_CANopen_File : SDO_Client_CANopen_File, sdo_tables::Root_Name(),
                             QString(), sdo_tables::Shapes(role), pages);
        }
        FCAN_Rec_Frames.Create();
        F_Rec_Info.Create();
        FSet_SDO_Server_Access.Create();
        FSet_SDO_Client_Access.Create();
        // The forms go with the others when the world is taken down.
    }
    QTemporaryDir Dir;
};

TFrames_World *The_Frames_World = nullptr;

// Accepts 0 to 3 and does not check the number; the benchmarks get it from DenseRange(0, 3). The
// order of the array must match the numbering given at the registration. The array is filled after
// the world is built, since the pointers have no forms to give before that.
TTable_Editor_Form *Frames_Form(int which)
{
    if (!The_Frames_World)
        The_Frames_World = new TFrames_World;
    TTable_Editor_Form *forms[] = {FCAN_Rec_Frames, F_Rec_Info, FSet_SDO_Server_Access, FSet_SDO_Client_Access};
    return forms[which];
}

void BM_Frames_LoadAndShow(benchmark::State &state)
{
    TWorld &w = World();
    // The argument selects the form. Fetching it before the loop keeps the building of the frame
    // tables out of the timing.
    TTable_Editor_Form *form = Frames_Form(int(state.range(0)));
    for (auto _ : state)
        Show_Once(form);
    if (w.Boxes.Count)
        state.SkipWithError(qPrintable(w.Boxes.Last));
}

void BM_Frames_OK(benchmark::State &state)
{
    TWorld &w = World();
    TTable_Editor_Form *form = Frames_Form(int(state.range(0)));
    // Loads the table once, so that the loop repeats only the confirmation.
    form->FormShow(nullptr);
    for (auto _ : state) {
        form->SetModalResult(mrNone);
        // The byte map's OK first takes its fields, as the button does.
        if (auto *map = dynamic_cast<TCAN_Byte_Map_Form *>(form))
            map->bitbtn1Click(nullptr);
        else
            form->Btn_OKClick(nullptr);
    }
    if (w.Boxes.Count || form->ModalResult() != mrOk)
        state.SkipWithError(qPrintable(w.Boxes.Last));
}
// 0: CAN receive frames (500), 1: their byte map (500 frames), 2: SDO server (500 + 500), 3: SDO client (256 + 256).
BENCHMARK(BM_Frames_LoadAndShow)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));
BENCHMARK(BM_Frames_OK)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

// Peer: the request cells of both tables into two standard item models, the first shown.
void BM_Peer_QStandardItemModel_Show(benchmark::State &state)
{
    // Only the cells are taken from the world; no dialog is involved. Filling, showing and
    // destroying the models all lie inside the timed loop.
    TWorld &w = World();
    for (auto _ : state) {
        // The column counts equal the cell counts of the read and write rows, 15 and 17. Request r
        // goes to row r + 1, so row 0 stays empty and the 1000 requests fill rows 1 to 1000.
        QStandardItemModel read(2001, 15), write(2001, 17);
        QStandardItemModel *models[] = {&read, &write};
        for (int t = 0; t < 2; ++t)
            for (size_t r = 0; r < w.Requests[size_t(t)].size(); ++r) {
                const TTable_Row &row = w.Requests[size_t(t)][r];
                // Starts at 1 to leave out the empty first cell. The model takes ownership of each
                // item and deletes it when the iteration ends.
                for (int c = 1; c < row.size(); ++c)
                    models[t]->setItem(int(r) + 1, c, new QStandardItem(row[c]));
            }
        // Declared after the models, so it is destroyed before the model it shows.
        QTableView view;
        view.setModel(&read);
        view.resize(1165, 228);
        view.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(write.rowCount());
    }
}
BENCHMARK(BM_Peer_QStandardItemModel_Show)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

} // namespace

// Our own entry: the world is taken down after the run, while every static
// of Qt and of the program still lives.
int main(int argc, char **argv)
{
    // Comes before the run, because the forms are created during the first benchmark that needs
    // them.
    RegisterGridCellEditors();
    benchmark::Initialize(&argc, argv);
    // Initialize removes the options it knows from argv. If others remain, the program ends here,
    // before a world has been built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The frame tables go first, as they were built on top of the other world. This removes only
    // their folder; their forms are destroyed with the rest by the destructor of TWorld. With a
    // filter that never needed one of the worlds, its pointer is still null and the delete does
    // nothing.
    delete The_Frames_World;
    The_Frames_World = nullptr;
    delete The_World;
    The_World = nullptr;
    return 0;
}
