// Tree streams and node records: the byte layout, round trips, every error
// and streams that lie. After every failed load the tree is whole.

#include "tree_data_fixture.h"

#include "platform/rtl/exceptions.h"
#include "support/write_fault.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

using namespace tree_test;
using namespace tree_stream;

namespace {

QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The error of a load (0: none).
template <typename F>
int ErrorOf(F &&load)
{
    try {
        load();
    } catch (const ENodeTreeError &e) {
        return e.HelpContext();
    }
    return 0;
}

// 1(11 12(121)) 2 3(31), expanded 1 and 12, with check states and heights.
void BuildSample(TNumberTree &tree)
{
    PTreeNode a = tree.Add(nullptr, 1);
    tree.Add(a, 11);
    PTreeNode a2 = tree.Add(a, 12);
    tree.Add(a2, 121);
    tree.Add(nullptr, 2);
    PTreeNode c = tree.Add(nullptr, 3);
    PTreeNode c1 = tree.Add(c, 31);
    tree.SetExpanded(a, true);
    tree.SetExpanded(a2, true);
    tree.SetCheckType(c1, TCheckType::ctCheckBox);
    tree.SetCheckState(c1, csCheckedNormal);
    tree.SetNodeHeight(c, 30);
}

} // namespace

TEST(TreeStream, GoldenBytesOfTwoNodesWithCaptions)
{
    TNodeStringTree tree(nullptr);
    tree.OnGetText = [](TBaseNodeTree *, PTreeNode node, TColumnIndex, TVSTTextType type, QString &text) {
        if (type == ttNormal)
            text = node->Index == 0 ? QStringLiteral("A") : QStringLiteral("B");
    };
    tree.AddChild(nullptr);
    tree.AddChild(nullptr);
    TMemoryStream stream;
    tree.SaveToStream(stream);
    const QByteArray node = "01000000 25000000"                                     // anchor, 37 bytes
                            " 02000000 13000000 00000000 12000000 81000000 32 00 00 00000000" // base
                            " 03000000 02000000";                                   // caption, 2 bytes
    const QByteArray expected = Hex("4520 5600 5400 0200 2000 4620 02000000") + Hex(node) + Hex("4100") +
                                Hex(node) + Hex("4200");
    EXPECT_EQ(stream.Data().toHex(' '), expected.toHex(' '));

    // Without captions, and for an empty tree.
    TTreeStringOptions options = tree.TreeOptions().StringOptions();
    options.Exclude(toSaveCaptions);
    tree.TreeOptions().SetStringOptions(options);
    TMemoryStream plain;
    tree.SaveToStream(plain, tree.GetFirst());
    EXPECT_EQ(plain.Data().toHex(' '),
              (Hex("4520 5600 5400 0200 2000 4620 01000000 01000000 1b000000 02000000 13000000 00000000 "
                   "12000000 81000000 32 00 00 00000000")).toHex(' '));
    TNodeStringTree empty(nullptr);
    TMemoryStream none;
    empty.SaveToStream(none);
    EXPECT_EQ(none.Data(), Hex("4520 5600 5400 0200 2000 4620 00000000"));
}

TEST(TreeStream, CaptionsComeBackThroughNewText)
{
    TNumberTree source(false);
    BuildSample(source);
    TNumberTree target(false);
    target.Load(source.Save());
    EXPECT_EQ(target.Shape(), QStringLiteral("1(11 12(121)) 2 3(31)"));
    ExpectConsistent(target);
}

TEST(TreeStream, RoundTripKeepsStructureStatesAndUserData)
{
    TNumberTree source;
    BuildSample(source);
    int saveTree = 0;
    source.OnSaveTree = [&](TBaseNodeTree *, TStream &stream) {
        ++saveTree;
        WriteInt32(stream, 4711);
    };
    const QByteArray bytes = source.Save();
    EXPECT_EQ(saveTree, 1);

    TNumberTree target;
    // No caption: the numbers come from the user chunks alone.
    target.OnNewText = nullptr;
    int loadTree = 0, copied = 0;
    target.OnLoadTree = [&](TBaseNodeTree *, TStream &stream) { loadTree = ReadInt32(stream); };
    target.OnNodeCopied = [&](TBaseNodeTree *, PTreeNode node) {
        EXPECT_EQ(node, nullptr);
        ++copied;
    };
    target.Add(nullptr, 77); // cleared by the load
    target.Load(bytes);
    EXPECT_EQ(loadTree, 4711);
    EXPECT_EQ(copied, 1);
    EXPECT_EQ(target.Shape(), QStringLiteral("1(11 12(121)) 2 3(31)"));
    PTreeNode a = target.GetFirst();
    PTreeNode c = target.GetNextSibling(target.GetNextSibling(a));
    EXPECT_TRUE(target.Expanded(a));
    EXPECT_FALSE(target.Expanded(c));
    EXPECT_EQ(target.GetNodeHeight(c), 30u);
    EXPECT_EQ(target.CheckType(target.GetFirstChild(c)), TCheckType::ctCheckBox);
    EXPECT_EQ(target.CheckState(target.GetFirstChild(c)), csCheckedNormal);
    EXPECT_EQ(target.VisibleCount(), source.VisibleCount());
    EXPECT_EQ(target.RootNode()->TotalHeight, source.RootNode()->TotalHeight);
    ExpectConsistent(target);
    // The same bytes again.
    target.OnSaveTree = source.OnSaveTree;
    EXPECT_EQ(target.Save().toHex(' ').toStdString(), bytes.toHex(' ').toStdString());

    // One node: count 1 and its subtree; AddFromStream puts it below a node.
    const QByteArray one = source.Save(source.GetFirst());
    EXPECT_EQ(qFromLittleEndian<uint32_t>(one.constData() + 12), 1u);
    TMemoryStream stream(one);
    PTreeNode two = target.GetNextSibling(a);
    int copiedTarget = 0;
    target.OnNodeCopied = [&](TBaseNodeTree *, PTreeNode node) {
        EXPECT_EQ(node, two);
        ++copiedTarget;
    };
    target.AddFromStream(stream, two);
    EXPECT_EQ(copiedTarget, 1);
    EXPECT_EQ(target.Shape(), QStringLiteral("1(11 12(121)) 2(1(11 12(121))) 3(31)"));
    ExpectConsistent(target);
}

TEST(TreeStream, ANodeWithoutSavedDataWritesNoUserChunkAndUninitialisedNodesNoChildren)
{
    TNumberTree tree(false);
    TTreeMiscOptions misc = tree.TreeOptions().MiscOptions();
    misc.Exclude(toInitOnSave);
    tree.TreeOptions().SetMiscOptions(misc);
    TTreeStringOptions strings = tree.TreeOptions().StringOptions();
    strings.Exclude(toSaveCaptions);
    tree.TreeOptions().SetStringOptions(strings);
    PTreeNode a = tree.Add(nullptr, 1);
    tree.Add(a, 2);
    const QByteArray bytes = tree.Save();
    // anchor = 8 + 19 + the child's 35
    EXPECT_EQ(qFromLittleEndian<int32_t>(bytes.constData() + 20), 8 + 19 + 35);
    EXPECT_EQ(bytes.size(), 16 + 8 + 8 + 19 + 35);

    // A node saved uninitialised keeps "has children" and makes them on demand.
    QByteArray uninit = bytes.left(16) + Hex("01000000 1b000000 02000000 13000000 05000000 12000000 40000000 32 00 00 00000000");
    qToLittleEndian<uint32_t>(1, uninit.data() + 12);
    TNumberTree target(false);
    target.OnInitChildren = [](TBaseNodeTree *, PTreeNode, uint32_t &count) { count = 3; };
    target.Load(uninit);
    PTreeNode node = target.GetFirstNoInit();
    EXPECT_TRUE(target.HasChildren(node));
    EXPECT_EQ(node->ChildCount, 0u);
    ExpectConsistent(target);
    target.SetExpanded(node, true);
    EXPECT_EQ(target.ChildCount(node), 3u);
    ExpectConsistent(target);
}

TEST(TreeStream, HeaderErrors)
{
    TNumberTree source;
    BuildSample(source);
    const QByteArray good = source.Save();
    struct Case
    {
        const char *name;
        int offset; // -1: cut to 11 bytes
        char value;
        int error;
    };
    const Case cases[] = {
        {"short", -1, 0, 2004},      {"word 0", 0, 0x44, 2002}, {"word 1", 2, 0x57, 2002},
        {"word 2", 5, 0x01, 2002},   {"word 5", 11, 0x21, 2002}, {"version 3", 6, 3, 2003},
        {"byte 8 ignored", 8, 'x', 0},
    };
    for (const Case &c : cases) {
        QByteArray bytes = c.offset < 0 ? good.left(11) : good;
        if (c.offset >= 0)
            bytes[c.offset] = c.value;
        TNumberTree tree;
        tree.Add(nullptr, 5);
        EXPECT_EQ(ErrorOf([&] { tree.Load(bytes); }), c.error) << c.name;
        // A stream that is no tree stream leaves the tree as it was.
        EXPECT_EQ(tree.RootNodeCount(), c.error ? 1u : 3u) << c.name;
        ExpectConsistent(tree);
        // AddFromStream tests the same header and adds nothing when it fails.
        TNumberTree add;
        add.Add(nullptr, 5);
        TMemoryStream stream(bytes);
        if (c.offset < 0)
            EXPECT_THROW(add.AddFromStream(stream, nullptr), Exception) << c.name;
        else
            EXPECT_EQ(ErrorOf([&] { add.AddFromStream(stream, nullptr); }), c.error) << c.name;
        EXPECT_EQ(add.RootNodeCount(), c.error ? 1u : 4u) << c.name;
        ExpectConsistent(add);
    }
    EXPECT_EQ(QString::fromUtf8(ErrorOf([] {}) == 0 ? "" : "x"), QString());
    try {
        TNumberTree tree;
        tree.Load(good.left(11));
    } catch (const ENodeTreeError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to load tree structure, not enough data available."));
    }
}

TEST(TreeStream, ChunkErrorsAndLies)
{
    const QByteArray header = Hex("4520 5600 5400 0200 2000 4620 01000000");
    const QByteArray base = Hex("02000000 13000000 00000000 12000000 81000000 32 00 00 00000000");
    struct Case
    {
        const char *name;
        QByteArray body;
        int error;
        uint32_t nodes; // top-level nodes left in the tree
    };
    const Case cases[] = {
        {"anchor missing", Hex("02000000 1b000000") + base, 2005, 1},
        {"anchor longer than its chunks", Hex("01000000 1e000000") + base + Hex("000000"), 2006, 1},
        {"anchor shorter than its base chunk", Hex("01000000 1a000000") + base, 2006, 1},
        {"anchor beyond the stream", Hex("01000000 ff000000") + base, 2006, 1},
        {"negative anchor size", Hex("01000000 ffffffff") + base, 2006, 1},
        {"negative chunk size", Hex("01000000 1b000000 02000000 f0ffffff") + base.mid(8), 2006, 1},
        {"base chunk too small", Hex("01000000 0c000000 02000000 04000000 00000000"), 2006, 1},
        {"early end in the chunk header", Hex("01000000"), 2004, 1},
        {"unknown chunk skipped", Hex("01000000 27000000") + base + Hex("09000000 04000000 01020304"), 0, 1},
        {"huge child count without children", Hex("01000000 1b000000 02000000 13000000 ffffffff 12000000 c1000000 32 00 00 00000000"), 0, 1},
        {"bad enumerations and state bits", Hex("01000000 1b000000 02000000 13000000 00000000 ffffffff ffffffff 32 ff ff 00000000"), 0, 1},
    };
    for (const Case &c : cases) {
        TNumberTree tree;
        EXPECT_EQ(ErrorOf([&] { tree.Load(header + c.body); }), c.error) << c.name;
        EXPECT_EQ(tree.RootNodeCount(), c.nodes) << c.name;
        ExpectConsistent(tree);
        for (PTreeNode n = tree.GetFirstNoInit(); n; n = tree.GetNextNoInit(n)) {
            EXPECT_LE(uint8_t(n->CheckState), uint8_t(csMixedDisabled)) << c.name;
            EXPECT_LE(uint8_t(n->CheckType), uint8_t(TCheckType::ctButton)) << c.name;
            EXPECT_FALSE(n->States.Contains(vsDeleting)) << c.name;
        }
        tree.Clear();
    }
    try {
        TNumberTree tree;
        tree.Load(header + Hex("02000000 1b000000") + base);
    } catch (const ENodeTreeError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Stream data corrupt. A node's anchor chunk is missing."));
    }
}

// The records of a chain of nested nodes, written by hand: each node's record
// holds the next one inside its base chunk. With numbers, every node also has
// a user chunk holding its level. Built front to back in one pass (the size of
// a record is known from the levels below it), so a chain of any depth costs
// no more than its bytes.
QByteArray ChainRecords(int depth, bool numbers)
{
    const int32_t fieldsSize = BaseChunkSize;
    const int32_t userSize = numbers ? ChunkHeaderSize + 4 : 0;
    // One level's own bytes: anchor and base headers, the fields, the user chunk.
    const int64_t own = 2 * ChunkHeaderSize + fieldsSize + userSize;
    QByteArray b;
    b.reserve(qsizetype(own * depth));
    const auto int32 = [&b](int32_t v) {
        char le[4];
        qToLittleEndian<int32_t>(v, le);
        b.append(le, 4);
    };
    for (int level = 0; level < depth; ++level) {
        const int64_t record = own * (depth - level); // this record and every one inside it
        int32(AnchorChunk);
        int32(int32_t(record - ChunkHeaderSize));
        int32(BaseChunk);
        int32(int32_t(record - 2 * ChunkHeaderSize - userSize));
        QByteArray fields = Hex("01000000 12000000 c1000000 32 00 00 00000000");
        if (level + 1 == depth)
            qToLittleEndian<uint32_t>(0, fields.data()); // the innermost has no child
        b += fields;
    }
    if (numbers)
        for (int level = depth - 1; level >= 0; --level) {
            int32(UserChunk);
            int32(4);
            int32(level);
        }
    return b;
}

TEST(TreeStream, DeepNestingWrittenByHandLoadsWhole)
{
    const int depth = 5000;
    TNumberTree tree;
    EXPECT_EQ(ErrorOf([&] { tree.Load(Hex("4520 5600 5400 0200 2000 4620 01000000") + ChainRecords(depth, false)); }), 0);
    ExpectConsistent(tree);
    EXPECT_EQ(tree.RootNode()->TotalCount, uint32_t(depth) + 1);
}

// The chain below `first` is `depth` nodes numbered by their level, each
// with one child but the last, each counting the nodes from it down.
void ExpectChain(TNumberTree &tree, int depth)
{
    EXPECT_EQ(tree.RootNode()->TotalCount, uint32_t(depth) + 1);
    int level = 0;
    bool chain = true;
    for (PTreeNode n = tree.GetFirst(); n; n = tree.FirstChildOf(n), ++level)
        chain = chain && tree.Number(n) == level && tree.ChildCount(n) == (level + 1 < depth ? 1u : 0u) &&
                n->TotalCount == uint32_t(depth - level);
    EXPECT_TRUE(chain);
    EXPECT_EQ(level, depth);
}

// Saving walked the records recursively and loading stopped at 1,000 levels:
// a tree one level deeper saved and could not be opened again, and 100,000
// levels overflowed the stack while saving.
TEST(TreeStream, ATreeOfAnyDepthSavesAndLoadsBack)
{
    {
        SCOPED_TRACE("1001 levels added one by one");
        const int depth = 1001;
        TNumberTree source;
        PTreeNode parent = nullptr;
        for (int i = 0; i < depth; ++i)
            parent = source.Add(parent, i);
        source.SetExpanded(source.GetFirst(), true);
        const QByteArray bytes = source.Save();
        TNumberTree loaded;
        ASSERT_EQ(ErrorOf([&] { loaded.Load(bytes); }), 0);
        ExpectChain(loaded, depth);
        EXPECT_TRUE(loaded.GetFirst()->States.Contains(vsExpanded));
        // And the same bytes once more: nothing was lost on the way.
        EXPECT_EQ(loaded.Save(), bytes);
    }
    {
        // Adding nodes one below the other costs a walk up per node, so the
        // deep tree comes from records written by hand. It saves, loads back
        // whole and saves to the same bytes.
        SCOPED_TRACE("100000 levels");
        const int depth = 100000;
        TNumberTree source;
        ASSERT_EQ(ErrorOf([&] { source.Load(Hex("4520 5600 5400 0200 2000 4620 01000000") + ChainRecords(depth, true)); }),
                  0);
        ExpectChain(source, depth);
        const QByteArray saved = source.Save();
        TNumberTree loaded;
        ASSERT_EQ(ErrorOf([&] { loaded.Load(saved); }), 0);
        ExpectChain(loaded, depth);
        EXPECT_TRUE(loaded.Save() == saved);
    }
}

TEST(TreeStream, EveryCutAndEveryChangedByteLeavesAWholeTree)
{
    TNumberTree source;
    BuildSample(source);
    TTreeSelectionOptions selection = source.TreeOptions().SelectionOptions();
    selection.Include(toMultiSelect);
    source.TreeOptions().SetSelectionOptions(selection);
    source.Selected(source.GetFirst());
    source.AddToSelection(source.GetFirst());
    const QByteArray good = source.Save();
    for (int cut = 0; cut < good.size(); ++cut) {
        TNumberTree tree;
        tree.TreeOptions().SetSelectionOptions(selection);
        try {
            tree.Load(good.left(cut));
        } catch (const Exception &) {
        }
        ExpectConsistent(tree);
    }
    for (int at = 12; at < good.size(); ++at)
        for (char value : {char(0), char(0x7f), char(0xff), char(0x80)}) {
            QByteArray bytes = good;
            bytes[at] = value;
            TNumberTree tree;
            tree.TreeOptions().SetSelectionOptions(selection);
            try {
                tree.Load(bytes);
            } catch (const Exception &) {
            }
            ExpectConsistent(tree);
            EXPECT_LE(tree.SelectedCount(), int(tree.RootNode()->TotalCount));
        }
}

TEST(TreeStream, OldVersionsReadToTheEndAndMarkSelectedNodes)
{
    // Version 1: no count; the old base chunk has a 1-byte state set.
    const QByteArray header = Hex("4520 5600 5400 0100 2000 4620");
    const QByteArray selected = Hex("01000000 14000000 02000000 0c000000 00000000 12000000 81 32 00 00");
    const QByteArray plain = Hex("01000000 14000000 02000000 0c000000 00000000 12000000 01 32 00 00");
    for (bool multi : {false, true}) {
        TNumberTree tree(false);
        TTreeSelectionOptions options = tree.TreeOptions().SelectionOptions();
        multi ? options.Include(toMultiSelect) : options.Exclude(toMultiSelect);
        tree.TreeOptions().SetSelectionOptions(options);
        tree.Load(header + selected + plain + selected);
        ASSERT_EQ(tree.RootNodeCount(), 3u);
        PTreeNode first = tree.GetFirst();
        PTreeNode second = tree.GetNextSibling(first);
        EXPECT_TRUE(tree.IsVisible(first));
        EXPECT_TRUE(tree.IsVisible(second));
        EXPECT_EQ(tree.Selected(first), multi);
        EXPECT_FALSE(tree.Selected(second));
        EXPECT_EQ(tree.SelectedCount(), multi ? 2 : 0);
        ExpectConsistent(tree);
    }
}

TEST(TreeStream, FilesAndReadOnlyTrees)
{
    TNumberTree source;
    BuildSample(source);
    const QString file = QDir::tempPath() + QStringLiteral("/tree_stream_test_%1.bin").arg(QCoreApplication::applicationPid());
    source.SaveToFile(file);
    TNumberTree target;
    target.LoadFromFile(file);
    EXPECT_EQ(target.Shape(), source.Shape());
    QFile::remove(file);

    TNumberTree readOnly;
    readOnly.Add(nullptr, 9);
    TTreeMiscOptions misc = readOnly.TreeOptions().MiscOptions();
    misc.Include(toReadOnly);
    readOnly.TreeOptions().SetMiscOptions(misc);
    readOnly.Load(source.Save());
    TMemoryStream stream(source.Save());
    readOnly.AddFromStream(stream, nullptr);
    EXPECT_EQ(readOnly.Shape(), QStringLiteral("9"));
}

// A save whose write fails (a full disk) keeps the old file byte for byte and
// raises the file error with the system's reason; it used to cut the file
// first and leave it empty or half written.
TEST(TreeStream, AFailingWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tree.bin"));
    TNumberTree source;
    BuildSample(source);
    source.SaveToFile(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray old = f.readAll();
    f.close();
    for (int i = 0; i < 200; ++i)
        source.Add(nullptr, 1000 + i);
    QString message, reason;
    {
        TWriteFault fault(dir.path());
        reason = fault.Reason();
        try {
            source.SaveToFile(file);
        } catch (const EFileError &e) {
            message = e.Message();
        }
    }
    EXPECT_TRUE(message.contains(file) && message.contains(reason)) << message.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
}
