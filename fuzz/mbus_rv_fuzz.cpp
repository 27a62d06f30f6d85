// Fuzz target: the device file and the device template of the special M-Bus
// editions fed to "Update Device" and (type 1001) to the EDE export. The
// first byte picks the edition (bits 0-1: 1001, 1002, 1003; 3 is 1001) and
// the file (bit 2: the rest is the template "T.xml" with a fixed device file
// that uses it twice; else the rest is M_Bus_Custom_RV.xml with a fixed
// template). Invariants:
//  - a build either succeeds, or it is refused with one of the program's own
//    errors and the bank file of an earlier build stays;
//  - bank3.bin starts with a self-checking block whose counts, addresses and
//    device count agree with the tables that follow; bank4.bin (1001 only)
//    holds 128 bytes per object;
//  - the EDE export of 1001 lists as many objects as the block counts.

#include "app/converter_types.h"
#include "app/shared_state.h"
#include "export/ede_file.h"
#include "image/build/bin_configuration.h"
#include "platform/rtl/exceptions.h"
#include "fuzz_target.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace mbus_rv_fuzz {

namespace {

const QByteArray Earlier("bank file of an earlier build");

const QByteArray Fixed_Template(
    "<Template><Device_Type><Type>2</Type></Device_Type><List_Variables>"
    "<Var><FrameNumber>0</FrameNumber><ObjectType>48</ObjectType></Var>"
    "<Var><FrameNumber>1</FrameNumber><ObjectType>0</ObjectType><LengthWriteFrame>2</LengthWriteFrame>"
    "<Frame><B>1</B><B>2</B></Frame></Var>"
    "<Var><FrameNumber>1</FrameNumber><ObjectType>6</ObjectType></Var>"
    "</List_Variables><List_Requests><Request><Step>1</Step><Frame><B>16</B></Frame></Request></List_Requests></Template>");

const QByteArray Fixed_Devices(
    "<Configuration_MBus_BACnet><List_Devices>"
    "<Device><Template>T.xml</Template><ID_MBus>1</ID_MBus><Node_State>1</Node_State><MSB>1</MSB>"
    "<List_Vars><V><Enable>1</Enable></V><V><Enable>1</Enable></V><V><Enable>1</Enable></V><V><Enable>1</Enable></V></List_Vars></Device>"
    "<Device><Template>t.XML</Template><ID_Type>1</ID_Type><ID_MBus>2</ID_MBus>"
    "<List_Vars><V><Enable>1</Enable></V><V><Enable>0</Enable></V><V><Enable>1</Enable></V><V><Enable>1</Enable></V></List_Vars></Device>"
    "</List_Devices></Configuration_MBus_BACnet>");

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "mbus_rv invariant failed: %s\n", what);
    std::abort();
}

QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        Fail("cannot write the fixture");
}

uint32_t Le32(const QByteArray &b, int off)
{
    return uint32_t(uint8_t(b[off])) | uint32_t(uint8_t(b[off + 1])) << 8 | uint32_t(uint8_t(b[off + 2])) << 16
           | uint32_t(uint8_t(b[off + 3])) << 24;
}

} // namespace

extern "C" int LW_FUZZ_TEST(mbus_rv)(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static QTemporaryDir dir;
    if (!dir.isValid())
        Fail("no temporary folder");

    const int pick = data[0] & 3;
    const int type = pick == 1 ? converter::MBus_PROFINET : pick == 2 ? converter::MBus_Modbus_TCP : converter::MBus_BACnet_IP;
    const bool templateFile = (data[0] & 4) != 0;
    Converter_Type = type;
    Set_Folders(dir.path());
    Project_Name = QStringLiteral("Fuzz");
    Project_Folder = Projects_Folder + QStringLiteral("/Fuzz");
    QDir(Project_Folder).removeRecursively();
    QDir(Template_Folder).removeRecursively();
    QDir().mkpath(Project_Folder + QStringLiteral("/bin"));
    QDir().mkpath(Template_Folder);
    Set_Files();

    const QByteArray content(reinterpret_cast<const char *>(data) + 1, static_cast<qsizetype>(size - 1));
    Write(Template_Folder + QStringLiteral("/T.xml"), templateFile ? content : Fixed_Template);
    Write(MBus_Custom_RV_File, templateFile ? Fixed_Devices : content);
    Write(ParGen_File, "<Par_Gen><BACnet_DEV_IDE>3</BACnet_DEV_IDE></Par_Gen>");
    const QString bin = Project_Folder + QStringLiteral("/bin/");
    Write(bin + QStringLiteral("bank3.bin"), Earlier);

    bool refused = false;
    try {
        Create_Bin_Configuration();
        Save_Bin_Files();
    } catch (const Exception &) {
        refused = true;
    }
    const QByteArray bank3 = Read(bin + QStringLiteral("bank3.bin"));
    if (refused) {
        if (bank3 != Earlier)
            Fail("a refused build wrote bank3.bin");
        return 0;
    }
    if (bank3.size() < 2048)
        Fail("short bank 3");
    uint32_t sum = 0;
    for (int i = 0; i < 2044; ++i)
        sum += uint8_t(bank3[i]);
    if (sum != Le32(bank3, 2044))
        Fail("block sum");
    uint32_t counted = 0;
    for (int c = 0; c < 15; ++c)
        counted += Le32(bank3, 132 + 4 * c);
    const uint32_t objectTable = Le32(bank3, 252);
    if (Le32(bank3, 248) != 0x51000 || objectTable < 0x51000 || Le32(bank3, 280) != objectTable + 24 * counted)
        Fail("table addresses");
    const uint32_t tablesEnd = objectTable - 0x51000 + 2048;
    const uint32_t expected = type == converter::MBus_BACnet_IP ? tablesEnd + 24 * counted + 120 : tablesEnd;
    if (uint32_t(bank3.size()) != expected)
        Fail("bank 3 size");
    if (type != converter::MBus_BACnet_IP)
        return 0;
    if (Read(bin + QStringLiteral("bank4.bin")).size() % 128 != 0)
        Fail("bank 4 size");

    const QString out = Project_Folder + QStringLiteral("/out.csv");
    try {
        if (!Export_EDE_File(out))
            Fail("no point list");
    } catch (const Exception &) {
        if (QFile::exists(out))
            Fail("a refused export wrote its file");
        return 0;
    }
    if (uint32_t(Read(out).count("\r\n")) != 7 + counted)
        Fail("the point list and the image disagree");
    QFile::remove(out);
    return 0;
}

} // namespace mbus_rv_fuzz
