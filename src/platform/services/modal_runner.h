#pragma once

#include "platform/services/modal_result.h"

#include <functional>

class QWidget;

// Runs a window modally. The caller owns the window and its modal-result state;
// the runner only shows it and waits.
//
// Run(window, pollResult):
//   - shows `window` (application-modal in the real runner);
//   - processes events until pollResult() returns non-zero, checking it after
//     every batch of events, so a handler that sets the window's modal result
//     ends the wait right after it returns. pollResult is the place for the
//     caller's close-query logic: it may return 0 to veto and keep waiting;
//   - when the window is hidden or destroyed meanwhile (close box, hide()) the
//     wait also ends: the result is then pollResult() when non-zero, else mrCancel;
//   - returns the result. It does not hide the window: the caller does, so its
//     close sequence runs in one place.
// The fake runner shows the window, hands it to a test script instead of
// waiting, and then applies the same result rule.
class IModalRunner
{
public:
    virtual ~IModalRunner() = default;
    virtual TModalResult Run(QWidget *window, const std::function<TModalResult()> &pollResult) = 0;
};

IModalRunner &ModalRunner();
IModalRunner *SetModalRunner(IModalRunner *service);
