#pragma once

// This folder holds the sections every edition's image shares: the BACnet
// object table with its name area (from the project's BACnet SetAccess
// table), the broadcast distribution table (from BACnet_BDT.xml) and the
// general parameter record with the K64/ESP32 parameter block (from
// ParGen.xml).

// The BACnet object table of the image: 16-byte object records grouped by
// object type in a fixed order, and the text area holding the object names.

#include "image/build/image_bytes.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TXmlDocument;

namespace image {

constexpr int Object_Table_Entries = 2048;
constexpr int Object_Text_Size = 0x8800;
constexpr int Object_Section_Size = 67584;
constexpr int Object_Record_Size = 16;
constexpr int Object_Type_Count = 20;

// The object type names in the order the device expects the groups.
extern const std::array<const char *, Object_Type_Count> Object_Type_Names;

struct TBACnet_Obj_Entry
{
    uint32_t Position = 0;
    uint16_t Eng_Unit = 0;
    uint8_t Length = 0;
    uint8_t Obj_Flags = 0; // bit 0: written by BACnet; bit 1: byte swap
    uint32_t Text_Address = 0;
    uint16_t Instance = 0;
    uint8_t Bit = 0;
};

// Records the image carries in one object section: 2047 with 16-character
// names, 1023 with 32-character names.
inline int Object_Record_Count(bool desc32) { return desc32 ? 1023 : 2047; }

// Which sections of the object table file become objects. The DMX edition
// takes only the read rows (direction IN) or only the write rows (OUT).
enum class TObjectRows
{
    Read_And_Write,
    Read_Only,
    Write_Only
};

// The BACnet instance of the object made from a row of the object table file:
// a read row's number counting from 1, a write row numbered on after every
// read row. Rows of other types in between leave gaps. `rowIndex` counts from
// 0 within its section; `readRowCount` is the number of rows of the read
// section (0 when it is not read). The EDE export numbers its rows with this
// too, so the point list names the instances the device serves.
inline int Object_Instance_Of_Row(bool writeRow, int rowIndex, int readRowCount)
{
    return writeRow ? readRowCount + rowIndex + 1 : rowIndex + 1;
}

// One object of the project's BACnet object table as the image serves it:
// the row it comes from and the values of its record. The image and the EDE
// export both take their objects from Read_BACnet_Objects, so the point list
// names exactly the objects the device holds.
struct TBACnet_Object
{
    int Type_Index = 0;   // place in Object_Type_Names
    bool Written = false; // from the write section
    int Row = 0;          // index within its section, from 0
    QString Mnemonic;     // the row's whole text
    QString Eng_Unit_Text; // the unit as the row holds it (its value is Entry.Eng_Unit)
    TBACnet_Obj_Entry Entry; // every field but the text address
};

// The objects of an object table file (nullptr: no file, no objects) in the
// order of the image: grouped by the first `typeCount` types of the fixed
// order, read rows before write rows, each in file order. Rows of other types
// are not objects. Every field is checked against the record field it goes
// into: a value that does not fit raises EProjectValueError naming the file,
// section, row and field; more objects than a section carries raise
// EImageBuildError. `fileName` names the file in messages. A section that
// `rows` leaves out counts no rows: the write rows of a write-only table are
// numbered from 1.
std::vector<TBACnet_Object> Read_BACnet_Objects(const TXmlDocument *doc, const QString &fileName, bool desc32,
                                                int typeCount, int converterType,
                                                TObjectRows rows = TObjectRows::Read_And_Write);

class TBACnetObjectTable
{
public:
    TBACnetObjectTable() { Clear(); }

    void Clear();

    // Fills the table from the object table file (nullptr: no file, the table
    // stays empty). Objects are grouped by the first `typeCount` types of the
    // fixed order; `count` is called once per object with its type index.
    // Rows of a matching type are read strictly. More objects than the image
    // carries stop the build.
    void Load(const TXmlDocument *doc, const QString &fileName, uint32_t base, bool desc32, int typeCount,
              int converterType, const std::function<void(int typeIndex)> &count,
              TObjectRows rows = TObjectRows::Read_And_Write);
    void Load(const TXmlDocument *doc, uint32_t base, bool desc32, int typeCount, int converterType,
              const std::function<void(int typeIndex)> &count, TObjectRows rows = TObjectRows::Read_And_Write)
    {
        Load(doc, QString(), base, desc32, typeCount, converterType, count, rows);
    }

    // Writes the object section (67584 bytes) with the given text area.
    std::size_t Write_Section(TBankBuffer &bank, std::size_t position, bool desc32,
                              const std::array<uint8_t, Object_Text_Size> &text) const;

    int Count() const { return static_cast<int>(FEntries.size()); }
    const TBACnet_Obj_Entry &Entry(int i) const { return FEntries[i]; }
    const std::array<uint8_t, Object_Text_Size> &Text() const { return FText; }

private:
    std::vector<TBACnet_Obj_Entry> FEntries;
    std::array<uint8_t, Object_Text_Size> FText;
};

} // namespace image
