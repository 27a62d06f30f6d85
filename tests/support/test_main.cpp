// Shared entry of every test program: one QApplication for the whole run,
// headless (offscreen) unless the program runs in the real-display suite.
#include "support/real_display.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    display::Choose_Platform();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
