// From the KNX, DMX and SNMP table dialogs to the device image: rows typed
// into a dialog and saved with OK must give the same bank as the same rows
// written by hand into the file the image builder reads.

#include "points_fixture.h"

#include "app/converter_types.h"
#include "app/project/pargen_values.h"
#include "image/build/bin_configuration.h"
#include "tables/points/dmx_defval_form.h"
#include "tables/points/knx_access_form.h"
#include "tables/points/snmp_manager_form.h"
#include "tables/points/snmp_trap_form.h"

#include <QDir>

namespace {

class EditionImageTest : public PointsTest
{
protected:
    void SetUp() override
    {
        PointsTest::SetUp();
        FSavedProject = {Project_Name, Project_Folder};
        Project_Name = QStringLiteral("Plant");
        Project_Folder = Folder.FilePath(QStringLiteral("PROJECTS/Plant"));
        QDir().mkpath(Project_Folder + QStringLiteral("/bin"));
    }
    void TearDown() override
    {
        Project_Name = FSavedProject[0];
        Project_Folder = FSavedProject[1];
        Set_Files();
        PointsTest::TearDown();
    }
    void Open_Project(int type)
    {
        Converter_Type = type;
        Set_Files();
        TParGen_Values().Save_ParGen(ParGen_File, type);
    }
    // Saves through the dialog, builds; then builds again from `byHand` written
    // over the same file. Both banks must be equal, and differ from the bank
    // built without the file.
    void Expect_Same_Bank(TTable_Editor_Form *form, const QString &file, const QByteArray &byHand)
    {
        form->Btn_OKClick(nullptr);
        ASSERT_EQ(form->ModalResult(), mrOk) << Errors().join(QLatin1Char('|')).toStdString();
        Create_Bin_Configuration();
        Save_Bin_Files();
        const QByteArray fromDialog = Bank();
        ASSERT_FALSE(fromDialog.isEmpty());
        Write(file, byHand);
        QFile::remove(Project_Folder + QStringLiteral("/bin/bank1.bin"));
        Create_Bin_Configuration();
        Save_Bin_Files();
        EXPECT_EQ(Bank(), fromDialog);
        // And the rows do reach the image: without the file it differs.
        QFile::remove(file);
        Create_Bin_Configuration();
        Save_Bin_Files();
        EXPECT_NE(Bank(), fromDialog);
    }
    QByteArray Bank() const { return Read(Project_Folder + QStringLiteral("/bin/bank1.bin")); }

private:
    std::vector<QString> FSavedProject;
};

TEST_F(EditionImageTest, KNXRequestsReachTheImageAsTyped)
{
    Open_Project(converter::KNX);
    FKNXAccess.Create();
    FKNXAccess->FormShow(nullptr);
    Type_Row(FKNXAccess->ACG_KNX_in_Write(), 1,
             {"Y", "1.1.1", "1/2/3", "Write", "Urgent", "Swap16", "0.5", "N", "Y", "Y", "Y", "Y", "500", "1437", "7",
              "2", "100", "Valve 1"});
    Type_Row(FKNXAccess->ACG_KNX_in_Write(), 2,
             {"Y", "2.3.4", "5.6.7", "Read", "Low", "None", "", "Y", "N", "N", "N", "N", "", "10", "No", "255", "0",
              "Meter"});
    Expect_Same_Bank(FKNXAccess, KNX_SetAccess_File,
                     "<BACnet_to_KNX><KNX_in_Read/><KNX_in_Write>"
                     "<row Enable=\"Y\" Source_Address=\"1.1.1\" Destination_Address=\"1/2/3\" APCI=\"Write\" "
                     "Priority=\"Urgent\" Format=\"Swap16\" MultiplicationFactor=\"0.5\" Extended=\"N\" ReTest=\"Y\" "
                     "On_Command=\"Y\" On_Change=\"Y\" On_Timer=\"Y\" Poll_Time=\"500\" Position=\"1437\" "
                     "Bit_Mode=\"7\" Length=\"2\" TimeOut=\"100\" Mnemonic=\"Valve 1\"/>"
                     "<row Enable=\"Y\" Source_Address=\"2.3.4\" Destination_Address=\"5.6.7\" APCI=\"Read\" "
                     "Priority=\"Low\" Format=\"None\" MultiplicationFactor=\"\" Extended=\"Y\" ReTest=\"N\" "
                     "On_Command=\"N\" On_Change=\"N\" On_Timer=\"N\" Poll_Time=\"\" Position=\"10\" "
                     "Bit_Mode=\"No\" Length=\"255\" TimeOut=\"0\" Mnemonic=\"Meter\"/>"
                     "</KNX_in_Write></BACnet_to_KNX>");
}

TEST_F(EditionImageTest, DMXDefaultsReachTheImageAsTyped)
{
    Open_Project(converter::DMX);
    FDMXDefVal.Create();
    FDMXDefVal->FormShow(nullptr);
    const int channels = FDMXDefVal->Channels();
    ASSERT_GE(channels, 24);
    FDMXDefVal->ACG_DMX_Def_Val()->SetAllCells(1, 1, QStringLiteral("255"));
    FDMXDefVal->ACG_DMX_Def_Val()->SetAllCells(1, channels, QStringLiteral("17"));
    QByteArray rows;
    for (int c = 1; c <= channels; ++c)
        rows += QByteArray("<Row Default_Value=\"") + (c == 1 ? "255" : c == channels ? "17" : "0") + "\" Mnemonic=\"\"/>";
    Expect_Same_Bank(FDMXDefVal, DMX_Default_Values_File, "<DMX_Default_Values>" + rows + "</DMX_Default_Values>");
}

TEST_F(EditionImageTest, SNMPManagerRequestsReachTheImageAsTyped)
{
    Open_Project(converter::SNMP_Manager);
    FSNMPManagerAccess.Create();
    FSNMPManagerAccess->FormShow(nullptr);
    Type_Row(FSNMPManagerAccess->ACG_SNMP(), 1,
             {"Y", "192.168.0.20", "3", "Ravine", "1.3.6.1.2.1.1.3.0", "Int", "Get", "N", "Y", "Y", "2000", "4", "4",
              "Float * 10", "Y", "ops", "a1", "p1", "Auth Priv", "SHA", "AES", "Uptime"});
    Type_Row(FSNMPManagerAccess->ACG_SNMP(), 2,
             {"Y", "192.168.0.21", "2", "Thimble", "1.3.6.1.4.1.9", "String", "Set", "Y", "N", "N", "", "8", "2",
              "None", "N", "", "", "", "", "", "", ""});
    Expect_Same_Bank(FSNMPManagerAccess, SNMP_Manager_File,
                     "<SNMP_Agent_Access>"
                     "<row Enable=\"Y\" IP_Address=\"192.168.0.20\" Version=\"3\" Community_String=\"Ravine\" "
                     "OID=\"1.3.6.1.2.1.1.3.0\" Type=\"Int\" Mode=\"Get\" On_Change=\"N\" On_Command=\"Y\" "
                     "On_Timer=\"Y\" Time=\"2000\" Position=\"4\" Number_Bytes=\"4\" ConvertFrom=\"Float * 10\" "
                     "Cancel=\"Y\" User=\"ops\" Auth_Pass=\"a1\" Priv_Pass=\"p1\" Security_Level=\"Auth Priv\" "
                     "Auth_Mode=\"SHA\" Priv_Mode=\"AES\" Mnemonic=\"Uptime\"/>"
                     "<row Enable=\"Y\" IP_Address=\"192.168.0.21\" Version=\"2\" Community_String=\"Thimble\" "
                     "OID=\"1.3.6.1.4.1.9\" Type=\"String\" Mode=\"Set\" On_Change=\"Y\" On_Command=\"N\" "
                     "On_Timer=\"N\" Time=\"\" Position=\"8\" Number_Bytes=\"2\" ConvertFrom=\"None\" Cancel=\"N\" "
                     "User=\"\" Auth_Pass=\"\" Priv_Pass=\"\" Security_Level=\"\" Auth_Mode=\"\" Priv_Mode=\"\" "
                     "Mnemonic=\"\"/></SNMP_Agent_Access>");
}

TEST_F(EditionImageTest, SNMPTrapsReachTheImageAsTyped)
{
    Open_Project(converter::SNMP_Agent);
    FSNMP_Trap_Access.Create();
    FSNMP_Trap_Access->FormShow(nullptr);
    Type_Row(FSNMP_Trap_Access->ACG_SNMP_Read(), 1,
             {"Y", "Ravine", "Int", "Y", "N", "Y", "1000", "10", "3", "12", "temp1", "192.168.1.125", "Float * 10",
              "Boiler"});
    Type_Row(FSNMP_Trap_Access->ACG_SNMP_Write(), 1,
             {"Y", "Thimble", "String", "20", "0", "16", "label1", "None", ""});
    Expect_Same_Bank(FSNMP_Trap_Access, SNMP_Trap_File,
                     "<SNMP_Trap><SNMP_Trap_Read>"
                     "<row Enable=\"Y\" Community_Name=\"Ravine\" Type=\"Int\" On_Change=\"Y\" On_Command=\"N\" "
                     "On_Timer=\"Y\" Time=\"1000\" Position=\"10\" Bit=\"3\" NumBits=\"12\" Description=\"temp1\" "
                     "IP_Address=\"192.168.1.125\" Conversion=\"Float * 10\" Mnemonic=\"Boiler\"/>"
                     "</SNMP_Trap_Read><SNMP_Trap_Write>"
                     "<row Enable=\"Y\" Community_Name=\"Thimble\" Type=\"String\" Position=\"20\" Bit=\"0\" "
                     "NumBits=\"16\" Description=\"label1\" Conversion=\"None\" Mnemonic=\"\"/>"
                     "</SNMP_Trap_Write></SNMP_Trap>");
}

} // namespace
