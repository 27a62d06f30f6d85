// The CANopen PDO, DeviceNet master, J1939 and NMEA 2000 table files as their
// dialogs read them. The first byte picks the file kind, the rest is the file.
// Invariants:
//  - reading never throws: a damaged file comes back as an error naming it;
//  - no table holds more rows than its dialog, every row one cell per column;
//  - a file read whole, written back and read again gives the same rows;
//  - the checks never throw and refuse with the dialog's row prefix or its
//    byte-total text;
//  - the offset file never gives a slave more byte texts than it has bytes.

#include "app/texts/lang_table.h"
#include "tables/frames/def_offset_table.h"
#include "tables/frames/dnet_table.h"
#include "tables/frames/j1939_tables.h"
#include "tables/frames/nmea_tables.h"
#include "tables/frames/pdo_table.h"
#include "fuzz_target.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace pgn_tables_fuzz {

namespace {

// Ends the process with abort rather than by throwing, so a Fail inside one of the try blocks
// below is not swallowed by its catch (...) and keeps its own message.
[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "pgn tables invariant failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

// Handed to the readers as the file's name, though the content comes from memory; each error is
// searched for this text.
const QString Source = QStringLiteral("fuzz.xml");

// What sets one table file apart from another. The entry point fills it by position, so a field
// added or moved here must be matched in each braced list there.
struct TKind
{
    QString Root;
    QString Comment;
    std::vector<TTable_Shape> Shapes;
    // Limit for each table on its own, not for the rows of all tables together.
    int Capacity;
    // Takes one row list per shape, in the order of Shapes.
    TRefusal (*Check)(const std::vector<TTable_Rows> &);
    bool Own_Reader;   // the J1939 transmit file
};

// Reads the bytes, checks the result's form, tries the round trip on an error-free load, then runs
// the kind's check. The form and the check are tested on a load with an error too, since a damaged
// file must still leave usable tables.
void Tables(const QByteArray &bytes, const TKind &k)
{
    TTable_Load load;
    try {
        load = k.Own_Reader ? j1939_tables::Read_Transmit_Bytes(bytes, Source)
                            : Read_Table_Bytes(bytes, Source, k.Root, k.Shapes, k.Capacity);
    } catch (...) {
        Fail("reading threw");
    }
    // Has to come before the loops, which index Shapes with the position of a loaded table.
    if (load.Tables.size() != k.Shapes.size())
        Fail("table count");
    if (!load.Error.isEmpty() && !load.Error.contains(Source))
        Fail("error does not name the file", load.Error);
    for (size_t t = 0; t < load.Tables.size(); ++t) {
        if (int(load.Tables[t].size()) > k.Capacity)
            Fail("more rows than the table holds");
        // A row is one cell longer than the shape's column list: 5 listed columns need rows of 6
        // cells.
        for (const TTable_Row &row : load.Tables[t])
            if (row.size() != int(k.Shapes[t].Columns.size()) + 1)
                Fail("row shape");
    }
    // Rows are compared, not bytes, so the input may be laid out differently from what the writer
    // produces. A load with an error is left out, as its rows need not stand for the whole file.
    if (load.Error.isEmpty()) {
        const QByteArray written = Table_File_Bytes(k.Root, k.Comment, k.Shapes, load.Tables);
        // The writer is shared by all kinds, so for the kind with its own reader this also shows
        // that the reader understands the common writer's output.
        const TTable_Load again = k.Own_Reader ? j1939_tables::Read_Transmit_Bytes(written, Source)
                                               : Read_Table_Bytes(written, Source, k.Root, k.Shapes, k.Capacity);
        if (!again.Error.isEmpty() || again.Tables != load.Tables)
            Fail("round trip", again.Error);
    }
    std::vector<TTable_Rows> used;
    for (size_t t = 0; t < load.Tables.size(); ++t)
        used.push_back(Used_Rows(load.Tables[t], k.Shapes[t]));
    TRefusal refusal;
    try {
        refusal = k.Check(used);
    } catch (...) {
        Fail("check threw");
    }
    // Only the start is compared, leaving the row number and the rest of the message free.
    if (refusal && !refusal->startsWith(QStringLiteral("Error row ")) && !refusal->startsWith(QStringLiteral("Error in row "))
        && !refusal->startsWith(QStringLiteral("Error!! Too many bytes of data, the max number is ")))
        Fail("refusal text", *refusal);
}

// With network set, only the network table is read and its limits checked; otherwise the bytes are
// an offset file read against three fixed slaves.
void Offsets(const QByteArray &bytes, bool network)
{
    std::vector<TSlave_DN> slaves;
    try {
        if (network) {
            def_offset::TNetwork_Load load = def_offset::Read_Network_Bytes(bytes, Source);
            if (!load.Error.isEmpty() && !load.Error.contains(Source))
                Fail("network error does not name the file", load.Error);
            // Rows and slaves are parallel lists, so their sizes must agree even when an error
            // came back.
            if (load.Rows.size() != load.Slaves.size() || int(load.Slaves.size()) > def_offset::Max_Slaves)
                Fail("network rows");
            return;
        }
        // Three slaves of the network table: 2 in / 3 out, none, 1 in / 0 out.
        const int counts[][3] = {{3, 2, 3}, {5, 0, 0}, {9, 1, 0}};
        // The numbers are ID, ByteIN and ByteOUT, so {3, 2, 3} is slave 3 with 2 bytes in and 3
        // out.
        for (const auto &c : counts) {
            TSlave_DN s;
            s.ID = uint8_t(c[0]);
            s.ByteIN = uint16_t(c[1]);
            s.ByteOUT = uint16_t(c[2]);
            // Each list is reset with the count of its own direction, the same count its Stored()
            // is held against after reading.
            s.SL_ByteIN.Reset(s.ByteIN);
            s.SL_ByteIN_M.Reset(s.ByteIN);
            s.SL_ByteOUT.Reset(s.ByteOUT);
            s.SL_ByteOUT_M.Reset(s.ByteOUT);
            slaves.push_back(std::move(s));
        }
        const QString error = def_offset::Read_Offset_Bytes(bytes, Source, slaves);
        if (!error.isEmpty() && !error.contains(Source))
            Fail("offset error does not name the file", error);
        // Checked whether or not the read gave an error. Slave 5 has no bytes, so a single stored
        // text fails; slave 9 may hold one input text and no output text.
        for (const TSlave_DN &s : slaves)
            if (s.SL_ByteIN.Stored() > s.ByteIN || s.SL_ByteOUT.Stored() > s.ByteOUT
                || s.SL_ByteIN_M.Stored() > s.ByteIN || s.SL_ByteOUT_M.Stored() > s.ByteOUT)
                Fail("more byte texts than bytes");
        // The expected start comes from the language table, which the entry point has filled
        // before the first input.
        const TRefusal refusal = def_offset::Check_Data(slaves);
        if (refusal && !refusal->startsWith(Lang_Text(810)))
            Fail("offset refusal text", *refusal);
        // What OK writes reads back the same.
        std::vector<TSlave_DN> again = slaves;
        // The copy still carries the texts just read. The lists are reset so that the comparison
        // below sees what the written bytes give, not what was copied.
        for (TSlave_DN &s : again) {
            s.SL_ByteIN.Reset(s.ByteIN);
            s.SL_ByteIN_M.Reset(s.ByteIN);
            s.SL_ByteOUT.Reset(s.ByteOUT);
            s.SL_ByteOUT_M.Reset(s.ByteOUT);
        }
        if (!def_offset::Read_Offset_Bytes(def_offset::Offset_File_Bytes(slaves), Source, again).isEmpty())
            Fail("written offsets do not read back");
        // Walks the output texts by byte index: 0 to 2 for slave 3, nothing for slaves 5 and 9,
        // whose ByteOUT is 0.
        for (size_t i = 0; i < slaves.size(); ++i)
            for (int b = 0; b < slaves[i].ByteOUT; ++b)
                if (again[i].SL_ByteOUT.Strings(b) != slaves[i].SL_ByteOUT.Strings(b)
                    || again[i].SL_ByteOUT_M.Strings(b) != slaves[i].SL_ByteOUT_M.Strings(b))
                    Fail("offset round trip");
    } catch (...) {
        Fail("offsets threw");
    }
}

// These give the checks the one signature TKind::Check needs. The PDO check takes the whole list
// of tables, the others only the first, so their shapes must yield at least one table.
TRefusal Check_PDO(const std::vector<TTable_Rows> &t) { return pdo_table::Check(t); }
TRefusal Check_DNet(const std::vector<TTable_Rows> &t) { return dnet_table::Check(t[0]); }
TRefusal Check_J_Rx(const std::vector<TTable_Rows> &t) { return j1939_tables::Check_Receive(t[0]); }
TRefusal Check_J_Tx(const std::vector<TTable_Rows> &t) { return j1939_tables::Check_Transmit(t[0]); }
TRefusal Check_N_Rx(const std::vector<TTable_Rows> &t) { return nmea_tables::Check_Receive(t[0]); }
TRefusal Check_N_Tx(const std::vector<TTable_Rows> &t) { return nmea_tables::Check_Transmit(t[0]); }

} // namespace

extern "C" int LW_FUZZ_TEST(pgn_tables)(const uint8_t *data, size_t size)
{
    // A static initialiser, so the texts are set once per process, on the first input, and not
    // again for each.
    static const bool texts = [] {
        Set_Default_Texts();
        return true;
    }();
    (void)texts;
    // The kind byte is required, but an input of that byte alone goes on as an empty file.
    if (size < 1)
        return 0;
    // A first byte of 11 gives kind 3, for example. Changing the divisor gives stored inputs
    // another kind.
    const int kind = data[0] % 8;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const QString v = QStringLiteral("SW_VERSION = 1.000");
    switch (kind) {
    case 0: Tables(bytes, {pdo_table::Root_Name(), QString(), pdo_table::Shapes(), pdo_table::Table_Rows, Check_PDO, false}); break;
    case 1: Tables(bytes, {dnet_table::Root_Name(), v, dnet_table::Shapes(), dnet_table::Table_Rows, Check_DNet, false}); break;
    case 2:
        Tables(bytes, {j1939_tables::Receive_Root(), v, j1939_tables::Receive_Shapes(), j1939_tables::Table_Rows,
                       Check_J_Rx, false});
        break;
    case 3:
        // The root name and shapes are still needed with the kind's own reader: the writer uses
        // both, and the form checks use the shapes.
        Tables(bytes, {j1939_tables::Transmit_Root(), v, j1939_tables::Transmit_Shapes(), j1939_tables::Table_Rows,
                       Check_J_Tx, true});
        break;
    case 4:
        Tables(bytes, {nmea_tables::Root_Name(), v, nmea_tables::Receive_Shapes(), nmea_tables::Table_Rows, Check_N_Rx, false});
        break;
    case 5:
        Tables(bytes, {nmea_tables::Root_Name(), v, nmea_tables::Transmit_Shapes(), nmea_tables::Table_Rows, Check_N_Tx, false});
        break;
    case 6: Offsets(bytes, true); break;
    // Reached by kind 7 alone, as the remainder is never above 7.
    default: Offsets(bytes, false); break;
    }
    return 0;
}

} // namespace pgn_tables_fuzz
