// The BACnet object dialogs of the Modbus master editions and of the other
// editions: sizes from ParGen.xml, Length rules and presets, the object
// limit, the unit picker and the hidden Swap column.

#include "points_fixture.h"

#include "tables/points/bacnet_object_forms.h"
#include "tables/points/eng_unit_form.h"

#include "platform/grid/grid_test_util.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/stdctrls.h"

namespace {

using namespace bacnet_tables;

// Drives the object dialogs without a running program: ParGen writes the settings file, Master or
// Other picks the edition and brings its dialog up, and the test then fills grids and calls the
// handlers directly. A test that needs settings must call ParGen before it asks for a form. A
// second form in the same test comes after Application->Reset(), with its pointer taken anew. The
// row rules need no form: Check is called on plain tables of cells.
class BACnetObjectsTest : public PointsTest
{
protected:
    // Supplies the root element, so an empty argument gives a file with no settings in it, which
    // is a different case from having no file at all.
    void ParGen(const QByteArray &elements) { Write(ParGen_File, "<Par_Gen>" + elements + "</Par_Gen>"); }

    // The edition is set before the form is created and FormShow is called by hand, so the tables
    // are prepared without the window appearing on screen.
    TFBACnetSetAccess *Master(int type = 0)
    {
        Converter_Type = type;
        FBACnetSetAccess.Create();
        FBACnetSetAccess->FormShow(nullptr);
        return FBACnetSetAccess;
    }
    TFBACnetSetAccess_ModSlave *Other(int type)
    {
        Converter_Type = type;
        FBACnetSetAccess_ModSlave.Create();
        FBACnetSetAccess_ModSlave->FormShow(nullptr);
        return FBACnetSetAccess_ModSlave;
    }
};

// Puts an empty cell in front, so a cell has the same index here as its column has in the grid:
// Length, the fifth text passed in, ends up at index 5.
TTable_Row Row(QStringList cells)
{
    cells.prepend(QString());
    return cells;
}

TEST_F(BACnetObjectsTest, DescriptionLimitSwitchesToThousandRowsAndTheObjectLimit)
{
    // Just the exact text "1" switches the limit on; a missing element, "0" and " 1" with its
    // leading blank all leave the large table. The counts include the header row, so 2001 means
    // 2000 rows to fill.
    const std::pair<QByteArray, int> cases[] = {
        {"", 2001}, {"<BACnet_Desc_Chars_Limit>0</BACnet_Desc_Chars_Limit>", 2001},
        {"<BACnet_Desc_Chars_Limit> 1</BACnet_Desc_Chars_Limit>", 2001},
        {"<BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit>", 1001},
    };
    for (const auto &[elements, rows] : cases) {
        ParGen(elements);
        TFBACnetSetAccess *form = Master();
        EXPECT_EQ(form->ACG_BACnet_in_Read()->RowCount(), rows) << elements.toStdString();
        EXPECT_EQ(form->ACG_BACnet_in_Write()->RowCount(), rows);
        // Without the reset the next pass would not start from a new dialog that has seen the new
        // settings.
        Application->Reset();
    }

    ParGen("<BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit>");
    TFBACnetSetAccess *form = Master();
    // Neither table passes 1000 by itself, but 600 + 500 = 1100 does, so the limit has to be
    // counted over both tables together.
    for (int r = 1; r <= 600; ++r)
        Type_Row(form->ACG_BACnet_in_Read(), r, {"Analog Input", "95", "0", "0", "4", "x"});
    for (int r = 1; r <= 500; ++r)
        Type_Row(form->ACG_BACnet_in_Write(), r, {"Analog Value", "95", "0", "0", "4", "y"});
    form->Btn_OKClick(nullptr);
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_EQ(Errors()[0], QStringLiteral("Error!! Too many Requests. Max requests 1000"));
    EXPECT_FALSE(QFileInfo::exists(BACnet_SetAccess_File));
}

TEST_F(BACnetObjectsTest, MasterEditionRowRules)
{
    const TObject_Edition e = Edition_Of(0);
    TObject_Sizes s;
    struct TCase
    {
        // Chooses the table the row goes into: false is Read, at index 0, and true is Write, at
        // index 1.
        bool Write;
        QStringList Cells;   // Data_Type, Eng_Unit, Position, Bit, Length, Mnemonic
        // An empty message means the row must be accepted.
        const char *Message;
    };
    // With the default sizes the last position is 1438, so the image holds 1439 bytes: an Analog
    // Input of 4 bytes fits at 1435 (1435 + 4 = 1439) and fails at 1436. The order of the checks
    // shows too: a Binary Input with both Bit and Length empty is reported for its Bit, and for
    // its Length once the Bit is valid.
    const TCase cases[] = {
        {false, {"Accumulator", "95", "0", "", "5", ""},
         "Error row 1!! [BACnet in Read] Length with variable \"Accumulator\" must be between 1 and 4"},
        {false, {"Access Door", "95", "0", "", "2", ""},
         "Error row 1!! [BACnet in Read] Length with variable \"Access Door\" must be equal to 1"},
        {false, {"Life Safety Zone", "95", "0", "", "3", ""},
         "Error row 1!! [BACnet in Read] Length with variable \"Life Safety Zone\" must be 1 or 2"},
        {false, {"Analog Input", "95", "1436", "", "4", ""},
         "Error row 1!! [BACnet in Read] Too many bytes to save starting from the Position indicate"},
        {false, {"Analog Input", "95", "1435", "", "4", ""}, ""},
        // The image keeps Length as a one-byte whole number for every object,
        // binary ones included: rows that could never build are refused here.
        {false, {"Octet String", "95", "5", "", "abc", ""},
         "Error row 1!! [BACnet in Read] Length must be a whole number between 0 and 255"},
        {false, {"Octet String", "95", "0", "", "256", ""},
         "Error row 1!! [BACnet in Read] Length must be a whole number between 0 and 255"},
        {false, {"Octet String", "95", "0", "", "255", ""}, ""},
        {false, {"Binary Input", "95", "7", "3", "", ""},
         "Error row 1!! [BACnet in Read] Length must be a whole number between 0 and 255"},
        {false, {"Binary Value", "95", "7", "3", "1", ""}, ""},
        {false, {"Binary Input", "95", "1438", "", "", ""},
         "Error row 1!! [BACnet in Read] Bit must be between 0 and 7"},
        {false, {"Analog Input", "65536", "0", "", "4", ""},
         "Error row 1!! [BACnet in Read] Eng. Unit must be between 0 and 65535"},
        {false, {"Analog Input", "95", "1439", "", "4", ""},
         "Error row 1!! [BACnet in Read] Position must be between 0 and 1438"},
        {true, {"Analog Out", "95", "0", "", "2", ""},
         "Error row 1!! [BACnet in Write] Length value not valid for this BACnet object. It Must be equal to 4"},
        {true, {"Octet String", "95", "0", "", "51", ""},
         "Error row 1!! [BACnet in Write] Length value Must be between 1 and 50"},
        {true, {"OCTET STRING", "95", "0", "", "51", ""}, ""},
        {true, {"Binary Out", "95", "0", "", "1", ""},
         "Error row 1!! [BACnet in Write] Bit must be between 0 and 7"},
        {true, {"Bit String Value", "95", "0", "", "16", ""}, ""},
        {true, {"Bit String Value", "95", "0", "", "121", ""},
         "Error row 1!! [BACnet in Write] Length with variable \"Bit String Value\" must be between 1 and 120"},
        // What the image and the object lists could not take.
        {false, {"Analog Input ", "95", "0", "", "4", ""},
         "Error row 1!! [BACnet in Read] Data Type must be one of its list"},
        {true, {"Analog Output", "95", "0", "", "0", ""},
         "Error row 1!! [BACnet in Write] Data Type must be one of its list"},
        {false, {"Analog Input", "95", "0", "8", "4", ""}, "Error row 1!! [BACnet in Read] Bit must be between 0 and 7"},
        {false, {"Analog Input", "95", "0", "", "4", "a;b"},
         "Error row 1!! [BACnet in Read] Mnemonic cannot hold \";\", a double quote or a line break"},
        {true, {"Analog Value", "95", "0", "", "4", "say \"hi\""},
         "Error row 1!! [BACnet in Write] Mnemonic cannot hold \";\", a double quote or a line break"},
        {false, {"Analog Input", "95", "0", "", "4", "Boiler, hall"}, ""},
    };
    for (const TCase &c : cases) {
        // Fresh tables for each case keep the row under test the first one, which is why every
        // message names row 1. An accepted row gives no value, and value_or turns that into the
        // empty text of the case.
        std::vector<TTable_Rows> tables(2);
        tables[c.Write ? 1 : 0].push_back(Row(c.Cells));
        EXPECT_EQ(Check(e, s, tables).value_or(QString()), QLatin1String(c.Message)) << c.Cells.join(',').toStdString();
    }
    // The lookup ignores case and outer blanks. A type with one fixed length gives that length;
    // Octet String and Bit String Value, which accept a range in the Write table, give -1 and 0
    // instead.
    EXPECT_EQ(CheckLengthData(QStringLiteral(" large analog value ")), 8);
    EXPECT_EQ(CheckLengthData(QStringLiteral("Octet String")), -1);
    EXPECT_EQ(CheckLengthData(QStringLiteral("Bit String Value")), 0);
}

TEST_F(BACnetObjectsTest, PickingAWriteTypePresetsTheLength)
{
    TFBACnetSetAccess *form = Master();
    TLoomColumnGrid *g = form->ACG_BACnet_in_Write();
    // Starts from a wrong length, so the preset has to replace a value that is already there, not
    // just fill an empty cell.
    g->SetAllCells(5, 1, QStringLiteral("2"));
    form->ACG_BACnet_in_WriteComboChange(1, 1, 0, QStringLiteral("Analog Out"));
    EXPECT_EQ(g->AllCells(5, 1), QStringLiteral("4"));
    form->ACG_BACnet_in_WriteComboChange(1, 1, 5, QStringLiteral("Large Analog Value"));
    EXPECT_EQ(g->AllCells(5, 1), QStringLiteral("8"));
    form->ACG_BACnet_in_WriteComboChange(1, 1, 11, QStringLiteral("Bit String Value"));
    EXPECT_EQ(g->AllCells(5, 1), QStringLiteral("8"));
    Application->Reset();
    // The preset depends on the edition: the same type that leaves 8 in the master dialog gives 1
    // here. Length cannot be typed in this edition, so picking the type has to supply it.
    TFBACnetSetAccess_ModSlave *other = Other(2);
    other->ACG_BACnet_in_WriteComboChange(1, 1, 11, QStringLiteral("Bit String Value"));
    EXPECT_EQ(other->ACG_BACnet_in_Write()->AllCells(5, 1), QStringLiteral("1"));
    EXPECT_TRUE(other->ACG_BACnet_in_Write()->Columns()->Items(5)->ReadOnly());
}

TEST_F(BACnetObjectsTest, UnitPickerOnDoubleClickOkTakesTheChosenUnitCancelKeepsTheCell)
{
    // Each script plays the user in one modal window, so it must be queued before the double click
    // that opens that window.
    TScopedModalRunner modal;
    // Master creates just the object dialog; the picker it opens has to exist already.
    FBACnet_Eng_Unit.Create();
    TFBACnetSetAccess *form = Master();
    TLoomColumnGrid *g = form->ACG_BACnet_in_Read();
    g->SetAllCells(2, 1, QStringLiteral("abc"));
    modal.Scripts.push_back([](QWidget *) {
        EXPECT_EQ(FBACnet_Eng_Unit->Label5->Caption(), QStringLiteral("-> unknown"));
        FBACnet_Eng_Unit->SetModalResult(mrCancel);
    });
    // This handler takes the row first and the column second, the reverse of AllCells: (1, 2) is
    // the cell read back as AllCells(2, 1).
    form->ACG_BACnet_in_ReadDblClickCell(1, 2);
    EXPECT_EQ(g->AllCells(2, 1), QStringLiteral("abc"));

    // Setting the index from code stands in for the user's choice, so the select handler is called
    // by hand before the button takes the unit. The caption shows the unit's name, while the cell
    // receives its number, 62.
    modal.Scripts.push_back([](QWidget *) {
        FBACnet_Eng_Unit->CB_Select_Type->SetItemIndex(16);   // Temperature
        FBACnet_Eng_Unit->CB_Select_TypeSelect(nullptr);
        FBACnet_Eng_Unit->Btn_Select_Eng_UnitClick(nullptr);
        EXPECT_EQ(FBACnet_Eng_Unit->Label5->Caption(), QStringLiteral("-> degrees-Celsius"));
        FBACnet_Eng_Unit->SetModalResult(mrOk);
    });
    form->ACG_BACnet_in_ReadDblClickCell(1, 2);
    EXPECT_EQ(g->AllCells(2, 1), QStringLiteral("62"));
    // Other columns do nothing.
    form->ACG_BACnet_in_ReadDblClickCell(1, 3);
    // Still the two windows from the Eng. Unit column: the double click on column 3 opened none.
    EXPECT_EQ(modal.Windows.size(), 2u);
}

// A double click on the Eng. Unit cell that is already current: the first
// click opens the text editor, the second lands in it; the picker opens all
// the same, and its pick is what the cell keeps when the editor closes.
TEST_F(BACnetObjectsTest, DoubleClickOnTheCurrentUnitCellOpensThePicker)
{
    TScopedModalRunner modal;
    FBACnet_Eng_Unit.Create();
    TFBACnetSetAccess *form = Master();
    // Real mouse events need a window that is laid out and active, unlike the tests that call the
    // handlers directly.
    form->SetBounds(0, 0, 900, 500);
    gridtest::ShowActive(form);
    TLoomColumnGrid *g = form->ACG_BACnet_in_Read();
    g->SetAllCells(1, 1, QStringLiteral("Analog Input"));
    g->SetAllCells(2, 1, QStringLiteral("95"));
    // The first click makes the cell current and the second falls on a cell that is already
    // current. ShowEditor covers the case where the clicks alone leave the editor closed.
    gridtest::ClickCell(*g, 2, 1);
    gridtest::ClickCell(*g, 2, 1);
    if (!g->EditorMode())
        g->ShowEditor();
    ASSERT_TRUE(g->EditorMode());
    // The open editor lies over the cell, so the mouse events below are sent to its widget and not
    // to the grid.
    QWidget *editor = g->InplaceEditor()->Handle();
    modal.Scripts.push_back([](QWidget *) {
        FBACnet_Eng_Unit->CB_Select_Type->SetItemIndex(16);   // Temperature
        FBACnet_Eng_Unit->CB_Select_TypeSelect(nullptr);
        FBACnet_Eng_Unit->Btn_Select_Eng_UnitClick(nullptr);
        FBACnet_Eng_Unit->SetModalResult(mrOk);
    });
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, editor->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &press);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, editor->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &dbl);
    // On release the left button is the one that changed but is no longer held, hence NoButton as
    // the state.
    QMouseEvent release(QEvent::MouseButtonRelease, at, editor->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &release);
    // Lets queued events run, so a picker that opens by way of the event loop is counted as well.
    QApplication::processEvents();
    ASSERT_EQ(modal.Windows.size(), 1u) << "the picker opened";
    // Leaving the column closes the editor, which still held "95" when the picker opened. The cell
    // keeps 62 only if the pick reached the editor too; otherwise the old text would be written
    // back over it.
    g->SetCol(3);
    EXPECT_EQ(g->AllCells(2, 1), QStringLiteral("62"));
}

TEST_F(BACnetObjectsTest, EditionSizesComeFromParGenWithTheirDefaults)
{
    // Only the OUT size is given, so the IN size must come from the edition's default, 496.
    ParGen("<EtherNetIP_NB_OUT>100</EtherNetIP_NB_OUT>");
    TFBACnetSetAccess_ModSlave *form = Other(12);
    EXPECT_EQ(form->NByte_IN, 496);
    EXPECT_EQ(form->NByte_OUT, 100);
    // The Position list has one entry for each byte. A size of 100 gives positions 0 to 99, so the
    // 100 typed below is the first one outside.
    EXPECT_EQ(form->ACG_BACnet_in_Write()->Columns()->Items(3)->ComboItems()->Count(), 100);
    Type_Row(form->ACG_BACnet_in_Write(), 1, {"Analog Value", "95", "100", "", "4", "", "x"});
    form->Btn_OKClick(nullptr);
    EXPECT_EQ(Errors().last(), QStringLiteral("Error row 1!! [BACnet in Write] Position must be between 0 and 99"));
    Application->Reset();

    // Text that is not a number counts as no setting, and the default of 244 applies.
    ParGen("<PROFIBUS_SLAVE_NB_IN>abc</PROFIBUS_SLAVE_NB_IN>");
    EXPECT_EQ(Other(6)->NByte_IN, 244);
}

TEST_F(BACnetObjectsTest, OtherEditionBitStringAndOctetRules)
{
    TObject_Sizes s;
    s.NByte_IN = s.NByte_OUT = 1440;
    std::vector<TTable_Rows> tables(2);
    // The length of a bit string counts bits, not bytes: 120 bits take 15 bytes, and 1424 + 15 =
    // 1439 fits in 1440. Read as bytes, 120 would run far past the end.
    tables[1].push_back(Row({"Bit String Value", "95", "1424", "", "120", "N", ""}));
    EXPECT_FALSE(Check(Edition_Of(19), s, tables));
    tables[1][0][5] = QStringLiteral("121");
    EXPECT_EQ(Check(Edition_Of(19), s, tables).value_or(QString()),
              QStringLiteral("Error row 1!! [BACnet in Write] Length with variable \"Bit String Value\" must be "
                             "between 1 and 120"));
    tables[1][0] = Row({"Octet String", "95", "0", "", "60", "N", ""});
    EXPECT_EQ(Check(Edition_Of(4), s, tables).value_or(QString()),
              QStringLiteral("Error row 1!! [BACnet in Write] Length with variable \"Octet String\" must be between 1 "
                             "and 50"));
    // The same row that edition 4 has just refused passes in edition 18, so the limit of 50
    // belongs to the edition and not to the type alone.
    EXPECT_FALSE(Check(Edition_Of(18), s, tables));
    s.NByte_IN = 1439;
    // 16 bits take 2 bytes, and 1437 + 2 = 1439 fills the Read image exactly to its end.
    tables = {{Row({"Bit String Value", "95", "1437", "", "16", "N", ""})}, {}};
    EXPECT_FALSE(Check(Edition_Of(2), s, tables));
    // A binary write object whose Length was never filled (a row from an
    // older file: the preset fills it only when the type is picked).
    tables = {{}, {Row({"Binary Out", "95", "0", "2", "", "N", ""})}};
    EXPECT_EQ(Check(Edition_Of(2), s, tables).value_or(QString()),
              QStringLiteral("Error row 1!! [BACnet in Write] Length must be a whole number between 0 and 255"));
    // Filling in the Length is the only change, which proves that the rest of the row was valid.
    tables[1][0][5] = QStringLiteral("1");
    EXPECT_FALSE(Check(Edition_Of(2), s, tables));
}

TEST_F(BACnetObjectsTest, DmxShowsOneDirectionOnly)
{
    // A value of 0 leaves the Read tab; the second half of the test removes the file and gets the
    // Write tab. The active page has to follow, or the dialog would open on a hidden tab.
    ParGen("<DMX_DMX>0</DMX_DMX>");
    TFBACnetSetAccess_ModSlave *form = Other(18);
    EXPECT_TRUE(form->TS_BACnet_in_Read()->TabVisible());
    EXPECT_FALSE(form->TS_BACnet_in_Write()->TabVisible());
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TS_BACnet_in_Read());
    Application->Reset();
    // Removes the file itself, so both the direction and the size of 512 come from defaults.
    QFile::remove(ParGen_File);
    form = Other(18);
    EXPECT_FALSE(form->TS_BACnet_in_Read()->TabVisible());
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TS_BACnet_in_Write());
    EXPECT_EQ(form->NByte_IN, 512);
}

TEST_F(BACnetObjectsTest, HiddenSwapColumnMovesWithItsRowAndIsSaved)
{
    TFBACnetSetAccess_ModSlave *form = Other(2);
    TLoomColumnGrid *g = form->ACG_BACnet_in_Read();
    EXPECT_EQ(form->ClientWidth(), 764);
    // Row 4 alone has Swap set to "Y", so its value can be told from those of its neighbours after
    // the rows move.
    for (int r = 1; r <= 4; ++r)
        Type_Row(g, r, {"Analog Input", "95", QString::number(r), "", "1", r == 4 ? "Y" : "N", QStringLiteral("m%1").arg(r)});
    g->SetRow(3);
    // Deleting asks for confirmation, so the answer is queued before the button is pressed.
    Boxes.Answers = {mrYes};
    form->Btn_DelRowClick(nullptr);
    // Row 4 has moved up to row 3. If the hidden column stayed behind, the mnemonic "m4" would now
    // stand beside the "N" of the deleted row.
    EXPECT_EQ(g->AllCells(6, 3), QStringLiteral("Y"));
    EXPECT_EQ(g->AllCells(7, 3), QStringLiteral("m4"));
    form->Btn_OKClick(nullptr);
    ASSERT_EQ(form->ModalResult(), mrOk);
    const QByteArray file = Read(BACnet_SetAccess_File_2);
    // Swap is written although the user never sees its column, so a value that went to the wrong
    // row would also go into the file.
    EXPECT_TRUE(file.contains("Length=\"1\" Swap=\"Y\" Mnemonic=\"m4\"")) << file.toStdString();
    EXPECT_TRUE(file.endsWith("<!--SW_VERSION = 1.301-->\n"));
}

TEST_F(BACnetObjectsTest, KnxOffersCharacterStringTheOemEditionDoesNot)
{
    EXPECT_TRUE(Read_Types(Edition_Of(16)).contains(QStringLiteral("CharacterString Value")));
    EXPECT_TRUE(Write_Types(Edition_Of(16)).contains(QStringLiteral("CharacterString Value")));
    // Edition 2016 has its own list of types and does not inherit the one of edition 16.
    EXPECT_FALSE(Read_Types(Edition_Of(2016)).contains(QStringLiteral("CharacterString Value")));
    // The counts catch a type added to or dropped from the master lists, which the name checks
    // above would miss.
    EXPECT_EQ(Read_Types(Edition_Of(0)).size(), 15);
    EXPECT_EQ(Write_Types(Edition_Of(0)).size(), 12);
}

} // namespace
