// The theme-change notifier: a change of the desktop's palette reaches the
// registered windows once and fires the notifier's event.

#include "controls/style/theme_notifier.h"

#include "controls/grid/loom_string_grid.h"

#include "platform/ui/form.h"

#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

// Changes the application palette and checks who hears of it. TListeningForm counts the theme
// messages that reach its window procedure and still passes them to the base class. ChangePalette
// sets off the change and runs the event loop, so the counts can be read as soon as it returns.
// The later tests cover the lifetime of the shared notifier, which can be deleted directly or
// along with its owner.
class TListeningForm : public TForm
{
public:
    using TForm::TForm;
    int Notices = 0;

protected:
    void WndProc(TMessage &m) override
    {
        if (m.Msg == ThemeChangeMessage)
            ++Notices;
        TForm::WndProc(m);
    }
};

void ChangePalette()
{
    QPalette p = QApplication::palette();
    // Switches between red and blue so that every call is a real change; setting an equal palette
    // could pass unnoticed.
    p.setColor(QPalette::Window, p.color(QPalette::Window) == Qt::red ? Qt::blue : Qt::red);
    QApplication::setPalette(p);
    QApplication::processEvents();
    // The second pass delivers events queued while the first was running.
    QApplication::processEvents();
}

TEST(ThemeNotifier, APaletteChangeReachesRegisteredWindowsOnce)
{
    TListeningForm a(nullptr), b(nullptr), c(nullptr);
    TThemeNotifier notifier(nullptr);
    int events = 0;
    // The event fires once for each change, not for each window: two registered forms still give
    // one event.
    notifier.OnOfficeThemeChange = [&](TObject *Sender) {
        EXPECT_EQ(Sender, &notifier);
        ++events;
    };
    notifier.RegisterWindow(&a);
    notifier.RegisterWindow(&a); // once only
    notifier.RegisterWindow(&b);
    ChangePalette();
    EXPECT_EQ(a.Notices, 1);
    EXPECT_EQ(b.Notices, 1);
    EXPECT_EQ(c.Notices, 0);
    EXPECT_EQ(events, 1);

    notifier.UnRegisterWindow(&a);
    EXPECT_FALSE(notifier.IsRegistered(&a));
    ChangePalette();
    EXPECT_EQ(a.Notices, 1);
    EXPECT_EQ(b.Notices, 2);
    EXPECT_EQ(events, 2);
}

TEST(ThemeNotifier, TheSharedNotifierIsMadeOnceAndForgottenWhenFreed)
{
    TForm owner(nullptr);
    TThemeNotifier *n = GetThemeNotifier(&owner);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(GetThemeNotifier(nullptr), n);
    delete n;
    TThemeNotifier *again = GetThemeNotifier(&owner);
    // Compared with null only, since the new object may get the address of the freed one.
    EXPECT_NE(again, nullptr);
    delete again;
}

TEST(ThemeNotifier, AGridFollowingTheDesktopRegistersAndLeavesWhenFreed)
{
    TForm owner(nullptr);
    auto *grid = new TLoomStringGrid(&owner);
    grid->SetParent(&owner);
    grid->SetAutoThemeAdapt(true);
    TThemeNotifier *n = ThemeNotifierIfAny();
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->IsRegistered(grid));
    auto *other = new TLoomStringGrid(&owner);
    // The notifier already exists, so this grid merely registers with it and its deletion leaves
    // the notifier alive.
    other->SetAutoThemeAdapt(true);
    other->SetAutoThemeAdapt(false);
    EXPECT_FALSE(n->IsRegistered(other));
    delete other;
    ChangePalette(); // reaches the grid without harm
    // The notifier belongs to the first grid that asked for it.
    delete grid;
    EXPECT_EQ(ThemeNotifierIfAny(), nullptr);
    // A change after the notifier is gone must not reach the freed grid or notifier.
    ChangePalette();
}

} // namespace
