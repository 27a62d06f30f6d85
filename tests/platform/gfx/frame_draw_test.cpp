// Edges and frame controls: which colour lands on which pixel.

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/frame_draw.h"

#include <gtest/gtest.h>

namespace {

// Differs from every system colour the tests expect, so a pixel that still reads as Back was not
// painted.
constexpr TColor Back = 0x123456;

// The caller owns the bitmap and must keep it for as long as it uses the canvas reached through
// it.
std::unique_ptr<TBitmap> Frame_Surface(int w, int h)
{
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetSize(w, h);
    TCanvas &c = *bmp->Canvas();
    c.Brush()->SetColor(Back);
    c.FillRect(TRect(0, 0, w, h));
    return bmp;
}

// Pixels gives back plain RGB values, so a system colour number has to be resolved before the two
// can be compared.
TColor Sys(TColor c) { return ColorToRGB(c); }

TEST(FrameDraw, RaisedAndSunkenRingsUseTheirSideColours)
{
    struct Case
    {
        unsigned Edge;
        unsigned Flags;
        // TL is shared by the left and top sides, BR by the right and bottom.
        TColor OuterTL, OuterBR, InnerTL, InnerBR;
    };
    // BF_SOFT swaps the two light colours of the top and left sides and leaves the dark sides
    // alone.
    const Case cases[] = {
        {EDGE_RAISED, BF_RECT, cl3DLight, cl3DDkShadow, clBtnHighlight, clBtnShadow},
        {EDGE_RAISED, BF_RECT | BF_SOFT, clBtnHighlight, cl3DDkShadow, cl3DLight, clBtnShadow},
        {EDGE_SUNKEN, BF_RECT, clBtnShadow, clBtnHighlight, cl3DDkShadow, cl3DLight},
    };
    for (const Case &k : cases) {
        auto bmp = Frame_Surface(20, 20);
        TCanvas &c = *bmp->Canvas();
        const TRect inside = DrawEdge(c, TRect(2, 2, 12, 12), k.Edge, k.Flags);
        // Right and bottom are exclusive: the rectangle covers pixels 2 to 11, and two rings of
        // one pixel each leave 4 to 9.
        EXPECT_EQ(inside, TRect(4, 4, 10, 10));
        EXPECT_EQ(c.Pixels(2, 6), Sys(k.OuterTL));  // left, outer
        EXPECT_EQ(c.Pixels(6, 2), Sys(k.OuterTL));  // top, outer
        EXPECT_EQ(c.Pixels(11, 6), Sys(k.OuterBR)); // right, outer
        EXPECT_EQ(c.Pixels(6, 11), Sys(k.OuterBR)); // bottom, outer
        EXPECT_EQ(c.Pixels(3, 6), Sys(k.InnerTL));
        EXPECT_EQ(c.Pixels(10, 6), Sys(k.InnerBR));
        EXPECT_EQ(c.Pixels(6, 6), Back); // no BF_MIDDLE: inside untouched
        EXPECT_EQ(c.Pixels(12, 12), Back);
    }
}

TEST(FrameDraw, EdgeOnlyOnTheAskedSides)
{
    auto bmp = Frame_Surface(20, 20);
    TCanvas &c = *bmp->Canvas();
    // With no BF_RIGHT there is no ring on that side, so the fill runs on to pixel 11, the last
    // one inside.
    DrawEdge(c, TRect(2, 2, 12, 12), BDR_RAISEDINNER, BF_LEFT | BF_TOP | BF_MIDDLE);
    EXPECT_EQ(c.Pixels(2, 6), Sys(clBtnHighlight));
    EXPECT_EQ(c.Pixels(11, 6), Sys(clBtnFace)); // middle reaches the right edge
    EXPECT_EQ(c.Pixels(12, 6), Back);
}

TEST(FrameDraw, ClassicCheckBoxStates)
{
    auto bmp = Frame_Surface(20, 20);
    TCanvas &c = *bmp->Canvas();
    // 15-pixel square: the 13-pixel box sits one pixel in.
    DrawFrameControl(c, TRect(0, 0, 15, 15), DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    // The box covers pixels 1 to 13, so (1, 1) is its outer ring, (2, 2) its inner ring and (13,
    // 13) its far corner.
    EXPECT_EQ(c.Pixels(1, 1), Sys(clBtnShadow));
    EXPECT_EQ(c.Pixels(2, 2), Sys(cl3DDkShadow));
    EXPECT_EQ(c.Pixels(13, 13), Sys(clBtnHighlight));
    EXPECT_EQ(c.Pixels(4, 4), Sys(clWindow)); // the face
    EXPECT_EQ(c.Pixels(7, 7), Sys(clWindowText)); // the tick
    EXPECT_EQ(c.Pixels(0, 0), Back);

    // Each state gets a fresh surface, so a tick left from the previous drawing cannot be mistaken
    // for this one's.
    auto off = Frame_Surface(20, 20);
    DrawFrameControl(*off->Canvas(), TRect(0, 0, 15, 15), DFC_BUTTON, DFCS_BUTTONCHECK);
    EXPECT_EQ(off->Canvas()->Pixels(7, 7), Sys(clWindow));

    auto inactive = Frame_Surface(20, 20);
    // An inactive box keeps its tick, but the face and the tick both change colour.
    DrawFrameControl(*inactive->Canvas(), TRect(0, 0, 15, 15), DFC_BUTTON,
                     DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE);
    EXPECT_EQ(inactive->Canvas()->Pixels(4, 4), Sys(clBtnFace));
    EXPECT_EQ(inactive->Canvas()->Pixels(7, 7), Sys(clBtnShadow));

    auto flat = Frame_Surface(20, 20);
    DrawFrameControl(*flat->Canvas(), TRect(0, 0, 15, 15), DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT);
    EXPECT_EQ(flat->Canvas()->Pixels(1, 1), Sys(clBtnShadow));
    // A flat box has a single ring, so the face already starts where the classic box has its dark
    // inner ring.
    EXPECT_EQ(flat->Canvas()->Pixels(2, 2), Sys(clWindow));
}

TEST(FrameDraw, PushButtonRaisedThenPressed)
{
    auto up = Frame_Surface(30, 20);
    DrawFrameControl(*up->Canvas(), TRect(0, 0, 30, 20), DFC_BUTTON, DFCS_BUTTONPUSH);
    EXPECT_EQ(up->Canvas()->Pixels(0, 5), Sys(clBtnHighlight));
    EXPECT_EQ(up->Canvas()->Pixels(29, 5), Sys(cl3DDkShadow));
    EXPECT_EQ(up->Canvas()->Pixels(15, 10), Sys(clBtnFace));
    auto down = Frame_Surface(30, 20);
    DrawFrameControl(*down->Canvas(), TRect(0, 0, 30, 20), DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
    // Pressed, the left side turns from highlight to the darkest shadow, with the lighter shadow
    // one pixel further in.
    EXPECT_EQ(down->Canvas()->Pixels(0, 5), Sys(cl3DDkShadow));
    EXPECT_EQ(down->Canvas()->Pixels(1, 5), Sys(clBtnShadow));
}

} // namespace
