#pragma once

// The key of an encrypted radio meter: a small borderless pop-up that asks for
// the 16 key bytes as 32 hexadecimal characters. OK closes only on a key of
// exactly 32 characters 0-9 / A-F; the text stays for the next showing.

#include "platform/ui/form_on_demand.h"
#include "platform/ui/form.h"

#include <array>
#include <cstdint>
#include <optional>

class TEdit;
class TLabel;
class TPbButton;
class TShape;

class TFInsertKeyWireless : public TForm
{
public:
    explicit TFInsertKeyWireless(TComponent *owner);
    ~TFInsertKeyWireless() override;

    void FormCreate(TObject *Sender);
    void Set_Lang();
    void Btn_OKClick(TObject *Sender);
    // True when every character is a digit or a capital A to F.
    static bool Check_Data(const QString &Key);

    TShape *Shape1 = nullptr;
    TLabel *L_InsKey = nullptr;
    TEdit *E_Key = nullptr;
    TPbButton *Btn_OK = nullptr;
    TPbButton *Btn_Cancel = nullptr;
};
extern TFormOnDemand<TFInsertKeyWireless> FInsertKeyWireless;

// The 16 bytes of a key text: each pair of characters, trimmed, read as a
// hexadecimal number; a pair that is not one gives 0.
std::array<uint8_t, 16> Key_Bytes(const QString &text);
