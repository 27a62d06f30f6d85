#pragma once

// The Ethernet update dialog, last stage of "Update Device": the device's IPv4
// address and a ping test on the first page, the transfer choices and the start
// of the updater on the second. The main window builds and writes the bank
// files first, sets BACnetType and shows this dialog modally.
//
// The update writes the job file Ethernet_Update.xml beside the program and
// starts Ethernet_Update.exe (or a model-specific updater with a command line)
// from the program folder, then waits for it. A failed start, a non-zero exit,
// a crash or a time-out of the updater is shown in an error box.

#include "platform/ui/form_on_demand.h"
#include "image/update/transfer_form.h"
#include "platform/xml/xml_document.h"

struct TPingResult;

class TFBootTCP : public TTransferForm
{
public:
    explicit TFBootTCP(TComponent *owner);
    ~TFBootTCP() override;

    // The project's BACnet type (ParGen.xml BACnet_Type; 1 is MS/TP). The main
    // window sets it before showing the dialog; 0 until set.
    int BACnetType = 0;

    // Puts the texts of the current language on the dialog.
    void Set_Lang();

    // ---- handlers (public so that the main window and tests can drive them)
    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void E_IP1KeyPress(TObject *Sender, QChar &Key);
    void E_IP2KeyPress(TObject *Sender, QChar &Key);
    void E_IP3KeyPress(TObject *Sender, QChar &Key);
    void PbButton1Click(TObject *Sender);   // Ping
    void PingReply(TObject *Sender, const TPingResult &AReplyStatus);
    void PbButton2Click(TObject *Sender);   // Next
    void PbButton4Click(TObject *Sender);   // update

    // The job writers: type 1's layout and every other job-driven type's.
    // Both rebuild XML1 and save it over Ethernet_Update.xml in the program
    // folder; a failed save raises EFileError.
    void Compile_XML_Parameter_210();
    void Compile_XML_Parameter();

    // Splits a dotted address text into its four trimmed parts; true only when
    // every part is an integer 0..255.
    static bool Valid_IP(const QString &IP, QString &ip1, QString &ip2, QString &ip3, QString &ip4);

    // The four boxes joined with "." as typed.
    QString Address_Text() const;

    // ---- state
    int ping_ = 0;              // latest echo: 0 none yet, 1 a reply, 2 no reply
    bool Esegui_Ping = false;   // the last ping test ended with a reply

    // ---- controls of the first page (the rest are the transfer form's)
    TLabel *L_IP_Address = nullptr;
    TEdit *E_IP1 = nullptr;
    TEdit *E_IP2 = nullptr;
    TEdit *E_IP3 = nullptr;
    TEdit *E_IP4 = nullptr;
    TLabel *Label2 = nullptr;
    TLabel *Label3 = nullptr;
    TLabel *Label4 = nullptr;
    TLabel *L_Ping = nullptr;
    TPbButton *Btn_Ping = nullptr;
    TLabel *LPing = nullptr;

    TXmlDocument XML1;   // the job document

private:
    void Show_Page(bool Options);
    void Show_First_Page();
    void Show_Second_Page();
    void Dot_To_Next(TEdit *next, QChar &Key);
    void Save_Job(int converterType);
    void Run_Updater(const QString &program, const QString &parameter);
};

extern TFormOnDemand<TFBootTCP> FBootTCP;
