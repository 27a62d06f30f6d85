#pragma once

// Display roads under a window manager. The shared X server of the display
// suite runs none, and one started on it would change every other test's
// windows. So a case runs its own test program a second time, on a private
// Xvfb of its own with openbox on it; the first run only starts the servers
// and judges the second one's result.
//
//     void SetUp() override
//     {
//         if (!display::Under_Window_Manager()) {
//             if (const QString missing = display::Window_Manager_Missing_Tool(); !missing.isEmpty())
//                 GTEST_SKIP() << missing.toStdString() << " is not installed";
//             display::Run_Under_Window_Manager();
//             Judged_Above = true;   // the test body returns at once
//             return;
//         }
//         ...
//     }

#include <QString>

namespace display {

// True in the second run, the one on the private server with openbox.
bool Under_Window_Manager();
// The first of the tools the run needs (openbox, Xvfb, xprop, xdotool) that
// is not installed; empty when all are.
QString Window_Manager_Missing_Tool();
// Starts a private Xvfb with openbox and runs the current test case there
// (this program, filtered to it); fails the current test unless it passed.
void Run_Under_Window_Manager();
// In the run under the window manager: openbox draws its title bars with a
// font of `points` from now on, as after a user changed the theme. The frame
// of every window on screen changes without the window being moved. False,
// with the reason in `why`, when openbox could not be told.
bool Set_Title_Font_Size(int points, QString &why);

} // namespace display
