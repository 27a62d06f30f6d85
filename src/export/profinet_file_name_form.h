#pragma once

// The GSDML file-name dialog of the PROFINET editions. A GSDML file is named
// "GSDML-<schema>-<vendor>-<family>-<date>.xml"; the dialog shows the fixed
// parts and lets the user add a part of his own between them. Created once
// at program start: the date is the one of that start.

#include "platform/ui/form_on_demand.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

#include <QString>

class TPbButton;

class TFProfinetFileName : public TForm
{
public:
    explicit TFProfinetFileName(TComponent *owner);
    ~TFProfinetFileName() override;

    void Set_Lang();

    // ---- handlers (public so that the main window and tests can drive them)
    void FormCreate(TObject *Sender);
    void Btn_OKClick(TObject *Sender);

    // The name the parts give: fixed part 1, the user part ("_" before it
    // unless it starts with one; nothing when it is blank) and fixed part 2.
    static QString Compose_Name(const QString &fix1, const QString &user, const QString &fix2);

    // ---- controls
    TPanel *P_Title = nullptr;
    TLabel *L_SW_Code = nullptr;
    TLabel *L_SW_Desc = nullptr;
    TLabel *Label1 = nullptr;
    TLabel *Label2 = nullptr;
    TLabel *Label4 = nullptr;
    TLabel *Label5 = nullptr;
    TLabel *L_XML_Fix1 = nullptr;
    TEdit *E_XML_User = nullptr;
    TLabel *L_XML_Fix2 = nullptr;
    TPanel *P_Button = nullptr;
    TPbButton *Btn_OK = nullptr;
    TPbButton *Btn_Cancel = nullptr;

    // The composed file name, set by OK.
    QString Name_File_XML;
};

extern TFormOnDemand<TFProfinetFileName> FProfinetFileName;
