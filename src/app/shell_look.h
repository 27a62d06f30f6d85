#pragma once

// The look the program's dialogs share: window colour and font, the white
// title band with the software code and the description line. Every window of
// the main window and of the subsystems' dialogs builds on it.

#include "platform/services/message_box_service.h"

#include <QString>

class TForm;
class TLabel;
class TPanel;
class TWinControl;

// Background colour of the program's windows (red 248, green 247, blue 237).
inline constexpr unsigned Shell_Form_Color = 15595512;

// Fixed single border with only the system menu, screen-centred, the program's
// colour and font, and the given client size.
void Style_Dialog(TForm *form, int clientWidth, int clientHeight);

// A label of `form` on `parent` at (left, top), named `name`, in the shell's font.
TLabel *Make_Label(TForm *form, TWinControl *parent, const QString &name, int left, int top);

// The title band across the top of a dialog (69 pixels high) holding the
// software code (large, grey) and the description line (bold).
struct TTitleBand
{
    TPanel *Panel;
    TLabel *L_SW_Code;
    TLabel *L_SW_Desc;
};
TTitleBand Make_Title_Band(TForm *form, int width);

