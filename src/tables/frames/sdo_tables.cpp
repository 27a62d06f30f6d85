/*
 * Supplies the column shapes and row rules of the SDO tables for both roles. Page makes the part
 * common to all four tables, and the role's own function adds titles and columns. Check runs one
 * routine over the read and then the write table, deriving column positions and message numbers
 * from role and page. Those numbers are computed by offset, so a new column or rule shifts what
 * follows and has to be matched there.
 */
#include "tables/frames/sdo_tables.h"

namespace sdo_tables {

namespace {

TColumn_Shape Column(int title, int width, const char *attr, TEditorType editor = edNormal)
{
    TColumn_Shape c;
    c.Title = title;
    c.Width = width;
    c.Editor = editor;
    c.Attribute = QLatin1String(attr);
    return c;
}

// The caller still has to set the titles and columns.
TTable_Shape Page(bool write)
{
    TTable_Shape s;
    s.Grid_Name = write ? QStringLiteral("sgb") : QStringLiteral("sga");
    s.Sheet_Name = write ? QStringLiteral("TS_SDO_Write") : QStringLiteral("TS_SDO_Read");
    s.Section = write ? QStringLiteral("SDO_Write") : QStringLiteral("SDO_Read");
    s.Key_Col = 1;
    s.Section_Required = true;
    return s;
}

std::vector<TTable_Shape> Server_Shapes()
{
    std::vector<TTable_Shape> shapes;
    for (const bool write : {false, true}) {
        TTable_Shape s = Page(write);
        // The base is the title of Index, and the row number title sits just before it: the read
        // table uses 748 to 756, the write table 757 to 765.
        const int base = write ? 758 : 749;
        s.Sheet_Title = write ? 747 : 746;
        s.N_Title = base - 1;
        s.Columns = {
            Column(base, 65, "Index"),          Column(base + 1, 61, "SubIndex"),
            Column(base + 2, 55, "NByte"),      Column(base + 3, 80, "Address_B1"),
            Column(base + 4, 80, "Address_B2"), Column(base + 5, 80, "Address_B3"),
            Column(base + 6, 80, "Address_B4"), Column(base + 7, 170, "Mnemonic"),
        };
        shapes.push_back(std::move(s));
    }
    return shapes;
}

std::vector<TTable_Shape> Client_Shapes()
{
    TTable_Shape read = Page(false);
    read.Sheet_Title = 695;
    read.N_Title = 697;
    read.Columns = {
        Column(698, 60, "Device_ID"),  Column(699, 55, "Index"),      Column(700, 60, "SubIndex"),
        Column(701, 45, "NByte"),      Column(702, 60, "Poll_Time"),  Column(703, 70, "Address_B1"),
        Column(704, 70, "Address_B2"), Column(705, 70, "Address_B3"), Column(706, 70, "Address_B4"),
        Column(707, 163, "Mnemonic"),
    };
    TTable_Shape write = Page(true);
    write.Sheet_Title = 696;
    write.N_Title = 708;
    // On_Change is column 6 here and pushes the addresses one column to the right of those in the
    // read table.
    write.Columns = {
        Column(709, 60, "Device_ID"),  Column(710, 55, "Index"),      Column(711, 60, "SubIndex"),
        Column(712, 45, "NByte"),      Column(713, 60, "Poll_Time"),  Column(714, 68, "On_Change", edDataCheckBox),
        Column(715, 70, "Address_B1"), Column(716, 70, "Address_B2"), Column(717, 70, "Address_B3"),
        Column(718, 70, "Address_B4"), Column(719, 95, "Mnemonic"),
    };
    return {read, write};
}

// One numeric rule of a row: the cell, its range and the text of its refusal.
struct TRule
{
    int Col;
    int Low, High;
    int Text;
    bool Bound;   // the text ends in "between 0 and ": the largest position follows
};

bool In(int value, int low, int high)
{
    return value >= low && value <= high;
}

TRefusal Check_Table(TRole role, bool write, const TTable_Rows &rows, int size)
{
    // Column of the first field of the object (Index) and of Address_B1.
    const bool client = role == TRole::Client;
    const int index = client ? 2 : 1;
    const int nbyte = index + 2;
    // Server rows have Index, SubIndex and NByte in columns 1 to 3, so addresses start at 4.
    // Client rows begin with Device_ID and have Poll_Time after NByte, which gives 6, and
    // On_Change makes it 7 on the write page.
    const int address = client ? (write ? 7 : 6) : 4;
    const int prefix = client ? 720 : 766;
    // Text of the first rule of the page; the others follow in rule order.
    const int text = client ? (write ? 730 : 721) : (write ? 774 : 767);
    // The client's first text belongs to Device_ID, so on its read page that rule has 721 and
    // Index 722.
    const int t = client ? text + 1 : text;   // text of the Index rule
    for (size_t i = 0; i < rows.size(); ++i) {
        const TTable_Row &row = rows[i];
        const int n = int(i) + 1;
        std::vector<TRule> rules;
        if (client)
            rules.push_back({1, 1, 127, text, false});
        // The server is held to the manufacturer-specific index range of CANopen, whereas the
        // client may name objects of other nodes from 0x1000 up.
        rules.push_back({index, client ? 0x1000 : 0x2000, client ? 0xFFFF : 0x5FFF, t, false});
        rules.push_back({index + 1, 0, 255, t + 1, false});
        for (const TRule &r : rules)
            if (!In(Cell_Int(row[r.Col], -1), r.Low, r.High))
                return Row_Message(prefix, n, r.Text);
        const int bytes = Cell_Int(row[nbyte], -1);
        // Passing this test also bounds the address loop below to the four address columns.
        if (bytes != 1 && bytes != 2 && bytes != 4)
            return Row_Message(prefix, n, t + 2);
        int next = t + 3;
        // Poll_Time takes one text number ahead of the addresses. On the client's read page it
        // uses 725 and the addresses 726 to 729; the server's read page has no such rule and
        // starts its addresses at 770.
        if (client) {
            if (!In(Cell_Int(row[nbyte + 1], -1), 1, 100000000))
                return Row_Message(prefix, n, next);
            ++next;
        }
        // Only the object's own bytes are tested; the others are kept as typed.
        for (int b = 0; b < bytes; ++b)
            if (!In(Cell_Int(row[address + b], -1), 0, size - 1))
                return Row_Message(prefix, n, next + b, size - 1);
    }
    return std::nullopt;
}

} // namespace

int Table_Rows(TRole role)
{
    return role == TRole::Server ? 500 : 256;
}

std::vector<TTable_Shape> Shapes(TRole role)
{
    return role == TRole::Server ? Server_Shapes() : Client_Shapes();
}

TRefusal Check(TRole role, const std::vector<TTable_Rows> &tables, int readSize, int writeSize)
{
    // Index 0 is the read table and 1 the write table; further tables are ignored, and an empty
    // list passes. A refusal in the read table hides those of the write table until it is
    // corrected.
    for (size_t p = 0; p < tables.size() && p < 2; ++p)
        if (TRefusal refusal = Check_Table(role, p == 1, tables[p], p == 1 ? writeSize : readSize))
            return refusal;
    return std::nullopt;
}

} // namespace sdo_tables
