#pragma once

// The six CANopen tables of the CANopen image: SDO server read and write
// (512 rows each), SDO client read and write (256 each), receive and transmit
// PDOs (128 each). Every row is 32 bytes and tells the converter where the
// bytes of one transfer lie in the exchange memory.

#include "image/build/image_bytes.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class TXmlDocument;
class TXmlNode;

namespace image {

constexpr int CANopen_Row_Size = 32;
constexpr uint16_t CANopen_Unused_Slot = 0xFFFF;

// CANopen_Map_Row.
struct TCANopen_Map_Row
{
    uint32_t COB_ID = 0;      // PDO rows
    uint16_t Index = 0;       // SDO rows
    uint8_t SubIndex = 0;     // SDO rows
    uint8_t Device_ID = 0;    // SDO client rows
    uint32_t Time = 0;        // client poll time, receive time-out, transmit send time
    std::array<uint16_t, 8> Slots{CANopen_Unused_Slot, CANopen_Unused_Slot, CANopen_Unused_Slot,
                                  CANopen_Unused_Slot, CANopen_Unused_Slot, CANopen_Unused_Slot,
                                  CANopen_Unused_Slot, CANopen_Unused_Slot};
    uint8_t Bytes = 0;        // NByte or Dimension
    uint8_t Mode = 0;         // 0 read/receive, 1 write/transmit, 3 on change
};

class TCANopenMapTable
{
public:
    explicit TCANopenMapTable(int rows) : FRows(std::size_t(rows)) {}

    // Every row back to its reset content (slots 0xFFFF, all else 0).
    void Clear();
    int Capacity() const { return static_cast<int>(FRows.size()); }
    int Count() const { return FCount; }
    const TCANopen_Map_Row &Row(int i) const { return FRows[std::size_t(i)]; }
    // The next row; a table that is full stops the build.
    TCANopen_Map_Row &Append(const QString &fileName, const QString &listName);

    // Write_CANopen_Table: every row, used or not.
    std::size_t Write(TBankBuffer &bank, std::size_t position) const;

private:
    std::vector<TCANopen_Map_Row> FRows;
    int FCount = 0;
};

struct TCANopenSources
{
    QString SDO_Server_File;
    QString SDO_Client_File;
    QString PDO_File;
};

class TCANopenTables
{
public:
    TCANopenMapTable SDO_Server_Read_Table{512};
    TCANopenMapTable SDO_Server_Write_Table{512};
    TCANopenMapTable SDO_Client_Read_Table{256};
    TCANopenMapTable SDO_Client_Write_Table{256};
    TCANopenMapTable Receive_PDO_Table{128};
    TCANopenMapTable Transmit_PDO_Table{128};

    void Clear_CANopen_Tables();

    // Fills the tables from the three files; `open` gives the parsed file or
    // nullptr when it does not exist. Every attribute a row needs is read
    // strictly: a missing one raises EXmlError, a text that is no integer
    // EConvertError, a value that does not fit its field EImageBuildError.
    template <class Open>
    void Load_CANopen_Tables(const TCANopenSources &files, Open &&open)
    {
        Clear_CANopen_Tables();
        Load_SDO_Server(open(files.SDO_Server_File), files.SDO_Server_File);
        Load_SDO_Client(open(files.SDO_Client_File), files.SDO_Client_File);
        Load_PDO(open(files.PDO_File), files.PDO_File);
    }

private:
    void Load_SDO_Server(const TXmlDocument *doc, const QString &fileName);
    void Load_SDO_Client(const TXmlDocument *doc, const QString &fileName);
    void Load_PDO(const TXmlDocument *doc, const QString &fileName);
};

} // namespace image
