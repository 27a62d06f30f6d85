// A table with a floating footer on the X server: the footer row's text is
// on screen in the panel at the bottom of the cells, where the grid's own
// last row would be hidden, also after the cells scrolled.

#include "support/real_display.h"

#include "controls/grid/windows/footer_panel.h"
#include "controls/grid/core/grid_aux_settings.h"
#include "controls/grid/loom_string_grid.h"
#include "platform/ui/form.h"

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

} // namespace
