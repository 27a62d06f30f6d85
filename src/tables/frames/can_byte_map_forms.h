#pragma once

// The byte map dialogs of the CAN edition: TF_Rec_Info (where each byte of a
// received frame goes, CAN_Rec_Info.xml) and TF_Sen_Info (where each byte of a
// sent frame comes from, CAN_Send_Info.xml). The frames come from the saved
// frame files; a list on the left picks one, eight fields on the right hold
// the positions of its data bytes ("none" for a byte tied to no position).
//
// Receive side: a field is taken when it loses the focus, and OK refuses a
// position used twice. Send side: a field is taken at every change of its
// text; several frames may read one position. On both sides OK takes the
// fields again, so a refused text is never left behind a stored older value.

#include "platform/ui/form_on_demand.h"
#include "tables/frames/can_byte_maps.h"
#include "tables/points/table_editor_form.h"

class TListBox;
class TEdit;

class TCAN_Byte_Map_Form : public TTable_Editor_Form
{
public:
    TCAN_Byte_Map_Form(TComponent *owner, const QString &name, can_byte_maps::TDirection direction);

    void FormCreate(TObject *Sender);
    void Set_Lang() override;
    void ListBox1Click(TObject *Sender);
    // A click of the mouse on a frame of the list, the selected one too.
    void Frame_Clicked();
    // Takes the text of position field k (0..7) for the selected frame; false
    // (after the value error box) when the text is refused.
    bool Take_Field(int k);
    // The duplicate check of the receive side (the send side has none).
    bool Controlla_dati();
    void bitbtn1Click(TObject *Sender);

    can_byte_maps::TDirection Direction() const { return FDirection; }

    TLabel *StaticText1 = nullptr;   // "COB ID"
    TLabel *StaticText2 = nullptr;   // "Bytes"
    TListBox *ListBox1 = nullptr;
    TPanel *Panel[8] = {};
    TLabel *Byte_Label[8] = {};      // StaticText3..10
    TEdit *Edit[8] = {};             // Edit1..8
    TLabel *Of_Label[8] = {};        // StaticText11..18
    TLabel *Not_In_Use[8] = {};      // Label19..26

    // One record per frame of the frame file, in its order.
    can_byte_maps::TByte_Maps Data_arr;
    int Num_Byte_Max = 0;

protected:
    QString File_Path() const override;
    QString Root_Name() const override { return can_byte_maps::Root_Name(FDirection); }
    QString Version_Comment() const override { return can_byte_maps::Version_Comment(); }
    int Data_Rows() const override { return 0; }
    void Prepare_Show() override;
    void Load_Tables() override;
    std::vector<TTable_Rows> Rows_To_Write() const override;
    TRefusal Check_Tables(const std::vector<TTable_Rows> &tables) const override;
    int Delete_Question() const override { return 0; }
    void Focus_First_Field() override;

private:
    void Create_Body();
    bool Take_Fields();
    int Text_Base() const;

    can_byte_maps::TDirection FDirection;
    // Set while the dialog writes the fields itself.
    bool FShowing = false;
    // The field whose text was refused when it was last left (-1: none). OK
    // right after it stops without showing the same box a second time: the
    // press on the button is what left the field.
    int FRefused = -1;
};

class TF_Rec_Info : public TCAN_Byte_Map_Form
{
public:
    explicit TF_Rec_Info(TComponent *owner);
    ~TF_Rec_Info() override;
};
extern TFormOnDemand<TF_Rec_Info> F_Rec_Info;

class TF_Sen_Info : public TCAN_Byte_Map_Form
{
public:
    explicit TF_Sen_Info(TComponent *owner);
    ~TF_Sen_Info() override;
};
extern TFormOnDemand<TF_Sen_Info> F_Sen_Info;
