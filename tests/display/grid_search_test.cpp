// The table's search bar on the X server: a text typed into it finds the
// first matching cell, Enter finds the next one, and the bar is drawn where
// the grid shows it.

#include "support/real_display.h"

#include "controls/grid/core/grid_settings.h"
#include "controls/grid/loom_string_grid.h"
#include "controls/grid/windows/search_panel.h"
#include "platform/ui/form.h"

#include <QImage>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

using namespace display;

namespace {

// Tests the grid's search bar with real clicks and keys in a modal dialog. One test types a word
// and follows the current cell from match to match. The other walks to the last row and measures,
// by counting red pixels on the screen, how much of that row's text stays clear of the bar. Both
// queue conditions and actions on a road before ShowModal runs them, and check the outcome after
// it returns.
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
    // Fills the cells outside the fixed row and column with text that lacks the searched word, so
    // the two cells set next are the sole matches.
    for (int r = 1; r < 12; ++r)
        for (int c = 1; c < 4; ++c)
            grid->SetCells(c, r, QStringLiteral("cell %1.%2").arg(c).arg(r));
    // The two matches pin down the search order. The road expects column 1, row 8 first and column
    // 2, row 3 second, so columns are searched one after another; going row by row would reverse
    // them. The second Return must then find nothing, which shows that the search does not wrap
    // round.
    grid->SetCells(2, 3, QStringLiteral("needle one"));
    // The word stands inside the text here, so a search that matched only the start of a cell
    // would miss it.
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
            // Typed keys go to whatever has the focus, so the next step waits until the edit
            // reports it before typing.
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
    // Ends a modal loop whose road is stuck, so that the test fails with the step's name instead
    // of hanging.
    QTimer::singleShot(20000, dialog->Handle(), [dialog] {
        if (dialog->InModal())
            dialog->SetModalResult(mrAbort);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    delete dialog;
}

} // namespace

namespace {

// Red pixels (the last row's text colour) in an area of a screen image.
int RedPixels(const QImage &image, const QRect &area)
{
    int n = 0;
    // QRect's right and bottom are inclusive, hence <=. Clipping to the image keeps pixel() within
    // its range when the area reaches outside.
    for (int y = std::max(area.top(), 0); y <= area.bottom() && y < image.height(); ++y)
        for (int x = std::max(area.left(), 0); x <= area.right() && x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The comparison adds 1 or 0. Pure red (255, 0, 0) counts, but an edge pixel blended
            // half with white, about (255, 128, 128), does not, so the result is the solid part of
            // the glyphs.
            n += qRed(p) > 160 && qGreen(p) < 90 && qBlue(p) < 90;
        }
    return n;
}

} // namespace

// Real keys walk to the last row of a table with the search bar shown: nine
// Downs from row 20, Down on the last row, Page Down and End there leave the
// last row's text on screen above the bar each time, as much of it as shows
// with the row in the middle of the table.
TEST_F(DisplayGridSearch, TheLastRowStaysAboveTheBarWhileKeysReachTheEnd)
{
    TDisplayWorld world;
    auto *dialog = CreateNewForm<TForm>(nullptr);
    dialog->SetBorderStyle(bsSingle);
    dialog->SetPosition(poScreenCenter);
    dialog->SetClientWidth(420);
    dialog->SetClientHeight(260);
    auto *grid = new TLoomStringGrid(dialog);
    grid->SetParent(dialog);
    grid->SetBounds(10, 10, 400, 240);
    grid->SetColCount(4);
    grid->SetRowCount(30);
    for (int r = 1; r < 30; ++r)
        grid->SetCells(1, r, QStringLiteral("row %1").arg(r));
    // Beside the current cell, which paints its text in the selection's colours.
    grid->SetCells(2, 29, QStringLiteral("LAST ROW"));
    // Row 29 is the last of 30, counting from 0. The colour's low byte is its red part, so
    // 0x0000FF is the red that RedPixels looks for.
    grid->OnGetCellColor = [](TObject *, int ARow, int, TGridDrawState, TBrush *, TFont *AFont) {
        if (ARow == 29)
            AFont->SetColor(0x0000FF);
    };
    grid->SearchFooter()->SetVisible(true);
    TSearchPanel *panel = grid->SearchPanel();
    ASSERT_NE(panel, nullptr);
    int keys = 0;
    // Counts the keys that reach the grid. On the last row Down changes no position, so this count
    // is the only sign that the key was handled.
    grid->OnKeyDown = [&keys](TObject *, WORD &, TShiftState) { ++keys; };

    // Column 2 of the grid above the bar, on the screen.
    auto shownAboveBar = [=] {
        QWidget *g = grid->Handle();
        // The bar's top in grid coordinates is also the height of the grab, so text hidden behind
        // the bar cannot be counted.
        const int barTop = panel->Handle()->mapTo(g, QPoint(0, 0)).y();
        // Only the left and right edges are used; the top row serves because it is in view at each
        // scroll position. A column from 130 to 194 with the bar at 210 gives a grab of 64 by 210.
        const TRect column = grid->CellRect(2, grid->TopRow());
        const QImage image = Grab_Screen(
            QRect(g->mapToGlobal(QPoint(column.Left, 0)), QSize(column.Right - column.Left, barTop)));
        return RedPixels(image, image.rect());
    };
    int whole = 0;
    std::vector<std::pair<QString, int>> shown;
    auto press = [&](const QString &key, int times) {
        // Cleared before the keys are sent, so that each wait counts its own keys and none from
        // the step before.
        keys = 0;
        for (int i = 0; i < times; ++i)
            Key(key);
    };
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [=] { return Exposed(dialog->Handle()); })
        .Do([=] { grid->SetTopRow(25); })
        .When(QStringLiteral("the last row in the middle"), [=] { return grid->TopRow() == 25; })
        .Do([&] {
            // With row 25 on top the last row stands well clear of the bar, so this count is the
            // yardstick for the later ones. It must be taken before the table scrolls back to row
            // 20.
            whole = shownAboveBar();
            grid->SetTopRow(20);
            grid->FocusCell(1, 20);
            grid->SetFocus();
        })
        .When(QStringLiteral("the grid focused on row 20"),
              [=] { return grid->Focused() && grid->Row() == 20 && grid->TopRow() == 20; })
        .Do([&] { press(QStringLiteral("Down"), 9); })
        .When(QStringLiteral("nine Downs taken"), [&] { return keys == 9 && grid->Row() == 29; })
        .Do([&] {
            shown.emplace_back(QStringLiteral("nine Downs"), shownAboveBar());
            press(QStringLiteral("Down"), 1);
        })
        .When(QStringLiteral("Down on the last row taken"), [&] { return keys == 1; })
        .Do([&] {
            shown.emplace_back(QStringLiteral("Down on the last row"), shownAboveBar());
            // "Next" is the X key name for Page Down.
            press(QStringLiteral("Next"), 1);
        })
        .When(QStringLiteral("Page Down taken"), [&] { return keys == 1; })
        .Do([&] {
            shown.emplace_back(QStringLiteral("Page Down"), shownAboveBar());
            // End moves the current cell to column 3, the last one, so column 2 still shows its
            // own red text and not the selection's colours.
            press(QStringLiteral("End"), 1);
        })
        .When(QStringLiteral("End taken"), [&] { return keys == 1 && grid->Col() == 3; })
        .Do([&] {
            shown.emplace_back(QStringLiteral("End"), shownAboveBar());
            dialog->SetModalResult(mrOk);
        });
    road.Start();
    QTimer::singleShot(20000, dialog->Handle(), [dialog] {
        if (dialog->InModal())
            dialog->SetModalResult(mrAbort);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    // If the yardstick were 0, a hidden last row would compare equal below and pass.
    EXPECT_GT(whole, 20) << "the last row's text in the middle of the table";
    // The loop checks nothing for steps that never ran, so the number of readings is settled
    // first.
    ASSERT_EQ(shown.size(), 4u);
    // The same text in the same column gives the same count, so even a row partly covered by the
    // bar falls short.
    for (const auto &[after, pixels] : shown)
        EXPECT_EQ(pixels, whole) << "after " << after.toStdString();
    EXPECT_EQ(grid->Row(), 29);
    delete dialog;
}
