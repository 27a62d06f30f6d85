// The point table files as the table dialogs read them: the Modbus request
// tables (RTU and TCP), the BACnet object tables of two editions, the BDT
// table, the KNX access table, the DMX default values (24 channels), the SNMP
// manager table and the SNMP trap tables. The first byte picks the table
// kind, the rest is the file.
// Invariants:
//  - reading never throws: a damaged file comes back as an error naming it;
//  - no table holds more rows than its capacity, every row one cell per column;
//  - a file read whole, written back and read again gives the same rows;
//  - the row checks never throw and give either nothing or a message that
//    starts with the dialog's row prefix or the object limit text.

#include "app/texts/lang_table.h"
#include "tables/points/bacnet_objects_table.h"
#include "tables/points/bdt_table.h"
#include "tables/points/dmx_defval_table.h"
#include "tables/points/knx_access_table.h"
#include "tables/points/modbus_requests_table.h"
#include "tables/points/snmp_manager_table.h"
#include "tables/points/snmp_trap_table.h"
#include "tables/points/table_file.h"
#include "fuzz_target.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace point_tables_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "point tables invariant failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

struct TKind
{
    QString Root;
    std::vector<TTable_Shape> Shapes;
    int Capacity;
};

} // namespace

extern "C" int LW_FUZZ_TEST(point_tables)(const uint8_t *data, size_t size)
{
    static const bool texts = [] {
        Set_Default_Texts();
        return true;
    }();
    (void)texts;
    if (size < 1)
        return 0;
    const int kind = data[0] % 9;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const bacnet_tables::TObject_Edition master = bacnet_tables::Edition_Of(0);
    const bacnet_tables::TObject_Edition other = bacnet_tables::Edition_Of(19);
    TKind k;
    switch (kind) {
    case 0: k = {modbus_tables::Root_Name(), modbus_tables::Shapes(false), modbus_tables::Table_Rows}; break;
    case 1: k = {modbus_tables::Root_Name(), modbus_tables::Shapes(true), modbus_tables::Table_Rows}; break;
    case 2: k = {bacnet_tables::Root_Name(), bacnet_tables::Shapes(master, 1439, 1439), 1000}; break;
    case 3: k = {bacnet_tables::Root_Name(), bacnet_tables::Shapes(other, 1440, 1440), 2000}; break;
    case 4: k = {bdt_table::Root_Name(), bdt_table::Shapes(), bdt_table::Table_Rows}; break;
    case 5: k = {knx_table::Root_Name(), knx_table::Shapes(), knx_table::Table_Rows}; break;
    case 6: k = {dmx_table::Root_Name(), dmx_table::Shapes(), 24}; break;
    case 7: k = {snmp_manager_table::Root_Name(), snmp_manager_table::Shapes(), snmp_manager_table::Table_Rows}; break;
    default: k = {snmp_trap_table::Root_Name(), snmp_trap_table::Shapes(), snmp_trap_table::Table_Rows}; break;
    }
    const QString source = QStringLiteral("fuzz.xml");
    TTable_Load load;
    try {
        load = Read_Table_Bytes(bytes, source, k.Root, k.Shapes, k.Capacity);
    } catch (...) {
        Fail("reading threw");
    }
    if (load.Tables.size() != k.Shapes.size())
        Fail("table count");
    if (!load.Error.isEmpty() && !load.Error.contains(source))
        Fail("error does not name the file", load.Error);
    for (size_t t = 0; t < load.Tables.size(); ++t) {
        if (int(load.Tables[t].size()) > k.Capacity)
            Fail("more rows than the table holds");
        for (const TTable_Row &row : load.Tables[t])
            if (row.size() != int(k.Shapes[t].Columns.size()) + 1)
                Fail("row shape");
    }
    if (load.Error.isEmpty()) {
        const QByteArray written = Table_File_Bytes(k.Root, QStringLiteral("SW_VERSION = 1.805"), k.Shapes, load.Tables);
        const TTable_Load again = Read_Table_Bytes(written, source, k.Root, k.Shapes, k.Capacity);
        if (!again.Error.isEmpty() || again.Tables != load.Tables)
            Fail("round trip", again.Error);
    }

    std::vector<TTable_Rows> used;
    for (size_t t = 0; t < load.Tables.size(); ++t)
        used.push_back(Used_Rows(load.Tables[t], k.Shapes[t].Key_Col));
    TRefusal refusal;
    try {
        switch (kind) {
        case 0: refusal = modbus_tables::Check(false, used); break;
        case 1: refusal = modbus_tables::Check(true, used); break;
        case 2: refusal = bacnet_tables::Check(master, bacnet_tables::TObject_Sizes(), used); break;
        case 3: refusal = bacnet_tables::Check(other, bacnet_tables::TObject_Sizes{1440, 1440, false, 1}, used); break;
        case 4: refusal = bdt_table::Check(load.Tables[0]); break;
        case 5: refusal = knx_table::Check(used[0], u'.'); break;
        case 6: refusal = dmx_table::Check(load.Tables[0]); break;
        case 7: refusal = snmp_manager_table::Check(used[0]); break;
        default: refusal = snmp_trap_table::Check(used[0], used[1]); break;
        }
    } catch (...) {
        Fail("check threw");
    }
    // Table-wide refusals: the BACnet object limit, the SNMP text room and
    // the SNMP object names that must differ.
    const QString whole[] = {Lang_Text(1154), Lang_Text(2332), Lang_Text(2080)};
    if (refusal && !refusal->startsWith(QStringLiteral("Error row "))
        && std::none_of(std::begin(whole), std::end(whole), [&](const QString &w) { return refusal->startsWith(w); }))
        Fail("refusal text", *refusal);
    return 0;
}

} // namespace point_tables_fuzz
