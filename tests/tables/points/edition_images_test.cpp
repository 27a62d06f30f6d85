// From the KNX, DMX, SNMP and broadcast distribution table dialogs to the
// device image: rows typed into a dialog and saved with OK must give the same
// bank as the same rows written by hand into the file the image builder reads.

#include "points_fixture.h"

#include "app/converter_types.h"
#include "app/project/pargen_values.h"
#include "image/build/bin_configuration.h"
#include "platform/ui/comctrls.h"
#include "tables/points/bdt_form.h"
#include "tables/points/dmx_defval_form.h"
#include "tables/points/knx_access_form.h"
#include "tables/points/snmp_manager_form.h"
#include "tables/points/snmp_trap_form.h"

#include <QDir>

#include <functional>
#include <string>

namespace {

// Opens a throwaway project for one converter type, fills a table dialog, saves it with OK, runs
// the image builder and compares the resulting bank with one built from XML written by hand.
// Open_Project has to run before a form is shown or a bank is built, because both depend on the
// converter type, the file paths and the settings file that it puts in place. The project name and
// folder are globals, so they are saved in SetUp and put back in TearDown.
class EditionImageTest : public PointsTest
{
protected:
    void SetUp() override
    {
        // The base SetUp comes first because the project path below is made from its Folder. The
        // bin directory is created up front, as the banks are read from there.
        PointsTest::SetUp();
        FSavedProject = {Project_Name, Project_Folder};
        Project_Name = QStringLiteral("Plant");
        Project_Folder = Folder.FilePath(QStringLiteral("PROJECTS/Plant"));
        QDir().mkpath(Project_Folder + QStringLiteral("/bin"));
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the two names go back and Set_Files runs on them
        // before the base class tears down.
        Project_Name = FSavedProject[0];
        Project_Folder = FSavedProject[1];
        Set_Files();
        PointsTest::TearDown();
    }
    // The type is set before Set_Files and is used again for the settings file, so both agree on
    // the same edition. Settings other than the BBMD switch keep the defaults of TParGen_Values.
    void Open_Project(int type, bool bbmd = false)
    {
        Converter_Type = type;
        Set_Files();
        TParGen_Values values;
        values.CB_BACnet_IP_EN_BBMD = bbmd;
        values.Save_ParGen(ParGen_File, type);
    }
    // Saves through the dialog, builds; then builds again from `byHand` written
    // over the same file. Both banks must be equal, and differ from the bank
    // built without the file.
    void Expect_Same_Bank(TTable_Editor_Form *form, const QString &file, const QByteArray &byHand)
    {
        form->Btn_OKClick(nullptr);
        // A failed ASSERT leaves this helper but not the calling test, which is why the tests call
        // it as their last statement.
        ASSERT_EQ(form->ModalResult(), mrOk) << Errors().join(QLatin1Char('|')).toStdString();
        Create_Bin_Configuration();
        Save_Bin_Files();
        const QByteArray fromDialog = Bank();
        ASSERT_FALSE(fromDialog.isEmpty());
        Write(file, byHand);
        // The first bank is deleted so that a second build which wrote nothing could not pass by
        // leaving the old bank in place.
        QFile::remove(Project_Folder + QStringLiteral("/bin/bank1.bin"));
        Create_Bin_Configuration();
        Save_Bin_Files();
        EXPECT_EQ(Bank(), fromDialog);
        // And the rows do reach the image: without the file it differs.
        QFile::remove(file);
        // No delete is needed before this build: a bank left over from the previous one equals
        // fromDialog and would fail the inequality.
        Create_Bin_Configuration();
        Save_Bin_Files();
        EXPECT_NE(Bank(), fromDialog);
    }
    QByteArray Bank() const { return Read(Project_Folder + QStringLiteral("/bin/bank1.bin")); }

private:
    // Element 0 is the project name and element 1 its folder, the order in which TearDown reads
    // them.
    std::vector<QString> FSavedProject;
};

TEST_F(EditionImageTest, KNXRequestsReachTheImageAsTyped)
{
    Open_Project(converter::KNX);
    FKNXAccess.Create();
    FKNXAccess->FormShow(nullptr);
    // The texts fill the columns from 1 on, in the same order as the attributes of the handwritten
    // row below. Bit 7 plus 2 bits makes 9 bits, thus two bytes, and 1437 + 2 = 1439 is the
    // highest sum the dialog accepts.
    Type_Row(FKNXAccess->ACG_KNX_in_Write(), 1,
             {"Y", "1.1.1", "1/2/3", "Write", "Urgent", "Swap16", "0.5", "N", "Y", "Y", "Y", "Y", "500", "1437", "7",
              "2", "100", "Valve 1"});
    // The second row takes the other branch of most columns: an individual address as destination,
    // no bit mode, an extended length of 255, and an empty factor and poll time, which is allowed
    // as On_Timer is "N".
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
    // The count is asked from the dialog rather than written here, so the handwritten table below
    // always has as many rows as the grid. The minimum of 24 also keeps the first and the last
    // channel apart.
    const int channels = FDMXDefVal->Channels();
    ASSERT_GE(channels, 24);
    // The first and the last channel get different values, so a table that reached the image
    // shifted or reversed would give another bank.
    FDMXDefVal->ACG_DMX_Def_Val()->SetAllCells(1, 1, QStringLiteral("255"));
    FDMXDefVal->ACG_DMX_Def_Val()->SetAllCells(1, channels, QStringLiteral("17"));
    QByteArray rows;
    // Channels between the two ends are written as "0" with an empty mnemonic, which is what an
    // untouched row of the grid holds.
    for (int c = 1; c <= channels; ++c)
        rows += QByteArray("<Row Default_Value=\"") + (c == 1 ? "255" : c == channels ? "17" : "0") + "\" Mnemonic=\"\"/>";
    Expect_Same_Bank(FDMXDefVal, DMX_Default_Values_File, "<DMX_Default_Values>" + rows + "</DMX_Default_Values>");
}

TEST_F(EditionImageTest, SNMPManagerRequestsReachTheImageAsTyped)
{
    Open_Project(converter::SNMP_Manager);
    FSNMPManagerAccess.Create();
    FSNMPManagerAccess->FormShow(nullptr);
    // Row 1 is a version 3 request with the user, password and security columns filled; row 2 is
    // version 2 and leaves them empty. The three trigger flags are opposite in the two rows (N, Y,
    // Y against Y, N, N). Row 1 takes 4 bytes from position 4, so row 2 can start at 8.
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
    // Both grids belong to one file and one OK, so a single save has to write both sections. The
    // read table has 14 columns and the write table 9, without the trigger flags, the time and the
    // IP address.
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

// Insert Row opens an empty row, and Delete Row brings an empty row in at the
// end: their Enable cell is empty, not the "Y" of a fresh row, so the row is
// unticked. Typed into, such a row is what the user sees: a disabled row. The
// check passes it over, OK saves it with its empty Enable, the next showing
// shows it unticked again, and the device takes it for a disabled row (the
// bank is the one built with Enable "N"). A row the check never looked at
// must never reach the device enabled.
TEST_F(EditionImageTest, RowsOpenedByInsertOrDeleteRowAreSavedAndBuiltDisabled)
{
    // One table under test. The path and the form are reached through a pointer and a function, so
    // both are looked up in the loop after Open_Project has run, not when the array is built.
    struct TCase
    {
        const char *Name;
        int Type;
        bool Bbmd;
        std::function<TTable_Editor_Form *()> Form;
        // Index of the grid within the form, used for the page to activate as well as for Grid().
        int Table;
        const QString *File;
        // A valid enabled row; `r` makes its names differ from row to row.
        std::function<QStringList(int r)> Good;
        // Columns 2 on of a row the check refuses while it is enabled.
        QStringList Bad;
    };
    // The two trap entries share a form and a file and differ by table index. The first entry
    // alone needs the BBMD switch on. In the list from Good, index 0 is column 1, so element 1 is
    // the cell in column 2.
    const TCase cases[] = {
        {"broadcast distribution table", converter::KNX, true,
         [] { return static_cast<TTable_Editor_Form *>(FBACnet_BDT.Get()); }, 0, &BACnet_BDT_File,
         [](int r) { return QStringList{"Y", QStringLiteral("10.0.0.%1").arg(r), "255.0.0.0", "47808", "site"}; },
         {"999.1.1.1", "255.0.0.0", "47808", "bad"}},
        {"KNX requests", converter::KNX, false, [] { return static_cast<TTable_Editor_Form *>(FKNXAccess.Get()); },
         0, &KNX_SetAccess_File,
         [](int r) {
             return QStringList{"Y",    "1.1.1", "1/2/3", "Write", "Low", "None", "", "N", "N", "N", "Y", "N", "",
                                "1437", "7",     "2",     "0",     QStringLiteral("Valve %1").arg(r)};
         },
         {"16.0.1", "0/0", "x", "Normal", "", "abc", "", "", "", "", "", "", "", "", "", "", "spare"}},
        {"SNMP manager requests", converter::SNMP_Manager, false,
         [] { return static_cast<TTable_Editor_Form *>(FSNMPManagerAccess.Get()); }, 0, &SNMP_Manager_File,
         [](int r) {
             return QStringList{"Y", "192.168.0.21", "2", "Thimble", "1.3.6.1.4.1.9", "String", "Set", "Y",
                                "N", "N",            "",  "8",       "2",             "None",   "N",   "",
                                "",  "",             "",  "",        "",              QStringLiteral("req %1").arg(r)};
         },
         {"1.2.3", "2", "Thimble", "1..3", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "bad"}},
        {"SNMP trap read table", converter::SNMP_Agent, false,
         [] { return static_cast<TTable_Editor_Form *>(FSNMP_Trap_Access.Get()); }, 0, &SNMP_Trap_File,
         [](int r) {
             return QStringList{"Y",  "Ravine", "Int", "Y", "N", "Y", "1000", "10", "3", "12",
                                QStringLiteral("temp%1").arg(r), "192.168.1.125", "Float * 10", "Boiler"};
         },
         {"a-b", "", "", "", "", "", "", "", "", "Temp", "", "", "bad"}},
        {"SNMP trap write table", converter::SNMP_Agent, false,
         [] { return static_cast<TTable_Editor_Form *>(FSNMP_Trap_Access.Get()); }, 1, &SNMP_Trap_File,
         [](int r) {
             return QStringList{"Y", "Thimble", "String", "20", "0", "16", QStringLiteral("label%1").arg(r), "None", ""};
         },
         {"a-b", "", "", "", "", "Label", "", "bad"}},
    };
    for (const TCase &c : cases) {
        // Both buttons are tried on each table because they leave the empty row at opposite ends:
        // Insert Row at row 1, Delete Row at the last one.
        for (const bool byInsert : {true, false}) {
            SCOPED_TRACE(std::string(c.Name) + (byInsert ? ", Insert Row" : ", Delete Row"));
            Open_Project(c.Type, c.Bbmd);
            // The Insert Row pass of the same table has already saved this file, and its rows must
            // not show up in the Delete Row pass.
            QFile::remove(*c.File);
            TTable_Editor_Form *form = c.Form();
            form->FormShow(nullptr);
            // A form without pages leaves PageControl1 null. With pages, the active one decides
            // which table the row buttons work on, so it is set first and confirmed by the check
            // below.
            if (form->PageControl1)
                form->PageControl1->SetActivePageIndex(c.Table);
            ASSERT_EQ(form->Active_Table(), c.Table);
            TLoomColumnGrid *g = form->Grid(c.Table);
            const int last = g->RowCount() - 1;
            Boxes.Calls.clear();
            // The row Insert Row opens, or the one Delete Row brings in.
            int opened = 1;
            if (byInsert) {
                // The good row moves from 1 to 2 when a row is inserted above it. Row 3 still
                // showing "Y" proves that the fresh rows moved down with their default and that
                // the empty Enable belongs to the opened row alone.
                Type_Row(g, 1, c.Good(1));
                g->SetRow(1);
                form->Btn_InsRowClick(nullptr);
                EXPECT_EQ(g->AllCells(2, 2), c.Good(1)[1]);
                EXPECT_EQ(g->AllCells(1, 3), QStringLiteral("Y"));
            } else {
                // The table is filled to its last row, so that after the deletion the incoming row
                // has typed rows all the way above it. With a gap there, OK would have to deal
                // with empty rows before reaching it.
                for (int r = 1; r <= last; ++r)
                    Type_Row(g, r, c.Good(r));
                g->SetRow(1);
                Boxes.Answers = {mrYes};
                form->Btn_DelRowClick(nullptr);
                opened = last;
                EXPECT_EQ(g->AllCells(2, 1), c.Good(2)[1]);
            }
            ASSERT_EQ(Errors(), QStringList());
            // Column 0 is left out because it holds the row number, which an empty row has too.
            for (int col = 1; col < g->AllColCount(); ++col)
                EXPECT_EQ(g->AllCells(col, opened), QString()) << "column " << col;
            // Bad begins at column 2, hence the offset; the Enable cell in column 1 stays empty,
            // and that is the state being tested.
            for (int i = 0; i < c.Bad.size(); ++i)
                g->SetAllCells(i + 2, opened, c.Bad[i]);

            form->Btn_OKClick(nullptr);
            // The contents would be refused in an enabled row, so the missing error shows that the
            // check went by the Enable cell.
            ASSERT_EQ(Errors(), QStringList());
            ASSERT_EQ(form->ModalResult(), mrOk);
            form->SetModalResult(mrNone);
            QByteArray saved = Read(*c.File);
            // Exactly one empty Enable is expected, as the other saved rows have "Y". The later
            // replacement relies on this to change that one row and no other.
            ASSERT_EQ(saved.count("Enable=\"\""), 1) << saved.left(800).toStdString();

            // Shown again: the row is there, unticked.
            form->FormShow(nullptr);
            EXPECT_EQ(g->AllCells(1, opened), QString());
            EXPECT_EQ(g->AllCells(2, opened), c.Bad[0]);
            // Looks at a neighbouring typed row, 2 after an insert and 1 after a deletion, to make
            // sure that the tick was lost by the opened row alone.
            EXPECT_EQ(g->AllCells(1, opened == 1 ? 2 : 1), QStringLiteral("Y"));

            // The device takes it for a disabled row.
            QFile::remove(Project_Folder + QStringLiteral("/bin/bank1.bin"));
            Create_Bin_Configuration();
            Save_Bin_Files();
            const QByteArray fromDialog = Bank();
            ASSERT_FALSE(fromDialog.isEmpty());
            // The replacement turns the empty Enable into an explicit "N" and keeps the rest, so
            // equal banks mean that the builder treats the two alike.
            Write(*c.File, saved.replace("Enable=\"\"", "Enable=\"N\""));
            QFile::remove(Project_Folder + QStringLiteral("/bin/bank1.bin"));
            Create_Bin_Configuration();
            Save_Bin_Files();
            EXPECT_EQ(Bank(), fromDialog);
            EXPECT_EQ(Errors(), QStringList());
        }
    }
}

} // namespace
