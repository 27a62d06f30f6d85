// The export steps: save dialog in the project folder, the ".csv" ending,
// the overwrite question, and errors of a writer reaching the error box.

#include "launcher_fixture.h"

#include "mbus/editor/mbus_network.h"

#include <QFileInfo>

namespace {

// Drives the export buttons from input files to the bytes on disk. Each test opens a project,
// writes the XML files the export reads, queues the file dialog's outcome with Files.Choose or
// Files.Cancel and any box answers, and then presses the button. The queued outcomes must be in
// place before Press, since the whole export runs inside it. Afterwards the test reads the project
// folder and the recorded boxes, so both a written file and one left alone are proved by content.
const QString Overwrite = QStringLiteral("The File already exists! Do you want to overwrite the file?");

// Shared by the tests that export successfully and the one with a broken row, so there the objects
// file alone makes the difference.
const char *const ParGen = "<Par_Gen><BACnet_DEV_IDE>1234</BACnet_DEV_IDE><BACnet_Type>0</BACnet_Type></Par_Gen>";

// One read object and no write objects. The tests look for its Mnemonic AI_1 in the output to tell
// a real export from an empty or untouched file.
const char *const Objects =
    "<BACnet_to_Modbus>"
    "<BACnet_in_Read>"
    "<row Data_Type=\"Analog Input\" Eng_Unit=\"62\" Position=\"10\" Bit=\"0\" Length=\"4\" Mnemonic=\"AI_1\"/>"
    "</BACnet_in_Read>"
    "<BACnet_in_Write/>"
    "</BACnet_to_Modbus>";

} // namespace

class ExportTest : public LauncherTest
{
protected:
    void Open_EDE_Project()
    {
        // The project comes first, because the two files are written into its folder.
        Open_Project_Of(0);
        Write_Project_File(QStringLiteral("ParGen.xml"), ParGen);
        Write_Project_File(QStringLiteral("ModbusM_BACnet_SetAccess.xml"), Objects);
    }
};

TEST_F(ExportTest, EDEFileNameGetsCsvOnlyWhenItHasNoCsvEnding)
{
    Open_EDE_Project();
    // Pairs of the name chosen and the name written. The ending is compared without regard to
    // case, and a different ending is kept and added to, not replaced: other.txt becomes
    // other.txt.csv.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("points.Csv"), QStringLiteral("points.Csv")},
        {QStringLiteral("upper.CSV"), QStringLiteral("upper.CSV")},
        {QStringLiteral("plain"), QStringLiteral("plain.csv")},
        {QStringLiteral("other.txt"), QStringLiteral("other.txt.csv")},
    };
    for (const auto &[chosen, written] : cases) {
        SCOPED_TRACE(chosen.toStdString());
        Files.Calls.clear();
        Files.Choose(Project_File(chosen));
        Press(Main->Btn_BACnet_EDE_File);
        ASSERT_EQ(Files.Calls.size(), 1u);
        EXPECT_TRUE(Files.Calls[0].Save);
        EXPECT_EQ(Files.Calls[0].Options.InitialDir, Project_Folder);
        EXPECT_TRUE(Files.Calls[0].Options.Filter.contains(QStringLiteral("*.csv")));
        const QByteArray bytes = Read_Project_File(written);
        EXPECT_TRUE(bytes.contains("AI_1"));
        // When an ending was added, nothing may appear under the bare name as well. Where both
        // names are equal this check would contradict the one above.
        if (chosen != written) {
            EXPECT_FALSE(QFile::exists(Project_File(chosen)));
        }
    }
    // A doubled ending would mean that .Csv was not recognised as a csv ending.
    EXPECT_FALSE(QFile::exists(Project_File(QStringLiteral("points.Csv.csv"))));
    EXPECT_TRUE(Boxes.Calls.empty());
}

TEST_F(ExportTest, EDEOverExistingFileOnlyWritesAfterYes)
{
    Open_EDE_Project();
    const std::pair<TModalResult, bool> cases[] = {{mrNo, false}, {mrCancel, false}, {mrYes, true}};
    for (const auto &[answer, replaced] : cases) {
        SCOPED_TRACE(int(answer));
        // Written anew in each round, so that no case depends on what the one before left behind.
        Write_Project_File(QStringLiteral("old.csv"), "keep me");
        Boxes.Calls.clear();
        Boxes.Answers = {answer};
        Files.Choose(Project_File(QStringLiteral("old.csv")));
        Press(Main->Btn_BACnet_EDE_File);
        // One box in all: after Yes the export adds no message of its own.
        ASSERT_EQ(Boxes.Calls.size(), 1u);
        EXPECT_EQ(Boxes.Calls[0].Text, Overwrite);
        EXPECT_EQ(Boxes.Calls[0].Buttons, TMsgButtons::YesNoCancel);
        const QByteArray now = Read_Project_File(QStringLiteral("old.csv"));
        if (replaced)
            EXPECT_TRUE(now.contains("AI_1"));
        else
            EXPECT_EQ(now, QByteArray("keep me"));
    }
}

TEST_F(ExportTest, CancelledSaveDialogEndsTheStep)
{
    Open_EDE_Project();
    for (TPbButton *b : {Main->Btn_BACnet_EDE_File, Main->Btn_BACnet_Objects_Map, Main->Btn_PROFINET_Map,
                         Main->Btn_CANopen_EDS}) {
        SCOPED_TRACE(b->Name().toStdString());
        Files.Cancel();
        Press(b);
    }
    // The calls are not cleared in the loop, so four means one dialog for each of the four
    // buttons.
    EXPECT_EQ(Files.Calls.size(), 4u);
    EXPECT_TRUE(Boxes.Calls.empty());
    EXPECT_EQ(QDir(Project_Folder).entryList({QStringLiteral("*.csv")}).size(), 0);
}

TEST_F(ExportTest, AWriterErrorReachesTheErrorBox)
{
    Open_Project_Of(0);
    Write_Project_File(QStringLiteral("ParGen.xml"), ParGen);
    // A read row without its Mnemonic.
    Write_Project_File(QStringLiteral("ModbusM_BACnet_SetAccess.xml"),
                       "<BACnet_to_Modbus><BACnet_in_Read><row Data_Type=\"Analog Input\" Eng_Unit=\"62\" "
                       "Position=\"10\" Bit=\"0\" Length=\"4\"/></BACnet_in_Read><BACnet_in_Write/>"
                       "</BACnet_to_Modbus>");
    // Chosen without an ending, so the file to look for afterwards is points.csv.
    Files.Choose(Project_File(QStringLiteral("points")));
    Press(Main->Btn_BACnet_EDE_File);
    // The single box is the error: points.csv does not exist yet, so no overwrite question comes
    // before it.
    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Error);
    // A failed export must not leave a file, not even a partial one.
    EXPECT_FALSE(QFile::exists(Project_File(QStringLiteral("points.csv"))));
}

// The map exports share the CSV questions: after No an existing file comes
// through untouched.
TEST_F(ExportTest, MapExportsAskBeforeOverwriting)
{
    Open_Project_Of(1002);
    for (TPbButton *b : {Main->Btn_BACnet_Objects_Map, Main->Btn_PROFINET_Map}) {
        SCOPED_TRACE(b->Name().toStdString());
        Write_Project_File(QStringLiteral("map.csv"), "keep me");
        Boxes.Calls.clear();
        Boxes.Answers = {mrNo};
        // The choice is "map" while the existing file is map.csv. The question can only come if
        // the ending is added before the check for an existing file.
        Files.Choose(Project_File(QStringLiteral("map")));
        Press(b);
        ASSERT_EQ(Boxes.Calls.size(), 1u);
        EXPECT_EQ(Boxes.Calls[0].Text, Overwrite);
        EXPECT_EQ(Read_Project_File(QStringLiteral("map.csv")), QByteArray("keep me"));
    }
}

TEST_F(ExportTest, EDSAsksBeforeOverwritingLikeTheCsvExports)
{
    Open_Project_Of(8);

    Files.Choose(Project_File(QStringLiteral("node.eds")));
    Press(Main->Btn_CANopen_EDS);
    ASSERT_EQ(Files.Calls.size(), 1u);
    EXPECT_EQ(Files.Calls[0].Options.InitialDir, Project_Folder);
    EXPECT_EQ(Files.Calls[0].Options.Filter, Main->SaveEDS.Filter);
    EXPECT_TRUE(Boxes.Calls.empty());   // nothing there yet: no question

    // Replaces the exported file with a marker, so that any write after No or Cancel would show.
    Write_Project_File(QStringLiteral("node.eds"), "keep me");
    for (TModalResult answer : {mrNo, mrCancel}) {
        Boxes.Calls.clear();
        Boxes.Answers = {answer};
        Files.Choose(Project_File(QStringLiteral("node.eds")));
        Press(Main->Btn_CANopen_EDS);
        ASSERT_EQ(Boxes.Calls.size(), 1u);
        EXPECT_EQ(Boxes.Calls[0].Text, Overwrite);
        EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Question);
        EXPECT_EQ(Read_Project_File(QStringLiteral("node.eds")), QByteArray("keep me"));
    }
}

// Each description-file button writes its file through its writer.
TEST_F(ExportTest, EveryExportButtonWritesItsFile)
{
    Open_Project_Of(6);
    Write_Project_File(QStringLiteral("ParGen.xml"),
                       "<Par_Gen><PROFIBUS_SLAVE_NB_OUT>100</PROFIBUS_SLAVE_NB_OUT>"
                       "<PROFIBUS_SLAVE_NB_IN>20</PROFIBUS_SLAVE_NB_IN></Par_Gen>");
    // BACnet_SetAccess_File depends on the open project and holds a path; only its file name is
    // wanted here, since Write_Project_File puts the file into the project folder itself.
    Write_Project_File(QFileInfo(BACnet_SetAccess_File).fileName(), Objects);
    Files.Choose(Project_File(QStringLiteral("objects")));
    Press(Main->Btn_BACnet_Objects_Map);
    // The row from Objects as the map lists it: unit 62 is spelled out as degrees-Celsius, and
    // Read comes from its place under BACnet_in_Read.
    EXPECT_TRUE(Read_Project_File(QStringLiteral("objects.csv")).contains("AI_1; 0; Analog Input; degrees-Celsius;Read;"));
    Files.Choose(Project_File(QStringLiteral("slave")));
    Press(Main->Btn_PROFIBUS_GSD);
    // The line end belongs to the check: without it a value such as 30 would match too.
    EXPECT_TRUE(Read_Project_File(QStringLiteral("slave.gsd")).contains("Max_Module=3\r\n"));

    Open_Project_Of(8);
    Files.Choose(Project_File(QStringLiteral("node.eds")));
    Press(Main->Btn_CANopen_EDS);
    EXPECT_TRUE(Read_Project_File(QStringLiteral("node.eds")).startsWith("[FileInfo]\r\n"));

    Open_Project_Of(17);
    Write_Project_File(QStringLiteral("SNMP_Trap.xml"),
                       "<SNMP_Trap><SNMP_Trap_Read><row Enable=\"Y\" Type=\"INT\" Description=\"Temp\"/>"
                       "</SNMP_Trap_Read><SNMP_Trap_Write/></SNMP_Trap>");
    Files.Choose(Project_File(QStringLiteral("gateway.mib")));
    Press(Main->Btn_SNMP_MIB);
    // The description Temp becomes the object name temp, as MIB object names begin with a small
    // letter, and the type INT becomes INTEGER.
    EXPECT_TRUE(Read_Project_File(QStringLiteral("gateway.mib")).contains("temp OBJECT-TYPE SYNTAX INTEGER"));

    Open_Project_Of(9);
    // The PROFIBUS edition's file holds none of the PROFINET values: the
    // dialog would refuse it, and so would the export.
    Write_Project_File(QStringLiteral("ParGen.xml"),
                       "<Par_Gen><PROFINET_NB_OUT>64</PROFINET_NB_OUT><PROFINET_NB_IN>32</PROFINET_NB_IN></Par_Gen>");
    // Presses OK from inside the dialog, as the export goes on from there.
    Modal.Script = [](QWidget *) { FProfinetFileName->Btn_OKClick(FProfinetFileName->Btn_OK); };
    Files.Choose(Project_File(QStringLiteral("any.xml")));
    Press(Main->Btn_PROFINET_XML);
    // The file does not take the chosen name any.xml but one of its own, so it is found by pattern
    // and must be the only match.
    const QStringList written = QDir(Project_Folder).entryList({QStringLiteral("GSDML-V2.31-Brenlo-GT52221-*.xml")});
    ASSERT_EQ(written.size(), 1);
    // The XML must start with the UTF-8 byte order mark, directly followed by the declaration.
    EXPECT_TRUE(Read_Project_File(written[0]).startsWith("\xEF\xBB\xBF<?xml"));
    // Boxes was never cleared in this test, so this covers all the exports above.
    EXPECT_TRUE(Boxes.Calls.empty());
}

// The exports that list the M-Bus network refuse an M_Bus.xml the editor
// refuses, with the editor's message, before asking for a file.
TEST_F(ExportTest, ANetworkTheEditorRefusesStopsTheNetworkExports)
{
    Open_Project_Of(1);
    Write_Project_File(QStringLiteral("ParGen.xml"), "<Par_Gen><BACnet_Type>0</BACnet_Type></Par_Gen>");
    Write_Project_File(QStringLiteral("M_Bus.xml"),
                       "<M-Bus_Network><Nodo ID_Primary=\"3\"><Variabile Enable=\"1\" Fun_Field=\"0\" Dim=\"0\"/></Nodo>"
                       "</M-Bus_Network>");
    // The expected text is taken from the network reader itself, so the test need not repeat its
    // wording. The assertion after it makes sure that the file really is refused.
    const QString message = Read_MBus_Network(MBus_File, Converter_Type).Error;
    ASSERT_TRUE(message.contains(QStringLiteral("M_Bus.xml")));
    for (TPbButton *button : {Main->Btn_BACnet_Objects_Map, Main->Btn_BACnet_EDE_File}) {
        Files.Calls.clear();
        Boxes.Calls.clear();
        // A choice is queued although no dialog should open; an export that did ask would then
        // have a file name to write to, and the checks below would catch it.
        Files.Choose(Project_File(QStringLiteral("list.csv")));
        Press(button);
        EXPECT_TRUE(Files.Calls.empty());
        ASSERT_EQ(Boxes.Calls.size(), 1u);
        EXPECT_EQ(Boxes.Calls[0].Text, message);
        EXPECT_FALSE(QFile::exists(Project_File(QStringLiteral("list.csv"))));
    }
}
