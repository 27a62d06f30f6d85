// Windows under a window manager, whose frame (title bar, borders) a window
// learns only once it is on screen: Set Communication with BACnet MS/TP is
// taller than a 1,024-line screen, and still the whole window, frame and
// title bar included, lies inside the screen's work area, its boxes scroll,
// and OK and Cancel show whole without any scrolling.
//
// The shared X server of the display suite runs no window manager, and one
// started on it would change every other test's windows. So each case runs
// this same test program a second time, on a private Xvfb of its own with
// openbox on it; the first run only starts the servers and judges the
// second one's result.

#include "support/real_display.h"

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
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>
#include <iostream>

using namespace display;

namespace {

// Set in the second run, the one on the private server with openbox.
constexpr const char *Under_Window_Manager = "LW_UNDER_WINDOW_MANAGER";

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

// A private Xvfb with openbox on it, for as long as the object lives.
class TWindowManagerServer
{
public:
    ~TWindowManagerServer()
    {
        for (QProcess *p : {&FOpenbox, &FXvfb})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000)) {
                    p->kill();
                    p->waitForFinished(5000);
                }
            }
    }

    // Empty on success, else why not.
    QString Start()
    {
        if (!FHome.isValid())
            return QStringLiteral("no temporary folder");
        // Xvfb picks a free display number itself and writes it to the file.
        const QString numberFile = FHome.filePath(QStringLiteral("display"));
        FXvfb.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FXvfb.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"),
                     QStringLiteral("exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>\"$0\" 2>/dev/null"),
                     numberFile});
        if (!FXvfb.waitForStarted(10000))
            return QStringLiteral("Xvfb did not start: ") + FXvfb.errorString();
        for (int i = 0; i < 200 && FDisplay.isEmpty(); ++i) {
            QThread::msleep(50);
            const QString number = Wm_File_Text(numberFile).trimmed();
            if (!number.isEmpty())
                FDisplay = QLatin1Char(':') + number;
        }
        if (FDisplay.isEmpty())
            return QStringLiteral("Xvfb named no display");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), FDisplay);
        // Its settings and caches stay in the temporary folder.
        env.insert(QStringLiteral("HOME"), FHome.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), FHome.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), FHome.filePath(QStringLiteral("cache")));
        FOpenbox.setProcessEnvironment(env);
        FOpenbox.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FOpenbox.start(QStandardPaths::findExecutable(QStringLiteral("openbox")), {QStringLiteral("--sm-disable")});
        if (!FOpenbox.waitForStarted(10000))
            return QStringLiteral("openbox did not start: ") + FOpenbox.errorString();
        // The window manager is at work once it names itself on the root window.
        for (int i = 0; i < 200; ++i) {
            QProcess xprop;
            xprop.setProcessEnvironment(env);
            xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            xprop.waitForFinished(5000);
            if (xprop.readAllStandardOutput().contains("window id"))
                return QString();
            QThread::msleep(50);
        }
        return QStringLiteral("openbox never took the screen");
    }

    QString Display() const { return FDisplay; }

private:
    QTemporaryDir FHome;
    QProcess FXvfb;
    QProcess FOpenbox;
    QString FDisplay;
};

// The parameter: whether the dialog opens with MS/TP from the project, or
// opens with BACnet/IP and grows on screen when the user picks MS/TP.
class DisplayUnderWindowManager : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(Under_Window_Manager)) {
            // The first run: start the servers and run this case on them.
            for (const char *tool : {"openbox", "Xvfb", "xprop", "xdotool"})
                if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                    GTEST_SKIP() << tool
                                 << " (scripts/debian-packages.txt) is not installed: no window manager to "
                                    "place the windows under";
            Run_Under_Window_Manager();
            Judged_Above = true;
            return;
        }
        if (!Available())
            GTEST_FAIL() << "No X display in the run under the window manager: "
                         << Unavailable_Reason().toStdString();
    }

    // The first run has judged the second one's result: nothing more to do.
    bool Judged_Above = false;

    void Run_Under_Window_Manager()
    {
        TWindowManagerServer server;
        const QString why = server.Start();
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                                   .arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()));
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), server.Display());
        env.insert(QLatin1String(Under_Window_Manager), QStringLiteral("1"));
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(), {filter});
        ASSERT_TRUE(run.waitForStarted(10000)) << run.errorString().toStdString();
        if (!run.waitForFinished(300000)) {
            run.kill();
            run.waitForFinished(5000);
        }
        const QByteArray output = run.readAll();
        std::cout << "---- under openbox on " << server.Display().toStdString() << "\n"
                  << output.toStdString() << "---- end of the run under openbox" << std::endl;
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0);
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << "the case did not pass under openbox";
    }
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
    QRect lastFrame;
    TRoad road;
    road.When(QStringLiteral("the main window"),
              [main] { return Exposed(main->Handle()) && main->Handle()->isActiveWindow(); })
        .Do([main] { Click(main->Btn_Prm_Gen); })
        .When(QStringLiteral("Set Communication with the keyboard on the BACnet type"),
              [&] {
                  form = FParGen;
                  return form && Exposed(form->Handle()) && form->Handle()->isActiveWindow() &&
                         Wm_Keyboard() == form->Find_Control(QStringLiteral("CB_BACnet_Type"));
              })
        .Do([&] {
            network = static_cast<TEdit *>(form->Find_Control(QStringLiteral("E_BACnet_Ser_Network")));
            if (growsOnScreen)
                Key(QStringLiteral("Down"));
        })
        .When(QStringLiteral("the MS/TP layout"), [&] { return form->Box(TParGen_Box::BACnet_Serial)->Visible(); })
        // The window manager has the last word on where the window stands:
        // the frame must have stayed put for a while before it is judged.
        .When(QStringLiteral("the window settled"), [&] {
            const QRect now = form->Handle()->frameGeometry();
            steady = now == lastFrame ? steady + 1 : 0;
            lastFrame = now;
            return steady >= 25;
        })
        .Do([&] {
            QWidget *w = form->Handle();
            QScreen *screen = w->screen();
            frame = w->frameGeometry();
            client = QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
            screenRect = screen->geometry();
            workArea = screen->availableGeometry();
            if (client.top() > frame.top())
                titleBar = screen->grabWindow(0, client.left(), std::max(frame.top(), 0), client.width(),
                                              client.top() - std::max(frame.top(), 0))
                               .toImage();
            scrolledAtCheck = form->ClientScrollY();
            ok = Check_Screen(form->Btn_OK->Handle(), QStringLiteral("wm-mstp-ok"));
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
    QObject::connect(&safety, &QTimer::timeout, [&] {
        if (form && form->InModal())
            form->SetModalResult(mrAbort);
    });
    safety.start(90000);
    road.Start();
    ASSERT_TRUE(road.Run_To_End(120000)) << "stopped at: " << road.Waiting_For().toStdString() << "; frame "
                                         << lastFrame.x() << "," << lastFrame.y() << " " << lastFrame.width()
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
