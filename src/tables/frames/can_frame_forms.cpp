/*
 * Sets up the shared table editor for the CAN frame tables, one window per direction. The
 * direction given to the constructor picks the column shapes, captions, file, row check and delete
 * question, so the two derived classes add only a name and a direction. Captions are set when
 * OnCreate fires, not in the constructor.
 */
#include "tables/frames/can_frame_forms.h"

#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "platform/ui/stdctrls.h"

TFormOnDemand<TFCAN_Rec_Frames> FCAN_Rec_Frames;
TFormOnDemand<TFCAN_Send_Frame> FCAN_Send_Frame;

using can_frames::TDirection;

TCAN_Frames_Form::TCAN_Frames_Form(TComponent *owner, const QString &name, TDirection direction)
    : TTable_Editor_Form(owner, name, TVariant::Plain, can_frames::Shapes(direction), false), FDirection(direction)
{
    OnCreate = [this](TObject *sender) { FormCreate(sender); };
}

void TCAN_Frames_Form::FormCreate(TObject *)
{
    L_SW_Code->SetCaption(SW_Code);
    SetClientWidth(759);
    SetClientHeight(337);
    Set_Lang();
}

void TCAN_Frames_Form::Set_Lang()
{
    // Both directions keep their texts in the same order, so one base number is enough: Receive
    // uses 536 to 541, Send 555 to 560.
    const int base = FDirection == TDirection::Receive ? 536 : 555;
    SetCaption(Lang_Text(base));
    L_SW_Desc->SetCaption(Lang_Text(base + 1));
    Btn_OK->SetCaption(Lang_Text(base + 2));
    Btn_Cancel->SetCaption(Lang_Text(base + 3));
    Btn_DelRow->SetCaption(Lang_Text(base + 4));
    Btn_InsRow->SetCaption(Lang_Text(base + 5));
    Set_Headers(0);
}

QString TCAN_Frames_Form::File_Path() const
{
    return FDirection == TDirection::Receive ? CAN_Rec_Frames_File : CAN_Send_Frames_File;
}

TRefusal TCAN_Frames_Form::Check_Tables(const std::vector<TTable_Rows> &tables) const
{
    // Shapes gives a single table, so only the first is checked; with no table nothing is refused.
    return tables.empty() ? std::nullopt : can_frames::Check(FDirection, tables[0]);
}

int TCAN_Frames_Form::Delete_Question() const
{
    return FDirection == TDirection::Receive ? 554 : 574;
}

TFCAN_Rec_Frames::TFCAN_Rec_Frames(TComponent *owner)
    : TCAN_Frames_Form(owner, QStringLiteral("FCAN_Rec_Frames"), TDirection::Receive)
{
}

TFCAN_Rec_Frames::~TFCAN_Rec_Frames()
{
    // Cleared only while the global still holds this window, so destroying another instance leaves
    // it alone.
    if (FCAN_Rec_Frames == this)
        FCAN_Rec_Frames = nullptr;
}

TFCAN_Send_Frame::TFCAN_Send_Frame(TComponent *owner)
    : TCAN_Frames_Form(owner, QStringLiteral("FCAN_Send_Frame"), TDirection::Send)
{
}

TFCAN_Send_Frame::~TFCAN_Send_Frame()
{
    if (FCAN_Send_Frame == this)
        FCAN_Send_Frame = nullptr;
}
