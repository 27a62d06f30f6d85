// The tab control's strip layout as the X server shows it: fixed tab sizes
// measured in the grabbed picture, the caption under a pointer moved through
// the server in the hot-light colour, rows stretched to the strip or left
// ragged, rows scrolled below the page coming back on a real click, a
// docked client floated out of its page by a real double click, and a docked
// client dragged by its tab from one control to another and back, then off
// into a floating window of its own; a docked panel and a docked form taken
// between the two controls, floated and docked again by the floating window's
// caption, with the drag's frame on the screen, and a drag ended by Escape.

#include "support/page_control_demo.h"
#include "support/real_display.h"

#include "controls/pagecontrol/loom_page_control.h"
#include "platform/ui/dock_float.h"
#include "platform/ui/drag_dock.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/form.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

using namespace display;

namespace {

class DisplayTabLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
        Dialog = CreatePageControlLayoutDemoForm();
        Dialog->SetBorderStyle(bsSingle);
        Dialog->SetPosition(poScreenCenter);
        Rows = Layout_Demo_Rows(Dialog);
        Opposite = Layout_Demo_Opposite(Dialog);
        ASSERT_TRUE(Rows && Opposite);
    }
    void TearDown() override { delete Dialog; }

    void Run(TRoad &road)
    {
        EXPECT_EQ(Run_Modal(road, Dialog), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    }
    // The window grabbed from the server; a fault is recorded when it differs
    // from the window's own rendering.
    void Grab(const QString &name)
    {
        const TScreenCheck check = Check_Screen(Dialog->Handle(), name);
        EXPECT_TRUE(check.Failure.isEmpty()) << check.Failure.toStdString();
        Screen = check.Screen;
    }
    QPoint Global(TControl *c, int x, int y) const
    {
        const TPoint p = c->ClientToScreen(TPoint(x, y));
        return QPoint(p.X, p.Y);
    }
    // A pixel of a control, as the server shows it, at the control's own coordinates.
    TColor At(TControl *c, int x, int y) const
    {
        const QPoint p = Global(c, x, y) - Dialog->Handle()->mapToGlobal(QPoint(0, 0));
        if (!Screen.rect().contains(p))
            return clNone;
        return QColorToTColor(Screen.pixelColor(p));
    }
    // How many pixels of one colour follow each other from (x, y) stepping by (dx, dy).
    int Run_Of(TControl *c, int x, int y, int dx, int dy, TColor colour) const
    {
        int n = 0;
        while (At(c, x + n * dx, y + n * dy) == colour)
            ++n;
        return n;
    }
    int Count_Of(TControl *c, const TRect &r, TColor colour) const
    {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                n += At(c, x, y) == colour;
        return n;
    }

    TForm *Dialog = nullptr;
    TLoomPageControl *Rows = nullptr;
    TLoomPageControl *Opposite = nullptr;
    QImage Screen;
};

TEST_F(DisplayTabLayout, FixedTabSizesAndStretchedRowsOnTheScreen)
{
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([this] {
            Grab(QStringLiteral("tab-layout"));
            // The active tab of the right control, lime inside its outline:
            // 120 long (the only tab of its row, stretched to the strip) and 26 deep.
            const TRect a = Opposite->PageTabRect(4);
            EXPECT_EQ(a.Height(), 26);
            EXPECT_EQ(a.Width(), Opposite->Width() - 4);
            EXPECT_EQ(Run_Of(Opposite, a.Left + 2, a.Top + 1, 0, 1, clLime), 26 - 1)
                << "from below the top outline to the tab's last row";
            EXPECT_NE(At(Opposite, a.Left + 2, a.Bottom), clLime);   // the page begins
            EXPECT_EQ(At(Opposite, a.Left + 2, a.Top), TColor(8421504));   // its outline
            // An inactive tab, yellow: 143 long (two tabs of 120 stretched over 286).
            const TRect b = Opposite->PageTabRect(2);
            EXPECT_EQ(b.Width(), 143);
            // Drawn as a bottom tab, its caption at the top: a row below the text.
            EXPECT_EQ(Run_Of(Opposite, b.Left + 1, b.Bottom - 3, 1, 0, clYellow), 143 - 1)
                << "from the left outline to the right one";

            // The left control's two rows end together at the strip's far end.
            const TRect c = Rows->PageTabRect(2);
            const TRect e = Rows->PageTabRect(4);
            EXPECT_EQ(c.Right, Rows->Width() - 2);
            EXPECT_EQ(e.Right, Rows->Width() - 2);
            EXPECT_EQ(c.Height(), 30);
            EXPECT_EQ(At(Rows, e.Right - 6, e.Top + 4), clYellow);
            EXPECT_EQ(At(Rows, e.Right - 6, e.Bottom - 4), clYellow);

            // Ragged: the second row keeps its two 80-pixel tabs.
            Rows->SetRaggedRight(true);
        })
        .When(QStringLiteral("the ragged rows painted"), [this] { return Rows->PageTabRect(4).Width() == 80; })
        .Do([this] {
            Grab(QStringLiteral("tab-layout-ragged"));
            const TRect e = Rows->PageTabRect(4);
            EXPECT_EQ(e.Right, 2 + 2 * 80);
            EXPECT_EQ(At(Rows, e.Left + 20, e.Top + 4), clYellow);
            EXPECT_NE(At(Rows, e.Right + 20, e.Top + 4), clYellow);   // the strip's background
            Dialog->SetModalResult(mrOk);
        });
    Run(road);
}

TEST_F(DisplayTabLayout, HotTrackFollowsThePointerMovedThroughTheServer)
{
    const TColor hot = ColorToRGB(clHotLight);
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([this] {
            Grab(QStringLiteral("tab-hot-none"));
            EXPECT_EQ(Count_Of(Rows, Rows->PageTabRect(1), ColorToRGB(clHotLight)), 0);
            const TRect r = Rows->PageTabRect(1);
            Move_To(Global(Rows, r.Right - 6, r.Bottom - 6));
        })
        .When(QStringLiteral("the pointer over the second tab"), [this] { return Rows->HoverTab() == 1; })
        .Do([this, hot] {
            Grab(QStringLiteral("tab-hot"));
            EXPECT_GT(Count_Of(Rows, Rows->PageTabRect(1), hot), 10) << "the caption in the hot-light colour";
            EXPECT_EQ(Count_Of(Rows, Rows->PageTabRect(2), hot), 0);
            // Off the control: no tab is hot any more.
            Move_To(Global(Rows, Rows->Width() + 8, Rows->Height() / 2));
        })
        .When(QStringLiteral("the pointer off the tabs"), [this] { return Rows->HoverTab() == -1; })
        .Do([this, hot] {
            Grab(QStringLiteral("tab-hot-left"));
            EXPECT_EQ(Count_Of(Rows, Rows->PageTabRect(1), hot), 0);
            Dialog->SetModalResult(mrOk);
        });
    Run(road);
}

TEST_F(DisplayTabLayout, ARowBelowThePageComesBackOnTopWhenClicked)
{
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([this] {
            Grab(QStringLiteral("tab-opposite"));
            // Rows 0 and 1 lie below the page, row 1 next to it; the page is white between.
            const TRect below = Opposite->PageTabRect(2);
            const TRect bottom = Opposite->PageTabRect(0);
            const TRect active = Opposite->PageTabRect(4);
            EXPECT_TRUE(Opposite->PageTabOpposite(2));
            EXPECT_EQ(bottom.Bottom, Opposite->Height() - 2);
            EXPECT_EQ(below.Bottom, bottom.Top);
            EXPECT_EQ(At(Opposite, below.Right - 10, below.Top + 5), clYellow);
            EXPECT_EQ(At(Opposite, bottom.Right - 10, bottom.Bottom - 5), clYellow);
            EXPECT_EQ(At(Opposite, 60, (active.Bottom + below.Top) / 2), clWhite);
            EXPECT_EQ(At(Opposite, 60, below.Top - 1), TColor(8421504));   // the frame above the far rows
            Click_At(Global(Opposite, below.Left + 20, below.Top + 5));
        })
        .When(QStringLiteral("the clicked tab active"), [this] { return Opposite->ActivePageIndex() == 2; })
        .Do([this] {
            Grab(QStringLiteral("tab-opposite-clicked"));
            // Its row is on top next to the page, the last row above it, the first below the page.
            const TRect now = Opposite->PageTabRect(2);
            EXPECT_FALSE(Opposite->PageTabOpposite(2));
            EXPECT_EQ(Opposite->PageTabRect(4).Top, 2);
            EXPECT_EQ(now.Top, 2 + 26);
            EXPECT_EQ(At(Opposite, now.Right - 10, now.Top + 5), clLime);
            const TRect first = Opposite->PageTabRect(0);
            EXPECT_TRUE(Opposite->PageTabOpposite(0));
            EXPECT_EQ(first.Bottom, Opposite->Height() - 2);
            EXPECT_EQ(At(Opposite, first.Right - 10, first.Bottom - 5), clYellow);
            Dialog->SetModalResult(mrOk);
        });
    Run(road);
}

TEST_F(DisplayTabLayout, ADoubleClickThroughTheServerFloatsADockedClient)
{
    Rows->SetDockSite(true);
    auto *panel = new TPanel(Dialog);
    panel->SetParent(Dialog);
    panel->SetColor(clFuchsia);
    TLoomTabSheet *page = Rows->DockClient(panel);
    ASSERT_TRUE(page);
    ASSERT_EQ(Rows->ActivePage(), page);
    TCustomForm *floating = nullptr;
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([this, page] {
            Grab(QStringLiteral("tab-docked"));
            const TRect area = Rows->PageArea();
            EXPECT_EQ(At(Rows, (area.Left + area.Right) / 2, (area.Top + area.Bottom) / 2), clFuchsia)
                << "the client fills its page";
            const TRect tab = Rows->PageTabRect(page->PageIndex());
            Double_Click_At(Global(Rows, tab.Right - 8, (tab.Top + tab.Bottom) / 2));
        })
        .When(QStringLiteral("the client floating"), [&] {
            floating = dynamic_cast<TCustomForm *>(panel->Parent());
            return floating && floating != Dialog && Exposed(floating->Handle());
        })
        .Do([&] {
            EXPECT_EQ(Rows->PageCount(), 5);
            const TScreenCheck check = Check_Screen(floating->Handle(), QStringLiteral("tab-floating"));
            EXPECT_TRUE(check.Failure.isEmpty()) << check.Failure.toStdString();
            EXPECT_EQ(QColorToTColor(check.Screen.pixelColor(check.Screen.width() / 2, check.Screen.height() / 2)),
                      clFuchsia);
            Dialog->SetModalResult(mrOk);
        });
    Run(road);
    delete floating;
}

// The drag runs through the X server: the button goes down on the tab and the
// pointer leaves it (the drag has begun), then the pointer goes to `to` where
// the button comes up. The site under the pointer is the window system's.
TEST_F(DisplayTabLayout, ADockedPageDraggedOffItsTabDocksWhereDroppedAndFloatsOutside)
{
    Rows->SetDockSite(true);
    Opposite->SetDockSite(true);
    auto *panel = new TPanel(Dialog);
    panel->SetParent(Dialog);
    panel->SetColor(clFuchsia);
    ASSERT_TRUE(Rows->DockClient(panel));
    auto host = [panel]() -> TLoomPageControl * {
        auto *sheet = dynamic_cast<TLoomTabSheet *>(panel->Parent());
        return sheet ? sheet->LoomPageControl() : nullptr;
    };
    auto centre = [this](TControl *c) { return Global(c, c->Width() / 2, c->Height() / 2); };
    // The button down on the client's tab, and the pointer off the tab.
    auto press = [this, panel, host] {
        TLoomPageControl *from = host();
        auto *sheet = dynamic_cast<TLoomTabSheet *>(panel->Parent());
        const TRect tab = from->PageTabRect(sheet->PageIndex());
        const QPoint on = Global(from, (tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2);
        Move_To(on);
        Button_Down(1);
        Move_To(on + QPoint(12, 30));
    };
    QPoint outside;
    TCustomForm *floating = nullptr;
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do(press)
        .When(QStringLiteral("the drag from the first control"), [panel] { return DockDragClient() == panel; })
        .Do([&] {
            Move_To(centre(Opposite) + QPoint(-20, 10));
            Move_To(centre(Opposite));
        })
        .When(QStringLiteral("the second control offered"),
              [this] { return DockDragTarget() == static_cast<TDockSite *>(Opposite); })
        .Do([&] {
            EXPECT_EQ(DockDragRect(), Opposite->DockRect()) << "its whole window";
            Button_Up(1);
        })
        .When(QStringLiteral("docked in the second control"), [&] { return host() == Opposite && !DockDragging(); })
        .Do([&] {
            EXPECT_EQ(Rows->PageCount(), 5);
            EXPECT_EQ(Opposite->PageCount(), 6);
            EXPECT_EQ(Opposite->DockedClient(Opposite->ActivePage()), panel);
            press();
        })
        .When(QStringLiteral("the drag from the second control"), [panel] { return DockDragClient() == panel; })
        .Do([&] {
            Move_To(centre(Rows) + QPoint(20, 10));
            Move_To(centre(Rows));
        })
        .When(QStringLiteral("the first control offered"),
              [this] { return DockDragTarget() == static_cast<TDockSite *>(Rows); })
        .Do([] { Button_Up(1); })
        .When(QStringLiteral("docked in the first control again"), [&] { return host() == Rows && !DockDragging(); })
        .Do([&] {
            EXPECT_EQ(Opposite->PageCount(), 5);
            EXPECT_EQ(Rows->PageCount(), 6);
            Grab(QStringLiteral("tab-dragged-back"));
            const TRect area = Rows->PageArea();
            EXPECT_EQ(At(Rows, (area.Left + area.Right) / 2, (area.Top + area.Bottom) / 2), clFuchsia)
                << "the client fills its page again";
            press();
        })
        .When(QStringLiteral("the drag off the dialog"), [panel] { return DockDragClient() == panel; })
        .Do([&] {
            const QRect frame = Dialog->Handle()->frameGeometry();
            outside = QPoint(frame.left() + 40, frame.bottom() + 60);
            Move_To(outside - QPoint(10, 10));
            Move_To(outside);
        })
        .When(QStringLiteral("no site under the pointer"), [] { return DockDragTarget() == nullptr; })
        .Do([] { Button_Up(1); })
        .When(QStringLiteral("the client floating"), [&] {
            floating = dynamic_cast<TCustomForm *>(panel->Parent());
            return floating && floating != Dialog && Exposed(floating->Handle());
        })
        .Do([&] {
            EXPECT_EQ(Rows->PageCount(), 5);
            const QPoint corner = floating->Handle()->frameGeometry().topLeft();
            EXPECT_LE((corner - outside).manhattanLength(), 2) << "where the button came up";
            const TScreenCheck check = Check_Screen(floating->Handle(), QStringLiteral("tab-dragged-floating"));
            EXPECT_TRUE(check.Failure.isEmpty()) << check.Failure.toStdString();
            EXPECT_EQ(QColorToTColor(check.Screen.pixelColor(check.Screen.width() / 2, check.Screen.height() / 2)),
                      clFuchsia);
            Dialog->SetModalResult(mrOk);
        });
    Run(road);
    if (DockDragging()) {
        Button_Up(1);
        CancelDockDrag();
    }
    delete floating;
}

// The docking roads through the X server, for a panel and for a form: each
// arrival shows the client on its page, with its tab, made active.
enum class TDockedKind { Panel, Form };

class DisplayDockRoads : public DisplayTabLayout, public ::testing::WithParamInterface<TDockedKind>
{
protected:
    void SetUp() override
    {
        DisplayTabLayout::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Rows->SetDockSite(true);
        Opposite->SetDockSite(true);
        if (GetParam() == TDockedKind::Form) {
            auto *form = CreateNewForm<TForm>(Dialog);
            form->SetCaption(QStringLiteral("Log  "));
            form->SetColor(clFuchsia);
            form->Show();
            Client = form;
        } else {
            auto *panel = new TPanel(Dialog);
            panel->SetParent(Dialog);
            panel->SetColor(clFuchsia);
            Client = panel;
        }
        ASSERT_TRUE(Rows->DockClient(Client));
    }
    void TearDown() override
    {
        if (DockDragging())
            CancelDockDrag();
        if (Client) {
            if (auto *floating = dynamic_cast<TFloatingDockForm *>(Client->Parent()))
                delete floating;
        }
        DisplayTabLayout::TearDown();
    }

    void Run_Long(TRoad &road)
    {
        EXPECT_EQ(Run_Modal(road, Dialog, 60000), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
        // A road that stopped short lets the button go.
        if (!road.Done())
            Button_Up(1);
    }

    TLoomTabSheet *Page() const { return dynamic_cast<TLoomTabSheet *>(Client->Parent()); }
    TLoomPageControl *Host() const { return Page() ? Page()->LoomPageControl() : nullptr; }
    TFloatingDockForm *Floating() const { return dynamic_cast<TFloatingDockForm *>(Client->Parent()); }
    QPoint Centre(TControl *c) const { return Global(c, c->Width() / 2, c->Height() / 2); }
    static QImage Grab_Screen(const QRect &r)
    {
        return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
    }
    // The middle of the client, as the server shows it, has the client's colour.
    bool Client_On_Screen() const
    {
        if (!Client->Showing())
            return false;
        const QImage pixel = Grab_Screen(QRect(Centre(Client), QSize(1, 1)));
        return !pixel.isNull() && QColorToTColor(pixel.pixelColor(0, 0)) == clFuchsia;
    }
    bool Arrived(TLoomPageControl *site) const
    {
        return Host() == site && !DockDragging() && Client_On_Screen();
    }
    // Docked in `site` on a page with its tab, made active, and shown.
    void Expect_Shown_In(TLoomPageControl *site)
    {
        ASSERT_EQ(Host(), site);
        EXPECT_EQ(site->DockedClient(Page()), Client);
        EXPECT_TRUE(Page()->TabVisible()) << "the page has its tab";
        EXPECT_FALSE(site->PageTabRect(Page()->PageIndex()).IsEmpty());
        EXPECT_EQ(site->ActivePage(), Page()) << "made active";
        EXPECT_TRUE(Client->Visible());
        const TRect area = site->PageArea();
        Grab(QStringLiteral("dock-road"));
        EXPECT_EQ(At(site, (area.Left + area.Right) / 2, (area.Top + area.Bottom) / 2), clFuchsia)
            << "the client fills its page";
    }
    // The button down on the client's tab, and the pointer off the tab.
    void Press_Tab()
    {
        const TRect tab = Host()->PageTabRect(Page()->PageIndex());
        const QPoint on = Global(Host(), (tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2);
        Move_To(on);
        Button_Down(1);
        Move_To(on + QPoint(12, 30));
    }
    void Press_Caption()
    {
        const QPoint on = Global(Floating()->CaptionBar(), 12, Floating()->CaptionBar()->Height() / 2);
        Move_To(on);
        Button_Down(1);
        Move_To(on + QPoint(12, 30));
    }
    void Move_Over(TControl *site)
    {
        Move_To(Centre(site) + QPoint(-20, 10));
        Move_To(Centre(site));
    }
    bool Offered(TLoomPageControl *site) const
    {
        return DockDragTarget() == static_cast<TDockSite *>(site) && DockDragFrameWindow()
               && Exposed(DockDragFrameWindow());
    }
    // The frame as the server shows it: a black and white line around the
    // offered window, whose inside stays in view.
    void Expect_Frame_Around(TLoomPageControl *site)
    {
        QWidget *frame = DockDragFrameWindow();
        ASSERT_TRUE(frame);
        const TRect r = site->DockRect();
        EXPECT_EQ(frame->geometry(), QRect(r.Left, r.Top, r.Width(), r.Height()));
        const QImage line = Grab_Screen(QRect(r.Left, r.Top, r.Width(), 3));
        int black = 0, white = 0;
        for (int y = 0; y < line.height(); ++y)
            for (int x = 0; x < line.width(); ++x) {
                const QColor c = line.pixelColor(x, y);
                black += c.value() < 40;
                white += c.value() > 215 && c.saturation() < 20;
            }
        EXPECT_GT(black, r.Width() / 2) << "the frame's line on the screen";
        EXPECT_GT(white, r.Width() / 2);
        const QImage inside = Grab_Screen(QRect(Centre(site) - QPoint(3, 3), QSize(6, 6)));
        int covered = 0;
        for (int y = 0; y < inside.height(); ++y)
            for (int x = 0; x < inside.width(); ++x)
                covered += inside.pixelColor(x, y).value() < 40;
        EXPECT_EQ(covered, 0) << "the site stays in view inside the frame";
    }

    TControl *Client = nullptr;
};

TEST_P(DisplayDockRoads, BetweenTwoControlsBackFloatedAndDockedAgainByTheCaption)
{
    QPoint outside;
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()) && Client_On_Screen(); })
        .Do([this] {
            Expect_Shown_In(Rows);
            Press_Tab();
        })
        .When(QStringLiteral("the drag from the first control"), [this] { return DockDragClient() == Client; })
        .Do([this] { Move_Over(Opposite); })
        .When(QStringLiteral("the second control offered, its frame on screen"), [this] { return Offered(Opposite); })
        .Do([this] {
            Expect_Frame_Around(Opposite);
            Button_Up(1);
        })
        .When(QStringLiteral("shown in the second control"), [this] { return Arrived(Opposite); })
        .Do([this] {
            Expect_Shown_In(Opposite);
            EXPECT_EQ(Rows->PageCount(), 5);
            EXPECT_EQ(Opposite->PageCount(), 6);
            Press_Tab();
        })
        .When(QStringLiteral("the drag from the second control"), [this] { return DockDragClient() == Client; })
        .Do([this] { Move_Over(Rows); })
        .When(QStringLiteral("the first control offered, its frame on screen"), [this] { return Offered(Rows); })
        .Do([this] {
            Expect_Frame_Around(Rows);
            Button_Up(1);
        })
        .When(QStringLiteral("shown in the first control again"), [this] { return Arrived(Rows); })
        .Do([this] {
            Expect_Shown_In(Rows);
            EXPECT_EQ(Opposite->PageCount(), 5);
            Press_Tab();
        })
        .When(QStringLiteral("the drag off the dialog"), [this] { return DockDragClient() == Client; })
        .Do([&] {
            const QRect frame = Dialog->Handle()->frameGeometry();
            outside = QPoint(frame.left() + 40, frame.bottom() + 60);
            Move_To(outside - QPoint(10, 10));
            Move_To(outside);
        })
        .When(QStringLiteral("no site under the pointer, the floating frame on screen"),
              [] { return DockDragClient() && !DockDragTarget() && DockDragFrameWindow() && Exposed(DockDragFrameWindow()); })
        .Do([&] {
            const TRect f = DockDragFrame();
            EXPECT_EQ(QPoint(f.Left, f.Top), outside) << "where the floating window will stand";
            Button_Up(1);
        })
        .When(QStringLiteral("the client floating"), [this] {
            return Floating() && Exposed(Floating()->Handle()) && Client_On_Screen();
        })
        .Do([&] {
            EXPECT_EQ(Rows->PageCount(), 5);
            const QPoint corner = Floating()->Handle()->frameGeometry().topLeft();
            EXPECT_LE((corner - outside).manhattanLength(), 2) << "where the button came up";
            const TScreenCheck check = Check_Screen(Floating()->Handle(), QStringLiteral("dock-floating"));
            EXPECT_TRUE(check.Failure.isEmpty()) << check.Failure.toStdString();
            EXPECT_EQ(QColorToTColor(check.Screen.pixelColor(check.Screen.width() / 2, 2)), ColorToRGB(clActiveCaption))
                << "the caption of its own";
            Press_Caption();
        })
        .When(QStringLiteral("the drag by the caption"), [this] { return DockDragClient() == Client; })
        .Do([this] { Move_Over(Opposite); })
        .When(QStringLiteral("the second control offered to the caption's drag"), [this] { return Offered(Opposite); })
        .Do([this] {
            Expect_Frame_Around(Opposite);
            Button_Up(1);
        })
        .When(QStringLiteral("docked again by the caption, shown"), [this] { return Arrived(Opposite); })
        .Do([this] {
            Expect_Shown_In(Opposite);
            EXPECT_EQ(Opposite->PageCount(), 6);
            Dialog->SetModalResult(mrOk);
        });
    Run_Long(road);
}

TEST_P(DisplayDockRoads, EscapeEndsTheDragWithThePageWhereItWas)
{
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()) && Client_On_Screen(); })
        .Do([this] { Press_Tab(); })
        .When(QStringLiteral("the drag"), [this] { return DockDragClient() == Client; })
        .Do([this] { Move_Over(Opposite); })
        .When(QStringLiteral("the second control offered, its frame on screen"), [this] { return Offered(Opposite); })
        .Do([this] {
            // The keyboard is the drag's wherever the pointer is.
            EXPECT_EQ(QWidget::keyboardGrabber(), Rows->Handle());
            Key_Holding_Buttons(QStringLiteral("Escape"));
        })
        .When(QStringLiteral("the drag ended"), [] { return !DockDragging(); })
        .Do([this] {
            EXPECT_FALSE(DockDragFrameWindow()) << "the frame is gone";
            EXPECT_EQ(QWidget::keyboardGrabber(), nullptr) << "the keyboard given back";
            EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
            // The button still down: moved on and let go over the other control.
            Move_To(Centre(Opposite) + QPoint(8, 8));
            Button_Up(1);
        })
        .When(QStringLiteral("the button up"), [] { return QGuiApplication::mouseButtons() == Qt::NoButton; })
        .Do([this] {
            EXPECT_FALSE(DockDragging());
            Expect_Shown_In(Rows);
            EXPECT_EQ(Opposite->PageCount(), 5);
            EXPECT_EQ(Rows->PageCount(), 6);
            Dialog->SetModalResult(mrOk);
        });
    Run_Long(road);
}

INSTANTIATE_TEST_SUITE_P(Clients, DisplayDockRoads, ::testing::Values(TDockedKind::Panel, TDockedKind::Form),
                         [](const ::testing::TestParamInfo<TDockedKind> &info) {
                             return info.param == TDockedKind::Form ? "Form" : "Panel";
                         });

} // namespace
