// Options that act when the user moves the focus or double clicks, driven
// through the tree's client widget with Qt's mouse events: toAutoExpand
// opens the node that takes the focus and closes the sibling that lost it;
// toEditOnDblClick opens the editor on the focused cell. And the full expand
// the keyboard asks for: one long operation with its events in order,
// stopped when the program cancels it.

#include "tree_view_fixture.h"

#include "controls/tree/string_tree.h"

#include <QApplication>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

using namespace tree_test;

namespace {

void SendMouse(QWidget *w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void ClickAt(TNodeTreeView &view, QPoint p)
{
    QWidget *w = view.ClientWidget();
    SendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
}

void DoubleClickAt(TNodeTreeView &view, QPoint p)
{
    QWidget *w = view.ClientWidget();
    SendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    SendMouse(w, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

// Runs the message loop until `done` or a bounded number of rounds; the
// edit opens from a timer of the tree.
bool PumpUntil(const std::function<bool()> &done)
{
    for (int round = 0; round < 200 && !done(); ++round) {
        QApplication::processEvents();
        QThread::msleep(1);
    }
    return done();
}

// The label of a top-level node in row `row` (root shown: one indent level).
QPoint LabelOfRow(int row)
{
    return QPoint(34, row * 18 + 9);
}

// A (a1, a2), B (b1, b2), C: nodes with children collapsed.
struct TFamilyTree : TViewFixture
{
    PTreeNode A, B, C;
    std::vector<QString> Log;
    TFamilyTree() : TViewFixture(240, 200)
    {
        AddTopLevel(3);
        A = Top[0];
        B = Top[1];
        C = Top[2];
        Tree().SetChildCount(A, 2);
        Tree().SetChildCount(B, 2);
        Tree().OnExpanded = [this](TBaseNodeTree *, PTreeNode n) { Log.push_back(QStringLiteral("expanded ") + Name(n)); };
        Tree().OnCollapsed = [this](TBaseNodeTree *, PTreeNode n) {
            Log.push_back(QStringLiteral("collapsed ") + Name(n));
        };
        Tree().OnFocusChanged = [this](TBaseNodeTree *, PTreeNode n, TColumnIndex) {
            Log.push_back(QStringLiteral("focus ") + Name(n));
        };
        View->UpdateScrollBars(false);
    }
    QString Name(PTreeNode n)
    {
        if (!n)
            return QStringLiteral("nil");
        QString text;
        Strings->OnGetText(&Tree(), n, NoColumn, ttNormal, text);
        return text;
    }
    void AutoExpand(bool on)
    {
        TTreeAutoOptions o = Tree().TreeOptions().AutoOptions();
        Tree().TreeOptions().SetAutoOptions(on ? o + TTreeAutoOptions{toAutoExpand} : o - TTreeAutoOptions{toAutoExpand});
    }
};

} // namespace

TEST(TreeAutoExpand, TheFocusedNodeOpensAndItsSiblingThatLostTheFocusCloses)
{
    TFamilyTree f;
    f.AutoExpand(true);
    ClickAt(*f.View, LabelOfRow(0));
    EXPECT_EQ(f.Tree().FocusedNode(), f.A);
    EXPECT_TRUE(f.Tree().Expanded(f.A));
    EXPECT_EQ(f.Log, (std::vector<QString>{"expanded N0", "focus N0"}));
    // B stands in row 3 below A's two children; clicking it closes A first.
    f.Log.clear();
    ClickAt(*f.View, LabelOfRow(3));
    EXPECT_EQ(f.Tree().FocusedNode(), f.B);
    EXPECT_FALSE(f.Tree().Expanded(f.A));
    EXPECT_TRUE(f.Tree().Expanded(f.B));
    EXPECT_EQ(f.Log, (std::vector<QString>{"collapsed N0", "expanded N1", "focus N1"}));
    // Down moves into B's children: another parent, so B stays open.
    f.Log.clear();
    f.Key(VK_DOWN);
    EXPECT_EQ(f.Tree().FocusedNode(), f.Tree().GetFirstChild(f.B));
    EXPECT_TRUE(f.Tree().Expanded(f.B));
    EXPECT_EQ(f.Log, (std::vector<QString>{"focus c0"}));
    // Back up to B and on to C with the keys: B closes as C takes the focus.
    f.Key(VK_UP);
    f.Log.clear();
    f.Key(VK_END);
    EXPECT_EQ(f.Tree().FocusedNode(), f.C);
    EXPECT_FALSE(f.Tree().Expanded(f.B));
    EXPECT_EQ(f.Log, (std::vector<QString>{"collapsed N1", "focus N2"}));
}

TEST(TreeAutoExpand, WithoutTheOptionFocusOpensNothing)
{
    TFamilyTree f;
    ClickAt(*f.View, LabelOfRow(0));
    f.Key(VK_DOWN);
    EXPECT_EQ(f.Tree().FocusedNode(), f.B);
    EXPECT_FALSE(f.Tree().Expanded(f.A));
    EXPECT_FALSE(f.Tree().Expanded(f.B));
    EXPECT_EQ(f.Log, (std::vector<QString>{"focus N0", "focus N1"}));
}

namespace {

// Five editable top-level nodes; the double click does not toggle.
struct TEditableTree : TViewFixture
{
    std::vector<QString> Asked;
    bool Allow = true;
    TEditableTree() : TViewFixture(240, 120)
    {
        AddTopLevel(5);
        TTreeMiscOptions mo = Tree().TreeOptions().MiscOptions();
        mo = mo + TTreeMiscOptions{toEditable, toEditOnDblClick};
        mo = mo - TTreeMiscOptions{toToggleOnDblClick, toEditOnClick};
        Tree().TreeOptions().SetMiscOptions(mo);
        View->OnEditing = [this](TNodeTreeView *, PTreeNode n, TColumnIndex c, bool &allowed) {
            Asked.push_back(QStringLiteral("N%1/%2").arg(n->Index).arg(c));
            allowed = allowed && Allow;
        };
    }
    void SetMisc(TTreeMiscOption o, bool on)
    {
        TTreeMiscOptions mo = Tree().TreeOptions().MiscOptions();
        Tree().TreeOptions().SetMiscOptions(on ? mo + TTreeMiscOptions{o} : mo - TTreeMiscOptions{o});
    }
};

} // namespace

TEST(TreeEditOnDblClick, ADoubleClickOnTheFocusedNodeOpensTheEditor)
{
    TEditableTree f;
    DoubleClickAt(*f.View, LabelOfRow(2));
    EXPECT_EQ(f.Tree().FocusedNode(), f.Top[2]);
    // The editor opens from the message loop, after the double click.
    EXPECT_FALSE(f.View->IsEditing());
    EXPECT_TRUE(f.Tree().TreeStates().Contains(tsEditPending));
    EXPECT_TRUE(PumpUntil([&f] { return f.View->IsEditing(); }));
    EXPECT_EQ(f.Tree().FocusedNode(), f.Top[2]);
    EXPECT_EQ(f.Asked, std::vector<QString>{"N2/-1"});
    f.View->CancelEditNode();
}

TEST(TreeEditOnDblClick, NoEditorWhenRefusedOffOrTheClickToggles)
{
    struct TCase
    {
        const char *What;
        bool EditOnDblClick;
        bool Toggle;
        bool Allow;
    };
    for (const TCase &c : {TCase{"option off", false, false, true}, TCase{"CanEdit refuses", true, false, false},
                           TCase{"the double click toggles", true, true, true}}) {
        TEditableTree f;
        f.SetMisc(toEditOnDblClick, c.EditOnDblClick);
        f.SetMisc(toToggleOnDblClick, c.Toggle);
        f.Allow = c.Allow;
        DoubleClickAt(*f.View, LabelOfRow(1));
        PumpUntil([&f] { return f.View->IsEditing(); });
        EXPECT_EQ(f.Tree().FocusedNode(), f.Top[1]) << c.What;
        EXPECT_FALSE(f.View->IsEditing()) << c.What;
    }
}

TEST(TreeEditOnDblClick, WithColumnsTheClickedColumnIsEdited)
{
    TEditableTree f;
    TTreeHeader &h = f.View->Header();
    for (int w : {80, 80, 80})
        h.Columns()->Add()->SetWidth(w);
    h.SetOptions(h.Options() + TTreeHeaderOptions{hoVisible});
    for (int i = 0; i < 3; ++i)
        h.Columns()->Items(i)->SetOptions(h.Columns()->Items(i)->Options() + TTreeColumnOptions{coEditable});
    f.Tree().TreeOptions().SetSelectionOptions(f.Tree().TreeOptions().SelectionOptions() +
                                               TTreeSelectionOptions{toExtendedFocus});
    // On the text of column 1 (from x 80) in row 3.
    DoubleClickAt(*f.View, QPoint(92, 3 * 18 + 9));
    EXPECT_EQ(f.Tree().FocusedColumn(), 1);
    EXPECT_TRUE(PumpUntil([&f] { return f.View->IsEditing(); }));
    ASSERT_FALSE(f.Asked.empty());
    EXPECT_EQ(f.Asked.back(), QStringLiteral("N3/1"));
    f.View->CancelEditNode();
}

namespace {

// A (a1 (x), a2), B (b1), C, expanded by the keyboard's '*' or by the
// program; every event the expand fires is logged with the state it saw.
struct TExpandLog : TViewFixture
{
    PTreeNode A, A1, B, C;
    std::vector<QString> Log;
    std::function<void(PTreeNode)> OnEachExpanded;
    TExpandLog() : TViewFixture(240, 200)
    {
        Strings->OnGetText = [](TBaseNodeTree *t, PTreeNode n, TColumnIndex, TVSTTextType, QString &text) {
            text = QStringLiteral("L%1.%2").arg(t->GetNodeLevel(n)).arg(n->Index);
        };
        for (int i = 0; i < 3; ++i)
            Top.push_back(Tree().AddChild(nullptr));
        A = Top[0];
        B = Top[1];
        C = Top[2];
        Tree().SetChildCount(A, 2);
        A1 = Tree().GetFirstChild(A);
        Tree().SetChildCount(A1, 1);
        Tree().SetChildCount(B, 1);
        auto name = [this](PTreeNode n) {
            QString text;
            Strings->OnGetText(&Tree(), n, NoColumn, ttNormal, text);
            return text;
        };
        auto kind = [](TTreeOperationKind k) {
            return k == TTreeOperationKind::okExpand ? QStringLiteral("okExpand") : QStringLiteral("other");
        };
        Tree().OnStartOperation = [this, kind](TBaseNodeTree *t, TTreeOperationKind k) {
            Log.push_back(QStringLiteral("start %1 expanding=%2").arg(kind(k)).arg(t->TreeStates().Contains(tsExpanding)));
        };
        Tree().OnEndOperation = [this, kind](TBaseNodeTree *t, TTreeOperationKind k) {
            Log.push_back(QStringLiteral("end %1 count=%2").arg(kind(k)).arg(t->OperationCount()));
        };
        Tree().OnExpanded = [this, name](TBaseNodeTree *t, PTreeNode n) {
            Log.push_back(QStringLiteral("expanded %1 expanding=%2 update=%3")
                              .arg(name(n))
                              .arg(t->TreeStates().Contains(tsExpanding))
                              .arg(t->UpdateCount() > 0));
            if (OnEachExpanded)
                OnEachExpanded(n);
        };
        View->UpdateScrollBars(false);
    }
};

} // namespace

TEST(TreeFullExpand, RunsAsOneLongOperationInTreeOrder)
{
    TExpandLog f;
    f.Tree().SetFocusedNode(f.A);
    f.Key(VK_MULTIPLY);
    EXPECT_EQ(f.Log, (std::vector<QString>{"start okExpand expanding=1", "expanded L0.0 expanding=1 update=1",
                                           "expanded L1.0 expanding=1 update=1", "end okExpand count=0"}))
        << "'*' expands the focused node's subtree only";
    EXPECT_FALSE(f.Tree().TreeStates().Contains(tsExpanding));
    EXPECT_FALSE(f.Tree().Expanded(f.B));
    f.Log.clear();
    f.Tree().FullExpand();
    EXPECT_EQ(f.Log, (std::vector<QString>{"start okExpand expanding=1", "expanded L0.1 expanding=1 update=1",
                                           "end okExpand count=0"}));
    EXPECT_EQ(f.Tree().UpdateCount(), 0u);
}

TEST(TreeFullExpand, StopsWhenTheOperationIsCancelled)
{
    TExpandLog f;
    f.OnEachExpanded = [&f](PTreeNode n) {
        if (n == f.A)
            f.Tree().CancelOperation();
    };
    f.Tree().FullExpand();
    EXPECT_EQ(f.Log, (std::vector<QString>{"start okExpand expanding=1", "expanded L0.0 expanding=1 update=1",
                                           "end okExpand count=0"}));
    EXPECT_TRUE(f.Tree().Expanded(f.A));
    EXPECT_FALSE(f.Tree().Expanded(f.A1));
    EXPECT_FALSE(f.Tree().Expanded(f.B));
    // The next run starts afresh.
    f.OnEachExpanded = nullptr;
    f.Log.clear();
    f.Tree().FullExpand();
    EXPECT_TRUE(f.Tree().Expanded(f.A1));
    EXPECT_TRUE(f.Tree().Expanded(f.B));
    EXPECT_EQ(f.Log.front(), QStringLiteral("start okExpand expanding=1"));
    EXPECT_EQ(f.Log.back(), QStringLiteral("end okExpand count=0"));
}

TEST(TreeFullExpand, AnEmptyTreeStartsNoOperationAndAThrowLeavesNothingOpen)
{
    TExpandLog f;
    f.Tree().Clear();
    f.Log.clear();
    f.Tree().FullExpand();
    EXPECT_TRUE(f.Log.empty());

    TExpandLog g;
    g.OnEachExpanded = [](PTreeNode) { throw std::runtime_error("handler failed"); };
    EXPECT_THROW(g.Tree().FullExpand(), std::runtime_error);
    EXPECT_FALSE(g.Tree().TreeStates().Contains(tsExpanding));
    EXPECT_EQ(g.Tree().OperationCount(), 0u);
    EXPECT_EQ(g.Tree().UpdateCount(), 0u);
    EXPECT_EQ(g.Log.back(), QStringLiteral("end okExpand count=0"));
}

// A tree that fills a node's children only when it expands (OnExpanding):
// until then the node is a leaf, and the full expand and the auto-expand of
// the focused node open it all the same, as a toggle does.
TEST(TreeFullExpand, ExpandsLeavesThatGainTheirChildrenWhenExpanding)
{
    TExpandLog f;
    std::vector<QString> asked;
    auto fill = [&f, &asked](TBaseNodeTree *t, PTreeNode n, bool &) {
        QString text;
        f.Strings->OnGetText(t, n, NoColumn, ttNormal, text);
        asked.push_back(text);
        // Only the top-level leaves have children to give, once.
        if (t->GetNodeLevel(n) == 0 && n->ChildCount == 0)
            t->SetChildCount(n, 2);
    };
    f.Tree().OnExpanding = fill;
    ASSERT_EQ(f.C->ChildCount, 0u);
    f.Tree().FullExpand();
    EXPECT_TRUE(f.Tree().Expanded(f.C)) << "C, a leaf until it expanded, is open";
    EXPECT_EQ(f.C->ChildCount, 2u);
    EXPECT_EQ(f.Log.back(), QStringLiteral("end okExpand count=0"));
    EXPECT_NE(std::find(f.Log.begin(), f.Log.end(), QStringLiteral("expanded L0.2 expanding=1 update=1")), f.Log.end());
    // Every node of the walk was asked once, the leaves and the children
    // that expanding made included; the leaves stay closed.
    EXPECT_EQ(asked, (std::vector<QString>{"L0.0", "L1.0", "L2.0", "L1.1", "L0.1", "L1.0", "L0.2", "L1.0", "L1.1"}));
    EXPECT_FALSE(f.Tree().Expanded(f.Tree().GetFirstChild(f.C)));

    // The focus moving onto such a leaf with toAutoExpand opens it too.
    TExpandLog g;
    g.Tree().OnExpanding = [&g](TBaseNodeTree *t, PTreeNode n, bool &) {
        if (n == g.C && n->ChildCount == 0)
            t->SetChildCount(n, 3);
    };
    TTreeAutoOptions o = g.Tree().TreeOptions().AutoOptions();
    g.Tree().TreeOptions().SetAutoOptions(o + TTreeAutoOptions{toAutoExpand});
    g.Tree().SetFocusedNode(g.C);
    EXPECT_TRUE(g.Tree().Expanded(g.C));
    EXPECT_EQ(g.C->ChildCount, 3u);
}
