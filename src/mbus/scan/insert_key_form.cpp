/*
 * Builds the key pop-up in code, checks the typed text and converts such text into bytes. The
 * constructor creates the controls and hooks FormCreate, which then sets the client size and fills
 * in the language texts. OK ends the modal showing only after the length and character checks
 * pass. Key_Bytes stands apart from the form and makes no such checks.
 */
#include "mbus/scan/insert_key_form.h"

#include "app/shell_look.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "platform/rtl/strtoint.h"
#include "platform/services/message_box_service.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/make_control.h"
#include "platform/ui/stdctrls.h"

TFormOnDemand<TFInsertKeyWireless> FInsertKeyWireless;

TFInsertKeyWireless::TFInsertKeyWireless(TComponent *owner) : TForm(owner)
{
    SetName(QStringLiteral("FInsertKeyWireless"));
    SetBorderStyle(bsNone);
    SetPosition(poDesigned);
    SetColor(TColor(Shell_Form_Color));
    Font()->SetName(QStringLiteral("Verdana"));
    Font()->SetSize(8);

    Shape1 = Make_Control<TShape>(this, this, QStringLiteral("Shape1"));
    Shape1->SetAlign(alClient);
    L_InsKey = Make_Label(this, this, QStringLiteral("L_InsKey"), 8, 3);
    E_Key = Make_Control<TEdit>(this, this, QStringLiteral("E_Key"), 8, 18, 257, 21);
    E_Key->SetMaxLength(32);
    // Check_Data refuses small letters, so the edit turns them into capitals while typing.
    E_Key->SetCharCase(ecUpperCase);
    Btn_OK = Make_Control<TPbButton>(this, this, QStringLiteral("Btn_OK"), 273, 8, 96, 28);
    Btn_OK->SetDefault(true);
    Btn_OK->OnClick = [this](TObject *s) { Btn_OKClick(s); };
    Btn_Cancel = Make_Control<TPbButton>(this, this, QStringLiteral("Btn_Cancel"), 375, 8, 96, 28);
    Btn_Cancel->SetCancel(true);
    // Cancel closes through its own modal result; OK sets its result in the click handler, because
    // it must be able to refuse.
    Btn_Cancel->SetModalResult(mrCancel);

    OnCreate = [this](TObject *s) { FormCreate(s); };
}

TFInsertKeyWireless::~TFInsertKeyWireless()
{
    // Another instance may be the registered one; its pointer must survive this destruction.
    if (FInsertKeyWireless == this)
        FInsertKeyWireless = nullptr;
}

void TFInsertKeyWireless::FormCreate(TObject *)
{
    SetClientWidth(481);
    SetClientHeight(47);
    Set_Lang();
}

void TFInsertKeyWireless::Set_Lang()
{
    L_InsKey->SetCaption(Lang_Text(1700));
    Btn_OK->SetCaption(Lang_Text(1701));
    Btn_Cancel->SetCaption(Lang_Text(1702));
}

bool TFInsertKeyWireless::Check_Data(const QString &Key)
{
    for (QChar c : Key)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

void TFInsertKeyWireless::Btn_OKClick(TObject *)
{
    const QString key = E_Key->Text();
    // The length check has to stand beside Check_Data, which returns true for an empty text.
    if (key.size() != 32) {
        Show_Error(Lang_Text(1704));
        return;
    }
    if (!Check_Data(key)) {
        Show_Error(Lang_Text(1703));
        return;
    }
    SetModalResult(mrOk);
}

std::array<uint8_t, 16> Key_Bytes(const QString &text)
{
    std::array<uint8_t, 16> key{};
    for (int i = 0; i < 16; ++i) {
        // The 0x prefix makes the pair read as hexadecimal: "1F" gives 31. Past the end of a short
        // text mid returns nothing, so the remaining bytes become 0.
        const int v = StrToIntDef(QStringLiteral("0x") + text.mid(2 * i, 2).trimmed(), 0);
        key[size_t(i)] = uint8_t(v >= 0 && v <= 255 ? v : 0);
    }
    return key;
}
