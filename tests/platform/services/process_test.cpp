/*
 * Starts small shell scripts from a temporary folder through StartAndWait and checks the outcome,
 * exit code, error text and process object that come back. The first tests run real programs in
 * real time. Later ones put a TScopedClock in place before the call, so that waiting costs no real
 * time, and the last also installs TScopedProcesses, whose scripted answers stand in for real
 * programs.
 */
#include "support/fake_services.h"
#include "support/program_folder.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

TEST(ProcessService, ExitCodeOfAProgramThatRunsAWhile)
{
    TTempProgramFolder folder;
    const QString script = folder.WriteScript(QStringLiteral("Ethernet_Update"), QStringLiteral("sleep 1\nexit 3\n"));
    QElapsedTimer elapsed;
    elapsed.start();
    const TWaitResult result = StartAndWait(script, {});
    EXPECT_EQ(result.Outcome, TWaitOutcome::Exited);
    EXPECT_EQ(result.ExitCode, 3);
    // The bound sits 100 ms under the script's one-second sleep, so small timer differences don't
    // fail it, while a wait that returned at once would.
    EXPECT_GE(elapsed.elapsed(), 900);
    // After an exit there is nothing left to poll or kill, so the result carries no process; a
    // time-out does carry one.
    EXPECT_EQ(result.Process, nullptr);
}

TEST(ProcessService, ProgramsThatCannotStartReportWhy)
{
    TTempProgramFolder folder;
    const QString notExecutable = folder.WriteText(QStringLiteral("plain.txt"), QStringLiteral("exit 0\n"));
    // Four ways to fail: no such file, a file that is not executable, a folder, and an empty name.
    const QString cases[] = {
        folder.FilePath(QStringLiteral("missing_updater")),
        notExecutable,
        folder.Path(),
        QString(),
    };
    for (const QString &program : cases) {
        SCOPED_TRACE(program.toStdString());
        const TWaitResult result = StartAndWait(program, {});
        EXPECT_EQ(result.Outcome, TWaitOutcome::NotStarted);
        EXPECT_FALSE(result.Error.isEmpty());
    }
}

TEST(ProcessService, ArgumentsArePassedAsGivenInTheWorkingFolder)
{
    TTempProgramFolder folder;
    const QString work = folder.MakeDir(QStringLiteral("work dir"));
    const QString script = folder.WriteScript(QStringLiteral("args.sh"),
                                              QStringLiteral("pwd > out.txt\nfor a in \"$@\"; do echo \"[$a]\" >> out.txt; done\n"));
    // The third argument holds spaces, quotes, a dollar sign and a star, which a shell would split
    // or expand; the last is empty and would vanish if the arguments were joined. The script's
    // brackets show where each one begins and ends.
    const TWaitResult result = StartAndWait(
        script, {QStringLiteral("-ip"), QStringLiteral("10.0.0.5"), QStringLiteral("C:/a b/\"quoted\" $HOME;*"), QString()}, work);
    ASSERT_EQ(result.Outcome, TWaitOutcome::Exited);
    // The first line is what pwd printed, so the file both lies in the working folder and names
    // it.
    EXPECT_EQ(folder.ReadText(QStringLiteral("work dir/out.txt")),
              work + QStringLiteral("\n[-ip]\n[10.0.0.5]\n[C:/a b/\"quoted\" $HOME;*]\n[]\n"));
}

TEST(ProcessService, CrashIsNotAnExit)
{
    TTempProgramFolder folder;
    // $$ is the shell's own process id: the script ends itself by a signal.
    const QString script = folder.WriteScript(QStringLiteral("crash.sh"), QStringLiteral("kill -SEGV $$\n"));
    const TWaitResult result = StartAndWait(script, {});
    EXPECT_EQ(result.Outcome, TWaitOutcome::Crashed);
    // After a crash ExitCode holds the signal number, 11 for SIGSEGV.
    EXPECT_EQ(result.ExitCode, 11);
}

TEST(ProcessService, FakeClockDrivesTheTimeOut)
{
    TTempProgramFolder folder;
    // With exec, sleep takes over the shell's process, so the Kill below ends the sleep itself and
    // leaves no child running.
    const QString script = folder.WriteScript(QStringLiteral("slow.sh"), QStringLiteral("exec sleep 100\n"));
    TScopedClock clock;
    TWaitResult result = StartAndWait(script, {});
    // Timed out while the program still runs: the fake clock's 150 s ended
    // the wait, not the program's 100 real seconds.
    EXPECT_EQ(result.Outcome, TWaitOutcome::TimedOut);
    // Polled every 10 ms until more than 149999 ms had passed.
    EXPECT_EQ(clock.SleptMs, 150000);
    ASSERT_NE(result.Process, nullptr);
    EXPECT_EQ(result.Process->Poll().State, TProcessState::Running);   // left running, as documented
    result.Process->Kill();
    // Death by a signal counts as a crash, and the first Poll after Kill has to report it already.
    EXPECT_EQ(result.Process->Poll().State, TProcessState::Crashed);
}

TEST(ProcessService, StartAndWaitGoesThroughTheInstalledService)
{
    TScopedProcesses processes;
    TScopedClock clock;
    // Each entry answers one start, in this order: one is refused with an error, one exits with
    // code 7 after five polls, and one, with -1, never ends.
    processes.Programs.push_back({false, QStringLiteral("Permission denied"), 0, TProcessState::Exited, 0});
    processes.Programs.push_back({true, QString(), 5, TProcessState::Exited, 7});
    processes.Programs.push_back({true, QString(), -1, TProcessState::Exited, 0});

    const TWaitResult refused = StartAndWait(QStringLiteral("/opt/upd"), {QStringLiteral("a")}, QStringLiteral("/w"));
    EXPECT_EQ(refused.Outcome, TWaitOutcome::NotStarted);
    EXPECT_EQ(refused.Error, QStringLiteral("Permission denied"));

    const TWaitResult exited = StartAndWait(QStringLiteral("/opt/upd"), {}, QString(), 25);
    EXPECT_EQ(exited.Outcome, TWaitOutcome::Exited);
    EXPECT_EQ(exited.ExitCode, 7);
    // Five polls found it running and each was followed by a 25 ms sleep: 125 ms on the fake
    // clock.
    EXPECT_EQ(clock.SleptMs, 5 * 25);

    // The last two arguments are the poll interval and the time-out, both in milliseconds.
    TWaitResult hung = StartAndWait(QStringLiteral("/opt/upd"), {}, QString(), 10, 1000);
    EXPECT_EQ(hung.Outcome, TWaitOutcome::TimedOut);
    hung.Process->Kill();
    EXPECT_EQ(processes.KillCount, 1);

    // The refused start is recorded too. ASSERT stops the test here if calls are lacking, since
    // the next lines index the list.
    ASSERT_EQ(processes.Calls.size(), 3u);
    EXPECT_EQ(processes.Calls[0].Args, QStringList{QStringLiteral("a")});
    EXPECT_EQ(processes.Calls[0].WorkingDir, QStringLiteral("/w"));
}
