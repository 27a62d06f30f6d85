// Clipboard formats, the data object, copy, cut and paste between trees,
// and drops - with data that lies about itself.

#include "tree_data_fixture.h"

#include "controls/tree/exchange/tree_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtEndian>

using namespace tree_test;

namespace {

// Selects exactly the listed nodes, not the whole tree. The options are read, extended and written
// back because the setter replaces the set, and toMultiSelect is needed to hold more than one
// node. Any earlier selection is dropped first.
void SelectAll(TNumberTree &tree, std::initializer_list<PTreeNode> nodes)
{
    TTreeSelectionOptions s = tree.TreeOptions().SelectionOptions();
    s.Include(toMultiSelect);
    tree.TreeOptions().SetSelectionOptions(s);
    tree.ClearSelection();
    for (PTreeNode n : nodes)
        tree.AddToSelection(n);
}

// Builds clipboard data by hand from a block of native records. Without a reference the format is
// left out entirely, so the receiver finds no source tree and treats the data as foreign. The
// caller owns the returned object.
QMimeData *Native(const QByteArray &block, const QByteArray &reference = QByteArray())
{
    auto *data = new QMimeData;
    data->setData(tree_clipboard::NativeMime, block);
    if (!reference.isEmpty())
        data->setData(tree_clipboard::ReferenceMime, reference);
    return data;
}

} // namespace

TEST(TreeClipboard, FormatListOrderFilterAndLookup)
{
    TNodeStringTree strings(nullptr);
    TBaseNodeTree base(nullptr);
    // The order is part of the expectation, since a receiver that takes the first format it knows
    // gets the richest one. A tree without texts offers its native data only.
    EXPECT_EQ(TClipboardFormatList::EnumerateFormatNames(&strings),
              (QStringList{"Node Tree Data", "HTML Format", "Rich Text Format Without Objects", "Rich Text Format",
                           "CSV", "Unicode text", "Plain text"}));
    EXPECT_EQ(TClipboardFormatList::EnumerateFormatNames(&base), QStringList{"Node Tree Data"});
    // Names are matched without regard to case, so "csv" finds "CSV". The result follows the
    // list's own order, not the order of the request: CSV comes before Plain text.
    const auto allowed = TClipboardFormatList::EnumerateFormats(&strings, {"Plain text", "csv"});
    ASSERT_EQ(allowed.size(), 2u);
    EXPECT_EQ(allowed[0]->Description, QStringLiteral("CSV"));
    EXPECT_EQ(allowed[1]->Description, QStringLiteral("Plain text"));
    ASSERT_NE(TClipboardFormatList::FindFormat(QStringLiteral("csv")), nullptr);
    EXPECT_EQ(TClipboardFormatList::FindFormat(QStringLiteral("csv"))->Priority, 90u);
    EXPECT_EQ(TClipboardFormatList::FindFormat(QStringLiteral("no such")), nullptr);
    EXPECT_EQ(StandardClipboardFormatDescription(1), QStringLiteral("Plain text"));
    EXPECT_EQ(StandardClipboardFormatDescription(13), QStringLiteral("Unicode text"));
    EXPECT_EQ(StandardClipboardFormatDescription(17), QStringLiteral("DIB image V5"));
    EXPECT_EQ(StandardClipboardFormatDescription(18), QString());

    // The data object offers the allowed formats only, plus the tree's reference.
    strings.AddChild(nullptr);
    strings.AddToSelection(strings.GetFirst());
    strings.SetClipboardFormats({"Plain text", "CSV"});
    std::unique_ptr<TTreeDataObject> data(strings.CreateDataObject(true));
    EXPECT_EQ(data->Descriptions(), (QStringList{"CSV", "Plain text"}));
    EXPECT_EQ(data->formats(), (QStringList{"text/csv", "text/plain"}));
    EXPECT_EQ(data->text(), QStringLiteral("Node\r\n"));
    strings.SetClipboardFormats({});
    data.reset(strings.CreateDataObject(true));
    // An empty filter means no restriction: the seven formats listed above and the tree's
    // reference make eight.
    EXPECT_EQ(data->formats().size(), 8);
    EXPECT_EQ(tree_clipboard::TreeFromReference(data->data(tree_clipboard::ReferenceMime)), &strings);
    EXPECT_EQ(tree_clipboard::NativeRecords(data.get()).size(), 8 + 27 + 8 + 8);
}

// A cut only marks the nodes and offers them; they leave the source when another tree pastes. The
// reference in the clipboard data lets the target find the source, which then gives up its nodes
// and ends the pending cut.
TEST(TreeClipboard, CutInOneTreePasteInAnother)
{
    TNumberTree a;
    PTreeNode p = a.Add(nullptr, 1);
    a.Add(p, 11);
    PTreeNode q = a.Add(nullptr, 2);
    a.Add(nullptr, 3);
    SelectAll(a, {p, q});
    a.CutToClipboard();
    EXPECT_TRUE(a.TreeStates().Contains(tsCutPending));
    EXPECT_EQ(a.CutCopyCount(), 2);
    const QString text = QGuiApplication::clipboard()->text();
    // The plain text holds the selected nodes only. Child 11 is not selected and is missing here,
    // yet it arrives with its parent in the paste below, because a node moves with its whole
    // subtree.
    EXPECT_EQ(text, QStringLiteral("1\r\n2\r\n"));

    TNumberTree b;
    PTreeNode x = b.Add(nullptr, 7);
    b.SetFocusedNode(x);
    // The paste mode is relative to the focused node: with amAddChildLast the nodes become
    // children of 7, which gives 7(1(11) 2).
    b.SetDefaultPasteMode(amAddChildLast);
    EXPECT_TRUE(b.PasteFromClipboard());
    EXPECT_EQ(b.Shape(), QStringLiteral("7(1(11) 2)"));
    EXPECT_EQ(a.Shape(), QStringLiteral("3"));
    EXPECT_FALSE(a.TreeStates().Contains(tsCutPending));
    EXPECT_EQ(a.CutCopyCount(), 0);
    ExpectConsistent(a);
    ExpectConsistent(b);
}

TEST(TreeClipboard, CopyPastesCopiesAndARefusedMoveKeepsTheSource)
{
    TNumberTree a;
    PTreeNode p = a.Add(nullptr, 1);
    SelectAll(a, {p});
    a.CopyToClipboard();
    EXPECT_TRUE(a.TreeStates().Contains(tsCopyPending));
    TNumberTree b;
    EXPECT_TRUE(b.PasteFromClipboard());
    // A copy stays on the clipboard and stays pending, so pasting twice gives two nodes and leaves
    // the source as it was.
    EXPECT_TRUE(b.PasteFromClipboard());
    EXPECT_EQ(b.Shape(), QStringLiteral("1 1"));
    EXPECT_EQ(a.Shape(), QStringLiteral("1"));
    a.CancelCutOrCopy();
    EXPECT_EQ(a.CutCopyCount(), 0);

    // A cut whose move the source refuses: the node stays, unmarked.
    a.CutToClipboard();
    // The source's own OnNodeMoving decides, not the target. After the refusal the node is neither
    // moved nor copied, and its cut mark is removed so that it does not look cut forever.
    a.OnNodeMoving = [](TBaseNodeTree *, PTreeNode, PTreeNode, bool &allowed) { allowed = false; };
    TNumberTree c;
    c.PasteFromClipboard();
    EXPECT_EQ(a.Shape(), QStringLiteral("1"));
    EXPECT_EQ(c.RootNodeCount(), 0u);
    EXPECT_EQ(a.CutCopyCount(), 0);
    ExpectConsistent(a);

    // Cut and paste in the same tree onto a node inside the cut subtree:
    // that subtree stays, the other cut node moves.
    TNumberTree d;
    PTreeNode m = d.Add(nullptr, 1);
    PTreeNode m1 = d.Add(m, 11);
    PTreeNode n = d.Add(nullptr, 2);
    SelectAll(d, {m, n});
    d.CutToClipboard();
    d.SetFocusedNode(m1);
    d.SetDefaultPasteMode(amAddChildLast);
    // Node 1 cannot become a child of its own descendant 11, so it is skipped, while node 2 has no
    // such conflict and moves below 11. The paste still counts as successful.
    EXPECT_TRUE(d.PasteFromClipboard());
    EXPECT_EQ(d.Shape(), QStringLiteral("1(11(2))"));
    ExpectConsistent(d);

    // Nothing selected: the clipboard is not touched; read-only: no paste.
    QGuiApplication::clipboard()->setText(QStringLiteral("marker"));
    TNumberTree e;
    e.Add(nullptr, 5);
    // The marker text makes the check possible: an empty selection must not replace what another
    // program or tree has put there.
    e.CopyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("marker"));
    TTreeMiscOptions misc = e.TreeOptions().MiscOptions();
    misc.Include(toReadOnly);
    e.TreeOptions().SetMiscOptions(misc);
    EXPECT_FALSE(e.PasteFromClipboard());
}

// Cut in a read-only tree does nothing: what another tree put on the
// clipboard stays there, and a paste elsewhere copies that and takes no node
// out of the read-only tree. Copying from it still works.
TEST(TreeClipboard, CutInAReadOnlyTreeLeavesTheClipboardAndTheTreeAlone)
{
    // The first tree puts known content on the clipboard, so that any write by the later cut would
    // show.
    TNumberTree other;
    PTreeNode o = other.Add(nullptr, 9);
    SelectAll(other, {o});
    other.CopyToClipboard();
    ASSERT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("9\r\n"));

    TNumberTree a;
    PTreeNode p = a.Add(nullptr, 1);
    a.Add(p, 11);
    PTreeNode q = a.Add(nullptr, 2);
    SelectAll(a, {p, q});
    TTreeMiscOptions misc = a.TreeOptions().MiscOptions();
    misc.Include(toReadOnly);
    a.TreeOptions().SetMiscOptions(misc);
    a.CutToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("9\r\n"));
    // The text alone would not prove that nothing was written. The reference must also still name
    // the other tree, or a paste would look for its nodes in the read-only one.
    EXPECT_EQ(tree_clipboard::TreeFromReference(
                  QGuiApplication::clipboard()->mimeData()->data(tree_clipboard::ReferenceMime)),
              &other);
    EXPECT_FALSE(a.TreeStates().Contains(tsCutPending));
    EXPECT_EQ(a.CutCopyCount(), 0);

    TNumberTree c;
    EXPECT_TRUE(c.PasteFromClipboard());
    EXPECT_EQ(c.Shape(), QStringLiteral("9"));
    EXPECT_EQ(a.Shape(), QStringLiteral("1(11) 2"));
    EXPECT_EQ(other.Shape(), QStringLiteral("9"));

    // Read-only blocks changes to the tree, not reading from it. The paste takes the whole subtree
    // of node 1 and leaves the source untouched.
    a.CopyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1\r\n2\r\n"));
    TNumberTree d;
    EXPECT_TRUE(d.PasteFromClipboard());
    EXPECT_EQ(d.Shape(), QStringLiteral("1(11) 2"));
    EXPECT_EQ(a.Shape(), QStringLiteral("1(11) 2"));
    ExpectConsistent(a);
    other.CancelCutOrCopy();
    a.CancelCutOrCopy();
}

TEST(TreeClipboard, DataThatLiesLeavesTheTreeWhole)
{
    TNumberTree source;
    PTreeNode p = source.Add(nullptr, 1);
    source.Add(p, 11);
    SelectAll(source, {p});
    std::unique_ptr<TTreeDataObject> good(source.CreateDataObject(false));
    // The block begins with a four-byte little-endian count of the bytes that follow it. The cases
    // below are made from this good block by changing the count, one byte or the length.
    const QByteArray block = good->data(tree_clipboard::NativeMime);
    ASSERT_GT(block.size(), 4);

    struct Case
    {
        const char *name;
        QByteArray block;
        bool inserted;
    };
    QByteArray longer = block;
    // The true count is the size less four. In a block of 100 bytes it would be 96; this writes
    // 100, four more than there are, and the next case writes 90, six too few.
    qToLittleEndian<uint32_t>(uint32_t(block.size()), longer.data());
    QByteArray shorter = block;
    qToLittleEndian<uint32_t>(uint32_t(block.size() - 10), shorter.data());
    QByteArray broken = block;
    broken[4] = 2; // no anchor
    QByteArray cut = block.left(block.size() - 3);
    // The count is corrected to match the shortened block, so the length agrees and the damage
    // shows only when the last record runs out of bytes.
    qToLittleEndian<uint32_t>(uint32_t(cut.size() - 4), cut.data());
    const Case cases[] = {
        {"good", block, true},      {"count too large", longer, false}, {"count too small", shorter, false},
        {"empty", QByteArray(), false}, {"three bytes", QByteArray(3, '\1'), false},
    };
    for (const Case &c : cases) {
        TNumberTree target;
        std::unique_ptr<QMimeData> data(Native(c.block));
        // Both a count too large and one too small are refused before any node is added, so the
        // root stays empty. Each case gets a fresh tree, so that one result cannot hide another.
        EXPECT_EQ(target.ProcessOLEData(nullptr, data.get(), nullptr, amAddChildLast, false), c.inserted) << c.name;
        EXPECT_EQ(target.RootNodeCount(), c.inserted ? 1u : 0u) << c.name;
        ExpectConsistent(target);
    }
    for (const QByteArray &bad : {broken, cut}) {
        TNumberTree target;
        std::unique_ptr<QMimeData> data(Native(bad));
        // The effect is set to copy before each drop because a failed drop must clear it; starting
        // from an empty set would prove nothing.
        TDragOperations effect{TDragOperation::doCopy};
        EXPECT_FALSE(target.ProcessDrop(data.get(), nullptr, effect, amAddChildLast));
        EXPECT_TRUE(effect.Empty());
        ExpectConsistent(target);
    }
    // A reference to no live tree or another process: foreign data, copied.
    QByteArray reference = tree_clipboard::TreeReference(&source);
    // Changing a single byte is enough for the reference to be rejected. The lookup gives null
    // instead of a pointer built from the bytes.
    reference[0] = char(reference[0] ^ 0x5a);
    EXPECT_EQ(tree_clipboard::TreeFromReference(reference), nullptr);
    EXPECT_EQ(tree_clipboard::TreeFromReference(QByteArray(5, '\0')), nullptr);
    // Text from another program is not taken as nodes.
    TNumberTree target;
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    TDragOperations effect{TDragOperation::doCopy};
    EXPECT_FALSE(target.ProcessDrop(&text, nullptr, effect, amAddChildLast));
    EXPECT_EQ(target.RootNodeCount(), 0u);
}

TEST(TreeClipboard, DropsMoveOrCopyByEffect)
{
    TNumberTree a;
    PTreeNode p = a.Add(nullptr, 1);
    PTreeNode q = a.Add(nullptr, 2);
    SelectAll(a, {p, q});
    std::unique_ptr<TTreeDataObject> data(a.CreateDataObject(false));
    // Puts the source in the state of a running drag without starting one: the dragged nodes and
    // tsOLEDragging are set by hand.
    a.SetDragSelection({p, q});
    a.SetTreeStates(a.TreeStates() + TNodeTreeStates{tsOLEDragging});
    TNumberTree b;
    PTreeNode x = b.Add(nullptr, 9);
    // Copy: the nodes are copied, the effect stays for the dragging side.
    TDragOperations copy{TDragOperation::doCopy};
    // Both nodes land after 9 in their original order, giving 9 1 2 and not 9 2 1.
    EXPECT_TRUE(b.ProcessDrop(data.get(), x, copy, amInsertAfter));
    EXPECT_EQ(b.Shape(), QStringLiteral("9 1 2"));
    EXPECT_TRUE(copy.Contains(TDragOperation::doCopy));
    // Move: the source moves its nodes itself, and the effect is cleared.
    TDragOperations move{TDragOperation::doMove};
    EXPECT_TRUE(b.ProcessDrop(data.get(), x, move, amInsertBefore));
    EXPECT_TRUE(move.Empty());
    // The moved nodes go before 9 and the earlier copies stay behind it. The effect is empty
    // because the nodes have already left the source; a dragging side that still saw a move would
    // delete them again.
    EXPECT_EQ(b.Shape(), QStringLiteral("1 2 9 1 2"));
    EXPECT_EQ(a.RootNodeCount(), 0u);
    TDragOperations none;
    EXPECT_FALSE(b.ProcessDrop(data.get(), x, none, amNoWhere));
    ExpectConsistent(a);
    ExpectConsistent(b);
}

TEST(TreeClipboard, ATargetThatTakesNothingSaysSo)
{
    TNumberTree source;
    PTreeNode p = source.Add(nullptr, 1);
    SelectAll(source, {p});
    std::unique_ptr<TTreeDataObject> data(source.CreateDataObject(false));
    // Foreign data (no source tree): a read-only target and a target that
    // refuses every node report "nothing taken" and clear the effect, so
    // the dragging side deletes nothing.
    QMimeData foreign;
    // Only the native records are passed on, without the reference, so the target cannot ask the
    // source to move its nodes and has to create copies from the data.
    foreign.setData(tree_clipboard::NativeMime, data->data(tree_clipboard::NativeMime));
    TNumberTree readOnly;
    TTreeMiscOptions misc = readOnly.TreeOptions().MiscOptions();
    misc.Include(toReadOnly);
    readOnly.TreeOptions().SetMiscOptions(misc);
    TDragOperations effect{TDragOperation::doMove};
    EXPECT_FALSE(readOnly.ProcessDrop(&foreign, nullptr, effect, amAddChildLast));
    EXPECT_TRUE(effect.Empty());
    TNumberTree refusing;
    refusing.OnNodeCopying = [](TBaseNodeTree *, PTreeNode, PTreeNode, bool &allowed) { allowed = false; };
    // The previous drop cleared the effect, so it is set again for each target.
    effect = {TDragOperation::doMove};
    EXPECT_FALSE(refusing.ProcessDrop(&foreign, nullptr, effect, amAddChildLast));
    EXPECT_TRUE(effect.Empty());
    EXPECT_EQ(refusing.RootNodeCount(), 0u);
    ExpectConsistent(refusing);
    // A target that takes them keeps the move for the dragging side.
    TNumberTree taking;
    effect = {TDragOperation::doMove};
    EXPECT_TRUE(taking.ProcessDrop(&foreign, nullptr, effect, amAddChildLast));
    // No source tree was found, so the target has only made a copy. The move must stay in the
    // effect, as it tells the dragging side to remove its originals.
    EXPECT_TRUE(effect.Contains(TDragOperation::doMove));
    EXPECT_EQ(taking.Shape(), QStringLiteral("1"));
}
