// A grid laid out right to left: the picture is the left-to-right one
// mirrored (texts still reading left to right), and the mouse, the keys,
// the editor, the screen points and the scroll bars follow the mirror.

#include "grid_test_util.h"

#include "platform/grid/inplace_edit.h"

#include "support/render_png.h"

#include <QScrollBar>

using namespace gridtest;

namespace {

class GridRightToLeft : public GridFixture<TStringGrid>
{
protected:
    void SetUp() override
    {
        GridFixture<TStringGrid>::SetUp();
        Grid->SetColCount(5);
        Grid->SetRowCount(6);
        Grid->SetDefaultColWidth(60);
        Grid->SetDefaultRowHeight(22);
    }
    void RightToLeft(bool on) { Grid->Handle()->setLayoutDirection(on ? Qt::RightToLeft : Qt::LeftToRight); }
    QImage Cells() { return RenderWidget(*Viewport(*Grid)); }
    int ClientW() const { return Grid->ClientRect().Width(); }
    // Where a client point of the grid shows in its window.
    QPoint Shown(QPoint p) const { return QPoint(ClientW() - 1 - p.x(), p.y()); }
};

TEST_F(GridRightToLeft, ThePictureIsTheLeftToRightOneMirrored)
{
    Grid->SetSelection(GridRect(2, 2, 3, 3));
    Grid->SetColWidths(1, 90); // columns of different widths
    const QImage ltr = Cells();
    RightToLeft(true);
    ASSERT_TRUE(Grid->UseRightToLeftOrientation());
    const QImage rtl = Cells();
    ASSERT_NE(ltr, ltr.mirrored(true, false));
    EXPECT_EQ(rtl, ltr.mirrored(true, false));
    // The fixed column stands at the right edge.
    EXPECT_EQ(QColorToTColor(rtl.pixelColor(ClientW() - 5, 40)), ColorToRGB(clBtnFace));
    RightToLeft(false);
    EXPECT_EQ(Cells(), ltr);
}

TEST_F(GridRightToLeft, TextsReadLeftToRightWhereTheirCellShows)
{
    Grid->SetCells(2, 1, QStringLiteral("Abc"));
    const QImage ltr = Cells();
    const int tw = Grid->Canvas()->TextWidth(QStringLiteral("Abc"));
    ASSERT_GT(tw, 4);
    const TRect r = Grid->CellRect(2, 1);
    RightToLeft(true);
    const QImage rtl = Cells();
    // The text's box (from 2 pixels inside the cell) stands mirrored, its
    // letters in their own order.
    const QRect box(r.Left + 2, r.Top, tw, r.Height());
    const QRect shown(ClientW() - box.right() - 1, r.Top, tw, r.Height());
    EXPECT_EQ(rtl.copy(shown), ltr.copy(box));
    EXPECT_NE(rtl.copy(shown), ltr.copy(box).mirrored(true, false));
}

TEST_F(GridRightToLeft, AClickSelectsTheCellDrawnUnderIt)
{
    RightToLeft(true);
    ShowFocused();
    const std::pair<int, int> cells[] = {{1, 1}, {4, 2}, {2, 5}, {3, 3}};
    for (auto [c, r] : cells) {
        ClickAt(*Grid, Shown(Middle(Grid->CellRect(c, r))));
        EXPECT_EQ(Grid->Col(), c) << c << "," << r;
        EXPECT_EQ(Grid->Row(), r) << c << "," << r;
    }
    // Near the right edge: the fixed column, not a cell to click.
    ClickAt(*Grid, QPoint(ClientW() - 3, 30));
    EXPECT_EQ(Grid->Col(), 3);
    // Screen points round trip through the mirror.
    const TPoint p(17, 40);
    const TPoint s = Grid->ClientToScreen(p);
    EXPECT_EQ(QPoint(s.X, s.Y), Viewport(*Grid)->mapToGlobal(Shown(QPoint(17, 40))));
    EXPECT_EQ(Grid->ScreenToClient(s), p);
    const TRect cell = Grid->CellRect(2, 3);
    const TRect screen = Grid->ClientRectToScreen(cell);
    EXPECT_EQ(screen.Width(), cell.Width());
    EXPECT_EQ(QPoint(screen.Left, screen.Top), Viewport(*Grid)->mapToGlobal(QPoint(ClientW() - cell.Right, cell.Top)));
}

TEST_F(GridRightToLeft, DraggingASelectionAndABorderFollowTheMirror)
{
    Grid->SetOptions(Grid->Options() + goColSizing);
    RightToLeft(true);
    ShowFocused();
    // A range drawn from (1, 1) over to (3, 2).
    Drag(*Grid, Shown(Middle(Grid->CellRect(1, 1))), Shown(Middle(Grid->CellRect(3, 2))));
    EXPECT_EQ(Grid->Selection(), GridRect(1, 1, 3, 2));
    // Column 2's border is on its left now: dragging it 20 pixels further
    // left widens the column by 20.
    const int border = Grid->CellRect(2, 0).Right;
    const QPoint from = Shown(QPoint(border, 5));
    Drag(*Grid, from, from - QPoint(20, 0));
    EXPECT_EQ(Grid->ColWidths(2), 80);
}

TEST_F(GridRightToLeft, TheArrowsMoveAsTheyPointOnTheScreen)
{
    RightToLeft(true);
    ShowFocused();
    Grid->FocusCell(2, 2, true);
    Key(Qt::Key_Left);
    EXPECT_EQ(Grid->Col(), 3) << "left of column 2 stands column 3";
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    EXPECT_EQ(Grid->Col(), 1);
    Key(Qt::Key_Down);
    EXPECT_EQ(Grid->Row(), 3);
    RightToLeft(false);
    Key(Qt::Key_Left);
    EXPECT_EQ(Grid->Col(), 1) << "not below the fixed column";
    Key(Qt::Key_Right);
    EXPECT_EQ(Grid->Col(), 2);
}

TEST_F(GridRightToLeft, TheEditorCoversItsCellWhereItShows)
{
    Grid->SetOptions(Grid->Options() + goEditing);
    RightToLeft(true);
    ShowFocused();
    Grid->FocusCell(2, 3, true);
    Key(Qt::Key_F2);
    TInplaceEdit *editor = Grid->InplaceEditor();
    ASSERT_TRUE(editor && editor->Visible());
    auto expected = [this] {
        const TRect r = Grid->CellRect(2, 3);
        return QRect(ClientW() - r.Right, r.Top, r.Width(), r.Height());
    };
    EXPECT_EQ(editor->Handle()->geometry(), expected());
    EXPECT_EQ(editor->Left(), Grid->CellRect(2, 3).Left) << "the editor's own bounds count from the left";
    // A narrower grid moves the mirrored editor with the right edge.
    Grid->SetBounds(10, 10, 340, 300);
    QApplication::processEvents();
    EXPECT_EQ(editor->Handle()->geometry(), expected());
    // Back to left to right: the editor stands over the cell again.
    RightToLeft(false);
    const TRect r = Grid->CellRect(2, 3);
    EXPECT_EQ(editor->Handle()->geometry(), QRect(r.Left, r.Top, r.Width(), r.Height()));
}

TEST_F(GridRightToLeft, TheHorizontalBarRunsFromTheRight)
{
    Grid->SetColCount(20);
    Grid->SetRowCount(40);
    RightToLeft(true);
    ShowFocused();
    QScrollBar *h = Grid->ScrollArea()->horizontalScrollBar();
    QScrollBar *v = Grid->ScrollArea()->verticalScrollBar();
    ASSERT_TRUE(Grid->ScrollBarVisible(SB_HORZ));
    // A bar laid out right to left shows its start at the right end.
    EXPECT_EQ(h->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(h->value(), h->minimum());
    // The vertical bar stands at the left, the cells beside it.
    EXPECT_LT(v->geometry().left(), Viewport(*Grid)->geometry().left());
    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_GT(Grid->LeftCol(), Grid->FixedCols()) << "a page towards the columns on the left";
    EXPECT_GT(h->value(), h->minimum());
}

} // namespace
