#include "platform/ui/hint_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QPointer>
#include <QScreen>
#include <QToolTip>
#include <QWidget>

THintWindow::THintWindow(TComponent *AOwner) : TCustomControl(AOwner)
{
    QWidget *w = Handle();
    // Stay-on-top from the start: the X11 platform keeps a tool-tip window on
    // top anyway, and without the flag it makes the native window anew when
    // the window is first shown; the new one no longer lets the pointer
    // through. A hint shown over
    // the pointer would then take it, and the control below would see the
    // pointer leave (and take its hint down) the moment the hint appears.
    w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                      | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    // Hidden until a hint is activated.
    SetVisible(false);
}

namespace {

// Shows the hints of controls through a window of the application's hint
// window class, in place of the platform's tooltip. It watches the whole
// application: the tooltip request of a widget with a hint, and whatever
// takes a hint down (the pointer leaving the widget, a press, a key, the
// wheel, the widget hiding).
class THintRouter : public QObject
{
public:
    ~THintRouter() override { DropWindow(); }

    THintWindowClass Class = nullptr;

    THintWindow *Showing() const { return FWindow && FWindow->Showing() ? FWindow : nullptr; }

    void SetClass(THintWindowClass value)
    {
        Cancel();
        if (value == Class)
            return;
        Class = value;
        DropWindow(); // the next hint makes a window of the new kind
    }

    void Cancel()
    {
        if (FWindow)
            FWindow->Hide();
        FHinted = nullptr;
    }

    void DropWindow()
    {
        delete FWindow;
        FWindow = nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ToolTip:
            return Class && ShowFor(qobject_cast<QWidget *>(watched), static_cast<QHelpEvent *>(event));
        case QEvent::Leave:
        case QEvent::Hide:
            if (watched == FHinted)
                Cancel();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            if (FHinted)
                Cancel();
            break;
        default: break;
        }
        return false;
    }

private:
    // The tooltip request goes to the widget under the pointer first and on
    // to its parents while none has a text: the first with a text shows it.
    bool ShowFor(QWidget *widget, QHelpEvent *event)
    {
        if (!widget || widget->toolTip().isEmpty())
            return false;
        GuardedCall(nullptr, [&] {
            if (!FWindow)
                FWindow = Class(nullptr);
            QToolTip::hideText();
            const QString text = widget->toolTip();
            const QPoint at = event->globalPos() + QPoint(2, 16); // below the pointer, as the platform's tip
            const QScreen *screen = QGuiApplication::screenAt(at);
            if (!screen)
                screen = QGuiApplication::primaryScreen();
            const int maxWidth = screen ? screen->geometry().width() : 1008;
            const TRect size = FWindow->CalcHintRect(maxWidth, text);
            FWindow->ActivateHint(TRect(at.x(), at.y(), at.x() + size.Width(), at.y() + size.Height()), text);
            FHinted = widget;
        });
        event->accept();
        return true;
    }

    THintWindow *FWindow = nullptr;
    QPointer<QWidget> FHinted;
};

THintRouter *Router()
{
    static THintRouter *router = nullptr;
    if (!router && QCoreApplication::instance()) {
        router = new THintRouter();
        QCoreApplication::instance()->installEventFilter(router);
        // Widgets must go while Qt still runs: before the application object.
        qAddPostRoutine([] {
            delete router;
            router = nullptr;
        });
    }
    return router;
}

} // namespace

void TApplication::SetHintWindowClass(THintWindowClass value)
{
    FHintWindowClass = value;
    if (THintRouter *r = Router())
        r->SetClass(value);
}

THintWindow *TApplication::HintWindow() const
{
    THintRouter *r = Router();
    return r ? r->Showing() : nullptr;
}

void TApplication::CancelHint()
{
    if (THintRouter *r = Router())
        r->Cancel();
    QToolTip::hideText();
}
