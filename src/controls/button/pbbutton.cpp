/*
 * Runs a self-drawn push button: it turns mouse, key and dialog messages into clicks, fades the
 * hot colour on a timer and paints its face through PbDrawButtonFace. A press sets bDown, and the
 * release goes through Click to FireClick, which acts only while bDown is set and then clears it.
 * FHotTrackStep holds the strength of the hot colour: Dispatch sets it when the mouse enters,
 * FadeStep lowers it, and painting reads it. FaceState gathers the fields into one TPbFace, so
 * painting and caption measuring start from the same values. The fade has to stop before the
 * button is destroyed, because its timer callback holds a plain this.
 */
#include "controls/button/pbbutton.h"

#include "platform/services/clock_service.h"
#include "platform/ui/action.h"
#include "platform/ui/form.h"
#include "platform/ui/keys.h"
#include "platform/ui/menus.h"

TPbButton::TPbButton(TComponent *owner)
    : TCustomControl(owner), FGlyph(std::make_unique<TBitmap>()), FHTFont(std::make_unique<TFont>())
{
    SetBounds(Left(), Top(), 100, 23);
    // No csClickEvents: the layer's own click on mouse-up is off, MouseUp clicks.
    SetControlStyle({csCaptureMouse, csSetCaption});
    SetTabStop(true);
    SetColor(clBtnFace);
    // The hot-track font starts as a copy of the form's font only when the owner itself is a form;
    // with another owner it keeps the TFont defaults.
    if (auto *form = dynamic_cast<TCustomForm *>(owner))
        FHTFont->Assign(*form->Font());
}

TPbButton::~TPbButton()
{
    // The flag goes up first, so that a Paint or FadeStep arriving during destruction returns at
    // once; StopFade then cuts the timer callback off from this object.
    FDestroyingControl = true;
    StopFade();
}

// ---- properties ------------------------------------------------------------------------

void TPbButton::SetAlignment(TAlignment value)
{
    FAlignment = value;
    Repaint();
}

void TPbButton::SetColorStyle(TPbColorStyle value)
{
    // There is no scheme for lcsCustom, so setting it leaves the present colours and style as they
    // are.
    const TPbColorScheme *scheme = PbColorScheme(value);
    if (!scheme)
        return;
    SetColor(scheme->Color);
    // The fields are written directly rather than through their setters, so the new scheme appears
    // with the one Repaint at the end.
    FLightColor = scheme->LightColor;
    FShadowColor = scheme->ShadowColor;
    FColorWhenDown = scheme->ColorWhenDown;
    FHotTrackColor = scheme->HotTrackColor;
    Font()->SetColor(scheme->FontColor);
    FFlat = scheme->Flat;
    FStyle = scheme->Style;
    Repaint();
}

void TPbButton::SetFlat(bool value)
{
    FFlat = value;
    Repaint();
}

void TPbButton::SetGlyph(const TBitmap *value)
{
    if (value && !value->Empty()) {
        FGlyph->Assign(*value);
        // Assumes square images: a 36 x 18 strip gives 2. A strip narrower than it is high gives
        // 0, and then no glyph is drawn until SetNumGlyphs sets a count.
        FNumGlyphs = FGlyph->Height() > 0 ? FGlyph->Width() / FGlyph->Height() : 0;
    } else {
        FGlyph->SetSize(0, 0);
        FNumGlyphs = 0;
    }
    FKind = bkCustom;
    Invalidate();
}

void TPbButton::SetKind(TPbButtonKind value)
{
    if (const TPbKindInfo *info = PbKindInfo(value)) {
        // Set outright, not derived from the size as in SetGlyph: the "LBALL" strip is 36 x 19,
        // and 36 / 19 would give 1 and show both images as one.
        FNumGlyphs = 2;
        SetModalResult(info->ModalResult);
        PbLoadButtonBitmap(info->Resource, *FGlyph);
        SetCaption(info->Caption);
    }
    // Has to come after SetModalResult, which resets FKind to bkCustom.
    FKind = value;
    Invalidate();
}

void TPbButton::SetLayout(TPbButtonLayout value)
{
    FLayout = value;
    Repaint();
}

void TPbButton::SetLightColor(TColor value)
{
    FLightColor = value;
    Repaint();
}

void TPbButton::SetModalResult(TModalResult value)
{
    FModalResult = value;
    // A result set by hand makes the button a custom one; caption and glyph of the former kind
    // stay.
    FKind = bkCustom;
}

void TPbButton::SetNumGlyphs(int value)
{
    FNumGlyphs = value;
    Invalidate();
}

void TPbButton::SetShadowColor(TColor value)
{
    FShadowColor = value;
    Repaint();
}

void TPbButton::SetSlowDecease(bool value)
{
    FSlowDecease = value;
    if (!value) {
        // Switching the fade off halfway drops the rest of the hot colour at once instead of
        // leaving the face at an in-between shade.
        FHotTrackStep = 0;
        StopFade();
    }
    Invalidate();
}

void TPbButton::SetStyle(TPbButtonStyle value)
{
    FStyle = value;
    Invalidate();
}

void TPbButton::SetWordWrap(bool value)
{
    FWordWrap = value;
    Repaint();
}

void TPbButton::SetEnabled(bool value)
{
    TCustomControl::SetEnabled(value);
    FEnabled = value;
    // Drops a press in progress, so the mouse or key release that follows finds bDown false and
    // does not click.
    bDown = false;
    Repaint();
}

// ---- action ----------------------------------------------------------------------------

void TPbButton::ActionChange(TObject *sender, bool checkDefaults)
{
    TCustomControl::ActionChange(sender, checkDefaults);
    // Only a button without a glyph of its own takes the action's picture.
    auto *action = dynamic_cast<TAction *>(sender);
    // An image copied from an action counts as a glyph too, so once one is in place a later action
    // change does not replace it.
    if (!action || !FGlyph->Empty())
        return;
    const TActionList *list = action->ActionList();
    const TImageList *images = list ? list->Images() : nullptr;
    if (images && action->ImageIndex() >= 0 && action->ImageIndex() < images->Count())
        CopyActionImage(*images, action->ImageIndex());
}

void TPbButton::CopyActionImage(const TImageList &images, int index)
{
    // Magenta behind the image: the face painter takes the glyph's
    // bottom-left colour as transparent.
    FGlyph->SetSize(images.Width(), images.Height());
    TCanvas *canvas = FGlyph->Canvas();
    canvas->Brush()->SetColor(TColor(0xFF00FF));
    canvas->FillRect(TRect(0, 0, images.Width(), images.Height()));
    images.Draw(*canvas, 0, 0, index, true);
    // The list image is a single picture with no disabled twin; DrawGlyphCell falls back to it
    // when the disabled image is asked for.
    FNumGlyphs = 1;
    Repaint();
}

// ---- clicking --------------------------------------------------------------------------

void TPbButton::Click()
{
    // FireClick refuses to run without a press, so a Click that comes from code has to set the
    // flag itself.
    bDown = true;
    FireClick();
    // The layer's own Click would run OnClick a second time; FireClick is the click.
}

// Carries out the click in a fixed order: handler, modal result, popup menu. A hidden, disabled or
// unpressed button does nothing.
void TPbButton::FireClick()
{
    if (!Visible() || !Enabled() || !bDown)
        return;
    // Cleared before the handler runs, so a repaint while OnClick is busy, for instance with a
    // dialog of its own, shows the button released. The members are used again after OnClick
    // returns, so the handler must not delete the button.
    bDown = false;
    if (OnClick)
        OnClick(this);
    // Read after OnClick, so a handler can still change the result that the form receives.
    if (FModalResult != mrNone)
        if (TCustomForm *form = GetParentForm())
            form->SetModalResult(FModalResult);
    if (TPopupMenu *menu = PopupMenu()) {
        // The menu opens at the button's bottom-left corner, in screen coordinates.
        const TPoint p = ClientToScreen(TPoint(0, Height()));
        menu->Popup(p.X, p.Y);
    }
}

void TPbButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (Enabled() && button == mbLeft) {
        bDown = true;
        if (CanFocus())
            SetFocus();
        Repaint();
    }
}

void TPbButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    // The mouse is captured from the press on, so a release away from the
    // button still clicks it: a press is the user's choice, not the spot
    // the pointer ends on.
    if (bDown)
        Click();
    // FireClick returns without clearing the flag when the button is hidden or disabled, so the
    // press is ended here in any case.
    bDown = false;
    Repaint();
}

// ---- fading ------------------------------------------------------------------------------

// The ticker outlives the button when the timer service that runs it was
// replaced in the meantime (tests swap services): a dead ticker stops itself
// on its next tick instead of reaching a destroyed button.
struct TPbButton::TFadeTicker
{
    // The service that issued Id; the number means nothing to another one, so the ticker must be
    // stopped through this pointer.
    ITimerService *Service = nullptr;
    int Id = 0;
    bool Alive = true;
};

// Starts the repeating tick that lowers FHotTrackStep; from 8 steps at 30 ms the colour is gone
// after about 240 ms. A fade already running is left alone, so there is one ticker at a time.
void TPbButton::StartFade()
{
    if (FFade)
        return;
    // Shared between the button and the callback: the callback can still read Alive after StopFade
    // has let go of FFade.
    auto ticker = std::make_shared<TFadeTicker>();
    ticker->Service = &Timers();
    ticker->Id = ticker->Service->Start(FadeIntervalMs, true, [this, ticker] {
        if (ticker->Alive)
            FadeStep();
        else
            ticker->Service->Stop(ticker->Id);
    });
    FFade = std::move(ticker);
}

void TPbButton::StopFade()
{
    if (!FFade)
        return;
    // Marked dead before anything else, so even a tick that still arrives no longer touches the
    // button.
    FFade->Alive = false;
    if (FFade->Service == &Timers())
        FFade->Service->Stop(FFade->Id);
    FFade.reset();
}

void TPbButton::FadeStep()
{
    if (FDestroyingControl || HasState(csDestroying))
        return;
    --FHotTrackStep;
    // A fade may start with the step already at 0, for example when the mouse leaves a button it
    // never lit; the first tick then gives -1, which is put back to 0 here.
    if (FHotTrackStep <= 0) {
        StopFade();
        FHotTrackStep = 0;
    }
    Repaint();
}

// ---- messages ---------------------------------------------------------------------------

bool TPbButton::ParentShowing() const
{
    return Parent() && Parent()->Showing();
}

TCustomForm *TPbButton::FindOwnerForm() const
{
    // Follows owners, not parents, and takes the nearest form; null when the chain ends without
    // one.
    for (TComponent *c = Owner(); c; c = c->Owner())
        if (auto *form = dynamic_cast<TCustomForm *>(c))
            return form;
    return nullptr;
}

void TPbButton::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    case CM_MOUSEENTER:
        // A disabled or hidden button does not light up, and bCursorOnButton stays false for it.
        if (Enabled() && Visible() && ParentShowing()) {
            // Coming back during a fade shows the full hot colour and stays there.
            StopFade();
            bCursorOnButton = true;
            FHotTrackStep = HotTrackSteps;
            Repaint();
            if (OnMouseEnter)
                OnMouseEnter(this);
        }
        return;
    case CM_MOUSELEAVE:
        // Done without asking for Enabled, so a button disabled under the mouse still loses its
        // hot look.
        bCursorOnButton = false;
        if (FSlowDecease) {
            StartFade();
        } else {
            FHotTrackStep = 0;
            Repaint();
        }
        if (Enabled() && Visible() && ParentShowing() && OnMouseExit)
            OnMouseExit(this);
        return;
    case CM_FOCUSCHANGED:
        TCustomControl::Dispatch(m);
        Repaint();
        return;
    case CN_KEYDOWN:
        TCustomControl::Dispatch(m);
        if (Enabled() && (m.WParam == VK_RETURN || m.WParam == VK_SPACE)) {
            bDown = true;
            Repaint();
        }
        return;
    case CN_KEYUP:
        TCustomControl::Dispatch(m);
        // Only a key pressed on this button clicks it: the release of a key
        // whose press went elsewhere (and moved the focus here) does not.
        if ((m.WParam == VK_RETURN || m.WParam == VK_SPACE) && bDown)
            Click();
        Repaint();
        return;
    case CM_DIALOGCHAR:
        if (IsAccel(m.WParam, Caption()) && Visible() && Enabled() && ParentShowing()) {
            // Result 1 below reports the character as handled; the base Dispatch is not called for
            // it.
            bDown = true;
            Click();
            m.Result = 1;
            return;
        }
        break;
    case CM_DIALOGKEY: {
        const WORD key = WORD(m.WParam);
        // Enter needs the Default role; Escape needs the Cancel role, no shift keys, and a
        // visible, enabled button.
        const bool acts = (key == VK_RETURN && FDefault)
            || (key == VK_ESCAPE && FCancel && KeyDataToShiftState(m.LParam).Empty() && Visible() && Enabled());
        if (!acts)
            break;
        // A focused push button of any kind keeps Enter and Escape for itself.
        if (TCustomForm *form = FindOwnerForm())
            if (TWinControl *active = form->ActiveControl()) {
                // Matches by class name without regard to case: "TPbButton" counts as a push
                // button, "TRadioButton" does not. The break leaves the switch, and the message
                // goes on to the base class.
                const QString name = active->ClassName().toUpper();
                if (name.contains(QLatin1String("BUTTON")) && !name.contains(QLatin1String("RADIOBUTTON")))
                    break;
            }
        bDown = true;
        Click();
        m.Result = 1;
        return;
    }
    default:
        break;
    }
    TCustomControl::Dispatch(m);
}

// ---- painting ---------------------------------------------------------------------------

TPbFace TPbButton::FaceState()
{
    // Font is not filled in: the caller sets it, since Paint may use the hot-track font. Glyph is
    // borrowed from FGlyph, so the result must not outlive a change to it.
    TPbFace f;
    f.W = Width();
    f.H = Height();
    f.HotTrackStep = FHotTrackStep;
    f.NumGlyphs = FNumGlyphs;
    f.Glyph = FGlyph.get();
    f.Down = bDown;
    f.Hot = bCursorOnButton || Focused();
    f.Transparent = false;
    f.Enabled = Enabled();
    f.Flat = FFlat;
    f.WordWrap = FWordWrap;
    f.HasPopup = PopupMenu() != nullptr;
    f.Style = FStyle;
    f.Color = Color();
    f.ColorWhenDown = FColorWhenDown;
    f.HotTrackColor = FHotTrackColor;
    f.LightColor = FLightColor;
    f.ShadowColor = FShadowColor;
    f.Layout = FLayout;
    f.Caption = Caption();
    f.Alignment = FAlignment;
    return f;
}

QString TPbButton::ShownCaption()
{
    // One pixel is enough: the bitmap only supplies a canvas to measure text on.
    TBitmap bitmap(1, 1);
    TCanvas &canvas = *bitmap.Canvas();
    canvas.SetFont(*Font());
    TPbFace face = FaceState();
    face.Font = Font();
    const QString shown = PbFitCaption(canvas, face);
    const bool hasGlyph = face.Glyph && !face.Glyph->Empty();
    // Mirrors the case in PbDrawButtonFace that draws the first character alone; the two
    // conditions must change together.
    if (shown.isEmpty() && !face.HasPopup && !hasGlyph && face.Style != bsShape)
        return face.Caption.left(1);
    return shown;
}

void TPbButton::Paint()
{
    if (!Visible() || HasState(csLoading) || HasState(csDestroying) || FDestroyingControl)
        return;
    const int w = Width();
    const int h = Height();
    if (w <= 0 || h <= 0)
        return;

    // The face is composed off screen and copied over in one step, so half-drawn stages are not
    // seen.
    TBitmap bitmap(w, h);
    // A copy, so that taking over the hot-track font does not alter the button's own Font.
    TFont font(*Font());
    if ((bCursorOnButton || Focused()) && FUseHTFont)
        font.Assign(*FHTFont);

    const bool transparent = FStyle == bsModern || FStyle == bsShape || FStyle == bsQuicken;
    TCanvas &bc = *bitmap.Canvas();
    if (transparent) {
        bitmap.SetTransparent(true);
        bitmap.SetTransparentColor(clPbTransparent);
        bc.Brush()->SetStyle(bsSolid);
        bc.Brush()->SetColor(clPbTransparent);
        // Whatever the face leaves unpainted, such as the rounded corners, keeps this colour and
        // is skipped when the bitmap is drawn.
        bc.FillRect(TRect(0, 0, w, h));
    }

    TPbFace face = FaceState();
    face.Font = &font;
    if (FStyle == bsOld && Focused()) {
        // The focused classic face sits one pixel in, inside a black frame.
        face.W = w - 2;
        face.H = h - 2;
        if (face.Down)
            face.LightColor = FShadowColor;
        PbDrawButtonFace(bc, face);
        // The shift needs a second bitmap, as source and target overlap.
        TBitmap copy;
        copy.Assign(bitmap);
        copy.SetTransparent(false);
        bc.Draw(1, 1, copy);
        bc.Brush()->SetStyle(bsClear);
        bc.Pen()->SetStyle(psSolid);
        bc.Pen()->SetColor(clBlack);
        bc.Rectangle(0, 0, w, h);
    } else {
        PbDrawButtonFace(bc, face);
    }

    TCanvas &canvas = *Canvas();
    canvas.Draw(0, 0, bitmap);
    // Drawn last and straight on the control, four pixels in from each side, so it lies over the
    // finished face.
    if (Focused() && Enabled() && FStyle != bsShape)
        canvas.DrawFocusRect(TRect(4, 4, w - 4, h - 4));
}

void TPbButton::EraseBackground(TCanvas &canvas)
{
    // The transparent styles let the parent show through their magenta parts.
    if (FStyle == bsModern || FStyle == bsShape || FStyle == bsQuicken)
        return;
    TCustomControl::EraseBackground(canvas);
}
