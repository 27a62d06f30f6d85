// A tree whose first column is fixed, on a real X display: scrolled sideways
// by every road a user or the program has (a Shift+wheel notch, a click in
// the scroll bar's trough, the thumb dragged, Ctrl+Right, OffsetX), the screen
// keeps the fixed column where it was and shows what the tree renders; and a
// real press in the rows takes the edge between the fixed and the scrolled
// columns, and no other edge, to size the fixed column.

#include "support/real_display.h"

#include "controls/tree/string_tree.h"
#include "controls/tree/tree_view.h"

#include "platform/ui/form.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProcess>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace display;

namespace {

constexpr int FixedWidth = 100;
constexpr int RowHeight = 18;

// A form with a tree of `rows` meters in four columns: Name (100, fixed),
// Value (120), Unit (140) and Note (160), 520 pixels in a client about 300
// wide, with grid lines so that every column leaves ink.
TForm *CreateFixedColumnForm(TNodeTreeView **viewOut, int rows = 6)
{
    TForm *form = CreateNewForm<TForm>(nullptr);
    form->SetCaption(QStringLiteral("Fixed column"));
    auto tree = std::make_unique<TNodeStringTree>(nullptr);
    tree->OnGetText = [](TBaseNodeTree *, PTreeNode n, TColumnIndex c, TVSTTextType, QString &text) {
        static const char *units[] = {"kWh", "m3", "degC", "bar"};
        text = c == 0   ? QStringLiteral("Meter %1").arg(n->Index + 1)
               : c == 1 ? QString::number(n->Index * 1733 % 9973)
               : c == 2 ? QLatin1String(units[n->Index % 4])
                        : QStringLiteral("note %1 of the row").arg(n->Index + 1);
    };
    auto *view = new TNodeTreeView(form, std::move(tree));
    view->SetParent(form);
    TBaseNodeTree &t = view->Tree();
    t.ScrollBarOptions().SetScrollBars(TScrollStyle::ssBoth);
    // No hot row: the pointer resting on the rows must not change their look.
    t.TreeOptions().SetPaintOptions((t.TreeOptions().PaintOptions() - TTreePaintOptions{toHotTrack}) +
                                    TTreePaintOptions{toShowVertGridLines, toShowHorzGridLines});
    TTreeHeader &h = view->Header();
    const char *captions[] = {"Name", "Value", "Unit", "Note"};
    const int widths[] = {FixedWidth, 120, 140, 160};
    for (int i = 0; i < 4; ++i) {
        TNodeTreeColumn *c = h.Columns()->Add();
        c->SetText(QLatin1String(captions[i]));
        c->SetWidth(widths[i]);
    }
    h.Columns()->Items(0)->SetOptions(h.Columns()->Items(0)->Options() + TTreeColumnOptions{coFixed});
    h.SetOptions(h.Options() + TTreeHeaderOptions{hoVisible, hoColumnResize, hoDblClickResize});
    t.SetRootNodeCount(uint32_t(rows));
    form->SetClientWidth(320);
    form->SetClientHeight(220);
    view->SetAlign(alClient);
    *viewOut = view;
    return form;
}

void Xdo(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        ADD_FAILURE() << "xdotool " << args.join(u' ').toStdString() << " failed";
}

QScrollBar *HorizontalBar(TNodeTreeView *view)
{
    return static_cast<QAbstractScrollArea *>(view->Handle())->horizontalScrollBar();
}

// The centre of a part of the horizontal scroll bar (the thumb, the trough
// right of it) on the screen.
QPoint BarPart(TNodeTreeView *view, QStyle::SubControl part)
{
    QScrollBar *bar = HorizontalBar(view);
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
    return bar->mapToGlobal(r.center());
}

QRect ScreenRect(QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// Grabs `area` from the server until it shows `own()` (pixels within a
// little), for at most `limitMs`; answers the pixels that still differ.
int DifferenceOnceSettled(const QRect &area, const std::function<QImage()> &own, int limitMs = 8000)
{
    QElapsedTimer clock;
    clock.start();
    int differing = 0;
    do {
        differing = Differing_Pixels(Grab_Screen(area), own());
        if (differing == 0)
            return 0;
    } while (clock.elapsed() < limitMs);
    return differing;
}

// Notes the last mouse move the client area received, so that a test knows
// the tree has seen the pointer arrive (its cursor is set by then).
class TMoveWatch : public QObject
{
public:
    explicit TMoveWatch(QWidget *w) { w->installEventFilter(this); }
    QPoint Last{-1, -1};
    int Releases = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseMove)
            Last = static_cast<QMouseEvent *>(e)->position().toPoint();
        else if (e->type() == QEvent::MouseButtonRelease)
            ++Releases;
        return false;
    }
};

} // namespace

// Every road that scrolls the tree sideways: afterwards the fixed column's
// pixels on the screen are what they were before, the whole client area and
// the header on the screen are what the tree renders, and a forced repaint is
// not needed for it.
TEST(DisplayTreeFixedColumn, StaysOnTheScreenThroughEveryHorizontalScroll)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    struct Road
    {
        const char *what;
        // Brings the tree to where the scroll starts (may be empty).
        std::function<void(TNodeTreeView *)> prepare;
        std::function<bool(TNodeTreeView *)> prepared;
        std::function<void(TNodeTreeView *)> scroll;
    };
    auto inRows = [](TNodeTreeView *view, int x, int y) { return view->ClientWidget()->mapToGlobal(QPoint(x, y)); };
    const Road roads[] = {
        {"a Shift+wheel notch", {}, {},
         [&](TNodeTreeView *view) {
             Move_To(inRows(view, 220, 2 * RowHeight + 9));
             Xdo({QStringLiteral("keydown"), QStringLiteral("shift"), QStringLiteral("click"), QStringLiteral("5"),
                  QStringLiteral("keyup"), QStringLiteral("shift")});
         }},
        {"a click in the trough right of the thumb", {}, {},
         [](TNodeTreeView *view) { Click_At(BarPart(view, QStyle::SC_ScrollBarAddPage)); }},
        {"the thumb dragged 40 pixels", {}, {},
         [](TNodeTreeView *view) {
             const QPoint thumb = BarPart(view, QStyle::SC_ScrollBarSlider);
             Move_To(thumb);
             Button_Down(1);
             Move_To(thumb + QPoint(20, 0));
             Move_To(thumb + QPoint(40, 0));
             Button_Up(1);
         }},
        {"Ctrl+Right",
         [&](TNodeTreeView *view) { Click_At(inRows(view, 40, RowHeight + 9)); },
         [](TNodeTreeView *view) { return view->Tree().FocusedNode() != nullptr && view->Focused(); },
         [](TNodeTreeView *) { Key(QStringLiteral("ctrl+Right")); }},
        {"OffsetX set by the program", {}, {}, [](TNodeTreeView *view) { view->SetOffsetX(-70); }},
        {"both offsets at once (a diagonal step)", {}, {},
         [](TNodeTreeView *view) { view->ScrollToOffset(-70, -2 * RowHeight); }},
    };
    for (const Road &r : roads) {
        SCOPED_TRACE(r.what);
        TNodeTreeView *view = nullptr;
        TForm *form = CreateFixedColumnForm(&view, 20);
        TBaseNodeTree &t = view->Tree();
        QWidget *client = view->ClientWidget();
        QWidget *header = view->HeaderWidget();
        ASSERT_TRUE(view->ScrollBarShown(false)) << "the columns are wider than the window";
        QImage fixedBefore;
        form->Show();
        TRoad road;
        road.When(QStringLiteral("the tree on screen"), [form] { return Exposed(form->Handle()); });
        if (r.prepare)
            road.Do([&] { r.prepare(view); }).When(QStringLiteral("ready to scroll"), [&] { return r.prepared(view); });
        road.Do([&] {
                fixedBefore = view->RenderClient().copy(0, 0, FixedWidth, client->height());
                r.scroll(view);
            })
            .When(QStringLiteral("scrolled sideways"), [&] {
                return t.OffsetX() < 0 && !t.TreeStates().Contains(tsThumbTracking) &&
                       QApplication::mouseButtons() == Qt::NoButton;
            });
        road.Start();
        EXPECT_TRUE(road.Run_To_End(30000)) << "stopped at: " << road.Waiting_For().toStdString();
        EXPECT_LT(t.OffsetX(), 0);
        const QRect area = ScreenRect(client);
        // The fixed column on the screen: where and as it was (scrolled up
        // with the rows by a vertical step).
        const int dy = -t.OffsetY();
        EXPECT_EQ(DifferenceOnceSettled(QRect(area.topLeft(), QSize(FixedWidth, area.height() - dy)),
                                        [&] { return fixedBefore.copy(0, dy, FixedWidth, area.height() - dy); }),
                  0);
        // The whole client area and the header: what the tree renders now.
        EXPECT_EQ(DifferenceOnceSettled(area, [&] { return view->RenderClient(); }), 0);
        EXPECT_EQ(DifferenceOnceSettled(ScreenRect(header), [&] { return view->RenderHeader(); }), 0);
        delete form;
    }
}

// A real press below the header: only the edge between the fixed and the
// scrolled columns is taken, within the splitter's zone around it (97 < x <
// 105 for the edge at 100) and above the end of the rows; a 20-pixel drag
// then sizes the fixed column, and a double click fits it to its content. The
// cursor over the edge says so beforehand.
TEST(DisplayTreeFixedColumn, OnlyTheFixedEdgeIsTakenBelowTheHeader)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    struct Case
    {
        const char *what;
        int x, y;        // client point of the press
        bool dbl;        // a double click instead of a drag
        bool taken;
        int fixedWidth;  // after a drag 20 pixels to the right; Fitted: as wide as its content
        int valueWidth;
    };
    constexpr int Fitted = -1;
    const int rowsEnd = 6 * RowHeight;
    const Case cases[] = {
        {"the fixed edge in a row", FixedWidth, 2 * RowHeight + 9, false, true, FixedWidth + 20, 120},
        {"the fixed edge at the end of the rows", FixedWidth, rowsEnd, false, true, FixedWidth + 20, 120},
        {"the fixed edge one pixel below the rows", FixedWidth, rowsEnd + 1, false, false, FixedWidth, 120},
        {"the left end of the edge's zone", FixedWidth - 2, RowHeight + 9, false, true, FixedWidth + 18, 120},
        {"the right end of the edge's zone", FixedWidth + 4, RowHeight + 9, false, true, FixedWidth + 24, 120},
        {"just right of the zone", FixedWidth + 5, RowHeight + 9, false, false, FixedWidth, 120},
        {"just left of the zone", FixedWidth - 3, RowHeight + 9, false, false, FixedWidth, 120},
        {"the fixed edge below the rows", FixedWidth, rowsEnd + 30, false, false, FixedWidth, 120},
        {"the edge between two scrolled columns", FixedWidth + 120, RowHeight + 9, false, false, FixedWidth, 120},
        {"a double click on the fixed edge in a row", FixedWidth, RowHeight + 9, true, true, Fitted, 120},
        {"a double click on the edge between two scrolled columns", FixedWidth + 120, RowHeight + 9, true, false,
         FixedWidth, 120},
    };
    // The width the header's own fitting gives the fixed column.
    int fitted = 0;
    {
        TNodeTreeView *view = nullptr;
        std::unique_ptr<TForm> form(CreateFixedColumnForm(&view));
        view->Header().AutoFitColumns(false, smaUseColumnOption, 0, 0);
        fitted = view->Header().Columns()->Items(0)->Width();
        ASSERT_NE(fitted, FixedWidth);
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TNodeTreeView *view = nullptr;
        TForm *form = CreateFixedColumnForm(&view);
        TBaseNodeTree &t = view->Tree();
        TTreeHeader &h = view->Header();
        TNodeTreeColumns &cols = *h.Columns();
        QWidget *client = view->ClientWidget();
        ASSERT_EQ(int(t.RangeY()), rowsEnd);
        ASSERT_GT(client->height(), rowsEnd + 30);
        auto at = [client](int x, int y) { return client->mapToGlobal(QPoint(x, y)); };
        bool taken = false;
        Qt::CursorShape cursor = Qt::ArrowCursor;
        TMoveWatch moves(client);
        form->Show();
        TRoad road;
        road.When(QStringLiteral("the tree on screen"), [form] { return Exposed(form->Handle()); })
            // The pointer comes to the point from the left, as a user's would.
            .Do([&] { Move_To(at(c.x - 20, c.y)); })
            .Do([&] { Move_To(at(c.x, c.y)); })
            .When(QStringLiteral("the tree saw the pointer arrive"), [&] { return moves.Last == QPoint(c.x, c.y); })
            .Do([&] { cursor = client->cursor().shape(); });
        if (c.dbl) {
            road.Do([&] { Double_Click_At(at(c.x, c.y)); })
                .When(QStringLiteral("the double click arrived"), [&] {
                    return moves.Releases >= 2 && h.States().Empty() && QApplication::mouseButtons() == Qt::NoButton;
                });
        } else {
            road.Do([&] { Button_Down(1); })
            .When(QStringLiteral("the press arrived"),
                  [&] {
                      taken = !h.States().Empty();
                      return taken || t.TreeStates().Contains(tsLeftButtonDown);
                  })
            // The first move turns a taken splitter into a tracked one; the
            // next sizes the column.
            .Do([&] { Move_To(at(c.x + 5, c.y)); })
            .When(QStringLiteral("the tree saw the first move"), [&] { return moves.Last == QPoint(c.x + 5, c.y); })
            .Do([&] { Move_To(at(c.x + 20, c.y)); })
            .When(QStringLiteral("the tree saw the second move"), [&] { return moves.Last == QPoint(c.x + 20, c.y); })
            .Do([&] { Button_Up(1); })
            .When(QStringLiteral("the release arrived"), [&] {
                return h.States().Empty() && !t.TreeStates().Contains(tsLeftButtonDown) &&
                       QApplication::mouseButtons() == Qt::NoButton;
            });
        }
        road.Start();
        EXPECT_TRUE(road.Run_To_End(30000)) << "stopped at: " << road.Waiting_For().toStdString();
        if (!c.dbl) {
            EXPECT_EQ(taken, c.taken);
        }
        EXPECT_EQ(cursor == Qt::SplitHCursor, c.taken) << "cursor shape " << int(cursor);
        EXPECT_EQ(cols[0]->Width(), c.fixedWidth == Fitted ? fitted : c.fixedWidth);
        EXPECT_EQ(cols[1]->Width(), c.valueWidth);
        // The screen shows the tree at its new widths.
        EXPECT_EQ(DifferenceOnceSettled(ScreenRect(client), [&] { return view->RenderClient(); }), 0);
        delete form;
    }
}
