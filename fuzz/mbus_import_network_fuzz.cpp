// The M-Bus editor's Import Network: any file the user picks replaces the
// project's network only when the editor reads it whole. Byte 0 picks the
// edition (wired or wireless); the rest is the picked file. Invariants:
//  - an import either replaces the network with the picked bytes exactly, or
//    refuses with a message naming the picked file and leaves the project's
//    network as it was;
//  - an imported network reads back whole, with the nodes the probe read.

#include "app/converter_types.h"
#include "mbus/editor/mbus_network.h"
#include "fuzz_target.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace mbus_import_network_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "mbus_import_network invariant failed: %s %s\n", what, qPrintable(detail.left(200)));
    std::abort();
}

QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LW_FUZZ_TEST(mbus_import_network)(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 18)
        return 0;
    static QTemporaryDir dir;
    const int type = (data[0] & 1) ? converter::Wireless_MBus : converter::MBus;
    const QByteArray picked(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString source = dir.filePath(QStringLiteral("picked.xml"));
    const QString target = dir.filePath(QStringLiteral("M_Bus.xml"));
    const QByteArray earlier = "<M-Bus_Network><Nodo ID_Primary=\"1\" Descrizione=\"kept\"/></M-Bus_Network>";
    QFile t(target);
    if (!t.open(QIODevice::WriteOnly | QIODevice::Truncate) || t.write(earlier) != earlier.size())
        Fail("cannot write the project's network");
    t.close();

    const QString refused = Import_MBus_Network(picked, source, target, type);
    if (!refused.isEmpty()) {
        if (!refused.contains(QStringLiteral("picked.xml")))
            Fail("a refusal that does not name the picked file", refused);
        if (Read(target) != earlier)
            Fail("a refused import changed the network");
        return 0;
    }
    if (Read(target) != picked)
        Fail("the imported network is not the picked file");
    const TMBus_Load_Result back = Read_MBus_Network(target, type);
    const TMBus_Load_Result probe = Read_MBus_Network_Bytes(picked, source, type);
    if (!back.Complete() || back.Nodes.size() != probe.Nodes.size())
        Fail("an imported network does not read back whole", back.Error);
    return 0;
}

} // namespace mbus_import_network_fuzz
