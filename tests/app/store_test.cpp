// Start-up state, the settings file and the project store.

#include "app_fixture.h"

#include "app/startup.h"
#include "app/store/entry_names.h"
#include "app/store/project_store.h"
#include "app/store/settings.h"
#include "app/texts/lang_table.h"
#include "platform/rtl/exceptions.h"
#include "platform/xml/xml_document.h"
#include "support/write_fault.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <utility>
#include <vector>

namespace {

// False for a missing path as well as for a plain file, so one check covers both existence and
// kind.
bool Is_Dir(const QString &path)
{
    return QFileInfo(path).isDir();
}

// Every path below `root`, to prove that nothing was created.
QStringList Tree(const QString &root)
{
    QStringList all;
    // Hidden brings in dot entries and System such things as broken links, so a stray entry of
    // either kind shows up as well. The list holds paths only: a file whose content changed leaves
    // it equal.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        all << it.next();
    // QDirIterator promises no order, so two lists of the same folder can be compared only after
    // sorting.
    all.sort();
    return all;
}

const char *const Settings_Text = R"(<Conf_Settings>
	<lastproj>
		<projectname>%1</projectname>
	</lastproj>
	<lastipadd>
		<ipaddress>10.0.0.7</ipaddress>
	</lastipadd>
	<lastlang>
		<language>%2</language>
	</lastlang>
	<lastinternet>
		<enable_internet>1</enable_internet>
		<enable_update>1</enable_update>
		<enable_jump_field_tables>0</enable_jump_field_tables>
		<Double_Click_Auto_Size>1</Double_Click_Auto_Size>
	</lastinternet>
</Conf_Settings>
)";

} // namespace

// ---------------------------------------------------------------------------
// Start-up.

class StartUpTest : public AppTest
{
};

// Start_Up_State must make the program folders itself, open no project and leave the disk without
// a settings file. The loop repeats this for types with and without templates, and the end checks
// the names and caption of type 0.
TEST_F(StartUpTest, FirstStartInAnEmptyFolder)
{
    // The flag says whether the type works with templates: for 1001 to 1003 the TEMPLATE folder
    // must appear, for the other types listed it must not.
    const std::vector<std::pair<int, bool>> types = {{0, false}, {1, false}, {16, false}, {2016, false},
                                                     {1001, true}, {1002, true}, {1003, true}};
    for (const auto &[type, hasTemplate] : types) {
        // A new folder for each type, since a TEMPLATE folder left by one type would spoil the
        // check for the next.
        TTempProgramFolder folder;
        Converter_Type = type;
        // The state checked below is global, so what the type before left behind has to go before
        // the start.
        Reset_Shell_State();
        const TStartUpResult r = Start_Up_State(folder.Path(), folder.Path());
        const std::string where = "type " + std::to_string(type);

        EXPECT_TRUE(Is_Dir(folder.FilePath("MASTER"))) << where;
        EXPECT_TRUE(Is_Dir(folder.FilePath("PROJECTS"))) << where;
        EXPECT_TRUE(Is_Dir(folder.FilePath("LANGUAGE"))) << where;
        EXPECT_EQ(Is_Dir(folder.FilePath("TEMPLATE")), hasTemplate) << where;
        // The global path follows the folder: it is empty exactly where no TEMPLATE folder was
        // made.
        EXPECT_EQ(Template_Folder.isEmpty(), !hasTemplate) << where;
        EXPECT_FALSE(QFileInfo::exists(folder.FilePath("Loomwright.xml"))) << where;

        EXPECT_FALSE(r.Project_Open) << where;
        EXPECT_FALSE(r.Update_Timer_Enabled) << where;
        EXPECT_TRUE(r.Language_Error.isEmpty()) << where;
        EXPECT_TRUE(Project_Name.isEmpty()) << where;
        EXPECT_TRUE(Project_Folder.isEmpty()) << where;
        EXPECT_TRUE(ParGen_File.isEmpty()) << where;
        EXPECT_EQ(Language_Name, QStringLiteral("English")) << where;
        // The test has put no language file into the folder, yet the table must come up with all
        // its 2600 texts.
        EXPECT_EQ(Lang_Strings->Count(), 2600) << where;
        // The blank at the end belongs to the text.
        EXPECT_EQ(Lang_Text(9), QStringLiteral("None Configuration Opened ")) << where;
        ASSERT_NE(Copy_Row_List, nullptr);
    }
    // The names and the caption depend on the converter type, so it is set before the start that
    // builds them.
    Converter_Type = 0;
    Reset_Shell_State();
    Start_Up_State(Folder->Path(), Folder->Path());
    EXPECT_EQ(SW_Code, QStringLiteral("PX52214"));
    EXPECT_EQ(SW_Desc, QStringLiteral("BACnet / Modbus Master - Converter"));
    EXPECT_EQ(Main_Caption, QStringLiteral("Brenlo - Loomwright PX52214 - BACnet / Modbus m "));
}

TEST_F(StartUpTest, SettingsNamingAnExistingProjectReopenIt)
{
    Converter_Type = 0;
    // The project folder stays empty. An existing folder is enough to reopen the project, and
    // ParGen_File below is only the path where the file belongs, not a sign that it exists.
    Folder->MakeDir(QStringLiteral("PROJECTS/Plant A"));
    Folder->WriteText(QStringLiteral("Loomwright.xml"), QString(Settings_Text).arg("Plant A", "English"));
    const TStartUpResult r = Start_Up_State(Folder->Path(), Folder->Path());
    EXPECT_TRUE(r.Project_Open);
    EXPECT_TRUE(r.Update_Timer_Enabled);
    EXPECT_EQ(Project_Name, QStringLiteral("Plant A"));
    EXPECT_EQ(Project_Folder, Folder->FilePath("PROJECTS/Plant A"));
    EXPECT_EQ(ParGen_File, Folder->FilePath("PROJECTS/Plant A/ParGen.xml"));
    EXPECT_EQ(Last_IP_Address, QStringLiteral("10.0.0.7"));
}

TEST_F(StartUpTest, ProjectFolderInAnotherLetterCaseIsReopenedUnderItsOwnName)
{
    Converter_Type = 0;
    Folder->MakeDir(QStringLiteral("PROJECTS/PLANT"));
    Folder->WriteText(QStringLiteral("Loomwright.xml"), QString(Settings_Text).arg("plant", "English"));
    EXPECT_TRUE(Start_Up_State(Folder->Path(), Folder->Path()).Project_Open);
    // The two globals differ on purpose: Project_Name keeps the spelling of the settings, while
    // Project_Folder takes the spelling on disk. On a file system that tells case apart, a path
    // built from "plant" would lead nowhere.
    EXPECT_EQ(Project_Name, QStringLiteral("plant"));
    EXPECT_EQ(Project_Folder, Folder->FilePath("PROJECTS/PLANT"));
}

TEST_F(StartUpTest, DeletedOrUnusableLastProjectOpensNoneAndIsWrittenBack)
{
    Converter_Type = 0;
    // "../MASTER" names an existing folder outside PROJECTS.
    for (const QString &name : {QStringLiteral("Gone"), QStringLiteral("../MASTER"), QStringLiteral("..")}) {
        // The settings file has to be there before the start, and each name gets a folder of its
        // own. With "..", PROJECTS/.. is the program folder itself, so a mere check that the
        // folder exists would accept it.
        TTempProgramFolder folder;
        folder.WriteText(QStringLiteral("Loomwright.xml"), QString(Settings_Text).arg(name, "English"));
        Reset_Shell_State();
        const TStartUpResult r = Start_Up_State(folder.Path(), folder.Path());
        EXPECT_FALSE(r.Project_Open) << name.toStdString();
        EXPECT_TRUE(Project_Folder.isEmpty()) << name.toStdString();
        EXPECT_TRUE(ParGen_File.isEmpty()) << name.toStdString();
        // Only the folder and the file paths are emptied. The name stays as it was read, which is
        // why the save below writes the same name back instead of an empty one.
        EXPECT_EQ(Project_Name, name);

        Save_Setting();
        // Parsed afresh from the disk, so that the check sees what was written and not the
        // globals.
        TXmlDocument doc;
        doc.LoadFromFile(Settings_File());
        EXPECT_EQ(doc.Root().FindChild("lastproj").FindChild("projectname").Text(), name);
    }
}

TEST_F(StartUpTest, LanguageOfTheSettingsIsLoaded)
{
    Converter_Type = 0;
    Folder->WriteText(QStringLiteral("Loomwright.xml"), QString(Settings_Text).arg("", "Italiano"));
    // The file gives only texts 0 and 11. Text 1, checked at the end, is missing from it and must
    // keep its English wording, so a partial translation leaves no empty texts.
    Folder->WriteText(QStringLiteral("LANGUAGE/Italiano.lng"), QStringLiteral("STR0 = Inizio\nSTR11 = Aperta\n"));
    const TStartUpResult r = Start_Up_State(Folder->Path(), Folder->Path());
    EXPECT_TRUE(r.Language_Error.isEmpty());
    EXPECT_EQ(Language_Name, QStringLiteral("Italiano"));
    EXPECT_EQ(Lang_Text(0), QStringLiteral("Inizio"));
    EXPECT_EQ(Lang_Text(11), QStringLiteral("Aperta"));
    EXPECT_EQ(Lang_Text(1), QStringLiteral("Step 1"));
}

TEST_F(StartUpTest, UnreadableLanguageFileFallsBackToEnglishAndTheStartGoesOn)
{
    Converter_Type = 0;
    Folder->MakeDir(QStringLiteral("PROJECTS/P1"));
    Folder->MakeDir(QStringLiteral("LANGUAGE"));
    Folder->WriteText(QStringLiteral("Loomwright.xml"), QString(Settings_Text).arg("P1", "Broken"));
    // Gives the fallback a file to read: after Broken.lng fails, text 0 is expected to be the
    // "Start" written here.
    Folder->WriteText(QStringLiteral("LANGUAGE/English.lng"), QStringLiteral("STR0 = Start\n"));
    // A link to /proc/self/mem can be opened, but reading from its start fails because nothing is
    // mapped at address 0. That gives a real read error even for root, whom file permissions would
    // not stop. It needs a Linux /proc.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), Folder->FilePath("LANGUAGE/Broken.lng")));

    const TStartUpResult r = Start_Up_State(Folder->Path(), Folder->Path());
    EXPECT_FALSE(r.Language_Error.isEmpty());
    // The error has to name the file, so that the user knows which language could not be read.
    EXPECT_TRUE(r.Language_Error.contains(QLatin1String("Broken.lng")));
    EXPECT_EQ(Language_Name, QStringLiteral("English"));
    EXPECT_EQ(Lang_Strings->Count(), 2600);
    EXPECT_EQ(Lang_Text(0), QStringLiteral("Start"));
    // The rest of the start still ran.
    EXPECT_TRUE(r.Project_Open);
    EXPECT_EQ(ParGen_File, Folder->FilePath("PROJECTS/P1/ParGen.xml"));
    EXPECT_NE(Copy_Row_List, nullptr);
}

// ---------------------------------------------------------------------------
// Settings file.

class SettingsTest : public AppTest
{
protected:
    // These tests call Save_Setting and Load_Setting directly, without Start_Up_State, so the
    // converter type is chosen here, after the base fixture is ready.
    void SetUp() override
    {
        AppTest::SetUp();
        Use_Type(0);
    }
};

TEST_F(SettingsTest, AllSevenValuesMakeTheRoundTrip)
{
    // The blank in front must not be trimmed, and & and < must be escaped on writing and restored
    // on reading. The ç in the language name checks the encoding in the same way.
    Project_Name = QStringLiteral(" P1 & <x>");
    Last_IP_Address = QStringLiteral("10.1.2.3");
    Language_Name = QStringLiteral("Fran\u00E7ais");
    enable_internet = true;
    // One flag differs from the others, so that a mix-up between enable_update and another flag
    // would show.
    enable_update = false;
    enable_jump_field_tables = true;
    Double_Click_Auto_Size = true;
    Save_Setting();

    // Without this reset the globals would still hold the values set above, and the checks would
    // pass even if Load_Setting read nothing.
    Reset_Shell_State();
    Load_Setting();
    EXPECT_EQ(Project_Name, QStringLiteral(" P1 & <x>"));
    EXPECT_EQ(Last_IP_Address, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(Language_Name, QStringLiteral("Fran\u00E7ais"));
    EXPECT_TRUE(enable_internet);
    EXPECT_FALSE(enable_update);
    EXPECT_TRUE(enable_jump_field_tables);
    EXPECT_TRUE(Double_Click_Auto_Size);
}

TEST_F(SettingsTest, WrittenFileHasTheRootFirstAndTheValuesInOrder)
{
    // The one flag set to true; the checks at the end expect "1" for it and "0" for
    // enable_internet before it, which fixes both the order and the way flags are written.
    enable_update = true;
    Save_Setting();
    // The raw bytes are read because a parser would not show what stands before the root. The file
    // must begin with the root element, with no XML declaration ahead of it.
    const QByteArray bytes = Folder->ReadFile(QStringLiteral("Loomwright.xml"));
    EXPECT_TRUE(bytes.startsWith("<Conf_Settings")) << bytes.left(40).toStdString();

    TXmlDocument doc;
    doc.LoadFromFile(Settings_File());
    const TXmlNode root = doc.Root();
    // The counts are asserted, not merely expected, because the children are then taken by index.
    ASSERT_EQ(root.ChildCount(), 4);
    // Groups and values in the exact order of the file. The comparison goes by position, so a
    // swapped or added element fails, not just a missing one.
    const std::vector<std::pair<QString, QStringList>> groups = {
        {"lastproj", {"projectname"}},
        {"lastipadd", {"ipaddress"}},
        {"lastlang", {"language"}},
        {"lastinternet", {"enable_internet", "enable_update", "enable_jump_field_tables", "Double_Click_Auto_Size"}},
    };
    for (int g = 0; g < 4; ++g) {
        const TXmlNode group = root.Child(g);
        EXPECT_EQ(group.NodeName(), groups[g].first);
        ASSERT_EQ(group.ChildCount(), groups[g].second.size());
        for (int v = 0; v < group.ChildCount(); ++v)
            EXPECT_EQ(group.Child(v).NodeName(), groups[g].second[v]);
    }
    const TXmlNode flags = root.Child(3);
    EXPECT_EQ(flags.Child(0).Text(), QStringLiteral("0"));
    EXPECT_EQ(flags.Child(1).Text(), QStringLiteral("1"));
    // Neither the address nor the language was set in this test, so the file must hold their
    // defaults.
    EXPECT_EQ(root.Child(1).Child(0).Text(), QStringLiteral("192.168.2.205"));
    EXPECT_EQ(root.Child(2).Child(0).Text(), QStringLiteral("English"));
}

TEST_F(SettingsTest, ReadingFallsBackValueByValue)
{
    // One settings file and what Load_Setting must make of it. enable_jump_field_tables has no
    // field, because it is expected to be false in each case.
    struct Case
    {
        const char *Name;
        QByteArray File;            // empty: no file at all
        QString Project;
        QString Ip;
        QString Language;
        bool Internet;
        bool Update;
        bool Auto_Size;
    };
    const QByteArray full = QString(Settings_Text).arg("P1", "Deutsch").toUtf8();
    // A value that is missing, or stands in the wrong group, falls back alone and leaves the
    // others as read: with only the language group, "Italiano" is kept and the address becomes
    // 192.168.2.205. A flag is true only for exactly "1", so "true" and " 1" both read as false. A
    // file that is not well-formed gives nothing at all: the complete projectname P1 in it is
    // ignored.
    const std::vector<Case> cases = {
        {"no file", "", "", "192.168.2.205", "English", false, false, false},
        {"full file", full, "P1", "10.0.0.7", "Deutsch", true, true, true},
        {"declaration and comment before the root", "<?xml version=\"1.0\"?>\n<!-- saved -->\n" + full, "P1",
         "10.0.0.7", "Deutsch", true, true, true},
        {"only the language group", "<Conf_Settings><lastlang><language>Italiano</language></lastlang></Conf_Settings>",
         "", "192.168.2.205", "Italiano", false, false, false},
        {"flags written as true and ' 1'",
         "<Conf_Settings><lastinternet><enable_internet>true</enable_internet><enable_update> 1</enable_update>"
         "</lastinternet></Conf_Settings>",
         "", "192.168.2.205", "English", false, false, false},
        {"empty project name", "<Conf_Settings><lastproj><projectname/></lastproj></Conf_Settings>", "",
         "192.168.2.205", "English", false, false, false},
        {"value element in the wrong group",
         "<Conf_Settings><lastproj><ipaddress>1.2.3.4</ipaddress></lastproj></Conf_Settings>", "", "192.168.2.205",
         "English", false, false, false},
        {"not well-formed", "<Conf_Settings><lastproj><projectname>P1</projectname>", "", "192.168.2.205", "English",
         false, false, false},
        {"not XML at all", "\x01\x02garbage", "", "192.168.2.205", "English", false, false, false},
    };
    for (const Case &c : cases) {
        // Takes away the file of the case before; otherwise a case without a file would read that
        // one.
        QFile::remove(Settings_File());
        if (!c.File.isEmpty())
            Folder->WriteFile(QStringLiteral("Loomwright.xml"), c.File);
        // Values left over from before must not survive the read.
        Project_Name = QStringLiteral("stale");
        Last_IP_Address = QStringLiteral("stale");
        Language_Name = QStringLiteral("stale");
        // True is the opposite of the fallback, so a false afterwards must come from Load_Setting.
        enable_internet = enable_update = enable_jump_field_tables = Double_Click_Auto_Size = true;
        Load_Setting();
        EXPECT_EQ(Project_Name, c.Project) << c.Name;
        EXPECT_EQ(Last_IP_Address, c.Ip) << c.Name;
        EXPECT_EQ(Language_Name, c.Language) << c.Name;
        EXPECT_EQ(enable_internet, c.Internet) << c.Name;
        EXPECT_EQ(enable_update, c.Update) << c.Name;
        // The full file holds 0 for this flag and the other cases do not name it, so the stale
        // true has to be gone each time.
        EXPECT_FALSE(enable_jump_field_tables) << c.Name;
        EXPECT_EQ(Double_Click_Auto_Size, c.Auto_Size) << c.Name;
    }
}

// A full disk while the settings are saved: the old settings file stays byte
// for byte and the error names it and the system's reason.
TEST_F(SettingsTest, AFailingWriteKeepsTheOldSettingsAndSaysWhy)
{
    Last_IP_Address = QStringLiteral("10.0.0.7");
    Save_Setting();
    const QByteArray old = Folder->ReadFile(QStringLiteral("Loomwright.xml"));
    // Guards the comparison at the end: two empty reads would be equal too and prove nothing.
    ASSERT_FALSE(old.isEmpty());
    // A value unlike the saved one, so that a file overwritten in spite of the fault would differ
    // from the old bytes.
    Last_IP_Address = QStringLiteral("10.0.0.8");
    QString message, reason;
    {
        // The fault lasts for this block only, so the file is read back under normal conditions.
        // The reason and the message are copied into variables outside the block because they are
        // needed after it.
        TWriteFault fault(Folder->Path());
        reason = fault.Reason();
        try {
            Save_Setting();
        } catch (const Exception &e) {
            // If Save_Setting raises nothing, the message stays empty and the check below fails,
            // so a swallowed error is noticed too.
            message = e.Message();
        }
    }
    EXPECT_TRUE(message.contains(Settings_File()) && message.contains(reason)) << message.toStdString();
    EXPECT_EQ(Folder->ReadFile(QStringLiteral("Loomwright.xml")), old);
}

TEST_F(SettingsTest, AFailedWriteIsRaisedNotSwallowed)
{
    // The folder does not exist and Save_Setting must not make up for that: the write fails and
    // the caller gets an exception.
    Set_Folders(Folder->FilePath("missing-folder"));
    EXPECT_THROW(Save_Setting(), Exception);
}

// ---------------------------------------------------------------------------
// Names.

TEST(EntryNames, SafeNames)
{
    // Only "." and ".." themselves are refused, so "..x" passes. Both kinds of slash are refused
    // on every platform, as are control characters, including 0x7F and 0x85. 0xD83D is half of a
    // surrogate pair and no character by itself, while U+1F600, made of D83D and DE00, is valid.
    // Blanks at the ends pass here, though Create_New_Project refuses one at the end.
    const std::vector<std::pair<QString, bool>> cases = {
        {"P1", true},          {" P1 ", true},      {"a.b", true},       {"..x", true},         {"\u00E9t\u00E9", true},
        {"", false},           {".", false},        {"..", false},       {"a/b", false},        {"../x", false},
        {"a\\b", false},       {"..\\x", false},    {"tab\tname", false}, {"line\nbreak", false}, {"\x01", false},
        {QString(QChar(0x7F)), false},              {QString(QChar(0x85)), false},
        {QString(QChar(0xD83D)), false},            {QStringLiteral("\U0001F600"), true},
    };
    for (const auto &[name, safe] : cases)
        EXPECT_EQ(Is_Safe_Entry_Name(name), safe) << name.toStdString();
}

// ---------------------------------------------------------------------------
// Project store.

class ProjectStoreTest : public AppTest
{
protected:
    // The type comes before the folders, because it decides which of them are made.
    void SetUp() override
    {
        AppTest::SetUp();
        Use_Type(0);
        Create_Program_Folders();
    }
};

TEST_F(ProjectStoreTest, NewProjectKeepsTheNameAsTypedAndOpensIt)
{
    // An empty optional means success; otherwise it holds the number of the text to show. The two
    // blanks inside the name must not be folded into one.
    EXPECT_EQ(Create_New_Project(QStringLiteral("P  1")), std::nullopt);
    // A new project gets its bin folder at once.
    EXPECT_TRUE(Is_Dir(Folder->FilePath("PROJECTS/P  1/bin")));
    EXPECT_EQ(Project_Name, QStringLiteral("P  1"));
    EXPECT_EQ(Project_Folder, Folder->FilePath("PROJECTS/P  1"));
    EXPECT_EQ(ParGen_File, Folder->FilePath("PROJECTS/P  1/ParGen.xml"));
    // This file name belongs to converter type 0, so creating a project also sets the paths that
    // depend on the type.
    EXPECT_EQ(BACnet_SetAccess_File, Folder->FilePath("PROJECTS/P  1/ModbusM_BACnet_SetAccess.xml"));
}

// Names kept as typed, blanks in front included: the folder has the name, the
// project opened is that folder, and the open list finds it again.
TEST_F(ProjectStoreTest, NamesAreKeptAsTyped)
{
    const QString names[] = {QStringLiteral(" P1")};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        // Asserted, because each later step for this name relies on the project being there.
        ASSERT_EQ(Create_New_Project(name), std::nullopt);
        EXPECT_TRUE(Is_Dir(Folder->FilePath(QStringLiteral("PROJECTS/") + name + QStringLiteral("/bin"))));
        EXPECT_EQ(Project_Name, name);
        EXPECT_EQ(Project_Folder, Folder->FilePath(QStringLiteral("PROJECTS/") + name));
        EXPECT_EQ(ParGen_File, Folder->FilePath(QStringLiteral("PROJECTS/") + name + QStringLiteral("/ParGen.xml")));
        EXPECT_TRUE(Load_Existing_Configuration().contains(name));
        // The second try finds the folder just made and gets 31, the text for a name already
        // taken. That also shows the check compares the name with its blank in front.
        EXPECT_EQ(Create_New_Project(name), std::optional<int>(31));
        EXPECT_TRUE(Open_Project(name));
        EXPECT_EQ(Project_Folder, Folder->FilePath(QStringLiteral("PROJECTS/") + name));
    }
}

TEST_F(ProjectStoreTest, RefusedProjectNamesChangeNothing)
{
    Folder->MakeDir(QStringLiteral("PROJECTS/Plant"));
    // A project is open beforehand, so that a refused name can be seen to leave it open and
    // unchanged.
    ASSERT_EQ(Open_Project(QStringLiteral("Plant")), true);
    // Taken after the project is opened, so that only what the refused names do could make a
    // difference.
    const QStringList before = Tree(Folder->Path());
    // The number is the text shown: 32 for an empty name, 31 for one already taken in any letter
    // case, 30 for one that cannot be used. A single blank counts as unusable, not as empty. A
    // blank at the end is refused, a no-break space included, although one in front is allowed.
    const std::vector<std::pair<QString, int>> cases = {
        {"", 32},          {"Plant", 31},      {"PLANT", 31},       {".", 30},         {"..", 30},
        {"../evil", 30},   {"a/b", 30},        {"a\\b", 30},        {"x\ty", 30},      {"x\ny", 30},
        {QString(QChar(0x1B)), 30},
        // Names that would break an export's fields or never be found again.
        {"semi;colon", 30}, {";", 30},          {" ", 30},           {"P1 ", 30},
        {QStringLiteral("P1\u00A0"), 30},
        {QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"), 30},
        {QString(QChar(0xDC00)), 30},
    };
    for (const auto &[name, text] : cases) {
        EXPECT_EQ(Create_New_Project(name), std::optional<int>(text)) << name.toStdString();
        EXPECT_EQ(Tree(Folder->Path()), before) << name.toStdString();
        EXPECT_EQ(Project_Name, QStringLiteral("Plant")) << name.toStdString();
        EXPECT_EQ(Project_Folder, Folder->FilePath("PROJECTS/Plant")) << name.toStdString();
    }
    // Nothing was created beside the program folder either.
    EXPECT_FALSE(QFileInfo::exists(Folder->FilePath("evil")));
    // Seen from PROJECTS, "../evil" lies in the program folder; seen from the program folder, it
    // lies beside it. Tree does not reach that second place, so it is checked separately.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(Folder->Path()).absolutePath() + QStringLiteral("/evil")));
}

TEST_F(ProjectStoreTest, FolderThatCannotBeCreatedGivesText30)
{
    // Without PROJECTS the project folder has no parent to be made in. The missing parent is not
    // made anew: the call fails with text 30, the same as for an unusable name, and opens nothing.
    QDir(Projects_Folder).removeRecursively();
    EXPECT_EQ(Create_New_Project(QStringLiteral("P1")), std::optional<int>(30));
    EXPECT_TRUE(Project_Folder.isEmpty());
}

TEST_F(ProjectStoreTest, OpenListIsSortedWithoutRegardToCaseAndHoldsFoldersOnly)
{
    // Made out of order, so that the sorted list is not just the order of creation. The folder
    // with a dot in front must be listed too, while the plain file written next must not.
    for (const char *d : {"b", "A", "c", ".hidden"})
        Folder->MakeDir(QStringLiteral("PROJECTS/") + d);
    Folder->WriteFile(QStringLiteral("PROJECTS/file.xml"), "x");
    const QStringList list = Load_Existing_Configuration();
    EXPECT_EQ(list, (QStringList{".hidden", "A", "b", "c"}));

    // The search ignores case as well: "B" finds "b" at index 2, and a name not in the list gives
    // -1.
    EXPECT_EQ(Search_Open_Conf(list, QStringLiteral("B")), 2);
    EXPECT_EQ(Search_Open_Conf(list, QStringLiteral("x")), -1);

    // No project open: the first entry. An open project: its entry in any case.
    EXPECT_EQ(Open_Conf_Preselect(list), 0);
    // Set by hand and in another case than the folder "c" on disk. The last part of the path, "C",
    // is what gets looked up, which gives index 3.
    Project_Folder = Projects_Folder + QStringLiteral("/C");
    EXPECT_EQ(Open_Project_Folder_Name(), QStringLiteral("C"));
    EXPECT_EQ(Open_Conf_Preselect(list), 3);
    // An empty list has no first entry to fall back on, so nothing is selected.
    EXPECT_EQ(Open_Conf_Preselect(QStringList()), -1);
}

TEST_F(ProjectStoreTest, OpeningAProjectAndOpeningNothing)
{
    Folder->MakeDir(QStringLiteral("PROJECTS/P1"));
    EXPECT_TRUE(Open_Project(QStringLiteral("P1")));
    EXPECT_EQ(Project_Folder, Folder->FilePath("PROJECTS/P1"));
    // The paths of the files are set on opening, though the folder holds no files yet.
    EXPECT_EQ(ModbusM_SetAccess_File, Folder->FilePath("PROJECTS/P1/ModbusM_SetAccess.xml"));

    // An empty choice leaves no project open, so no step works on the old one.
    EXPECT_FALSE(Open_Project(QString()));
    EXPECT_TRUE(Project_Name.isEmpty());
    EXPECT_TRUE(Project_Folder.isEmpty());
    EXPECT_TRUE(ParGen_File.isEmpty());
    EXPECT_TRUE(ModbusM_SetAccess_File.isEmpty());

    // A name that leads out of PROJECTS is refused, and the state stays without a project.
    EXPECT_FALSE(Open_Project(QStringLiteral("../MASTER")));
    EXPECT_TRUE(Project_Folder.isEmpty());
}

class TemplateNameTest : public AppTest
{
};

TEST_F(TemplateNameTest, ChecksOfANewTemplateName)
{
    // Type 1001 is one of those with a TEMPLATE folder. It has to be set before the folders are
    // made, or there would be no place for Meter.xml.
    Use_Type(1001);
    Create_Program_Folders();
    Folder->WriteFile(QStringLiteral("TEMPLATE/Meter.xml"), "<Template/>");
    // Check_New_Template_Name only answers and fills in a path. The same tree at the end shows
    // that it creates nothing, not even for accepted names.
    const QStringList before = Tree(Folder->Path());

    struct Case
    {
        QString Typed;
        std::optional<int> Error;
        QString File;   // file name in TEMPLATE on success
    };
    // Blanks at the ends are cut off, and a name without a dot gets ".xml": " two words " becomes
    // "two words.xml". An extension of xml in any case stays as typed. 1607 stands for an empty or
    // unusable name, 1606 for another extension and 1605 for a name already taken in any case.
    // "v1.2" gives 1606 because its "2" counts as the extension, and ".." gives 1607, so unusable
    // names are turned away before the extension is looked at.
    const std::vector<Case> cases = {
        {"  a.XmL  ", std::nullopt, "a.XmL"},
        {"abc", std::nullopt, "abc.xml"},
        {" two words ", std::nullopt, "two words.xml"},
        {"", 1607, ""},
        {"   ", 1607, ""},
        {"x.txt", 1606, ""},
        {"abc.", 1606, ""},
        {"v1.2", 1606, ""},
        {"Meter.xml", 1605, ""},
        {"meter", 1605, ""},
        {"METER.XML", 1605, ""},
        {"../up.xml", 1607, ""},
        {"a/b.xml", 1607, ""},
        {"..", 1607, ""},
        {"bad\x01name", 1607, ""},
    };
    for (const Case &c : cases) {
        // A marker that must survive each refusal: the path is written only when the name is
        // accepted.
        QString path = QStringLiteral("unchanged");
        EXPECT_EQ(Check_New_Template_Name(c.Typed, path), c.Error) << c.Typed.toStdString();
        EXPECT_EQ(path, c.Error ? QStringLiteral("unchanged") : Folder->FilePath("TEMPLATE/" + c.File))
            << c.Typed.toStdString();
    }
    EXPECT_EQ(Tree(Folder->Path()), before);
}

// ---------------------------------------------------------------------------
// Project file paths of every converter type.

namespace {

// Holds a pointer to the global, not its text, so reading it after Set_Files gives the new value.
struct PathVar
{
    const char *Name;
    QString *Value;
};

// Lists the path variables by name, so that those a type does not use can be checked for being
// empty. A path variable left out of this list is not checked by the test below.
std::vector<PathVar> Path_Vars()
{
    return {{"ParGen_File", &ParGen_File},
            {"BACnet_BDT_File", &BACnet_BDT_File},
            {"ModbusM_SetAccess_File", &ModbusM_SetAccess_File},
            {"ModbusTCPM_SetAccess_File", &ModbusTCPM_SetAccess_File},
            {"MBus_File", &MBus_File},
            {"MBus_Custom_RV_File", &MBus_Custom_RV_File},
            {"CAN_Rec_Frames_File", &CAN_Rec_Frames_File},
            {"CAN_Send_Frames_File", &CAN_Send_Frames_File},
            {"CAN_Rec_Info_File", &CAN_Rec_Info_File},
            {"CAN_Send_Info_File", &CAN_Send_Info_File},
            {"SDO_Server_CANopen_File", &SDO_Server_CANopen_File},
            {"SDO_Client_CANopen_File", &SDO_Client_CANopen_File},
            {"PDO_CANopen_File", &PDO_CANopen_File},
            {"DNETM_Net_File", &DNETM_Net_File},
            {"DNETM_DefOff_File", &DNETM_DefOff_File},
            {"J1939_Rec_Frames_File", &J1939_Rec_Frames_File},
            {"J1939_Send_Frames_File", &J1939_Send_Frames_File},
            {"NMEA_Rec_Frames_File", &NMEA_Rec_Frames_File},
            {"NMEA_Send_Frames_File", &NMEA_Send_Frames_File},
            {"KNX_SetAccess_File", &KNX_SetAccess_File},
            {"DMX_Default_Values_File", &DMX_Default_Values_File},
            {"SNMP_Manager_File", &SNMP_Manager_File},
            {"SNMP_Trap_File", &SNMP_Trap_File},
            {"BACnet_SetAccess_File", &BACnet_SetAccess_File},
            {"BACnet_SetAccess_File_2", &BACnet_SetAccess_File_2}};
}

} // namespace

TEST_F(AppTest, SetFilesForEveryConverterType)
{
    // Besides ParGen.xml and BACnet_BDT.xml, which every type has. "BACnet="
    // names the file of both BACnet_SetAccess_File and BACnet_SetAccess_File_2.
    const std::vector<std::pair<int, QStringList>> cases = {
        {0, {"ModbusM_SetAccess_File=ModbusM_SetAccess.xml", "BACnet=ModbusM_BACnet_SetAccess.xml"}},
        {1, {"MBus_File=M_Bus.xml"}},
        {2, {"BACnet=ModbusS_BACnet_SetAccess.xml"}},
        {3, {"ModbusTCPM_SetAccess_File=ModbusTCPM_SetAccess.xml", "BACnet=ModbusTCPM_BACnet_SetAccess.xml"}},
        {4, {"BACnet=ModbusTCPS_BACnet_SetAccess.xml"}},
        {6, {"BACnet=PROFIBUSs_BACnet_SetAccess.xml"}},
        {7, {"CAN_Rec_Frames_File=CAN_Rec_Frames.xml", "CAN_Send_Frames_File=CAN_Send_Frames.xml",
             "CAN_Rec_Info_File=CAN_Rec_Info.xml", "CAN_Send_Info_File=CAN_Send_Info.xml",
             "BACnet=CAN_BACnet_SetAccess.xml"}},
        {8, {"SDO_Server_CANopen_File=SDO_Server_CANopen.xml", "SDO_Client_CANopen_File=SDO_Client_CANopen.xml",
             "PDO_CANopen_File=PDO_CANopen.xml", "BACnet=CANopen_BACnet_SetAccess.xml"}},
        {9, {"BACnet=PROFINET_BACnet_SetAccess.xml"}},
        {10, {"DNETM_Net_File=DNETM_Net.xml", "DNETM_DefOff_File=DNETM_DefOff.xml",
              "BACnet=DeviceNetM_BACnet_SetAccess.xml"}},
        {11, {"BACnet=DeviceNetS_BACnet_SetAccess.xml"}},
        {12, {"BACnet=EtherNetIP_BACnet_SetAccess.xml"}},
        {13, {"NMEA_Rec_Frames_File=NMEA_Rec_Frames.xml", "NMEA_Send_Frames_File=NMEA_Send_Frames.xml",
              "BACnet=NMEA_BACnet_SetAccess.xml"}},
        {14, {"BACnet=Ethernet_BACnet_SetAccess.xml"}},
        {15, {"J1939_Rec_Frames_File=J1939_Rec_Frames.xml", "J1939_Send_Frames_File=J1939_Send_Frames.xml",
              "BACnet=J1939_BACnet_SetAccess.xml"}},
        {16, {"KNX_SetAccess_File=KNX_SetAccess.xml", "BACnet=KNX_BACnet_SetAccess.xml"}},
        {2016, {"KNX_SetAccess_File=KNX_SetAccess.xml", "BACnet=KNX_BACnet_SetAccess.xml"}},
        {17, {"SNMP_Trap_File=SNMP_Trap.xml", "BACnet=SNMP_BACnet_SetAccess.xml"}},
        {18, {"DMX_Default_Values_File=DMX_Default_Values.xml", "BACnet=SNMP_BACnet_SetAccess.xml"}},
        {19, {"SNMP_Manager_File=SNMP_Manager.xml", "BACnet=SNMP_BACnet_SetAccess.xml"}},
        {20, {"MBus_File=M_Bus.xml"}},
        {21, {"MBus_File=M_Bus.xml"}},
        {1001, {"MBus_Custom_RV_File=M_Bus_Custom_RV.xml"}},
        {1002, {"MBus_Custom_RV_File=M_Bus_Custom_RV.xml"}},
        {1003, {"MBus_Custom_RV_File=M_Bus_Custom_RV.xml"}},
    };
    for (const auto &[type, files] : cases) {
        Use_Type(type);
        // Drops the paths of the type before, so that each type starts from the same state.
        // Project_Folder is set after it, since Set_Files builds the paths from that folder.
        Clear_Project_State();
        // This folder need not exist: only the text of the paths is compared.
        Project_Folder = QStringLiteral("/p/Plant");
        Set_Files();

        std::map<QString, QString> expected = {{"ParGen_File", "ParGen.xml"}, {"BACnet_BDT_File", "BACnet_BDT.xml"}};
        for (const QString &f : files) {
            // Splits "MBus_File=M_Bus.xml" into the variable before the equals sign and the file
            // name after it.
            const QString var = f.section(u'=', 0, 0), file = f.section(u'=', 1);
            if (var == QLatin1String("BACnet")) {
                expected["BACnet_SetAccess_File"] = file;
                expected["BACnet_SetAccess_File_2"] = file;
            } else {
                expected[var] = file;
            }
        }
        // Goes through all listed variables, not just the expected ones. For type 1, MBus_File
        // must be /p/Plant/M_Bus.xml, while BACnet_SetAccess_File, which has no entry for that
        // type, must be empty.
        for (const PathVar &v : Path_Vars()) {
            const auto it = expected.find(QString::fromLatin1(v.Name));
            const QString want = it == expected.end() ? QString() : QStringLiteral("/p/Plant/") + it->second;
            EXPECT_EQ(*v.Value, want) << "type " << type << ", " << v.Name;
        }
    }
}
