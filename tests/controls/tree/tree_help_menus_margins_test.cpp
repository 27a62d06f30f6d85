// What a tree asks its program for beyond texts: the help context of F1
// (walking up the nodes, then the controls around the tree), the context
// menu of the context-menu key and of a right click (walking up the nodes
// while asked to), the content margin a cell keeps free (in the text
// rectangle, the widest-content measure, the editor's place), the editor
// that grows with its text, and the background colour the rows are erased
// with.

#include "tree_view_fixture.h"

#include "controls/tree/input/string_edit_link.h"
#include "controls/tree/string_tree.h"

#include "platform/ui/extctrls.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace tree_test;

namespace {

// A menu that notes where it was asked to show instead of showing.
class TNotedMenu : public TPopupMenu
{
public:
    using TPopupMenu::TPopupMenu;
    void Popup(int x, int y) override { Shown.emplace_back(x, y); }
    std::vector<std::pair<int, int>> Shown;
};

// A tree inside a panel on a form: A > B > C, and D; three columns of 100,
// 120 and 140 pixels with the header shown.
struct TNestedTree
{
    TForm *Form = nullptr;
    TPanel *Panel = nullptr;
    TNodeTreeView *View = nullptr;
    TNodeStringTree *Strings = nullptr;
    PTreeNode A = nullptr, B = nullptr, C = nullptr, D = nullptr;

    explicit TNestedTree(bool columns = true)
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 420, 260);
        Panel = new TPanel(Form);
        Panel->SetParent(Form);
        Panel->SetBounds(0, 0, 400, 240);
        auto owned = std::make_unique<TNodeStringTree>(nullptr);
        Strings = owned.get();
        View = new TNodeTreeView(Form, std::move(owned));
        View->SetParent(Panel);
        View->SetBounds(0, 0, 380, 220);
        if (columns) {
            TTreeHeader &h = View->Header();
            for (int w : {100, 120, 140})
                h.Columns()->Add()->SetWidth(w);
            h.SetOptions(h.Options() + TTreeHeaderOptions{hoVisible});
        }
        Strings->OnGetText = [](TBaseNodeTree *t, PTreeNode n, TColumnIndex c, TVSTTextType, QString &text) {
            text = QStringLiteral("L%1 N%2 c%3").arg(t->GetNodeLevel(n)).arg(n->Index).arg(c);
        };
        A = Tree().AddChild(nullptr);
        B = Tree().AddChild(A);
        C = Tree().AddChild(B);
        D = Tree().AddChild(nullptr);
        Tree().FullExpand();
        View->UpdateScrollBars(false);
    }
    ~TNestedTree()
    {
        delete Form;
        Application->Reset();
    }
    TBaseNodeTree &Tree() { return View->Tree(); }
    void Key(WORD vk) { View->KeyStroke(vk, 0, QChar(), nullptr); }
};

// Margins every cell keeps: 5 left, 1 top, 7 right, 2 bottom (asked in the
// margin mode only; painting leaves the content rectangle alone).
void KeepMargins(TNodeTreeView &view, int *asked = nullptr)
{
    view.OnBeforeCellPaint = [asked](TNodeTreeView *, TCanvas *, PTreeNode, TColumnIndex,
                                     TNodeTreeView::TTreeCellPaintMode mode, const TRect &, TRect &content) {
        if (mode != TNodeTreeView::TTreeCellPaintMode::cpmGetContentMargin)
            return;
        if (asked)
            ++*asked;
        content.Left += 5;
        content.Top += 1;
        content.Right -= 7;
        content.Bottom -= 2;
    };
}

} // namespace

// F1 asks the program for the focused node's help context, then for its
// parents' until one answers; without an answer the tree's own HelpContext
// and then those of the controls around it. The help is asked once with the
// context found; F1 starts no incremental search.
TEST(TreeHelp, F1FindsTheContextUpTheNodesThenUpTheControls)
{
    TNestedTree t;
    std::vector<intptr_t> shown;
    Application->OnHelp = [&shown](WORD command, intptr_t data, bool &) {
        EXPECT_EQ(command, HELP_CONTEXT);
        shown.push_back(data);
        return true;
    };
    t.Form->SetHelpContext(11);
    t.Tree().SetFocusedNode(t.C);
    // Without the event F1 asks nothing, even with contexts set.
    t.Key(VK_F1);
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(t.Tree().TreeStates().Contains(tsIncrementalSearchPending));

    std::vector<PTreeNode> asked;
    std::map<PTreeNode, int> contexts{{t.A, 77}};
    t.View->OnGetHelpContext = [&](TNodeTreeView *, PTreeNode node, TColumnIndex column, int &context) {
        asked.push_back(node);
        EXPECT_EQ(column, 0);
        EXPECT_EQ(context, 0);
        context = contexts[node];
    };
    t.Key(VK_F1);
    EXPECT_EQ(asked, (std::vector<PTreeNode>{t.C, t.B, t.A}));
    EXPECT_EQ(shown, std::vector<intptr_t>{77}) << "found two parents up";
    EXPECT_FALSE(t.Tree().TreeStates().Contains(tsIncrementalSearchPending));

    // The first node with a context ends the walk.
    contexts[t.B] = 42;
    asked.clear();
    shown.clear();
    t.Key(VK_F1);
    EXPECT_EQ(asked, (std::vector<PTreeNode>{t.C, t.B}));
    EXPECT_EQ(shown, std::vector<intptr_t>{42});

    // No node answers: the tree's context, else its parent's, else the form's.
    contexts.clear();
    struct TCase
    {
        int Tree, Panel;
        intptr_t Shown;
    };
    for (const TCase &c : {TCase{5, 6, 5}, TCase{0, 6, 6}, TCase{0, 0, 11}}) {
        t.View->SetHelpContext(c.Tree);
        t.Panel->SetHelpContext(c.Panel);
        shown.clear();
        t.Key(VK_F1);
        EXPECT_EQ(shown, std::vector<intptr_t>{c.Shown}) << c.Tree << "," << c.Panel;
    }
    // No context anywhere: no help.
    t.Form->SetHelpContext(0);
    shown.clear();
    t.Key(VK_F1);
    EXPECT_TRUE(shown.empty());

    // The focused column is the one asked about; no focused node asks no node.
    TTreeSelectionOptions so = t.Tree().TreeOptions().SelectionOptions();
    t.Tree().TreeOptions().SetSelectionOptions(so + TTreeSelectionOptions{toExtendedFocus});
    t.Tree().SetFocusedColumn(2);
    contexts[t.C] = 3;
    t.View->OnGetHelpContext = [&](TNodeTreeView *, PTreeNode node, TColumnIndex column, int &context) {
        EXPECT_EQ(column, 2);
        context = contexts[node];
    };
    shown.clear();
    t.Key(VK_F1);
    EXPECT_EQ(shown, std::vector<intptr_t>{3});
    t.Tree().SetFocusedNode(nullptr);
    t.Form->SetHelpContext(9);
    shown.clear();
    t.Key(VK_F1);
    EXPECT_EQ(shown, std::vector<intptr_t>{9});
}

// The context-menu key shows the program's menu for the focused cell at the
// middle of its content; a node without a menu hands the question to its
// parent while the program leaves AskParent set. A right click does the same
// for the node under the pointer unless the tree has a menu of its own.
TEST(TreeContextMenu, KeyAndRightClickAskUpTheNodes)
{
    TNestedTree t;
    TNotedMenu menuA(t.Form), menuTree(t.Form);
    struct TAsk
    {
        PTreeNode Node;
        TColumnIndex Column;
        TPoint P;
    };
    std::vector<TAsk> asks;
    bool stopAtB = false;
    t.View->OnGetPopupMenu = [&](TNodeTreeView *, PTreeNode node, TColumnIndex column, const TPoint &p,
                                 bool &askParent, TPopupMenu *&menu) {
        EXPECT_EQ(menu, nullptr);
        EXPECT_EQ(askParent, node != nullptr);
        asks.push_back({node, column, p});
        if (node == t.A)
            menu = &menuA;
        if (!node)
            menu = &menuTree;
        if (node == t.B && stopAtB)
            askParent = false;
    };
    TTreeSelectionOptions so = t.Tree().TreeOptions().SelectionOptions();
    t.Tree().TreeOptions().SetSelectionOptions(so + TTreeSelectionOptions{toExtendedFocus});
    t.Tree().SetFocusedNode(t.C);
    t.Tree().SetFocusedColumn(1);

    t.Key(VK_APPS);
    const TRect cell = t.View->GetDisplayRect(t.C, 1, false);
    const int w = std::min(t.View->NodeContentWidth(t.C, 1), 120);
    const TPoint expected(cell.Left + w / 2, (cell.Top + cell.Bottom) / 2);
    ASSERT_EQ(asks.size(), 3u);
    EXPECT_EQ(asks[0].Node, t.C);
    EXPECT_EQ(asks[1].Node, t.B);
    EXPECT_EQ(asks[2].Node, t.A);
    for (const TAsk &a : asks) {
        EXPECT_EQ(a.Column, 1);
        EXPECT_EQ(a.P, expected);
    }
    const TPoint screen = t.View->ClientToScreen(expected);
    ASSERT_EQ(menuA.Shown.size(), 1u);
    EXPECT_EQ(menuA.Shown[0], std::make_pair(screen.X, screen.Y));
    EXPECT_EQ(menuA.PopupComponent(), t.View);
    EXPECT_TRUE(t.Tree().TreeStates().Contains(tsPopupMenuShown));

    // The program stops the walk at B: no menu.
    stopAtB = true;
    asks.clear();
    t.Key(VK_APPS);
    EXPECT_EQ(asks.size(), 2u);
    EXPECT_EQ(menuA.Shown.size(), 1u);
    stopAtB = false;

    // No focused node: the tree's menu for no node at (-1, -1).
    t.Tree().SetFocusedNode(nullptr);
    asks.clear();
    t.Key(VK_APPS);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].Node, nullptr);
    EXPECT_EQ(asks[0].Column, -1);
    EXPECT_EQ(asks[0].P, TPoint(-1, -1));
    ASSERT_EQ(menuTree.Shown.size(), 1u);
    const TPoint corner = t.View->ClientToScreen(TPoint(-1, -1));
    EXPECT_EQ(menuTree.Shown[0], std::make_pair(corner.X, corner.Y));

    // A right click on B's row asks B, then A, at the click.
    const TRect rowB = t.View->GetDisplayRect(t.B, 2, false);
    const TPoint click(rowB.Left + 10, rowB.Top + 5);
    asks.clear();
    t.View->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(click.X, click.Y));
    t.View->Perform(WM_RBUTTONUP, 0, MAKELPARAM(click.X, click.Y));
    ASSERT_EQ(asks.size(), 2u);
    EXPECT_EQ(asks[0].Node, t.B);
    EXPECT_EQ(asks[0].Column, 2);
    EXPECT_EQ(asks[0].P, click);
    EXPECT_EQ(menuA.Shown.size(), 2u);

    // A tree with a menu of its own asks nothing on a right click.
    TPopupMenu own(t.Form);
    t.View->SetPopupMenu(&own);
    asks.clear();
    t.View->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(click.X, click.Y));
    t.View->Perform(WM_RBUTTONUP, 0, MAKELPARAM(click.X, click.Y));
    EXPECT_TRUE(asks.empty());
    t.View->SetPopupMenu(nullptr);
}

// The content margin narrows the text rectangle on every side when asked
// for; the whole cell stays as it is. The widest content of a column counts
// the left and right margin, and the editor opens inside the margin.
TEST(TreeCellMargin, TextRectangleWidestContentAndEditorPlace)
{
    TNestedTree t;
    const TRect plainText = t.View->GetDisplayRect(t.D, 1, true);
    const TRect plainUnclipped = t.View->GetDisplayRect(t.D, 1, true, true);
    const TRect plainCell = t.View->GetDisplayRect(t.D, 1, false);
    const int plainWidest = t.View->GetMaxColumnWidth(1);
    const bool editable = t.Tree().TreeOptions().MiscOptions().Contains(toEditable);
    t.Tree().TreeOptions().SetMiscOptions(t.Tree().TreeOptions().MiscOptions() + TTreeMiscOptions{toEditable});
    ASSERT_FALSE(editable);
    ASSERT_TRUE(t.View->EditNode(t.D, 1));
    const TRect plainEditor = t.View->EditLink()->GetBounds();
    t.View->CancelEditNode();

    int asked = 0;
    KeepMargins(*t.View, &asked);
    // Without the margin flag nothing changes.
    EXPECT_EQ(t.View->GetDisplayRect(t.D, 1, true), plainText);
    EXPECT_EQ(asked, 0);
    const TRect text = t.View->GetDisplayRect(t.D, 1, true, false, true);
    EXPECT_GT(asked, 0);
    EXPECT_EQ(text.Left, plainText.Left + 5);
    EXPECT_EQ(text.Top, plainText.Top + 1);
    EXPECT_EQ(text.Bottom, plainText.Bottom - 2);
    EXPECT_EQ(text.Width(), plainText.Width()) << "the text is as wide as before";
    const TRect unclipped = t.View->GetDisplayRect(t.D, 1, true, true, true);
    EXPECT_EQ(unclipped.Left, plainUnclipped.Left + 5);
    // The whole cell is never narrowed.
    EXPECT_EQ(t.View->GetDisplayRect(t.D, 1, false, false, true), plainCell);

    // Right-aligned text keeps the right margin free.
    TNodeTreeColumn *col = t.View->Header().Columns()->Items(1);
    col->SetAlignment(taRightJustify);
    const TRect right = t.View->GetDisplayRect(t.D, 1, true, false, false);
    const TRect rightMargin = t.View->GetDisplayRect(t.D, 1, true, false, true);
    EXPECT_EQ(rightMargin.Right, right.Right - 7);
    col->SetAlignment(taLeftJustify);

    EXPECT_EQ(t.View->GetMaxColumnWidth(1), plainWidest + 5 + 7);

    ASSERT_TRUE(t.View->EditNode(t.D, 1));
    const TRect editor = t.View->EditLink()->GetBounds();
    EXPECT_EQ(editor.Left, plainEditor.Left + 5);
    EXPECT_EQ(editor.Top, plainEditor.Top + 1);
    t.View->CancelEditNode();
}

// The editor of a single-line node fits its text as it is typed: the text
// and "yG" plus the text margin on each side, at least 30 pixels, cut at the
// client area; right-aligned text keeps the right edge. With
// toGridExtensions it keeps its place.
TEST(TreeEditor, GrowsAndShrinksWithItsText)
{
    TNestedTree t;
    t.Tree().TreeOptions().SetMiscOptions(t.Tree().TreeOptions().MiscOptions() + TTreeMiscOptions{toEditable});
    ASSERT_TRUE(t.View->EditNode(t.D, 1));
    auto *link = static_cast<TStringEditLink *>(t.View->EditLink());
    auto *edit = static_cast<QLineEdit *>(link->Edit());
    ASSERT_NE(edit, nullptr);
    const QFontMetrics metrics(edit->font());
    const int margin = t.Tree().TextMargin();
    const TRect start = link->GetBounds();
    EXPECT_EQ(start.Width(), metrics.horizontalAdvance(edit->text() + QStringLiteral("yG")) + 2 * margin)
        << "fitted when the edit begins";
    EXPECT_GE(start.Height(), metrics.height() + 2 * margin);

    const QString wide = QStringLiteral("WWWWWWWW");
    edit->setText(wide);
    TRect r = link->GetBounds();
    EXPECT_EQ(r.Left, start.Left);
    EXPECT_EQ(r.Top, start.Top);
    EXPECT_EQ(r.Width(), metrics.horizontalAdvance(wide + QStringLiteral("yG")) + 2 * margin);
    edit->setText(QStringLiteral("i"));
    r = link->GetBounds();
    EXPECT_EQ(r.Left, start.Left);
    EXPECT_EQ(r.Width(), std::max(30, metrics.horizontalAdvance(QStringLiteral("iyG")) + 2 * margin));
    edit->setText(QString(200, QLatin1Char('W')));
    EXPECT_EQ(link->GetBounds().Right, t.View->ClientRect().Width()) << "cut at the client area";
    t.View->CancelEditNode();

    // Right-aligned: the right edge stays while the text grows to the left.
    t.View->Header().Columns()->Items(1)->SetAlignment(taRightJustify);
    ASSERT_TRUE(t.View->EditNode(t.D, 1));
    link = static_cast<TStringEditLink *>(t.View->EditLink());
    edit = static_cast<QLineEdit *>(link->Edit());
    const TRect before = link->GetBounds();
    edit->setText(wide);
    r = link->GetBounds();
    EXPECT_EQ(r.Right, before.Right);
    EXPECT_EQ(r.Width(), metrics.horizontalAdvance(wide + QStringLiteral("yG")) + 2 * margin);
    t.View->CancelEditNode();
    t.View->Header().Columns()->Items(1)->SetAlignment(taLeftJustify);

    // Grid extensions: the editor keeps the bounds it was placed with.
    t.Tree().TreeOptions().SetMiscOptions(t.Tree().TreeOptions().MiscOptions() + TTreeMiscOptions{toGridExtensions});
    ASSERT_TRUE(t.View->EditNode(t.D, 1));
    link = static_cast<TStringEditLink *>(t.View->EditLink());
    edit = static_cast<QLineEdit *>(link->Edit());
    const TRect placed = link->GetBounds();
    edit->setText(wide + wide);
    EXPECT_EQ(link->GetBounds(), placed);
    t.View->CancelEditNode();
}

// Rows are erased with the colour BackGroundColor reads: the tree's Color.
TEST(TreeColors, BackgroundColourIsTheTreesColour)
{
    TNestedTree t(false);
    EXPECT_EQ(t.Tree().Colors().BackGroundColor(), t.View->Color());
    t.View->SetColor(TColor(0x3366CC));
    EXPECT_EQ(t.Tree().Colors().BackGroundColor(), TColor(0x3366CC));
    std::vector<TColor> preset;
    t.View->OnBeforeItemErase = [&preset](TNodeTreeView *, TCanvas *, PTreeNode, const TRect &, TColor &color,
                                          TItemEraseAction &) { preset.push_back(color); };
    const QImage image = t.View->RenderClient();
    ASSERT_FALSE(preset.empty());
    for (TColor c : preset)
        EXPECT_EQ(c, TColor(0x3366CC));
    // The right end of the first row, beyond its text.
    EXPECT_EQ(Pixel(image, image.width() - 3, 5), TColor(0x3366CC));
}
