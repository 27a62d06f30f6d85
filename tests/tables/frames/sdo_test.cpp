// The CANopen SDO server and client table dialogs.

#include "frames_fixture.h"

#include "platform/ui/comctrls.h"
#include "support/golden.h"
#include "support/table_end_texts.h"
#include "tables/frames/sdo_forms.h"

namespace {

class SDOTest : public FramesTest
{
protected:
    template <class Form>
    Form *Show(TFormOnDemand<Form> &instance)
    {
        Converter_Type = converter::CANopen;
        if (!instance.Existing())
            instance.Create();
        Boxes.Calls.clear();
        instance->SetModalResult(mrNone);
        instance->FormShow(nullptr);
        return instance;
    }
    // OK with `read` in row 1 of the read page and `write` in row 1 of the
    // write page; the error shown, empty when it passed.
    template <class Form>
    QString Ok_With(TFormOnDemand<Form> &instance, const QStringList &read, const QStringList &write = {})
    {
        Form *form = Show(instance);
        Type_Row(form->sga(), 1, read);
        Type_Row(form->sgb(), 1, write);
        form->Btn_OK_Click(nullptr);
        EXPECT_EQ(form->PageControl1->ActivePage(), form->TS_SDO_Read());
        return Errors().join(QLatin1Char('|'));
    }
};

TEST_F(SDOTest, ServerRulesOnBothPages)
{
    const QString r = QStringLiteral("Error row 1!! [SDO in Read] ");
    const QString w = QStringLiteral("Error row 1!! [SDO in Write] ");
    struct TCase
    {
        QStringList Read, Write;
        QString Message;
    };
    const TCase cases[] = {
        {{"0x2000", "0", "1", "0"}, {}, ""},
        {{"0x5FFF", "255", "4", "1", "2", "3", "5999"}, {}, ""},
        {{"0x1FFF", "0", "1", "0"}, {}, r + "Index must be between 0x2000 and 0x5FFF"},
        {{"0x6000", "0", "1", "0"}, {}, r + "Index must be between 0x2000 and 0x5FFF"},
        {{"0x2000", "256", "1", "0"}, {}, r + "SubIndex must be between 0x00 and 0xFF"},
        {{"0x2000", "0", "3", "0"}, {}, r + "N Byte must be 1 or 2 or 4"},
        {{"0x2000", "0", "1", "6000"}, {}, r + "Address Byte1 must be between 0 and 5999"},
        {{"0x2000", "0", "2", "0", "6000"}, {}, r + "Address Byte2 must be between 0 and 5999"},
        {{"0x2000", "0", "4", "0", "1", ""}, {}, r + "Address Byte3 must be between 0 and 5999"},
        {{"0x2000", "0", "4", "0", "1", "2", "-1"}, {}, r + "Address Byte4 must be between 0 and 5999"},
        {{"0x2000", "0", "2", "0", "1", "junk", "junk"}, {}, ""},   // bytes beyond the size are not tested
        {{"0x2000", "0", "1", "0"}, {"0x1FFF", "0", "1", "0"}, w + "Index must be between 0x2000 and 0x5FFF"},
        {{"0x2000", "0", "1", "0"}, {"0x2000", "0", "2", "0", "6000"}, w + "Address Byte2 must be between 0 and 5999"},
        // A blank Index would end the table before its own row's text: named.
        {{" ", "x"}, {}, Row_Lacks_Key_Text(QStringLiteral("SDO in Read"), 1, QStringLiteral("Index"))},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(Ok_With(FSet_SDO_Server_Access, c.Read, c.Write), c.Message) << c.Read.join(',').toStdString();
}

TEST_F(SDOTest, ServerFileHasBothSectionsAndNoComment)
{
    TFSet_SDO_Server_Access *form = Show(FSet_SDO_Server_Access);
    EXPECT_EQ(form->sga()->RowCount(), 501);
    EXPECT_EQ(form->sgb()->RowCount(), 501);
    EXPECT_EQ(form->PROFINET_NByte_IN, 6000);
    Type_Row(form->sga(), 1, {"0x2000", "0", "1", "0", "", "", "", "Temp"});
    Type_Row(form->sga(), 2, {"0x5FFF", "255", "4", "1", "2", "3", "5999", ""});
    // Below the first empty Index nothing is tested: OK names the empty row
    // before the row typed below it.
    Type_Row(form->sga(), 4, {"0x9999", "999"});
    // A bad write row is reported by its own row number while the read page stays shown.
    Type_Row(form->sgb(), 1, {"0x2000", "0", "1", "0"});
    Type_Row(form->sgb(), 2, {"0x2000", "0", "3"});
    form->Btn_OK_Click(nullptr);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error row 2!! [SDO in Write] N Byte must be 1 or 2 or 4")});
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TS_SDO_Read());
    EXPECT_FALSE(QFileInfo::exists(SDO_Server_CANopen_File));
    // The write table's Index blanked above the bad row: the write rows pass
    // unchecked, but the read table's empty row 3 before the row 4 with its
    // Index is named first, its page shown and row 3 current.
    Type_Row(form->sgb(), 1, {""});
    Boxes.Calls.clear();
    form->Btn_OK_Click(nullptr);
    EXPECT_EQ(Errors(), QStringList{Rows_Are_Empty_Text(QStringLiteral("SDO in Read"), 3, 3)});
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TS_SDO_Read());
    EXPECT_EQ(form->sga()->Row(), 3);
    EXPECT_FALSE(QFileInfo::exists(SDO_Server_CANopen_File));
    // Row 4 cleared, the write table's row 1 is named: it keeps its other
    // cells, and row 2 below it.
    Type_Row(form->sga(), 4, {"", ""});
    Boxes.Calls.clear();
    form->Btn_OK_Click(nullptr);
    EXPECT_EQ(Errors(), QStringList{Row_Lacks_Key_Text(QStringLiteral("SDO in Write"), 1, QStringLiteral("Index"))});
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TS_SDO_Write());
    EXPECT_EQ(form->sgb()->Row(), 1);
    EXPECT_FALSE(QFileInfo::exists(SDO_Server_CANopen_File));
    // Both write rows cleared: the read rows are written and an empty write section.
    Type_Row(form->sgb(), 1, {"", "", "", ""});
    Type_Row(form->sgb(), 2, {"", "", ""});
    Boxes.Calls.clear();
    form->Btn_OK_Click(nullptr);
    EXPECT_EQ(Errors(), QStringList());
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_TRUE(BytesMatchGoldenFile(Golden("SDO_Server_CANopen.xml"), Read(SDO_Server_CANopen_File)));

    // A file without its write section is damaged: reported, the read rows shown, kept on No.
    const QByteArray damaged = "<EtherNetIP_to_SDO_CANopen><SDO_Read><row Index=\"0x2001\" SubIndex=\"0\" NByte=\"1\" "
                               "Address_B1=\"0\" Address_B2=\"\" Address_B3=\"\" Address_B4=\"\" Mnemonic=\"\"/>"
                               "</SDO_Read></EtherNetIP_to_SDO_CANopen>";
    Write(SDO_Server_CANopen_File, damaged);
    form = Show(FSet_SDO_Server_Access);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("SDO_Server_CANopen.xml: the section \"SDO_Write\" is missing")});
    EXPECT_EQ(form->sga()->AllCells(1, 1), QStringLiteral("0x2001"));
    Boxes.Answers = {mrNo};
    form->Btn_OK_Click(nullptr);
    EXPECT_EQ(Read(SDO_Server_CANopen_File), damaged);
}

TEST_F(SDOTest, ClientRulesOnBothPages)
{
    const QString r = QStringLiteral("Error row 1!! [SDO Read] ");
    const QString w = QStringLiteral("Error row 1!! [SDO Write] ");
    const QStringList good = {"1", "0x1000", "0", "1", "1", "0"};
    struct TCase
    {
        QStringList Read, Write;
        QString Message;
    };
    const TCase cases[] = {
        {good, {}, ""},
        {{"127", "0xFFFF", "255", "4", "100000000", "1", "2", "3", "5999"}, {}, ""},
        {{"0", "0x1000", "0", "1", "1", "0"}, {}, r + "Device ID must be between 1 and 127"},
        {{"128", "0x1000", "0", "1", "1", "0"}, {}, r + "Device ID must be between 1 and 127"},
        {{"1", "0x0FFF", "0", "1", "1", "0"}, {}, r + "Index must be between 0x1000 and 0xFFFF"},
        {{"1", "0x10000", "0", "1", "1", "0"}, {}, r + "Index must be between 0x1000 and 0xFFFF"},
        {{"1", "0x1000", "256", "1", "1", "0"}, {}, r + "SubIndex must be between 0x00 and 0xFF"},
        {{"1", "0x1000", "0", "0", "1", "0"}, {}, r + "N Byte must be 1 or 2 or 4"},
        {{"1", "0x1000", "0", "1", "0", "0"}, {}, r + "Poll Time must be between 1 and 100000000"},
        {{"1", "0x1000", "0", "1", "", "0"}, {}, r + "Poll Time must be between 1 and 100000000"},
        {{"1", "0x1000", "0", "1", "100000001", "0"}, {}, r + "Poll Time must be between 1 and 100000000"},
        {{"1", "0x1000", "0", "2", "1", "0", "6000"}, {}, r + "Address Byte2 must be between 0 and 5999"},
        {{"1", "0x1000", "0", "2", "1", "0", "1", "", ""}, {}, ""},
        {{"1", "0x1000", "0", "4", "1", "0", "1", "2"}, {}, r + "Address Byte4 must be between 0 and 5999"},
        // On the write page the On Change column stands before the addresses and is not tested.
        {good, {"0", "0x1000", "0", "1", "1", "", "0"}, w + "Device ID must be between 1 and 127"},
        {good, {"1", "0x1000", "0", "1", "1", "maybe", "0"}, ""},
        {good, {"1", "0x1000", "0", "1", "1", "", "6000"}, w + "Address Byte1 must be between 0 and 5999"},
        {good, {"1", "0x1000", "0", "1", "0", "Y", "0"}, w + "Poll Time must be between 1 and 100000000"},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(Ok_With(FSet_SDO_Client_Access, c.Read, c.Write), c.Message)
            << c.Read.join(',').toStdString() << " / " << c.Write.join(',').toStdString();
}

TEST_F(SDOTest, ClientFileAndTexts)
{
    TFSet_SDO_Client_Access *form = Show(FSet_SDO_Client_Access);
    EXPECT_EQ(form->Caption(), QStringLiteral("Set SDO Client Access"));
    EXPECT_EQ(form->ClientWidth(), 798);
    EXPECT_EQ(form->TS_SDO_Write()->Caption(), QStringLiteral("SDO Write"));
    EXPECT_EQ(form->sga()->RowCount(), 257);
    EXPECT_EQ(form->sgb()->AllCells(6, 0), QStringLiteral("On Change"));
    EXPECT_EQ(form->sgb()->Columns()->Items(6)->Editor(), edDataCheckBox);
    // The design widths; a column whose header word is wider at the default
    // font (SubIndex) grows to it, which the sweep of cut texts checks.
    const int widths[] = {40, 60, 55, 60, 45, 60, 68, 70, 70, 70, 70, 95};
    for (int c = 0; c < 12; ++c) {
        if (c == 3)
            EXPECT_GE(form->sgb()->ColWidths(c), widths[c]);
        else
            EXPECT_EQ(form->sgb()->ColWidths(c), widths[c]) << c;
    }

    Type_Row(form->sga(), 1, {"1", "0x1000", "0", "2", "100000000", "10", "11", "", "", "R"});
    Type_Row(form->sgb(), 1, {"127", "0xFFFF", "255", "1", "1", "", "20", "", "", "", "W"});
    Type_Row(form->sgb(), 2, {"5", "4096", "1", "4", "1000", "Y", "30", "31", "32", "33", ""});
    form->Btn_OK_Click(nullptr);
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_TRUE(BytesMatchGoldenFile(Golden("SDO_Client_CANopen.xml"), Read(SDO_Client_CANopen_File)));

    // A file with more transfers than a page holds is reported and never written over silently.
    QByteArray rows;
    for (int i = 0; i < 257; ++i)
        rows += "<row Device_ID=\"1\" Index=\"0x1000\" SubIndex=\"0\" NByte=\"1\" Poll_Time=\"1\" Address_B1=\"0\" "
                "Address_B2=\"\" Address_B3=\"\" Address_B4=\"\" Mnemonic=\"\"/>";
    const QByteArray big = "<EtherNetIP_to_SDO_CANopen><SDO_Read>" + rows + "</SDO_Read><SDO_Write/></EtherNetIP_to_SDO_CANopen>";
    Write(SDO_Client_CANopen_File, big);
    form = Show(FSet_SDO_Client_Access);
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].contains(QStringLiteral("holds 257 rows, the table only 256")));
    EXPECT_EQ(form->sga()->AllCells(1, 256), QStringLiteral("1"));
    Boxes.Answers = {mrNo};
    form->Btn_OK_Click(nullptr);
    EXPECT_EQ(Read(SDO_Client_CANopen_File), big);
}

} // namespace
