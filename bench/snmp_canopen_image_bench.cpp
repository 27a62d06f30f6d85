// "Update Device" images of the SNMP agent, SNMP manager and CANopen editions
// with the largest projects their images carry: 2047 objects with
// 16-character names, and every table full (256 + 256 trap rows; 496 version 3
// requests, each with its own 128-character OID, user and passwords; 512 + 512
// SDO server rows, 256 + 256 SDO client rows, 128 + 128 PDOs and 10 BDT peers).
// One iteration builds the image and writes bank1.bin.

#include "app/converter_types.h"
#include "app/shared_state.h"
#include "image/build/bin_configuration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "bench_source.h"

namespace snmp_canopen_image_bench {

// Times the full build and save of a device image for three editions. A Make function writes a
// project's XML files into a temporary folder through Open_Project and Write, and
// BM_Build_And_Write then calls Create_Bin_Configuration and Save_Bin_Files over and over on that
// project. The data passes through global state: Open_Project sets the converter type, the folders
// and the file paths, and the Make functions write to those paths afterwards. The project is
// written once per run of a benchmark, outside the timed loop.
LW_BENCH_SOURCE(snmp_canopen_image_bench)

namespace {

// Replaces the whole file with the text as UTF-8. A file that cannot be opened ends the process,
// so no benchmark goes on to measure a project with a table left out.
void Write(const QString &path, const QString &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(text.toUtf8());
}

// The order matters: Project_Folder is put together from Projects_Folder after Set_Folders, and
// the path globals such as BACnet_SetAccess_File are used only after Set_Files. The Make functions
// therefore call this before their first Write.
void Open_Project(const QString &programFolder, int type)
{
    Converter_Type = type;
    Set_Folders(programFolder);
    Project_Name = QStringLiteral("Largest");
    Project_Folder = Projects_Folder + QStringLiteral("/Largest");
    QDir().mkpath(Project_Folder + QStringLiteral("/bin"));
    Set_Files();

    QString reads, writes;
    // The 2047 objects split into 1024 read rows (i = 0 to 1023) and 1023 write rows. Position
    // starts again at 0 after 999, so object 1024 gets position 24. The names are longer than 16
    // characters in every row: Object_0_long_name has 18 and Object_2046_long_name has 21.
    for (int i = 0; i < 2047; ++i) {
        const bool read = i < 1024;
        (read ? reads : writes) += QStringLiteral("<row Data_Type=\"%1\" Eng_Unit=\"95\" Position=\"%2\" Bit=\"0\" "
                                                  "Length=\"4\" Mnemonic=\"Object_%3_long_name\"/>")
                                       .arg(QLatin1String(read ? "Analog Input" : "Analog Out"))
                                       .arg(i % 1000)
                                       .arg(i);
    }
    // Both lists go in through one arg call, which fills %1 and %2 in a single pass, so the long
    // text put in for the first is not searched for the second marker.
    Write(BACnet_SetAccess_File, QStringLiteral("<BACnet_to_Modbus><BACnet_in_Read>%1</BACnet_in_Read>"
                                                "<BACnet_in_Write>%2</BACnet_in_Write></BACnet_to_Modbus>")
                                     .arg(reads, writes));
}

void Make_SNMP_Agent(const QString &folder)
{
    Open_Project(folder, converter::SNMP_Agent);
    Write(ParGen_File, QStringLiteral("<Par_Gen><BACnet_Type>0</BACnet_Type><SNMP_VERSION3>1</SNMP_VERSION3>"
                                      "<SNMP_VER3_SECURITY_LEVEL>Auth Priv</SNMP_VER3_SECURITY_LEVEL></Par_Gen>"));
    QString reads, writes;
    // One arg(i) fills every %1 of a row, so the community name, position and description carry
    // the same number: row 255 is public255 at position 255.
    for (int i = 0; i < 256; ++i) {
        reads += QStringLiteral("<row Enable=\"Y\" Community_Name=\"public%1\" Type=\"Int\" Position=\"%1\" Bit=\"0\" "
                                "NumBits=\"16\" Description=\"read %1\" Conversion=\"Float * 10\" On_Change=\"Y\" "
                                "On_Command=\"N\" On_Timer=\"Y\" Time=\"5000\" IP_Address=\"192.168.0.10\"/>")
                     .arg(i);
        writes += QStringLiteral("<row Enable=\"Y\" Community_Name=\"private%1\" Type=\"String\" Position=\"%1\" "
                                 "Bit=\"0\" NumBits=\"4\" Description=\"write %1\" Conversion=\"None\"/>")
                      .arg(i);
    }
    Write(SNMP_Trap_File, QStringLiteral("<SNMP_Trap><SNMP_Trap_Read>%1</SNMP_Trap_Read>"
                                         "<SNMP_Trap_Write>%2</SNMP_Trap_Write></SNMP_Trap>")
                              .arg(reads, writes));
}

void Make_SNMP_Manager(const QString &folder)
{
    Open_Project(folder, converter::SNMP_Manager);
    Write(ParGen_File, QStringLiteral("<Par_Gen><BACnet_Type>0</BACnet_Type></Par_Gen>"));
    QString rows;
    for (int i = 0; i < 496; ++i) {
        QString oid = QStringLiteral("1.3.6.1.4.1.%1").arg(i);
        // Fills each OID up to exactly 128 characters. With a two-digit i the prefix has 14
        // characters and 57 additions of two land on 128; with one or three digits the length is
        // odd, the loop stops at 129 and the truncate takes one character off.
        while (oid.size() < 128)
            oid += QStringLiteral(".9");
        oid.truncate(128);
        // Row 250 has the address of row 0 again, but the OID prefix, user and both passwords hold
        // i itself, so no two rows share them. Positions advance by 2, the Number_Bytes of each
        // request, and end at 990.
        rows += QStringLiteral("<row Enable=\"Y\" IP_Address=\"192.168.0.%1\" Version=\"3\" OID=\"%2\" Type=\"Int\" "
                               "Mode=\"Get\" On_Timer=\"Y\" Time=\"1000\" Position=\"%3\" Number_Bytes=\"2\" "
                               "ConvertFrom=\"Float\" User=\"user%4\" Auth_Pass=\"auth%4\" Priv_Pass=\"priv%4\" "
                               "Security_Level=\"Auth Priv\" Auth_Mode=\"SHA\" Priv_Mode=\"AES\"/>")
                    .arg(i % 250)
                    .arg(oid)
                    .arg(i * 2)
                    .arg(i);
    }
    Write(SNMP_Manager_File, QStringLiteral("<SNMP_Agent_Access>%1</SNMP_Agent_Access>").arg(rows));
}

// Gives each row its own index and subindex pair by moving to the next index after 200 subindexes:
// row 511 has index 0x2000 + 2, written in decimal as 8194, and subindex 111. The four byte
// addresses follow one another, and the remainder by 5996 first wraps at row 1499, beyond the
// counts of 512 and 256 used here.
QString SDO_Rows(int count, bool client)
{
    QString rows;
    for (int i = 0; i < count; ++i)
        rows += QStringLiteral("<row Index=\"%1\" SubIndex=\"%2\"%3 NByte=\"4\" Address_B1=\"%4\" Address_B2=\"%5\" "
                               "Address_B3=\"%6\" Address_B4=\"%7\" On_Change=\"Y\"/>")
                    .arg(0x2000 + i / 200)
                    .arg(i % 200)
                    .arg(client ? QStringLiteral(" Device_ID=\"3\" Poll_Time=\"100\"") : QString())
                    .arg(i * 4 % 5996)
                    .arg(i * 4 % 5996 + 1)
                    .arg(i * 4 % 5996 + 2)
                    .arg(i * 4 % 5996 + 3);
    return rows;
}

// The direction only changes the name of the time attribute. Each PDO takes eight addresses
// counted from 1: the first has 1 to 8, the last (i = 127) has 1017 to 1024. The COB-IDs run from
// 384 to 511.
QString PDO_Rows(bool transmit)
{
    QString rows;
    for (int i = 0; i < 128; ++i) {
        rows += QStringLiteral("<row COB-ID=\"%1\" %2=\"100\" Dimension=\"8\" On_Change=\"Y\"").arg(0x180 + i).arg(
            QLatin1String(transmit ? "Send_Time" : "TimeOut"));
        for (int k = 1; k <= 8; ++k)
            rows += QStringLiteral(" Address_B%1=\"%2\"").arg(k).arg(i * 8 + k);
        rows += QStringLiteral("/>");
    }
    return rows;
}

void Make_CANopen(const QString &folder)
{
    Open_Project(folder, converter::CANopen);
    Write(ParGen_File, QStringLiteral("<Par_Gen><BACnet_Type>0</BACnet_Type><BACnet_EN_BBMD>1</BACnet_EN_BBMD></Par_Gen>"));
    // The single argument replaces both %1 markers, so the read and the write list hold the same
    // 512 rows, 1024 in all.
    Write(SDO_Server_CANopen_File, QStringLiteral("<EtherNetIP_to_SDO_CANopen><SDO_Read>%1</SDO_Read><SDO_Write>%1</SDO_Write></EtherNetIP_to_SDO_CANopen>")
                                       .arg(SDO_Rows(512, false)));
    Write(SDO_Client_CANopen_File, QStringLiteral("<EtherNetIP_to_SDO_CANopen><SDO_Read>%1</SDO_Read><SDO_Write>%1</SDO_Write></EtherNetIP_to_SDO_CANopen>")
                                       .arg(SDO_Rows(256, true)));
    Write(PDO_CANopen_File, QStringLiteral("<EtherNetIP_to_SDO_CANopen><Receive_PDO>%1</Receive_PDO><Transmit_PDO>%2</Transmit_PDO></EtherNetIP_to_SDO_CANopen>")
                                .arg(PDO_Rows(false), PDO_Rows(true)));
    QString peers;
    for (int i = 0; i < 10; ++i)
        peers += QStringLiteral("<row Enable=\"Y\" IP_Address=\"10.0.%1.1\" SubNet_Mask=\"255.255.255.0\" Port=\"47808\" "
                                "Mnemonic=\"p\"/>")
                     .arg(i);
    Write(BACnet_BDT_File, QStringLiteral("<BACnet_BDT>%1</BACnet_BDT>").arg(peers));
}

// Make is a template argument, so each edition becomes a function of its own that can be
// registered with BENCHMARK.
template <void (*Make)(const QString &)>
void BM_Build_And_Write(benchmark::State &state)
{
    QTemporaryDir dir;
    Make(dir.path());
    for (auto _ : state) {
        Create_Bin_Configuration();
        Save_Bin_Files();
    }
    // Read after the loop, from the file the last iteration left. QFileInfo gives 0 for a missing
    // file, so a zero counter means that no bank1.bin was written. The state is cleared only
    // afterwards, because the path still needs Project_Folder.
    state.counters["bank1_bytes"] = double(QFileInfo(Project_Folder + QStringLiteral("/bin/bank1.bin")).size());
    Clear_Project_State();
}

} // namespace

BENCHMARK(BM_Build_And_Write<Make_SNMP_Agent>)->Name("BM_Build_And_Write_Largest_SNMP_Agent")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build_And_Write<Make_SNMP_Manager>)->Name("BM_Build_And_Write_Largest_SNMP_Manager")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build_And_Write<Make_CANopen>)->Name("BM_Build_And_Write_Largest_CANopen")->Unit(benchmark::kMillisecond);

} // namespace snmp_canopen_image_bench
