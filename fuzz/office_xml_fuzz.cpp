// The pull reader of the large parts of office packages (sheets, shared
// strings). Invariants:
//  - any bytes end in the end of the document or an error, in steps no more
//    than the bytes there are;
//  - starts and ends pair up: never an end without its start, and the end of
//    the document only when every element has ended, with the same name.

#include "controls/grid/files/grid_xml_pull.h"
#include "fuzz_target.h"

#include <QBuffer>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace office_xml_fuzz {

extern "C" int LW_FUZZ_TEST(office_xml)(const uint8_t *data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    gridxml::TXmlPull xml(&device);
    std::vector<std::string> open;
    QString value;
    for (size_t steps = 0;; ++steps) {
        if (steps > 2 * size + 4) {
            std::fprintf(stderr, "more tokens than bytes\n");
            std::abort();
        }
        const gridxml::TXmlPull::TToken t = xml.Next();
        if (t == gridxml::TXmlPull::Invalid) {
            if (xml.ErrorString().isEmpty()) {
                std::fprintf(stderr, "an error without a message\n");
                std::abort();
            }
            break;
        }
        if (t == gridxml::TXmlPull::EndDocument) {
            if (!open.empty()) {
                std::fprintf(stderr, "the document ended with open elements\n");
                std::abort();
            }
            break;
        }
        if (t == gridxml::TXmlPull::StartElement) {
            open.emplace_back(xml.QualifiedName());
            (void)xml.Attribute("r", value);
            (void)xml.HasAttribute("t");
        } else if (t == gridxml::TXmlPull::EndElement) {
            if (open.empty() || open.back() != xml.QualifiedName()) {
                std::fprintf(stderr, "an end that matches no start\n");
                std::abort();
            }
            open.pop_back();
        } else {
            (void)xml.Text().size();
        }
    }
    return 0;
}

} // namespace office_xml_fuzz
