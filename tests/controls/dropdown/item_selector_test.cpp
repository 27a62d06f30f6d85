// The item selector: layout in columns, selection and hot rules, incremental
// lookup over mini-HTML captions, scrolling and the appearance presets.

#include "dropdown_test_util.h"

#include "controls/editors/lists/item_selector.h"

#include "platform/gfx/bitmap.h"
#include "platform/rtl/exceptions.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace dropdowntest;

namespace {

// Hands the message straight to the control, so no real pointer is needed; x and y are in that
// control's own coordinates. Only a press carries the left-button flag, so a move counts as
// hovering and not as dragging.
void SendMouse(TControl *c, UINT msg, int x, int y)
{
    c->Perform(msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
}

// Each test gets a fresh form with an empty selector of 300 by 200. Items are added through
// AddItems or directly, then the test works on the selector for selection, lookup and scrolling,
// or on its inner panel for item rectangles, the hot item, mouse messages and drawing. Both sides
// share one selection and one hot item, which are read back from the selector.
class ItemSelector : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Sel = new TLoomCustomItemSelector(Form);
        Sel->SetParent(Form);
        Sel->SetBounds(0, 0, 300, 200);
        // The sender must be the selector itself, also when the click went to its inner panel.
        Sel->OnItemSelect = [this](TObject *s) {
            EXPECT_EQ(s, Sel);
            ++Selects;
        };
    }
    void TearDown() override { delete Form; }
    void AddItems(std::initializer_list<const char *> captions)
    {
        for (const char *c : captions)
            Sel->Items()->Add()->SetCaption(QString::fromUtf8(c));
    }

    TForm *Form = nullptr;
    TLoomCustomItemSelector *Sel = nullptr;
    int Selects = 0;
};

TEST_F(ItemSelector, FiveItemsInTwoColumnsTakeThreeRows)
{
    Sel->SetColumns(2);
    AddItems({"one", "two", "three", "four", "five"});
    TCustomItemSelector *p = Sel->Panel();
    const TRect first = p->GetItemRect(0);
    // The size of an item depends on the font, so it is taken from the first item and the other
    // places are worked out from it.
    const int w = first.Width(), h = first.Height();
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    EXPECT_EQ(first.Left, 2);
    EXPECT_EQ(first.Top, 2);
    // Row by row, left to right.
    const TPoint expected[] = {{2, 2}, {2 + w, 2}, {2, 2 + h}, {2 + w, 2 + h}, {2, 2 + 2 * h}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(p->GetItemRect(i).Left, expected[i].X) << i;
        EXPECT_EQ(p->GetItemRect(i).Top, expected[i].Y) << i;
    }
    // Five items in two columns need three rows, the last one half filled. The 4 added each way is
    // the margin of 2 on both sides.
    EXPECT_EQ(Sel->GetPanelSize(), TSize(2 * w + 4, 3 * h + 4));
    // Both the first index past the end and a negative one give this rectangle of -1, so a caller
    // can tell that there is no such item.
    EXPECT_EQ(p->GetItemRect(5), TRect(-1, -1, -1, -1));
    EXPECT_EQ(p->GetItemRect(-1), TRect(-1, -1, -1, -1));
}

TEST_F(ItemSelector, NoItemsGiveTheSmallPanelAndNothingToFind)
{
    // Without items there is nothing to measure, and the panel falls back to this fixed size.
    EXPECT_EQ(Sel->GetPanelSize(), TSize(100, 50));
    EXPECT_EQ(Sel->GetVisibleItemCount(), 0);
    EXPECT_FALSE(Sel->LookupItem(QStringLiteral("A")));
    Sel->SelectFirst();
    Sel->SelectLast();
    EXPECT_EQ(Sel->ItemIndex(), -1);
    EXPECT_EQ(Selects, 0);
}

TEST_F(ItemSelector, DisabledItemsAreNeverSelectedNorHot)
{
    AddItems({"a", "b", "c"});
    Sel->Items()->Items(1)->SetEnabled(false);
    Sel->SetItemIndex(0);
    Sel->Panel()->SetItemHot(0);
    // The set-up above has already raised the count, so it is cleared to count only the refused
    // attempts that follow.
    Selects = 0;
    Sel->SetItemIndex(1);
    Sel->Panel()->SetItemHot(1);
    EXPECT_EQ(Sel->ItemIndex(), 0);
    EXPECT_EQ(Sel->ItemHot(), 0);
    // A step onto the disabled item is refused, not skipped.
    Sel->SelectNext();
    // Item 2 is enabled and would be next, but the step tries index 1 only and gives up there.
    EXPECT_EQ(Sel->ItemIndex(), 0);
    EXPECT_EQ(Selects, 0);
    // A click on it selects nothing; a move over it clears the hot item.
    const TRect r = Sel->Panel()->GetItemRect(1);
    SendMouse(Sel->Panel(), WM_LBUTTONDOWN, r.Left + 1, r.Top + 1);
    EXPECT_EQ(Sel->ItemIndex(), 0);
    SendMouse(Sel->Panel(), WM_MOUSEMOVE, r.Left + 1, r.Top + 1);
    // Differs from SetItemHot(1) above, which left item 0 hot: the pointer has really left item 0,
    // so nothing may stay hot.
    EXPECT_EQ(Sel->ItemHot(), -1);
}

TEST_F(ItemSelector, SelectingTheSelectedItemTellsAgain)
{
    AddItems({"a", "b"});
    Sel->SetItemIndex(1);
    Sel->SetItemIndex(1);
    // Two assignments, two notices. The image picker in image_picker_test.cpp does the opposite
    // and stays silent when the current index is set again.
    EXPECT_EQ(Selects, 2);
    Sel->SetItemIndex(-1);
    EXPECT_EQ(Sel->ItemIndex(), -1);
    EXPECT_EQ(Selects, 2) << "no item: no notice";
}

TEST_F(ItemSelector, SteppingAndHotStepping)
{
    AddItems({"a", "b", "c"});
    // A lambda cannot capture a member by name, so the pointer is copied into a local first.
    TLoomCustomItemSelector *sel = Sel;
    // The steps run in order, each from where the one before ended. The start is -1, from which a
    // step back lands on 0; the fourth step finds no item after 2 and stays there.
    const std::pair<std::function<void()>, int> steps[] = {
        {[sel] { sel->SelectPrevious(); }, 0}, {[sel] { sel->SelectNext(); }, 1},
        {[sel] { sel->SelectNext(); }, 2},     {[sel] { sel->SelectNext(); }, 2},
        {[sel] { sel->SelectFirst(); }, 0},    {[sel] { sel->SelectLast(); }, 2},
        {[sel] { sel->SelectPrevious(); }, 1}};
    for (const auto &[op, index] : steps) {
        op();
        EXPECT_EQ(Sel->ItemIndex(), index);
    }
    // The hot item starts at -1 even though item 1 is selected, so the first step makes item 0
    // hot.
    Sel->HotNext();
    EXPECT_EQ(Sel->ItemHot(), 0);
    Sel->HotNext();
    Sel->HotNext();
    Sel->HotNext();
    // Three more steps from 0 go to 1, to 2 and then nowhere, as there is no wrap to the start.
    EXPECT_EQ(Sel->ItemHot(), 2);
    Sel->HotPrevious();
    EXPECT_EQ(Sel->ItemHot(), 1);
    EXPECT_EQ(Sel->ItemIndex(), 1) << "hot moves leave the selection";
}

TEST_F(ItemSelector, LookupStripsTagsAndComparesUpperCase)
{
    AddItems({"green", "  <b>red</b> line", "reddish"});
    struct Case
    {
        const char *Key;
        bool Found;
        // Checked only when Found is true; the value in the other rows has no meaning.
        int Index;
    };
    // The caption is put in upper case but the key is not, so "re" finds nothing. Item 1 is
    // compared as "RED LINE", without its leading spaces and tags. "RE" fits items 1 and 2 and the
    // first wins; "REDD" fits only "REDDISH", item 2.
    const Case cases[] = {{"RE", true, 1}, {"re", false, 1}, {"RED L", true, 1}, {"REDD", true, 2},
                          {"G", true, 0},  {"X", false, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(Sel->LookupItem(QString::fromLatin1(c.Key)), c.Found) << c.Key;
        if (c.Found) {
            EXPECT_EQ(Sel->ItemIndex(), c.Index) << c.Key;
        }
    }
}

TEST_F(ItemSelector, MouseSelectsAndMakesHot)
{
    AddItems({"a", "b"});
    Sel->Items()->Items(1)->SetHint(QStringLiteral("second"));
    const TRect r = Sel->Panel()->GetItemRect(1);
    SendMouse(Sel->Panel(), WM_MOUSEMOVE, r.Left + 2, r.Top + 2);
    EXPECT_EQ(Sel->ItemHot(), 1);
    // The panel takes over the hint of the item under the pointer.
    EXPECT_EQ(Sel->Panel()->Hint(), QStringLiteral("second"));
    SendMouse(Sel->Panel(), WM_LBUTTONDOWN, r.Left + 2, r.Top + 2);
    EXPECT_EQ(Sel->ItemIndex(), 1);
    // One notice, from the click; the move before it made the item hot without selecting it.
    EXPECT_EQ(Selects, 1);
    // Far below the two items, so the point hits none of them and the hot item is cleared.
    SendMouse(Sel->Panel(), WM_MOUSEMOVE, 99, 2000);
    EXPECT_EQ(Sel->ItemHot(), -1);
}

TEST_F(ItemSelector, LayoutsPlaceTheColourBoxAndCaption)
{
    Sel->SetSelectorType(stColor);
    AddItems({"x"});
    // Taken in the layout the selector starts with, the caption beside the box, as the measure for
    // the comparison below.
    const TSize captionRight = Sel->GetPanelSize();
    Sel->SetItemLayout(ilCaptionBottom);
    // Lays the items out for the new setting, so it has to come before the size is read.
    Sel->UpdateSelectorPanel();
    const TSize captionBottom = Sel->GetPanelSize();
    // Beside: box + gap + text wide; below: box + gap + text high.
    EXPECT_GT(captionRight.cx, captionBottom.cx);
    EXPECT_GT(captionBottom.cy, captionRight.cy);
    const TRect r = Sel->Panel()->GetItemRect(0);
    // Box 14, gap 4 and at least 8 for the text make 26; the text's real height depends on the
    // font.
    EXPECT_GE(r.Height(), 14 + 4 + 8);
    // An item size handler decides alone.
    Sel->OnItemSize = [](TObject *, TSize &s) { s = TSize(30, 0); };
    Sel->UpdateSelectorPanel();
    // Exactly the width from the handler: neither the box nor the caption adds to it.
    EXPECT_EQ(Sel->Panel()->GetItemRect(0).Width(), 30);
    EXPECT_EQ(Sel->GetVisibleItemCount(), 0) << "items without height must not divide by zero";
}

// Caption below: the colour box first, then the caption with the caption
// gap (4) between them; caption above: the other way round. Judged by the
// pixels of the item drawn: the box's red rows and the caption's ink rows.
TEST_F(ItemSelector, ACaptionBelowOrAboveTheColourBoxKeepsTheGap)
{
    Sel->SetSelectorType(stColor);
    AddItems({"Wx"});
    // Red is the mark by which the box is found among the pixels later on.
    Sel->Items()->Items(0)->SetColor(clRed);
    constexpr int gap = 4;
    for (const TItemLayout layout : {ilCaptionBottom, ilCaptionTop}) {
        SCOPED_TRACE(layout == ilCaptionBottom ? "caption below" : "caption above");
        Sel->SetItemLayout(layout);
        Sel->UpdateSelectorPanel();
        const TRect r = Sel->Panel()->GetItemRect(0);
        TBitmap bitmap(r.Right + 4, r.Bottom + 4);
        // The ground must be light and free of red, or it would be taken for the box or for
        // caption ink.
        bitmap.Canvas()->Brush()->SetColor(clWhite);
        bitmap.Canvas()->FillRect(TRect(0, 0, r.Right + 4, r.Bottom + 4));
        Sel->Panel()->DrawItem(0, *bitmap.Canvas());
        // A fixed pixel format lets each pixel be compared directly with a qRgb value.
        const QImage img = bitmap.Image().convertToFormat(QImage::Format_RGB32);
        // The rows of the box (red inside its black outline) and of the ink
        // outside them (the caption).
        int boxTop = -1, boxBottom = -1;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (img.pixel(x, y) == qRgb(255, 0, 0)) {
                    // Only the inside of the box is red, so its outline lies one row above the
                    // first red row and one row below the last.
                    if (boxTop < 0)
                        boxTop = y - 1; // the outline
                    boxBottom = y + 1;
                }
        // Also fails when no red was found, since boxTop is then still -1.
        ASSERT_GE(boxTop, r.Top);
        int inkTop = -1, inkBottom = -1;
        for (int y = r.Top; y < r.Bottom; ++y) {
            // The box has a black outline that would pass for ink, so its rows are left out.
            if (y >= boxTop && y <= boxBottom)
                continue;
            // Only dark pixels count as ink, so the faint edges of smoothed letters do not shift
            // the rows found.
            for (int x = r.Left; x < r.Right; ++x)
                if (qGray(img.pixel(x, y)) < 100) {
                    if (inkTop < 0)
                        inkTop = y;
                    inkBottom = y;
                }
        }
        ASSERT_GE(inkTop, 0) << "the caption is drawn";
        // Counts the empty rows between the two parts. With a box down to row 16 and ink from row
        // 21, 21 - 17 = 4, which is just enough.
        if (layout == ilCaptionBottom)
            EXPECT_GE(inkTop - (boxBottom + 1), gap) << "below the box, past the gap: box to " << boxBottom
                                                     << ", caption from " << inkTop;
        else
            EXPECT_GE(boxTop - (inkBottom + 1), gap) << "above the box, before the gap: caption to " << inkBottom
                                                     << ", box from " << boxTop;
    }
}

TEST_F(ItemSelector, ScrollingBringsTheSelectedItemIntoView)
{
    Sel->SetBounds(0, 0, 120, 60);
    for (int i = 0; i < 30; ++i)
        Sel->Items()->Add()->SetCaption(QStringLiteral("item %1").arg(i));
    // The scroll positions below mean nothing unless the 30 items overflow the height of 60.
    ASSERT_TRUE(Sel->VertScrollBarVisible());
    Sel->SetItemIndex(29);
    const TRect r = Sel->Panel()->GetItemRect(29);
    // Scrolling goes only as far as needed: the item ends flush with the lower edge of the 60
    // pixel high client area.
    EXPECT_EQ(r.Bottom - Sel->ScrollPos(), 60) << "the last item's bottom at the client's bottom " << Sel->Height() << " " << Sel->Panel()->Height() << " " << r.Bottom;
    Sel->SetItemIndex(0);
    // Item rectangles are in panel coordinates and do not move with scrolling, so r, taken while
    // scrolled down, can still be compared with item 0.
    EXPECT_EQ(r.Top, Sel->Panel()->GetItemRect(0).Top + 29 * r.Height());
    // Item 0 begins below the panel's margin of 2, so the position ends at 2 and not at 0.
    EXPECT_EQ(Sel->ScrollPos(), 2) << "the item's top at the client's top";
    EXPECT_GT(Sel->GetVisibleItemCount(), 0);
}

TEST(ItemSelectorPanel, OnlyAContainerMayOwnIt)
{
    TForm *form = CreateNewForm<TForm>(nullptr);
    try {
        // The constructor is expected to throw, so the next line runs only if a plain form was
        // accepted as the owner.
        TCustomItemSelector bad(form);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid parent"));
    }
    // Placed after the try block so that the form is freed with or without the expected exception.
    delete form;
}

TEST(ItemAppearance, PresetsAndCopying)
{
    TItemAppearance a;
    EXPECT_EQ(a.ColorStyle(), scOffice2007);
    EXPECT_EQ(a.ColorHot, RGB(0xFD, 0xFF, 0xD7));
    EXPECT_EQ(a.ColorMirrorSelectedTo, RGB(0xF9, 0xE3, 0x68));
    EXPECT_EQ(a.Font()->Name(), QStringLiteral("Tahoma"));
    a.ColorHot = clRed;
    a.SetColorStyle(scOffice2007);
    EXPECT_EQ(a.ColorHot, clRed) << "the current style changes nothing";
    // The custom style has no preset of its own, so the red set by hand survives the change.
    a.SetColorStyle(scCustom);
    EXPECT_EQ(a.ColorHot, clRed);
    // A change to a style with a preset loads it, and the hand-set red is lost.
    a.SetColorStyle(scWindows7);
    EXPECT_EQ(a.ColorHot, RGB(0xDC, 0xEB, 0xFC));
    EXPECT_EQ(a.ColorMirrorHot, clNone);

    // A source of another style brings its preset over the copied colours;
    // the texts and plain borders come after it.
    TItemAppearance src;
    src.SetColorStyle(scWindowsVista);
    // The colours must be set after the style, because setting the style would overwrite them with
    // its preset.
    src.ColorHot = clRed;
    src.ColorHotText = clBlue;
    src.BorderColorSelected = clGreen;
    TItemAppearance target;
    // The target still has the Office 2007 style, so taking over the Vista style loads that
    // preset. The red hot colour is replaced by it, while the blue text and the green border get
    // through.
    target.Assign(&src);
    EXPECT_EQ(target.ColorStyle(), scWindowsVista);
    EXPECT_EQ(target.ColorHot, RGB(0xF1, 0xF8, 0xFD));
    EXPECT_EQ(target.ColorHotText, clBlue);
    EXPECT_EQ(target.BorderColorSelected, clGreen);
    // Same style: the copied colours stay.
    TItemAppearance same;
    same.SetColorStyle(scWindowsVista);
    // Both already have the Vista style, so no preset is loaded and the red arrives.
    same.Assign(&src);
    EXPECT_EQ(same.ColorHot, clRed);
}

TEST(ItemAppearance, ComponentStyles)
{
    struct Case
    {
        TLoomStyle Style;
        TColor Hot, Border, Top, SelectedText;
    };
    const Case cases[] = {
        {tsOffice2003Blue, RGB(0xFF, 0xFD, 0xEB), RGB(0xFE, 0xAE, 0x42), clNone, clBlack},
        {tsOffice2007Luna, RGB(0xFF, 0xFD, 0xEB), RGB(0xFE, 0xAE, 0x42), RGB(0xFF, 0xFE, 0xF4), clBlack},
        {tsWindowsXP, RGB(0xC6, 0xD3, 0xEF), clHighlight, clNone, clHighlightText},
        {tsWindowsVista, RGB(0xF9, 0xFD, 0xFF), RGB(0x9A, 0xDF, 0xFE), RGB(0xF6, 0xFB, 0xFD), clBlack},
        {tsTerminal, RGB(0xC0, 0xC0, 0xC0), RGB(0x80, 0x80, 0x80), clNone, clHighlightText},
        {tsOffice2010Black, RGB(0xFD, 0xF9, 0xD9), RGB(0xC2, 0x8A, 0x30), clNone, clBlack},
    };
    for (const Case &c : cases) {
        TItemAppearance a;
        // Set to a colour beforehand so that the clNone expected at the end shows that the call
        // itself resets it.
        a.BorderColorHot = clRed;
        ApplyStyleToItemAppearance(&a, c.Style);
        EXPECT_EQ(a.ColorHot, c.Hot) << int(c.Style);
        EXPECT_EQ(a.BorderColor, c.Border) << int(c.Style);
        EXPECT_EQ(a.BorderColorTop, c.Top) << int(c.Style);
        EXPECT_EQ(a.ColorSelectedText, c.SelectedText) << int(c.Style);
        EXPECT_EQ(a.BorderColorHot, clNone);
    }
    TItemAppearance keep;
    keep.ColorHot = clRed;
    // The custom style leaves a hand-set colour alone.
    ApplyStyleToItemAppearance(&keep, tsCustom);
    // A null appearance has to be accepted and ignored; the test passes here simply by going on.
    ApplyStyleToItemAppearance(nullptr, tsWindows7);
    EXPECT_EQ(keep.ColorHot, clRed);
}

} // namespace
