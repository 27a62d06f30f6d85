// The table's search bar on the X server: a text typed into it finds the
// first matching cell, Enter finds the next one, and the bar is drawn where
// the grid shows it.

#include "support/real_display.h"

#include "controls/grid/core/grid_settings.h"
#include "controls/grid/loom_string_grid.h"
#include "controls/grid/windows/search_panel.h"
#include "platform/ui/form.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace display;

namespace {

class DisplayGridSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

TEST_F(DisplayGridSearch, TypedTextIsFoundAndEnterFindsTheNextMatch)
{
    TDisplayWorld world;
    auto *dialog = CreateNewForm<TForm>(nullptr);
    dialog->SetBorderStyle(bsSingle);
    dialog->SetPosition(poScreenCenter);
    dialog->SetClientWidth(520);
    dialog->SetClientHeight(260);
    auto *grid = new TLoomStringGrid(dialog);
    grid->SetParent(dialog);
    grid->SetBounds(10, 10, 500, 240);
    grid->SetColCount(4);
    grid->SetRowCount(12);
    for (int r = 1; r < 12; ++r)
        for (int c = 1; c < 4; ++c)
            grid->SetCells(c, r, QStringLiteral("cell %1.%2").arg(c).arg(r));
    grid->SetCells(2, 3, QStringLiteral("needle one"));
    grid->SetCells(1, 8, QStringLiteral("a needle two"));
    grid->SearchFooter()->SetFindNextCaption(QStringLiteral("Find &next"));
    grid->SearchFooter()->SetFindPrevCaption(QStringLiteral("Find &previous"));
    grid->SearchFooter()->SetMatchCaseCaption(QStringLiteral("Match case"));
    grid->SearchFooter()->SetHighLightCaption(QStringLiteral("Highlight"));
    grid->SearchFooter()->SetVisible(true);
    TSearchPanel *panel = grid->SearchPanel();
    ASSERT_NE(panel, nullptr);

    QString failure;
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [=] { return Exposed(dialog->Handle()); })
        .Do([&] {
            failure = Check_Screen(dialog->Handle(), QStringLiteral("grid-search")).Failure;
            Click(panel->Edit());
        })
        .When(QStringLiteral("the search edit focused"), [=] { return panel->Edit()->Focused(); })
        .Do([] { Type_Text(QStringLiteral("needle")); })
        .When(QStringLiteral("the first match current"),
              [=] { return panel->Edit()->Text() == QLatin1String("needle") && grid->Col() == 1 && grid->Row() == 8; })
        .Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("the next match current"), [=] { return grid->Col() == 2 && grid->Row() == 3; })
        .Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("no further match"), [=] { return grid->SearchCell().X == -1; })
        .Do([=] { dialog->SetModalResult(mrOk); });
    road.Start();
    QTimer::singleShot(20000, dialog->Handle(), [dialog] {
        if (dialog->InModal())
            dialog->SetModalResult(mrAbort);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    delete dialog;
}

} // namespace
