#pragma once

// The byte layout of tree streams and node records, shared by the tree, the
// clipboard and drag code and the tests.
//
// Tree stream (little-endian): the 12 header bytes 45 20 56 00 54 00 02 00
// 20 00 46 20 (magic, 'V', 'T', version, ' ', magic), for version 2 a 32-bit
// count of top-level records, the records, then what OnSaveTree writes.
// A node record is an anchor chunk (type 1) holding the base chunk (type 2:
// 19 bytes of fields, then the children's anchor chunks), an optional user
// chunk (type 4) and further chunks of derived trees (type 3: caption).
// Every chunk starts with a 32-bit type and a 32-bit size of the bytes after
// that header. Records nest as deep as the tree: writer and reader walk them
// with stacks of their own, so a tree of any depth saves and loads back.

#include <QString>
#include <cstdint>

class TStream;

namespace tree_stream {

inline constexpr uint16_t MagicWord = 0x2045;
inline constexpr uint16_t MagicWordEnd = 0x2046;
inline constexpr uint16_t FormatVersion = 2;

inline constexpr int32_t AnchorChunk = 1;
inline constexpr int32_t BaseChunk = 2;
inline constexpr int32_t CaptionChunk = 3;
inline constexpr int32_t UserChunk = 4;

inline constexpr int32_t ChunkHeaderSize = 8;
inline constexpr int32_t BaseChunkSize = 19;    // version 2 fields
inline constexpr int32_t OldBaseChunkSize = 12; // versions 0 and 1

// The error texts (with their help contexts 2001..2006).
QString ErrorMoveIntoOwnSubtree();   // 2001
QString ErrorWrongFormat();          // 2002
QString ErrorUnknownVersion();       // 2003
QString ErrorNotEnoughData();        // 2004
QString ErrorAnchorMissing();        // 2005
QString ErrorDataAfterEnd();         // 2006

void WriteInt32(TStream &stream, int32_t value);
void WriteUInt32(TStream &stream, uint32_t value);
int32_t ReadInt32(TStream &stream);
uint32_t ReadUInt32(TStream &stream);
// Writes the 12 header bytes of the current version.
void WriteTreeHeader(TStream &stream);
// Checks 12 header bytes and returns the version (raises 2002 or 2003).
int CheckTreeHeader(const unsigned char *header);
// Goes back to the size field of the chunk at `start`, stores the size of
// the chunk ending at `end` and returns to `end`.
void FixChunkSize(TStream &stream, int64_t start, int64_t end);

} // namespace tree_stream
