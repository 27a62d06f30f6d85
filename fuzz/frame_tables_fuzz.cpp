// The CAN and CANopen table files as their dialogs read them: the CAN frame
// tables, the CAN byte maps (a frame file and its info file) and the SDO
// server and client tables. The first byte picks the kind, the rest is the
// file; for the byte maps a NUL byte splits the frame file from the info file.
// Invariants:
//  - reading never throws: a damaged file comes back as an error naming it;
//  - no table holds more rows than its capacity, every row one cell per column;
//  - a table file read whole, written back and read again gives the same rows;
//  - a byte map holds one record per frame, every position a valid one or
//    none, none beyond the frame's length; written back it reads the same;
//  - the checks never throw and give either nothing or the dialog's message.

#include "app/texts/lang_table.h"
#include "tables/frames/can_byte_maps.h"
#include "tables/frames/can_frames_table.h"
#include "tables/frames/sdo_tables.h"
#include "tables/points/table_file.h"
#include "fuzz_target.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace frame_tables_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "frame tables invariant failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

void Table_Kind(int kind, const QByteArray &bytes)
{
    using can_frames::TDirection;
    QString root;
    std::vector<TTable_Shape> shapes;
    int capacity = 0;
    QString comment;
    switch (kind) {
    case 0:
    case 1: {
        const TDirection d = kind == 0 ? TDirection::Receive : TDirection::Send;
        root = can_frames::Root_Name(d);
        shapes = can_frames::Shapes(d);
        capacity = can_frames::Table_Rows;
        comment = can_frames::Version_Comment();
        break;
    }
    default: {
        const sdo_tables::TRole role = kind == 2 ? sdo_tables::TRole::Server : sdo_tables::TRole::Client;
        root = sdo_tables::Root_Name();
        shapes = sdo_tables::Shapes(role);
        capacity = sdo_tables::Table_Rows(role);
        break;
    }
    }
    const QString source = QStringLiteral("fuzz.xml");
    TTable_Load load;
    try {
        load = Read_Table_Bytes(bytes, source, root, shapes, capacity);
    } catch (...) {
        Fail("reading threw");
    }
    if (load.Tables.size() != shapes.size())
        Fail("table count");
    if (!load.Error.isEmpty() && !load.Error.contains(source))
        Fail("error does not name the file", load.Error);
    for (size_t t = 0; t < load.Tables.size(); ++t) {
        if (int(load.Tables[t].size()) > capacity)
            Fail("more rows than the table holds");
        for (const TTable_Row &row : load.Tables[t])
            if (row.size() != int(shapes[t].Columns.size()) + 1)
                Fail("row shape");
    }
    if (load.Error.isEmpty()) {
        const QByteArray written = Table_File_Bytes(root, comment, shapes, load.Tables);
        const TTable_Load again = Read_Table_Bytes(written, source, root, shapes, capacity);
        if (!again.Error.isEmpty() || again.Tables != load.Tables)
            Fail("round trip", again.Error);
    }
    std::vector<TTable_Rows> used;
    for (size_t t = 0; t < load.Tables.size(); ++t)
        used.push_back(Used_Rows(load.Tables[t], shapes[t]));
    TRefusal refusal;
    try {
        if (kind < 2)
            refusal = can_frames::Check(kind == 0 ? TDirection::Receive : TDirection::Send, used[0]);
        else
            refusal = sdo_tables::Check(kind == 2 ? sdo_tables::TRole::Server : sdo_tables::TRole::Client, used);
    } catch (...) {
        Fail("check threw");
    }
    if (refusal && !refusal->startsWith(QStringLiteral("Error row ")))
        Fail("refusal text", *refusal);
}

void Byte_Map_Kind(int kind, const QByteArray &bytes)
{
    using can_byte_maps::TDirection;
    const TDirection d = kind == 4 ? TDirection::Receive : TDirection::Send;
    const int split = bytes.indexOf('\0');
    const QByteArray frames = split < 0 ? bytes : bytes.left(split);
    const QByteArray info = split < 0 ? QByteArray() : bytes.mid(split + 1);
    can_byte_maps::TByte_Maps maps;
    try {
        maps = can_byte_maps::Load_Bytes(d, frames, info);
    } catch (...) {
        Fail("reading threw");
    }
    if (int(maps.Data.size()) != maps.Cob_Ids.size() || maps.Data.size() > size_t(can_frames::Table_Rows))
        Fail("frame count");
    for (const can_byte_maps::TRecInfo &r : maps.Data)
        for (int k = 0; k < 8; ++k) {
            const uint16_t p = r.Pos[size_t(k)];
            if (p != can_byte_maps::None && (p >= can_byte_maps::Memory_Size || k >= r.Dim))
                Fail("position", QString::number(p));
        }
    TRefusal refusal;
    try {
        refusal = can_byte_maps::Duplicate_Check(maps);
    } catch (...) {
        Fail("check threw");
    }
    if (refusal && !refusal->startsWith(Lang_Text(600)))
        Fail("refusal text", *refusal);
    // Written back (as OK writes it) and read again beside the same frames: the same maps.
    const QByteArray written = Table_File_Bytes(can_byte_maps::Root_Name(d), can_byte_maps::Version_Comment(),
                                                can_byte_maps::Info_Shapes(), {can_byte_maps::Info_Rows(maps.Data)});
    if (maps.Error.isEmpty()) {
        const can_byte_maps::TByte_Maps again = can_byte_maps::Load_Bytes(d, frames, written);
        if (!again.Error.isEmpty() || again.Data.size() != maps.Data.size())
            Fail("round trip", again.Error);
        for (size_t i = 0; i < maps.Data.size(); ++i)
            if (again.Data[i].Pos != maps.Data[i].Pos)
                Fail("round trip positions");
    }
}

} // namespace

extern "C" int LW_FUZZ_TEST(frame_tables)(const uint8_t *data, size_t size)
{
    static const bool texts = [] {
        Set_Default_Texts();
        return true;
    }();
    (void)texts;
    if (size < 1)
        return 0;
    const int kind = data[0] % 6;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    if (kind < 4)
        Table_Kind(kind, bytes);
    else
        Byte_Map_Kind(kind, bytes);
    return 0;
}

} // namespace frame_tables_fuzz
