// The file-name questions of the CSV exports and the "BACnet EDE File" step,
// driven through the fake file dialog and message boxes.

#include "app/texts/lang_table.h"
#include "ede_test_util.h"
#include "export/csv_export_file.h"
#include "export/objects_map_file.h"
#include "platform/rtl/exceptions.h"
#include "support/write_fault.h"

#include <QDir>
#include <functional>
#include <utility>
#include <vector>

using ede_test::TProject;

namespace {

// These tests run the file-name questions of the CSV export against scripted dialogs: a test
// queues a file choice and the button answers, calls the code, then inspects the recorded calls
// and the returned path. The later tests go on through the whole export step and compare the bytes
// on disk, so a refusal or a failed write must leave the old file untouched. The answers have to
// be queued before the call that uses them.
class CsvExportFile : public ::testing::Test
{
protected:
    void SetUp() override { Set_Default_Texts(); }

    TFakeFileDialogs Dialogs;
    TFakeMessageBoxes Boxes;
};

TEST_F(CsvExportFile, DialogOpensInTheProjectFolderWithTheCsvFilter)
{
    TProject p(0);
    Dialogs.Cancel();
    EXPECT_TRUE(Choose_CSV_Export_File(Dialogs, Boxes, Project_Folder).isEmpty());
    // An assertion that stops the test, because the lines below index the first call.
    ASSERT_EQ(Dialogs.Calls.size(), 1u);
    EXPECT_TRUE(Dialogs.Calls[0].Save);
    EXPECT_EQ(Dialogs.Calls[0].Options.InitialDir, Project_Folder);
    EXPECT_EQ(Dialogs.Calls[0].Options.Filter, QStringLiteral("CSV (MS-DOS) (*.csv)|*.csv"));
    EXPECT_TRUE(Boxes.Calls.empty());
}

TEST_F(CsvExportFile, CsvIsAppendedUnlessTheNameEndsWithIt)
{
    // The ending is compared without regard to case and the typed case is kept, so "points.CSV"
    // stays. Only the very end counts: "a.csv.bak" becomes "a.csv.bak.csv", and "csv" has no dot,
    // so it becomes "csv.csv".
    const struct
    {
        const char *Chosen;
        const char *Result;
    } cases[] = {
        {"points", "points.csv"},       {"points.CSV", "points.CSV"}, {"points.Csv", "points.Csv"},
        {"points.txt", "points.txt.csv"}, {"a.csv.bak", "a.csv.bak.csv"}, {"csv", "csv.csv"},
    };
    TProject p(0);
    for (const auto &c : cases) {
        Dialogs.Choose(p.Path(QLatin1String(c.Chosen)));
        EXPECT_EQ(Choose_CSV_Export_File(Dialogs, Boxes, Project_Folder), p.Path(QLatin1String(c.Result))) << c.Chosen;
    }
    EXPECT_TRUE(Boxes.Calls.empty()) << "no file existed";
}

// An existing file (after ".csv" is appended) asks text 21; only Yes goes on.
TEST_F(CsvExportFile, ExistingFileIsOverwrittenOnlyAfterYes)
{
    const struct
    {
        TModalResult Answer;
        bool GoesOn;
    } cases[] = {{mrYes, true}, {mrNo, false}, {mrCancel, false}};
    TProject p(0);
    p.Write(p.Output(), "old\r\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Answer);
        // The fake keeps its calls across loop passes; without clearing, the count of one below
        // would fail from the second case on.
        Boxes.Calls.clear();
        Boxes.Answers = {c.Answer};
        // The name is given without its ending while the existing file has it, so the question
        // appears only if existence is checked after ".csv" is appended.
        Dialogs.Choose(p.Path(QStringLiteral("out")));
        const QString chosen = Choose_CSV_Export_File(Dialogs, Boxes, Project_Folder);
        // No and Cancel both give the empty string, the same result as a cancelled file dialog.
        EXPECT_EQ(chosen, c.GoesOn ? p.Output() : QString());
        ASSERT_EQ(Boxes.Calls.size(), 1u);
        EXPECT_EQ(Boxes.Calls[0].Text, QStringLiteral("The File already exists! Do you want to overwrite the file?"));
        EXPECT_EQ(Boxes.Calls[0].Buttons, TMsgButtons::YesNoCancel);
        EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Question);
    }
}

// The whole step writes the export of the open project only when the user
// went through both questions.
TEST_F(CsvExportFile, EdeStepExportsTheChosenFile)
{
    TProject p(0);
    p.Write_ParGen(QStringLiteral("<Par_Gen><BACnet_PORT>47808</BACnet_PORT></Par_Gen>"));
    p.Write(p.Output(), "old\r\n");

    Dialogs.Choose(p.Path(QStringLiteral("out")));
    Boxes.Answers = {mrNo};
    EXPECT_FALSE(Run_BACnet_EDE_Export(Dialogs, Boxes));
    EXPECT_EQ(TProject::Read(p.Output()), QByteArray("old\r\n"));

    // Cancelling the file dialog ends the step before the overwrite question, so no new answer is
    // queued.
    Dialogs.Cancel();
    EXPECT_FALSE(Run_BACnet_EDE_Export(Dialogs, Boxes));
    EXPECT_EQ(TProject::Read(p.Output()), QByteArray("old\r\n"));

    Dialogs.Choose(p.Path(QStringLiteral("out")));
    Boxes.Answers = {mrYes};
    EXPECT_TRUE(Run_BACnet_EDE_Export(Dialogs, Boxes));
    const QStringList lines = p.Output_Lines();
    // The project has no object table, so the export is just the seven header lines.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("PROJECT_NAME; Brenlo-GT52214-Plant;;;;;;"));
}

// The exports on a write that fails (a full disk): the old file stays byte
// for byte and the error names it and the system's reason (the launcher shows
// it in the error box).
TEST_F(CsvExportFile, AFailingWriteKeepsTheOldExportAndSaysWhy)
{
    // Each entry takes the project as a parameter because the loop builds a fresh one per pass.
    // The first goes through both questions, the second writes straight to the path.
    const std::vector<std::pair<const char *, std::function<void(const TProject &)>>> roads = {
        {"the BACnet EDE File step",
         [this](const TProject &p) {
             Dialogs.Choose(p.Output());
             Boxes.Answers = {mrYes};
             Run_BACnet_EDE_Export(Dialogs, Boxes);
         }},
        {"the objects map", [](const TProject &p) { Build_Objects_Map(p.Output()); }},
    };
    for (const auto &[name, run] : roads) {
        SCOPED_TRACE(name);
        TProject p(0);
        p.Write_ParGen(QStringLiteral("<Par_Gen><BACnet_PORT>47808</BACnet_PORT></Par_Gen>"));
        const QByteArray old = "the old list, written before the disk filled\r\n";
        p.Write(p.Output(), old);
        QString message, reason;
        {
            // The inner block destroys the fault before the old file is read back; the reason is
            // copied out because it is needed after that.
            TWriteFault fault(Project_Folder);
            reason = fault.Reason();
            try {
                run(p);
            } catch (const EFileError &e) {
                // If nothing is thrown, the message stays empty and the check below fails, so a
                // write that silently succeeds is caught too.
                message = e.Message();
            }
        }
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(p.Output())) && message.contains(reason))
            << message.toStdString();
        EXPECT_EQ(TProject::Read(p.Output()), old);
    }
}

} // namespace
