#pragma once

#include "platform/services/modal_result.h"

#include <QList>
#include <QString>

enum class TMsgIcon { None, Error, Warning, Information, Question };

// The button sets of a message box, in their classic numbering.
enum class TMsgButtons { OK = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };

// Modal message box. Returns the modal result of the pressed button (mrOk,
// mrCancel, mrAbort, mrRetry, mrIgnore, mrYes, mrNo). Closing the box without
// pressing a button (Esc, close box) gives mrCancel when the set has Cancel,
// mrOk for OK alone, mrNo for YesNo and mrAbort for AbortRetryIgnore.
class IMessageBoxService
{
public:
    virtual ~IMessageBoxService() = default;
    virtual TModalResult Show(const QString &text, const QString &caption, TMsgIcon icon, TMsgButtons buttons) = 0;
};

// Current implementation (real: QMessageBox on the active window) and its setter
// (nullptr installs the real one; returns the replaced one).
IMessageBoxService &MessageBoxes();
IMessageBoxService *SetMessageBoxes(IMessageBoxService *service);

// The program's error box: error icon, OK, caption "Error".
void Show_Error(const QString &text);

// The buttons a set offers, as modal results, in display order.
QList<TModalResult> MsgButtonResults(TMsgButtons buttons);
