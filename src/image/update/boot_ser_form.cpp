/*
 * Drives a two-page dialog that picks a serial port, collects four transfer choices and hands them
 * to an external updater. The constructor builds the controls of both pages and connects the
 * handlers; the create handler then fills in size, check marks and texts, and the show handler
 * re-reads the ports and goes back to the steps. Next opens the options once a port is selected.
 * Update turns the controls into one argument string, runs the updater and shows the failure text,
 * if there is one. The choices live in the controls themselves until that string is built.
 */
#include "image/update/boot_ser_form.h"

#include "app/converter_types.h"
#include "app/shared_state.h"
#include "app/start_program.h"
#include "app/texts/lang_table.h"
#include "app/validators/serial_ports.h"
#include "controls/button/pbbutton.h"
#include "platform/services/message_box_service.h"
#include "platform/ui/application.h"
#include "platform/ui/make_control.h"

#include <initializer_list>

TFormOnDemand<TFBootSer> FBootSer;

namespace {

// The serial updater and the firmware it writes, beside the program and in
// the MASTER folder.
const char *const Serial_Updater = "Ser_52210_Update.exe";
const char *const Serial_Firmware = "sim52210_Ser.sim";

} // namespace

// The build order matters: Btn_Next and Btn_Update exist only after Make_Button_Band, and
// Show_Steps_Page at the end touches the controls of both pages, so it has to come last.
TFBootSer::TFBootSer(TComponent *owner) : TTransferForm(owner, QStringLiteral("FBootSer"))
{
    Make_Title_Band();

    // ---- steps page
    L_Steps1 = Make_Label(this, QStringLiteral("L_Steps1"), 16, 75);
    L_Steps2 = Make_Label(this, QStringLiteral("L_Steps2"), 36, 93);
    L_Steps3 = Make_Label(this, QStringLiteral("L_Steps3"), 36, 112);
    L_Steps4 = Make_Label(this, QStringLiteral("L_Steps4"), 36, 131);
    L_Steps5 = Make_Label(this, QStringLiteral("L_Steps5"), 36, 176);
    CB_Com = Make_Control<TComboBox>(this, this, QStringLiteral("CB_Com"), 54, 151, 145, 21);
    CB_Com->SetStyle(csDropDownList);
    Btn_COM_List = Make_Button(this, QStringLiteral("Btn_COM_List"), 209, 148, 28);
    // A button without a caption of its own: its name is no text to show.
    Btn_COM_List->SetCaption(QString());
    Btn_COM_List->SetShowHint(true);
    Btn_COM_List->OnClick = [this](TObject *sender) { Btn_COM_ListClick(sender); };

    Make_Options_Page();
    Make_Button_Band();
    Btn_Next->OnClick = [this](TObject *sender) { Btn_NextClick(sender); };
    Btn_Update->OnClick = [this](TObject *sender) { Btn_UpdateClick(sender); };

    OnCreate = [this](TObject *sender) { FormCreate(sender); };
    OnShow = [this](TObject *sender) { FormShow(sender); };
    Show_Steps_Page();
}

TFBootSer::~TFBootSer()
{
    // Clears the global only when it refers to this instance, so it does not dangle afterwards and
    // the end of another instance leaves it alone.
    if (FBootSer == this)
        FBootSer = nullptr;
}

void TFBootSer::FormCreate(TObject *)
{
    Start_Transfer_Form();
    Set_Lang();
}

// Writes captions and one hint, nothing else, so a repeated call keeps the selected port and the
// check marks.
void TFBootSer::Set_Lang()
{
    SetCaption(Lang_Text(73));
    L_SW_Desc->SetCaption(Lang_Text(74));
    L_Steps1->SetCaption(Lang_Text(75));
    L_Steps2->SetCaption(Lang_Text(76));
    L_Steps3->SetCaption(Lang_Text(77));
    L_Steps4->SetCaption(Lang_Text(78));
    L_Steps5->SetCaption(Lang_Text(79));
    Btn_COM_List->SetHint(Lang_Text(80));
    L_Options->SetCaption(Lang_Text(81));
    CB_Firmware->SetCaption(Lang_Text(82));
    CB_Read_Firm->SetCaption(Lang_Text(83));
    CB_Conf->SetCaption(Lang_Text(84));
    CB_Read_Conf->SetCaption(Lang_Text(85));
    Btn_Cancel->SetCaption(Lang_Text(86));
    Btn_Next->SetCaption(Lang_Text(87));
    Btn_Update->SetCaption(Lang_Text(88));
}

void TFBootSer::FormShow(TObject *)
{
    update_ComPort();
    Show_Steps_Page();
}

QStringList TFBootSer::EnumPorts()
{
    return List_COM_Ports();
}

void TFBootSer::update_ComPort()
{
    CB_Com->Items()->Clear();
    for (const QString &port : EnumPorts())
        CB_Com->Items()->Add(port);
    // With no port the index is -1 and the box has no text, which is what Btn_NextClick tests for.
    CB_Com->SetItemIndex(CB_Com->Items()->Count() > 0 ? 0 : -1);
}

void TFBootSer::Btn_COM_ListClick(TObject *)
{
    update_ComPort();
}

void TFBootSer::Show_Page(bool Options)
{
    Show_Transfer_Page({L_Steps1, L_Steps2, L_Steps3, L_Steps4, L_Steps5, CB_Com, Btn_COM_List}, Options);
}

void TFBootSer::Show_Steps_Page() { Show_Page(false); }

void TFBootSer::Show_Options_Page() { Show_Page(true); }

void TFBootSer::Btn_NextClick(TObject *)
{
    if (CB_Com->Text().isEmpty()) {
        Show_Error(Lang_Text(89));
        return;
    }
    Show_Options_Page();
}

// The four choices are positional: an unchecked box still contributes NO, so the later arguments
// keep their places. With port ttyS0 and just the two write boxes checked, the line starts with
// /dev/ttyS0 FW NO PW NO, followed by the two file paths.
QString TFBootSer::Command_Line() const
{
    if (Converter_Type != converter::MBus && Converter_Type != converter::MBus_RV)
        return QString();
    const QLatin1Char quote('"');
    QString line = QStringLiteral("/dev/") + CB_Com->Text() + QLatin1Char(' ');
    line += CB_Firmware->Checked() ? QStringLiteral("FW ") : QStringLiteral("NO ");
    line += CB_Read_Firm->Checked() ? QStringLiteral("FR ") : QStringLiteral("NO ");
    line += CB_Conf->Checked() ? QStringLiteral("PW ") : QStringLiteral("NO ");
    line += CB_Read_Conf->Checked() ? QStringLiteral("PR ") : QStringLiteral("NO ");
    // The quotes hold a path together when a folder name contains spaces, since a space separates
    // the arguments.
    line += quote + Master_Folder + QLatin1Char('/') + QLatin1String(Serial_Firmware) + quote + QLatin1Char(' ');
    // The bank file under the name it was written with (bank1.bin): file
    // names differ by case on this system.
    line += quote + Project_Folder + QStringLiteral("/bin/bank1.bin") + quote;
    return line;
}

void TFBootSer::Btn_UpdateClick(TObject *)
{
    const QString line = Command_Line();
    // An empty line means that the converter type has no serial updater; nothing is started and no
    // message appears.
    if (line.isEmpty())
        return;
    const QString program = Program_Folder + QLatin1Char('/') + QLatin1String(Serial_Updater);
    const TWaitResult result = Start_Program(program, line, 0);
    // An updater that could not run, failed or is still busy must not pass for
    // a finished update.
    const QString failure = Start_Program_Failure_Text(program, result);
    if (!failure.isEmpty())
        Show_Error(failure);
}
