// Drawing routines of the drop-down family.

#include "controls/editors/dropdown/dropdown_draw.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/color.h"
#include "platform/rtl/floatconv.h"

#include <algorithm>
#include <cmath>

namespace {

int Nearest(double v) { return int(RoundHalfEven(v)); }

} // namespace

TColor BlendColor(TColor Color1, TColor Color2, int Percent)
{
    if (Percent >= 100)
        return Color1;
    if (Percent <= 0)
        return Color2;
    const TColor a = ColorToRGB(Color1);
    const TColor b = ColorToRGB(Color2);
    const double p = Percent / 100.0;
    auto mix = [p](int c1, int c2) { return Nearest(p * c1 + (1 - p) * c2); };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

TColor AdjustColorComponents(TColor Color, int RedPercent, int GreenPercent, int BluePercent)
{
    const TColor c = ColorToRGB(Color);
    auto adjust = [](int comp, int percent) {
        if (comp == 0)
            return std::max(0, percent);
        return std::clamp(Nearest(std::min(100, 100 + percent) / 100.0 * comp), 0, 255);
    };
    return RGB(adjust(GetRValue(c), RedPercent), adjust(GetGValue(c), GreenPercent),
               adjust(GetBValue(c), BluePercent));
}

void DrawSteppedGradient(TCanvas &Canvas, TColor FromColor, TColor ToColor, int Steps, TRect R, bool Horizontal)
{
    // Bands are one pixel longer than their step so that neighbours meet
    // without a gap. Asked for no steps, the one band of the start colour
    // ends at the far edge moved in, leaving that edge's pixel as it was.
    const int overlap = Steps <= 0 ? 0 : 1;
    if (Steps <= 0)
        Steps = 1;
    const TColor f = ColorToRGB(FromColor);
    const TColor t = ColorToRGB(ToColor);
    if (Horizontal)
        --R.Right;
    else
        --R.Bottom;
    const double dr = double(GetRValue(t) - GetRValue(f)) / Steps;
    const double dg = double(GetGValue(t) - GetGValue(f)) / Steps;
    const double db = double(GetBValue(t) - GetBValue(f)) / Steps;
    const double d = Horizontal ? double(R.Right - R.Left) / Steps : double(R.Bottom - R.Top) / Steps;
    const int e = Nearest(d);
    // A one-pixel solid pen in copy mode over a solid brush of the same
    // colour paints a step's rectangle as one plain fill (a rectangle of a
    // single pixel paints nothing, so bands of one pixel both ways go the
    // general way). A step that the next one paints over whole (the same
    // offset: more steps than pixels, as in a 22-pixel bar of 80 steps)
    // leaves no pixel of its own and is skipped. Bars and pop-up backgrounds
    // are painted at every opening.
    const int across = Horizontal ? R.Bottom - R.Top : R.Right - R.Left;
    const bool plain = d >= 0 && across > 0 && !(across == 1 && e == 0) && Canvas.Pen()->Style() == psSolid &&
                       Canvas.Pen()->Mode() == pmCopy && Canvas.Pen()->Width() <= 1 &&
                       Canvas.Brush()->Style() == bsSolid;
    for (int i = 0; i < Steps; ++i) {
        const int o = Nearest(i * d);
        if (plain && i + 1 < Steps && Nearest((i + 1) * d) == o)
            continue;
        const int r = std::clamp(GetRValue(f) + Nearest(i * dr), 0, 255);
        const int g = std::clamp(GetGValue(f) + Nearest(i * dg), 0, 255);
        const int b = std::clamp(GetBValue(f) + Nearest(i * db), 0, 255);
        const TColor c = RGB(r, g, b);
        Canvas.Pen()->SetColor(c);
        Canvas.Brush()->SetColor(c);
        const TRect step = Horizontal ? TRect(R.Left + o, R.Top, R.Left + o + e + overlap, R.Bottom)
                                      : TRect(R.Left, R.Top + o, R.Right, R.Top + o + e + overlap);
        if (plain)
            Canvas.FillRect(step);
        else
            Canvas.Rectangle(step.Left, step.Top, step.Right, step.Bottom);
    }
}

void FrameInColor(TCanvas &c, const TRect &r, TColor colour)
{
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(colour);
    c.FrameRect(r);
}

void DrawButtonBackground(TCanvas *Canvas, const TRect &R, TColor Color, TColor ColorTo, TColor BorderColor,
                          int BorderWidth, TGradientDirection Direction)
{
    if (!Canvas)
        return;
    if (ColorTo != clNone) {
        DrawSteppedGradient(*Canvas, Color, ColorTo, 80, R, Direction == gdHorizontal);
    } else if (Color != clNone) {
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(Color);
        Canvas->FillRect(R);
    }
    if (BorderColor != clNone && BorderWidth > 0) {
        Canvas->Brush()->SetStyle(bsClear);
        Canvas->Pen()->SetWidth(BorderWidth);
        Canvas->Pen()->SetColor(BorderColor);
        Canvas->Rectangle(R);
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Pen()->SetWidth(1);
    }
}

void DrawImageAndText(TCanvas *Canvas, const TRect &R, const QString &Text, TImageList *Images, int ImageIndex)
{
    if (!Canvas)
        return;
    TRect textRect = R;
    bool image = false;
    if (Images && ImageIndex >= 0) {
        Images->Draw(*Canvas, R.Left + 4, R.Top + (R.Height() - Images->Height()) / 2, ImageIndex);
        textRect.Left = R.Left + 4 + Images->Width() + 8;
        image = true;
    }
    if (Text.isEmpty())
        return;
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->DrawText(Text, textRect,
                     DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | (image ? DT_LEFT : DT_CENTER));
    Canvas->Brush()->SetStyle(bsSolid);
}

TPoint MeasureText(TCanvas &Canvas, const QString &Text)
{
    if (Text.isEmpty())
        return TPoint(0, 0);
    TRect r(0, 0, 1000, 500);
    Canvas.DrawText(Text, r, DT_SINGLELINE | DT_CALCRECT);
    return TPoint(r.Width(), r.Height());
}

QString CropText(TCanvas &Canvas, const QString &Text, int Width, bool WithEllipsis)
{
    if (MeasureText(Canvas, Text).X <= Width)
        return Text;
    for (qsizetype cut = 1; cut < Text.size(); ++cut) {
        const QString s = Text.left(Text.size() - cut) + (WithEllipsis ? QStringLiteral("...") : QString());
        if (MeasureText(Canvas, s).X < Width)
            return s;
    }
    return Text;
}
