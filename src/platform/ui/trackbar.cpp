/*
 * Puts the track bar's properties straight onto a QSlider, which holds all their values and keeps
 * them consistent, and passes its value changes on to OnChange.
 */
#include "platform/ui/trackbar.h"

#include "platform/ui/application.h"
#include "platform/ui/control_widget.h"

#include <QSlider>

TTrackBar::TTrackBar(TComponent *owner) : TWinControl(owner, new TWidgetBridge<QSlider>())
{
    FSlider = static_cast<QSlider *>(Handle());
    FSlider->setOrientation(Qt::Horizontal);
    FSlider->setTickPosition(QSlider::TicksBelow);
    FSlider->setRange(0, 10);
    FSlider->setPageStep(2);
    FSlider->setTickInterval(1);
    SetTabStop(true);
    QObject::connect(FSlider, &QSlider::valueChanged, FSlider, [this] {
        GuardedCall(this, [this] {
            if (OnChange)
                OnChange(this);
        });
    });
    SetBounds(0, 0, 150, 45);
}

int TTrackBar::Min() const { return FSlider->minimum(); }
void TTrackBar::SetMin(int value) { FSlider->setMinimum(value); }
int TTrackBar::Max() const { return FSlider->maximum(); }
// QSlider moves the position into the new range, which counts as a change: at position 8 of 0..10,
// SetMax(5) leaves 5 and fires OnChange. A maximum below Min pulls Min down with it.
void TTrackBar::SetMax(int value) { FSlider->setMaximum(value); }
int TTrackBar::Position() const { return FSlider->value(); }
void TTrackBar::SetPosition(int value) { FSlider->setValue(value); }
int TTrackBar::PageSize() const { return FSlider->pageStep(); }
void TTrackBar::SetPageSize(int value) { FSlider->setPageStep(value); }
int TTrackBar::Frequency() const { return FSlider->tickInterval(); }
void TTrackBar::SetFrequency(int value) { FSlider->setTickInterval(value); }
