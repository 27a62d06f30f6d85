/*
 * Drives the program's windows on a real X server and checks what the screen shows.
 * Choose_Platform picks the xcb or offscreen platform before Qt starts, and the rest relies on its
 * answer through Available. Input goes out through xdotool, so it takes the same way through the X
 * server as a user's, and pictures are read back from the screen and compared with the window's
 * own rendering. A TRoad is a list of conditions and actions polled by a timer, so it also
 * advances while a dialog's modal loop holds the caller. TDisplayWorld sets up the program's
 * global state in a temporary folder for one test, and the registered window tests combine all of
 * these.
 */
#include "support/real_display.h"

#include "app/editions.h"
#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "platform/grid/inplace_edit.h"
#include "platform/services/modal_runner.h"
#include "platform/ui/application.h"
#include "platform/ui/control_widget.h"
#include "platform/ui/wincontrol.h"
#include "shell/main_form.h"
#include "support/fake_services.h"
#include "support/program_folder.h"
#include "support/window_manager_run.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace display {

namespace {

// Set to true in Choose_Platform alone, once a display was found. Available also asks Qt which
// platform it really loaded.
bool gAvailable = false;
QString gReason = QStringLiteral("the real-display suite runs under ./test.sh or ctest -L display, each test on a private Xvfb");

// ":N" or ":N.S" of a local server: its socket must exist.
bool Local_Server_Answers(const QString &name, QString &why)
{
    if (name.isEmpty()) {
        why = QStringLiteral("DISPLAY is not set");
        return false;
    }
    if (!name.startsWith(QLatin1Char(':')))
        return true;   // a remote or unusual display: let Qt try it
    QString number = name.mid(1);
    // Cuts off the screen number, as the socket is named after the display alone: ":99.0" gives
    // "99.0", then "99", and so /tmp/.X11-unix/X99. Without a dot, the whole rest is the number.
    number = number.left(number.indexOf(QLatin1Char('.')) < 0 ? number.size() : number.indexOf(QLatin1Char('.')));
    const QString socket = QStringLiteral("/tmp/.X11-unix/X") + number;
    if (!QFileInfo::exists(socket)) {
        why = QStringLiteral("no X server on DISPLAY %1 (%2 is missing)").arg(name, socket);
        return false;
    }
    return true;
}

// Runs xdotool and waits up to 10 seconds for it. Qt events are not dispatched meanwhile, so the
// program reacts to the input only after this returns. A failure is recorded but not fatal: the
// test goes on, and this function's callers get no result to look at.
void Xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        ADD_FAILURE() << "xdotool " << args.join(u' ').toStdString() << " failed: "
                      << p.readAllStandardError().toStdString() << p.errorString().toStdString();
}

// Compares channel by channel and leaves alpha out. The limit itself still counts as near: a red
// of 100 matches 124 but not 125, and one channel beyond it is enough to make the pixels differ.
bool Near(QRgb a, QRgb b)
{
    constexpr int tolerance = 24;
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Black, or (nearly) one colour: nothing was painted.
bool Blank(const QImage &image)
{
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return true;
    qint64 black = 0;
    QHash<QRgb, int> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is forced to opaque, so that pixels of one colour with different alpha are not
            // counted as two colours.
            const QRgb p = image.pixel(x, y) | 0xff000000u;
            if (qRed(p) < 8 && qGreen(p) < 8 && qBlue(p) < 8)
                ++black;
            // Only the question of fewer than two colours matters below, so the table stops
            // growing at eight and stays small for a picture with many colours.
            if (colours.size() < 8)
                colours.insert(p, 1);
        }
    const qint64 total = qint64(image.width()) * image.height();
    // More than nine tenths black is blank: of 10000 pixels, 9001 black ones are, 9000 are not. A
    // picture of exactly one colour is blank whatever that colour is.
    return black * 10 > total * 9 || colours.size() < 2;
}

} // namespace

// Must run before the QApplication is made, since Qt reads QT_QPA_PLATFORM then. Only a program
// named test_display, or one run with LW_REAL_DISPLAY=1, tries the real display; if none answers
// it falls back to offscreen and gReason says why, so its tests can skip instead of Qt ending the
// program.
void Choose_Platform(const char *programPath)
{
    const QString program = QFileInfo(QString::fromLocal8Bit(programPath ? programPath : "")).fileName();
    if (program != QLatin1String("test_display") && qEnvironmentVariable("LW_REAL_DISPLAY") != QLatin1String("1")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return;
    }
    QString why;
    if (Local_Server_Answers(qEnvironmentVariable("DISPLAY"), why)) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        gAvailable = true;
        return;
    }
    gReason = why + QStringLiteral("; the real-display suite runs under ./test.sh or ctest -L display, each test on a private Xvfb");
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool Available()
{
    // Qt's own platform name is asked as well, because a -platform argument overrides the
    // environment variable. Before the application exists the name is empty and the answer is
    // false.
    return gAvailable && QGuiApplication::platformName() == QLatin1String("xcb");
}

QString Unavailable_Reason()
{
    return gReason;
}

// ---- input ---------------------------------------------------------------------------

void Key(const QString &keys)
{
    Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

// Leaves out --clearmodifiers, so xdotool does not first release what is held down. This is the
// one to use between Button_Down and Button_Up, during a drag.
void Key_Holding_Buttons(const QString &keys)
{
    Xdotool({QStringLiteral("key"), keys});
}

void Type_Text(const QString &text)
{
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

namespace {

// Returns arguments and not a finished call, so that moves and clicks can be chained into a single
// xdotool run.
QStringList Sync_Move(QPoint global)
{
    return {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
            QString::number(global.y())};
}

// "mousemove --sync" waits for the pointer to arrive and never returns when
// it is there already (an earlier test may have left it on the same spot of
// a window centred alike): a pointer in place steps aside and comes back, so
// the window under it still sees it move in, as a user's would.
QStringList Move_Args(QPoint global)
{
    // With the pointer already at (100,50), this moves it to (108,50) and back to (100,50), and
    // each of the two moves has a distance to cover.
    if (QCursor::pos() == global)
        return Sync_Move(global + QPoint(8, 0)) + Sync_Move(global);
    return Sync_Move(global);
}

} // namespace

void Click_At(QPoint global)
{
    Xdotool(Move_Args(global) + QStringList{QStringLiteral("click"), QStringLiteral("1")});
}

void Double_Click_At(QPoint global)
{
    // Both clicks from one xdotool run: two runs on a busy machine can be
    // further apart than the double-click time.
    Xdotool(Move_Args(global) + QStringList{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                            QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("1")});
}

void Move_To(QPoint global)
{
    Xdotool(Move_Args(global));
}

// The button stays down on the X server after xdotool has ended, so each call needs a Button_Up
// with the same number. Button 1 is the left one.
void Button_Down(int button)
{
    Xdotool({QStringLiteral("mousedown"), QString::number(button)});
}

void Button_Up(int button)
{
    Xdotool({QStringLiteral("mouseup"), QString::number(button)});
}

void Click(TControl *control)
{
    // Aims at the middle of the control, in screen coordinates: a control of 81 by 20 is clicked
    // at its own (40,10). Whatever lies on top at that spot gets the click.
    QWidget *w = control->Handle();
    Click_At(w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2)));
}

// ---- screen --------------------------------------------------------------------------

bool Exposed(const QWidget *window)
{
    // Being visible to Qt is not enough: the native window must exist and the X server must have
    // exposed it. A child widget without a native window of its own has no windowHandle and gives
    // false.
    return window && window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed();
}

// Gives the window's rectangle with the window manager's frame around it, or nothing when the
// window is not exposed, xprop fails or no frame with a title bar is announced yet. Each call
// starts an xprop process and waits for it, so it should not be called on every tick.
std::optional<QRect> Framed_Geometry(const QWidget *window)
{
    if (!Exposed(window))
        return std::nullopt;
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                      QStringLiteral("_NET_FRAME_EXTENTS")});
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QByteArray out = p.readAllStandardOutput();
    const qsizetype at = out.indexOf('=');
    // For a window without the property xprop prints a line that has no equals sign.
    if (at < 0)
        return std::nullopt;
    const QList<QByteArray> parts = out.mid(at + 1).trimmed().split(',');
    if (parts.size() != 4)
        return std::nullopt;
    int e[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        e[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (e[2] <= 0)
        return std::nullopt; // no title bar: not framed (yet)
    const QRect client(window->mapToGlobal(QPoint(0, 0)), window->size());
    // The property's order is left, right, top, bottom, while adjusted takes left, top, right,
    // bottom. With extents 4, 4, 24, 4, a client area of 400x300 at (100,100) becomes 408x328 at
    // (96,76).
    return client.adjusted(-e[0], -e[2], e[1], e[3]);
}

QImage Grab_Screen(const QRect &area)
{
    // Five rounds of events and a pause, at least 100 ms, give pending paints time to reach the
    // screen before it is read.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

int Differing_Pixels(const QImage &before, const QImage &after)
{
    // Pictures of different sizes cannot be compared pixel by pixel, so the larger area counts as
    // differing in full: 10x10 against 20x10 gives 200.
    if (before.size() != after.size())
        return std::max(before.width() * before.height(), after.width() * after.height());
    int n = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (!Near(before.pixel(x, y), after.pixel(x, y)))
                ++n;
    return n;
}

// Takes two pictures of the window, one from the screen and one rendered by the widget itself, and
// gathers every fault before it returns, so one run reports them all. Failure stays empty when
// nothing is wrong. The window has to be exposed already; this waits only for its paints.
TScreenCheck Check_Screen(QWidget *window, const QString &name)
{
    TScreenCheck check;
    // Let pending paints reach the server before reading it back.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // Window id 0 means the whole screen, so anything that covers the window appears in this
    // picture and not in the window's own.
    check.Screen = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32);
    check.Own = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    check.Screen_Blank = Blank(check.Screen);

    QStringList faults;
    if (!screen->availableGeometry().contains(area))
        faults << QStringLiteral("the window (%1,%2 %3x%4) does not lie inside the screen's available area")
                      .arg(area.x())
                      .arg(area.y())
                      .arg(area.width())
                      .arg(area.height());
    if (check.Screen_Blank)
        faults << QStringLiteral("the screen shows a black or blank window");
    if (Blank(check.Own))
        faults << QStringLiteral("the window renders itself blank");
    if (check.Screen.size() != check.Own.size()) {
        faults << QStringLiteral("screen %1x%2, own rendering %3x%4")
                      .arg(check.Screen.width())
                      .arg(check.Screen.height())
                      .arg(check.Own.width())
                      .arg(check.Own.height());
    } else {
        check.Total = check.Screen.width() * check.Screen.height();
        for (int y = 0; y < check.Screen.height(); ++y)
            for (int x = 0; x < check.Screen.width(); ++x)
                if (!Near(check.Screen.pixel(x, y), check.Own.pixel(x, y)))
                    ++check.Differing;
        // A caret that blinked between the two pictures, nothing more.
        if (check.Differing * 200 > check.Total)
            faults << QStringLiteral("%1 of %2 pixels differ from the window's own rendering")
                          .arg(check.Differing)
                          .arg(check.Total);
    }
    // LW_DISPLAY_SAVE=<folder> keeps every window as the screen showed it (the
    // README's picture of the main window comes from here).
    const QString keep = qEnvironmentVariable("LW_DISPLAY_SAVE");
    if (!keep.isEmpty())
        check.Screen.save(keep + QLatin1Char('/') + name + QStringLiteral(".png"));
    // Both pictures are written next to the test program only when something failed, and the
    // message names them.
    if (!faults.isEmpty()) {
        const QString base = QCoreApplication::applicationDirPath() + QStringLiteral("/display-") + name;
        check.Screen.save(base + QStringLiteral("-screen.png"));
        check.Own.save(base + QStringLiteral("-own.png"));
        check.Failure = faults.join(QStringLiteral("; ")) + QStringLiteral(" (pictures: ") + base
                        + QStringLiteral("-screen.png, -own.png)");
    }
    return check;
}

// ---- roads ----------------------------------------------------------------------------

TRoad &TRoad::When(const QString &what, std::function<bool()> condition)
{
    // A step holds its text, condition, action and window, in this order. It starts without an
    // action; a Do that follows fills it in.
    FSteps.push_back({what, std::move(condition), nullptr, nullptr});
    return *this;
}

// Unlike When, the step waits for a window to be shown, exposed, framed under a window manager and
// active, and only then for the optional extra condition. Time spent here is not charged to the
// road's own time, but has its own limit, Arrival_Limit_Ms.
TRoad &TRoad::Arrive(const QString &what, std::function<QWidget *()> window, std::function<bool()> also)
{
    FSteps.push_back({what, std::move(also), nullptr, std::move(window)});
    return *this;
}

TRoad &TRoad::Do(std::function<void()> action)
{
    // Joins the action to the last step if that has none yet. A second Do in a row, or a Do at the
    // very start, gets a step without a condition, which runs on its own tick.
    if (FSteps.empty() || FSteps.back().Action)
        FSteps.push_back({QString(), nullptr, nullptr, nullptr});
    FSteps.back().Action = std::move(action);
    return *this;
}

// Resets the progress and the clocks but keeps the steps, so a road can be started again from its
// beginning. It returns at once; the steps run only while some event loop, such as a dialog's, is
// turning. The timer's function holds this object's address, so the road must stay in place while
// it runs.
void TRoad::Start()
{
    FNext = 0;
    FFailure.clear();
    FWaitedMs = 0;
    FArrivalStart = -1;
    FClock.start();
    if (!FTimer) {
        FTimer = new QTimer();
        FTimer->setInterval(20);
        QObject::connect(FTimer, &QTimer::timeout, FTimer, [this] { Poll(); });
    }
    FTimer->start();
}

qint64 TRoad::Own_Elapsed_Ms() const
{
    if (!FClock.isValid())
        return 0;
    const qint64 now = FClock.elapsed();
    // Takes off the finished waits for windows and the one still going on. At 5000 ms, with 1500
    // ms waited earlier and a wait that began at 4000, the road has used 5000 - 1500 - 1000 = 2500
    // ms.
    return now - FWaitedMs - (FArrivalStart >= 0 ? now - FArrivalStart : 0);
}

namespace {

// Poll recognises this state by comparing the text, so Arrival_State has to return this very
// constant.
constexpr const char *Not_Shown = "the program never showed the window";

// Asks the window manager to make `window` the active window, as a pager
// does (a request it grants, where an application's own may be held back
// to keep the focus where the user works); without one, Qt sets the focus.
void Ask_Activation(QWidget *window)
{
    if (!Under_Window_Manager()) {
        window->activateWindow();
        return;
    }
    // No failure is recorded here, unlike in Xdotool: Arrival_State looks at the active window
    // again on the next tick and repeats the request if needed.
    QProcess p;
    p.start(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(window->winId())});
    p.waitForFinished(10000);
}

} // namespace

// Returns an empty text once the window has arrived and otherwise the stage it is stuck at, which
// Poll puts into its failure message. The stages are checked in order on every tick, except that a
// frame, once seen, is not looked for again.
QString TRoad::Arrival_State(const TStep &step)
{
    QWidget *w = step.Window();
    if (!w || !w->isVisible())
        return QLatin1String(Not_Shown);
    if (!Exposed(w))
        return QStringLiteral("shown, but never mapped and exposed on the X server");
    const qint64 now = FClock.elapsed();
    if (Under_Window_Manager()) {
        // Framed: the window manager's frame (its title bar) stands above
        // the client area. Asked of the X server a few times a second.
        if (FFramedAt < 0) {
            // Each look runs xprop, so ticks within 250 ms of the last look repeat the earlier
            // answer. FFrameLooked is -1 at first, so the first look is not delayed.
            if (FFrameLooked >= 0 && now - FFrameLooked < 250)
                return QStringLiteral("mapped, but never framed by the window manager");
            FFrameLooked = now;
            if (!Framed_Geometry(w))
                return QStringLiteral("mapped, but never framed by the window manager");
        }
    }
    // Without a window manager this is simply the moment the window was first seen exposed. The
    // second of grace before asking for activation counts from here.
    if (FFramedAt < 0)
        FFramedAt = now;
    if (!w->isActiveWindow()) {
        // The window manager's own activation first; then asked again every second.
        if (now - FFramedAt >= 1000 && (FLastAsked < 0 || now - FLastAsked >= 1000)) {
            Ask_Activation(w);
            // The clock is read again, since the request may have taken a while; the next one
            // comes a full second after this one ended.
            FLastAsked = FClock.elapsed();
            ++FAsked;
        }
        return QStringLiteral("framed, but never the active window (activation asked %1 times)").arg(FAsked);
    }
    if (step.Condition && !step.Condition())
        return QStringLiteral("the active window, but the rest of the step never held");
    return QString();
}

void TRoad::Poll()
{
    // One step per tick at most: the program reacts to an action before the
    // next condition is looked at.
    if (Done() || !FFailure.isEmpty()) {
        FTimer->stop();
        return;
    }
    TStep &step = FSteps[FNext];
    if (step.Window) {
        // A negative FArrivalStart means that no wait is under way, so the marks of an earlier
        // window are cleared here once for each Arrive step.
        const bool firstLook = FArrivalStart < 0;
        if (firstLook) {
            FArrivalStart = FClock.elapsed();
            FFramedAt = FLastAsked = FFrameLooked = -1;
            FAsked = 0;
        }
        const QString state = Arrival_State(step);
        if (!state.isEmpty()) {
            // The road's first window is shown before the road starts: not
            // shown then, it never will be; any window has a limit.
            if (FNext == 0 && firstLook && state == QLatin1String(Not_Shown)) {
                FFailure = QStringLiteral("%1: %2 (when the road first looked)").arg(step.What, state);
                FTimer->stop();
            } else if (FClock.elapsed() - FArrivalStart > Arrival_Limit_Ms) {
                FFailure = QStringLiteral("%1: %2 (after %3 s)")
                               .arg(step.What, state)
                               .arg((FClock.elapsed() - FArrivalStart) / 1000);
                FTimer->stop();
            }
            return;
        }
        // The finished wait is added up before its start is cleared; Own_Elapsed_Ms would
        // otherwise count it twice or lose it.
        FWaitedMs += FClock.elapsed() - FArrivalStart;
        // A plain condition has no limit of its own. Run_To_End or Run_Modal ends the road when
        // its time is up.
        FArrivalStart = -1;
    } else if (step.Condition && !step.Condition())
        return;
    // The step counts as passed before its action runs. While an action sits in a loop of its own,
    // Waiting_For therefore already speaks of what comes after it.
    ++FNext;
    if (step.Action)
        step.Action();
}

// Start must have been called: without it the clock reads 0 and no timer polls the steps, so the
// loop below would not end while steps are left. Returns whether all steps were passed; if not,
// Waiting_For tells where the road stopped.
bool TRoad::Run_To_End(int timeoutMs)
{
    // A step can start a loop of its own that only the user ends (a drag
    // waits for the button's release, a menu for a click or Escape): when
    // the time is up inside such a loop, the road stops, the left button is
    // released and Escape pressed, so that the loop ends and the test reports
    // where it stopped instead of holding up the suite until it is killed.
    // The time is the road's own: waits for windows to arrive do not count.
    const auto over = [this, timeoutMs] { return !FFailure.isEmpty() || Own_Elapsed_Ms() >= timeoutMs; };
    // The loop at the end of this function stands still while an action runs a loop of its own.
    // This timer is served by that inner loop too, so it can still see that the time is up.
    QTimer watchdog;
    watchdog.setInterval(100);
    QObject::connect(&watchdog, &QTimer::timeout, [this, &watchdog, over] {
        if (Done() || !over())
            return;
        // Stopped first, so that the release and the Escape are sent only once.
        watchdog.stop();
        if (FTimer)
            FTimer->stop();
        Button_Up(1);
        Key(QStringLiteral("Escape"));
    });
    watchdog.start();
    while (!Done() && !over()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    if (!Done() && FTimer)
        FTimer->stop();
    return Done();
}

QString TRoad::Waiting_For() const
{
    if (Done())
        return QStringLiteral("(done)");
    // A failed window wait already names its step and its state. An unnamed step is given by its
    // index, counted from 0.
    if (!FFailure.isEmpty())
        return FFailure;
    return FSteps[FNext].What.isEmpty() ? QStringLiteral("step %1").arg(FNext) : FSteps[FNext].What;
}

TRoad::~TRoad()
{
    // Deleting the timer also drops its connection, so no tick can reach a road that is gone.
    delete FTimer;
}

// The road is started first because ShowModal returns only when the dialog closes. If the road
// fails or its own time runs out, the dialog is closed with mrAbort. With a limit of 10000 ms and
// 3000 ms spent waiting for windows, that happens after about 13 seconds.
TModalResult Run_Modal(TRoad &road, TCustomForm *dialog, int timeoutMs)
{
    road.Start();
    QTimer limit;
    limit.setInterval(100);
    QObject::connect(&limit, &QTimer::timeout, dialog->Handle(), [&road, dialog, timeoutMs] {
        if (dialog->InModal() && (!road.Failure().isEmpty() || road.Own_Elapsed_Ms() >= timeoutMs))
            dialog->SetModalResult(mrAbort);
    });
    limit.start();
    return dialog->ShowModal();
}

// ---- world ----------------------------------------------------------------------------

struct TDisplayWorld::TImpl
{
    // These members are destroyed after the body of ~TDisplayWorld has run, so the folder and the
    // fakes still exist while the program's state is being cleared.
    TTempProgramFolder Folder;
    TScopedMessageBoxes Boxes;
    TScopedTimers Timers;
    TScopedHttpClient Http;
    TScopedUrlOpener Urls;
    IModalRunner *Previous_Runner = nullptr;
    int Saved_Type = 0;
};

TDisplayWorld::TDisplayWorld(int converterType) : FImpl(std::make_unique<TImpl>())
{
    // Converter_Type is a global of the program: its value is kept before it is overwritten and
    // put back by the destructor, so the next test finds it unchanged.
    FImpl->Saved_Type = Converter_Type;
    FImpl->Boxes.DefaultAnswer = mrYes;
    // The program's own modal loop, as a user meets it.
    FImpl->Previous_Runner = SetModalRunner(nullptr);
    Converter_Type = converterType;
    Set_Start_Program_Folder(FImpl->Folder.Path());
    Set_Start_User_Data_Folder(FImpl->Folder.Path());
    // Comes before the loop below, which reads the folder globals and creates those folders inside
    // the temporary one.
    Set_Folders(FImpl->Folder.Path());
    for (const QString &folder : {Master_Folder, Projects_Folder, Language_Folder})
        QDir().mkpath(folder);
    Create_Shared_Lists();
    Set_Default_Texts();
    Set_Edition_Texts();
    Project_Name = QStringLiteral("Plant");
    Project_Folder = Projects_Folder + QStringLiteral("/Plant");
    QDir().mkpath(Project_Folder + QStringLiteral("/bin"));
    Set_Files();
}

TDisplayWorld::~TDisplayWorld()
{
    // The forms go first, and the events this leaves are handled, while the folders, the texts and
    // the converter type are still those of the test. Only then is the global state taken back.
    Application->Reset();
    QCoreApplication::processEvents();
    Clear_Project_State();
    Set_Start_Program_Folder(QString());
    Set_Start_User_Data_Folder(QString());
    Set_Folders(QString());
    Converter_Type = FImpl->Saved_Type;
    SetModalRunner(FImpl->Previous_Runner);
}

QString TDisplayWorld::Program_Folder_Path() const
{
    return FImpl->Folder.Path();
}

void TDisplayWorld::Answer_Next(TModalResult answer)
{
    FImpl->Boxes.Answers.push_back(answer);
}

QStringList TDisplayWorld::Box_Texts() const
{
    QStringList texts;
    for (const TMessageBoxCall &call : FImpl->Boxes.Calls)
        texts << call.Text;
    return texts;
}

// ---- registered windows ------------------------------------------------------------------

namespace {

// Shows one window, compares it with its own rendering and presses Escape, then expects what suits
// its kind: a dialog closes with mrCancel, a kept dialog stays open, and a main window stays open
// without ending the program.
class TWindowTest : public ::testing::Test
{
public:
    TWindowTest(QString name, TFormFactory factory, bool modal, bool keptOnEscape = false)
        : FName(std::move(name)), FFactory(std::move(factory)), FModal(modal), FKept(keptOnEscape)
    {
    }

    void TestBody() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
        TDisplayWorld world;
        TCustomForm *form = FFactory();
        ASSERT_NE(form, nullptr);
        // Forms the application owns go with the world; the others here.
        std::unique_ptr<TCustomForm> owned(form->Owner() ? nullptr : form);
        // The world was made before the form and so is destroyed after it, which lets a form's
        // destructor still use the program's state.
        QWidget *window = form->Handle();
        TScreenCheck check;
        bool checked = false;
        TRoad road;
        road.When(QStringLiteral("the window on screen"), [window] { return Exposed(window); })
            .Do([&] {
                check = Check_Screen(window, FName);
                checked = true;
                Key(QStringLiteral("Escape"));
            });
        if (FModal && FKept) {
            // Escape leaves the dialog open: a Tab sent after it moves the
            // keyboard once the Escape was handled, and the dialog still shows.
            QWidget *before = nullptr;
            bool openAfterEscape = false;
            road.When(QStringLiteral("the keyboard in the dialog"), [&before] {
                    before = QApplication::focusWidget();
                    return before != nullptr;
                })
                .Do([] { Key(QStringLiteral("Tab")); })
                .When(QStringLiteral("Escape handled, then Tab"),
                      [&before] { return QApplication::focusWidget() && QApplication::focusWidget() != before; })
                .Do([&openAfterEscape, form, window] {
                    // Noted before the modal result is set, since that closes the dialog.
                    openAfterEscape = window->isVisible() && form->InModal();
                    form->SetModalResult(mrCancel);
                });
            road.Start();
            QTimer::singleShot(10000, form->Handle(), [form] {
                if (form->InModal())
                    form->SetModalResult(mrAbort);
            });
            const TModalResult result = form->ShowModal();
            EXPECT_TRUE(road.Done()) << "stopped at: " << road.Waiting_For().toStdString();
            EXPECT_TRUE(openAfterEscape) << "Escape closed a dialog that keeps its work until Cancel";
            EXPECT_EQ(result, mrCancel);
        } else if (FModal) {
            // The dialog may close and ShowModal return before this step is polled, so the road's
            // end is not asserted. The modal result decides: mrCancel from Escape, mrAbort from
            // the timer below.
            road.When(QStringLiteral("Escape to close the window"), [window] { return !window->isVisible(); });
            road.Start();
            // A dialog that ignores Escape is closed after the time-out so the suite goes on.
            QTimer::singleShot(10000, form->Handle(), [form] {
                if (form->InModal())
                    form->SetModalResult(mrAbort);
            });
            const TModalResult result = form->ShowModal();
            EXPECT_EQ(result, mrCancel) << "Escape did not close the window (" << road.Waiting_For().toStdString()
                                        << ")";
        } else {
            form->Show();
            // Always true, but it is polled on a later tick than the Escape, which gives the
            // program a turn of the event loop to react.
            road.When(QStringLiteral("Escape to leave the window open"), [] { return true; });
            road.Start();
            EXPECT_TRUE(road.Run_To_End(10000)) << "stopped at: " << road.Waiting_For().toStdString();
            QCoreApplication::processEvents();
            EXPECT_TRUE(window->isVisible()) << "Escape closed a window that is not a dialog";
            EXPECT_FALSE(Application->Terminated());
        }
        // Needed before the check is read: a check that never ran has an empty Failure and would
        // pass.
        ASSERT_TRUE(checked) << "the window never showed";
        EXPECT_TRUE(check.Failure.isEmpty()) << check.Failure.toStdString();
        EXPECT_TRUE(world.Box_Texts().isEmpty()) << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
    }

private:
    QString FName;
    TFormFactory FFactory;
    bool FModal;
    bool FKept;
};

} // namespace

// Has to run before RUN_ALL_TESTS, as googletest requires. The form is made only when the test
// runs, from the copied factory. Here and in Register_Window the lambda returns a plain Test
// pointer, because googletest takes the fixture class from that type and wants a single one for
// each suite.
int Register_Kept_Window(const char *name, TFormFactory factory, const char *file, int line)
{
    const QString n = QString::fromLatin1(name);
    ::testing::RegisterTest("DisplayWindow", name, nullptr, nullptr, file, line,
                            [n, factory]() -> ::testing::Test * { return new TWindowTest(n, factory, true, true); });
    return 0;
}

int Register_Window(const char *name, TFormFactory factory, bool modal, const char *file, int line)
{
    const QString n = QString::fromLatin1(name);
    ::testing::RegisterTest("DisplayWindow", name, nullptr, nullptr, file, line,
                            [n, factory, modal]() -> ::testing::Test * { return new TWindowTest(n, factory, modal); });
    return 0;
}

void Show_Walked_Dialog(TForm *form)
{
    // Opened from a zero timer so that this function returns at once. A road's action that called
    // ShowModal itself would not come back until the dialog closed, and the following steps could
    // not work in it.
    QTimer::singleShot(0, form->Handle(), [form] { form->ShowModal(); });
    // Closes a dialog left open after a minute. The timer is tied to the form's widget and does
    // nothing if that is gone.
    QTimer::singleShot(60000, form->Handle(), [form] {
        if (form->InModal())
            form->SetModalResult(mrAbort);
    });
}

TWinControl *Keyboard_Control()
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return nullptr;
    TControl *control = FindControl(focus);
    // While a cell is being edited the focus is in the in-place editor; this climbs to the control
    // that holds it. The result is null if the focus belongs to no TWinControl.
    while (control && dynamic_cast<TInplaceEdit *>(control))
        control = control->Parent();
    return dynamic_cast<TWinControl *>(control);
}

// Points the project globals at Plant, then replaces the contents of ParGen_File. QFile creates no
// folders, so the file's folder must exist already. False means that the file could not be opened
// or that not all bytes were accepted.
bool Open_Plant_Project(const QByteArray &parGen)
{
    Project_Name = QStringLiteral("Plant");
    Project_Folder = Projects_Folder + QStringLiteral("/Plant");
    Set_Files();
    QFile file(ParGen_File);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(parGen) == parGen.size();
}

} // namespace display
