// Legacy workbooks (.xls) read by the grid: the compound file, the workbook's
// global records and every sheet. Invariants:
//  - reading raises nothing but the base error class;
//  - every cell read lies inside the used range reported for its sheet, and
//    its text inside the sheet's texts;
//  - a sheet never brings more characters than a grid loads.

#include "controls/grid/files/grid_xls.h"
#include "fuzz_target.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace grid_xls_fuzz {

extern "C" int LW_FUZZ_TEST(grid_xls)(const uint8_t *data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const gridxls::TXlsWorkbook book(bytes);
        (void)book.FindSheet(QStringLiteral("Sheet1"));
        if (book.ActiveSheet() < 0 || (book.ActiveSheet() > 0 && book.ActiveSheet() >= book.SheetNames().size())) {
            std::fprintf(stderr, "active sheet out of range\n");
            std::abort();
        }
        for (int i = 0; i < book.SheetNames().size(); ++i) {
            try {
                const gridxlsx::TSheetCells s = book.ReadSheet(i);
                qint64 chars = 0;
                for (const gridxlsx::TSheetCell &c : s.Cells) {
                    chars += c.Size;
                    if (s.Empty || c.Row < s.Used.FirstRow || c.Row > s.Used.LastRow || c.Col < s.Used.FirstCol ||
                        c.Col > s.Used.LastCol || c.Size <= 0 || c.At < 0 || c.At + c.Size > s.Texts.size()) {
                        std::fprintf(stderr, "cell outside the used range\n");
                        std::abort();
                    }
                }
                if (chars > gridxls::MaxLoadChars) {
                    std::fprintf(stderr, "sheet larger than a grid loads\n");
                    std::abort();
                }
            } catch (const Exception &) {
            }
        }
    } catch (const Exception &) {
    }
    return 0;
}

} // namespace grid_xls_fuzz
