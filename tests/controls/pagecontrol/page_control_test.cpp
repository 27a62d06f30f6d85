// The tab page control: pages and their tab texts, switching, closing, its
// errors, and the painting of the strip in the configuration the M-Bus editor
// uses (tabs on the left, flat style).

#include "controls/pagecontrol/loom_page_control.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <gtest/gtest.h>

namespace {

class PageControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 600, 400);
        Pc = new TLoomPageControl(Form);
        Pc->SetParent(Form);
        Pc->SetBounds(0, 0, 500, 300);
    }
    void TearDown() override
    {
        delete Form;
        Application->Reset();
    }

    TLoomTabSheet *Add(const QString &name, const QString &caption)
    {
        auto *sheet = new TLoomTabSheet(Form);
        sheet->SetName(name);
        sheet->SetLoomPageControl(Pc);
        sheet->SetCaption(caption);
        return sheet;
    }

    // The program's configuration of the control.
    void Editor_Look()
    {
        Pc->SetTabPosition(tpLeft);
        Pc->SetTabStyle(tsDotNet);
        Pc->SetMultiLine(true);
        Pc->SetDefaultTabColor(TColor(15595512));
        Pc->SetActiveColor(clSkyBlue);
        Pc->SetTabBackGroundColor(TColor(15595512));
        Pc->TabMargin()->SetTopMargin(10);
        Pc->TabMargin()->SetRightMargin(20);
        Pc->ApplyMarginSizes();
    }

    TForm *Form = nullptr;
    TLoomPageControl *Pc = nullptr;
};

TColor Pixel(const TBitmap &b, int x, int y)
{
    return QColorToTColor(b.Image().pixelColor(x, y));
}

} // namespace

TEST_F(PageControlTest, CaptionGivesTheStripTextWithoutTwoCharactersOrWithABlankForTheCloseButton)
{
    TLoomTabSheet *a = Add(QStringLiteral("A"), QStringLiteral("Nodes     "));
    EXPECT_EQ(a->TabCaption(), QStringLiteral("Nodes   "));
    a->SetShowClose(true);
    EXPECT_EQ(a->TabCaption(), QStringLiteral("Nodes      "));
    EXPECT_EQ(a->Caption(), QStringLiteral("Nodes     "));
    TLoomTabSheet *b = Add(QStringLiteral("B"), QStringLiteral("X"));
    EXPECT_EQ(b->TabCaption(), QString());
    EXPECT_EQ(Pc->Tabs(), QStringList({QStringLiteral("Nodes      "), QString()}));
}

TEST_F(PageControlTest, SwitchingHidingAndTheFirstPage)
{
    TLoomTabSheet *a = Add(QStringLiteral("A"), QStringLiteral("One  "));
    TLoomTabSheet *b = Add(QStringLiteral("B"), QStringLiteral("Two  "));
    TLoomTabSheet *c = Add(QStringLiteral("C"), QStringLiteral("Three  "));
    EXPECT_EQ(Pc->ActivePage(), a);   // the first page shows
    Pc->SetActivePage(c);
    EXPECT_TRUE(c->Visible());
    EXPECT_FALSE(a->Visible());
    EXPECT_EQ(Pc->TabIndex(), 2);
    b->SetTabVisible(false);
    EXPECT_EQ(c->TabIndex(), 1);
    EXPECT_EQ(Pc->Tabs().size(), 2);
    // Hiding the active tab gives the tab at its place (or the last) the page.
    c->SetTabVisible(false);
    EXPECT_EQ(Pc->ActivePage(), a);
    EXPECT_EQ(Pc->FindNextPage(a, true, true), a);   // a lone visible page finds itself
    EXPECT_EQ(Pc->FindNextPage(a, true, false), b);
    EXPECT_EQ(Pc->FindNextPage(nullptr, true, true), a);
}

TEST_F(PageControlTest, ErrorsLeaveTheStateAsItWas)
{
    TLoomTabSheet *a = Add(QStringLiteral("A"), QStringLiteral("One  "));
    TLoomTabSheet *b = Add(QStringLiteral("B"), QStringLiteral("Two  "));
    try {
        a->SetTabEnable(false);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Can not disable active tab."));
    }
    EXPECT_TRUE(a->TabEnable());
    try {
        b->SetPageIndex(2);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("2 is an invalid PageIndex value.  PageIndex must be between 0 and 1"));
    }
    EXPECT_EQ(b->PageIndex(), 1);
    b->SetPageIndex(0);
    EXPECT_EQ(Pc->Pages(0), b);
    // A disabled page cannot be made active.
    a->SetTabEnable(true);
    Pc->SetActivePage(b);
    a->SetTabEnable(false);
    Pc->SetActivePage(a);
    EXPECT_EQ(Pc->ActivePage(), b);

    Pc->SetTabStyle(tsDotNet);
    EXPECT_THROW(Pc->SetTabSplitLine(true), Exception);
    EXPECT_FALSE(Pc->TabSplitLine());
    Pc->SetTabStyle(tsClassic);
    Pc->SetTabSplitLine(true);
    Pc->SetTabStyle(tsDotNet);   // accepted with the split line already on
    EXPECT_TRUE(Pc->TabSplitLine());
}

TEST_F(PageControlTest, CloseButtonKeepsClosedPagesForReopening)
{
    TLoomTabSheet *a = Add(QStringLiteral("A"), QStringLiteral("One  "));
    a->SetShowClose(true);
    bool closed = false;
    a->OnClose = [&](TObject *) { closed = true; };
    const TRect r = Pc->PageTabRect(0);
    // The button of top tabs: (left + 2, top + 2) to (left + 14, top + 13).
    EXPECT_TRUE(Pc->PtInCloseButton(0, r.Left + 2, r.Top + 2));
    EXPECT_FALSE(Pc->PtInCloseButton(0, r.Left + 14, r.Top + 2));
    Pc->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.Left + 5, r.Top + 5));
    Pc->Perform(WM_LBUTTONUP, 0, MAKELPARAM(r.Left + 5, r.Top + 5));
    EXPECT_TRUE(closed);
    EXPECT_EQ(Pc->PageCount(), 0);
    EXPECT_EQ(Pc->ActivePage(), nullptr);
    ASSERT_EQ(Pc->ClosedTabCount(), 1);
    EXPECT_TRUE(Pc->OpenClosedTab(QStringLiteral("a")));   // without regard to case
    EXPECT_EQ(Pc->PageCount(), 1);
    EXPECT_FALSE(Pc->OpenClosedTab(QStringLiteral("B")));
    Pc->OpenAllClosedTabs();
    EXPECT_EQ(Pc->PageCount(), 1);   // an attached page is not attached twice

    // A closed page that is freed can no longer be opened again.
    Pc->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.Left + 5, r.Top + 5));
    Pc->Perform(WM_LBUTTONUP, 0, MAKELPARAM(r.Left + 5, r.Top + 5));
    EXPECT_EQ(Pc->PageCount(), 0);
    delete a;
    EXPECT_FALSE(Pc->OpenClosedTab(QStringLiteral("A")));
    Pc->OpenAllClosedTabs();
    EXPECT_EQ(Pc->PageCount(), 0);
}

TEST_F(PageControlTest, MarginsLengthenTheTabs)
{
    Editor_Look();
    Add(QStringLiteral("A"), QStringLiteral("Nodes     "));
    EXPECT_EQ(Pc->DummyImagesHeight(), 30);
    const int before = Pc->PageTabRect(0).Height();
    Pc->TabMargin()->SetRightMargin(25);
    EXPECT_EQ(Pc->PageTabRect(0).Height(), before + 5);
    int seen = -1;
    Pc->TabMargin()->FOnMarginChange = [&](int n, int o, int i) { seen = n * 100 + o * 10 + i; };
    Pc->TabMargin()->SetLeftMargin(3);
    EXPECT_EQ(seen, 300);
}

TEST_F(PageControlTest, PaintingOfTheEditorLook)
{
    Editor_Look();
    TLoomTabSheet *nodes = Add(QStringLiteral("N"), QStringLiteral("Nodes     "));
    TLoomTabSheet *vars = Add(QStringLiteral("V"), QStringLiteral("Variables     "));
    nodes->SetColor(TColor(15595512));
    vars->SetColor(TColor(15595512));
    Pc->SetActivePage(nodes);
    TBitmap bitmap(Pc->Width(), Pc->Height());
    Pc->PaintTabs(*bitmap.Canvas());
    const TRect active = Pc->PageTabRect(0);
    const TRect other = Pc->PageTabRect(1);
    ASSERT_GT(active.Height(), 0);
    EXPECT_EQ(active.Bottom, other.Top);   // the tabs stack down the left side
    // Active tab: sky blue with a gray outline open towards the page.
    EXPECT_EQ(Pixel(bitmap, active.Left + 3, active.Top + 3), clSkyBlue);
    EXPECT_EQ(Pixel(bitmap, active.Left - 1, active.Top + 5), TColor(8421504));
    EXPECT_EQ(Pixel(bitmap, active.Left + 3, active.Top), TColor(8421504));
    // Inactive tab: its own colour, a gray line on its page side, and (lower tab) the double separator.
    EXPECT_EQ(Pixel(bitmap, other.Left + 3, other.Top + 5), TColor(15595512));
    EXPECT_EQ(Pixel(bitmap, other.Right, other.Top + 5), TColor(8421504));
    EXPECT_EQ(Pixel(bitmap, other.Left + 3, other.Bottom - 2), clSkyBlue);
    EXPECT_EQ(Pixel(bitmap, other.Left + 3, other.Bottom - 3), clSkyBlue);
}

TEST(TabGradient, SixteenBandsTheLastOneStepShort)
{
    TBitmap bitmap(16, 32);
    DrawTabGradient(*bitmap.Canvas(), RGB(0, 0, 0), RGB(160, 0, 0), false, TRect(0, 0, 16, 32), 16);
    EXPECT_EQ(GetRValue(QColorToTColor(bitmap.Image().pixelColor(5, 0))), 0);
    EXPECT_EQ(GetRValue(QColorToTColor(bitmap.Image().pixelColor(5, 31))), 150);   // 15 x 10
    EXPECT_EQ(GetRValue(QColorToTColor(bitmap.Image().pixelColor(5, 16))), 80);
}

TEST_F(PageControlTest, ABoldActiveFontPadsTheActiveTabText)
{
    Add(QStringLiteral("A"), QStringLiteral("Wide caption  "));
    Add(QStringLiteral("B"), QStringLiteral("Other  "));
    EXPECT_EQ(Pc->Tabs()[0], QStringLiteral("Wide caption"));
    Pc->ActiveFont()->SetStyle({fsBold});
    Pc->SetActivePageIndex(1);
    Pc->SetActivePageIndex(0);
    EXPECT_TRUE(Pc->Tabs()[0].startsWith(QStringLiteral("Wide caption ")));
    EXPECT_EQ(Pc->Tabs()[1], QStringLiteral("Other"));   // only the active tab
}
