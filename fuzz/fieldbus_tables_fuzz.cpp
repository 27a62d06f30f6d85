// Project files of the field-bus editions fed to "Update Device".
//
// The first input byte picks the edition and the project file; the rest is
// that file's content. The build either succeeds and writes exactly the
// edition's bank of its fixed size with a valid parameter block, or it stops
// with one of the documented errors (Exception and its subclasses) and leaves
// the bank of the earlier build untouched.

#include "app/converter_types.h"
#include "app/project/build_error.h"
#include "app/shared_state.h"
#include "image/build/bin_configuration.h"
#include "platform/rtl/exceptions.h"
#include "fuzz_target.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace fieldbus_tables_fuzz {

namespace {

struct TFuzzCase
{
    int Type;
    const char *File;
    int Bank_Size;
    int Block_Offset; // the parameter block inside bank1.bin
};

// clang-format off
const TFuzzCase Cases[] = {
    {converter::CAN,        "CAN_Rec_Frames.xml",     102520, 0x18800},
    {converter::CAN,        "CAN_Rec_Info.xml",       102520, 0x18800},
    {converter::CAN,        "CAN_Send_Frames.xml",    102520, 0x18800},
    {converter::CAN,        "CAN_Send_Info.xml",      102520, 0x18800},
    {converter::J1939,      "J1939_Rec_Frames.xml",   102520, 0x18800},
    {converter::J1939,      "J1939_Send_Frames.xml",  102520, 0x18800},
    {converter::KNX,        "KNX_SetAccess.xml",      82040,  0x10800},
    {converter::DMX,        "DMX_Default_Values.xml", 70144,  0x10800},
    {converter::CAN,        "ParGen.xml",             102520, 0x18800},
    {converter::PROFINET,   "ParGen.xml",             102520, 0x18800},
    {converter::PROFIBUS_Slave,   "ParGen.xml",             102400, 0x18800},
    {converter::EtherNetIP, "ParGen.xml",             102400, 0x18800},
    {converter::J1939,      "ParGen.xml",             102520, 0x18800},
    {converter::KNX_OEM,    "ParGen.xml",             82040,  0x10800},
    {converter::DMX,        "ParGen.xml",             70144,  0x10800},
    {converter::DeviceNet_Slave,      "ParGen.xml",             102400, 0x18800},
};
// clang-format on

// Frames for the byte-map files to belong to.
const char *const Rec_Frames =
    "<R><Receive_Frames>"
    "<row Cob_Id=\"1\" Type=\"2.0A (11 bits)\" Dimension=\"8\" TimeOut=\"0\"/>"
    "<row Cob_Id=\"2\" Type=\"2.0B (29 bits)\" Dimension=\"4\" TimeOut=\"0\"/>"
    "</Receive_Frames></R>";
const char *const Send_Frames =
    "<S><Send_Frames>"
    "<row Cob_Id=\"3\" Type=\"2.0A (11 bits)\" Dimension=\"8\" Send_Type=\"On Timer\" Timer_Send=\"10\"/>"
    "</Send_Frames></S>";

void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(bytes);
}

QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

uint32_t Le32(const QByteArray &b, int off)
{
    return uint32_t(uint8_t(b[off])) | uint32_t(uint8_t(b[off + 1])) << 8 | uint32_t(uint8_t(b[off + 2])) << 16
           | uint32_t(uint8_t(b[off + 3])) << 24;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LW_FUZZ_TEST(fieldbus_tables)(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static QTemporaryDir programFolder;
    const TFuzzCase &c = Cases[data[0] % (sizeof Cases / sizeof Cases[0])];

    Converter_Type = c.Type;
    Set_Folders(programFolder.path());
    Project_Name = QStringLiteral("Fuzz");
    Project_Folder = Projects_Folder + QStringLiteral("/Fuzz");
    QDir(Project_Folder).removeRecursively();
    const QString bin = Project_Folder + QStringLiteral("/bin");
    QDir().mkpath(bin);
    Set_Files();

    if (c.Type == converter::CAN) {
        Write(CAN_Rec_Frames_File, Rec_Frames);
        Write(CAN_Send_Frames_File, Send_Frames);
    }
    Write(Project_Folder + QLatin1Char('/') + QLatin1String(c.File),
          QByteArray(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1)));
    const QString bank1 = bin + QStringLiteral("/bank1.bin");
    const QByteArray earlier("bank of an earlier build");
    Write(bank1, earlier);

    bool built = false;
    try {
        Create_Bin_Configuration();
        built = true;
    } catch (const Exception &) {
        // A refused project: nothing may be written.
        try {
            Save_Bin_Files();
            std::abort();
        } catch (const EImageBuildError &) {
        }
        Check(Read(bank1) == earlier);
        Check(QDir(bin).entryList(QDir::Files | QDir::Hidden).size() == 1);
    }
    if (built) {
        Save_Bin_Files();
        const QByteArray bank = Read(bank1);
        Check(bank.size() == c.Bank_Size);
        uint32_t sum = 0;
        for (int i = 0; i < 2044; ++i)
            sum += uint8_t(bank[c.Block_Offset + i]);
        Check(Le32(bank, c.Block_Offset + 2044) == sum);
    }
    Clear_Project_State();
    return 0;
}

} // namespace fieldbus_tables_fuzz
