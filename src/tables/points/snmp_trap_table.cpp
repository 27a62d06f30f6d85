/*
 * Describes the layout of the read and write trap tables and decides whether their rows may be
 * saved. Shapes gives the grid and the file code the same columns, and the column enums index the
 * rows built from them, so the two must stay in step. Check runs Check_Table over the read rows
 * and then the write rows, stopping at the first refusal. Both passes add to one list of object
 * names, which is searched for duplicates at the end.
 */
#include "tables/points/snmp_trap_table.h"

#include "app/converter_types.h"
#include "app/texts/lang_table.h"
#include "app/validators/address_checks.h"

#include <QSet>

namespace snmp_trap_table {

namespace {

// Each value is the place of the column in Shapes, counted from 1. A column added or moved there
// must be added or moved here too, or the checks read the wrong cells.
enum Read_Col
{
    R_Enable = 1, R_Community, R_Type, R_OnChange, R_OnCmd, R_OnTimer, R_Time, R_Position, R_Bit, R_NumBits,
    R_Description, R_IP, R_Conversion, R_Mnemonic
};
// The write table has no trigger, time or IP Address columns, so its numbers part from the read
// table's after Type: Position is 4 here and 8 there.
enum Write_Col
{
    W_Enable = 1, W_Community, W_Type, W_Position, W_Bit, W_NumBits, W_Description, W_Conversion, W_Mnemonic
};

QStringList Conversions()
{
    return {QStringLiteral("None"),       QStringLiteral("Float"),      QStringLiteral("Float * 10"),
            QStringLiteral("Float * 100"), QStringLiteral("Float / 10"), QStringLiteral("Float / 100")};
}

// The sentences of one table's checks, in the order of its steps.
struct TTexts
{
    int Community, Type, Position, Start_Bit, Start_Bit_String, Bits, Bytes, Description, Conversion;
};
// The numbers are matched to the TTexts fields by place alone: the fifth, 2065 here and 2072
// below, is Start_Bit_String. Sentences 2062 and 2068 are missing because only the read table has
// a timer and an IP Address.
constexpr TTexts Read_Texts = {2076, 2061, 2063, 2064, 2065, 2066, 2067, 2077, 2085};
constexpr TTexts Write_Texts = {2078, 2069, 2070, 2071, 2072, 2073, 2074, 2079, 2086};

// The columns those steps read: the two tables number them differently.
struct TColumns
{
    int Community, Type, Position, Bit, NumBits, Description, Conversion;
};
constexpr TColumns Read_Columns = {R_Community, R_Type, R_Position, R_Bit, R_NumBits, R_Description, R_Conversion};
constexpr TColumns Write_Columns = {W_Community, W_Type, W_Position, W_Bit, W_NumBits, W_Description, W_Conversion};

} // namespace

std::vector<TTable_Shape> Shapes()
{
    const QString y = QStringLiteral("Y"), n = QStringLiteral("N"), empty, none = QStringLiteral("None");
    const QStringList communities = {QStringLiteral("Ravine"), QStringLiteral("Thimble")};
    const QStringList types = {QStringLiteral("Int"), QStringLiteral("String")};
    TTable_Shape r;
    r.Grid_Name = QStringLiteral("ACG_SNMP_Read");
    r.Sheet_Name = QStringLiteral("TS_SNMP_Read");
    r.Sheet_Title = 2008;
    r.N_Title = 2016;
    r.Section = QStringLiteral("SNMP_Trap_Read");
    // The form ends the table at the first row whose key cell is empty, so the Community Name
    // decides how many rows are checked and saved.
    r.Key_Col = R_Community;
    // The first entry is grid column 1, as column 0 holds the number. An entry begins with title
    // text, fixed title, width, editor, pick list and XML attribute name.
    r.Columns = {
        {2017, {}, 50, edDataCheckBox, {}, QStringLiteral("Enable"), y},
        {2018, {}, 130, edComboEdit, communities, QStringLiteral("Community_Name"), empty},
        {2019, {}, 60, edComboList, types, QStringLiteral("Type"), empty},
        {2020, {}, 75, edDataCheckBox, {}, QStringLiteral("On_Change"), n},
        {2021, {}, 50, edDataCheckBox, {}, QStringLiteral("On_Command"), n},
        {2022, {}, 60, edDataCheckBox, {}, QStringLiteral("On_Timer"), n},
        {2023, {}, 65, edNormal, {}, QStringLiteral("Time"), empty},
        {2024, {}, 60, edComboList, Number_Items(Array_Bytes), QStringLiteral("Position"), empty},
        {2025, {}, 60, edComboList, Number_Items(8), QStringLiteral("Bit"), empty},
        {2026, {}, 95, edNormal, {}, QStringLiteral("NumBits"), empty},
        {2027, {}, 130, edNormal, {}, QStringLiteral("Description"), empty},
        {2028, {}, 120, edNormal, {}, QStringLiteral("IP_Address"), empty},
        {2081, {}, 100, edComboList, Conversions(), QStringLiteral("Conversion"), none},
        {2029, {}, 130, edNormal, {}, QStringLiteral("Mnemonic"), empty},
    };
    TTable_Shape w;
    w.Grid_Name = QStringLiteral("ACG_SNMP_Write");
    w.Sheet_Name = QStringLiteral("TS_SNMP_Write");
    w.Sheet_Title = 2009;
    w.N_Title = 2030;
    w.Section = QStringLiteral("SNMP_Trap_Write");
    w.Key_Col = W_Community;
    w.Columns = {
        {2031, {}, 50, edDataCheckBox, {}, QStringLiteral("Enable"), y},
        {2032, {}, 130, edComboEdit, communities, QStringLiteral("Community_Name"), empty},
        {2033, {}, 60, edComboList, types, QStringLiteral("Type"), empty},
        {2034, {}, 60, edComboList, Number_Items(Array_Bytes), QStringLiteral("Position"), empty},
        {2035, {}, 60, edComboList, Number_Items(8), QStringLiteral("Bit"), empty},
        {2036, {}, 95, edNormal, {}, QStringLiteral("NumBits"), empty},
        {2037, {}, 130, edNormal, {}, QStringLiteral("Description"), empty},
        {2082, {}, 100, edComboList, Conversions(), QStringLiteral("Conversion"), none},
        {2038, {}, 500, edNormal, {}, QStringLiteral("Mnemonic"), empty},
    };
    return {r, w};
}

QString Version_Comment(int type)
{
    return type == converter::SNMP_Agent ? QStringLiteral("SW_VERSION = 1.303") : QString();
}

bool Check_Error_CommName_Desc(const QString &text, int kind)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Ranges are compared by hand so that only ASCII passes; an accented letter is refused.
        // With kind 1, "temp1" passes and "Temp1" fails on its first character.
        const bool lower = c >= u'a' && c <= u'z';
        const bool ok = lower || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!ok || (kind == 1 && i == 0 && !lower))
            return true;
    }
    return false;
}

namespace {

// The steps both tables share; the read table adds the timer, the IP
// Address and its own column numbers.
TRefusal Check_Table(const TTable_Rows &rows, bool read, QStringList &descriptions)
{
    const TTexts &t = read ? Read_Texts : Write_Texts;
    const TColumns &col = read ? Read_Columns : Write_Columns;
    const int community = col.Community, type = col.Type, position = col.Position, bit = col.Bit;
    const int numBits = col.NumBits, description = col.Description, conversion = col.Conversion;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TTable_Row &row = rows[i];
        // A row shorter than the table reads as empty cells, so a missing field meets the same
        // refusal as a blank one.
        auto cell = [&row](int c) { return c < row.size() ? row[c] : QString(); };
        const int r = int(i) + 1;
        auto refuse = [r](int sentence) { return Row_Message(2060, r, sentence); };
        // A disabled row may be half filled: it is skipped whole, and its object name does not
        // take part in the duplicate search.
        if (cell(1).toUpper() != QLatin1String("Y"))
            continue;
        if (Check_Error_CommName_Desc(cell(community), 0))
            return refuse(t.Community);
        if (cell(type).trimmed().isEmpty())
            return refuse(t.Type);
        if (read && cell(R_OnTimer).toUpper() == QLatin1String("Y")) {
            // The fallback -1 lies outside 1 to 1000000000, so it is refused like any other time
            // out of range. Without On_Timer the Time cell is not looked at.
            const int time = Cell_Int(cell(R_Time), -1);
            if (time < 1 || time > 1000000000)
                return refuse(2062);
        }
        if (cell(position).trimmed().isEmpty())
            return refuse(t.Position);
        if (cell(bit).trimmed().isEmpty())
            return refuse(t.Start_Bit);
        // Any type other than Int, in whatever case, follows the String rules below.
        const bool isInt = cell(type).toUpper() == QLatin1String("INT");
        // A String has to start on bit 0 of its byte, while an Int may start on any listed bit.
        if (!isInt && cell(bit).trimmed() != QLatin1String("0"))
            return refuse(t.Start_Bit_String);
        // NumBits is judged by type: 1 to 32 for an Int, 1 to 16 for a String. The value 20
        // therefore passes for an Int and is refused for a String.
        const int n = Cell_Int(cell(numBits), -1);
        if (isInt && (n < 1 || n > 32))
            return refuse(t.Bits);
        if (!isInt && (n < 1 || n > 16))
            return refuse(t.Bytes);
        if (Check_Error_CommName_Desc(cell(description), 1))
            return refuse(t.Description);
        // An empty name passes the rule above and is collected as well, so two enabled rows
        // without a Description count as duplicates.
        descriptions << cell(description);
        if (read) {
            // The four bytes are thrown away; only the result of the conversion matters, and true
            // means the address is refused.
            uint8_t b[4] = {};
            if (IP_To_Bytes(cell(R_IP), b[0], b[1], b[2], b[3]))
                return refuse(2068);
        }
        if (cell(conversion).trimmed().isEmpty())
            return refuse(t.Conversion);
    }
    return std::nullopt;
}

} // namespace

TRefusal Check(const TTable_Rows &read, const TTable_Rows &write)
{
    // One list serves both tables, so a name used once in the read list and once in the write list
    // is found too.
    QStringList descriptions;
    if (TRefusal refusal = Check_Table(read, true, descriptions))
        return refusal;
    // The write list ends where the read list could end at the latest.
    const TTable_Rows writeRows(write.begin(), write.begin() + std::min(write.size(), size_t(Table_Rows)));
    if (TRefusal refusal = Check_Table(writeRows, false, descriptions))
        return refusal;
    // Names are compared exactly, so "tempA" and "tempa" differ. The list keeps no row numbers,
    // which is why this message names no row.
    QSet<QString> seen;
    for (const QString &d : descriptions) {
        if (seen.contains(d))
            return Lang_Text(2080);
        seen.insert(d);
    }
    return std::nullopt;
}

} // namespace snmp_trap_table
