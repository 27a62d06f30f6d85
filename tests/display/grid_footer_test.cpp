// A table with a floating footer on the X server: the footer row's text is
// on screen in the panel at the bottom of the cells, where the grid's own
// last row would be hidden, also after the cells scrolled; once the columns
// no longer fit, the footer stands whole above the horizontal scroll bar,
// left to right and right to left.

#include "support/real_display.h"

#include "controls/grid/windows/footer_panel.h"
#include "controls/grid/core/grid_aux_settings.h"
#include "controls/grid/loom_string_grid.h"
#include "platform/ui/form.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

using namespace display;

namespace {

class DisplayGridFooter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

// Pixels of the footer's text colour inside the panel's area of a client image.
int TextPixels(const QImage &image, const QRect &panel)
{
    int n = 0;
    for (int y = panel.top(); y <= panel.bottom() && y < image.height(); ++y)
        for (int x = panel.left(); x <= panel.right() && x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += qRed(p) > 160 && qGreen(p) < 90 && qBlue(p) < 90;
        }
    return n;
}

TEST_F(DisplayGridFooter, TheFooterRowsTextIsOnScreenWhileTheCellsScroll)
{
    TDisplayWorld world;
    auto *dialog = CreateNewForm<TForm>(nullptr);
    dialog->SetBorderStyle(bsSingle);
    dialog->SetPosition(poScreenCenter);
    dialog->SetClientWidth(420);
    dialog->SetClientHeight(220);
    auto *grid = new TLoomStringGrid(dialog);
    grid->SetParent(dialog);
    grid->SetBounds(10, 10, 400, 200);
    grid->SetColCount(4);
    grid->SetRowCount(40);
    for (int r = 1; r < 39; ++r)
        grid->SetCells(1, r, QStringLiteral("row %1").arg(r));
    grid->SetCells(1, 39, QStringLiteral("TOTAL"));
    // Only the footer row is red: the grid's own rows under the panel would
    // show black text.
    grid->OnGetCellColor = [](TObject *, int ARow, int, TGridDrawState, TBrush *, TFont *AFont) {
        if (ARow == 39)
            AFont->SetColor(0x0000FF);
    };
    grid->FloatingFooter()->SetVisible(true);
    TFooterPanel *panel = grid->FooterPanel();

    auto panelArea = [=] {
        QWidget *w = panel->Handle();
        return QRect(w->mapTo(dialog->Handle(), QPoint(0, 0)), w->size());
    };
    int shownAtTop = 0, shownScrolled = 0;
    QString failure;
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [=] { return Exposed(dialog->Handle()); })
        .Do([&] {
            const TScreenCheck check = Check_Screen(dialog->Handle(), QStringLiteral("grid-footer"));
            failure = check.Failure;
            shownAtTop = TextPixels(check.Screen, panelArea());
            grid->SetTopRow(20);
        })
        .When(QStringLiteral("the cells scrolled"), [=] { return grid->TopRow() == 20; })
        .Do([&] {
            const TScreenCheck check = Check_Screen(dialog->Handle(), QStringLiteral("grid-footer-scrolled"));
            if (failure.isEmpty())
                failure = check.Failure;
            shownScrolled = TextPixels(check.Screen, panelArea());
            dialog->SetModalResult(mrOk);
        });
    road.Start();
    QTimer::singleShot(20000, dialog->Handle(), [dialog] {
        if (dialog->InModal())
            dialog->SetModalResult(mrAbort);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_GT(panelArea().height(), 10);
    EXPECT_GT(shownAtTop, 10) << "the footer text is not on screen";
    EXPECT_GT(shownScrolled, 10) << "the footer text is not on screen after scrolling";
    delete dialog;
}

// The rows of an area of an image that hold pixels of the footer's text.
std::pair<int, int> TextRows(const QImage &image, const QRect &area)
{
    std::pair<int, int> rows{-1, -1};
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 160 && qGreen(p) < 90 && qBlue(p) < 90) {
                if (rows.first < 0)
                    rows.first = y;
                rows.second = y;
                break;
            }
        }
    return rows;
}

class DisplayGridFooterAboveBar : public DisplayGridFooter, public ::testing::WithParamInterface<bool>
{
};

// The footer row's text is grabbed while the columns fit; then columns are
// added until they no longer fit and the horizontal bar shows: the panel
// stands on the bar's top edge, its text as whole as before (the same rows
// of pixels, the same count), and no pixel of it under the bar.
TEST_P(DisplayGridFooterAboveBar, TheFooterStandsWholeAboveTheHorizontalBar)
{
    const bool rightToLeft = GetParam();
    TDisplayWorld world;
    auto *dialog = CreateNewForm<TForm>(nullptr);
    dialog->SetBorderStyle(bsSingle);
    dialog->SetPosition(poScreenCenter);
    dialog->SetClientWidth(420);
    dialog->SetClientHeight(220);
    if (rightToLeft)
        dialog->Handle()->setLayoutDirection(Qt::RightToLeft);
    auto *grid = new TLoomStringGrid(dialog);
    grid->SetParent(dialog);
    grid->SetBounds(10, 10, 400, 200);
    grid->SetColCount(4);
    grid->SetRowCount(40);
    grid->SetDefaultColWidth(80);
    for (int c = 1; c < 12; ++c)
        grid->SetCells(c, 39, QStringLiteral("TOTAL"));
    grid->OnGetCellColor = [](TObject *, int ARow, int, TGridDrawState, TBrush *, TFont *AFont) {
        if (ARow == 39)
            AFont->SetColor(0x0000FF);
    };
    grid->FloatingFooter()->SetVisible(true);
    TFooterPanel *panel = grid->FooterPanel();
    QScrollBar *bar = grid->ScrollArea()->horizontalScrollBar();

    auto inDialog = [=](QWidget *w) { return QRect(w->mapTo(dialog->Handle(), QPoint(0, 0)), w->size()); };
    QImage fitting, scrolled;
    QRect panelBefore, panelAfter, barArea;
    QString failure;
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [=] { return Exposed(dialog->Handle()); })
        .Do([&] {
            const TScreenCheck check = Check_Screen(dialog->Handle(), QStringLiteral("grid-footer-fitting"));
            failure = check.Failure;
            fitting = check.Screen;
            panelBefore = inDialog(panel->Handle());
            grid->SetColCount(12);
        })
        .When(QStringLiteral("the horizontal bar shown"), [=] { return bar->isVisible() && !bar->visibleRegion().isEmpty(); })
        .Do([&] {
            const TScreenCheck check = Check_Screen(dialog->Handle(), QStringLiteral("grid-footer-above-bar"));
            if (failure.isEmpty())
                failure = check.Failure;
            scrolled = check.Screen;
            panelAfter = inDialog(panel->Handle());
            barArea = inDialog(bar);
            dialog->SetModalResult(mrOk);
        });
    road.Start();
    QTimer::singleShot(20000, dialog->Handle(), [dialog] {
        if (dialog->InModal())
            dialog->SetModalResult(mrAbort);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_FALSE(fitting.isNull());
    ASSERT_FALSE(scrolled.isNull());
    EXPECT_EQ(panelAfter.height(), panelBefore.height()) << "the footer keeps its height";
    EXPECT_EQ(panelAfter.bottom() + 1, barArea.top()) << "the footer stands on the bar";
    // The text of the footer cells in the panel's area, before and after:
    // the same rows of pixels, none cut away by the bar.
    const QRect before(panelBefore.left(), panelBefore.top(), panelBefore.width(), panelBefore.height());
    const QRect after(panelAfter.left(), panelAfter.top(), panelAfter.width(), panelAfter.height());
    const auto rowsBefore = TextRows(fitting, before);
    const auto rowsAfter = TextRows(scrolled, after);
    ASSERT_GE(rowsBefore.first, 0) << "the footer text is on screen while the columns fit";
    ASSERT_GE(rowsAfter.first, 0) << "the footer text is on screen above the bar";
    EXPECT_EQ(rowsAfter.first - after.top(), rowsBefore.first - before.top());
    EXPECT_EQ(rowsAfter.second - after.top(), rowsBefore.second - before.top());
    EXPECT_EQ(TextRows(scrolled, barArea).first, -1) << "no footer text under the bar";
    // Four columns of "TOTAL" showed before; at least as many show now.
    EXPECT_GE(TextPixels(scrolled, after), TextPixels(fitting, before));
    delete dialog;
}

INSTANTIATE_TEST_SUITE_P(Directions, DisplayGridFooterAboveBar, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("RightToLeft") : std::string("LeftToRight");
                         });

} // namespace
