/*
 * Runs Start_Program on small shell scripts written into a temporary folder and checks both parts
 * of the answer: the outcome with its exit code, and the text Start_Program_Failure_Text makes of
 * it. That text is empty after exit code 0 and names the cause otherwise. The first test waits in
 * real time, while the time-out test runs on a fake clock.
 */
#include "app/start_program.h"
#include "support/fake_services.h"
#include "support/program_folder.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

// Starting an updater and waiting for it: the caller learns how it ended.

TEST(StartProgram, WaitsForTheProgramAndReportsItsExitCode)
{
    TTempProgramFolder dir;
    const QString marker = dir.FilePath("ran.txt");
    const QString script = dir.WriteScript("Ethernet_Update.exe",
                                           QStringLiteral("sleep 1\necho \"$@\" > '%1'\nexit 0\n").arg(marker));
    QElapsedTimer t;
    t.start();
    const TWaitResult r = Start_Program(script, QStringLiteral("-a \"two words\" b"), 0);
    EXPECT_EQ(r.Outcome, TWaitOutcome::Exited);
    EXPECT_EQ(r.ExitCode, 0);
    // The script sleeps one real second; the 900 ms bound leaves slack for timing while still
    // catching a call that did not wait.
    EXPECT_GE(t.elapsed(), 900) << "returned before the program had ended";
    EXPECT_EQ(dir.ReadText("ran.txt"), QStringLiteral("-a two words b\n"));
    EXPECT_TRUE(Start_Program_Failure_Text(script, r).isEmpty());
}

TEST(StartProgram, FailuresAreReportedNotMistakenForSuccess)
{
    TTempProgramFolder dir;
    const QString failing = dir.WriteScript("fails.sh", QStringLiteral("exit 3\n"));
    const TWaitResult exited = Start_Program(failing, QString(), 0);
    EXPECT_EQ(exited.Outcome, TWaitOutcome::Exited);
    EXPECT_EQ(exited.ExitCode, 3);
    EXPECT_TRUE(Start_Program_Failure_Text(failing, exited).contains(QStringLiteral("exit code 3")));

    const QString missing = dir.FilePath("Ethernet_Update.exe");
    const TWaitResult notStarted = Start_Program(missing, QString(), 0);
    EXPECT_EQ(notStarted.Outcome, TWaitOutcome::NotStarted);
    EXPECT_TRUE(Start_Program_Failure_Text(missing, notStarted).contains(QStringLiteral("could not be started")));
}

TEST(StartProgram, GivesUpAfterTheTimeOutWithoutRealWaiting)
{
    TTempProgramFolder dir;
    // With exec the sleep replaces the shell, so the Kill below reaches the sleeping process
    // itself.
    const QString endless = dir.WriteScript("endless.sh", QStringLiteral("exec sleep 100\n"));
    // In place before the start, so that the wait counts fake milliseconds from its beginning.
    TScopedClock clock;
    TWaitResult r = Start_Program(endless, QString(), 0);
    // Timed out while the program still runs: the fake clock's 150 s ended
    // the wait, not the program's 100 real seconds.
    EXPECT_EQ(r.Outcome, TWaitOutcome::TimedOut);
    EXPECT_GT(clock.SleptMs, 149000);
    ASSERT_TRUE(r.Process);
    EXPECT_EQ(r.Process->Poll().State, TProcessState::Running);
    r.Process->Kill();
    EXPECT_TRUE(Start_Program_Failure_Text(endless, r).contains(QStringLiteral("150 seconds")));
}
