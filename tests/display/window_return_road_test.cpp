// The keyboard of a dialog that the user leaves for another program and
// comes back to by its title bar, under a window manager: it comes back to
// the table the dialog left it in, whether a cell editor was open, no editor
// was, or a pick list was; what is typed next goes into the table (an arrow
// moves in it, it switches no page). And the template editor's Create
// naming a row whose key is empty puts the cursor on that row's key cell,
// where the next keys type the key. A dialog taller than the screen whose
// title bar grew meanwhile fits the screen again when the user comes back,
// and a window placed after its title bar grew stands where it was put.
//
// Each case runs on a private Xvfb with openbox (support/window_manager_run.h).

#include "support/real_display.h"
#include "support/window_manager_fixture.h"
#include "support/window_manager_run.h"

#include "app/converter_types.h"
#include "app/shared_state.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/core/column_grid.h"
#include "controls/grid/loom_string_grid.h"
#include "mbus/editor/template_form.h"
#include "params/pargen_form.h"
#include "platform/grid/inplace_edit.h"
#include "platform/ui/application.h"
#include "platform/services/message_box_service.h"
#include "platform/ui/comctrls.h"
#include "shell/main_form.h"
#include "shell/program.h"
#include "tables/points/bacnet_object_forms.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLibrary>
#include <QList>
#include <QMessageBox>
#include <QProcess>
#include <QResizeEvent>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

using namespace display;

namespace {

class DisplayWindowReturn : public TUnderWindowManager<>
{
protected:
    void SetUp() override
    {
        if (!Under_Window_Manager() && QStandardPaths::findExecutable(QStringLiteral("xmessage")).isEmpty())
            GTEST_SKIP() << "xmessage (x11-utils, scripts/debian-packages.txt) is not installed";
        TUnderWindowManager::SetUp();
    }
};

// What the keyboard holds as the user leaves the dialog.
enum class TLeftWith { Text_Editor, No_Editor, Pick_List };

class DisplayTableReturn : public DisplayWindowReturn, public ::testing::WithParamInterface<TLeftWith>
{
protected:
    void SetUp() override { DisplayWindowReturn::SetUp(); }
};

class DisplayTemplateReturn : public DisplayTableReturn
{
};

// Where Create is pressed and which table lacks a key.
enum class TTemplateEnd { Objects_From_Their_Page, Objects_From_The_Requests_Page, Requests_From_The_Objects_Page };

// The template editor's two tables, which Create names from either page.
class DisplayTemplateEnd : public DisplayWindowReturn, public ::testing::WithParamInterface<TTemplateEnd>
{
protected:
    void SetUp() override { DisplayWindowReturn::SetUp(); }
};

// The widget that has the keyboard, for a failure message.
QString Keyboard_Widget()
{
    const QWidget *w = QApplication::focusWidget();
    return w ? QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName() : QStringLiteral("none");
}

QPoint Cell_Centre(TLoomStringGrid *grid, int col, int row)
{
    const TRect r = grid->CellRect(col, row);
    const TPoint p = grid->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    return QPoint(p.X, p.Y);
}

// A point on the window's title bar where it shows on the screen, clear of
// its buttons; none while the window manager has not framed it.
std::optional<QPoint> Title_Bar_Point(QWidget *window)
{
    const std::optional<QRect> frame = Framed_Geometry(window);
    if (!frame)
        return std::nullopt;
    const QPoint client = window->mapToGlobal(QPoint(0, 0));
    return QPoint(frame->left() + frame->width() / 3, (std::max(frame->top(), 0) + client.y()) / 2);
}

// How tall the window manager's title bar over the window is, as the X
// server has it; 0 while it has none.
int Title_Height(QWidget *window)
{
    const std::optional<QRect> frame = Framed_Geometry(window);
    return frame ? window->mapToGlobal(QPoint(0, 0)).y() - frame->top() : 0;
}

// Tells the window, as its window manager does, where it stands and how big
// it is: the X protocol's configure notice (event 22, 32 bytes) of the
// manager's own making. Sent with a size the window had before, it is the
// late notice a busy window manager leaves queued behind the program's own
// resize (a reconfiguration that told every window its size of that moment).
// xcb is the library Qt talks to the X server with; it is looked up where Qt
// loaded it.
bool Send_Configure_Notice(QWidget *window, const QRect &client)
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    static QLibrary xcb(QStringLiteral("xcb"), 1);
    using TSendEvent = unsigned (*)(xcb_connection_t *, uint8_t, uint32_t, uint32_t, const char *);
    using TFlush = int (*)(xcb_connection_t *);
    const auto send = reinterpret_cast<TSendEvent>(xcb.resolve("xcb_send_event"));
    const auto flush = reinterpret_cast<TFlush>(xcb.resolve("xcb_flush"));
    if (!send || !flush)
        return false;
    char event[32] = {};
    const auto put32 = [&event](int at, uint32_t v) { std::memcpy(event + at, &v, 4); };
    const auto put16 = [&event](int at, uint16_t v) { std::memcpy(event + at, &v, 2); };
    const uint32_t id = uint32_t(window->winId());
    event[0] = 22;          // ConfigureNotify
    put32(4, id);           // the window told
    put32(8, id);           // the window configured
    put32(12, 0);           // no sibling
    put16(16, uint16_t(int16_t(client.x())));
    put16(18, uint16_t(int16_t(client.y())));
    put16(20, uint16_t(client.width()));
    put16(22, uint16_t(client.height()));
    constexpr uint32_t StructureNotify = 1u << 17;
    send(x11->connection(), 0, id, StructureNotify, event);
    flush(x11->connection());
    return true;
}

// Another program's window, away from the dialogs (the lower right corner).
class TOther_Window
{
public:
    ~TOther_Window()
    {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
    void Start()
    {
        FProcess.start(QStringLiteral("xmessage"),
                       {QStringLiteral("-geometry"), QStringLiteral("-20-20"), QStringLiteral("another program")});
    }
    // On the screen: the window manager gave the new window the keyboard
    // (taken from `dialog`), or the X server shows it (looked up a few times
    // a second: on a busy machine it may take many seconds to come).
    bool Shown(const QWidget *dialog)
    {
        if (FProcess.state() != QProcess::Running)
            return false;
        if (!dialog->isActiveWindow())
            return true;
        if (FLooked.isValid() && FLooked.elapsed() < 250)
            return false;
        FLooked.start();
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--classname"), QStringLiteral("xmessage")});
        return search.waitForFinished(10000) && search.exitStatus() == QProcess::NormalExit && search.exitCode() == 0
               && !search.readAllStandardOutput().trimmed().isEmpty();
    }
    // A click inside it: the corner it stands in, a little way in.
    void Click()
    {
        Click_At(QPoint(1280 - 45, 1024 - 35));
        FClicked.start();
    }
    // It took the keyboard from `dialog`. A click that came while the window
    // manager was still placing it (a busy machine) is made again after a
    // while, as a user would.
    bool Active(const QWidget *dialog)
    {
        if (!dialog->isActiveWindow())
            return true;
        if (!QApplication::activePopupWidget() && FClicked.isValid() && FClicked.elapsed() > 3000)
            Click();
        return false;
    }

private:
    QProcess FProcess;
    QElapsedTimer FLooked;
    QElapsedTimer FClicked;
};

} // namespace

// Edition 1002, the template editor: "12" typed into the first cell leaves
// its editor open; a click on another program, then on the dialog's title
// bar; Down then "5" and Return type row 2's first cell, on the same page.
// The same with no editor open (row 1's cell left empty).
TEST_P(DisplayTemplateReturn, TheTemplateEditorsTableHasTheKeyboardBackAfterATitleBarClick)
{
    if (Judged_Above)
        return;
    const TLeftWith state = GetParam();
    {
        TDisplayWorld world(converter::MBus_PROFINET);
        Create_Application_Forms();
        FTemplate_Creation.Create();
        TFTemplate_Creation *form = FTemplate_Creation;
        TLoomStringGrid *grid = form->ACG_BACnet;
        TOther_Window other;
        TWinControl *keyboardBack = nullptr;
        QString widgetBack;
        TRoad road;
        road.Arrive(QStringLiteral("the template editor with the keyboard in its table"),
                    [&] { return form->Handle(); }, [&] { return Keyboard_Control() == grid; })
            .Do([&] {
                if (state == TLeftWith::Text_Editor)
                    Type_Text(QStringLiteral("12"));
            })
            .When(QStringLiteral("the state to leave in"),
                  [&] {
                      return state != TLeftWith::Text_Editor
                             || (grid->EditorMode() && grid->InplaceEditor() && grid->InplaceEditor()->Text() == QLatin1String("12"));
                  })
            .Do([&] { other.Start(); })
            .When(QStringLiteral("the other program on the screen"), [&] { return other.Shown(form->Handle()); })
            .Do([&] { other.Click(); })
            .When(QStringLiteral("the other program active"), [&] { return other.Active(form->Handle()); })
            .Do([&] { Click_At(*Title_Bar_Point(form->Handle())); })
            .When(QStringLiteral("the dialog active again"), [&] { return form->Handle()->isActiveWindow(); })
            .Do([&] {
                keyboardBack = Keyboard_Control();
                widgetBack = Keyboard_Widget();
                Key(QStringLiteral("Down"));
                Type_Text(QStringLiteral("5"));
                Key(QStringLiteral("Return"));
            })
            .When(QStringLiteral("row 2 typed"), [&] { return !grid->EditorMode() && grid->Cells(1, 2) == QLatin1String("5"); })
            .Do([&] { form->SetModalResult(mrCancel); });
        const TModalResult result = Run_Modal(road, form, 60000);
        EXPECT_EQ(result, mrCancel) << "stopped at: " << road.Waiting_For().toStdString() << "; keyboard in "
                                    << (Keyboard_Control() ? Keyboard_Control()->Name() : QStringLiteral("nothing")).toStdString()
                                    << "; page " << form->PageControl1->ActivePage()->Caption().toStdString()
                                    << "; row 2 holds " << grid->Cells(1, 2).toStdString();
        EXPECT_EQ(keyboardBack, grid) << widgetBack.toStdString();
        EXPECT_EQ(form->PageControl1->ActivePage(), form->TS_BACnet_Objects);
        EXPECT_EQ(grid->Cells(1, 1).toStdString(), state == TLeftWith::Text_Editor ? "12" : "");
    }
}

// The same road in a table dialog, where a column is a pick list too
// (edition 18, the BACnet objects): its Data Type list open, a text cell's
// editor open, or none; back by the title bar, the keys go into the table.
TEST_P(DisplayTableReturn, ATableDialogHasTheKeyboardBackAfterATitleBarClick)
{
    if (Judged_Above)
        return;
    const TLeftWith state = GetParam();
    {
        TDisplayWorld world(converter::DMX);
        Create_Application_Forms();
        ASSERT_TRUE(Open_Plant_Project("<Par_Gen><DMX_DMX>0</DMX_DMX></Par_Gen>"));
        TBACnet_Object_Form *form = FBACnetSetAccess_ModSlave;
        TLoomColumnGrid *grid = form->ACG_BACnet_in_Read();
        TOther_Window other;
        TWinControl *keyboardBack = nullptr;
        // Column 1 is the Data Type list, column 2 a text cell.
        const int col = state == TLeftWith::Pick_List ? 1 : 2;
        TRoad road;
        road.Arrive(QStringLiteral("the dialog with the keyboard in its table"),
                    [&] { return form->Handle(); }, [&] { return Keyboard_Control() == grid; })
            .Do([&] {
                Click_At(Cell_Centre(grid, col, 1));
                if (state == TLeftWith::Text_Editor)
                    Type_Text(QStringLiteral("12"));
                else if (state == TLeftWith::Pick_List)
                    Key(QStringLiteral("alt+Down"));
            })
            .When(QStringLiteral("the state to leave in"),
                  [&] {
                      if (grid->Col() != col)
                          return false;
                      switch (state) {
                      case TLeftWith::Text_Editor:
                          return grid->EditorMode() && grid->InplaceEditor()
                                 && grid->InplaceEditor()->Text() == QLatin1String("12");
                      case TLeftWith::Pick_List: return grid->Combobox() && grid->Combobox()->DroppedDown();
                      case TLeftWith::No_Editor: return true;
                      }
                      return false;
                  })
            .Do([&] { other.Start(); })
            .When(QStringLiteral("the other program on the screen"), [&] { return other.Shown(form->Handle()); })
            .Do([&] { other.Click(); })
            // An open list takes the first click outside it for its own closing.
            .When(QStringLiteral("no list open"), [&] { return !QApplication::activePopupWidget(); })
            .Do([&] {
                if (form->Handle()->isActiveWindow())
                    other.Click();
            })
            .When(QStringLiteral("the other program active"), [&] { return other.Active(form->Handle()); })
            .Do([&] { Click_At(*Title_Bar_Point(form->Handle())); })
            .When(QStringLiteral("the dialog active again"), [&] { return form->Handle()->isActiveWindow(); })
            .Do([&] {
                keyboardBack = Keyboard_Control();
                Key(QStringLiteral("Escape"));
                Key(QStringLiteral("Down"));
                Key(QStringLiteral("Right"));
            })
            .When(QStringLiteral("the cursor moved in the table"),
                  [&] { return !grid->EditorMode() && grid->Row() == 2; })
            .Do([&] { form->SetModalResult(mrCancel); });
        const TModalResult result = Run_Modal(road, form, 60000);
        EXPECT_EQ(result, mrCancel) << "stopped at: " << road.Waiting_For().toStdString() << "; keyboard in "
                                    << (Keyboard_Control() ? Keyboard_Control()->Name() : QStringLiteral("nothing")).toStdString();
        // With a list open, the keyboard comes back to its cell's editor.
        EXPECT_TRUE(keyboardBack == grid || (state == TLeftWith::Pick_List && keyboardBack == grid->Combobox()))
            << (keyboardBack ? keyboardBack->Name() : QStringLiteral("nothing")).toStdString();
    }
}

// Set Communication with BACnet MS/TP, taller than the screen, fitted with
// its frame to the top of the screen. The window manager's title bar then
// grows around it (a theme with a larger title font: the frame grows upwards
// over the window, which does not move), so that the title bar reaches above
// the screen. The user goes to another program and comes back by the part of
// the title bar that shows: the dialog fits the screen's work area again with
// its new frame, title bar whole, as it would have been placed with it. A
// busy window manager's late notice of the size the window had before its
// title bar grew, coming after that fit, is old news: the dialog stays whole
// (all of its height to scroll through) and fitted.
TEST_F(DisplayWindowReturn, ATallDialogWhoseTitleBarGrewFitsTheScreenWhenTheUserComesBack)
{
    if (Judged_Above)
        return;
    TDisplayWorld world(converter::Modbus_RTU_Master);
    Create_Application_Forms();
    ASSERT_TRUE(Open_Plant_Project("<Par_Gen><BACnet_PORT>47808</BACnet_PORT><BACnet_Type>1</BACnet_Type></Par_Gen>"));
    TFWeftwrightFirmWare *main = FWeftwrightFirmWare;
    main->Show();
    TFParGen *form = nullptr;
    TOther_Window other;
    int titleBefore = 0, titleAfter = 0;
    QString fontWhy;
    bool fontSet = false;
    int steady = 0;
    QRect lastClient, frame, workArea, frameAfterNotice;
    QSize sizeBefore;
    int heightFitted = 0, heightAfterNotice = 0;
    bool noticeSent = false;
    // The window's resizes by the window system, as the widget hears of them.
    struct TResizeWatch : QObject
    {
        QList<QSize> Sizes;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Resize && event->spontaneous())
                Sizes.append(static_cast<QResizeEvent *>(event)->size());
            return false;
        }
    } resizes;
    const auto settled = [&](QRect &framedTo) {
        QWidget *w = form->Handle();
        const QRect inside(w->mapToGlobal(QPoint(0, 0)), w->size());
        steady = inside == lastClient ? steady + 1 : 0;
        lastClient = inside;
        const std::optional<QRect> framed = Framed_Geometry(w);
        if (steady < 25 || !framed)
            return false;
        framedTo = *framed;
        steady = 0;
        return true;
    };
    TRoad road;
    road.Arrive(QStringLiteral("the main window"), [main] { return main->Handle(); })
        .Do([main] { Click(main->Btn_Prm_Gen); })
        .Arrive(QStringLiteral("Set Communication"), [&]() -> QWidget * {
            form = FParGen;
            return form ? form->Handle() : nullptr;
        })
        .When(QStringLiteral("its frame at the top of the screen"),
              [&] {
                  const std::optional<QRect> framed = Framed_Geometry(form->Handle());
                  return framed && framed->top() == form->Handle()->screen()->availableGeometry().top();
              })
        .Do([&] {
            sizeBefore = form->Handle()->size();
            titleBefore = Title_Height(form->Handle());
            fontSet = Set_Title_Font_Size(24, fontWhy);
        })
        .When(QStringLiteral("the taller title bar on the X server"),
              [&] { return !fontSet || Title_Height(form->Handle()) > titleBefore; })
        .Do([&] { other.Start(); })
        .When(QStringLiteral("the other program on the screen"), [&] { return !fontSet || other.Shown(form->Handle()); })
        .Do([&] { other.Click(); })
        .When(QStringLiteral("the other program active"), [&] { return !fontSet || other.Active(form->Handle()); })
        .Do([&] { Click_At(*Title_Bar_Point(form->Handle())); })
        .When(QStringLiteral("the dialog active again"), [&] { return !fontSet || form->Handle()->isActiveWindow(); })
        .When(QStringLiteral("the dialog settled in its frame"), [&] {
            if (!settled(frame))
                return false;
            workArea = form->Handle()->screen()->availableGeometry();
            titleAfter = Title_Height(form->Handle());
            heightFitted = form->Handle()->height();
            return true;
        })
        .Do([&] {
            form->Handle()->installEventFilter(&resizes);
            noticeSent = Send_Configure_Notice(form->Handle(), QRect(form->Handle()->mapToGlobal(QPoint(0, 0)), sizeBefore));
        })
        .When(QStringLiteral("the late notice heard, and the dialog settled again"), [&] {
            if (noticeSent && !resizes.Sizes.contains(sizeBefore))
                return false;
            if (!settled(frameAfterNotice))
                return false;
            heightAfterNotice = form->Handle()->height();
            return true;
        })
        .Do([&] { form->SetModalResult(mrCancel); })
        .When(QStringLiteral("closed"), [&] { return !form->Handle()->isVisible(); });
    QTimer safety;
    // A dialog left open once the road failed or spent its own time is closed.
    QObject::connect(&safety, &QTimer::timeout, [&] {
        if ((!road.Failure().isEmpty() || road.Own_Elapsed_Ms() >= 60000) && form && form->InModal())
            form->SetModalResult(mrAbort);
    });
    safety.start(500);
    road.Start();
    const bool ran = road.Run_To_End(90000);
    if (form && form->Handle())
        form->Handle()->removeEventFilter(&resizes);
    ASSERT_TRUE(ran) << "stopped at: " << road.Waiting_For().toStdString();
    ASSERT_TRUE(fontSet) << "openbox's title font: " << fontWhy.toStdString();
    ASSERT_GT(titleAfter, titleBefore) << "the title bar did not grow";
    ASSERT_GT(form->Height(), workArea.height()) << "the dialog is not taller than the screen";
    EXPECT_TRUE(workArea.contains(frame)) << "the window with its frame reaches out of the work area: frame "
                                          << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height() << ", work area " << workArea.width() << "x"
                                          << workArea.height();
    ASSERT_TRUE(noticeSent) << "no configure notice could be sent to the X server";
    EXPECT_EQ(heightAfterNotice, heightFitted) << "fitted again after the late notice of " << sizeBefore.height();
    EXPECT_TRUE(workArea.contains(frameAfterNotice)) << "after the late notice: frame " << frameAfterNotice.x() << ","
                                                     << frameAfterNotice.y() << " " << frameAfterNotice.width() << "x"
                                                     << frameAfterNotice.height();
    EXPECT_TRUE(world.Box_Texts().isEmpty()) << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
}

// The main window on screen, framed; the window manager's title bar then
// grows around it, three times (the window does not move, so the widget may
// hear of no new frame). After each growth the program places the window:
// its frame stands where Left and Top put it, not off by the title bar's
// growth, and it goes there straight, without stops on the way.
TEST_F(DisplayWindowReturn, AWindowPlacedAfterItsTitleBarGrewStandsWithItsFrameWhereItWasPut)
{
    if (Judged_Above)
        return;
    TDisplayWorld world(converter::Modbus_RTU_Master);
    Create_Application_Forms();
    TFWeftwrightFirmWare *main = FWeftwrightFirmWare;
    main->Show();
    const QPoint places[] = {QPoint(40, 60), QPoint(120, 90), QPoint(60, 70)};
    const int points[] = {18, 24, 30};
    int titles[4] = {0, 0, 0, 0};
    QString fontWhy;
    bool fontSet = true;
    QRect framedAt[3];
    QPoint said[3];
    int steady = 0;
    QRect lastFrame;
    // Where the window's frame stood at each of its moves after a placing:
    // the place itself, not a stop on the way to it.
    int placing = -1;
    QList<QPoint> movedTo[3];
    struct TMoveWatch : QObject
    {
        std::function<void()> Moved;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Move)
                Moved();
            return false;
        }
    } watch;
    watch.Moved = [&] {
        if (placing >= 0)
            movedTo[placing].append(main->Handle()->windowHandle()->framePosition());
    };
    main->Handle()->installEventFilter(&watch);
    TRoad road;
    road.Arrive(QStringLiteral("the main window"), [main] { return main->Handle(); })
        .When(QStringLiteral("the main window framed"), [&] { return Title_Height(main->Handle()) > 0; });
    for (int k = 0; k < 3; ++k)
        road.Do([&, k] {
                titles[k] = Title_Height(main->Handle());
                fontSet = fontSet && Set_Title_Font_Size(points[k], fontWhy);
            })
            .When(QStringLiteral("title bar %1 taller on the X server").arg(k + 1),
                  [&, k] { return !fontSet || Title_Height(main->Handle()) > titles[k]; })
            // The program has heard of it too (a placing before that cannot know it).
            .When(QStringLiteral("title bar %1 known to the window").arg(k + 1),
                  [&] {
                      return !fontSet
                             || main->Handle()->windowHandle()->frameMargins().top() == Title_Height(main->Handle());
                  })
            .Do([&, k] {
                titles[k + 1] = Title_Height(main->Handle());
                placing = k;
                main->SetBounds(places[k].x(), places[k].y(), main->Width(), main->Height());
            })
            // The frame as the X server has it, once it stood still for a while.
            .When(QStringLiteral("the frame settled after placing %1").arg(k + 1), [&, k] {
                const std::optional<QRect> framed = Framed_Geometry(main->Handle());
                if (!framed)
                    return false;
                steady = *framed == lastFrame ? steady + 1 : 0;
                lastFrame = *framed;
                if (steady < 25)
                    return false;
                framedAt[k] = *framed;
                said[k] = QPoint(main->Left(), main->Top());
                steady = 0;
                placing = -1; // the next title bar grows around a window standing still
                return true;
            });
    road.Start();
    const bool ran = road.Run_To_End(90000);
    main->Handle()->removeEventFilter(&watch);
    ASSERT_TRUE(ran) << "stopped at: " << road.Waiting_For().toStdString();
    ASSERT_TRUE(fontSet) << "openbox's title font: " << fontWhy.toStdString();
    for (int k = 0; k < 3; ++k) {
        ASSERT_GT(titles[k + 1], titles[k]) << "title bar " << k + 1 << " did not grow";
        EXPECT_EQ(framedAt[k].topLeft(), places[k]) << "placing " << k + 1 << ": frame at " << framedAt[k].x() << ","
                                                    << framedAt[k].y() << ", title bar " << titles[k] << " -> "
                                                    << titles[k + 1];
        EXPECT_EQ(said[k], places[k]) << "placing " << k + 1 << ": Left and Top read back as " << said[k].x() << ","
                                      << said[k].y();
        EXPECT_FALSE(movedTo[k].isEmpty()) << "placing " << k + 1 << ": the window never moved";
        for (const QPoint &at : std::as_const(movedTo[k]))
            EXPECT_EQ(at, places[k]) << "placing " << k + 1 << ": the frame stood at " << at.x() << "," << at.y()
                                     << " on its way";
    }
    EXPECT_TRUE(world.Box_Texts().isEmpty()) << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
}

// Edition 1002: row 1 whole, row 2 typed without its key (the first column),
// the editor still open in it; Create (from that table's page, or from the
// other one) says in a box of its own which row, and keeps the dialog. Once
// the box is closed the cursor is on row 2's key cell with the keyboard: the
// key typed next goes there.
TEST_P(DisplayTemplateEnd, TheTemplateEditorPutsTheCursorOnTheKeyCellItNames)
{
    if (Judged_Above)
        return;
    const TTemplateEnd road_ = GetParam();
    TDisplayWorld world(converter::MBus_PROFINET);
    // The program's own box, shown and closed with a real key.
    IMessageBoxService *faked = SetMessageBoxes(nullptr);
    Create_Application_Forms();
    FTemplate_Creation.Create();
    TFTemplate_Creation *form = FTemplate_Creation;
    const bool requests = road_ == TTemplateEnd::Requests_From_The_Objects_Page;
    TLoomStringGrid *grid = requests ? form->ACG_MBus : form->ACG_BACnet;
    TTabSheet *page = requests ? form->TS_MBus_Requests : form->TS_BACnet_Objects;
    const QString key = grid->Cells(1, 0);
    QString box;
    int colAfter = -1, rowAfter = -1;
    TWinControl *keyboardAfter = nullptr;
    auto shownBox = [] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); };
    TRoad road;
    road.Arrive(QStringLiteral("the template editor with the keyboard in its table"),
              [&] { return form->Handle(); },
              [&] { return Keyboard_Control() == form->ACG_BACnet; })
        .Do([&] {
            if (requests) {
                form->PageControl1->SetActivePage(page);
                form->SetActiveControl(grid);
                const char *row[7] = {"0", "5", "10 5B FE 59 16", "1", "229", "0", "1"};
                for (int c = 0; c < 7; ++c)
                    grid->SetCells(c + 1, 1, QLatin1String(row[c]));
            } else {
                const char *row[12] = {"0", "0", "4", "0", "2", "0", "0", "", "", "0", "NS xx'yy'zzz'", "NS"};
                for (int c = 0; c < 12; ++c)
                    grid->SetCells(c + 1, 1, QLatin1String(row[c]));
            }
        })
        .When(QStringLiteral("the table on show"), [&] { return Keyboard_Control() == grid; })
        .Do([&] {
            // Row 2 typed from its third column on, as a user leaves it.
            Click_At(Cell_Centre(grid, 3, 2));
            Type_Text(QStringLiteral("4"));
        })
        .When(QStringLiteral("row 2 typed into"), [&] { return grid->EditorMode() && grid->Row() == 2; })
        .Do([&] {
            if (road_ != TTemplateEnd::Objects_From_Their_Page) {
                Key(QStringLiteral("Return"));
                TLoomStringGrid *other = requests ? form->ACG_BACnet : form->ACG_MBus;
                form->PageControl1->SetActivePage(requests ? form->TS_BACnet_Objects : form->TS_MBus_Requests);
                form->SetActiveControl(other);
            }
            Click(form->Btn_Create_Template);
        })
        .When(QStringLiteral("Create's box on the screen"), [&] { return shownBox() && Exposed(shownBox()); })
        .Do([&] {
            box = shownBox()->text();
            Key(QStringLiteral("Return"));
        })
        .When(QStringLiteral("the box closed, the dialog active"),
              [&] { return !shownBox() && form->Handle()->isActiveWindow(); })
        .Do([&] {
            colAfter = grid->Col();
            rowAfter = grid->Row();
            keyboardAfter = Keyboard_Control();
            Type_Text(QStringLiteral("3"));
            Key(QStringLiteral("Return"));
        })
        .When(QStringLiteral("a key typed"), [&] { return !grid->EditorMode() && !grid->Cells(1, 2).isEmpty(); })
        .Do([&] { form->SetModalResult(mrCancel); });
    const TModalResult result = Run_Modal(road, form, 60000);
    SetMessageBoxes(faked);
    EXPECT_EQ(result, mrCancel) << "stopped at: " << road.Waiting_For().toStdString() << "; keyboard in "
                                << (Keyboard_Control() ? Keyboard_Control()->Name() : QStringLiteral("nothing")).toStdString()
                                << "; cell " << grid->Col() << "," << grid->Row();
    EXPECT_TRUE(box.contains(QStringLiteral("Row 2 has no ") + key)) << box.toStdString();
    EXPECT_EQ(form->PageControl1->ActivePage(), page);
    EXPECT_EQ(colAfter, 1);
    EXPECT_EQ(rowAfter, 2);
    EXPECT_EQ(keyboardAfter, grid);
    EXPECT_EQ(grid->Cells(1, 2), QStringLiteral("3")) << "the key typed into its cell";
    EXPECT_EQ(grid->Cells(3, 2), QStringLiteral("4"));
}

std::string Left_Name(const ::testing::TestParamInfo<TLeftWith> &info)
{
    switch (info.param) {
    case TLeftWith::Text_Editor: return "WithATextEditor";
    case TLeftWith::No_Editor: return "WithNoEditor";
    case TLeftWith::Pick_List: return "WithAPickList";
    }
    return "?";
}

INSTANTIATE_TEST_SUITE_P(Left, DisplayTemplateReturn, ::testing::Values(TLeftWith::Text_Editor, TLeftWith::No_Editor),
                         Left_Name);
INSTANTIATE_TEST_SUITE_P(Left, DisplayTableReturn,
                         ::testing::Values(TLeftWith::Text_Editor, TLeftWith::No_Editor, TLeftWith::Pick_List), Left_Name);
INSTANTIATE_TEST_SUITE_P(Page, DisplayTemplateEnd,
                         ::testing::Values(TTemplateEnd::Objects_From_Their_Page,
                                           TTemplateEnd::Objects_From_The_Requests_Page),
                         [](const ::testing::TestParamInfo<TTemplateEnd> &info) {
                             switch (info.param) {
                             case TTemplateEnd::Objects_From_Their_Page: return std::string("ObjectsFromTheirPage");
                             case TTemplateEnd::Objects_From_The_Requests_Page: return std::string("ObjectsFromTheRequestsPage");
                             case TTemplateEnd::Requests_From_The_Objects_Page: return std::string("RequestsFromTheObjectsPage");
                             }
                             return std::string("?");
                         });
