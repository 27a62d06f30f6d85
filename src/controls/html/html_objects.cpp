// Objects inside mini-HTML lines: IMG pictures (image list, desktop icons,
// picture container, pictures loaded by URL), drawn imitations of form
// controls (CONTROL) and the background of the whole area (BODY).

#include "controls/html/html_draw.h"
#include "controls/html/html_picture.h"
#include "controls/html/html_renderer.h"
#include "controls/html/html_text.h"

#include "platform/gfx/bitmap.h"
#include "platform/rtl/strutils.h"

#include <QAbstractFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <cmath>

namespace {

// The product is formed in 64 bits, so a large size times the resolution cannot overflow before
// the division. The quotient is cut, not rounded: 16 at 120 dpi gives 20, while 15 gives 18 out of
// 18.75.
int Scaled(int value, int ppi) { return static_cast<int>(static_cast<long long>(value) * ppi / 96); }

int RoundScale(int value, double scale)
{
    // Rounds to the nearest whole number, halves going to the even one in the default rounding
    // mode: 5 at 0.5 gives 2, 32 at 1.5 gives 48. The cap at a quarter of INT_MAX keeps the
    // conversion in range and leaves room to add the result to a coordinate.
    const double v = std::nearbyint(value * scale);
    return v > INT_MAX / 4 ? INT_MAX / 4 : static_cast<int>(v);
}

// ---- the drawn controls (flat, classic look)

void DrawFlatBox(TCanvas &c, const TRect &r, bool checked)
{
    // The brush is left changed by this routine; DrawControl puts the background back when it is
    // done.
    c.Brush()->SetColor(clWindow);
    c.FillRect(r);
    c.Brush()->SetColor(clBtnShadow);
    c.FrameRect(r);
    if (!checked)
        return;
    // A check mark three pixels thick, in the middle of the box.
    TPen &pen = *c.Pen();
    const TColor old = pen.Color();
    pen.SetColor(clWindowText);
    // The mark is 7 pixels wide. In the 13 x 15 box that DrawControl passes, it starts 3 pixels
    // from the left and 6 from the top, drops 2 pixels, then rises 5 to the right; the loop
    // repeats that stroke one row lower twice to thicken it.
    const int x = r.Left + (r.Width() - 7) / 2;
    const int y = r.Top + (r.Height() - 7) / 2 + 2;
    for (int d = 0; d < 3; ++d) {
        c.MoveTo(x, y + d);
        c.LineTo(x + 2, y + 2 + d);
        c.LineTo(x + 7, y - 3 + d);
    }
    pen.SetColor(old);
}

// The outline and the dot are filled ellipses, so the brush has to be switched to the dot's colour
// before the second one, otherwise the dot would show as a small ring.
void DrawFlatRadio(TCanvas &c, const TRect &r, bool checked)
{
    TPen &pen = *c.Pen();
    const TColor old = pen.Color();
    pen.SetColor(clBtnShadow);
    c.Brush()->SetColor(clWindow);
    c.Ellipse(r);
    if (checked) {
        pen.SetColor(clWindowText);
        c.Brush()->SetColor(clWindowText);
        const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
        c.Ellipse(cx - 2, cy - 2, cx + 2, cy + 2);
    }
    pen.SetColor(old);
}

// A raised (or, pushed, sunken) button face.
void DrawButtonFace(TCanvas &c, const TRect &r, bool pushed)
{
    c.Brush()->SetColor(clBtnFace);
    c.FillRect(r);
    TPen &pen = *c.Pen();
    const TColor old = pen.Color();
    // A pushed face swaps the colours of the two edge pairs: dark at the left and top, light at
    // the right and bottom, which makes it look sunken.
    const TColor light = pushed ? cl3DDkShadow : clBtnHighlight;
    const TColor dark = pushed ? clBtnHighlight : cl3DDkShadow;
    pen.SetColor(light);
    c.MoveTo(r.Left, r.Bottom - 1);
    c.LineTo(r.Left, r.Top);
    c.LineTo(r.Right - 1, r.Top);
    // There is no MoveTo here: the second colour goes on from the top right corner, where the
    // first stroke ended, down and then back to the left. Changing the order of these lines would
    // move the edges.
    pen.SetColor(dark);
    c.LineTo(r.Right - 1, r.Bottom - 1);
    c.LineTo(r.Left - 1, r.Bottom - 1);
    // The inner shadow line lies one pixel inside the right and bottom edges, so a face of 2
    // pixels or less has no room for it.
    if (!pushed && r.Width() > 2 && r.Height() > 2) {
        pen.SetColor(clBtnShadow);
        c.MoveTo(r.Right - 2, r.Top + 1);
        c.LineTo(r.Right - 2, r.Bottom - 2);
        c.LineTo(r.Left, r.Bottom - 2);
    }
    pen.SetColor(old);
}

// The arrow is four rows whose spans shrink by one pixel at both ends: 7, 5, 3 and 1.
// DrawButtonFace puts its own pen colour back, so the colour saved after it is still the caller's.
void DrawComboButton(TCanvas &c, const TRect &r)
{
    DrawButtonFace(c, r, false);
    // A small arrow pointing down.
    TPen &pen = *c.Pen();
    const TColor old = pen.Color();
    pen.SetColor(clBtnText);
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2 - 1;
    for (int i = 0; i < 4; ++i) {
        c.MoveTo(cx - 3 + i, cy + i);
        c.LineTo(cx + 4 - i, cy + i);
    }
    pen.SetColor(old);
}

} // namespace

void HTMLStretchBitmap(TCanvas &canvas, const TRect &r, const TBitmap &bitmap)
{
    canvas.StretchDraw(r, bitmap);
}

bool IsFolderPath(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

TSize HTMLDrawShellIcon(TCanvas &canvas, int x, int y, double scale, bool printing, bool draw, bool large,
                        const QString &name)
{
    // The size returned is the plain one in every case, even when printing draws the icon larger;
    // ImageTag scales it to the canvas's resolution itself.
    const int side = large ? 32 : 16;
    const TSize size(side, side);
    if (!draw || !canvas.Painter())
        return size;
    // The desktop's file icons; a number names one of the generic kinds.
    static const QAbstractFileIconProvider provider;
    QIcon icon;
    bool isNumber = false;
    // A name that is wholly a number is an index into the kinds below, clamped to their range: 3
    // is the computer, 9 becomes 6 (network) and -1 becomes 0 (file). A file whose name is just
    // digits is therefore read as an index too.
    const int index = name.toInt(&isNumber);
    if (isNumber) {
        static const QAbstractFileIconProvider::IconType kinds[] = {
            QAbstractFileIconProvider::File, QAbstractFileIconProvider::Folder, QAbstractFileIconProvider::Drive,
            QAbstractFileIconProvider::Computer, QAbstractFileIconProvider::Desktop, QAbstractFileIconProvider::Trashcan,
            QAbstractFileIconProvider::Network};
        icon = provider.icon(kinds[std::clamp(index, 0, int(std::size(kinds)) - 1)]);
    } else if (!name.isEmpty()) {
        icon = provider.icon(QFileInfo(name));
    }
    if (icon.isNull())
        return size;
    const QPixmap pixmap = icon.pixmap(side, side);
    QRect target(x, y, side, side);
    if (printing)
        target = QRect(x, y, RoundScale(side, scale), RoundScale(side, scale));
    canvas.Painter()->drawPixmap(target, pixmap);
    return size;
}

namespace htmlrender {

// Decides whether an object still goes on the current line. An object at least as wide as the
// whole box is accepted anywhere, because no later line would hold it either. With a box of 100
// and 60 used, a width of 50 is refused, 40 fits, and 120 is accepted and overflows. The second
// pass accepts everything.
bool TRenderer::ObjectFits(int width) const
{
    if (FSecondPass)
        return true;
    const int boxWidth = FBox.Width();
    return !(width > boxWidth - FLineWidth && width < boxWidth);
}

THTMLPicture *TRenderer::FindSourcePicture(const QString &source)
{
    // The form of the source picks the store: a name without a colon is looked up in the
    // container, a source with "://" in the cache, which loads it on first use. Anything else
    // gives null, as does a missing store or an unknown name. The store keeps ownership of the
    // picture returned.
    THTMLPicture *picture = nullptr;
    if (!source.contains(u':') && FArgs.PictureContainer)
        picture = FArgs.PictureContainer->FindPicture(source);
    if (source.contains(QLatin1StringView("://")) && FArgs.PictureCache) {
        THTMLPictureCache &cache = *FArgs.PictureCache;
        if (!cache.FindPicture(source)) {
            THTMLPicture *added = cache.AddPicture();
            // Must come before the load: with the asynchronous setting on, LoadFromURL merely
            // notes a URL that is neither a file nor a resource, and does not set the ID.
            added->SetAsynch(false);
            try {
                added->LoadFromURL(source);
            } catch (const Exception &) {
                // Bytes that are no picture: it stays empty and takes no room.
            }
            // The cache finds pictures by exact ID, so the source has to be the ID even after a
            // failed load. The empty picture then stays in the cache and the load is not tried
            // again at each drawing.
            if (added->ID() != source)
                added->SetID(source);
        }
        picture = cache.FindPicture(source);
    }
    return picture;
}

// Measures an image, draws it in Draw mode and tests it against the hit point, then moves the line
// on by its width. Returns false, with FLineFull set, when it has to go to the next line. An image
// that cannot be found takes no room but still counts in ImageCounter.
bool TRenderer::ImageTag(TMode mode, const QString &tag)
{
    const bool drawing = mode == TMode::Draw;
    const QString up = AsciiUpperCase(tag);
    const THTMLTagAttributes attrs(QStringView(up).mid(3));
    ++FState.ImageCounter;
    const int number = FState.ImageCounter;

    QString source = attrs.Quoted(u"SRC");
    // The image under the mouse shows its ALT source instead. FHoverImage holds the number of that
    // image, as the hit test below left it from an earlier walk over the text.
    if (up.contains(QLatin1StringView("ALT")) && number == FHoverImage)
        source = attrs.Quoted(u"ALT");
    const int wantW = std::min(HTMLStrToInt(attrs.Quoted(u"WIDTH")), MaxObjectSize);
    const int wantH = std::min(HTMLStrToInt(attrs.Quoted(u"HEIGHT")), MaxObjectSize);
    const int lineTop = FBox.Top;
    int w = 0, h = 0;

    if (source.contains(QLatin1StringView("IDX:"))) {
        // Cuts the four characters of the key, so it has to stand at the front: "IDX:12" leaves
        // "12". An index outside the list leaves width and height at 0.
        source = source.mid(4);
        const int n = HTMLStrToInt(source);
        TImageList *list = FArgs.ImageList;
        if (list && n >= 0 && n < list->Count()) {
            w = Scaled(list->Width(), FPixelsPerInchX);
            h = Scaled(list->Height(), FPixelsPerInchY);
            if (drawing) {
                if (!FArgs.Printing) {
                    list->Draw(FCanvas, FX, lineTop, n, true);
                } else {
                    // The list's own Draw takes no scale, so for printing the image goes through a
                    // bitmap that can be stretched.
                    TBitmap bmp;
                    list->GetBitmap(n, bmp);
                    HTMLStretchBitmap(FCanvas, TRect(FX, lineTop, FX + RoundScale(list->Width(), FArgs.PrintScale),
                                                     lineTop + RoundScale(list->Height(), FArgs.PrintScale)),
                                      bmp);
                }
            }
        }
    }
    for (const bool large : {false, true}) {
        const QLatin1StringView key = large ? QLatin1StringView("LSYS:") : QLatin1StringView("SSYS:");
        if (source.contains(key)) {
            source = source.mid(5);
            // Called in every mode, because the size is needed for measuring too; the drawing flag
            // decides whether anything is painted.
            const TSize s = HTMLDrawShellIcon(FCanvas, FX, lineTop, FArgs.PrintScale, FArgs.Printing, drawing, large,
                                              source);
            w = Scaled(s.cx, FPixelsPerInchX);
            h = Scaled(s.cy, FPixelsPerInchY);
        }
    }
    THTMLPicture *picture = FindSourcePicture(source);
    // The size is checked besides the empty mark, because loading clears that mark before it
    // decodes: bytes that fail leave a picture of width 0, which would also be a zero divisor
    // below.
    if (picture && !picture->GetEmpty() && picture->Width() > 0 && picture->Height() > 0) {
        int dw = picture->Width(), dh = picture->Height();
        // One given side keeps the proportions: a 200 x 100 picture with WIDTH 50 becomes 50 x 25,
        // and with HEIGHT 50 becomes 100 x 50. With both given, the picture is stretched to them.
        // Zero counts as not given.
        if (wantW > 0 && wantH > 0) {
            dw = wantW;
            dh = wantH;
        } else if (wantW > 0) {
            dw = wantW;
            dh = static_cast<int>(std::lround(double(picture->Height()) * wantW / picture->Width()));
        } else if (wantH > 0) {
            dh = wantH;
            dw = static_cast<int>(std::lround(double(picture->Width()) * wantH / picture->Height()));
        }
        const bool sized = wantW > 0 || wantH > 0;
        if (drawing) {
            if (sized) {
                picture->SetStretch(true);
                picture->DrawOn(FCanvas, TRect(FX, lineTop, FX + dw, lineTop + dh));
            } else {
                if (picture->CountGIFFrames() > 1) {
                    // Frames can be smaller than the picture: clear its whole box first.
                    TPen &pen = *FCanvas.Pen();
                    const TColor old = pen.Color();
                    // The brush colour is about to change for the clearing, so the current
                    // background is kept and set again afterwards.
                    const TColor back = Background();
                    pen.SetColor(FEntryBrushColor);
                    FCanvas.Brush()->SetColor(FEntryBrushColor);
                    FCanvas.Rectangle(FX, lineTop, FX + picture->GetMaxWidth(), lineTop + picture->GetMaxHeight());
                    pen.SetColor(old);
                    SetBackground(back);
                }
                picture->SetStretch(false);
                // A frame is drawn at its own offset inside the picture's box, not at the corner
                // of the line.
                picture->DrawOn(FCanvas, TRect(FX + picture->FrameXPos(), lineTop + picture->FrameYPos(),
                                               FX + picture->FrameXPos() + picture->Width(),
                                               lineTop + picture->FrameYPos() + picture->Height()));
            }
        }
        if (sized) {
            w = Scaled(dw, FPixelsPerInchX);
            h = Scaled(dh, FPixelsPerInchY);
        } else {
            // An animation reserves its whole canvas, not the current frame's box, so the text
            // after it does not shift as frames change.
            w = Scaled(picture->GetMaxWidth(), FPixelsPerInchX);
            h = Scaled(picture->GetMaxHeight(), FPixelsPerInchY);
        }
    }

    // Hit-test: an image inside an anchor acts as the anchor.
    const int hx = FArgs.HitX - FBox.Left;
    // The horizontal test is relative to the box's left edge and the vertical one absolute, both
    // without the borders: with 40 used and an image 16 wide, offsets 41 to 55 hit. It has to run
    // before the line width is moved on.
    if (FLineWidth < hx && hx < FLineWidth + w && lineTop < FArgs.HitY && FArgs.HitY < lineTop + h && FState.InAnchor) {
        FHoverImage = number;
        if (FSecondPass) {
            FObjectHit = true;
            FOut.HitAnchor = FState.AnchorHref;
            FOut.HitTitle = FState.AnchorTitle;
        }
    }

    if (!ObjectFits(w)) {
        FLineFull = true;
        return false;
    }
    FLineWidth = AddSat(FLineWidth, w);
    FX = AddSat(FX, w);
    // The line grows to its tallest object. This has to come before the alignment below, which
    // works with the new height.
    FLineHeight = std::max(FLineHeight, h);
    // The offset is the height left beside GhHeight, or half of it: a line of 40 and a GhHeight of
    // 16 give 24 for TOP and 12 for MIDDLE.
    if (up.contains(QLatin1StringView("ALIGN"))) {
        if (up.contains(QLatin1StringView("\"TOP")))
            FImageOffset = FLineHeight - GhHeight();
        else if (up.contains(QLatin1StringView("\"MIDDLE")))
            FImageOffset = (FLineHeight - GhHeight()) / 2;
    }
    return true;
}

bool TRenderer::ControlTag(TMode mode, const QString &attributes)
{
    // A missing HEIGHT, or one that is no whole number, counts as 25. The room taken on the line
    // and the hit area come from w and h, which depend on the type, not from HEIGHT alone.
    const THTMLControlTag c = ParseHTMLControlTag(attributes);
    int height = 25;
    if (!c.Height.isEmpty())
        height = IsWholeNumber(c.Height) ? std::min(HTMLStrToInt(c.Height), MaxObjectSize) : 25;
    if (!IsWholeNumber(c.Width))
        return true; // without a width the tag has no effect at all
    const int width = std::min(HTMLStrToInt(c.Width), MaxObjectSize);
    int w = width;
    int h = GhHeight() + 10;
    const bool small = c.Type == QLatin1String("CHECK") || c.Type == QLatin1String("RADIO");
    if (c.Type == QLatin1String("BUTTON") || c.Type == QLatin1String("COMBO"))
        h = 25;
    if (small)
        w = h = 16;
    // A control that goes to the next line leaves this line's height alone.
    if (!ObjectFits(w)) {
        FLineFull = true;
        return false;
    }
    // Set before DrawControl, which reads FLineHeight to place the top of an edit or combo frame.
    // A HEIGHT of 40 gives 38; one of 25 or less leaves the usual 23 or 16.
    FLineHeight = small ? 16 : 23;
    if (height > 25)
        FLineHeight = height - 2;

    if (mode == TMode::Draw)
        DrawControl(c, FX, width, height);

    const int lineTop = FBox.Top;
    const int hx = FArgs.HitX - FBox.Left;
    const bool under = FLineWidth < hx && hx < FLineWidth + w && lineTop < FArgs.HitY && FArgs.HitY < lineTop + h;
    // A caller can also look a control up by its ID without knowing where it is: in a hit test
    // with an ID passed in, the control of that ID counts as hit wherever the mouse is.
    const bool lookedUp = FArgs.HitTestOnly && !FHitControlIDIn.isEmpty() && c.ID == FHitControlIDIn;
    if (under || lookedUp) {
        FHoverImage = FState.ImageCounter;
        // Results are written in the second pass alone; the rectangle is in canvas coordinates, so
        // a box at 10 with 40 used and a control 100 wide gives 50 to 150.
        if (FSecondPass) {
            FObjectHit = true;
            FOut.HitAnchor = QStringLiteral("ctrl");
            FOut.HitControlRect = TRect(FBox.Left + FLineWidth, lineTop, FBox.Left + FLineWidth + w, lineTop + h);
            FOut.HitControlValue = c.Value;
            FOut.HitControlID = c.ID;
            FOut.HitControlType = c.Type;
        }
    }

    FLineWidth = AddSat(FLineWidth, w);
    FX = AddSat(FX, w);
    // Raises the line to the hit height, so a button or combo makes it at least 25.
    FLineHeight = std::max(FLineHeight, h);
    return true;
}

// Controls are placed upwards from the bottom of the box, so they share a bottom edge with the
// line. A type not listed here draws nothing, though ControlTag still gives it its room. Pen, font
// colour and background are put back at the end.
void TRenderer::DrawControl(const THTMLControlTag &c, int x, int width, int height)
{
    const int b = FBox.Bottom;
    const int lh = FLineHeight;
    const TColor savedBack = Background();
    TPen &pen = *FCanvas.Pen();
    const TColor savedPen = pen.Color();
    const TColor savedText = FCanvas.Font()->Color();
    const unsigned boxFlags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    const auto over = [&](int h) {
        return x - 2 < FArgs.HitX && FArgs.HitX < x + width - 2 && b - h - 2 < FArgs.HitY && FArgs.HitY < b - 2;
    };
    const bool checked = c.Value.compare(QLatin1StringView("TRUE"), Qt::CaseInsensitive) == 0;

    if (c.Type == QLatin1String("EDIT") || c.Type == QLatin1String("PASSWORD") || c.Type == QLatin1String("MASK")
        || c.Type == QLatin1String("COMBO")) {
        pen.SetColor(clGray);
        FCanvas.Brush()->SetColor(clWhite);
        FCanvas.Rectangle(x, b - lh + 4, x + width, b + 2);
        FCanvas.Brush()->SetStyle(bsClear);
        FCanvas.Font()->SetColor(clWindowText);
        if (c.Type == QLatin1String("COMBO")) {
            // The text stops 18 pixels before the right edge, where the drop-down button begins.
            FCanvas.DrawText(c.Value, TRect(x + 4, b - lh + 4, x + width - 18, b), boxFlags);
            DrawComboButton(FCanvas, TRect(x + width - 18, b - lh + 5, x + width - 1, b + 1));
        } else {
            const QString shown = c.Type == QLatin1String("PASSWORD") ? HTMLPasswordText(c.Value) : c.Value;
            FCanvas.DrawText(shown, TRect(x + 2, b - lh + 4, x + width, b), boxFlags);
        }
    } else if (c.Type == QLatin1String("CHECK")) {
        DrawFlatBox(FCanvas, TRect(x + 2, b - 15, x + 15, b), checked);
    } else if (c.Type == QLatin1String("RADIO")) {
        DrawFlatRadio(FCanvas, TRect(x + 2, b - 14, x + 14, b), checked);
    } else if (c.Type == QLatin1String("BUTTON")) {
        const TRect r(x + 2, b - height, x + width - 2, b);
        // The face is sunken only while the mouse button is down over this very control, so other
        // buttons in the text stay raised.
        DrawButtonFace(FCanvas, r, FArgs.ButtonDown && over(24));
        TRect caption = r;
        InflateRect(caption, -2, -2);
        FCanvas.Brush()->SetStyle(bsClear);
        FCanvas.Font()->SetColor(clBtnText);
        FCanvas.DrawText(c.Value, caption, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    pen.SetColor(savedPen);
    FCanvas.Font()->SetColor(savedText);
    SetBackground(savedBack);
}

void TRenderer::BodyTag(TMode mode, const QString &tag)
{
    if (mode != TMode::Draw)
        return;
    const QString up = AsciiUpperCase(tag);
    const THTMLTagAttributes attrs(QStringView(up).mid(4));
    if (attrs.Has(u"BACKGROUND")) {
        THTMLPicture *picture = FindSourcePicture(attrs.Quoted(u"BACKGROUND"));
        if (picture && !picture->GetEmpty() && picture->Width() > 0 && picture->Height() > 0 && FCanvas.Painter()) {
            // Tiles from the area's top-left corner until the area is covered.
            QPainter &p = *FCanvas.Painter();
            p.save();
            p.setClipRect(FArea.ToQRect(), p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
            // Tiles have the picture's size at 96 dpi: 200 pixels stored at 192 dpi become a tile
            // 100 wide.
            QImage tile = picture->ToImage().scaled(picture->Width(), picture->Height());
            // Without this origin the pattern would start at the painter's origin and not at the
            // area's corner.
            p.setBrushOrigin(FArea.Left, FArea.Top);
            p.fillRect(FArea.ToQRect(), QBrush(tile));
            p.restore();
        }
    }
    if (attrs.Has(u"BGCOLOR")) {
        const QString value = attrs.Quoted(u"BGCOLOR");
        TColor color = Background();
        bool known = false;
        // The tag was upper-cased as a whole, so names are recognised by "CL" and turned to lower
        // case for the look-up. A value with neither "CL" nor "#" changes nothing.
        if (value.contains(QLatin1StringView("CL"))) {
            color = HTMLColorByName(AsciiLowerCase(value));
            known = true;
        }
        if (value.contains(u'#')) {
            color = HTMLColorFromHex(value);
            known = true;
        }
        if (known) {
            FState.FontSavedBack = color;
            SetBackground(color);
            TPen &pen = *FCanvas.Pen();
            const TColor old = pen.Color();
            // The rectangle's outline takes the fill colour, so no border shows around the area.
            pen.SetColor(color);
            FCanvas.Rectangle(FArea);
            pen.SetColor(old);
        }
    }
}

} // namespace htmlrender
