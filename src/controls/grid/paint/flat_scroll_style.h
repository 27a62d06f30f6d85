#pragma once

// The flat look of the table control's scroll bars (its ScrollType ssFlat
// and ssEncarta): a plain groove in the scroll colour, arrow boxes and a
// thumb without the raised 3-D edges, as wide as the grid's ScrollWidth.
// The encarta look frames the thumb and the arrow box under the mouse.
// Everything else is drawn by the application's style.

#include "platform/gfx/color.h"
#include "platform/gfx/types.h"

#include <QProxyStyle>

class TFlatScrollBarStyle : public QProxyStyle
{
public:
    TFlatScrollBarStyle() = default;

    // Encarta: the hot parts get a frame.
    void SetEncarta(bool Value) { FEncarta = Value; }
    bool Encarta() const { return FEncarta; }
    // The groove's colour; clNone keeps the button face.
    void SetGrooveColor(TColor Value) { FGroove = Value; }
    TColor GrooveColor() const { return FGroove; }
    // The vertical bar's width and the horizontal bar's height; 0 keeps the
    // style's own.
    void SetExtent(int Value) { FExtent = Value; }
    int Extent() const { return FExtent; }

    void drawComplexControl(ComplexControl Control, const QStyleOptionComplex *Option, QPainter *Painter,
                            const QWidget *Widget = nullptr) const override;
    int pixelMetric(PixelMetric Metric, const QStyleOption *Option = nullptr,
                    const QWidget *Widget = nullptr) const override;
    int styleHint(StyleHint Hint, const QStyleOption *Option = nullptr, const QWidget *Widget = nullptr,
                  QStyleHintReturn *ReturnData = nullptr) const override;

private:
    bool FEncarta = false;
    TColor FGroove = clNone;
    int FExtent = 0;
};
