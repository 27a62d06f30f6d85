/*
 * Holds the fixed colour schemes and button kinds, and paints a button face from a TPbFace alone,
 * without access to the control. PbDrawButtonFace works from back to front: face colour,
 * background, edges, then caption and glyph, and the popup arrow last. PbCaptionWidth and
 * PbFitCaption are separate so that a caller can learn the shown caption without drawing; both
 * must use the same glyph metrics as the painter. The canvas comes back with changed pen, brush
 * and font.
 */
#include "controls/button/pbbuttons.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

int Clamp255(double v)
{
    // The cast cuts off the fraction, so 207.5 becomes 207; the clamp catches sums that drift just
    // outside the byte range.
    return std::clamp(static_cast<int>(v), 0, 255);
}

// Draws image `sourceX` of the strip (gw x gh) at (x, y). The cell starts as a
// copy of the strip's first image and gets the wanted image drawn over it, so a
// source beyond the strip (a disabled button with one image) shows the first
// image. Its bottom-left pixel is the transparent colour.
void DrawGlyphCell(TCanvas &canvas, const TBitmap &glyph, int x, int y, int sourceX, int gh, int gw)
{
    // Also covers a glyph count of 0, for which the callers pass a width of 0.
    if (gw <= 0 || gh <= 0 || glyph.Empty())
        return;
    const QImage &strip = glyph.Image();
    QImage cell(gw, gh, QImage::Format_ARGB32);
    cell.fill(Qt::white);
    {
        // The inner block ends the painter before the cell is handed to the bitmap. Source mode
        // replaces pixels, alpha included, instead of blending them with the white.
        QPainter p(&cell);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, strip);
        // Shifting the strip left brings the wanted image into the cell: with sourceX 18, strip
        // columns 18 to 35 land on 0 to 17. On a strip only 18 wide nothing lands there, and the
        // first image remains.
        p.drawImage(-sourceX, 0, strip);
    }
    TBitmap cellBitmap;
    cellBitmap.LoadFromImage(cell);
    cellBitmap.SetTransparent(true);
    canvas.Draw(x, y, cellBitmap);
}

void Line(TCanvas &canvas, std::initializer_list<TPoint> points)
{
    // Needs at least one point. The pen stays at the last one, and the edge code draws on from
    // there with LineTo.
    auto it = points.begin();
    canvas.MoveTo(it->X, it->Y);
    for (++it; it != points.end(); ++it)
        canvas.LineTo(it->X, it->Y);
}

} // namespace

// ---- colour schemes and kinds ----------------------------------------------------------

const TPbColorScheme *PbColorScheme(TPbColorStyle style)
{
    // Color, LightColor, ShadowColor, ColorWhenDown, HotTrackColor, Style, Font.Color, Flat
    static const TPbColorScheme gold{0x00C0C0, 0x00FFFF, 0x008080, clNone, 0x00DFDF, bsModern, clBlack, false};
    // Colours are written blue, green, red from the high byte down, so 0x0000FF is pure red and
    // 0xFF8000 a blue. The schemes are static: callers keep the pointer without owning it.
    static const TPbColorScheme chrome{0xC0C0C0, 0xFFFFFF, 0x808080, clNone, clNone, bsModern, clBlack, false};
    static const TPbColorScheme blue{0xFF8000, 0xFFFF00, 0xFF0000, clNone, clNone, bsModern, clBlack, false};
    static const TPbColorScheme red{0x0000FF, 0xC0C0FF, 0x0000C0, clNone, clNone, bsModern, clBlack, false};
    // In the flat schemes light and shadow colours are equal or nearly so, which turns the raised
    // edge into a plain outline.
    static const TPbColorScheme flat1{clBtnFace, 0xB59284, 0xB59284, 0xB59284, 0xDED3D6, bsNormal, clBlack, true};
    static const TPbColorScheme flat2{clBtnFace, 0x000000, 0x000000, 0x24DABC, 0x8CF6E4, bsNormal, clBlack, true};
    static const TPbColorScheme flatXP{0xD1D8DB, 0xB59284, 0xB59285, 0xB59285, 0xD2BDB6, bsNormal, clBlack, true};
    static const TPbColorScheme aqua{0xECCE94, 0xFCE6D4, 0x000000, clNone, clNone, bsModern, clBlack, false};
    static const TPbColorScheme deflt{clBtnFace, 0xFFFFFF, 0x808080, clNone, clNone, bsNormal, clBlack, false};
    static const TPbColorScheme quicken{0x603000, 0xC0C0C0, 0xC0C0C0, 0xAD6529, 0xCEAE9C, bsQuicken, 0xFFFFFF, false};
    switch (style) {
    case lcsCustom: return nullptr;
    case lcsGold: return &gold;
    case lcsChrome: return &chrome;
    case lcsBlue: return &blue;
    case lcsRed: return &red;
    case lcsUltraFlat1: return &flat1;
    case lcsUltraFlat2: return &flat2;
    case lcsUltraFlatXP: return &flatXP;
    case lcsAqua: return &aqua;
    case lcsDefault: return &deflt;
    case lcsQuicken: return &quicken;
    }
    // Reached only by a value outside the listed styles; it is treated like lcsCustom.
    return nullptr;
}

const TPbKindInfo *PbKindInfo(TPbButtonKind kind)
{
    static const TPbKindInfo ok{mrOk, "LBOK", QStringLiteral("OK")};
    static const TPbKindInfo cancel{mrCancel, "LBCANCEL", QStringLiteral("Abbrechen")};
    // With mrNone, as here and for bkClose, a click leaves the form's modal result alone.
    static const TPbKindInfo help{mrNone, "LBHELP", QStringLiteral("Hilfe")};
    static const TPbKindInfo yes{mrYes, "LBYES", QStringLiteral("Ja")};
    static const TPbKindInfo no{mrNo, "LBNO", QStringLiteral("Nein")};
    static const TPbKindInfo close{mrNone, "LBCLOSE", QString::fromUtf8("Schlie\u00dfen")};
    static const TPbKindInfo abort{mrAbort, "LBABORT", QStringLiteral("Abbrechen")};
    static const TPbKindInfo retry{mrRetry, "LBRETRY", QStringLiteral("Wiederholen")};
    static const TPbKindInfo ignore{mrIgnore, "LBIGNORE", QStringLiteral("Ignorieren")};
    static const TPbKindInfo all{12, "LBALL", QStringLiteral("Alle")};
    switch (kind) {
    case bkCustom: return nullptr;
    case bkOK: return &ok;
    case bkCancel: return &cancel;
    case bkHelp: return &help;
    case bkYes: return &yes;
    case bkNo: return &no;
    case bkClose: return &close;
    case bkAbort: return &abort;
    case bkRetry: return &retry;
    case bkIgnore: return &ignore;
    case bkAll: return &all;
    }
    // A kind outside the list gets no info, just as bkCustom does.
    return nullptr;
}

// ---- painting routines ---------------------------------------------------------------

TColor PbHotTrackBlend(TColor color, TColor hotTrackColor, int hotTrackStep)
{
    // System colours such as clBtnFace have to be turned into real RGB before their channels can
    // be mixed.
    const TColor c = ColorToRGB(color);
    const TColor h = ColorToRGB(hotTrackColor);
    // Step 0 gives the plain colour and step 8 the full hot colour. Gold halfway, at step 4, mixes
    // 192 and 223 to 207.5, which is stored as 207.
    const double t = hotTrackStep / 8.0;
    auto mix = [t](int a, int b) { return Clamp255(a * (1.0 - t) + b * t); };
    return RGB(mix(GetRValue(c), GetRValue(h)), mix(GetGValue(c), GetGValue(h)), mix(GetBValue(c), GetBValue(h)));
}

// Fills the area with horizontal bands that run from c1 towards c2 in 31 equal colour steps. An
// area without height paints nothing. The pen style is put back at the end; the brush is left
// solid in the last colour.
void PbVerticalGradient(TCanvas &canvas, TColor c1, TColor c2, int left, int top, int right, int bottom)
{
    const TPenStyle savedPen = canvas.Pen()->Style();
    canvas.Pen()->SetStyle(TPenStyle::psClear);
    const TColor a = ColorToRGB(c1);
    const TColor b = ColorToRGB(c2);
    double r = GetRValue(a), g = GetGValue(a), bl = GetBValue(a);
    const double dr = (GetRValue(b) - GetRValue(a)) / 31.0;
    const double dg = (GetGValue(b) - GetGValue(a)) / 31.0;
    const double db = (GetBValue(b) - GetBValue(a)) / 31.0;
    const int span = bottom - top;
    // One pixel more than the whole division, so that rounding leaves no gaps: for a span of 62
    // the bands start every 2 pixels and are 3 high, and each next band covers the overlap.
    const int bandHeight = span / 31 + 1;
    canvas.Brush()->SetStyle(bsSolid);
    for (int i = 0; i <= 31; ++i) {
        canvas.Brush()->SetColor(RGB(Clamp255(r), Clamp255(g), Clamp255(bl)));
        r += dr;
        g += dg;
        bl += db;
        const int bandTop = top + i * span / 31;
        // Cut at the bottom so the extra pixel does not run out of the area. In a span under 31
        // several bands share a start, and the last of them shows.
        const int bandBottom = std::min(bandTop + bandHeight, bottom);
        if (bandBottom > bandTop)
            canvas.FillRect(TRect(left, bandTop, right, bandBottom));
    }
    canvas.Pen()->SetStyle(savedPen);
}

int PbCaptionWidth(const TPbFace &f)
{
    // Here the glyph is above, below or behind the text and takes no width from it; only the
    // 4-pixel margins on both sides count.
    if (f.Style == bsShape || f.Layout == blGlyphTop || f.Layout == blGlyphBottom)
        return std::max(f.W - 8, 0);
    const bool hasGlyph = f.Glyph && !f.Glyph->Empty();
    const int gw = (hasGlyph && f.NumGlyphs > 0) ? f.Glyph->Width() / f.NumGlyphs : 0;
    // At W 100 with a 36-pixel strip of 2 images, gw is 18 and 100 - 8 - 22 leaves 70. A very
    // narrow button gives 0, not a negative width.
    return std::max(f.W - 8 - (gw > 0 ? gw + 4 : 0), 0);
}

QString PbFitCaption(TCanvas &canvas, const TPbFace &f)
{
    QString caption = f.Caption;
    // Wrapped text is kept whole, as it can go on to further lines.
    if (f.WordWrap)
        return caption;
    const int tw = PbCaptionWidth(f);
    // Shortens from the end, one character at a time, using the font now set on the canvas, so the
    // font must be chosen before the call. The result may be empty.
    while (!caption.isEmpty() && canvas.TextWidth(caption) > tw)
        caption.chop(1);
    return caption;
}

void PbDrawButtonFace(TCanvas &canvas, const TPbFace &f)
{
    const int W = f.W;
    const int H = f.H;
    const bool down = f.Down && f.Enabled; // a disabled button never looks pressed
    // Pressed content moves one pixel right and down; bsEncarta stays in place.
    const int d = (down && f.Style != bsEncarta) ? 1 : 0;

    TColor face = f.Color;
    if (f.Enabled && f.HotTrackColor != clNone)
        face = PbHotTrackBlend(f.Color, f.HotTrackColor, f.HotTrackStep);
    // Comes after the blend because the pressed colour wins over the hot colour.
    if (down && f.ColorWhenDown != clNone)
        face = f.ColorWhenDown;

    // Background.
    canvas.Pen()->SetStyle(TPenStyle::psSolid);
    canvas.Brush()->SetStyle(bsSolid);
    if (f.Style == bsShape) {
        // The whole area takes the transparent colour, so that only glyph and caption of this
        // style remain visible.
        canvas.Pen()->SetColor(clPbTransparent);
        canvas.Brush()->SetColor(clPbTransparent);
        canvas.Rectangle(-1, -1, W + 1, H + 1);
    } else if (!f.Transparent) {
        switch (f.Style) {
        case bsNormal:
        case bsEncarta:
        case bsOld:
            // The outline of this rectangle falls outside the face.
            canvas.Brush()->SetColor(face);
            canvas.Rectangle(-1, -1, W + 1, H + 1);
            break;
        case bsModern:
            // Two gradients meet in the face colour a quarter of the way down: at H 23 light to
            // face covers rows 2 to 4, and face to light rows 5 to 21. A press moves the meeting
            // point down by one.
            PbVerticalGradient(canvas, f.LightColor, face, 2, 2, W - 2, H / 4 + d);
            PbVerticalGradient(canvas, face, f.LightColor, 2, H / 4 + d, W - 2, H - 1);
            break;
        default:
            // bsQuicken comes through here; its face is filled together with its edges below.
            break;
        }
    }
    // From here on rectangles draw outlines only; a solid brush would wipe out the background just
    // painted.
    canvas.Brush()->SetStyle(bsClear);

    // Edges.
    switch (f.Style) {
    case bsNormal:
    case bsEncarta:
    case bsOld: {
        // A flat button has edges only while it is hot or pressed, and none when disabled; the
        // others have them in every state.
        const bool edges = (f.Enabled && (!f.Flat || f.Hot || down)) || (!f.Enabled && !f.Flat);
        if (!edges)
            break;
        if (f.Style == bsOld) {
            canvas.Pen()->SetColor(f.ShadowColor);
            if (down)
                Line(canvas, {{1, H - 3}, {1, 1}, {W - 2, 1}});
            else
                Line(canvas, {{W - 2, 0}, {W - 2, H - 2}, {0, H - 2}});
            canvas.Pen()->SetColor(down ? cl3DDkShadow : f.LightColor);
            Line(canvas, {{0, H - 1}, {0, 0}, {W - 1, 0}});
            canvas.Pen()->SetColor(down ? f.LightColor : cl3DDkShadow);
            // Continues from the top-right corner where Line left the pen, down the right side and
            // back along the bottom. Swapping the two colours when pressed makes the face look
            // sunken.
            canvas.LineTo(W - 1, H - 1);
            canvas.LineTo(-1, H - 1);
        } else {
            canvas.Pen()->SetColor(down ? f.ShadowColor : f.LightColor);
            Line(canvas, {{0, H - 1}, {0, 0}, {W - 1, 0}});
            canvas.Pen()->SetColor(down ? f.LightColor : f.ShadowColor);
            canvas.LineTo(W - 1, H - 1);
            canvas.LineTo(0, H - 1);
        }
        break;
    }
    case bsModern:
        // The inner ring blends into the face at rest and turns dark on a press, which makes the
        // border look thicker.
        canvas.Pen()->SetColor(down ? f.ShadowColor : face);
        canvas.Rectangle(1, 1, W - 1, H - 1);
        canvas.Pen()->SetColor(f.ShadowColor);
        canvas.RoundRect(0, 0, W, H, 6, 6);
        break;
    case bsQuicken:
        // Without a pen the rounded face gets no outline; brush and pen are then set back for the
        // two lines and the text that follow.
        canvas.Pen()->SetStyle(TPenStyle::psClear);
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(face);
        canvas.RoundRect(0, 1, W, H, 4, 4);
        canvas.Brush()->SetStyle(bsClear);
        canvas.Pen()->SetStyle(TPenStyle::psSolid);
        canvas.Pen()->SetColor(f.ShadowColor);
        Line(canvas, {{4, 0}, {W - 5, 0}});
        Line(canvas, {{4, H - 1}, {W - 5, H - 1}});
        break;
    case bsShape:
        break;
    }

    // Font: pressing an Encarta button shows in bold text instead of an offset.
    if (f.Font)
        canvas.SetFont(*f.Font);
    // Set before the caption is measured, so the wider bold text is cut to fit as well.
    if (f.Style == bsEncarta && down)
        canvas.Font()->SetStyle(canvas.Font()->Style() + fsBold);

    // Glyph metrics and the image to show.
    const bool hasGlyph = f.Glyph && !f.Glyph->Empty();
    const int gh = hasGlyph ? f.Glyph->Height() : 0;
    const int gw = (hasGlyph && f.NumGlyphs > 0) ? f.Glyph->Width() / f.NumGlyphs : 0;
    int sourceX = 0;
    if (!f.Enabled) {
        // The images lie in the order normal, disabled, pressed, hot: with 18-pixel images they
        // start at 0, 18, 36 and 54.
        sourceX = gw;
    } else {
        if (f.Hot && f.NumGlyphs > 3)
            sourceX = 3 * gw;
        // Tested after the hot image, so a pressed button under the mouse shows the pressed one.
        if (down && f.NumGlyphs > 2)
            sourceX = 2 * gw;
    }

    unsigned format = DT_WORDBREAK;
    if (f.Alignment == taRightJustify)
        format |= DT_RIGHT;
    else if (f.Alignment == taCenter)
        format |= DT_CENTER;

    const int tw = PbCaptionWidth(f);
    QString caption = PbFitCaption(canvas, f);
    // A button too narrow for even the first character (the 11-pixel fold
    // buttons with "-" and "+") shows that character centred on the whole
    // face rather than a blank square.
    if (caption.isEmpty() && !f.Caption.isEmpty() && !hasGlyph && !f.HasPopup && f.Style != bsShape) {
        const QString first = f.Caption.left(1);
        TRect calcFirst(0, 0, 0, 0);
        // DT_CALCRECT draws nothing and only stores the text size in the rectangle; its height
        // centres the character vertically.
        canvas.DrawText(first, calcFirst, DT_CALCRECT);
        if (!f.Enabled)
            canvas.Font()->SetColor(clGray);
        canvas.DrawText(first, TRect(d, (H - calcFirst.Bottom) / 2 + d, W + d, H + d), DT_CENTER);
        return;
    }
    // Measured with the width that is drawn later, so th covers all wrapped lines and tx is the
    // text's width.
    TRect calc(0, 0, tw, 0);
    canvas.DrawText(caption, calc, DT_CALCRECT | DT_WORDBREAK);
    const int th = calc.Bottom;
    const int tx = calc.Right;

    if (f.Style == bsShape) {
        if (hasGlyph)
            DrawGlyphCell(canvas, *f.Glyph, (W - gw) / 2, (H - gh) / 2, sourceX, gh, gw);
        // The caption goes over the centred glyph, not beside it.
        canvas.DrawText(caption, TRect(d, (H - th) / 2 + d, W, H), DT_WORDBREAK | DT_CENTER);
    } else {
        int captionLeft = d + 4;
        int captionTop = 0;
        int glyphLeft = d + 4;
        int glyphTop = 0;
        if (f.Layout == blGlyphLeft || f.Layout == blGlyphRight) {
            captionTop = (H - th) / 2 + d;
            glyphTop = (H - gh) / 2 + d;
            // The caption's share of the row: its width plus the 4-pixel gap, or nothing when
            // there is no caption.
            const int txw = caption.isEmpty() ? 0 : tx + 4;
            if (f.Layout == blGlyphLeft) {
                // Example for W 100, gw 18 and centred text 20 wide: the caption area runs from 26
                // to 96, so the text starts at 51. The glyph goes to 41 - 12 = 29 and ends at 47,
                // which keeps the gap of 4.
                if (gw > 0)
                    captionLeft += gw + 4;
                glyphLeft = d + 4;
                // Wrapped text fills its area line by line, so the glyph keeps its place at the
                // left instead of following the alignment.
                if (!f.WordWrap) {
                    if (f.Alignment == taRightJustify)
                        glyphLeft = W - 4 - gw - txw + d;
                    else if (f.Alignment == taCenter)
                        glyphLeft = (W - gw) / 2 + d - txw / 2;
                }
            } else {
                // Right of left-aligned text; in the same example a centred glyph lands at 41 + 12
                // = 53, four pixels after text that ends at 49.
                glyphLeft = d + 4 + txw;
                if (!f.WordWrap) {
                    if (f.Alignment == taRightJustify)
                        glyphLeft = W - 4 + d - gw;
                    else if (f.Alignment == taCenter)
                        glyphLeft = (W - gw) / 2 + d + txw / 2;
                }
            }
        } else {
            // Glyph and caption are centred vertically as one block; without a glyph the block is
            // just the text.
            const int block = th + (gh > 0 ? gh + 4 : 0);
            if (f.Layout == blGlyphTop) {
                glyphTop = (H - block) / 2 + d;
                captionTop = (H - block) / 2 + gh + d;
            } else {
                captionTop = (H - block) / 2 + d;
                glyphTop = (H - block) / 2 + th + d;
            }
            if (f.Alignment == taLeftJustify)
                glyphLeft = d + 4;
            else if (f.Alignment == taRightJustify)
                glyphLeft = W - gw - 4 + d;
            else
                glyphLeft = (W - gw) / 2 + d;
        }
        if (!f.Enabled)
            canvas.Font()->SetColor(clGray);
        canvas.DrawText(caption, TRect(captionLeft, captionTop, captionLeft + tw, captionTop + th), format);
        if (hasGlyph)
            DrawGlyphCell(canvas, *f.Glyph, glyphLeft, glyphTop, sourceX, gh, gw);
    }

    if (f.HasPopup) {
        TBitmap arrow;
        if (PbLoadButtonBitmap("LBARROW", arrow)) {
            arrow.SetTransparent(true);
            // Five pixels wide, so on a 100 x 23 button it covers columns 89 to 93 and rows 10 to
            // 12. PbCaptionWidth reserves no room for it; being drawn last, it lies over a long
            // caption.
            canvas.Draw(W - 11, H / 2 - 1, arrow);
        }
    }
}
