/*
 * Keeps a borderless popup from taking focus or input, through Qt window flags set at construction
 * and its own answers to activation messages.
 */
#include "controls/grid/windows/no_active_form.h"

#include "platform/ui/messages.h"

#include <QWidget>

TNoActiveForm::TNoActiveForm(TComponent *AOwner) : TForm(AOwner)
{
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    CreateParams();
}

void TNoActiveForm::CreateParams()
{
    QWidget *w = Handle();
    if (!w)
        return;
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt hides a visible widget when its window flags change, so this belongs before the first
    // show.
    w->setWindowFlags(w->windowFlags() | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    w->setFocusPolicy(Qt::NoFocus);
}

void TNoActiveForm::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_MOUSEACTIVATE:
        Message.Result = MA_NOACTIVATE;
        return;
    case WM_ACTIVATE:
        TForm::Dispatch(Message);
        Message.Result = 1;
        return;
    default:
        TForm::Dispatch(Message);
    }
}
