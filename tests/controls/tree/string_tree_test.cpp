// The string tree: texts from the owner's events, "Node" by default.

#include "tree_fixture.h"

using namespace tree_test;

// With no events assigned, the string tree falls back to the text "Node" for normal text and to an
// empty string for static text. The answer is the same for the node's main text (NoColumn) and for
// column numbers, although this tree defines no columns.
TEST(StringTree, WithoutHandlersEveryCellIsNode)
{
    TNodeStringTree tree(nullptr);
    tree.SetRootNodeCount(2);
    PTreeNode child = tree.AddChild(tree.GetFirst());
    for (PTreeNode n : {tree.GetFirstNoInit(), tree.GetNextSiblingNoInit(tree.GetFirstNoInit()), child})
        for (TColumnIndex column : {NoColumn, 0, 3}) {
            EXPECT_EQ(tree.GetText(n, column), QStringLiteral("Node"));
            EXPECT_EQ(tree.GetStaticText(n, column), QString());
        }
    // Path writes the delimiter after each node, the last one included, so a child below one
    // parent gives two names and two delimiters. A null node gives the delimiter alone, while
    // GetText on null throws.
    EXPECT_EQ(tree.Path(child, NoColumn, QLatin1Char('\\')), QStringLiteral("Node\\Node\\"));
    EXPECT_EQ(tree.Path(nullptr, NoColumn, QLatin1Char('\\')), QStringLiteral("\\"));
    EXPECT_THROW(tree.GetText(nullptr), ETreeAssertion);
}

TEST(StringTree, OnGetTextByLevelDrivesTheTexts)
{
    // The scan dialog's use: user data holds the caption, levels tell rows apart.
    TNodeStringTree tree(nullptr);
    tree.SetNodeDataSize(8);
    int normalCalls = 0, staticCalls = 0;
    tree.OnGetText = [&](TBaseNodeTree *sender, PTreeNode node, TColumnIndex, TVSTTextType type, QString &text) {
        // Leaving text untouched here keeps the static text empty; without the early return the
        // caption would be used for it as well.
        if (type == ttStatic) {
            ++staticCalls;
            return;
        }
        ++normalCalls;
        const uint32_t level = sender->GetNodeLevel(node);
        const int number = *sender->GetNodeData<int>(node);
        text = level == 0 ? QStringLiteral("Meter %1").arg(number)
             : level == 1 ? QStringLiteral("Variable %1").arg(number)
                          : QStringLiteral("Detail");
    };
    PTreeNode meter = tree.AddChild(nullptr);
    *tree.GetNodeData<int>(meter) = 12;
    PTreeNode variable = tree.AddChild(meter);
    *tree.GetNodeData<int>(variable) = 3;
    PTreeNode detail = tree.AddChild(variable);
    EXPECT_EQ(tree.GetText(meter), QStringLiteral("Meter 12"));
    EXPECT_EQ(tree.GetText(variable), QStringLiteral("Variable 3"));
    EXPECT_EQ(tree.GetText(detail), QStringLiteral("Detail"));
    // Three GetText calls make three normal and three static requests. The counts are checked
    // before Path runs, because Path asks for texts too and would raise them.
    EXPECT_EQ(normalCalls, 3);
    EXPECT_EQ(staticCalls, 3); // asked whether or not static text is shown
    EXPECT_EQ(tree.Path(detail, NoColumn, QLatin1Char('/')), QStringLiteral("Meter 12/Variable 3/Detail/"));
}

TEST(StringTree, CellTextEventReplacesGetText)
{
    TNodeStringTree tree(nullptr);
    int getText = 0;
    tree.OnGetText = [&](TBaseNodeTree *, PTreeNode, TColumnIndex, TVSTTextType, QString &) { ++getText; };
    // One OnGetCellText call supplies both texts. While it is assigned OnGetText stays silent,
    // which the zero count at the end proves.
    tree.OnGetCellText = [](TCustomNodeStringTree *, TVSTGetCellTextEventArgs &e) {
        e.CellText = QStringLiteral("cell %1").arg(e.Column);
        e.StaticText = QStringLiteral("static");
    };
    PTreeNode n = tree.AddChild(nullptr);
    EXPECT_EQ(tree.GetText(n, 2), QStringLiteral("cell 2"));
    EXPECT_EQ(tree.GetStaticText(n), QStringLiteral("static"));
    EXPECT_EQ(getText, 0);
}

TEST(StringTree, NewTextGoesToTheOwnerAndResetsTheCachedWidth)
{
    TNodeStringTree tree(nullptr);
    QString stored;
    tree.OnNewText = [&](TBaseNodeTree *, PTreeNode, TColumnIndex, const QString &text) { stored = text; };
    PTreeNode n = tree.AddChild(nullptr);
    *tree.CachedTextWidthOf(n) = 77;
    // The width was preset to 77 so that the 0 found afterwards can only come from SetText. The
    // tree keeps no copy of the text: it hands it to OnNewText, and the owner must store it.
    tree.SetText(n, NoColumn, QStringLiteral("new"));
    EXPECT_EQ(stored, QStringLiteral("new"));
    EXPECT_EQ(*tree.CachedTextWidthOf(n), 0);
    // The root node has no cached width, so callers have to expect a null pointer for it.
    EXPECT_EQ(tree.CachedTextWidthOf(tree.RootNode()), nullptr);
    EXPECT_TRUE(tree.TreeOptions().StringOptions().Contains(toSaveCaptions));
}

TEST(StringTree, InternalDataFollowsTheUserData)
{
    TNodeStringTree tree(nullptr);
    tree.SetNodeDataSize(16);
    PTreeNode n = tree.AddChild(nullptr);
    unsigned char *data = tree.GetNodeData(n);
    // The pattern fills all 16 user bytes before the width is written. If the cached width
    // overlapped them, fewer than 16 bytes would still hold 0xAB; instead it starts exactly at
    // offset 16.
    std::fill(data, data + 16, 0xAB);
    *tree.CachedTextWidthOf(n) = 5;
    EXPECT_EQ(std::count(data, data + 16, 0xAB), 16);
    EXPECT_EQ(reinterpret_cast<unsigned char *>(tree.CachedTextWidthOf(n)), data + 16);
}
