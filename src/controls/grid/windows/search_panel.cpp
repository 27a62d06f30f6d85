#include "controls/grid/windows/search_panel.h"

#include "controls/grid/loom_string_grid.h"
#include "controls/style/loom_draw.h"

#include "platform/ui/messages.h"

#include <QPushButton>

void TRetEdit::KeyDown(WORD &Key, TShiftState Shift)
{
    if (Key == VK_RETURN) {
        const TNotifyEvent &handler = Shift.Contains(ssCtrl) ? OnCtrlReturn : OnReturn;
        Key = 0;
        if (handler)
            handler(this);
        return;
    }
    TEdit::KeyDown(Key, Shift);
}

void TRetEdit::KeyPress(QChar &Key)
{
    // The Enter that found a match must not reach the edit as a character.
    if (Key == QChar(13) || Key == QChar(10)) {
        Key = QChar(0);
        return;
    }
    TEdit::KeyPress(Key);
}

TSearchPanel::TSearchPanel(TLoomStringGrid *AGrid) : TPanel(AGrid), FGrid(AGrid)
{
    SetBevelOuter(bvNone);
    SetShowCaption(false);
    SetAlign(alBottom);
    SetHeight(PanelHeight);
    SetVisible(false);

    FEdit = new TRetEdit(this);
    FEdit->SetParent(this);
    FEdit->OnChange = [this](TObject *) { EditChanged(); };
    FEdit->OnReturn = [this](TObject *) {
        if (OnForwardClick)
            OnForwardClick(this);
    };
    FEdit->OnCtrlReturn = [this](TObject *) {
        if (OnBackwardClick)
            OnBackwardClick(this);
    };
    auto button = [this](TNotifyEvent TSearchPanel::*event) {
        auto *b = new TButton(this);
        b->SetParent(this);
        b->OnClick = [this, event](TObject *) {
            if (this->*event)
                (this->*event)(this);
        };
        return b;
    };
    FForwardButton = button(&TSearchPanel::OnForwardClick);
    FBackwardButton = button(&TSearchPanel::OnBackwardClick);
    FExitButton = button(&TSearchPanel::OnExitClick);
    FHiliteButton = new TButton(this);
    FHiliteButton->SetParent(this);
    FHiliteButton->Widget()->setCheckable(true);
    FHiliteButton->OnClick = [this](TObject *) {
        SetHiliteDown(!FHiliteDown);
        if (OnHighlightClick)
            OnHighlightClick(this);
    };
    FMatchCase = new TCheckBox(this);
    FMatchCase->SetParent(this);
    FForwardButton->SetEnabled(false);
    FBackwardButton->SetEnabled(false);
    FHiliteButton->SetEnabled(false);
    LayoutControls(false);
}

void TSearchPanel::SetHiliteDown(bool Value)
{
    FHiliteDown = Value;
    FHiliteButton->Widget()->setChecked(Value);
}

void TSearchPanel::SetColorTo(TColor Value)
{
    FColorTo = Value;
    Invalidate();
}

void TSearchPanel::LayoutControls(bool RightToLeft)
{
    const int W = Width();
    auto place = [&](TControl *c, int left, int top, int width, int height) {
        const int x = RightToLeft ? W - width - left : left;
        c->SetBounds(x, top, width, height);
    };
    place(FEdit, 25, 6, 110, FEdit->Height());
    place(FForwardButton, 140, 5, 90, 23);
    place(FBackwardButton, 235, 5, 90, 23);
    place(FExitButton, 5, 7, 14, 14);
    place(FHiliteButton, 330, 5, 90, 23);
    place(FMatchCase, FHiliteButton->Visible() ? 425 : 330, 8, FMatchCase->Width(), FMatchCase->Height());
}

void TSearchPanel::SetTexts(const QString &FindNext, const QString &FindPrev, const QString &MatchCaseText,
                            const QString &HighLight, const QString &HintFindNext, const QString &HintFindPrev,
                            const QString &HintClose, const QString &HintHighlight)
{
    FForwardButton->SetCaption(FindNext);
    FBackwardButton->SetCaption(FindPrev);
    FMatchCase->SetCaption(MatchCaseText);
    FHiliteButton->SetCaption(HighLight);
    auto hint = [](TControl *c, const QString &text) {
        c->SetHint(text);
        c->SetShowHint(!text.isEmpty());
    };
    hint(FForwardButton, HintFindNext);
    hint(FBackwardButton, HintFindPrev);
    hint(FExitButton, HintClose);
    hint(FHiliteButton, HintHighlight);
}

void TSearchPanel::EditChanged()
{
    const bool any = !FEdit->Text().isEmpty();
    FForwardButton->SetEnabled(any);
    FBackwardButton->SetEnabled(any);
    FHiliteButton->SetEnabled(any);
    if (OnEditChange)
        OnEditChange(this);
}

void TSearchPanel::Paint()
{
    TCanvas &C = *Canvas();
    const TRect R(0, 0, ClientWidth(), ClientHeight());
    if (FColorTo == clNone) {
        C.Brush()->SetStyle(bsSolid);
        C.Brush()->SetColor(Color());
        C.FillRect(R);
    } else {
        DrawGradient(C, Color(), FColorTo, 32, R, false);
    }
    C.Pen()->SetStyle(psSolid);
    C.Pen()->SetWidth(1);
    C.Pen()->SetColor(FGrid->GridLineColor());
    C.MoveTo(0, 0);
    C.LineTo(R.Right, 0);
}
