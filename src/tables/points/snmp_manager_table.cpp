/*
 * Describes the columns of the SNMP request table and checks its rows. Check goes through the rows
 * once and stops at the first fault; on the way it adds up the room needed by the texts of the
 * enabled rows, and compares that sum with the limit only after the last row. Disabled rows are
 * skipped whole, so they may hold unfinished data.
 */
#include "tables/points/snmp_manager_table.h"

#include "platform/rtl/strtoint.h"

#include "app/converter_types.h"
#include "app/texts/lang_table.h"
#include "app/validators/address_checks.h"
#include "app/validators/keyword_readers.h"

namespace snmp_manager_table {

namespace {

// Each value is the place of the column in Shapes, counted from 1: C_Position is 12 and C_Mnemonic
// is 22. A column added in one place must be added in the other, and the form's hint list and
// Position_Col depend on the same order.
enum Col
{
    C_Enable = 1, C_IP, C_Version, C_Community, C_OID, C_Type, C_Mode, C_OnChange, C_OnCmd, C_OnTimer, C_Time,
    C_Position, C_NumBytes, C_Convertion, C_Cancel, C_User, C_AuthPass, C_PrivPass, C_SecLevel, C_AuthMode,
    C_PrivMode, C_Mnemonic
};

} // namespace

std::vector<TTable_Shape> Shapes()
{
    const QString empty, n = QStringLiteral("N");
    TTable_Shape s;
    s.Grid_Name = QStringLiteral("ACG_SNMP");
    s.N_Title = 1103;
    // The key is column 2 here, because the Enable box stands first.
    s.Key_Col = C_IP;
    s.Columns = {
        {1104, {}, 50, edDataCheckBox, {}, QStringLiteral("Enable"), QStringLiteral("Y")},
        {1105, {}, 90, edNormal, {}, QStringLiteral("IP_Address"), empty},
        {1106, {}, 60, edComboList, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
         QStringLiteral("Version"), empty},
        {1107, {}, 106, edComboEdit, {QStringLiteral("Ravine"), QStringLiteral("Thimble")},
         QStringLiteral("Community_String"), empty},
        {1108, {}, 100, edNormal, {}, QStringLiteral("OID"), empty},
        {1109, {}, 65, edComboList, {QStringLiteral("String"), QStringLiteral("Int")}, QStringLiteral("Type"), empty},
        {1110, {}, 65, edComboList, {QStringLiteral("Get"), QStringLiteral("Set"), QStringLiteral("Trap")},
         QStringLiteral("Mode"), empty},
        {1111, {}, 75, edDataCheckBox, {}, QStringLiteral("On_Change"), n},
        {1112, {}, 50, edDataCheckBox, {}, QStringLiteral("On_Command"), n},
        {1113, {}, 65, edDataCheckBox, {}, QStringLiteral("On_Timer"), n},
        {1114, {}, 65, edNormal, {}, QStringLiteral("Time"), empty},
        {1115, {}, 75, edComboList, Number_Items(Array_Bytes), QStringLiteral("Position"), empty},
        {1116, {}, 75, edNormal, {}, QStringLiteral("Number_Bytes"), empty},
        {1149, {}, 95, edComboList,
         {QStringLiteral("None"), QStringLiteral("Float"), QStringLiteral("Float * 10"), QStringLiteral("Float * 100"),
          QStringLiteral("Float * 1000"), QStringLiteral("Float / 10"), QStringLiteral("Float / 100"),
          QStringLiteral("Float / 1000")},
         QStringLiteral("ConvertFrom"), QStringLiteral("None")},
        {2342, {}, 50, edDataCheckBox, {}, QStringLiteral("Cancel"), n},
        {1944, {}, 70, edNormal, {}, QStringLiteral("User"), empty},
        {1945, {}, 70, edNormal, {}, QStringLiteral("Auth_Pass"), empty},
        {1946, {}, 70, edNormal, {}, QStringLiteral("Priv_Pass"), empty},
        {1947, {}, 100, edComboList,
         {QStringLiteral("NoAuth NoPriv"), QStringLiteral("Auth NoPriv"), QStringLiteral("Auth Priv")},
         QStringLiteral("Security_Level"), empty},
        {1948, {}, 75, edComboList, {QStringLiteral("MD5"), QStringLiteral("SHA")}, QStringLiteral("Auth_Mode"), empty},
        {1949, {}, 75, edComboList, {QStringLiteral("DES"), QStringLiteral("AES")}, QStringLiteral("Priv_Mode"), empty},
        {1117, {}, 80, edNormal, {}, QStringLiteral("Mnemonic"), empty},
    };
    return {s};
}

QString Version_Comment(int type)
{
    return type == converter::SNMP_Manager ? QStringLiteral("SW_VERSION = 1.207") : QString();
}

TRefusal Check(const TTable_Rows &rows)
{
    // Starts at 1 for the single extra byte included in the limit; each counted text then adds its
    // length and one for its terminating zero.
    int total = 1;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TTable_Row &row = rows[i];
        auto cell = [&row](int c) { return c < row.size() ? row[c] : QString(); };
        const int r = int(i) + 1;
        auto refuse = [r](int sentence) { return Row_Message(1132, r, sentence); };
        if (cell(C_Enable).trimmed() != QLatin1String("Y"))
            continue;
        // Only the verdict is used, where true means a bad address; the four bytes are needed just
        // to make the call.
        uint8_t b[4] = {};
        if (IP_To_Bytes(cell(C_IP), b[0], b[1], b[2], b[3]))
            return refuse(1133);
        const QString oid = cell(C_OID);
        // A request without an object identifier asks the agent for nothing.
        if (oid.isEmpty())
            return Lang_Text(1132) + QString::number(r) + QStringLiteral("!! OID string cannot be empty");
        // Fault codes 1 to 6 index this array directly, with entry 0 as a filler: code 3 gives
        // text 1136. The range test keeps any other code from reading outside it.
        static const int oidTexts[] = {0, 1134, 1135, 1136, 1137, 1138, 1139};
        if (const int fault = Check_OID(oid); fault >= 1 && fault <= 6)
            return refuse(oidTexts[fault]);
        // An OID of 17 characters adds 18.
        total += int(oid.size()) + 1;
        // The time is checked only when the timer is on; otherwise its cell may be blank or hold
        // any text.
        if (cell(C_OnTimer).trimmed() == QLatin1String("Y")) {
            const int time = Cell_Int(cell(C_Time), -1);
            if (time < 0 || time > 100000000)
                return refuse(1140);
        }
        // Two limits apply in turn: a count above 1024 gets text 1141, and one from 256 to 1024
        // gets the narrower message after it.
        const int bytes = Cell_Int(cell(C_NumBytes), -1);
        if (bytes < 0 || bytes > 1024)
            return refuse(1141);
        // The request record of the image keeps the count in one byte.
        if (bytes > 255)
            return Lang_Text(1132) + QString::number(r) + QStringLiteral("!! Number bytes must be between 0 and 255");
        if (cell(C_Convertion).trimmed().isEmpty())
            return refuse(1151);
        // A position is one of the pick list's; a number beyond the array
        // (only from a hand-edited file) would not fit the image either.
        int position = 0;
        // The range test applies only to text that reads as a number, so an empty position is let
        // through. 1439 passes and 1440 is refused.
        if (TryStrToInt(cell(C_Position).trimmed(), position) && (position < 0 || position > Array_Bytes - 1))
            return Lang_Text(1132) + QString::number(r) + QStringLiteral("!! Position must be between 0 and ")
                   + QString::number(Array_Bytes - 1);
        // The user and security columns belong to SNMP version 3. For any other version the row is
        // finished here, and those cells are neither checked nor added to the total.
        if (Cell_Int(cell(C_Version), -1) != 3)
            continue;
        if (!cell(C_User).isEmpty())
            total += int(cell(C_User).size()) + 1;
        // Bit 0 of the result asks for authentication and bit 1 for privacy; -1 means the level
        // was not recognised and must be caught before the bits are tested.
        const int flags = SNMP_Security_Level_Flags(cell(C_SecLevel));
        if (flags == -1)
            return refuse(1965);
        // The password counts towards the total only when the level uses it, so one left over from
        // another level takes no room.
        if (flags & 1) {
            if (!cell(C_AuthPass).isEmpty())
                total += int(cell(C_AuthPass).size()) + 1;
            if (cell(C_AuthMode).trimmed().isEmpty())
                return refuse(1966);
        }
        // Tested apart from authentication, so a level with both bits set goes through both blocks
        // and needs both modes.
        if (flags & 2) {
            if (!cell(C_PrivPass).isEmpty())
                total += int(cell(C_PrivPass).size()) + 1;
            if (cell(C_PrivMode).trimmed().isEmpty())
                return refuse(1967);
        }
    }
    // The limit itself is still accepted: 45056 passes and 45057 is refused. The message names no
    // row, because the sum belongs to the whole table.
    if (total > Max_Text_Total)
        return Lang_Text(2332);
    return std::nullopt;
}

} // namespace snmp_manager_table
