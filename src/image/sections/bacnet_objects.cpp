/*
 * Turns the project's object table XML into the fixed-size object section of the image.
 * Read_BACnet_Objects picks and checks the rows and returns them grouped by type; Load makes an
 * entry of each and packs its name into a text area; Write_Section lays out the records followed
 * by the text. Name addresses are absolute and worked out in Load, so Load and Write_Section need
 * the same desc32, and the base must match the place the section goes to. Load appends its
 * entries, so a table that is used again needs Clear first.
 */
#include "image/sections/bacnet_objects.h"

#include "app/converter_types.h"

#include "app/project/build_error.h"
#include "app/project/project_values.h"
#include "image/build/project_files.h"
#include "platform/rtl/strtoint.h"
#include "platform/rtl/strutils.h"
#include "platform/xml/xml_document.h"

#include <algorithm>

namespace image {

// The position in this list is the type index used for grouping, for the count callback and
// against typeCount, so reordering it moves objects in the image. Entries must stay upper case,
// because Type_Index converts the row's text to upper case before comparing.
const std::array<const char *, Object_Type_Count> Object_Type_Names = {
    "ANALOG INPUT",          "ANALOG OUT",        "BINARY INPUT",       "BINARY OUT",
    "LARGE ANALOG VALUE",    "DATETIME VALUE",    "POSITIVE INTEGER VALUE", "CHARACTERSTRING VALUE",
    "INTEGER VALUE",         "MULTI STATE INPUT", "MULTI STATE OUTPUT", "MULTI STATE VALUE",
    "ANALOG VALUE",          "BINARY VALUE",      "LIFE SAFETY POINT",  "LIFE SAFETY ZONE",
    "ACCESS DOOR",           "ACCUMULATOR",       "OCTET STRING",       "BIT STRING VALUE"};

namespace {

// An unknown name gives -1, which no pass of the type loop matches: the row makes no object but
// still uses up an instance number.
int Type_Index(const QString &dataType)
{
    const QString upper = AsciiUpperCase(dataType);
    for (int t = 0; t < Object_Type_Count; ++t)
        if (upper == QLatin1String(Object_Type_Names[t]))
            return t;
    return -1;
}

bool Has_Swap_Option(int converterType)
{
    return converterType == converter::PROFIBUS_Slave || converterType == converter::PROFINET || converterType == converter::KNX || converterType == converter::DMX
           || converterType == converter::SNMP_Manager;
}

// The rows of one section of the object file, with the object type of each row
// looked up once (on the first pass, in file order, so a row without a type
// stops the build at the same row as a pass-by-pass reading would).
struct TSectionRows
{
    TXmlNode Section;
    std::vector<int> Types; // -2: not looked up yet

    explicit TSectionRows(TXmlNode section) : Section(section)
    {
        // A null section gets no slots, so the row loops never ask it for a child.
        Types.assign(section.IsNull() ? 0 : section.ChildCount(), -2);
    }
    int Size() const { return static_cast<int>(Types.size()); }
    TXmlNode Row(int i) const { return Section.Child(i); }
    int Type(int i)
    {
        // A result of -1 is a finished lookup too, so rows of unknown type are not looked up again
        // on every pass.
        if (Types[i] == -2)
            Types[i] = Type_Index(Row(i).Attribute(QStringLiteral("Data_Type")));
        return Types[i];
    }
};

} // namespace

void TBACnetObjectTable::Clear()
{
    FEntries.clear();
    FEntries.reserve(Object_Table_Entries);
    FText.fill(0);
}

namespace {

QString Section_Row(bool written, int row)
{
    return QStringLiteral("%1 row %2").arg(written ? QStringLiteral("BACnet_in_Write") : QStringLiteral("BACnet_in_Read"))
        .arg(row + 1);
}

} // namespace

std::vector<TBACnet_Object> Read_BACnet_Objects(const TXmlDocument *doc, const QString &fileName, bool desc32,
                                                int typeCount, int converterType, TObjectRows rows)
{
    std::vector<TBACnet_Object> objects;
    if (!doc)
        return objects;
    const QString file = fileName.isEmpty() ? QStringLiteral("BACnet object table") : fileName;
    const int recordCount = Object_Record_Count(desc32);
    const bool swapOption = Has_Swap_Option(converterType);

    const TXmlNode root = doc->Root();
    const bool reads = rows != TObjectRows::Write_Only;
    const bool writes = rows != TObjectRows::Read_Only;
    TSectionRows readRows(root.IsNull() || !reads ? TXmlNode() : root.FindChild(QStringLiteral("BACnet_in_Read")));
    TSectionRows writeRows(root.IsNull() || !writes ? TXmlNode() : root.FindChild(QStringLiteral("BACnet_in_Write")));

    auto add = [&](const TXmlNode &row, int typeIndex, int index, int instance, bool written) {
        // The limit counts objects, not rows: rows of unknown or excluded types do not use it up.
        if (int(objects.size()) >= recordCount)
            throw EImageBuildError(
                QStringLiteral("The BACnet object table holds more objects than the configuration image can carry (%1).")
                    .arg(recordCount));
        const QString where = Section_Row(written, index);
        auto field = [&](const char *name, int64_t low, int64_t high) {
            const QString attr = QLatin1String(name);
            return Checked_Field(file, where, attr, row.Attribute(attr), low, high);
        };
        TBACnet_Object o;
        o.Type_Index = typeIndex;
        o.Written = written;
        o.Row = index;
        TBACnet_Obj_Entry &e = o.Entry;
        e.Eng_Unit = static_cast<uint16_t>(field("Eng_Unit", 0, 0xFFFF));
        o.Eng_Unit_Text = row.Attribute(QStringLiteral("Eng_Unit"));
        e.Position = static_cast<uint32_t>(field("Position", 0, 0xFFFFFFFFll));
        // A bit text that is no number counts as bit 0; a number must fit its byte.
        const QString bitText = row.Attribute(QStringLiteral("Bit"));
        int64_t bit = 0;
        // The parse only decides whether the text is a number; the stored value comes from
        // Checked_Field with its range of 0 to 255. Otherwise Bit keeps its initial 0.
        if (TryStrToInt64(bitText, bit))
            e.Bit = static_cast<uint8_t>(Checked_Field(file, where, QStringLiteral("Bit"), bitText, 0, 0xFF));
        e.Length = static_cast<uint8_t>(field("Length", 0, 0xFF));
        o.Mnemonic = row.Attribute(QStringLiteral("Mnemonic"));
        e.Obj_Flags = written ? 1 : 0;
        // Only a capital Y counts, and the attribute is tested for presence before it is read. A
        // written object with swap ends up with flags 3.
        if (swapOption && row.HasAttribute(QStringLiteral("Swap")) && row.Attribute(QStringLiteral("Swap")) == QLatin1String("Y"))
            e.Obj_Flags |= 2;
        // The record holds 16 bits of the instance: two objects must never share one.
        if (instance > 0xFFFF)
            throw EProjectValueError(Project_Value_Message(
                file, where, QStringLiteral("instance"),
                QStringLiteral("the object instance %1 is out of range (0 to 65535)").arg(instance)));
        // Instances follow row numbers, so a long table with few matching rows can still pass
        // 65535; without the check above, 65536 would wrap to 0 in this cast.
        e.Instance = static_cast<uint16_t>(instance);
        objects.push_back(std::move(o));
    };

    // Both sections are scanned once per type, which groups the objects without a sort and keeps
    // file order inside a group. Read rows ANALOG INPUT, BINARY INPUT, ANALOG INPUT and one write
    // row BINARY INPUT come out with instances 1, 3, 2, 4.
    for (int t = 0; t < typeCount; ++t) {
        // Instances follow the grid rows: a read object is its read row's
        // number, a write object comes after every read row.
        const int readTotal = readRows.Size();
        for (int r = 0; r < readRows.Size(); ++r)
            if (readRows.Type(r) == t)
                add(readRows.Row(r), t, r, Object_Instance_Of_Row(false, r, readTotal), false);
        for (int w = 0; w < writeRows.Size(); ++w)
            if (writeRows.Type(w) == t)
                add(writeRows.Row(w), t, w, Object_Instance_Of_Row(true, w, readTotal), true);
    }
    return objects;
}

void TBACnetObjectTable::Load(const TXmlDocument *doc, const QString &fileName, uint32_t base, bool desc32,
                              int typeCount, int converterType, const std::function<void(int typeIndex)> &count,
                              TObjectRows rows)
{
    // All rows are read and checked before the table is touched, so an error in a row leaves the
    // entries and the text as they were.
    const std::vector<TBACnet_Object> objects = Read_BACnet_Objects(doc, fileName, desc32, typeCount, converterType, rows);
    // The text starts after room for every record, used or not: 2047 * 16 = 32752 bytes past base
    // with short names, 1023 * 16 = 16368 with long ones.
    const int nameLimit = desc32 ? 32 : 16;
    // The text area follows the last record the section carries.
    const uint32_t nameOrigin = base + uint32_t(Object_Record_Count(desc32)) * Object_Record_Size;
    int k = 1; // byte 0 of the text area is the empty name
    for (const TBACnet_Object &o : objects) {
        TBACnet_Obj_Entry e = o.Entry;
        const QString name = o.Mnemonic.left(nameLimit);
        if (name.isEmpty()) {
            e.Text_Address = nameOrigin;
        } else {
            // The extra 1 is the closing zero: a two-letter name at k = 1 fills bytes 1 to 3 and
            // the next starts at 4. In the fullest case, 2047 names of 16 characters need 1 + 2047
            // * 17 = 34800 of the 34816 bytes, so raising either limit needs a new sum.
            if (k + name.size() + 1 > Object_Text_Size)
                throw EImageBuildError(QStringLiteral("The BACnet object names do not fit into the configuration image."));
            e.Text_Address = nameOrigin + uint32_t(k);
            for (QChar c : name)
                FText[k++] = static_cast<uint8_t>(c.unicode() & 0xFF);
            FText[k++] = 0;
        }
        FEntries.push_back(e);
        count(o.Type_Index);
    }
}

std::size_t TBACnetObjectTable::Write_Section(TBankBuffer &bank, std::size_t position, bool desc32,
                                              const std::array<uint8_t, Object_Text_Size> &text) const
{
    // Starting from zeros covers the unused records and the bytes left after the text.
    std::vector<uint8_t> section(Object_Section_Size, 0);
    const int records = std::min(Object_Record_Count(desc32), Count());
    for (int i = 0; i < records; ++i) {
        const TBACnet_Obj_Entry &e = FEntries[i];
        const std::size_t o = std::size_t(i) * Object_Record_Size;
        Put_U32(section, o + 0, e.Position);
        Put_U16(section, o + 4, e.Eng_Unit);
        Put_U8(section, o + 6, e.Length);
        Put_U8(section, o + 7, e.Obj_Flags);
        Put_U32(section, o + 8, e.Text_Address);
        Put_U16(section, o + 12, e.Instance);
        Put_U8(section, o + 14, e.Bit);
        Put_U8(section, o + 15, 0);
    }
    // This must equal the distance from base to nameOrigin in Load, or the addresses in the
    // records miss their names.
    const std::size_t textStart = std::size_t(Object_Record_Count(desc32)) * Object_Record_Size;
    std::copy(text.begin(), text.end(), section.begin() + static_cast<std::ptrdiff_t>(textStart));
    return bank.Write(position, section);
}

} // namespace image
