// An existing M_Bus.xml that the scan adds its meters to (Save_XML_Conf_Wired
// and Save_XML_Conf_Wireless with Append). Byte 0: bit 0 picks the wireless
// writer, bits 1-3 the device code; the rest is the file found on disk.
// Invariants:
//  - a file that cannot be read raises the XML document's error only and is
//    left on disk byte for byte;
//  - an accepted file loads again after the write, and its root gained the
//    one scanned meter (or the one group holding it) and lost nothing.

#include "mbus/scan/network_writer.h"
#include "mbus/scan/record_decoder.h"
#include "mbus/scan/wired_frame.h"
#include "platform/rtl/exceptions.h"
#include "platform/xml/xml_document.h"
#include "fuzz_target.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace mbus_scan_append_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "scan append invariant failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

QByteArray ReadAll(const QString &name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        Fail("cannot read back", name);
    return f.readAll();
}

// The root's children of one name; -1 without a readable file or root.
int Count(const QString &file, const QString &name, int &all)
{
    TXmlDocument doc;
    try {
        doc.LoadFromFile(file);
    } catch (const Exception &) {
        return -1;
    }
    const TXmlNode root = doc.Root();
    if (root.IsNull())
        return -1;
    int n = 0;
    all = root.ChildCount();
    for (int i = 0; i < all; ++i)
        if (root.Child(i).NodeName() == name)
            ++n;
    return n;
}

TSlaveMBusList WiredMeter()
{
    static const uint8_t kFrame[] = {0x68, 0x1F, 0x1F, 0x68, 0x08, 0x05, 0x72, 0x78, 0x56, 0x34, 0x12, 0x42, 0x04,
                                     0x01, 0x07, 0x2A, 0x00, 0x00, 0x00, 0x04, 0x13, 0x39, 0x30, 0x00, 0x00, 0x02,
                                     0x5A, 0x01, 0x01, 0x04, 0x6D, 0x1E, 0x0E, 0xAF, 0x29, 0x5E, 0x16};
    TSlaveMBusList list;
    TRecordDecoder decoder;
    Decode_Wired_Frame(list, decoder, -1, kFrame, int(sizeof kFrame));
    if (list.size() != 1)
        Fail("the wired meter did not decode");
    return list;
}

TSlaveWMBusList RadioMeter()
{
    TSlaveWMBusList list;
    auto s = std::make_unique<TSlave_wMBus>();
    s->ALA_Manu_str = QStringLiteral("KAM <&>");
    s->ALA_Manufacturer = 0x2C2D;
    s->ALA_Address = 12345678;
    auto v = std::make_unique<TVariable_MBus>();
    v->Desc_Type_Data = QStringLiteral("Energy");
    v->Real_Wireless_Var = true;
    s->List_Var.push_back(std::move(v));
    list.push_back(std::move(s));
    return list;
}

} // namespace

extern "C" int LW_FUZZ_TEST(mbus_scan_append)(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 18)
        return 0;
    static const int kCodes[] = {0, 2, 4, 6, 7, 12, 13, 14};
    const bool wireless = data[0] & 1;
    TSaveConfXML o;
    o.Append = 1;
    o.XML_Code_Dev = kCodes[(data[0] >> 1) & 7];
    o.En_NodeState = data[0] & 0x10;
    o.En_IdeNum = data[0] & 0x20;
    const bool group = o.XML_Code_Dev == 4 || o.XML_Code_Dev == 7;
    const QByteArray file(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    static QTemporaryDir dir;
    o.File_Name = dir.filePath(QStringLiteral("M_Bus.xml"));
    {
        QFile f(o.File_Name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            Fail("cannot write the input file");
        f.write(file);
    }
    const QString added = group ? QStringLiteral("Group") : QStringLiteral("Nodo");
    int allBefore = 0;
    const int before = Count(o.File_Name, added, allBefore);
    static const TSlaveMBusList wired = WiredMeter();
    static const TSlaveWMBusList radio = RadioMeter();
    try {
        const int r = wireless ? Save_XML_Conf_Wireless(radio, o, false) : Save_XML_Conf_Wired(wired, o, false);
        if (r != 1)
            Fail("a scan with a meter wrote nothing");
    } catch (const EXmlError &) {
        if (ReadAll(o.File_Name) != file)
            Fail("a refused M_Bus.xml was changed on disk");
        return 0;
    } catch (...) {
        Fail("appending raised something other than the XML document's error");
    }
    int allAfter = 0;
    const int after = Count(o.File_Name, added, allAfter);
    if (after < 0)
        Fail("the written M_Bus.xml does not load");
    if (before >= 0 && (after != before + 1 || allAfter != allBefore + 1))
        Fail("the root did not gain exactly the scanned meter",
             QStringLiteral("%1/%2 -> %3/%4").arg(before).arg(allBefore).arg(after).arg(allAfter));
    if (before < 0 && after != 1)
        Fail("a file without a root did not become a network of the one meter");
    return 0;
}

} // namespace mbus_scan_append_fuzz
