#include "controls/style/theme_notifier.h"

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/wincontrol.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace {
TThemeNotifier *SharedNotifier = nullptr;
} // namespace

// Watches the application for the desktop's style, palette and theme
// events; several of them come together for one change, so they are
// gathered into one notice by a zero-time post.
class TThemeNotifier::TWatcher : public QObject
{
public:
    explicit TWatcher(TThemeNotifier *Owner) : FOwner(Owner)
    {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if (watched == QCoreApplication::instance()
            && (t == QEvent::ApplicationPaletteChange || t == QEvent::ThemeChange || t == QEvent::StyleChange)
            && !FPending) {
            FPending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    FPending = false;
                    FOwner->ThemeChanged();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    TThemeNotifier *FOwner;
    bool FPending = false;
};

TThemeNotifier::TThemeNotifier(TComponent *AOwner) : TComponent(AOwner), FWatcher(std::make_unique<TWatcher>(this))
{
}

TThemeNotifier::~TThemeNotifier()
{
    if (SharedNotifier == this)
        SharedNotifier = nullptr;
}

void TThemeNotifier::RegisterWindow(TWinControl *Window)
{
    if (Window && !IsRegistered(Window))
        FWindows.push_back(Window);
}

void TThemeNotifier::UnRegisterWindow(TWinControl *Window)
{
    std::erase(FWindows, Window);
}

bool TThemeNotifier::IsRegistered(const TWinControl *Window) const
{
    return std::find(FWindows.begin(), FWindows.end(), Window) != FWindows.end();
}

void TThemeNotifier::ThemeChanged()
{
    // A window may unregister (or be freed and unregister) while told:
    // work on a copy and tell only those still registered.
    const std::vector<TWinControl *> windows = FWindows;
    for (TWinControl *w : windows)
        if (IsRegistered(w))
            w->Perform(ThemeChangeMessage, 0, 0);
    if (OnOfficeThemeChange)
        OnOfficeThemeChange(this);
}

TThemeNotifier *GetThemeNotifier(TComponent *AOwner)
{
    if (!SharedNotifier) {
        TComponent *owner = AOwner;
        if (Application && Application->MainForm() && Application->MainForm()->HandleAllocated())
            owner = Application->MainForm();
        SharedNotifier = new TThemeNotifier(owner);
    }
    return SharedNotifier;
}

TThemeNotifier *ThemeNotifierIfAny() { return SharedNotifier; }
