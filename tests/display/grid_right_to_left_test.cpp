// A table in a window read right to left, on the X server: its first
// column stands at the right edge, a real click selects the cell shown under
// the pointer, typing opens the editor over that cell, Left goes to the
// neighbour shown on the left (the next column) and the floating footer's
// cells stand under their columns.

#include "support/real_display.h"

#include "controls/grid/core/grid_aux_settings.h"
#include "controls/grid/loom_string_grid.h"
#include "controls/grid/windows/footer_panel.h"
#include "platform/grid/inplace_edit.h"
#include "platform/ui/form.h"

#include <QAbstractScrollArea>
#include <QTimer>
#include <gtest/gtest.h>

using namespace display;

namespace {

constexpr TColor Lime = 0x00FF00;
constexpr TColor Red = 0x0000FF;

bool Is(QRgb p, TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return qRed(p) == int(rgb & 0xFF) && qGreen(p) == int((rgb >> 8) & 0xFF) && qBlue(p) == int((rgb >> 16) & 0xFF);
}

// The first and last x of a colour along a row of an image (-1 when absent).
std::pair<int, int> Span(const QImage &image, int y, TColor c)
{
    std::pair<int, int> s{-1, -1};
    for (int x = 0; x < image.width(); ++x)
        if (Is(image.pixel(x, y), c)) {
            if (s.first < 0)
                s.first = x;
            s.second = x;
        }
    return s;
}

class DisplayGridRightToLeft : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

TEST_F(DisplayGridRightToLeft, CellsStandFromTheRightAndAnswerWhereTheyShow)
{
    TDisplayWorld world;
    auto *dialog = CreateNewForm<TForm>(nullptr);
    dialog->SetBorderStyle(bsSingle);
    dialog->SetPosition(poScreenCenter);
    dialog->SetClientWidth(460);
    dialog->SetClientHeight(260);
    dialog->Handle()->setLayoutDirection(Qt::RightToLeft);
    auto *grid = new TLoomStringGrid(dialog);
    grid->SetParent(dialog);
    grid->SetBounds(10, 10, 440, 240);
    grid->SetColCount(5);
    grid->SetRowCount(14);
    grid->SetFixedCols(0);
    grid->SetDefaultColWidth(80);
    grid->SetOptions(grid->Options() + goEditing);
    for (int r = 1; r < 14; ++r)
        grid->SetColors(0, r, Lime);
    grid->SetColors(2, 5, Red);
    grid->SetColors(2, 13, Red);
    grid->FloatingFooter()->SetVisible(true);

    QWidget *vp = grid->ScrollArea()->viewport();
    auto inDialog = [=](QWidget *w) { return QRect(w->mapTo(dialog->Handle(), QPoint(0, 0)), w->size()); };
    auto centre = [=](int c, int r) {
        const TRect s = grid->ClientRectToScreen(grid->CellRect(c, r));
        return QPoint((s.Left + s.Right) / 2, (s.Top + s.Bottom) / 2);
    };
    QString failure;
    QImage screen;
    QRect editorAt, cellAt;
    int colAfterLeft = -1;
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [=] { return Exposed(dialog->Handle()); })
        .Do([&] {
            const TScreenCheck check = Check_Screen(dialog->Handle(), QStringLiteral("grid-right-to-left"));
            failure = check.Failure;
            screen = check.Screen;
            Click_At(centre(2, 3));
        })
        .When(QStringLiteral("cell (2,3) current"), [=] { return grid->Col() == 2 && grid->Row() == 3; })
        .Do([] { Type_Text(QStringLiteral("7")); })
        .When(QStringLiteral("the editor open"),
              [=] { return grid->InplaceEditor() && grid->InplaceEditor()->Visible(); })
        .Do([&] {
            QWidget *e = grid->InplaceEditor()->Handle();
            editorAt = QRect(e->mapToGlobal(QPoint(0, 0)), e->size());
            const TRect s = grid->ClientRectToScreen(grid->CellRect(2, 3));
            cellAt = QRect(s.Left, s.Top, s.Width(), s.Height());
            Key(QStringLiteral("Escape"));
        })
        .When(QStringLiteral("the editor closed"), [=] { return !grid->InplaceEditor()->Visible(); })
        .Do([] { Key(QStringLiteral("Left")); })
        .When(QStringLiteral("the current cell moved"), [=] { return grid->Col() != 2; })
        .Do([&] {
            colAfterLeft = grid->Col();
            dialog->SetModalResult(mrOk);
        });
    road.Start();
    QTimer::singleShot(20000, dialog->Handle(), [dialog] {
        if (dialog->InModal())
            dialog->SetModalResult(mrAbort);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_FALSE(screen.isNull());

    // The first column: lime at the cell area's right edge, nowhere in its left half.
    const QRect cells = inDialog(vp);
    const TRect row2 = grid->CellRect(0, 2);
    const int y = cells.top() + (row2.Top + row2.Bottom) / 2;
    const auto lime = Span(screen, y, Lime);
    EXPECT_EQ(lime.second, cells.right()) << "column 0 ends at the right edge";
    // As wide as the column, less the line drawn on the cell's inner edge.
    EXPECT_NEAR(lime.second - lime.first + 1, grid->ColWidths(0) - 1, 1);
    for (int x = cells.left(); x < cells.center().x(); ++x)
        ASSERT_FALSE(Is(screen.pixel(x, y), Lime)) << x;

    // The editor stands over the clicked cell.
    EXPECT_TRUE(cellAt.contains(editorAt)) << "editor at " << editorAt.x() << ", cell at " << cellAt.x();
    EXPECT_GE(editorAt.width(), cellAt.width() - 2);

    // Left goes to the next column, the one shown on the left.
    EXPECT_EQ(colAfterLeft, 3);

    // The footer's column 2 under the cells' column 2.
    const TRect row5 = grid->CellRect(2, 5);
    const auto above = Span(screen, cells.top() + (row5.Top + row5.Bottom) / 2, Red);
    const QRect panel = inDialog(grid->FooterPanel()->Handle());
    const auto below = Span(screen, panel.center().y(), Red);
    ASSERT_GE(above.first, 0);
    ASSERT_GE(below.first, 0) << "the footer shows the red cell";
    EXPECT_NEAR(below.first, above.first, 2);
    EXPECT_NEAR(below.second, above.second, 2);
    delete dialog;
}

} // namespace
