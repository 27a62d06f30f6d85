/*
 * Defines the columns of the KNX request table and decides whether its rows can be accepted.
 * Shapes gives the editor form the layout and the XML names, Shown_Priority normalises a loaded
 * priority, and Check goes through the enabled rows and stops at the first broken rule. The Col
 * numbers tie these together: they index the cells in Check and must follow the order of the
 * columns in Shapes.
 */
#include "tables/points/knx_access_table.h"

#include "app/converter_types.h"
#include "app/validators/address_checks.h"
#include "app/validators/decimal_text.h"

namespace knx_table {

namespace {

enum Col
{
    // Counting starts at 1 because cell 0 of a row is not described in Shapes: the first entry of
    // s.Columns is C_Enable, the last C_Mnemonic.
    C_Enable = 1, C_Source, C_Dest, C_APCI, C_Priority, C_Format, C_Factor, C_Extended, C_ReTest, C_OnCmd,
    C_OnChange, C_OnTimer, C_PollTime, C_Position, C_BitMode, C_Length, C_TimeOut, C_Mnemonic
};

const QStringList &Priorities()
{
    static const QStringList items = {QStringLiteral("System"), QStringLiteral("Urgent"), QStringLiteral("Normal"),
                                      QStringLiteral("Low")};
    return items;
}

bool Valid_Individual(const QString &text)
{
    // A result of 0 means the address is accepted. The second argument is false here and true
    // where Check tests a group address.
    return Check_KNX_Address(text, false, true) == 0;
}

} // namespace

std::vector<TTable_Shape> Shapes()
{
    const QString y = QStringLiteral("Y"), n = QStringLiteral("N");
    // "No" selects byte mode in Check; a number is instead the start bit, 0 to 7, of a value
    // counted in bits.
    QStringList bitModes = {QStringLiteral("No")};
    bitModes << Number_Items(8);
    TTable_Shape s;
    s.Grid_Name = QStringLiteral("ACG_KNX_in_Write");
    s.N_Title = 965;
    s.Section = QStringLiteral("KNX_in_Write");
    s.Empty_Sections = {QStringLiteral("KNX_in_Read")};
    s.Key_Col = C_Source;
    s.Columns = {
        {1040, {}, 50, edDataCheckBox, {}, QStringLiteral("Enable"), y},
        {966, {}, 70, edNormal, {}, QStringLiteral("Source_Address"), std::nullopt},
        {967, {}, 80, edNormal, {}, QStringLiteral("Destination_Address"), std::nullopt},
        {968, {}, 60, edComboEdit, {QStringLiteral("Read"), QStringLiteral("Write")}, QStringLiteral("APCI"), std::nullopt},
        {969, {}, 75, edComboList, Priorities(), QStringLiteral("Priority"), QStringLiteral("Normal")},
        {970, {}, 110, edComboList,
         {QStringLiteral("None"), QStringLiteral("Swap16"), QStringLiteral("Swap32"), QStringLiteral("Swap All"),
          QStringLiteral("Int to Float"), QStringLiteral("Float to Int"), QStringLiteral("Float16 to Float32"),
          QStringLiteral("Float16 to Int")},
         QStringLiteral("Format"), QStringLiteral("None")},
        {2333, {}, 68, edNormal, {}, QStringLiteral("MultiplicationFactor"), QString()},
        {971, {}, 68, edDataCheckBox, {}, QStringLiteral("Extended"), std::nullopt},
        {973, {}, 50, edDataCheckBox, {}, QStringLiteral("ReTest"), std::nullopt},
        {1048, {}, 52, edDataCheckBox, {}, QStringLiteral("On_Command"), n},
        {975, {}, 71, edDataCheckBox, {}, QStringLiteral("On_Change"), std::nullopt},
        {1038, {}, 62, edDataCheckBox, {}, QStringLiteral("On_Timer"), n},
        {974, {}, 67, edNormal, {}, QStringLiteral("Poll_Time"), std::nullopt},
        {976, {}, 55, edComboList, Number_Items(Array_Bytes), QStringLiteral("Position"), std::nullopt},
        {977, {}, 55, edComboList, bitModes, QStringLiteral("Bit_Mode"), std::nullopt},
        {978, {}, 55, edNormal, {}, QStringLiteral("Length"), std::nullopt},
        {2334, {}, 65, edNormal, {}, QStringLiteral("TimeOut"), QStringLiteral("0")},
        {979, {}, 96, edNormal, {}, QStringLiteral("Mnemonic"), std::nullopt},
    };
    return {s};
}

QString Version_Comment(int type)
{
    return Is_KNX_Edition(type) ? QStringLiteral("SW_VERSION = 1.012") : QString();
}

QString Shown_Priority(const QString &text)
{
    // The image builder reads the priority in any case, so "urgent" stays
    // urgent here too instead of turning into "Normal" on the next save.
    for (const QString &p : Priorities())
        if (text.compare(p, Qt::CaseInsensitive) == 0)
            return p;
    // An empty or unknown text ends up here as well, so the result is one of the four listed
    // priorities in any case.
    return QStringLiteral("Normal");
}

// Returns a message with the 1-based row number and the broken rule, or nullopt when all enabled
// rows pass. The order of the tests decides which message the user sees for a row with several
// mistakes.
TRefusal Check(const TTable_Rows &rows, QChar separator)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        const TTable_Row &row = rows[i];
        // A row shorter than the table yields empty cells instead of an access past its end.
        auto cell = [&row](int c) { return c < row.size() ? row[c] : QString(); };
        const int r = int(i) + 1;
        auto refuse = [r](int sentence, std::optional<int> bound = std::nullopt) {
            return Row_Message(980, r, sentence, bound);
        };
        if (cell(C_Enable).trimmed() != QLatin1String("Y"))
            continue;
        if (!Valid_Individual(cell(C_Source).trimmed()))
            return refuse(991);
        const QString dest = cell(C_Dest).trimmed();
        // The kind of address decides both the test and the message, 1002 for a group address and
        // 992 for an individual one.
        if (Is_Group_Address(dest)) {
            if (Check_KNX_Address(dest, true, true) != 0)
                return refuse(1002);
        } else if (!Valid_Individual(dest)) {
            return refuse(992);
        }
        // The names are accepted in any case; otherwise the cell must be a number from 0 to 1023,
        // and an empty cell becomes -1 and is refused.
        const QString apci = cell(C_APCI).toUpper();
        if (apci != QLatin1String("READ") && apci != QLatin1String("WRITE")) {
            const int code = Cell_Int(cell(C_APCI), -1);
            if (code < 0 || code > 1023)
                return refuse(993);
        }
        if (!Priorities().contains(cell(C_Priority)))
            return refuse(994);
        if (cell(C_Format).trimmed().isEmpty())
            return refuse(1047);
        const QString factor = cell(C_Factor).trimmed();
        // The factor is optional, so only a text that is present has to be readable as a number.
        if (!factor.isEmpty()) {
            float value = 0;
            if (!Text_To_Float(factor, separator, value))
                return refuse(2335);
        }
        // The poll time matters only for requests sent on a timer; without "Y" there, its cell may
        // hold anything.
        if (cell(C_OnTimer).toUpper() == QLatin1String("Y")) {
            const int poll = Cell_Int(cell(C_PollTime), -1);
            if (poll < 1 || poll > 100000000)
                return refuse(995);
        }
        const int position = Cell_Int(cell(C_Position), -1);
        if (position < 0 || position > Array_Bytes - 1)
            return refuse(996, Array_Bytes - 1);
        const bool byteMode = cell(C_BitMode).toUpper() == QLatin1String("NO");
        int startBit = 0;
        if (!byteMode) {
            // An empty bit mode is not byte mode, so it arrives here, becomes -1 and is refused.
            startBit = Cell_Int(cell(C_BitMode), -1);
            if (startBit < 0 || startBit > 7)
                return refuse(997);
        }
        const bool extended = cell(C_Extended).toUpper() == QLatin1String("Y");
        // The limit is in the unit of the length cell: 14 or 255 bytes, or the same sizes in bits,
        // 14 * 8 = 112 and 255 * 8 = 2040.
        const int maxLength = byteMode ? (extended ? 255 : 14) : (extended ? 2040 : 112);
        const int length = Cell_Int(cell(C_Length), -1);
        if (length < 1 || length > maxLength)
            return refuse(998, maxLength);
        // Bits are rounded up to the bytes they touch, counted from the start bit: 4 bits from bit
        // 6 give (4 + 6 + 7) / 8 = 2 bytes, 2 bits from bit 6 give 15 / 8 = 1.
        const int bytes = byteMode ? length : (length + startBit + 7) / 8;
        // The data may end exactly at the end of the array, so one byte at position Array_Bytes -
        // 1 still fits.
        if (position + bytes > Array_Bytes)
            return refuse(999, Array_Bytes);
        // Unlike the factor, the timeout may not be blank: "0" passes, an empty cell becomes -1
        // and is refused.
        const int timeOut = Cell_Int(cell(C_TimeOut), -1);
        if (timeOut < 0 || timeOut > 100000000)
            return refuse(2336);
    }
    return std::nullopt;
}

} // namespace knx_table
