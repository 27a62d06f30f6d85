// The grid's text grid file and text line stream. Invariants:
//  - the text line stream raises nothing but the conversion error or the
//    grid's index error; the file raises only the grid's error;
//  - the grid's counts never exceed what the reader accepts.

#include "grid_files_common.h"
#include "platform/rtl/streams.h"
#include "fuzz_target.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

namespace grid_text_file_fuzz {

using namespace gridfuzz;

extern "C" int LW_FUZZ_INIT(grid_text_file)(int *, char ***)
{
    EnsureApplication();
    return 0;
}

extern "C" int LW_FUZZ_TEST(grid_text_file)(const uint8_t *data, size_t size)
{
    EnsureApplication();
    if (size > 1 << 16)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        std::unique_ptr<TLoomStringGrid> g(NewGrid());
        TMemoryStream ms(bytes);
        try {
            g->LoadFromStream(ms);
        } catch (const EConvertError &) {
        } catch (const ELoomGridError &) {
        } catch (...) {
            Fail("text line stream raised a foreign exception");
        }
        if (g->ColCount() > (1 << 20) + 1 || g->RowCount() > (1 << 20) + 1)
            Fail("counts beyond the limit");
    }
    static QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("grid.txt"));
    WriteInput(name, bytes);
    std::unique_ptr<TLoomStringGrid> g(NewGrid());
    try {
        g->LoadFromFile(name);
    } catch (const ELoomGridError &) {
    } catch (...) {
        Fail("text grid file raised a foreign exception");
    }
    return 0;
}

} // namespace grid_text_file_fuzz
