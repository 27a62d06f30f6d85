// M_Bus.xml as the network editor reads it, and as the image builders and
// exports read it. The first input byte picks the edition (wired or wireless),
// the rest is the file. Invariants:
//  - the editor's reader never raises: a bad file comes back as an error text
//    naming the source, with the nodes read before the fault;
//  - a file the editor reads whole, written and read again, gives the same
//    network, and writing that again gives the same bytes;
//  - the builders' reader either reads the file or raises EXmlError, and every
//    node it gives has at least one variable, a telegram count and no length
//    for a variable of fixed size.

#include "app/converter_types.h"
#include "mbus/editor/mbus_network.h"
#include "platform/rtl/exceptions.h"
#include "platform/xml/xml_document.h"
#include "fuzz_target.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace mbus_editor_network_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "mbus_network invariant failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace

extern "C" int LW_FUZZ_TEST(mbus_editor_network)(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int type = data[0] & 1 ? converter::Wireless_MBus : converter::MBus;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const QString source = QStringLiteral("M_Bus.xml");

    const TMBus_Load_Result first = Read_MBus_Network_Bytes(bytes, source, type);
    if (!first.Complete() && !first.Error.contains(source))
        Fail("a partial load does not name its file", first.Error);
    if (first.Complete()) {
        TXmlDocument doc;
        Build_MBus_Network(doc, first.Nodes, type);
        const QByteArray written = doc.SaveToBytes();
        const TMBus_Load_Result second = Read_MBus_Network_Bytes(written, source, type);
        if (!second.Complete())
            Fail("the editor cannot read what it wrote", second.Error);
        if (second.Nodes != first.Nodes)
            Fail("a save and a load change the network");
        TXmlDocument again;
        Build_MBus_Network(again, second.Nodes, type);
        if (again.SaveToBytes() != written)
            Fail("two saves of one network differ");
    }

    try {
        TXmlDocument doc;
        doc.LoadFromBytes(bytes, source);
        for (const TMBus_Image_Node &node : Read_MBus_Network_For_Image(doc)) {
            if (node.Variables.empty())
                Fail("a node without variables reached the image");
            for (const TMBus_Image_Variable &v : node.Variables)
                if (v.Dim != 7 && v.Length != 0)
                    Fail("a fixed-size variable carries a length");
        }
    } catch (const EXmlError &) {
    } catch (const EListError &) {
        Fail("the builders' reader walked past a list");
    }
    return 0;
}

} // namespace mbus_editor_network_fuzz
