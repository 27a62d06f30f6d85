// "Update Device" of each field-bus edition with the largest project its
// tables allow: 2000 BACnet objects (the object dialogs' limit) with 16-character
// names, 10 broadcast distribution peers, and the edition's own tables at
// their dialogs' capacity (CAN 500 + 500 frames with byte maps, J1939 512 + 512
// parameter groups, KNX 512 rows, DMX 512 channel defaults). One iteration
// builds the image and writes bank1.bin.

#include "app/converter_types.h"
#include "app/shared_state.h"
#include "image/build/bin_configuration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include "bench_source.h"

namespace fieldbus_image_bench {

// Generates a complete project on disk for one converter type, then times building its image and
// saving it. Make_Largest_Project() sets the global paths, writes the BACnet files common to all
// types and adds the tables of CAN, J1939, KNX or DMX where the type asks for them. Repeat() makes
// the rows from a formula, so each run gets the same input. The state is global, so one project is
// active at a time and is cleared after its run.
LW_BENCH_SOURCE(fieldbus_image_bench)

namespace {

// The folder must already exist. A file that cannot be opened ends the process, so no figure is
// taken from a project lacking one of its tables. The QFile destructor closes the file before the
// caller goes on.
void Write(const QString &path, const QString &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(text.toUtf8());
}

// Calls row with 0 to count - 1 in order and joins the results without a separator; a count of 0
// gives an empty string.
QString Repeat(int count, const std::function<QString(int)> &row)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += row(i);
    return text;
}

void Make_Largest_Project(const QString &programFolder, int type)
{
    Converter_Type = type;
    // The order matters: Projects_Folder is read after this call, and the file variables used by
    // the Write() calls below are read after Set_Files().
    Set_Folders(programFolder);
    Project_Name = QStringLiteral("Largest");
    Project_Folder = Projects_Folder + QStringLiteral("/Largest");
    QDir().mkpath(Project_Folder + QStringLiteral("/bin"));
    Set_Files();

    // Written alike for every type; the DMX setting is present in the other editions' projects
    // too.
    Write(ParGen_File, QStringLiteral("<Par_Gen><BACnet_Type>0</BACnet_Type><BACnet_EN_BBMD>1</BACnet_EN_BBMD>"
                                      "<BACnet_NAME_STA>Largest</BACnet_NAME_STA><DMX_DMX>1</DMX_DMX></Par_Gen>"));
    static const char *const readTypes[] = {"Analog Input", "Binary Input", "Analog Value", "Multi State Input"};
    static const char *const writeTypes[] = {"Analog Out", "Binary Out", "Binary Value", "Multi State Output"};
    // With i below 1000 the position never wraps at 1400. Names run from 18 characters
    // (Object_7_long_name) to 20 (Object_999_long_name). The read and write lists both count from
    // 0, so the same names and positions occur in each.
    auto object = [](const char *type, int i) {
        return QStringLiteral("<row Data_Type=\"%1\" Eng_Unit=\"95\" Position=\"%2\" Bit=\"0\" Length=\"4\" "
                              "Mnemonic=\"Object_%3_long_name\" Swap=\"N\"/>")
            .arg(QLatin1String(type))
            .arg(i % 1400)
            .arg(i);
    };
    // i % 4 spreads the four types evenly, 250 rows of each per list. Both texts go in through one
    // arg() call, which does not search the inserted rows for further place markers.
    Write(BACnet_SetAccess_File,
          QStringLiteral("<BACnet_to_Modbus><BACnet_in_Read>%1</BACnet_in_Read><BACnet_in_Write>%2</BACnet_in_Write>"
                         "</BACnet_to_Modbus>")
              .arg(Repeat(1000, [&](int i) { return object(readTypes[i % 4], i); }),
                   Repeat(1000, [&](int i) { return object(writeTypes[i % 4], i); })));
    // The row number becomes the third octet, 0 to 9, which makes the ten peers distinct.
    Write(BACnet_BDT_File, QStringLiteral("<BACnet_BDT>%1</BACnet_BDT>")
                               .arg(Repeat(10, [](int i) {
                                   return QStringLiteral("<row Enable=\"Y\" IP_Address=\"10.0.%1.1\" "
                                                         "SubNet_Mask=\"255.255.255.0\" Port=\"47808\" Mnemonic=\"p\"/>")
                                       .arg(i);
                               })));

    if (type == converter::CAN) {
        // Gives each frame eight consecutive byte positions: row 0 has 0 to 7, row 1 has 8 to 15,
        // and row 499 ends at 3999, below the wrap at 6000. The receive and send maps are filled
        // with the same rows, one for each of the 500 frames.
        auto info = [](int i) {
            return QStringLiteral("<row B1=\"%1\" B2=\"%2\" B3=\"%3\" B4=\"%4\" B5=\"%5\" B6=\"%6\" B7=\"%7\" B8=\"%8\"/>")
                .arg(i * 8 % 6000).arg((i * 8 + 1) % 6000).arg((i * 8 + 2) % 6000).arg((i * 8 + 3) % 6000)
                .arg((i * 8 + 4) % 6000).arg((i * 8 + 5) % 6000).arg((i * 8 + 6) % 6000).arg((i * 8 + 7) % 6000);
        };
        Write(CAN_Rec_Frames_File, QStringLiteral("<PROFINET_to_Receive_CAN><Receive_Frames>%1</Receive_Frames>"
                                                  "</PROFINET_to_Receive_CAN>")
                                       .arg(Repeat(500, [](int i) {
                                           return QStringLiteral("<row Cob_Id=\"%1\" Type=\"2.0B (29 bits)\" Dimension=\"8\" "
                                                                 "TimeOut=\"1000\" Mnemonic=\"frame\"/>")
                                               .arg(i);
                                       })));
        Write(CAN_Send_Frames_File, QStringLiteral("<PROFINET_to_Send_CAN><Send_Frames>%1</Send_Frames>"
                                                   "</PROFINET_to_Send_CAN>")
                                        .arg(Repeat(500, [](int i) {
                                            // The remainder keeps the identifier within the 11
                                            // bits this frame type allows, 0 to 2047. It changes
                                            // nothing for 500 rows and matters only if the count
                                            // grows past 2048.
                                            return QStringLiteral("<row Cob_Id=\"%1\" Type=\"2.0A (11 bits)\" Dimension=\"8\" "
                                                                  "Send_Type=\"On Timer\" Timer_Send=\"100\" Mnemonic=\"f\"/>")
                                                .arg(i % 2048);
                                        })));
        Write(CAN_Rec_Info_File, QStringLiteral("<Receive_Frames_Info>%1</Receive_Frames_Info>").arg(Repeat(500, info)));
        Write(CAN_Send_Info_File, QStringLiteral("<Send_Frames_Info>%1</Send_Frames_Info>").arg(Repeat(500, info)));
    }
    if (type == converter::J1939) {
        // Numbers run from 61000 to 61511 here and from 65000 to 65511 in the send table, so the
        // two ranges do not overlap and both stay below 65536.
        Write(J1939_Rec_Frames_File, QStringLiteral("<Receive_J1939>%1</Receive_J1939>")
                                         .arg(Repeat(512, [](int i) {
                                             return QStringLiteral("<row DP=\"0\" PGN=\"%1\" SA=\"0\" TP=\"N\" TP_Start=\"\" "
                                                                   "TP_NByte=\"\" Delete=\"Y\" OnRequest=\"Y\" OnReq_Time=\"1000\" "
                                                                   "Mnemonic=\"pgn\"/>")
                                                 .arg(61000 + i);
                                         })));
        Write(J1939_Send_Frames_File, QStringLiteral("<Transmit_J1939>%1</Transmit_J1939>")
                                          .arg(Repeat(512, [](int i) {
                                              return QStringLiteral("<row Priority=\"6\" DP=\"0\" PGN=\"%1\" SA=\"3\" TP_NByte=\"1\" "
                                                                    "On_Request=\"N\" On_Data_Change=\"Y\" On_Timer=\"Y\" "
                                                                    "SendTimer=\"100\" Mnemonic=\"pgn\"/>")
                                                  .arg(65000 + i);
                                          })));
    }
    if (type == converter::KNX) {
        Write(KNX_SetAccess_File, QStringLiteral("<BACnet_to_KNX><KNX_in_Read/><KNX_in_Write>%1</KNX_in_Write></BACnet_to_KNX>")
                                      .arg(Repeat(512, [](int i) {
                                          // The first marker is used twice, in the source and in
                                          // the destination address. As 32 divides 256, the
                                          // addresses repeat after 256 rows: rows 44 and 300 both
                                          // get 44 and 12 and differ in position, 88 against 600.
                                          // Steps of 2 match the length of 2, so the positions do
                                          // not overlap.
                                          return QStringLiteral("<row Enable=\"Y\" Source_Address=\"1.1.%1\" "
                                                                "Destination_Address=\"%2/3/%1\" APCI=\"Write\" Priority=\"Low\" "
                                                                "Format=\"Swap All\" MultiplicationFactor=\"0,5\" Extended=\"N\" "
                                                                "ReTest=\"N\" On_Command=\"Y\" On_Change=\"Y\" On_Timer=\"Y\" "
                                                                "Poll_Time=\"1000\" Position=\"%3\" Bit_Mode=\"No\" Length=\"2\" "
                                                                "TimeOut=\"300\" Mnemonic=\"ga\"/>")
                                              .arg(i % 256)
                                              .arg(i % 32)
                                              .arg(i * 2);
                                      })));
    }
    if (type == converter::DMX)
        Write(DMX_Default_Values_File, QStringLiteral("<DMX_Default_Values>%1</DMX_Default_Values>")
                                           .arg(Repeat(512, [](int i) {
                                               // The remainder keeps the value within a byte; the
                                               // 512 channels run through 0 to 255 twice.
                                               return QStringLiteral("<row Default_Value=\"%1\"/>").arg(i % 256);
                                           })));
}

void BM_Build_And_Write_Largest(benchmark::State &state)
{
    // The argument given at registration is the converter type itself.
    const int type = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    // Writing the project stays outside the timed loop; its files are not rewritten between
    // iterations.
    Make_Largest_Project(dir.path(), type);
    for (auto _ : state) {
        Create_Bin_Configuration();
        Save_Bin_Files();
    }
    // Clears the globals before the temporary folder is removed on return, so the next type does
    // not start from this project's state.
    Clear_Project_State();
}

} // namespace

// Each Arg registers a separate run, labelled with its type number. PROFINET, PROFIBUS_Slave,
// EtherNetIP and DeviceNet_Slave have no table of their own in Make_Largest_Project(), so they
// measure the common BACnet load. A new edition with its own tables needs a branch there as well
// as an entry here.
BENCHMARK(BM_Build_And_Write_Largest)
    ->ArgName("type")
    ->Arg(converter::CAN)
    ->Arg(converter::PROFINET)
    ->Arg(converter::PROFIBUS_Slave)
    ->Arg(converter::EtherNetIP)
    ->Arg(converter::J1939)
    ->Arg(converter::KNX)
    ->Arg(converter::DMX)
    ->Arg(converter::DeviceNet_Slave)
    ->Unit(benchmark::kMillisecond);

} // namespace fieldbus_image_bench
