#include "platform/services/modal_runner.h"

#include "platform/services/service_slot.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace {

class TRealModalRunner final : public IModalRunner
{
public:
    TModalResult Run(QWidget *window, const std::function<TModalResult()> &pollResult) override
    {
        if (!window)
            return mrCancel;
        QPointer<QWidget> guard(window);
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
        // The dialog takes the keyboard at once, with or without a window manager.
        window->raise();
        window->activateWindow();
        // One batch of events at a time, then a look at the result: a handler
        // that sets the modal result ends the wait as soon as it returns, and
        // there is no nested loop object that something would have to quit.
        for (;;) {
            if (!guard || !guard->isVisible()) {
                const TModalResult result = pollResult ? pollResult() : mrNone;
                return result != mrNone ? result : mrCancel;
            }
            const TModalResult result = pollResult ? pollResult() : mrNone;
            if (result != mrNone)
                return result;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
    }
};

TServiceSlot<IModalRunner> &ModalRunnerSlot()
{
    static TRealModalRunner real;
    static TServiceSlot<IModalRunner> slot(real);
    return slot;
}

} // namespace

IModalRunner &ModalRunner()
{
    return ModalRunnerSlot().Get();
}

IModalRunner *SetModalRunner(IModalRunner *service)
{
    return ModalRunnerSlot().Set(service);
}
