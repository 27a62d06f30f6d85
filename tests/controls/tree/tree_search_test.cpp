// Incremental search: typed characters move focus and selection to the next
// node whose text starts with what was typed, through the real key path
// (key-down, then the character).

#include "tree_view_fixture.h"

#include "controls/tree/string_tree.h"

using namespace tree_test;

namespace {

struct TSearchFixture : TViewFixture
{
    std::vector<QString> Names{"apple", "banana", "avocado", "blueberry", "cherry"};
    int Beeps = 0;

    TSearchFixture() : TViewFixture(200, 200)
    {
        Strings->OnGetText = [this](TBaseNodeTree *, PTreeNode n, TColumnIndex, TVSTTextType, QString &text) {
            text = Names.at(n->Index);
        };
        for (size_t i = 0; i < Names.size(); ++i)
            Top.push_back(Tree().AddChild(nullptr));
        Tree().SetIncrementalSearch(TTreeIncrementalSearch::isAll);
        TNodeTreeView::MessageBeep = [this](unsigned) { ++Beeps; };
    }
    ~TSearchFixture() { TNodeTreeView::MessageBeep = [](unsigned) {}; }

    // One typed key: Backspace is "\b".
    void Type(const QString &keys)
    {
        for (QChar c : keys) {
            const WORD vk = c == QChar(8) ? VK_BACK : (c == ' ' ? VK_SPACE : WORD(c.toUpper().unicode()));
            View->KeyStroke(vk, 0, c, nullptr);
            View->KeyRelease(vk, 0, nullptr);
        }
    }
    void TimeOut() { View->Perform(WM_TIMER, 7, 0); }
    QString Focused()
    {
        PTreeNode n = Tree().FocusedNode();
        return n ? Names.at(n->Index) : QStringLiteral("nil");
    }
};

} // namespace

TEST(TreeSearch, TypedTextMovesFocusAndSelection)
{
    struct Row
    {
        const char *What;
        TTreeSearchStart Start;
        TTreeSearchDirection Direction;
        int FocusFirst; // -1: none
        QString Keys;
        QString Focused;
        QString Buffer;
        int Beeps;
    };
    const auto fwd = TTreeSearchDirection::sdForward;
    const auto bwd = TTreeSearchDirection::sdBackward;
    const auto focused = TTreeSearchStart::ssFocusedNode;
    const Row rows[] = {
        {"first letter", focused, fwd, -1, "a", "apple", "a", 0},
        {"the same letter cycles", focused, fwd, -1, "aa", "avocado", "a", 0},
        {"cycling wraps at the end", focused, fwd, -1, "aaa", "apple", "a", 0},
        {"a longer text may stay on the node", focused, fwd, -1, "ap", "apple", "ap", 0},
        {"a longer text moves on", focused, fwd, -1, "av", "avocado", "av", 0},
        {"b then l", focused, fwd, -1, "bl", "blueberry", "bl", 0},
        {"Backspace shortens and searches backwards", focused, fwd, -1, "bl\b", "banana", "b", 0},
        {"Backspace on an empty buffer", focused, fwd, 1, "\b", "banana", "", 0},
        {"from the focused node", focused, fwd, 2, "b", "blueberry", "b", 0},
        {"always from the first node", TTreeSearchStart::ssAlwaysStartOver, fwd, 3, "b", "banana", "b", 0},
        {"always from the last node backwards", TTreeSearchStart::ssAlwaysStartOver, bwd, 0, "b", "blueberry", "b", 0},
        {"no match beeps once and keeps the focus", focused, fwd, 4, "z", "cherry", "", 1},
        {"no match keeps the buffer", focused, fwd, -1, "bz", "banana", "b", 1},
        {"Space without check boxes is typed text", focused, fwd, -1, "a ", "apple", "a", 1},
    };
    for (const Row &row : rows) {
        TSearchFixture f;
        f.Tree().SetIncrementalSearchStart(row.Start);
        f.Tree().SetIncrementalSearchDirection(row.Direction);
        if (row.FocusFirst >= 0)
            f.Tree().SetFocusedNode(f.Top[size_t(row.FocusFirst)]);
        f.Type(row.Keys);
        EXPECT_EQ(f.Focused(), row.Focused) << row.What;
        EXPECT_EQ(f.Tree().SearchBuffer(), row.Buffer) << row.What;
        EXPECT_EQ(f.Beeps, row.Beeps) << row.What;
        if (f.Tree().FocusedNode() && row.Beeps == 0 && !row.Buffer.isEmpty()) {
            EXPECT_EQ(f.Tree().SelectedCount(), 1) << row.What;
            EXPECT_TRUE(f.Tree().Selected(f.Tree().FocusedNode())) << row.What;
        }
        // A Backspace that starts nothing is the parent key, not a search.
        EXPECT_EQ(f.Tree().TreeStates().Contains(tsIncrementalSearching), row.Keys != "\b") << row.What;
        EXPECT_FALSE(f.Tree().TreeStates().Contains(tsIncrementalSearchPending)) << row.What;
    }
}

TEST(TreeSearch, TimeOutCancelModeAndModes)
{
    TSearchFixture f;
    f.Type("bl");
    f.TimeOut();
    EXPECT_TRUE(f.Tree().SearchBuffer().isEmpty());
    EXPECT_FALSE(f.Tree().TreeStates().Contains(tsIncrementalSearching));
    // A new search starts from the focused node with a fresh buffer.
    f.Type("c");
    EXPECT_EQ(f.Focused(), "cherry");

    // Cancel mode ends a running search.
    f.Type("a");
    f.View->Perform(WM_CANCELMODE, 0, 0);
    EXPECT_TRUE(f.Tree().SearchBuffer().isEmpty());
    EXPECT_FALSE(f.Tree().TreeStates().Contains(tsIncrementalSearching));

    // Off: typing moves nothing and starts no search.
    TSearchFixture off;
    off.Tree().SetIncrementalSearch(TTreeIncrementalSearch::isNone);
    off.Type("b");
    EXPECT_EQ(off.Tree().FocusedNode(), nullptr);
    EXPECT_FALSE(off.Tree().TreeStates().Contains(tsIncrementalSearching));

    // Only initialised nodes: a node never initialised is passed over.
    TSearchFixture init;
    init.Tree().SetIncrementalSearch(TTreeIncrementalSearch::isInitializedOnly);
    init.Tree().ResetNode(init.Top[1]);
    init.Type("b");
    EXPECT_EQ(init.Focused(), "blueberry");

    // Only visible nodes: a hidden node is passed over.
    TSearchFixture visible;
    visible.Tree().SetIncrementalSearch(TTreeIncrementalSearch::isVisibleOnly);
    visible.Tree().SetIsVisible(visible.Top[1], false);
    visible.Type("b");
    EXPECT_EQ(visible.Focused(), "blueberry");
}

TEST(TreeSearch, TheHandlerDecidesAndEveryNodeMatchesWithoutOne)
{
    // A handler that leaves its preset: every node matches, so each character
    // moves to the next node.
    TSearchFixture f;
    std::vector<QString> asked;
    f.Strings->OnIncrementalSearch = [&](TBaseNodeTree *, PTreeNode n, const QString &text, int &) {
        asked.push_back(f.Names.at(n->Index) + ":" + text);
    };
    f.Type("x");
    EXPECT_EQ(f.Focused(), "apple");
    f.TimeOut();
    f.Type("y");
    EXPECT_EQ(f.Focused(), "banana");
    EXPECT_EQ(asked, (std::vector<QString>{"apple:x", "banana:y"}));

    // A case-blind handler of the application's.
    TSearchFixture g;
    g.Strings->OnIncrementalSearch = [&](TBaseNodeTree *, PTreeNode n, const QString &text, int &result) {
        result = g.Names.at(n->Index).startsWith(text, Qt::CaseInsensitive) ? 0 : 1;
    };
    g.Type("C");
    EXPECT_EQ(g.Focused(), "cherry");
}

TEST(TreeSearch, AHandlerThatRaisesLeavesTheTreeWhole)
{
    TSearchFixture f;
    f.Strings->OnIncrementalSearch = [&](TBaseNodeTree *t, PTreeNode n, const QString &, int &) {
        // Deleting from a handler is refused; the raise ends the search step.
        t->DeleteNode(n);
    };
    // (the window's event dispatch shows the error; here it arrives directly)
    EXPECT_ANY_THROW(f.Type("a"));
    EXPECT_EQ(f.Tree().FocusedNode(), nullptr);
    EXPECT_FALSE(f.Tree().TreeStates().Contains(tsIncrementalSearchPending));
    EXPECT_EQ(f.Tree().RootNode()->ChildCount, 5u);
    f.Strings->OnIncrementalSearch = nullptr;
    f.Type("c");
    EXPECT_EQ(f.Focused(), "cherry");
}
