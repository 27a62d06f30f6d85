#pragma once

// The CAN edition's frame table dialogs: TFCAN_Rec_Frames (the frames the
// converter receives, CAN_Rec_Frames.xml) and TFCAN_Send_Frame (the frames it
// sends, CAN_Send_Frames.xml).

#include "platform/ui/form_on_demand.h"
#include "tables/frames/can_frames_table.h"
#include "tables/points/table_editor_form.h"

class TCAN_Frames_Form : public TTable_Editor_Form
{
public:
    TCAN_Frames_Form(TComponent *owner, const QString &name, can_frames::TDirection direction);

    void FormCreate(TObject *Sender);
    void Set_Lang() override;
    // The OK handler and the check under the names the window uses.
    void bitbtn1Click(TObject *Sender) { Btn_OKClick(Sender); }
    bool controllo_dati() { return Controllo_dati(); }

    TLoomColumnGrid *sga() const { return Grid(0); }

protected:
    QString File_Path() const override;
    QString Root_Name() const override { return can_frames::Root_Name(FDirection); }
    QString Version_Comment() const override { return can_frames::Version_Comment(); }
    int Data_Rows() const override { return can_frames::Table_Rows; }
    TRefusal Check_Tables(const std::vector<TTable_Rows> &tables) const override;
    int Delete_Question() const override;

private:
    can_frames::TDirection FDirection;
};

class TFCAN_Rec_Frames : public TCAN_Frames_Form
{
public:
    explicit TFCAN_Rec_Frames(TComponent *owner);
    ~TFCAN_Rec_Frames() override;
};
extern TFormOnDemand<TFCAN_Rec_Frames> FCAN_Rec_Frames;

class TFCAN_Send_Frame : public TCAN_Frames_Form
{
public:
    explicit TFCAN_Send_Frame(TComponent *owner);
    ~TFCAN_Send_Frame() override;
};
extern TFormOnDemand<TFCAN_Send_Frame> FCAN_Send_Frame;
