// The one interpreter the tests' Python checks share runs each script as a
// process of its own would: a check whose script fails must fail its test,
// and one script must not change what the next one sees.

#include "support/python_runner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

using testsupport::RunPythonScript;
using testsupport::TPythonRun;

// These tests run short scripts through RunPythonScript and compare the exit code, standard output
// and standard error it returns with what a separate Python process would give. The first goes
// through a table of single scripts; the second runs two in a row, where the order matters,
// because the first changes interpreter state that the second then looks for.
TEST(PythonRunner, EachScriptRunsAsItsOwnProcessWould)
{
    const struct {
        const char *Name;
        const char *Script;
        QStringList Args;
        // Follows Python's own rule: an integer is the code itself, False counts as the integer 0,
        // and a message is printed to standard error and gives 1.
        int ExitCode;
        QByteArray Out;
        const char *ErrHas; // a part of its standard error
    } cases[] = {
        {"its arguments and its output, byte for byte", "import sys; print(sys.argv); sys.stdout.write('\\u00fc')",
         {QStringLiteral("a b"), QStringLiteral("c")}, 0, "['-c', 'a b', 'c']\n\xc3\xbc", ""},
        {"the code sys.exit gives", "import sys; print('before'); sys.exit(3)", {}, 3, "before\n", ""},
        {"sys.exit(False)", "import sys; sys.exit(False)", {}, 0, "", ""},
        {"a message to sys.exit: 1, the message on standard error", "raise SystemExit('two content types')", {}, 1, "",
         "two content types"},
        {"an exception: 1, its traceback", "print('so far'); 1 / 0", {}, 1, "so far\n", "ZeroDivisionError"},
        {"standard error apart", "import sys; sys.stderr.write('said')", {}, 0, "", "said"},
        {"what a process it starts writes", "import subprocess; subprocess.run(['echo', 'from a child'])", {}, 0,
         "from a child\n", ""},
        {"no standard input", "import sys; print(repr(sys.stdin.read()))", {}, 0, "''\n", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const TPythonRun run = RunPythonScript(QString::fromLatin1(c.Script), c.Args);
        // Ends the whole test, not just this case, since the other fields describe a script that
        // ran.
        ASSERT_TRUE(run.Ran);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Err.toStdString();
        EXPECT_EQ(run.Out, c.Out);
        EXPECT_TRUE(run.Err.contains(c.ErrHas)) << run.Err.toStdString();
    }
}

// The first script prints its folder before leaving it, and flushes before it replaces sys.stdout,
// so that line still reaches the captured output.
TEST(PythonRunner, AScriptLeavesNothingForTheNext)
{
    // Its globals, its warning filters, its folder and its standard output.
    const TPythonRun first = RunPythonScript(QStringLiteral("import os, sys, warnings\n"
                                                            "print(os.getcwd())\n"
                                                            "left = 1\n"
                                                            "warnings.simplefilter('ignore')\n"
                                                            "os.chdir('/' if os.getcwd() != '/' else '/tmp')\n"
                                                            "sys.stdout.flush()\n"
                                                            "sys.stdout = open(os.devnull, 'w')\n"),
                                            {});
    // If the first script stopped early, it would not have left everything behind, and the checks
    // on the next would prove little.
    ASSERT_EQ(first.ExitCode, 0) << first.Err.toStdString();
    const TPythonRun next = RunPythonScript(QStringLiteral("import os, warnings\n"
                                                           "print('left' in globals())\n"
                                                           "print(os.getcwd())\n"
                                                           "warnings.warn('shown')\n"),
                                            {});
    // The folder must be the one the first script started in: if that printed /work, this expects
    // False and then /work. Any output at all also shows that standard output was restored.
    EXPECT_EQ(next.Out, "False\n" + first.Out);
    // An ignore filter left by the first script would silence this warning.
    EXPECT_TRUE(next.Err.contains("shown")) << next.Err.toStdString();
}

} // namespace
