#pragma once

// The answer of the database reader (the program loomwright-mdb) to the grid:
// a typed stream with every length given before its bytes, so no value is
// ever told from a delimiter and no value is converted on the way.
//
//   "LWMDB1\n"                          the stream's first bytes
//   'C' u32 n, n x (u32 bytes, UTF-16)  the answer's field names, once, first
//   'R' then n cells                    one record
//   'E' u32 bytes, UTF-16               the reader stopped with this message
//   'Z'                                 the answer is complete
//
// A cell is a type byte and its value: integers and doubles are 8 bytes,
// texts and binary values a u32 length and their bytes; all little-endian.
// Texts are UTF-16 as the database holds them. A date is the database's own
// double: days since 1899-12-30, before it with the time of day counting
// forward from the (negative) day. An extended date (Access 2019's
// "Date/Time Extended") is its exact count of 100-nanosecond ticks since
// 0001-01-01 00:00.
//
// Only this header is shared by the reader and the grid, and it holds no code.

#include <cstdint>

namespace mdbanswer {

inline constexpr char kMagic[] = "LWMDB1\n";
inline constexpr int kMagicSize = 7;

enum TItem : unsigned char {
    ItemColumns = 'C',
    ItemRecord = 'R',
    ItemError = 'E',
    ItemEnd = 'Z',
};

enum TCellType : unsigned char {
    CellNull = 0,
    CellInteger = 1,    // int64
    CellFloat = 2,      // double
    CellTrue = 3,
    CellFalse = 4,
    CellDateTime = 5,   // double
    CellText = 6,       // u32 bytes (even), UTF-16LE
    CellBinary = 7,     // u32 bytes
    CellDateTimeExtended = 8,   // int64 ticks
};

} // namespace mdbanswer
