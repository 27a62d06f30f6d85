/*
 * Draws bevelled panels, geometric shapes and pictures, and runs a repeating timer through a timer
 * service. The visual controls keep their settings in fields and work out the look in Paint; a
 * setter stores its value and leads to Invalidate. Shape and image also hook OnChange of the pen,
 * brush and picture they hand out, so changes made directly on those objects reach the control.
 * The timer passes its changes through UpdateTimer, which stops the old run before starting
 * another.
 */
#include "platform/ui/extctrls.h"

#include "platform/ui/application.h"

#include <QFontMetrics>

// ---- TPanel ---------------------------------------------------------------------------

TPanel::TPanel(TComponent *owner) : TCustomControl(owner)
{
    FControlStyle << csSetCaption;
    SetBounds(0, 0, 185, 41);
}

void TPanel::SetBevelOuter(TBevelCut value)
{
    FBevelOuter = value;
    // The bevel counts in the inset of AdjustClientRect, so a repaint alone would leave the
    // children laid out for the old one.
    Realign();
    Invalidate();
}

void TPanel::SetBevelInner(TBevelCut value)
{
    FBevelInner = value;
    Realign();
    Invalidate();
}

void TPanel::SetBevelWidth(int value)
{
    // At least 1: a bevel is turned off with bvNone, not with a width of 0.
    FBevelWidth = std::max(value, 1);
    Realign();
    Invalidate();
}

void TPanel::SetBorderWidth(int value)
{
    FBorderWidth = std::max(value, 0);
    Realign();
    Invalidate();
}

void TPanel::SetAlignment(TAlignment value)
{
    // Moves only the caption inside the panel, so no Realign is needed.
    FAlignment = value;
    Invalidate();
}

void TPanel::SetShowCaption(bool value)
{
    FShowCaption = value;
    Invalidate();
}

// Takes off the same rings that Paint draws, and the two must stay in step or children would cover
// the bevels. With a border of 2, a bevel width of 1 and both bevels on, the inset is 4, and 185 x
// 41 shrinks to 177 x 33.
void TPanel::AdjustClientRect(TRect &rect) const
{
    int inset = FBorderWidth;
    if (FBevelOuter != bvNone)
        inset += FBevelWidth;
    if (FBevelInner != bvNone)
        inset += FBevelWidth;
    InflateRect(rect, -inset, -inset);
}

namespace {
// One bevel ring: top/left in `topLeft`, bottom/right in `bottomRight`.
void Frame3D(TCanvas &canvas, TRect &r, TColor topLeft, TColor bottomRight, int width)
{
    // Each pass draws a ring one pixel thick and shrinks `r`, so the caller gets back the area
    // inside the bevel.
    for (int i = 0; i < width; ++i) {
        canvas.Pen()->SetColor(topLeft);
        canvas.MoveTo(r.Left, r.Bottom - 1);
        canvas.LineTo(r.Left, r.Top);
        canvas.LineTo(r.Right - 1, r.Top);
        canvas.Pen()->SetColor(bottomRight);
        canvas.LineTo(r.Right - 1, r.Bottom - 1);
        canvas.LineTo(r.Left - 1, r.Bottom - 1);
        InflateRect(r, -1, -1);
    }
}

void Bevel(TCanvas &canvas, TRect &r, TBevelCut cut, int width)
{
    switch (cut) {
    case bvRaised: Frame3D(canvas, r, clBtnHighlight, clBtnShadow, width); break;
    case bvLowered: Frame3D(canvas, r, clBtnShadow, clBtnHighlight, width); break;
    // Drawn in the face colour, but it still takes its width from `r`, unlike bvNone.
    case bvSpace: Frame3D(canvas, r, clBtnFace, clBtnFace, width); break;
    case bvNone: break;
    }
}
} // namespace

void TPanel::Paint()
{
    TCanvas &c = *Canvas();
    TRect r = ClientRect();
    Bevel(c, r, FBevelOuter, FBevelWidth);
    // The border is filled as four strips; the side strips span only the height between the top
    // and bottom ones, so no corner is filled twice.
    if (FBorderWidth > 0) {
        c.Brush()->SetColor(Color());
        TRect inner = r;
        InflateRect(inner, -FBorderWidth, -FBorderWidth);
        c.FillRect(TRect(r.Left, r.Top, r.Right, inner.Top));
        c.FillRect(TRect(r.Left, inner.Bottom, r.Right, r.Bottom));
        c.FillRect(TRect(r.Left, inner.Top, inner.Left, inner.Bottom));
        c.FillRect(TRect(inner.Right, inner.Top, r.Right, inner.Bottom));
        r = inner;
    }
    Bevel(c, r, FBevelInner, FBevelWidth);
    if (FShowCaption && !Caption().isEmpty()) {
        c.SetFont(*Font());
        c.Brush()->SetStyle(bsClear);
        unsigned flags = DT_SINGLELINE | DT_VCENTER;
        flags |= FAlignment == taCenter ? DT_CENTER : FAlignment == taRightJustify ? DT_RIGHT : DT_LEFT;
        c.DrawText(Caption(), r, flags);
    }
}

// ---- TShape ---------------------------------------------------------------------------

TShape::TShape(TComponent *owner) : TGraphicControl(owner)
{
    FPen.OnChange = [this] { Invalidate(); };
    FBrush.OnChange = [this] { Invalidate(); };
    SetBounds(0, 0, 65, 65);
}

void TShape::SetShape(TShapeType value)
{
    FShape = value;
    Invalidate();
}

void TShape::Paint()
{
    TCanvas &c = *Canvas();
    c.SetPen(FPen);
    c.SetBrush(FBrush);
    // The pen's outline stays inside the control whatever its width.
    const int pw = FPen.Width();
    // A pen of width 3 on a 65 pixel control gives x = 1 and w = 63, so the shape spans 1 to 64.
    int x = pw / 2;
    int y = x;
    int w = Width() - pw + 1;
    int h = Height() - pw + 1;
    // The equal-sided shapes take the shorter side and are centred: 100 x 60 with a pen of 1 gives
    // a side of 60 at x = 20.
    if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
        const int s = std::min(w, h);
        x += (w - s) / 2;
        y += (h - s) / 2;
        w = h = s;
    }
    switch (FShape) {
    case stRectangle:
    case stSquare: c.Rectangle(x, y, x + w, y + h); break;
    case stRoundRect:
    case stRoundSquare: {
        const int s = std::min(w, h) / 4;
        c.RoundRect(x, y, x + w, y + h, s, s);
        break;
    }
    case stEllipse:
    case stCircle: c.Ellipse(x, y, x + w, y + h); break;
    }
}

// ---- TImage ---------------------------------------------------------------------------

TImage::TImage(TComponent *owner) : TGraphicControl(owner)
{
    FPicture.OnChange = [this] { PictureChanged(); };
    SetBounds(0, 0, 105, 105);
}

void TImage::PictureChanged()
{
    // An empty picture leaves the control's size alone instead of collapsing it to nothing.
    if (FAutoSize && !FPicture.Empty())
        SetBounds(Left(), Top(), FPicture.Width(), FPicture.Height());
    // The picture may hold a different graphic now, so the control's setting is applied to it
    // again.
    if (TGraphic *g = FPicture.Graphic())
        g->SetTransparent(FTransparent);
    Invalidate();
}

void TImage::SetStretch(bool value)
{
    FStretch = value;
    Invalidate();
}

void TImage::SetCenter(bool value)
{
    FCenter = value;
    Invalidate();
}

void TImage::SetProportional(bool value)
{
    FProportional = value;
    Invalidate();
}

void TImage::SetTransparent(bool value)
{
    FTransparent = value;
    if (TGraphic *g = FPicture.Graphic())
        g->SetTransparent(value);
    Invalidate();
}

void TImage::SetAutoSize(bool value)
{
    FAutoSize = value;
    // Turning it on fits the control to the present picture at once; turning it off keeps the size
    // reached.
    PictureChanged();
}

// Without Stretch, Proportional only shrinks a picture that is too large; with both, a small one
// is enlarged too.
TRect TImage::DestRect() const
{
    int w = FPicture.Width();
    int h = FPicture.Height();
    const int cw = Width();
    const int ch = Height();
    if (FStretch || (FProportional && (w > cw || h > ch))) {
        if (FProportional && w > 0 && h > 0) {
            // Largest size of the picture's shape that fits.
            if (qint64(cw) * h > qint64(ch) * w) {
                // Here the height is the limit: a 400 x 400 picture in a 200 x 100 control becomes
                // 100 x 100. The 64-bit products keep large sizes from overflowing.
                w = int(qint64(ch) * w / h);
                h = ch;
            } else {
                h = int(qint64(cw) * h / w);
                w = cw;
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    TRect r(0, 0, w, h);
    // For a picture larger than the control the offset is negative, so it overhangs both sides
    // alike.
    if (FCenter)
        OffsetRect(r, (cw - w) / 2, (ch - h) / 2);
    return r;
}

void TImage::Paint()
{
    const TGraphic *g = FPicture.Graphic();
    if (!g || g->Empty())
        return;
    Canvas()->StretchDraw(DestRect(), *g);
}

// ---- TTimer ---------------------------------------------------------------------------

TTimer::TTimer(TComponent *owner) : TComponent(owner) { UpdateTimer(); }

TTimer::~TTimer()
{
    // The service's callback captures `this`, so it must not outlive the timer.
    if (FTimerId != 0 && FService)
        FService->Stop(FTimerId);
}

void TTimer::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    UpdateTimer();
}

void TTimer::SetInterval(int value)
{
    if (value == FInterval)
        return;
    FInterval = value;
    UpdateTimer();
}

void TTimer::UpdateTimer()
{
    // Stopped through the service that issued the id, before FService is fetched anew below.
    if (FTimerId != 0 && FService)
        FService->Stop(FTimerId);
    FTimerId = 0;
    if (!FEnabled || FInterval <= 0)
        return;
    FService = &Timers();
    FTimerId = FService->Start(FInterval, true, [this] { GuardedCall(this, [this] { Timer(); }); });
}

void TTimer::Timer()
{
    if (OnTimer)
        OnTimer(this);
}
