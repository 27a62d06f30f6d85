// The drop-down edit's colour styles, border and caption label.

#include "controls/editors/dropdown/dropdown_edit.h"

#include "controls/style/loom_draw.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

// ---- looks ----------------------------------------------------------------------------------------

void TLoomCustomDropDown::SetComponentStyle(TLoomStyle AStyle)
{
    FStyle = AStyle;
    const auto row = DropDownStyleColors(AStyle);
    // A style without a row keeps the current list, header and footer colours, though the button
    // appearance below is still applied.
    if (row) {
        SetDropDownColor(row->DropDownColor);
        FDropDownColorTo = row->DropDownColorTo;
        // The border colour is optional even within a row; without one, the previous border stays.
        if (row->DropDownBorderColor)
            FDropDownBorderColor = *row->DropDownBorderColor;
        FDropDownHeader->SetColor(row->HeaderColor);
        FDropDownHeader->SetColorTo(row->HeaderColorTo);
        FDropDownHeader->Font()->SetColor(row->HeaderFontColor);
        FDropDownHeader->SetBorderColor(row->HeaderBorderColor);
        FDropDownFooter->SetColor(row->FooterColor);
        FDropDownFooter->SetColorTo(row->FooterColorTo);
        FDropDownFooter->Font()->SetColor(row->FooterFontColor);
        FDropDownFooter->SetBorderColor(row->FooterBorderColor);
    }
    ApplyButtonAppearanceStyle(*FButtonAppearance, AStyle);
}

void TLoomCustomDropDown::SetColorTones(const TColorTones &ATones)
{
    // The button may not exist, whereas the border colour is applied regardless. Background, Hover
    // and Selected map to the button's normal, hot and pressed fills.
    if (FButton) {
        FButton->ButtonColor = ATones.Background.BrushColor;
        FButton->ButtonColorHot = ATones.Hover.BrushColor;
        FButton->ButtonColorDown = ATones.Selected.BrushColor;
        FButton->ButtonBorderColor = ATones.Background.BorderColor;
    }
    SetBorderColor(ATones.Background.BorderColor);
}

void TLoomCustomDropDown::SetSelectionColorStyle(TSelectionColorStyle Value)
{
    FSelectionColorStyle = Value;
    // A style without a preset leaves both colours as they were, so colours set by hand survive
    // the switch.
    if (const auto preset = SelectionColorPreset(Value)) {
        FSelectionColor = preset->first;
        FSelectionColorTo = preset->second;
    }
}

void TLoomCustomDropDown::DrawSelection(TCanvas &Canvas, const TRect &R, TColor BkColor, int EndKind)
{
    // The custom style is a flat fill of FSelectionColor; the second colour, BkColor and EndKind
    // count only for the gradient styles.
    if (FSelectionColorStyle == scCustom) {
        Canvas.Brush()->SetColor(FSelectionColor);
        Canvas.Pen()->SetColor(FSelectionColor);
        Canvas.FillRect(R);
        return;
    }
    const TSelectionLook look = SelectionLook(FSelectionColorStyle);
    DrawSelectionGradient(Canvas, FSelectionColor, FSelectionColorTo, look.MirrorFrom, look.MirrorTo, look.TopLine,
                          look.BottomLine, look.Border, look.Edge, BkColor, R, EndKind);
}

void TLoomCustomDropDown::DrawGradientBackground(TCanvas &Canvas, TColor FromColor, TColor ToColor, int Steps,
                                                 const TRect &R, bool Vertical)
{
    ::DrawGradient(Canvas, FromColor, ToColor, Steps, R, !Vertical);
}

void TLoomCustomDropDown::SetBorderColor(TColor Value)
{
    // Leaving early for an equal value avoids needless repaints of the overlay and the button.
    if (Value == FBorderColor)
        return;
    FBorderColor = Value;
    UpdateBorders();
    if (FButton)
        FButton->Invalidate();
}

void TLoomCustomDropDown::SetFocusBorderColor(TColor Value)
{
    FFocusBorderColor = Value;
    UpdateBorders();
}

void TLoomCustomDropDown::SetDisabledBorder(bool Value)
{
    FDisabledBorder = Value;
    UpdateBorders();
}

std::optional<TColor> TLoomCustomDropDown::ShownBorderColor() const
{
    // An empty result means no frame at all, and PaintOverlay then draws none.
    return DropDownBorderFor(Enabled(), FDisabledBorder, FBorderColor, FFocusBorderColor, Focused());
}

void TLoomCustomDropDown::UpdateBorders()
{
    // Does nothing until the overlay exists. The repaint is only scheduled, so several calls in a
    // row merge into one paint.
    if (FOverlay)
        FOverlay->update();
}

void TLoomCustomDropDown::PaintEditContent(TCanvas &Canvas)
{
    // Only a focused edit with typing disabled needs this, as it has no caret to show the focus.
    // At design time it is skipped.
    if (FEditorEnabled || !FFocusDraw || !Focused() || HasState(csDesigning))
        return;
    // Stops short of the button: with a width of 120 and a button of 17, the bar runs from x = 2
    // to 102, and the text below from 4 to 99.
    const TRect r(2, 2, Width() - FButtonWidth - 1, Height() - 2);
    Canvas.Pen()->SetColor(clBlack);
    Canvas.Brush()->SetStyle(bsSolid);
    Canvas.Brush()->SetColor(clHighlight);
    Canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    TRect t(r.Left + 2, r.Top, r.Right - 3, r.Bottom);
    Canvas.SetFont(*Font());
    Canvas.Font()->SetColor(clHighlightText);
    // A clear brush keeps the text from painting its own background over the highlight bar.
    Canvas.Brush()->SetStyle(bsClear);
    // DT_NOPREFIX draws an ampersand in the value as itself instead of underlining the next
    // letter.
    Canvas.DrawText(Text(), t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    Canvas.Brush()->SetStyle(bsSolid);
}

void TLoomCustomDropDown::PaintOverlay(TCanvas &Canvas)
{
    // The content comes first so that the border frame ends up on top of it.
    PaintEditContent(Canvas);
    if (const auto colour = ShownBorderColor()) {
        Canvas.Brush()->SetStyle(bsSolid);
        Canvas.Brush()->SetColor(*colour);
        Canvas.FrameRect(TRect(0, 0, Width(), Height()));
    }
}

QString TLoomCustomDropDown::Version() const
{
    const uint32_t v = GetVersionNr();
    return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

// ---- label ----------------------------------------------------------------------------------------

QString TLoomCustomDropDown::LabelCaption() const { return FLabel ? FLabel->Text() : QString(); }

void TLoomCustomDropDown::SetLabelCaption(const QString &Value)
{
    // The label is created on the first caption, even an empty one, so the other label methods
    // must cope with a null FLabel.
    if (!FLabel) {
        FLabel = new TLabel(this);
        FLabel->SetFocusControl(this);
        FLabel->SetFont(FLabelFont);
        // Going through DoLabelClick looks up OnLabelClick at click time, so a handler assigned
        // after the label was created still works.
        FLabel->OnClick = [this](TObject *) { DoLabelClick(); };
        FLabel->OnDblClick = [this](TObject *) { DoLabelDblClick(); };
    }
    FLabel->SetText(Value);
    UpdateLabel();
}

void TLoomCustomDropDown::SetLabelPosition(TDropLabelPosition Value)
{
    FLabelPosition = Value;
    UpdateLabel();
}

void TLoomCustomDropDown::SetLabelMargin(int Value)
{
    FLabelMargin = Value;
    UpdateLabel();
}

void TLoomCustomDropDown::SetLabelTransparent(bool Value)
{
    FLabelTransparent = Value;
    UpdateLabel();
}

void TLoomCustomDropDown::SetLabelAlwaysEnabled(bool Value)
{
    FLabelAlwaysEnabled = Value;
    // True keeps the label enabled beside a disabled edit; false makes it take the edit's current
    // state.
    if (FLabel)
        FLabel->SetEnabled(Value || Enabled());
}

void TLoomCustomDropDown::SetLabelFont(const TFont &Value)
{
    if (!ParentFont())
        FLabelFont.Assign(Value);
}

void TLoomCustomDropDown::UpdateLabel()
{
    if (!FLabel)
        return;
    // The label is a sibling of the edit, not its child, so it has to follow when the edit moves
    // to another parent.
    if (Parent() && FLabel->Parent() != Parent())
        FLabel->SetParent(Parent());
    // Without a parent there are no coordinates to place it in; a later call does the work once
    // the edit has one.
    if (!FLabel->Parent())
        return;
    FLabel->SetTransparent(FLabelTransparent);
    FLabel->SetFont(ParentFont() ? *Font() : FLabelFont);
    QString caption = FLabel->Text();
    // The accelerator mark isn't drawn, so it mustn't count towards the width: "&Name" is measured
    // as "Name".
    caption.remove(u'&');
    // Measured with the label's real font, hence after SetFont above; a label without a widget
    // falls back to the default font.
    const int tw = QFontMetrics(FLabel->Widget() ? FLabel->Widget()->font() : QFont()).horizontalAdvance(caption);
    const TPoint at =
        DropLabelOrigin(FLabelPosition, BoundsRect(), tw, FLabel->Width(), FLabel->Height(), FLabelMargin);
    FLabel->SetBounds(at.X, at.Y, FLabel->Width(), FLabel->Height());
    // As a sibling, the label isn't hidden along with the edit, so its visibility is copied here.
    FLabel->SetVisible(Visible());
}

void TLoomCustomDropDown::DoLabelClick()
{
    if (OnLabelClick)
        OnLabelClick(this);
}

void TLoomCustomDropDown::DoLabelDblClick()
{
    if (OnLabelDblClick)
        OnLabelDblClick(this);
}
