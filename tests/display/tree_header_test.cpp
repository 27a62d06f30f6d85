// The tree's column header on a real X display: the header shown above the
// rows, and real mouse input through the X server that sizes a column by its
// border, sorts by a click and moves a column by dragging it.

#include "support/real_display.h"

#include "controls/tree/string_tree.h"
#include "controls/tree/tree_view.h"

#include "platform/ui/form.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace display;

namespace {

// A form with a 3-column tree (Name 100, Value 90, Unit 70) of 12 rows; the
// header can be clicked, sorted and dragged.
TForm *CreateHeaderDemoForm(TNodeTreeView **viewOut = nullptr)
{
    TForm *form = CreateNewForm<TForm>(nullptr);
    form->SetCaption(QStringLiteral("Tree header"));
    auto tree = std::make_unique<TNodeStringTree>(nullptr);
    tree->OnGetText = [](TBaseNodeTree *, PTreeNode n, TColumnIndex c, TVSTTextType, QString &text) {
        static const char *units[] = {"kWh", "m3", "degC"};
        text = c == 0   ? QStringLiteral("Meter %1").arg(n->Index + 1)
               : c == 1 ? QString::number(n->Index * 17 % 101)
                        : QLatin1String(units[n->Index % 3]);
    };
    auto *view = new TNodeTreeView(form, std::move(tree));
    view->SetParent(form);
    TTreeHeader &h = view->Header();
    const char *captions[] = {"Name", "Value", "Unit"};
    const int widths[] = {100, 90, 70};
    for (int i = 0; i < 3; ++i) {
        TNodeTreeColumn *c = h.Columns()->Add();
        c->SetText(QLatin1String(captions[i]));
        c->SetWidth(widths[i]);
    }
    h.SetOptions(h.Options() + TTreeHeaderOptions{hoVisible, hoHeaderClickAutoSort, hoHotTrack, hoShowSortGlyphs});
    view->Tree().SetRootNodeCount(12);
    form->SetClientWidth(320);
    form->SetClientHeight(220);
    view->SetAlign(alClient);
    if (viewOut)
        *viewOut = view;
    return form;
}

// Compares the header strip on the server with the header's own rendering.
int HeaderDifference(TNodeTreeView *view)
{
    const QImage own = view->RenderHeader();
    const QImage grabbed = view->HeaderWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (grabbed.size() != own.size())
        return -1;
    int differing = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            if (grabbed.pixel(x, y) != own.pixel(x, y))
                ++differing;
    return differing;
}

} // namespace

LW_DISPLAY_WINDOW(Tree_Header_Demo, [] { return CreateHeaderDemoForm(); });

TEST(DisplayTreeHeader, BorderDragClickSortAndColumnMove)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    TNodeTreeView *view = nullptr;
    TForm *form = CreateHeaderDemoForm(&view);
    TTreeHeader &h = view->Header();
    TNodeTreeColumns &cols = *h.Columns();
    QWidget *strip = view->HeaderWidget();
    auto at = [strip](int x) { return strip->mapToGlobal(QPoint(x, strip->height() / 2)); };
    form->Show();
    TRoad road;
    road.When(QStringLiteral("the tree on screen"), [form] { return Exposed(form->Handle()); })
        // The border between Name and Value (x = 100) dragged to x = 140.
        .Do([&] {
            Move_To(at(100));
            Button_Down(1);
        })
        .When(QStringLiteral("the splitter grabbed"),
              [&] { return h.States().Contains(hsColumnWidthTrackPending); })
        .Do([&] { Move_To(at(110)); })
        .When(QStringLiteral("tracking"), [&] { return h.States().Contains(hsColumnWidthTracking); })
        .Do([&] { Move_To(at(140)); })
        .When(QStringLiteral("Name 140 wide"), [&] { return cols[0]->Width() == 140; })
        .Do([&] { Button_Up(1); })
        .When(QStringLiteral("tracking ended"), [&] { return h.States().Empty(); })
        // A click on Value sorts by it.
        .Do([&] { Click_At(at(185)); })
        .When(QStringLiteral("sorted by Value"), [&] { return h.SortColumn() == 1; })
        // Unit (at 230..300) dragged onto the left half of Name.
        .Do([&] {
            Move_To(at(265));
            Button_Down(1);
        })
        .When(QStringLiteral("drag pending"), [&] { return h.States().Contains(hsDragPending); })
        .Do([&] { Move_To(at(240)); })
        .When(QStringLiteral("dragging"), [&] { return h.States().Contains(hsDragging); })
        .Do([&] { Move_To(at(20)); })
        .When(QStringLiteral("dropping before Name"), [&] { return cols.DropTarget() == 0 && cols.DropBefore(); })
        .Do([&] { Button_Up(1); })
        .When(QStringLiteral("Unit first"), [&] { return cols[2]->Position() == 0; });
    road.Start();
    EXPECT_TRUE(road.Run_To_End(30000)) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_EQ(cols.PositionToIndex(), (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(cols[0]->Width(), 140);
    EXPECT_EQ(h.SortColumn(), 1);
    // The strip on the server shows the sort glyph and the new order as the
    // header renders them (the hot cell follows the mouse: move it away).
    h.HoverEnded();
    QApplication::processEvents();
    const TScreenCheck check = Check_Screen(strip, QStringLiteral("tree-header-after-moves"));
    EXPECT_TRUE(check.Failure.isEmpty()) << check.Failure.toStdString();
    EXPECT_EQ(HeaderDifference(view), 0);
    delete form;
}

// A right-to-left tree: the columns stand mirrored (the first at the right),
// real clicks through the server land on the mirrored cells, and the screen
// shows what the tree renders.
TEST(DisplayTreeHeader, RightToLeftColumnsAreMirroredAndHitThere)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    TNodeTreeView *view = nullptr;
    TForm *form = CreateHeaderDemoForm(&view);
    TBaseNodeTree &t = view->Tree();
    t.TreeOptions().SetAutoOptions(t.TreeOptions().AutoOptions() + TTreeAutoOptions{toAutoBidiColumnOrdering});
    t.TreeOptions().SetSelectionOptions(t.TreeOptions().SelectionOptions() +
                                        TTreeSelectionOptions{toExtendedFocus, toFullRowSelect});
    view->SetBiDiMode(bdRightToLeft);
    TNodeTreeColumns &cols = *view->Header().Columns();
    // Unit (70) at the left, Value (90) next, Name (100) at the right; the
    // 260 pixels of columns stand at the window's right edge.
    const int shift = view->ClientRect().Width() - 260;
    ASSERT_GT(shift, 0);
    ASSERT_EQ(cols.Items(2)->Left(), shift);
    ASSERT_EQ(cols.Items(0)->Left(), shift + 160);
    QWidget *client = view->ClientWidget();
    auto at = [client](int x, int y) { return client->mapToGlobal(QPoint(x, y)); };
    PTreeNode row2 = t.GetNext(t.GetFirst());
    form->Show();
    TRoad road;
    road.When(QStringLiteral("the tree on screen"), [form] { return Exposed(form->Handle()); })
        .Do([&] { Click_At(at(shift + 30, 18 + 9)); })
        .When(QStringLiteral("the left cell (Unit) of row 2 focused"),
              [&] { return t.FocusedNode() == row2 && t.FocusedColumn() == 2; })
        .Do([&] { Click_At(at(shift + 200, 9)); })
        .When(QStringLiteral("the right cell (Name) of row 1 focused"),
              [&] { return t.FocusedNode() == t.GetFirst() && t.FocusedColumn() == 0; });
    road.Start();
    EXPECT_TRUE(road.Run_To_End(30000)) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_EQ(HeaderDifference(view), 0);
    const TScreenCheck check = Check_Screen(client, QStringLiteral("tree-right-to-left"));
    EXPECT_TRUE(check.Failure.isEmpty()) << check.Failure.toStdString();
    // The right-aligned names end near their cell's right edge.
    const QImage own = view->RenderClient();
    int rightmostInk = -1;
    for (int x = shift + 160; x < shift + 260; ++x)
        for (int y = 2 * 18; y < 3 * 18; ++y)
            if (own.pixelColor(x, y) != own.pixelColor(shift + 161, 2 * 18 + 1))
                rightmostInk = std::max(rightmostInk, x);
    EXPECT_GT(rightmostInk, shift + 240);
    delete form;
}
