// Tree options on a real X display: the grid lines and bands as the server
// shows them, a real double click that opens the editor, real clicks and
// keys that open and close nodes with toAutoExpand, and the picture of a
// real drag that carries only the selected rows.

#include "support/real_display.h"

#include "controls/tree/exchange/tree_drag_image.h"
#include "controls/tree/input/string_edit_link.h"
#include "controls/tree/string_tree.h"
#include "controls/tree/tree_view.h"

#include "platform/ui/form.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace display;

namespace {

constexpr TColor GridRed = TColor(0x000000FF);
constexpr TColor SelectionBlue = TColor(0x00FF8000);

bool DotAt(int x, int y)
{
    return ((x + y) & 1) == 0;
}

bool IsColor(const QImage &img, int x, int y, TColor c)
{
    return (img.pixel(x, y) & 0xFFFFFF) == (TColorToQColor(ColorToRGB(c)).rgb() & 0xFFFFFF);
}

// Counts the pixels of `area` whose being grid-coloured differs from `expected`.
int GridMismatches(const QImage &img, const QRect &area, const std::function<bool(int, int)> &expected)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += IsColor(img, x, y, GridRed) != expected(x, y) ? 1 : 0;
    return n;
}

TNodeStringTree &Strings(TNodeTreeView &view)
{
    return dynamic_cast<TNodeStringTree &>(view.Tree());
}

void NamePlainly(TNodeTreeView &view)
{
    Strings(view).OnGetText = [](TBaseNodeTree *t, PTreeNode n, TColumnIndex, TVSTTextType, QString &text) {
        text = t->GetNodeLevel(n) == 0 ? QStringLiteral("N%1").arg(n->Index) : QStringLiteral("c%1").arg(n->Index);
    };
}

} // namespace

class DisplayTreeOptions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
    void TearDown() override { delete Form; }

    // A form of `width` x `height` with one string tree in it (aligned to the
    // client, or to the left at `treeWidth`) whose nodes are named plainly;
    // `setup` fills the tree.
    void MakeTree(int width, int height, int treeWidth,
                  const std::function<void(TNodeTreeView &, TBaseNodeTree &)> &setup)
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetCaption(QStringLiteral("Tree options"));
        View = new TNodeTreeView(Form, std::make_unique<TNodeStringTree>(nullptr));
        View->SetParent(Form);
        Form->SetClientWidth(width);
        Form->SetClientHeight(height);
        if (treeWidth > 0) {
            View->SetWidth(treeWidth);
            View->SetAlign(alLeft);
        } else {
            View->SetAlign(alClient);
        }
        NamePlainly(*View);
        setup(*View, View->Tree());
    }
    // A point of the tree's client area on screen.
    QPoint At(int x, int y) const { return View->ClientWidget()->mapToGlobal(QPoint(x, y)); }
    // Shows the form; the road's first step waits for it on screen.
    TRoad &ShowRoad()
    {
        Form->Show();
        return Road.When(QStringLiteral("the tree on screen"), [this] { return Exposed(Form->Handle()); });
    }
    void RunRoad()
    {
        Road.Start();
        EXPECT_TRUE(Road.Run_To_End(30000)) << "stopped at: " << Road.Waiting_For().toStdString();
    }
    // Shows the form, waits for it, grabs the tree's client area from the server.
    TScreenCheck ShowAndGrab(const QString &name)
    {
        ShowRoad();
        RunRoad();
        return Check_Screen(View->ClientWidget(), name);
    }

    TForm *Form = nullptr;
    TNodeTreeView *View = nullptr;
    TRoad Road;
};

TEST_F(DisplayTreeOptions, GridLinesShowOnTheServer)
{
    MakeTree(320, 200, 0, [](TNodeTreeView &v, TBaseNodeTree &t) {
        TTreeHeader &h = v.Header();
        for (int w : {80, 90, 70})
            h.Columns()->Add()->SetWidth(w);
        h.SetOptions(h.Options() + TTreeHeaderOptions{hoVisible});
        t.Colors().StoreColor(TTreeColorIndex::GridLineColor, GridRed);
        t.TreeOptions().SetPaintOptions(
            t.TreeOptions().PaintOptions() -
            TTreePaintOptions{toShowTreeLines, toShowButtons, toShowRoot} +
            TTreePaintOptions{toShowHorzGridLines, toShowVertGridLines, toFullVertGridLines});
        t.SetRootNodeCount(4);
    });
    const TScreenCheck check = ShowAndGrab(QStringLiteral("tree-grid-lines"));
    EXPECT_TRUE(check.Failure.isEmpty()) << check.Failure.toStdString();
    const QImage &screen = check.Screen;
    ASSERT_GE(screen.height(), 4 * 18 + 20);
    ASSERT_GE(screen.width(), 260);
    // Row bottoms across the columns, each column's right edge down to the
    // window's bottom; all dotted in one pattern.
    EXPECT_EQ(GridMismatches(screen, QRect(0, 0, 260, screen.height()),
                             [](int x, int y) {
                                 const bool onLine = (x < 240 && y < 4 * 18 && y % 18 == 17) || x == 79 || x == 169 ||
                                                     x == 239;
                                 return onLine && DotAt(x, y);
                             }),
              0);
}

TEST_F(DisplayTreeOptions, BandsShowOnTheServer)
{
    MakeTree(240, 160, 0, [](TNodeTreeView &, TBaseNodeTree &t) {
        t.Colors().StoreColor(TTreeColorIndex::GridLineColor, GridRed);
        t.TreeOptions().SetPaintOptions(t.TreeOptions().PaintOptions() +
                                        TTreePaintOptions{toShowTreeLines, toShowRoot});
        t.SetLineMode(TTreeLineMode::lmBands);
        t.SetRootNodeCount(3);
        t.SetChildCount(t.GetFirst(), 2);
        t.SetChildCount(t.GetNextSibling(t.GetFirst()), 2);
        t.SetExpanded(t.GetFirst(), true);
    });
    const TScreenCheck check = ShowAndGrab(QStringLiteral("tree-bands"));
    EXPECT_TRUE(check.Failure.isEmpty()) << check.Failure.toStdString();
    // Rows: N0 (open), c0, c1, N1 (closed), N2. Each band is a vertical line
    // at its level's left edge; a band that closes has its bottom line.
    struct TBand
    {
        int Row, Level;
        bool Bottom;
    };
    const std::vector<TBand> bands{{0, 0, false}, {1, 0, false}, {1, 1, true}, {2, 0, true},
                                   {2, 1, true},  {3, 0, true},  {4, 0, true}};
    auto onBand = [&bands](int x, int y) {
        for (const TBand &b : bands) {
            const int top = b.Row * 18, left = b.Level * 18;
            if ((x == left && y >= top && y <= top + 17) || (b.Bottom && y == top + 17 && x >= left && x <= left + 18))
                return DotAt(x, y);
        }
        return false;
    };
    EXPECT_EQ(GridMismatches(check.Screen, QRect(0, 0, 40, 5 * 18), onBand), 0);
}

TEST_F(DisplayTreeOptions, ARealDoubleClickOpensTheEditor)
{
    MakeTree(240, 160, 0, [](TNodeTreeView &, TBaseNodeTree &t) {
        t.TreeOptions().SetMiscOptions(t.TreeOptions().MiscOptions() +
                                       TTreeMiscOptions{toEditable, toEditOnDblClick} -
                                       TTreeMiscOptions{toToggleOnDblClick, toEditOnClick});
        t.SetRootNodeCount(5);
    });
    TBaseNodeTree &t = View->Tree();
    PTreeNode row2 = t.GetNextSibling(t.GetNextSibling(t.GetFirst()));
    QWidget *editor = nullptr;
    ShowRoad()
        .Do([&] { Double_Click_At(At(34, 2 * 18 + 9)); })
        .When(QStringLiteral("the editor open"),
              [&] {
                  auto *link = dynamic_cast<TStringEditLink *>(View->EditLink());
                  editor = link ? link->Edit() : nullptr;
                  return View->IsEditing() && editor && editor->isVisible();
              })
        .Do([] { Key(QStringLiteral("Escape")); })
        .When(QStringLiteral("the editor closed"), [&] { return !View->IsEditing(); });
    RunRoad();
    EXPECT_EQ(t.FocusedNode(), row2);
}

TEST_F(DisplayTreeOptions, RealClicksAndKeysOpenTheFocusedNodeAndCloseItsSibling)
{
    MakeTree(240, 200, 0, [](TNodeTreeView &, TBaseNodeTree &t) {
        t.TreeOptions().SetAutoOptions(t.TreeOptions().AutoOptions() +
                                       TTreeAutoOptions{toAutoExpand});
        t.SetRootNodeCount(3);
        t.SetChildCount(t.GetFirst(), 2);
        t.SetChildCount(t.GetNextSibling(t.GetFirst()), 2);
    });
    TBaseNodeTree &t = View->Tree();
    PTreeNode a = t.GetFirst();
    PTreeNode b = t.GetNextSibling(a);
    PTreeNode c = t.GetNextSibling(b);
    ShowRoad()
        .Do([&] { Click_At(At(34, 9)); })
        .When(QStringLiteral("N0 focused and open"), [&] { return t.FocusedNode() == a && t.Expanded(a); })
        // N1 stands below N0's two children.
        .Do([&] { Click_At(At(34, 3 * 18 + 9)); })
        .When(QStringLiteral("N1 focused and open, N0 closed"),
              [&] { return t.FocusedNode() == b && t.Expanded(b) && !t.Expanded(a); })
        .Do([] { Key(QStringLiteral("End")); })
        .When(QStringLiteral("N2 focused, N1 closed"), [&] { return t.FocusedNode() == c && !t.Expanded(b); });
    RunRoad();
    // The screen shows the closed tree as the tree renders it.
    const TScreenCheck check = Check_Screen(View->ClientWidget(), QStringLiteral("tree-auto-expand"));
    EXPECT_TRUE(check.Failure.isEmpty()) << check.Failure.toStdString();
}

// Rows 1 and 3 selected, row 1 dragged by its label over the empty right
// half of the form: the picture shows the two rows' selection and, between
// them, what lies below (the form), not row 2.
TEST_F(DisplayTreeOptions, TheDragPictureCarriesOnlyTheSelectedRows)
{
    MakeTree(480, 220, 200, [](TNodeTreeView &, TBaseNodeTree &t) {
        t.TreeOptions().SetSelectionOptions(t.TreeOptions().SelectionOptions() +
                                            TTreeSelectionOptions{toMultiSelect});
        t.Colors().StoreColor(TTreeColorIndex::FocusedSelectionColor, SelectionBlue);
        t.Colors().StoreColor(TTreeColorIndex::UnfocusedSelectionColor, SelectionBlue);
        // The frame of the selection too: the whole row height is one colour.
        t.Colors().StoreColor(TTreeColorIndex::FocusedSelectionBorderColor, SelectionBlue);
        t.Colors().StoreColor(TTreeColorIndex::UnfocusedSelectionBorderColor, SelectionBlue);
        t.SetDragWidth(120);
        t.SetDragHeight(90);
        t.SetRootNodeCount(8);
    });
    TBaseNodeTree &t = View->Tree();
    View->SetDragAutomatic(true);
    View->OnDragOver = [](TNodeTreeView *, TBaseNodeTree *, TDropMode, TDragOperations &, bool &accept) {
        accept = false;
    };
    TTreeDragImage &picture = View->DragImageObject();
    picture.SetTransparency(255);
    picture.SetFade(false);
    PTreeNode row1 = t.GetNextSibling(t.GetFirst());
    PTreeNode row3 = t.GetNextSibling(t.GetNextSibling(row1));
    const QPoint over = Form->Handle()->mapToGlobal(QPoint(360, 110));
    QImage shown;
    int settled = 0;
    QPoint last(-1, -1);
    ShowRoad()
        .Do([&] {
            t.AddToSelection(row1);
            t.AddToSelection(row3);
            Move_To(At(30, 18 + 9));
            Button_Down(1);
        })
        .When(QStringLiteral("row 1 pressed"), [&] { return t.FocusedNode() == row1; })
        .Do([&] { Move_To(At(30, 18 + 20)); })
        .Do([&] { Move_To(over); })
        .When(QStringLiteral("the picture on screen"),
              [&] { return picture.Visible() && picture.Window() && Exposed(picture.Window()); })
        .When(QStringLiteral("the picture settled over the form"),
              [&] {
                  const QPoint now = picture.Window()->pos();
                  settled = now == last && QCursor::pos() == over ? settled + 1 : 0;
                  last = now;
                  return settled >= 4;
              })
        .Do([&] {
            for (int i = 0; i < 5; ++i) {
                QCoreApplication::processEvents();
                QThread::msleep(20);
            }
            const QRect r = picture.Window()->frameGeometry();
            shown = QGuiApplication::primaryScreen()
                        ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
                        .toImage()
                        .convertToFormat(QImage::Format_RGB32);
            Button_Up(1);
        })
        .When(QStringLiteral("the drag over"), [&] { return !t.TreeStates().Contains(tsOLEDragging); });
    // A drag that stalls must not leave the button held for the tests after.
    QTimer::singleShot(25000, Form->Handle(), [this] {
        if (!Road.Done())
            Button_Up(1);
    });
    RunRoad();
    ASSERT_EQ(shown.size(), QSize(120, 90));
    // The rows of the picture that carry the selection colour: two bands of
    // one row each, one row apart.
    std::vector<int> rows;
    for (int y = 0; y < shown.height(); ++y) {
        int blue = 0;
        for (int x = 0; x < shown.width(); ++x)
            blue += IsColor(shown, x, y, SelectionBlue) ? 1 : 0;
        if (blue >= 4)
            rows.push_back(y);
    }
    ASSERT_FALSE(rows.empty());
    const int first = rows.front();
    std::vector<int> expected;
    for (int y = first; y < first + 18; ++y)
        expected.push_back(y);
    for (int y = first + 36; y < first + 54 && y < shown.height(); ++y)
        expected.push_back(y);
    EXPECT_EQ(rows, expected);
    // Between the two, the form's face shows through: no white tree row.
    // (Qt's own drag icon, one transparent pixel that the server shows
    // white, may stand next to the pointer.)
    int white = 0;
    for (int y = first + 18; y < first + 36; ++y)
        for (int x = 0; x < shown.width(); ++x)
            white += (shown.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
    EXPECT_LE(white, 1);
}
