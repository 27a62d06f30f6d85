// Image lists in a tree view: the overlay masks of a node's image, and lists
// freed while the tree (or its header) still shows them. Pixel probes on a
// scan-like tree: Margin 4, Indent 18, rows of 18, 16 x 16 check and node
// images, vertical alignment 50.

#include "controls/tree/tree_view_fixture.h"

#include "platform/gfx/bitmap.h"

#include <QImage>
#include <memory>

using namespace tree_test;

namespace {

// A(a1, a2) expanded, B (two children, collapsed), C; all with check boxes
// and the image 0 of a red 16 x 16 list.
struct TImageListTree : TFamilyView
{
    TImageListTree() : TFamilyView(240, 120)
    {
        AddCheckedFamilyWithRedImages();
        View->UpdateScrollBars(false);
    }
    QImage Render() { return View->RenderClient(); }
};

// Adds a 16 x 16 image, transparent but for a 4 x 4 block of `color` at
// (x, y); returns its index.
int AddBlockImage(TImageList &list, QColor color, int x, int y)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx)
            image.setPixelColor(x + dx, y + dy, color);
    TBitmap bitmap;
    bitmap.LoadFromImage(image);
    return list.AddMasked(bitmap, TColor(0x00FF00FF));
}

} // namespace

// An overlay index below 15 names one of the list's overlay masks, drawn
// with the image (and blended along with it); 15 and above name an image of
// their own drawn over it afterwards, never blended.
TEST(TreeImageLists, OverlaysBelowFifteenAreTheListsMasksAndHigherOnesImages)
{
    TImageListTree f;
    // 0 red (the node image), 1 blue top-left, 2 green bottom-right, 3..14
    // empty, 15 yellow in the middle, 16 cyan in the middle.
    ASSERT_EQ(AddBlockImage(f.Images, QColor(0, 0, 255), 0, 0), 1);
    ASSERT_EQ(AddBlockImage(f.Images, QColor(0, 255, 0), 12, 12), 2);
    while (f.Images.Count() < 15)
        AddBlockImage(f.Images, QColor(255, 0, 255), 0, 0);
    ASSERT_EQ(AddBlockImage(f.Images, QColor(255, 255, 0), 6, 6), 15);
    ASSERT_EQ(AddBlockImage(f.Images, QColor(0, 255, 255), 6, 6), 16);
    ASSERT_TRUE(f.Images.Overlay(1, 0));
    ASSERT_TRUE(f.Images.Overlay(1, 5));
    ASSERT_TRUE(f.Images.Overlay(2, 3));
    EXPECT_FALSE(f.Images.Overlay(1, 15));
    EXPECT_FALSE(f.Images.Overlay(99, 4));
    EXPECT_EQ(f.Images.OverlayImage(4), -1);

    TImageIndex overlay = -1;
    f.Tree().OnGetImageIndex = [&](TBaseNodeTree *, PTreeNode n, TTreeImageKind kind, TColumnIndex, bool &,
                                   TImageIndex &index) {
        if (kind == ikNormal || kind == ikSelected)
            index = 0;
        else if (kind == ikOverlay && n == f.C)
            index = overlay;
    };
    // Node C's image covers x 39..54, y 73..88 (row top 72).
    const int top = 72;
    const QColor red(255, 0, 0), blue(0, 0, 255), green(0, 255, 0), yellow(255, 255, 0), cyan(0, 255, 255);
    const QColor hl = TColorToQColor(ColorToRGB(clHighlight));
    auto half = [&](QColor c) { return QColor((c.red() + hl.red()) / 2, (c.green() + hl.green()) / 2,
                                              (c.blue() + hl.blue()) / 2); };
    struct Case
    {
        TImageIndex overlay;
        bool blended; // C selected in a tree that ghosts when unfocused
        QColor topLeft, bottomRight, middle;
    };
    const Case cases[] = {
        {-1, false, red, red, red},
        {0, false, red, red, red},         // the node's own image index: dropped
        {5, false, blue, red, red},        // mask 5 = image 1
        {3, false, red, green, red},       // mask 3 = image 2
        {1, false, red, red, red},         // no mask 1: nothing, not image 1
        {2, false, red, red, red},         // nor image 2
        {14, false, red, red, red},
        {15, false, red, red, yellow},     // image 15 itself
        {16, false, red, red, cyan},
        {5, true, half(blue), half(red), half(red)},
        {15, true, half(red), half(red), yellow}, // drawn after the blend
    };
    for (const Case &c : cases) {
        overlay = c.overlay;
        f.Tree().SetSelected(f.C, c.blended);
        TTreePaintOptions po = f.Tree().TreeOptions().PaintOptions();
        f.Tree().TreeOptions().SetPaintOptions(c.blended ? po + TTreePaintOptions{toGhostedIfUnfocused}
                                                         : po - TTreePaintOptions{toGhostedIfUnfocused});
        const QImage img = f.Render();
        EXPECT_EQ(img.pixelColor(40, top + 2), c.topLeft) << "overlay " << c.overlay << " blended " << c.blended;
        EXPECT_EQ(img.pixelColor(53, top + 15), c.bottomRight) << "overlay " << c.overlay << " blended " << c.blended;
        EXPECT_EQ(img.pixelColor(46, top + 8), c.middle) << "overlay " << c.overlay << " blended " << c.blended;
    }
    // Deleting the image of a mask drops the mask; deleting one before it
    // keeps the mask on its image.
    f.Images.Delete(1);
    EXPECT_EQ(f.Images.OverlayImage(0), -1);
    EXPECT_EQ(f.Images.OverlayImage(5), -1);
    EXPECT_EQ(f.Images.OverlayImage(3), 1);
    f.Images.Clear();
    EXPECT_EQ(f.Images.OverlayImage(3), -1);
}

// A list the tree shows may be freed before the tree: the tree hears it,
// forgets the list and paints and works on without it.
TEST(TreeImageLists, AFreedImageListIsDroppedAndTheTreeWorksOnWithoutIt)
{
    enum class Holder { Images, StateImages, CustomCheckImages, HeaderImages };
    const Holder holders[] = {Holder::Images, Holder::StateImages, Holder::CustomCheckImages, Holder::HeaderImages};
    const QColor green(0, 255, 0);
    for (Holder holder : holders) {
        SCOPED_TRACE(int(holder));
        TImageListTree f;
        TBaseNodeTree &t = f.Tree();
        TTreeHeader &h = f.View->Header();
        h.Columns()->Add()->SetWidth(200);
        h.Columns()->Items(0)->SetImageIndex(0);
        h.SetOptions(h.Options() + TTreeHeaderOptions{hoVisible, hoShowImages});
        t.SetImages(nullptr);
        t.OnGetImageIndex = [](TBaseNodeTree *, PTreeNode, TTreeImageKind kind, TColumnIndex, bool &,
                               TImageIndex &index) {
            if (kind == ikNormal || kind == ikSelected || kind == ikState)
                index = 0;
        };
        auto set = [&](TImageList *list) {
            switch (holder) {
            case Holder::Images: t.SetImages(list); break;
            case Holder::StateImages: t.SetStateImages(list); break;
            case Holder::CustomCheckImages: t.SetCustomCheckImages(list); break;
            case Holder::HeaderImages: h.SetImages(list); break;
            }
        };
        auto get = [&]() -> TImageList * {
            switch (holder) {
            case Holder::Images: return t.Images();
            case Holder::StateImages: return t.StateImages();
            case Holder::CustomCheckImages: return t.CustomCheckImages();
            case Holder::HeaderImages: return h.Images();
            }
            return nullptr;
        };
        auto greenPixels = [&] {
            int n = 0;
            for (const QImage &img : {f.Render(), f.View->RenderHeader()})
                for (int y = 0; y < img.height(); ++y)
                    for (int x = 0; x < img.width(); ++x)
                        n += img.pixelColor(x, y) == green;
            return n;
        };
        auto makeList = [&] {
            auto list = std::make_unique<TImageList>(16, 16);
            QImage image(16 * 25, 16, QImage::Format_RGB32);
            image.fill(green);
            TBitmap strip;
            strip.LoadFromImage(image);
            list->Add(strip);
            return list;
        };
        t.SetCheckImageKind(ckCustom);

        // Freed while shown.
        auto list = makeList();
        set(list.get());
        ASSERT_GE(greenPixels(), 16 * 16);
        list.reset();
        EXPECT_EQ(get(), nullptr);
        if (holder == Holder::CustomCheckImages) {
            EXPECT_EQ(t.CheckImageKind(), ckSystemDefault);
        }
        EXPECT_EQ(greenPixels(), 0);
        // The tree is used on: keys, a click on the check box, measuring.
        f.Key(VK_DOWN);
        f.Key(VK_SPACE);
        f.Click(30, 5);
        EXPECT_GT(f.View->GetDisplayRect(f.C, NoColumn, true).Right, 0);
        EXPECT_EQ(greenPixels(), 0);

        // A list the property let go of (replaced, or cleared) is no longer
        // followed: freeing it leaves the property alone.
        t.SetCheckImageKind(ckCustom);
        auto first = makeList();
        auto second = makeList();
        set(first.get());
        set(second.get());
        first.reset();
        EXPECT_EQ(get(), second.get());
        EXPECT_EQ(t.CheckImageKind(), ckCustom);
        set(nullptr);
        second.reset();
        EXPECT_EQ(t.CheckImageKind(), ckCustom);
        // One list in two properties: each lets go on its own.
        auto shared = makeList();
        const bool otherIsState = holder == Holder::Images;
        auto other = [&] { return otherIsState ? t.StateImages() : t.Images(); };
        otherIsState ? t.SetStateImages(shared.get()) : t.SetImages(shared.get());
        set(shared.get());
        set(nullptr);
        EXPECT_EQ(other(), shared.get());
        shared.reset();
        EXPECT_EQ(other(), nullptr);
        greenPixels();
    }
}
