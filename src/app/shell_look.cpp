/*
 * Gives dialogs a common look by setting the properties of a form and by building labels and a
 * title band on it. The font is set separately on the form and on each label, so a change of font
 * has to be made in all three functions.
 */
#include "app/shell_look.h"

#include "platform/services/message_box_service.h"
#include "platform/ui/make_control.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

void Style_Dialog(TForm *form, int clientWidth, int clientHeight)
{
    form->SetBorderStyle(bsSingle);
    form->SetBorderIcons({biSystemMenu});
    form->SetPosition(poScreenCenter);
    // The lowest byte is red: 248 + 247 * 256 + 237 * 65536 = 15595512.
    form->SetColor(TColor(Shell_Form_Color));
    form->Font()->SetName(QStringLiteral("Verdana"));
    form->Font()->SetSize(8);
    // The client size leaves out frame and caption, so these numbers are the room the controls
    // have.
    form->SetClientWidth(clientWidth);
    form->SetClientHeight(clientHeight);
}

TLabel *Make_Label(TForm *form, TWinControl *parent, const QString &name, int left, int top)
{
    auto *label = Make_Control<TLabel>(form, parent, name);
    label->SetLeft(left);
    label->SetTop(top);
    // With the parent font switched off, the label keeps its own font when that of the parent
    // changes.
    label->SetParentFont(false);
    label->Font()->SetName(QStringLiteral("Verdana"));
    label->Font()->SetSize(8);
    label->SetTransparent(true);
    return label;
}

TTitleBand Make_Title_Band(TForm *form, int width)
{
    TTitleBand band{};
    band.Panel = new TPanel(form);
    band.Panel->SetName(QStringLiteral("P_Title"));
    band.Panel->SetParent(form);
    band.Panel->SetBevelOuter(bvNone);
    band.Panel->SetShowCaption(false);
    band.Panel->SetColor(clWhite);
    band.Panel->SetBounds(0, 0, width, 69);

    band.L_SW_Code = new TLabel(form);
    band.L_SW_Code->SetName(QStringLiteral("L_SW_Code"));
    // The panel is the parent, so the positions of both labels count from the corner of the band.
    band.L_SW_Code->SetParent(band.Panel);
    band.L_SW_Code->SetParentFont(false);
    band.L_SW_Code->Font()->SetName(QStringLiteral("Verdana"));
    band.L_SW_Code->Font()->SetSize(16);
    band.L_SW_Code->Font()->SetColor(clGray);
    band.L_SW_Code->SetLeft(12);
    band.L_SW_Code->SetTop(8);

    band.L_SW_Desc = new TLabel(form);
    band.L_SW_Desc->SetName(QStringLiteral("L_SW_Desc"));
    band.L_SW_Desc->SetParent(band.Panel);
    band.L_SW_Desc->SetParentFont(false);
    band.L_SW_Desc->Font()->SetName(QStringLiteral("Verdana"));
    band.L_SW_Desc->Font()->SetSize(8);
    band.L_SW_Desc->Font()->SetStyle({fsBold});
    band.L_SW_Desc->SetLeft(12);
    band.L_SW_Desc->SetTop(44);
    // The texts of both labels are left to the caller, through the returned pointers.
    return band;
}

