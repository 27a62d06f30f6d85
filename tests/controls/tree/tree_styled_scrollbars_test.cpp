// Scroll bars in the active program style: covers over the tree's bars while
// a style is active, their geometry, states and the thumb-drag arithmetic.

#include "tree_view_fixture.h"

#include "platform/ui/style_manager.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace tree_test;

namespace {

// Checks the style-drawn covers on a tree's scroll bars by putting a tree under a style and
// looking at what the hook reports and paints. A scope object switches the global style on and its
// destructor returns to the plain style, even when an ASSERT leaves the test early, so no style
// leaks into the next test. Mouse events go to the real Qt bars, and the hook is then asked for
// the resulting states. After a style change or a change of the bar's enabled state the tests call
// Refresh before they read the hook again. The drag arithmetic is static and needs no view.
struct TStyleScope
{
    explicit TStyleScope(const QString &name)
    {
        TStyleGridColors colors;
        colors.Fill = clNavy;
        colors.Line = clYellow;
        colors.Text = clWhite;
        stylemanager::SetActiveStyle(name, colors);
    }
    ~TStyleScope() { stylemanager::SetActiveStyle(stylemanager::PlainStyleName, {}); }
};

QScrollBar *Bar(TViewFixture &f, bool vertical)
{
    // Handle() has to be a QAbstractScrollArea here, since the static_cast checks nothing at run
    // time.
    auto *area = static_cast<QAbstractScrollArea *>(f.View->Handle());
    return vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
}

} // namespace

TEST(TreeStyledScrollBars, CoversOnlyUnderAnActiveStyle)
{
    // The view is far too low for forty rows but wide enough for their texts, so just the vertical
    // bar is needed.
    TViewFixture f(200, 100);
    f.AddTopLevel(40);
    TVclStyleScrollBarsHook *hook = f.View->StyleScrollBarsHook();
    ASSERT_NE(hook, nullptr);
    hook->Refresh();
    EXPECT_FALSE(hook->VertScrollBarWindow()->ScrollBarVisible());
    {
        TStyleScope style(QStringLiteral("Carbon"));
        hook->Refresh();
        // Only the vertical bar is shown: the horizontal cover stays hidden.
        EXPECT_TRUE(hook->VertScrollBarWindow()->ScrollBarVisible());
        EXPECT_FALSE(hook->HorzScrollBarWindow()->ScrollBarVisible());
        QScrollBar *vbar = Bar(f, true);
        EXPECT_EQ(hook->VertScrollBarWindow()->geometry(),
                  QRect(vbar->mapTo(f.View->Handle(), QPoint(0, 0)), vbar->size()));
        // The thumb lies between the arrow buttons and follows the scroll.
        const QRect thumb0 = hook->VertThumbRect();
        ASSERT_FALSE(thumb0.isEmpty());
        // A negative offset moves the content up, which is scrolling down, so the thumb has to
        // move down.
        f.View->SetOffsetY(-300);
        const QRect thumb1 = hook->VertThumbRect();
        EXPECT_GT(thumb1.top(), thumb0.top());
        const QRect bar = hook->VertScrollBarRect();
        // The arrow buttons are taken as squares with the bar's width as their side, so the thumb
        // must keep that distance from both ends.
        EXPECT_GE(thumb1.top(), bar.top() + bar.width());
        EXPECT_LE(thumb1.bottom(), bar.bottom() - bar.width());
        // The cover paints the style's track colour.
        QImage img(hook->VertScrollBarWindow()->size(), QImage::Format_RGB32);
        hook->VertScrollBarWindow()->render(&img);
        // The thumb rectangle shares the coordinates of the bar rectangle, while the image starts
        // at the cover's own corner, hence the shift.
        const QRect local = thumb1.translated(-bar.topLeft());
        EXPECT_EQ(QColorToTColor(img.pixelColor(local.center())) , ColorToRGB(clYellow));
        // This pixel lies just above the lower arrow button, where the thumb does not reach at
        // this offset, so it shows bare track in the Fill colour.
        EXPECT_EQ(QColorToTColor(img.pixelColor(bar.width() / 2, bar.height() - bar.width() - 2)),
                  ColorToRGB(clNavy));
    }
    hook->Refresh();
    // isVisibleTo asks about the cover's own hidden state, so the answer does not depend on the
    // view being on screen.
    EXPECT_FALSE(hook->VertScrollBarWindow()->isVisibleTo(f.View->Handle()));
}

TEST(TreeStyledScrollBars, HotPressedAndLeave)
{
    TViewFixture f(200, 100);
    f.AddTopLevel(40);
    TStyleScope style(QStringLiteral("Carbon"));
    TVclStyleScrollBarsHook *hook = f.View->StyleScrollBarsHook();
    hook->Refresh();
    QScrollBar *bar = Bar(f, true);
    const QPoint upButton(bar->width() / 2, 3);
    QMouseEvent move(QEvent::MouseMove, QPointF(upButton), bar->mapToGlobal(QPointF(upButton)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    EXPECT_EQ(hook->VertUpButtonState(), tsArrowBtnUpHot);
    EXPECT_EQ(hook->VertDownButtonState(), tsArrowBtnDownNormal);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(upButton), bar->mapToGlobal(QPointF(upButton)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    EXPECT_EQ(hook->VertUpButtonState(), tsArrowBtnUpPressed);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(upButton), bar->mapToGlobal(QPointF(upButton)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
    // The pointer has not moved off the button, so letting go leads back to hot and not to normal.
    EXPECT_EQ(hook->VertUpButtonState(), tsArrowBtnUpHot);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    EXPECT_EQ(hook->VertUpButtonState(), tsArrowBtnUpNormal);
    // A disabled bar shows no thumb.
    bar->setEnabled(false);
    hook->Refresh();
    EXPECT_TRUE(hook->VertThumbRect().isEmpty());
}

TEST(TreeStyledScrollBars, ThumbDragStepStopsAtTheLastPage)
{
    struct Case
    {
        // Each step adds delta / track of the range to the start: 50 / 100 * 1000 gives 500. With
        // a page the end is nMax - nPage + 1, so 1000 - 100 + 1 gives 901. A vertical result is
        // capped at 0x7FFF, a horizontal one is not, and 1 / 4 * 10 = 2.5 rounds to the even 2.
        const char *name;
        float start;
        int delta, track, nMin, nMax, nPage;
        bool vertical;
        int posted;
    } cases[] = {
        {"half the track", 0, 50, 100, 0, 1000, 100, true, 500},
        {"beyond the end", 850, 400, 100, 0, 1000, 100, true, 901},
        {"before the start", 10, -80, 100, 0, 1000, 100, true, 0},
        {"vertical limit", 0, 100, 100, 0, 100000, 0, true, 0x7FFF},
        {"horizontal has none", 0, 100, 100, 0, 100000, 0, false, 100000},
        {"halves to even", 0, 1, 4, 0, 10, 0, true, 2},
    };
    for (const Case &c : cases) {
        float pos = c.start;
        EXPECT_EQ(TVclStyleScrollBarsHook::ThumbDragStep(pos, c.delta, c.track, c.nMin, c.nMax, c.nPage, c.vertical),
                  c.posted)
            << c.name;
    }
}
