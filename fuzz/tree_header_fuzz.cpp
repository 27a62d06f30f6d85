// The binary record of a tree's column header (the header with its column
// records, position map and font), read by the header's LoadFromStream as a
// program reads a saved layout. Invariants:
//  - a record is either read or refused with the stream's read error; no
//    other exception, no crash, no allocation the record's size cannot hold;
//  - after any load the position map is an order of the columns, every
//    column's position is its place in the map and its left edge the sum of
//    the visible widths before it; main and sort column name a column or none;
//  - a record that was read is written back and read again to the same bytes;
//  - the header paints its columns without leaving the picture.

#include "controls/tree/header/tree_header.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "fuzz_target.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tree_header_fuzz {

namespace {

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "tree header invariant failed: %s\n", what);
    std::abort();
}

struct THost : TTreeHeaderHost
{
    bool HeaderHostHasWindow() const override { return true; }
    int HeaderHostClientWidth() const override { return 300; }
    int HeaderHostClientHeight() const override { return 200; }
};

void CheckConsistent(TTreeHeader &h)
{
    TNodeTreeColumns &cols = *h.Columns();
    const int n = cols.Count();
    const std::vector<int32_t> &map = cols.PositionToIndex();
    if (int(map.size()) != n)
        Fail("map length");
    std::vector<bool> seen(size_t(n), false);
    int64_t left = 0;
    for (int p = 0; p < n; ++p) {
        const int32_t index = map[size_t(p)];
        if (index < 0 || index >= n || seen[size_t(index)])
            Fail("map is not an order of the columns");
        seen[size_t(index)] = true;
        TNodeTreeColumn *c = cols.Items(index);
        if (c->Position() != TColumnPosition(p))
            Fail("position");
        if (c->RawLeft() != int(std::min<int64_t>(left, INT32_MAX)))
            Fail("left edge");
        if (c->Options().Contains(coVisible))
            left += c->Width();
    }
    if (n == 0 ? h.MainColumn() != -1 : (h.MainColumn() < 0 || h.MainColumn() >= n))
        Fail("main column");
    if (h.SortColumn() < -1 || h.SortColumn() >= n)
        Fail("sort column");
}

} // namespace

extern "C" int LW_FUZZ_INIT(tree_header)(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication *app = new QGuiApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LW_FUZZ_TEST(tree_header)(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    THost host;
    TTreeHeader header(&host);
    TMemoryStream in(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    bool read = false;
    try {
        header.LoadFromStream(in);
        read = true;
    } catch (const EFileError &) {
    }
    CheckConsistent(header);
    if (header.Columns()->Count() > 0 && header.Columns()->Count() <= 64) {
        TBitmap page(300, 40);
        header.PaintHeader(*page.Canvas(), TRect(0, 0, 300, std::min(std::max(header.Height(), 1), 40)), 0);
    }
    if (!read)
        return 0;
    TMemoryStream first;
    header.SaveToStream(first);
    THost host2;
    TTreeHeader again(&host2);
    TMemoryStream in2(first.Data());
    try {
        again.LoadFromStream(in2);
    } catch (const EFileError &) {
        Fail("a written record is refused");
    }
    CheckConsistent(again);
    TMemoryStream second;
    again.SaveToStream(second);
    if (second.Data() != first.Data())
        Fail("a written record reads back differently");
    return 0;
}

} // namespace tree_header_fuzz
