#pragma once

// The serial update wizard, last stage of "Update Device" for the wired M-Bus
// boards whose BACnet side runs on MS/TP without Ethernet. The main window
// builds and writes the bank files first and then shows this dialog modally.
//
// First page: how to put the device into boot mode, and the serial port.
// Second page: what to write and read back; "Execute Update Firmware" starts
// the serial updater Ser_52210_Update.exe from the program folder with
//   <device> FW|NO FR|NO PW|NO PR|NO "<Master_Folder>/sim52210_Ser.sim" "<Project_Folder>/bin/bank1.bin"
// and waits for it. <device> is the port's device path, "/dev/" + the name
// the port list shows. A failed start, a non-zero exit, a crash or a time-out
// of the updater is shown in an error box. The dialog stays open afterwards.

#include "platform/ui/form_on_demand.h"
#include "image/update/transfer_form.h"

#include <QStringList>

class TFBootSer : public TTransferForm
{
public:
    explicit TFBootSer(TComponent *owner);
    ~TFBootSer() override;

    // Puts the texts of the current language on the dialog.
    void Set_Lang();

    // ---- handlers (public so that the main window and tests can drive them)
    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void Btn_COM_ListClick(TObject *Sender);
    void Btn_NextClick(TObject *Sender);
    void Btn_UpdateClick(TObject *Sender);

    // The serial ports present, by the names the system gives them.
    static QStringList EnumPorts();
    // Fills CB_Com with the present ports and selects the first.
    void update_ComPort();

    // The updater's command line for the chosen port and boxes; empty for a
    // converter type without a serial updater.
    QString Command_Line() const;

    // ---- controls of the first page (the rest are the transfer form's)
    TLabel *L_Steps1 = nullptr;
    TLabel *L_Steps2 = nullptr;
    TLabel *L_Steps3 = nullptr;
    TLabel *L_Steps4 = nullptr;
    TLabel *L_Steps5 = nullptr;
    TComboBox *CB_Com = nullptr;
    TPbButton *Btn_COM_List = nullptr;

private:
    void Show_Page(bool Options);
    void Show_Steps_Page();
    void Show_Options_Page();
};

extern TFormOnDemand<TFBootSer> FBootSer;
