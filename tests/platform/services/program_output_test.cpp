// Programs run for their output, fenced in by limits on time, memory and output.

#include "platform/services/program_output.h"

#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

TProgramOutput Shell(const QString &script, const TOutputLimits &limits = {}, const QByteArray &input = {})
{
    TOutputRequest r;
    r.Program = QStringLiteral("/bin/sh");
    r.Args = {QStringLiteral("-c"), script};
    r.Input = input;
    r.Limits = limits;
    return RunForOutput(r);
}

// Whether the process is gone or a zombie (dead, waiting for its parent).
bool Dead(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.mid(close + 2, 1) == "Z";
}

TEST(ProgramOutput, OutputErrorInputAndExitCodeKeptApart)
{
    // Bytes of every value, a NUL among them, through cat and back.
    QByteArray input;
    for (int i = 0; i < 3 * 65536 + 7; ++i)
        input.append(char(i * 7));
    const TProgramOutput run = Shell(QStringLiteral("cat; echo wrong >&2; exit 3"), {}, input);
    EXPECT_EQ(run.End, TOutputEnd::Exited);
    EXPECT_EQ(run.ExitCode, 3);
    EXPECT_EQ(run.Out, input);
    EXPECT_EQ(run.Err, QByteArray("wrong\n"));
}

TEST(ProgramOutput, AProgramThatReadsNoInputIsNoFault)
{
    // Several megabytes offered to a program that never reads them: no SIGPIPE
    // here, no wait for a reader.
    const TProgramOutput run = Shell(QStringLiteral("exec 0<&-; echo done"), {}, QByteArray(8 << 20, 'x'));
    EXPECT_EQ(run.End, TOutputEnd::Exited);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, QByteArray("done\n"));
}

TEST(ProgramOutput, EnvironmentSetAndRemoved)
{
    qputenv("LW_PROGRAM_OUTPUT_GONE", "here");
    qputenv("LW_PROGRAM_OUTPUT_SET", "old");
    TOutputRequest r;
    r.Program = QStringLiteral("sh");   // found in PATH
    r.Args = {QStringLiteral("-c"),
              QStringLiteral("echo \"${LW_PROGRAM_OUTPUT_GONE-unset} $LW_PROGRAM_OUTPUT_SET ${HOME:+home}\"")};
    r.SetEnv = {QStringLiteral("LW_PROGRAM_OUTPUT_SET=new=value")};
    r.UnsetEnv = {QStringLiteral("LW_PROGRAM_OUTPUT_GONE")};
    const TProgramOutput run = RunForOutput(r);
    qunsetenv("LW_PROGRAM_OUTPUT_GONE");
    qunsetenv("LW_PROGRAM_OUTPUT_SET");
    EXPECT_EQ(run.End, TOutputEnd::Exited);
    EXPECT_EQ(run.Out, QByteArray(qEnvironmentVariableIsSet("HOME") ? "unset new=value home\n" : "unset new=value \n"));
}

TEST(ProgramOutput, ProgramsThatCannotStartSayWhy)
{
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("plain.sh")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("echo never\n");
    plain.close();
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("lw-no-such-program"), QStringLiteral("lw-no-such-program: not found in PATH")},
        {dir.filePath(QStringLiteral("missing")), QStringLiteral("No such file or directory")},
        {plain.fileName(), QStringLiteral("Permission denied")},
        {QString(), QStringLiteral("No program given")},
    };
    for (const auto &[program, why] : cases) {
        TOutputRequest r;
        r.Program = program;
        const TProgramOutput run = RunForOutput(r);
        EXPECT_EQ(run.End, TOutputEnd::NotStarted) << program.toStdString();
        EXPECT_TRUE(run.Error.contains(why)) << run.Error.toStdString();
    }
}

TEST(ProgramOutput, ACrashIsNoExit)
{
    const TProgramOutput run = Shell(QStringLiteral("echo partial; kill -SEGV $$"));
    EXPECT_EQ(run.End, TOutputEnd::Crashed);
    EXPECT_EQ(run.ExitCode, SIGSEGV);
    EXPECT_EQ(run.Out, QByteArray("partial\n"));
}

TEST(ProgramOutput, AProgramPastItsTimeIsStoppedWithWhatItStarted)
{
    TOutputLimits limits;
    limits.TimeoutMs = 300;
    // A program that started another and waits for it; and one that closed
    // its outputs and goes on.
    for (const char *script : {"sleep 300 & echo $!; wait", "echo $$; exec >&- 2>&-; sleep 300"}) {
        SCOPED_TRACE(script);
        const TProgramOutput run = Shell(QString::fromLatin1(script), limits);
        EXPECT_EQ(run.End, TOutputEnd::TimedOut);
        const pid_t started = pid_t(run.Out.trimmed().toLongLong());
        ASSERT_GT(started, 0) << run.Out.toStdString();
        // SIGKILL is delivered asynchronously: wait until it has been.
        for (int i = 0; i < 6000 && !Dead(started); ++i)
            ::usleep(10000);
        EXPECT_TRUE(Dead(started));
    }
}

TEST(ProgramOutput, OutputBeyondTheLimitStopsTheProgram)
{
    TOutputLimits limits;
    limits.MaxOutputBytes = 1 << 20;
    limits.MaxErrorBytes = 1000;
    const TProgramOutput flood = Shell(QStringLiteral("yes"), limits);
    EXPECT_EQ(flood.End, TOutputEnd::TooMuchOutput);
    EXPECT_EQ(flood.Out.size(), 1 << 20);
    EXPECT_TRUE(flood.Out.startsWith("y\ny\n"));
    // Standard error beyond its limit is dropped; the program runs to its end.
    const TProgramOutput noisy = Shell(QStringLiteral("head -c 300000 /dev/zero >&2; echo end"), limits);
    EXPECT_EQ(noisy.End, TOutputEnd::Exited);
    EXPECT_EQ(noisy.Err.size(), 1000);
    EXPECT_EQ(noisy.Out, QByteArray("end\n"));
}

TEST(ProgramOutput, AnAnswerOfExactlyTheLimitIsWholeOneByteMoreIsNot)
{
    // The limit is what may arrive: an answer that fills it exactly was never
    // cut, and is taken with the program's own end; one byte more is refused.
    // Sizes that end inside a read, on its end, and after a full buffer.
    for (const qint64 limit : {qint64(1), qint64(4096), qint64(65536), qint64(3 * 65536 + 5)}) {
        SCOPED_TRACE(limit);
        TOutputLimits limits;
        limits.MaxOutputBytes = limit;
        const TProgramOutput exact = Shell(QStringLiteral("head -c %1 /dev/zero; exit 4").arg(limit), limits);
        EXPECT_EQ(exact.End, TOutputEnd::Exited);
        EXPECT_EQ(exact.ExitCode, 4);
        EXPECT_EQ(exact.Out.size(), limit);
        const TProgramOutput over = Shell(QStringLiteral("head -c %1 /dev/zero; exit 4").arg(limit + 1), limits);
        EXPECT_EQ(over.End, TOutputEnd::TooMuchOutput);
        EXPECT_EQ(over.Out.size(), limit);
    }
}

TEST(ProgramOutput, TheReaderOfTheOutputCanStopTheProgram)
{
    // A reader that has seen enough (a grid's limit) stops an endless answer
    // and what the program started; every byte it was shown is in Out.
    TOutputRequest r;
    r.Program = QStringLiteral("/bin/sh");
    r.Args = {QStringLiteral("-c"), QStringLiteral("sleep 300 & echo $!; yes")};
    qsizetype calls = 0, lastSeen = 0;
    r.OnOutput = [&](const QByteArray &out) {
        ++calls;
        EXPECT_GT(out.size(), lastSeen);
        lastSeen = out.size();
        return out.size() < 200000;
    };
    const TProgramOutput run = RunForOutput(r);
    EXPECT_EQ(run.End, TOutputEnd::Stopped);
    EXPECT_GE(calls, 1);
    EXPECT_EQ(run.Out.size(), lastSeen);
    EXPECT_GE(run.Out.size(), 200000);
    const pid_t started = pid_t(run.Out.left(run.Out.indexOf('\n')).toLongLong());
    ASSERT_GT(started, 0);
    for (int i = 0; i < 6000 && !Dead(started); ++i)
        ::usleep(10000);
    EXPECT_TRUE(Dead(started));
    // A reader that never objects changes nothing.
    r.Args = {QStringLiteral("-c"), QStringLiteral("printf abc")};
    r.OnOutput = [](const QByteArray &) { return true; };
    const TProgramOutput whole = RunForOutput(r);
    EXPECT_EQ(whole.End, TOutputEnd::Exited);
    EXPECT_EQ(whole.Out, QByteArray("abc"));
}

TEST(ProgramOutput, MemoryIsLimited)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_SKIP() << "python3 is not installed";
    TOutputLimits limits;
    limits.MaxMemoryBytes = qint64(256) << 20;
    TOutputRequest r;
    r.Program = QStringLiteral("/usr/bin/python3");
    r.Args = {QStringLiteral("-c"), QStringLiteral("b = bytearray(512 << 20); print(len(b))")};
    r.Limits = limits;
    const TProgramOutput capped = RunForOutput(r);
    EXPECT_EQ(capped.End, TOutputEnd::Exited);
    EXPECT_NE(capped.ExitCode, 0);
    EXPECT_TRUE(capped.Err.contains("MemoryError")) << capped.Err.toStdString();
    EXPECT_TRUE(capped.Out.isEmpty());
    r.Args = {QStringLiteral("-c"), QStringLiteral("b = bytearray(64 << 20); print(len(b))")};
    const TProgramOutput within = RunForOutput(r);
    EXPECT_EQ(within.End, TOutputEnd::Exited);
    EXPECT_EQ(within.Out, QByteArray::number(64 << 20) + '\n');
}

} // namespace
