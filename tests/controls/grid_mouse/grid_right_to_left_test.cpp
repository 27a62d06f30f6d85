// The table control read right to left: its cells (colours, lines, merged
// areas, the fixed column) stand mirrored, texts keep their letters' order
// and turn their alignment round, and clicks, anchors, arrows and the editor
// meet the cells where they are painted. NoRTLOrientation keeps the cells
// from the left.

#include "platform/grid/grid_test_util.h"

#include "controls/grid/loom_string_grid.h"

#include "platform/grid/inplace_edit.h"
#include "support/render_png.h"

#include <QApplication>

using namespace gridtest;

namespace {

constexpr TColor Lime = 0x00FF00;
constexpr TColor Red = 0x0000FF;

class GridRightToLeftCells : public UiTest
{
public:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 600, 400);
        Grid = new TLoomStringGrid(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(10, 10, 520, 300);
        Grid->SetColCount(6);
        Grid->SetRowCount(9);
        Grid->SetDefaultColWidth(70);
        Grid->SetDefaultRowHeight(22);
        ShowActive(Form);
        Grid->SetFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        delete Form;
        UiTest::TearDown();
    }
    void RightToLeft(bool on)
    {
        Grid->Handle()->setLayoutDirection(on ? Qt::RightToLeft : Qt::LeftToRight);
        QApplication::processEvents();
    }
    QImage Cells() { return RenderWidget(*Viewport(*Grid)); }
    int ClientW() const { return Grid->ClientRect().Width(); }
    TRect Rect(int c, int r) const { return Grid->TCustomGrid::CellRect(c, r); }
    // A client rectangle (a point) of the grid where it shows right to left.
    QRect Shown(const TRect &r) const { return QRect(ClientW() - r.Right, r.Top, r.Width(), r.Height()); }
    QPoint Shown(QPoint p) const { return QPoint(ClientW() - 1 - p.x(), p.y()); }
    static int Count(const QImage &img, const QRect &area, TColor c)
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += QColorToTColor(img.pixelColor(x, y)) == ColorToRGB(c);
        return n;
    }

    TForm *Form = nullptr;
    TLoomStringGrid *Grid = nullptr;
};

TEST_F(GridRightToLeftCells, WithoutTextsThePictureIsTheLeftToRightOneMirrored)
{
    Grid->SetColors(2, 2, Lime);
    Grid->MergeCells(3, 4, 2, 3);
    Grid->SetColors(3, 4, Red);
    Grid->SetColWidths(4, 110);
    Grid->TCustomGrid::FocusCell(1, 6, true);
    const QImage ltr = Cells();
    RightToLeft(true);
    const QImage rtl = Cells();
    ASSERT_NE(ltr, ltr.mirrored(true, false));
    EXPECT_EQ(rtl, ltr.mirrored(true, false));
    // The merged area shows whole, as far from the right edge as it stood
    // from the left.
    const TRect area(Rect(3, 4).Left, Rect(3, 4).Top, Rect(4, 6).Right, Rect(4, 6).Bottom);
    const QRect inner = Shown(area).adjusted(3, 3, -3, -3);
    EXPECT_EQ(Count(rtl, inner, Red), inner.width() * inner.height());
}

TEST_F(GridRightToLeftCells, ATextKeepsItsLettersAndTurnsItsAlignmentRound)
{
    const QString text = QStringLiteral("Abc");
    Grid->SetCells(2, 3, text);
    Grid->SetCells(3, 3, text);
    Grid->SetAlignments(3, 3, taRightJustify);
    const QImage ltr = Cells();
    RightToLeft(true);
    const QImage rtl = Cells();
    // Each cell's picture, taken where the cell shows: the left-aligned text
    // stands at the cell's right edge, the right-aligned one at its left edge,
    // and both read as they read left to right.
    for (int c : {2, 3}) {
        const QImage before = ltr.copy(Rect(c, 3).ToQRect());
        const QImage after = rtl.copy(Shown(Rect(c, 3)));
        // The ink of the text: its columns, from the cell's left edge.
        auto inkColumns = [](const QImage &img) {
            std::vector<int> cols;
            for (int x = 0; x < img.width(); ++x)
                for (int y = 2; y < img.height() - 2; ++y)
                    if (QColorToTColor(img.pixelColor(x, y)) == ColorToRGB(clBlack)) {
                        cols.push_back(x);
                        break;
                    }
            return cols;
        };
        const std::vector<int> was = inkColumns(before);
        const std::vector<int> is = inkColumns(after);
        ASSERT_FALSE(was.empty()) << c;
        ASSERT_EQ(was.size(), is.size()) << c;
        const int w = before.width();
        // Mirrored in the cell: the gap to one edge becomes the gap to the
        // other (up to the letters' side bearings: the box is mirrored, the
        // ink inside it is not).
        EXPECT_NEAR(is.front(), w - 1 - was.back(), 3) << c;
        EXPECT_NEAR(is.back(), w - 1 - was.front(), 3) << c;
        // Upright: the same letters, shifted, not reversed.
        const int shift = is.front() - was.front();
        EXPECT_EQ(after.copy(was.front() + shift, 0, was.back() - was.front() + 1, after.height()),
                  before.copy(was.front(), 0, was.back() - was.front() + 1, before.height()))
            << c;
    }
}

TEST_F(GridRightToLeftCells, ACheckBoxStandsMirroredAndKeepsItsLook)
{
    Grid->AddCheckBox(2, 4, true, false);
    const QImage ltr = Cells();
    RightToLeft(true);
    const QImage rtl = Cells();
    // The cell without its grid lines (right and bottom edge left to right,
    // left and bottom edge right to left).
    const TRect r = Rect(2, 4);
    const QImage before = ltr.copy(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
    const QRect shown = Shown(r);
    const QImage after = rtl.copy(shown.left() + 1, shown.top(), shown.width() - 1, shown.height() - 1);
    auto ink = [](const QImage &img) {
        QRect box;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect was = ink(before);
    const QRect is = ink(after);
    ASSERT_FALSE(was.isEmpty());
    // Mirrored in the cell (centred in its place, the odd pixel goes the
    // same way in either direction).
    EXPECT_NEAR(is.left(), before.width() - 1 - was.right(), 1) << "the box stands mirrored in the cell";
    EXPECT_EQ(after.copy(is), before.copy(was)) << "and looks as it does left to right";
    EXPECT_NE(before.copy(was), before.copy(was).mirrored(true, false));
}

TEST_F(GridRightToLeftCells, AClickSelectsTheCellDrawnThereAndAMergedAreaItsBaseCell)
{
    Grid->MergeCells(3, 4, 2, 2);
    RightToLeft(true);
    const std::pair<int, int> cells[] = {{1, 1}, {5, 2}, {2, 7}};
    for (auto [c, r] : cells) {
        ClickAt(*Grid, Shown(Rect(c, r)).center());
        EXPECT_EQ(Grid->Col(), c) << c << "," << r;
        EXPECT_EQ(Grid->Row(), r) << c << "," << r;
    }
    ClickAt(*Grid, Shown(Rect(4, 5)).center());
    EXPECT_EQ(Grid->Col(), 3);
    EXPECT_EQ(Grid->Row(), 4);
}

TEST_F(GridRightToLeftCells, AnAnchorIsHitWhereItIsPainted)
{
    Grid->SetColWidths(2, 160);
    Grid->SetCells(2, 3, QStringLiteral("<a href=\"go\">link</a>"));
    std::vector<QString> anchors;
    Grid->OnAnchorClick = [&](TObject *, int, int, const QString &a, bool &autoHandle) {
        anchors.push_back(a);
        autoHandle = false;
    };
    RightToLeft(true);
    const QImage rtl = Cells();
    const QRect cell = Shown(Rect(2, 3));
    // The link's ink, in the mirrored cell.
    int first = -1;
    for (int x = cell.left(); x <= cell.right() && first < 0; ++x)
        for (int y = cell.top() + 2; y < cell.bottom() - 2; ++y)
            if (QColorToTColor(rtl.pixelColor(x, y)) == ColorToRGB(Grid->URLColor())) {
                first = x;
                break;
            }
    ASSERT_GE(first, 0) << "the link is painted in the cell";
    ClickAt(*Grid, QPoint(first + 4, cell.center().y()));
    EXPECT_EQ(anchors, std::vector<QString>{QStringLiteral("go")});
    // The same place unmirrored holds no text.
    ClickAt(*Grid, QPoint(ClientW() - 1 - (first + 4), cell.center().y()));
    EXPECT_EQ(anchors.size(), 1u);
}

TEST_F(GridRightToLeftCells, LeftGoesToTheNeighbourShownOnTheLeftAndOverMergedAreas)
{
    Grid->MergeCells(3, 2, 2, 1);
    RightToLeft(true);
    Grid->TCustomGrid::FocusCell(2, 2, true);
    Key(Qt::Key_Left);
    EXPECT_EQ(Grid->Col(), 3) << "into the merged area, at its base";
    Key(Qt::Key_Left);
    EXPECT_EQ(Grid->Col(), 5) << "past the merged area's far edge";
    Key(Qt::Key_Right);
    EXPECT_EQ(Grid->Col(), 3);
    Key(Qt::Key_Right);
    EXPECT_EQ(Grid->Col(), 2);
    EXPECT_EQ(Grid->Row(), 2);
}

TEST_F(GridRightToLeftCells, TypingOpensTheEditorOverTheCellWhereItShows)
{
    Grid->SetOptions(Grid->Options() + goEditing);
    RightToLeft(true);
    Grid->TCustomGrid::FocusCell(2, 5, true);
    Key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    TInplaceEdit *editor = Grid->InplaceEditor();
    ASSERT_TRUE(editor && editor->Visible());
    const QRect cell = Shown(Rect(2, 5));
    const QRect at = editor->Handle()->geometry();
    EXPECT_TRUE(cell.contains(at)) << "editor " << at.x() << "," << at.width() << " cell " << cell.x() << ","
                                   << cell.width();
    EXPECT_GE(at.width(), cell.width() - 2);
    EXPECT_EQ(at.right(), cell.right()) << "the line on the cell's left edge stays visible";
    Key(Qt::Key_Return);
    EXPECT_EQ(Grid->Cells(2, 5), QStringLiteral("x"));
}

TEST_F(GridRightToLeftCells, NoRTLOrientationKeepsTheCellsFromTheLeft)
{
    Grid->SetColors(2, 2, Lime);
    Grid->SetCells(3, 3, QStringLiteral("Abc"));
    Grid->SetNoRTLOrientation(true);
    RightToLeft(true);
    EXPECT_TRUE(Grid->UseRightToLeftAlignment());
    EXPECT_FALSE(Grid->UseRightToLeftOrientation());
    const QImage img = Cells();
    const QRect lime = Rect(2, 2).ToQRect().adjusted(3, 3, -3, -3);
    EXPECT_EQ(Count(img, lime, Lime), lime.width() * lime.height());
    // The text reads right to left: it stands at its cell's right edge.
    const QRect cell = Rect(3, 3).ToQRect();
    EXPECT_EQ(Count(img, QRect(cell.left(), cell.top(), cell.width() / 2, cell.height()), clBlack), 0);
    EXPECT_GT(Count(img, QRect(cell.center().x(), cell.top(), cell.width() / 2, cell.height()), clBlack), 0);
    ClickAt(*Grid, Middle(Rect(4, 6)));
    EXPECT_EQ(Grid->Col(), 4);
    // Taking the orientation back mirrors the cells.
    Grid->SetNoRTLOrientation(false);
    const QImage mirrored = Cells();
    EXPECT_EQ(Count(mirrored, Shown(Rect(2, 2)).adjusted(3, 3, -3, -3), Lime), lime.width() * lime.height());
}

} // namespace
