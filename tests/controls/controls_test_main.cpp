// Entry of a control-layer test program: one headless QApplication for the run.
#include "controls/cell_editors/register_cell_editors.h"

#include <QApplication>
#include <gtest/gtest.h>

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libdbus\nleak:libglib\n";
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterGridCellEditors();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
