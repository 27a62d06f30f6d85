// The floating footer's panel: where it sits and how high, what it paints in
// each style (lined up with the grid's columns, also scrolled), its template
// text, clicks and hints; the footer row as a cell the user cannot move to;
// the snapshot a click takes of its cell; the colours of an active platform
// style; the module's shutdown.

#include "platform/grid/grid_test_util.h"

#include "controls/grid/windows/footer_panel.h"
#include "controls/grid/core/grid_aux_settings.h"
#include "controls/grid/core/grid_module.h"
#include "controls/grid/loom_string_grid.h"

#include "platform/ui/messages.h"
#include "platform/ui/style_manager.h"

#include <QApplication>
#include <QWidget>

using namespace gridtest;

namespace {

// Exercises the floating footer of a string grid through its settings, real mouse and key events,
// and images of the panel in which pixels of known colours are counted. The Footer fixture builds
// a grid on a form that is not yet shown; a test sets up what it needs, calls Show to get layout
// and painting done, and then measures. Positions are compared with the grid's own CellRect, so
// the expectations follow the real column widths. StyleColours adds the resetting of the active
// style, which all grids share, and the last test checks the module's start and shutdown without a
// grid.
constexpr TColor Red = 0x0000FF;
constexpr TColor Lime = 0x00FF00;
constexpr TColor Blue = 0xFF0000;

// Turns a TColor, with red in the low byte, into Qt's order with red in the high byte: 0x0000FF
// becomes qRgb(255, 0, 0). Without this, red and blue would be swapped in the pixel counts.
QRgb Rgb(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// 6 columns x 12 rows, one fixed row and column, the last row the footer row
// with "Total" in column 1 and "42" in column 2.
class Footer : public UiTest
{
protected:
    // The loop stops at row 10, so in the footer row only columns 1 and 2 hold text. Tests rely on
    // column 5 being empty there.
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 600, 400);
        Grid = new TLoomStringGrid(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(10, 10, 500, 300);
        Grid->SetColCount(6);
        Grid->SetRowCount(12);
        for (int c = 0; c < 6; ++c)
            for (int r = 0; r < 11; ++r)
                Grid->SetCells(c, r, QStringLiteral("%1/%2").arg(c).arg(r));
        Grid->SetCells(1, 11, QStringLiteral("Total"));
        Grid->SetCells(2, 11, QStringLiteral("42"));
        Grid->FloatingFooter()->SetVisible(true);
        Panel = Grid->FooterPanel();
    }
    // The form owns the grid, so deleting it frees the grid and its panel too. Grid and Panel must
    // not be used after this.
    void TearDown() override
    {
        delete Form;
        UiTest::TearDown();
    }
    // Handles the waiting events after showing, so that layout is finished before a test reads
    // positions or sizes.
    void Show()
    {
        ShowActive(Form);
        QApplication::processEvents();
    }
    // The panel as it paints itself.
    QImage PanelImage()
    {
        QWidget *w = Panel->Handle();
        QImage image(w->size(), QImage::Format_RGB32);
        // Gives the image a defined content first; a pixel the panel leaves unpainted stays black
        // and cannot pass for one of the bright test colours.
        image.fill(Qt::black);
        w->render(&image);
        return image;
    }
    // Clips the area to the image, so an area that reaches past the edge is allowed. QRect's
    // bottom and right are inclusive, hence the <=: an area of height 1 at y 0 has bottom 0 and
    // covers exactly one row.
    static int Count(const QImage &image, const QRect &area, QRgb colour)
    {
        int n = 0;
        for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), image.height() - 1); ++y)
            for (int x = std::max(area.left(), 0); x <= std::min(area.right(), image.width() - 1); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    }
    // The footer column's area in panel coordinates: the grid's column above it.
    QRect ColumnArea(int c)
    {
        // Only the horizontal extent is taken from the cell, and any row would do for that; the
        // first row below the fixed ones is used. The height is the panel's own.
        const TRect r = Grid->CellRect(c, Grid->FixedRows());
        return QRect(r.Left, 0, r.Width(), Panel->Height());
    }
    // Performs a whole left click at x, halfway down the panel. The release carries NoButton as
    // its held buttons because the left one has just gone up. x is in panel coordinates, not the
    // grid's.
    void Release(int x)
    {
        QWidget *w = Panel->Handle();
        const QPointF p(x, Panel->Height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(w, &release);
        QApplication::processEvents();
    }

    TForm *Form = nullptr;
    TLoomStringGrid *Grid = nullptr;
    TFooterPanel *Panel = nullptr;
};

// Walks one grid through the cases in order, so each case also checks the change from the one
// before it. Only a visible footer in the fixed-last-row style turns the last row into a footer
// row; the other styles show the panel and leave the rows alone.
TEST_F(Footer, VisibilityAndStyleSetTheFooterRowAndThePanel)
{
    Show();
    const int rowHeight = Grid->DefaultRowHeight();
    EXPECT_EQ(Grid->FloatingFooter()->Height(), rowHeight) << "the footer takes the rows' height";
    struct Case
    {
        bool Visible;
        TFooterStyle Style;
        int FixedFooters;
        bool PanelShown;
    };
    const Case cases[] = {
        {true, fsFixedLastRow, 1, true},
        {true, fsColumnPreview, 0, true},
        {true, fsCustomPaint, 0, true},
        {false, fsFixedLastRow, 0, false},
        {true, fsFixedLastRow, 1, true},
    };
    for (const Case &c : cases) {
        Grid->FloatingFooter()->SetFooterStyle(c.Style);
        Grid->FloatingFooter()->SetVisible(c.Visible);
        QApplication::processEvents();
        // Names the failing case in the output as style times ten plus visibility.
        SCOPED_TRACE(int(c.Style) * 10 + c.Visible);
        EXPECT_EQ(Grid->FixedFooters(), c.FixedFooters);
        EXPECT_EQ(Grid->HideLastRow(), c.FixedFooters == 1);
        EXPECT_EQ(Panel->Visible(), c.PanelShown);
        // The panel is one pixel lower than a row, and a hidden panel has height 0. With rows of
        // 30 it is 29 high, as checked at the end.
        EXPECT_EQ(Panel->Height(), c.PanelShown ? rowHeight - 1 : 0);
        if (c.PanelShown) {
            // Docked to the bottom of the cell area, as wide as it.
            EXPECT_EQ(Panel->Top() + Panel->Height(), Grid->ClientHeight());
            EXPECT_EQ(Panel->Width(), Grid->ClientWidth());
        }
    }
    // A new row height reaches the footer and its panel.
    Grid->SetDefaultRowHeight(30);
    EXPECT_EQ(Grid->FloatingFooter()->Height(), 30);
    EXPECT_EQ(Panel->Height(), 29);
}

// Three sources of colour are ranked here: the footer's colour fills a plain column, a colour set
// for the cell replaces it, and the colour event has its say in its own column.
TEST_F(Footer, FixedLastRowPaintsTheLastRowInThePanelNotAmongTheCells)
{
    Grid->FloatingFooter()->SetColor(Red);
    Grid->SetColors(2, 11, Lime);
    // This event passes the row before the column, the opposite of SetCells and SetColors.
    Grid->OnGetCellColor = [](TObject *, int ARow, int ACol, TGridDrawState, TBrush *ABrush, TFont *) {
        if (ARow == 11 && ACol == 3)
            ABrush->SetColor(Blue);
    };
    Show();
    const QImage image = PanelImage();
    // The footer colour in a plain column, the cell's own colour and the
    // event's colour in theirs.
    EXPECT_GT(Count(image, ColumnArea(5), Rgb(Red)), ColumnArea(5).width() * 5);
    // Asks for five full rows of pixels instead of the whole area, so lines and text inside the
    // cell do not disturb the check.
    EXPECT_GT(Count(image, ColumnArea(2), Rgb(Lime)), ColumnArea(2).width() * 5);
    EXPECT_GT(Count(image, ColumnArea(3), Rgb(Blue)), ColumnArea(3).width() * 5);
    EXPECT_EQ(Count(image, ColumnArea(1), Rgb(Lime)), 0);

    // The text of the footer row is drawn in the panel: dark pixels in
    // column 1 ("Total"), none in the empty column 5.
    auto dark = [&](int c) {
        int n = 0;
        // Two pixels are left out on each side to keep lines at the column's edge out of the
        // count. All three channels must be below 90, so the red, lime and blue fills do not count
        // as dark.
        const QRect a = ColumnArea(c);
        for (int y = 2; y < image.height() - 2; ++y)
            for (int x = a.left() + 2; x < a.right() - 2; ++x)
                n += qRed(image.pixel(x, y)) < 90 && qGreen(image.pixel(x, y)) < 90 && qBlue(image.pixel(x, y)) < 90;
        return n;
    };
    EXPECT_GT(dark(1), 10);
    EXPECT_EQ(dark(5), 0);
}

// Records which columns the footer paints and where, once unscrolled and once with column 4 at the
// left. The fixed column has to come first both times, followed directly by the left column.
TEST_F(Footer, FooterCellsLineUpWithTheGridColumnsAlsoWhenScrolled)
{
    Grid->SetColCount(12);
    std::vector<std::pair<int, TRect>> painted;
    Grid->OnFooterPaint = [&painted](TObject *, int ACol, const TRect &R, TCanvas *) { painted.emplace_back(ACol, R); };
    Show();
    for (int left : {1, 4}) {
        Grid->SetLeftCol(left);
        QApplication::processEvents();
        // Showing and scrolling may already have painted the panel. Clearing here leaves only the
        // calls made by the one rendering below.
        painted.clear();
        PanelImage();
        ASSERT_FALSE(painted.empty());
        EXPECT_EQ(painted.front().first, 0) << "the fixed column first";
        ASSERT_GT(painted.size(), 1u);
        EXPECT_EQ(painted[1].first, left) << "then the grid's left column";
        for (const auto &[c, r] : painted) {
            if (r.Left >= Grid->ClientWidth())
                continue; // beyond the visible part of the grid
            const TRect cell = Grid->CellRect(c, 1);
            EXPECT_EQ(r.Left, cell.Left) << c;
            EXPECT_EQ(r.Right, cell.Right) << c;
        }
        // The column under a point of the panel is the grid's column there.
        const TRect first = Grid->CellRect(left, 1);
        EXPECT_EQ(Panel->ColumnAt(first.Left + 1), left);
        // Right lies just past the column, so Right - 1 is its last pixel. Together with Left + 1
        // this tests both ends of the column.
        EXPECT_EQ(Panel->ColumnAt(first.Right - 1), left);
        EXPECT_EQ(Panel->ColumnAt(Grid->CellRect(0, 1).Left), 0);
    }
    // Points left of the panel and right of the last painted column belong to no column and give
    // -1.
    EXPECT_EQ(Panel->ColumnAt(Panel->PaintedWidth() + 5), -1);
    EXPECT_EQ(Panel->ColumnAt(-1), -1);
}

// With 60 rows the footer row is row 59. Scrolling to row 30 may move the cells, but not the
// panel.
TEST_F(Footer, PanelStaysAtTheBottomWhileTheCellsScroll)
{
    Grid->SetRowCount(60);
    Grid->SetCells(1, 59, QStringLiteral("Total"));
    Show();
    const int top = Panel->Top();
    Grid->SetTopRow(30);
    QApplication::processEvents();
    EXPECT_EQ(Panel->Top(), top);
    EXPECT_EQ(Panel->Top() + Panel->Height(), Grid->ClientHeight());
}

// A horizontal scroll bar that comes or goes (columns added or taken away,
// the grid resized) takes the room at the bottom of the client area: the
// panel moves up to stand on it, keeping its height, and back down.
TEST_F(Footer, PanelStandsOnAHorizontalScrollBarThatComesAndGoes)
{
    Show();
    // Height and client height are noted while there is no bar, as the reference for both later
    // steps.
    const int height = Panel->Height();
    const int clientWithoutBar = Grid->ClientHeight();
    ASSERT_FALSE(Grid->ScrollBarVisible(SB_HORZ));
    ASSERT_EQ(Panel->Top() + height, clientWithoutBar);
    // Twenty columns no longer fit into the grid's width, which brings the bar up; going back to
    // six removes it.
    Grid->SetColCount(20);
    QApplication::processEvents();
    ASSERT_TRUE(Grid->ScrollBarVisible(SB_HORZ));
    EXPECT_LT(Grid->ClientHeight(), clientWithoutBar);
    EXPECT_EQ(Panel->Height(), height);
    EXPECT_EQ(Panel->Top() + Panel->Height(), Grid->ClientHeight()) << "the footer stands on the bar";
    Grid->SetColCount(6);
    QApplication::processEvents();
    ASSERT_FALSE(Grid->ScrollBarVisible(SB_HORZ));
    EXPECT_EQ(Panel->Top() + Panel->Height(), clientWithoutBar) << "and goes back down with it";
}

// With 40 rows, row 39 is the footer and row 38 the last one the user can reach. Both ways of
// moving are tried, by property and by key, and both have to leave the current row at 38.
TEST_F(Footer, TheFooterRowIsNoCellToMoveToAndTheCurrentRowStaysAboveThePanel)
{
    Grid->SetRowCount(40);
    Show();
    Grid->SetFocus();
    Grid->SetRow(38);
    EXPECT_EQ(Grid->Row(), 38);
    const TRect r = Grid->CellRect(1, 38);
    ASSERT_FALSE(r.IsEmpty());
    // Scrolling must count the panel's height as covered, or row 38 would end up behind it. An
    // overlap of up to two pixels is accepted.
    EXPECT_LE(r.Bottom, Panel->Top() + 2) << "the current row is not hidden under the panel";
    Grid->SetRow(39);
    EXPECT_EQ(Grid->Row(), 38) << "a refused move";
    Key(Qt::Key_Down);
    EXPECT_EQ(Grid->Row(), 38);
    // Without the footer the last row is an ordinary row again.
    Grid->FloatingFooter()->SetVisible(false);
    Key(Qt::Key_Down);
    EXPECT_EQ(Grid->Row(), 39);
}

// A placeholder <#n> is replaced by the text of column n in the current row; with row 3 current,
// "Sum <#2>" gives "Sum 2/3".
TEST_F(Footer, TemplatePlaceholdersTakeTheCurrentRowsTexts)
{
    Show();
    Grid->SetRow(3);
    struct Case
    {
        const char *Template;
        QString Expected;
    };
    // A placeholder whose content is no number or names no column, such as 99 or -1, disappears
    // and leaves the text around it. One without its closing bracket is kept as it was written.
    const Case cases[] = {
        {"Sum <#2>", QStringLiteral("Sum 2/3")},
        {"<#1>-<#2>", QStringLiteral("1/3-2/3")},
        {"a<#x>b", QStringLiteral("ab")},
        {"a<#99>b", QStringLiteral("ab")},
        {"a<#-1>b", QStringLiteral("ab")},
        {"no place", QStringLiteral("no place")},
        {"open <#2", QStringLiteral("open <#2")},
        {"", QString()},
    };
    for (const Case &c : cases) {
        Grid->FloatingFooter()->SetCustomTemplate(QString::fromLatin1(c.Template));
        EXPECT_EQ(Panel->TemplateText(), c.Expected) << c.Template;
    }
    // Painted through the HTML renderer: the template's bold word shows.
    Grid->FloatingFooter()->SetFooterStyle(fsCustomPreview);
    Grid->FloatingFooter()->SetCustomTemplate(QStringLiteral("<B>Sum</B> <#2>"));
    QApplication::processEvents();
    const QImage image = PanelImage();
    // Counts dark pixels over the whole panel, which shows that text was drawn but not which
    // words.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 10);
}

// In these styles the event comes once per painting, with the column set through SetColumn, and
// not once for each column as with the fixed last row.
TEST_F(Footer, PreviewAndCustomPaintCallTheFooterEventWithTheColumn)
{
    std::vector<int> cols;
    Grid->OnFooterPaint = [&cols](TObject *, int ACol, const TRect &, TCanvas *) { cols.push_back(ACol); };
    Grid->FloatingFooter()->SetColumn(3);
    Show();
    for (TFooterStyle s : {fsColumnPreview, fsCustomPaint}) {
        Grid->FloatingFooter()->SetFooterStyle(s);
        // Changing the style may already cause a painting, so the list is emptied before the one
        // that is measured.
        cols.clear();
        PanelImage();
        EXPECT_EQ(cols, std::vector<int>{3}) << int(s);
    }
}

TEST_F(Footer, BorderColourDrawsTheTopLineUpToThePaintedWidth)
{
    Grid->FloatingFooter()->SetBorderColor(Red);
    Show();
    const QImage image = PanelImage();
    const int w = Panel->PaintedWidth();
    // Without room to the right the last check would count over an empty area and pass without
    // testing anything.
    ASSERT_LT(w, image.width()) << "the fixture leaves room right of the last column";
    EXPECT_EQ(Count(image, QRect(0, 0, w, 1), Rgb(Red)), w);
    EXPECT_EQ(Count(image, QRect(w, 0, image.width() - w, 1), Rgb(Red)), 0);
}

TEST_F(Footer, RightToLeftTheFooterStandsUnderItsColumns)
{
    // The unequal widths matter: with columns of equal width, a footer that mixed up its columns
    // could still seem to line up.
    Grid->SetColWidths(1, 40);
    Grid->SetColWidths(2, 110);
    Grid->SetColors(2, 3, Lime);
    Grid->SetColors(2, 11, Lime);
    Grid->Handle()->setLayoutDirection(Qt::RightToLeft);
    Show();
    // The lime column of the cells and of the footer, in the cell area's
    // coordinates (the panel lies in that area).
    auto limeColumns = [](const QImage &image, int y, int dx) {
        // Holds the first and last lime x in one row of pixels, moved by dx. It stays at -1, -1 if
        // the row has no lime, which the assertions below catch.
        std::pair<int, int> span{-1, -1};
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (Rgb(Lime) & 0xFFFFFF)) {
                if (span.first < 0)
                    span.first = x + dx;
                span.second = x + dx;
            }
        return span;
    };
    QWidget *vp = Viewport(*Grid);
    QImage cells(vp->size(), QImage::Format_RGB32);
    vp->render(&cells);
    // Only the vertical middle of this cell is used; the horizontal position is read from the
    // painted pixels.
    const TRect r = Grid->CellRect(2, 3);
    const auto above = limeColumns(cells, (r.Top + r.Bottom) / 2, 0);
    const auto below = limeColumns(PanelImage(), Panel->Height() / 2, Panel->Handle()->geometry().x());
    ASSERT_GE(above.first, 0);
    ASSERT_GE(below.first, 0);
    EXPECT_GT(above.first, Grid->ClientRect().Width() / 2) << "column 2 stands in the right half";
    EXPECT_NEAR(below.first, above.first, 2);
    EXPECT_NEAR(below.second, above.second, 2);
    // A click in the footer under the column is a click on that column.
    std::vector<int> clicked;
    Grid->OnClickCell = [&clicked](TObject *, int, int ACol) { clicked.push_back(ACol); };
    // The middle of the lime span is in the cell area's coordinates, so the panel's own x is taken
    // off again before the click.
    Release((above.first + above.second) / 2 - Panel->Handle()->geometry().x());
    EXPECT_EQ(clicked, std::vector<int>{2});
}

TEST_F(Footer, RightToLeftTheFooterIsPaintedAndHitFromTheRight)
{
    Grid->FloatingFooter()->SetColor(Red);
    Grid->FloatingFooter()->SetBorderColor(Blue);
    Grid->SetColors(2, 11, Lime);
    Grid->Handle()->setLayoutDirection(Qt::RightToLeft);
    Show();
    ASSERT_TRUE(Grid->UseRightToLeftAlignment());
    const QImage image = PanelImage();
    const int W = image.width();
    const int painted = Panel->PaintedWidth();
    ASSERT_LT(painted, W) << "the fixture leaves room beside the last column";
    // Column 2 stands as far from the right edge as it stands from the left
    // edge in left-to-right reading.
    const QRect ltr = ColumnArea(2);
    // Mirrors the column inside the image. With W at 480 and a column covering 130 to 193, the
    // mirrored one starts at 480 - 1 - 193 = 286 and ends at 349.
    const QRect rtl(W - 1 - ltr.right(), 0, ltr.width(), ltr.height());
    // The two places have to be apart, otherwise lime could not be required in one and ruled out
    // in the other.
    ASSERT_FALSE(ltr.intersects(rtl));
    EXPECT_GT(Count(image, rtl, Rgb(Lime)), ltr.width() * 5);
    EXPECT_EQ(Count(image, ltr, Rgb(Lime)), 0);
    // The room beside the last column is on the left now, in the grid's
    // colour; the border line runs from the right edge over the painted width.
    const QRect spare(0, 1, W - painted, image.height() - 2);
    EXPECT_EQ(Count(image, spare, Rgb(Red)), 0);
    EXPECT_EQ(Count(image, QRect(W - painted, 0, painted, 1), Rgb(Blue)), painted);
    EXPECT_EQ(Count(image, QRect(0, 0, W - painted, 1), Rgb(Blue)), 0);

    // Hits and clicks count from the right edge.
    EXPECT_EQ(Panel->ColumnAt(rtl.left()), 2);
    EXPECT_EQ(Panel->ColumnAt(rtl.right()), 2);
    EXPECT_EQ(Panel->ColumnAt(W - 1), 0);
    EXPECT_EQ(Panel->ColumnAt(W - painted - 1), -1);
    std::vector<int> clicked;
    Grid->OnClickCell = [&clicked](TObject *, int, int ACol) { clicked.push_back(ACol); };
    Release(rtl.center().x());
    // This second click lands in the free room on the left, where there is no column, so the list
    // must still hold just the one entry.
    Release(2);
    EXPECT_EQ(clicked, std::vector<int>{2});

    // Left to right again: back in place.
    Grid->Handle()->setLayoutDirection(Qt::LeftToRight);
    EXPECT_GT(Count(PanelImage(), ltr, Rgb(Lime)), ltr.width() * 5);
    EXPECT_EQ(Panel->ColumnAt(ltr.left() + 1), 2);
}

// One click on the footer raises two events in a fixed order, first OnClick and then OnClickCell.
// The cell is given with the footer row, 11, and the column's number in the grid, so after
// scrolling to column 5 it reports 5 and not its place on the screen.
TEST_F(Footer, ClickReportsTheColumnUnderTheMouseAfterOnClick)
{
    Grid->SetColCount(12);
    std::vector<QString> log;
    Grid->OnClick = [&log](TObject *) { log.push_back(QStringLiteral("click")); };
    Grid->OnClickCell = [&log](TObject *, int r, int c) { log.push_back(QStringLiteral("cell %1,%2").arg(r).arg(c)); };
    Show();
    Grid->SetLeftCol(5);
    QApplication::processEvents();
    Release(Grid->CellRect(5, 1).Left + 3);
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("click"), QStringLiteral("cell 11,5")}));
    log.clear();
    Release(Grid->CellRect(0, 1).Left + 3);
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("click"), QStringLiteral("cell 11,0")}));
}

TEST_F(Footer, HintsAskTheGridForTheFooterColumnAndShowOnlyWithShowHint)
{
    std::vector<QString> asked;
    Grid->OnGridHint = [&asked](TObject *, int r, int c, QString &hint) {
        asked.push_back(QStringLiteral("%1,%2").arg(r).arg(c));
        hint = QStringLiteral("hint %1").arg(c);
    };
    Show();
    const int x2 = Grid->CellRect(2, 1).Left + 2;
    QString hint;
    // The text is filled in even though the answer is false; the return value alone tells whether
    // the hint may be shown.
    EXPECT_FALSE(Panel->HintRequest(x2, 3, hint));
    EXPECT_EQ(hint, QStringLiteral("hint 2"));
    // The footer speaks for the grid's last row.
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("%1,2").arg(Grid->RowCount() - 1)});
    EXPECT_EQ(Panel->LastHintCol(), -1) << "not remembered without ShowHint";

    Grid->FloatingFooter()->SetShowHint(true);
    EXPECT_TRUE(Panel->ShowHint());
    hint.clear();
    EXPECT_TRUE(Panel->HintRequest(x2, 3, hint));
    EXPECT_EQ(hint, QStringLiteral("hint 2"));
    EXPECT_EQ(Panel->LastHintCol(), 2);

    // Past the last column: no column, no question.
    asked.clear();
    // The text is cleared as well, so that an old hint cannot be taken for an answer to this
    // request.
    hint.clear();
    Panel->HintRequest(Panel->PaintedWidth() + 3, 3, hint);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(hint.isEmpty());

    // Moving into another column lets that column's hint come; leaving
    // forgets the column.
    Panel->HintRequest(x2, 3, hint);
    QWidget *w = Panel->Handle();
    // One pixel further is still column 2, so the remembered column has to survive this move. The
    // next move goes into column 3 and resets it to -1.
    const QPointF same(x2 + 1, 3);
    QMouseEvent move1(QEvent::MouseMove, same, w->mapToGlobal(same), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move1);
    EXPECT_EQ(Panel->LastHintCol(), 2);
    const QPointF other(Grid->CellRect(3, 1).Left + 2, 3);
    QMouseEvent move2(QEvent::MouseMove, other, w->mapToGlobal(other), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move2);
    EXPECT_EQ(Panel->LastHintCol(), -1);
    Panel->HintRequest(x2, 3, hint);
    Panel->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(Panel->LastHintCol(), -1);
}

TEST_F(Footer, AssignCopiesTheLookButNotHeightBorderOrCalculationSwitch)
{
    // The form owns this second grid too, so TearDown frees it.
    auto *other = new TLoomStringGrid(Form);
    TFloatingFooter *src = other->FloatingFooter();
    src->SetVisible(true);
    src->SetFooterStyle(fsCustomPreview);
    src->SetColor(Lime);
    src->SetColumn(4);
    src->SetCustomTemplate(QStringLiteral("<#1>"));
    src->SetCalculateHiddenRows(false);
    src->SetShowHint(true);
    src->SetBorderColor(Red);
    src->SetEnableCalculation(false);
    // Each of the three settings that must not be copied gets a value unlike the target's, so a
    // copied one would show in the checks below.
    src->SetHeight(40);
    TFloatingFooter *dst = Grid->FloatingFooter();
    // Hidden on purpose beforehand, so that its being visible afterwards can only come from
    // Assign.
    dst->SetVisible(false);
    dst->Assign(src);
    EXPECT_TRUE(dst->Visible());
    EXPECT_EQ(dst->FooterStyle(), fsCustomPreview);
    EXPECT_EQ(dst->Color(), Lime);
    EXPECT_EQ(dst->Column(), 4);
    EXPECT_EQ(dst->CustomTemplate(), QStringLiteral("<#1>"));
    EXPECT_FALSE(dst->CalculateHiddenRows());
    EXPECT_TRUE(dst->ShowHint());
    EXPECT_TRUE(Panel->ShowHint());
    EXPECT_EQ(dst->BorderColor(), clNone);
    EXPECT_TRUE(dst->EnableCalculation());
    EXPECT_EQ(dst->Height(), Grid->DefaultRowHeight());
    EXPECT_EQ(Grid->FixedFooters(), 0) << "the copied style is no footer row";
}

// Builds a form and grid of its own, because the fixture's grid already had its panel placed
// before a test could attach a handler.
TEST_F(Footer, CreatedEventFiresWhenThePanelIsPlaced)
{
    auto *form = CreateNewForm<TForm>(nullptr);
    auto *grid = new TLoomStringGrid(form);
    int created = 0;
    grid->OnCreatedFloatingFooter = [&created](TObject *) { ++created; };
    // The footer is switched on while the grid still has no parent. By the time the parent is set,
    // the event must have come exactly once.
    grid->FloatingFooter()->SetVisible(true);
    grid->SetParent(form);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(grid->FooterPanel()->Parent(), grid);
    EXPECT_TRUE(grid->FooterPanel()->Visible());
    EXPECT_EQ(grid->GetFooterCanvas(), grid->FooterPanel()->Canvas());
    delete form;
}

// ---- the cell snapshot a click takes ----------------------------------------------------------

TEST_F(Footer, AClickRecordsTheCellItLandsOnBeforeAnyEdit)
{
    Show();
    Grid->SetFocus();
    // Sets the modified flag before the click, because the snapshot keeps its value from that
    // moment along with the cell's text.
    Grid->SetGridModified(true);
    ClickCell(*Grid, 2, 3);
    EXPECT_EQ(Grid->OldCol(), 2);
    EXPECT_EQ(Grid->OldRow(), 3);
    EXPECT_EQ(Grid->OldCellText(), QStringLiteral("2/3"));
    EXPECT_EQ(Grid->OldCellTextWide(), QStringLiteral("2/3"));
    EXPECT_TRUE(Grid->OldModifiedValue());
    // With a column hidden before it, the stored text of the real column.
    Grid->SetGridModified(false);
    // With column 1 hidden, the first column after the fixed one shows the real column 2. The
    // snapshot keeps the displayed index 1, but its text comes from the real column and is "2/4".
    Grid->HideColumn(1);
    ClickCell(*Grid, 1, 4);
    EXPECT_EQ(Grid->OldCol(), 1);
    EXPECT_EQ(Grid->OldCellText(), QStringLiteral("2/4"));
    EXPECT_FALSE(Grid->OldModifiedValue());
}

// ---- platform style colours ----------------------------------------------------------------

class StyleColours : public Footer
{
protected:
    // The active style reaches beyond the single grid, so the plain one is put back here;
    // otherwise the following tests would start with the colours of this one.
    void TearDown() override
    {
        stylemanager::SetActiveStyle(stylemanager::PlainStyleName, TStyleGridColors());
        Footer::TearDown();
    }
};

TEST_F(StyleColours, AnActiveStyleGivesTheGridItsColoursAndTheWindowsStyleLeavesStyleMode)
{
    // Turns the fixed lines on first, so that their absence later proves that the style switched
    // them off.
    Grid->SetOptions(Grid->Options() + goFixedVertLine + goFixedHorzLine);
    const TColor fixedFont = Grid->FixedFont()->Color();
    Show();
    // clNone as the last colour means that the style gives no text colour, and the fonts are then
    // left alone.
    stylemanager::SetActiveStyle(QStringLiteral("Carbon"), TStyleGridColors{0x202020, 0x404040, 0x505050, clNone});
    EXPECT_TRUE(Grid->UseVCLStyles());
    EXPECT_EQ(Grid->Color(), TColor(0x202020));
    EXPECT_EQ(Grid->GridLineColor(), TColor(0x404040));
    EXPECT_EQ(Grid->GridFixedLineColor(), TColor(0x505050));
    EXPECT_FALSE(Grid->Options().Contains(goFixedVertLine));
    EXPECT_FALSE(Grid->Options().Contains(goFixedHorzLine));
    EXPECT_EQ(Grid->FixedFont()->Color(), fixedFont) << "no text colour given: the fonts keep theirs";

    // The same style name with a text colour added: the new colours have to arrive although the
    // name has not changed.
    stylemanager::SetActiveStyle(QStringLiteral("Carbon"), TStyleGridColors{0x202020, 0x404040, 0x505050, 0xE0E0E0});
    EXPECT_EQ(Grid->Font()->Color(), TColor(0xE0E0E0));
    EXPECT_EQ(Grid->SelectionTextColor(), TColor(0xE0E0E0));
    EXPECT_EQ(Grid->FixedFont()->Color(), TColor(0xE0E0E0));

    // The colours passed along with the plain style are ignored. The grid leaves style mode but
    // keeps 0x202020 from the last style; its earlier colour does not come back.
    stylemanager::SetActiveStyle(stylemanager::PlainStyleName, TStyleGridColors{0x111111, 0x111111, 0x111111, 0x111111});
    EXPECT_FALSE(Grid->UseVCLStyles());
    EXPECT_EQ(Grid->Color(), TColor(0x202020)) << "the plain look takes nothing";
}

// Here the style is active before the grid exists, so no change of style tells the grid about it.
// The grid has taken the colour over by the end of loading.
TEST_F(StyleColours, ALoadedGridTakesTheActiveStyle)
{
    stylemanager::SetActiveStyle(QStringLiteral("Carbon"), TStyleGridColors{0x202020, clNone, clNone, clNone});
    auto *form = CreateNewForm<TForm>(nullptr);
    auto *grid = new TLoomStringGrid(form);
    grid->BeginLoading();
    grid->EndLoading();
    EXPECT_TRUE(grid->UseVCLStyles());
    EXPECT_EQ(grid->Color(), TColor(0x202020));
    delete form;
}

// ---- module ----------------------------------------------------------------------------------

TEST(GridModuleShutdown, TheLastFinalisationReleasesDragAndDropAndTheHook)
{
    // Something earlier in the same process may already have initialised the module, so the test
    // compares with the state found here and does not assume a fresh start.
    const bool before = gridmodule::OleInitialized();
    gridmodule::InitializeStringGridModule();
    EXPECT_TRUE(gridmodule::OleInitialized());
    EXPECT_TRUE(gridmodule::HookInstalled());
    gridmodule::FinalizeStringGridModule();
    EXPECT_EQ(gridmodule::OleInitialized(), before);
    // Compared with the same starting value as drag and drop, since the two are expected to be set
    // up and released together.
    EXPECT_EQ(gridmodule::HookInstalled(), before);
    // A finalisation with nothing initialised changes nothing.
    if (!before) {
        // Done only if the module was not initialised at the start; otherwise this extra call
        // could take away an initialisation that somebody else still relies on.
        gridmodule::FinalizeStringGridModule();
        EXPECT_FALSE(gridmodule::OleInitialized());
    }
}

} // namespace
