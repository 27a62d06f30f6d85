// Fuzz target: the project files of the CANopen edition fed to "Update Device".
// The first byte picks the file, the rest is its content:
//   0  SDO_Server_CANopen.xml   1  SDO_Client_CANopen.xml
//   2  PDO_CANopen.xml          3  ParGen.xml
// Invariants: the build either succeeds and writes bank1.bin of 127096 bytes
// whose general block closes with its byte sum, or it is refused with one of
// the program's own errors and the earlier bank file stays untouched.

#include "app/converter_types.h"
#include "app/shared_state.h"
#include "image/build/bin_configuration.h"
#include "platform/rtl/exceptions.h"
#include "fuzz_target.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace canopen_tables_fuzz {

namespace {

const QByteArray Earlier("bank file of an earlier build");

QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
}

uint32_t Le32(const QByteArray &b, int off)
{
    return uint32_t(uint8_t(b[off])) | uint32_t(uint8_t(b[off + 1])) << 8 | uint32_t(uint8_t(b[off + 2])) << 16
           | uint32_t(uint8_t(b[off + 3])) << 24;
}

} // namespace

extern "C" int LW_FUZZ_TEST(canopen_tables)(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();

    Converter_Type = converter::CANopen;
    Set_Folders(dir.path());
    Project_Name = QStringLiteral("Fuzz");
    Project_Folder = Projects_Folder + QStringLiteral("/Fuzz");
    QDir(Project_Folder).removeRecursively();
    QDir().mkpath(Project_Folder + QStringLiteral("/bin"));
    Set_Files();

    const QString files[4] = {SDO_Server_CANopen_File, SDO_Client_CANopen_File, PDO_CANopen_File, ParGen_File};
    Write(files[data[0] % 4], QByteArray(reinterpret_cast<const char *>(data) + 1, static_cast<qsizetype>(size - 1)));
    const QString bank = Project_Folder + QStringLiteral("/bin/bank1.bin");
    Write(bank, Earlier);

    bool refused = false;
    try {
        Create_Bin_Configuration();
        Save_Bin_Files();
    } catch (const Exception &) {
        refused = true;
    }

    const QByteArray written = Read(bank);
    if (refused) {
        if (written != Earlier)
            std::abort();
        return 0;
    }
    if (written.size() != 127096)
        std::abort();
    uint32_t sum = 0;
    for (int i = 0; i < 2044; ++i)
        sum += uint8_t(written[0x18800 + i]);
    if (Le32(written, 0x18800 + 2044) != sum)
        std::abort();
    return 0;
}

} // namespace canopen_tables_fuzz
