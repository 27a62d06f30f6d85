/*
 * Shows a modal QMessageBox and answers with a TModalResult instead of Qt's own button codes.
 * MsgButtonResults decides which buttons a set has and in which order; Show maps them to Qt
 * buttons, runs the box and maps the clicked one back. Callers reach the service through a slot
 * whose implementation can be replaced.
 */
#include "platform/services/message_box_service.h"

#include "platform/services/service_slot.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Must stay the mirror image of ResultFor: a result added to just one of the two would not survive
// the way to Qt and back.
QMessageBox::StandardButton ButtonFor(TModalResult result)
{
    switch (result) {
    case mrOk: return QMessageBox::Ok;
    case mrCancel: return QMessageBox::Cancel;
    case mrAbort: return QMessageBox::Abort;
    case mrRetry: return QMessageBox::Retry;
    case mrIgnore: return QMessageBox::Ignore;
    case mrYes: return QMessageBox::Yes;
    case mrNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

TModalResult ResultFor(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Cancel: return mrCancel;
    case QMessageBox::Abort: return mrAbort;
    case QMessageBox::Retry: return mrRetry;
    case QMessageBox::Ignore: return mrIgnore;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    default: return mrNone;
    }
}

// What closing the box without a button (Esc, close box) answers.
TModalResult EscapeResult(TMsgButtons buttons)
{
    switch (buttons) {
    case TMsgButtons::OK: return mrOk;
    case TMsgButtons::YesNo: return mrNo;
    case TMsgButtons::AbortRetryIgnore: return mrAbort;
    // The sets that land here, OKCancel, YesNoCancel and RetryCancel, all have a Cancel button.
    default: return mrCancel;
    }
}

class TRealMessageBoxes final : public IMessageBoxService
{
public:
    TModalResult Show(const QString &text, const QString &caption, TMsgIcon icon, TMsgButtons buttons) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(caption);
        box.setText(text);
        switch (icon) {
        case TMsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case TMsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
        case TMsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case TMsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        case TMsgIcon::Question: box.setIcon(QMessageBox::Question); break;
        }
        const QList<TModalResult> results = MsgButtonResults(buttons);
        for (TModalResult result : results)
            box.addButton(ButtonFor(result));
        // The first button is the default one, as in the classic boxes.
        box.setDefaultButton(ButtonFor(results.front()));
        // box.button finds only buttons already added, so this has to follow the loop. For YesNo
        // it makes Esc act as No.
        box.setEscapeButton(box.button(ButtonFor(EscapeResult(buttons))));
        box.exec();
        const TModalResult result = ResultFor(box.standardButton(box.clickedButton()));
        // mrNone means that no known standard button was clicked, so the answer falls back to the
        // one for Esc and the caller still gets a button of the set.
        return result != mrNone ? result : EscapeResult(buttons);
    }
};

TServiceSlot<IMessageBoxService> &MessageBoxSlot()
{
    static TRealMessageBoxes real;
    static TServiceSlot<IMessageBoxService> slot(real);
    return slot;
}

} // namespace

IMessageBoxService &MessageBoxes()
{
    return MessageBoxSlot().Get();
}

IMessageBoxService *SetMessageBoxes(IMessageBoxService *service)
{
    return MessageBoxSlot().Set(service);
}

// The order matters beyond display, since Show makes the first entry the default button.
QList<TModalResult> MsgButtonResults(TMsgButtons buttons)
{
    switch (buttons) {
    case TMsgButtons::OK: return {mrOk};
    case TMsgButtons::OKCancel: return {mrOk, mrCancel};
    case TMsgButtons::AbortRetryIgnore: return {mrAbort, mrRetry, mrIgnore};
    case TMsgButtons::YesNoCancel: return {mrYes, mrNo, mrCancel};
    case TMsgButtons::YesNo: return {mrYes, mrNo};
    case TMsgButtons::RetryCancel: return {mrRetry, mrCancel};
    }
    // Reached for a value outside the enum, such as one cast from an integer. The list must not be
    // empty, because Show calls front() on it.
    return {mrOk};
}

void Show_Error(const QString &text)
{
    MessageBoxes().Show(text, QStringLiteral("Error"), TMsgIcon::Error, TMsgButtons::OK);
}
