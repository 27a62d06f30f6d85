// Fuzz target: the project files of the SNMP editions fed to "Update Device".
// The first byte picks the file, the rest is its content:
//   0  SNMP_Trap.xml of the SNMP agent edition
//   1  SNMP_Manager.xml of the SNMP manager edition
//   2  ParGen.xml of the SNMP agent edition
//   3  ParGen.xml of the SNMP manager edition
// Invariants: the build either succeeds and writes bank1.bin with the size
// the edition's layout gives, or it is refused with one of the program's own
// errors and the bank file of the earlier build stays untouched.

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

namespace snmp_tables_fuzz {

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

} // namespace

extern "C" int LW_FUZZ_TEST(snmp_tables)(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();

    const int choice = data[0] % 4;
    const bool manager = choice == 1 || choice == 3;
    Converter_Type = manager ? converter::SNMP_Manager : converter::SNMP_Agent;
    Set_Folders(dir.path());
    Project_Name = QStringLiteral("Fuzz");
    Project_Folder = Projects_Folder + QStringLiteral("/Fuzz");
    QDir(Project_Folder).removeRecursively();
    QDir().mkpath(Project_Folder + QStringLiteral("/bin"));
    Set_Files();

    const QString file = choice == 0 ? SNMP_Trap_File : choice == 1 ? SNMP_Manager_File : ParGen_File;
    Write(file, QByteArray(reinterpret_cast<const char *>(data) + 1, static_cast<qsizetype>(size - 1)));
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
    } else if (manager) {
        // Objects, block, 496 rows and the empty string, then the pool.
        if (written.size() < 87489 || written.at(87488) != '\0' || (written.size() > 87489 && written.back() != '\0'))
            std::abort();
    } else if (written.size() != 94208) {
        std::abort();
    }
    return 0;
}

} // namespace snmp_tables_fuzz
