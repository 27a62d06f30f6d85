// The PROFIBUS GSD export: the golden file of out 100 / in 20, the module
// sizes at the 64-byte edges, and the step with its questions.

#include "app/texts/lang_table.h"
#include "ede_test_util.h"
#include "export/gsd_file.h"
#include "support/golden.h"

#include <QFileInfo>
#include <QRegularExpression>

using ede_test::Golden;
using ede_test::TProject;

namespace {

// Checks the GSD export on two levels: GSD_Lines, which turns two byte counts into the lines of
// the sheet, and Create_GSD_File, which takes the counts from Par_Gen, asks for a file name and
// writes the file. Fake dialogs and message boxes answer the questions and record the calls, so
// answers must be set before the export runs. The default texts are loaded before each test
// because messages are compared word for word.
class GsdFile : public ::testing::Test
{
protected:
    void SetUp() override { Set_Default_Texts(); }

    TProject Project{6};
    TFakeFileDialogs Dialogs;
    TFakeMessageBoxes Boxes;

    // Replaces the whole Par_Gen file, so these two lengths are its only elements.
    void Write_Lengths(const char *out, const char *in)
    {
        Project.Write_ParGen(QStringLiteral("<Par_Gen><PROFIBUS_SLAVE_NB_OUT>%1</PROFIBUS_SLAVE_NB_OUT>"
                                            "<PROFIBUS_SLAVE_NB_IN>%2</PROFIBUS_SLAVE_NB_IN></Par_Gen>")
                                 .arg(QLatin1String(out), QLatin1String(in)));
    }
    // The lines between "Module-Definition-List"'s head and "SlotDefinition".
    static QStringList Modules(const QStringList &lines)
    {
        // The quote after the equals sign matters: it keeps the Max_Module line out of the result.
        QStringList modules = lines.filter(QStringLiteral("Module=\""));
        return modules;
    }
};

TEST_F(GsdFile, Out100In20GivesTheGoldenFile)
{
    // 100 bytes out need two modules, 64 + 36, and 20 bytes in need one.
    Write_Lengths("100", "20");
    Dialogs.Choose(Project.Path(QStringLiteral("converter")));
    ASSERT_TRUE(gsd::Create_GSD_File(Dialogs, Boxes));
    EXPECT_TRUE(BytesMatchGoldenFile(Golden("gsd_out100_in20.gsd"),
                                     TProject::Read(Project.Path(QStringLiteral("converter.gsd")))));
}

TEST_F(GsdFile, ModulesCarry64BytesAndTheLastOneTheRest)
{
    // In each module the second byte is the length minus one (0x3F for 64 bytes, 0x00 for 1) and
    // the last is the module number. 65 bytes thus split into 64 + 1. A negative length counts as
    // 0. For 1 and 1024 bytes there are 1 + 16 = 17 modules, of which only the first is listed
    // here.
    const struct
    {
        int Out, In;
        QStringList Modules;
        int Max_Module;
    } cases[] = {
        {64, 0, {QStringLiteral("Module=\"DI  (PORT1)    \" 0x42,0x3F,0x00,0x01")}, 1},
        {65, 0,
         {QStringLiteral("Module=\"DI  (PORT1)    \" 0x42,0x3F,0x00,0x01"),
          QStringLiteral("Module=\"DI  (PORT2)    \" 0x42,0x00,0x00,0x02")},
         2},
        {0, 1, {QStringLiteral("Module=\"DO  (PORT1)    \" 0x82,0x00,0x00,0x01")}, 1},
        {-5, 0, {}, 0},
        {1, 1024,
         {QStringLiteral("Module=\"DI  (PORT1)    \" 0x42,0x00,0x00,0x01")}, 17},
    };
    for (const auto &c : cases) {
        const QStringList lines = gsd::GSD_Lines(c.Out, c.In);
        const QStringList modules = Modules(lines);
        ASSERT_EQ(modules.size(), c.Max_Module) << c.Out << "/" << c.In;
        for (int i = 0; i < c.Modules.size(); ++i)
            EXPECT_EQ(modules[i], c.Modules[i]);
        EXPECT_TRUE(lines.contains(QStringLiteral("Max_Module=%1").arg(c.Max_Module)));
        // One slot line per module; the anchor and the bracket keep SlotDefinition and
        // EndSlotDefinition from being counted.
        EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^Slot\\("))).size(), c.Max_Module);
    }
    // Module 16 of 1 + 1024 bytes: DO module 16 is number 17, hex 11.
    EXPECT_EQ(Modules(gsd::GSD_Lines(1, 1024)).last(), QStringLiteral("Module=\"DO  (PORT17)    \" 0x82,0x3F,0x00,0x11"));
    // With no modules the slot block is still written, its end directly after its head.
    const QStringList none = gsd::GSD_Lines(0, 0);
    const int slot = int(none.indexOf(QStringLiteral("SlotDefinition")));
    EXPECT_EQ(none[slot + 1], QStringLiteral("EndSlotDefinition"));
}

TEST_F(GsdFile, WithoutParGenText535IsShownAndNoDialogOpens)
{
    // No Par_Gen file has been written, so the step must give up before it asks for a name.
    EXPECT_FALSE(gsd::Create_GSD_File(Dialogs, Boxes));
    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Boxes.Calls[0].Text,
              QStringLiteral("Error! Please set the Set Communication Parameter before to create the GSD file"));
    EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Error);
    EXPECT_TRUE(Dialogs.Calls.empty());
}

TEST_F(GsdFile, NamesGetGsdUnlessTheyEndWithItAndAFileIsReplacedOnlyAfterYes)
{
    Project.Write_ParGen(QStringLiteral("<Par_Gen><PROFIBUS_SLAVE_NB_OUT>x</PROFIBUS_SLAVE_NB_OUT></Par_Gen>"));
    // The ending is recognised in capitals too, so no second .gsd is added.
    Dialogs.Choose(Project.Path(QStringLiteral("X.GSD")));
    ASSERT_TRUE(gsd::Create_GSD_File(Dialogs, Boxes));
    ASSERT_EQ(Dialogs.Calls.size(), 1u);
    EXPECT_EQ(Dialogs.Calls[0].Options.Filter, QStringLiteral("Generic Station Description (*.gsd)|*.gsd"));
    EXPECT_EQ(Dialogs.Calls[0].Options.InitialDir, Project_Folder);
    // Lengths that are missing or no number are 0.
    EXPECT_TRUE(TProject::Read(Project.Path(QStringLiteral("X.GSD"))).contains("Max_Module=0\r\n"));

    Project.Write(Project.Path(QStringLiteral("x.gsd")), "old");
    Boxes.Answers = {mrNo};
    // The ending is added before the check for an existing file; otherwise "x" would not be found
    // to clash with x.gsd.
    Dialogs.Choose(Project.Path(QStringLiteral("x")));
    EXPECT_FALSE(gsd::Create_GSD_File(Dialogs, Boxes));
    // The boxes record both exports, so one call also shows that the first, to a new name, asked
    // nothing.
    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Boxes.Calls[0].Text, QStringLiteral("File already exists! Do you want to overwrite the file?"));
    EXPECT_EQ(TProject::Read(Project.Path(QStringLiteral("x.gsd"))), QByteArray("old"));
}

} // namespace
