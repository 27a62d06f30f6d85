#include "tables/frames/can_byte_map_forms.h"

#include "app/shared_state.h"
#include "app/shell_look.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "platform/ui/application.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/make_control.h"
#include "platform/ui/stdctrls.h"

#include <QListWidget>

TFormOnDemand<TF_Rec_Info> F_Rec_Info;
TFormOnDemand<TF_Sen_Info> F_Sen_Info;

using can_byte_maps::TDirection;

namespace {

constexpr int Panel_Left = 212;
constexpr int Panel_Top = 86;
constexpr int Panel_Step = 48;

} // namespace

TCAN_Byte_Map_Form::TCAN_Byte_Map_Form(TComponent *owner, const QString &name, TDirection direction)
    : TTable_Editor_Form(owner, name, TVariant::Own, can_byte_maps::Info_Shapes(), false), FDirection(direction)
{
    Create_Body();
    Btn_OK->OnClick = [this](TObject *sender) { bitbtn1Click(sender); };
    OnCreate = [this](TObject *sender) { FormCreate(sender); };
}

void TCAN_Byte_Map_Form::Create_Body()
{
    StaticText1 = Make_Control<TLabel>(this, this, QStringLiteral("StaticText1"), 16, 72, 180, 13);
    ListBox1 = Make_Control<TListBox>(this, this, QStringLiteral("ListBox1"), 16, 86, 180, 378);
    ListBox1->OnClick = [this](TObject *sender) { ListBox1Click(sender); };
    // A click on a frame (the release on the frame pressed) picks it to be
    // typed for, the frame already selected too: that click changes nothing
    // in the list, so it is taken from the list's own click signal.
    QObject::connect(ListBox1->Widget(), &QListWidget::itemClicked, ListBox1->Widget(),
                     [this](QListWidgetItem *) { GuardedCall(this, [this] { Frame_Clicked(); }); });
    StaticText2 = Make_Control<TLabel>(this, this, QStringLiteral("StaticText2"), Panel_Left, 72, 180, 13);
    for (int k = 0; k < 8; ++k) {
        const QString n = QString::number(k + 1);
        TPanel *p = Make_Control<TPanel>(this, this, QStringLiteral("Panel") + n, Panel_Left, Panel_Top + k * Panel_Step,
                                         428, 42);
        p->SetShowCaption(false);
        p->SetColor(TColor(Shell_Form_Color));
        Panel[k] = p;
        Byte_Label[k] = Make_Control<TLabel>(this, p, QStringLiteral("StaticText%1").arg(k + 3), 8, 14, 220, 13);
        Edit[k] = Make_Control<TEdit>(this, p, QStringLiteral("Edit") + n, 232, 10, 64, 21);
        Edit[k]->SetText(QStringLiteral("none"));
        Of_Label[k] = Make_Control<TLabel>(this, p, QStringLiteral("StaticText%1").arg(k + 11), 302, 14, 60, 13);
        Not_In_Use[k] = Make_Control<TLabel>(this, p, QStringLiteral("Label%1").arg(k + 19), 362, 14, 62, 13);
        Not_In_Use[k]->SetVisible(false);
        auto leave = [this, k](TObject *) { FRefused = Take_Field(k) ? -1 : k; };
        if (FDirection == TDirection::Receive) {
            Edit[k]->OnExit = leave;
        } else {
            // Every change of the text is taken while it is a valid position;
            // a text on its way to one ("n", "no" ... "none") is not a fault.
            Edit[k]->OnChange = [this, k](TObject *) {
                if (FShowing)
                    return;
                const int f = ListBox1->ItemIndex();
                if (f < 0 || f >= int(Data_arr.Data.size()) || k >= Data_arr.Data[size_t(f)].Dim)
                    return;
                if (const auto pos = can_byte_maps::Position_Of(Edit[k]->Text(), Num_Byte_Max))
                    Data_arr.Data[size_t(f)].Pos[size_t(k)] = *pos;
            };
            Edit[k]->OnExit = leave;
        }
    }
}

void TCAN_Byte_Map_Form::FormCreate(TObject *)
{
    L_SW_Code->SetCaption(SW_Code);
    SetClientWidth(654);
    SetClientHeight(508);
    Set_Lang();
}

int TCAN_Byte_Map_Form::Text_Base() const
{
    return FDirection == TDirection::Receive ? 575 : 605;
}

void TCAN_Byte_Map_Form::Set_Lang()
{
    const int base = Text_Base();
    SetCaption(Lang_Text(base));
    L_SW_Desc->SetCaption(Lang_Text(base + 1));
    Btn_OK->SetCaption(Lang_Text(base + 2));
    Btn_Cancel->SetCaption(Lang_Text(base + 3));
    StaticText1->SetCaption(Lang_Text(base + 4));
    StaticText2->SetCaption(Lang_Text(base + 5));
    for (int k = 0; k < 8; ++k) {
        Byte_Label[k]->SetCaption(Lang_Text(base + 6 + k));
        Of_Label[k]->SetCaption(Lang_Text(base + 14));
        Not_In_Use[k]->SetCaption(Lang_Text(base + 15));
    }
}

QString TCAN_Byte_Map_Form::File_Path() const
{
    return FDirection == TDirection::Receive ? CAN_Rec_Info_File : CAN_Send_Info_File;
}

void TCAN_Byte_Map_Form::Prepare_Show()
{
    Num_Byte_Max = can_byte_maps::Memory_Size;
    FRefused = -1;
    Data_arr = {};
    ListBox1->Clear();
}

void TCAN_Byte_Map_Form::Load_Tables()
{
    const bool receive = FDirection == TDirection::Receive;
    Data_arr = can_byte_maps::Load(FDirection, receive ? CAN_Rec_Frames_File : CAN_Send_Frames_File, File_Path());
    ListBox1->Items()->Clear();
    ListBox1->Items()->AddStrings(Data_arr.Cob_Ids);
    if (Data_arr.Data.empty()) {
        FShowing = true;
        for (int k = 0; k < 8; ++k) {
            Panel[k]->SetEnabled(false);
            Edit[k]->SetText(QStringLiteral("none"));
        }
        FShowing = false;
    } else {
        ListBox1->SetItemIndex(0);
        ListBox1Click(ListBox1);
    }
    Report_Load_Error(Data_arr.Error);
}

void TCAN_Byte_Map_Form::Focus_First_Field()
{
    // The first byte's position of the first frame; without a frame (or one
    // without data bytes) there is nothing to type, and the list has the keys.
    // Its text is selected, so typed digits replace "none" as they would
    // after a Tab into the field.
    if (Edit[0]->CanFocus()) {
        SetActiveControl(Edit[0]);
        Edit[0]->SelectAll();
    } else if (ListBox1->CanFocus()) {
        SetActiveControl(ListBox1);
    }
}

void TCAN_Byte_Map_Form::ListBox1Click(TObject *)
{
    const int f = ListBox1->ItemIndex();
    FRefused = -1;
    if (f < 0 || f >= int(Data_arr.Data.size()))
        return;
    const can_byte_maps::TRecInfo &info = Data_arr.Data[size_t(f)];
    FShowing = true;
    for (int k = 0; k < 8; ++k) {
        const bool used = k < info.Dim;
        Panel[k]->SetEnabled(used);
        Not_In_Use[k]->SetVisible(!used);
        const uint16_t pos = info.Pos[size_t(k)];
        Edit[k]->SetText(!used || pos == can_byte_maps::None ? QStringLiteral("none") : QString::number(pos));
    }
    FShowing = false;
}

void TCAN_Byte_Map_Form::Frame_Clicked()
{
    // The keyboard goes to the clicked frame's first byte, where the focus
    // mark then stands, instead of staying in the list, where typed digits
    // would be lost to the list's search and every later value would land
    // one byte early. The arrow keys walk the list and leave the keyboard
    // there. A field whose text was refused when the click left it keeps the
    // keyboard (the list no longer has it).
    const int f = ListBox1->ItemIndex();
    if (!ListBox1->Focused() || f < 0 || f >= int(Data_arr.Data.size()) || !Edit[0]->CanFocus())
        return;
    SetActiveControl(Edit[0]);
    Edit[0]->SelectAll();
}

bool TCAN_Byte_Map_Form::Take_Field(int k)
{
    const int f = ListBox1->ItemIndex();
    // No frame selected (an empty or damaged frame file): nothing to take into.
    if (k < 0 || k >= 8 || f < 0 || f >= int(Data_arr.Data.size()) || k >= Data_arr.Data[size_t(f)].Dim)
        return true;
    const auto pos = can_byte_maps::Position_Of(Edit[k]->Text(), Num_Byte_Max);
    if (!pos) {
        const int values = FDirection == TDirection::Receive ? 592 : 622;
        const int orNone = FDirection == TDirection::Receive ? 591 : 621;
        Table_Error(Lang_Text(values + k) + QString::number(Num_Byte_Max - 1) + Lang_Text(orNone));
        if (Edit[k]->CanFocus())
            Edit[k]->SetFocus();
        return false;
    }
    Data_arr.Data[size_t(f)].Pos[size_t(k)] = *pos;
    return true;
}

bool TCAN_Byte_Map_Form::Take_Fields()
{
    for (int k = 0; k < 8; ++k)
        if (!Take_Field(k))
            return false;
    return true;
}

bool TCAN_Byte_Map_Form::Controlla_dati()
{
    if (const TRefusal refusal = can_byte_maps::Duplicate_Check(Data_arr, Num_Byte_Max)) {
        Table_Error(*refusal);
        return false;
    }
    return true;
}

TRefusal TCAN_Byte_Map_Form::Check_Tables(const std::vector<TTable_Rows> &) const
{
    if (FDirection == TDirection::Send)
        return std::nullopt;
    return can_byte_maps::Duplicate_Check(Data_arr, Num_Byte_Max);
}

void TCAN_Byte_Map_Form::bitbtn1Click(TObject *Sender)
{
    // A value still being typed is taken before anything is checked or written.
    if (FRefused >= 0) {
        FRefused = -1;
        return;
    }
    if (!Take_Fields())
        return;
    Btn_OKClick(Sender);
}

std::vector<TTable_Rows> TCAN_Byte_Map_Form::Rows_To_Write() const
{
    return {can_byte_maps::Info_Rows(Data_arr.Data)};
}

TF_Rec_Info::TF_Rec_Info(TComponent *owner)
    : TCAN_Byte_Map_Form(owner, QStringLiteral("F_Rec_Info"), TDirection::Receive)
{
}

TF_Rec_Info::~TF_Rec_Info()
{
    if (F_Rec_Info == this)
        F_Rec_Info = nullptr;
}

TF_Sen_Info::TF_Sen_Info(TComponent *owner) : TCAN_Byte_Map_Form(owner, QStringLiteral("F_Sen_Info"), TDirection::Send)
{
}

TF_Sen_Info::~TF_Sen_Info()
{
    if (F_Sen_Info == this)
        F_Sen_Info = nullptr;
}
