#pragma once

// The fixture of a display road run under a window manager (see
// window_manager_run.h): the first run starts the servers and judges the
// second one's result, which the test body then leaves alone.
//
//     class DisplayMyRoads : public display::TUnderWindowManager<> {};
//     TEST_F(DisplayMyRoads, ...) { if (Judged_Above) return; ... }

#include "support/real_display.h"
#include "support/window_manager_run.h"

#include <QString>

#include <gtest/gtest.h>

namespace display {

template <class TBase = ::testing::Test>
class TUnderWindowManager : public TBase
{
protected:
    void SetUp() override
    {
        if (!Under_Window_Manager()) {
            if (const QString tool = Window_Manager_Missing_Tool(); !tool.isEmpty())
                GTEST_SKIP() << tool.toStdString()
                             << " (scripts/debian-packages.txt) is not installed: no window manager to "
                                "place the windows under";
            Run_Under_Window_Manager();
            Judged_Above = true;
            return;
        }
        if (!Available())
            GTEST_FAIL() << "No X display in the run under the window manager: "
                         << Unavailable_Reason().toStdString();
    }

    // The first run has judged the second one's result: nothing more to do.
    bool Judged_Above = false;
};

} // namespace display
