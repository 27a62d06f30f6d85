// From the table dialogs to the device image: a new project, two requests
// and three objects typed into the dialogs, OK, Update Device. The banks
// must equal those built from a file that holds exactly what was typed.

#include "points_fixture.h"

#include "app/project/pargen_values.h"
#include "image/build/bin_configuration.h"
#include "tables/points/bacnet_object_forms.h"
#include "tables/points/modbus_request_forms.h"

#include <QDir>

namespace {

// Builds the device image twice, first from files saved by the dialogs and then from the same
// tables written by hand, and compares the first bank. The dialogs hand nothing to the builder
// directly: their OK writes the table files, and Create_Bin_Configuration followed by
// Save_Bin_Files turns those into banks. Project globals are changed for the test and put back
// afterwards.
class UpdateDeviceTest : public PointsTest
{
protected:
    void SetUp() override
    {
        PointsTest::SetUp();
        FSavedProject = {Project_Name, Project_Folder};
        Converter_Type = 0;
        Project_Name = QStringLiteral("Plant");
        Project_Folder = Folder.FilePath(QStringLiteral("PROJECTS/Plant"));
        QDir().mkpath(Project_Folder + QStringLiteral("/bin"));
        Set_Files();
        // Needs the path that Set_Files has just set, and the same type 0 as Converter_Type.
        TParGen_Values().Save_ParGen(ParGen_File, 0);
    }
    void TearDown() override
    {
        Project_Name = FSavedProject[0];
        Project_Folder = FSavedProject[1];
        // The paths must follow the restored globals before the base class cleans up.
        Set_Files();
        PointsTest::TearDown();
    }

    // Reads the file anew at each call, so the result belongs to the latest build.
    QByteArray Bank() const { return Read(Project_Folder + QStringLiteral("/bin/bank1.bin")); }

private:
    std::vector<QString> FSavedProject;
};

TEST_F(UpdateDeviceTest, BanksAreBuiltFromExactlyWhatWasTyped)
{
    FSetAccess.Create();
    // FormShow loads the grid, so it has to run before the row is typed.
    FSetAccess->FormShow(nullptr);
    Type_Row(FSetAccess->ACG_Modbus_Read(), 1,
             {"7", "Holding Register", "100", "2", "1000", "3", "0", "0", "Y", "Big", "x 10", "Y", "N", "Boiler"});
    // Two cells more than the read row: the on-change mark after the poll time, and Force_F16
    // before the mnemonic.
    Type_Row(FSetAccess->ACG_Modbus_Write(), 1,
             {"9", "Coil Status", "20", "4", "0", "Y", "5", "10", "2", "N", "Little", "None", "N", "N", "N", "Pumps"});
    FSetAccess->Btn_OKClick(nullptr);
    // Stops the test if OK refuses, since without the saved file the banks would say nothing about
    // the typed rows.
    ASSERT_EQ(FSetAccess->ModalResult(), mrOk) << Errors().join(QLatin1Char('|')).toStdString();

    FBACnetSetAccess.Create();
    FBACnetSetAccess->FormShow(nullptr);
    Type_Row(FBACnetSetAccess->ACG_BACnet_in_Read(), 1, {"Analog Input", "62", "0", "0", "4", "Boiler temp"});
    Type_Row(FBACnetSetAccess->ACG_BACnet_in_Read(), 2, {"Binary Input", "95", "10", "3", "1", "Pump 1 run"});
    Type_Row(FBACnetSetAccess->ACG_BACnet_in_Write(), 1, {"Analog Value", "98", "20", "0", "4", "Set point"});
    FBACnetSetAccess->Btn_OKClick(nullptr);
    ASSERT_EQ(FBACnetSetAccess->ModalResult(), mrOk) << Errors().join(QLatin1Char('|')).toStdString();

    Create_Bin_Configuration();
    Save_Bin_Files();
    // Kept in memory because the second build writes to the same file.
    const QByteArray fromDialogs = Bank();
    // Two empty banks would be equal as well, so an empty one must fail here.
    ASSERT_FALSE(fromDialogs.isEmpty());
    // Shows that the typed texts reached the bank; equality alone would also hold if both builds
    // ignored the tables.
    EXPECT_TRUE(fromDialogs.contains("Boiler temp"));
    EXPECT_TRUE(fromDialogs.contains("Set point"));

    // The same tables written by hand.
    Write(ModbusM_SetAccess_File,
          "<BACnet_to_Modbus><Modbus_Read>"
          "<row Slave_ID=\"7\" Type=\"Holding Register\" Address=\"100\" NPoint=\"2\" PollTime=\"1000\" "
          "MaxError=\"3\" Position=\"0\" Bit=\"0\" Float_Conv=\"Y\" Endian=\"Big\" Operation=\"x 10\" Signed=\"Y\" "
          "Swap_W=\"N\" Mnemonic=\"Boiler\"/></Modbus_Read><Modbus_Write>"
          "<row Slave_ID=\"9\" Type=\"Coil Status\" Address=\"20\" NPoint=\"4\" PollTime=\"0\" OnChange=\"Y\" "
          "MaxError=\"5\" Position=\"10\" Bit=\"2\" Float_Conv=\"N\" Endian=\"Little\" Operation=\"None\" "
          "Signed=\"N\" Swap_W=\"N\" Force_F16=\"N\" Mnemonic=\"Pumps\"/></Modbus_Write></BACnet_to_Modbus>");
    // Replaces the file saved by the object dialog. Its attributes follow the order of the typed
    // cells.
    Write(BACnet_SetAccess_File,
          "<BACnet_to_Modbus><BACnet_in_Read>"
          "<row Data_Type=\"Analog Input\" Eng_Unit=\"62\" Position=\"0\" Bit=\"0\" Length=\"4\" Mnemonic=\"Boiler temp\"/>"
          "<row Data_Type=\"Binary Input\" Eng_Unit=\"95\" Position=\"10\" Bit=\"3\" Length=\"1\" Mnemonic=\"Pump 1 run\"/>"
          "</BACnet_in_Read><BACnet_in_Write>"
          "<row Data_Type=\"Analog Value\" Eng_Unit=\"98\" Position=\"20\" Bit=\"0\" Length=\"4\" Mnemonic=\"Set point\"/>"
          "</BACnet_in_Write></BACnet_to_Modbus>");
    Create_Bin_Configuration();
    Save_Bin_Files();
    // Any cell that a dialog dropped, moved or changed in a way the image shows makes the banks
    // differ.
    EXPECT_EQ(Bank(), fromDialogs);
}

} // namespace
