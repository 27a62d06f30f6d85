// BACnet EDE export of the largest object table the object dialogs allow:
// 1,000 read and 1,000 write objects of mixed types, from reading the project
// files to the written file.

#include "app/shared_state.h"
#include "export/ede_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "bench_source.h"

namespace ede_bench {

// Writes a small project into a temporary folder, points the application's global state at it and
// times Export_EDE_File() on it. Rows() generates the object rows and Write() stores them. The
// globals must be set before the files are written, because the paths come from them, and they are
// cleared at the end.
LW_BENCH_SOURCE(ede_bench)

namespace {

const char *const Types[] = {"Analog Input", "Binary Value", "Analog Value", "Multi State Value",
                             "Positive Integer Value"};

// Row i takes type i % 5 and position i; names count from first, so the two lists share positions
// 0 to 999 but no names.
QByteArray Rows(int count, int first)
{
    QByteArray s;
    for (int i = 0; i < count; ++i)
        s += QStringLiteral("<row Data_Type=\"%1\" Eng_Unit=\"62\" Position=\"%2\" Bit=\"0\" Length=\"4\" "
                            "Mnemonic=\"Object_Name_Number_%3\"/>")
                 .arg(QLatin1String(Types[i % 5]))
                 .arg(i % 1439)
                 .arg(first + i)
                 .toUtf8();
    return s;
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

void BM_Export_EDE_2000_Objects(benchmark::State &state)
{
    int argc = 1;
    char name[] = "ede_bench";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    QTemporaryDir dir;
    Converter_Type = 0;
    // Projects_Folder is read only after this call, and the file paths only after Set_Files().
    Set_Folders(dir.path());
    Project_Name = QStringLiteral("Plant");
    Project_Folder = Projects_Folder + QStringLiteral("/Plant");
    QDir().mkpath(Project_Folder);
    Set_Files();
    Write(ParGen_File, "<Par_Gen><BACnet_Type>0</BACnet_Type><BACnet_DEV_IDE>1234</BACnet_DEV_IDE></Par_Gen>");
    Write(BACnet_SetAccess_File_2, "<BACnet_to_Modbus><BACnet_in_Read>" + Rows(1000, 0)
                                       + "</BACnet_in_Read><BACnet_in_Write>" + Rows(1000, 1000)
                                       + "</BACnet_in_Write></BACnet_to_Modbus>");
    const QString target = Project_Folder + QStringLiteral("/points.csv");

    for (auto _ : state)
        benchmark::DoNotOptimize(Export_EDE_File(target));

    // 100,000 bytes is the least accepted for 2000 rows. A missing file has size 0 and is caught
    // too.
    if (QFile(target).size() < 2000 * 50)
        state.SkipWithError("the file lacks rows");
    Clear_Project_State();
}
BENCHMARK(BM_Export_EDE_2000_Objects)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace ede_bench
