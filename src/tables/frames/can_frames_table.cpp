/*
 * Describes the two CAN frame tables as data and checks their rows. Shapes gives the columns,
 * attributes and text numbers for one direction, and Check walks the rows of such a table with the
 * column positions that Shapes laid down. The two must change together: Check addresses cells by
 * number, not by attribute name.
 */
#include "tables/frames/can_frames_table.h"

namespace can_frames {

namespace {

// Identifier, type and dimension on light blue, timing on light green.
constexpr TColor Frame_Color = 0x00FEFAE0;
constexpr TColor Timing_Color = 0x00CAFFCA;

TColumn_Shape Column(int title, int width, const char *attr, TColor color, TEditorType editor = edNormal,
                     QStringList items = {})
{
    TColumn_Shape c;
    c.Title = title;
    c.Width = width;
    c.Editor = editor;
    c.Items = std::move(items);
    c.Attribute = QLatin1String(attr);
    c.Color = color;
    return c;
}

struct TTexts
{
    // Numbers of the language texts for a refusal: the prefix, then one text per rule.
    int Prefix, Type, Cob_11, Cob_29, Dimension, Timing;
};

TTexts Texts_Of(TDirection d)
{
    return d == TDirection::Receive ? TTexts{548, 549, 550, 551, 552, 553} : TTexts{568, 569, 570, 571, 572, 573};
}

bool In(int value, int low, int high)
{
    return value >= low && value <= high;
}

} // namespace

QStringList Type_Items()
{
    // Check compares with the first spelling and takes other texts as 29 bits, so a change here
    // must be made there too.
    return {QStringLiteral("2.0A (11 bits)"), QStringLiteral("2.0B (29 bits)")};
}

QString Root_Name(TDirection d)
{
    return d == TDirection::Receive ? QStringLiteral("PROFINET_to_Receive_CAN") : QStringLiteral("PROFINET_to_Send_CAN");
}

std::vector<TTable_Shape> Shapes(TDirection d)
{
    TTable_Shape s;
    s.Grid_Name = QStringLiteral("sga");
    // Columns count from 1 here, so the key is Cob_Id, the cell Check reads as row[1].
    s.Key_Col = 1;
    s.Key_Trimmed = false;
    s.N_Width = 64;
    s.Section_Required = true;
    if (d == TDirection::Receive) {
        s.Section = QStringLiteral("Receive_Frames");
        s.N_Title = 542;
        s.Columns = {
            Column(543, 110, "Cob_Id", Frame_Color),
            Column(544, 85, "Type", Frame_Color, edComboList, Type_Items()),
            Column(545, 75, "Dimension", Frame_Color),
            Column(546, 85, "TimeOut", Timing_Color),
            Column(547, 310, "Mnemonic", clWhite),
        };
    } else {
        s.Section = QStringLiteral("Send_Frames");
        s.N_Title = 561;
        s.Columns = {
            Column(562, 110, "Cob_Id", Frame_Color),
            Column(563, 85, "Type", Frame_Color, edComboList, Type_Items()),
            Column(564, 71, "Dimension", Frame_Color),
            Column(565, 106, "Send_Type", Timing_Color, edComboList,
                   {QStringLiteral("On Data Change"), QStringLiteral("On Timer")}),
            Column(566, 85, "Timer_Send", Timing_Color),
            Column(567, 210, "Mnemonic", clWhite),
        };
    }
    return {s};
}

TRefusal Check(TDirection d, const TTable_Rows &rows)
{
    const TTexts t = Texts_Of(d);
    // Send has Send_Type as column 4, which moves its time one place on: TimeOut is column 4,
    // Timer_Send column 5.
    const int timingCol = d == TDirection::Receive ? 4 : 5;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TTable_Row &row = rows[i];
        const int n = int(i) + 1;
        // A Cob-ID that is no number reads as -1: out of range for both formats.
        const int cob = Cell_Int(row[1], -1);
        const QString type = row[2].trimmed();
        if (type.isEmpty())
            return Row_Message(t.Prefix, n, t.Type);
        // Compared in upper case, so the case of the stored text does not matter. The type sets
        // the limit: Cob-ID 2048 is refused for 11 bits, whose last is 2047, but passes for 29
        // bits.
        if (type.toUpper() == QLatin1String("2.0A (11 BITS)")) {
            if (!In(cob, 0, 0x7FF))
                return Row_Message(t.Prefix, n, t.Cob_11);
        } else if (!In(cob, 0, 0x1FFFFFFF)) {
            return Row_Message(t.Prefix, n, t.Cob_29);
        }
        // A CAN frame carries at most 8 data bytes; an unreadable length becomes -1 and is refused
        // like 0.
        if (!In(Cell_Int(row[3], -1), 1, 8))
            return Row_Message(t.Prefix, n, t.Dimension);
        // Checked whatever the Send_Type, so an "On Data Change" row needs a valid time as well.
        if (!In(Cell_Int(row[timingCol], -1), 0, 10000000))
            return Row_Message(t.Prefix, n, t.Timing);
    }
    return std::nullopt;
}

} // namespace can_frames
