#pragma once

// The BACnet object tables without any window: the read and write tables of
// the Modbus master editions and of the other editions, their per-edition
// sizes and files, the Length preset and the check of every row.

#include "tables/points/table_file.h"

namespace bacnet_tables {

// What the tables of one converter type look like.
struct TObject_Edition
{
    bool Master = false;          // a Modbus master edition (types 0 and 3): no Swap column
    int Type = 0;
    QString File_Name;            // file name in the project folder
    QString Comment;              // "SW_VERSION = ..."
    bool Swap_Shown = false;
    bool Write_Length_Editable = false;
    bool Write_Length_Rules = false;   // the write table's per-type Length rules
    bool Write_Octet_Rule = false;     // write Octet String needs Length 1..50 (text 1943)
    // Sizes of the exchange memory without ParGen.xml, and the ParGen.xml
    // elements that give them (empty: fixed).
    int NByte_IN = 1439, NByte_OUT = 1439;
    QString Element_IN, Element_OUT;
};

// The edition of a converter type: the Modbus master editions (0, 3) get the
// master dialog's tables, every other type those of the other dialog.
TObject_Edition Edition_Of(int converterType);
// The other dialog's tables for any type (a type without its own row gets
// fixed sizes, a hidden Swap column and "SW_VERSION = 1.301").
TObject_Edition Other_Edition_Of(int converterType);

// Read and write table of an edition, with Position lists of the given sizes.
std::vector<TTable_Shape> Shapes(const TObject_Edition &edition, int nIn, int nOut);
inline QString Root_Name() { return QStringLiteral("BACnet_to_Modbus"); }

// Data Type pick lists.
QStringList Read_Types(const TObject_Edition &edition);
QStringList Write_Types(const TObject_Edition &edition);

// The fixed Length of a write object type of the Modbus master editions: the
// length, -1 for Octet String (1 to 50), 0 for any other text.
int CheckLengthData(const QString &type);

// The Length a pick of the write table's Data Type puts in the row; none
// when the pick leaves it as it is.
std::optional<QString> Length_Preset(const TObject_Edition &edition, const QString &pick);

// ---- what ParGen.xml decides (read at every show)
struct TObject_Sizes
{
    int NByte_IN = 1439;
    int NByte_OUT = 1439;
    bool Desc_Lenght = false;     // 1000-row mode: BACnet_Desc_Chars_Limit is exactly "1"
    int DMX_Direction = 1;        // DMX edition: 0 only the read table is shown, else only the write table
};
// Every element is read under its own guard: a missing file, element or a
// text that is no integer gives the default.
TObject_Sizes Read_Sizes(const TObject_Edition &edition, const QString &parGenPath);

inline int Data_Rows(bool descLenght) { return descLenght ? 1000 : 2000; }

// The first refusal among the rows in use of the two tables (each row, then
// the object limit); none when everything passes.
TRefusal Check(const TObject_Edition &edition, const TObject_Sizes &sizes, const std::vector<TTable_Rows> &tables);

} // namespace bacnet_tables
