// What an editor shows when it opens on a cell whose text is written the way
// a user writes it: a colour name in any case, a number with thousand
// separators of the regional settings.

#include "controls/grid_edit/cell_editor_fixture.h"

#include "controls/editors/pickers/color_picker.h"

using namespace gridtest;

namespace {

class CellEditorOpening : public celleditortest::CellEditorFixture
{
protected:
    void OpenOn(const QString &text)
    {
        Grid->SetCells(1, 1, text);
        ClickCell(*Grid, 2, 1);
        ClickCell(*Grid, 1, 1);
        Key(Qt::Key_F2);
        ASSERT_TRUE(Shown()) << text.toStdString();
    }
    void Enter() { Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); }
};

// The colour list chooses the colour whose caption the cell holds, in any
// case; Enter stores the list's own caption and colours the cell.
TEST_F(CellEditorOpening, AColourNameInAnyCaseChoosesTheListColour)
{
    Kind = edColorPickerDropDown;
    const TColor teal = TColor(0x808000);
    for (const char *text : {"teal", "TEAL", "Teal", "tEaL"}) {
        OpenOn(QString::fromLatin1(text));
        auto *picker = CellEditorsOf(*Grid).ColorPickerDropDown();
        ASSERT_GE(picker->ItemIndex(), 0) << text;
        EXPECT_EQ(picker->Colors()->Items(picker->ItemIndex())->Caption(), QStringLiteral("Teal")) << text;
        EXPECT_EQ(picker->SelectedColor(), teal) << text;
        Enter();
        EXPECT_FALSE(Shown()) << text;
        EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("Teal")) << text;
        EXPECT_EQ(Grid->Colors(1, 1), teal) << text;
    }
    // A name the list does not hold chooses nothing and stays as it was.
    for (const char *text : {"tea", "teals", " teal"}) {
        OpenOn(QString::fromLatin1(text));
        auto *picker = CellEditorsOf(*Grid).ColorPickerDropDown();
        EXPECT_EQ(picker->ItemIndex(), -1) << text;
        EXPECT_EQ(picker->SelectedColor(), clNone) << text;
        Key(Qt::Key_Escape);
        EXPECT_EQ(Grid->Cells(1, 1), QString::fromLatin1(text));
    }
}

// The float spin reads the cell's number past thousand separators and a
// leading currency sign, with the separators of the regional settings.
TEST_F(CellEditorOpening, AFloatSpinOpensOnTheNumberWithItsThousandSeparators)
{
    Kind = edFloatSpinEdit;
    TGridSpin *spin = CellEditorsOf(*Grid).SpinEdit();
    spin->MinFloatValue = -1e9;
    spin->MaxFloatValue = 1e9;
    struct Case
    {
        QChar thousand, decimal;
        const char *text;
        double value;
    };
    const Case cases[] = {
        {u',', u'.', "1,234.5", 1234.5},
        {u',', u'.', "12,345,678.25", 12345678.25},
        {u',', u'.', "-1,234.5", -1234.5},
        {u',', u'.', "$1,234.5", 1234.5},
        {u',', u'.', "1,234.5 kg", 1234.5},
        {u',', u'.', "1234.5", 1234.5},
        {u'.', u',', "1.234,5", 1234.5},
        {u'.', u',', "12.345.678,25", 12345678.25},
    };
    for (const Case &c : cases) {
        FormatSettings().ThousandSeparator = c.thousand;
        FormatSettings().DecimalSeparator = c.decimal;
        OpenOn(QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(spin->FloatValue(), c.value) << c.text;
        Key(Qt::Key_Escape);
        EXPECT_EQ(Grid->Cells(1, 1), QString::fromLatin1(c.text));
    }
}

} // namespace
