// Hints as the X server shows them, with the real pointer resting: a table
// dialog's header hint (a window of its own, without a parent) and a
// button's tip through the application's hint window class. Judged by the
// screen: the part of it around the pointer grabbed before and after, and
// the hint window's place compared with what the window draws itself.

#include "support/real_display.h"
#include "display/grid_dialog.h"

#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/core/column_grid.h"
#include "controls/grid/windows/grid_windows.h"
#include "platform/ui/application.h"
#include "platform/ui/hint_window.h"
#include "tables/points/bdt_form.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace display;

namespace {

class DisplayHints : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
        World = std::make_unique<TDisplayWorld>();
        Dialog = Make_Form<TFBACnet_BDT>();
    }
    void TearDown() override
    {
        Application->SetHintWindowClass(nullptr);
        delete Dialog;
        World.reset();
    }
    void Run(TRoad &road)
    {
        Run_Modal(road, Dialog);
        EXPECT_TRUE(road.Done()) << "stopped at: " << road.Waiting_For().toStdString();
    }
    static QRect On_Screen(const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }
    // The screen's pixels that changed inside a window's place.
    static int Changed_Inside(const QImage &before, const QImage &after, const QRect &grabbed, const QRect &window)
    {
        const QRect in = window.intersected(grabbed).translated(-grabbed.topLeft());
        return in.isEmpty() ? 0 : Differing_Pixels(before.copy(in), after.copy(in));
    }

    std::unique_ptr<TDisplayWorld> World;
    TFBACnet_BDT *Dialog = nullptr;
};

// The pointer resting on a column's header shows that column's hint from the
// text table below it, on the screen.
TEST_F(DisplayHints, ATableDialogsHeaderHintShowsUnderThePointer)
{
    TLoomColumnGrid *grid = Dialog->Grid(0);
    QPoint header;
    QRect area;
    QImage before, after;
    TScreenCheck shown;
    QRect hintPlace;
    QString hintText;
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([&] {
            // Where the header is once the dialog stands on the screen.
            header = Cell_Centre_On_Screen(grid, 1, 0);
            area = QRect(header - QPoint(80, 20), QSize(420, 120));
            Move_To(Cell_Centre_On_Screen(grid, 2, 3));
            before = Grab_Screen(area);
            Move_To(header + QPoint(3, 0));
            Move_To(header);
        })
        .When(QStringLiteral("the header's hint mapped on the screen"),
              [grid] { return grid->CellHintWindow() && Exposed(grid->CellHintWindow()->Handle()); })
        .Do([&] {
            QWidget *hint = grid->CellHintWindow()->Handle();
            shown = Check_Screen(hint, QStringLiteral("table-header-hint"));
            after = Grab_Screen(area);
            hintPlace = On_Screen(hint);
            hintText = grid->CellHintWindow()->HintText();
            Dialog->SetModalResult(mrCancel);
        });
    Run(road);
    ASSERT_FALSE(after.isNull());
    EXPECT_TRUE(shown.Failure.isEmpty()) << shown.Failure.toStdString();
    EXPECT_EQ(hintText, Lang_Text(2120).toHtmlEscaped());
    EXPECT_FALSE(hintText.isEmpty());
    // Below the header, where nothing showed it before.
    EXPECT_GT(hintPlace.top(), header.y());
    const QRect inArea = hintPlace.intersected(area);
    ASSERT_FALSE(inArea.isEmpty()) << "the hint stands beside the pointer";
    EXPECT_GE(Changed_Inside(before, after, area, hintPlace) * 2, inArea.width() * inArea.height())
        << "the screen around the hovered header did not change";
}

// With UseHTMLHints on, a button's tip shows through the HTML hint window,
// which renders its mini-HTML (a colour the platform's tip does not know).
// The way back to the platform's tip is checked headless.
TEST_F(DisplayHints, UseHTMLHintsShowsAButtonsTipThroughTheHTMLHintWindow)
{
    TLoomColumnGrid *grid = Dialog->Grid(0);
    TPbButton *button = Dialog->Btn_OK;
    const QString tip = QStringLiteral("Keep <FONT color=\"clRed\">every</FONT> row");
    button->SetHint(tip);
    grid->SetUseHTMLHints(true);
    const auto centre = [button] { return On_Screen(button->Handle()).center(); };
    // Away from the button but inside the dialog: without a window manager
    // the keyboard follows the pointer, and an inactive window shows no tips.
    const auto away = [grid] { return Cell_Centre_On_Screen(grid, 2, 3); };
    QRect area;
    QImage before, after;
    TScreenCheck shown;
    QRect place;
    QString htmlText;
    int red = 0;
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([&] {
            Move_To(away());
            area = QRect(centre() - QPoint(40, 0), QSize(360, 80));
            before = Grab_Screen(area);
            Move_To(centre() + QPoint(3, 0));
            Move_To(centre());
        })
        .When(QStringLiteral("the button's tip in the HTML hint window on the screen"),
              [] { return Application->HintWindow() && Exposed(Application->HintWindow()->Handle()); })
        .Do([&] {
            THintWindow *hint = Application->HintWindow();
            auto *html = dynamic_cast<THTMLHintWindow *>(hint);
            ASSERT_NE(html, nullptr);
            htmlText = html->HintText();
            shown = Check_Screen(hint->Handle(), QStringLiteral("html-button-tip"));
            after = Grab_Screen(area);
            place = On_Screen(hint->Handle());
            for (int y = 0; y < shown.Screen.height(); ++y)
                for (int x = 0; x < shown.Screen.width(); ++x) {
                    const QRgb p = shown.Screen.pixel(x, y);
                    if (qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80)
                        ++red;
                }
            Dialog->SetModalResult(mrCancel);
        });
    Run(road);
    ASSERT_FALSE(after.isNull());
    EXPECT_EQ(htmlText, tip);
    EXPECT_TRUE(shown.Failure.isEmpty()) << shown.Failure.toStdString();
    EXPECT_GT(red, 10) << "the mini-HTML colour on the screen";
    EXPECT_GE(Changed_Inside(before, after, area, place) * 2,
              place.intersected(area).width() * place.intersected(area).height());
}

} // namespace
