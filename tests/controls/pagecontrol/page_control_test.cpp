// The tab page control: pages and their tab texts, switching, closing, its
// errors, and the painting of the strip in the configuration the M-Bus editor
// uses (tabs on the left, flat style).

#include "controls/pagecontrol/loom_page_control.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/dock_float.h"
#include "platform/ui/drag_dock.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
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

    // A second tab control beside the first, both dock sites, the form
    // shown; the sites under the pointer are the controls whose windows hold
    // the screen point. The first control gets a page "A".
    TLoomPageControl *AddSecondDockSite()
    {
        Form->SetBounds(0, 0, 700, 400);
        auto *other = new TLoomPageControl(Form);
        other->SetParent(Form);
        other->SetBounds(520, 0, 170, 300);
        other->SetDockSite(true);
        Pc->SetDockSite(true);
        Form->Show();
        SetDockSiteFinder([this, other](const TPoint &screen) -> TDockSite * {
            for (TLoomPageControl *site : {Pc, other})
                if (site->DockRect().Contains(screen))
                    return site;
            return nullptr;
        });
        Add(QStringLiteral("A"), QStringLiteral("First  "));
        return other;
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

TEST_F(PageControlTest, ClosingTheActiveMiddleTabActivatesTheTabToItsRight)
{
    TLoomTabSheet *pages[3] = {Add(QStringLiteral("A"), QStringLiteral("One  ")),
                               Add(QStringLiteral("B"), QStringLiteral("Two  ")),
                               Add(QStringLiteral("C"), QStringLiteral("Three  "))};
    for (TLoomTabSheet *p : pages)
        p->SetShowClose(true);
    Pc->SetActivePage(pages[1]);
    ASSERT_EQ(Pc->ActivePage(), pages[1]);
    const TRect r = Pc->PageTabRect(1);
    ASSERT_TRUE(Pc->PtInCloseButton(1, r.Left + 5, r.Top + 5));
    Pc->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.Left + 5, r.Top + 5));
    Pc->Perform(WM_LBUTTONUP, 0, MAKELPARAM(r.Left + 5, r.Top + 5));
    EXPECT_EQ(Pc->PageCount(), 2);
    EXPECT_EQ(Pc->ActivePage(), pages[2]);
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

// ---- images, close glyph, owner drawing and pictures, in every tab position

namespace {

// A picture of one colour with its transparent (bottom-left) pixel in magenta.
void Fill_Picture(TBitmap &b, int w, int h, TColor color)
{
    b.SetSize(w, h);
    b.Canvas()->Brush()->SetColor(color);
    b.Canvas()->Brush()->SetStyle(bsSolid);
    b.Canvas()->FillRect(TRect(0, 0, w, h));
    b.Canvas()->SetPixels(0, h - 1, clFuchsia);
}

const TTabPosition All_Positions[] = {tpLeft, tpTop, tpBottom, tpRight};

const char *Name_Of(TTabPosition p)
{
    switch (p) {
    case tpLeft: return "left";
    case tpTop: return "top";
    case tpBottom: return "bottom";
    case tpRight: return "right";
    }
    return "?";
}

} // namespace

TEST_F(PageControlTest, ImagesTakeRoomInEveryTabAndShowBesideTheText)
{
    TBitmap red;
    Fill_Picture(red, 16, 16, clRed);
    red.Canvas()->SetPixels(0, 15, clRed);   // no transparent pixel in the image list's picture
    TImageList images(16, 16);
    images.Add(red);
    for (TTabPosition position : All_Positions) {
        SCOPED_TRACE(Name_Of(position));
        TearDown();
        SetUp();
        Pc->SetTabPosition(position);
        TLoomTabSheet *a = Add(QStringLiteral("A"), QStringLiteral("Alpha  "));
        Add(QStringLiteral("B"), QStringLiteral("Beta  "));
        const bool vertical = position == tpLeft || position == tpRight;
        auto length = [&](int page) {
            const TRect r = Pc->PageTabRect(page);
            return vertical ? r.Height() : r.Width();
        };
        const int before = length(1);
        Pc->SetImages(&images);
        EXPECT_EQ(length(1), before + 16);   // every tab reserves the image, with or without one
        Pc->SetImages(nullptr);
        EXPECT_EQ(length(1), before);
        Pc->SetImages(&images);
        a->SetImageIndex(0);
        ASSERT_EQ(Pc->ActivePage(), a);

        TBitmap bitmap(Pc->Width(), Pc->Height());
        Pc->PaintTabs(*bitmap.Canvas());
        // The image's top-left corner: from the text origin of the (active, lowered by 2) tab.
        const TRect r = Pc->PageTabRect(0);
        TPoint at;
        switch (position) {
        case tpLeft: at = TPoint(r.Left + 1 + 2, r.Bottom - 4 - 14); break;
        case tpTop: at = TPoint(r.Left + 4 - 2, r.Top + 1 + 2); break;
        case tpBottom: at = TPoint(r.Left + 4 - 2, r.Top + 2 + 1); break;
        case tpRight: at = TPoint(r.Right - 1 - 2 - 14, r.Top + 4); break;
        }
        EXPECT_EQ(Pixel(bitmap, at.X + 1, at.Y + 1), clRed);
        EXPECT_EQ(Pixel(bitmap, at.X + 8, at.Y + 8), clRed);
        // The other page has no image at the same place of its tab.
        const TRect o = Pc->PageTabRect(1);
        EXPECT_NE(Pixel(bitmap, at.X + 1 + (o.Left - r.Left), at.Y + 1 + (o.Top - r.Top)), clRed);
    }
}

TEST_F(PageControlTest, CloseGlyphAndCloseButtonInEveryPosition)
{
    TBitmap glyph;
    Fill_Picture(glyph, 14, 14, clLime);   // larger than the button: cut to 12 x 11
    for (TTabPosition position : All_Positions) {
        SCOPED_TRACE(Name_Of(position));
        TearDown();
        SetUp();
        Pc->SetTabPosition(position);
        Pc->SetDefaultTabColor(clWhite);
        Pc->SetActiveColor(clWhite);
        TLoomTabSheet *a = Add(QStringLiteral("A"), QStringLiteral("Alpha  "));
        Add(QStringLiteral("B"), QStringLiteral("Beta  "));
        a->SetShowClose(true);
        const TRect r = Pc->PageTabRect(0);
        // The box's top-left corner as painted for the active tab (LowerActive 2).
        TPoint box;
        switch (position) {
        case tpLeft: box = TPoint(r.Left + 2 + 2, r.Bottom - 13); break;
        case tpTop:
        case tpBottom: box = TPoint(r.Left + 2, r.Top + 2 + 2); break;
        case tpRight: box = TPoint(r.Left - 2 + 2 + 2, r.Top + 2); break;
        }
        {
            // The built-in button: a gray frame around white with a black cross.
            TBitmap bitmap(Pc->Width(), Pc->Height());
            Pc->PaintTabs(*bitmap.Canvas());
            EXPECT_EQ(Pixel(bitmap, box.X, box.Y + 5), clGray);
            EXPECT_EQ(Pixel(bitmap, box.X + 1, box.Y + 1), clWhite);
            EXPECT_EQ(Pixel(bitmap, box.X + 3, box.Y + 7), clBlack);   // (x0 + 5, y0 + 9)
        }
        Pc->SetCloseGlyph(glyph);
        {
            TBitmap bitmap(Pc->Width(), Pc->Height());
            Pc->PaintTabs(*bitmap.Canvas());
            EXPECT_EQ(Pixel(bitmap, box.X + 1, box.Y + 1), clLime);
            EXPECT_EQ(Pixel(bitmap, box.X + 3, box.Y + 7), clLime);   // no cross over the glyph
            EXPECT_EQ(Pixel(bitmap, box.X + 11, box.Y + 10), clLime);
            EXPECT_NE(Pixel(bitmap, box.X + 12, box.Y + 1), clLime);   // cut at 12 x 11
            EXPECT_NE(Pixel(bitmap, box.X + 1, box.Y + 11), clLime);
        }

        // A click on the button asks OnCanClose, then closes with OnClose.
        int asked = 0, closed = 0;
        bool allow = false;
        a->OnCanClose = [&](TObject *, bool &canClose) {
            ++asked;
            canClose = allow;
        };
        a->OnClose = [&](TObject *) { ++closed; };
        const TPoint hit = position == tpLeft ? TPoint(r.Left + 6, r.Bottom - 6) : TPoint(r.Left + 6, r.Top + 6);
        ASSERT_TRUE(Pc->PtInCloseButton(0, hit.X, hit.Y));
        Pc->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(hit.X, hit.Y));
        Pc->Perform(WM_LBUTTONUP, 0, MAKELPARAM(hit.X, hit.Y));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(closed, 0);
        EXPECT_EQ(Pc->PageCount(), 2);
        allow = true;
        Pc->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(hit.X, hit.Y));
        Pc->Perform(WM_LBUTTONUP, 0, MAKELPARAM(hit.X, hit.Y));
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(Pc->PageCount(), 1);
        EXPECT_EQ(Pc->ClosedTabCount(), 1);
        EXPECT_EQ(Pc->ActivePage()->Name(), QStringLiteral("B"));
    }
}

TEST_F(PageControlTest, PressedCloseButtonIsSilverUntilTheMouseGoesUp)
{
    Editor_Look();
    TLoomTabSheet *a = Add(QStringLiteral("A"), QStringLiteral("Nodes     "));
    a->SetShowClose(true);
    const TRect r = Pc->PageTabRect(0);
    const TPoint hit(r.Left + 6, r.Bottom - 10 - 6);   // the button sits above the top margin
    ASSERT_TRUE(Pc->PtInCloseButton(0, hit.X, hit.Y));
    Pc->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(hit.X, hit.Y));
    // Box from (x0 + 2, yb - 13) with x0 = left + 2 (lowered), yb = bottom - 10 (top margin).
    const TPoint box(r.Left + 2 + 2, r.Bottom - 10 - 13);
    {
        TBitmap bitmap(Pc->Width(), Pc->Height());
        Pc->PaintTabs(*bitmap.Canvas());
        EXPECT_EQ(Pixel(bitmap, box.X + 1, box.Y + 1), clSilver);
        EXPECT_EQ(Pixel(bitmap, box.X, box.Y + 5), clBlack);
    }
    // Released outside the button: nothing closes, the button is normal again.
    Pc->Perform(WM_LBUTTONUP, 0, MAKELPARAM(r.Right + 40, r.Top + 2));
    EXPECT_EQ(Pc->PageCount(), 1);
    TBitmap bitmap(Pc->Width(), Pc->Height());
    Pc->PaintTabs(*bitmap.Canvas());
    EXPECT_EQ(Pixel(bitmap, box.X + 1, box.Y + 1), clWhite);
    EXPECT_EQ(Pixel(bitmap, box.X, box.Y + 5), clGray);
}

TEST_F(PageControlTest, OwnerDrawingOfEveryVisibleTabAfterTheControlsOwn)
{
    for (TTabPosition position : All_Positions) {
        SCOPED_TRACE(Name_Of(position));
        TearDown();
        SetUp();
        Pc->SetTabPosition(position);
        Add(QStringLiteral("A"), QStringLiteral("Alpha  "));
        TLoomTabSheet *b = Add(QStringLiteral("B"), QStringLiteral("Beta  "));
        Add(QStringLiteral("C"), QStringLiteral("Gamma  "));
        b->SetTabVisible(false);
        Pc->SetActivePageIndex(2);
        struct TCall { int tab; TRect rect; bool active; };
        std::vector<TCall> calls;
        Pc->OnDrawTab = [&](TObject *control, TCanvas &canvas, int tab, const TRect &rect, bool active) {
            EXPECT_EQ(control, Pc);
            calls.push_back({tab, rect, active});
            canvas.Brush()->SetStyle(bsSolid);
            canvas.Brush()->SetColor(clFuchsia);
            canvas.FillRect(TRect(rect.Left + 3, rect.Top + 3, rect.Left + 6, rect.Top + 6));
        };
        TBitmap bitmap(Pc->Width(), Pc->Height());
        Pc->PaintTabs(*bitmap.Canvas());
        ASSERT_EQ(calls.size(), 2u);   // the hidden tab is not drawn
        EXPECT_EQ(calls[0].tab, 1);    // the last tab first
        EXPECT_TRUE(calls[0].active);
        EXPECT_EQ(calls[0].rect, Pc->PageTabRect(2));
        EXPECT_EQ(calls[1].tab, 0);
        EXPECT_FALSE(calls[1].active);
        EXPECT_EQ(calls[1].rect, Pc->PageTabRect(0));
        for (const TCall &c : calls)
            EXPECT_EQ(Pixel(bitmap, c.rect.Left + 4, c.rect.Top + 4), clFuchsia);
    }
}

TEST(TabPictures, ThreeSlicesWithTheMiddleStretchedAndTheCornerColourLeftOut)
{
    // Rows (columns) 0-2 red, 3 lime, 4 blue, 5-7 yellow; the bottom-left pixel is the transparent colour.
    auto strip = [](bool vertical) {
        auto b = std::make_unique<TBitmap>();
        b->SetSize(vertical ? 6 : 8, vertical ? 8 : 6);
        const TColor colours[8] = {clRed, clRed, clRed, clLime, clBlue, clYellow, clYellow, clYellow};
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 6; ++j)
                b->Canvas()->SetPixels(vertical ? j : i, vertical ? i : j, colours[i]);
        b->Canvas()->SetPixels(0, b->Height() - 1, clFuchsia);
        return b;
    };
    // Along the stretch: 0-2 red, 3 lime (first half); 4-9 lime, 10-15 blue (2 rows over 12); 16 blue,
    // 17-19 yellow (second half).
    const struct { int at; TColor color; } expected[] = {{0, clRed},   {2, clRed},   {3, clLime},   {4, clLime},
                                                         {9, clLime},  {10, clBlue}, {15, clBlue},  {16, clBlue},
                                                         {17, clYellow}, {19, clYellow}, {20, clWhite}};
    for (bool vertical : {true, false}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        auto b = strip(vertical);
        TBitmap canvas(40, 40);
        canvas.Canvas()->Brush()->SetColor(clWhite);
        canvas.Canvas()->FillRect(TRect(0, 0, 40, 40));
        if (vertical)
            DrawBitmapVertical3(*b, *canvas.Canvas(), 5, 20, 5);
        else
            DrawBitmapHorizontal3(*b, *canvas.Canvas(), 5, 20, 5);
        for (const auto &e : expected) {
            const int x = vertical ? 5 + 3 : 5 + e.at;
            const int y = vertical ? 5 + e.at : 5 + 3;
            EXPECT_EQ(Pixel(canvas, x, y), e.color) << e.at;
        }
        // The bitmap's bottom-left pixel shows the background; its neighbour does not.
        EXPECT_EQ(Pixel(canvas, 5, vertical ? 5 + 19 : 5 + 5), clWhite);
        EXPECT_EQ(Pixel(canvas, 5, vertical ? 5 + 18 : 5 + 4), vertical ? clYellow : clRed);
        // The source keeps its colours.
        EXPECT_EQ(Pixel(*b, 0, b->Height() - 1), clFuchsia);
    }
}

TEST_F(PageControlTest, BackGroundPicturesReplaceTheTabFillInEveryPosition)
{
    TBitmap plain, active;
    Fill_Picture(plain, 24, 24, clBlue);
    Fill_Picture(active, 24, 24, clLime);
    for (TTabPosition position : All_Positions) {
        SCOPED_TRACE(Name_Of(position));
        TearDown();
        SetUp();
        Pc->SetTabPosition(position);
        Pc->SetDefaultTabColor(clWhite);
        Pc->SetActiveColor(clWhite);
        Pc->TabMargin()->SetRightMargin(30);   // room beside the text to look at
        Pc->ApplyMarginSizes();
        Add(QStringLiteral("A"), QStringLiteral("A  "));
        Add(QStringLiteral("B"), QStringLiteral("B  "));
        const bool vertical = position == tpLeft || position == tpRight;
        // A point of each tab away from its text: near the far end of the tab.
        auto probe = [&](int page) {
            const TRect r = Pc->PageTabRect(page);
            const int middle = vertical ? (r.Left + r.Right) / 2 : (r.Top + r.Bottom) / 2;
            switch (position) {
            case tpLeft: return TPoint(middle, r.Top + 6);      // the text starts at the bottom
            case tpRight: return TPoint(middle, r.Bottom - 6);  // the text starts at the top
            default: return TPoint(r.Right - 8, middle);        // the text starts at the left
            }
        };
        Pc->SetTabBackGround(plain);
        {
            TBitmap bitmap(Pc->Width(), Pc->Height());
            Pc->PaintTabs(*bitmap.Canvas());
            EXPECT_EQ(Pixel(bitmap, probe(0).X, probe(0).Y), clBlue);
            EXPECT_EQ(Pixel(bitmap, probe(1).X, probe(1).Y), clBlue);
        }
        Pc->SetTabBackGroundActive(active);
        {
            TBitmap bitmap(Pc->Width(), Pc->Height());
            Pc->PaintTabs(*bitmap.Canvas());
            EXPECT_EQ(Pixel(bitmap, probe(0).X, probe(0).Y), clLime);   // the active tab's own picture
            EXPECT_EQ(Pixel(bitmap, probe(1).X, probe(1).Y), clBlue);
        }
        // Without pictures the tabs are filled again.
        Pc->SetTabBackGround(TBitmap());
        Pc->SetTabBackGroundActive(TBitmap());
        TBitmap bitmap(Pc->Width(), Pc->Height());
        Pc->PaintTabs(*bitmap.Canvas());
        EXPECT_EQ(Pixel(bitmap, probe(1).X, probe(1).Y), clWhite);
    }
}

// ---- strip layout: fixed tab sizes, rows, hot tracking ---------------------------------------

namespace {

int Colour_Count(const TBitmap &b, const TRect &r, TColor colour)
{
    int n = 0;
    for (int y = std::max(0, r.Top); y < std::min(b.Height(), r.Bottom); ++y)
        for (int x = std::max(0, r.Left); x < std::min(b.Width(), r.Right); ++x)
            n += Pixel(b, x, y) == colour;
    return n;
}

} // namespace

TEST_F(PageControlTest, TabHeightAndTabWidthFixEveryTabInEveryPosition)
{
    Add(QStringLiteral("A"), QStringLiteral("A  "));
    Add(QStringLiteral("B"), QStringLiteral("A much longer caption  "));
    for (TTabPosition position : {tpTop, tpBottom, tpLeft, tpRight}) {
        SCOPED_TRACE(int(position));
        Pc->SetTabPosition(position);
        const bool vertical = position == tpLeft || position == tpRight;
        auto depth = [&](const TRect &r) { return vertical ? r.Width() : r.Height(); };
        auto length = [&](const TRect &r) { return vertical ? r.Height() : r.Width(); };
        // Sized from the texts: the longer caption makes the longer tab.
        EXPECT_LT(length(Pc->PageTabRect(0)), length(Pc->PageTabRect(1)));
        const int fontDepth = depth(Pc->PageTabRect(0));
        Pc->SetTabHeight(31);
        Pc->SetTabWidth(77);
        for (int page = 0; page < 2; ++page) {
            EXPECT_EQ(depth(Pc->PageTabRect(page)), 31);
            EXPECT_EQ(length(Pc->PageTabRect(page)), 77);
        }
        // The tabs follow each other along the strip and the page lies beside them.
        EXPECT_EQ(vertical ? Pc->PageTabRect(1).Top : Pc->PageTabRect(1).Left,
                  vertical ? Pc->PageTabRect(0).Bottom : Pc->PageTabRect(0).Right);
        const TRect page = Pc->Pages(0)->BoundsRect();
        const TRect tab = Pc->PageTabRect(0);
        switch (position) {
        case tpTop: EXPECT_GE(page.Top, tab.Bottom); break;
        case tpBottom: EXPECT_LE(page.Bottom, tab.Top); break;
        case tpLeft: EXPECT_GE(page.Left, tab.Right); break;
        case tpRight: EXPECT_LE(page.Right, tab.Left); break;
        }
        Pc->SetTabHeight(0);
        Pc->SetTabWidth(0);
        EXPECT_EQ(depth(Pc->PageTabRect(0)), fontDepth);
        EXPECT_LT(length(Pc->PageTabRect(0)), length(Pc->PageTabRect(1)));
    }
}

TEST_F(PageControlTest, SeveralRowsAreStretchedToTheStripUnlessRaggedRight)
{
    // 500 pixels wide (496 of room), tabs of 150: three to a row.
    for (int i = 0; i < 5; ++i)
        Add(QStringLiteral("P%1").arg(i), QStringLiteral("Page %1  ").arg(i));
    Pc->SetTabWidth(150);
    EXPECT_EQ(Pc->RowCount(), 1);   // single line: one row running past the edge
    EXPECT_EQ(Pc->PageTabRect(4).Right, 2 + 5 * 150);
    Pc->SetMultiLine(true);
    ASSERT_EQ(Pc->RowCount(), 2);
    // Justified: each row runs from 2 to 498, its odd pixels to the first tabs.
    EXPECT_EQ(Pc->PageTabRect(0).Left, 2);
    EXPECT_EQ(Pc->PageTabRect(2).Right, 498);
    EXPECT_EQ(Pc->PageTabRect(0).Width(), 166);   // 150 + 46 / 3 + 1
    EXPECT_EQ(Pc->PageTabRect(2).Width(), 165);
    EXPECT_EQ(Pc->PageTabRect(3).Left, 2);
    EXPECT_EQ(Pc->PageTabRect(4).Right, 498);
    EXPECT_EQ(Pc->PageTabRect(4).Width(), 248);
    Pc->SetRaggedRight(true);
    for (int page = 0; page < 5; ++page)
        EXPECT_EQ(Pc->PageTabRect(page).Width(), 150);
    EXPECT_EQ(Pc->PageTabRect(4).Right, 2 + 2 * 150);
    // A single row is never stretched.
    Pc->SetRaggedRight(false);
    Pc->SetTabWidth(60);
    EXPECT_EQ(Pc->RowCount(), 1);
    EXPECT_EQ(Pc->PageTabRect(4).Right, 2 + 5 * 60);
}

TEST_F(PageControlTest, TheActiveRowTouchesThePageAndScrollOppositeMovesTheRowsInFront)
{
    // Tabs on top, three rows of two: rows 0 (P0 P1), 1 (P2 P3), 2 (P4 P5).
    for (int i = 0; i < 6; ++i)
        Add(QStringLiteral("P%1").arg(i), QStringLiteral("Page %1  ").arg(i));
    Pc->SetTabWidth(200);
    Pc->SetTabHeight(20);
    Pc->SetMultiLine(true);
    ASSERT_EQ(Pc->RowCount(), 3);
    auto top = [&](int page) { return Pc->PageTabRect(page).Top; };
    // The first row, active, lies next to the page; the later rows behind it.
    EXPECT_EQ(top(0), 42);
    EXPECT_EQ(top(2), 22);
    EXPECT_EQ(top(4), 2);
    EXPECT_EQ(Pc->Pages(0)->BoundsRect().Top, 62 + 4);
    // Activating the last row brings it next to the page; the rows in front
    // of it go to the back, in their order.
    Pc->SetActivePageIndex(5);
    EXPECT_EQ(top(4), 42);
    EXPECT_EQ(top(0), 22);
    EXPECT_EQ(top(2), 2);
    for (int page = 0; page < 6; ++page)
        EXPECT_FALSE(Pc->PageTabOpposite(page));

    // Scroll opposite: the rows in front of the active one move below the page,
    // the one nearest the active row next to the page.
    Pc->SetScrollOpposite(true);
    EXPECT_EQ(top(4), 2);   // the active row alone on the strip's side
    EXPECT_TRUE(Pc->PageTabOpposite(0));
    EXPECT_TRUE(Pc->PageTabOpposite(2));
    EXPECT_FALSE(Pc->PageTabOpposite(4));
    EXPECT_EQ(Pc->PageTabRect(0).Bottom, 300 - 2);
    EXPECT_EQ(Pc->PageTabRect(2).Bottom, 300 - 2 - 20);
    const TRect page = Pc->Pages(5)->BoundsRect();
    EXPECT_EQ(page.Top, 22 + 4);
    EXPECT_EQ(page.Bottom, 300 - 2 - 40 - 4);
    // A click on a tab below the page activates it; its row comes back to the top.
    const TRect below = Pc->PageTabRect(2);
    Pc->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(below.Left + 10, below.Top + 5));
    Pc->Perform(WM_LBUTTONUP, 0, MAKELPARAM(below.Left + 10, below.Top + 5));
    EXPECT_EQ(Pc->ActivePageIndex(), 2);
    EXPECT_FALSE(Pc->PageTabOpposite(2));
    EXPECT_TRUE(Pc->PageTabOpposite(0));
    EXPECT_FALSE(Pc->PageTabOpposite(4));
    EXPECT_EQ(top(2), 22);
    EXPECT_EQ(top(4), 2);

    // Scroll opposite needs several rows: it switches multi-line on, and
    // single-line switches it off.
    Pc->SetMultiLine(false);
    EXPECT_FALSE(Pc->ScrollOpposite());
    EXPECT_EQ(Pc->RowCount(), 1);
    Pc->SetScrollOpposite(true);
    EXPECT_TRUE(Pc->MultiLine());
}

TEST_F(PageControlTest, RowsScrolledOppositeAreDrawnAsThatSidesTabsBelowTheFrame)
{
    for (int i = 0; i < 4; ++i)
        Add(QStringLiteral("P%1").arg(i), QStringLiteral("Page %1  ").arg(i))->SetColor(clWhite);
    Pc->SetDefaultTabColor(clYellow);
    Pc->SetActiveColor(clLime);
    Pc->SetTabWidth(240);
    Pc->SetTabHeight(20);
    Pc->SetScrollOpposite(true);
    Pc->SetActivePageIndex(3);
    ASSERT_TRUE(Pc->PageTabOpposite(0));
    TBitmap bitmap(Pc->Width(), Pc->Height());
    Pc->PaintTabs(*bitmap.Canvas());
    const TRect below = Pc->PageTabRect(0);
    const TRect active = Pc->PageTabRect(3);
    // Frame: the top line along the strip's edge, the bottom one right above the far row.
    EXPECT_EQ(Pixel(bitmap, 100, below.Top - 1), TColor(8421504));
    EXPECT_EQ(Pixel(bitmap, 0, (active.Bottom + below.Top) / 2), TColor(8421504));
    EXPECT_EQ(Pixel(bitmap, 100, (active.Bottom + below.Top) / 2), clWhite);   // the page
    EXPECT_EQ(Pixel(bitmap, below.Left + 20, below.Top + 8), clYellow);
    EXPECT_EQ(Pixel(bitmap, active.Left + 20, active.Top + 8), clLime);
    // Drawn as a bottom tab: its fill reaches one pixel past its bottom edge
    // (a top tab's reaches past its top) and its outline closes above that.
    EXPECT_EQ(Pixel(bitmap, below.Left + 20, below.Bottom), clYellow);
    EXPECT_EQ(Pixel(bitmap, below.Left + 20, below.Bottom - 1), TColor(8421504));
}

TEST_F(PageControlTest, HotTrackWritesTheCaptionUnderThePointerInTheHotLightColour)
{
    Add(QStringLiteral("A"), QStringLiteral("First  "));
    Add(QStringLiteral("B"), QStringLiteral("Second  "));
    Add(QStringLiteral("C"), QStringLiteral("Third  "))->SetTabEnable(false);
    const TRect other = Pc->PageTabRect(1);
    const TRect off = Pc->PageTabRect(2);
    auto hover = [&](const TRect &r) {
        Pc->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(r.Left + 5, r.Top + 5));
    };
    auto hotPixels = [&](const TRect &r) {
        TBitmap bitmap(Pc->Width(), Pc->Height());
        Pc->PaintTabs(*bitmap.Canvas());
        return Colour_Count(bitmap, r, ColorToRGB(clHotLight));
    };
    // Off (and no hover colours): the pointer is not followed.
    hover(other);
    EXPECT_EQ(Pc->HoverTab(), -1);
    EXPECT_EQ(hotPixels(other), 0);
    Pc->SetHotTrack(true);
    hover(other);
    EXPECT_EQ(Pc->HoverTab(), 1);
    EXPECT_GT(hotPixels(other), 10);
    // The active tab and a disabled one keep their colours under the pointer.
    hover(Pc->PageTabRect(0));
    EXPECT_EQ(hotPixels(Pc->PageTabRect(0)), 0);
    hover(off);
    EXPECT_EQ(Pc->HoverTab(), 2);
    EXPECT_EQ(hotPixels(off), 0);
    // Leaving the control ends it.
    hover(other);
    Pc->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Pc->HoverTab(), -1);
    EXPECT_EQ(hotPixels(other), 0);
}

// ---- docking ---------------------------------------------------------------------------------

TEST_F(PageControlTest, ADockedClientGetsAPageThatFollowsItsTextAndVisibility)
{
    TLoomTabSheet *first = Add(QStringLiteral("A"), QStringLiteral("First  "));
    auto *panel = new TPanel(Form);
    panel->SetParent(Form);
    EXPECT_EQ(Pc->DockClient(panel), nullptr) << "no dock site yet";
    EXPECT_EQ(panel->Parent(), Form);

    Pc->SetDockSite(true);
    // A form's text becomes the caption, up to its first line break.
    auto *tool = CreateNewForm<TForm>(Form);
    tool->SetCaption(QStringLiteral("Log  \nsecond line"));
    tool->SetVisible(true);
    TLoomTabSheet *page = Pc->DockClient(tool);
    ASSERT_TRUE(page);
    EXPECT_EQ(Pc->PageCount(), 2);
    EXPECT_EQ(page->Caption(), QStringLiteral("Log  "));
    EXPECT_EQ(Pc->ActivePage(), page) << "a visible client's page is made active";
    EXPECT_EQ(tool->Parent(), page);
    EXPECT_EQ(tool->Align(), alClient);
    EXPECT_EQ(Pc->DockedClient(page), tool);
    EXPECT_EQ(Pc->DockedClient(first), nullptr);
    tool->SetCaption(QStringLiteral("Errors  \r\nmore"));
    EXPECT_EQ(page->Caption(), QStringLiteral("Errors  "));
    tool->SetVisible(false);
    EXPECT_FALSE(page->TabVisible());
    EXPECT_EQ(Pc->ActivePage(), first);
    tool->SetVisible(true);
    EXPECT_TRUE(page->TabVisible());

    // Another control has no text to give; hidden, its page is not made active.
    panel->SetVisible(false);
    TLoomTabSheet *hidden = Pc->DockClient(panel);
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->Caption(), QString());
    EXPECT_FALSE(hidden->TabVisible());
    EXPECT_EQ(Pc->ActivePage(), first);

    // Where a dragged client would dock: the control's whole window.
    const TPoint origin = Pc->ClientToScreen(TPoint(0, 0));
    EXPECT_EQ(Pc->DockRect(), TRect(origin.X, origin.Y, origin.X + Pc->Width(), origin.Y + Pc->Height()));
}

TEST_F(PageControlTest, AFailedDockLeavesNoPageAndUndockingFreesThePage)
{
    Add(QStringLiteral("A"), QStringLiteral("First  "));
    Pc->SetDockSite(true);
    // The control's own form cannot go inside it: refused, no page left behind.
    EXPECT_THROW(Pc->DockClient(Form), Exception);
    EXPECT_EQ(Pc->PageCount(), 1);
    EXPECT_EQ(Pc->Tabs().size(), 1);

    auto *panel = new TPanel(Form);
    panel->SetParent(Form);
    TLoomTabSheet *page = Pc->DockClient(panel);
    ASSERT_TRUE(page);
    EXPECT_THROW(Pc->DockClient(panel), Exception) << "docked twice";
    EXPECT_EQ(Pc->PageCount(), 2);

    // Undocked into another parent: the page goes, the next page is active,
    // the client keeps its place no longer filled and forgets the page.
    Pc->UndockClient(panel, Form);
    EXPECT_EQ(Pc->PageCount(), 1);
    EXPECT_EQ(Pc->ActivePageIndex(), 0);
    EXPECT_EQ(panel->Parent(), Form);
    EXPECT_EQ(panel->Align(), alNone);
    panel->SetCaption(QStringLiteral("no page follows"));
    panel->SetVisible(false);
    EXPECT_EQ(Pc->PageCount(), 1);

    // A client freed while docked takes its page off the strip.
    auto *gone = new TPanel(Form);
    gone->SetParent(Form);
    ASSERT_TRUE(Pc->DockClient(gone));
    EXPECT_EQ(Pc->PageCount(), 2);
    delete gone;
    EXPECT_EQ(Pc->PageCount(), 1);
    EXPECT_EQ(Pc->ActivePageIndex(), 0);
}

TEST_F(PageControlTest, ADoubleClickOnADockedTabFloatsItsClient)
{
    Add(QStringLiteral("A"), QStringLiteral("First  "));
    Pc->SetDockSite(true);
    auto *panel = new TPanel(Form);
    panel->SetParent(Form);
    panel->SetVisible(true);
    TLoomTabSheet *page = Pc->DockClient(panel);
    ASSERT_TRUE(page);
    const TRect r = Pc->PageTabRect(1);
    // A double click on the plain tab does nothing.
    const TRect plain = Pc->PageTabRect(0);
    Pc->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(plain.Left + 3, plain.Top + 3));
    Pc->Perform(WM_LBUTTONUP, 0, MAKELPARAM(plain.Left + 3, plain.Top + 3));
    Pc->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(plain.Left + 3, plain.Top + 3));
    Pc->Perform(WM_LBUTTONUP, 0, MAKELPARAM(plain.Left + 3, plain.Top + 3));
    EXPECT_EQ(Pc->PageCount(), 2);
    Pc->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.Left + 3, r.Top + 3));
    Pc->Perform(WM_LBUTTONUP, 0, MAKELPARAM(r.Left + 3, r.Top + 3));
    Pc->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.Left + 3, r.Top + 3));
    Pc->Perform(WM_LBUTTONUP, 0, MAKELPARAM(r.Left + 3, r.Top + 3));
    EXPECT_EQ(Pc->PageCount(), 1);
    TWinControl *floating = panel->Parent();
    ASSERT_TRUE(floating);
    EXPECT_NE(floating, Form);
    EXPECT_TRUE(dynamic_cast<TCustomForm *>(floating)) << "a floating form of its own";
    EXPECT_TRUE(floating->Visible());
    EXPECT_EQ(panel->Align(), alClient);
    delete floating;
}

// Dragging a docked client off its tab: the pointer is fed through the
// control's own mouse handling; the sites under the pointer are the page
// controls whose windows hold the screen point.
class PageControlDockDrag : public PageControlTest
{
protected:
    void SetUp() override
    {
        PageControlTest::SetUp();
        Other = AddSecondDockSite();
        Client = new TPanel(Form);
        Client->SetParent(Form);
        Client->SetVisible(true);
        Page = Pc->DockClient(Client);
        ASSERT_TRUE(Page);
    }
    void TearDown() override
    {
        SetDockSiteFinder(nullptr);
        CancelDockDrag();
        delete Floating();
        PageControlTest::TearDown();
    }
    // Press on the client's tab, move by (dx, dy) through `steps` moves, and
    // let go there; answers the release point in the control's coordinates.
    TPoint Drag_Tab(int dx, int dy, bool release = true)
    {
        const TRect tab = Pc->PageTabRect(Page->PageIndex());
        const TPoint from(tab.Left + 3, tab.Top + 3);
        const TPoint to(from.X + dx, from.Y + dy);
        Pc->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.X, from.Y));
        Pc->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.X + dx / 2, from.Y + dy / 2));
        Pc->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.X, to.Y));
        if (release)
            Pc->Perform(WM_LBUTTONUP, 0, MAKELPARAM(to.X, to.Y));
        return to;
    }
    TCustomForm *Floating() const
    {
        auto *form = Client ? dynamic_cast<TCustomForm *>(Client->Parent()) : nullptr;
        return form != Form ? form : nullptr;
    }

    TLoomPageControl *Other = nullptr;
    TPanel *Client = nullptr;
    TLoomTabSheet *Page = nullptr;
};

TEST_F(PageControlDockDrag, LetGoOutsideAnySiteTheClientFloatsWhereTheButtonCameUp)
{
    // Down and up on the tab without moving only selects it.
    const TRect tab = Pc->PageTabRect(Page->PageIndex());
    Pc->SetActivePageIndex(0);
    Pc->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tab.Left + 3, tab.Top + 3));
    Pc->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(tab.Left + 4, tab.Top + 3));
    EXPECT_FALSE(DockDragging()) << "a move within the drag distance is no drag";
    Pc->Perform(WM_LBUTTONUP, 0, MAKELPARAM(tab.Left + 4, tab.Top + 3));
    EXPECT_EQ(Pc->ActivePage(), Page);
    EXPECT_EQ(Client->Parent(), Page);

    // Dragged below the control, where no site is.
    const TPoint to = Drag_Tab(40, Pc->Height() + 40, false);
    EXPECT_TRUE(DockDragging());
    EXPECT_EQ(DockDragClient(), Client);
    EXPECT_EQ(DockDragTarget(), nullptr);
    EXPECT_TRUE(DockDragRect().IsEmpty());
    Pc->Perform(WM_LBUTTONUP, 0, MAKELPARAM(to.X, to.Y));
    EXPECT_FALSE(DockDragging());
    EXPECT_EQ(Pc->PageCount(), 1);
    EXPECT_EQ(Pc->ActivePageIndex(), 0);
    TCustomForm *floating = Floating();
    ASSERT_TRUE(floating) << "a floating form of its own";
    EXPECT_TRUE(floating->Visible());
    const TPoint at = Pc->ClientToScreen(to);
    // The window's outer corner stands where the button came up.
    const QPoint corner = floating->Handle()->frameGeometry().topLeft();
    EXPECT_EQ(TPoint(corner.x(), corner.y()), at);
    EXPECT_EQ(Client->Align(), alClient);
    // The client no longer follows a page.
    Client->SetCaption(QStringLiteral("free"));
    EXPECT_EQ(Pc->PageCount(), 1);
}

TEST_F(PageControlDockDrag, OverASiteItsWholeWindowIsOfferedAndTheReleaseDocksThere)
{
    const TPoint otherAt = Pc->ScreenToClient(Other->ClientToScreen(TPoint(60, 120)));
    const TRect tab = Pc->PageTabRect(Page->PageIndex());
    const TPoint to = Drag_Tab(otherAt.X - tab.Left - 3, otherAt.Y - tab.Top - 3, false);
    EXPECT_EQ(DockDragTarget(), static_cast<TDockSite *>(Other));
    EXPECT_EQ(DockDragRect(), Other->DockRect());
    Pc->Perform(WM_LBUTTONUP, 0, MAKELPARAM(to.X, to.Y));
    EXPECT_EQ(Pc->PageCount(), 1);
    ASSERT_EQ(Other->PageCount(), 1);
    EXPECT_EQ(Other->DockedClient(Other->Pages(0)), Client);
    EXPECT_EQ(Other->ActivePageIndex(), 0);
    EXPECT_EQ(Client->Parent(), Other->Pages(0));
    EXPECT_FALSE(Floating());
    // It follows its new page only.
    Client->SetVisible(false);
    EXPECT_FALSE(Other->Pages(0)->TabVisible());
}

TEST_F(PageControlDockDrag, ReleasedOverItsOwnControlOrOverARefusingSite)
{
    // Back over its own control: offered, and the client stays on its page.
    const TRect tab = Pc->PageTabRect(Page->PageIndex());
    Drag_Tab(0, 100, false);
    EXPECT_EQ(DockDragTarget(), static_cast<TDockSite *>(Pc));
    EXPECT_EQ(DockDragRect(), Pc->DockRect());
    Pc->Perform(WM_LBUTTONUP, 0, MAKELPARAM(tab.Left + 3, tab.Top + 103));
    EXPECT_EQ(Pc->PageCount(), 2);
    EXPECT_EQ(Client->Parent(), Page);
    EXPECT_EQ(Pc->DockedClient(Page), Client);

    // A control that is no dock site offers nothing: the client floats.
    Other->SetDockSite(false);
    const TPoint otherAt = Pc->ScreenToClient(Other->ClientToScreen(TPoint(60, 120)));
    Drag_Tab(otherAt.X - tab.Left - 3, otherAt.Y - tab.Top - 3, false);
    EXPECT_EQ(DockDragTarget(), nullptr);
    Pc->Perform(WM_LBUTTONUP, 0, MAKELPARAM(otherAt.X, otherAt.Y));
    EXPECT_EQ(Other->PageCount(), 0);
    EXPECT_TRUE(Floating());
}

TEST_F(PageControlDockDrag, OnlyADockedPagesTabDragsAndAnUnseenReleaseEndsTheDrag)
{
    // The plain page's tab: no drag.
    const TRect plain = Pc->PageTabRect(0);
    Pc->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(plain.Left + 3, plain.Top + 3));
    Pc->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(plain.Left + 3, plain.Top + 200));
    EXPECT_FALSE(DockDragging());
    Pc->Perform(WM_LBUTTONUP, 0, MAKELPARAM(plain.Left + 3, plain.Top + 200));
    EXPECT_EQ(Pc->PageCount(), 2);

    // A move without the button (it came up elsewhere) ends the drag in place.
    Drag_Tab(0, Pc->Height() + 50, false);
    ASSERT_TRUE(DockDragging());
    Pc->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(10, Pc->Height() + 60));
    EXPECT_FALSE(DockDragging());
    Pc->Perform(WM_LBUTTONUP, 0, MAKELPARAM(10, Pc->Height() + 60));
    EXPECT_EQ(Client->Parent(), Page);

    // The client freed while dragged: the drag ends, nothing dangles.
    Drag_Tab(0, Pc->Height() + 50, false);
    ASSERT_TRUE(DockDragging());
    delete Client;
    Client = nullptr;
    EXPECT_FALSE(DockDragging());
    Pc->Perform(WM_LBUTTONUP, 0, MAKELPARAM(10, Pc->Height() + 60));
    EXPECT_EQ(Pc->PageCount(), 1);
}

TEST_F(PageControlDockDrag, TheWindowSystemNamesTheSiteUnderThePointerButNeverOneInsideTheDraggedClient)
{
    SetDockSiteFinder(nullptr);
    // A site inside the client: found while the client stays, passed over
    // for the client's own host while the client is dragged.
    auto *inner = new TLoomPageControl(Form);
    inner->SetParent(Client);
    inner->SetAlign(alClient);
    inner->SetDockSite(true);
    Pc->SetActivePage(Page);
    const TRect area = Pc->PageArea();
    const TPoint overClient = Pc->ClientToScreen(TPoint((area.Left + area.Right) / 2, (area.Top + area.Bottom) / 2));
    EXPECT_EQ(FindDockSiteAt(Other->ClientToScreen(TPoint(60, 120))), static_cast<TDockSite *>(Other));
    EXPECT_EQ(FindDockSiteAt(overClient), static_cast<TDockSite *>(inner));
    EXPECT_EQ(FindDockSiteAt(Form->ClientToScreen(TPoint(510, 350))), nullptr) << "the bare form";

    Drag_Tab(0, Pc->Height() + 50, false);
    ASSERT_TRUE(DockDragging());
    EXPECT_EQ(FindDockSiteAt(overClient), static_cast<TDockSite *>(Pc));
    CancelDockDrag();
}

namespace {

// The roads a docked client travels, for a panel and for a form (a form
// taken out of its parent is a hidden window: it must never pass through
// having none on its way from one site to another).
enum class TClientKind { Panel, Form };

class DockRoads : public PageControlTest, public ::testing::WithParamInterface<TClientKind>
{
protected:
    void SetUp() override
    {
        PageControlTest::SetUp();
        Other = AddSecondDockSite();
        if (GetParam() == TClientKind::Form) {
            auto *tool = CreateNewForm<TForm>(Form);
            tool->SetCaption(QStringLiteral("Log  "));
            tool->Show();
            Client = tool;
        } else {
            auto *panel = new TPanel(Form);
            panel->SetParent(Form);
            panel->SetVisible(true);
            Client = panel;
        }
        ASSERT_TRUE(Pc->DockClient(Client));
    }
    void TearDown() override
    {
        SetDockSiteFinder(nullptr);
        CancelDockDrag();
        if (TFloatingDockForm *f = Floating())
            delete f;
        PageControlTest::TearDown();
    }

    TLoomPageControl *Host() const
    {
        auto *sheet = dynamic_cast<TLoomTabSheet *>(Client->Parent());
        return sheet ? sheet->LoomPageControl() : nullptr;
    }
    TFloatingDockForm *Floating() const { return dynamic_cast<TFloatingDockForm *>(Client->Parent()); }
    TPoint Centre(TControl *c) const { return c->ClientToScreen(TPoint(c->Width() / 2, c->Height() / 2)); }

    // The button down on the client's tab and the pointer moved to a screen
    // point through the control's own mouse handling.
    TLoomPageControl *Press_And_Drag(const TPoint &screen)
    {
        TLoomPageControl *from = Host();
        const TRect tab = from->PageTabRect(dynamic_cast<TLoomTabSheet *>(Client->Parent())->PageIndex());
        const TPoint on(tab.Left + 3, tab.Top + 3);
        const TPoint to = from->ScreenToClient(screen);
        from->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(on.X, on.Y));
        from->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((on.X + to.X) / 2, (on.Y + to.Y) / 2));
        from->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.X, to.Y));
        return from;
    }
    void Drag_Tab_To(const TPoint &screen)
    {
        TLoomPageControl *from = Press_And_Drag(screen);
        const TPoint to = from->ScreenToClient(screen);
        from->Perform(WM_LBUTTONUP, 0, MAKELPARAM(to.X, to.Y));
    }
    // The same by the floating window's caption.
    void Drag_Caption_To(const TPoint &screen, bool release = true)
    {
        TCustomControl *caption = Floating()->CaptionBar();
        const TPoint to = caption->ScreenToClient(screen);
        caption->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 5));
        caption->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((10 + to.X) / 2, (5 + to.Y) / 2));
        caption->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.X, to.Y));
        if (release)
            caption->Perform(WM_LBUTTONUP, 0, MAKELPARAM(to.X, to.Y));
    }
    // Docked in `site`: on a page with its tab, that page active, the client shown.
    void Expect_Docked_Shown(TLoomPageControl *site)
    {
        ASSERT_EQ(Host(), site);
        auto *page = dynamic_cast<TLoomTabSheet *>(Client->Parent());
        EXPECT_EQ(site->DockedClient(page), Client);
        EXPECT_TRUE(page->TabVisible()) << "the page has its tab";
        EXPECT_EQ(page->TabIndex(), int(site->Tabs().size()) - 1);
        EXPECT_EQ(site->ActivePage(), page) << "made active";
        EXPECT_TRUE(Client->Visible());
        EXPECT_TRUE(Client->Showing()) << "shown on its page";
        EXPECT_EQ(Client->Align(), alClient);
        EXPECT_FALSE(DockDragging());
        EXPECT_FALSE(DockDragFrameWindow()) << "the frame is gone";
    }

    TLoomPageControl *Other = nullptr;
    TControl *Client = nullptr;
};

TEST_P(DockRoads, DraggedBetweenTwoControlsAndBackItArrivesShownWithItsTabAndActive)
{
    Expect_Docked_Shown(Pc);
    Drag_Tab_To(Centre(Other));
    Expect_Docked_Shown(Other);
    EXPECT_EQ(Pc->PageCount(), 1);
    EXPECT_EQ(Pc->ActivePageIndex(), 0);
    EXPECT_EQ(Other->PageCount(), 1);
    if (GetParam() == TClientKind::Form) {
        EXPECT_EQ(Other->ActivePage()->Caption(), QStringLiteral("Log  "));
    }
    // It follows its new page only.
    Client->SetCaption(QStringLiteral("Moved  "));
    if (GetParam() == TClientKind::Form) {
        EXPECT_EQ(Other->ActivePage()->Caption(), QStringLiteral("Moved  "));
    }

    Drag_Tab_To(Centre(Pc));
    Expect_Docked_Shown(Pc);
    EXPECT_EQ(Other->PageCount(), 0);
    EXPECT_EQ(Other->ActivePage(), nullptr);
    EXPECT_EQ(Pc->PageCount(), 2);
    Client->SetVisible(false);
    EXPECT_FALSE(Pc->Pages(1)->TabVisible());
    EXPECT_EQ(Pc->ActivePageIndex(), 0);
}

TEST_P(DockRoads, FloatedThenDraggedByItsCaptionItDocksAgainOrTheWindowMoves)
{
    // Let go where no site is: a floating window with a caption of its own.
    const TPoint free = Form->ClientToScreen(TPoint(100, 360));
    Drag_Tab_To(free);
    TFloatingDockForm *floating = Floating();
    ASSERT_TRUE(floating);
    EXPECT_TRUE(floating->Visible());
    EXPECT_TRUE(Client->Showing());
    EXPECT_EQ(floating->ClientToScreen(TPoint(0, 0)), free);
    EXPECT_EQ(Pc->PageCount(), 1);
    // Below the caption, filling the rest of the window.
    const int captionHeight = floating->CaptionBar()->Height();
    EXPECT_EQ(Client->Handle()->geometry(),
              QRect(0, captionHeight, floating->ClientWidth(), floating->ClientHeight() - captionHeight));
    EXPECT_EQ(floating->CaptionBar()->Handle()->geometry(), QRect(0, 0, floating->ClientWidth(), captionHeight));

    // The caption dragged where no site is: the frame shows the window moved
    // by the drag, and on the release the window stands there.
    const TPoint moveTo = Form->ClientToScreen(TPoint(160, 390));
    Drag_Caption_To(moveTo, false);
    ASSERT_TRUE(DockDragging());
    EXPECT_EQ(DockDragTarget(), nullptr);
    const TRect frame = DockDragFrame();
    EXPECT_EQ(TPoint(frame.Left, frame.Top), TPoint(moveTo.X - 10, moveTo.Y - 5)) << "the pointer keeps its place";
    EXPECT_EQ(frame.Width(), floating->Width());
    const TPoint up = floating->CaptionBar()->ScreenToClient(moveTo);
    floating->CaptionBar()->Perform(WM_LBUTTONUP, 0, MAKELPARAM(up.X, up.Y));
    EXPECT_EQ(Floating(), floating);
    EXPECT_EQ(floating->ClientToScreen(TPoint(0, 0)), TPoint(frame.Left, frame.Top));

    // The caption dragged over a tab control: the client docks there and the
    // floating window goes.
    const QPointer<QWidget> window(floating->Handle());
    Drag_Caption_To(Centre(Other));
    Expect_Docked_Shown(Other);
    EXPECT_FALSE(window->isVisible());
    Application->ProcessMessages();
    EXPECT_TRUE(window.isNull()) << "the empty floating window is freed";

    // Back out by a double click, and docked by the caption into the first control.
    const TRect tab = Other->PageTabRect(0);
    Other->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tab.Left + 3, tab.Top + 3));
    Other->Perform(WM_LBUTTONUP, 0, MAKELPARAM(tab.Left + 3, tab.Top + 3));
    Other->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(tab.Left + 3, tab.Top + 3));
    Other->Perform(WM_LBUTTONUP, 0, MAKELPARAM(tab.Left + 3, tab.Top + 3));
    ASSERT_TRUE(Floating());
    EXPECT_TRUE(Client->Showing());
    Drag_Caption_To(Centre(Pc));
    Expect_Docked_Shown(Pc);
}

TEST_P(DockRoads, EscapeEndsTheDragWithThePageWhereItWas)
{
    TLoomTabSheet *page = dynamic_cast<TLoomTabSheet *>(Client->Parent());
    TLoomPageControl *from = Press_And_Drag(Centre(Other));
    ASSERT_TRUE(DockDragging());
    ASSERT_TRUE(DockDragFrameWindow());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(Pc->Handle(), &escape);
    EXPECT_FALSE(DockDragging());
    EXPECT_FALSE(DockDragFrameWindow());
    // The button is still down: further moves start no new drag, and the
    // release over the other control docks nothing.
    const TPoint at = from->ScreenToClient(Centre(Other));
    from->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.X + 5, at.Y + 5));
    EXPECT_FALSE(DockDragging());
    from->Perform(WM_LBUTTONUP, 0, MAKELPARAM(at.X + 5, at.Y + 5));
    EXPECT_EQ(Client->Parent(), page);
    Expect_Docked_Shown(Pc);
    EXPECT_EQ(Other->PageCount(), 0);

    // The same by a floating window's caption: the window stays where it was.
    Pc->UndockClient(Client);
    TFloatingDockForm *floating = Floating();
    ASSERT_TRUE(floating);
    const TPoint corner = floating->ClientToScreen(TPoint(0, 0));
    Drag_Caption_To(Centre(Other), false);
    ASSERT_TRUE(DockDragging());
    QApplication::sendEvent(floating->CaptionBar()->Handle(), &escape);
    EXPECT_FALSE(DockDragging());
    const TPoint up = floating->CaptionBar()->ScreenToClient(Centre(Other));
    floating->CaptionBar()->Perform(WM_LBUTTONUP, 0, MAKELPARAM(up.X, up.Y));
    EXPECT_EQ(Floating(), floating);
    EXPECT_EQ(floating->ClientToScreen(TPoint(0, 0)), corner);
    EXPECT_EQ(Other->PageCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Clients, DockRoads, ::testing::Values(TClientKind::Panel, TClientKind::Form),
                         [](const ::testing::TestParamInfo<TClientKind> &info) {
                             return info.param == TClientKind::Form ? "Form" : "Panel";
                         });

// A site that offers itself and then refuses the client on the drop.
class TRefusingSite : public TDockSite
{
public:
    bool DockOver(TControl *, TRect &dockRect) override
    {
        dockRect = TRect(0, 0, 10, 10);
        return true;
    }
    void DockDrop(TControl *) override { throw Exception(QStringLiteral("refused")); }
    void DockRelease(TControl *, TDockSite *, const TPoint &) override {}
};

TEST_F(PageControlDockDrag, AClientRefusedByTheSiteItWasDroppedOnStaysOnItsPage)
{
    TRefusingSite refusing;
    SetDockSiteFinder([&](const TPoint &screen) -> TDockSite * {
        return Other->DockRect().Contains(screen) ? &refusing : nullptr;
    });
    const TPoint otherAt = Pc->ScreenToClient(Other->ClientToScreen(TPoint(60, 120)));
    const TRect tab = Pc->PageTabRect(Page->PageIndex());
    const TPoint to = Drag_Tab(otherAt.X - tab.Left - 3, otherAt.Y - tab.Top - 3, false);
    EXPECT_EQ(DockDragTarget(), static_cast<TDockSite *>(&refusing));
    EXPECT_THROW(Pc->Perform(WM_LBUTTONUP, 0, MAKELPARAM(to.X, to.Y)), Exception);
    EXPECT_EQ(Client->Parent(), Page);
    EXPECT_EQ(Pc->DockedClient(Page), Client);
    EXPECT_EQ(Client->Align(), alClient);
    Client->SetVisible(false);
    EXPECT_FALSE(Page->TabVisible()) << "the page still follows its client";
}

// The frame: at the offered rectangle over a site, where the client would
// float over none, gone when the drag ends; the window system's search for
// the site under the pointer looks through it.
TEST_F(PageControlDockDrag, AFrameShowsWhereTheDragGoesAndTheSearchLooksThroughIt)
{
    SetDockSiteFinder(nullptr);
    const TPoint otherAt = Pc->ScreenToClient(Other->ClientToScreen(TPoint(60, 120)));
    const TRect tab = Pc->PageTabRect(Page->PageIndex());
    Drag_Tab(otherAt.X - tab.Left - 3, otherAt.Y - tab.Top - 3, false);
    ASSERT_EQ(DockDragTarget(), static_cast<TDockSite *>(Other));
    QWidget *frame = DockDragFrameWindow();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isVisible());
    const TRect r = Other->DockRect();
    EXPECT_EQ(DockDragFrame(), r);
    EXPECT_EQ(frame->geometry(), QRect(r.Left, r.Top, r.Width(), r.Height()));
    EXPECT_TRUE(frame->testAttribute(Qt::WA_TransparentForMouseEvents));
    // On the frame's own line the site below is still found.
    EXPECT_EQ(FindDockSiteAt(TPoint(r.Left + 1, r.Top + 1)), static_cast<TDockSite *>(Other));

    // Below the form, over no site: the frame is the floating window to come.
    const TPoint below(40, Form->Height() + 40);
    Pc->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(below.X, below.Y));
    EXPECT_EQ(DockDragTarget(), nullptr);
    EXPECT_TRUE(DockDragRect().IsEmpty());
    const TPoint screen = Pc->ClientToScreen(below);
    EXPECT_EQ(DockDragFrame(), TFloatingDockForm::FrameFor(Client, screen));
    EXPECT_EQ(DockDragFrameWindow(), frame);
    EXPECT_EQ(frame->geometry().topLeft(), QPoint(screen.X, screen.Y));
    Pc->Perform(WM_LBUTTONUP, 0, MAKELPARAM(below.X, below.Y));
    EXPECT_FALSE(DockDragFrameWindow());
    ASSERT_TRUE(Floating());
    const QRect window = Floating()->Handle()->geometry();
    const TRect shown = TFloatingDockForm::FrameFor(Client, screen);
    EXPECT_EQ(window, QRect(shown.Left, shown.Top, shown.Width(), shown.Height())) << "where the frame stood";
}

// The floating window's close box hides it with the client inside; a client
// freed while floating takes its empty window with it.
TEST_F(PageControlDockDrag, TheFloatingWindowsCloseBoxHidesItAndAFreedClientTakesItAlong)
{
    Pc->UndockClient(Client);
    auto *floating = dynamic_cast<TFloatingDockForm *>(Floating());
    ASSERT_TRUE(floating);
    ASSERT_TRUE(floating->Visible());
    TCustomControl *caption = floating->CaptionBar();
    const TRect box = floating->CloseBox();
    ASSERT_FALSE(box.IsEmpty());
    EXPECT_LE(box.Right, caption->Width());
    // Pressed on the box and let go beside it: nothing.
    caption->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.Left + 2, box.Top + 2));
    caption->Perform(WM_LBUTTONUP, 0, MAKELPARAM(box.Left - 20, box.Top + 2));
    EXPECT_TRUE(floating->Visible());
    caption->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.Left + 2, box.Top + 2));
    caption->Perform(WM_LBUTTONUP, 0, MAKELPARAM(box.Left + 2, box.Top + 2));
    EXPECT_FALSE(floating->Visible());
    EXPECT_FALSE(DockDragging());
    EXPECT_EQ(Client->Parent(), floating);

    const QPointer<QWidget> window(floating->Handle());
    delete Client;
    Client = nullptr;
    Application->ProcessMessages();
    EXPECT_TRUE(window.isNull()) << "the empty floating window is freed";
}

// A docked form on a page that is not shown is still Visible: its page
// keeps its tab, and floated it shows.
TEST_F(PageControlTest, ADockedFormOnAHiddenPageStaysVisible)
{
    Add(QStringLiteral("A"), QStringLiteral("First  "));
    Pc->SetDockSite(true);
    Form->Show();
    auto *tool = CreateNewForm<TForm>(Form);
    tool->SetCaption(QStringLiteral("Log  "));
    tool->Show();
    TLoomTabSheet *page = Pc->DockClient(tool);
    ASSERT_TRUE(page);
    EXPECT_TRUE(tool->Showing());
    Pc->SetActivePageIndex(0);
    EXPECT_FALSE(tool->Showing());
    EXPECT_TRUE(tool->Visible());
    EXPECT_TRUE(page->TabVisible());
    Pc->UndockClient(tool);
    auto *floating = dynamic_cast<TFloatingDockForm *>(tool->Parent());
    ASSERT_TRUE(floating);
    EXPECT_TRUE(floating->Visible());
    EXPECT_TRUE(tool->Showing());
    // Its own hiding still hides it.
    tool->Hide();
    EXPECT_FALSE(tool->Visible());
    delete floating;
}

} // namespace
