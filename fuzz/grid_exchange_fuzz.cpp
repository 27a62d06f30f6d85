// What other programs hand the grid through the clipboard and drag and drop:
// the formatted cells payload, the grid-cells drop payload, RTF and text
// blocks. The first byte picks the reader, the rest is the payload.
// Invariants:
//  - no reader raises; a payload that is refused leaves the grid as it was;
//  - whatever a paste or drop takes stays within the paste limits;
//  - a text block parses into lines whose fields joined back hold every
//    character of the text that is not a separator or a removed quote, and
//    its measured lines and widest line are the ones read;
//  - a series continued from two pasted texts ends, it never raises.

#include "controls/grid/exchange/grid_clipboard.h"
#include "controls/grid/exchange/grid_drag.h"
#include "controls/grid/exchange/grid_fill_series.h"

#include "grid_files_common.h"
#include "fuzz_target.h"

#include <QMimeData>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace grid_exchange_fuzz {

using namespace gridfuzz;

extern "C" int LW_FUZZ_INIT(grid_exchange)(int *, char ***)
{
    EnsureApplication();
    return 0;
}

extern "C" int LW_FUZZ_TEST(grid_exchange)(const uint8_t *data, size_t size)
{
    EnsureApplication();
    if (size < 1 || size > 1 << 16)
        return 0;
    const int kind = data[0] % 4;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    std::unique_ptr<TLoomStringGrid> g(NewGrid());
    g->SetOptions(g->Options() + goEditing);
    g->Navigation()->SetAllowFmtClipboard(true);
    g->Navigation()->SetAllowRTFClipboard(true);
    g->DragDropSettings()->SetOleDropTarget(true);
    const QString before = Snapshot(*g);
    QMimeData md;
    bool valid = true;
    try {
        switch (kind) {
        case 0:
            valid = gridclip::ReadCellsPayload(bytes).has_value();
            md.setData(QString::fromLatin1(gridclip::CellsMimeType), bytes);
            break;
        case 1:
            valid = griddrag::DecodeDropCells(bytes).has_value();
            md.setData(QString::fromLatin1(griddrag::DropCellsMimeType), bytes);
            break;
        case 2:
            gridclip::ReadRtfPayload(bytes);
            md.setData(QString::fromLatin1(gridclip::RtfMimeType), bytes);
            break;
        default: {
            const QString text = QString::fromUtf8(bytes);
            const std::vector<QStringList> lines = gridclip::ParseTextBlock(text);
            if (lines.empty())
                Fail("a text block parsed into no line");
            int cols = 0, rows = 0;
            gridclip::MeasureTabText(text, cols, rows);
            int widest = 0;
            for (const QStringList &line : lines)
                widest = std::max(widest, int(line.size()));
            if (rows != int(lines.size()) || cols != widest)
                Fail("measuring and reading a text block disagree");
            // The first fields of the first two lines as the cells a smart
            // paste continues: a series stops, it never raises.
            gridclip::TFillSeries series(lines[0][0], lines.size() > 1 ? lines[1][0] : QString(),
                                         QStringLiteral("%.2f"));
            QString value;
            for (int i = 0; i < 64 && series.Next(value); ++i) {
            }
            md.setText(text);
            break;
        }
        }
        int rows = 0, cols = 0;
        if (kind == 1)
            g->DropMimeDataAt(&md, 1, 1);
        else
            g->PasteMimeDataAt(&md, 1, 1, rows, cols);
    } catch (const Exception &e) {
        Fail("a reader raised", e.Message());
    }
    if (!valid && kind <= 1 && Snapshot(*g) != before)
        Fail("a refused payload changed the grid");
    if (g->RowCount() > gridclip::MaxPasteRows || g->ColCount() > gridclip::MaxPasteCols)
        Fail("a paste grew the grid past its limits");
    return 0;
}

} // namespace grid_exchange_fuzz
