// The update job of every job-driven converter type and the command lines of
// the model-specific updaters.

#include "image/update/update_job.h"

#include "update_fixture.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace update_test;

namespace {

// Checks the update job that Build_Update_Job writes into an XML document, the updater chosen for
// a converter type, and the command lines of the updaters that take no job. A layout case opens a
// TUpdateProject, writes its optional project files, builds the job, and reduces the tree to short
// strings through Header, Texts and Steps, which are compared with literals. The project object
// has to exist before the job is built and before expected paths are put together, because its
// constructor sets the shared folders and its destructor clears the project state again.
TUpdateChoices Choices(const char *flags)
{
    // Firmware, read firmware, configuration, read configuration.
    TUpdateChoices c;
    // The flags are read by position, so the string needs at least four characters, and anything
    // other than '1' leaves a choice unticked. "1011" gives firmware without its read back, and
    // configuration with its read back.
    c.Firmware = flags[0] == '1';
    c.Read_Firmware = flags[1] == '1';
    c.Configuration = flags[2] == '1';
    c.Read_Configuration = flags[3] == '1';
    return c;
}

// "name=text" of the root's children up to the Protections, in document order,
// then the names of the remaining children.
QString Header(const TXmlNode &root)
{
    // An element without child elements prints as "name=text", one with children as its bare name.
    // An empty Operations therefore shows as "Operations=", a filled one as "Operations", and the
    // expected headers tell the two apart.
    QStringList parts;
    for (int i = 0; i < root.ChildCount(); ++i) {
        const TXmlNode child = root.Child(i);
        if (child.ChildCount() == 0)
            parts << child.NodeName() + QLatin1Char('=') + child.Text();
        else
            parts << child.NodeName();
    }
    return parts.join(QStringLiteral("; "));
}

// Takes the direct children in document order, whatever their names. A single empty child joins to
// the same text as no child at all; for type 20 it is the bare "Protections" in the header that
// shows the element has a child.
QStringList Texts(const TXmlNode &node)
{
    QStringList texts;
    for (int i = 0; i < node.ChildCount(); ++i)
        texts << node.Child(i).Text();
    return texts;
}

// The strings are kept as plain pointers, so they must outlive the test run: literals, or the byte
// arrays at namespace scope below.
struct TJobCase
{
    // Becomes part of the gtest test name, so it must be unique in the list and hold only letters
    // and digits.
    const char *Name;
    int Type;
    // Selects among the identities of a type: type 0 expects 0x52214A first with 0 here, and
    // 0x52214B with 1. Type 21 lists the same four identities in its case with 1 as fixed ones.
    int BACnet_Type;
    // The read flags do not add steps by themselves: "0101" expects an empty Operations. They set
    // the read= value of the steps that are written, so "1011" on type 3 expects read=0 on the
    // firmware steps and read=1 on the banks.
    const char *Flags;
    const char *ParGen;        // project files written first (nullptr: none)
    // For type 1002 the Index in this file picks the identity: 3 expects 0x52231D. An Index of 7
    // is out of range and, like a file that breaks off early, expects the first one, 0x52231A.
    const char *Custom_RV;
    const char *Header;        // see Header(); the address is always 10.1.2.3
    QStringList Protections;
    // Compared as the one-line forms of Steps(), order included. With firmware alone the firmware
    // steps carry app=1; once banks follow, the firmware steps have app=0 and a later bank returns
    // to the application. Type 1001 differs: both of its banks expect app=0.
    QStringList Steps;
    QStringList ESP32_Steps;   // ignored when the job has no ESP32 element
};

// The title is the one marker, filled in by arg() for the types that share this layout. These have
// neither a second protection address nor an ESP32 element.
const char *const Table_Header =
    "Version=1000; Title=%1; IP_Address_Dev=10.1.2.3; Application_Port=10000; Boot_Port=2008; "
    "Boot_Port_Sec=2007; Address_Protection=0x78000; Protections; Operations";

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of TJobCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const TJobCase &c, std::ostream *os) { *os << c.Name; }

// Holds no state of its own; whatever a case needs is set up inside the test body.
class UpdateJobLayout : public ::testing::TestWithParam<TJobCase>
{
};

TEST_P(UpdateJobLayout, ElementsStepsAndIdentities)
{
    const TJobCase &c = GetParam();
    // Has to come before the files are written and the job is built, as it sets the project
    // folder. Its destructor also runs when an ASSERT leaves the test early, so the next case
    // starts from a cleared state.
    TUpdateProject project(c.Type);
    if (c.ParGen)
        project.Write(QStringLiteral("ParGen.xml"), QLatin1String(c.ParGen));
    // The content may be malformed on purpose and is written unchanged.
    if (c.Custom_RV)
        project.Write(QStringLiteral("M_Bus_Custom_RV.xml"), QLatin1String(c.Custom_RV));

    TXmlDocument doc;
    Build_Update_Job(doc, c.Type, c.BACnet_Type, QStringLiteral("10.1.2.3"), Choices(c.Flags));
    const TXmlNode root = doc.Root();
    // The checks below all start from the root, so there is no point in going on without one.
    ASSERT_FALSE(root.IsNull());
    EXPECT_EQ(root.NodeName(), QStringLiteral("Ethernet_Update"));
    // S() gives a std::string, so this compares the characters and not the pointer.
    EXPECT_EQ(S(Header(root)), c.Header);
    EXPECT_EQ(S(Texts(root.FindChild(QStringLiteral("Protections")))), S(c.Protections));
    EXPECT_EQ(S(Steps(root.FindChild(QStringLiteral("Operations")))), S(c.Steps));
    // The handle converts to false when the element is missing, and the block is then skipped. A
    // job that wrongly lacks the element still fails, because the expected header names ESP32 at
    // its end.
    if (TXmlNode esp32 = root.FindChild(QStringLiteral("ESP32"))) {
        EXPECT_EQ(Child_Names(esp32), (QStringList{QStringLiteral("Address_Protection"), QStringLiteral("Operations")}));
        // Compared as text: the value here has no leading zero, while the root writes the same
        // number as 0x07800 in Address_Protection_Sec.
        EXPECT_EQ(esp32.FindChild(QStringLiteral("Address_Protection")).Text(), QStringLiteral("0x7800"));
        EXPECT_EQ(S(Steps(esp32.FindChild(QStringLiteral("Operations")))), S(c.ESP32_Steps));
    }
}

const char *const Type0_Header =
    "Version=1000; Title=Brenlo - PX52214 Ethernet Update; IP_Address_Dev=10.1.2.3; Application_Port=10000; "
    "Boot_Port=2008; Boot_Port_Sec=2007; Address_Protection=0x78000; Address_Protection_Sec=0x07800; "
    "Protections; Operations; ESP32";
const char *const Type3_Header =
    "Version=1000; Title=Brenlo - PX52216 Ethernet Update; IP_Address_Dev=10.1.2.3; Application_Port=10000; "
    "Boot_Port=2008; Boot_Port_Sec=2007; Address_Protection=0x78000; Address_Protection_Sec=0x07800; "
    "Protections; Operations; ESP32";
// Type 1 has a single boot port, 2007, and no Address_Protection_Sec, although it has an ESP32
// element like types 0 and 3.
const char *const Type1_Header =
    "Version=1000; Title=Brenlo - PX52210 Ethernet Update; IP_Address_Dev=10.1.2.3; Application_Port=10000; "
    "Boot_Port=2007; Address_Protection=0x78000; Protections; Operations; ESP32";
// Types 20, 1001 and 1002 share this layout: protection starts at 0x50000 instead of 0x78000, and
// no ESP32 element follows.
const char *const Type20_Header =
    "Version=1000; Title=Brenlo - PXKRV001 Ethernet Update; IP_Address_Dev=10.1.2.3; Application_Port=10000; "
    "Boot_Port=2008; Boot_Port_Sec=2007; Address_Protection=0x50000; Protections; Operations";
const char *const Type1001_Header =
    "Version=1000; Title=Brenlo - PX52229 Ethernet Update; IP_Address_Dev=10.1.2.3; Application_Port=10000; "
    "Boot_Port=2008; Boot_Port_Sec=2007; Address_Protection=0x50000; Protections; Operations";
const char *const Type1002_Header =
    "Version=1000; Title=Brenlo - PX52231 Ethernet Update; IP_Address_Dev=10.1.2.3; Application_Port=10000; "
    "Boot_Port=2008; Boot_Port_Sec=2007; Address_Protection=0x50000; Protections; Operations";
// Operations is empty in these two, so it shows as a leaf.
const char *const Type0_Empty_Header =
    "Version=1000; Title=Brenlo - PX52214 Ethernet Update; IP_Address_Dev=10.1.2.3; Application_Port=10000; "
    "Boot_Port=2008; Boot_Port_Sec=2007; Address_Protection=0x78000; Address_Protection_Sec=0x07800; "
    "Protections; Operations=; ESP32";

// Kept at namespace scope because the cases store the pointer from constData(); the buffer of a
// temporary would be gone when the test runs.
const QByteArray T16 = QString::fromLatin1(Table_Header).arg(QStringLiteral("Brenlo - PX52232 Ethernet Update")).toLatin1();
const QByteArray T15 = QString::fromLatin1(Table_Header).arg(QStringLiteral("Brenlo - PX52227 Ethernet Update")).toLatin1();
// Type 2016 differs from type 16 in title and identity, but its case expects the same firmware
// file and the same bank address, 0x57800.
const QByteArray T2016 = QString::fromLatin1(Table_Header).arg(QStringLiteral("NR-OL-TQ4-XC Ethernet Update")).toLatin1();
const QByteArray T11 = QString::fromLatin1(Table_Header).arg(QStringLiteral("Brenlo - PX52223 Ethernet Update")).toLatin1();
const QByteArray T21 = QString::fromLatin1(Table_Header).arg(QStringLiteral("Brenlo - PX52211 Ethernet Update")).toLatin1();


// The expected values are literals rather than results of the job code, so a change of an address,
// a file name or the step order shows up here. Steps of one processor may stand between those of
// another: type 3 lists both firmware files first, then the banks.
INSTANTIATE_TEST_SUITE_P(
    Types, UpdateJobLayout,
    ::testing::Values(
        TJobCase{"Type0NothingTicked", 0, 0, "0101", nullptr, nullptr, Type0_Empty_Header,
                 {"0x52214A", "0x52214C"}, {}, {}},
        TJobCase{"Type0FirmwareOnlyGoesBackToTheApplication", 0, 0, "1100", nullptr, nullptr, Type0_Header,
                 {"0x52214A", "0x52214C"},
                 {"sim52214.sim 0x8000 1 read=1 app=1 [0x52214A, 0x52214B]",
                  "sim52214_K64.sim 0x8000 1 read=1 app=1 [0x52214C, 0x52214D]"},
                 {"Sim52214_ESP32.sim 0x110000 1 read=1 app=1 []"}},
        TJobCase{"Type3MstpBothWithReadBackOfTheConfigurationOnly", 3, 1, "1011", nullptr, nullptr, Type3_Header,
                 {"0x52216B", "0x52216D"},
                 {"sim52216.sim 0x8000 1 read=0 app=0 [0x52216A, 0x52216B]",
                  "sim52216_K64.sim 0x8000 1 read=0 app=0 [0x52216C, 0x52216D]",
                  "bank1.bin 0x4F800 2 read=1 app=1 [0x52216B, 0x52216A]",
                  "bank1_K64.bin 0x7000 2 read=1 app=0 [0x52216C, 0x52216D]",
                  "bank2_K64.bin 0x80000 2 read=1 app=1 [0x52216C, 0x52216D]"},
                 {"Sim52216_ESP32.sim 0x110000 1 read=0 app=0 []", "bank1_ESP32.bin 0x09000 2 read=1 app=0 []",
                  "bank2_ESP32.bin 0x310000 2 read=1 app=1 []"}},
        TJobCase{"Type1Both", 1, 1, "1111", nullptr, nullptr, Type1_Header,
                 {"0x52210A", "0x52210E", "0x52210F"},
                 {"sim52210.sim 0x8000 1 read=1 app=0 [0x52210A]",
                  "Sim52210_R918.sim 0x8000 1 read=1 app=0 [0x52210E, 0x52210F]",
                  "bank1.bin 0x50000 2 read=1 app=0 [0x52210A]", "bank2.bin 0x60000 2 read=1 app=1 [0x52210A]",
                  "bank3.bin 0x4F800 2 read=1 app=1 [0x52210E, 0x52210F]"},
                 {"Sim52210_ESP32.sim 0x110000 1 read=1 app=0 []", "bank1_ESP32.bin 0x09000 2 read=1 app=0 []",
                  "bank2_ESP32.bin 0x310000 2 read=1 app=1 []"}},
        TJobCase{"Type20OneEmptyProtection", 20, 0, "1111", nullptr, nullptr, Type20_Header, {""},
                 {"sim52210.sim 0x8000 1 read=1 app=0 []", "bank3.bin 0x50800 2 read=1 app=1 []"}, {}},
        TJobCase{"Type1001ConfigurationOnly", 1001, 0, "0011", nullptr, nullptr, Type1001_Header, {"0x52229A"},
                 {"bank3.bin 0x50800 2 read=1 app=0 []", "bank4.bin 0x400 2 read=1 app=0 []"}, {}},
        TJobCase{"Type1002VariantOutOfRangePicksTheFirst", 1002, 0, "1100", nullptr,
                 "<M_Bus_Custom_RV><Type_Converter><Index>7</Index></Type_Converter></M_Bus_Custom_RV>",
                 Type1002_Header, {"0x52231A"}, {"sim52231.sim 0x8000 1 read=1 app=1 []"}, {}},
        TJobCase{"Type1002VariantThree", 1002, 1, "0010", nullptr,
                 "<M_Bus_Custom_RV><Type_Converter><Index>3</Index></Type_Converter></M_Bus_Custom_RV>",
                 Type1002_Header, {"0x52231D"}, {"bank3.bin 0x50800 2 read=0 app=1 []"}, {}},
        TJobCase{"Type1002UnreadableVariantFile", 1002, 0, "0010", nullptr, "<M_Bus_Custom_RV><Type_Converter>",
                 Type1002_Header, {"0x52231A"}, {"bank3.bin 0x50800 2 read=0 app=1 []"}, {}},
        TJobCase{"Type16UpperConfigurationBank", 16, 0, "1111", nullptr, nullptr, T16.constData(), {"0x52232A"},
                 {"sim52232.sim 0x8000 1 read=1 app=0 []", "bank1.bin 0x57800 2 read=1 app=1 []"}, {}},
        TJobCase{"Type15LowerConfigurationBank", 15, 0, "0011", nullptr, nullptr, T15.constData(), {"0x52227A"},
                 {"bank1.bin 0x4F800 2 read=1 app=1 []"}, {}},
        TJobCase{"Type2016OemTitle", 2016, 1, "1111", nullptr, nullptr, T2016.constData(), {"0x52232F"},
                 {"sim52232.sim 0x8000 1 read=1 app=0 []", "bank1.bin 0x57800 2 read=1 app=1 []"}, {}},
        TJobCase{"Type11MstpIdentity", 11, 1, "1111", nullptr, nullptr, T11.constData(), {"0x52223B"},
                 {"sim52223.sim 0x8000 1 read=1 app=0 []", "bank1.bin 0x4F800 2 read=1 app=1 []"}, {}},
        TJobCase{"Type21FourFixedIdentities", 21, 1, "1111", nullptr, nullptr, T21.constData(),
                 {"0x52211A", "0x52211B", "0x52211C", "0x52211D"},
                 {"sim52211.sim 0x8000 1 read=1 app=0 []", "bank1.bin 0x4F800 2 read=1 app=1 []"}, {}}),
    [](const ::testing::TestParamInfo<TJobCase> &info) { return std::string(info.param.Name); });

// The second bank of the first special edition goes to the running
// application at the converter's own address.
TEST(UpdateJob, Type1001DeviceTableStepTalksToTheApplication)
{
    struct
    {
        const char *ParGen;   // nullptr: no ParGen.xml
        const char *Address;
    } const cases[] = {
        {"<Par_Gen><BACnet_IP1>10</BACnet_IP1><BACnet_IP2>0</BACnet_IP2><BACnet_IP3>0</BACnet_IP3>"
         "<BACnet_IP4>x</BACnet_IP4></Par_Gen>",
         "10.0.0.5"},
        {"<Par_Gen><BACnet_IP1>172</BACnet_IP1><BACnet_IP4>9</BACnet_IP4></Par_Gen>", "172.168.0.9"},
        {"<Par_Gen><BACnet_IP1>1</BACnet_IP1>", "192.168.0.5"},   // malformed: every part at its default
        {nullptr, "10.1.2.3"},                                     // no ParGen.xml: the typed address
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ParGen ? c.ParGen : "no ParGen.xml");
        // A new project for each case, so that the ParGen.xml of one case is not there for the
        // next; the last case needs a folder without one.
        TUpdateProject project(1001);
        if (c.ParGen)
            project.Write(QStringLiteral("ParGen.xml"), QLatin1String(c.ParGen));
        TXmlDocument doc;
        Build_Update_Job(doc, 1001, 0, QStringLiteral("10.1.2.3"), Choices("1111"));
        // The index counts from 0: with everything ticked the steps are the firmware, bank3.bin
        // and bank4.bin, so [2] is the bank4.bin step.
        const TXmlNode step = Find(doc.Root(), QStringLiteral("Operations/Operation[2]"));
        ASSERT_FALSE(step.IsNull());
        // Names and order are both compared, so an element that is added, dropped or moved must be
        // changed here too.
        EXPECT_EQ(Child_Names(step),
                  (QStringList{"Ope_Protection_Enabled", "Ope_GoToBoot_Before", "Ope_GoToApp_Before", "Ope_IP_Address",
                               "Ope_Port", "Ope_Erase_Memory", "Ope_FileName", "Ope_Start_Address",
                               "Ope_Memory_Type", "Ope_Bank_Type", "Ope_Read_Back", "Ope_Write_CSS",
                               "Ope_Address_CSS", "Ope_Command_CSS", "Ope_Write_Internal_Data", "Ope_WID_Address",
                               "Ope_WID_Command", "Ope_WID_Data", "Ope_GoToApp_After"}));
        EXPECT_EQ(step.FindChild(QStringLiteral("Ope_GoToApp_Before")).Text(), QStringLiteral("1"));
        EXPECT_EQ(S(step.FindChild(QStringLiteral("Ope_IP_Address")).Text()), c.Address);
        // The same number as Application_Port in the header, not one of the boot ports.
        EXPECT_EQ(step.FindChild(QStringLiteral("Ope_Port")).Text(), QStringLiteral("10000"));
        EXPECT_EQ(step.FindChild(QStringLiteral("Ope_Memory_Type")).Text(), QStringLiteral("2"));
        // Checks the full path, which Steps() cuts down to the file name.
        EXPECT_EQ(step.FindChild(QStringLiteral("Ope_FileName")).Text(), Project_Folder + QStringLiteral("/bin/bank4.bin"));
    }
}

TEST(UpdateJob, WirelessEditionWritesInternalDataWithItsBank)
{
    TUpdateProject project(21);
    TXmlDocument doc;
    Build_Update_Job(doc, 21, 0, QStringLiteral("10.1.2.3"), Choices("1111"));
    // Type 21 has two steps with these choices: 0 is the firmware and 1 the configuration bank.
    // Only the bank may carry the internal data, so the firmware step is checked for a 0 flag and
    // empty data.
    const TXmlNode firmware = Find(doc.Root(), QStringLiteral("Operations/Operation[0]"));
    const TXmlNode bank = Find(doc.Root(), QStringLiteral("Operations/Operation[1]"));
    EXPECT_EQ(firmware.FindChild(QStringLiteral("Ope_Write_Internal_Data")).Text(), QStringLiteral("0"));
    EXPECT_EQ(bank.FindChild(QStringLiteral("Ope_Write_Internal_Data")).Text(), QStringLiteral("1"));
    EXPECT_EQ(bank.FindChild(QStringLiteral("Ope_WID_Data")).Text(), QStringLiteral("0x00, 0x00, 0x00, 0x01"));
    EXPECT_EQ(firmware.FindChild(QStringLiteral("Ope_WID_Data")).Text(), QString());
}

TEST(UpdateJob, RebuildingReplacesTheWholeDocument)
{
    TUpdateProject project(0);
    TXmlDocument doc;
    // The first build ticks everything, so that anything left over from it would show after the
    // second one, which changes the address, the BACnet type and the choices.
    Build_Update_Job(doc, 0, 0, QStringLiteral("10.1.2.3"), Choices("1111"));
    Build_Update_Job(doc, 0, 1, QStringLiteral("10.1.2.4"), Choices("0000"));
    const QString text = doc.SaveToString();
    // Counts opening tags in the saved text, so a second root added beside the first would give 2.
    EXPECT_EQ(text.count(QStringLiteral("<Ethernet_Update>")), 1);
    EXPECT_EQ(Find(doc.Root(), QStringLiteral("IP_Address_Dev")).Text(), QStringLiteral("10.1.2.4"));
    EXPECT_EQ(Find(doc.Root(), QStringLiteral("Operations")).ChildCount(), 0);
    EXPECT_EQ(Find(doc.Root(), QStringLiteral("Protections/Protection")).Text(), QStringLiteral("0x52214B"));
}

// ---- the updater of every type --------------------------------------------------------------

TEST(UpdateJob, UpdaterOfEveryType)
{
    // The form and the program belong together: forms with a job share the general updater, except
    // that type 2016 has its own program, and a type without an updater has an empty program name.
    struct
    {
        int Type;
        TUpdaterForm Form;
        const char *Program;
    } const cases[] = {
        {1, TUpdaterForm::Job_210, "Ethernet_Update.exe"},
        {0, TUpdaterForm::Job, "Ethernet_Update.exe"},
        {4, TUpdaterForm::Job, "Ethernet_Update.exe"},
        {20, TUpdaterForm::Job, "Ethernet_Update.exe"},
        {1003, TUpdaterForm::Job, "Ethernet_Update.exe"},
        {2016, TUpdaterForm::Job, "Ethernet_Update_Tolvek.exe"},
        {9, TUpdaterForm::Bank_Command, "TCP_52221_Update.exe"},
        {18, TUpdaterForm::Bank_Command, "TCP_52213_Update.exe"},
        {10, TUpdaterForm::Folder_Command, "TCP_52222_Update.exe"},
        {13, TUpdaterForm::Folder_Command, "TCP_52225_Update.exe"},
        {14, TUpdaterForm::Folder_Command, "TCP_52226_Update.exe"},
        {5, TUpdaterForm::None, ""},
        {22, TUpdaterForm::None, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Type);
        // Depends on the type passed in; no project is opened for this test.
        const TUpdaterAction action = Updater_Action(c.Type);
        EXPECT_EQ(action.Form, c.Form);
        EXPECT_EQ(action.Program, QLatin1String(c.Program));
    }
}

// ---- command lines --------------------------------------------------------------------------

TEST(UpdaterCommandLine, ModelSpecificUpdaters)
{
    // After address and port come four words, one per choice in the order of the flags, with NO
    // for an unticked one: "1010" gives FW NO PW NO. Types 9 and 18 then name the bank file and
    // end with the BACnet type; types 10, 13 and 14 name the bin folder and leave the BACnet type
    // out. Types updated through a job, and those without an updater, give an empty line.
    struct
    {
        int Type;
        int BACnet_Type;
        const char *Flags;
        const char *Expected;   // @M@ = Master_Folder, @P@ = Project_Folder
    } const cases[] = {
        {9, 0, "1111", "192.168.2.205 2007 FW FR PW PR \"@M@/sim52221.sim\" \"@P@/bin/bank1.bin\" 0"},
        {9, 1, "1111", "192.168.2.205 2007 FW FR PW PR \"@M@/sim52221.sim\" \"@P@/bin/bank1.bin\" 1"},
        {18, 2, "1010", "192.168.2.205 2007 FW NO PW NO \"@M@/sim52213.sim\" \"@P@/bin/bank1.bin\" 2"},
        {10, 1, "1111", "192.168.2.205 2007 FW FR PW PR \"@M@/sim52222.sim\" \"@P@/bin\""},
        {13, 0, "0000", "192.168.2.205 2007 NO NO NO NO \"@M@/sim52225.sim\" \"@P@/bin\""},
        {14, 0, "0101", "192.168.2.205 2007 NO FR NO PR \"@M@/sim52226.sim\" \"@P@/bin\""},
        {0, 0, "1111", ""},
        {1, 0, "1111", ""},
        {5, 0, "1111", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Type);
        TUpdateProject project(c.Type);
        // The markers can be replaced only now, since the folders of this run are known once the
        // project object exists.
        const QString expected = QString::fromLatin1(c.Expected)
                                     .replace(QStringLiteral("@M@"), Master_Folder)
                                     .replace(QStringLiteral("@P@"), Project_Folder);
        EXPECT_EQ(S(Updater_Command_Line(c.Type, c.BACnet_Type, QStringLiteral("192.168.2.205"), Choices(c.Flags))),
                  S(expected));
    }
}

TEST(UpdaterCommandLine, AddressGoesInAsTyped)
{
    // The address has a leading zero and a letter in it, and is expected neither tidied up nor
    // refused.
    TUpdateProject project(10);
    EXPECT_TRUE(Updater_Command_Line(10, 0, QStringLiteral("010.1.2.x"), Choices("1111"))
                    .startsWith(QStringLiteral("010.1.2.x 2007 FW ")));
}

} // namespace
