// The J1939 and NMEA 2000 PGN dialogs: their byte totals and row rules, the
// transmit file's reading rules, row copy and paste, the files they write and
// the J1939 image built from them.

#include "pgn_fixture.h"

#include "app/converter_types.h"
#include "image/build/bin_configuration.h"
#include "image/image_test_util.h"
#include "support/golden.h"
#include "support/table_end_texts.h"
#include "tables/frames/j1939_forms.h"
#include "tables/frames/nmea_forms.h"

namespace {

class J1939Test : public PgnTablesTest
{
protected:
    // The converter type is set before the dialog is shown, so that the form loads under the right
    // protocol.
    TFReceiveJ1939 *Receive()
    {
        Converter_Type = converter::J1939;
        return Show(FReceiveJ1939);
    }
    TFTransmitJ1939 *Transmit()
    {
        Converter_Type = converter::J1939;
        return Show(FTransmitJ1939);
    }
    // OK on a dialog; the error boxes it showed.
    template <class T>
    QStringList Ok(T *form)
    {
        // Earlier boxes are dropped, so the result holds only what this press showed. Errors
        // raised while a file was loading have to be checked before calling this.
        Boxes.Calls.clear();
        form->SetModalResult(mrNone);
        form->Btn_OKClick(nullptr);
        return Errors();
    }
};

// DP, PGN, SA, TP, Start, N, Cancel, On Request, Time, Mnemonic.
QStringList Rx(const char *start = "", const char *n = "", const char *tp = "N")
{
    // With the default arguments the start and byte count are empty and the transport flag is N,
    // the kind of row that counts as 8 bytes.
    return {"0", "0xFEF1", "0", tp, start, n, "N", "N", "1000", ""};
}

TEST_F(J1939Test, ReceiveRowsWithoutTransportCountEightUpTo1440)
{
    TFReceiveJ1939 *form = Receive();
    EXPECT_EQ(form->NUM_BYTE_IN, 1440);
    // Row 0 is not a data row, so 512 rows can be typed and the byte limit is reached long before
    // the grid is full.
    EXPECT_EQ(form->sga()->RowCount(), 513);
    for (int r = 1; r <= 180; ++r)
        Type_Row(form->sga(), r, Rx());
    // 180 rows of 8 bytes make exactly 1440, which still passes; row 181 brings the sum to 1448.
    EXPECT_EQ(Ok(form), QStringList());
    EXPECT_EQ(form->ModalResult(), mrOk);
    // Removed so that the existence check further down proves the refused OK wrote nothing.
    QFile::remove(J1939_Rec_Frames_File);

    Type_Row(form->sga(), 181, Rx());
    EXPECT_EQ(Ok(form), QStringList{QStringLiteral("Error!! Too many bytes of data, the max number is 1440")});
    EXPECT_FALSE(QFileInfo::exists(J1939_Rec_Frames_File));
}

TEST_F(J1939Test, ReceiveRowRules)
{
    struct TCase
    {
        QStringList Row;
        const char *Message;
    };
    // The column counts from 1 as in the grid. The row is taken by value, so calls can be nested
    // to change several cells while the source stays as it was.
    auto with = [](QStringList row, int col, const char *text) {
        row[col - 1] = QLatin1String(text);
        return row;
    };
    // Without transport, start plus count must stay below 9: 2 + 4 passes and 1 + 8 does not. With
    // transport the sum may reach 1785, so 1000 + 785 passes and 1000 + 786 fails. The 0x7FFFFFFF
    // rows guard the addition itself: 1 + 2147483647 does not fit a signed 32-bit integer, and a
    // wrapped negative sum must not pass for a small one.
    const TCase cases[] = {
        {Rx("2", "4"), ""},
        {Rx("1", "8"), "Error in row 2!! The Number Bytes plus Start Byte must be minor of 9"},
        {Rx("0", "4"), "Error in row 2!! The Start Byte must be between 1 and 8"},
        {Rx("1", "9"), "Error in row 2!! The Number Bytes must be between 1 and 8"},
        {Rx("1", ""), "Error in row 2!! Start Byte and Number Bytes must be both compiled"},
        {Rx(" ", "3"), "Error in row 2!! Start Byte and Number Bytes must be both compiled"},
        {Rx("1000", "785", "Y"), ""},
        {Rx("1000", "786", "Y"), "Error in row 2!! Start Byte plus Number Bytes must be between 0 and 1785"},
        {Rx("1786", "0", "Y"), "Error in row 2!! Start Byte must be between 0 and 1785"},
        {Rx("0x7FFFFFFF", "0x7FFFFFFF", "Y"), "Error in row 2!! Start Byte must be between 0 and 1785"},
        {Rx("1", "0x7FFFFFFF", "Y"), "Error in row 2!! Start Byte plus Number Bytes must be between 0 and 1785"},
        {Rx("0", "-1", "Y"), "Error in row 2!! Start Byte plus Number Bytes must be between 0 and 1785"},
        {with(Rx(), 1, ""), "Error in row 2!! Data Page must be 0 or 1"},
        {with(Rx(), 1, "2"), "Error in row 2!! Data Page must be 0 or 1"},
        {with(Rx(), 2, "0xFFFF"), ""},
        {with(Rx(), 2, "65536"), "Error in row 2!! PGN must be between 0x0000 and 0xFFFF"},
        {with(Rx(), 2, " "), "Error in row 2!! PGN must be between 0x0000 and 0xFFFF"},
        {with(Rx(), 3, "240"), "Error in row 2!! Source Address must be between 0 and 239"},
        // The request time is looked at only when requests are on.
        {with(Rx(), 9, "x"), ""},
        {with(with(Rx(), 8, "Y"), 9, "10000001"), "Error in row 2!! Time(ms) must be between 0 and 10000000"},
        {with(with(Rx(), 8, "Y"), 9, "0"), ""},
    };
    TFReceiveJ1939 *form = Receive();
    // Row 1 stays valid throughout, so that each message has to name row 2.
    Type_Row(form->sga(), 1, Rx());
    for (const TCase &c : cases) {
        Type_Row(form->sga(), 2, c.Row);
        // An empty expected message means that no error box was shown, since joining an empty list
        // gives an empty string.
        EXPECT_EQ(Ok(form).join(QString()), QLatin1String(c.Message)) << c.Row.join(',').toStdString();
    }
}

TEST_F(J1939Test, TransmitRowRulesAndTheByteTotal)
{
    // Priority, DP, PGN, SA, N Bytes, Request, Data Change, On Timer, Send Timer, Mnemonic.
    const QStringList good = {"6", "0", "65226", "3", "8", "N", "N", "Y", "100", ""};
    // Copies the valid row and changes one cell, so each case breaks at most one rule; the column
    // counts from 1.
    auto with = [&good](int col, const char *text) {
        QStringList row = good;
        row[col - 1] = QLatin1String(text);
        return row;
    };
    // The limits differ from the receive side: the PGN goes up to 131071 rather than 65535, and
    // the source address up to 255 rather than 239. A byte count of 0 is accepted.
    const std::pair<QStringList, const char *> cases[] = {
        {with(1, "8"), "Error in row 1!! Priority must be between 0 and 7"},
        {with(2, ""), "Error in row 1!! Data Page must be 0 or 1"},
        {with(2, "3"), "Error in row 1!! Data Page must be 0 or 1"},
        {with(3, "131071"), ""},
        {with(3, "131072"), "Error in row 1!! PGN must be between 0x00000 and 0x1FFFF"},
        {with(4, "255"), ""},
        {with(4, "256"), "Error in row 1!! Source Address must be between 0 and 255"},
        {with(5, "0"), ""},
        {with(5, "513"), "Error in row 1!! Num Byte must be between 0 and 512"},
        {with(5, "512"), ""},
        {with(9, "0"), "Error in row 1!! Send Timer must be between 1 and 65535 ms"},
        {with(9, "65536"), "Error in row 1!! Send Timer must be between 1 and 65535 ms"},
    };
    TFTransmitJ1939 *form = Transmit();
    EXPECT_EQ(form->NUM_BYTE_OUT, 512);
    for (const auto &[row, message] : cases) {
        Type_Row(form->sga(), 1, row);
        EXPECT_EQ(Ok(form).join(QString()), QLatin1String(message)) << row.join(',').toStdString();
    }
    // Both counts are allowed for a single row, but 500 + 13 = 513 is one more than the table may
    // hold.
    Type_Row(form->sga(), 1, with(5, "500"));
    Type_Row(form->sga(), 2, with(5, "13"));
    EXPECT_EQ(Ok(form), QStringList{QStringLiteral("Error!! Too many bytes of data, the max number is 512")});
}

TEST_F(J1939Test, TransmitFileRulesOnLoadAndTheFlagsWrittenBack)
{
    // The single transmission type of the NMEA 2000 files wins over the flags;
    // a missing byte count reads "8".
    Write(J1939_Send_Frames_File, "<Transmit_J1939><row Priority=\"6\" DP=\"0\" PGN=\"65226\" SA=\"3\" "
                                  "T_Type=\"On Timer\" On_Request=\"Y\" SendTimer=\"100\"/>"
                                  "<row PGN=\"1\" On_Data_Change=\"Y\" T_Type=\"\"/>"
                                  "<row PGN=\"2\" TP_NByte=\"\" On_Request=\"Y\"/></Transmit_J1939>");
    // The file had to be written before this call, because the showing is what loads it into the
    // grid.
    TFTransmitJ1939 *form = Transmit();
    EXPECT_EQ(Errors(), QStringList());
    TLoomColumnGrid *g = form->sga();
    // T_Type "On Timer" sets the timer flag and overrules On_Request="Y", which therefore shows as
    // N. The absent byte count shows as 8.
    EXPECT_EQ(QStringList({g->AllCells(5, 1), g->AllCells(6, 1), g->AllCells(7, 1), g->AllCells(8, 1)}),
              QStringList({"8", "N", "N", "Y"}));
    // An empty T_Type still counts as given: it overrules On_Data_Change="Y" and leaves all three
    // flags at N.
    EXPECT_EQ(QStringList({g->AllCells(6, 2), g->AllCells(7, 2), g->AllCells(8, 2)}), QStringList({"N", "N", "N"}));
    // With no T_Type attribute the flag On_Request="Y" is kept. An empty TP_NByte reads as 8 just
    // like a missing one, while the missing priority stays empty.
    EXPECT_EQ(QStringList({g->AllCells(5, 3), g->AllCells(6, 3), g->AllCells(1, 3)}), QStringList({"8", "Y", ""}));

    // Row 2 emptied, row 3 (with its PGN) would be lost behind it: OK names
    // the empty row 2, makes it current and leaves the file as it was.
    const QByteArray before = Read(J1939_Send_Frames_File);
    for (int c = 1; c <= 10; ++c)
        g->SetAllCells(c, 2, QString());
    EXPECT_EQ(Ok(form), QStringList{Rows_Are_Empty_Text(QString(), 2, 2)});
    EXPECT_EQ(form->ModalResult(), mrNone);
    // The selection moves to the row the message names, so the user lands where the gap is.
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(Read(J1939_Send_Frames_File), before);
    // Row 3 emptied as well, the table is row 1 with its flags written back.
    for (int c = 1; c <= 10; ++c)
        g->SetAllCells(c, 3, QString());
    EXPECT_EQ(Ok(form), QStringList());
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_TRUE(BytesMatchGoldenFile(Frames_Golden("J1939_Send_Frames.xml"), Read(J1939_Send_Frames_File)));
}

TEST_F(J1939Test, SavedTablesBuildTheJ1939Image)
{
    image_test::TProject project(converter::J1939);
    project.Write(QStringLiteral("ParGen.xml"),
                  QStringLiteral("<Par_Gen><BACnet_Type>0</BACnet_Type><J1939_BAUDRATE>5</J1939_BAUDRATE>"
                                 "<J1939_TIMEOUT>5</J1939_TIMEOUT><J1939_PEER_TO_PEER>1</J1939_PEER_TO_PEER></Par_Gen>"));
    TFReceiveJ1939 *rx = Receive();
    // Requests are on in this row, so its 1000 ms should reach the image; start and count are left
    // empty to show the 8 bytes being filled in.
    Type_Row(rx->sga(), 1, {"0", "0xFEF1", "0", "N", "", "", "Y", "Y", "1000", "speed"});
    Type_Row(rx->sga(), 2, {"1", "65226", "239", "Y", "2", "20", "N", "N", "1000", ""});
    EXPECT_EQ(Ok(rx), QStringList());
    EXPECT_TRUE(BytesMatchGoldenFile(Frames_Golden("J1939_Rec_Frames.xml"), Read(J1939_Rec_Frames_File)));
    TFTransmitJ1939 *tx = Transmit();
    Type_Row(tx->sga(), 1, {"6", "0", "65226", "3", "8", "N", "N", "Y", "100", ""});
    EXPECT_EQ(Ok(tx), QStringList());

    ASSERT_NO_THROW(Create_Bin_Configuration());
    ASSERT_NO_THROW(Save_Bin_Files());
    const QByteArray bank = project.Read_Bin(QStringLiteral("bank1.bin"));
    // Makes sure the bank reaches past the first transmit entry, so that the reads below stay
    // inside the array.
    ASSERT_GT(bank.size(), 83968 + 32);
    auto u32 = [&bank](int o) {
        return uint32_t(uint8_t(bank[o])) | uint32_t(uint8_t(bank[o + 1])) << 8 | uint32_t(uint8_t(bank[o + 2])) << 16
               | uint32_t(uint8_t(bank[o + 3])) << 24;
    };
    auto u16 = [&bank](int o) { return unsigned(uint8_t(bank[o])) | unsigned(uint8_t(bank[o + 1])) << 8; };
    // The tables lie 16384 bytes apart, which is room for 512 receive entries of 32 bytes, as many
    // as the receive grid has data rows.
    const int r1 = 67584, r2 = 67584 + 32, t1 = 83968;
    // The PGN sits above an 8-bit source address, which is 0 in this row, hence the factor 256.
    EXPECT_EQ(u32(r1), 0xFEF1u * 256u);
    EXPECT_EQ(u16(r1 + 16), 8u);
    EXPECT_EQ(u32(r1 + 20), 1000u);
    // Data page 1 adds 65536 to the PGN, which puts it in the bit just above the 16-bit number.
    // With source address 239 the word is 0x01FECAEF.
    EXPECT_EQ(u32(r2), (65536u + 65226u) * 256u + 239u);
    // This field is the row's place in the received data: a running sum of the byte counts of the
    // rows before it.
    EXPECT_EQ(u16(r2 + 12), 8u);   // after the first row's 8 bytes
    EXPECT_EQ(u16(r2 + 14), 2u);
    EXPECT_EQ(u16(r2 + 16), 20u);
    // The priority starts at bit 26: 6 gives 0x18000000, PGN 65226 adds 0x00FECA00 and the source
    // address 3, together 0x18FECA03.
    EXPECT_EQ(u32(t1), 6u * (1u << 26) + 65226u * 256u + 3u);
    EXPECT_EQ(u32(t1 + 4), 100u);
}

TEST_F(J1939Test, CopyAndPasteWithinOneShowingAndTheRowNumberClick)
{
    TFReceiveJ1939 *form = Receive();
    TLoomColumnGrid *g = form->sga();
    const QStringList row3 = {"1", "61444", "0", "N", "", "", "N", "N", "1000", "engine"};
    Type_Row(g, 3, row3);
    g->SetRow(7);
    form->Btn_PasteRowClick(nullptr);
    // Nothing has been copied since the dialog was shown, so pasting is refused with an error and
    // row 7 stays empty for the real paste below.
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error!!! Copy a valid row before Paste it")});

    g->SetRow(3);
    form->Btn_CopyRowClick(nullptr);
    EXPECT_TRUE(form->Do_Copy());
    g->SetRow(7);
    form->Btn_PasteRowClick(nullptr);
    for (int c = 1; c <= 10; ++c)
        EXPECT_EQ(g->AllCells(c, 7), row3[c - 1]) << c;
    // Row 7 is filled by now, so a second paste has to ask before overwriting; the scripted answer
    // is No.
    Boxes.Answers = {mrNo};
    form->Btn_PasteRowClick(nullptr);
    ASSERT_FALSE(Boxes.Calls.empty());
    EXPECT_EQ(Boxes.Calls.back().Text, QStringLiteral("Row Already used. Do you want to overwrite the values?"));

    // A new showing forgets the copy.
    Receive();
    EXPECT_FALSE(form->Do_Copy());

    // A click in the row number column makes that row current and selects all its data cells,
    // columns 1 to 10.
    form->ClickCell(5, 0);
    EXPECT_EQ(g->Row(), 5);
    EXPECT_EQ(g->Selection().Left, 1);
    EXPECT_EQ(g->Selection().Right, 10);
    EXPECT_EQ(form->Hint_ReceiveJ1939()->Strings(1), QStringLiteral("Insert the PGN of J1939 Frame"));
}

// ---- NMEA 2000 ------------------------------------------------------------

class NMEATest : public J1939Test
{
protected:
    // Hides the J1939 function of the same name rather than overriding it, so tests of this class
    // get the NMEA form, while Ok is inherited and works on either.
    TFReceiveNMEA *Receive()
    {
        Converter_Type = converter::NMEA2000;
        return Show(FReceiveNMEA);
    }
    TFTransmitNMEA *Transmit()
    {
        Converter_Type = converter::NMEA2000;
        return Show(FTransmitNMEA);
    }
};

// PGN, SA, TP, FP, Start, N, Cancel, Mnemonic.
QStringList Nx(const char *tp, const char *fp, const char *start, const char *n)
{
    // The PGN and source address are fixed valid values, leaving the transport flag, the fast
    // packet flag, the start and the count to the caller.
    return {"0x1F200", "0", tp, fp, start, n, "N", ""};
}

TEST_F(NMEATest, ReceiveTotalsAndRules)
{
    TFReceiveNMEA *form = Receive();
    EXPECT_EQ(form->NUM_BYTE_IN, 512);
    // Row 0 is not a data row, so 62 rows can be typed. At 8 bytes each they cannot reach the
    // limit of 512; only rows with larger counts can.
    EXPECT_EQ(form->sga()->RowCount(), 63);
    Type_Row(form->sga(), 1, Nx("Y", "N", "0", "300"));
    // 300 + 213 = 513 is one byte too many; the 212 typed next brings the sum to exactly 512,
    // which passes.
    Type_Row(form->sga(), 2, Nx("Y", "N", "0", "213"));
    EXPECT_EQ(Ok(form), QStringList{QStringLiteral("Error!! Too many bytes of data, the max number is 512")});
    form->sga()->SetAllCells(6, 2, QStringLiteral("212"));
    EXPECT_EQ(Ok(form), QStringList());

    // 62 single-frame rows count 496 and pass.
    for (int r = 1; r <= 62; ++r)
        Type_Row(form->sga(), r, Nx("N", "N", "x", "y"));
    // The texts "x" and "y" raise no error, because the start and count are not looked at while
    // both flags are N.
    EXPECT_EQ(Ok(form), QStringList());

    // The fast packet flag alone limits start plus count to 223: 200 + 23 passes and 200 + 24 does
    // not. With the transport flag set the limit is 1785, whatever the other flag says.
    const std::pair<QStringList, const char *> cases[] = {
        {Nx("N", "Y", "200", "23"), ""},
        {Nx("N", "Y", "200", "24"), "Error in row 1!! Start Byte plus Number Bytes must be between 0 and 223"},
        {Nx("N", "Y", "224", "0"), "Error in row 1!! Start Byte must be between 0 and 223"},
        // Both flags: the transport protocol's limit.
        {Nx("Y", "Y", "1000", "500"), ""},
        {Nx("Y", "N", "1786", "0"), "Error in row 1!! Start Byte must be between 0 and 1785"},
        {Nx("Y", "N", "1785", "1"), "Error in row 1!! Start Byte plus Number Bytes must be between 0 and 1785"},
        {{"131072", "0", "N", "N", "", "", "N", ""}, "Error in row 1!! PGN must be between 0x00000 and 0x1FFFF"},
        {{"0x1FFFF", "240", "N", "N", "", "", "N", ""}, "Error in row 1!! Source Address must be between 0 and 239"},
    };
    // The rows left from the step above would add 61 * 8 = 488 bytes to each total, and the valid
    // row with 500 bytes would then fail on the sum instead of passing.
    for (int r = 2; r <= 62; ++r)
        for (int c = 1; c <= 8; ++c)
            form->sga()->SetAllCells(c, r, QString());
    for (const auto &[row, message] : cases) {
        Type_Row(form->sga(), 1, row);
        EXPECT_EQ(Ok(form).join(QString()), QLatin1String(message)) << row.join(',').toStdString();
    }
    Type_Row(form->sga(), 1, {"0x1F200", "0", "Y", "N", "0", "300", "N", "engine"});
    // The smaller row sits at the highest allowed source address, and its count is left empty for
    // the written table.
    Type_Row(form->sga(), 2, {"127250", "239", "N", "N", "", "", "Y", ""});
    EXPECT_EQ(Ok(form), QStringList());
    EXPECT_TRUE(BytesMatchGoldenFile(Frames_Golden("NMEA_Rec_Frames.xml"), Read(NMEA_Rec_Frames_File)));
}

// Rows 1-5 typed and a stray text far below, in the last row (62): the table
// ends at the empty row 6, and deleting row 6 would only move the text up a
// row. OK names row 6 and row 62, brings row 62 into view and selects it
// whole, so that one Delete Row mends the table.
TEST_F(NMEATest, AStrayTextFarBelowTheTableIsNamedShownAndSelected)
{
    TFReceiveNMEA *form = Receive();
    TLoomColumnGrid *g = form->sga();
    ASSERT_EQ(g->RowCount(), 63);
    for (int r = 1; r <= 5; ++r)
        Type_Row(g, r, Nx("N", "N", "", ""));
    g->SetAllCells(8, 62, QStringLiteral("stray"));
    ASSERT_GT(g->VisibleRowCount(), 0);
    // If the last row were visible from the start, the scrolling checks further down would prove
    // nothing.
    ASSERT_LT(g->TopRow() + g->VisibleRowCount(), 62) << "row 62 starts out of view";
    EXPECT_EQ(Ok(form), QStringList{Row_Is_Empty_Text(QString(), 6, 62)});
    EXPECT_EQ(form->ModalResult(), mrNone);
    EXPECT_EQ(g->Row(), 62);
    // The rectangle is given as left, top, right, bottom: one row high, from the first data column
    // to the last.
    EXPECT_EQ(g->Selection(), (TGridRect{1, 62, g->ColCount() - 1, 62}));
    EXPECT_LE(g->TopRow(), 62);
    EXPECT_LT(62, g->TopRow() + g->VisibleRowCount()) << "row 62 on show";
    // The refused OK must not have written the five good rows without the stray one.
    EXPECT_FALSE(QFileInfo::exists(NMEA_Rec_Frames_File));

    // Answers the question asked before a row is deleted. No row is chosen here, so the deletion
    // works on the one that OK selected.
    Boxes.Answers = {mrYes};
    form->Btn_DelRowClick(nullptr);
    EXPECT_EQ(Ok(form), QStringList());
    EXPECT_EQ(form->ModalResult(), mrOk);
    // Just the five typed rows are in the file; the deleted row left no empty element behind.
    EXPECT_EQ(Read(NMEA_Rec_Frames_File).count("<row "), 5);
}

TEST_F(NMEATest, TransmitTypeTimerAndTheSharedRootName)
{
    // Priority, PGN, SA, TP, FP, Num Byte, Type, Send Timer, Mnemonic.
    const QStringList good = {"2", "127488", "0", "N", "Y", "10", "on timer ", "250", "engine"};
    auto with = [&good](int col, const char *text) {
        QStringList row = good;
        row[col - 1] = QLatin1String(text);
        return row;
    };
    // The valid row has the fast packet flag set, so a count of 224 is over its limit of 223.
    // Setting the transport flag as well raises that limit to 512, which the check after the loop
    // meets with 513.
    const std::pair<QStringList, const char *> cases[] = {
        {with(8, "0"), "Error in row 1!! Send Timer must be between 1 and 65535 ms"},
        {with(7, ""), "Error in row 1!! Transmition Type must be \"On Data Change\" or \"On Timer\""},
        {with(7, "On Data Change"), ""},
        {with(1, "8"), "Error in row 1!! Priority must be between 0 and 7"},
        {with(6, "224"), "Error in row 1!! Num Byte must be between 0 and 223"},
        {with(4, "Y"), ""},
        {with(3, "240"), "Error in row 1!! Source Address must be between 0 and 239"},
    };
    TFTransmitNMEA *form = Transmit();
    EXPECT_EQ(form->NUM_BYTE_OUT, 512);
    for (const auto &[row, message] : cases) {
        Type_Row(form->sga(), 1, row);
        EXPECT_EQ(Ok(form).join(QString()), QLatin1String(message)) << row.join(',').toStdString();
    }
    // The whole row is typed again first, since the loop leaves its last case, a bad source
    // address, in the grid.
    Type_Row(form->sga(), 1, with(4, "Y"));
    form->sga()->SetAllCells(6, 1, QStringLiteral("513"));
    EXPECT_EQ(Ok(form), QStringList{QStringLiteral("Error in row 1!! Num Byte must be between 0 and 512")});

    Type_Row(form->sga(), 1, good);
    EXPECT_EQ(Ok(form), QStringList());
    EXPECT_TRUE(BytesMatchGoldenFile(Frames_Golden("NMEA_Send_Frames.xml"), Read(NMEA_Send_Frames_File)));
}

TEST_F(NMEATest, ADamagedFileIsNamedAndKeptAndMissingAttributesTakeTheirDefaults)
{
    // The text breaks off inside a second row, after a first one that is complete.
    const QByteArray damaged = "<Receive_NMEA_2000><row PGN=\"1\" SA=\"2\"/><row PGN=";
    Write(NMEA_Rec_Frames_File, damaged);
    TFReceiveNMEA *form = Receive();
    // Asserted rather than expected, because the next line indexes the first entry.
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].contains(QStringLiteral("NMEA_Rec_Frames.xml"))) << Errors()[0].toStdString();
    Type_Row(form->sga(), 1, Nx("N", "N", "", ""));
    // OK asks before it replaces a file that could not be read. Answered with No, the dialog stays
    // open and the damaged bytes are kept, even though the grid now holds a valid row.
    Boxes.Answers = {mrNo};
    form->Btn_OKClick(nullptr);
    EXPECT_NE(form->ModalResult(), mrOk);
    EXPECT_EQ(Read(NMEA_Rec_Frames_File), damaged);

    // Without this the errors of the damaged load would still be listed and the check after the
    // second showing would fail.
    Boxes.Calls.clear();
    Write(NMEA_Rec_Frames_File, "<Receive_NMEA_2000><row PGN=\"1\" SA=\"2\"/><row Mnemonic=\"m\"/></Receive_NMEA_2000>");
    Receive();
    EXPECT_EQ(Errors(), QStringList());
    // The three flags missing from the first row show as N, while the missing start byte in column
    // 5 stays empty.
    EXPECT_EQ(QStringList({form->sga()->AllCells(3, 1), form->sga()->AllCells(4, 1), form->sga()->AllCells(7, 1),
                           form->sga()->AllCells(5, 1)}),
              QStringList({"N", "N", "N", ""}));
    // A row with nothing but a mnemonic is loaded too, and keeps its place as row 2.
    EXPECT_EQ(form->sga()->AllCells(8, 2), QStringLiteral("m"));
}

} // namespace
