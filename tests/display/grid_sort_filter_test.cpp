// Sorting and filtering a table through the X server: header clicks sort
// ascending, then descending; a value chosen in the header's filter list
// hides the other rows, and choosing "(All)" brings them back unchanged.

#include "support/real_display.h"
#include "display/grid_dialog.h"

#include "controls/grid/loom_string_grid.h"
#include "platform/ui/form.h"

#include <QListWidget>
#include <gtest/gtest.h>

using namespace display;

namespace {

// Sorts and filters a small fruit table by clicking its headers and the items of its filter list.
// SetUp builds the form and fills six rows, each test queues its clicks and the expected column
// contents on a road, and Run plays that road in the modal dialog. Column reads the grid as it
// stands, and serves both as the condition to wait for and for the final checks. The helpers turn
// cells and list items into screen points for real clicks.
class DisplayGridSortFilter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
        Grid = Make_Grid_Form<TLoomStringGrid>(Dialog, 520, 320, 4, 7);
        // With column sizing off, a click near a header's right edge, as the filter test makes,
        // cannot start a resize.
        Grid->SetOptions(Grid->Options() - goEditing - goColSizing);
        // "apple" stands twice, so sorting meets equal values and the filter has to keep more than
        // one row.
        const QStringList fruit{"pear", "apple", "plum", "apple", "fig", "kiwi"};
        for (int r = 1; r < 7; ++r) {
            Grid->SetCells(1, r, QStringLiteral("id%1").arg(r));
            Grid->SetCells(2, r, fruit[r - 1]);
            // The number is ten times the row's id, so id4 belongs with 40. After a sort this
            // shows whether whole rows moved or just the fruit column.
            Grid->SetCells(3, r, QString::number(10 * r));
        }
    }
    // GoogleTest calls TearDown even when SetUp has skipped. Dialog is then still null, and
    // deleting null does nothing.
    void TearDown() override { delete Dialog; }

    void Run(TRoad &road)
    {
        EXPECT_EQ(Run_Modal(road, Dialog), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    }
    TPoint Screen(int x, int y) const { return Grid->ClientToScreen(TPoint(x, y)); }
    QStringList Column(int c) const
    {
        QStringList out;
        // Starts below the header. A filter lowers RowCount, so with the two apples left it is 3
        // and only those rows are returned.
        for (int r = 1; r < Grid->RowCount(); ++r)
            out << Grid->Cells(c, r);
        return out;
    }
    // dy moves the click off the previous one: a pointer asked to move to
    // where it already is never reports the move.
    void ClickHeader(int c, int dxFromRight, int dy = 0)
    {
        const TRect R = Grid->TCustomGrid::CellRect(c, 0);
        // A positive dxFromRight aims near the right edge, where the filter list opens; 0 aims at
        // the middle, which sorts. For a header from 64 to 128 with its top at 0, a distance of 8
        // gives (120, 6) and 0 gives x = 96.
        const TPoint p = dxFromRight > 0 ? Screen(R.Right - dxFromRight, R.Top + 6 + dy)
                                         : Screen((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2 + dy);
        Click_At(QPoint(p.X, p.Y));
    }
    void ClickListItem(const QString &text)
    {
        QListWidget *w = Grid->FilterDropList()->Widget();
        const QList<QListWidgetItem *> found = w->findItems(text, Qt::MatchExactly);
        // On a missing item this leaves the helper only, not the test; the failure is recorded and
        // the road goes on to its next condition.
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        // Must come before the rectangle is read, since scrolling changes where the item lies.
        w->scrollToItem(found.first());
        const QRect r = w->visualItemRect(found.first());
        // The item's rectangle is in viewport coordinates, so the viewport does the mapping, not
        // the list widget around it.
        Click_At(w->viewport()->mapToGlobal(r.center()));
    }

    TForm *Dialog = nullptr;
    TLoomStringGrid *Grid = nullptr;
};

TEST_F(DisplayGridSortFilter, HeaderClicksSortAscendingThenDescending)
{
    Grid->SortSettings()->SetShow(true);
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([this] { ClickHeader(2, 0); })
        .When(QStringLiteral("sorted ascending"),
              [this] { return Column(2) == QStringList{"apple", "apple", "fig", "kiwi", "pear", "plum"}; })
        .Do([this] { ClickHeader(2, 0, 3); })
        .When(QStringLiteral("sorted descending"),
              [this] { return Column(2) == QStringList{"plum", "pear", "kiwi", "fig", "apple", "apple"}; })
        .Do([this] { Dialog->SetModalResult(mrOk); });
    Run(road);
    EXPECT_EQ(Grid->SortSettings()->Direction(), sdDescending);
    // Whole rows moved: each fruit kept its id and number.
    for (int r = 1; r < 7; ++r)
        EXPECT_EQ(Grid->Cells(3, r).toInt(), 10 * Grid->Cells(1, r).mid(2).toInt());
}

TEST_F(DisplayGridSortFilter, AFilterChosenInTheDropDownHidesRowsAndAllShowsThemAgain)
{
    Grid->SetFilterDropDownAuto(true);
    Grid->SetAutoFilterUpdate(true);
    // Taken before any filter is set, so the checks at the end compare both the values and their
    // order with the untouched table.
    const QStringList ids = Column(1);
    const QStringList numbers = Column(3);
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([this] { ClickHeader(2, 8); })
        .When(QStringLiteral("the filter list open"), [this] { return Grid->FilterDropList()->Visible(); })
        .Do([this] { ClickListItem(QStringLiteral("apple")); })
        .When(QStringLiteral("only apples"), [this] { return Column(2) == QStringList{"apple", "apple"}; })
        .Do([this] { ClickHeader(2, 9, 4); })
        .When(QStringLiteral("the filter list open again"), [this] { return Grid->FilterDropList()->Visible(); })
        .Do([this] { ClickListItem(QStringLiteral("(All)")); })
        .When(QStringLiteral("every row back"), [this] { return Grid->RowCount() == 7; })
        .Do([this] { Dialog->SetModalResult(mrOk); });
    Run(road);
    EXPECT_EQ(Column(1), ids);
    EXPECT_EQ(Column(2), (QStringList{"pear", "apple", "plum", "apple", "fig", "kiwi"}));
    EXPECT_EQ(Column(3), numbers);
    // Seeing the rows again is not enough: choosing "(All)" must also remove the column's filter.
    EXPECT_FALSE(Grid->Filter()->HasFilter(2));
}

} // namespace
