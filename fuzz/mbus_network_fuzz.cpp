// Fuzz target: M_Bus.xml (or ParGen.xml) of the M-Bus editions fed to
// "Update Device" and to the EDE export. The first byte picks the edition and
// the file:
//   bits 0-1: converter type 1, 20 or 21 (3 is taken as 21)
//   bit 2:    the rest is ParGen.xml (else M_Bus.xml, with a fixed ParGen.xml
//             holding the meter elements the image needs)
// Invariants:
//  - the build either succeeds and writes the edition's bank files with their
//    fixed sizes and self-checking parameter blocks, or it is refused with one
//    of the program's own errors and the bank file of an earlier build stays;
//  - the EDE export lists exactly as many objects as the image counts, each
//    line ending with CR LF, or it is refused with the program's own error.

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

namespace mbus_network_fuzz {

namespace {

const QByteArray Earlier("bank file of an earlier build");

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "mbus_network invariant failed: %s\n", what);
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

bool Block_Closes(const QByteArray &b, int off)
{
    if (b.size() < off + 2048)
        return false;
    uint32_t sum = 0;
    for (int i = 0; i < 2044; ++i)
        sum += uint8_t(b[off + i]);
    return sum == Le32(b, off + 2044);
}

} // namespace

extern "C" int LW_FUZZ_TEST(mbus_network)(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static QTemporaryDir dir;
    if (!dir.isValid())
        Fail("no temporary folder");

    const int pick = data[0] & 3;
    const int type = pick == 0 ? converter::MBus : pick == 1 ? converter::MBus_RV : converter::Wireless_MBus;
    const bool parGen = (data[0] & 4) != 0;
    Converter_Type = type;
    Set_Folders(dir.path());
    Project_Name = QStringLiteral("Fuzz");
    Project_Folder = Projects_Folder + QStringLiteral("/Fuzz");
    QDir(Project_Folder).removeRecursively();
    QDir().mkpath(Project_Folder + QStringLiteral("/bin"));
    Set_Files();

    const QByteArray content(reinterpret_cast<const char *>(data) + 1, static_cast<qsizetype>(size - 1));
    if (parGen) {
        Write(ParGen_File, content);
        Write(MBus_File, "<M-Bus_Network><Nodo Node_State=\"1\" Ident_Num=\"1\"><Variabile Enable=\"1\" Type=\"0\"/>"
                         "</Nodo></M-Bus_Network>");
    } else {
        Write(ParGen_File, "<Par_Gen><Meter_Baud>3</Meter_Baud><Meter_Par>2</Meter_Par>"
                           "<Meter_Req_Delay>5</Meter_Req_Delay></Par_Gen>");
        Write(MBus_File, content);
    }
    const QString bin = Project_Folder + QStringLiteral("/bin/");
    Write(bin + QStringLiteral("bank1.bin"), Earlier);

    bool refused = false;
    try {
        Create_Bin_Configuration();
        Save_Bin_Files();
    } catch (const Exception &) {
        refused = true;
    }
    const QByteArray bank1 = Read(bin + QStringLiteral("bank1.bin"));
    uint32_t objects = 0;
    if (refused) {
        if (bank1 != Earlier)
            Fail("a refused build wrote bank1.bin");
        return 0;
    }
    if (type == converter::Wireless_MBus) {
        if (bank1.size() != 165760 || !Block_Closes(bank1, 0x18800))
            Fail("type 21 image");
        if (Read(bin + QStringLiteral("bank_T.bin")) != QByteArray("\x01\x00\x00\x00", 4))
            Fail("bank_T.bin");
        for (int t = 0; t < 18; ++t)
            objects += Le32(bank1, 0x18800 + 640 + 4 * t);
    } else {
        const QByteArray bank3 = Read(bin + QStringLiteral("bank3.bin"));
        if (type == converter::MBus) {
            if (bank3.size() != 165880 || !Block_Closes(bank3, 0x18800))
                Fail("type 1 image");
            if (Read(bin + QStringLiteral("bank2_ESP32.bin")).size() != 131064
                || !Block_Closes(Read(bin + QStringLiteral("bank1_ESP32.bin")), 0))
                Fail("type 1 ESP32 image");
            for (int t = 0; t < 18; ++t)
                objects += Le32(bank3, 0x18800 + 640 + 4 * t);
        } else {
            const QByteArray bank2 = Read(bin + QStringLiteral("bank2.bin"));
            if (!bank2.isEmpty() && (bank3.size() != 0xF800 + bank2.size() || bank3.left(bank1.size()) != bank1))
                Fail("type 20 bank 3");
        }
    }

    if (type == converter::MBus_RV)
        return 0;
    const QString out = Project_Folder + QStringLiteral("/out.csv");
    try {
        if (!Export_EDE_File(out))
            Fail("no point list");
    } catch (const Exception &) {
        // A name that would break the file is refused; nothing is written.
        if (QFile::exists(out))
            Fail("a refused export wrote its file");
        return 0;
    }
    const QByteArray csv = Read(out);
    if (!csv.endsWith("\r\n"))
        Fail("last line end");
    if (uint32_t(csv.count("\r\n")) != 7 + objects)
        Fail("the point list and the image disagree");
    QFile::remove(out);
    return 0;
}

} // namespace mbus_network_fuzz
