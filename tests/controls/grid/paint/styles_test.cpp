// Component styles, looks, colour schemes, colour tones and the look
// settings objects. Expected values are the style table's own numbers.

#include "paint_fixture.h"

#include "controls/style/loom_draw.h"

using namespace painttest;

namespace {

// One row of expected values: every field but Style and Forwarded is compared directly with a
// getter of the grid after SetStyle(Style). In the tsOffice2003Blue row, for example, the gradient
// must read 0xFCE1CB to 0xE0A57D, with both mirror colours at clNone.
struct TStyleCase
{
    TLoomStyle Style;
    TGridLook Look;
    // Colour literals hold blue in the high byte and red in the low one, so 0xFCE1CB is blue 0xFC,
    // green 0xE1, red 0xCB. The symbolic colours in some rows are compared unresolved.
    TColor From, To, MirrorFrom, MirrorTo;
    // Tells whether From and To must also show up as the fixed gradient of ControlLook. When
    // false, that gradient must read clNone, even though the grid's own gradient is still set.
    bool Forwarded;
    TColor ActiveFrom, ActiveTo;
    TColor Selection, SelectionText;
    TColor GridLine, FixedLine;
    TGridSelectionStyle SelectionStyle;
};

// Shorthand that keeps the rows narrow; in a mirror column it demands clNone rather than skipping
// the check.
constexpr TColor N = clNone;

// The sixteen styles as the style table gives them. tsWhidbey, tsCustom and
// tsTerminal keep the grid's look; tsCustom/tsTerminal keep its gradient
// and lines (the grid's defaults after glXP).
const TStyleCase StyleCases[] = {
    {tsOffice2003Blue, glXP, 0xFCE1CB, 0xE0A57D, N, N, true, 0x94E6FB, 0x1595EE, 0x94E6FB, clBlack, 0xC0C0C0, 0x808080, ssDefault},
    {tsOffice2003Silver, glXP, 0xECE2E1, 0xB39698, N, N, true, 0x94E6FB, 0x1595EE, 0x94E6FB, clBlack, 0xC0C0C0, 0x808080, ssDefault},
    {tsOffice2003Olive, glXP, 0xCFF0EA, 0x8CC0B1, N, N, true, 0x94E6FB, 0x1595EE, 0x94E6FB, clBlack, 0xC0C0C0, 0x808080, ssDefault},
    {tsOffice2003Classic, glXP, 0xFFFFFF, 0xCCD4D8, N, N, false, 0xD8D5D4, 0xD8D5D4, clHighlight, clHighlightText, 0xC0C0C0, 0x808080, ssDefault},
    {tsOffice2007Luna, glOffice2007, 0xFBF9F6, 0xE8DBD2, N, N, true, 0x9DD8F9, 0x5EC1F1, 0x5EC1F1, clBlack, 0xF1EDEB, 0xD1BBA4, ssOffice2007},
    {tsOffice2007Obsidian, glOffice2007, 0xF7F7F7, 0xDEDEDE, N, N, true, 0x9DD8F9, 0x5EC1F1, 0x5EC1F1, clBlack, 0xE5D7D0, 0x808080, ssOffice2007},
    {tsWindowsXP, glXP, clBtnFace, clBtnFace, N, N, false, clBtnFace, clBtnFace, clHighlight, clHighlightText, 0xC0C0C0, 0x808080, ssDefault},
    {tsWhidbey, glXP, 0xFFFFFF, clBtnFace, N, N, false, 0x94E6FB, 0x1595EE, clHighlight, clHighlightText, 0xC0C0C0, 0x808080, ssDefault},
    {tsOffice2007Silver, glOffice2007, 0xF3F3F1, 0xCAC9C8, N, N, true, 0x99CCFF, 0x699CFF, 0x95C7F5, clBlack, 0xE5D7D0, 0x808080, ssOffice2007},
    {tsWindowsVista, glVista, 0xFFFFFF, 0xFFFFFF, 0xFAF8F7, 0xF4F2F1, false, 0xFDF8F1, 0xFCEFD5, 0xEACAB6, clBlack, 0xECECF0, 0xD4D2D1, ssVista},
    {tsWindows7, glWin7, 0xFDFCFA, 0xFAF0E6, 0xF4E6DC, 0xF7E9DD, false, 0xFCEBDC, 0xFCDBC1, 0xEACAB6, clBlack, 0xECECF0, 0xD4D2D1, ssWin7},
    {tsOffice2010Blue, glOffice2007, 0xF5E7DA, 0xF5E7DA, 0xF5E7DA, 0xF5E7DA, false, 0x5BD5FF, 0x71EFFF, 0xFFDBB7, clBlack, 0xC0C0C0, 0xC7B0A0, ssDefault},
    {tsOffice2010Silver, glOffice2007, 0xE8E3DF, 0xE8E3DF, 0xE8E3DF, 0xE8E3DF, false, 0x5BD5FF, 0x71EFFF, 0xFFDBB7, clBlack, 0xC0C0C0, 0xBAB5B1, ssDefault},
    {tsOffice2010Black, glOffice2007, 0x6A6A6A, 0x6A6A6A, 0x6A6A6A, 0x6A6A6A, false, 0x5BD5FF, 0x71EFFF, 0xFFDBB7, clBlack, 0xC0C0C0, 0x444444, ssDefault},
};

// Applies each row to a grid prepared with glXP and reads the properties back; nothing is painted.
// A new style needs only a new row, with its fields in the order of TStyleCase.
TEST_F(PaintTest, EveryComponentStyleWritesItsTableRow)
{
    for (const TStyleCase &c : StyleCases) {
        // The expectations are shared by all rows, so a failure is tied to its row only by this
        // number, the enum value of the style.
        SCOPED_TRACE(static_cast<int>(c.Style));
        // Each row starts from glXP, not from the look that the row before left. This matters for
        // a style that keeps the look, such as tsWhidbey, whose row expects glXP.
        Make(glXP);
        Grid->SetStyle(c.Style);
        EXPECT_EQ(Grid->Look(), c.Look);
        EXPECT_EQ(Grid->LoomGradientFrom(), c.From);
        EXPECT_EQ(Grid->LoomGradientTo(), c.To);
        EXPECT_EQ(Grid->LoomGradientMirrorFrom(), c.MirrorFrom);
        EXPECT_EQ(Grid->LoomGradientMirrorTo(), c.MirrorTo);
        // With tsWindowsVista, for instance, From is 0xFFFFFF but Forwarded is false, so clNone is
        // expected here.
        EXPECT_EQ(Grid->ControlLook()->FixedGradientFrom(), c.Forwarded ? c.From : clNone);
        EXPECT_EQ(Grid->ControlLook()->FixedGradientTo(), c.Forwarded ? c.To : clNone);
        EXPECT_EQ(Grid->ActiveCellColor(), c.ActiveFrom);
        EXPECT_EQ(Grid->ActiveCellColorTo(), c.ActiveTo);
        EXPECT_EQ(Grid->SelectionColor(), c.Selection);
        EXPECT_EQ(Grid->SelectionTextColor(), c.SelectionText);
        EXPECT_EQ(Grid->GridLineColor(), c.GridLine);
        EXPECT_EQ(Grid->GridFixedLineColor(), c.FixedLine);
        EXPECT_EQ(Grid->SelectionStyle(), c.SelectionStyle);
    }
}

TEST_F(PaintTest, CustomAndTerminalStylesOnlyResetTheSelectionAndLookColours)
{
    // These odd values are planted so that a reset can be told from a kept value: the selection
    // and hover colours must change, while the grid line must still be 0x111111 afterwards.
    Grid->SetSelectionColor(0x123456);
    Grid->SetGridLineColor(0x111111);
    Grid->ControlLook()->SetFixedGradientHoverFrom(0x222222);
    // Read from the grid instead of written as a literal, because the test only requires that
    // tsCustom leaves the gradient start alone.
    const TColor from = Grid->LoomGradientFrom();
    Grid->SetStyle(tsCustom);
    EXPECT_EQ(Grid->SelectionColor(), clHighlight);
    EXPECT_EQ(Grid->SelectionTextColor(), clHighlightText);
    EXPECT_EQ(Grid->GridLineColor(), 0x111111);
    EXPECT_EQ(Grid->LoomGradientFrom(), from);
    EXPECT_EQ(Grid->Look(), glXP);
    EXPECT_EQ(Grid->ControlLook()->FixedGradientHoverFrom(), 0x808080);
    // Unlike tsCustom, which left glXP in place above, this style moves the look to glStandard.
    Grid->SetStyle(tsTerminal);
    EXPECT_EQ(Grid->Look(), glStandard);
}

// The three styles follow one another on the same grid, so each must overwrite what the one before
// left behind.
TEST_F(PaintTest, HoverPressedAndSortHeaderColoursOfTheStylesThatSetThem)
{
    Grid->SetStyle(tsWindowsVista);
    EXPECT_EQ(Grid->ControlLook()->FixedGradientHoverFrom(), 0xFFF7E3);
    EXPECT_EQ(Grid->LoomGradientHoverMirrorTo(), 0xFBE7B7);
    EXPECT_EQ(Grid->LoomGradientHoverBorder(), 0xE3C993);
    EXPECT_EQ(Grid->LoomGradientDownFrom(), 0xF9E4BC);
    EXPECT_EQ(Grid->LoomGradientDownBorder(), 0xAE904F);
    EXPECT_EQ(Grid->SortSettings()->HeaderColor(), 0xFCF9F2);
    EXPECT_EQ(Grid->SortSettings()->HeaderMirrorColorTo(), 0xF6ECD8);
    Grid->SetStyle(tsOffice2010Silver);
    EXPECT_EQ(Grid->LoomGradientHoverFrom(), 0x6BDFFF);
    EXPECT_EQ(Grid->LoomGradientDownBorder(), 0x308AC2);
    EXPECT_EQ(Grid->SortSettings()->HeaderColorTo(), 0xAAAAAA);
    Grid->SetStyle(tsOffice2007Luna);
    EXPECT_EQ(Grid->LoomGradientDownMirrorTo(), 0xE4C19D);
    // The Vista step gave this property 0xFCF9F2, so clNone shows that a style without a sort
    // header colour clears it instead of leaving an old one.
    EXPECT_EQ(Grid->SortSettings()->HeaderColor(), clNone);
}

TEST_F(PaintTest, ComponentStyleEndsTheThinScrollIndicatorsExceptForCustom)
{
    Grid->SetScrollType(ssMetro);
    // tsCustom has to come first: once another style has put the type back to ssNormal, keeping
    // ssMetro could no longer be observed.
    Grid->SetComponentStyle(tsCustom);
    EXPECT_EQ(Grid->ScrollType(), ssMetro);
    Grid->SetComponentStyle(tsWindowsVista);
    EXPECT_EQ(Grid->ScrollType(), ssNormal);
    EXPECT_EQ(Grid->ComponentStyle(), tsWindowsVista);
}

TEST_F(PaintTest, LookWritesItsColourSchemeOnceAndCustomKeepsColours)
{
    // Starting from glStandard makes the SetLook(glXP) below a real change; from glXP it would
    // write nothing and the scheme colours could not be checked.
    Make(glStandard);
    EXPECT_EQ(Grid->SelectionColor(), clHighlight);
    // The look's scheme stores the button face already resolved to RGB, whereas the tsWindowsXP
    // style row expects clBtnFace itself.
    EXPECT_EQ(Grid->LoomGradientFrom(), ColorToRGB(clBtnFace));
    Grid->SetLook(glXP);
    EXPECT_EQ(Grid->SelectionColor(), 0xEACAB6);
    EXPECT_EQ(Grid->SelectionTextColor(), clBlack);
    EXPECT_EQ(Grid->LoomGradientFrom(), clWhite);
    EXPECT_EQ(Grid->LoomGradientTo(), ColorToRGB(clBtnFace));
    EXPECT_EQ(Grid->LoomGradientHoverFrom(), 0xCFD0D1);
    EXPECT_EQ(Grid->LoomGradientDownMirrorTo(), 0x627376);
    Grid->SetSelectionColor(0x010203);
    Grid->SetLook(glXP); // unchanged look: nothing is written
    EXPECT_EQ(Grid->SelectionColor(), 0x010203);
    Grid->SetLook(glLoom);
    EXPECT_EQ(Grid->LoomGradientTo(), clSilver);
    Grid->SetSelectionColor(0x040506);
    // This is a change of look, so the colours survive because glCustom writes no scheme, not
    // because the call is skipped as it was for the repeated glXP.
    Grid->SetLook(glCustom);
    EXPECT_EQ(Grid->SelectionColor(), 0x040506);
    EXPECT_EQ(Grid->LoomGradientTo(), clSilver);
}

TEST_F(PaintTest, ThemeSchemesSetTheNormalGradientWithoutRepaint)
{
    Grid->SetTheme(xpBlue);
    // The three values checked for xpBlue equal those in the tsOffice2003Blue row.
    EXPECT_EQ(Grid->LoomGradientFrom(), 0xFCE1CB);
    EXPECT_EQ(Grid->ControlLook()->FixedGradientTo(), 0xE0A57D);
    EXPECT_EQ(Grid->ActiveCellColorTo(), 0x1595EE);
    // Going back to xpNone must undo the theme: the fixed gradient returns to clNone, and the
    // normal gradient ends in the resolved button face again.
    Grid->SetTheme(xpNone);
    EXPECT_EQ(Grid->LoomGradientTo(), ColorToRGB(clBtnFace));
    EXPECT_EQ(Grid->ControlLook()->FixedGradientFrom(), clNone);
    EXPECT_EQ(Grid->ActiveCellColorTo(), 0xFFD9B3);
}

TEST_F(PaintTest, ColourTonesGiveTheFlatLook)
{
    TColorTones tones;
    tones.Background = {0xFFFFFF, 0xCCCCCC, 0x000000};
    tones.Foreground = {0xF0F0F0, 0xC0C0C0, 0x333333};
    // The first two values are the same blue, which becomes the selection colour; the third
    // becomes the selection's text colour.
    tones.Selected = {0xFF8000, 0xFF8000, 0xFFFFFF};
    Grid->SetColorTones(tones);
    EXPECT_EQ(Grid->Look(), glClassic);
    EXPECT_TRUE(Grid->Flat());
    EXPECT_EQ(Grid->ScrollType(), ssMetro);
    EXPECT_EQ(Grid->FixedColor(), 0xF0F0F0);
    EXPECT_EQ(Grid->SelectionColor(), 0xFF8000);
    EXPECT_EQ(Grid->SelectionTextColor(), 0xFFFFFF);
    EXPECT_EQ(Grid->GridLineColor(), 0xE6E6E6);
    // Computed with the same helper from the first foreground tone, so the expectation follows
    // that helper's rounding.
    EXPECT_EQ(Grid->GridFixedLineColor(), ScaleColor(0xF0F0F0, -20));
    EXPECT_EQ(Grid->ControlLook()->ControlStyle(), TGridControlStyle::csGlyph);
    EXPECT_FALSE(Grid->ControlLook()->CheckedGlyph()->Empty());
    EXPECT_TRUE(Grid->ControlLook()->FlatButton());
    EXPECT_EQ(Grid->CellNode()->NodeType(), cnFlat);
}

TEST_F(PaintTest, ControlLookGradientForwardsOnlySetColours)
{
    const TColor before = Grid->LoomGradientFrom();
    // clNone means "not set" here, so it must not reach the grid's gradient; the real colour set
    // next must.
    Grid->ControlLook()->SetFixedGradientFrom(clNone);
    EXPECT_EQ(Grid->LoomGradientFrom(), before);
    Grid->ControlLook()->SetFixedGradientFrom(0x00FF00);
    EXPECT_EQ(Grid->LoomGradientFrom(), 0x00FF00);
    // The header now starts green at its top.
    const QImage img = Cells();
    // The sample lies one row below the header's top and five pixels in from its right. The limit
    // of 12 is 212 / 19, about 11.2, rounded up.
    const TRect r = Grid->CellRect(2, 0);
    // First band (row 1) within one gradient step of green; the steps over the
    // 20 rows of the content rectangle are at most 212 / 19 per channel.
    EXPECT_LE(ColorDistance(Px(img, r.Right - 5, r.Top + 1), 0x00FF00), 12);
}

TEST_F(PaintTest, ControlLookAssignCopiesThePressedAndHoverColours)
{
    TControlLook other(nullptr);
    other.SetFixedGradientHoverFrom(clGray);
    other.SetFixedGradientHoverTo(clWhite);
    other.SetCheckSize(20);
    // Set to true on the source so that the false read from the grid's object after Assign proves
    // this property is left out.
    other.SetFlatButton(true);
    Grid->ControlLook()->Assign(&other);
    EXPECT_EQ(Grid->ControlLook()->FixedGradientHoverFrom(), clGray);
    EXPECT_EQ(Grid->ControlLook()->FixedGradientHoverTo(), clWhite);
    EXPECT_EQ(Grid->ControlLook()->CheckSize(), 20);
    EXPECT_FALSE(Grid->ControlLook()->FlatButton()); // not copied
}

TEST_F(PaintTest, ProgressAppearanceFiresOnlyOnRealChanges)
{
    // Declared before the object whose handler captures it by reference, so it outlives that
    // handler.
    int changes = 0;
    TGridProgressAppearance a;
    a.OnChange = [&](TObject *) { ++changes; };
    // 70 is the value a new object already holds, so setting it must not fire; 60 below is a real
    // change and brings the count to 1.
    a.SetLevel1Perc(70);
    EXPECT_EQ(changes, 0);
    a.SetLevel1Perc(60);
    EXPECT_EQ(changes, 1);
    TGridProgressAppearance b;
    b.SetSteps(5);
    b.SetStacked(true);
    // Both Steps and Stacked were set on b, yet the count goes only from 1 to 2: Assign reports
    // once for the whole copy, not once per property. The setters of b are not counted, as the
    // handler belongs to a.
    a.Assign(&b);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(a.Steps(), 5);
}

} // namespace
