// The pick lists of the object dialogs on a real X server: F2 and Alt+Down on
// a list cell drop the list of the cell's column, which shows at most DropDownCount rows
// with a scroll bar, stays on the screen and leaves the dialog's buttons
// free, for the 1,439 positions as for the short lists of object types.

#include "support/real_display.h"

#include "controls/button/pbbutton.h"
#include "controls/grid/core/column_grid.h"
#include "platform/ui/stdctrls.h"
#include "tables/points/bacnet_object_forms.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

using namespace display;

namespace {

// Without an X display the skip in SetUp keeps the test body from running, so no dialog is built.
class DisplayPickLists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

// The cell's rectangle is in the grid's own coordinates, while the pointer needs screen ones. The
// answer holds only for the grid's present place and scroll position, so it is worked out when the
// click is made.
QPoint ScreenCentre(TLoomColumnGrid *grid, int c, int r)
{
    const TRect rc = grid->CellRect(c, r);
    const TPoint p = grid->ClientToScreen(TPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2));
    return QPoint(p.X, p.Y);
}

// Screen coordinates let the buttons be compared with the dropped list, which is a window of its
// own.
QRect ScreenRect(TControl *control)
{
    const TPoint p = control->ClientToScreen(TPoint(0, 0));
    return QRect(p.X, p.Y, control->Width(), control->Height());
}

// What the dropped list of a cell looked like.
struct TListSeen
{
    int Items = 0;
    int Rows = 0;          // rows showing at least in part
    int Full_Rows = 0;     // rows the list's height holds whole
    bool Bar = false;
    QRect List;
    bool On_Screen = false;
    bool Buttons_Free = false;
};

// Call this only while the list is dropped: the rows, the scroll bar and the window's place are
// read from the live view.
TListSeen Look_At(TBACnet_Object_Form *form, QComboBox *box)
{
    TListSeen seen;
    QAbstractItemView *view = box->view();
    seen.Items = box->count();
    const QRect shown = view->viewport()->rect();
    // Rows scrolled out of view have rectangles outside the viewport and are not counted; a row
    // cut by the edge is.
    for (int i = 0; i < box->count(); ++i)
        if (view->visualRect(view->model()->index(i, 0)).intersects(shown))
            ++seen.Rows;
    // The division rounds down, so only whole rows count: a viewport 165 high with rows of 20
    // gives 8. The divisor is kept at 1 or more because Qt can answer -1 for the row's height.
    seen.Full_Rows = view->viewport()->height() / std::max(1, view->sizeHintForRow(0));
    seen.Bar = view->verticalScrollBar()->isVisible();
    seen.List = view->window()->geometry();
    seen.On_Screen = box->screen()->availableGeometry().contains(seen.List);
    seen.Buttons_Free =
        !seen.List.intersects(ScreenRect(form->Btn_OK)) && !seen.List.intersects(ScreenRect(form->Btn_Cancel));
    return seen;
}

// The whole road is laid out first, then runs inside ShowModal, and the results are checked once
// the dialog has closed. The caller keeps the form and deletes it afterwards.
void Check_Lists(int type, TBACnet_Object_Form *form)
{
    TLoomColumnGrid *grid = form->ACG_BACnet_in_Read();
    // Position (1,439 items) and the object type (a short list over 8).
    const int columns[] = {3, 1};
    // Sized before the road runs, one entry per column. An entry whose step was never reached
    // keeps its zeros and fails the checks below.
    std::vector<TListSeen> seen(std::size(columns));
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [=] { return Exposed(form->Handle()); });
    for (size_t k = 0; k < std::size(columns); ++k) {
        const int col = columns[k];
        // The steps run after this loop has ended, so they hold copies of the column and index;
        // only the results are held by reference. The click must make the cell current before F2
        // can open its editor.
        road.Do([=] { Click_At(ScreenCentre(grid, col, 1)); })
            .When(QStringLiteral("cell (%1,1) current").arg(col),
                  [=] { return grid->Col() == col && grid->Row() == 1; })
            .Do([] { Key(QStringLiteral("F2")); })
            .When(QStringLiteral("the list cell of column %1 in edit").arg(col),
                  [=] {
                      // The combo box is asked for anew at each look, as there may be none until
                      // the cell is in edit.
                      TComboBox *combo = grid->EditComboBox();
                      return combo && combo->Visible() && combo->Focused();
                  })
            .Do([] { Key(QStringLiteral("alt+Down")); })
            .When(QStringLiteral("the list of column %1 dropped").arg(col),
                  [=] {
                      TComboBox *combo = grid->EditComboBox();
                      return combo && combo->DroppedDown() && Exposed(combo->Widget()->view()->window());
                  })
            .Do([=, &seen] {
                seen[k] = Look_At(form, grid->EditComboBox()->Widget());
                // The first Escape closes the list and the second ends the edit. The wait between
                // them keeps the second from arriving while the list is still open.
                Key(QStringLiteral("Escape"));
            })
            .When(QStringLiteral("the list of column %1 closed").arg(col),
                  [=] { return !grid->EditComboBox()->DroppedDown(); })
            .Do([] { Key(QStringLiteral("Escape")); })
            .When(QStringLiteral("the edit of column %1 ended").arg(col), [=] { return !grid->EditorMode(); });
    }
    road.Do([=] { form->SetModalResult(mrCancel); });
    road.Start();
    // If a step never comes true, this ends the dialog so that ShowModal returns. The timer is
    // tied to the form's window and does not fire once that is gone.
    QTimer::singleShot(30000, form->Handle(), [form] {
        if (form->InModal())
            form->SetModalResult(mrAbort);
    });
    form->ShowModal();
    EXPECT_TRUE(road.Done()) << "edition " << type << " stopped at: " << road.Waiting_For().toStdString();
    for (size_t k = 0; k < std::size(columns); ++k) {
        const TListSeen &s = seen[k];
        SCOPED_TRACE(testing::Message() << "edition " << type << ", column " << columns[k] << ", " << s.Items
                                        << " items, list at " << s.List.x() << "," << s.List.y() << " "
                                        << s.List.width() << "x" << s.List.height());
        // With 8 items or fewer there would be nothing to scroll, and the checks on rows and bar
        // would prove nothing.
        EXPECT_GT(s.Items, 8);
        EXPECT_GE(s.Rows, 8);
        // Eight whole rows and a strip of the next make 9 showing in part, while the count of
        // whole rows must stay at 8 or below.
        EXPECT_LE(s.Rows, 9) << "a row cut by the list's edge at most";
        EXPECT_LE(s.Full_Rows, 8);
        EXPECT_TRUE(s.Bar);
        EXPECT_TRUE(s.On_Screen);
        EXPECT_TRUE(s.Buttons_Free);
    }
}

TEST_F(DisplayPickLists, AListShowsEightRowsInsideTheScreenAndLeavesTheButtonsFree)
{
    {
        // Each edition has its own block: its form is deleted while its world still stands, and
        // that world ends before the next one is made.
        TDisplayWorld world(0);
        auto *form = Make_Form<TFBACnetSetAccess>();
        FBACnetSetAccess = form;
        Check_Lists(0, form);
        delete form;
    }
    {
        TDisplayWorld world(7);
        auto *form = Make_Form<TFBACnetSetAccess_ModSlave>();
        FBACnetSetAccess_ModSlave = form;
        Check_Lists(7, form);
        delete form;
    }
}

} // namespace
