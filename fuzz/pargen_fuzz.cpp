// ParGen.xml as the Set Communication dialog, the device image and the EDE
// export read it. The first input byte picks the converter type (below 128:
// 0, 2, 3, 4; from 128 on: an edition whose builder reads the file element by
// element), the rest is the file. Invariants:
//  - the dialog's reader either reads the file, raises EXmlError, or refuses
//    a file of none of its values with EProjectValueError; a value outside
//    its list is noted, never read silently as another;
//  - what the dialog reads, saves and reads again saves to the same bytes;
//  - the image build refuses exactly what the dialog refuses (with the
//    dialog's message), and when it builds, the record holds the values the
//    dialog shows;
//  - the other editions build whatever the dialog accepts (a meter element
//    the M-Bus builders cannot do without and the elements the dialog does
//    not load aside), and never build a file holding a number its image
//    field cannot hold;
//  - a refused build writes no bank file; only Exception-derived errors escape.

#include "app/converter_types.h"
#include "app/project/build_error.h"
#include "app/project/pargen_check.h"
#include "app/project/pargen_file.h"
#include "app/project/pargen_values.h"
#include "app/project/project_values.h"
#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "image/build/bin_configuration.h"
#include "image/build/image_build.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strtoint.h"
#include "fuzz_target.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace pargen_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "pargen invariant failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

QTemporaryDir &Folder()
{
    static QTemporaryDir dir;
    return dir;
}

void Open_Project(int type)
{
    Converter_Type = type;
    Set_Folders(Folder().path());
    Project_Name = QStringLiteral("Fuzz");
    Project_Folder = Projects_Folder + QStringLiteral("/Fuzz");
    QDir(Project_Folder + QStringLiteral("/bin")).removeRecursively();
    QDir().mkpath(Project_Folder + QStringLiteral("/bin"));
    Set_Files();
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        Fail("cannot write the input file", path);
}

QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Bin_Is_Empty()
{
    return QDir(Project_Folder + QStringLiteral("/bin")).entryList(QDir::Files | QDir::Hidden).isEmpty();
}

uint32_t Modbus_Rate(int index)
{
    static const uint32_t rates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    return rates[index];
}

// The record holds what the dialog shows.
void Check_Agreement(const image::TImageBuild &b, const TParGen_Values &v, int type)
{
    using namespace image;
    const TParGenRec &r = b.Par_Gen_Rec;
    if (v.CB_BACnet_Type == 0) {
        if (r.Bytes[rec::BACnet_Port] + (r.Bytes[rec::BACnet_Port + 1] << 8) != StrToInt(v.E_PORT))
            Fail("BACnet port differs from the dialog", v.E_PORT);
        if (r.U32(rec::BACnet_Dev_ID) != uint32_t(StrToInt(v.E_BACnet_Dev_Ide)))
            Fail("device instance differs from the dialog", v.E_BACnet_Dev_Ide);
    } else if (v.CB_BACnet_Type == 1) {
        if (r.U32(rec::BACnet_Ser_Dev_ID) != uint32_t(StrToInt(v.E_BACnet_Ser_Dev_Ide)))
            Fail("MS/TP device instance differs from the dialog", v.E_BACnet_Ser_Dev_Ide);
    }
    if (type == 0) {
        if (r.U32(rec::Field_Baudrate) != Modbus_Rate(v.CB_Baud_Modbus_Master))
            Fail("Modbus baud rate differs from the dialog");
        if (r.Bytes[rec::Field_Parity] != v.CB_Par_Modbus_Master)
            Fail("Modbus parity differs from the dialog");
        if ((r.Bytes[rec::Serial_Code] == 0x11) != (v.CB_Serial_Modbus_Master == 0))
            Fail("serial line differs from the dialog");
        const uint32_t pos = v.CB_Modbus_Master_Slaves_Present ? uint32_t(StrToInt(v.E_Modbus_Master_Array_Pos)) : 0xFFFFFFFFu;
        if (r.U32(rec::Slaves_Present_Pos) != pos)
            Fail("slaves-present position differs from the dialog");
    }
    if (type == 2 && r.U32(rec::Modbus_Slave_ID) != uint32_t(StrToInt(v.E_ID_Modbus_Slave)))
        Fail("Modbus slave id differs from the dialog");
}

// After a refused build: no bank file can be saved, none was written.
void Check_Nothing_Written()
{
    try {
        Save_Bin_Files();
        Fail("bank files saved after a refused build");
    } catch (const EImageBuildError &) {
    }
    if (!Bin_Is_Empty())
        Fail("a refused build wrote into the bin folder");
}

// The editions whose builders read ParGen.xml element by element.
const int Element_Editions[] = {
    converter::MBus,          converter::PROFIBUS_Slave, converter::CAN,            converter::CANopen,
    converter::PROFINET,      converter::DeviceNet_Slave, converter::EtherNetIP,    converter::J1939,
    converter::KNX,           converter::SNMP_Agent,     converter::DMX,            converter::SNMP_Manager,
    converter::MBus_RV,       converter::Wireless_MBus,  converter::MBus_BACnet_IP, converter::MBus_PROFINET,
    converter::MBus_Modbus_TCP, converter::KNX_OEM};

// Refusals the dialog cannot share: a meter element the M-Bus builders cannot
// do without, and a number no field holds in an element the builders read
// but the dialog does not load (J1939_Device_ID, which it never writes; the
// second port's addresses, which it keeps for the third BACnet type only).
bool Refused_Beyond_The_Dialog(const QString &message)
{
    for (const char *e : {"Meter_Baud", "Meter_Par", "Meter_Req_Delay", "J1939_Device_ID", "Eth2_"})
        if (message.contains(QLatin1String(e)))
            return true;
    return false;
}

void Check_Element_Edition(int type)
{
    TParGen_Values values;
    bool readable = true;
    std::optional<TParGen_Refusal> refusal;
    try {
        values.Load_ParGen(ParGen_File, type);
        refusal = Validate_ParGen(values, type);
    } catch (const EXmlError &) {
        readable = false;
    } catch (const EProjectValueError &) {
        readable = false; // none of the edition's values: nothing the dialog shows
    }
    const bool unfit = readable && Check_ParGen_File_Fields(ParGen_File, type).has_value();

    bool built = false;
    QString error;
    try {
        Create_Bin_Configuration();
        built = true;
    } catch (const EImageBuildError &e) {
        error = e.Message();
    } catch (const EProjectValueError &e) {
        error = e.Message();
    } catch (const EConvertError &e) {
        error = e.Message();
    } catch (const EXmlError &e) {
        if (readable)
            Fail("the build could not read what the dialog reads", e.Message());
        error = e.Message();
    } catch (const Exception &e) {
        Fail("unexpected build error", e.Message());
    }
    if (built && unfit)
        Fail("the build took a number its field cannot hold");
    if (!built && readable && !refusal && !Refused_Beyond_The_Dialog(error))
        Fail("the build refused what the dialog accepts", error);
    if (!built)
        Check_Nothing_Written();
}

} // namespace

extern "C" int LW_FUZZ_TEST(pargen)(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    static const int types[] = {0, 2, 3, 4};
    const bool byElement = data[0] >= 128;
    const int type = byElement ? Element_Editions[(data[0] - 128) % std::size(Element_Editions)] : types[data[0] % 4];
    if (!Lang_Strings)
        Set_Default_Texts();
    Open_Project(type);
    const QByteArray file(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    Write(ParGen_File, file);
    if (byElement) {
        Check_Element_Edition(type);
        return 0;
    }

    // The dialog's view.
    TParGen_Values values;
    bool readable = true;
    QString emptyMessage;
    std::vector<TParGen_Note> notes;
    try {
        values.Load_ParGen(ParGen_File, type, {}, &notes);
    } catch (const EXmlError &) {
        readable = false;
    } catch (const EProjectValueError &e) {
        readable = false;
        emptyMessage = e.Message();
    }
    std::optional<TParGen_Refusal> refusal;
    if (readable) {
        refusal = Validate_ParGen(values, type);
        // Saved by the dialog and read again: the same file.
        const QString copy = Project_Folder + QStringLiteral("/copy.xml");
        values.Save_ParGen(copy, type);
        const QByteArray first = Read(copy);
        TParGen_Values again;
        std::vector<TParGen_Note> againNotes;
        again.Load_ParGen(copy, type, {}, &againNotes);
        if (!againNotes.empty())
            Fail("the dialog saved a value outside its list", ParGen_Note_Message(copy, againNotes.front()));
        again.Save_ParGen(copy, type);
        if (Read(copy) != first)
            Fail("a saved ParGen.xml reads back differently", QString::fromUtf8(first));
        if (Validate_ParGen(again, type).has_value() != refusal.has_value())
            Fail("the dialog judges its own saved file differently");
    }

    // Update Device.
    bool built = false;
    try {
        Create_Bin_Configuration();
        built = true;
    } catch (const EProjectValueError &e) {
        if (!readable && e.Message() != emptyMessage)
            Fail("the build refused a file the dialog does not read with another message", e.Message());
        if (readable && !notes.empty() && e.Message() != ParGen_Note_Message(ParGen_File, notes.front()))
            Fail("the build refused a value outside its list with another message", e.Message());
        if (readable && notes.empty() && refusal && !e.Message().contains(refusal->Message))
            Fail("the build refused with another message than the dialog", e.Message() + " / " + refusal->Message);
    } catch (const EXmlError &e) {
        if (readable || !emptyMessage.isEmpty())
            Fail("the build could not read what the dialog reads", e.Message());
    } catch (const EConvertError &e) {
        // A value the dialog does not show for the current choices, which the
        // image still carries, is no number.
        if (!readable || refusal || !notes.empty())
            Fail("the build refused what the dialog refuses with another error", e.Message());
    } catch (const Exception &e) {
        Fail("unexpected build error", e.Message());
    }
    if (built && !notes.empty())
        Fail("the build took a value outside its list", ParGen_Note_Message(ParGen_File, notes.front()));
    if (built && (!readable || refusal))
        Fail("the build took a file the dialog refuses", refusal ? refusal->Message : QStringLiteral("unreadable"));
    if (!built) {
        Check_Nothing_Written();
        return 0;
    }
    image::TImageBuild build(image::TImageSources::From_Shared_State());
    switch (type) {
    case 0: build.Create_Bin_ModbusM(); break;
    case 2: build.Create_Bin_ModbusS(); break;
    case 3: build.Create_Bin_ModbusTCPM(); break;
    case 4: build.Create_Bin_ModbusTCPS(); break;
    }
    Check_Agreement(build, values, type);
    return 0;
}

} // namespace pargen_fuzz
