#pragma once

// THintWindow: the base of the windows that show hints, the small texts that
// appear while the pointer rests over a control.
//
// A hint window is a window of its own without a parent: it floats over
// whatever lies below it, takes neither the focus nor the pointer (the
// control below keeps receiving the moves that decide when the hint goes),
// and is mapped without activating anything.
//
// The application's hint window class (Application->SetHintWindowClass)
// chooses which kind of window shows the hints of the controls (their Hint
// with ShowHint on). Without one, the platform's own tooltip shows them.

#include "platform/ui/application.h"
#include "platform/ui/wincontrol.h"

#include <QString>

class THintWindow : public TCustomControl
{
public:
    explicit THintWindow(TComponent *AOwner);

    // The size of the hint's text without margins: (0, 0, width, height),
    // wrapped at MaxWidth.
    virtual TRect CalcHintRect(int MaxWidth, const QString &AHint) = 0;
    // Sizes and places the window for the hint whose text starts at Rect's
    // top-left (screen coordinates), and shows it.
    virtual void ActivateHint(const TRect &Rect, const QString &AHint) = 0;
};
