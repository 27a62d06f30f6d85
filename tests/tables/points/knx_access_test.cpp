// The KNX access table dialog of the KNX editions.

#include "points_fixture.h"

#include "platform/rtl/formatsettings.h"
#include "support/golden.h"
#include "support/table_end_texts.h"
#include "tables/points/knx_access_form.h"

namespace {

// Fills the KNX write table by typing or from a file, presses OK and checks the refusal text, the
// row selected and the XML saved. Good_Row is the common starting point: tests change single cells
// of it, and OK_With runs one such row through a fresh showing and returns what the boxes said.
// Besides the rules for single cells, the tests cover gaps between rows, damaged files, the row
// buttons and the view on reopening.
class KNXTest : public PointsTest
{
protected:
    // The form is created once and filled again on each call, so a grid pointer taken from it
    // stays usable when a test shows the dialog a second time.
    TFKNXAccess *Show()
    {
        Converter_Type = 16;
        if (!FKNXAccess)
            FKNXAccess.Create();
        FKNXAccess->FormShow(nullptr);
        return FKNXAccess;
    }
    // A valid enabled row: bit mode, start bit 7, two bits at the last byte pair.
    static QStringList Good_Row()
    {
        // Start bit 7 plus 2 bits makes 9 bits, which take two bytes: 1437 + 2 = 1439, the highest
        // sum allowed. Any later position is therefore refused, which the rule test uses.
        return {"Y", "1.1.1", "1/2/3", "Write", "Low", "None", "", "N", "N", "N", "Y", "N", "", "1437", "7", "2", "0",
                "Valve 1"};
    }
    // OK on a table whose row 1 is `row`: the error text, empty when it passed.
    QString OK_With(const QStringList &row)
    {
        TFKNXAccess *form = Show();
        // Cleared after the showing and before OK, so the returned text comes from the OK alone.
        // The modal result is reset for the same reason, as the form may still hold that of an
        // earlier run.
        Boxes.Calls.clear();
        Type_Row(form->ACG_KNX_in_Write(), 1, row);
        form->SetModalResult(mrNone);
        form->Btn_OKClick(nullptr);
        return Errors().join(QLatin1Char('|'));
    }
};

TEST_F(KNXTest, ValidRowIsSavedAsTheGoldenFileWithTheEmptyReadSection)
{
    TFKNXAccess *form = Show();
    // 512 rows and the heading. The check below shows that a fresh row is already ticked down to
    // the last one, so an Enable of "Y" alone doesn't make a row count as typed.
    EXPECT_EQ(form->ACG_KNX_in_Write()->RowCount(), 513);
    EXPECT_EQ(form->ACG_KNX_in_Write()->AllCells(1, 512), QStringLiteral("Y"));
    Type_Row(form->ACG_KNX_in_Write(), 1, Good_Row());
    // A disabled row with any content passes and is kept as typed.
    Type_Row(form->ACG_KNX_in_Write(), 2,
             {"N", "16.0.1", "0/0", "x", "Normal", "", "abc", "", "", "", "", "", "", "", "", "", "", " spare "});
    // Below the first empty Source Add nothing would be saved: OK names the
    // empty row and writes nothing until the row below is gone.
    Type_Row(form->ACG_KNX_in_Write(), 4, Good_Row());
    // Row 3 is the gap between the disabled row 2 and the good row 4. The disabled row isn't part
    // of it, since its source address is filled.
    form->Btn_OKClick(nullptr);
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_EQ(Errors()[0], Rows_Are_Empty_Text(QString(), 3, 3));
    EXPECT_NE(form->ModalResult(), mrOk);
    // Empties all 18 cells, Enable included, which leaves nothing below the gap and lets the next
    // OK through.
    Type_Row(form->ACG_KNX_in_Write(), 4, QStringList(Good_Row().size(), QString()));
    Boxes.Calls.clear();
    form->Btn_OKClick(nullptr);
    ASSERT_EQ(form->ModalResult(), mrOk) << Errors().join('|').toStdString();
    EXPECT_TRUE(BytesMatchGoldenFile(Golden("KNX_SetAccess.xml"), Read(KNX_SetAccess_File)));
}

// 511 typed rows and the last one fresh (its Enable "Y" is no text of the
// user's): Insert Row on row 2 opens an empty row 2, and OK stops there. The
// rows below are whole, so the box names the empty row 2 and selects it, not
// the typed row 3 below it; deleted as it advises, OK saves all 511 rows.
TEST_F(KNXTest, InsertRowThenOKNamesTheEmptyRowAndDeletingItSavesEveryTypedRow)
{
    TFKNXAccess *form = Show();
    TLoomColumnGrid *g = form->ACG_KNX_in_Write();
    ASSERT_EQ(g->RowCount(), 513);
    QStringList row = Good_Row();
    for (int r = 1; r <= 511; ++r) {
        // The mnemonic carries the original row number, so the checks after the insert can tell
        // where each row has gone.
        row.last() = QStringLiteral("Valve %1").arg(r);
        Type_Row(g, r, row);
    }
    ASSERT_EQ(g->AllCells(1, 512), QStringLiteral("Y"));
    g->SetRow(2);
    form->Btn_InsRowClick(nullptr);
    EXPECT_EQ(Errors(), QStringList());
    EXPECT_EQ(g->AllCells(2, 2), QString());
    // Rows from 2 on have moved down by one: "Valve 2" is in row 3, and "Valve 511" has taken the
    // place of the fresh row 512.
    EXPECT_EQ(g->AllCells(18, 3), QStringLiteral("Valve 2"));
    EXPECT_EQ(g->AllCells(18, 512), QStringLiteral("Valve 511"));

    form->Btn_OKClick(nullptr);
    EXPECT_EQ(Errors(), QStringList{Rows_Are_Empty_Text(QString(), 2, 2)});
    EXPECT_NE(form->ModalResult(), mrOk);
    EXPECT_EQ(g->Row(), 2);
    // The selection runs from the first column after the fixed ones to the last, so the whole of
    // row 2 is marked.
    EXPECT_EQ(g->Selection(), (TGridRect{g->FixedCols(), 2, g->ColCount() - 1, 2}));
    EXPECT_FALSE(QFileInfo::exists(KNX_SetAccess_File));

    Boxes.Calls.clear();
    Boxes.Answers = {mrYes};
    // No row is set before this click: Delete Row works on the row that OK has just selected, and
    // the confirmation text ending in "2" proves it.
    form->Btn_DelRowClick(nullptr);
    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_TRUE(Boxes.Calls[0].Text.endsWith(QStringLiteral("2"))) << Boxes.Calls[0].Text.toStdString();
    Boxes.Calls.clear();
    form->Btn_OKClick(nullptr);
    EXPECT_EQ(Errors(), QStringList());
    EXPECT_EQ(form->ModalResult(), mrOk);
    const QByteArray saved = Read(KNX_SetAccess_File);
    // The file holds the typed rows and not the fresh one brought in at the end. Rows 1, 2, 3 and
    // 511 cover both sides of the insertion point and the far end.
    EXPECT_EQ(saved.count("<row "), 511);
    for (int r : {1, 2, 3, 511})
        EXPECT_TRUE(saved.contains("Mnemonic=\"Valve " + QByteArray::number(r) + "\"")) << r;
}

TEST_F(KNXTest, EachRuleRefusesWithItsRowAndSentence)
{
    // Columns are given as in the grid, from 1, while the list starts at 0: {14, "1438"} changes
    // element 13, the position.
    auto with = [](std::initializer_list<std::pair<int, const char *>> changes) {
        QStringList row = Good_Row();
        for (const auto &[col, text] : changes)
            row[col - 1] = QLatin1String(text);
        return row;
    };
    // The separator decides how a destination is read: with slashes as a group address, with dots
    // as an individual one, so "1.2.3" passes and "1.2" gets the other sentence. Source addresses
    // also pass as a plain number such as 65535, but "0" is refused while "0.0.0" passes.
    const QString prefix = QStringLiteral("Error row 1!! [KNX in Write] ");
    // Most limits are tried on both sides. Without a bit mode, 1425 + 14 = 1439 passes and 1426 +
    // 14 = 1440 is refused. Lengths are bytes without a bit mode and bits with one: 14 bytes or 14
    // * 8 = 112 bits, and with Extended 255 bytes or 255 * 8 = 2040 bits.
    const std::pair<QStringList, QString> cases[] = {
        {with({}), QString()},
        {with({{14, "1438"}}), prefix + "Position plus Length must be minor or equal to 1439"},
        {with({{2, "0.0.0"}, {3, "31/2047"}}), QString()},
        {with({{2, "65535"}, {3, "31/7/255"}}), QString()},
        {with({{2, "16.0.1"}}), prefix + "Source Address must be a valid KNX Individual Address (Ex. 15.15.255)"},
        {with({{2, "1/1"}}), prefix + "Source Address must be a valid KNX Individual Address (Ex. 15.15.255)"},
        {with({{2, "0"}}), prefix + "Source Address must be a valid KNX Individual Address (Ex. 15.15.255)"},
        {with({{2, "17.1"}}), prefix + "Source Address must be a valid KNX Individual Address (Ex. 15.15.255)"},
        {with({{3, "0/0"}}), prefix + "Destination Address must be a valid KNX Group Address (Ex. 31/2047 or 31/7/255)"},
        {with({{3, "0/0/0"}}), prefix + "Destination Address must be a valid KNX Group Address (Ex. 31/2047 or 31/7/255)"},
        {with({{3, "32/0"}}), prefix + "Destination Address must be a valid KNX Group Address (Ex. 31/2047 or 31/7/255)"},
        {with({{3, "1/8/0"}}), prefix + "Destination Address must be a valid KNX Group Address (Ex. 31/2047 or 31/7/255)"},
        {with({{3, "1.2.3"}}), QString()},
        {with({{3, "1.2"}}), prefix + "Destination Address must be a valid KNX Individual Address (Ex. 15.15.255)"},
        {with({{4, "read"}}), QString()},
        {with({{4, "1023"}}), QString()},
        {with({{4, "1024"}}), prefix + "APCI must be between 0 and 1023 or use the value Read or Write"},
        {with({{5, "low"}}), prefix + "Priority must be System or Urgent or Normal or Low"},
        {with({{6, " "}}), prefix + "Format is not correct"},
        {with({{7, "1x"}}), prefix + "Mul. Factor must be a valid Float"},
        {with({{12, "Y"}, {13, "0"}}), prefix + "Poll Time must be between 1 and 100000000"},
        {with({{12, "y"}, {13, "100000000"}}), QString()},
        {with({{14, ""}}), prefix + "Position must be between 0 and 1438"},
        {with({{15, "8"}}), prefix + "Bit Mode must be \"No\" or between 0 and 7"},
        {with({{15, "no"}, {14, "0"}, {16, "14"}}), QString()},
        {with({{15, "No"}, {14, "0"}, {16, "15"}}), prefix + "Length must be between 1 and 14"},
        {with({{15, "No"}, {14, "0"}, {16, "255"}, {8, "Y"}}), QString()},
        {with({{15, "0"}, {14, "0"}, {16, "113"}}), prefix + "Length must be between 1 and 112"},
        {with({{15, "0"}, {14, "0"}, {16, "2041"}, {8, "y"}}), prefix + "Length must be between 1 and 2040"},
        {with({{15, "No"}, {14, "1425"}, {16, "14"}}), QString()},
        {with({{15, "No"}, {14, "1426"}, {16, "14"}}), prefix + "Position plus Length must be minor or equal to 1439"},
        {with({{17, "-1"}}), prefix + "TimeOut must be between 0 and 100000000 milliseconds"},
        {with({{1, " Y"}, {17, ""}}), prefix + "TimeOut must be between 0 and 100000000 milliseconds"},
    };
    // Letter case is ignored for "read", "no" and "y" but not for the priority "low". An Enable of
    // " Y" still counts as enabled, since its row is checked and refused.
    for (const auto &[row, message] : cases) {
        EXPECT_EQ(OK_With(row), message) << row.join(',').toStdString();
        if (!message.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(KNX_SetAccess_File)) << row.join(',').toStdString();
        }
        // An accepted row leaves a file behind, which would make the next refused case fail its
        // check that nothing was written.
        QFile::remove(KNX_SetAccess_File);
    }
}

TEST_F(KNXTest, FactorTakesEitherSeparatorWhenTheRegionalOneIsAComma)
{
    TFormatSettings comma = TFormatSettings::Invariant();
    // The point becomes the thousand separator here, so "0.5" has to be accepted as a decimal
    // number although the regional settings give the point another meaning.
    comma.DecimalSeparator = u',';
    comma.ThousandSeparator = u'.';
    FormatSettingsGuard guard(comma);
    QStringList row = Good_Row();
    for (const char *factor : {"0,5", "0.5"}) {
        // Element 6 is grid column 7, the factor.
        row[6] = QLatin1String(factor);
        EXPECT_EQ(OK_With(row), QString()) << factor;
    }
    row[6] = QStringLiteral("0.5x");
    EXPECT_EQ(OK_With(row), QStringLiteral("Error row 1!! [KNX in Write] Mul. Factor must be a valid Float"));
}

TEST_F(KNXTest, PriorityFromTheFileIsShownAsOneOfTheFourAndDefaultsFillMissingAttributes)
{
    // Leaves out Enable, Priority, Format, MultiplicationFactor, On_Command, On_Timer and TimeOut.
    // The fifth row is built from this text alone, so its cells show the defaults.
    const char *required = "Source_Address=\"1.1.1\" Destination_Address=\"1/1\" APCI=\"Read\" Extended=\"N\" "
                           "ReTest=\"N\" On_Change=\"N\" Poll_Time=\"\" Position=\"0\" Bit_Mode=\"No\" Length=\"1\" "
                           "Mnemonic=\"\"";
    QByteArray rows;
    for (const char *priority : {"normal", "URGENT", "High", ""})
        rows += QByteArray("<row ") + required + " Priority=\"" + priority + "\"/>";
    rows += QByteArray("<row ") + required + "/>";
    Write(KNX_SetAccess_File, "<BACnet_to_KNX><KNX_in_Read/><KNX_in_Write>" + rows + "</KNX_in_Write></BACnet_to_KNX>");
    TFKNXAccess *form = Show();
    TLoomColumnGrid *g = form->ACG_KNX_in_Write();
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('|').toStdString();
    const QStringList shown = {g->AllCells(5, 1), g->AllCells(5, 2), g->AllCells(5, 3), g->AllCells(5, 4),
                               g->AllCells(5, 5)};
    // Spelling in another case is brought to the list's form; an unknown, empty or missing
    // priority becomes "Normal". This happens on loading: the same "low" typed into the grid is
    // refused by OK.
    EXPECT_EQ(shown, QStringList({"Normal", "Urgent", "Normal", "Normal", "Normal"}));
    EXPECT_EQ(g->AllCells(1, 5), QStringLiteral("Y"));
    EXPECT_EQ(g->AllCells(6, 5), QStringLiteral("None"));
    EXPECT_EQ(g->AllCells(10, 5), QStringLiteral("N"));
    EXPECT_EQ(g->AllCells(17, 5), QStringLiteral("0"));
}

TEST_F(KNXTest, DamagedFileIsReportedByNameAndOnlyOverwrittenWhenConfirmed)
{
    // The second row lacks its required Length.
    const QByteArray damaged =
        "<BACnet_to_KNX><KNX_in_Read/><KNX_in_Write>"
        "<row Source_Address=\"1.1.1\" Destination_Address=\"1/1\" APCI=\"Read\" Extended=\"N\" ReTest=\"N\" "
        "On_Change=\"N\" Poll_Time=\"\" Position=\"0\" Bit_Mode=\"No\" Length=\"1\" Mnemonic=\"a\"/>"
        "<row Source_Address=\"1.1.2\" Destination_Address=\"1/2\" APCI=\"Read\" Extended=\"N\" ReTest=\"N\" "
        "On_Change=\"N\" Poll_Time=\"\" Position=\"1\" Bit_Mode=\"No\" Mnemonic=\"b\"/>"
        "</KNX_in_Write></BACnet_to_KNX>";
    Write(KNX_SetAccess_File, damaged);
    TFKNXAccess *form = Show();
    // One box names both the file and the missing attribute, and the whole row before the damaged
    // one is still loaded.
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].contains(QStringLiteral("KNX_SetAccess.xml")));
    EXPECT_TRUE(Errors()[0].contains(QStringLiteral("Length")));
    EXPECT_EQ(form->ACG_KNX_in_Write()->AllCells(2, 1), QStringLiteral("1.1.1"));
    // No keeps the file unchanged and the dialog open; the same OK answered with Yes replaces it
    // by what the grid holds.
    Boxes.Answers = {mrNo};
    form->Btn_OKClick(nullptr);
    EXPECT_EQ(Read(KNX_SetAccess_File), damaged);
    EXPECT_NE(form->ModalResult(), mrOk);
    Boxes.Answers = {mrYes};
    form->Btn_OKClick(nullptr);
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_NE(Read(KNX_SetAccess_File), damaged);

    // Another dialog's file is refused the same way.
    Write(KNX_SetAccess_File, "<SNMP_Trap><SNMP_Trap_Read/></SNMP_Trap>");
    // The boxes of the first half are still recorded and would spoil the count of one below.
    Boxes.Calls.clear();
    Show();
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].contains(QStringLiteral("KNX_SetAccess.xml")));
}

TEST_F(KNXTest, RowButtonsWorkOnTheWriteTableAndColumnZeroSelectsTheRow)
{
    TFKNXAccess *form = Show();
    TLoomColumnGrid *g = form->ACG_KNX_in_Write();
    Type_Row(g, 1, Good_Row());
    g->SetRow(1);
    form->Btn_CopyRowClick(nullptr);
    // The form keeps a copy flag for each of two tables. The copy was made in the write table, so
    // the read flag has to stay off.
    EXPECT_TRUE(form->Do_Copy_In_Write());
    EXPECT_FALSE(form->Do_Copy_In_Read());
    g->SetRow(3);
    form->Btn_PasteRowClick(nullptr);
    EXPECT_EQ(g->AllCells(18, 3), QStringLiteral("Valve 1"));
    g->SetRow(1);
    Boxes.Answers = {mrYes};
    form->Btn_DelRowClick(nullptr);
    EXPECT_EQ(Boxes.Calls.back().Text, QStringLiteral("Are you sure to delete the Row number 1"));
    // Row 2 was empty and the pasted copy was in row 3, so deleting row 1 brings the empty row to
    // 1 and the copy to 2. The number in column 0 stays with the position and doesn't move with
    // the row.
    EXPECT_EQ(g->AllCells(18, 1), QString());
    EXPECT_EQ(g->AllCells(18, 2), QStringLiteral("Valve 1"));
    EXPECT_EQ(g->AllCells(0, 2), QStringLiteral("2"));

    // A click in column 0 of row 5 selects that one row across to its last column.
    form->Grid_ClickCell(0, 5, 0);
    EXPECT_EQ(g->Selection().Top, 5);
    EXPECT_EQ(g->Selection().Bottom, 5);
    EXPECT_EQ(g->Selection().Right, g->ColCount() - 1);
}

// A table left scrolled to its far columns and rows opens again at its start,
// with the Enable column in sight and the first cell that takes typed text
// (the source address beside the Enable check box) current.
TEST_F(KNXTest, ReopenedAfterOKTheTableShowsItsFirstColumn)
{
    TFKNXAccess *form = Show();
    // The form is made small so that the grid cannot show all its columns and rows at once;
    // otherwise there would be nothing to scroll.
    form->SetBounds(0, 0, 700, 400);
    TLoomColumnGrid *g = form->ACG_KNX_in_Write();
    Type_Row(g, 1, Good_Row());
    g->MoveColRow(g->ColCount() - 1, 40, true, true);
    g->SetLeftCol(g->ColCount() - 2);
    // Makes sure that the grid really has scrolled, as the checks after reopening would prove
    // nothing on a table still at its start.
    ASSERT_GT(g->LeftCol(), g->FixedCols());
    form->Btn_OKClick(nullptr);
    ASSERT_EQ(form->ModalResult(), mrOk) << Errors().join('|').toStdString();
    form = Show();
    EXPECT_EQ(g->LeftCol(), g->FixedCols());
    EXPECT_EQ(g->TopRow(), g->FixedRows());
    EXPECT_EQ(g->Col(), g->FixedCols() + 1);
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(form->ActiveControl(), g);
    // The typed row comes back from the saved file, so the view was reset on a reloaded table and
    // not on an emptied one.
    EXPECT_EQ(g->AllCells(18, 1), QStringLiteral("Valve 1"));
}

} // namespace
