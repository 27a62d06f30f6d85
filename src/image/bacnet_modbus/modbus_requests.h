#pragma once

// This folder builds the images of the four Modbus editions (RTU and TCP,
// master and slave): the ParGen.xml readers that fill their parameter
// record and block, and the request section of the masters, read from
// ModbusM_SetAccess.xml and ModbusTCPM_SetAccess.xml.

// The Modbus master request section of the image: 1024 records of 32 bytes.

#include "image/build/image_bytes.h"

#include <QString>
#include <cstdint>
#include <vector>

class TXmlDocument;

namespace image {

constexpr int Request_Table_Entries = 1024;
constexpr int Request_Record_Size = 32;
constexpr int Request_Section_Size = Request_Table_Entries * Request_Record_Size;

struct TReq_Entry
{
    uint16_t Position = 0;
    uint16_t Bit = 0;
    uint32_t Poll_Time = 0;
    uint8_t Slave_ID = 0;
    uint8_t Function = 0;
    uint16_t Address = 0;
    uint16_t NPoint = 0;
    uint16_t Port = 0;
    uint32_t IP_Address = 0;
    uint32_t MaxError = 0;
    uint8_t Operation = 0; // scaling code
    uint8_t Options = 0;   // bit 0 little endian, bit 1 float conversion, bit 2 signed
    uint8_t Data_Bytes = 0;
    uint8_t Req_Flags = 0; // bit 0 on change, bit 3 swap words
};

class TRequestTable
{
public:
    void Clear() { FEntries.clear(); }

    // Reads the read rows, then the write rows of a request file (nullptr: no
    // file, no requests). `tcp` selects the Modbus TCP master form, which adds
    // the slave's address and port. Returns the number of rows read. More rows
    // than the section holds stop the build.
    // Every field is checked against the record field it goes into: a value
    // that does not fit raises EProjectValueError naming `fileName`, the
    // section, the row and the field.
    int Load(const TXmlDocument *doc, const QString &fileName, bool tcp);
    int Load(const TXmlDocument *doc, bool tcp) { return Load(doc, QString(), tcp); }

    int Count() const { return static_cast<int>(FEntries.size()); }
    const TReq_Entry &Entry(int i) const { return FEntries[i]; }

    // Writes the 1024 records. The K64 and ESP32 boards read bytes 28 and 29
    // of each record the other way round (`swap28and29`).
    std::size_t Write_Section(TBankBuffer &bank, std::size_t position, bool swap28and29) const;

private:
    std::vector<TReq_Entry> FEntries;
};

} // namespace image
