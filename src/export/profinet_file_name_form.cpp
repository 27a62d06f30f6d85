/*
 * Builds the dialog in code, fills in the fixed parts of the file name and joins them with the
 * typed part on OK. The constructor places the controls and binds FormCreate, which sets the
 * captions from the shared Converter_Type and the clock. Btn_OKClick reads the two fixed parts
 * back from their labels, so those captions are data: changing one changes the resulting name. The
 * result stays in Name_File_XML after the dialog closes.
 */
#include "export/profinet_file_name_form.h"

#include "app/converter_types.h"
#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "export/maker_identity.h"
#include "platform/services/clock_service.h"
#include "platform/ui/make_control.h"

TFormOnDemand<TFProfinetFileName> FProfinetFileName;

namespace {

TLabel *Make_Label(TComponent *owner, TWinControl *parent, const QString &name, int left, int top)
{
    auto *label = Make_Control<TLabel>(owner, parent, name);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(QString());
    return label;
}

} // namespace

TFProfinetFileName::TFProfinetFileName(TComponent *owner) : TForm(owner)
{
    SetName(QStringLiteral("FProfinetFileName"));
    SetBorderStyle(bsSingle);
    SetBorderIcons({biSystemMenu});
    SetPosition(poScreenCenter);
    Font()->SetName(QStringLiteral("Verdana"));
    Font()->SetSize(8);

    P_Title = new TPanel(this);
    P_Title->SetName(QStringLiteral("P_Title"));
    P_Title->SetParent(this);
    P_Title->SetBevelOuter(bvNone);
    P_Title->SetCaption(QString());
    P_Title->SetHeight(69);
    P_Title->SetAlign(alTop);
    L_SW_Code = Make_Label(this, P_Title, QStringLiteral("L_SW_Code"), 16, 6);
    L_SW_Code->Font()->SetName(QStringLiteral("Verdana"));
    L_SW_Code->Font()->SetSize(24);
    L_SW_Code->Font()->SetColor(clGray);
    L_SW_Desc = Make_Label(this, P_Title, QStringLiteral("L_SW_Desc"), 18, 48);
    L_SW_Desc->Font()->SetStyle({fsBold});
    L_SW_Desc->Font()->SetColor(clGray);

    Label1 = Make_Label(this, this, QStringLiteral("Label1"), 16, 76);
    Label2 = Make_Label(this, this, QStringLiteral("Label2"), 12, 100);
    L_XML_Fix1 = Make_Label(this, this, QStringLiteral("L_XML_Fix1"), 12, 122);
    Label4 = Make_Label(this, this, QStringLiteral("Label4"), 186, 100);
    E_XML_User = Make_Control<TEdit>(this, this, QStringLiteral("E_XML_User"), 186, 118, 267, 21);
    E_XML_User->SetText(QString());
    Label5 = Make_Label(this, this, QStringLiteral("Label5"), 456, 100);
    L_XML_Fix2 = Make_Label(this, this, QStringLiteral("L_XML_Fix2"), 456, 122);

    P_Button = new TPanel(this);
    P_Button->SetName(QStringLiteral("P_Button"));
    P_Button->SetParent(this);
    P_Button->SetBevelOuter(bvNone);
    P_Button->SetCaption(QString());
    P_Button->SetHeight(40);
    P_Button->SetAlign(alBottom);
    Btn_OK = Make_Control<TPbButton>(this, P_Button, QStringLiteral("Btn_OK"), 298, 6, 110, 28);
    Btn_OK->SetDefault(true);
    Btn_OK->OnClick = [this](TObject *sender) { Btn_OKClick(sender); };
    Btn_Cancel = Make_Control<TPbButton>(this, P_Button, QStringLiteral("Btn_Cancel"), 414, 6, 110, 28);
    // There is no click handler here: the modal result alone ends the dialog, so Name_File_XML
    // keeps whatever it held before.
    Btn_Cancel->SetCancel(true);
    Btn_Cancel->SetModalResult(mrCancel);

    OnCreate = [this](TObject *sender) { FormCreate(sender); };
}

TFProfinetFileName::~TFProfinetFileName()
{
    // The global is cleared only when it points at this object; destroying another instance must
    // leave it alone.
    if (FProfinetFileName == this)
        FProfinetFileName = nullptr;
}

void TFProfinetFileName::FormCreate(TObject *)
{
    L_SW_Code->SetCaption(SW_Code);
    // The size fits the positions set in the constructor: 205 less the 40 of P_Button puts that
    // panel's top at 165, below the edit, which ends at 118 + 21 = 139. Btn_Cancel ends at 414 +
    // 110 = 524 of the 540.
    SetClientWidth(540);
    SetClientHeight(205);
    const QString family = Converter_Type == converter::MBus_PROFINET ? QStringLiteral("GT52231")
                                                                      : QStringLiteral("GT52221");
    // The two-argument arg() replaces both markers in one pass, so a "%" sequence in the first
    // text is not taken for a marker.
    L_XML_Fix1->SetCaption(QStringLiteral("GSDML-V2.31-%1-%2").arg(QLatin1String(maker::Name), family));
    // The date of the program's start: the dialog is created then and keeps it.
    const QDate today = Clock().Now().date();
    L_XML_Fix2->SetCaption(QLatin1Char('-') + today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".xml"));
    Set_Lang();
}

// Sets only the translated captions. The name parts and the typed text stay as they are when it is
// called again.
void TFProfinetFileName::Set_Lang()
{
    SetCaption(Lang_Text(782));
    L_SW_Desc->SetCaption(Lang_Text(783));
    Btn_OK->SetCaption(Lang_Text(784));
    Btn_Cancel->SetCaption(Lang_Text(785));
    Label1->SetCaption(Lang_Text(786));
    Label2->SetCaption(Lang_Text(787));
    Label4->SetCaption(Lang_Text(788));
    Label5->SetCaption(Lang_Text(789));
}

QString TFProfinetFileName::Compose_Name(const QString &fix1, const QString &user, const QString &fix2)
{
    // Trimming serves only this blank test; other text goes into the name as typed. With "A" and
    // "-D.xml" as fixed parts, both "plant" and "_plant" give "A_plant-D.xml", and "  " gives
    // "A-D.xml".
    if (user.trimmed().isEmpty())
        return fix1 + fix2;
    if (user.startsWith(QLatin1Char('_')))
        return fix1 + user + fix2;
    return fix1 + QLatin1Char('_') + user + fix2;
}

void TFProfinetFileName::Btn_OKClick(TObject *)
{
    Name_File_XML = Compose_Name(L_XML_Fix1->Caption(), E_XML_User->Text(), L_XML_Fix2->Caption());
    SetModalResult(mrOk);
}
