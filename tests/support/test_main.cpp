// Shared entry of every test program: one QApplication for the whole run,
// headless (offscreen) unless the program is the real-display suite.
#include "support/real_display.h"

#include "shell/program.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Allocations system libraries make once and keep until exit (the session
// bus of the xcb platform among them); the same list as support/lsan.supp,
// here so that it holds however the program is started.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libdbus\nleak:libglib\n";
}

int main(int argc, char **argv)
{
    // The user's data folder of every test program is a temporary one, so a
    // test that reaches the program's standard folder (a fixture that forgot
    // to set its own) writes nothing into the real ~/.local/share.
    QTemporaryDir userData;
    if (!userData.isValid())
        return 2;
    qputenv("XDG_DATA_HOME", QFile::encodeName(userData.path()));
    display::Choose_Platform(argc > 0 ? argv[0] : nullptr);
    QApplication app(argc, argv);
    // The grids and trees as the program sets them up at its start (their
    // special cell editors among them): a test must not meet a lighter grid
    // than the user does.
    Start_Program_Libraries();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    Stop_Program_Libraries();
    return result;
}
