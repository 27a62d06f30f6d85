// Legacy binary workbooks (.xls) read by the grid. Invariants:
//  - reading raises nothing but the base error class;
//  - every cell read lies inside the used range reported for its sheet.

#include "controls/grid/grid_xls_legacy.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 18)
        return 0;
    static QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("book.xls"));
    {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        const QStringList names = gridxlslegacy::SheetNames(name);
        for (int i = 0; i < names.size() && i < 8; ++i) {
            bool found = false;
            const gridxlsx::TSheetCells s = gridxlslegacy::ReadSheet(name, names[i], found);
            for (const gridxlsx::TSheetCell &c : s.Cells)
                if (!found || s.Empty || c.Row < s.Used.FirstRow || c.Row > s.Used.LastRow ||
                    c.Col < s.Used.FirstCol || c.Col > s.Used.LastCol) {
                    std::fprintf(stderr, "cell outside the used range\n");
                    std::abort();
                }
        }
    } catch (const Exception &) {
    }
    return 0;
}
