// Saving and loading trees and node records (see tree_stream.h).

#include "controls/tree/exchange/tree_stream.h"

#include "controls/tree/base_tree.h"
#include "platform/rtl/streams.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <vector>

namespace tree_stream {

QString ErrorMoveIntoOwnSubtree() { return QStringLiteral("Target node cannot be a child node of the node to be moved."); }
QString ErrorWrongFormat() { return QStringLiteral("Unable to load tree structure, the format is wrong."); }
QString ErrorUnknownVersion() { return QStringLiteral("Unable to load tree structure, the version is unknown."); }
QString ErrorNotEnoughData() { return QStringLiteral("Unable to load tree structure, not enough data available."); }
QString ErrorAnchorMissing() { return QStringLiteral("Stream data corrupt. A node's anchor chunk is missing."); }
QString ErrorDataAfterEnd() { return QStringLiteral("Stream data corrupt. Unexpected data after node's end position."); }

void WriteInt32(TStream &stream, int32_t value)
{
    WriteUInt32(stream, uint32_t(value));
}

void WriteUInt32(TStream &stream, uint32_t value)
{
    unsigned char b[4];
    qToLittleEndian(value, b);
    stream.WriteBuffer(b, 4);
}

int32_t ReadInt32(TStream &stream)
{
    return int32_t(ReadUInt32(stream));
}

uint32_t ReadUInt32(TStream &stream)
{
    unsigned char b[4];
    stream.ReadBuffer(b, 4);
    return qFromLittleEndian<uint32_t>(b);
}

void WriteTreeHeader(TStream &stream)
{
    static const unsigned char header[12] = {0x45, 0x20, 0x56, 0x00, 0x54, 0x00, 0x02, 0x00, 0x20, 0x00, 0x46, 0x20};
    // The header goes out with a plain write (a stream that takes fewer
    // bytes fails on the buffered writes that follow).
    stream.Write(header, 12);
}

int CheckTreeHeader(const unsigned char *header)
{
    auto word = [header](int i) { return qFromLittleEndian<uint16_t>(header + 2 * i); };
    if (word(0) != MagicWord || word(1) != 0x0056 || word(2) != 0x0054 || word(5) != MagicWordEnd)
        RaiseTreeError(ErrorWrongFormat(), 2002);
    if (word(3) > FormatVersion)
        RaiseTreeError(ErrorUnknownVersion(), 2003);
    return word(3);
}

void FixChunkSize(TStream &stream, int64_t start, int64_t end)
{
    stream.SetPosition(start + 4);
    WriteInt32(stream, int32_t(end - start - ChunkHeaderSize));
    stream.SetPosition(end);
}

} // namespace tree_stream

using namespace tree_stream;

namespace {

// The states that describe a running operation, never stored.
const TTreeNodeStates TransientStates{vsChecking, vsCutOrCopy, vsDeleting, vsOnFreeNodeCallRequired,
                                      vsHeightMeasured};
// What a stored state set may bring in: the known states less the
// transient ones and those the tree derives itself.
constexpr uint32_t KnownStateBits = (1u << (unsigned(vsInitializing) + 1)) - 1;
const TTreeNodeStates NotLoadedStates =
    TransientStates + TTreeNodeStates{vsInitializing, vsToggling};

// Marks the tree as being read: nodes added by an event handler meanwhile
// would break the records being linked.
struct TReadingScope
{
    explicit TReadingScope(int &depth) : Depth(depth) { ++Depth; }
    ~TReadingScope() { --Depth; }
    int &Depth;
};

// The fields of a base chunk into `node`; returns how many child records the
// chunk says follow.
uint32_t ReadBaseFields(TStream &stream, int version, PTreeNode node, int chunkSize)
{
    uint32_t childCount = 0;
    uint32_t height = 0;
    TTreeNodeStates states;
    uint8_t fields[3];
    if (version >= 2) {
        if (chunkSize < BaseChunkSize)
            RaiseTreeError(ErrorDataAfterEnd(), 2006);
        unsigned char b[BaseChunkSize];
        stream.ReadBuffer(b, sizeof b);
        childCount = qFromLittleEndian<uint32_t>(b);
        height = qFromLittleEndian<uint32_t>(b + 4);
        states = TTreeNodeStates::FromBits(qFromLittleEndian<uint32_t>(b + 8) & KnownStateBits);
        std::memcpy(fields, b + 12, 3);
    } else {
        if (chunkSize < OldBaseChunkSize)
            RaiseTreeError(ErrorDataAfterEnd(), 2006);
        unsigned char b[OldBaseChunkSize];
        stream.ReadBuffer(b, sizeof b);
        childCount = qFromLittleEndian<uint32_t>(b);
        height = qFromLittleEndian<uint32_t>(b + 4);
        // The old 8-flag set: bit 7 marked a selected node, and every
        // stored node was visible.
        states = TTreeNodeStates::FromBits(b[8]);
        states.Include(vsVisible);
        if (b[8] & 0x80)
            states.Include(vsSelected);
        std::memcpy(fields, b + 9, 3);
    }
    // A stored selection mark is settled once the record is read.
    node->States = states - NotLoadedStates;
    node->NodeHeight = uint16_t(std::min<uint32_t>(height, 0xFFFF));
    node->TotalHeight = node->NodeHeight;
    node->Align = fields[0];
    // Values outside the enumerations would index past the check tables.
    node->CheckState = fields[1] <= uint8_t(csMixedDisabled) ? TCheckState(fields[1]) : csUncheckedNormal;
    node->CheckType = fields[2] <= uint8_t(TCheckType::ctButton) ? TCheckType(fields[2]) : TCheckType::ctNone;
    return childCount;
}

} // namespace

// ---------------------------------------------------------------------------
// Writing

void TBaseNodeTree::DoSaveNode(PTreeNode node, TStream &stream)
{
    Fire(OnSaveNode, this, node == FRoot ? nullptr : node, stream);
}

void TBaseNodeTree::DoLoadNode(PTreeNode node, TStream &stream)
{
    Fire(OnLoadNode, this, node == FRoot ? nullptr : node, stream);
}

// A node's record holds its children's records inside its base chunk, so a
// tree is written depth first; the walk keeps its own stack of open records
// instead of the call stack, as a tree may be nested a million levels deep.
// Every node that is saved loads back, at any depth.
void TBaseNodeTree::WriteNodeToStream(TStream &stream, PTreeNode node)
{
    struct TOpenRecord
    {
        PTreeNode Node;
        int64_t AnchorStart;
        int64_t BaseStart;
        PTreeNode NextChild;
    };
    std::vector<TOpenRecord> open;
    const auto start = [&](PTreeNode n) {
        CheckNode(n, false, true);
        if (FOptions->MiscOptions().Contains(toInitOnSave)) {
            EnsureInitialized(n);
            EnsureChildren(n);
        }
        const int64_t anchorStart = stream.Position();
        WriteInt32(stream, AnchorChunk);
        WriteInt32(stream, 0);
        const int64_t baseStart = stream.Position();
        unsigned char base[ChunkHeaderSize + BaseChunkSize] = {};
        qToLittleEndian<int32_t>(BaseChunk, base);
        qToLittleEndian<uint32_t>(n->ChildCount, base + 8);
        qToLittleEndian<uint32_t>(n->NodeHeight, base + 12);
        qToLittleEndian<uint32_t>((n->States - TransientStates).Bits(), base + 16);
        base[20] = n->Align;
        base[21] = uint8_t(n->CheckState);
        base[22] = uint8_t(n->CheckType);
        stream.WriteBuffer(base, sizeof base);
        open.push_back({n, anchorStart, baseStart, n->States.Contains(vsInitialized) ? FirstChildOf(n) : nullptr});
    };
    start(node);
    while (!open.empty()) {
        if (PTreeNode child = open.back().NextChild) {
            open.back().NextChild = NextSiblingOf(child);
            start(child);
            continue;
        }
        const TOpenRecord done = open.back();
        open.pop_back();
        FixChunkSize(stream, done.BaseStart, stream.Position());
        WriteNodeChunks(stream, done.Node);
        FixChunkSize(stream, done.AnchorStart, stream.Position());
    }
}

// The chunks after the base chunk (whose children the walk above writes):
// the user chunk here, further chunks in derived trees.
void TBaseNodeTree::WriteNodeChunks(TStream &stream, PTreeNode node)
{
    const int64_t start = stream.Position();
    WriteInt32(stream, UserChunk);
    WriteInt32(stream, 0);
    DoSaveNode(node, stream);
    const int64_t end = stream.Position();
    if (end == start + ChunkHeaderSize) {
        // Nothing written: no empty user chunk stays behind.
        stream.SetPosition(start);
        if (stream.Size() == end)
            stream.SetSize(start);
    } else
        FixChunkSize(stream, start, end);
}

void TBaseNodeTree::SaveToStream(TStream &stream, PTreeNode node)
{
    CheckNode(node, true, true);
    if (node == FRoot)
        node = nullptr;
    WriteTreeHeader(stream);
    if (node) {
        WriteUInt32(stream, 1);
        WriteNodeToStream(stream, node);
    } else {
        WriteUInt32(stream, FRoot->ChildCount);
        for (PTreeNode run = FirstChildOf(FRoot); run; run = NextSiblingOf(run))
            WriteNodeToStream(stream, run);
    }
    Fire(OnSaveTree, this, stream);
}

void TBaseNodeTree::SaveToFile(const QString &fileName)
{
    // Built whole in memory, then written beside the file and renamed over
    // it: a failing write (a full disk) keeps the old file instead of leaving
    // it cut or empty.
    TMemoryStream stream;
    SaveToStream(stream);
    stream.SaveToFile(fileName);
}

// ---------------------------------------------------------------------------
// Reading

void TBaseNodeTree::SkipNodeInStream(TStream &stream)
{
    if (stream.Size() - stream.Position() < ChunkHeaderSize)
        RaiseTreeError(ErrorNotEnoughData(), 2004);
    if (ReadInt32(stream) != AnchorChunk)
        RaiseTreeError(ErrorAnchorMissing(), 2005);
    const int32_t size = ReadInt32(stream);
    if (size < 0 || size > stream.Size() - stream.Position())
        RaiseTreeError(ErrorDataAfterEnd(), 2006);
    stream.Seek(size, TSeekOrigin::soCurrent);
}

// Reads the record and, inside its base chunk, its children's records, with
// a stack of its own (see WriteNodeToStream): any depth that was saved loads.
void TBaseNodeTree::ReadNodeFromStream(TStream &stream, int version, PTreeNode node, int64_t limit)
{
    TReadingScope reading(FStreamDepth);
    struct TOpenRecord
    {
        PTreeNode Node;
        int64_t End;        // of the anchor chunk
        int64_t BaseEnd;    // of the base chunk while its children are read, else -1
        uint32_t ChildrenLeft;
    };
    std::vector<TOpenRecord> open;
    const auto startRecord = [&](PTreeNode n, int64_t within) {
        within = std::min(within, stream.Size());
        if (within - stream.Position() < ChunkHeaderSize)
            RaiseTreeError(ErrorNotEnoughData(), 2004);
        if (ReadInt32(stream) != AnchorChunk)
            RaiseTreeError(ErrorAnchorMissing(), 2005);
        const int32_t size = ReadInt32(stream);
        // A size that is negative or passes the enclosing chunk is a lie.
        if (size < 0 || size > within - stream.Position())
            RaiseTreeError(ErrorDataAfterEnd(), 2006);
        open.push_back({n, stream.Position() + size, -1, 0});
    };
    startRecord(node, limit);
    while (!open.empty()) {
        TOpenRecord &r = open.back();
        if (r.BaseEnd >= 0) {
            // Children follow inside the base chunk; as many as it says, but
            // never more than the chunk holds. An uninitialised node was saved
            // without them: it keeps vsHasChildren and makes them on demand.
            if (r.ChildrenLeft > 0 && stream.Position() < r.BaseEnd) {
                --r.ChildrenLeft;
                PTreeNode parent = r.Node;
                PTreeNode child = NewNodeRecord();
                PTreeNode last = LastChildOf(parent);
                child->FParent = FStore.LinkOf(parent);
                child->FPrevSibling = FStore.LinkOf(last);
                child->Index = last ? last->Index + 1 : 0;
                if (last)
                    last->FNextSibling = FStore.LinkOf(child);
                else
                    parent->FFirstChild = FStore.LinkOf(child);
                parent->FLastChild = FStore.LinkOf(child);
                ++parent->ChildCount;
                startRecord(child, r.BaseEnd); // `r` is not used after this
                continue;
            }
            if (r.Node->ChildCount > 0)
                r.Node->States.Include(vsHasChildren);
            stream.SetPosition(r.BaseEnd);
            r.BaseEnd = -1;
            continue;
        }
        if (stream.Position() < r.End) {
            if (r.End - stream.Position() < ChunkHeaderSize)
                RaiseTreeError(ErrorDataAfterEnd(), 2006);
            const int32_t chunkType = ReadInt32(stream);
            const int32_t chunkSize = ReadInt32(stream);
            if (chunkSize < 0 || chunkSize > r.End - stream.Position())
                RaiseTreeError(ErrorDataAfterEnd(), 2006);
            const int64_t chunkEnd = stream.Position() + chunkSize;
            if (chunkType == BaseChunk) {
                r.ChildrenLeft = ReadBaseFields(stream, version, r.Node, chunkSize);
                r.BaseEnd = chunkEnd;
                continue;
            }
            ReadChunk(stream, version, r.Node, chunkType, chunkSize);
            // A chunk reader never leaves its chunk (a derived reader that reads
            // too much or too little is put back at the chunk's end).
            if (stream.Position() != chunkEnd)
                stream.SetPosition(chunkEnd);
            continue;
        }
        if (stream.Position() != r.End)
            RaiseTreeError(ErrorDataAfterEnd(), 2006);
        open.pop_back();
    }
}

// The chunks besides the base chunk, which ReadNodeFromStream reads itself
// (with the children inside it).
bool TBaseNodeTree::ReadChunk(TStream &stream, int /*version*/, PTreeNode node, int chunkType, int chunkSize)
{
    const int64_t chunkEnd = stream.Position() + chunkSize;
    switch (chunkType) {
    case UserChunk: {
        if (chunkSize == 0)
            return true;
        const int64_t start = stream.Position();
        DoLoadNode(node, stream);
        const bool readSomething = stream.Position() != start;
        if (readSomething && stream.Position() == chunkEnd)
            return true;
        stream.SetPosition(chunkEnd);
        return readSomething;
    }
    default:
        stream.SetPosition(chunkEnd);
        return false;
    }
}

// Post-order without recursion: a node is counted once all its children are.
void TBaseNodeTree::RecountSubtree(PTreeNode node)
{
    const auto count = [this](PTreeNode n) {
        uint32_t total = 1;
        uint64_t height = EffectivelyFilteredRaw(n) ? 0 : n->NodeHeight;
        const bool expanded = n->States.Contains(vsExpanded);
        for (PTreeNode child = FirstChildOf(n); child; child = NextSiblingOf(child)) {
            total += child->TotalCount;
            if (expanded && child->States.Contains(vsVisible))
                height += child->TotalHeight;
        }
        n->TotalCount = total;
        n->TotalHeight = uint32_t(height);
    };
    PTreeNode run = node;
    while (PTreeNode first = FirstChildOf(run))
        run = first;
    for (;;) {
        count(run);
        if (run == node)
            return;
        if (PTreeNode next = NextSiblingOf(run)) {
            run = next;
            while (PTreeNode first = FirstChildOf(run))
                run = first;
        } else {
            run = ParentOf(run);
        }
    }
}

void TBaseNodeTree::InsertStreamNode(TStream &stream, int version, PTreeNode node)
{
    CheckNode(node, false, true);
    if (node == FRoot)
        throw ETreeAssertion(QStringLiteral("The root node cannot be loaded from stream."));
    ReleaseFromWorker();
    PTreeNode parent = ParentOf(node);
    // What the node adds to its parent now (it was linked empty).
    auto shownRows = [this, parent](PTreeNode n) -> uint32_t {
        if (!parent->States.Contains(vsExpanded) || !n->States.Contains(vsVisible))
            return 0;
        if (parent != FRoot && !FullyVisibleRaw(parent))
            return 0;
        return VisibleChildCount(n) + (EffectivelyVisibleRaw(n) ? 1 : 0);
    };
    auto heightShare = [parent](PTreeNode n) -> int64_t {
        return parent->States.Contains(vsExpanded) && n->States.Contains(vsVisible) ? int64_t(n->TotalHeight) : 0;
    };
    const uint32_t rowsBefore = shownRows(node);
    const int64_t heightBefore = heightShare(node);
    // The counts are fixed also when the record breaks off in the middle:
    // the nodes read so far stay in the tree, whole.
    auto fix = [&]() {
        std::vector<PTreeNode> subtree;
        for (PTreeNode run = node; run; ) {
            subtree.push_back(run);
            if (PTreeNode first = FirstChildOf(run)) {
                run = first;
                continue;
            }
            while (run != node && !NextSiblingOf(run))
                run = ParentOf(run);
            run = run == node ? nullptr : NextSiblingOf(run);
        }
        // Only a node with child records is expanded (one saved without
        // them makes them on demand when it is expanded again).
        for (PTreeNode n : subtree)
            if (n->ChildCount == 0)
                n->States.Exclude(vsExpanded);
        RecountSubtree(node);
        ChangeTotalCount(parent, int64_t(node->TotalCount) - 1, true);
        const int64_t heightAfter = heightShare(node);
        if (heightAfter != heightBefore)
            ChangeTotalHeight(parent, heightAfter - heightBefore, true);
        FVisibleCount = FVisibleCount - rowsBefore + shownRows(node);
        for (PTreeNode n : subtree)
            if (n->ChildCount > 0)
                UpdateHiddenChildrenFlag(n);
        if (parent != FRoot)
            UpdateHiddenChildrenFlag(parent);
        // Selection: stored selected nodes join the selection (multi-select)
        // or lose the mark.
        const bool multi = FOptions->SelectionOptions().Contains(toMultiSelect);
        for (PTreeNode n : subtree) {
            if (!n->States.Contains(vsSelected))
                continue;
            n->States.Exclude(vsSelected);
            if (multi)
                AddToSelectionInternally(n, false);
        }
        ++FCacheGeneration;
    };
    try {
        ReadNodeFromStream(stream, version, node, stream.Size());
    } catch (...) {
        fix();
        throw;
    }
    fix();
}

void TBaseNodeTree::ReadTreeBody(TStream &stream, int version, PTreeNode target)
{
    CheckCanAddNodes();
    uint32_t count = 0xFFFFFFFFu;
    if (version >= 2) {
        if (stream.Size() - stream.Position() < 4)
            RaiseTreeError(ErrorNotEnoughData(), 2004);
        count = ReadUInt32(stream);
    }
    while (count > 0 && stream.Position() < stream.Size()) {
        --count;
        PTreeNode node = NewNodeRecord();
        LinkNode(node, target, amAddChildLast);
        InsertStreamNode(stream, version, node);
    }
}

void TBaseNodeTree::LoadFromStream(TStream &stream)
{
    if (FOptions->MiscOptions().Contains(toReadOnly))
        return;
    // The header is checked before the tree is cleared: a file that is no
    // tree stream at all leaves the tree as it was.
    unsigned char header[12];
    if (stream.Size() - stream.Position() < 12)
        RaiseTreeError(ErrorNotEnoughData(), 2004);
    stream.ReadBuffer(header, 12);
    const int version = CheckTreeHeader(header);
    Clear();
    TUpdateScope update(this);
    ReadTreeBody(stream, version, FRoot);
    Fire(OnNodeCopied, this, nullptr);
    Fire(OnLoadTree, this, stream);
}

void TBaseNodeTree::LoadFromFile(const QString &fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TBaseNodeTree::AddFromStream(TStream &stream, PTreeNode targetNode)
{
    CheckNode(targetNode, true, true);
    if (FOptions->MiscOptions().Contains(toReadOnly))
        return;
    // A nil target adds top-level nodes.
    if (!targetNode)
        targetNode = FRoot;
    unsigned char header[12];
    stream.ReadBuffer(header, 12);
    const int version = CheckTreeHeader(header);
    TUpdateScope update(this);
    ReadTreeBody(stream, version, targetNode);
    Fire(OnNodeCopied, this, targetNode == FRoot ? nullptr : targetNode);
}
