// Groups of rows through the X server: real clicks on a node row's check
// box and on its group's rows, on a group's node row (the group selected),
// on the header node's glyph (every group contracted, then expanded, also
// under ExpandOne); the group count as the grid shows it on screen; sort
// clicks on merged column cells and on dates in Arabic-Indic digits; the
// lines under group header rows and over summary rows; and a balloon that
// shows when the real pointer rests on a cell, timed by a fake timer service.

#include "support/fake_services.h"
#include "support/real_display.h"
#include "display/grid_dialog.h"

#include "controls/grid/loom_string_grid.h"
#include "platform/rtl/formatsettings.h"
#include "platform/ui/form.h"

#include <QAbstractScrollArea>
#include <QLabel>

#include <algorithm>
#include <gtest/gtest.h>

using namespace display;

namespace {

// Rows 1..12 with keys A, B, C in turn (column 1), numbers (column 2) and
// an empty "done" column 3. Grouped by the key: node rows 1, 6 and 11.
class DisplayGridGroups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
        Grid = Make_Grid_Form<TLoomStringGrid>(Dialog, 520, 420, 4, 13);
        Grid->SetDefaultColWidth(100);
        Grid->SetOptions(Grid->Options() - goEditing - goColSizing);
        Grid->SetCells(1, 0, QStringLiteral("Key"));
        Grid->SetCells(2, 0, QStringLiteral("Value"));
        Grid->SetCells(3, 0, QStringLiteral("Done"));
        for (int i = 0; i < 12; ++i) {
            Grid->SetCells(1, i + 1, QString(QChar(u'A' + i % 3)));
            Grid->SetCells(2, i + 1, QString::number(i + 1));
        }
    }
    void TearDown() override { delete Dialog; }

    void Group()
    {
        Grid->Group(1); // columns now: node, value, done
        Grid->AddCheckBoxColumn(2, false, true);
        Grid->ControlLook()->SetCheckAlwaysActive(true);
    }
    void Run(TRoad &road)
    {
        EXPECT_EQ(Run_Modal(road, Dialog), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    }
    // A point of a cell on screen, dx pixels from its left edge (the middle
    // for dx < 0). Clicks in a row are placed apart so that none of them is
    // the second half of a double click.
    QPoint At(int c, int r, int dx = -1) const
    {
        const TRect R = Grid->TCustomGrid::CellRect(c, r);
        const int x = dx < 0 ? (R.Left + R.Right) / 2 : R.Left + dx;
        return Grid->ScrollArea()->viewport()->mapToGlobal(QPoint(x, (R.Top + R.Bottom) / 2));
    }
    TCheckBoxState Box(int r)
    {
        TCheckBoxState s = cbUnchecked;
        Grid->GetCheckBoxState(2, r, s);
        return s;
    }
    QStringList Done(int from, int to)
    {
        QStringList out;
        for (int r = from; r <= to; ++r)
            out << Grid->Cells(2, r);
        return out;
    }

    TForm *Dialog = nullptr;
    TLoomStringGrid *Grid = nullptr;
};

const QStringList AllY{"Y", "Y", "Y", "Y"};

TEST_F(DisplayGridGroups, GroupChecksAndTheNodesThreeStateBox)
{
    Group();
    Grid->Grouping()->SetAutoCheckGroup(true);
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([this] { Click_At(At(2, 1, 20)); })
        .When(QStringLiteral("group A checked"), [this] { return Box(1) == cbChecked && Done(2, 5) == AllY; })
        .Do([this] { Click_At(At(2, 3, 50)); })
        .When(QStringLiteral("group A partly checked"), [this] { return Box(1) == cbGrayed; })
        .Do([this] { Click_At(At(2, 1, 80)); })
        .When(QStringLiteral("group A checked again"), [this] { return Box(1) == cbChecked && Done(2, 5) == AllY; })
        .Do([this] { Dialog->SetModalResult(mrOk); });
    Run(road);
    EXPECT_EQ(Done(7, 10), QStringList({"N", "N", "N", "N"}));
}

TEST_F(DisplayGridGroups, TheGroupCountShowsOnScreen)
{
    Group();
    Grid->Grouping()->SetShowGroupCount(true);
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([this] {
            const TScreenCheck check = Check_Screen(Dialog->Handle(), QStringLiteral("grid-group-count"));
            EXPECT_TRUE(check.Failure.isEmpty()) << check.Failure.toStdString();
            Dialog->SetModalResult(mrOk);
        });
    Run(road);
    EXPECT_EQ(Grid->Cells(1, 6), QStringLiteral("B (4)"));
}

TEST_F(DisplayGridGroups, AClickOnANodeRowSelectsItsGroup)
{
    Group();
    Grid->Grouping()->SetAutoSelectGroup(true);
    const TGridRect group{1, 6, Grid->ColCount() - 1, 10};
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([this] { Click_At(At(1, 6)); })
        .When(QStringLiteral("group B selected"), [this, group] { return Grid->Selection() == group; })
        .Do([this] { Dialog->SetModalResult(mrOk); });
    Run(road);
}

TEST_F(DisplayGridGroups, TheHeaderNodesGlyphContractsAndExpandsAll)
{
    Group();
    Grid->AddNode(0, 1);
    Grid->MouseActions()->SetNodeAllExpandContract(true);
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([this] { Click_At(At(0, 0, 5)); })
        .When(QStringLiteral("every group contracted"), [this] { return Grid->RowCount() == 4; })
        .Do([this] { Click_At(At(0, 0, 15) + QPoint(0, 6)); })
        .When(QStringLiteral("every group expanded"), [this] { return Grid->RowCount() == 16 && !Grid->GetNodeState(6); })
        .Do([this] { Dialog->SetModalResult(mrOk); });
    Run(road);
}

// Under ExpandOne, with every group open (as grouping left them before the
// setting went on): a real click on the header node's glyph closes every
// group, and the next one opens them as ExpandOne allows, the last group
// only. The screen shows what the grid holds after each click.
TEST_F(DisplayGridGroups, TheHeaderNodesGlyphUnderExpandOne)
{
    Group();
    Grid->AddNode(0, 1);
    Grid->MouseActions()->SetNodeAllExpandContract(true);
    Grid->CellNode()->SetExpandOne(true);
    ASSERT_EQ(Grid->RowCount(), 16);
    const auto screenAsOwn = [this](const char *name) {
        const TScreenCheck check = Check_Screen(Dialog->Handle(), QString::fromLatin1(name));
        EXPECT_TRUE(check.Failure.isEmpty()) << check.Failure.toStdString();
    };
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([this] { Click_At(At(0, 0, 5)); })
        .When(QStringLiteral("every group contracted"), [this] { return Grid->RowCount() == 4; })
        .Do([&, this] {
            EXPECT_TRUE(Grid->GetNodeState(1) && Grid->GetNodeState(2) && Grid->GetNodeState(3));
            screenAsOwn("expand-one-contracted");
            Click_At(At(0, 0, 15) + QPoint(0, 6));
        })
        .When(QStringLiteral("the last group expanded"), [this] { return Grid->RowCount() == 8; })
        .Do([&, this] {
            EXPECT_TRUE(Grid->GetNodeState(1));
            EXPECT_TRUE(Grid->GetNodeState(2));
            EXPECT_FALSE(Grid->GetNodeState(3));
            EXPECT_EQ(Grid->Cells(1, 4), QStringLiteral("3"));
            screenAsOwn("expand-one-last-open");
            Dialog->SetModalResult(mrOk);
        });
    Run(road);
}

TEST_F(DisplayGridGroups, ASortClickOnMergedColumnCells)
{
    Grid->SetRowCount(7);
    const char *keys[] = {"p", "p", "q", "q", "p", "q"};
    const int values[] = {6, 1, 5, 2, 4, 3};
    for (int i = 0; i < 6; ++i) {
        Grid->SetCells(1, i + 1, QString::fromLatin1(keys[i]));
        Grid->SetCells(2, i + 1, QString::number(values[i]));
    }
    Grid->SortSettings()->SetShow(true);
    Grid->SortSettings()->SetAutoColumnMerge(true);
    Grid->MergedColumns()->Add(1);
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([this] { Click_At(At(2, 0)); })
        .When(QStringLiteral("sorted by the values"), [this] { return Grid->GridCells(2, 1) == QStringLiteral("1"); })
        .Do([this] { Dialog->SetModalResult(mrOk); });
    Run(road);
    // p q q p q p: the one run is rows 2 and 3.
    EXPECT_FALSE(Grid->IsMergedCell(1, 1));
    EXPECT_EQ(Grid->FullCell(1, 2).Top, 2);
    EXPECT_EQ(Grid->FullCell(1, 2).Bottom, 3);
    EXPECT_FALSE(Grid->IsMergedCell(1, 4));
}

TEST_F(DisplayGridGroups, ASortClickOnDatesInArabicIndicDigits)
{
    const TFormatSettings saved = FormatSettings();
    FormatSettings().DateSeparator = u'/';
    FormatSettings().ShortDateFormat = QStringLiteral("m/d/yyyy");
    const QString march = QStringLiteral("\u0660\u0663/\u0660\u0667/\u0662\u0660\u0662\u0664");
    const QString december = QStringLiteral("\u0661\u0662/\u0660\u0665/\u0662\u0660\u0662\u0663");
    const QString january = QStringLiteral("\u0660\u0661/\u0661\u0665/\u0662\u0660\u0662\u0664");
    Grid->SetRowCount(4);
    Grid->SetCells(2, 1, march);
    Grid->SetCells(2, 2, december);
    Grid->SetCells(2, 3, january);
    Grid->SortSettings()->SetShow(true);
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([this] { Click_At(At(2, 0)); })
        .When(QStringLiteral("sorted"), [this] { return Grid->SortSettings()->Column() == 2; })
        .Do([this] { Dialog->SetModalResult(mrOk); });
    Run(road);
    EXPECT_EQ(Grid->Cells(2, 1), december);
    EXPECT_EQ(Grid->Cells(2, 2), january);
    EXPECT_EQ(Grid->Cells(2, 3), march);
    FormatSettings() = saved;
}

// Rows of pixels of one colour on the screen crossing the middle of a cell,
// from a little above its top to a little below its bottom.
int ScreenLineRows(const QImage &shot, const QRect &cell, QRgb colour)
{
    int n = 0;
    const int x = cell.center().x();
    for (int y = std::max(0, cell.top() - 3); y < std::min(shot.height(), cell.bottom() + 4); ++y)
        if ((shot.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
            ++n;
    return n;
}

TEST_F(DisplayGridGroups, GroupHeaderAndSummaryLinesOnTheScreen)
{
    Grid->Grouping()->SetSummary(true);
    Grid->Group(1); // node rows 1 and 7, data rows 2 to 5, summary row 6
    ASSERT_TRUE(Grid->IsNode(1));
    ASSERT_TRUE(Grid->IsSummary(6));
    Grid->Grouping()->SetHeaderUnderline(true);
    Grid->Grouping()->SetHeaderLineColor(0x00A000); // green, as $00BBGGRR
    Grid->Grouping()->SetHeaderLineWidth(3);
    Grid->Grouping()->SetSummaryLine(true);
    Grid->Grouping()->SetSummaryLineColor(0xA00000); // blue
    Grid->Grouping()->SetSummaryLineWidth(2);
    Grid->SetRow(9); // the current cell's frame away from the rows looked at
    QImage shot;
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([&, this] {
            const TScreenCheck check = Check_Screen(Dialog->Handle(), QStringLiteral("group-lines"));
            EXPECT_TRUE(check.Failure.isEmpty()) << check.Failure.toStdString();
            shot = check.Screen;
            Dialog->SetModalResult(mrOk);
        });
    Run(road);
    ASSERT_FALSE(shot.isNull());
    const auto onScreen = [this](int c, int r) {
        const TRect R = Grid->TCustomGrid::CellRect(c, r);
        const QPoint tl = Grid->ScrollArea()->viewport()->mapTo(Dialog->Handle(), QPoint(R.Left, R.Top));
        return QRect(tl, QSize(R.Right - R.Left, R.Bottom - R.Top));
    };
    const QRgb green = qRgb(0, 0xA0, 0), blue = qRgb(0, 0, 0xA0);
    for (int c = 0; c < Grid->ColCount(); ++c) {
        const int lined = c > 0 ? 1 : 0; // the node's column stays free
        EXPECT_EQ(ScreenLineRows(shot, onScreen(c, 1), green), 3 * lined) << "node row 1, column " << c;
        EXPECT_EQ(ScreenLineRows(shot, onScreen(c, 7), green), 3 * lined) << "node row 7, column " << c;
        EXPECT_EQ(ScreenLineRows(shot, onScreen(c, 6), blue), 2 * lined) << "summary row, column " << c;
        EXPECT_EQ(ScreenLineRows(shot, onScreen(c, 3), green) + ScreenLineRows(shot, onScreen(c, 3), blue), 0)
            << "data row 3, column " << c;
    }
}

TEST_F(DisplayGridGroups, ABalloonShowsWhereThePointerRests)
{
    TScopedTimers timers;
    TBalloonSettings *b = Grid->BalloonSettings();
    b->SetInitialDelay(300);
    b->SetReshowDelay(50);
    b->SetAutoHideDelay(5000);
    b->SetEnable(true);
    auto *tip = qobject_cast<QLabel *>(Grid->BalloonWindow());
    ASSERT_NE(tip, nullptr);
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([this] { Move_To(At(2, 3)); })
        .When(QStringLiteral("the grid waits for the pointer to rest"), [&timers] { return timers.ActiveCount() > 0; })
        .Do([&] {
            timers.AdvanceTime(299);
            EXPECT_FALSE(tip->isVisible()) << "before the initial delay";
            timers.AdvanceTime(1);
        })
        .When(QStringLiteral("the balloon on screen"), [tip] { return Exposed(tip); })
        .Do([&, this] {
            EXPECT_TRUE(tip->text().contains(QStringLiteral("3"))) << tip->text().toStdString();
            Move_To(At(2, 4));
        })
        .When(QStringLiteral("the balloon gone for the next cell"),
              [&] { return !tip->isVisible() && timers.ActiveCount() > 0; })
        .Do([&] {
            timers.AdvanceTime(49);
            EXPECT_FALSE(tip->isVisible()) << "before the reshow delay";
            timers.AdvanceTime(1);
        })
        .When(QStringLiteral("the next cell's balloon on screen"),
              [tip] { return Exposed(tip) && tip->text().contains(QStringLiteral("4")); })
        .Do([this] { Dialog->SetModalResult(mrOk); });
    Run(road);
}

} // namespace
