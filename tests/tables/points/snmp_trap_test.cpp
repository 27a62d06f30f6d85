// The SNMP trap dialog of the SNMP agent edition.

#include "points_fixture.h"

#include "platform/ui/comctrls.h"
#include "support/golden.h"
#include "tables/points/snmp_trap_form.h"

namespace {

// Checks the two sheets of the SNMP trap dialog, read and write, which are saved together in
// SNMP_Trap_File. Show loads both grids from that file, the tests type rows and call the button
// and grid handlers directly, and then look at messages, cells and the saved file. Rules apply to
// each row by itself, except for the descriptions, which must differ across both sheets.
class SNMPTrapTest : public PointsTest
{
protected:
    TFSNMP_Trap_Access *Show()
    {
        Converter_Type = 17;
        // An existing form is reused, so anything FormShow does not reset carries over from one
        // Show to the next.
        if (!FSNMP_Trap_Access)
            FSNMP_Trap_Access.Create();
        FSNMP_Trap_Access->FormShow(nullptr);
        return FSNMP_Trap_Access;
    }
    static QStringList Read_Row()
    {
        return {"Y", "Ravine", "Int", "Y", "N", "Y", "1000", "10", "3", "32", "temp1", "192.168.1.125", "Float * 10",
                "Boiler"};
    }
    // The write table has 9 columns against 14 in the read table, so the same field has another
    // number: the description is column 7 here and 11 there, the conversion 8 and 13.
    static QStringList Write_Row()
    {
        return {"Y", "Thimble", "String", "20", "0", "16", "label1", "None", ""};
    }
    QString OK_With(const QStringList &read, const QStringList &write = {})
    {
        TFSNMP_Trap_Access *form = Show();
        Boxes.Calls.clear();
        Type_Row(form->ACG_SNMP_Read(), 1, read);
        // With no write row given, the write grid stays as Show loaded it.
        if (!write.isEmpty())
            Type_Row(form->ACG_SNMP_Write(), 1, write);
        form->SetModalResult(mrNone);
        form->Btn_OKClick(nullptr);
        // Looked up before the file is removed. The removal lets the next case start from empty
        // tables.
        const bool written = QFileInfo::exists(SNMP_Trap_File);
        QFile::remove(SNMP_Trap_File);
        const QString errors = Errors().join(QLatin1Char('|'));
        // Checked for every case: a file is written exactly when there was no message.
        EXPECT_EQ(written, errors.isEmpty()) << errors.toStdString();
        return errors;
    }
    // Takes the row by value and columns by grid number, so the base row stays unchanged.
    static QStringList With(QStringList row, std::initializer_list<std::pair<int, const char *>> changes)
    {
        for (const auto &[col, text] : changes)
            row[col - 1] = QLatin1String(text);
        return row;
    }
};

TEST_F(SNMPTrapTest, SavedTablesMatchTheGoldenFile)
{
    TFSNMP_Trap_Access *form = Show();
    // 256 rows for data plus the header row.
    EXPECT_EQ(form->ACG_SNMP_Read()->RowCount(), 257);
    EXPECT_EQ(form->PageControl1->ActivePageIndex(), 0);
    Type_Row(form->ACG_SNMP_Read(), 1, Read_Row());
    Type_Row(form->ACG_SNMP_Write(), 1, Write_Row());
    form->Btn_OKClick(nullptr);
    ASSERT_EQ(form->ModalResult(), mrOk) << Errors().join('|').toStdString();
    EXPECT_TRUE(BytesMatchGoldenFile(Golden("SNMP_Trap.xml"), Read(SNMP_Trap_File)));
}

TEST_F(SNMPTrapTest, RulesOfReadAndWriteRows)
{
    // The prefix names the sheet, since both sheets have a row 1.
    const QString r = QStringLiteral("Error row 1!! [SNMP Read] ");
    const QString w = QStringLiteral("Error row 1!! [SNMP Write] ");
    const QString names = QStringLiteral("(allowed characters are \"a\"..\"z\", \"A\"..\"Z\" and \"0\"..\"9\")");
    // Descriptions follow the character rule of community names and must also start with a
    // lowercase letter, so "Temp1" and "1temp" both fail.
    const QString desc = names + QStringLiteral(". First character must be a letter and must be lowercase");
    // Each case holds a read row, a write row or nothing, and the expected message. The length
    // limit depends on the type: Int, in any letter case, allows 1 to 32 bits, while other types,
    // even "Other", allow 1 to 16 bytes. Start bit 3 with 32 bits passes, so the two are not added
    // up. The time counts only while column 6 is "Y", and a disabled row is skipped both for its
    // own rules and for the comparison of descriptions.
    const std::tuple<QStringList, QStringList, QString> cases[] = {
        {Read_Row(), Write_Row(), QString()},
        {With(Read_Row(), {{11, "Temp1"}}), {}, r + "Description is not correct " + desc},
        {With(Read_Row(), {{11, "1temp"}}), {}, r + "Description is not correct " + desc},
        {With(Read_Row(), {{11, "te mp"}}), {}, r + "Description is not correct " + desc},
        {With(Read_Row(), {{11, "te_mp"}}), {}, r + "Description is not correct " + desc},
        {With(Read_Row(), {{2, "my-com"}}), {}, r + "Community Name is not correct " + names},
        {Read_Row(), With(Write_Row(), {{2, "my-com"}}), w + "Community Name is not correct " + names},
        {Read_Row(), With(Write_Row(), {{7, "Label"}}), w + "Descrtiption is not correct " + desc},
        {With(Read_Row(), {{3, "String"}, {10, "16"}}), {}, r + "Start Bit must be 0 if Type is String"},
        {With(Read_Row(), {{3, "String"}, {9, "0"}, {10, "16"}}), {}, QString()},
        {With(Read_Row(), {{3, "String"}, {9, "0"}, {10, "17"}}), {}, r + "Num Bits/Bytes must be between 1 and 16 bytes"},
        {With(Read_Row(), {{3, "Other"}, {9, "0"}, {10, "17"}}), {}, r + "Num Bits/Bytes must be between 1 and 16 bytes"},
        {With(Read_Row(), {{3, "int"}, {10, "32"}}), {}, QString()},
        {With(Read_Row(), {{10, "33"}}), {}, r + "Num Bits/Bytes must be between 1 and 32 bits"},
        {Read_Row(), With(Write_Row(), {{3, "Int"}, {6, "33"}}), w + "Num Bits/Bytes must be between 1 and 32 bits"},
        {With(Read_Row(), {{7, "0"}}), {}, r + "Time must be between 1 and 1000000000 ms"},
        {With(Read_Row(), {{7, "1000000000"}}), {}, QString()},
        {With(Read_Row(), {{6, "N"}, {7, "0"}}), {}, QString()},
        {With(Read_Row(), {{3, " "}}), {}, r + "Type must be selected"},
        {With(Read_Row(), {{8, ""}}), {}, r + "Position must be selected"},
        {With(Read_Row(), {{9, ""}}), {}, r + "Start Bit must be selected"},
        {With(Read_Row(), {{12, "1.2.3"}}), {}, r + "IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
        {With(Read_Row(), {{13, ""}}), {}, r + "Conversion must be selected"},
        {Read_Row(), With(Write_Row(), {{8, ""}}), w + "Conversion must be selected"},
        {Read_Row(), With(Write_Row(), {{7, "temp1"}}), QStringLiteral("Error!! The Descriptions must be all differents")},
        {Read_Row(), With(Write_Row(), {{1, "N"}, {7, "temp1"}}), QString()},
        {Read_Row(), With(Write_Row(), {{7, "Temp1"}, {1, "n"}}), QString()},
    };
    for (const auto &[read, write, message] : cases)
        EXPECT_EQ(OK_With(read, write), message) << read.join(',').toStdString() << " / " << write.join(',').toStdString();
}

TEST_F(SNMPTrapTest, TwoEnabledRowsWithEmptyDescriptionsClash)
{
    TFSNMP_Trap_Access *form = Show();
    // An empty description passes the character rule, so both rows reach the comparison and clash
    // there.
    Type_Row(form->ACG_SNMP_Read(), 1, With(Read_Row(), {{11, ""}}));
    Type_Row(form->ACG_SNMP_Read(), 2, With(Read_Row(), {{11, ""}}));
    form->Btn_OKClick(nullptr);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error!! The Descriptions must be all differents")});
}

TEST_F(SNMPTrapTest, ColumnZeroNumbersTheEnabledRows)
{
    // Row 1 and row 3 have no Enable attribute and load as enabled, while the lowercase "n"
    // disables row 2. Row 4 is not in the file but still gets number 3, so unused rows count as
    // enabled too.
    Write(SNMP_Trap_File, "<SNMP_Trap><SNMP_Trap_Read>"
                          "<row Community_Name=\"a\"/><row Enable=\"n\" Community_Name=\"b\"/><row Community_Name=\"c\"/>"
                          "</SNMP_Trap_Read><SNMP_Trap_Write/></SNMP_Trap>");
    TFSNMP_Trap_Access *form = Show();
    TLoomColumnGrid *g = form->ACG_SNMP_Read();
    EXPECT_EQ(QStringList({g->AllCells(0, 1), g->AllCells(0, 2), g->AllCells(0, 3), g->AllCells(0, 4)}),
              QStringList({"1", "", "2", "3"}));
    EXPECT_EQ(g->AllCells(13, 1), QStringLiteral("None"));

    // Ticking row 2 again renumbers; inserting a row does not, until the next click.
    g->SetAllCells(1, 2, QStringLiteral("Y"));
    // Setting the cell does not run the handler, so the click is passed on by hand, here with
    // column before row.
    g->OnCheckBoxClick(g, 1, 2, true);
    EXPECT_EQ(QStringList({g->AllCells(0, 1), g->AllCells(0, 2), g->AllCells(0, 3)}), QStringList({"1", "2", "3"}));
    // The new row goes in at the selected row, which pushes "b" from row 2 down to row 3.
    g->SetRow(2);
    form->Btn_InsRowClick(nullptr);
    EXPECT_EQ(g->AllCells(0, 2), QStringLiteral("2"));
    EXPECT_EQ(g->AllCells(2, 3), QStringLiteral("b"));
    g->SetAllCells(1, 2, QStringLiteral("N"));
    // Unticking the inserted row brings the numbers up to date: row 2 goes blank and "b" in row 3
    // becomes 2.
    g->OnCheckBoxClick(g, 1, 2, false);
    EXPECT_EQ(QStringList({g->AllCells(0, 1), g->AllCells(0, 2), g->AllCells(0, 3)}), QStringList({"1", "", "2"}));
}

TEST_F(SNMPTrapTest, RowButtonsWorkOnTheActiveSheet)
{
    TFSNMP_Trap_Access *form = Show();
    Type_Row(form->ACG_SNMP_Read(), 1, Read_Row());
    // Copy works on the selected row, so a row is selected before each button is used.
    form->ACG_SNMP_Read()->SetRow(1);
    form->Btn_CopyRowClick(nullptr);
    EXPECT_TRUE(form->Do_Copy_In_Read());
    // From here on the same buttons act on the write grid.
    form->PageControl1->SetActivePageIndex(1);
    form->ACG_SNMP_Write()->SetRow(1);
    // The write table's own copy flag is not set.
    form->Btn_PasteRowClick(nullptr);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error!!! Copy a valid row before Paste it")});
    Type_Row(form->ACG_SNMP_Write(), 1, Write_Row());
    form->Btn_CopyRowClick(nullptr);
    EXPECT_TRUE(form->Do_Copy_In_Write());
    // Copying on one sheet clears the flag of the other, so at most one of them can be pasted
    // from.
    EXPECT_FALSE(form->Do_Copy_In_Read());
    QString hint;
    form->ACG_SNMP_Write()->OnGridHint(form->ACG_SNMP_Write(), 0, 8, hint);
    EXPECT_EQ(hint, QStringLiteral("Select the Data Conversion from Int to Float"));
    // Outside the header the handler empties the hint instead of keeping the previous text.
    form->ACG_SNMP_Write()->OnGridHint(form->ACG_SNMP_Write(), 1, 8, hint);
    EXPECT_EQ(hint, QString());
    // Show reuses the form, and the golden file test expects the first sheet to be active.
    form->PageControl1->SetActivePageIndex(0);
}

} // namespace
