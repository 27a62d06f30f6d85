// The DeviceNet master offset dialog: slaves from the network table, bytes
// that go back to their slave when another is picked, the check that no
// output position serves two bytes, and the offset file.

#include "pgn_fixture.h"

#include "app/converter_types.h"
#include "controls/grid/core/column_grid.h"
#include "support/golden.h"
#include "tables/frames/def_offset_form.h"

namespace {

// Drives the offset dialog without a modal loop: a test writes the network file, and sometimes an
// offset file, shows the form by calling its handler, edits grid cells, picks slaves and presses
// OK. The byte grids hold one slave at a time, so edits must pass back into the form's own data on
// every pick and again on OK. Results are read from the recorded message boxes, the modal result
// and the saved file. This network gives slave 3 one input and one output byte, slave 5 no input
// and three output bytes.
const QByteArray Two_Slaves = "<DNET_Net><row ID=\"3\" NB_IN=\"1\" NB_OUT=\"1\" Mnemonic=\"drive\"/>"
                              "<row ID=\"5\" NB_IN=\"0\" NB_OUT=\"3\" Mnemonic=\"\"/></DNET_Net>";

class DefOffsetTest : public PgnTablesTest
{
protected:
    // The form is created once and shown again on later calls, so a pointer from an earlier call
    // stays valid and only the contents are reloaded. Recorded boxes are not cleared here; a test
    // that counts errors after a second showing must clear them first.
    TFDefOffset *Open()
    {
        Converter_Type = converter::DeviceNet_Master;
        if (!FDefOffset)
            FDefOffset.Create();
        FDefOffset->SetModalResult(mrNone);
        FDefOffset->FormShow(nullptr);
        return FDefOffset;
    }
    // Setting the row from code is followed by an explicit click call, because the click handler
    // is what swaps the byte grids. Rows count from 1, as row 0 is the header.
    static void Pick(TFDefOffset *form, int slaveRow)
    {
        form->ACG_DN_Slaves->SetRow(slaveRow);
        form->ACG_DN_SlavesClick(form->ACG_DN_Slaves);
    }
};

TEST_F(DefOffsetTest, AnOutputPositionUsedTwiceNamesBothBytesAndNothingIsWritten)
{
    Write(DNETM_Net_File, Two_Slaves);
    TFDefOffset *form = Open();
    EXPECT_EQ(form->ACG_DN_Slaves->RowCount(), 3);
    // The shown slave is kept as an index from 0, so grid row 1 is index 0.
    EXPECT_EQ(form->Slave_Before_Select, 0);
    // Positions 0 to 5999 plus "None" make 6001 items.
    EXPECT_EQ(form->ACG_ByteOUT->Columns()->Items(1)->ComboItems()->Count(), 6001);
    form->ACG_ByteOUT->SetAllCells(1, 1, QStringLiteral("100"));
    Pick(form, 2);
    EXPECT_EQ(form->ACG_ByteOUT->RowCount(), 4);
    // Bytes are numbered from 0 below the header: row 3 is byte 2, the number the error text uses.
    EXPECT_EQ(form->ACG_ByteOUT->AllCells(0, 3), QStringLiteral("2"));
    form->ACG_ByteOUT->SetAllCells(1, 3, QStringLiteral("100"));
    // Slave 5 is still on screen, so its 100 has only been typed into the grid; the check has to
    // take it in before comparing it with slave 3's stored 100.
    form->bitbtn1Click(nullptr);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error in ByteOUT! The same byte of BACnet is used in two bytes "
                                                   "DeviceNet.\n\r( First ID = 3 Byte = 0, Second ID = 5 Byte = 2)")});
    EXPECT_NE(form->ModalResult(), mrOk);
    EXPECT_FALSE(QFileInfo::exists(DNETM_DefOff_File));

    // Two bytes of one slave: the same ID on both sides.
    Boxes.Calls.clear();
    form->ACG_ByteOUT->SetAllCells(1, 3, QStringLiteral("101"));
    // Row 1 is typed after row 3 but is still named first: the message follows byte order, not the
    // order of editing.
    form->ACG_ByteOUT->SetAllCells(1, 1, QStringLiteral("101"));
    form->bitbtn1Click(nullptr);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error in ByteOUT! The same byte of BACnet is used in two bytes "
                                                   "DeviceNet.\n\r( First ID = 5 Byte = 0, Second ID = 5 Byte = 2)")});
}

TEST_F(DefOffsetTest, EditsSurviveSwitchingSlavesAndReachTheFile)
{
    Write(DNETM_Net_File, Two_Slaves);
    TFDefOffset *form = Open();
    form->ACG_ByteIN->SetAllCells(1, 1, QStringLiteral("7"));
    form->ACG_ByteIN->SetAllCells(2, 1, QStringLiteral("state"));
    form->ACG_ByteOUT->SetAllCells(1, 1, QStringLiteral("100"));
    form->ACG_ByteOUT->SetAllCells(2, 1, QStringLiteral("cmd"));
    Pick(form, 2);
    // A slave without input bytes: no byte below the header.
    EXPECT_EQ(form->ACG_ByteIN->RowCount(), 1);
    // The cell held slave 3's 7 a moment ago; nothing of it may show under a slave with no inputs.
    EXPECT_EQ(form->ACG_ByteIN->AllCells(0, 1), QString());
    EXPECT_EQ(form->ACG_ByteIN->AllCells(1, 1), QString());
    EXPECT_EQ(form->ACG_ByteOUT->AllCells(1, 1), QStringLiteral("None"));
    form->ACG_ByteOUT->SetAllCells(1, 3, QStringLiteral("101"));
    form->ACG_ByteOUT->SetAllCells(2, 3, QStringLiteral("speed"));
    // An input byte may share a position with an output byte.
    Pick(form, 1);
    // This text has been through two switches, out to the form's data and back into the grid.
    EXPECT_EQ(form->ACG_ByteIN->AllCells(2, 1), QStringLiteral("state"));
    Pick(form, 2);
    form->bitbtn1Click(nullptr);
    EXPECT_EQ(Errors(), QStringList());
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_TRUE(BytesMatchGoldenFile(Frames_Golden("DNETM_DefOff.xml"), Read(DNETM_DefOff_File)));

    // The next showing reads every byte back.
    Open();
    // Showing again starts at the first slave, so row 1 is slave 3's byte although slave 5 was
    // picked before.
    EXPECT_EQ(form->ACG_ByteOUT->AllCells(1, 1), QStringLiteral("100"));
    Pick(form, 2);
    EXPECT_EQ(form->ACG_ByteOUT->AllCells(2, 3), QStringLiteral("speed"));
}

// Offset nodes carry no slave ID, so the first node belongs to the first network row, and so on.
TEST_F(DefOffsetTest, OffsetNodesFollowTheSlavesByPosition)
{
    Write(DNETM_Net_File, Two_Slaves);
    // Three nodes for two slaves; the second has more output rows than bytes.
    Write(DNETM_DefOff_File,
          "<Define_Offset><Nodo_DNET><ByteIN><row Offset=\"9\" Mnemonic=\"a\"/></ByteIN><ByteOUT/></Nodo_DNET>"
          "<Nodo_DNET><ByteIN/><ByteOUT><row Offset=\"1\" Mnemonic=\"\"/><row Offset=\"2\" Mnemonic=\"\"/>"
          "<row Offset=\"3\" Mnemonic=\"\"/><row Offset=\"4\" Mnemonic=\"x\"/></ByteOUT></Nodo_DNET>"
          "<Nodo_DNET><ByteIN/><ByteOUT/></Nodo_DNET></Define_Offset>");
    TFDefOffset *form = Open();
    EXPECT_EQ(Errors(), QStringList());
    EXPECT_EQ(form->ACG_ByteIN->AllCells(1, 1), QStringLiteral("9"));
    // The first node has an empty ByteOUT but its slave has one output byte; a byte without a
    // saved row starts as "None".
    EXPECT_EQ(form->ACG_ByteOUT->AllCells(1, 1), QStringLiteral("None"));
    Pick(form, 2);
    EXPECT_EQ(form->ACG_ByteOUT->AllCells(1, 3), QStringLiteral("3"));
    // Offsets that are no position claim nothing: "None", text, and numbers outside the memory.
    form->ACG_ByteOUT->SetAllCells(1, 1, QStringLiteral("6000"));
    form->ACG_ByteOUT->SetAllCells(1, 2, QStringLiteral("6000"));
    // The same number stands in two output bytes here, yet OK passes because 6000 is one past the
    // last position, 5999.
    form->bitbtn1Click(nullptr);
    EXPECT_EQ(Errors(), QStringList());
    const QString written = QString::fromUtf8(Read(DNETM_DefOff_File));
    EXPECT_EQ(written.count(QStringLiteral("<Nodo_DNET")), 2);
    // Exactly the bytes of the network: 1 + 1 for the first slave, 0 + 3 for the second.
    EXPECT_EQ(written.count(QStringLiteral("<row")), 5);
    EXPECT_FALSE(written.contains(QStringLiteral("Mnemonic=\"x\"")));
}

TEST_F(DefOffsetTest, DamagedFilesAreReportedAndKeptUnlessTheUserAgrees)
{
    Write(DNETM_Net_File, Two_Slaves);
    // The node has no ByteOUT section, while its ByteIN before it is whole and is still shown.
    const QByteArray damaged = "<Define_Offset><Nodo_DNET><ByteIN><row Offset=\"9\" Mnemonic=\"a\"/></ByteIN>"
                               "</Nodo_DNET></Define_Offset>";
    Write(DNETM_DefOff_File, damaged);
    TFDefOffset *form = Open();
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].contains(QStringLiteral("DNETM_DefOff.xml"))) << Errors()[0].toStdString();
    EXPECT_TRUE(Errors()[0].contains(QStringLiteral("ByteOUT"))) << Errors()[0].toStdString();
    EXPECT_EQ(form->ACG_ByteIN->AllCells(1, 1), QStringLiteral("9"));
    // OK asks before replacing a file that could not be read in full; No must leave it byte for
    // byte, Yes writes what the grids hold.
    Boxes.Answers = {mrNo};
    form->bitbtn1Click(nullptr);
    EXPECT_NE(form->ModalResult(), mrOk);
    EXPECT_EQ(Read(DNETM_DefOff_File), damaged);
    Boxes.Answers = {mrYes};
    form->bitbtn1Click(nullptr);
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_NE(Read(DNETM_DefOff_File), damaged);

    // A network row whose byte count is no number ends the slaves there.
    Boxes.Calls.clear();
    Write(DNETM_Net_File, "<DNET_Net><row ID=\"3\" NB_IN=\"1\" NB_OUT=\"1\" Mnemonic=\"\"/>"
                          "<row ID=\"4\" NB_IN=\"lots\" NB_OUT=\"1\" Mnemonic=\"\"/></DNET_Net>");
    Open();
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].contains(QStringLiteral("DNETM_Net.xml, row 2"))) << Errors()[0].toStdString();
    // The header and slave 3 remain; the row with the bad count is left out.
    EXPECT_EQ(form->ACG_DN_Slaves->RowCount(), 2);
}

TEST_F(DefOffsetTest, NoSlavesGiveEmptyByteTablesAndAnOkWritesTheRootAlone)
{
    TFDefOffset *form = Open();
    EXPECT_EQ(form->ACG_DN_Slaves->AllCells(0, 1), QString());
    EXPECT_EQ(form->ACG_ByteIN->AllCells(0, 1), QString());
    // Each grid is its header alone, and the header stays a header.
    for (TLoomColumnGrid *grid : {form->ACG_DN_Slaves, form->ACG_ByteIN, form->ACG_ByteOUT}) {
        EXPECT_EQ(grid->RowCount(), 1) << grid->Name().toStdString();
        EXPECT_EQ(grid->FixedRows(), 1) << grid->Name().toStdString();
    }
    // With no slave shown the index is -1, and OK must cope with it, having no bytes to store
    // back.
    EXPECT_EQ(form->Slave_Before_Select, -1);
    form->bitbtn1Click(nullptr);
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_EQ(Read(DNETM_DefOff_File), QByteArray("<Define_Offset />\n<!--SW_VERSION = 1.000-->\n"));
}

// 65535 bytes plus the header make 65536 rows, one more than 16 bits can count, so a row counter
// of that width would wrap to 0.
TEST_F(DefOffsetTest, ASlaveOfTheLargestByteCountsIsShownAndChecked)
{
    Write(DNETM_Net_File, "<DNET_Net><row ID=\"1\" NB_IN=\"65535\" NB_OUT=\"65535\" Mnemonic=\"\"/>"
                          "<row ID=\"2\" NB_IN=\"0\" NB_OUT=\"1\" Mnemonic=\"\"/></DNET_Net>");
    TFDefOffset *form = Open();
    EXPECT_EQ(form->ACG_ByteOUT->RowCount(), 65536);
    EXPECT_EQ(form->ACG_ByteOUT->AllCells(0, 65535), QStringLiteral("65534"));
    // The last row is byte 65534. Clashing there on 5999, the highest position, shows that the
    // check reaches the end of both ranges.
    form->ACG_ByteOUT->SetAllCells(1, 65536 - 1, QStringLiteral("5999"));
    Pick(form, 2);
    form->ACG_ByteOUT->SetAllCells(1, 1, QStringLiteral("5999"));
    form->bitbtn1Click(nullptr);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error in ByteOUT! The same byte of BACnet is used in two bytes "
                                                   "DeviceNet.\n\r( First ID = 1 Byte = 65534, Second ID = 2 Byte = 0)")});
}

} // namespace
