// The drag picture over a fake screen: what it saves of the screen below,
// how it blends onto it, which strips a move reads anew, the move
// restrictions, fading, the key colour and the blend biases.

#include "tree_view_fixture.h"

#include "controls/tree/exchange/tree_drag_image.h"

#include <QPainter>

using namespace tree_test;

namespace {

// A 400 x 300 screen whose pixel (x, y) is (x mod 256, y mod 256, 77); it
// counts the pixels read from it.
struct TFakeScreen
{
    QImage Screen{400, 300, QImage::Format_RGB32};
    int64_t PixelsRead = 0;
    std::function<QImage(const QRect &)> Saved = TTreeDragImage::GrabScreen;

    TFakeScreen()
    {
        for (int y = 0; y < Screen.height(); ++y)
            for (int x = 0; x < Screen.width(); ++x)
                Screen.setPixel(x, y, qRgb(x % 256, y % 256, 77));
        TTreeDragImage::GrabScreen = [this](const QRect &r) {
            PixelsRead += int64_t(r.width()) * r.height();
            return Screen.copy(r);
        };
    }
    ~TFakeScreen() { TTreeDragImage::GrabScreen = Saved; }
};

QImage Solid(int w, int h, QColor c)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

bool Near(QRgb a, QRgb b, int tolerance = 1)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The screen pixel `s` with `c` laid over it at `alpha`.
QRgb Over(QRgb s, QColor c, int alpha)
{
    auto mix = [alpha](int top, int below) { return (top * alpha + below * (255 - alpha) + 127) / 255; };
    return qRgb(mix(c.red(), qRed(s)), mix(c.green(), qGreen(s)), mix(c.blue(), qBlue(s)));
}

} // namespace

TEST(TreeDragImage, ShowsThePictureBlendedOverTheScreenBelowIt)
{
    TFakeScreen screen;
    TTreeDragImage picture;
    picture.PrepareDrag(Solid(40, 20, QColor(0, 0, 255)), TPoint(100, 50), TPoint(120, 60), nullptr);
    // Prepared, not yet shown.
    EXPECT_EQ(picture.States(), (TTreeDragImageStates{disHidden, disInDrag, disPrepared}));
    EXPECT_FALSE(picture.Visible());
    EXPECT_TRUE(picture.GetDragImageRect().IsEmpty());
    picture.ShowDragImage();
    ASSERT_TRUE(picture.Visible());
    EXPECT_EQ(picture.GetDragImageRect(), TRect(100, 50, 140, 70));
    EXPECT_EQ(picture.BackImage(), screen.Screen.copy(100, 50, 40, 20));
    for (auto [x, y] : {std::pair{0, 0}, {39, 19}, {20, 10}})
        EXPECT_TRUE(Near(picture.AlphaImage().pixel(x, y), Over(screen.Screen.pixel(100 + x, 50 + y), Qt::blue, 128)))
            << x << "," << y;
    ASSERT_NE(picture.Window(), nullptr);
    EXPECT_EQ(picture.Window()->geometry(), QRect(100, 50, 40, 20));
    // Hidden, the picture has no rectangle; shown again it reads the screen anew.
    picture.HideDragImage();
    EXPECT_FALSE(picture.Visible());
    EXPECT_TRUE(picture.GetDragImageRect().IsEmpty());
    EXPECT_FALSE(picture.Window()->isVisible());
    picture.ShowDragImage();
    EXPECT_TRUE(picture.Visible());
    picture.EndDrag();
    EXPECT_FALSE(picture.States().Contains(disInDrag));
    EXPECT_FALSE(picture.States().Contains(disPrepared));
    EXPECT_FALSE(picture.Visible());
    EXPECT_TRUE(picture.BackImage().isNull());
    EXPECT_EQ(picture.Window(), nullptr);
}

TEST(TreeDragImage, MovesFollowTheRestrictionAndReadOnlyTheNewStrips)
{
    struct TCase
    {
        const char *Name;
        TTreeDragMoveRestriction Restriction;
        TPoint To;            // the pointer, from (120, 60)
        TPoint ExpectedPlace; // the picture's top-left, from (100, 50)
        int64_t ExpectedRead; // pixels read from the screen for the move
    } cases[] = {
        {"free, small", dmrNone, TPoint(125, 63), TPoint(105, 53), 40 * 3 + 5 * (20 - 3)},
        {"free, back up-left", dmrNone, TPoint(117, 58), TPoint(97, 48), 40 * 2 + 3 * (20 - 2)},
        {"horizontal only", dmrHorizontalOnly, TPoint(126, 90), TPoint(106, 50), 6 * 20},
        {"vertical only", dmrVerticalOnly, TPoint(180, 64), TPoint(100, 54), 40 * 4},
        {"a jump past the picture", dmrNone, TPoint(220, 160), TPoint(200, 150), 40 * 20},
    };
    for (const TCase &c : cases) {
        TFakeScreen screen;
        TTreeDragImage picture;
        picture.SetMoveRestriction(c.Restriction);
        picture.PrepareDrag(Solid(40, 20, QColor(0, 0, 255)), TPoint(100, 50), TPoint(120, 60), nullptr);
        picture.ShowDragImage();
        screen.PixelsRead = 0;
        EXPECT_FALSE(picture.DragTo(TPoint(120, 60), false)) << c.Name << ": the same point moves nothing";
        EXPECT_TRUE(picture.WillMove(c.To)) << c.Name;
        EXPECT_TRUE(picture.DragTo(c.To, false)) << c.Name;
        EXPECT_EQ(picture.ImagePosition(), c.ExpectedPlace) << c.Name;
        EXPECT_EQ(screen.PixelsRead, c.ExpectedRead) << c.Name;
        // What is saved is exactly the screen at the new place (the kept
        // part moved with the picture).
        EXPECT_EQ(picture.BackImage(),
                  screen.Screen.copy(c.ExpectedPlace.X, c.ExpectedPlace.Y, 40, 20)) << c.Name;
        EXPECT_EQ(picture.Window()->pos(), QPoint(c.ExpectedPlace.X, c.ExpectedPlace.Y)) << c.Name;
    }
    // Across the restriction nothing moves.
    TFakeScreen screen;
    TTreeDragImage picture;
    picture.SetMoveRestriction(dmrHorizontalOnly);
    picture.PrepareDrag(Solid(40, 20, Qt::blue), TPoint(100, 50), TPoint(120, 60), nullptr);
    picture.ShowDragImage();
    EXPECT_FALSE(picture.WillMove(TPoint(120, 90)));
    EXPECT_FALSE(picture.DragTo(TPoint(120, 90), false));
    // A forced repaint reads the whole area again.
    screen.PixelsRead = 0;
    EXPECT_TRUE(picture.DragTo(TPoint(120, 90), true));
    EXPECT_EQ(screen.PixelsRead, 40 * 20);
}

TEST(TreeDragImage, FadeKeyColourAndBiases)
{
    TFakeScreen screen;
    // Fading: opaque (times the transparency) in the middle, the screen
    // shows through towards the border; a key-coloured pixel is fully clear.
    QImage rows = Solid(60, 30, QColor(0, 0, 0));
    rows.setPixel(30, 2, qRgb(255, 0, 255));
    TTreeDragImage faded;
    faded.SetTransparency(200);
    faded.SetFade(true);
    faded.SetColorKey(clFuchsia);
    faded.PrepareDrag(rows, TPoint(10, 10), TPoint(40, 25), nullptr);
    faded.ShowDragImage();
    const QImage &shown = faded.AlphaImage();
    EXPECT_TRUE(Near(shown.pixel(30, 15), Over(screen.Screen.pixel(40, 25), Qt::black, 200)));
    EXPECT_TRUE(Near(shown.pixel(0, 0), screen.Screen.pixel(10, 10), 3)) << "the corner all but clear";
    EXPECT_EQ(shown.pixel(30, 2), screen.Screen.pixel(40, 12)) << "the key colour is clear";

    // The biases brighten the picture before the blend and the result after it.
    TTreeDragImage biased;
    biased.SetTransparency(255);
    biased.SetPreBlendBias(50);
    biased.PrepareDrag(Solid(10, 10, QColor(0, 0, 0)), TPoint(0, 0), TPoint(5, 5), nullptr);
    biased.ShowDragImage();
    EXPECT_EQ(biased.AlphaImage().pixel(5, 5), qRgb(50, 50, 50));
    biased.EndDrag();
    biased.SetPostBlendBias(-20);
    biased.PrepareDrag(Solid(10, 10, QColor(0, 0, 0)), TPoint(0, 0), TPoint(5, 5), nullptr);
    biased.ShowDragImage();
    EXPECT_EQ(biased.AlphaImage().pixel(5, 5), qRgb(30, 30, 30));
}

TEST(TreeDragImage, RecaptureTakesUpWhatChangedBelow)
{
    TFakeScreen screen;
    TTreeDragImage picture;
    picture.SetTransparency(0); // shows the saved screen alone
    picture.PrepareDrag(Solid(40, 20, Qt::blue), TPoint(100, 50), TPoint(120, 60), nullptr);
    picture.ShowDragImage();
    // Something below repainted a rectangle partly under the picture.
    picture.RecaptureBackground(
        TRect(90, 40, 110, 60), [](QPainter &p) { p.fillRect(QRect(0, 0, 400, 300), Qt::green); }, true);
    EXPECT_EQ(picture.AlphaImage().pixel(5, 5), qRgb(0, 255, 0));
    EXPECT_EQ(picture.AlphaImage().pixel(15, 15), screen.Screen.pixel(115, 65)) << "outside the changed part";
    // Hidden, nothing is taken up.
    picture.HideDragImage();
    picture.RecaptureBackground(
        TRect(100, 50, 140, 70), [](QPainter &p) { p.fillRect(QRect(0, 0, 400, 300), Qt::red); }, true);
    EXPECT_NE(picture.BackImage().pixel(30, 10), qRgb(255, 0, 0));
}

TEST(TreeDragImage, TheTreeTakesTheDragManagerTheProgramHands)
{
    TViewFixture f(200, 100);
    f.AddTopLevel(3);
    struct TAlwaysOver : TTreeDragManager
    {
        bool IsDropTarget() const override { return true; }
    };
    int asked = 0;
    f.View->OnCreateDragManager = [&asked](TNodeTreeView *, std::shared_ptr<TTreeDragManager> &manager) {
        ++asked;
        manager = std::make_shared<TAlwaysOver>();
    };
    f.Tree().TreeOptions().SetAutoOptions(f.Tree().TreeOptions().AutoOptions() + TTreeAutoOptions{toAutoScroll});
    // The tree asks once and then uses it: a drag counts as over the tree,
    // so the edges scroll.
    EXPECT_TRUE(f.View->DragManager()->IsDropTarget());
    EXPECT_TRUE(f.View->AutoScrollAllowed());
    f.View->DragManager();
    EXPECT_EQ(asked, 1);
    // Without a handler the tree makes its own, with no drag over it.
    TViewFixture g(200, 100);
    EXPECT_FALSE(g.View->DragManager()->IsDropTarget());
    EXPECT_FALSE(g.View->DragManager()->DropTargetHelperSupported());
    EXPECT_EQ(g.View->DragManager()->DataObject(), nullptr);
    // The tree's own picture: fairly opaque and fading.
    EXPECT_EQ(g.View->DragImageObject().Transparency(), 200);
    EXPECT_TRUE(g.View->DragImageObject().Fade());
}
