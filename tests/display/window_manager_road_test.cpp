// Windows under a window manager, whose frame (title bar, borders) a window
// learns only once it is on screen: Set Communication with BACnet MS/TP is
// taller than a 1,024-line screen, and still the whole window, frame and
// title bar included, lies inside the screen's work area, its boxes scroll,
// and OK and Cancel show whole without any scrolling.
//
// Each case runs on a private Xvfb with openbox (support/window_manager_run.h).

#include "support/real_display.h"
#include "support/window_manager_fixture.h"
#include "support/window_manager_run.h"

#include "app/converter_types.h"
#include "app/project/pargen_layout.h"
#include "app/shared_state.h"
#include "controls/button/pbbutton.h"
#include "params/pargen_form.h"
#include "platform/ui/application.h"
#include "platform/ui/stdctrls.h"
#include "shell/main_form.h"
#include "shell/program.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

using namespace display;

namespace {

TWinControl *Wm_Keyboard()
{
    const QWidget *focus = QApplication::focusWidget();
    return focus ? dynamic_cast<TWinControl *>(FindControl(focus)) : nullptr;
}

QString Wm_File_Text(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// How many colours a strip of the screen shows (a title bar with its text
// shows several; a bare background one).
int Wm_Colours_In(const QImage &image)
{
    QHash<QRgb, int> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() && colours.size() < 16; ++x)
            colours.insert(image.pixel(x, y), 1);
    return int(colours.size());
}

// The parameter: whether the dialog opens with MS/TP from the project, or
// opens with BACnet/IP and grows on screen when the user picks MS/TP.
class DisplayUnderWindowManager : public TUnderWindowManager<::testing::TestWithParam<bool>>
{
};

} // namespace

// From the main window's Set Communication button (a real click), as the
// program shows it: the whole window and its title bar on the screen, OK
// whole on the screen as it draws itself, a field of the MS/TP box typed
// into and OK clicked where it shows: the file holds what was typed.
TEST_P(DisplayUnderWindowManager, TallSetCommunicationFitsTheScreenWithOkInSight)
{
    if (Judged_Above)
        return;
    const bool growsOnScreen = GetParam();
    TDisplayWorld world(converter::Modbus_RTU_Master);
    Create_Application_Forms();
    ASSERT_TRUE(Open_Plant_Project(
        QStringLiteral("<Par_Gen><BACnet_PORT>47808</BACnet_PORT><BACnet_Type>%1</BACnet_Type></Par_Gen>")
            .arg(growsOnScreen ? 0 : 1)
            .toUtf8()));
    TFWeftwrightFirmWare *main = FWeftwrightFirmWare;
    main->Show();
    TFParGen *form = nullptr;
    TEdit *network = nullptr;
    QRect frame, client, screenRect, workArea;
    QImage titleBar;
    TScreenCheck ok;
    int scrolledAtCheck = -1;
    int steady = 0;
    int okLooks = 0;
    QRect lastFrame, lastClient;
    TRoad road;
    road.Arrive(QStringLiteral("the main window"), [main] { return main->Handle(); })
        .Do([main] { Click(main->Btn_Prm_Gen); })
        .Arrive(QStringLiteral("Set Communication with the keyboard on the BACnet type"),
              [&]() -> QWidget * {
                  form = FParGen;
                  return form ? form->Handle() : nullptr;
              },
              [&] { return Wm_Keyboard() == form->Find_Control(QStringLiteral("CB_BACnet_Type")); })
        .Do([&] {
            network = static_cast<TEdit *>(form->Find_Control(QStringLiteral("E_BACnet_Ser_Network")));
            if (growsOnScreen)
                Key(QStringLiteral("Down"));
        })
        .When(QStringLiteral("the MS/TP layout"), [&] { return form->Box(TParGen_Box::BACnet_Serial)->Visible(); })
        // The window manager has the last word on where the window stands:
        // the frame must have stayed put for a while before it is judged.
        // The frame arrives on its own time (the window manager tells its
        // size, then draws it): on a busy machine the window can stand still
        // for a while before either, so the wait is for a frame that has
        // come, is drawn and has stayed put.
        .When(QStringLiteral("the window settled in its drawn frame"), [&] {
            QWidget *w = form->Handle();
            const QRect inside(w->mapToGlobal(QPoint(0, 0)), w->size());
            steady = inside == lastClient ? steady + 1 : 0;
            lastClient = inside;
            if (steady < 25)
                return false;
            // Its frame as the X server has it, once the window stands still.
            const std::optional<QRect> framed = Framed_Geometry(w);
            if (!framed)
                return false; // no frame yet
            const QRect now = *framed;
            lastFrame = now;
            titleBar = w->screen()
                           ->grabWindow(0, inside.left(), std::max(now.top(), 0), inside.width(),
                                        inside.top() - std::max(now.top(), 0))
                           .toImage();
            return Wm_Colours_In(titleBar) >= 2;
        })
        .Do([&] {
            QWidget *w = form->Handle();
            QScreen *screen = w->screen();
            frame = lastFrame;
            client = QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
            screenRect = screen->geometry();
            workArea = screen->availableGeometry();
            scrolledAtCheck = form->ClientScrollY();
        })
        // OK as the screen shows it against its own drawing: a paint still on
        // its way to the server is looked at again, a few times.
        .When(QStringLiteral("OK on the screen as it draws itself"), [&] {
            ok = Check_Screen(form->Btn_OK->Handle(), QStringLiteral("wm-mstp-ok"));
            return ok.Failure.isEmpty() || ++okLooks >= 10;
        })
        .Do([&] {
            // Into the network field of the MS/TP box, as a user: a click,
            // all of it selected, the new number typed.
            Click(network);
        })
        .When(QStringLiteral("the keyboard in the network field"), [&] { return Wm_Keyboard() == network; })
        .Do([] {
            Key(QStringLiteral("ctrl+a"));
            Type_Text(QStringLiteral("77"));
        })
        .When(QStringLiteral("the network typed"), [&] { return network->Text() == QLatin1String("77"); })
        .Do([&] { Click(form->Btn_OK); })
        .When(QStringLiteral("closed by OK"), [&] { return !form->Handle()->isVisible(); });
    QTimer safety;
    // A dialog left open once the road failed or spent its own time is closed.
    QObject::connect(&safety, &QTimer::timeout, [&] {
        if ((!road.Failure().isEmpty() || road.Own_Elapsed_Ms() >= 90000) && form && form->InModal())
            form->SetModalResult(mrAbort);
    });
    safety.start(500);
    road.Start();
    ASSERT_TRUE(road.Run_To_End(120000)) << "stopped at: " << road.Waiting_For().toStdString() << "; client " << lastClient.x() << ","
                                         << lastClient.y() << " " << lastClient.width() << "x" << lastClient.height()
                                         << "; frame " << lastFrame.x() << "," << lastFrame.y() << " " << lastFrame.width()
                                         << "x" << lastFrame.height();
    SCOPED_TRACE(QStringLiteral("frame %1,%2 %3x%4, client %5,%6 %7x%8, work area %9x%10")
                     .arg(frame.x())
                     .arg(frame.y())
                     .arg(frame.width())
                     .arg(frame.height())
                     .arg(client.x())
                     .arg(client.y())
                     .arg(client.width())
                     .arg(client.height())
                     .arg(workArea.width())
                     .arg(workArea.height())
                     .toStdString());
    // The test means something only with a frame and a dialog taller than the screen.
    ASSERT_GT(client.top(), frame.top()) << "no title bar: no window manager at work";
    ASSERT_GT(form->Height(), workArea.height()) << "the dialog is not taller than the screen";
    EXPECT_TRUE(workArea.contains(frame)) << "the window with its frame reaches out of the work area";
    EXPECT_GE(frame.top(), screenRect.top()) << "the title bar is above the screen";
    EXPECT_GE(Wm_Colours_In(titleBar), 2) << "no title bar shows above the client area";
    EXPECT_EQ(scrolledAtCheck, 0);
    EXPECT_TRUE(ok.Failure.isEmpty()) << "OK: " << ok.Failure.toStdString();
    EXPECT_EQ(form->ModalResult(), mrOk);
    const QString written = Wm_File_Text(ParGen_File);
    EXPECT_TRUE(written.contains(QStringLiteral("<BACnet_Type>1</BACnet_Type>"))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral(">77</"))) << written.toStdString();
    EXPECT_TRUE(world.Box_Texts().isEmpty()) << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Openings, DisplayUnderWindowManager, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "GrowsOnScreen" : "OpensTall");
                         });
