#pragma once

// The image of the SNMP manager edition, built for the device address 0x57800:
//   0x00000  BACnet object section (67584 bytes)
//   0x10800  SNMP parameter block (2048)
//   0x11000  request table: 496 rows of 36 bytes
//   0x155C0  one zero byte, the empty string
//   0x155C1  the string pool: OIDs, community names, users and passwords,
//            each followed by a zero byte; the rows point at them by address.
// Without requests the image is 87489 bytes long.

#include "image/snmp/snmp_par_block.h"
#include "platform/xml/xml_document.h"

#include <QStringList>
#include <array>
#include <cstdint>
#include <QHash>

namespace image {

class TImageBuild;

constexpr int Request_Table_Rows = 496;
constexpr int Request_Row_Size = 36;
constexpr uint32_t Request_Table_Address = 0x68800;

// SNMP_Request_Row: the image row's fields with the pool index (counting from
// 1, 0 for none) beside each string address.
struct TSNMP_Request_Row
{
    uint32_t Time = 0;
    uint32_t IP_Address = 0;   // first octet in the top byte
    uint32_t Flags = 0;
    uint32_t User_Address = 0;
    uint32_t User_Index = 0;   // community name (versions 1 and 2) or user (version 3)
    uint32_t Auth_Address = 0;
    uint32_t Auth_Index = 0;
    uint32_t Priv_Address = 0;
    uint32_t Priv_Index = 0;
    uint16_t Position = 0;
    uint8_t ConvertFrom = 0;
    uint8_t Mode = 0;          // 0 GET, 1 SET, 2 anything else
    uint8_t Number_Bytes = 0;
    uint32_t OID_Address = 0;
    uint32_t OID_Index = 0;
};

// SNMP_Strings: the texts of one build, each once (compared exactly).
class TSNMPStrings
{
public:
    // The text's index counting from 1; a text not yet present is appended.
    uint32_t Add_SNMP_String(const QString &text);
    int Count() const { return static_cast<int>(FTexts.size()); }
    const QString &Text(int i) const { return FTexts[i]; }

private:
    QStringList FTexts;
    QHash<QString, uint32_t> FIndex;
};

// "FLOAT" 1, "FLOAT * 10" 2, "FLOAT * 100" 3, "FLOAT / 10" 4, "FLOAT / 100" 5,
// "FLOAT * 1000" 6, "FLOAT / 1000" 7, "INT * 1000" 8, "INT * 100" 9,
// "INT * 10" 10, anything else 0 (trimmed and upper-cased first).
uint8_t SNMP_Manager_Conversion_Code(const QString &text);

// One build of the SNMP manager image inside the build context.
class TSNMPManagerImage
{
public:
    explicit TSNMPManagerImage(TImageBuild &build) : FBuild(build) {}

    void Create_Bin_SNMP_Manager();

    void Read_ParGen_SNMP_Manager();
    void Clear_SNMP_Requests();
    void Load_SNMP_Requests();
    // Writes the table, the empty string and the pool; returns the position
    // after the pool.
    std::size_t Write_SNMP_Requests(uint32_t tableAddress, std::size_t position, TBankBuffer &bank);

    TSNMPParRec SNMP_Par_Rec;
    std::array<TSNMP_Request_Row, Request_Table_Rows> SNMP_Request_Table{};
    int Request_Count = 0;
    TSNMPStrings SNMP_Strings;

private:
    TImageBuild &FBuild;
};

} // namespace image
