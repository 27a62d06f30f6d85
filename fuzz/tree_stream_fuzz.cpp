// The tree stream reader: LoadFromStream and AddFromStream of a string tree
// whose nodes save a number and a caption. The first byte chooses the
// options (multi-select, the target of AddFromStream, captions); the rest is
// the stream. Invariants:
//  - only tree and stream errors escape a load;
//  - after every load, failed or not, every link, index, count and height
//    of the tree agrees with its nodes, and the selection holds only
//    selected live nodes;
//  - a tree that loaded saves bytes that load into the same tree again.

#include "tree_fuzz_common.h"

#include "controls/tree/string_tree.h"
#include "controls/tree/exchange/tree_stream.h"
#include "platform/rtl/streams.h"
#include "fuzz_target.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace tree_stream_fuzz {

using namespace tree_fuzz;

extern "C" int LW_FUZZ_INIT(tree_stream)(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LW_FUZZ_TEST(tree_stream)(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    const uint8_t options = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    TFuzzTree tree(options);
    bool loaded = false;
    try {
        TMemoryStream stream(bytes);
        if (options & 4) {
            PTreeNode a = tree.AddChild(nullptr);
            tree.AddChild(a);
            tree.SetExpanded(a, true);
            tree.AddFromStream(stream, (options & 8) ? tree.GetLastNoInit() : a);
        } else
            tree.LoadFromStream(stream);
        loaded = true;
    } catch (const Exception &) {
    }
    CheckWhole(tree);
    if (loaded) {
        TMemoryStream once;
        tree.SaveToStream(once);
        TFuzzTree again(options & 3);
        TMemoryStream in(once.Data());
        again.LoadFromStream(in);
        CheckWhole(again);
        TMemoryStream twice;
        again.SaveToStream(twice);
        Check(twice.Data() == once.Data(), "save, load and save again give the same bytes");
    }
    return 0;
}

} // namespace tree_stream_fuzz
