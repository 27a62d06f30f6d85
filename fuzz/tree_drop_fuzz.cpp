// The drop and clipboard reader: ProcessDrop of the tree's own data format
// into a string tree. The first byte chooses the drop effect, the attach
// mode, the target and whether the data names a source tree of this process
// (whose nodes then move directly); the rest is the format's bytes (a byte
// count and node records). Invariants:
//  - ProcessDrop never raises;
//  - afterwards both trees are whole: every link, index, count and height
//    agrees with the nodes, and the selections hold only selected nodes.

#include "tree_fuzz_common.h"

#include "controls/tree/string_tree.h"
#include "controls/tree/exchange/tree_clipboard.h"
#include "controls/tree/exchange/tree_stream.h"
#include "platform/rtl/streams.h"
#include "fuzz_target.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace tree_drop_fuzz {

using namespace tree_fuzz;

extern "C" int LW_FUZZ_INIT(tree_drop)(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LW_FUZZ_TEST(tree_drop)(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    const uint8_t options = data[0];
    TFuzzTree source(1);
    PTreeNode s1 = source.AddChild(nullptr);
    source.AddChild(s1);
    PTreeNode s2 = source.AddChild(nullptr);
    source.AddToSelection(s1);
    source.AddToSelection(s2);
    if (options & 0x40)
        source.CutToClipboard();
    TFuzzTree target(options & 1);
    PTreeNode t1 = target.AddChild(nullptr);
    target.AddChild(t1);
    target.SetExpanded(t1, true);
    QMimeData mime;
    mime.setData(tree_clipboard::NativeMime, QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    if (options & 0x80)
        mime.setData(tree_clipboard::ReferenceMime, tree_clipboard::TreeReference(&source));
    TDragOperations effect = TDragOperations::FromBits(uint8_t((options >> 1) & 7));
    const TTreeNodeAttachMode mode = TTreeNodeAttachMode((options >> 4) % 5);
    PTreeNode targetNode = (options & 0x20) ? target.GetLastNoInit() : nullptr;
    try {
        if (options & 0x08)
            source.ProcessDrop(&mime, source.GetLastNoInit(), effect, mode); // a drop into the source itself
        else
            target.ProcessDrop(&mime, targetNode, effect, mode);
    } catch (...) {
        Fail("ProcessDrop raised");
    }
    CheckWhole(source);
    CheckWhole(target);
    return 0;
}

} // namespace tree_drop_fuzz
