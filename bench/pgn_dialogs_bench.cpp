// The CANopen PDO, DeviceNet master, J1939 and NMEA 2000 dialogs at the
// largest tables they hold: 30 + 30 PDOs of 8 bytes, 64 slaves, the offsets of
// 64 slaves claiming 5,952 distinct output positions, one slave of 65,535
// input and output bytes, 512 J1939 receive rows (1,280 bytes) and 512
// transmit rows (512 bytes), 62 + 62 NMEA 2000 rows. Measured: the show
// (clear, number, read the file into the grids, paint once) and OK (take the
// rows back, check every row, write the file).

#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/cell_editors/register_cell_editors.h"
#include "platform/services/message_box_service.h"
#include "platform/ui/application.h"
#include "tables/frames/def_offset_form.h"
#include "tables/frames/dnet_form.h"
#include "tables/frames/dnet_table.h"
#include "tables/frames/j1939_forms.h"
#include "tables/frames/j1939_tables.h"
#include "tables/frames/nmea_forms.h"
#include "tables/frames/nmea_tables.h"
#include "tables/frames/pdo_access_form.h"
#include "tables/frames/pdo_table.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "bench_scale.h"

namespace {

// Answers each message box with mrYes at once, so a run never waits for a user, and keeps the
// number of boxes and the last text. The benchmarks treat a non-zero Count as a failure and report
// Last. Count is not reset between benchmarks, so one box also fails those that run after it.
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

// Builds slaves with IDs 0 to count - 1, so count must stay within 256 and in and out within
// 65,535 to fit the casts below. With offsets set, output byte b of slave s gets position s * out
// + b, which no other output byte shares: 64 slaves of 93 bytes take 0 to 5951. Input positions
// restart at 0 for each slave.
std::vector<TSlave_DN> Slaves(int count, int in, int out, bool offsets)
{
    std::vector<TSlave_DN> slaves;
    for (int s = 0; s < count; ++s) {
        TSlave_DN d;
        d.ID = uint8_t(s);
        d.ByteIN = uint16_t(in);
        d.ByteOUT = uint16_t(out);
        d.SL_ByteIN.Reset(in);
        d.SL_ByteIN_M.Reset(in);
        d.SL_ByteOUT.Reset(out);
        d.SL_ByteOUT_M.Reset(out);
        // The bound is out for the input positions too, so input bytes beyond out would get none.
        // Both calls in TWorld pass equal sizes.
        for (int b = 0; offsets && b < out; ++b) {
            d.SL_ByteOUT.Set(b, QString::number(s * out + b));
            d.SL_ByteOUT_M.Set(b, QStringLiteral("out %1.%2").arg(s).arg(b));
            d.SL_ByteIN.Set(b, QString::number(b));
        }
        slaves.push_back(std::move(d));
    }
    return slaves;
}

// The state the benchmarks share: the application, the box service, a temporary folder with the
// table files, and the dialogs. World() builds it once, on first use.
struct TWorld
{
    TWorld()
    {
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so these
        // are static and not locals of the constructor.
        static int argc = 1;
        static char name[] = "pgn_dialogs_bench";
        static char *argv[] = {name, nullptr};
        // Qt picks its platform plugin while the application object is constructed, so this has to
        // come first.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = new QApplication(argc, argv);
        Application->Initialize();
        Set_Default_Texts();
        Create_Shared_Lists();
        SetMessageBoxes(&Boxes);
        // The path variables are program-wide. Pointing them into Dir makes the dialogs work on
        // files that vanish with the temporary folder.
        auto path = [this](const char *n) { return Dir.filePath(QLatin1String(n)); };
        PDO_CANopen_File = path("PDO_CANopen.xml");
        DNETM_Net_File = path("DNETM_Net.xml");
        DNETM_DefOff_File = path("DNETM_DefOff.xml");
        J1939_Rec_Frames_File = path("J1939_Rec_Frames.xml");
        J1939_Send_Frames_File = path("J1939_Send_Frames.xml");
        NMEA_Rec_Frames_File = path("NMEA_Rec_Frames.xml");
        NMEA_Send_Frames_File = path("NMEA_Send_Frames.xml");
        Big_Net_File = path("Big_Net.xml");
        Big_DefOff_File = path("Big_DefOff.xml");

        std::vector<TTable_Rows> pdo(2);
        for (int i = 0; i < 30; ++i) {
            TTable_Row rx = {QString(), QString::number(0x181 + i), "8"};
            TTable_Row tx = {QString(), QString::number(0x201 + i), "8"};
            // Gives every byte its own position: row 2 gets 16 to 23 for rx and 3016 to 3023 for
            // tx, and the last row ends at 239 and 3239.
            for (int k = 0; k < 8; ++k) {
                rx << QString::number(i * 8 + k);
                tx << QString::number(3000 + i * 8 + k);
            }
            rx << "1000" << QStringLiteral("rx %1").arg(i);
            tx << "500" << "Y" << QStringLiteral("tx %1").arg(i);
            pdo[0].push_back(rx);
            pdo[1].push_back(tx);
        }
        Write_Table_File(PDO_CANopen_File, pdo_table::Root_Name(), QString(), pdo_table::Shapes(), pdo);

        // The 64 slaves of 93 bytes must agree with the sizes given to Slaves() for the offsets
        // file below.
        std::vector<TTable_Rows> net(1);
        for (int i = 0; i < 64; ++i)
            net[0].push_back({QString(), QString::number(i), "93", "93", QStringLiteral("slave %1").arg(i)});
        Write_Table_File(DNETM_Net_File, dnet_table::Root_Name(), dnet_table::Version_Comment(), dnet_table::Shapes(),
                         net);
        def_offset::Save_Offset_Slave_DN(DNETM_DefOff_File, Slaves(64, 93, 93, true));
        Write_Table_File(Big_Net_File, dnet_table::Root_Name(), dnet_table::Version_Comment(), dnet_table::Shapes(),
                         {{{QString(), "1", "65535", "65535", "big"}}});
        def_offset::Save_Offset_Slave_DN(Big_DefOff_File, Slaves(1, 65535, 65535, true));

        std::vector<TTable_Rows> jrx(1), jtx(1), nrx(1), ntx(1);
        // Receive lengths alternate between 2 and 3 bytes, so 256 rows of each make 1,280 bytes.
        // The transmit rows carry 1 byte each, 512 in all.
        for (int i = 0; i < 512; ++i) {
            jrx[0].push_back({QString(), QString::number(i % 2), QString::number(0xF000 + i), "0", "Y", "0",
                              QString::number(2 + i % 2), "N", "Y", "1000", QStringLiteral("rx %1").arg(i)});
            jtx[0].push_back({QString(), "6", "0", QString::number(0xF000 + i), "3", "1", "N", "Y", "Y", "100",
                              QStringLiteral("tx %1").arg(i)});
        }
        for (int i = 0; i < 62; ++i) {
            nrx[0].push_back({QString(), QString::number(127000 + i), "0", "N", "Y", "0", "8", "N",
                              QStringLiteral("rx %1").arg(i)});
            ntx[0].push_back({QString(), "2", QString::number(127000 + i), "0", "N", "Y", "8", "On Timer", "250",
                              QStringLiteral("tx %1").arg(i)});
        }
        const QString v = j1939_tables::Version_Comment();
        Write_Table_File(J1939_Rec_Frames_File, j1939_tables::Receive_Root(), v, j1939_tables::Receive_Shapes(), jrx);
        Write_Table_File(J1939_Send_Frames_File, j1939_tables::Transmit_Root(), v, j1939_tables::Transmit_Shapes(), jtx);
        Write_Table_File(NMEA_Rec_Frames_File, nmea_tables::Root_Name(), v, nmea_tables::Receive_Shapes(), nrx);
        Write_Table_File(NMEA_Send_Frames_File, nmea_tables::Root_Name(), v, nmea_tables::Transmit_Shapes(), ntx);

        // The windows come last, once the application, texts, lists, box service and files are in
        // place.
        FSet_PDO_Access.Create();
        FDNet.Create();
        FDefOffset.Create();
        FReceiveJ1939.Create();
        FTransmitJ1939.Create();
        FReceiveNMEA.Create();
        FTransmitNMEA.Create();
    }
    // The windows go while Qt's own statics still live, and before the
    // application object (see main below).
    ~TWorld()
    {
        Application->DestroyForms();
        // Boxes is a member and dies after this body, so the service pointer is cleared while it
        // still points to a live object.
        SetMessageBoxes(nullptr);
        delete App;
    }
    QApplication *App;
    QTemporaryDir Dir;
    TCountingBoxes Boxes;
    QString Big_Net_File, Big_DefOff_File;
};

// A plain pointer and not a static object, so that main decides when the world goes.
TWorld *The_World = nullptr;

TWorld &World()
{
    if (!The_World)
        The_World = new TWorld;
    return *The_World;
}

// Calls the load handler directly, then shows the window. Without processEvents the paint would
// stay queued and fall outside the measured time. Hiding lets the next iteration show the window
// afresh.
template <class F>
void Show_Once(F *form)
{
    form->FormShow(nullptr);
    form->Show();
    QApplication::processEvents();
    form->Hide();
}

template <class F>
void Load_And_Show(benchmark::State &state, const TFormOnDemand<F> &form)
{
    // Must precede form.Get(), since the world creates the form, and stands before the loop so
    // that the setup is not timed.
    TWorld &w = World();
    for (auto _ : state)
        Show_Once(form.Get());
    if (w.Boxes.Count)
        state.SkipWithError(qPrintable(w.Boxes.Last));
}

template <class F>
void Ok(benchmark::State &state, const TFormOnDemand<F> &form)
{
    TWorld &w = World();
    // Loads the rows once, outside the timing; the loop then measures only the OK clicks.
    form->FormShow(nullptr);
    for (auto _ : state) {
        // Cleared before each click, so the mrOk tested after the loop can only come from the last
        // one.
        form->SetModalResult(mrNone);
        // The offset dialog names its OK handler differently. The branch must be constexpr,
        // because neither form type need have the other's handler.
        if constexpr (std::is_same_v<F, TFDefOffset>)
            form->bitbtn1Click(nullptr);
        else
            form->Btn_OKClick(nullptr);
    }
    if (w.Boxes.Count || form->ModalResult() != mrOk)
        state.SkipWithError(qPrintable(w.Boxes.Last));
}

// Defines and registers two benchmarks for a dialog: PDO gives BM_PDO_LoadAndShow and BM_PDO_OK.
// Form is passed on by reference and not used until the benchmark runs.
#define LW_PGN_BENCH(Name, Form)                                                                                       \
    void BM_##Name##_LoadAndShow(benchmark::State &state) { Load_And_Show(state, Form); }                              \
    BENCHMARK(BM_##Name##_LoadAndShow)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));                                \
    void BM_##Name##_OK(benchmark::State &state) { Ok(state, Form); }                                                  \
    BENCHMARK(BM_##Name##_OK)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

LW_PGN_BENCH(PDO, FSet_PDO_Access)
LW_PGN_BENCH(DNet, FDNet)
LW_PGN_BENCH(DefOffset_64Slaves, FDefOffset)
LW_PGN_BENCH(J1939_Receive, FReceiveJ1939)
LW_PGN_BENCH(J1939_Transmit, FTransmitJ1939)
LW_PGN_BENCH(NMEA_Receive, FReceiveNMEA)
LW_PGN_BENCH(NMEA_Transmit, FTransmitNMEA)

// One slave of 65,535 input and 65,535 output bytes, every output byte at its own position.
void BM_DefOffset_65535Bytes_LoadAndShow(benchmark::State &state)
{
    // Comes before the paths are saved, because the world's constructor sets them.
    TWorld &w = World();
    const QString net = DNETM_Net_File, off = DNETM_DefOff_File;
    DNETM_Net_File = w.Big_Net_File;
    DNETM_DefOff_File = w.Big_DefOff_File;
    for (auto _ : state)
        Show_Once(FDefOffset.Get());
    // Later benchmarks share these paths and expect the 64-slave files again.
    DNETM_Net_File = net;
    DNETM_DefOff_File = off;
    if (w.Boxes.Count)
        state.SkipWithError(qPrintable(w.Boxes.Last));
}
BENCHMARK(BM_DefOffset_65535Bytes_LoadAndShow)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

} // namespace

// Our own entry: the world is taken down after the run, while every static
// of Qt and of the program still lives.
int main(int argc, char **argv)
{
    RegisterGridCellEditors();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Still null if no benchmark body ran, as with a filter that matches nothing; the delete then
    // does nothing.
    delete The_World;
    The_World = nullptr;
    return 0;
}
