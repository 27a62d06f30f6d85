// The CAN receive and send frame table dialogs.

#include "frames_fixture.h"

#include "support/golden.h"
#include "support/table_end_texts.h"
#include "tables/frames/can_frame_forms.h"

namespace {

class CANFramesTest : public FramesTest
{
protected:
    template <class Form>
    Form *Show(TFormOnDemand<Form> &instance)
    {
        Converter_Type = converter::CAN;
        if (!instance.Existing())
            instance.Create();
        Boxes.Calls.clear();
        instance->SetModalResult(mrNone);
        instance->FormShow(nullptr);
        return instance;
    }
    // OK on a receive table holding only `cells` in row 1; the error shown, empty when it passed.
    QString Ok_With(const QStringList &cells)
    {
        TFCAN_Rec_Frames *form = Show(FCAN_Rec_Frames);
        Type_Row(form->sga(), 1, cells);
        form->bitbtn1Click(nullptr);
        return Errors().join(QLatin1Char('|'));
    }
};

TEST_F(CANFramesTest, CobIdRangeFollowsTheTypeAndTheIntegerRule)
{
    const QString a = QStringLiteral("2.0A (11 bits)"), b = QStringLiteral("2.0B (29 bits)");
    const QString cob11 = QStringLiteral("Error row 1!! CAN Cob-Id must be between 0x000 and 0x7FF");
    const QString cob29 = QStringLiteral("Error row 1!! CAN Cob-Id must be between 0x000 and 0x1FFFFFFF");
    const QString type = QStringLiteral("Error row 1!! Cob-Id Type must be 2.0A (11 bits) or 2.0B (29 bits)");
    const std::pair<QStringList, QString> cases[] = {
        {{"0x7FF", a, "8", "0"}, ""},
        {{"0X7ff", a, "8", "0"}, ""},
        {{"$7ff", a, "8", "0"}, ""},
        {{"x7FF", a, "8", "0"}, ""},
        {{" 2047", a, "8", "0"}, ""},
        {{"0", a, "1", "0"}, ""},
        {{"0x800", a, "8", "0"}, cob11},
        {{"7FF", a, "8", "0"}, cob11},          // hexadecimal digits need their prefix
        {{"0x", a, "8", "0"}, cob11},           // a prefix without digits is no number
        {{"2047 ", a, "8", "0"}, cob11},        // nothing may follow the digits
        {{"-1", a, "8", "0"}, cob11},
        {{"0x1FFFFFFF", b, "8", "0"}, ""},
        {{"0x20000000", b, "8", "0"}, cob29},
        {{"0x1FFFFFFFF", b, "8", "0"}, cob29},  // beyond 32 bits: no number, no wrap
        {{"0xFFFFFFFF", b, "8", "0"}, cob29},
        {{"99999999999", b, "8", "0"}, cob29},
        {{"abc", b, "8", "0"}, cob29},
        {{"0x7FF", "2.0a (11 BITS) ", "8", "0"}, ""},   // the type is compared trimmed, in capitals
        {{"0x800", "anything", "8", "0"}, ""},          // any other type is the 29-bit format
        {{"0x800", "", "8", "0"}, type},                // the type is tested before the range
        {{"abc", "  ", "8", "0"}, type},
        {{"1", a, "0", "0"}, "Error row 1!! CAN Dimension must be between 1 and 8"},
        {{"1", a, "9", "0"}, "Error row 1!! CAN Dimension must be between 1 and 8"},
        {{"1", a, "8", "10000000"}, ""},
        {{"1", a, "8", "10000001"}, "Error row 1!! TimeOut must be between 0 and 10000000 ms"},
        {{"1", a, "8", ""}, "Error row 1!! TimeOut must be between 0 and 10000000 ms"},
    };
    for (const auto &[cells, message] : cases) {
        EXPECT_EQ(Ok_With(cells), message) << cells.join(',').toStdString();
        EXPECT_EQ(FCAN_Rec_Frames->ModalResult(), message.isEmpty() ? mrOk : mrNone);
    }
}

TEST_F(CANFramesTest, RefusalWritesNothingAndAGoodTableIsSavedUpToTheFirstEmptyCobId)
{
    TFCAN_Rec_Frames *form = Show(FCAN_Rec_Frames);
    TLoomColumnGrid *g = form->sga();
    EXPECT_EQ(g->RowCount(), 501);
    EXPECT_EQ(g->AllCells(0, 500), QStringLiteral("500"));
    Type_Row(g, 1, {"0x7FF", "2.0A (11 bits)", "8", "1000", "Boiler"});
    Type_Row(g, 2, {"0", "2.0B (29 bits)", "4", "10000000", ""});
    Type_Row(g, 4, {"0x800", "2.0A (11 bits)", "8", "0", "below the gap"});
    Type_Row(g, 2, {"0", "2.0B (29 bits)", "4", "10000001", ""});
    form->bitbtn1Click(nullptr);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error row 2!! TimeOut must be between 0 and 10000000 ms")});
    EXPECT_FALSE(QFileInfo::exists(CAN_Rec_Frames_File));

    // Row 2 passes now, but row 3 has no Cob-Id: the file would end there and
    // the whole row 4 be lost unseen. OK names the empty row 3, selects it
    // and writes nothing.
    g->SetAllCells(4, 2, QStringLiteral("10000000"));
    Boxes.Calls.clear();
    form->bitbtn1Click(nullptr);
    EXPECT_EQ(Errors(), QStringList{Rows_Are_Empty_Text(QString(), 3, 3)});
    EXPECT_EQ(form->ModalResult(), mrNone);
    EXPECT_EQ(g->Row(), 3);
    EXPECT_EQ(g->Selection(), (TGridRect{1, 3, g->ColCount() - 1, 3}));
    EXPECT_FALSE(QFileInfo::exists(CAN_Rec_Frames_File));

    // Delete Row on the selected row 3 takes it away; the row typed below it
    // moves up and is checked now, its Cob-Id too big for 11 bits.
    Boxes.Calls.clear();
    Boxes.Answers = {mrYes};
    form->Btn_DelRowClick(nullptr);
    EXPECT_EQ(g->AllCells(5, 3), QStringLiteral("below the gap"));
    form->bitbtn1Click(nullptr);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error row 3!! CAN Cob-Id must be between 0x000 and 0x7FF")});
    EXPECT_FALSE(QFileInfo::exists(CAN_Rec_Frames_File));

    // That row deleted too, the table is the two good frames.
    Boxes.Answers = {mrYes};
    g->SetRow(3);
    form->Btn_DelRowClick(nullptr);
    EXPECT_EQ(g->AllCells(1, 3), QString());
    Boxes.Calls.clear();
    form->bitbtn1Click(nullptr);
    EXPECT_EQ(Errors(), QStringList());
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_TRUE(BytesMatchGoldenFile(Golden("CAN_Rec_Frames.xml"), Read(CAN_Rec_Frames_File)));

    // The next showing brings the two frames back as written, hexadecimal text included.
    form = Show(FCAN_Rec_Frames);
    EXPECT_EQ(form->sga()->AllCells(1, 1), QStringLiteral("0x7FF"));
    EXPECT_EQ(form->sga()->AllCells(5, 1), QStringLiteral("Boiler"));
    EXPECT_EQ(form->sga()->AllCells(1, 3), QString());
}

TEST_F(CANFramesTest, SendTableWithAnEmptySendTypeIsSaved)
{
    TFCAN_Send_Frame *form = Show(FCAN_Send_Frame);
    Type_Row(form->sga(), 1, {"$100", "2.0B (29 bits)", "2", "On Timer", "500", "Pump"});
    Type_Row(form->sga(), 2, {"5", "2.0A (11 bits)", "1", "", "-1", ""});
    form->bitbtn1Click(nullptr);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error row 2!! TimeOut must be between 0 and 10000000 ms")});
    form->sga()->SetAllCells(5, 2, QStringLiteral("0"));
    form->bitbtn1Click(nullptr);
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_TRUE(BytesMatchGoldenFile(Golden("CAN_Send_Frames.xml"), Read(CAN_Send_Frames_File)));
}

TEST_F(CANFramesTest, ACobIdOfBlanksIsARowNotTheEndOfTheTable)
{
    // The Cob-ID is tested for emptiness as it is: a blank one belongs to the
    // table and is refused, instead of silently dropping every row below it.
    TFCAN_Rec_Frames *form = Show(FCAN_Rec_Frames);
    Type_Row(form->sga(), 1, {" ", "2.0A (11 bits)", "8", "0"});
    Type_Row(form->sga(), 2, {"1", "2.0A (11 bits)", "8", "0"});
    form->bitbtn1Click(nullptr);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error row 1!! CAN Cob-Id must be between 0x000 and 0x7FF")});
    EXPECT_FALSE(QFileInfo::exists(CAN_Rec_Frames_File));
}

TEST_F(CANFramesTest, DamagedFilesAreReportedWithTheirNameAndKeptUntilTheUserAgrees)
{
    const std::pair<QByteArray, QString> files[] = {
        // A row without TimeOut: the rows before it are shown.
        {"<PROFINET_to_Receive_CAN><Receive_Frames>"
         "<row Cob_Id=\"1\" Type=\"2.0A (11 bits)\" Dimension=\"8\" TimeOut=\"0\" Mnemonic=\"a\"/>"
         "<row Cob_Id=\"2\" Type=\"2.0A (11 bits)\" Dimension=\"8\" Mnemonic=\"b\"/>"
         "</Receive_Frames></PROFINET_to_Receive_CAN>",
         "CAN_Rec_Frames.xml: Receive_Frames, row 2: the attribute \"TimeOut\" is missing; the rows from 2 on are not shown"},
        {"<PROFINET_to_Receive_CAN><Frames/></PROFINET_to_Receive_CAN>",
         "CAN_Rec_Frames.xml: the section \"Receive_Frames\" is missing"},
        {"<PROFINET_to_Send_CAN><Send_Frames/></PROFINET_to_Send_CAN>", "CAN_Rec_Frames.xml: not a table file"},
        {"<PROFINET_to_Receive_CAN><Receive_Frames>", "CAN_Rec_Frames.xml"},
    };
    for (const auto &[bytes, message] : files) {
        Write(CAN_Rec_Frames_File, bytes);
        TFCAN_Rec_Frames *form = Show(FCAN_Rec_Frames);
        ASSERT_EQ(Errors().size(), 1) << bytes.constData();
        EXPECT_TRUE(Errors()[0].contains(message)) << Errors()[0].toStdString();
        EXPECT_EQ(form->Load_Error(), Errors()[0]);
        // OK asks first; No keeps the file as it was.
        Boxes.Answers = {mrNo};
        form->bitbtn1Click(nullptr);
        EXPECT_EQ(Boxes.Calls.back().Icon, TMsgIcon::Warning);
        EXPECT_TRUE(Boxes.Calls.back().Text.contains(QStringLiteral("CAN_Rec_Frames.xml")));
        EXPECT_EQ(Read(CAN_Rec_Frames_File), bytes);
        EXPECT_EQ(form->ModalResult(), mrNone);
    }
    // The rows read before the damage stay and are written on consent.
    Write(CAN_Rec_Frames_File, files[0].first);
    TFCAN_Rec_Frames *form = Show(FCAN_Rec_Frames);
    EXPECT_EQ(form->sga()->AllCells(5, 1), QStringLiteral("a"));
    Boxes.Answers = {mrYes};
    form->bitbtn1Click(nullptr);
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_TRUE(Read(CAN_Rec_Frames_File).contains("Mnemonic=\"a\""));
    EXPECT_FALSE(Read(CAN_Rec_Frames_File).contains("Mnemonic=\"b\""));
}

TEST_F(CANFramesTest, TextsGridAndRowButtons)
{
    TFCAN_Send_Frame *form = Show(FCAN_Send_Frame);
    EXPECT_EQ(form->Caption(), QStringLiteral("Send CAN Frames"));
    EXPECT_EQ(form->ClientWidth(), 759);
    EXPECT_EQ(form->ClientHeight(), 337);
    TLoomColumnGrid *g = form->sga();
    const QStringList headers = {"N", "Cob-ID", "Type", "Dimension", "Send Frame Type", "Timer Send", "Mnemonic"};
    const int widths[] = {64, 110, 85, 71, 106, 85, 210};
    for (int c = 0; c < headers.size(); ++c) {
        EXPECT_EQ(g->AllCells(c, 0), headers[c]);
        // A pick-list column grows where its combo editor needs the room to
        // show its longest item ("On Data Change") at the default font.
        const TGridColumnItem *item = g->Columns()->Items(c);
        if (c > 0 && item->ComboItems()->Count() > 0)
            EXPECT_GE(g->ColWidths(c), widths[c]) << c;
        else
            EXPECT_EQ(g->ColWidths(c), widths[c]) << c;
    }
    EXPECT_EQ(g->Columns()->Items(2)->Editor(), edComboList);
    EXPECT_EQ(g->Columns()->Items(1)->Color(), TColor(0xFEFAE0));
    EXPECT_EQ(g->Columns()->Items(5)->Color(), TColor(0xCAFFCA));

    Type_Row(g, 1, {"1"});
    Type_Row(g, 2, {"2"});
    g->SetRow(1);
    Boxes.Answers = {mrYes};
    form->Btn_DelRowClick(nullptr);
    EXPECT_EQ(Boxes.Calls.back().Text, QStringLiteral("Are you sure to delete the Row number 1"));
    EXPECT_EQ(g->AllCells(1, 1), QStringLiteral("2"));
    EXPECT_EQ(g->AllCells(0, 1), QStringLiteral("1"));
    form->Btn_InsRowClick(nullptr);
    EXPECT_EQ(g->AllCells(1, 1), QString());
    EXPECT_EQ(g->AllCells(1, 2), QStringLiteral("2"));
}

} // namespace
