// XML lists read by the grid. Invariants:
//  - loading raises nothing but the base error class;
//  - a refused file leaves the grid as it was.

#include "grid_files_common.h"
#include "fuzz_target.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

namespace grid_xml_fuzz {

using namespace gridfuzz;

extern "C" int LW_FUZZ_INIT(grid_xml)(int *, char ***)
{
    EnsureApplication();
    return 0;
}

extern "C" int LW_FUZZ_TEST(grid_xml)(const uint8_t *data, size_t size)
{
    EnsureApplication();
    if (size > 1 << 16)
        return 0;
    static QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("list.xml"));
    WriteInput(name, QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (int mode = 0; mode < 2; ++mode) {
        std::unique_ptr<TLoomStringGrid> g(NewGrid());
        const QString before = Snapshot(*g);
        try {
            g->LoadFromXML(name, mode == 1, mode == 1);
        } catch (const Exception &) {
            if (Snapshot(*g) != before)
                Fail("a refused file changed the grid");
        } catch (...) {
            Fail("foreign exception");
        }
    }
    return 0;
}

} // namespace grid_xml_fuzz
