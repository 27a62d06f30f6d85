// Typed cell access: integers, floats, dates and the grid's error texts.

#include "grid_fixture.h"

#include "platform/rtl/formatsettings.h"

using namespace cgridtest;

namespace {

using Typed = GridTest<TLoomStringGrid>;

TEST_F(Typed, IntegerReads)
{
    struct Case
    {
        const char *text;
        int value;
    };
    // Markup is stripped and blanks are trimmed before the conversion, and a text with nothing
    // left, or a lone minus, reads as 0 instead of raising. Hex digits fill all 32 bits, so
    // $FFFFFFFF comes back as -1.
    for (Case c : {Case{"<b>42</b>", 42}, Case{"", 0}, Case{"   ", 0}, Case{"-", 0}, Case{" -17 ", -17},
                   Case{"$FF", 255}, Case{"0x10", 16}, Case{"$FFFFFFFF", -1}}) {
        Grid->SetCells(1, 1, QString::fromUtf8(c.text));
        EXPECT_EQ(Grid->Ints(1, 1), c.value) << c.text;
    }
}

TEST_F(Typed, TextsThatAreNoInteger)
{
    // 2147483648 is one more than a 32-bit int holds, so in decimal it raises rather than wrapping
    // as the hex form does.
    for (const char *text : {"12 kg", "1.5", "2147483648", "abc"}) {
        Grid->SetCells(1, 1, QString::fromUtf8(text));
        try {
            (void)Grid->Ints(1, 1);
            // Reached only when the read did not throw; the loop then goes on to the next text.
            ADD_FAILURE() << text;
        } catch (const ELoomGridError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Cell does not contain integer value")) << text;
        }
    }
    // The real-row read takes the text as it is, tags included.
    Grid->SetCells(1, 1, QStringLiteral("<b>42</b>"));
    EXPECT_THROW((void)Grid->AllInts(1, 1), ELoomGridError);
}

TEST_F(Typed, FloatReadsFollowTheRegionalSeparators)
{
    TFormatSettings fs = TFormatSettings::Invariant();
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    // The guard has to be in place before the reads: with these separators the dot in "1.234,5"
    // groups thousands and the comma starts the fraction, giving 1234.5.
    FormatSettingsGuard guard(fs);
    struct Case
    {
        const char *text;
        double value;
    };
    // Floats are more lenient than integers: "12 kg" gives 12, "x" gives 0, and parentheses
    // negate.
    for (Case c : {Case{"1.234,5", 1234.5}, Case{"12 kg", 12}, Case{"", 0}, Case{"-", 0}, Case{"(3,5)", -3.5}, Case{"x", 0}}) {
        Grid->SetCells(1, 1, QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(Grid->Floats(1, 1), c.value) << c.text;
    }
    // A second decimal separator is an error, not a 0.
    Grid->SetCells(1, 1, QStringLiteral("1,2,3"));
    try {
        (void)Grid->Floats(1, 1);
        ADD_FAILURE();
    } catch (const ELoomGridError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cell does not contain a float value"));
    }
}

TEST_F(Typed, WritesUseTheFloatFormatAndTheNullDateRule)
{
    // Fixes the decimal point, so the expected "3.14" does not depend on the machine's region.
    FormatSettingsGuard guard(TFormatSettings::Invariant());
    Grid->SetFloats(1, 1, 3.14159);
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("3.14"));
    Grid->SetInts(2, 1, -5);
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("-5"));
    Grid->SetShowNullDates(false);
    // Date value 0 is the null date: written as an empty text or as a date, depending on
    // ShowNullDates.
    Grid->SetDates(1, 2, 0);
    EXPECT_EQ(Grid->Cells(1, 2), QString());
    Grid->SetShowNullDates(true);
    Grid->SetDates(1, 2, 0);
    EXPECT_FALSE(Grid->Cells(1, 2).isEmpty());
}

TEST_F(Typed, PrintMeasurementsOutsideTheColumnRangeRaise)
{
    // 511 is the last index accepted; -1 and 512 lie just outside either end.
    EXPECT_EQ(Grid->PrintColWidth(511), 0);
    for (int col : {-1, 512}) {
        try {
            (void)Grid->PrintColWidth(col);
            ADD_FAILURE() << col;
        } catch (const ELoomGridError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Columns is not in valid range"));
        }
    }
}

TEST_F(Typed, ControlValuesReadAndRewriteTheValueOnly)
{
    // VALUE is stored escaped and read back unescaped, so a&amp;b gives a&b.
    Grid->SetCells(1, 1, QStringLiteral("x <CONTROL ID=\"e1\" TYPE=\"EDIT\" WIDTH=\"40\" VALUE=\"a&amp;b\"> y"));
    EXPECT_EQ(Grid->ControlValues(1, 1, QStringLiteral("e1")), QStringLiteral("a&b"));
    EXPECT_EQ(Grid->ControlValues(1, 1, QStringLiteral("nope")), QString());
    Grid->SetControlValues(1, 1, QStringLiteral("e1"), QStringLiteral("<new>"));
    EXPECT_EQ(Grid->ControlValues(1, 1, QStringLiteral("e1")), QStringLiteral("<new>"));
    EXPECT_TRUE(Grid->Cells(1, 1).startsWith(QStringLiteral("x ")));
    const QString before = Grid->Cells(1, 1);
    // Writing to an unknown ID leaves the cell text untouched and adds no control.
    Grid->SetControlValues(1, 1, QStringLiteral("nope"), QStringLiteral("z"));
    EXPECT_EQ(Grid->Cells(1, 1), before);
}

} // namespace
