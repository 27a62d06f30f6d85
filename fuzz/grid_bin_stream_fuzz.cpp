// The grid's binary cell stream (files, the clipboard and drags hand it
// over). Invariants:
//  - decoding raises nothing but EReadError;
//  - loading either succeeds or raises EReadError and leaves the grid as it
//    was (no cell of a refused stream is placed);
//  - a stream the grid wrote itself loads back to the same texts.

#include "controls/grid/files/formats/cell_stream/grid_bin_stream.h"

#include "grid_files_common.h"
#include "platform/rtl/streams.h"
#include "fuzz_target.h"

#include <cstdint>
#include <memory>

namespace grid_bin_stream_fuzz {

using namespace gridfuzz;

extern "C" int LW_FUZZ_INIT(grid_bin_stream)(int *, char ***)
{
    EnsureApplication();
    return 0;
}

extern "C" int LW_FUZZ_TEST(grid_bin_stream)(const uint8_t *data, size_t size)
{
    EnsureApplication();
    if (size > 1 << 16)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        gridbin::DecodeCellStream(bytes);
    } catch (const EReadError &) {
    } catch (...) {
        Fail("decoding raised something other than EReadError");
    }

    std::unique_ptr<TLoomStringGrid> g(NewGrid());
    const QString before = Snapshot(*g);
    const int x = size > 0 ? data[0] % 6 : 0;
    TMemoryStream ms(bytes);
    try {
        g->LoadAtPointFromBinStream(TPoint{x, x / 2}, ms);
    } catch (const EReadError &) {
        if (Snapshot(*g) != before)
            Fail("a refused stream changed the grid");
        return 0;
    } catch (...) {
        Fail("loading raised something other than EReadError");
    }
    // Whatever loaded is written and read back unchanged.
    TMemoryStream out;
    g->SaveToBinStream(out);
    std::unique_ptr<TLoomStringGrid> copy(NewGrid());
    out.SetPosition(0);
    try {
        copy->LoadFromBinStream(out);
    } catch (const Exception &e) {
        Fail("the grid's own stream was refused", e.Message());
    }
    if (Snapshot(*copy) != Snapshot(*g))
        Fail("the grid's own stream did not load back");
    return 0;
}

} // namespace grid_bin_stream_fuzz
