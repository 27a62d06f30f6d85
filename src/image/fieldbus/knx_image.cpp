// The KNX editions' image (the KNX edition and its OEM twin): the BACnet
// objects, the KNX parameter block, the table of KNX communication objects
// and the broadcast distribution table.

#include "image/fieldbus/fieldbus_images.h"

#include "app/project/build_error.h"
#include "app/validators/address_checks.h"
#include "app/validators/decimal_text.h"
#include "app/validators/keyword_readers.h"
#include "image/build/image_build.h"
#include "image/fieldbus/fieldbus_pargen.h"
#include "image/fieldbus/knx_image.h"
#include "image/fieldbus/knx_par_block.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strtoint.h"
#include "platform/rtl/strutils.h"

#include <QFileInfo>
#include <cstring>
#include <vector>

namespace image {

namespace {

// The table always takes 512 * 24 = 12288 (0x3000) bytes, exactly the distance from 0x68800 to the
// distribution table at 0x6B800. A change of either size needs a new address for that table.
constexpr int KNX_Table_Entries = 512;
constexpr int KNX_Entry_Size = 24;
constexpr uint32_t KNX_Table_Device_Address = 0x68800;
constexpr uint32_t KNX_BDT_Device_Address = 0x6B800;

// Write_KNX_Table places each member at its own offset, so the order and padding of this struct do
// not affect the image.
struct TKNX_Entry
{
    uint32_t Poll_Time = 0;
    uint32_t KNX_TimeOut = 0;
    uint8_t KNX_Priority = 0;
    uint8_t KNX_Length = 0;
    uint16_t KNX_Flags = 0;
    uint16_t KNX_APCI = 0;
    uint16_t Source_Code = 0;
    uint16_t Dest_Code = 0;
    uint16_t Array_Pos = 0;
    float Mult_Factor = 0.0f;
};

// Splits at the first and the second separator; the third part is the rest.
QStringList Three_Parts(const QString &text, QChar separator)
{
    // "1/2/3" gives three parts and "1/515" two. In "1/2/3/4" the third part is "3/4", which is no
    // number and so takes the default in Part_Value.
    const qsizetype first = text.indexOf(separator);
    if (first < 0)
        return {text};
    const qsizetype second = text.indexOf(separator, first + 1);
    if (second < 0)
        return {text.left(first), text.mid(first + 1)};
    return {text.left(first), text.mid(first + 1, second - first - 1), text.mid(second + 1)};
}

// A flag read without a guard: the attribute must be there.
bool Is_Yes(const TTableRow &row, const char *attribute)
{
    // Text raises EXmlError for a missing attribute, unlike TTableRow::Is, which just gives false.
    return AsciiUpperCase(row.Text(attribute)) == QLatin1String("Y");
}

int Part_Value(const QString &part, int defaultValue)
{
    return StrToIntDef(part.trimmed(), defaultValue);
}

// Holds the enabled rows in file order; Load checks and converts them, and Write_KNX_Table pads
// them to the fixed size.
class TKNXTable
{
public:
    void Load(const TXmlDocument *doc, const QString &fileName)
    {
        // No document means an empty table, but a document without the section KNX_in_Write stops
        // the build.
        if (!doc)
            return;
        const TXmlNode root = doc->Root();
        const TXmlNode rows = root.IsNull() ? TXmlNode() : root.FindChild(QStringLiteral("KNX_in_Write"));
        if (rows.IsNull())
            throw EXmlError(QStringLiteral("%1 has no section KNX_in_Write.").arg(QFileInfo(fileName).fileName()));
        const QChar separator = Get_Decimal_Separator();
        const QString name = File_Name(fileName);
        for (int i = 0; i < rows.ChildCount(); ++i) {
            const TTableRow row(name, i + 1, rows.Child(i));
            // A row without Enable counts as enabled. Skipped rows still advance the row number,
            // so messages give the position in the file, not in the table.
            if (row.Has("Enable") && AsciiUpperCase(row.Text("Enable").trimmed()) != QLatin1String("Y"))
                continue;
            // Tested after the Enable check, so disabled rows do not count towards the limit.
            // Write_KNX_Table relies on it, as its buffer has room for 512 entries only.
            if (int(FEntries.size()) >= KNX_Table_Entries)
                throw EImageBuildError(QStringLiteral("%1 holds more enabled rows than the configuration image can carry (%2).")
                                           .arg(QFileInfo(fileName).fileName())
                                           .arg(KNX_Table_Entries));
            FEntries.push_back(Read_Row(row, separator));
        }
    }

    int Count() const { return static_cast<int>(FEntries.size()); }

    std::size_t Write_KNX_Table(TBankBuffer &bank, std::size_t position) const
    {
        // Unused entries stay all zero; the number of valid ones reaches the image through
        // KNX_Rows.
        std::vector<uint8_t> section(std::size_t(KNX_Table_Entries) * KNX_Entry_Size, 0);
        for (int i = 0; i < Count(); ++i) {
            const TKNX_Entry &e = FEntries[i];
            const std::size_t o = std::size_t(i) * KNX_Entry_Size;
            Put_U32(section, o + 0, e.Poll_Time);
            Put_U32(section, o + 4, e.KNX_TimeOut);
            Put_U8(section, o + 8, e.KNX_Priority);
            Put_U8(section, o + 9, e.KNX_Length);
            Put_U16(section, o + 10, e.KNX_Flags);
            Put_U16(section, o + 12, e.KNX_APCI);
            Put_U16(section, o + 14, e.Source_Code);
            Put_U16(section, o + 16, e.Dest_Code);
            Put_U16(section, o + 18, e.Array_Pos);
            // The float is stored by its bit pattern, not converted to an integer: 1.0 goes out as
            // 0x3F800000.
            uint32_t bits;
            std::memcpy(&bits, &e.Mult_Factor, sizeof bits);
            Put_U32(section, o + 20, bits);
        }
        return bank.Write(position, section);
    }

private:
    // Attributes read with Text or Is_Yes must be present, or EXmlError stops the build; those
    // read with Is, Has, Text_Def or Int_Def may be missing.
    static TKNX_Entry Read_Row(const TTableRow &row, QChar separator)
    {
        TKNX_Entry e;
        const QString apci = AsciiUpperCase(row.Text("APCI"));
        // WRITE gives 128 and READ leaves 0. Other text is taken as a number, with 0 when it is
        // none, and must fit 16 bits.
        if (apci == QLatin1String("WRITE"))
            e.KNX_APCI = 128;
        else if (apci != QLatin1String("READ"))
            e.KNX_APCI = static_cast<uint16_t>(Fit_Range(StrToIntDef(apci, 0), U16_Field, row.Where("APCI")));
        e.KNX_Priority = static_cast<uint8_t>(KNX_Priority_From_Text(row.Text("Priority")));
        e.KNX_Flags = 0;
        if (Is_Yes(row, "Extended"))
            e.KNX_Flags |= 0x0010;
        const QString destination = row.Text("Destination_Address");
        // The form of the destination decides two things: flag 0x0020 and the separator by which
        // Address_Code splits it. The source is always treated as a device address.
        const bool group = ::Is_Group_Address(destination);
        if (group)
            e.KNX_Flags |= 0x0020;
        if (Is_Yes(row, "ReTest"))
            e.KNX_Flags |= 0x0002;
        e.Source_Code = Address_Code(row, "Source_Address", row.Text("Source_Address"), false);
        e.Dest_Code = Address_Code(row, "Destination_Address", destination, group);
        if (row.Is("On_Command", "Y"))
            e.KNX_Flags |= 0x0008;
        if (Is_Yes(row, "On_Change"))
            e.KNX_Flags |= 0x0001;
        // With On_Timer, a missing Poll_Time gives 0, but one that is present and no number gives
        // 1000. Without On_Timer the time stays 0.
        if (row.Is("On_Timer", "Y"))
            e.Poll_Time = row.Has("Poll_Time") ? static_cast<uint32_t>(row.Int_Def("Poll_Time", 1000, U32_Field)) : 0;
        // The conversion code shares the 16-bit word with the flags, so it is added to them and
        // must not be assigned.
        e.KNX_Flags |= static_cast<uint16_t>(Conversion_From_Text(row.Text_Def("Format", QString())));
        e.Mult_Factor = 1.0f;
        const QString factor = row.Text_Def("MultiplicationFactor", QString()).trimmed();
        if (!factor.isEmpty())
            Text_To_Float(factor, separator, e.Mult_Factor); // no number: 1.0
        const QString bitMode = row.Text("Bit_Mode");
        const int position = StrToIntDef(row.Text("Position"), 0);
        // With NO, Position is stored as it stands. Other text selects bit addressing: it is the
        // bit number 0 to 7, or bit 0 when it is no number.
        if (AsciiUpperCase(bitMode) == QLatin1String("NO")) {
            e.Array_Pos = static_cast<uint16_t>(Fit_Range(position, U16_Field, row.Where("Position")));
        } else {
            e.KNX_Flags |= 0x0040;
            const int bit = static_cast<int>(Fit_Range(StrToIntDef(bitMode, 0), {0, 7}, row.Where("Bit_Mode")));
            // Position 10 with bit 3 becomes 83. The product is taken in 64 bits so that a large
            // position reaches the range check without overflowing; the highest position that fits
            // is 8191, as 8191 * 8 + 7 = 65535.
            e.Array_Pos = static_cast<uint16_t>(
                Fit_Range(int64_t(position) * 8 + bit, U16_Field, row.Where("Position") + QStringLiteral(" (as a bit number)")));
        }
        e.KNX_Length = static_cast<uint8_t>(Fit_Range(StrToIntDef(row.Text("Length"), 1), U8_Field, row.Where("Length")));
        e.KNX_TimeOut = static_cast<uint32_t>(row.Int_Def("TimeOut", 0, U32_Field));
        return e;
    }

    // An address given as a plain number must fit the 16-bit code; the parts
    // of a dotted or slashed address are masked to their bits by the rule.
    static uint16_t Address_Code(const TTableRow &row, const char *attribute, const QString &text, bool group)
    {
        const QString t = text.trimmed();
        const QChar separator = group ? u'/' : u'.';
        // Plain numbers are handled here because KNX_Address_From_Text would cut them to 16 bits:
        // 70000 stops the build instead of becoming 4464.
        if (!t.contains(separator))
            return static_cast<uint16_t>(Fit_Range(StrToIntDef(t, 0), U16_Field, row.Where(attribute)));
        return KNX_Address_From_Text(t, group);
    }

    std::vector<TKNX_Entry> FEntries;
};

// The table addresses are set before ParGen.xml is opened, so they hold without it too. The
// presence of KNX_ID_DEV is passed on as an optional because a missing element and an empty one
// lead to different addresses.
void Read_ParGen_KNX(TImageBuild &b, TKNXParRec &k)
{
    k.Set_U32(knx::Obj_Section_Base, Upper_Bank_Base);
    k.Set_U32(knx::KNX_Table_Address, KNX_Table_Device_Address);
    k.Set_U32(knx::KNX_Table_Address_2, KNX_Table_Device_Address);

    const TParGenFile pg = b.Open_ParGen();
    if (!pg.Exists())
        return;
    Read_BACnet_Part(pg, KNX_BACnet, k.Bytes, b.Desc_32_Chars);
    // KNX_TYPE (TP or KNXnet/IP) does not reach the image.
    k.Set_U16(knx::KNX_Phys_Address,
              KNX_Device_Address_From_Text(pg.Has("KNX_ID_DEV") ? std::optional<QString>(pg.Text("KNX_ID_DEV", QString()))
                                                                : std::nullopt));
}

} // namespace

// Packs an address into 16 bits. Group addresses use 5, 3 and 8 bits, or 5 and 11 with two parts,
// so "1/2/3" and "1/515" both give 2563. Device addresses use 4, 4 and 8 bits. Parts that are no
// number count as 0.
uint16_t KNX_Address_From_Text(const QString &text, bool group)
{
    const QString t = text.trimmed();
    if (group) {
        const QStringList parts = Three_Parts(t, u'/');
        if (parts.size() == 1)
            return static_cast<uint16_t>(Part_Value(parts[0], 0));
        const int a = Part_Value(parts[0], 0);
        const int b = Part_Value(parts[1], 0);
        if (parts.size() == 2)
            return static_cast<uint16_t>((a & 31) * 2048 + (b & 2047));
        const int c = Part_Value(parts[2], 0);
        return static_cast<uint16_t>((a & 31) * 2048 + (b & 7) * 256 + (c & 255));
    }
    const QStringList parts = Three_Parts(t, u'.');
    if (parts.size() == 1)
        return static_cast<uint16_t>(Part_Value(parts[0], 0));
    const int a = Part_Value(parts[0], 0);
    // With two parts the second is the lowest one and the middle is 0: "1.5" gives 4096 + 5 =
    // 4101.
    const int b = parts.size() == 3 ? Part_Value(parts[1], 0) : 0;
    const int c = Part_Value(parts.back(), 0);
    return static_cast<uint16_t>((a & 15) * 4096 + (b & 15) * 256 + (c & 255));
}

// Has its own defaults and differs from the table's rule: in a two-part text the second part is
// the middle one and the last becomes 20. So "1.2" gives 4096 + 512 + 20 = 4628 here, but 4098 in
// KNX_Address_From_Text.
uint16_t KNX_Device_Address_From_Text(const std::optional<QString> &text)
{
    if (!text)
        return 4552; // 1.1.200
    // Empty text has no dot and is no number, so it ends at 4372, not at the 4552 of a missing
    // element.
    const QString t = text->trimmed();
    if (!t.contains(u'.'))
        return static_cast<uint16_t>(StrToIntDef(t, 4372)); // 1.1.20
    const QStringList parts = Three_Parts(t, u'.');
    const int a = Part_Value(parts[0], 1);
    const int b = Part_Value(parts[1], 1);
    const int c = parts.size() == 3 ? Part_Value(parts[2], 20) : 20;
    // No part is masked: the device takes the low 16 bits of the sum.
    return static_cast<uint16_t>(uint32_t(a) * 4096 + uint32_t(b) * 256 + uint32_t(c));
}

// The KNX block replaces the general parameter block in this bank. The general record serves only
// to pass on the object counts, so it gets no defaults here, just cleared counters.
void Create_Bin_KNX(TImageBuild &b)
{
    const TImageSources &src = b.Sources();
    for (int t = 0; t < 9; ++t) {
        b.Par_Gen_Rec.Set_U32(rec::First_Counts + 4 * t, 0);
        b.Par_Gen_Rec.Set_U32(rec::Second_Counts + 4 * t, 0);
    }
    b.Par_Gen_Rec.Set_U32(rec::Num_OS, 0);
    TKNXParRec k;
    k.Default_KNX_Par();
    b.BACnet_Obj_Table.Clear();
    TKNXTable table;
    b.BDT_Table.Clear();

    Read_ParGen_KNX(b, k);
    b.Load_BACnet_Objects(Upper_Bank_Base);
    // Must follow the loading of the objects, since it takes the counts from the general record.
    k.Copy_Object_Counts(b.Par_Gen_Rec.Bytes, true);
    table.Load(b.Files().Open(src.KNX_SetAccess_File), src.KNX_SetAccess_File);
    k.Set_U32(knx::KNX_Rows_2, 0);
    k.Set_U32(knx::KNX_Rows, static_cast<uint32_t>(table.Count()));
    // The flags come from the KNX record, where Read_BACnet_Part put them through KNX_BACnet, not
    // from the general record.
    if (k.U32(knx::BACnet_Flags) & 1)
        b.Load_BDT();
    k.Set_U32(knx::BDT_Address, KNX_BDT_Device_Address);

    // The record must be complete by now, with row count and addresses set. The sections follow
    // one another without a gap, and the fixed addresses of the KNX and distribution tables hold
    // only in this order.
    std::size_t pos = b.BACnet_Obj_Table.Write_Section(b.Bank1_Buf, 0, b.Desc_32_Chars, b.BACnet_Obj_Table.Text());
    pos = k.Write_KNX_Par_Block(b.Bank1_Buf, pos);
    pos = table.Write_KNX_Table(b.Bank1_Buf, pos);
    b.BDT_Table.Write_Section(b.Bank1_Buf, pos);
}

} // namespace image
