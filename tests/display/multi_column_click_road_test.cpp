// The multi-column drop-down's table clicked with the real pointer through
// the X server: a click on any data row the pop-up shows picks that row, the
// last one included whether it shows whole or cut by the pop-up's bottom
// edge: one OnSelect, the pop-up closed, the row's item chosen.

#include "support/real_display.h"

#include "controls/editors/dropdown/dropdown_form.h"
#include "controls/editors/lists/multi_column_dropdown.h"
#include "platform/ui/form.h"

#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace display;

namespace {

// The skip sits in SetUp so that, without a display, the test body never runs and the case is
// reported as skipped, not failed.
class DisplayMultiColumnClick : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

TEST_F(DisplayMultiColumnClick, AClickOnTheLastShownRowPicksIt)
{
    const struct
    {
        const char *What;
        bool Wrapping;    // a wrapping column sets the rows 24 high: the pop-up, sized for 22, cuts the last
        // 20 items are more than the pop-up shows at once, so its last row is an item further up
        // the list; 5 all fit, so there the last row is the last item.
        int Items;
        bool LastIsCut;
        bool ReleasedOutside; // pressed on the row, released outside the table
    } cases[] = {
        {"the last row fully shown", false, 20, false, false},
        {"the last row cut by the bottom edge", true, 20, true, false},
        {"the cut row the list's last item", true, 5, true, false},
        {"pressed on the cut row, released outside the table", true, 20, true, true},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.What);
        // Each case gets its own world and form. The form is declared after the world and so is
        // destroyed before it, also when the loop goes on by continue.
        TDisplayWorld world;
        std::unique_ptr<TForm> form(CreateNewForm<TForm>(nullptr));
        form->SetBounds(0, 0, 360, 320);
        form->SetPosition(poScreenCenter);
        auto *edit = new TLoomMultiColumnDropDown(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(10, 10, 220, 24);
        edit->Columns()->Add()->SetHeader(QStringLiteral("Name"));
        TDropDownColumn *note = edit->Columns()->Add();
        note->SetHeader(QStringLiteral("Note"));
        note->SetWordwrap(k.Wrapping);
        for (int i = 0; i < k.Items; ++i)
            edit->Items()->AddTexts({QStringLiteral("item %1").arg(i), QStringLiteral("n")});
        edit->EndUpdate();
        form->SetActiveControl(edit);
        int selects = 0, releases = 0;
        edit->OnSelect = [&selects](TObject *) { ++selects; };
        QWidget *popup = edit->DropDownForm()->Handle();
        multicolumn::TLoomColGrid *grid = edit->Grid();
        grid->OnMouseUp = [&releases](TObject *, TMouseButton, TShiftState, int, int) { ++releases; };
        // The start values are ones no good run leaves behind, so a step that never ran cannot
        // pass for a result.
        int target = -1, spacing = 0, picked = -2, selectsAtRelease = -1;
        bool openAtRelease = true;
        bool cut = false;

        TRoad road;
        road.When(QStringLiteral("the form on screen with the edit focused"),
                  [&] { return Exposed(form->Handle()) && edit->Focused(); })
            .Do([] { Key(QStringLiteral("alt+Down")); })
            .When(QStringLiteral("the table on screen"), [&] { return edit->DroppedDown() && Exposed(popup); })
            .Do([&] {
                // The last data row the table shows, whole or in part.
                const int shown = grid->ClientHeight();
                // Walks down from the first scrolled row and keeps the last one that starts above
                // the table's lower edge. An empty rectangle, or one starting at the edge or below
                // it, ends the walk, so a row showing a single pixel still counts.
                for (int r = grid->TopRow(); r < grid->RowCount(); ++r) {
                    const TRect rc = grid->CellRect(0, r);
                    if (rc.Bottom <= rc.Top || rc.Top >= shown)
                        break;
                    target = r;
                }
                const TRect cell = grid->CellRect(0, target);
                // The row's full height is used here, not the rectangle's bottom. For example, a
                // row 24 high starting at 180 in a table 198 high would end at 204, so it is cut.
                cut = cell.Top + grid->RowHeights(target) > shown;
                spacing = grid->CellRect(0, target).Top - grid->CellRect(0, target - 1).Top;
                // The click goes to the middle of the part that shows: with a top of 180 and an
                // edge at 198 that is 189, still inside the table.
                const int bottom = std::min(int(cell.Bottom), shown);
                const TPoint p = grid->ClientToScreen(TPoint(cell.Left + 10, (cell.Top + bottom) / 2));
                if (!k.ReleasedOutside) {
                    Click_At(QPoint(p.X, p.Y));
                    return;
                }
                // Press and release are sent apart, with the pointer moved 40 pixels past the
                // table's right edge in between. The next wait counts on the grid being told of
                // this release too.
                Move_To(QPoint(p.X, p.Y));
                Button_Down(1);
                const TPoint away = grid->ClientToScreen(TPoint(grid->ClientWidth() + 40, bottom / 2));
                Move_To(QPoint(away.X, away.Y));
                Button_Up(1);
            })
            .When(QStringLiteral("the click released"), [&] { return releases >= 1; })
            .Do([&] {
                // The state is noted before the test closes the pop-up itself, so that closing
                // cannot be taken for the effect of the click.
                picked = edit->ItemIndex();
                selectsAtRelease = selects;
                openAtRelease = edit->DroppedDown();
                if (openAtRelease)
                    edit->HideDropDown(true);
                form->SetModalResult(mrOk);
            });
        ASSERT_EQ(Run_Modal(road, form.get(), 30000), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
        ASSERT_GE(target, 1);
        EXPECT_EQ(cut, k.LastIsCut) << "the row clicked: " << target;
        // Row 0 holds the headers, so item n stands on row n + 1 and the last item on row Items.
        // With 5 items the target must be row 5; with 20 it must not be row 20.
        EXPECT_EQ(target == k.Items, k.Items < 20) << "the row clicked is the last item when all show";
        if (!k.Wrapping) {
            EXPECT_EQ(spacing, 22) << "rows as far apart as the pop-up is sized for";
        }
        if (k.ReleasedOutside) {
            EXPECT_EQ(selectsAtRelease, 0) << "a release outside the table picks nothing";
            EXPECT_TRUE(openAtRelease);
            // The checks below are for a completed pick, which this case must not make.
            continue;
        }
        EXPECT_EQ(selectsAtRelease, 1) << "the click picks the row";
        EXPECT_FALSE(openAtRelease);
        EXPECT_FALSE(popup->isVisible());
        // The header row shifts the index by one: a click on row 5 must give item index 4 and the
        // text "item 4".
        EXPECT_EQ(picked, target - 1) << "the row clicked, not its neighbour";
        EXPECT_EQ(edit->Text(), QStringLiteral("item %1").arg(target - 1));
    }
}

} // namespace
