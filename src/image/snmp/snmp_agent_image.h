#pragma once

// This folder builds the images of the SNMP agent and SNMP manager editions
// and their shared parameter block, from ParGen.xml, SNMP_Trap.xml (agent)
// and SNMP_Manager.xml (manager).

// The image of the SNMP agent edition, built for the device address 0x57800:
//   0x00000  BACnet object section (67584 bytes)
//   0x10800  SNMP parameter block (2048)
//   0x11000  read trap table: 256 rows of 48 bytes
//   0x14000  write trap table: 256 rows of 48 bytes
// 94208 bytes in all, written as bank1.bin.

#include "image/snmp/snmp_par_block.h"
#include "platform/xml/xml_document.h"

#include <array>
#include <cstdint>


namespace image {

class TImageBuild;

constexpr uint32_t SNMP_Bank1_Base = 0x57800;
constexpr int Trap_Table_Rows = 256;
constexpr int Trap_Row_Size = 48;

// SNMP_Trap_Row.
struct TSNMP_Trap_Row
{
    uint16_t Position = 0;
    uint16_t Bit = 0;
    uint16_t NumBits = 0;
    uint8_t Conversion = 0;
    uint8_t Flags = 0;          // 0x1 On_Change, 0x2 On_Command, 0x4 On_Timer, 0x8 integer
    uint32_t Time = 0;          // read rows only
    QString Community_Name;     // at most 15 characters reach the image
    QString Description;
    uint32_t IP_Address = 0;    // read rows only; first octet in the top byte
};

// One of the two trap tables.
class TSNMPTrapTable
{
public:
    void Clear() { FCount = 0; FRows.fill(TSNMP_Trap_Row{}); }
    int Count() const { return FCount; }
    const TSNMP_Trap_Row &Row(int i) const { return FRows[i]; }

    // Takes the enabled rows of the list (a null list leaves the table empty).
    // Returns the number of rows taken. A list with more enabled rows than the
    // table holds, or a value that does not fit its field, stops the build.
    int Load(const TXmlNode &list, bool readRows, const QString &fileName, const QString &listName);

    std::size_t Write(TBankBuffer &bank, std::size_t position) const;

private:
    std::array<TSNMP_Trap_Row, Trap_Table_Rows> FRows{};
    int FCount = 0;
};

// "FLOAT" 1, "FLOAT * 10" 2, "FLOAT * 100" 3, "FLOAT / 10" 4, "FLOAT / 100" 5,
// anything else 0 (the text is trimmed and upper-cased first).
uint8_t SNMP_Trap_Conversion_Code(const QString &text);

// The receiver or agent address of a trap or request row (attribute
// IP_Address) as the 32-bit value with the first octet in the top byte. A
// part that is not 0..255 gives 0; an empty or missing address is 0.0.0.0.
uint32_t SNMP_Row_Address(const TXmlNode &row);

// True when the row has the attribute and its upper-cased value is the keyword.
bool Upper_Is(const TXmlNode &row, const char *name, const char *upperKeyword);

// One build of the SNMP agent image inside the build context.
class TSNMPAgentImage
{
public:
    explicit TSNMPAgentImage(TImageBuild &build) : FBuild(build) {}

    void Create_Bin_SNMP_Agent();

    void Read_ParGen_SNMP_Agent();
    void Clear_SNMP_Traps();
    void Load_SNMP_Traps();
    std::size_t Write_SNMP_Traps(std::size_t position, TBankBuffer &bank) const;

    TSNMPParRec SNMP_Par_Rec;
    TSNMPTrapTable Read_Trap_Table;
    TSNMPTrapTable Write_Trap_Table;

private:
    TImageBuild &FBuild;
};

} // namespace image
