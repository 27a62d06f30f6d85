// Every window of the program on a real X display: shown as the program
// shows it, compared with its own rendering, closed with a real Escape (a
// table dialog, which keeps typed rows until Cancel, is seen to stay open).
// The program's own windows come from the one list in
// support/program_windows.cpp; a window of the controls' demos joins here
// with one LW_DISPLAY_WINDOW line.

#include "support/dropdown_demo.h"
#include "support/dropdown_pickers_demo.h"
#include "support/grid_paint_demo.h"
#include "support/grid_print_demo.h"
#include "support/page_control_demo.h"
#include "support/time_editors_demo.h"

#include "controls/grid/core/column_grid.h"
#include "controls/grid/core/grid_aux_settings.h"
#include "controls/grid/paint/grid_overlay_windows.h"
#include "controls/grid/core/grid_settings.h"
#include "controls/tree/string_tree.h"
#include "controls/tree/exchange/tree_drag_image.h"
#include "controls/tree/tree_view.h"
#include "platform/ui/application.h"
#include "support/program_windows.h"
#include "support/real_display.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

// Every window of the program, under its name in the list.
[[maybe_unused]] static const int lw_display_program_windows = [] {
    using program_windows::TWindowKind;
    for (const program_windows::TProgramWindow &w : program_windows::All()) {
        if (w.Kind == TWindowKind::Kept_Dialog)
            display::Register_Kept_Window(w.Name, w.Make, __FILE__, __LINE__);
        else
            display::Register_Window(w.Name, w.Make, w.Kind == TWindowKind::Dialog, __FILE__, __LINE__);
    }
    return 0;
}();

LW_DISPLAY_WINDOW(Grid_Paint_Demo, [] { return CreateGridPaintDemoForm(); });
LW_DISPLAY_WINDOW(Tab_Control_Demo, [] { return CreatePageControlDemoForm(); });
LW_DISPLAY_WINDOW(Tab_Control_Layout_Demo, [] { return CreatePageControlLayoutDemoForm(); });
LW_DISPLAY_WINDOW(Drop_Down_Demo, [] { return CreateDropDownDemoForm(); });
LW_DISPLAY_WINDOW(List_Drop_Downs_Demo, [] { return CreatePickersDemoForm(); });
// A table with its search bar along the bottom edge.
LW_DISPLAY_WINDOW(Grid_Search_Bar, [] {
    TForm *host = CreateNewForm<TForm>(Application);
    host->SetBounds(0, 0, 540, 260);
    TLoomStringGrid *grid = CreateGridPaintDemo(host, host);
    grid->SetBounds(0, 0, 520, 220);
    grid->SearchFooter()->SetVisible(true);
    return host;
});
// The same table read right to left: its floating footer and search bar
// mirrored, flat scroll bars.
LW_DISPLAY_WINDOW(Grid_Right_To_Left, [] {
    TForm *host = CreateNewForm<TForm>(Application);
    host->SetBounds(0, 0, 540, 260);
    TLoomStringGrid *grid = CreateGridPaintDemo(host, host);
    grid->SetBounds(0, 0, 520, 220);
    grid->Handle()->setLayoutDirection(Qt::RightToLeft);
    grid->SetScrollBars(ssBoth);
    grid->SetRowCount(30);
    grid->SetScrollColor(TColor(0xE8E0D8));
    grid->SetScrollWidth(12);
    grid->SetScrollType(ssFlat);
    grid->FloatingFooter()->SetVisible(true);
    grid->SearchFooter()->SetVisible(true);
    return host;
});
// A table whose cells hold rich text, painted through the RTF reader.
LW_DISPLAY_WINDOW(Grid_Rich_Cells, [] {
    TForm *host = CreateNewForm<TForm>(Application);
    host->SetBounds(0, 0, 420, 160);
    auto *grid = new TLoomStringGrid(host);
    grid->SetParent(host);
    grid->SetBounds(0, 0, 400, 140);
    grid->SetColWidths(1, 200);
    grid->SetCells(1, 1, QStringLiteral("{\\rtf1{\\colortbl ;\\red200\\green0\\blue0;}{\\b bold} {\\i italic} {\\cf1 red}}"));
    grid->SetCells(1, 2, QStringLiteral("{\\rtf1 x{\\super 2} + H{\\sub 2}O}"));
    grid->SetCells(1, 3, QStringLiteral("{\\rtf1 {\\b not closed"));
    // A picture (a 2 x 2 PNG shown at 12 x 12) beside a two-cell table.
    grid->SetRowHeights(4, 40);
    grid->SetCells(1, 4, QStringLiteral("{\\rtf1 {\\pict\\pngblip\\picwgoal180\\pichgoal180 "
                                        "89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a73"
                                        "0000001049444154789c63f8cfc000440c100a001fee03fd8b5f14d400000000"
                                        "49454e44ae426082}\\trowd\\cellx900\\cellx1800\\intbl a\\cell b\\cell\\row}"));
    // A text far longer than its cell shows (read only as far as the cell
    // can show), and a mail body's brace too many after a \\u without its
    // fallback at a group's end.
    QString words;
    for (int i = 0; i < 20000; ++i)
        words += QStringLiteral("w%1 ").arg(i);
    grid->SetCells(2, 1, QStringLiteral("{\\rtf1 ") + words + u'}');
    grid->SetCells(2, 2, QStringLiteral("{\\rtf1 {\\b\\u8364}100}}"));
    return host;
});
LW_DISPLAY_WINDOW(Time_Editors_Demo, [] { return CreateTimeEditorsDemoForm(); });
LW_DISPLAY_WINDOW(Grid_Print_Preview, [] { return CreateGridPrintPreviewDemoForm(); });
// The picture of dragged cells: shown without a modal loop, never active.
LW_DISPLAY_MAIN_WINDOW(Cell_Drag_Picture, [] {
    TForm *host = CreateNewForm<TForm>(Application);
    host->SetBounds(0, 0, 400, 240);
    TLoomStringGrid *grid = CreateGridPaintDemo(host, host);
    grid->SetBounds(0, 0, 380, 200);
    return grid->SelectionToForm(GridRect(0, 0, 2, 3));
});

// ---- the windows a table floats over its cells --------------------------------------------
// They are no forms: each is driven up on a table of a small host form,
// then read back from the screen.

namespace {

struct TOverlayHost
{
    TOverlayHost()
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBorderStyle(bsSingle);
        Form->SetBounds(60, 60, 520, 260);
        Grid = new TLoomColumnGrid(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(10, 10, 490, 230);
        Grid->SetColCount(5);
        Grid->SetRowCount(8);
        Grid->SetDefaultColWidth(80);
        Grid->SetDefaultRowHeight(20);
        Grid->SetOptions(Grid->Options() + goEditing + goColMoving);
        Grid->FocusHelper()->SetEnabled(true);
        for (int c = 0; c < 5; ++c)
            for (int r = 0; r < 8; ++r)
                Grid->SetCells(c, r, QStringLiteral("%1/%2").arg(c).arg(r));
    }
    ~TOverlayHost() { delete Form; }
    QPoint Screen(int c, int r, QPoint offset = QPoint()) const
    {
        const TRect R = Grid->TCustomGrid::CellRect(c, r);
        const TPoint p = Grid->ClientToScreen(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
        return QPoint(p.X, p.Y) + offset;
    }
    void Run(display::TRoad &road)
    {
        road.Start();
        QTimer::singleShot(20000, Form->Handle(), [this] {
            if (Form->InModal())
                Form->SetModalResult(mrAbort);
        });
        EXPECT_EQ(Form->ShowModal(), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    }
    TForm *Form = nullptr;
    TLoomColumnGrid *Grid = nullptr;
};

} // namespace

TEST(DisplayWindow, Grid_Focus_Frame)
{
    if (!display::Available())
        GTEST_SKIP() << "No X display: " << display::Unavailable_Reason().toStdString();
    TOverlayHost host;
    QImage screenShot, own;
    QRegion shape;
    QRect frame, cell;
    display::TRoad road;
    road.When(QStringLiteral("the form on screen"), [&] { return display::Exposed(host.Form->Handle()); })
        .Do([&] { display::Click_At(host.Screen(2, 3)); })
        .When(QStringLiteral("the cell current"), [&] { return host.Grid->Col() == 2 && host.Grid->Row() == 3; })
        .Do([] { display::Key(QStringLiteral("F2")); })
        .When(QStringLiteral("the frame on screen"),
              [&] { return host.Grid->FocusWindow() && display::Exposed(host.Grid->FocusWindow()->Handle()); })
        .Do([&] {
            for (int i = 0; i < 5; ++i) {
                QCoreApplication::processEvents();
                QThread::msleep(20);
            }
            TGridFocusWindow *f = host.Grid->FocusWindow();
            frame = f->Handle()->frameGeometry();
            screenShot = QGuiApplication::primaryScreen()
                             ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
            own = f->Composed();
            shape = f->Handle()->mask();
            const TRect R = host.Grid->CellRect(2, 3);
            const TPoint p = host.Grid->ClientToScreen(TPoint(R.Left, R.Top));
            cell = QRect(p.X, p.Y, R.Width(), R.Height());
            display::Key(QStringLiteral("Escape"));
        })
        .When(QStringLiteral("the frame gone with the edit"), [&] { return !host.Grid->FocusWindow()->Handle()->isVisible(); })
        .Do([&] { host.Form->SetModalResult(mrOk); });
    host.Run(road);
    ASSERT_EQ(frame, QRect(cell.topLeft() - QPoint(4, 4), QSize(89, 29)));
    // Inside its ring shape the screen shows the window's own picture (the
    // glow over the table); the cell in the middle shows the editor below.
    ASSERT_EQ(screenShot.size(), own.size());
    int ring = 0, differing = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) {
            if (!shape.contains(QPoint(x, y)))
                continue;
            ++ring;
            const QRgb a = screenShot.pixel(x, y), b = own.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 24 || std::abs(qGreen(a) - qGreen(b)) > 24 || std::abs(qBlue(a) - qBlue(b)) > 24)
                ++differing;
        }
    EXPECT_EQ(ring, 89 * 29 - 80 * 20);
    EXPECT_LE(differing * 100, ring) << differing << " of " << ring << " ring pixels differ";
    int bluest = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            if (shape.contains(QPoint(x, y)))
                bluest = std::max(bluest, qBlue(screenShot.pixel(x, y)) - qRed(screenShot.pixel(x, y)));
    EXPECT_GT(bluest, 20) << "the glow's light blue shows on the ring";
}

TEST(DisplayWindow, Grid_Move_Arrows)
{
    if (!display::Available())
        GTEST_SKIP() << "No X display: " << display::Unavailable_Reason().toStdString();
    TOverlayHost host;
    QRgb upTip = 0, upCorner = 0;
    display::TRoad road;
    road.When(QStringLiteral("the form on screen"), [&] { return display::Exposed(host.Form->Handle()); })
        .Do([&] {
            display::Move_To(host.Screen(1, 0));
            display::Button_Down(1);
            display::Move_To(host.Screen(2, 0, QPoint(-10, 0)));
            display::Move_To(host.Screen(3, 0));
        })
        .When(QStringLiteral("the arrows on screen"),
              [&] {
                  TArrowWindow *up = host.Grid->ArrowWindow(0);
                  return up && display::Exposed(up->Handle()) && display::Exposed(host.Grid->ArrowWindow(1)->Handle());
              })
        .Do([&] {
            for (int i = 0; i < 5; ++i) {
                QCoreApplication::processEvents();
                QThread::msleep(20);
            }
            TArrowWindow *up = host.Grid->ArrowWindow(0);
            QScreen *screen = QGuiApplication::primaryScreen();
            const QImage shot = screen->grabWindow(0, up->Left(), up->Top(), 11, 11).toImage();
            upTip = shot.pixel(5, 3);   // inside the arrow's outline
            upCorner = shot.pixel(0, 0); // outside it: what lies below shows
            display::Button_Up(1);
        })
        .When(QStringLiteral("the arrows gone with the release"),
              [&] { return !host.Grid->ArrowWindow(0)->Handle()->isVisible(); })
        .Do([&] { host.Form->SetModalResult(mrOk); });
    host.Run(road);
    EXPECT_EQ(QColor(upTip), QColor(0, 255, 0)) << "the arrow shows in lime";
    EXPECT_NE(QColor(upCorner), QColor(0, 255, 0)) << "outside its shape the window shows nothing";
    EXPECT_EQ(host.Grid->Cells(3, 1), QStringLiteral("1/1")) << "the column moved where the arrows pointed";
}

// The picture of dragged tree rows: a window of the tree's own that follows
// the pointer through Qt's drag and shows the rows blended over the screen.
TEST(DisplayWindow, Tree_Drag_Picture)
{
    if (!display::Available())
        GTEST_SKIP() << "No X display: " << display::Unavailable_Reason().toStdString();
    TForm *form = CreateNewForm<TForm>(nullptr);
    form->SetBounds(80, 80, 300, 240);
    auto tree = std::make_unique<TNodeStringTree>(nullptr);
    tree->OnGetText = [](TBaseNodeTree *, PTreeNode n, TColumnIndex, TVSTTextType, QString &text) {
        text = QStringLiteral("Meter %1").arg(n->Index + 1);
    };
    auto *view = new TNodeTreeView(form, std::move(tree));
    view->SetParent(form);
    view->SetAlign(alClient);
    TBaseNodeTree &t = view->Tree();
    t.SetRootNodeCount(8);
    view->SetDragAutomatic(true);
    view->OnDragOver = [](TNodeTreeView *, TBaseNodeTree *, TDropMode, TDragOperations &, bool &accept) {
        accept = true;
    };
    int drops = 0;
    view->OnDragDrop = [&drops](TNodeTreeView *, TBaseNodeTree *, const QMimeData *, TDropMode,
                                TDragOperations &effect) {
        ++drops;
        effect = {};
    };
    TTreeDragImage &picture = view->DragImageObject();
    QWidget *client = view->ClientWidget();
    auto at = [client](int x, int y) { return client->mapToGlobal(QPoint(x, y)); };
    QPoint firstPlace(-1, -1), secondPlace, pointerAt;
    int settled = 0;
    QImage shown, composed;
    form->Show();
    display::TRoad road;
    road.When(QStringLiteral("the tree on screen"), [form] { return display::Exposed(form->Handle()); })
        .Do([&] {
            display::Move_To(at(30, 2 * 18 + 9));
            display::Button_Down(1);
        })
        .When(QStringLiteral("Meter 3 pressed"), [&] { return t.FocusedNode() == t.GetNextSibling(t.GetNextSibling(t.GetFirst())); })
        .Do([&] { display::Move_To(at(30, 2 * 18 + 20)); })
        .Do([&] { display::Move_To(at(60, 4 * 18)); })
        .When(QStringLiteral("the picture on screen"),
              [&] { return picture.Visible() && picture.Window() && display::Exposed(picture.Window()); })
        // The picture may show before the last pointer move has reached the
        // program: it has settled when it kept its place for a few polls with
        // the pointer where it was sent.
        .When(QStringLiteral("the picture settled under the pointer"),
              [&] {
                  const QPoint now = picture.Window()->pos();
                  settled = now == firstPlace && QCursor::pos() == at(60, 4 * 18) ? settled + 1 : 0;
                  firstPlace = now;
                  return settled >= 4;
              })
        .Do([&] { display::Move_To(at(120, 6 * 18)); })
        .When(QStringLiteral("the picture followed the pointer"),
              [&] { return picture.Window()->pos() - firstPlace == QPoint(60, 2 * 18); })
        .Do([&] {
            for (int i = 0; i < 5; ++i) {
                QCoreApplication::processEvents();
                QThread::msleep(20);
            }
            secondPlace = picture.Window()->pos();
            pointerAt = QCursor::pos();
            const QRect r = picture.Window()->frameGeometry();
            shown = QGuiApplication::primaryScreen()
                        ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
                        .toImage()
                        .convertToFormat(QImage::Format_RGB32);
            composed = picture.AlphaImage().convertToFormat(QImage::Format_RGB32);
            display::Button_Up(1);
        })
        .When(QStringLiteral("the drop arrived"), [&] { return drops == 1; });
    road.Start();
    const bool done = road.Run_To_End(30000);
    const QPoint lastPlace = picture.Window() ? picture.Window()->pos() : QPoint(-1, -1);
    if (!done) {
        ADD_FAILURE() << "stopped at: " << road.Waiting_For().toStdString() << "; the picture at (" << lastPlace.x()
                      << "," << lastPlace.y() << "), last seen at (" << firstPlace.x() << "," << firstPlace.y()
                      << "), the pointer at (" << QCursor::pos().x() << "," << QCursor::pos().y() << ")";
        delete form;
        return;
    }
    // The pointer stays at the same place of the picture.
    EXPECT_TRUE(QRect(secondPlace, composed.size()).contains(pointerAt));
    // The screen shows the composed picture: the rows blended over what lies below.
    ASSERT_EQ(shown.size(), composed.size());
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != composed.pixel(x, y))
                ++differing;
    EXPECT_LE(differing * 100, shown.width() * shown.height());
    // After the drop the picture is gone.
    EXPECT_FALSE(picture.Visible());
    EXPECT_EQ(picture.Window(), nullptr);
    delete form;
}
