#pragma once

// The byte maps of the CAN edition's frames without any window: for every
// frame of a frame file, the exchange-memory position each of its data bytes
// goes to (received frames) or comes from (sent frames). A map is tied to its
// frame by position: the i-th row of the info file belongs to the i-th frame
// of the frame file, as the image builder pairs them.

#include "tables/frames/can_frames_table.h"

#include <array>
#include <cstdint>

class TXmlDocument;

namespace can_byte_maps {

using can_frames::TDirection;

// A byte tied to no position.
constexpr uint16_t None = 65535;
// Positions of the exchange memory per direction: 0 to 5999.
constexpr int Memory_Size = 6000;

struct TRecInfo
{
    uint8_t Dim = 0;                 // data length of the frame (low byte of its Dimension)
    std::array<uint16_t, 8> Pos{None, None, None, None, None, None, None, None};   // PosB1..PosB8
};

// The frames of a frame file with their maps.
struct TByte_Maps
{
    QStringList Cob_Ids;             // labels of the frames, as stored
    std::vector<TRecInfo> Data;      // one per frame, in file order
    // Empty when both files were read whole; otherwise what went wrong, naming
    // the file. The frames and maps read until then are kept.
    QString Error;
};

QString Root_Name(TDirection direction);
inline QString Version_Comment() { return can_frames::Version_Comment(); }
// The info file as a table of rows directly under the root, B1 to B8.
std::vector<TTable_Shape> Info_Shapes();

// Reads the frame file, then (when it has frames) the info file. A missing
// file is no error; positions outside 0..5999 other than none stop the load.
TByte_Maps Load(TDirection direction, const QString &frameFile, const QString &infoFile);
// The same from bytes (an empty info text stands for a missing info file).
TByte_Maps Load_Bytes(TDirection direction, const QByteArray &frames, const QByteArray &info);

// The position a field's text gives: none for an empty text or "none" in any
// case; nothing when the text is no number or outside 0..memorySize-1.
std::optional<uint16_t> Position_Of(const QString &text, int memorySize = Memory_Size);

// The first position used twice (by two frames, or by two bytes of one
// frame), as the five-part message naming both COB IDs and bytes.
TRefusal Duplicate_Check(const TByte_Maps &maps, int memorySize = Memory_Size);

// The rows of the info file, B1 to B8 as decimal texts.
TTable_Rows Info_Rows(const std::vector<TRecInfo> &data);

} // namespace can_byte_maps
