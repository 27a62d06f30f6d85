// Hints of a tree view: which hint the mouse position asks for, the window's
// measuring and placement, and texts far too long to show.

#include "tree_view_fixture.h"

#include "controls/tree/input/tree_hint.h"
#include "platform/ui/form.h"
#include "platform/ui/ui_test_util.h"

#include <QApplication>
#include <algorithm>
#include <QCursor>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>

using namespace tree_test;

namespace {

// Three top-level nodes: a short text, one far wider than the client area,
// and a short one again, in a shown and focused tree.
struct THintTree
{
    TForm *Form = nullptr;
    TNodeTreeView *View = nullptr;
    TNodeStringTree *Strings = nullptr;
    std::vector<PTreeNode> Top;

    THintTree()
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        auto owned = std::make_unique<TNodeStringTree>(nullptr);
        Strings = owned.get();
        View = new TNodeTreeView(Form, std::move(owned));
        View->SetParent(Form);
        View->SetBounds(0, 0, 200, 150);
        Strings->OnGetText = [](TBaseNodeTree *, PTreeNode n, TColumnIndex, TVSTTextType, QString &text) {
            text = n->Index == 1 ? QString(60, QLatin1Char('w')) : QStringLiteral("ab");
        };
        for (int i = 0; i < 3; ++i)
            Top.push_back(Tree().AddChild(nullptr));
        View->SetShowHint(true);
        View->SetHint(QStringLiteral("tree hint"));
        uitest::ShowActive(Form);
        View->SetFocus();
    }
    ~THintTree()
    {
        delete Form;
        Application->Reset();
    }
    TBaseNodeTree &Tree() { return View->Tree(); }
    // A point inside the text of a node.
    TPoint InText(PTreeNode node)
    {
        const TRect r = View->GetDisplayRect(node, NoColumn, true, true);
        return TPoint(r.Left + 2, (r.Top + r.Bottom) / 2);
    }
};

} // namespace

TEST(TreeHint, TooltipOnlyForCutText)
{
    THintTree f;
    f.Tree().SetHintMode(TTreeHintMode::hmTooltip);
    TTreeHintInfo info;
    EXPECT_EQ(f.View->HintShow(f.InText(f.Top[0]), info), 1) << "a fully visible text has no tooltip";
    EXPECT_TRUE(f.View->LastHintRect().IsEmpty());

    const TRect text = f.View->GetDisplayRect(f.Top[1], NoColumn, true, true);
    ASSERT_GT(text.Right, f.View->ClientWidth());
    EXPECT_EQ(f.View->HintShow(f.InText(f.Top[1]), info), 0);
    ASSERT_NE(info.HintData, nullptr);
    EXPECT_EQ(info.CursorRect, text) << "the tooltip lies exactly over the text";
    EXPECT_EQ(info.HintData->Node, f.Top[1]);
    EXPECT_TRUE(f.Tree().TreeStates().Contains(tsHint));

    // The window is as large as the text rectangle plus its one-pixel frame.
    TNodeTreeHintWindow window;
    const TRect r = window.CalcHintRect(1000, info.HintData);
    EXPECT_EQ(r, TRect(-1, -1, text.Width() + 1, text.Height() + 1));
    EXPECT_EQ(window.Data().HintText, QString(60, QLatin1Char('w')));
    EXPECT_EQ(window.Data().LineBreakStyle, hlbForceSingleLine);

    // Leaving the text ends it; empty space shows nothing in this mode.
    EXPECT_EQ(f.View->HintShow(TPoint(5, 120), info), 1);
    EXPECT_FALSE(f.Tree().TreeStates().Contains(tsHint));
}

TEST(TreeHint, EmptySpaceByMode)
{
    struct Case
    {
        TTreeHintMode mode;
        int answer;
        QString defaultHint;
    };
    const Case cases[] = {
        {TTreeHintMode::hmHintAndDefault, 0, "tree hint"},
        {TTreeHintMode::hmHint, 1, ""},
        {TTreeHintMode::hmTooltip, 1, ""},
    };
    for (const Case &c : cases) {
        THintTree f;
        f.Tree().SetHintMode(c.mode);
        TTreeHintInfo info;
        EXPECT_EQ(f.View->HintShow(TPoint(5, 120), info), c.answer) << int(c.mode);
        if (c.answer == 0) {
            ASSERT_NE(info.HintData, nullptr);
            EXPECT_EQ(info.HintData->DefaultHint, c.defaultHint);
            EXPECT_EQ(info.HintData->Node, nullptr);
        }
    }
}

TEST(TreeHint, NodeHintFromOnGetHintBelowTheRow)
{
    THintTree f;
    f.Tree().SetHintMode(TTreeHintMode::hmHint);
    f.Strings->OnGetHint = [](TBaseNodeTree *, PTreeNode n, TColumnIndex, TTreeTooltipLineBreakStyle &,
                              QString &text) { text = QStringLiteral("hint %1").arg(n->Index); };
    TTreeHintInfo info;
    const TPoint p = f.InText(f.Top[0]);
    ASSERT_EQ(f.View->HintShow(p, info), 0);
    const TRect row = f.View->GetDisplayRect(f.Top[0], NoColumn, false);
    EXPECT_EQ(info.CursorRect, TRect(0, row.Top, f.View->ClientWidth(), row.Bottom));
    EXPECT_GE(info.HintPos.Y, f.View->ClientToScreen(TPoint(0, row.Bottom)).Y + 2);
    TNodeTreeHintWindow window;
    EXPECT_FALSE(window.CalcHintRect(500, info.HintData).IsEmpty());
    EXPECT_EQ(window.Data().HintText, "hint 0");
    // Without hints switched on nothing shows.
    f.View->SetShowHint(false);
    EXPECT_EQ(f.View->HintShow(TPoint(p.X, p.Y + 18), info), 1);
}

TEST(TreeHint, MegabyteHintIsCutBeforeItIsMeasured)
{
    THintTree f;
    f.Tree().SetHintMode(TTreeHintMode::hmHint);
    // A megabyte of words: wrapped, the hint grows with the text it measures.
    QString huge;
    while (huge.size() < (1 << 20))
        huge += QStringLiteral("xxxxxxx ");
    f.Strings->OnGetHint = [&](TBaseNodeTree *, PTreeNode, TColumnIndex, TTreeTooltipLineBreakStyle &,
                               QString &text) { text = huge; };
    TTreeHintInfo info;
    ASSERT_EQ(f.View->HintShow(f.InText(f.Top[0]), info), 0);
    TNodeTreeHintWindow window;
    const TRect r = window.CalcHintRect(800, info.HintData);
    EXPECT_FALSE(r.IsEmpty());
    EXPECT_LE(window.Data().HintText.size(), MaxHintTextLength + 3);
    // The hint is as tall as the text it measured, which was the cut text,
    // not the megabyte.
    const QRect cut = QFontMetrics(QToolTip::font())
                          .boundingRect(QRect(0, 0, 800, 10), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                                        huge.left(MaxHintTextLength) + QStringLiteral("..."));
    EXPECT_LE(r.Height(), 2 * cut.height());
}

TEST(TreeHint, DesktopClampingAndFade)
{
    const TRect desktop(0, 0, 1000, 800);
    struct Case
    {
        TRect in, out;
    };
    const Case cases[] = {
        {TRect(10, 10, 110, 30), TRect(10, 10, 110, 30)},
        {TRect(950, 10, 1050, 30), TRect(900, 10, 1000, 30)},    // right edge
        {TRect(10, 790, 110, 810), TRect(10, 780, 110, 800)},    // bottom edge
        {TRect(-20, -5, 80, 15), TRect(0, 0, 100, 20)},          // top-left
        {TRect(-10, 0, 2990, 20), TRect(0, 0, 1000, 20)},        // wider than the desktop
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClampHintToDesktop(c.in, desktop), c.out) << c.in.Left << "," << c.in.Top;
    EXPECT_EQ(HintFadeAlpha(0), 0);
    EXPECT_EQ(HintFadeAlpha(255), 256);
    EXPECT_EQ(HintFadeAlpha(128), 129);
    EXPECT_EQ(HintFadeAlpha(1), 1);
}

TEST(TreeHint, ColumnHintsOverTheHeaderInTheTreesHintWindow)
{
    THintTree f;
    TTreeHeader &h = f.View->Header();
    for (int i = 0; i < 3; ++i)
        h.Columns()->Add()->SetWidth(60);
    h.Columns()->Items(1)->SetHint(QStringLiteral("The measured value"));
    h.SetOptions(h.Options() + TTreeHeaderOptions{hoVisible});
    const int height = h.Height();
    QWidget *strip = f.View->HeaderWidget();
    ASSERT_TRUE(strip->isVisible());

    // Without hoShowHint the header is no hint area of its own.
    TTreeHintInfo info;
    EXPECT_EQ(f.View->HintShow(TPoint(90, -5), info), 0);
    EXPECT_EQ(info.HintData, nullptr);

    h.SetOptions(h.Options() + TTreeHeaderOptions{hoShowHint});
    ASSERT_EQ(f.View->HintShow(TPoint(90, -5), info), 0);
    ASSERT_NE(info.HintData, nullptr);
    EXPECT_EQ(info.HintData->DefaultHint, QStringLiteral("The measured value"));
    EXPECT_EQ(info.HintData->Column, 1);
    EXPECT_EQ(info.HintData->Node, nullptr);
    EXPECT_EQ(info.CursorRect, TRect(60, -height, 120, 0)) << "the hovered column's header cell";
    EXPECT_GE(info.HintPos.Y, f.View->ClientToScreen(TPoint(0, 0)).Y) << "below the header";

    // A column with no hint shows none, even though the tree has one.
    EXPECT_EQ(f.View->HintShow(TPoint(20, -5), info), 1);
    EXPECT_TRUE(f.View->LastHintRect().IsEmpty());

    // Through the strip's own tooltip request, the mouse resting over the
    // column: the tree's window shows it.
    QCursor::setPos(strip->mapToGlobal(QPoint(90, 5)));
    QHelpEvent help(QEvent::ToolTip, QPoint(90, 5), strip->mapToGlobal(QPoint(90, 5)));
    QApplication::sendEvent(strip, &help);
    ASSERT_NE(f.View->HintWindow(), nullptr);
    EXPECT_TRUE(f.View->HintWindow()->isVisible());
    EXPECT_EQ(f.View->HintWindow()->Data().HintText, QStringLiteral("The measured value"));
    f.View->CancelHint();
}

TEST(TreeHint, LosingTheFocusEndsTheHint)
{
    THintTree f;
    f.Tree().SetHintMode(TTreeHintMode::hmTooltip);
    f.Tree().SetHintAnimation(THintAnimationType::hatNone);
    const TPoint at = f.InText(f.Top[1]);
    QCursor::setPos(f.View->ClientWidget()->mapToGlobal(QPoint(at.X, at.Y)));
    ASSERT_TRUE(f.View->ShowHintAt(at));
    ASSERT_TRUE(f.Tree().TreeStates().Contains(tsHint));
    f.View->Perform(WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(f.View->HintWindow()->isVisible());
    EXPECT_FALSE(f.Tree().TreeStates().Contains(tsHint));
}

TEST(TreeHint, AHintSpansTheEmptyCellsToTheRightWithAutoSpanColumns)
{
    THintTree f;
    TTreeHeader &h = f.View->Header();
    for (int i = 0; i < 3; ++i)
        h.Columns()->Add()->SetWidth(60);
    h.SetOptions(h.Options() + TTreeHeaderOptions{hoVisible});
    f.Strings->OnGetText = [](TBaseNodeTree *, PTreeNode, TColumnIndex column, TVSTTextType, QString &text) {
        text = column == 0 ? QStringLiteral("ab") : column == 1 ? QString() : QStringLiteral("x");
    };
    f.Tree().SetHintMode(TTreeHintMode::hmHint);
    const TRect row = f.View->GetDisplayRect(f.Top[0], 0, false);
    auto cellRight = [&] {
        f.View->CancelHint(); // a fresh query, not the hint still shown
        TTreeHintInfo info;
        f.View->HintShow(TPoint(10, (row.Top + row.Bottom) / 2), info);
        return info.CursorRect.Right;
    };
    EXPECT_EQ(cellRight(), 60);
    TTreeAutoOptions ao = f.Tree().TreeOptions().AutoOptions();
    f.Tree().TreeOptions().SetAutoOptions(ao + TTreeAutoOptions{toAutoSpanColumns});
    EXPECT_EQ(cellRight(), 120) << "over the empty second cell, not the third";
    std::vector<TColumnIndex> asked;
    f.View->OnGetCellIsEmpty = [&](TNodeTreeView *, PTreeNode, TColumnIndex column, bool &isEmpty) {
        asked.push_back(column);
        EXPECT_TRUE(isEmpty); // the preset
        isEmpty = false;
    };
    EXPECT_EQ(cellRight(), 60);
    // A cell with text is not empty whatever a handler would say: only the
    // empty second cell is asked (by the hit test and by the hint).
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(std::all_of(asked.begin(), asked.end(), [](TColumnIndex c) { return c == 1; }));
}
