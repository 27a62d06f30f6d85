// The string tree's caption chunk: the main-column text of a node, saved
// with toSaveCaptions and handed to OnNewText when read back.

#include "controls/tree/string_tree.h"
#include "controls/tree/exchange/tree_stream.h"

#include "platform/rtl/streams.h"

#include <QtEndian>
#include <vector>

using namespace tree_stream;

void TCustomNodeStringTree::WriteNodeChunks(TStream &stream, PTreeNode node)
{
    TBaseNodeTree::WriteNodeChunks(stream, node);
    if (node == FRoot || !node->States.Contains(vsInitialized) ||
        !TreeOptions().StringOptions().Contains(toSaveCaptions))
        return;
    // The main column is the only column of a tree without header columns.
    const QString text = GetText(node, NoColumn);
    if (text.isEmpty())
        return;
    std::vector<unsigned char> chunk(size_t(ChunkHeaderSize) + size_t(text.size()) * 2);
    qToLittleEndian<int32_t>(CaptionChunk, chunk.data());
    qToLittleEndian<int32_t>(int32_t(text.size() * 2), chunk.data() + 4);
    qToLittleEndian<uint16_t>(reinterpret_cast<const uint16_t *>(text.utf16()), text.size(),
                              chunk.data() + ChunkHeaderSize);
    stream.WriteBuffer(chunk.data(), int64_t(chunk.size()));
}

bool TCustomNodeStringTree::ReadChunk(TStream &stream, int version, PTreeNode node, int chunkType, int chunkSize)
{
    if (chunkType != CaptionChunk)
        return TBaseNodeTree::ReadChunk(stream, version, node, chunkType, chunkSize);
    if (chunkSize > 0) {
        std::vector<unsigned char> bytes(static_cast<size_t>(chunkSize));
        stream.ReadBuffer(bytes.data(), chunkSize);
        QString text(chunkSize / 2, Qt::Uninitialized);
        qFromLittleEndian<uint16_t>(bytes.data(), chunkSize / 2, reinterpret_cast<uint16_t *>(text.data()));
        if (node != FRoot)
            SetText(node, NoColumn, text);
    }
    return true;
}
