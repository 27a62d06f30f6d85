// The Modbus master request dialogs driven through their handlers, and the
// request checks on their own; the files they write are checked.

#include "points_fixture.h"

#include "support/golden.h"
#include "support/table_end_texts.h"
#include "platform/ui/comctrls.h"
#include "tables/points/modbus_request_forms.h"
#include "tables/points/modbus_requests_table.h"

namespace {

// Opens a request dialog with Rtu() or Tcp(), types rows into its Read and Write grids, clicks a
// button handler, then compares the message boxes, ModalResult, the cells and the saved bytes.
// FormShow loads the file that the path global names, so a test that wants one on disk writes it
// before opening the dialog. Answers to question boxes are likewise set before the click. Error
// texts pile up in Boxes across clicks, so a fresh count needs a cleared list. Two tests skip the
// dialog and call the checks directly.
class ModbusRequestsTest : public PointsTest
{
protected:
    // Converter_Type is set before Create and FormShow so that the form comes up for this
    // converter; PointsTest::TearDown puts the old value back.
    TFSetAccess *Rtu()
    {
        Converter_Type = 0;
        FSetAccess.Create();
        FSetAccess->FormShow(nullptr);
        return FSetAccess;
    }
    // Same order as Rtu(), with converter type 3. Its rows are saved to ModbusTCPM_SetAccess_File,
    // and its grids begin with an address and a port column.
    TFSetAccessTCP *Tcp()
    {
        Converter_Type = 3;
        FSetAccessTCP.Create();
        FSetAccessTCP->FormShow(nullptr);
        return FSetAccessTCP;
    }
};

// {Slave, Type, Address, NPoint, Poll, MaxErr, Position, Bit}
QStringList Read_Row(const QString &position, const QString &type = QStringLiteral("Holding Register"),
                     const QString &nPoint = QStringLiteral("125"), const QString &bit = QStringLiteral("0"))
{
    // Type_Row puts the first cell in column 1, so Position, at index 6 here, is grid column 7.
    // The defaults ask for 125 registers, 250 bytes, the largest register read that the NPoint
    // check lets through.
    return {QStringLiteral("1"), type, QStringLiteral("0"), nPoint, QStringLiteral("1000"), QStringLiteral("3"),
            position, bit};
}

// 125 registers take 250 bytes, so from Position 1189 they fill bytes 1189 to 1438, the last of
// the 1439 bytes of exchange memory.
TEST_F(ModbusRequestsTest, ReadRowThatFillsTheMemoryToTheLastByteIsSavedAsTheGoldenFile)
{
    TFSetAccess *form = Rtu();
    Type_Row(form->ACG_Modbus_Read(), 1, Read_Row(QStringLiteral("1189")));
    form->Btn_OKClick(nullptr);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_TRUE(BytesMatchGoldenFile(Golden("ModbusM_SetAccess.xml"), Read(ModbusM_SetAccess_File)));
}

// From Position 1190 the same 250 bytes would end at byte 1439, one past the last. ModalResult
// stays mrNone, which keeps the dialog open.
TEST_F(ModbusRequestsTest, OneByteTooFarIsRefusedWithRowAndRuleAndNothingIsWritten)
{
    TFSetAccess *form = Rtu();
    Type_Row(form->ACG_Modbus_Read(), 1, Read_Row(QStringLiteral("1190")));
    form->Btn_OKClick(nullptr);
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_EQ(Errors()[0],
              QStringLiteral("Error row 1!! [Modbus Read] Too many bytes to save starting from the Position indicate"));
    EXPECT_EQ(form->ModalResult(), mrNone);
    EXPECT_FALSE(QFileInfo::exists(ModbusM_SetAccess_File));
    // The dialog keeps what the user typed.
    EXPECT_EQ(form->ACG_Modbus_Read()->AllCells(7, 1), QStringLiteral("1190"));
}

TEST_F(ModbusRequestsTest, FailedSaveIsShownAndTheDialogStaysOpen)
{
    TFSetAccess *form = Rtu();
    // Changed only after Rtu() has loaded, so that the save alone meets the missing folder. The
    // row itself is valid, which leaves the write as the step that fails.
    ModbusM_SetAccess_File = Path("no such folder/ModbusM_SetAccess.xml");
    Type_Row(form->ACG_Modbus_Read(), 1, Read_Row(QStringLiteral("0")));
    form->Btn_OKClick(nullptr);
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].contains(QStringLiteral("ModbusM_SetAccess.xml"))) << Errors()[0].toStdString();
    EXPECT_EQ(form->ModalResult(), mrNone);
}

// Calls Check on plain tables, with no dialog or file between. A case fills at most one of the two
// tables, and an absent refusal compares equal to the empty text in none.
TEST_F(ModbusRequestsTest, RtuChecksGiveTheExactMessageOfTheFirstRefusal)
{
    using modbus_tables::Check;
    struct TCase
    {
        const char *Name;
        QStringList Read, Write;
        QString Message;
    };
    const QString none;
    const QStringList writeOk = {QStringLiteral("1"), QStringLiteral("Holding Register"), QStringLiteral("0"),
                                 QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("N"), QStringLiteral("0"),
                                 QStringLiteral("0"), QStringLiteral("0")};
    // Cells are looked up by grid column, so an empty cell stands in for column 0, the row number.
    // Without it each value would be taken for its neighbour.
    auto row = [](QStringList cells) {
        cells.prepend(QString());
        return cells;
    };
    // Coils are counted in bits and rounded up to bytes: 2000 from bit 7 span 2007 bits, 251
    // bytes, and 1200 + 251 runs past 1439. The Analog row is sized as registers, so its 250 bytes
    // from 1189 just fit. Writes have limits of their own: 124 registers are refused although a
    // read may ask for 125, while 1968 coils and a poll time of 0 pass.
    const TCase cases[] = {
        {"coil span past the end", Read_Row("1200", "Coil Status", "2000", "7"), {},
         "Error row 1!! [Modbus Read] Too many bytes to save starting from the Position indicate"},
        // The last byte of the exchange memory (Memory_Size 1439) holds 8
        // coils from bit 0; a ninth needs a byte past the end.
        {"8 coils in the last byte", Read_Row("1438", "Coil Status", "8", "0"), {}, none},
        {"9 coils from the last byte", Read_Row("1438", "Coil Status", "9", "0"), {},
         "Error row 1!! [Modbus Read] Too many bytes to save starting from the Position indicate"},
        {"register NPoint 126", Read_Row("0", "Input Register", "126"), {},
         "Error row 1!! [Modbus Read] NPoint must be between 1 and 125"},
        {"slave abc", QStringList{"abc", "Holding Register", "0", "1", "1", "0", "0", "0"}, {},
         "Error row 1!! [Modbus Read] Slave ID must be between 1 and 247"},
        {"read poll 0", QStringList{"1", "Holding Register", "0", "1", "0", "0", "0", "0"}, {},
         "Error row 1!! [Modbus Read] Poll Time must be between 1 and 100000000"},
        {"float without endian", QStringList{"1", "Holding Register", "0", "1", "1", "0", "0", "0", "y", " ", "None"},
         {}, "Error row 1!! [Modbus Read] Endian must be Little or Big"},
        {"foreign type is a register request", QStringList{"1", "Analog", "0", "125", "1", "0", "1189", ""}, {}, none},
        {"write NPoint 124",
         {},
         QStringList{"1", "Holding Register", "0", "124", "0", "N", "0", "0", "0"},
         "Error row 1!! [Modbus Write] NPoint must be between 1 and 123"},
        {"write coils 1968", {}, QStringList{"1", "Coil Status", "0", "1968", "0", "N", "0", "0", "0"}, none},
        {"write poll 0 passes", {}, writeOk, none},
    };
    for (const TCase &c : cases) {
        // Index 0 is the Read table and index 1 the Write table; the one a case leaves out stays
        // empty and raises no refusal.
        std::vector<TTable_Rows> tables(2);
        if (!c.Read.isEmpty())
            tables[0].push_back(row(c.Read));
        if (!c.Write.isEmpty())
            tables[1].push_back(row(c.Write));
        const TRefusal refusal = Check(false, tables);
        EXPECT_EQ(refusal.value_or(QString()), c.Message) << c.Name;
    }
}

// Slave 248 is one above the limit of 247. The good Read row must not reach the disk on its own:
// both tables have to pass before the file is created.
TEST_F(ModbusRequestsTest, FailureInTheWriteTableAfterAGoodReadTableWritesNothing)
{
    TFSetAccess *form = Rtu();
    Type_Row(form->ACG_Modbus_Read(), 1, Read_Row(QStringLiteral("0")));
    Type_Row(form->ACG_Modbus_Write(), 1, {"248", "Holding Register", "0", "1", "0", "N", "0", "0", "0"});
    form->Btn_OKClick(nullptr);
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_EQ(Errors()[0], QStringLiteral("Error row 1!! [Modbus Write] Slave ID must be between 1 and 247"));
    EXPECT_FALSE(QFileInfo::exists(ModbusM_SetAccess_File));
}

// The first data cell is the key of a row, and the table ends at its first blank key. Text further
// down makes the blank rows a gap, which OK refuses instead of dropping the rows below it
// unnoticed.
TEST_F(ModbusRequestsTest, RowsBelowAnEmptyKeyAreNeitherCheckedNorSaved)
{
    TFSetAccess *form = Rtu();
    Type_Row(form->ACG_Modbus_Read(), 1, Read_Row(QStringLiteral("0")));
    Type_Row(form->ACG_Modbus_Read(), 2, Read_Row(QStringLiteral("10")));
    // Spaces alone count as a blank key.
    form->ACG_Modbus_Read()->SetAllCells(1, 3, QStringLiteral("   "));
    Type_Row(form->ACG_Modbus_Read(), 5, Read_Row(QStringLiteral("99999")));
    // Row 5's position is far out of range, yet OK names only the blank
    // rows 3 and 4 above it (row 5 below the gap is not checked), selects
    // them with row 3 current and writes nothing.
    form->Btn_OKClick(nullptr);
    EXPECT_EQ(Errors(), QStringList{Rows_Are_Empty_Text(QStringLiteral("Modbus Read"), 3, 4)});
    EXPECT_EQ(form->ModalResult(), mrNone);
    EXPECT_EQ(form->ACG_Modbus_Read()->Row(), 3);
    EXPECT_EQ(form->ACG_Modbus_Read()->Selection(),
              (TGridRect{form->ACG_Modbus_Read()->FixedCols(), 3, form->ACG_Modbus_Read()->ColCount() - 1, 4}));
    EXPECT_FALSE(QFileInfo::exists(ModbusM_SetAccess_File));

    // Row 5 cleared: the rows above the blank key are saved, and only they.
    Type_Row(form->ACG_Modbus_Read(), 5, QStringList(Read_Row(QString()).size(), QString()));
    // Errors() would otherwise still return the refusal from the first click.
    Boxes.Calls.clear();
    form->Btn_OKClick(nullptr);
    EXPECT_EQ(Errors(), QStringList());
    EXPECT_EQ(form->ModalResult(), mrOk);
    // Showing the dialog again reloads the grid from the file, so the cells compared next are what
    // was saved, not what was typed.
    form->FormShow(nullptr);
    EXPECT_EQ(form->ACG_Modbus_Read()->AllCells(1, 3), QString());
    EXPECT_EQ(form->ACG_Modbus_Read()->AllCells(7, 2), QStringLiteral("10"));
    EXPECT_EQ(form->ACG_Modbus_Read()->AllCells(1, 5), QString());
    EXPECT_EQ(form->ACG_Modbus_Read()->AllCells(0, 5), QStringLiteral("5"));
}

// Row 1 leaves out the optional attributes and gets their defaults. Row 2 lacks PollTime, which is
// required, so its cells stay empty and the message names both the file and the attribute.
TEST_F(ModbusRequestsTest, LoadTakesDefaultsAndStopsAtARowWithoutARequiredAttribute)
{
    Write(ModbusM_SetAccess_File,
          "<BACnet_to_Modbus><Modbus_Read>"
          "<row Slave_ID=\"1\" Type=\"Coil Status\" Address=\"0\" NPoint=\"8\" PollTime=\"100\" MaxError=\"0\" "
          "Position=\"3\" Bit=\"0\" Mnemonic=\"a\"/>"
          "<row Slave_ID=\"2\" Type=\"Coil Status\" Address=\"0\" NPoint=\"8\" MaxError=\"0\" Position=\"4\" "
          "Bit=\"0\" Mnemonic=\"b\"/>"
          "<row Slave_ID=\"3\" Type=\"Coil Status\" Address=\"0\" NPoint=\"8\" PollTime=\"100\" MaxError=\"0\" "
          "Position=\"5\" Bit=\"0\" Mnemonic=\"c\"/>"
          "</Modbus_Read><Modbus_Write/></BACnet_to_Modbus><!--SW_VERSION = 1.805-->");
    TFSetAccess *form = Rtu();
    TLoomColumnGrid *g = form->ACG_Modbus_Read();
    EXPECT_EQ(g->AllCells(9, 1), QStringLiteral("N"));        // Float_Conv
    EXPECT_EQ(g->AllCells(10, 1), QStringLiteral("Little"));  // Endian
    EXPECT_EQ(g->AllCells(11, 1), QStringLiteral("None"));    // Operation
    EXPECT_EQ(g->AllCells(13, 1), QStringLiteral("N"));       // Swap_W
    EXPECT_EQ(g->AllCells(1, 2), QString());                  // the load stopped at row 2
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].contains(QStringLiteral("ModbusM_SetAccess.xml"))) << Errors()[0].toStdString();
    EXPECT_TRUE(Errors()[0].contains(QStringLiteral("PollTime")));

    // The damaged file is not written over unless the user says so.
    const QByteArray before = Read(ModbusM_SetAccess_File);
    // After a failed load, OK asks before it overwrites the file. No leaves the dialog open and
    // the bytes as they were; Yes saves and closes.
    Boxes.Answers = {mrNo};
    form->Btn_OKClick(nullptr);
    EXPECT_EQ(form->ModalResult(), mrNone);
    EXPECT_EQ(Read(ModbusM_SetAccess_File), before);
    Boxes.Answers = {mrYes};
    form->Btn_OKClick(nullptr);
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_NE(Read(ModbusM_SetAccess_File), before);
}

TEST_F(ModbusRequestsTest, ForeignOrBrokenFileIsReportedByNameAndKept)
{
    // The first is well-formed XML with the root of another table, the second breaks off inside
    // Modbus_Read. Both must end the same way: one error on load, and bytes left unchanged when
    // the overwrite is declined.
    const QByteArray files[] = {"<BACnet_BDT><row Enable=\"Y\"/></BACnet_BDT>", "<BACnet_to_Modbus><Modbus_Read>"};
    for (const QByteArray &bytes : files) {
        Write(ModbusM_SetAccess_File, bytes);
        Boxes.Calls.clear();
        TFSetAccess *form = Rtu();
        ASSERT_EQ(Errors().size(), 1) << bytes.toStdString();
        EXPECT_TRUE(Errors()[0].contains(QStringLiteral("ModbusM_SetAccess.xml"))) << Errors()[0].toStdString();
        Boxes.Answers = {mrNo};
        form->Btn_OKClick(nullptr);
        EXPECT_EQ(Read(ModbusM_SetAccess_File), bytes);
        // The same reset that TearDown does, so that the next file is not met by state left over
        // from this round.
        Application->Reset();
    }
}

// Row 0 is the header, so row 2000 is the last of the 2000 data rows. Position, in column 7,
// serves as a label that shows where each row has moved.
TEST_F(ModbusRequestsTest, DeleteAsksAndMovesRowsUpInsertKeepsTheLastRow)
{
    TFSetAccess *form = Rtu();
    TLoomColumnGrid *g = form->ACG_Modbus_Read();
    Type_Row(g, 1, Read_Row(QStringLiteral("1")));
    Type_Row(g, 2, Read_Row(QStringLiteral("2")));
    Type_Row(g, 2000, Read_Row(QStringLiteral("2000")));
    g->SetRow(1);
    Boxes.Answers = {mrNo};
    form->Btn_DelRowClick(nullptr);
    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Boxes.Calls[0].Text, QStringLiteral("Are you sure to delete the Row number 1"));
    EXPECT_EQ(g->AllCells(7, 1), QStringLiteral("1"));
    Boxes.Answers = {mrYes};
    // Row 1 goes and the rows below move up by one: Position 2 lands in row 1 and Position 2000 in
    // row 1999. The number in column 0 belongs to the place and does not move.
    form->Btn_DelRowClick(nullptr);
    EXPECT_EQ(g->AllCells(7, 1), QStringLiteral("2"));
    EXPECT_EQ(g->AllCells(7, 1999), QStringLiteral("2000"));
    EXPECT_EQ(g->AllCells(7, 2000), QString());
    EXPECT_EQ(g->AllCells(0, 2000), QStringLiteral("2000"));

    // Insert Row would push row 2000 out of the table: refused while it
    // holds text, the rows as they were.
    Type_Row(g, 2000, Read_Row(QStringLiteral("77")));
    g->SetRow(1);
    Boxes.Calls.clear();
    form->Btn_InsRowClick(nullptr);
    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Error);
    EXPECT_TRUE(Boxes.Calls[0].Text.startsWith(QStringLiteral("Error!! [%1] The table is full: its last row (row 2000)")
                                                   .arg(form->Sheet(0)->Caption())))
        << Boxes.Calls[0].Text.toStdString();
    EXPECT_EQ(g->AllCells(7, 1), QStringLiteral("2"));
    EXPECT_EQ(g->AllCells(7, 2000), QStringLiteral("77"));
    // Row 2000 emptied: the rows from the current one move down.
    Type_Row(g, 2000, QStringList(g->AllColCount() - 1, QString()));
    // A blank row goes in at row 1. Position 2 returns to row 2, and Position 2000, in row 1999
    // since the delete, returns to row 2000.
    form->Btn_InsRowClick(nullptr);
    EXPECT_EQ(g->AllCells(1, 1), QString());
    EXPECT_EQ(g->AllCells(7, 2), QStringLiteral("2"));
    EXPECT_EQ(g->AllCells(7, 2000), QStringLiteral("2000"));
}

TEST_F(ModbusRequestsTest, TcpAddressRuleFollowsTheFieldSplit)
{
    // True marks an address that is refused, which is also what Check_IP_Address returns. Spaces
    // in front of a number are accepted, but one after the last number is not.
    const std::pair<const char *, bool> cases[] = {
        {"192.168.1.125", false}, {"0.0.0.0", false},   {" 1. 2. 3. 4", false}, {"1.2.3", true},
        {"1.2.3.4.5", true},      {"1..3.4", true},     {"256.1.1.1", true},    {"192.168.1.125 ", true},
        {"", true},               {"a.b.c.d", true},
    };
    for (const auto &[text, invalid] : cases)
        EXPECT_EQ(TFSetAccessTCP::Check_IP_Address(QLatin1String(text)), invalid) << text;
}

// Port 65536 is one above the limit. Slaves 0 and 255 are the ends of the TCP range and pass here,
// although the RTU check, 1 to 247, refuses both.
TEST_F(ModbusRequestsTest, TcpDialogChecksAddressPortAndWiderSlaveRange)
{
    TFSetAccessTCP *form = Tcp();
    TLoomColumnGrid *g = form->ACG_Modbus_Read();
    // Address and port come first, so the slave and the cells after it sit two columns further
    // right than in the RTU grid.
    auto row = [](const char *ip, const char *port, const char *slave) {
        return QStringList{QLatin1String(ip), QLatin1String(port), QLatin1String(slave), "Holding Register", "0",
                           "1", "1000", "0", "0", "0"};
    };
    Type_Row(g, 1, row("1.2.3", "502", "1"));
    form->Btn_OKClick(nullptr);
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_EQ(Errors()[0], QStringLiteral("Error row 1!! [Modbus Read] Slave IP Address must be a valid TCP IP "
                                          "Address (Ex. 192.168.1.125)"));
    Type_Row(g, 1, row("10.0.0.1", "65536", "1"));
    form->Btn_OKClick(nullptr);
    // The calls are not cleared between the clicks, so the newest refusal is the last in the list.
    EXPECT_EQ(Errors().last(), QStringLiteral("Error row 1!! [Modbus Read] Port must be between 0 and 65535"));
    Type_Row(g, 1, row("10.0.0.1", "502", "0"));
    Type_Row(g, 2, row("10.0.0.2", "502", "255"));
    form->Btn_OKClick(nullptr);
    EXPECT_EQ(form->ModalResult(), mrOk);
    const QByteArray file = Read(ModbusTCPM_SetAccess_File);
    EXPECT_TRUE(file.contains("<row IP_Address=\"10.0.0.1\" Port=\"502\" Slave_ID=\"0\""));
    EXPECT_TRUE(file.endsWith("<!--SW_VERSION = 1.701-->\n"));
}

// A missing Port is no damage, unlike a missing PollTime: the cell gets 502 and the load goes on.
// The absent Modbus_Write element raises no error either.
TEST_F(ModbusRequestsTest, TcpRowWithoutPortLoadsTheModbusPort)
{
    Write(ModbusTCPM_SetAccess_File,
          "<BACnet_to_Modbus><Modbus_Read>"
          "<row IP_Address=\"10.0.0.1\" Slave_ID=\"1\" Type=\"Holding Register\" Address=\"0\" NPoint=\"1\" "
          "PollTime=\"1\" MaxError=\"0\" Position=\"0\" Bit=\"0\" Mnemonic=\"\"/>"
          "</Modbus_Read></BACnet_to_Modbus>");
    TFSetAccessTCP *form = Tcp();
    EXPECT_TRUE(Errors().isEmpty());
    EXPECT_EQ(form->ACG_Modbus_Read()->AllCells(2, 1), QStringLiteral("502"));
}

TEST_F(ModbusRequestsTest, ShowNumbersTheRowsAndFillsThePositionList)
{
    TFSetAccess *form = Rtu();
    // The header and 2000 data rows.
    EXPECT_EQ(form->ACG_Modbus_Read()->RowCount(), 2001);
    EXPECT_EQ(form->ACG_Modbus_Write()->AllCells(0, 2000), QStringLiteral("2000"));
    const TStringList *positions = form->ACG_Modbus_Read()->Columns()->Items(7)->ComboItems();
    // One entry for each byte of the exchange memory, from 0 to 1438, so an entry's index equals
    // the position it names.
    ASSERT_EQ(positions->Count(), 1439);
    EXPECT_EQ(positions->Strings(1438), QStringLiteral("1438"));
    EXPECT_EQ(form->ACG_Modbus_Read()->AllCells(14, 0), QStringLiteral("Mnemonic"));
    EXPECT_EQ(form->Caption(), QStringLiteral("Set Access"));
}

} // namespace
