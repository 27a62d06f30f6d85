// Workbooks (.xlsx) read by the grid: the zip package, the workbook parts and
// every sheet, from memory and from a file. Invariants:
//  - reading raises nothing but the base error class;
//  - every cell read lies inside the used range reported for its sheet, and
//    its text inside the sheet's texts;
//  - a package opened from a file never inflates past its limit.

#include "controls/grid/files/formats/xlsx/grid_xlsx.h"
#include "fuzz_target.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace grid_xlsx_fuzz {

extern "C" int LW_FUZZ_TEST(grid_xlsx)(const uint8_t *data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The package read whole from memory, and opened from a file with its
    // parts inflated as they are read (as the grid opens workbooks).
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return 0;
    }
    for (bool lazy : {false, true}) {
        try {
            // Small limits keep every run fast; the limits themselves are tested.
            const gridzip::TZipPackage package = lazy ? gridzip::TZipPackage::Open(path, 8 << 20, 16 << 20)
                                                      : gridzip::TZipPackage::FromBytes(bytes, 8 << 20, 16 << 20);
            gridxlsx::TWorkbook book(package);
            (void)book.FindSheet(QStringLiteral("Sheet1"));
            for (int i = 0; i < book.SheetNames().size(); ++i) {
                try {
                    const gridxlsx::TSheetCells s = book.ReadSheet(i);
                    for (const gridxlsx::TSheetCell &c : s.Cells)
                        if (s.Empty || c.Row < s.Used.FirstRow || c.Row > s.Used.LastRow || c.Col < s.Used.FirstCol ||
                            c.Col > s.Used.LastCol || c.Size <= 0 || c.At < 0 || c.At + c.Size > s.Texts.size()) {
                            std::fprintf(stderr, "cell outside the used range\n");
                            std::abort();
                        }
                } catch (const Exception &) {
                }
                if (package.Inflated() > 16 << 20) {
                    std::fprintf(stderr, "inflated past the package's limit\n");
                    std::abort();
                }
            }
        } catch (const Exception &) {
        }
    }
    return 0;
}

} // namespace grid_xlsx_fuzz
