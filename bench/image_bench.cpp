// "Update Device" image of a Modbus RTU master project with the largest tables
// the image carries: 2047 objects with 16-character names, 1024 requests and
// 10 broadcast distribution peers. One iteration builds the image and writes
// all five bank files.

#include "app/shared_state.h"
#include "image/build/bin_configuration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "bench_source.h"

namespace image_bench {

LW_BENCH_SOURCE(image_bench)

namespace {

// Replaces the whole file with the text as UTF-8. A file that cannot be opened aborts the process,
// so no figure is reported for a project that lacks one of its inputs.
void Write(const QString &path, const QString &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(text.toUtf8());
}

// Leaves its result in two places: the shared project globals and the XML files under
// programFolder. The globals come first because the Write calls below take their paths from them.
void Make_Largest_Project(const QString &programFolder)
{
    Converter_Type = 0;
    Set_Folders(programFolder);
    Project_Name = QStringLiteral("Largest");
    Project_Folder = Projects_Folder + QStringLiteral("/Largest");
    // QFile does not create missing folders, so the tree is made before anything is written;
    // mkpath also creates the parents of bin.
    QDir().mkpath(Project_Folder + QStringLiteral("/bin"));
    Set_Files();

    Write(ParGen_File, QStringLiteral("<Par_Gen><BACnet_Type>0</BACnet_Type><BACnet_EN_BBMD>1</BACnet_EN_BBMD>"
                                      "<BACnet_NAME_STA>Largest</BACnet_NAME_STA><ModbusM_BAUDRATE>4</ModbusM_BAUDRATE>"
                                      "</Par_Gen>"));

    static const char *const readTypes[] = {"Analog Input", "Binary Input", "Analog Value", "Multi State Input",
                                            "Octet String", "Bit String Value"};
    static const char *const writeTypes[] = {"Analog Out", "Binary Out", "Binary Value", "Multi State Output"};
    QString reads, writes;
    // The first 1024 rows go to the read table and the other 1023 to the write table. Types cycle
    // within each half: i = 1024 gives 1024 % 4 = 0, "Analog Out". Positions start again from 0 at
    // i = 1400, so some rows share one. The mnemonics have 18 to 21 characters, depending on the
    // digits of i.
    for (int i = 0; i < 2047; ++i) {
        const bool read = i < 1024;
        const QString row = QStringLiteral("<row Data_Type=\"%1\" Eng_Unit=\"95\" Position=\"%2\" Bit=\"0\" Length=\"4\" "
                                           "Mnemonic=\"Object_%3_long_name\"/>")
                                .arg(QLatin1String(read ? readTypes[i % 6] : writeTypes[i % 4]))
                                .arg(i % 1400)
                                .arg(i);
        (read ? reads : writes) += row;
    }
    Write(BACnet_SetAccess_File, QStringLiteral("<BACnet_to_Modbus><BACnet_in_Read>%1</BACnet_in_Read>"
                                                "<BACnet_in_Write>%2</BACnet_in_Write></BACnet_to_Modbus>")
                                     .arg(reads, writes));

    QString readRequests, writeRequests;
    // Each pass adds one read and one write request, 1024 in total. Slave_ID stays within the
    // Modbus unicast range 1 to 247: i = 246 gives 247 and i = 247 gives 1 again.
    for (int i = 0; i < 512; ++i) {
        readRequests += QStringLiteral("<row Slave_ID=\"%1\" Type=\"Holding Register\" Address=\"%2\" NPoint=\"2\" "
                                       "PollTime=\"1000\" MaxError=\"3\" Position=\"%3\" Bit=\"0\" Float_Conv=\"Y\" "
                                       "Endian=\"Little\" Operation=\": 10\" Signed=\"N\" Swap_W=\"N\" Mnemonic=\"r\"/>")
                            .arg(1 + i % 247)
                            .arg(i)
                            .arg((i * 4) % 1436);
        // Write positions advance by one and do not wrap here, since i ends at 511, below 1439.
        writeRequests += QStringLiteral("<row Slave_ID=\"%1\" Type=\"Coil Status\" Address=\"%2\" NPoint=\"1\" "
                                        "PollTime=\"0\" OnChange=\"Y\" MaxError=\"0\" Position=\"%3\" Bit=\"0\" "
                                        "Float_Conv=\"N\" Endian=\"Big\" Operation=\"None\" Signed=\"N\" Swap_W=\"N\" "
                                        "Force_F16=\"N\" Mnemonic=\"w\"/>")
                             .arg(1 + i % 247)
                             .arg(i)
                             .arg(i % 1439);
    }
    Write(ModbusM_SetAccess_File, QStringLiteral("<BACnet_to_Modbus><Modbus_Read>%1</Modbus_Read>"
                                                 "<Modbus_Write>%2</Modbus_Write></BACnet_to_Modbus>")
                                      .arg(readRequests, writeRequests));

    QString peers;
    // The third octet is i, so under this mask every peer sits in its own subnet and no row is a
    // duplicate.
    for (int i = 0; i < 10; ++i)
        peers += QStringLiteral("<row Enable=\"Y\" IP_Address=\"10.0.%1.1\" SubNet_Mask=\"255.255.255.0\" Port=\"47808\" "
                                "Mnemonic=\"p\"/>")
                     .arg(i);
    Write(BACnet_BDT_File, QStringLiteral("<BACnet_BDT>%1</BACnet_BDT>").arg(peers));
}

// The project is made once, before the timed loop, so writing the XML is not measured.
// Save_Bin_Files takes no arguments and relies on shared state, so it has to follow
// Create_Bin_Configuration.
void BM_Build_And_Write_Largest_Type0(benchmark::State &state)
{
    QTemporaryDir dir;
    Make_Largest_Project(dir.path());
    for (auto _ : state) {
        Create_Bin_Configuration();
        Save_Bin_Files();
    }
    // The globals outlive this function while the temporary folder does not, so they are cleared
    // before dir removes it.
    Clear_Project_State();
}

} // namespace

BENCHMARK(BM_Build_And_Write_Largest_Type0)->Unit(benchmark::kMillisecond);

} // namespace image_bench
