// The search bar: where its controls sit, which buttons are enabled, the
// edit's colour on a miss, Enter / Ctrl+Enter, the highlight toggle and the
// close button.

#include "controls/grid/grid_fixture.h"

#include "controls/grid/core/grid_settings.h"
#include "controls/grid/windows/loom_grid_button.h"
#include "controls/grid/windows/search_panel.h"

#include "platform/ui/messages.h"

#include <QImage>
#include <QWidget>

using namespace cgridtest;

namespace {

// Drives the grid's search bar through its own controls and checks the effect on the grid, the
// panel and the painted pixels. SetUp fills three cells so that "alpha" matches twice when case is
// ignored, makes the search footer visible and only then fetches the panel that the tests use.
// Text set by TypeIn starts a search at once, and Enter moves from the match found there, so a
// test has to type before it steps. Painted and CountRgb turn a control into an image and count
// the pixels of one exact colour.
class SearchBar : public GridTest<TLoomStringGrid>
{
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        Grid->SetBounds(0, 0, 560, 300);
        Grid->SetColCount(4);
        Grid->SetRowCount(8);
        Grid->SetCells(2, 2, QStringLiteral("alpha"));
        Grid->SetCells(1, 5, QStringLiteral("Alpha beta"));
        Grid->SetCells(3, 6, QStringLiteral("gamma"));
        Grid->SearchFooter()->SetFindNextCaption(QStringLiteral("Find &next"));
        Grid->SearchFooter()->SetVisible(true);
        Panel = Grid->SearchPanel();
        ASSERT_NE(Panel, nullptr);
    }
    void TypeIn(const QString &text) { Panel->Edit()->SetText(text); }
    // Hands the key straight to the edit's key handler, so the test needs neither focus nor a
    // shown form. Ctrl alone decides the direction: without it the search goes forward, with it
    // backward.
    void Enter(bool ctrl)
    {
        WORD key = VK_RETURN;
        Panel->Edit()->KeyDownFor(key, ctrl ? TShiftState{ssCtrl} : TShiftState{});
    }
    TSearchPanel *Panel = nullptr;
};

// What a control paints, as the screen would show it.
QImage Painted(TControl *c)
{
    QWidget *w = c->Handle();
    QImage image(w->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    w->render(&image);
    return image;
}

// The mask drops the alpha byte on both sides, so only red, green and blue are compared. Each
// comparison adds 0 or 1 to the count.
int CountRgb(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

// The expected positions form a chain with gaps of 5: the edit covers 25 to 135, the next button
// starts at 140 and ends at 230, the previous button starts at 235, the highlight button at 330
// and the case box at 425.
TEST_F(SearchBar, ControlsSitWhereTheBarPutsThem)
{
    struct Where
    {
        TControl *control;
        int left, top, width;
    } table[] = {
        {Panel->Edit(), 25, 6, 110},          {Panel->ForwardButton(), 140, 5, 90},
        {Panel->BackwardButton(), 235, 5, 90}, {Panel->ExitButton(), 5, 7, 14},
        {Panel->HiliteButton(), 330, 5, 90},   {Panel->MatchCase(), 425, 8, -1},
    };
    for (const Where &w : table) {
        EXPECT_EQ(w.control->Left(), w.left);
        EXPECT_EQ(w.control->Top(), w.top);
        // A width of -1 in the table means the width is not checked, which is the case for the
        // match-case box.
        if (w.width > 0) {
            EXPECT_EQ(w.control->Width(), w.width);
        }
    }
    EXPECT_EQ(Panel->ForwardButton()->Caption(), QStringLiteral("Find &next"));
    // Without the highlight button the case box moves up into its place, from 425 to 330.
    Grid->SearchFooter()->SetShowHighLight(false);
    EXPECT_EQ(Panel->MatchCase()->Left(), 330);
}

TEST_F(SearchBar, ButtonsFollowTheEditAndAMissTurnsItRed)
{
    EXPECT_FALSE(Panel->ForwardButton()->Enabled());
    // "alp" also finds "Alpha beta", because case is ignored until the case box is checked.
    TypeIn(QStringLiteral("alp"));
    EXPECT_TRUE(Panel->ForwardButton()->Enabled());
    EXPECT_TRUE(Panel->BackwardButton()->Enabled());
    EXPECT_TRUE(Panel->HiliteButton()->Enabled());
    // Column by column: (1,5) comes before (2,2).
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_EQ(Grid->Row(), 5);
    EXPECT_EQ(Panel->Edit()->Color(), clWindow);
    TypeIn(QStringLiteral("zzz"));
    // TColor keeps red in its lowest byte, so 0x0000FF is red here, whereas in a QRgb it would be
    // blue.
    EXPECT_EQ(Panel->Edit()->Color(), TColor(0x0000FF));
    TypeIn(QString());
    EXPECT_EQ(Panel->Edit()->Color(), clWindow);
    EXPECT_FALSE(Panel->ForwardButton()->Enabled());
}

// Typing lands on (1,5), Enter goes on to (2,2) and Ctrl+Enter returns to (1,5). The recorded
// actions show that typing counts as a find-first and is reported through the same event.
TEST_F(SearchBar, EnterFindsNextAndCtrlEnterPrevious)
{
    std::vector<TSearchAction> actions;
    Grid->OnSearchFooterAction = [&](TObject *, const QString &, int, int, TSearchAction a) { actions.push_back(a); };
    TypeIn(QStringLiteral("alpha"));
    EXPECT_EQ(Grid->Row(), 5);
    Enter(false);
    EXPECT_EQ(Grid->Col(), 2);
    EXPECT_EQ(Grid->Row(), 2);
    Enter(true);
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_EQ(Grid->Row(), 5);
    EXPECT_EQ(actions, (std::vector<TSearchAction>{saFindFirst, saFindNext, saFindPrevious}));
    // With case respected only (1,5) holds "Alpha". Typing finds it, and the next search has
    // nowhere to go: it reports -1 instead of wrapping round to the same cell.
    Panel->MatchCase()->SetChecked(true);
    TypeIn(QStringLiteral("Alpha"));
    Enter(false);
    EXPECT_EQ(Grid->SearchCell().X, -1);
}

TEST_F(SearchBar, HighlightToggleAndClose)
{
    TypeIn(QStringLiteral("mm"));
    Panel->HiliteButton()->OnClick(Panel->HiliteButton());
    EXPECT_TRUE(Panel->HiliteDown());
    // While the toggle is down the marks are part of the text that Cells returns, so code reading
    // the cell sees the tags. The second click has to give back the plain "gamma".
    EXPECT_EQ(Grid->Cells(3, 6), QStringLiteral("ga<hi>mm</hi>a"));
    Panel->HiliteButton()->OnClick(Panel->HiliteButton());
    EXPECT_EQ(Grid->Cells(3, 6), QStringLiteral("gamma"));
    bool closed = false;
    Grid->OnSearchFooterClose = [&](TObject *) { closed = true; };
    Panel->ExitButton()->OnClick(Panel->ExitButton());
    EXPECT_TRUE(closed);
    EXPECT_FALSE(Grid->SearchFooter()->Visible());
    EXPECT_FALSE(Panel->Visible());
}

TEST_F(SearchBar, ButtonsShowTheirPicturesByState)
{
    const QRgb arrowBlue = qRgb(0x1E, 0x5A, 0xC8), arrowGrey = qRgb(0xA0, 0xA0, 0xA0);
    const QRgb marker = qRgb(0xFF, 0xE0, 0x30), closeInk = qRgb(0x40, 0x40, 0x40), closeHot = qRgb(0xD0, 0x20, 0x20);
    // Nothing to find yet: the arrows are grey, the marker is not yellow.
    for (TControl *b : {static_cast<TControl *>(Panel->ForwardButton()), static_cast<TControl *>(Panel->BackwardButton())}) {
        const QImage off = Painted(b);
        EXPECT_GT(CountRgb(off, arrowGrey), 20);
        EXPECT_EQ(CountRgb(off, arrowBlue), 0);
    }
    EXPECT_EQ(CountRgb(Painted(Panel->HiliteButton()), marker), 0);
    TypeIn(QStringLiteral("alp"));
    for (TControl *b : {static_cast<TControl *>(Panel->ForwardButton()), static_cast<TControl *>(Panel->BackwardButton())})
        EXPECT_GT(CountRgb(Painted(b), arrowBlue), 20);
    EXPECT_GT(CountRgb(Painted(Panel->HiliteButton()), marker), 20);
    // The arrows point the way they search: the blue of "next" is heavier at
    // its bottom (the arrow head), that of "previous" at its top.
    auto headLow = [&](TControl *b) {
        const QImage img = Painted(b);
        // Splits the rows at half the height and counts the blue in each half. In an image 22 rows
        // high, rows 0 to 10 count as top and 11 to 21 as bottom; the heavier half holds the arrow
        // head.
        int top = 0, bottom = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) == (arrowBlue & 0xFFFFFF))
                    (y < img.height() / 2 ? top : bottom)++;
        return bottom > top;
    };
    EXPECT_TRUE(headLow(Panel->ForwardButton()));
    EXPECT_FALSE(headLow(Panel->BackwardButton()));
    // The close cross turns red under the mouse.
    EXPECT_GT(CountRgb(Painted(Panel->ExitButton()), closeInk), 6);
    EXPECT_EQ(CountRgb(Painted(Panel->ExitButton()), closeHot), 0);
    // The hover message is sent directly, so the result does not depend on where the real mouse
    // pointer stands.
    Panel->ExitButton()->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_GT(CountRgb(Painted(Panel->ExitButton()), closeHot), 6);
    Panel->ExitButton()->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(CountRgb(Painted(Panel->ExitButton()), closeHot), 0);
    // Every picture keeps its transparent corner; an unknown name draws none.
    for (const char *name : {"LSGARDOWN", "LSGARDOWND", "LSGARUP", "LSGARUPD", "LSGCLOSE", "LSGCLOSEH", "LSGCLOSED",
                             "LSGHI", "LSGHID"}) {
        // A new bitmap for each name, so that the check for emptiness cannot be satisfied by the
        // picture drawn before.
        TBitmap bmp;
        DrawSearchBarGlyph(QString::fromLatin1(name), bmp);
        ASSERT_FALSE(bmp.Empty()) << name;
        const QImage img = bmp.ToImage();
        EXPECT_EQ(img.pixel(0, img.height() - 1) & 0xFFFFFF, 0xFF00FFu) << name;
    }
    TBitmap none;
    DrawSearchBarGlyph(QStringLiteral("LSGNOTHING"), none);
    EXPECT_TRUE(none.Empty());
}

TEST_F(SearchBar, TheCaptionsLettersPressTheButtons)
{
    // The form has to be shown first, since a button out of sight does not answer its letter, as
    // the end of this test checks.
    Form->Show();
    TypeIn(QStringLiteral("alpha"));
    ASSERT_EQ(Grid->Row(), 5);
    // Alt+N, as the form hands a letter no control took to its controls.
    Panel->Perform(CM_DIALOGCHAR, u'n', 0);
    EXPECT_EQ(Grid->Col(), 2);
    EXPECT_EQ(Grid->Row(), 2);
    // A disabled button does not answer its letter.
    TypeIn(QString());
    // Sent through WindowProc with a message of our own, because the answer is read from Result:
    // it stays 0 when the button does not take the letter.
    TMessage m{CM_DIALOGCHAR, u'n', 0, 0};
    Panel->ForwardButton()->WindowProc(m);
    EXPECT_EQ(m.Result, 0);
    // Nor does the button of a bar out of sight.
    TypeIn(QStringLiteral("alpha"));
    // The text typed just before enables the button again, so the hidden form is the only reason
    // left for it to refuse.
    Form->Hide();
    m.Result = 0;
    Panel->ForwardButton()->WindowProc(m);
    EXPECT_EQ(m.Result, 0);
}

TEST_F(SearchBar, RightToLeftTheControlsHangFromTheRightEdge)
{
    Grid->Handle()->setLayoutDirection(Qt::RightToLeft);
    ASSERT_TRUE(Grid->UseRightToLeftAlignment());
    // The bar is hidden and shown again after the direction changes, so that its controls are laid
    // out anew, and the panel is fetched again afterwards.
    Grid->SearchFooter()->SetVisible(false);
    Grid->SearchFooter()->SetVisible(true);
    Panel = Grid->SearchPanel();
    // Measures from the panel's right edge to the control's right edge. In a panel 560 wide, a
    // button 90 wide with Left at 330 has a gap of 140, the same number as its Left in
    // left-to-right reading.
    auto rightEdgeGap = [&](TControl *c) { return Panel->Width() - c->Left() - c->Width(); };
    EXPECT_EQ(rightEdgeGap(Panel->Edit()), 25);
    EXPECT_EQ(rightEdgeGap(Panel->ForwardButton()), 140);
    EXPECT_EQ(rightEdgeGap(Panel->ExitButton()), 5);
    EXPECT_EQ(rightEdgeGap(Panel->HiliteButton()), 330);
    // A wider grid moves them along.
    Grid->SetBounds(0, 0, 520, 300);
    // The grid went from 560 to 520 wide, so each Left has to shift with the right edge for these
    // gaps to stay as they were.
    EXPECT_EQ(rightEdgeGap(Panel->ForwardButton()), 140);
    EXPECT_EQ(rightEdgeGap(Panel->BackwardButton()), 235);
}

} // namespace
