// The windows the table floats over its cells: the glowing frame around the
// cell being edited (where it shows, that it follows its cell, when it goes)
// and the arrows at the target of a column or row being moved.

#include "platform/grid/grid_test_util.h"

#include "controls/grid/core/column_grid.h"
#include "controls/grid/paint/grid_overlay_windows.h"

#include "platform/ui/stdctrls.h"

#include <QApplication>
#include <QRegion>
#include <QScrollBar>

using namespace gridtest;

namespace {

class GridOverlays : public UiTest
{
public:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(30, 40, 1000, 400);
        Grid = MakeGrid(Form, 10);
        ShowActive(Form);
        Grid->SetFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        delete Form;
        UiTest::TearDown();
    }
    static TLoomColumnGrid *MakeGrid(TForm *Host, int Left)
    {
        auto *g = new TLoomColumnGrid(Host);
        g->SetParent(Host);
        g->SetBounds(Left, 10, 480, 300);
        g->SetColCount(6);
        g->SetRowCount(10);
        g->SetDefaultColWidth(80);
        g->SetDefaultRowHeight(20);
        g->SetOptions(g->Options() + goEditing);
        g->FocusHelper()->SetEnabled(true);
        for (int c = 0; c < 6; ++c)
            for (int r = 0; r < 10; ++r)
                g->SetCells(c, r, QStringLiteral("%1/%2").arg(c).arg(r));
        return g;
    }
    // The screen rectangle of a cell.
    QRect ScreenCell(TLoomStringGrid *g, int c, int r) const
    {
        const TRect R = g->CellRect(c, r);
        const TPoint p = g->ClientToScreen(TPoint(R.Left, R.Top));
        return QRect(p.X, p.Y, R.Width(), R.Height());
    }
    QRect FrameRect(TLoomStringGrid *g) const
    {
        TGridFocusWindow *f = g->FocusWindow();
        return f ? QRect(f->Left(), f->Top(), f->Width(), f->Height()) : QRect();
    }
    bool FrameShown(TLoomStringGrid *g) const
    {
        return g->FocusWindow() && g->FocusWindow()->Visible() && g->FocusWindow()->Handle()->isVisible();
    }
    void EditCell(TLoomStringGrid *g, int c, int r)
    {
        ClickCell(*g, c, r);
        Key(Qt::Key_F2);
        QApplication::processEvents();
    }

    TForm *Form = nullptr;
    TLoomColumnGrid *Grid = nullptr;
};

// ---- the focus frame ------------------------------------------------------------------------

TEST_F(GridOverlays, TheFrameRingsTheEditedCellFourPixelsOut)
{
    EditCell(Grid, 2, 3);
    ASSERT_TRUE(Grid->EditorMode());
    ASSERT_TRUE(FrameShown(Grid));
    EXPECT_EQ(TLoomStringGrid::FocusFrameGrid(), Grid);
    const QRect cell = ScreenCell(Grid, 2, 3);
    ASSERT_EQ(cell.size(), QSize(80, 20));
    EXPECT_EQ(FrameRect(Grid), QRect(cell.x() - 4, cell.y() - 4, 89, 29));

    // The window's shape is the ring: 4 pixels at the left and top, 5 at the
    // right and bottom; the cell itself stays uncovered.
    const QRegion shape = Grid->FocusWindow()->Handle()->mask();
    for (const QPoint p : {QPoint(0, 0), QPoint(3, 14), QPoint(40, 3), QPoint(84, 14), QPoint(88, 28), QPoint(40, 24)})
        EXPECT_TRUE(shape.contains(p)) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(4, 4), QPoint(40, 14), QPoint(83, 23)})
        EXPECT_FALSE(shape.contains(p)) << p.x() << "," << p.y();

    // The glow: a light blue over what lies under the window, strongest on
    // the blurred frame line, at an opacity of 230.
    TGridFocusWindow &f = *Grid->FocusWindow();
    EXPECT_TRUE(f.Layered());
    EXPECT_EQ(f.LayerOpacity(), 230);
    const QImage layer = f.Layer();
    ASSERT_EQ(layer.size(), QSize(89, 29));
    const QRgb onLine = layer.pixel(4, 14);
    EXPECT_GT(qAlpha(onLine), 100);
    EXPECT_GT(qBlue(onLine), qRed(onLine)) << "blue outweighs red in the glow colour";
    EXPECT_LT(qAlpha(layer.pixel(44, 14)), 20) << "little inside the frame line";
    EXPECT_LT(qAlpha(layer.pixel(0, 0)), qAlpha(onLine)) << "the glow fades outwards";
    const QImage shown = f.Composed();
    EXPECT_LT(qRed(shown.pixel(4, 14)), qBlue(shown.pixel(4, 14)));
}

TEST_F(GridOverlays, TheFrameFollowsItsCellWhenTheFormMoves)
{
    EditCell(Grid, 1, 2);
    ASSERT_TRUE(FrameShown(Grid));
    Form->SetBounds(Form->Left() + 37, Form->Top() + 21, Form->Width(), Form->Height());
    QApplication::processEvents();
    const QRect cell = ScreenCell(Grid, 1, 2);
    EXPECT_EQ(FrameRect(Grid).topLeft(), cell.topLeft() - QPoint(4, 4));

    // A wider column while the frame shows: the frame takes the new size.
    Grid->SetColWidths(1, 120);
    QApplication::processEvents();
    Grid->MoveFocusWindow();
    EXPECT_EQ(FrameRect(Grid).size(), QSize(129, 29));
}

TEST_F(GridOverlays, TheFrameGoesWhenTheEditEnds)
{
    struct TCase
    {
        const char *Name;
        std::function<void(GridOverlays &)> End;
    };
    const std::vector<TCase> cases = {
        {"Enter with the text unchanged", [](GridOverlays &) { Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); }},
        {"Enter with a new text",
         [](GridOverlays &) {
             TypeText(QStringLiteral("x"));
             Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
         }},
        {"Escape", [](GridOverlays &) { Key(Qt::Key_Escape); }},
        {"the form hidden", [](GridOverlays &t) { t.Form->Hide(); }},
    };
    for (const TCase &c : cases) {
        ShowActive(Form);
        EditCell(Grid, 2, 2);
        ASSERT_TRUE(FrameShown(Grid)) << c.Name;
        c.End(*this);
        QApplication::processEvents();
        EXPECT_FALSE(FrameShown(Grid)) << c.Name;
        EXPECT_EQ(TLoomStringGrid::FocusFrameGrid(), nullptr) << c.Name;
    }

    // A refused value keeps the editor and its frame on the cell.
    ShowActive(Form);
    Grid->OnCellValidate = [](TObject *, int, int, QString &, bool &valid) { valid = false; };
    EditCell(Grid, 3, 3);
    TypeText(QStringLiteral("y"));
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::processEvents();
    EXPECT_TRUE(FrameShown(Grid));
}

TEST_F(GridOverlays, OnlyTheLastFrameShownIsTrackedAndAGoneGridIsForgotten)
{
    // Without the helper no frame is made at all.
    Grid->FocusHelper()->SetEnabled(false);
    EditCell(Grid, 1, 1);
    EXPECT_FALSE(FrameShown(Grid));
    Key(Qt::Key_Escape);
    Grid->FocusHelper()->SetEnabled(true);

    TLoomColumnGrid *other = MakeGrid(Form, 500);
    QApplication::processEvents();
    EditCell(Grid, 1, 1);
    EditCell(other, 2, 2);
    EXPECT_EQ(TLoomStringGrid::FocusFrameGrid(), other);
    // The first grid lost its edit (and its frame) to the second; hiding it
    // again must not stop the second frame from following its cell.
    Grid->HideFocusWindow();
    EXPECT_EQ(TLoomStringGrid::FocusFrameGrid(), other);
    Form->SetBounds(Form->Left() + 10, Form->Top(), Form->Width(), Form->Height());
    QApplication::processEvents();
    EXPECT_EQ(FrameRect(other).topLeft(), ScreenCell(other, 2, 2).topLeft() - QPoint(4, 4));

    delete other;
    EXPECT_EQ(TLoomStringGrid::FocusFrameGrid(), nullptr);
    Form->SetBounds(Form->Left() + 10, Form->Top(), Form->Width(), Form->Height());
    QApplication::processEvents(); // no tracking of a grid that is gone
}

// ---- the move arrows ----------------------------------------------------------------------

TEST_F(GridOverlays, ArrowsMarkTheTargetOfAColumnMove)
{
    Grid->SetOptions(Grid->Options() + goColMoving - goEditing);
    Grid->SetArrowColor(TColor(0x0000FF));
    const TRect from = Grid->CellRect(3, 0);
    MouseAt(*Grid, QEvent::MouseButtonPress, Middle(from), Qt::LeftButton);
    struct TStep
    {
        int Target;
        bool LeftEdge; // a target left of the moved column: the arrows at its left edge
    };
    for (const TStep s : {TStep{1, true}, TStep{4, false}, TStep{3, false}, TStep{2, true}}) {
        // (a few pixels off the middle: a move back onto the press point
        // itself is no move)
        MouseAt(*Grid, QEvent::MouseMove, Middle(Grid->CellRect(s.Target, 0)) + QPoint(3, 1), Qt::LeftButton);
        const QRect h = ScreenCell(Grid, s.Target, 0);
        TArrowWindow *up = Grid->ArrowWindow(0);
        TArrowWindow *down = Grid->ArrowWindow(1);
        ASSERT_TRUE(up && down);
        EXPECT_TRUE(up->Visible() && down->Visible()) << s.Target;
        const int left = s.LeftEdge ? h.left() - 5 : h.left() + h.width() - 5;
        EXPECT_EQ(QPoint(up->Left(), up->Top()), QPoint(left, h.top() + h.height())) << s.Target;
        EXPECT_EQ(QPoint(down->Left(), down->Top()), QPoint(left, h.top() - 8)) << s.Target;
        EXPECT_EQ(up->Color(), TColor(0x0000FF));
    }
    // Over the row header column (not a movable target): no arrows.
    MouseAt(*Grid, QEvent::MouseMove, Middle(Grid->CellRect(0, 0)), Qt::LeftButton);
    EXPECT_FALSE(Grid->ArrowWindow(0)->Visible());
    MouseAt(*Grid, QEvent::MouseMove, Middle(Grid->CellRect(4, 0)), Qt::LeftButton);
    EXPECT_TRUE(Grid->ArrowWindow(0)->Visible());
    MouseAt(*Grid, QEvent::MouseButtonRelease, Middle(Grid->CellRect(4, 0)), Qt::NoButton);
    QApplication::processEvents();
    EXPECT_FALSE(Grid->ArrowWindow(0)->Visible());
    EXPECT_FALSE(Grid->ArrowWindow(1)->Visible());
    EXPECT_EQ(Grid->Cells(4, 1), QStringLiteral("3/1")) << "the column moved";
}

TEST_F(GridOverlays, ArrowsMarkTheTargetOfARowMove)
{
    Grid->SetOptions(Grid->Options() + goRowMoving - goEditing);
    const TRect from = Grid->CellRect(0, 5);
    MouseAt(*Grid, QEvent::MouseButtonPress, Middle(from), Qt::LeftButton);
    struct TStep
    {
        int Target;
        bool Above; // a target above the moved row: the arrows at its top edge
    };
    for (const TStep s : {TStep{2, true}, TStep{7, false}}) {
        MouseAt(*Grid, QEvent::MouseMove, Middle(Grid->CellRect(0, s.Target)), Qt::LeftButton);
        const QRect c = ScreenCell(Grid, 0, s.Target);
        TArrowWindow *left = Grid->ArrowWindow(2);
        TArrowWindow *right = Grid->ArrowWindow(3);
        ASSERT_TRUE(left && right);
        EXPECT_TRUE(left->Visible() && right->Visible()) << s.Target;
        const int top = s.Above ? c.top() - 5 : c.top() + c.height() - 5;
        EXPECT_EQ(QPoint(left->Left(), left->Top()), QPoint(c.left() - 10, top)) << s.Target;
        EXPECT_EQ(QPoint(right->Left(), right->Top()), QPoint(c.left() + c.width(), top)) << s.Target;
    }
    MouseAt(*Grid, QEvent::MouseButtonRelease, Middle(Grid->CellRect(0, 7)), Qt::NoButton);
    QApplication::processEvents();
    EXPECT_FALSE(Grid->ArrowWindow(2)->Visible());
    EXPECT_EQ(Grid->Cells(1, 7), QStringLiteral("1/5")) << "the row moved";
}

// ---- the live scroll bar of a cell -------------------------------------------------------

TEST_F(GridOverlays, ACellsScrollBarComesAliveUnderTheMouseAndScrollsTheCell)
{
    Grid->SetOptions(Grid->Options() - goEditing);
    Grid->AddScrollBar(2, 3, false);
    Grid->SetScrollProp(2, 3, {20, 100});
    Grid->AddScrollBar(3, 3, false); // page as large as its range: nothing to scroll
    Grid->SetScrollProp(3, 3, {100, 100});
    std::vector<QString> events;
    Grid->OnScrollCell = [&](TObject *, int c, int r, int pos, int lo, int hi) {
        events.push_back(QStringLiteral("%1,%2 %3 %4..%5").arg(c).arg(r).arg(pos).arg(lo).arg(hi));
    };
    MouseAt(*Grid, QEvent::MouseMove, Middle(Grid->CellRect(2, 3)), Qt::NoButton);
    TScrollBar *bar = Grid->CellScrollBar();
    ASSERT_TRUE(bar && bar->Visible());
    const TRect R = Grid->CellRect(2, 3);
    const int g = Grid->GridLineWidth();
    EXPECT_EQ(TRect(bar->Left(), bar->Top(), bar->Left() + bar->Width(), bar->Top() + bar->Height()),
              TRect(R.Right - 17 - g, R.Top + g, R.Right - g, R.Bottom - g));

    struct TStep
    {
        QAbstractSlider::SliderAction Action;
        int Position;
        bool Event;
    };
    const TStep steps[] = {
        {QAbstractSlider::SliderSingleStepAdd, 10, true},  {QAbstractSlider::SliderPageStepAdd, 100, true},
        {QAbstractSlider::SliderSingleStepAdd, 100, false}, // at the maximum: no change, no event
        {QAbstractSlider::SliderSingleStepSub, 90, true},  {QAbstractSlider::SliderPageStepSub, 0, true},
        {QAbstractSlider::SliderSingleStepSub, 0, false},
    };
    for (const TStep &st : steps) {
        const size_t before = events.size();
        bar->Widget()->triggerAction(st.Action);
        EXPECT_EQ(Grid->GetScrollPosition(2, 3), st.Position) << int(st.Action);
        EXPECT_EQ(events.size(), before + (st.Event ? 1 : 0)) << int(st.Action);
    }
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), QStringLiteral("2,3 10 0..100"));

    // A cell whose page shows everything gets no live bar; a plain cell
    // hides it.
    MouseAt(*Grid, QEvent::MouseMove, Middle(Grid->CellRect(3, 3)), Qt::NoButton);
    MouseAt(*Grid, QEvent::MouseMove, Middle(Grid->CellRect(1, 1)), Qt::NoButton);
    EXPECT_FALSE(bar->Visible());
    MouseAt(*Grid, QEvent::MouseMove, Middle(Grid->CellRect(3, 3)), Qt::NoButton);
    EXPECT_FALSE(bar->Visible());
}

} // namespace
