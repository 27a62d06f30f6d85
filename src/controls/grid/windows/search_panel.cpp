/*
 * Builds the search bar, draws its button pictures and turns user input into events, without
 * searching anything itself. Typing passes through EditChanged, which enables the buttons before
 * OnEditChange is raised; Enter and Ctrl+Enter are caught in the edit and raise the same events as
 * the two find buttons. The highlight state is held both in the panel and in its button, and
 * SetHiliteDown sets the two together. Positions come from LayoutControls, which has to run again
 * when the reading direction or the highlight button's visibility changes.
 */
#include "controls/grid/windows/search_panel.h"

#include "controls/grid/loom_string_grid.h"
#include "controls/grid/windows/loom_grid_button.h"
#include "controls/style/loom_draw.h"

#include "platform/ui/messages.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// The key colour around every glyph (the button leaves it out).
constexpr QRgb SearchGlyphKey = qRgb(255, 0, 255);

// The format has no alpha channel, so the key colour alone marks what is transparent. Every
// picture starts filled with it.
QImage SearchGlyphCanvas(int W, int H)
{
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(SearchGlyphKey);
    return img;
}

// A thick arrow, pointing down or up, in a 16 x 16 square.
QImage SearchArrowGlyph(bool Down, QColor Fill, QColor Edge)
{
    QImage img = SearchGlyphCanvas(16, 16);
    QPainter p(&img);
    QPolygon arrow;
    // Stem 6 wide, head 12 wide; drawn pointing down, mirrored for up.
    const QPoint pts[] = {{5, 2}, {10, 2}, {10, 8}, {14, 8}, {7, 14}, {8, 14}, {1, 8}, {5, 8}};
    // Pointing up, y becomes 15 - y: the tip at 14 moves to 1 and the stem's end at 2 moves to 13.
    for (QPoint pt : pts)
        arrow << (Down ? pt : QPoint(pt.x(), 15 - pt.y()));
    p.setPen(Edge);
    p.setBrush(Fill);
    p.drawPolygon(arrow);
    // The painter has to let go of the image before a pixel is written directly.
    p.end();
    // The bottom-left pixel must stay the key colour.
    img.setPixel(0, 15, SearchGlyphKey);
    return img;
}

// A cross of two 2-pixel strokes in a 10 x 10 square.
QImage SearchCrossGlyph(QColor Stroke)
{
    QImage img = SearchGlyphCanvas(10, 10);
    QPainter p(&img);
    p.setPen(QPen(Stroke, 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(1, 1, 8, 8);
    p.drawLine(8, 1, 1, 8);
    p.end();
    // The second stroke ends at (1, 8), right beside this corner, so the key colour is put back
    // here.
    img.setPixel(0, 9, SearchGlyphKey);
    return img;
}

// A marker stroke over a line of text: the highlight's picture.
QImage SearchMarkerGlyph(QColor Band, QColor Ink)
{
    QImage img = SearchGlyphCanvas(16, 16);
    QPainter p(&img);
    p.fillRect(QRect(1, 5, 14, 7), Band);
    p.setPen(Ink);
    // Three strokes standing for letters under the marker.
    p.drawLine(3, 7, 3, 10);
    p.drawLine(5, 7, 6, 10);
    p.drawLine(8, 7, 8, 10);
    p.drawLine(10, 7, 12, 10);
    // A one-pixel outline reaches one pixel beyond the rectangle's size, so 13 by 6 frames exactly
    // the 14 by 7 band filled above.
    p.drawRect(QRect(1, 5, 13, 6));
    p.end();
    img.setPixel(0, 15, SearchGlyphKey);
    return img;
}

} // namespace

void DrawSearchBarGlyph(const QString &Name, TBitmap &Out)
{
    // Makes the lookup ignore case.
    const QString n = Name.toUpper();
    const QColor grey(0xA0, 0xA0, 0xA0), greyEdge(0x80, 0x80, 0x80);
    const QColor blue(0x1E, 0x5A, 0xC8), blueEdge(0x0A, 0x28, 0x78);
    QImage img;
    if (n == QLatin1String("LSGARDOWN"))
        img = SearchArrowGlyph(true, blue, blueEdge);
    else if (n == QLatin1String("LSGARDOWND"))
        img = SearchArrowGlyph(true, grey, greyEdge);
    else if (n == QLatin1String("LSGARUP"))
        img = SearchArrowGlyph(false, blue, blueEdge);
    else if (n == QLatin1String("LSGARUPD"))
        img = SearchArrowGlyph(false, grey, greyEdge);
    else if (n == QLatin1String("LSGCLOSE"))
        img = SearchCrossGlyph(QColor(0x40, 0x40, 0x40));
    else if (n == QLatin1String("LSGCLOSEH"))
        img = SearchCrossGlyph(QColor(0xD0, 0x20, 0x20));
    else if (n == QLatin1String("LSGCLOSED"))
        img = SearchCrossGlyph(QColor(0x80, 0x00, 0x00));
    else if (n == QLatin1String("LSGHI"))
        img = SearchMarkerGlyph(QColor(0xFF, 0xE0, 0x30), QColor(0x20, 0x20, 0x20));
    else if (n == QLatin1String("LSGHID"))
        img = SearchMarkerGlyph(QColor(0xD8, 0xD8, 0xD8), grey);
    // No name matched: the target is emptied, so it does not keep an earlier picture.
    if (img.isNull()) {
        Out.LoadFromImage(QImage());
        return;
    }
    Out.LoadFromImage(img);
}

void TRetEdit::KeyDown(WORD &Key, TShiftState Shift)
{
    if (Key == VK_RETURN) {
        const TNotifyEvent &handler = Shift.Contains(ssCtrl) ? OnCtrlReturn : OnReturn;
        // Cleared before the handler is looked at, so Enter is used up even when no handler is
        // set.
        Key = 0;
        if (handler)
            handler(this);
        return;
    }
    TEdit::KeyDown(Key, Shift);
}

// Enter arrives here as character 13 and Ctrl+Enter as 10; both are dropped, after KeyDown has
// reported the key.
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
    // Should this bring on a Resize, the controls do not exist yet; FRightToLeft is still false,
    // so Resize leaves them alone.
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
    // Takes the event as a pointer to member, not its present value: the grid assigns the events
    // after construction, so each click has to look up the current handler.
    auto button = [this](TNotifyEvent TSearchPanel::*event, const char *glyph, const char *disabled) {
        auto *b = new TLoomGridButton(this);
        b->SetParent(this);
        b->SetShowHint(false);
        TBitmap bmp;
        // Goes before SetGlyph, which makes a grey disabled picture of its own when none is set.
        // The close button passes null and relies on that.
        if (disabled) {
            DrawSearchBarGlyph(QString::fromLatin1(disabled), bmp);
            b->SetGlyphDisabled(bmp);
        }
        DrawSearchBarGlyph(QString::fromLatin1(glyph), bmp);
        b->SetGlyph(bmp);
        if (event)
            b->OnClick = [this, event](TObject *) {
                if (this->*event)
                    (this->*event)(this);
            };
        return b;
    };
    FForwardButton = button(&TSearchPanel::OnForwardClick, "LSGARDOWN", "LSGARDOWND");
    FBackwardButton = button(&TSearchPanel::OnBackwardClick, "LSGARUP", "LSGARUPD");
    FExitButton = button(&TSearchPanel::OnExitClick, "LSGCLOSE", nullptr);
    {
        TBitmap bmp;
        DrawSearchBarGlyph(QStringLiteral("LSGCLOSEH"), bmp);
        FExitButton->SetGlyphHot(bmp);
        DrawSearchBarGlyph(QStringLiteral("LSGCLOSED"), bmp);
        FExitButton->SetGlyphDown(bmp);
    }
    // Passes no event, because the toggle needs a handler that updates the panel's state before
    // OnHighlightClick is raised.
    FHiliteButton = button(nullptr, "LSGHI", "LSGHID");
    FHiliteButton->SetStyle(tasCheck);
    FHiliteButton->OnClick = [this](TObject *) {
        // The button's own release already turned it; the click keeps the
        // bar's state with it (and a click by code turns both).
        SetHiliteDown(!FHiliteDown);
        if (OnHighlightClick)
            OnHighlightClick(this);
    };
    FMatchCase = new TCheckBox(this);
    FMatchCase->SetParent(this);
    // The edit starts empty, and there is nothing to find or mark until EditChanged sees text.
    FForwardButton->SetEnabled(false);
    FBackwardButton->SetEnabled(false);
    FHiliteButton->SetEnabled(false);
    LayoutControls(false);
}

// Sets the panel's flag and the button's look together. It does not raise OnHighlightClick, so a
// caller who wants the marks in the grid changed must do that as well.
void TSearchPanel::SetHiliteDown(bool Value)
{
    FHiliteDown = Value;
    FHiliteButton->SetDown(Value);
}

void TSearchPanel::SetColorTo(TColor Value)
{
    FColorTo = Value;
    Invalidate();
}

void TSearchPanel::Resize()
{
    TPanel::Resize();
    // Left to right, no position depends on the width, so nothing needs to move.
    if (FRightToLeft)
        LayoutControls(true);
}

void TSearchPanel::LayoutControls(bool RightToLeft)
{
    FRightToLeft = RightToLeft;
    const int W = Width();
    auto place = [&](TControl *c, int left, int top, int width, int height) {
        // Mirrors the distance from the edge: in a panel 600 wide the edit, 110 wide at left 25,
        // goes to 600 - 110 - 25 = 465 and ends 25 before the right edge.
        const int x = RightToLeft ? W - width - left : left;
        c->SetBounds(x, top, width, height);
    };
    place(FEdit, 25, 6, 110, FEdit->Height());
    place(FForwardButton, 140, 5, 90, 23);
    place(FBackwardButton, 235, 5, 90, 23);
    place(FExitButton, 5, 7, 14, 14);
    place(FHiliteButton, 330, 5, 90, 23);
    // Closes the gap a hidden highlight button leaves, so that button's visibility must be set
    // before this runs.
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
        // An empty text switches the hint off for that control, so clearing a setting also removes
        // a hint shown earlier.
        c->SetShowHint(!text.isEmpty());
    };
    hint(FForwardButton, HintFindNext);
    hint(FBackwardButton, HintFindPrev);
    hint(FExitButton, HintClose);
    hint(FHiliteButton, HintHighlight);
}

void TSearchPanel::EditChanged()
{
    // Spaces count as text; only a fully empty edit disables the buttons.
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
    // Without a second colour the panel gets a plain fill in place of the gradient.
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
    // The line along the top edge divides the bar from the cells. It is drawn after the
    // background, which would otherwise cover it.
    C.MoveTo(0, 0);
    C.LineTo(R.Right, 0);
}
