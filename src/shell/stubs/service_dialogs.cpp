/*
 * Builds a plain placeholder dialog: a fixed-size window centred on the screen that shows its
 * title both as the caption and as a wrapped, centred label.
 */
#include "shell/stubs/service_dialogs.h"

#include "shell/set_lang_trace.h"

#include "platform/ui/stdctrls.h"

TPlaceholder_Form::TPlaceholder_Form(TComponent *owner, const QString &title) : TForm(owner)
{
    SetCaption(title);
    SetBorderStyle(bsSingle);
    SetBorderIcons({biSystemMenu});
    SetPosition(poScreenCenter);
    SetClientWidth(320);
    SetClientHeight(120);
    // The window says what it stands for.
    auto *label = new TLabel(this);
    label->SetName(QStringLiteral("L_Placeholder"));
    label->SetParent(this);
    label->SetAutoSize(false);
    label->SetWordWrap(true);
    label->SetAlignment(taCenter);
    label->SetLayout(tlCenter);
    // Leaves a margin of 8 on each side: 8 + 304 + 8 = 320 and 8 + 104 + 8 = 120.
    label->SetBounds(8, 8, 304, 104);
    label->SetCaption(title);
}
