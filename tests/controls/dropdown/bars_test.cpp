// The header and footer bars of the pop-up: button layout, closing buttons,
// button heights, the size grip and the checked list.

#include "dropdown_test_util.h"

#include "controls/editors/dropdown/dropdown_bars.h"
#include "controls/editors/dropdown/dropdown_edit.h"

#include "platform/rtl/exceptions.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

using namespace dropdowntest;

namespace {

// Each test gets a shown form with one drop-down edit. Header and footer are configured through
// DropDownHeader() and DropDownFooter() while the pop-up is closed, and the live bars are then
// reached through the pop-up's form once ShowDropDown() has run. To see a changed setting, a test
// closes and opens again. Clicks arrive through the edit's events and are collected as button
// indexes. The checked list at the end is tested without this fixture.
class DropDownBars : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Edit = new TLoomDropDownEdit(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 200, 21);
        Edit->SetDropDownWidth(240);
        Edit->SetDropDownHeight(160);
        // A fixed 2000 x 2000 screen keeps the pop-up's placement independent of the machine
        // running the test.
        Edit->ScreenQuery = [](TPoint) { return TDropDownScreen{2000, TRect(0, 0, 2000, 2000)}; };
        Edit->OnDropDownFooterButtonClick = [this](TObject *, int i) { FooterClicks.push_back(i); };
        Edit->OnDropDownHeaderButtonClick = [this](TObject *, int i) { HeaderClicks.push_back(i); };
        Form->Show();
    }
    // Edit was created with Form as owner and parent, so it gets no delete of its own.
    void TearDown() override { delete Form; }
    // Goes through DropDownForm() without a null check, so call it only after the pop-up has been
    // opened. Footer() has the same precondition.
    TLoomHeader *Header() const { return Edit->DropDownForm()->Header; }
    TLoomFooter *Footer() const { return Edit->DropDownForm()->Footer; }

    TStillClock Clock;
    TForm *Form = nullptr;
    TLoomDropDownEdit *Edit = nullptr;
    std::vector<int> FooterClicks, HeaderClicks;
};

// With the default alignment the items run leftwards from the right edge R: their left sides are R
// - 30, R - 60 and R - 90. With baLeft they run rightwards from r.Left in steps of 30.
TEST_F(DropDownBars, HeaderButtonsArePackedFromTheirSide)
{
    for (const char *caption : {"A", "B", "C"}) {
        THeaderButton *b = Edit->DropDownHeader()->Buttons()->Add();
        b->SetCaption(QString::fromLatin1(caption));
        b->SetWidth(30);
    }
    Edit->ShowDropDown();
    ASSERT_NE(Header(), nullptr);
    ASSERT_EQ(Header()->ButtonCount(), 3);
    const TRect r = Header()->ButtonRect();
    EXPECT_EQ(Header()->Buttons(0)->Left() + 30, r.Right) << "the first item ends at the right edge";
    EXPECT_EQ(Header()->Buttons(1)->Left() + 30, Header()->Buttons(0)->Left());
    EXPECT_EQ(Header()->Buttons(2)->Left() + 30, Header()->Buttons(1)->Left());
    Edit->HideDropDown(false);
    Edit->DropDownHeader()->SetButtonAlignment(baLeft);
    Edit->ShowDropDown();
    EXPECT_EQ(Header()->Buttons(0)->Left(), r.Left);
    EXPECT_EQ(Header()->Buttons(1)->Left(), r.Left + 30);
    EXPECT_EQ(Header()->Buttons(2)->Left(), r.Left + 60);
    // The event reports the index of the item, here 1 for "B", not a running count of clicks.
    Header()->Buttons(1)->Click();
    EXPECT_EQ(HeaderClicks, std::vector<int>{1});
    EXPECT_TRUE(Edit->DroppedDown()) << "header buttons never close the pop-up";
}

// The button asks for 40 pixels, but the bar stays 22 high and the button is cut to 17, leaving 5
// pixels of the bar free.
TEST_F(DropDownBars, AButtonIsNeverHigherThanItsBar)
{
    THeaderButton *b = Edit->DropDownHeader()->Buttons()->Add();
    b->SetCaption(QStringLiteral("tall"));
    b->SetHeight(40);
    Edit->ShowDropDown();
    ASSERT_NE(Header(), nullptr);
    EXPECT_EQ(Header()->Height(), 22);
    EXPECT_EQ(Header()->Buttons(0)->Height(), 17);
}

TEST_F(DropDownBars, FooterButtonsCloseByTheirModalResult)
{
    // mrCancel and mrNo close and bring back the text from before the opening; mrOk and mrYes
    // close and keep the typed text; mrRetry leaves both the pop-up and the typed text alone.
    const struct { TModalResult result; bool closes; const char *text; } cases[] = {
        {mrCancel, true, "kept"}, {mrOk, true, "typed"}, {mrRetry, false, "typed"},
        {mrNo, true, "kept"},     {mrYes, true, "typed"},
    };
    for (const auto &c : cases) {
        // Without clearing, Buttons(0) would still be the button of the previous case.
        Edit->DropDownFooter()->Buttons()->Clear();
        Edit->DropDownFooter()->Buttons()->Add()->SetModalResult(c.result);
        // Set while closed, this is the value a cancelling button has to restore. The SetPlainText
        // call after the opening stands for the user's typing.
        Edit->SetText(QStringLiteral("kept"));
        Edit->ShowDropDown();
        ASSERT_TRUE(Edit->DroppedDown());
        Edit->SetPlainText(QStringLiteral("typed"));
        FooterClicks.clear();
        Footer()->Buttons(0)->Click();
        EXPECT_EQ(Edit->DroppedDown(), !c.closes) << c.result;
        EXPECT_EQ(Edit->Text(), QString::fromLatin1(c.text)) << c.result;
        EXPECT_EQ(FooterClicks, std::vector<int>{0}) << c.result;
        // mrRetry leaves the pop-up open, so it is closed here to let the next case set its text
        // in the closed state.
        Edit->HideDropDown(false);
    }
    // Enter on a focused ok button closes too, but raises no click event.
    Edit->DropDownFooter()->Buttons()->Clear();
    Edit->DropDownFooter()->Buttons()->Add()->SetModalResult(mrOk);
    Edit->ShowDropDown();
    FooterClicks.clear();
    Press(Footer()->Buttons(0), VK_RETURN);
    EXPECT_FALSE(Edit->DroppedDown());
    EXPECT_TRUE(FooterClicks.empty());
}

TEST_F(DropDownBars, TheFooterDrawsItsSizeGrip)
{
    Edit->DropDownFooter()->SetColor(0x808080);
    Edit->DropDownFooter()->SetColorTo(clNone);
    // TColor keeps red in the lowest byte, so 0x0000FF is the Qt::red expected below.
    Edit->DropDownFooter()->SetBorderColor(0x0000FF);
    Edit->ShowDropDown();
    ASSERT_NE(Footer(), nullptr);
    ASSERT_TRUE(Footer()->ShowsSizeGrip());
    const QImage img = Footer()->Handle()->grab().toImage();
    // The grip is measured from the bottom right. Its squares stand 4 pixels apart in a triangle:
    // three in the row at gb - 4, two at gb - 8 and one at gb - 12.
    const int gl = Footer()->Width() - 1 - 16, gb = Footer()->Height();
    const QPoint squares[] = {{gl + 5, gb - 4}, {gl + 9, gb - 4},  {gl + 13, gb - 4},
                              {gl + 13, gb - 8}, {gl + 13, gb - 12}, {gl + 9, gb - 8}};
    for (QPoint p : squares) {
        EXPECT_EQ(QColor(img.pixel(p.x() + 1, p.y() + 1)), QColor(Qt::white)) << p.x() << "," << p.y();
        EXPECT_EQ(QColor(img.pixel(p.x() - 1, p.y() - 1)), QColor(Qt::red)) << p.x() << "," << p.y();
    }
    Edit->HideDropDown(false);
    Edit->SetDropDownSizeable(false);
    Edit->ShowDropDown();
    EXPECT_FALSE(Footer()->ShowsSizeGrip());
    const QImage plain = Footer()->Handle()->grab().toImage();
    // The pixel that was white inside a square now has the bar's own grey, so the white came from
    // the grip.
    EXPECT_EQ(QColor(plain.pixel(squares[0].x() + 1, squares[0].y() + 1)), QColor(0x80, 0x80, 0x80));
}

TEST_F(DropDownBars, GroupedButtonsAndTheEditsBarEvents)
{
    int drawn = 0;
    QString asked;
    Edit->OnDrawHeader = [&](TObject *, TCanvas *, const TRect &r) {
        ++drawn;
        EXPECT_EQ(r.Width(), Header()->Width());
    };
    // This replaces the caption "plain" set below. The asked variable only records that the
    // handler ran and what it returned.
    Edit->OnGetHeaderText = [&](TObject *, QString &text) { asked = text = QStringLiteral("<b>Got</b>"); };
    Edit->DropDownHeader()->SetCaption(QStringLiteral("plain"));
    for (int i = 0; i < 3; ++i)
        Edit->DropDownHeader()->Buttons()->Add()->SetCaption(QStringLiteral("B%1").arg(i));
    Edit->ShowDropDown();
    // grab() forces a paint, so the draw handler has run by the time the counter is read. Showing
    // may have painted as well, hence "at least one".
    Header()->Handle()->grab();
    EXPECT_GE(drawn, 1) << "the edit's handler paints the background";
    EXPECT_EQ(asked, QStringLiteral("<b>Got</b>"));
    // Buttons of one group behave like radio buttons.
    TLoomButton *a = Header()->Buttons(0), *b = Header()->Buttons(1), *c = Header()->Buttons(2);
    for (TLoomButton *x : {a, b, c})
        x->GroupIndex = 1;
    a->SetDown(true);
    EXPECT_TRUE(a->Down());
    b->SetDown(true);
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down()) << "the other button of the group came up";
    // b is the only button of group 1 that is down, so releasing it is refused.
    b->SetDown(false);
    EXPECT_TRUE(b->Down()) << "without AllowAllUp the last one stays down";
    c->Style = tasCheck;
    c->GroupIndex = 0;
    c->SetDown(true);
    EXPECT_TRUE(c->Down());
    EXPECT_TRUE(b->Down()) << "a check button is in no group";
    c->SetDown(false);
    EXPECT_FALSE(c->Down());
    TLoomButton plain(nullptr);
    plain.SetDown(true);
    EXPECT_FALSE(plain.Down()) << "an ungrouped push button is only ever up";
}

// Indexes run from 0 to Count() - 1. With one entry, index 1 is the first bad one, for reading and
// for writing alike.
TEST(DropDownBarList, NamesTheBadIndex)
{
    TDbgList list;
    int a = 1, b = 2;
    list.Add(&a);
    EXPECT_EQ(list.GetItemsEx(0), &a);
    try {
        list.GetItemsEx(1);
        FAIL() << "no error";
    } catch (const EListError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Index out of bounds in list read access"));
    }
    EXPECT_THROW(list.SetItemsEx(1, &b), EListError);
    list.SetItemsEx(0, &b);
    TDbgList copy;
    // AssignList copies the pointers, not what they point to, so the copy returns the same &b.
    copy.AssignList(list);
    EXPECT_EQ(copy.Count(), 1);
    EXPECT_EQ(copy.GetItemsEx(0), &b);
}

} // namespace
