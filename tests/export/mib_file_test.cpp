// The SNMP MIB export: the module of the trap tables, the descriptors made
// from descriptions, and the step with its questions. Every module these
// tests write is also read by smilint and pysmi (tests/export_check).

#include "app/texts/lang_table.h"
#include "ede_test_util.h"
#include "app/project/project_values.h"
#include "export/mib_file.h"
#include "platform/rtl/stringlist.h"
#include "support/golden.h"

#include <QFileInfo>
#include <QRegularExpression>

using ede_test::Golden;
using ede_test::TProject;

namespace {

// Checks how the SNMP trap table becomes a MIB module. Row and Trap_File build the trap XML, the
// fixture writes it to SNMP_Trap_File, and mib::Collect_MIB_Objects reads the enabled rows into
// shared lists. MIB_Lines and Write_MIB_File take no rows as arguments and work from those lists,
// so collecting has to come first. Export_MIB_File runs the whole path behind a save dialog and an
// overwrite question, here answered by fakes.
QString Row(const char *enable, const char *type, const QString &description)
{
    return QStringLiteral("<row Enable=\"%1\" Type=\"%2\" Description=\"%3\"/>")
        .arg(QLatin1String(enable), QLatin1String(type), description.toHtmlEscaped());
}

// Joins ready-made rows into the two sections. The row text goes in unescaped, since Row has
// already escaped the description; escaping again here would destroy the tags.
QString Trap_File(const QString &reads, const QString &writes)
{
    return QStringLiteral("<SNMP_Trap><SNMP_Trap_Read>") + reads + QStringLiteral("</SNMP_Trap_Read><SNMP_Trap_Write>")
           + writes + QStringLiteral("</SNMP_Trap_Write></SNMP_Trap>");
}

// The test framework builds a new fixture for each test, so every test starts with its own
// project, dialog answers and message box record.
class MibFile : public ::testing::Test
{
protected:
    void SetUp() override { Set_Default_Texts(); }

    TProject Project{17};
    TFakeFileDialogs Dialogs;
    TFakeMessageBoxes Boxes;
    // Stands for the options a caller hands in. InitialDir is not set here, because the step fills
    // it in itself, and the last test checks that.
    TFileDialogOptions SaveMIB = [] {
        TFileDialogOptions o;
        o.Filter = QStringLiteral("Management Information Base (*.mib)|*.mib");
        o.DefaultExt = QStringLiteral("mib");
        return o;
    }();

    // Replaces the whole trap file. It does not collect anything, so a test has to go through
    // Lines, Collect_MIB_Objects or the export step afterwards.
    void Write_Traps(const QString &reads, const QString &writes)
    {
        Project.Write(SNMP_Trap_File, Trap_File(reads, writes).toUtf8());
    }
    // Collects again on each call, so the lines reflect the trap file as it is now and not what an
    // earlier test left in the shared lists.
    QStringList Lines()
    {
        mib::Collect_MIB_Objects(SNMP_Trap_File);
        return mib::MIB_Lines();
    }
};

// One enabled INT read row "Temp", one disabled read row and one enabled
// write row without a description: the whole module, byte for byte.
TEST_F(MibFile, OneReadAndOneWriteRowGiveTheGoldenModule)
{
    Write_Traps(Row("Y", "Int", QStringLiteral("Temp")) + Row("N", "Int", QStringLiteral("Off")),
                Row("Y", "String", QString()));
    mib::Collect_MIB_Objects(SNMP_Trap_File);
    EXPECT_EQ(MIB_Read_Names->Count(), 1);
    EXPECT_EQ(MIB_Write_Names->Count(), 1);
    // The flags mark the INT items. Index 0 is the enabled INT read row; index 256 lies just past
    // the 256 read rows the limit allows and stays 0 beside a String write row.
    EXPECT_EQ(mib::MIB_Int_Flags[0], 1);
    EXPECT_EQ(mib::MIB_Int_Flags[256], 0);
    const QString out = Project.Path(QStringLiteral("gateway.mib"));
    // No rows are passed: the file is written from what the collect call above stored.
    mib::Write_MIB_File(out);
    EXPECT_TRUE(BytesMatchGoldenFile(Golden("mib_temp.mib"), TProject::Read(out)));
}

TEST_F(MibFile, WithoutTrapFileOnlyTheFixedTreeIsWritten)
{
    const QStringList lines = Lines();
    // The sum spells out the blocks of the module, 56 lines in total: indexes 0 to 33 are the
    // head, 34 to 41 the first block of eight, 42 bufferinval, 43 bufferout, 44 to 51 the second
    // block of eight, 52 a single line, 53 and 54 the trap nodes and 55 END. ASSERT stops the test
    // before a short list is indexed.
    ASSERT_EQ(lines.size(), 34 + 8 + 1 + 1 + 8 + 1 + 2 + 1);
    EXPECT_EQ(lines[33], QStringLiteral("bufferin OBJECT IDENTIFIER::= { data 4 }"));
    EXPECT_EQ(lines[42], QStringLiteral(" bufferinval OBJECT IDENTIFIER::= { bufferin 9 }"));
    EXPECT_EQ(lines[43], QStringLiteral("bufferout OBJECT IDENTIFIER::= { data 5 }"));
    EXPECT_EQ(lines[54], QStringLiteral(" trapsval OBJECT IDENTIFIER::= { traps 1 }"));
    EXPECT_EQ(lines.last(), QStringLiteral("END"));
}

// Only enabled rows count, "y" is enabled too, a row without Enable is not;
// an empty description takes the item's fallback name.
TEST_F(MibFile, ItemsAreNumberedOverTheEnabledRowsOnly)
{
    // Two rows fall out before the first counted one, so Flow gets number 1 and the Float row
    // number 2. Had skipped rows been counted, they would be 3 and 4.
    Write_Traps(QStringLiteral("<row Type=\"INT\" Description=\"NoEnable\"/>") + Row("N", "INT", QStringLiteral("Off"))
                    + Row("y", "int", QStringLiteral("Flow")) + Row("Y", "Float", QString()),
                Row("Y", "INT", QStringLiteral("Set")));
    const QStringList lines = Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("flow OBJECT-TYPE SYNTAX INTEGER MAX-ACCESS read-only STATUS current "
                                              "DESCRIPTION \"Flow\" ::= { bufferinval 1 }")));
    // The fallback name is the parent name plus the item number, here bufferinval and 2. Float has
    // no type of its own in the module and is written as OCTET STRING, while INT in any case gives
    // INTEGER.
    EXPECT_TRUE(lines.contains(QStringLiteral("bufferinval2 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only "
                                              "STATUS current DESCRIPTION \"\" ::= { bufferinval 2 }")));
    // Write items start again at 1 under their own parent and are read-write.
    EXPECT_TRUE(lines.contains(QStringLiteral("set OBJECT-TYPE SYNTAX INTEGER MAX-ACCESS read-write STATUS current "
                                              "DESCRIPTION \"Set\" ::= { bufferoutval 1 }")));
    // Notifications for the read items only.
    EXPECT_EQ(lines.filter(QStringLiteral(" NOTIFICATION-TYPE OBJECTS")).size(), 2);
    // A notification shares the number of its read item and refers to it by descriptor, so both
    // have to come from the same collected entry.
    EXPECT_TRUE(lines.contains(QStringLiteral("trapval2 NOTIFICATION-TYPE OBJECTS { bufferinval2 } STATUS current "
                                              "DESCRIPTION \"\" ::= { trapsval 2 }")));
    EXPECT_TRUE(lines.filter(QStringLiteral("NoEnable")).isEmpty());
}

TEST_F(MibFile, DescriptorsAreMadeFromDescriptions)
{
    // Characters other than letters and digits end a word and vanish, and the next word starts
    // with a capital: "a-b--c" gives aBC. Capitals at the start of the name are lowered, so
    // TEMP_SENSOR becomes tempSENSOR with the second word untouched. A leading digit gets a v in
    // front, and an accented letter is reduced to its base letter. An empty result tells the
    // caller to use the fallback name.
    const struct
    {
        const char *Description;
        const char *Descriptor;
    } cases[] = {
        {"Temp", "temp"},           {"Room temp 1", "roomTemp1"}, {"1st floor", "v1stFloor"},
        {"TEMP_SENSOR", "tempSENSOR"}, {"flowRate", "flowRate"},  {"a-b--c", "aBC"},
        {"\xC2\xB0" "C", "c"}, {"Temp\xC3\xA9rature", "temperature"},        {"---", ""},                {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mib::Mib_Descriptor_From(QString::fromUtf8(c.Description)), QLatin1String(c.Descriptor))
            << c.Description;
    // A descriptor is cut at 64 characters: 100 in, 64 out.
    EXPECT_EQ(mib::Mib_Descriptor_From(QString(100, QLatin1Char('x'))).size(), 64);
}

// Names the module already holds, and names that differ only in case, get
// a number; DESCRIPTION keeps the text with the quote made single.
TEST_F(MibFile, DescriptorsAreUniqueInTheModule)
{
    // Each description collides with something different: "TEMP" with "Temp" once both are
    // lowered, "data" with a node of the fixed tree, "trapval1" with the notification of item 1,
    // and "bufferinval6" with the fallback of the sixth row, which has no description. The write
    // row "temp" shows that both directions share one set of names.
    Write_Traps(Row("Y", "INT", QStringLiteral("Temp")) + Row("Y", "INT", QStringLiteral("TEMP"))
                    + Row("Y", "INT", QStringLiteral("data")) + Row("Y", "INT", QStringLiteral("trapval1"))
                    + Row("Y", "INT", QStringLiteral("bufferinval6")) + Row("Y", "INT", QString())
                    + Row("Y", "INT", QStringLiteral("say \"hi\"\nnow")),
                Row("Y", "INT", QStringLiteral("temp")));
    const QStringList lines = Lines();
    // The pattern is anchored at both ends, so a search for temp cannot be satisfied by temp2, nor
    // item 1 by item 10. The name and the parent fill the first two places and the number the
    // third.
    const auto object = [&lines](const QString &name, const QString &parent, int i) {
        return !lines.filter(QRegularExpression(QStringLiteral("^%1 OBJECT-TYPE .* ::= \\{ %2 %3 \\}$")
                                                    .arg(name, parent)
                                                    .arg(i)))
                    .isEmpty();
    };
    EXPECT_TRUE(object(QStringLiteral("temp"), QStringLiteral("bufferinval"), 1));
    EXPECT_TRUE(object(QStringLiteral("temp2"), QStringLiteral("bufferinval"), 2));
    EXPECT_TRUE(object(QStringLiteral("data2"), QStringLiteral("bufferinval"), 3));
    EXPECT_TRUE(object(QStringLiteral("trapval12"), QStringLiteral("bufferinval"), 4));
    // The fallback names are reserved before the rows are named: this fifth row already has to
    // give way to a name that the sixth will take.
    EXPECT_TRUE(object(QStringLiteral("bufferinval62"), QStringLiteral("bufferinval"), 5));
    EXPECT_TRUE(object(QStringLiteral("bufferinval6"), QStringLiteral("bufferinval"), 6));
    EXPECT_TRUE(object(QStringLiteral("sayHiNow"), QStringLiteral("bufferinval"), 7));
    // The third use of the same descriptor, counted on from the two read rows.
    EXPECT_TRUE(object(QStringLiteral("temp3"), QStringLiteral("bufferoutval"), 1));
    // The line break in the description is written as a blank, so the object stays on one line of
    // the module.
    EXPECT_TRUE(lines.contains(QStringLiteral("trapval7 NOTIFICATION-TYPE OBJECTS { sayHiNow } STATUS current "
                                              "DESCRIPTION \"say 'hi' now\" ::= { trapsval 7 }")));
}

// MIB strings are ASCII (smilint refuses anything else).
TEST_F(MibFile, DescriptionTextIsWrittenInAscii)
{
    // The same two characters fare differently in the two places. The accented e becomes e in
    // both, but the degree sign is dropped from the descriptor, where it acts as a word break, and
    // becomes a question mark in DESCRIPTION.
    Write_Traps(Row("Y", "INT", QStringLiteral("Temp\u00e9rature \u00b0C")), QString());
    const QStringList lines = Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("temperatureC OBJECT-TYPE SYNTAX INTEGER MAX-ACCESS read-only STATUS "
                                              "current DESCRIPTION \"Temperature ?C\" ::= { bufferinval 1 }")));
}

TEST_F(MibFile, MoreThan256EnabledRowsAreRefusedAndNothingIsWritten)
{
    QString reads;
    // 257 rows is the smallest number over the limit, and each has its own name so that no name
    // clash plays a part.
    for (int i = 0; i < 257; ++i)
        reads += Row("Y", "INT", QStringLiteral("v%1").arg(i));
    Write_Traps(reads, QString());
    // A path is ready in the fake dialog, so the missing file is due to the refusal and not to a
    // cancelled dialog.
    Dialogs.Choose(Project.Path(QStringLiteral("gateway.mib")));
    EXPECT_THROW(mib::Export_MIB_File(Dialogs, Boxes, SaveMIB), EProjectValueError);
    EXPECT_FALSE(QFileInfo::exists(Project.Path(QStringLiteral("gateway.mib"))));
}

TEST_F(MibFile, StepAsksText1916BeforeReplacingAFile)
{
    Write_Traps(Row("Y", "INT", QStringLiteral("Temp")), QString());
    const QString out = Project.Path(QStringLiteral("gateway.mib"));

    // First of three runs over the same fakes: cancelling returns false without an error.
    Dialogs.Cancel();
    EXPECT_FALSE(mib::Export_MIB_File(Dialogs, Boxes, SaveMIB));
    ASSERT_EQ(Dialogs.Calls.size(), 1u);
    // The folder comes from the step, while filter and extension pass through from the caller
    // unchanged.
    EXPECT_EQ(Dialogs.Calls[0].Options.InitialDir, Project_Folder);
    EXPECT_EQ(Dialogs.Calls[0].Options.Filter, SaveMIB.Filter);
    EXPECT_EQ(Dialogs.Calls[0].Options.DefaultExt, QStringLiteral("mib"));

    Project.Write(out, "old");
    Boxes.Answers = {mrNo};
    Dialogs.Choose(out);
    EXPECT_FALSE(mib::Export_MIB_File(Dialogs, Boxes, SaveMIB));
    // Still one call after two runs, so the cancelled run did not ask.
    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Boxes.Calls[0].Text, QStringLiteral("File already exists. Do you want to overwrite?"));
    EXPECT_EQ(Boxes.Calls[0].Buttons, TMsgButtons::YesNo);
    EXPECT_EQ(TProject::Read(out), QByteArray("old"));

    Boxes.Answers = {mrYes};
    Dialogs.Choose(out);
    EXPECT_TRUE(mib::Export_MIB_File(Dialogs, Boxes, SaveMIB));
    // The new module starts at the first byte, so the old content was replaced and not appended
    // to.
    EXPECT_TRUE(TProject::Read(out).startsWith("GATEWAY DEFINITIONS ::= BEGIN\r\n"));
}

} // namespace
