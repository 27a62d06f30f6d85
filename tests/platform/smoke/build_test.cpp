/*
 * Shows a small widget to prove that Qt windows work.
 */
#include <gtest/gtest.h>

#include <QWidget>

TEST(Build, OffscreenWidgetCanBeShown)
{
    QWidget w;
    w.resize(10, 10);
    w.show();
    EXPECT_TRUE(w.isVisible());
}
