#pragma once

// Tells registered windows that the desktop's look changed: its style, its
// palette or its colour theme. Windows that follow the desktop (a grid with
// AutoThemeAdapt) register and receive ThemeChangeMessage; the notifier's
// own OnOfficeThemeChange fires as well.

#include "platform/rtl/component.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class TWinControl;

// Sent to every registered window, wParam and lParam 0.
inline constexpr unsigned ThemeChangeMessage = 2993;

class TThemeNotifier : public TComponent
{
public:
    explicit TThemeNotifier(TComponent *AOwner);
    ~TThemeNotifier() override;
    // Once per window; a window unregisters before it goes.
    void RegisterWindow(TWinControl *Window);
    void UnRegisterWindow(TWinControl *Window);
    bool IsRegistered(const TWinControl *Window) const;
    std::function<void(TObject *Sender)> OnOfficeThemeChange;

    // The desktop's look changed: tells the registered windows, then the event.
    void ThemeChanged();

private:
    class TWatcher;
    std::unique_ptr<TWatcher> FWatcher;
    std::vector<TWinControl *> FWindows;
};

// The one shared notifier, made on first use with AOwner as its owner (the
// main form when one exists); later calls return it whatever AOwner is.
TThemeNotifier *GetThemeNotifier(TComponent *AOwner);
// The shared notifier when one exists, else nullptr (made by nothing).
TThemeNotifier *ThemeNotifierIfAny();
