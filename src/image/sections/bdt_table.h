#pragma once

// The BACnet/IP broadcast distribution table of the image: ten 12-byte entries.

#include "image/build/image_bytes.h"

#include <QString>
#include <array>
#include <cstdint>

class TXmlDocument;

namespace image {

constexpr int BDT_Entries = 10;
constexpr int BDT_Entry_Size = 12;
constexpr int BDT_Section_Size = BDT_Entries * BDT_Entry_Size;

struct TBDT_Entry
{
    uint8_t Enable = 0;
    uint16_t Port = 0;
    uint32_t IP_Address = 0;
    uint32_t Mask = 0;
};

class TBDTTable
{
public:
    void Clear() { FEntries.fill(TBDT_Entry{}); }

    // Fills the entries from the rows of the table file (nullptr: no file, the
    // table stays as it is). Bad addresses leave their fields as they were and
    // a port that is no number counts as 0; a port number outside 0..65535
    // raises EProjectValueError naming `fileName`, the row and the field, and
    // a file with more peers than the section holds stops the build.
    void Load(const TXmlDocument *doc, const QString &fileName);
    void Load(const TXmlDocument *doc) { Load(doc, QString()); }

    const TBDT_Entry &Entry(int i) const { return FEntries[i]; }

    std::size_t Write_Section(TBankBuffer &bank, std::size_t position) const;

private:
    std::array<TBDT_Entry, BDT_Entries> FEntries{};
};

} // namespace image
