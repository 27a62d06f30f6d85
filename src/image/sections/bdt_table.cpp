/*
 * Reads the broadcast distribution peers from XML into ten fixed entries and writes them as a
 * 120-byte section. Load changes only the entries it has rows for, so Clear must come first when
 * old peers should go. Write_Section writes all ten entries, unused ones included.
 */
#include "image/sections/bdt_table.h"

#include "app/project/build_error.h"
#include "app/project/project_values.h"
#include "app/validators/address_checks.h"
#include "platform/rtl/strtoint.h"
#include "platform/rtl/strutils.h"
#include "platform/xml/xml_document.h"

namespace image {

namespace {

// Stores the address only when the text is a valid dotted address.
void Read_Address(const TXmlNode &row, const QString &name, uint32_t &field)
{
    if (!row.HasAttribute(name))
        return;
    uint8_t b[4] = {0, 0, 0, 0};
    // IP_To_Bytes reports a bad address with a true result, so the negated test is the success
    // path.
    if (!IP_To_Bytes(row.Attribute(name), b[0], b[1], b[2], b[3]))
        field = IPv4_Value(b[0], b[1], b[2], b[3]);
}

} // namespace

void TBDTTable::Load(const TXmlDocument *doc, const QString &fileName)
{
    if (!doc)
        return;
    const TXmlNode root = doc->Root();
    if (root.IsNull())
        return;
    const int rows = root.ChildCount();
    // The size is checked before the first entry is written, so a file with too many rows changes
    // nothing.
    if (rows > BDT_Entries)
        throw EImageBuildError(
            QStringLiteral("The broadcast distribution table holds more entries than the configuration image can carry (%1).")
                .arg(BDT_Entries));
    for (int i = 0; i < rows; ++i) {
        const TXmlNode row = root.Child(i);
        TBDT_Entry &e = FEntries[i];
        // Enable is rewritten for every row, unlike the other fields: a missing attribute or any
        // text but Y or y gives 0.
        e.Enable = row.HasAttribute(QStringLiteral("Enable"))
                           && AsciiUpperCase(row.Attribute(QStringLiteral("Enable"))) == QLatin1String("Y")
                       ? 1
                       : 0;
        Read_Address(row, QStringLiteral("IP_Address"), e.IP_Address);
        Read_Address(row, QStringLiteral("SubNet_Mask"), e.Mask);
        if (row.HasAttribute(QStringLiteral("Port"))) {
            const QString port = row.Attribute(QStringLiteral("Port"));
            int64_t value = 0;
            // Checked_Field limits a numeric text to 16 bits, so the cast below does not cut it. A
            // row without the attribute keeps its old port.
            if (TryStrToInt64(port, value))
                value = Checked_Field(fileName.isEmpty() ? QStringLiteral("BACnet BDT table") : fileName,
                                      QStringLiteral("row %1").arg(i + 1), QStringLiteral("Port"), port, 0, 0xFFFF);
            e.Port = static_cast<uint16_t>(value);
        }
    }
}

std::size_t TBDTTable::Write_Section(TBankBuffer &bank, std::size_t position) const
{
    std::array<uint8_t, BDT_Section_Size> section{};
    for (int i = 0; i < BDT_Entries; ++i) {
        const TBDT_Entry &e = FEntries[i];
        const std::size_t o = std::size_t(i) * BDT_Entry_Size;
        Put_U8(section, o + 0, e.Enable);
        Put_U8(section, o + 1, 0);
        Put_U16(section, o + 2, e.Port);
        Put_U32(section, o + 4, e.IP_Address);
        Put_U32(section, o + 8, e.Mask);
    }
    return bank.Write(position, section);
}

} // namespace image
