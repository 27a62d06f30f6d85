// "Update Device" of the M-Bus editions with the largest network their images
// allow: 200 wired nodes (the one-byte node count allows 255) of 10 analog
// values and 2 values without an object, and 32 wireless meters (the meter
// table's size) of 1 analog value and 39 without an object. That fills the
// wired area to 62224 of its 63360 bytes, the wireless area to 31456 of 31744
// and the object table to 2036 of its 2048 records (with the four device
// objects). Type 1 builds the second-generation image, the ESP32 pair and
// the first-generation banks; type 21 its one image. One iteration builds and
// writes every bank file.

#include "app/converter_types.h"
#include "app/shared_state.h"
#include "image/build/bin_configuration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "bench_source.h"

namespace mbus_image_bench {

LW_BENCH_SOURCE(mbus_image_bench)

namespace {

void Write(const QString &path, const QString &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(text.toUtf8());
}

QString Largest_Network()
{
    QString xml = QStringLiteral("<M-Bus_Network>");
    auto vars = [&](int objects, int others, int node) {
        for (int v = 0; v < objects; ++v)
            xml += QStringLiteral("<Variabile Enable=\"1\" Desc=\"N%1_Energy%2\" Type=\"0\" Fun_Field=\"0\" Dim=\"2\" "
                                  "StoNumber=\"%2\" BACnet_EngUnits=\"19\"/>")
                       .arg(node)
                       .arg(v);
        for (int v = 0; v < others; ++v)
            xml += QStringLiteral("<Variabile Enable=\"1\" Desc=\"Raw\" Type=\"26\" Position=\"%1\"/>").arg(v + 1);
    };
    for (int n = 0; n < 200; ++n) {
        xml += QStringLiteral("<Nodo Enable_Node=\"1\" MBus_Type=\"1\" Node_ID_Type=\"1\" ID_Secondary=\"%1\" Descrizione=\"Meter %2\">")
                   .arg(12345000 + n)
                   .arg(n);
        vars(10, 2, n);
        xml += QStringLiteral("</Nodo>");
    }
    for (int n = 0; n < 32; ++n) {
        xml += QStringLiteral("<Nodo Enable_Node=\"1\" MBus_Type=\"0\" wMBus_ManID=\"4660\" wMBus_Add=\"%1\" wMBus_En_Key=\"1\" "
                              "wMBus_Key_1=\"1\" wMBus_Key_16=\"16\" Descrizione=\"Radio %2\">")
                   .arg(70000000 + n)
                   .arg(n);
        vars(1, 39, 300 + n);
        xml += QStringLiteral("</Nodo>");
    }
    return xml + QStringLiteral("</M-Bus_Network>");
}

void BM_MBus_Update_Device(benchmark::State &state)
{
    QTemporaryDir dir;
    Converter_Type = int(state.range(0));
    Set_Folders(dir.path());
    Project_Name = QStringLiteral("Largest");
    Project_Folder = Projects_Folder + QStringLiteral("/Largest");
    QDir().mkpath(Project_Folder + QStringLiteral("/bin"));
    Set_Files();
    Write(ParGen_File, QStringLiteral("<Par_Gen><BACnet_Type>0</BACnet_Type><Sel_Dev_MBus_Present>1</Sel_Dev_MBus_Present>"
                                      "<Meter_Baud>3</Meter_Baud><Meter_Par>2</Meter_Par><Meter_Req_Delay>100</Meter_Req_Delay>"
                                      "</Par_Gen>"));
    Write(MBus_File, Largest_Network());

    for (auto _ : state) {
        Create_Bin_Configuration();
        Save_Bin_Files();
    }
    Clear_Project_State();
}

// A network of 100,000 elements (9,091 nodes of 10 variables) is more than
// the image holds: Update Device refuses it, in well under a second.
void BM_MBus_Update_Device_Refuses_100k_Elements(benchmark::State &state)
{
    QTemporaryDir dir;
    Converter_Type = converter::MBus;
    Set_Folders(dir.path());
    Project_Name = QStringLiteral("Huge");
    Project_Folder = Projects_Folder + QStringLiteral("/Huge");
    QDir().mkpath(Project_Folder + QStringLiteral("/bin"));
    Set_Files();
    Write(ParGen_File, QStringLiteral("<Par_Gen><BACnet_Type>0</BACnet_Type><Sel_Dev_MBus_Present>1</Sel_Dev_MBus_Present>"
                                      "<Meter_Baud>3</Meter_Baud><Meter_Par>2</Meter_Par><Meter_Req_Delay>100</Meter_Req_Delay>"
                                      "</Par_Gen>"));
    QString xml = QStringLiteral("<M-Bus_Network>");
    for (int n = 0; n < 9091; ++n) {
        xml += QStringLiteral("<Nodo Enable_Node=\"1\" MBus_Type=\"1\" Node_ID_Type=\"1\" ID_Secondary=\"%1\" Descrizione=\"Meter %2\">")
                   .arg(12345000 + n)
                   .arg(n);
        for (int v = 0; v < 10; ++v)
            xml += QStringLiteral("<Variabile Enable=\"1\" Desc=\"N%1_Energy%2\" Type=\"0\" Fun_Field=\"0\" Dim=\"2\" "
                                  "StoNumber=\"%2\" BACnet_EngUnits=\"19\"/>")
                       .arg(n)
                       .arg(v);
        xml += QStringLiteral("</Nodo>");
    }
    Write(MBus_File, xml + QStringLiteral("</M-Bus_Network>"));
    for (auto _ : state) {
        try {
            Create_Bin_Configuration();
            state.SkipWithError("the network was taken");
        } catch (const std::exception &) {
        } catch (...) {
        }
    }
    Clear_Project_State();
}

} // namespace

BENCHMARK(BM_MBus_Update_Device)->Arg(converter::MBus)->Arg(converter::Wireless_MBus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MBus_Update_Device_Refuses_100k_Elements)->Unit(benchmark::kMillisecond);

} // namespace mbus_image_bench
