// ScrollBarAlways on the X server: the bars it asks for show while every
// cell fits, with their arrows disabled (a real click on an arrow moves
// nothing and the arrow is drawn otherwise than an enabled one); a bar whose
// cells no longer fit (rows added, the grid made smaller) is enabled and
// scrolls, and disabled again when they fit once more; a bar not asked for
// goes when its cells fit.

#include "support/real_display.h"

#include "controls/grid/loom_string_grid.h"
#include "platform/ui/form.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

using namespace display;

namespace {

// Runs a five-row string grid in a modal dialog and watches its two scroll bars as rows are added
// and removed, the grid is resized and the kept-bar setting changes. The test queues pairs of a
// condition and an action on a road, then starts the modal loop in which they run in order. The
// actions store what they see in local flags and images, which are checked once the dialog has
// closed. The fixture skips the test when there is no display.
class DisplayGridScrollBars : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

// A bar clipped away entirely still counts as visible to Qt, so the region that really shows must
// be non-empty too.
bool OnScreen(const QScrollBar *bar) { return bar->isVisible() && !bar->visibleRegion().isEmpty(); }

TEST_F(DisplayGridScrollBars, KeptBarsShowDisabledWhileTheCellsFitAndScrollOnceTheyDoNot)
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
    grid->SetRowCount(5);
    // Four columns of 64 take about 256 of the grid's 400 pixels, so the horizontal bar has
    // nothing to scroll even while the vertical one is enabled.
    grid->SetDefaultColWidth(64);
    grid->SetScrollBarAlways(saBoth);
    QScrollBar *vert = grid->ScrollArea()->verticalScrollBar();
    QScrollBar *horz = grid->ScrollArea()->horizontalScrollBar();
    // Screen images are taken of the dialog, so a widget's rectangle has to be in dialog
    // coordinates before it can cut a piece out of one.
    auto inDialog = [=](QWidget *w) { return QRect(w->mapTo(dialog->Handle(), QPoint(0, 0)), w->size()); };
    // The lower arrow of the vertical bar, in the dialog and on the screen.
    auto downArrow = [=] {
        const QRect r = inDialog(vert);
        // The arrow is taken as a square as wide as the bar. QRect's bottom is inclusive, hence
        // the + 1: a bar 16 wide whose bottom is 249 gives a square from 234 to 249.
        return QRect(r.left(), r.bottom() - r.width() + 1, r.width(), r.width());
    };
    auto downArrowOnScreen = [=] {
        // The middle of that same square, in global coordinates for the click: (8, 232) within a
        // bar of 16 by 240.
        return vert->mapToGlobal(QPoint(vert->width() / 2, vert->height() - vert->width() / 2));
    };

    QImage disabledArrow, enabledArrow;
    // Flags start false, so a step that never runs fails its check below.
    bool bothShownDisabled = false, clickMovedNothing = false, vertEnabledHorzNot = false;
    bool scrolledByClick = false, disabledAgain = false, horzOnlyAfterReset = false;
    int topBeforeClick = -1;
    int polls = 0;
    bool enabledBySize = false;
    QString failure;
    TRoad road;
    road.When(QStringLiteral("the dialog on screen with both bars"),
              [=] { return Exposed(dialog->Handle()) && OnScreen(vert) && OnScreen(horz); })
        .Do([&] {
            bothShownDisabled = !vert->isEnabled() && !horz->isEnabled();
            const TScreenCheck check = Check_Screen(dialog->Handle(), QStringLiteral("grid-bars-kept"));
            failure = check.Failure;
            // The picture and the top row are taken before the click, while the bar is untouched.
            disabledArrow = check.Screen.copy(downArrow());
            topBeforeClick = grid->TopRow();
            Click_At(downArrowOnScreen());
        })
        .When(QStringLiteral("ten turns of the event loop after the click"), [&] { return ++polls >= 10; })
        .Do([&] {
            // A click without effect gives nothing to wait for, so ten polls pass first to let it
            // arrive.
            clickMovedNothing = grid->TopRow() == topBeforeClick && vert->value() == vert->minimum();
            grid->SetRowCount(30);
        })
        .When(QStringLiteral("the rows no longer fit"), [=] { return vert->isEnabled(); })
        .Do([&] {
            vertEnabledHorzNot = vert->isEnabled() && !horz->isEnabled() && OnScreen(vert) && OnScreen(horz);
            const TScreenCheck check = Check_Screen(dialog->Handle(), QStringLiteral("grid-bars-rows"));
            // Keeps the first failure; a later good check must not clear it.
            if (failure.isEmpty())
                failure = check.Failure;
            enabledArrow = check.Screen.copy(downArrow());
            // Read again just before the click, because the next condition expects exactly one row
            // more than this.
            topBeforeClick = grid->TopRow();
            Click_At(downArrowOnScreen());
        })
        .When(QStringLiteral("the enabled arrow scrolled a row"), [&] { return grid->TopRow() == topBeforeClick + 1; })
        .Do([&] {
            scrolledByClick = true;
            grid->SetRowCount(5);
        })
        .When(QStringLiteral("the rows fit again"), [=] { return !vert->isEnabled(); })
        .Do([=] { grid->SetBounds(10, 10, 400, 90); })
        .When(QStringLiteral("the smaller grid's rows no longer fit"), [=] { return vert->isEnabled(); })
        .Do([&] {
            // Still five rows: only the height went from 240 to 90, so the size alone enabled the
            // bar.
            enabledBySize = OnScreen(vert);
            grid->SetBounds(10, 10, 400, 240);
        })
        .When(QStringLiteral("the grid's rows fit again at its old size"), [=] { return !vert->isEnabled(); })
        .Do([&] {
            // The top row must also be back at the first row below the fixed ones, with no scroll
            // offset left over.
            disabledAgain = OnScreen(vert) && grid->TopRow() == grid->FixedRows();
            grid->SetScrollBarAlways(saHorz);
        })
        .When(QStringLiteral("the vertical bar gone"), [=] { return !vert->isVisible(); })
        .Do([&] {
            horzOnlyAfterReset = OnScreen(horz) && !horz->isEnabled();
            grid->SetScrollBarAlways(saNone);
        })
        .When(QStringLiteral("both bars gone"), [=] { return !vert->isVisible() && !horz->isVisible(); })
        .Do([=] { dialog->SetModalResult(mrOk); });
    road.Start();
    // ShowModal blocks until a result is set, so a condition that never comes true would hang the
    // test. After 20 seconds this aborts the dialog, and the check below names the step it waited
    // for.
    QTimer::singleShot(20000, dialog->Handle(), [dialog] {
        if (dialog->InModal())
            dialog->SetModalResult(mrAbort);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_TRUE(bothShownDisabled) << "both bars shown with their arrows disabled while all cells fit";
    EXPECT_TRUE(clickMovedNothing) << "a click on a disabled arrow scrolls nothing";
    EXPECT_TRUE(vertEnabledHorzNot) << "rows that no longer fit enable the vertical bar only";
    EXPECT_TRUE(scrolledByClick);
    EXPECT_TRUE(enabledBySize) << "a grid made smaller enables its bar";
    EXPECT_TRUE(disabledAgain) << "rows that fit again disable the bar, which stays";
    EXPECT_TRUE(horzOnlyAfterReset) << "saHorz keeps only the horizontal bar";
    // A null image differs from a real one, so the comparison below would pass without these two
    // checks if one picture had not been taken.
    ASSERT_FALSE(disabledArrow.isNull());
    ASSERT_FALSE(enabledArrow.isNull());
    EXPECT_NE(disabledArrow, enabledArrow) << "the disabled arrow looks like an enabled one";
    delete dialog;
}

} // namespace
