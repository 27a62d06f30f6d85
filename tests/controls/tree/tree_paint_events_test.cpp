// The paint events of a tree view and its background picture: the order the
// events come in, rows the application paints itself, the area below the
// rows, tiled and once-drawn pictures with offsets, and handlers that throw
// or change the tree in the middle of a pass.

#include "tree_view_fixture.h"

#include "controls/tree/paint/tree_draw_utils.h"

#include <QCoreApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <climits>

using namespace tree_test;

namespace {

// A 16 x 16 picture whose pixel (x, y) has red x * 16 and green y * 16, so
// a pixel tells where in the picture it came from.
QImage CoordinatePicture()
{
    QImage picture(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            picture.setPixelColor(x, y, QColor(x * 16, y * 16, 200));
    return picture;
}

QColor PictureAt(int x, int y) { return QColor((x & 15) * 16, (y & 15) * 16, 200); }

} // namespace

TEST(TreePaintEvents, OrderOfEventsInAPass)
{
    TViewFixture f(200, 60);
    f.AddTopLevel(2);
    std::vector<std::string> log;
    auto name = [&](PTreeNode n) { return std::to_string(n->Index); };
    f.View->OnBeforePaint = [&](TNodeTreeView *, TCanvas *) { log.push_back("paint"); };
    f.View->OnBeforeItemPaint = [&](TNodeTreeView *, TCanvas *, PTreeNode n, const TRect &, bool &) {
        log.push_back("item " + name(n));
    };
    f.View->OnBeforeItemErase = [&](TNodeTreeView *, TCanvas *, PTreeNode n, const TRect &, TColor &,
                                    TItemEraseAction &) { log.push_back("erase " + name(n)); };
    f.View->OnAfterItemErase = [&](TNodeTreeView *, TCanvas *, PTreeNode n, const TRect &) {
        log.push_back("erased " + name(n));
    };
    f.View->OnBeforeCellPaint = [&](TNodeTreeView *, TCanvas *, PTreeNode n, TColumnIndex c,
                                    TNodeTreeView::TTreeCellPaintMode mode, const TRect &, TRect &) {
        EXPECT_EQ(mode, TNodeTreeView::TTreeCellPaintMode::cpmPaint);
        log.push_back("cell " + name(n) + " " + std::to_string(c));
    };
    f.View->OnAfterCellPaint = [&](TNodeTreeView *, TCanvas *, PTreeNode n, TColumnIndex, const TRect &) {
        log.push_back("cell done " + name(n));
    };
    f.View->OnAfterItemPaint = [&](TNodeTreeView *, TCanvas *, PTreeNode n, const TRect &) {
        log.push_back("item done " + name(n));
    };
    f.View->OnPaintBackground = [&](TNodeTreeView *, TCanvas *, const TRect &r, bool &) {
        log.push_back("below " + std::to_string(r.Top) + ".." + std::to_string(r.Bottom));
    };
    f.View->OnAfterPaint = [&](TNodeTreeView *, TCanvas *) { log.push_back("painted"); };
    f.View->RenderClient();
    const std::vector<std::string> expected = {
        "paint",
        "item 0", "erase 0", "erased 0", "cell 0 -1", "cell done 0", "item done 0",
        "item 1", "erase 1", "erased 1", "cell 1 -1", "cell done 1", "item done 1",
        "below 36..60", "painted"};
    EXPECT_EQ(log, expected);

    // A row the application paints itself: nothing of the tree's own in it,
    // no erase and no cell events for it.
    log.clear();
    f.View->OnBeforeItemPaint = [&](TNodeTreeView *, TCanvas *c, PTreeNode n, const TRect &r, bool &custom) {
        log.push_back("item " + name(n));
        if (n->Index == 0) {
            c->Brush()->SetColor(TColor(0x00FF00));
            c->FillRect(r);
            custom = true;
        }
    };
    const QImage image = f.View->RenderClient();
    EXPECT_EQ(log[1], "item 0");
    EXPECT_EQ(log[2], "item 1");
    for (int x = 0; x < 200; x += 7)
        ASSERT_EQ(image.pixelColor(x, 9), QColor(0, 255, 0)) << x;
}

TEST(TreePaintEvents, BackgroundAreaAndContentMargin)
{
    TViewFixture f(200, 60);
    f.AddTopLevel(1);
    // Handled: the tree leaves the area below the rows alone.
    f.View->OnPaintBackground = [](TNodeTreeView *, TCanvas *, const TRect &, bool &handled) { handled = true; };
    QImage target(200, 60, QImage::Format_RGB32);
    target.fill(QColor(1, 2, 3));
    {
        QPainter p(&target);
        TCanvas c(&p);
        f.View->PaintTree(c, TRect(0, 0, 200, 60), TPoint(0, 0), {poDrawSelection});
    }
    EXPECT_EQ(target.pixelColor(100, 40), QColor(1, 2, 3));
    EXPECT_NE(target.pixelColor(100, 9), QColor(1, 2, 3));

    // A content rectangle narrowed by the cell event moves the text.
    f.View->OnPaintBackground = nullptr;
    const QImage plain = f.View->RenderClient();
    f.View->OnBeforeCellPaint = [](TNodeTreeView *, TCanvas *, PTreeNode, TColumnIndex,
                                   TNodeTreeView::TTreeCellPaintMode, const TRect &, TRect &content) {
        content.Left += 40;
    };
    const QImage moved = f.View->RenderClient();
    auto firstInk = [](const QImage &image) {
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < 18; ++y)
                if (image.pixelColor(x, y).lightness() < 100)
                    return x;
        return -1;
    };
    ASSERT_GE(firstInk(plain), 0);
    EXPECT_EQ(firstInk(moved), firstInk(plain) + 40);
}

TEST(TreePaintEvents, TiledAndOnceBackgroundWithOffsets)
{
    TViewFixture f(100, 60);
    f.AddTopLevel(1);
    auto &options = f.Tree().TreeOptions();
    options.SetPaintOptions(options.PaintOptions() + TTreePaintOptions{toShowBackground});
    f.View->SetBackground(CoordinatePicture());
    f.View->SetBackgroundOffsetX(5);
    f.View->SetBackgroundOffsetY(5);
    QImage image = f.View->RenderClient();
    // Below the row (rows end at 18), the first tile starts at picture (5, 5).
    for (int y : {18, 30, 59})
        for (int x : {0, 10, 11, 99})
            ASSERT_EQ(image.pixelColor(x, y), PictureAt(x + 5, y + 5)) << x << "," << y;
    // Behind the row, right of its text.
    EXPECT_EQ(image.pixelColor(95, 2), PictureAt(100, 7));

    // Once: the picture sits at (5, 5) of the content, the rest is the colour.
    options.SetPaintOptions(options.PaintOptions() + TTreePaintOptions{toStaticBackground});
    f.View->SetBackgroundOffsetY(20);
    image = f.View->RenderClient();
    EXPECT_EQ(image.pixelColor(5, 20), PictureAt(0, 0));
    EXPECT_EQ(image.pixelColor(20, 35), PictureAt(15, 15));
    EXPECT_EQ(image.pixelColor(21, 36), TColorToQColor(ColorToRGB(f.View->Color())));
    EXPECT_EQ(image.pixelColor(4, 40), TColorToQColor(ColorToRGB(f.View->Color())));
}

// A paint device that draws nothing and adds up the pixels taken from
// pictures of one size: what a paint pass reads of a background picture.
class TPictureReadCounter : public QPaintDevice
{
public:
    TPictureReadCounter(QSize size, QSize picture) : FSize(size), FEngine(picture) {}
    ~TPictureReadCounter() override = default;
    QPaintEngine *paintEngine() const override { return &FEngine; }
    qint64 PixelsRead() const { return FEngine.Read; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return FSize.width();
        case PdmHeight:
            return FSize.height();
        case PdmWidthMM:
            return FSize.width() * 254 / 960;
        case PdmHeightMM:
            return FSize.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    struct TEngine : QPaintEngine
    {
        explicit TEngine(QSize picture) : QPaintEngine(AllFeatures), Picture(picture) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &image, const QRectF &source, Qt::ImageConversionFlags) override
        {
            if (image.size() == Picture)
                Read += qint64(source.width()) * qint64(source.height());
        }
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawRects(const QRectF *, int) override {}
        void drawLines(const QLineF *, int) override {}
        void drawTextItem(const QPointF &, const QTextItem &) override {}
        Type type() const override { return User; }
        QSize Picture;
        qint64 Read = 0;
    };
    QSize FSize;
    mutable TEngine FEngine;
};

TEST(TreePaintEvents, HugeBackgroundIsCutAndAPaintReadsOnlyWhatItShows)
{
    TViewFixture f(300, 200);
    f.AddTopLevel(3);
    auto &options = f.Tree().TreeOptions();
    options.SetPaintOptions(options.PaintOptions() + TTreePaintOptions{toShowBackground});
    QImage huge(20000, 20000, QImage::Format_Mono);
    huge.fill(1);
    f.View->SetBackground(huge);
    huge = QImage();
    ASSERT_EQ(f.View->Background().width(), 4096);
    ASSERT_EQ(f.View->Background().height(), 4096);
    EXPECT_FALSE(f.View->RenderClient().isNull());

    // Tiled or drawn once, a paint takes from the picture no more pixels
    // than the area it paints has, however large the picture (rows paint
    // their part through a row buffer, the area below them straight).
    const QImage &picture = f.View->Background();
    const QRect areas[] = {QRect(0, 0, 300, 200), QRect(0, 18, 300, 182), QRect(7, 3, 1, 1)};
    for (const bool once : {false, true})
        for (const QRect &r : areas)
            for (const QPoint offset : {QPoint(0, 0), QPoint(4000, 4090), QPoint(-5, -9000)}) {
                SCOPED_TRACE(testing::Message() << (once ? "once " : "tiled ") << r.x() << "," << r.y() << " "
                                                << r.width() << "x" << r.height() << " at " << offset.x() << ","
                                                << offset.y());
                TPictureReadCounter device(QSize(300, 200), picture.size());
                QPainter painter(&device);
                if (once)
                    tree_draw::DrawBackgroundOnce(painter, picture, r, offset, QPoint(0, 0), Qt::white);
                else
                    tree_draw::DrawBackgroundTiled(painter, picture, r, offset, QPoint(0, 0));
                painter.end();
                EXPECT_LE(device.PixelsRead(), qint64(r.width()) * r.height());
                if (!once) {
                    EXPECT_EQ(device.PixelsRead(), qint64(r.width()) * r.height()) << "tiles cover the area";
                }
            }
}

TEST(TreePaintEvents, HandlersThatThrowOrChangeTheTree)
{
    TViewFixture f(200, 100);
    f.AddTopLevel(4);
    // A throwing handler ends the pass, but the next pass paints again.
    f.View->OnAfterItemPaint = [](TNodeTreeView *, TCanvas *, PTreeNode n, const TRect &) {
        if (n->Index == 1)
            throw std::runtime_error("handler failed");
    };
    EXPECT_THROW(f.View->RenderClient(), std::runtime_error);
    EXPECT_FALSE(f.Tree().TreeStates().Contains(tsPainting));
    int rows = 0;
    f.View->OnAfterItemPaint = [&](TNodeTreeView *, TCanvas *, PTreeNode, const TRect &) { ++rows; };
    f.View->RenderClient();
    EXPECT_EQ(rows, 4);

    // Deleting, adding and clearing from inside the pass: refused or put off,
    // never a node freed under the painter.
    for (int round = 0; round < 3; ++round) {
        f.View->OnBeforeItemPaint = [&](TNodeTreeView *v, TCanvas *, PTreeNode n, const TRect &, bool &) {
            TBaseNodeTree &t = v->Tree();
            try {
                if (round == 0)
                    t.DeleteNode(n);
                else if (round == 1)
                    t.AddChild(nullptr);
                else
                    t.Clear();
            } catch (const std::exception &) {
            }
        };
        f.View->OnPaintBackground = [&](TNodeTreeView *v, TCanvas *, const TRect &, bool &) {
            try {
                v->Tree().Clear();
            } catch (const std::exception &) {
            }
        };
        f.View->RenderClient();
        f.View->OnBeforeItemPaint = nullptr;
        f.View->OnPaintBackground = nullptr;
        QCoreApplication::processEvents();
        // The tree is whole: the visible count agrees with a walk.
        uint32_t walked = 0;
        for (PTreeNode n = f.Tree().GetFirstVisible(); n; n = f.Tree().GetNextVisible(n))
            ++walked;
        EXPECT_EQ(walked, f.Tree().VisibleCount()) << round;
        f.View->RenderClient();
    }
}

TEST(TreePaintEvents, CustomLinePatternFromOnGetLineStyle)
{
    TViewFixture f(200, 80);
    f.AddTopLevel(3);
    // The vertical line joining the top-level nodes: dotted by default.
    auto lineColumn = [](const QImage &image) {
        for (int x = 0; x < 30; ++x) {
            int dark = 0;
            for (int y = 20; y < 40; ++y)
                dark += image.pixelColor(x, y).lightness() < 200 ? 1 : 0;
            if (dark >= 8)
                return x;
        }
        return -1;
    };
    auto darkRun = [](const QImage &image, int x) {
        int dark = 0;
        for (int y = 20; y < 40; ++y)
            dark += image.pixelColor(x, y).lightness() < 200 ? 1 : 0;
        return dark;
    };
    const QImage dotted = f.View->RenderClient();
    const int x = lineColumn(dotted);
    ASSERT_GE(x, 0);
    EXPECT_EQ(darkRun(dotted, x), 10) << "every other pixel";

    int calls = 0;
    f.View->OnGetLineStyle = [&](TNodeTreeView *, std::array<uint8_t, 8> &bits) {
        ++calls;
        EXPECT_EQ(bits[0], 0x55);  // preset to the dotted pattern
        bits.fill(0);              // solid
    };
    f.Tree().SetLineStyle(TTreeLineStyle::lsCustomStyle);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(darkRun(f.View->RenderClient(), x), 20) << "a solid line";
    // Other styles never ask.
    f.Tree().SetLineStyle(TTreeLineStyle::lsDotted);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(darkRun(f.View->RenderClient(), x), 10);
}

TEST(TreePaintEvents, TreeLinesMoveWhereOnBeforeDrawTreeLineSays)
{
    TViewFixture f(200, 80);
    f.AddTopLevel(3);
    PTreeNode child = f.Tree().AddChild(f.Top[0]);
    f.Tree().SetExpanded(f.Top[0], true);
    // Columns holding a vertical run of line pixels in the rows 20..40.
    auto lineColumns = [](const QImage &image) {
        std::vector<int> xs;
        for (int x = 0; x < 60; ++x) {
            int dark = 0;
            for (int y = 20; y < 40; ++y)
                dark += image.pixelColor(x, y).lightness() < 200 ? 1 : 0;
            if (dark >= 8)
                xs.push_back(x);
        }
        return xs;
    };
    const std::vector<int> before = lineColumns(f.View->RenderClient());
    ASSERT_FALSE(before.empty());
    std::vector<std::pair<PTreeNode, int>> asked;
    f.View->OnBeforeDrawTreeLine = [&](TNodeTreeView *, PTreeNode node, int level, int &posX) {
        asked.emplace_back(node, level);
        posX += 5;
    };
    const std::vector<int> after = lineColumns(f.View->RenderClient());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], before[i] + 5);
    // With the root's lines shown levels count from 0: the child's row asks
    // for levels 0 and 1.
    EXPECT_NE(std::find(asked.begin(), asked.end(), std::make_pair(child, 1)), asked.end());
    EXPECT_NE(std::find(asked.begin(), asked.end(), std::make_pair(child, 0)), asked.end());
    EXPECT_EQ(std::find(asked.begin(), asked.end(), std::make_pair(f.Top[0], 1)), asked.end());
}
