#pragma once

// The fixed numbers of the compound file format, which its reader and its
// writer share (compound_file.cpp, compound_file_write.cpp).

#include <QtGlobal>

namespace gridcfb::format {

inline constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Sector numbers with a meaning of their own.
inline constexpr quint32 kMaxRegSect = 0xFFFFFFFA;
inline constexpr quint32 kDifSect = 0xFFFFFFFC;
inline constexpr quint32 kFatSect = 0xFFFFFFFD;
inline constexpr quint32 kEndOfChain = 0xFFFFFFFE;
inline constexpr quint32 kFreeSect = 0xFFFFFFFF;
// No directory entry (a link of the tree that leads nowhere).
inline constexpr quint32 kNoStream = 0xFFFFFFFF;

// Allocation sectors the header lists; the rest are in DIFAT sectors.
inline constexpr int kHeaderDifat = 109;
inline constexpr int kEntrySize = 128;

// Directory entry types.
inline constexpr quint8 kStorageEntry = 1;
inline constexpr quint8 kStreamEntry = 2;
inline constexpr quint8 kRootEntry = 5;

} // namespace gridcfb::format
