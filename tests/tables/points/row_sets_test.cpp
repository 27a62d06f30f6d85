// Random row sets in every point table dialog: whatever OK accepts builds
// the device image and the exports of the edition, and the values each
// dialog must refuse never pass OK.

#include "points_fixture.h"

#include "../table_row_sets.h"

#include "app/converter_types.h"
#include "app/project/pargen_values.h"
#include "export/ede_file.h"
#include "export/mib_file.h"
#include "export/objects_map_file.h"
#include "image/build/bin_configuration.h"
#include "tables/points/bacnet_object_forms.h"
#include "tables/points/bdt_form.h"
#include "tables/points/dmx_defval_form.h"
#include "tables/points/knx_access_form.h"
#include "tables/points/modbus_request_forms.h"
#include "tables/points/snmp_manager_form.h"
#include "tables/points/snmp_trap_form.h"

#include <QDir>

namespace {

using row_sets::TMust_Refuse;
using row_sets::TRow_Set_Case;

// Runs each point table dialog against the build of its edition. A test picks the edition with
// Open_Project, then Run hands its case to TRow_Set_Runner, which fills the dialog, presses OK and
// calls Build_All after each row set that OK accepts. Dialogs, builders and exports meet only
// through the project globals and the files on disk, so Set_Files follows each change of those
// globals.
class PointRowSets : public PointsTest
{
protected:
    void SetUp() override
    {
        PointsTest::SetUp();
        // Name first, folder second: TearDown reads them back by index.
        FSavedProject = {Project_Name, Project_Folder};
        Project_Name = QStringLiteral("Plant");
        Project_Folder = Folder.FilePath(QStringLiteral("PROJECTS/Plant"));
        // mkpath also creates the missing parents, so PROJECTS, Plant and bin all exist before a
        // build writes its banks there.
        QDir().mkpath(Project_Folder + QStringLiteral("/bin"));
    }
    void TearDown() override
    {
        Project_Name = FSavedProject[0];
        Project_Folder = FSavedProject[1];
        // Runs after both globals are back and before the base TearDown, so that the file paths no
        // longer refer to the test's project.
        Set_Files();
        PointsTest::TearDown();
    }
    void Open_Project(int type)
    {
        // The type is set before Set_Files, and ParGen_File is read only after it, so the general
        // parameters land in this project and carry the same type.
        Converter_Type = type;
        Set_Files();
        TParGen_Values().Save_ParGen(ParGen_File, type);
    }
    // The image, then the exports that read the point tables.
    void Build_All()
    {
        // Create must come before Save. An exception from this step or a later one reaches the
        // runner, which reports it as rows the dialog should not have taken and prints them.
        Create_Bin_Configuration();
        Save_Bin_Files();
        const QString out = Project_Folder + QStringLiteral("/export");
        // Only editions with table objects get the EDE file, while the objects map is written for
        // every edition.
        if (ede::Has_Table_Objects(Converter_Type))
            Export_EDE_File(out + QStringLiteral(".csv"));
        Build_Objects_Map(out + QStringLiteral("_map.csv"));
        // The objects are collected from the trap file that OK has just written, and this must
        // happen before the MIB file is written.
        if (Converter_Type == converter::SNMP_Agent) {
            mib::Collect_MIB_Objects(SNMP_Trap_File);
            mib::Write_MIB_File(out + QStringLiteral(".mib"));
        }
    }
    // The case is taken by value because Build and the good rows are filled in here. The runner
    // keeps only a reference to it, which holds because Run finishes before c goes away.
    void Run(TRow_Set_Case c, std::vector<QStringList> good)
    {
        c.Build = [this] { Build_All(); };
        c.Good_Rows = std::move(good);
        row_sets::TRow_Set_Runner(c).Run(Boxes);
    }

private:
    std::vector<QString> FSavedProject;
};

template <class Form>
std::function<TTable_Editor_Form *()> Dialog(TFormOnDemand<Form> &instance)
{
    // The form is created on the first call and reused after that. It is not shown here, since the
    // runner calls FormShow itself at the start of every iteration.
    return [&instance]() -> TTable_Editor_Form * {
        if (!instance.Existing())
            instance.Create();
        return instance;
    };
}

// Cell 0 is the row header, so row[1] is column 1. " y " counts as enabled; "x" or an empty mark
// does not, and such a row may hold a refused value without failing the test.
bool Enabled_Row(int, const QStringList &row) { return row.size() > 1 && row[1].trimmed().toUpper() == u"Y"; }

const QStringList Bad_Number = {QStringLiteral("abc"), QStringLiteral("-1"), QStringLiteral("1.5")};

// Slave ID, Address, NPoint, Poll Time, Max Error, Position and Start Bit of
// the read and write tables, from column `first` on.
std::vector<TMust_Refuse> Request_Refusals(int first, bool tcp)
{
    // TCP refuses 256, the first value above a byte. RTU refuses 0 and 248, the neighbours of the
    // Modbus unicast range 1 to 247.
    const QStringList slave = tcp ? QStringList{QStringLiteral("256"), QStringLiteral("abc"), QStringLiteral("-1")}
                                  : QStringList{QStringLiteral("0"), QStringLiteral("248"), QStringLiteral("abc")};
    std::vector<TMust_Refuse> out;
    for (int t : {0, 1}) {
        // The write table has the on-change mark before Max Error, which moves the later columns
        // by one. With first = 1, Max Error is column 6 in the read table and 7 in the write
        // table.
        const int maxErr = t == 1 ? first + 6 : first + 5;
        out.push_back({t, first, slave});
        // The column after the slave is the request type, which must not be left empty.
        out.push_back({t, first + 1, {QString()}});
        out.push_back({t, first + 2, {QStringLiteral("65536"), QStringLiteral("abc"), QStringLiteral("-1")}});
        // 0 and 2001 lie just outside 1 to 2000, so an off-by-one in either bound shows up.
        out.push_back({t, first + 3, {QStringLiteral("0"), QStringLiteral("2001"), QStringLiteral("abc")}});
        // A poll time of 0 is refused only in the read table. The good write rows use 0 together
        // with the on-change mark, so there only negative values are too low.
        out.push_back({t, first + 4, t == 0 ? QStringList{QStringLiteral("0"), QStringLiteral("100000001"), QStringLiteral("abc")}
                                           : QStringList{QStringLiteral("-1"), QStringLiteral("100000001"), QStringLiteral("abc")}});
        out.push_back({t, maxErr, {QStringLiteral("-1"), QStringLiteral("100000001"), QStringLiteral("abc")}});
        // 6000 is the first position refused; the pool also offers 5999, the value just below it.
        out.push_back({t, maxErr + 1, {QStringLiteral("6000"), QStringLiteral("zz"), QString()}});
        out.push_back({t, maxErr + 2, {QStringLiteral("8"), QStringLiteral("zz"), QStringLiteral("-1")}});
    }
    // The TCP tables start with IP address and port, which is why their slave column is 3 and
    // these two need rules of their own.
    if (tcp)
        for (int t : {0, 1}) {
            out.push_back({t, 1, {QStringLiteral("256.1.1.1"), QStringLiteral("abc")}});
            out.push_back({t, 2, {QStringLiteral("65536"), QStringLiteral("abc"), QStringLiteral("-1")}});
        }
    return out;
}

// Eng. Unit and Position of both object tables.
std::vector<TMust_Refuse> Object_Refusals()
{
    std::vector<TMust_Refuse> out;
    for (int t : {0, 1}) {
        // The data type must match a pick list entry exactly: "Analog Input " with its trailing
        // blank is refused.
        out.push_back({t, 1, {QStringLiteral("zz"), QStringLiteral("Analog"), QStringLiteral("Analog Input ")}});
        out.push_back({t, 2, {QStringLiteral("65536"), QStringLiteral("abc"), QStringLiteral("-1"), QString()}});
        out.push_back({t, 3, {QStringLiteral("zz"), QStringLiteral("-1"), QString()}});
        out.push_back({t, 4, {QStringLiteral("8"), QStringLiteral("-1"), QStringLiteral("255")}});
    }
    return out;
}

TEST_F(PointRowSets, ModbusRTURequests)
{
    Open_Project(converter::Modbus_RTU_Master);
    // The null check function makes the runner treat every row as checked, because these tables
    // have no enable column. The file is given as a function, so its path is read at each use.
    Run({"Modbus RTU requests", Dialog(FSetAccess), [] { return ModbusM_SetAccess_File; }, nullptr,
         Request_Refusals(1, false)},
        {{"7", "Holding Register", "100", "2", "1000", "3", "0", "", "N", "Big", "None", "N", "N", "Boiler"},
         {"9", "Coil Status", "20", "4", "0", "Y", "5", "10", "2", "N", "Little", "None", "N", "N", "N", "Pumps"}});
}

TEST_F(PointRowSets, ModbusTCPRequests)
{
    Open_Project(converter::Modbus_TCP_Master);
    // The layout is the RTU one with two columns in front, so the same refusals apply from column
    // 3.
    Run({"Modbus TCP requests", Dialog(FSetAccessTCP), [] { return ModbusTCPM_SetAccess_File; }, nullptr,
         Request_Refusals(3, true)},
        {{"192.168.0.10", "502", "7", "Holding Register", "100", "2", "1000", "3", "0", "", "N", "Big", "None", "N", "N", "Boiler"},
         {"192.168.0.11", "502", "9", "Coil Status", "20", "4", "0", "Y", "5", "10", "2", "N", "Little", "None", "N", "N", "N", "Pumps"}});
}

TEST_F(PointRowSets, BACnetObjectsOfTheModbusMaster)
{
    Open_Project(converter::Modbus_RTU_Master);
    Run({"BACnet objects (Modbus master)", Dialog(FBACnetSetAccess), [] { return BACnet_SetAccess_File; }, nullptr,
         Object_Refusals()},
        {{"Analog Input", "62", "0", "0", "4", "Boiler temp"}, {"Analog Value", "98", "20", "0", "4", "Set point"}});
}

TEST_F(PointRowSets, BACnetObjectsOfTheOtherEditions)
{
    // The three editions share one dialog. Each gets 100 row sets instead of the default 200, and
    // its type as seed, so each has its own random series. The null before the 100 is the Build
    // slot, which Run fills.
    for (int type : {converter::Modbus_RTU_Slave, converter::PROFINET, converter::CAN}) {
        Open_Project(type);
        Run({"BACnet objects (other editions)", Dialog(FBACnetSetAccess_ModSlave),
             [] { return BACnet_SetAccess_File_2; }, nullptr, Object_Refusals(), nullptr, 100, 3, unsigned(type)},
            {{"Analog Input", "62", "0", "0", "4", "Boiler temp"}, {"Analog Value", "98", "20", "0", "4", "Set point"}});
    }
}

TEST_F(PointRowSets, BroadcastDistributionTable)
{
    Open_Project(converter::Modbus_RTU_Master);
    // Columns 2 to 4 are address, mask and port. The rules apply to enabled rows only.
    Run({"BDT", Dialog(FBACnet_BDT), [] { return BACnet_BDT_File; }, Enabled_Row,
         {{0, 2, {QStringLiteral("256.1.1.1"), QStringLiteral("abc"), QStringLiteral("1.1")}},
          {0, 3, {QStringLiteral("256.1.1.1"), QStringLiteral("abc")}},
          {0, 4, {QStringLiteral("65536"), QStringLiteral("abc"), QStringLiteral("-1")}}}},
        {{"Y", "192.168.1.125", "255.255.255.0", "47808", "far site"}});
}

TEST_F(PointRowSets, KNXAccessTable)
{
    Open_Project(converter::KNX);
    // Column 2 takes a device address with dots, so area 16 and the group form 1/2/3 are refused.
    // Column 3 takes a group address with slashes, so main group 32 and the dotted 1.1 are
    // refused.
    Run({"KNX", Dialog(FKNXAccess), [] { return KNX_SetAccess_File; }, Enabled_Row,
         {{0, 2, {QStringLiteral("16.1.1"), QStringLiteral("1.1"), QStringLiteral("abc"), QStringLiteral("1/2/3")}},
          {0, 3, {QStringLiteral("0/0"), QStringLiteral("abc"), QStringLiteral("1.1"), QStringLiteral("32/1")}}}},
        {{"Y", "1.1.1", "1/2/3", "Write", "Low", "None", "", "N", "N", "N", "Y", "N", "", "1437", "7", "2", "0", "Valve 1"}});
}

TEST_F(PointRowSets, DMXDefaultValues)
{
    Open_Project(converter::DMX);
    // The value must fit a byte, and an empty cell is refused rather than read as 0.
    Run({"DMX", Dialog(FDMXDefVal), [] { return DMX_Default_Values_File; }, nullptr,
         {{0, 1, {QStringLiteral("256"), QStringLiteral("abc"), QStringLiteral("-1"), QString()}}}},
        {{"0", "Dimmer"}});
}

TEST_F(PointRowSets, SNMPManagerAccessTable)
{
    Open_Project(converter::SNMP_Manager);
    // Columns 5, 12 and 13 hold the OID, the position and the byte count. Position 1440 is the
    // first one past the end.
    Run({"SNMP manager", Dialog(FSNMPManagerAccess), [] { return SNMP_Manager_File; }, Enabled_Row,
         {{0, 2, {QStringLiteral("256.1.1.1"), QStringLiteral("abc")}},
          {0, 5, {QStringLiteral(".1.3"), QStringLiteral("1..3"), QStringLiteral("abc")}},
          {0, 12, {QStringLiteral("1440"), QStringLiteral("100000000"), QStringLiteral("-1")}},
          {0, 13, Bad_Number}}},
        {{"Y", "192.168.0.20", "3", "Ravine", "1.3.6.1.2.1.1.3.0", "Int", "Get", "N", "N", "Y", "2000", "4", "4",
          "Float * 10", "N", "ops", "secret1", "secret2", "Auth Priv", "SHA", "AES", "Uptime"}});
}

TEST_F(PointRowSets, SNMPTrapTables)
{
    Open_Project(converter::SNMP_Agent);
    // Only the read table has an IP address, in column 12. Two unchanged good rows of one table
    // share a description, and OK refuses such a pair when both are enabled, so many sets with
    // several rows end up on the refused side.
    Run({"SNMP traps", Dialog(FSNMP_Trap_Access), [] { return SNMP_Trap_File; }, Enabled_Row,
         {{0, 3, {QString()}}, {1, 3, {QString()}}, {0, 12, {QStringLiteral("256.1.1.1"), QStringLiteral("abc")}}}},
        {{"Y", "Ravine", "Int", "Y", "N", "Y", "1000", "10", "3", "32", "temp1", "192.168.1.125", "Float * 10", "Boiler"},
         {"Y", "Thimble", "String", "20", "0", "16", "label1", "None", ""}});
}

} // namespace
