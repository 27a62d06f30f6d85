// The CANopen PDO dialog and the DeviceNet master network dialog: their
// checks, the files they write and what the image builder makes of them.

#include "pgn_fixture.h"

#include "app/converter_types.h"
#include "image/build/bin_configuration.h"
#include "image/image_test_util.h"
#include "platform/ui/comctrls.h"
#include "support/golden.h"
#include "tables/frames/dnet_form.h"
#include "tables/frames/pdo_access_form.h"

namespace {

// Open sets Converter_Type before Show, so the dialog is created and its FormShow runs with the
// CANopen edition already chosen.
class PdoTest : public PgnTablesTest
{
protected:
    TFSet_PDO_Access *Open()
    {
        Converter_Type = converter::CANopen;
        return Show(FSet_PDO_Access);
    }
};

// Receive: COB-ID, Dimension, B1..B8, TimeOut, Mnemonic. Transmit adds On Change before the mnemonic.
const QStringList Good_Receive = {"0x181", "3", "10", "11", "12", "", "", "", "", "9999", "0", "temp in"};
// This row sits on two upper limits at once: 5999 is the last address and 100000000 the longest
// send time.
const QStringList Good_Transmit = {"385", "2", "5998", "5999", "", "", "", "", "", "", "100000000", "Y", "out"};
// The opposite end: one data byte, the shortest send time 1, and On Change and the mnemonic left
// empty, all of which OK must accept.
const QStringList Good_Transmit2 = {"0x182", "1", "62", "", "", "", "", "", "", "", "1", "", ""};

TEST_F(PdoTest, GoodTablesAreWrittenAsTypedAndTheImageTakesThem)
{
    // A CANopen project: the dialog writes where the image builder reads.
    image_test::TProject project(converter::CANopen);
    project.Write(QStringLiteral("ParGen.xml"),
                  QStringLiteral("<Par_Gen><BACnet_Type>0</BACnet_Type><CANopen_BAUDRATE>4</CANopen_BAUDRATE>"
                                 "<CANopen_IDDev>5</CANopen_IDDev></Par_Gen>"));
    TFSet_PDO_Access *form = Open();
    // The 6000 bytes set the address limit: positions count from 0, so 5999 is the highest a row
    // may hold.
    EXPECT_EQ(form->PROFINET_NByte_IN, 6000);
    // Row 0 holds the headings, which leaves rows 1 to 30 for PDOs; column 0 carries the row
    // number.
    EXPECT_EQ(form->sga()->RowCount(), 31);
    EXPECT_EQ(form->sgb()->AllCells(0, 30), QStringLiteral("30"));
    Type_Row(form->sga(), 1, Good_Receive);
    // A COB-ID of blanks ends the table: OK names that row (the rows below
    // it would be lost unseen) and writes nothing.
    Type_Row(form->sga(), 2, {"  ", "9"});
    // COB-ID 0x900 and Dimension 0 are both out of range, yet only row 2 is reported below: the
    // range check stops at the blank COB-ID and does not reach row 3.
    Type_Row(form->sga(), 3, {"0x900", "0"});
    Type_Row(form->sgb(), 1, Good_Transmit);
    Type_Row(form->sgb(), 2, Good_Transmit2);
    form->Btn_OKClick(nullptr);
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].contains(QStringLiteral("Row 2 has no "))) << Errors()[0].toStdString();
    EXPECT_EQ(form->ModalResult(), mrNone);
    // The refusal also makes the named row the current one, so the user lands on it.
    EXPECT_EQ(form->sga()->Row(), 2);
    EXPECT_FALSE(QFileInfo::exists(PDO_CANopen_File));
    // The rows taken away, the table ends at row 2 as the file says.
    Type_Row(form->sga(), 2, {"", ""});
    // Two empty cells are enough, since only the first two cells of rows 2 and 3 were typed.
    Type_Row(form->sga(), 3, {"", ""});
    // Errors() reports from the recorded boxes, so the first refusal has to be dropped before the
    // second OK is judged.
    Boxes.Calls.clear();
    form->Btn_OKClick(nullptr);
    EXPECT_EQ(Errors(), QStringList());
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_TRUE(BytesMatchGoldenFile(Frames_Golden("PDO_CANopen.xml"), Read(PDO_CANopen_File)));

    // The CANopen image: receive PDO 0x181 with its three bytes at 10..12,
    // transmit PDOs 385 (5998, 5999) and 0x182 (62).
    ASSERT_NO_THROW(Create_Bin_Configuration());
    ASSERT_NO_THROW(Save_Bin_Files());
    const QByteArray bank = project.Read_Bin(QStringLiteral("bank1.bin"));
    // The highest byte read below is 0x1E000 + 35, the end of the u32 at offset 32. The assertion
    // ends the test here if the bank is too short to index.
    ASSERT_GT(bank.size(), 0x1E000 + 64);
    // Joins four bytes, lowest first: 0x181 is stored as 81 01 00 00. The cast to uint8_t keeps a
    // byte such as 0x81 from being widened as a negative char, which would set the upper bits of
    // the result.
    auto u32 = [&bank](int o) {
        return uint32_t(uint8_t(bank[o])) | uint32_t(uint8_t(bank[o + 1])) << 8 | uint32_t(uint8_t(bank[o + 2])) << 16
               | uint32_t(uint8_t(bank[o + 3])) << 24;
    };
    auto u16 = [&bank](int o) { return unsigned(uint8_t(bank[o])) | unsigned(uint8_t(bank[o + 1])) << 8; };
    EXPECT_EQ(u32(0x1D000), 0x181u);
    // The byte addresses start 12 bytes into a PDO's record and take two bytes each: the first is
    // at 12 and the third at 16. In the same way the second transmit address, 5999, is at 14.
    EXPECT_EQ(u16(0x1D000 + 12), 10u);
    EXPECT_EQ(u16(0x1D000 + 16), 12u);
    EXPECT_EQ(u32(0x1E000), 385u);
    EXPECT_EQ(u16(0x1E000 + 14), 5999u);
    // The next PDO's record starts 32 bytes after the first.
    EXPECT_EQ(u32(0x1E000 + 32), 0x182u);
}

// All 30 receive rows typed: Insert Row at the top would push row 30 out of
// the table. It is refused with a message naming the table, and the saved
// file holds all 30 rows.
TEST_F(PdoTest, InsertRowOnAFullTableKeepsEveryTypedRowInTheFile)
{
    TFSet_PDO_Access *form = Open();
    TLoomColumnGrid *g = form->sga();
    ASSERT_EQ(g->RowCount(), 31);
    // Gives every row its own COB-ID in lower-case hex: row 1 is 0x181 and row 30 is 0x180 + 30 =
    // 0x19e, the text looked for in the file at the end.
    auto cob = [](int r) { return QStringLiteral("0x%1").arg(0x180 + r, 0, 16); };
    for (int r = 1; r <= 30; ++r)
        Type_Row(g, r,
                 {cob(r), "1", QString::number(r), "", "", "", "", "", "", "", "0", QStringLiteral("in %1").arg(r)});
    // Row 1 is made current so that the insert would move all 30 rows down.
    g->SetRow(1);
    form->Btn_InsRowClick(nullptr);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error!! [%1] The table is full: its last row (row 30) holds text "
                                                   "that Insert Row would push out of the table.\nDelete a row "
                                                   "first, then insert.")
                                        .arg(form->Sheet(0)->Caption())});
    // First and last row are still in place, so the refusal came before anything was moved.
    EXPECT_EQ(g->AllCells(1, 1), cob(1));
    EXPECT_EQ(g->AllCells(1, 30), cob(30));
    Boxes.Calls.clear();
    form->Btn_OKClick(nullptr);
    EXPECT_EQ(Errors(), QStringList());
    EXPECT_EQ(form->ModalResult(), mrOk);
    const QByteArray saved = Read(PDO_CANopen_File);
    // No transmit row was typed, so every "<row " counted here belongs to the receive table.
    EXPECT_EQ(saved.count("<row "), 30) << saved.toStdString();
    EXPECT_TRUE(saved.contains("\"0x19e\"") && saved.contains("in 30")) << saved.toStdString();
}

TEST_F(PdoTest, RefusalsNameTheRowTheTableAndTheRule)
{
    // An empty Message means that OK must accept the pair of rows.
    struct TCase
    {
        QStringList Receive, Transmit;
        const char *Message;
    };
    const QStringList rx = Good_Receive, tx = Good_Transmit;
    // Takes the row by value, so the shared good row stays as it is. The column is counted as in
    // the grid, from 1: with(rx, 4, "6000") replaces list item 3, which is B2.
    auto with = [](QStringList row, int col, const char *text) {
        row[col - 1] = QLatin1String(text);
        return row;
    };
    // Each refused case spoils one cell of an otherwise good pair, so the message can come from
    // that cell alone. Blanks are treated differently by place: "12 " with a trailing blank is
    // refused, while " 65535" with a leading one passes. A dollar sign marks hex just as 0x does,
    // so "$7ff" is 2047, the highest COB-ID.
    const TCase cases[] = {
        {with(rx, 1, "0x800"), tx, "Error row 1!! [Receive PDO] COB-ID must be between 0x000 and 0x7FF"},
        {rx, with(tx, 1, "2048"), "Error row 1!! [Transmit PDO] COB-ID must be between 0x000 and 0x7FF"},
        {with(rx, 1, "12 "), tx, "Error row 1!! [Receive PDO] COB-ID must be between 0x000 and 0x7FF"},
        {with(rx, 1, "0xFFFFFFFF"), tx, "Error row 1!! [Receive PDO] COB-ID must be between 0x000 and 0x7FF"},
        {with(rx, 2, "9"), tx, "Error row 1!! [Receive PDO] Dimension must be between 1 and 8"},
        {with(rx, 2, "0"), tx, "Error row 1!! [Receive PDO] Dimension must be between 1 and 8"},
        {with(rx, 4, "6000"), tx, "Error row 1!! [Receive PDO] Address Byte2 must be between 0 and 5999"},
        {with(rx, 5, ""), tx, "Error row 1!! [Receive PDO] Address Byte3 must be between 0 and 5999"},
        {rx, with(tx, 4, "-1"), "Error row 1!! [Transmit PDO] Address Byte2 must be between 0 and 5999"},
        {with(rx, 11, "65536"), tx, "Error row 1!! [Receive PDO] TimeOut must be between 0 and 65535"},
        {rx, with(tx, 11, "0"), "Error row 1!! [Transmit PDO] Send Time must be between 1 and 100000000"},
        {rx, with(tx, 11, "100000001"), "Error row 1!! [Transmit PDO] Send Time must be between 1 and 100000000"},
        // Dimension 3: Add B8 ("9999") is not looked at; the transmit dimension 2 leaves B3.. alone.
        {rx, with(tx, 5, "abc"), ""},
        {with(rx, 11, " 65535"), with(tx, 1, "$7ff"), ""},
    };
    // One dialog serves all cases without being shown again. That works because each list fills
    // the whole row, so nothing typed for one case is left for the next.
    TFSet_PDO_Access *form = Open();
    for (const TCase &c : cases) {
        Boxes.Calls.clear();
        Type_Row(form->sga(), 1, c.Receive);
        Type_Row(form->sgb(), 1, c.Transmit);
        form->SetModalResult(mrNone);
        form->Btn_OKClick(nullptr);
        // Joining the messages checks their number too: no error gives an empty text, and a second
        // error would make the text differ.
        EXPECT_EQ(Errors().join(QString()), QLatin1String(c.Message)) << c.Receive.join(',').toStdString() << " / "
                                                                       << c.Transmit.join(',').toStdString();
        if (*c.Message) {
            EXPECT_FALSE(QFileInfo::exists(PDO_CANopen_File));
        }
        // An accepted case leaves a file behind, which would make the check above fail for a
        // refused case that follows it.
        QFile::remove(PDO_CANopen_File);
    }
}

TEST_F(PdoTest, ABadSecondAddressOfTheThirdRowAndAReceiveErrorBeforeATransmitOne)
{
    // Two errors wait at once, in receive row 3 and in transmit row 1. Exactly one message is
    // expected, so OK checks the receive table first and stops at the first error.
    TFSet_PDO_Access *form = Open();
    for (int r = 1; r <= 3; ++r)
        Type_Row(form->sga(), r, Good_Receive);
    // SetAllCells takes the column before the row: this is column 4, B2, of row 3.
    form->sga()->SetAllCells(4, 3, QStringLiteral("6000"));
    Type_Row(form->sgb(), 1, {"0x800"});
    // The error lies on the receive page, so starting from the transmit page makes any change of
    // page visible.
    form->PageControl1->SetActivePage(form->TS_Transmit_PDO());
    form->Btn_OKClick(nullptr);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error row 3!! [Receive PDO] Address Byte2 must be between 0 and 5999")});
    // The check does not turn the page.
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TS_Transmit_PDO());
    EXPECT_FALSE(QFileInfo::exists(PDO_CANopen_File));
}

TEST_F(PdoTest, ARowWithoutAnAttributeIsReportedWithTheFileAndTheFileIsKept)
{
    // Row 1 is complete. Row 2 ends after Dimension, so Address_B1 is the first attribute found
    // missing.
    const QByteArray damaged =
        "<EtherNetIP_to_SDO_CANopen><Receive_PDO>"
        "<row COB-ID=\"1\" Dimension=\"1\" Address_B1=\"0\" Address_B2=\"\" Address_B3=\"\" Address_B4=\"\" "
        "Address_B5=\"\" Address_B6=\"\" Address_B7=\"\" Address_B8=\"\" TimeOut=\"0\" Mnemonic=\"a\"/>"
        "<row COB-ID=\"2\" Dimension=\"1\"/>"
        "</Receive_PDO><Transmit_PDO/></EtherNetIP_to_SDO_CANopen>";
    Write(PDO_CANopen_File, damaged);
    TFSet_PDO_Access *form = Open();
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].contains(QStringLiteral("PDO_CANopen.xml"))) << Errors()[0].toStdString();
    EXPECT_TRUE(Errors()[0].contains(QStringLiteral("Address_B1"))) << Errors()[0].toStdString();
    EXPECT_EQ(form->sga()->AllCells(1, 1), QStringLiteral("1"));
    // Row 2 has a COB-ID in the file, but as the row cannot be read in full none of it is shown.
    EXPECT_EQ(form->sga()->AllCells(1, 2), QString());

    // OK asks before it writes over the damaged file; No keeps it.
    Boxes.Answers = {mrNo};
    form->Btn_OKClick(nullptr);
    EXPECT_NE(form->ModalResult(), mrOk);
    EXPECT_EQ(Read(PDO_CANopen_File), damaged);

    // A file without the transmit section is damaged as well, not an empty table.
    Boxes.Calls.clear();
    Write(PDO_CANopen_File, "<EtherNetIP_to_SDO_CANopen><Receive_PDO/></EtherNetIP_to_SDO_CANopen>");
    Open();
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].contains(QStringLiteral("Transmit_PDO"))) << Errors()[0].toStdString();
}

// ---- DeviceNet network ----------------------------------------------------

class DNetTest : public PgnTablesTest
{
protected:
    TFDNet *Open()
    {
        Converter_Type = converter::DeviceNet_Master;
        return Show(FDNet);
    }
};

TEST_F(DNetTest, HexIDsAndDuplicatesAreWrittenAsTyped)
{
    TFDNet *form = Open();
    // The heading row and 64 devices, as many as there are DeviceNet IDs from 0 to 63.
    EXPECT_EQ(form->LSG()->RowCount(), 65);
    // 0x3F is 63, the ID of the row below. Both rows must pass and keep their own spelling in the
    // file.
    Type_Row(form->LSG(), 1, {"0x3F", "4", "0", "valve block"});
    Type_Row(form->LSG(), 2, {"63", "0", "65535", ""});
    form->Btn_OKClick(nullptr);
    EXPECT_EQ(Errors(), QStringList());
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_TRUE(BytesMatchGoldenFile(Frames_Golden("DNETM_Net.xml"), Read(DNETM_Net_File)));

    // The next showing reads it back unchanged.
    Open();
    EXPECT_EQ(form->LSG()->AllCells(1, 1), QStringLiteral("0x3F"));
    EXPECT_EQ(form->LSG()->AllCells(3, 2), QStringLiteral("65535"));
}

TEST_F(DNetTest, RangesAndTheRawKey)
{
    // The messages name the two ends of a range, and the values between pass as well: ID 1 in row
    // 1 is accepted. 0x10000 is 65536, one past the limit, while 0xFFFF is the limit itself.
    const std::pair<QStringList, const char *> cases[] = {
        {{"64", "0", "0"}, "Error in row 2!! ID must be 0 or 63"},
        {{"-1", "0", "0"}, "Error in row 2!! ID must be 0 or 63"},
        // Blanks do not end the table: they are a bad ID.
        {{"  ", "0", "0"}, "Error in row 2!! ID must be 0 or 63"},
        {{"1", "65536", "0"}, "Error in row 2!! Number Byte IN must be 0 or 65535"},
        {{"1", "", "0"}, "Error in row 2!! Number Byte IN must be 0 or 65535"},
        {{"1", "0", "0x10000"}, "Error in row 2!! Number Byte OUT must be 0 or 65535"},
        {{"0", "0xFFFF", "$0"}, ""},
    };
    TFDNet *form = Open();
    // A good first row shows that the message carries the number of the row at fault.
    Type_Row(form->LSG(), 1, {"1", "1", "1", ""});
    for (const auto &[row, message] : cases) {
        Boxes.Calls.clear();
        Type_Row(form->LSG(), 2, row);
        form->SetModalResult(mrNone);
        form->Btn_OKClick(nullptr);
        EXPECT_EQ(Errors().join(QString()), QLatin1String(message)) << row.join(',').toStdString();
    }
    // The 64th row is checked like any other.
    Type_Row(form->LSG(), 2, {"2", "0", "0"});
    // The table is filled without a gap, since an empty ID would end it before row 64. The
    // repeated ID 5 does no harm because duplicates are allowed.
    for (int r = 3; r <= 64; ++r)
        Type_Row(form->LSG(), r, {"5", "1", "1"});
    form->LSG()->SetAllCells(1, 64, QStringLiteral("99"));
    Boxes.Calls.clear();
    form->Btn_OKClick(nullptr);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error in row 64!! ID must be 0 or 63")});
}

} // namespace
