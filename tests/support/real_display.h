#pragma once

// The real-display suite: windows shown on an X server (a private Xvfb that
// ./test.sh starts), grabbed back from the server and compared with their own
// rendering, and driven by real key and mouse events that go through the X
// server (XTest, by xdotool), not events posted inside Qt.
//
// A window joins the suite with one line in a test file of tests/display:
//
//     LW_DISPLAY_WINDOW(About, [] { return Make_Form<TFAbout>(); });
//
// which registers the test DisplayWindow.About: the window is made by the
// factory (inside a temporary program folder with an open project "Plant"
// and the English texts), shown as the program shows it (modal through the
// real modal runner, or LW_DISPLAY_MAIN_WINDOW for a window that is not
// modal), compared with its own rendering, checked not to be black or blank,
// and closed with a real Escape.
//
// Without a reachable X display (DISPLAY unset, or the test run outside
// ./test.sh) every test of the suite is skipped with the reason.

#include "platform/ui/form.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TControl;
class TTempProgramFolder;

namespace display {

// ---- the X display --------------------------------------------------------------------

// Chooses the platform before the QApplication exists: xcb when the program
// is the display suite (test_display, or LW_REAL_DISPLAY=1) and DISPLAY names
// a server that answers, else offscreen.
void Choose_Platform(const char *programPath);
bool Available();
QString Unavailable_Reason();

// ---- real input through the X server ------------------------------------------------

// xdotool key names: "Escape", "Return", "Tab", "shift+Tab".
void Key(const QString &keys);
// The same without clearing the modifiers first, which would also let a held
// mouse button go (a key pressed in the middle of a drag).
void Key_Holding_Buttons(const QString &keys);
void Type_Text(const QString &text);
void Click_At(QPoint global);
// A left double click at a screen point.
void Double_Click_At(QPoint global);
// A left click in the middle of the control as it shows on screen.
void Click(TControl *control);
// The pointer moved to a screen point; a button (1 left, 2 middle, 3 right)
// pressed or released where the pointer is.
void Move_To(QPoint global);
void Button_Down(int button);
void Button_Up(int button);

// ---- screen against own rendering -------------------------------------------------------

struct TScreenCheck
{
    QImage Screen;   // what the X server shows in the window's client area
    QImage Own;      // the window rendered by itself (QWidget::grab)
    int Differing = 0;
    int Total = 0;
    bool Screen_Blank = false;
    QString Failure;   // empty when the check passed
};

// Grabs the client area of `window` from the screen (QScreen::grabWindow of
// the whole display, cut to the window) and compares it with the window's
// own rendering. Pixels may differ by a little (a blinking caret); the
// screen must not be black or of one colour. On failure both images are
// saved beside the test program as display-<name>-screen.png / -own.png.
TScreenCheck Check_Screen(QWidget *window, const QString &name);

// A part of the screen as the X server shows it now (pending paints sent first).
QImage Grab_Screen(const QRect &area);
// How many pixels of two pictures of one size differ by more than a little.
int Differing_Pixels(const QImage &before, const QImage &after);

// True once the window is mapped and exposed on the server and its first
// paint is done.
bool Exposed(const QWidget *window);
// The window with the frame a window manager drew around it, as the X server
// has it (the frame extents the window manager set on the window); nothing
// while it has none. Qt's own frameGeometry can lag: on a busy machine the
// window manager may set the extents after the last move Qt saw, and Qt then
// keeps a frame of nothing until the window moves again.
std::optional<QRect> Framed_Geometry(const QWidget *window);

// Shows `form` modally from the event loop, as the program shows a dialog
// that the keyboard then walks; a walk that hangs ends it after a minute.
void Show_Walked_Dialog(TForm *form);
// The control the keyboard is on (a cell editor counts as its grid); null
// when the focus is on no control of ours.
TWinControl *Keyboard_Control();

// ---- roads: steps that wait for a condition, then act ------------------------------------

// Steps run from a timer, so they go on inside the modal loops the program
// opens: each step waits for its condition (polled every 20 ms) and then
// runs its action. Actions send input and return; they never wait.
class TRoad
{
public:
    TRoad &When(const QString &what, std::function<bool()> condition);
    // A step that waits for a window to arrive: the window `window` gives
    // (null while it does not exist yet) shown by the program, mapped by the
    // X server, framed by the window manager when one runs, and the active
    // window; then `also`. A window manager that has framed a new window but
    // not made it active (on a busy machine it now and then keeps the focus
    // where it was) is asked again every second rather than waited on. The
    // road's own time limit does not run while a window arrives, which on a
    // busy machine takes the server and the window manager their time; an
    // arrival has a limit of its own (Arrival_Limit_Ms), and when the road's
    // first step is an arrival, its window (which the test shows before the
    // road starts) not shown when the road first looks fails the road at once.
    TRoad &Arrive(const QString &what, std::function<QWidget *()> window, std::function<bool()> also = {});
    TRoad &Do(std::function<void()> action);
    void Start();
    // Spins the event loop until every step ran, the road failed or its own
    // time is up.
    bool Run_To_End(int timeoutMs = 30000);
    bool Done() const { return FNext >= FSteps.size(); }
    // Why the road cannot go on (a window that never arrived, and how far it
    // came); empty while it can.
    QString Failure() const { return FFailure; }
    // The time since Start less the waits for windows to arrive.
    qint64 Own_Elapsed_Ms() const;
    // The step the road stopped at, for the failure message (its failure
    // when it has one).
    QString Waiting_For() const;
    ~TRoad();

    static constexpr qint64 Arrival_Limit_Ms = 120000;

private:
    struct TStep
    {
        QString What;
        std::function<bool()> Condition;
        std::function<void()> Action;
        std::function<QWidget *()> Window;
    };
    void Poll();
    // Empty once the step's window has arrived; else how far it came.
    QString Arrival_State(const TStep &step);
    std::vector<TStep> FSteps;
    size_t FNext = 0;
    class QTimer *FTimer = nullptr;
    QString FFailure;
    QElapsedTimer FClock;
    qint64 FWaitedMs = 0;         // spent on arrivals that ended
    qint64 FArrivalStart = -1;    // on FClock, while an arrival is waited for
    qint64 FFramedAt = -1;        // on FClock, when the awaited window was first seen framed
    qint64 FLastAsked = -1;       // on FClock, the last request for its activation
    qint64 FFrameLooked = -1;     // on FClock, the last look at its frame
    int FAsked = 0;
};

// Starts the road and shows `dialog` modally, so that the road's steps run
// inside its modal loop, until a step closes it. A dialog still open after
// `timeoutMs` of the road's own time, or once the road failed, is closed with
// mrAbort, so a road that stops short fails the test instead of hanging it.
// Returns the dialog's modal result.
TModalResult Run_Modal(TRoad &road, TCustomForm *dialog, int timeoutMs = 20000);

// ---- the shared state a window needs ----------------------------------------------------

// A temporary program folder with its folders, an open project "Plant" of
// the converter type and the English texts; message boxes, timers, HTTP and
// URLs are faked (message boxes answer Yes and are recorded) and the modal
// runner is the real one. Undone by the destructor.
class TDisplayWorld
{
public:
    explicit TDisplayWorld(int converterType = 0);
    ~TDisplayWorld();
    TDisplayWorld(const TDisplayWorld &) = delete;
    TDisplayWorld &operator=(const TDisplayWorld &) = delete;
    QString Program_Folder_Path() const;
    // Texts of the message boxes shown so far.
    QStringList Box_Texts() const;
    // The answer of the next message box (then Yes again).
    void Answer_Next(TModalResult answer);

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// Makes the world's project "Plant" the open one, as the program does after
// opening it, with `parGen` as its Set Communication file. False when the
// file cannot be written.
bool Open_Plant_Project(const QByteArray &parGen);

// ---- registration --------------------------------------------------------------------

using TFormFactory = std::function<TCustomForm *()>;

// Registers DisplayWindow.<name>; returns a dummy value for a static.
int Register_Window(const char *name, TFormFactory factory, bool modal, const char *file, int line);

// Registers DisplayWindow.<name> for a dialog that Escape leaves open (its
// typed work stays until Cancel): Escape must not close it.
int Register_Kept_Window(const char *name, TFormFactory factory, const char *file, int line);

// Makes a form of class T as the program does (FormCreate runs).
template <class T>
T *Make_Form()
{
    return CreateNewForm<T>(nullptr);
}

} // namespace display

#define LW_DISPLAY_JOIN2(a, b) a##b
#define LW_DISPLAY_JOIN(a, b) LW_DISPLAY_JOIN2(a, b)
// A modal dialog of the program.
#define LW_DISPLAY_WINDOW(name, factory)                                                                           \
    [[maybe_unused]] static const int LW_DISPLAY_JOIN(lw_display_window_, name) =                                  \
        ::display::Register_Window(#name, factory, true, __FILE__, __LINE__)
// A modal dialog that Escape leaves open (a table dialog: typed rows stay
// until Cancel); it is checked to stay open after Escape.
#define LW_DISPLAY_KEPT_WINDOW(name, factory)                                                                      \
    [[maybe_unused]] static const int LW_DISPLAY_JOIN(lw_display_window_, name) =                                  \
        ::display::Register_Kept_Window(#name, factory, __FILE__, __LINE__)
// A window the program shows without a modal loop (the main window).
#define LW_DISPLAY_MAIN_WINDOW(name, factory)                                                                      \
    [[maybe_unused]] static const int LW_DISPLAY_JOIN(lw_display_window_, name) =                                  \
        ::display::Register_Window(#name, factory, false, __FILE__, __LINE__)
