#pragma once

// TTrackBar: the platform's horizontal track bar (a slider with ticks). The
// position stays within Min..Max; OnChange tells every change of position.

#include "platform/ui/wincontrol.h"

class QSlider;

class TTrackBar : public TWinControl
{
public:
    explicit TTrackBar(TComponent *owner);

    int Min() const;
    void SetMin(int value);
    int Max() const;
    void SetMax(int value);
    // Kept within Min..Max.
    int Position() const;
    void SetPosition(int value);
    int PageSize() const;
    void SetPageSize(int value);
    int Frequency() const;
    void SetFrequency(int value);

    TNotifyEvent OnChange;
    QSlider *Widget() const { return FSlider; }

private:
    QSlider *FSlider;
};
