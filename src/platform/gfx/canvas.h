#pragma once

// TCanvas: the drawing surface of controls and bitmaps.
//
// A canvas draws through a QPainter with the classic pixel rules and no
// antialiasing. It either borrows a painter (a control's paint pass:
// `QPainter p(widget); TCanvas c(&p); ... ` or Attach/Detach) or belongs to a
// TBitmap (TBitmap::Canvas(), painter owned by the bitmap). It owns a Font,
// Pen and Brush (change them through Font()/Pen()/Brush(); they are applied
// before the next call) and the pen position. Rules: MoveTo/LineTo and
// Polyline leave out the last point and leave the pen there; Rectangle,
// FillRect, FrameRect, Ellipse and RoundRect take (Left, Top, Right, Bottom)
// with Right/Bottom exclusive (Rectangle = pen outline + brush inside, FillRect
// and FrameRect use the brush only; a clear pen makes Rectangle/Ellipse/RoundRect
// one pixel smaller to the right and bottom); Pixels/SetPixels and FloodFill
// need a bitmap (or any QImage device) and report CLR_INVALID / do nothing on
// a widget. Text: TextOut (moves the pen position past the text), TextRect
// (clipped to the rectangle, filled with the brush unless it is clear), the
// measurements TextWidth/TextHeight/TextExtent, and DrawText with the DT_*
// flags below ("&X" underlines X, "&&" shows "&" unless DT_NOPREFIX). The text
// background is the brush colour unless the brush is bsClear or SetBkMode
// chose TRANSPARENT; the text colour is Font()->Color(). Clipping works in
// device pixels: SetClipRect / SetClipRegion replace the clip, IntersectClipRect
// and ExcludeClipRect narrow it, ClearClip removes it; Save/Restore keep and
// bring back clip, pen position, font, pen and brush. CopyRect copies (and
// stretches) pixels from a canvas on an image; Draw and StretchDraw paint a
// TGraphic (a transparent bitmap leaves its transparent colour out).
//
// Right-to-left orientation (SetMirrorWidth): the canvas then draws every
// x at MirrorWidth - x, so a shape, line or fill given from the left stands
// as far from the right edge (a pixel x lands on MirrorWidth - 1 - x), while
// text and pictures still read left to right: each is drawn upright in its
// mirrored box. A block that places several texts and pictures itself (a
// formatted text) is drawn inside a TUpright scope, in MirrorRect of its
// logical rectangle, so that it keeps its own order within that rectangle.

#include "color.h"
#include "graphics.h"
#include "types.h"

#include <QFont>
#include <QRegion>
#include <QString>
#include <QTransform>
#include <memory>
#include <vector>

class QPainter;
namespace gfx_detail {
struct ShapeMask;
}
class QImage;
class TGraphic;
class TFontFace;
class TDrawnTextLog;
struct TDrawnText;

// DrawText format flags, classic values.
inline constexpr unsigned DT_TOP = 0x0;
inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;
inline constexpr unsigned DT_BOTTOM = 0x8;
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_EXPANDTABS = 0x40;
inline constexpr unsigned DT_TABSTOP = 0x80;
inline constexpr unsigned DT_NOCLIP = 0x100;
inline constexpr unsigned DT_EXTERNALLEADING = 0x200;
inline constexpr unsigned DT_CALCRECT = 0x400;
inline constexpr unsigned DT_NOPREFIX = 0x800;
inline constexpr unsigned DT_INTERNAL = 0x1000;
inline constexpr unsigned DT_EDITCONTROL = 0x2000;
inline constexpr unsigned DT_PATH_ELLIPSIS = 0x4000;
inline constexpr unsigned DT_END_ELLIPSIS = 0x8000;
inline constexpr unsigned DT_MODIFYSTRING = 0x10000;
inline constexpr unsigned DT_RTLREADING = 0x20000;
inline constexpr unsigned DT_WORD_ELLIPSIS = 0x40000;
inline constexpr unsigned DT_NOFULLWIDTHCHARBREAK = 0x80000;
inline constexpr unsigned DT_HIDEPREFIX = 0x100000;
inline constexpr unsigned DT_PREFIXONLY = 0x200000;
// Our own flag, above the classic ones: a word too wide for its line stays
// one word on its line, also with DT_EDITCONTROL (which otherwise breaks it
// where it stops fitting), and a line that runs past the rectangle is cut
// through the middle of a glyph, never between two, so that the cut shows.
// Pieces of a broken word, or a number cut after its last whole digit, each
// look whole: "1000000" would read as the whole of "100000000".
inline constexpr unsigned DT_KEEPWORDS = 0x40000000;
// Our own flag too: a text that does not all show shows where it is cut, at
// the end of the last line that shows. Where lines follow it below the
// rectangle, that line runs on into the next one's text and is cut through
// a glyph at the right edge (with an ellipsis flag it ends in "..." instead);
// a line wider than the rectangle starts at its left edge whatever its
// alignment, so its start shows and the cut falls at its end. Every line
// shown lies whole in the height (as with DT_EDITCONTROL). Without the mark,
// "Drucker Süd Etage 3" over two lines in a one-line room reads as the whole
// of "Drucker Süd". Text read right to left is laid out as without it.
inline constexpr unsigned DT_MARKCUT = 0x20000000;

// Background modes of SetBkMode.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

enum class TFillStyle { fsSurface, fsBorder };
using enum TFillStyle;

class TCanvas
{
public:
    TCanvas();
    explicit TCanvas(QPainter *painter); // borrows the painter (not owned)
    ~TCanvas();
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    // Points the canvas at a painter (or at none). The painter's render hints are
    // switched to aliased drawing; font, pen and brush are applied on next use.
    void Attach(QPainter *painter);
    void Detach();
    bool HandleAllocated() const { return FPainter != nullptr; }
    QPainter *Painter() const { return FPainter; }

    TFont *Font() { return &FFont; }
    TPen *Pen() { return &FPen; }
    TBrush *Brush() { return &FBrush; }
    const TFont *Font() const { return &FFont; }
    const TPen *Pen() const { return &FPen; }
    const TBrush *Brush() const { return &FBrush; }
    void SetFont(const TFont &font) { FFont.Assign(font); }
    void SetPen(const TPen &pen) { FPen.Assign(pen); }
    void SetBrush(const TBrush &brush) { FBrush.Assign(brush); }

    // TRANSPARENT or OPAQUE text background; a brush change sets it again
    // (TRANSPARENT for bsClear, OPAQUE otherwise).
    int BkMode() const { return FBkMode; }
    void SetBkMode(int mode);

    TPoint PenPos() const { return FPenPos; }
    void SetPenPos(const TPoint &p) { FPenPos = p; }

    // Lines: the last point is not painted.
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(const std::vector<TPoint> &points);
    void Polygon(const std::vector<TPoint> &points); // pen outline, brush inside (alternate fill)

    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect &r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
    void RoundRect(const TRect &r, int cornerWidth, int cornerHeight)
    {
        RoundRect(r.Left, r.Top, r.Right, r.Bottom, cornerWidth, cornerHeight);
    }
    void Ellipse(int left, int top, int right, int bottom);
    void Ellipse(const TRect &r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    void FillRect(const TRect &r);
    void FrameRect(const TRect &r);
    // A dotted frame XORed onto the pixels; drawing it a second time removes it.
    void DrawFocusRect(const TRect &r);

    TColor Pixels(int x, int y) const; // CLR_INVALID outside the image or without one
    void SetPixels(int x, int y, TColor color);
    // fsBorder: fills outward from (x, y) up to pixels of `color`;
    // fsSurface: fills the connected area that has `color`. Uses the brush.
    void FloodFill(int x, int y, TColor color, TFillStyle style);

    void TextOut(int x, int y, const QString &text);
    void TextRect(const TRect &r, int x, int y, const QString &text);
    int TextWidth(const QString &text);
    int TextHeight(const QString &text);
    TSize TextExtent(const QString &text);
    // Lays out and draws text in r. With DT_CALCRECT nothing is drawn and r
    // gets the size the text needs (Right and Bottom move). Returns the text
    // height; with DT_VCENTER or DT_BOTTOM the distance from r.Top to the
    // bottom of the text.
    int DrawText(const QString &text, TRect &r, unsigned flags);
    int DrawText(const QString &text, const TRect &r, unsigned flags)
    {
        TRect copy = r;
        return DrawText(text, copy, flags);
    }

    // Clipping, in device pixels.
    TRect ClipRect() const; // bounds of the current clip (the whole device when none)
    void SetClipRect(const TRect &r);
    void SetClipRegion(const QRegion &region);
    void IntersectClipRect(const TRect &r);
    void ExcludeClipRect(const TRect &r);
    void ClearClip();
    bool HasClip() const;
    QRegion ClipRegion() const;

    // Saves the drawing state; returns the depth after saving. Restore brings back
    // the last saved state (no effect when nothing is saved).
    int Save();
    void Restore();

    // Copies source's pixels in sourceRect to dest on this canvas (stretched when
    // sizes differ). Source must draw on an image (a bitmap canvas); the same
    // canvas may be both.
    void CopyRect(const TRect &dest, TCanvas &source, const TRect &sourceRect);

    void Draw(int x, int y, const TGraphic &graphic);
    void StretchDraw(const TRect &r, const TGraphic &graphic);

    // The image the painter draws on; null on a widget.
    QImage *Image() const;

    // Right-to-left orientation within a width of `width` pixels (0: none).
    // Set after Attach; Detach and Attach clear it.
    void SetMirrorWidth(int width);
    int MirrorWidth() const { return FMirrorWidth; }
    // Mirrored right now (not inside a TUpright scope).
    bool Mirrored() const { return FMirrorWidth > 0 && FUprightDepth == 0; }
    // Where a rectangle given from the left stands when mirrored (and back):
    // (W - Right, W - Left); unchanged without a mirror width.
    TRect MirrorRect(const TRect &r) const;

    // Switches the mirroring off while it lives: coordinates are then those of
    // the device again (nothing changes on a canvas that is not mirrored).
    class TUpright
    {
    public:
        explicit TUpright(TCanvas &canvas);
        ~TUpright();
        TUpright(const TUpright &) = delete;
        TUpright &operator=(const TUpright &) = delete;

    private:
        TCanvas &FCanvas;
        bool FActive = false;
    };

private:
    friend class TBitmap;
    struct SavedState;
    struct TextLine;

    const TFontFace &Face();
    const QFont &QtFont();
    int LineWidth(const TFontFace &face, const QString &text, unsigned flags) const;
    void PlotPixels(const std::vector<QPoint> &pixels, TColor color, TPenMode mode);
    void StrokeThin(const std::vector<TPoint> &points, bool closed);
    void StrokeWide(const std::vector<TPoint> &points, bool closed);
    void FillMask(const gfx_detail::ShapeMask &mask);
    void FillSolid(const QRect &r, TColor color);
    void DrawTextLine(const TextLine &line, int x, int y, int lineHeight, unsigned flags);
    QRect CutThroughGlyph(const TFontFace &face, const QString &line, int x, int width, const TRect &r,
                          unsigned flags) const;
    TDrawnText &LogDrawnText(TDrawnTextLog &log, const QString &text, const TRect &r, unsigned flags,
                             int lineHeight) const;
    QRegion DeviceRegion() const;

    QPainter *FPainter = nullptr;
    TFont FFont;
    TPen FPen;
    TBrush FBrush;
    TPoint FPenPos;
    int FBkMode = OPAQUE;
    bool FFontDirty = true;
    std::shared_ptr<const TFontFace> FFace;
    std::vector<SavedState> FSaved;
    int FMirrorWidth = 0;
    int FUprightDepth = 0;
    QTransform FUnmirrored; // the painter's transform before the mirror
};
