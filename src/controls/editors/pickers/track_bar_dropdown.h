#pragma once

// TLoomTrackBarDropDown: an integer edit whose pop-up holds a track bar. The
// edit shows the number; the track bar, Up and Down (by Frequency) and a
// horizontal drag over the edit (one step per PageSize pixels) change it.

#include "controls/editors/dropdown/dropdown_edit.h"

class TTrackBar;

class TLoomTrackBarDropDown : public TLoomCustomDropDown
{
public:
    explicit TLoomTrackBarDropDown(TComponent *AOwner);

    int Min() const { return FMin; }
    void SetMin(int Value);
    int Max() const { return FMax; }
    void SetMax(int Value);
    int Position() const { return FPosition; }
    void SetPosition(int Value);
    int PageSize() const { return FPageSize; }
    void SetPageSize(int Value);
    int Frequency() const { return FFrequency; }
    void SetFrequency(int Value);
    TTrackBar *TrackBar() const { return FTrackBar; }

    TNotifyEvent OnTrackChange;

protected:
    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Change() override;

private:
    void TrackBarChanged();
    void PassOn(int &Field, int Value, void (TTrackBar::*Set)(int), int (TTrackBar::*Get)() const);

    TTrackBar *FTrackBar = nullptr;
    int FMin = 0, FMax = 10, FPosition = 0, FPageSize = 2, FFrequency = 1;
    bool FMouseDraging = false;
    int FMouseX = 0;
};
