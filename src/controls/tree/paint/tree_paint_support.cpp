// TNodeTreeView: the expand buttons, the tree-line pattern, line segments,
// vertical placement in a row, row erasing and the built-in check images.

#include "controls/tree/tree_view.h"

#include "platform/gfx/canvas.h"
#include "platform/rtl/int_math.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

TColor ColorIndex(const TBaseNodeTree &t, TTreeColorIndex index)
{
    return t.Colors().ColorOf(index);
}

} // namespace

// The two flags are independent, so one part can be rebuilt while the other keeps its state. The
// hot and selected-hot buttons start as the same picture as the plain one and differ only when
// OnPrepareButtonBitmaps repaints them.
void TNodeTreeView::BuildButtonBitmaps(bool needButtons, bool needLines)
{
    TBaseNodeTree &t = *FTree;
    if (needButtons) {
        auto make = [&](bool plus) {
            auto bm = std::make_unique<TBitmap>();
            bm->SetPixelFormat(pf32bit);
            bm->SetSize(9, 9);
            const TColor fill = TColor(0x00FF00FF); // magenta: transparent
            bm->SetTransparentColor(fill);
            bm->SetTransparent(true);
            TCanvas &c = *bm->Canvas();
            c.Brush()->SetStyle(bsSolid);
            c.Brush()->SetColor(fill);
            c.FillRect(TRect(0, 0, 9, 9));
            const int w = 9;
            // Triangles have no frame and ignore the fill mode: plus is a tip to the right, (2, 0)
            // (6, 4) (2, 8), minus a tip downwards, (0, 2) (8, 2) (4, 6).
            if (t.FButtonStyle == TTreeButtonStyle::bsTriangle) {
                c.Brush()->SetColor(clBlack);
                c.Pen()->SetColor(clBlack);
                if (plus)
                    c.Polygon({TPoint(2, 0), TPoint(6, 4), TPoint(2, 8)});
                else
                    c.Polygon({TPoint(0, 2), TPoint(8, 2), TPoint(4, 6)});
                return bm;
            }
            // With fmTransparent the brush still holds the mask magenta, so the rectangle's inside
            // drops out and the row behind shows through.
            switch (t.FButtonFillMode) {
            case TTreeButtonFillMode::fmTreeColor: c.Brush()->SetColor(BackgroundColor()); break;
            case TTreeButtonFillMode::fmWindowColor: c.Brush()->SetColor(clWindow); break;
            case TTreeButtonFillMode::fmShaded: c.Brush()->SetColor(clBtnFace); break;
            case TTreeButtonFillMode::fmTransparent: break;
            }
            c.Pen()->SetColor(ColorIndex(t, TTreeColorIndex::TreeLineColor));
            c.Rectangle(0, 0, w, 9);
            c.Pen()->SetColor(t.Colors().NodeFontColor());
            c.MoveTo(2, w / 2);
            c.LineTo(w - 2, w / 2);
            if (plus) {
                c.MoveTo(w / 2, 2);
                c.LineTo(w / 2, w - 2);
            }
            return bm;
        };
        FMinusBM = make(false);
        FHotMinusBM = make(false);
        FSelectedHotMinusBM = make(false);
        FPlusBM = make(true);
        FHotPlusBM = make(true);
        FSelectedHotPlusBM = make(true);
        if (OnPrepareButtonBitmaps) {
            // The program may draw its own buttons, also of another size.
            TSize size{FPlusBM->Width(), FPlusBM->Height()};
            TBaseNodeTree::TEventGuard guard(&t);
            OnPrepareButtonBitmaps(this, FPlusBM.get(), FHotPlusBM.get(), FSelectedHotPlusBM.get(), FMinusBM.get(),
                                   FHotMinusBM.get(), FSelectedHotMinusBM.get(), size);
            // VerticalPositions measures FPlusBM alone, so the six must share one height. A size
            // with a zero or negative side is ignored and the bitmaps stay as the handler left
            // them.
            if (size.cx > 0 && size.cy > 0)
                for (TBitmap *bm : {FPlusBM.get(), FHotPlusBM.get(), FSelectedHotPlusBM.get(), FMinusBM.get(),
                                    FHotMinusBM.get(), FSelectedHotMinusBM.get()})
                    if (bm->Width() != size.cx || bm->Height() != size.cy)
                        bm->SetSize(size.cx, size.cy);
        }
    }
    if (needLines) {
        switch (t.FLineStyle) {
        case TTreeLineStyle::lsSolid: FLinePattern.fill(0); break;
        case TTreeLineStyle::lsDotted:
        case TTreeLineStyle::lsCustomStyle:
            // 0x55 is 01010101 and 0xAA is 10101010: neighbouring entries are shifted by one bit,
            // which gives a checkerboard instead of stripes.
            for (size_t i = 0; i < FLinePattern.size(); ++i)
                FLinePattern[i] = (i % 2 == 0) ? 0x55 : 0xAA;
            // A custom style begins as the dotted pattern, so it looks dotted when no handler is
            // assigned.
            if (t.FLineStyle == TTreeLineStyle::lsCustomStyle && OnGetLineStyle) {
                TBaseNodeTree::TEventGuard guard(&t);
                OnGetLineStyle(this, FLinePattern);
            }
            break;
        }
    }
}

// Draws the part of the tree lines that falls into one indent-wide cell with its top left corner
// at (x, y). h is the row height and vAlign the distance from y down to the horizontal stroke.
// With reverse the cell is mirrored: strokes leave the middle to the left, and edge lines move to
// the right side.
void TNodeTreeView::DrawLineSegments(TTreePaintInfo &info, int x, int y, int h, int vAlign, TTreeLineType style,
                                     bool reverse)
{
    const int indent = int(FTree->FIndent);
    const int half = NearestInt(indent / 2.0);
    // For x = 36 and an indent of 18 the upright stands at 45, and the stroke runs to 54, or back
    // to 36 when reversed.
    const int target = reverse ? x : x + indent;
    TCanvas &c = *info.Canvas;
    switch (style) {
    case ltNone:
        break;
    case ltBottomRight:
        DrawDottedVertLine(c, y + vAlign, y + h, x + half);
        DrawDottedHorzLine(c, x + half, target, y + vAlign);
        break;
    case ltTopDown:
        DrawDottedVertLine(c, y, y + h, x + half);
        break;
    case ltTopDownRight:
        DrawDottedVertLine(c, y, y + h, x + half);
        DrawDottedHorzLine(c, x + half, target, y + vAlign);
        break;
    case ltRight:
        DrawDottedHorzLine(c, x + half, target, y + vAlign);
        break;
    case ltTopRight:
        DrawDottedVertLine(c, y, y + vAlign, x + half);
        DrawDottedHorzLine(c, x + half, target, y + vAlign);
        break;
    case ltLeft:
        DrawDottedVertLine(c, y, y + h, reverse ? x + indent : x);
        break;
    // The bottom stroke spans the whole cell, so it is the same in both directions and does not
    // use target.
    case ltLeftBottom:
        DrawDottedVertLine(c, y, y + h, reverse ? x + indent : x);
        DrawDottedHorzLine(c, x, x + indent, y + h);
        break;
    }
}

// The first node shown from `run` on (itself included), walking its sibling
// list forward or back; null when none is.
PTreeNode TNodeTreeView::ShownSiblingFrom(PTreeNode run, bool forward)
{
    TBaseNodeTree &t = *FTree;
    // A null link ends the walk before the visibility test. Hidden siblings are stepped over
    // singly, so a long run of them costs time.
    while (run && !t.EffectivelyVisibleRaw(run))
        run = forward ? t.NextSiblingOf(run) : t.PrevSiblingOf(run);
    return run;
}

bool TNodeTreeView::VisibleSiblingAfter(PTreeNode node)
{
    return ShownSiblingFrom(FTree->NextSiblingOf(node), true) != nullptr;
}

bool TNodeTreeView::VisibleSiblingBefore(PTreeNode node)
{
    return ShownSiblingFrom(FTree->PrevSiblingOf(node), false) != nullptr;
}

bool TNodeTreeView::FirstVisibleChildIs(PTreeNode parent, PTreeNode node)
{
    const PTreeNode shown = ShownSiblingFrom(FTree->FirstChildOf(parent), true);
    // Without the null test a parent with no shown child would match a null node.
    return shown && shown == node;
}

bool TNodeTreeView::LastVisibleChildIs(PTreeNode parent, PTreeNode node)
{
    const PTreeNode shown = ShownSiblingFrom(FTree->LastChildOf(parent), false);
    return shown && shown == node;
}

// Both results are offsets from the top of the row. FPlusBM is read whatever the alignment, so the
// button bitmaps must exist even when no buttons are shown.
void TNodeTreeView::VerticalPositions(bool hasImages, bool hasStateImages, int &buttonTop, int &imageCentre,
                                      PTreeNode node)
{
    TBaseNodeTree &t = *FTree;
    const int height = node->NodeHeight;
    const int align = node->Align;
    int c = 0;
    switch (t.FNodeAlignment) {
    case naFromBottom: c = height - align; break;
    case naFromTop: c = align; break;
    case naProportional:
        if (hasImages || hasStateImages) {
            // Align is a percentage of the space left beside the image, and p / 2 then moves from
            // its top to its centre: height 18, image 16, Align 50 gives 1 + 8 = 9. An image
            // taller than the row works too: height 16, image 24 gives -4 + 12 = 8, the row's
            // middle. Normal images take precedence over state images.
            const int p = hasImages ? t.FImages->Height() : t.FStateImages->Height();
            c = NearestInt(double((height - p) * align) / 100.0) + p / 2;
        } else if (t.FOptions->PaintOptions().Contains(toShowButtons)) {
            const int p = FPlusBM->Height();
            c = NearestInt(double((height - p) * align) / 100.0) + p / 2;
        } else {
            c = NearestInt(double(height * align) / 100.0);
        }
        break;
    }
    imageCentre = c;
    // The remainder moves an odd button up by one more pixel: a height of 9 with the centre at 9
    // gives 9 - 4 - 1 = 4, a height of 8 gives 5.
    buttonTop = c - FPlusBM->Height() / 2 - FPlusBM->Height() % 2;
}

TColor TNodeTreeView::BackgroundColor() const
{
    // clNone cannot be painted with, so the window colour stands in.
    const TColor color = FTree->Colors().BackGroundColor();
    return color == clNone ? clWindow : color;
}

bool TNodeTreeView::PaintFocused() const
{
    return Focused() || FTree->FOptions->PaintOptions().Contains(toPopupMode);
}

TColor TNodeTreeView::SelectionColor(bool border) const
{
    const TTreeColors &c = FTree->Colors();
    if (PaintFocused())
        return c.ColorOf(border ? TTreeColorIndex::FocusedSelectionBorderColor : TTreeColorIndex::FocusedSelectionColor);
    return c.ColorOf(border ? TTreeColorIndex::UnfocusedSelectionBorderColor
                            : TTreeColorIndex::UnfocusedSelectionColor);
}

// OnBeforeItemErase comes first and may change the colour and the action. With eaDefault the row
// gets the first that applies: full-row selection, background picture, plain colour. eaNone leaves
// at once, without DoAfterItemErase; other actions go straight to the plain colour.
void TNodeTreeView::EraseNodeBackground(TTreePaintInfo &info, TRect r)
{
    TBaseNodeTree &t = *FTree;
    TColor color = BackgroundColor();
    TItemEraseAction action = eaDefault;
    if (OnBeforeItemErase) {
        TBaseNodeTree::TEventGuard guard(&t);
        OnBeforeItemErase(this, info.Canvas, info.Node, r, color, action);
    }
    if (action == eaNone)
        return;
    // Kept because the grid-line branch shortens r, while DoAfterItemErase has to get the full
    // rectangle.
    const TRect erased = r;
    TCanvas &c = *info.Canvas;
    c.Brush()->SetStyle(bsSolid);
    if (action == eaDefault && info.PaintOptions.Contains(poDrawSelection) &&
        t.FOptions->SelectionOptions().Contains(toFullRowSelect) && info.Node->States.Contains(vsSelected) &&
        !t.FOptions->PaintOptions().Contains(toUseBlendedSelection)) {
        // The lowest pixel row keeps the background colour and the selection ends above it: a
        // rectangle from 0 to 18 is selected from 0 to 17.
        if (t.FOptions->PaintOptions().Contains(toShowHorzGridLines)) {
            c.Brush()->SetColor(color);
            c.FillRect(TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
            --r.Bottom;
        }
        c.Brush()->SetColor(SelectionColor(false));
        c.Pen()->SetColor(SelectionColor(true));
        const int radius = int(t.FSelectionCurveRadius);
        if (radius == 0)
            c.Rectangle(r);
        else
            c.RoundRect(r, radius, radius);
    } else if (action == eaDefault && UseBackground(info.PaintOptions)) {
        PaintBackgroundPicture(c, r, TPoint(0, FPaintRowTop));
    } else {
        c.Brush()->SetColor(color);
        c.FillRect(r);
    }
    DoAfterItemErase(c, info.Node, erased);
}

namespace {

// The look of one built-in set of check images.
struct TCheckLook
{
    QColor OuterTopLeft;     // the box's outer frame (one colour when not bevelled)
    QColor OuterBottomRight;
    bool Bevel = false;      // a second, inner frame: the sunken 3-D box
    QColor InnerTopLeft;
    QColor InnerBottomRight;
    QColor Face;             // normal and hot
    QColor PressedFace;      // pressed and disabled
    QColor Mark;
    // Also colours the square of the mixed state: Mark when set, dark grey otherwise.
    bool Tick = false;       // a thin tick instead of the bold check mark
};

TCheckLook CheckLookOf(TCheckImageKind kind)
{
    const QColor grey(128, 128, 128), dark(64, 64, 64), white(255, 255, 255), face(212, 208, 200),
        silver(192, 192, 192), black(0, 0, 0);
    // The starting look, also the result for kinds without a case of their own. The values follow
    // the order of the fields, so moving a field in TCheckLook means changing this list and those
    // below.
    TCheckLook look{grey, grey, false, dark, face, white, face, black, false};
    switch (kind) {
    case ckLightCheck:
    case ckLightTick:
    case ckDarkCheck:
    case ckDarkTick: {
        const bool darkKind = kind == ckDarkCheck || kind == ckDarkTick;
        look = {grey, white, true, dark, face, darkKind ? silver : white, face, darkKind ? white : black,
                kind == ckLightTick || kind == ckDarkTick};
        if (darkKind) {
            look.Face = QColor(96, 96, 96);
            look.PressedFace = QColor(128, 128, 128);
        }
        break;
    }
    case ckFlat: look = {black, black, false, black, black, QColor(240, 240, 240), silver, black, false}; break;
    case ckXP:
        look = {QColor(28, 81, 128), QColor(28, 81, 128), true, QColor(220, 220, 215), QColor(245, 245, 242),
                QColor(236, 236, 230), QColor(176, 176, 167), QColor(33, 161, 33), false};
        break;
    case ckSystemFlat: look.OuterTopLeft = look.OuterBottomRight = black; break;
    default: break; // the system default look
    }
    return look;
}

// 25 images of 16 x 16 in a strip, the classic order: 0 empty; 1-4 radio
// button unchecked (normal, hot, pressed, disabled); 5-8 radio button
// checked; 9-12 check box unchecked; 13-16 checked; 17-20 mixed; 21-24 push
// button. Magenta is the mask colour.
QImage CheckStrip(const TCheckLook &look)
{
    constexpr int size = 16;
    constexpr int count = 25;
    QImage strip(size * count, size, QImage::Format_RGB32);
    // The same magenta that CheckImageList hands to AddMasked; the two must stay equal, or the
    // background of the images becomes visible.
    const QColor key(255, 0, 255);
    strip.fill(key);
    QPainter p(&strip);
    const QColor dark(64, 64, 64);
    const QColor white(255, 255, 255);
    const QColor face(212, 208, 200);
    const QColor greyMark(128, 128, 128);
    auto frame = [&](int x, int y, int w, int h, QColor topLeft, QColor bottomRight) {
        // Fills the full rectangle first and then lays the top and left edges over it, each one
        // pixel short, so the top right and bottom left corners belong to bottomRight. The inside
        // is left in that colour too, so the caller has to paint it afterwards.
        p.fillRect(x, y, w, h, bottomRight);
        p.fillRect(x, y, w - 1, 1, topLeft);
        p.fillRect(x, y, 1, h - 1, topLeft);
    };
    for (int i = 1; i < count; ++i) {
        const int x0 = i * size;
        // For i = 14 the group is 13 / 4 = 3 and the state 13 % 4 = 1: a checked box, hot.
        const int group = (i - 1) / 4; // 0 radio off, 1 radio on, 2 box off, 3 box on, 4 mixed, 5 button
        const int state = (i - 1) % 4; // 0 normal, 1 hot, 2 pressed, 3 disabled
        const QColor fill = state == 2 || state == 3 ? look.PressedFace : look.Face;
        const QColor ink = state == 3 ? greyMark : look.Mark;
        if (group <= 1) {
            // A round button drawn pixel by pixel (no antialiasing).
            for (int y = 0; y < 13; ++y)
                for (int x = 0; x < 13; ++x) {
                    // Squared distance from the centre (6, 6): 26 to 36 is the ring, less is the
                    // face. The ring is split along the diagonal: the leftmost pixel has dx + dy =
                    // -6 and takes the upper left colour, the rightmost has 6 and takes the lower
                    // right one.
                    const int dx = x - 6, dy = y - 6;
                    const int d2 = dx * dx + dy * dy;
                    if (d2 <= 36 && d2 >= 26)
                        strip.setPixelColor(x0 + 1 + x, 1 + y,
                                            dy + dx < 0 ? look.OuterTopLeft
                                                        : (look.Bevel ? look.OuterBottomRight : dark));
                    else if (d2 < 26)
                        strip.setPixelColor(x0 + 1 + x, 1 + y, fill);
                    // Drawn over the face: distances up to 5 take in (2, 1) but not (2, 2), a dot
                    // five pixels wide with its corners cut off.
                    if (group == 1 && d2 <= 5)
                        strip.setPixelColor(x0 + 1 + x, 1 + y, ink);
                }
            continue;
        }
        // Push buttons use fixed colours and ignore the look. Swapping the light and dark edges is
        // what makes the pressed one look sunken.
        if (group == 5) {
            p.fillRect(x0 + 1, 1, 14, 14, face);
            p.setPen(state == 2 ? dark : white);
            p.drawLine(x0 + 1, 1, x0 + 14, 1);
            p.drawLine(x0 + 1, 1, x0 + 1, 14);
            p.setPen(state == 2 ? white : dark);
            p.drawLine(x0 + 1, 14, x0 + 14, 14);
            p.drawLine(x0 + 14, 1, x0 + 14, 14);
            continue;
        }
        // A 13 x 13 box at (1, 1): its frame (two with the bevel), the face inside.
        if (look.Bevel) {
            frame(x0 + 1, 1, 13, 13, look.OuterTopLeft, look.OuterBottomRight);
            frame(x0 + 2, 2, 11, 11, look.InnerTopLeft, look.InnerBottomRight);
            p.fillRect(x0 + 3, 3, 9, 9, fill);
        } else {
            frame(x0 + 1, 1, 13, 13, look.OuterTopLeft, look.OuterBottomRight);
            p.fillRect(x0 + 2, 2, 11, 11, fill);
        }
        if (group == 3 && look.Tick) {
            // The tick: one pixel thick, a short stroke down, a long one up.
            for (int k = 0; k < 8; ++k) {
                const int x = x0 + 4 + k;
                // Down for two steps, then up: y is 8, 9, 8, 7, 6, 5, 4, 3 for k = 0 to 7.
                const int y = k < 2 ? 8 + k : 9 - (k - 1);
                strip.setPixelColor(x, y, ink);
            }
        } else if (group == 3) {
            // The check mark: a short stroke down and a long one up, 3 pixels thick.
            for (int k = 0; k < 7; ++k) {
                const int x = x0 + 4 + k;
                const int y = k < 3 ? 6 + k : 8 - (k - 2);
                for (int d = 0; d < 3; ++d)
                    strip.setPixelColor(x, y + d, ink);
            }
        } else if (group == 4) {
            p.fillRect(x0 + 5, 5, 5, 5, state == 3 ? greyMark : (look.Tick ? look.Mark : dark));
        }
    }
    // The painter has to let go of the image before the image is returned.
    p.end();
    return strip;
}

} // namespace

TImageList *TNodeTreeView::CheckImages()
{
    const TCheckImageKind kind = FTree->CheckImageKind();
    if (kind == ckCustom && FTree->CustomCheckImages())
        return FTree->CustomCheckImages();
    return CheckImageList(kind);
}

TImageList *TNodeTreeView::CheckImageList(TCheckImageKind kind)
{
    // A custom kind without custom images draws the system's boxes.
    if (kind == ckCustom)
        kind = ckSystemDefault;
    // One list is cached, for the last kind drawn. Asking for another kind replaces it and
    // destroys the old one, so a pointer returned earlier must not be kept across such a call.
    // ckCustom was mapped above, so it shares the list of ckSystemDefault.
    if (FCheckImages && FCheckImagesKind == kind)
        return FCheckImages.get();
    TBitmap bitmap;
    bitmap.LoadFromImage(CheckStrip(CheckLookOf(kind)));
    FCheckImages = std::make_unique<TImageList>(16, 16);
    FCheckImages->AddMasked(bitmap, TColor(0x00FF00FF));
    FCheckImagesKind = kind;
    return FCheckImages.get();
}
