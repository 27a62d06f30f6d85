// TNodeTreeView: the step animation and the animated expand and collapse.
//
// While a node opens or closes with toAnimatedToggle, the rows below (or
// above) it slide over the duration of AnimationDuration. The window keeps a
// picture of the client area taken before the toggle and moves areas of it
// step by step, the way a device-context scroll moves pixels: what a scroll
// uncovers keeps its old pixels, only the first step fills the stripe it
// uncovers. When the animation ends the picture is dropped and the tree
// paints its new state, so the end state is exactly the non-animated one.

#include "controls/tree/tree_view.h"
#include "controls/tree/core/tree_widget.h"

#include "platform/rtl/floatconv.h"
#include "platform/services/clock_service.h"
#include "platform/ui/application.h"

#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Animates toggles and column resizes by moving pixels in a picture of the client area. For a
// toggle, TreeAnimateToggle has one or two areas planned with their distances, turns these into a
// step count and a ratio, and lets RunAnimation call ToggleAnimationStep on a clock. A column
// resize runs its own loop of up to 32 steps. Both work on FAnimationFrame, which exists only
// while they run, and both hold tsInAnimation, so one animation cannot start inside another. The
// loops block the event loop and stop when the application terminates.
bool Terminating()
{
    return Application && Application->Terminated();
}

// RAII: the animation state is left however the animation ends.
struct TInAnimation
{
    TBaseNodeTree &Tree;
    explicit TInAnimation(TBaseNodeTree &t) : Tree(t) { Tree.ChangeStates({tsInAnimation}, {}); }
    ~TInAnimation() { Tree.ChangeStates({}, {tsInAnimation}); }
};

} // namespace

void TNodeTreeView::RunAnimation(int steps, uint32_t duration, const TAnimationCallback &callback, void *data)
{
    TBaseNodeTree &t = *FTree;
    if (t.FStates.Contains(tsInAnimation) || duration == 0 || !callback)
        return;
    TInAnimation guard(t);
    // The steps are pixels and the duration is in milliseconds: 600 over 200 gives 3 pixels a
    // step, while 50 over 200 rounds to 0 and is raised to 1.
    int stepSize = std::max<int>(1, int(RoundHalfEven(double(steps) / double(duration))));
    int64_t remainingTime = duration;
    int remainingSteps = steps / stepSize;
    int currentStep = 0;
    IClock &clock = Clock();
    while (remainingSteps > 0 && remainingTime > 0 && !Terminating()) {
        const int64_t start = clock.TickMs();
        // A callback that returns false ends the loop early; the closing call after the loop is
        // still made.
        if (!callback(currentStep, stepSize, data))
            break;
        // Wait for this step's share of the remaining time. One-millisecond
        // sleeps instead of spinning: the machine stays usable, and a test
        // clock moves time along.
        const int64_t share = remainingTime / remainingSteps;
        // The start was taken before the callback, so its painting time counts towards the share:
        // with 200 ms left for 50 steps, each gets 4 ms in all.
        while (clock.TickMs() - start < share)
            clock.Sleep(1);
        const int64_t elapsed = clock.TickMs() - start;
        remainingSteps = elapsed > remainingTime ? 0 : remainingSteps - 1;
        remainingTime = std::max<int64_t>(0, remainingTime - elapsed);
        // With less than a millisecond per step, the steps grow instead: 100 steps in 50 ms from
        // size 1 become 25 steps of size 2, with 2 ms each.
        while (remainingSteps > 0 && remainingTime / remainingSteps == 0) {
            ++stepSize;
            remainingSteps = int(remainingTime / stepSize);
        }
        // Above 0 from the second call on, so a step of 0 marks the first one for the callback.
        currentStep = steps - remainingSteps;
    }
    // A step size of 0 tells the callback that the animation is over.
    if (!Terminating())
        callback(0, 0, data);
}

void TNodeTreeView::ScrollAnimationArea(const TRect &area, int delta, bool up, bool first, TColor fill)
{
    if (FAnimationFrame.isNull() || delta <= 0)
        return;
    const QRect bounds = FAnimationFrame.rect();
    // Planned areas may reach outside the client area; clamping keeps the row access inside the
    // picture.
    const int left = std::clamp(area.Left, 0, bounds.width());
    const int right = std::clamp(area.Right, 0, bounds.width());
    const int top = std::clamp(area.Top, 0, bounds.height());
    const int bottom = std::clamp(area.Bottom, 0, bounds.height());
    if (left >= right || top >= bottom)
        return;
    const size_t bytes = size_t(right - left) * 4;
    // The frame is 32 bits per pixel (see TreeAnimateToggle).
    auto row = [this, left](int y) { return FAnimationFrame.scanLine(y) + size_t(left) * 4; };
    if (up) {
        // Each row is read before it is overwritten, so moving up goes from the top down. For rows
        // 0 to 9 and a delta of 3, rows 0 to 6 take rows 3 to 9, and rows 7 to 9 keep their
        // pixels.
        for (int y = top; y + delta < bottom; ++y)
            std::memmove(row(y), row(y + delta), bytes);
    } else {
        // Moving down needs the opposite order, from the last row up, or rows just written would
        // be copied again.
        for (int y = bottom - 1; y - delta >= top; --y)
            std::memmove(row(y), row(y - delta), bytes);
    }
    // The stripe is one row deeper than delta: in a 10-row area with a delta of 3, four rows are
    // filled. The corner points of the QRect are inclusive, hence the - 1.
    if (first) {
        QPainter p(&FAnimationFrame);
        const QColor c = TColorToQColor(ColorToRGB(fill));
        if (up)
            p.fillRect(QRect(QPoint(left, std::max(top, bottom - delta - 1)), QPoint(right - 1, bottom - 1)), c);
        else
            p.fillRect(QRect(QPoint(left, top), QPoint(right - 1, std::min(bottom, top + delta + 1) - 1)), c);
    }
}

bool TNodeTreeView::ToggleAnimationStep(int step, int stepSize, void *data)
{
    auto &d = *static_cast<TToggleAnimationData *>(data);
    // This is the closing call of RunAnimation; there is nothing left to move.
    if (stepSize <= 0)
        return true;
    const bool first = step == 0;
    if (d.Mode1 != tamNoScroll)
        ScrollAnimationArea(d.R1, stepSize, d.Mode1 == tamScrollUp, first, d.Brush);
    int second = 0;
    if (d.Mode2 != tamNoScroll && d.ScaleFactor > 0) {
        // The second area moves a fraction of the step, and the rounding error is carried on. With
        // a size of 1 and a factor of 0.4, the first step moves 0 and carries 0.4; the second
        // computes 0.56, moves 1 and carries -0.2.
        const double exact = (stepSize + d.MissedSteps) * d.ScaleFactor;
        second = int(std::lround(exact));
        d.MissedSteps = stepSize * d.ScaleFactor + d.MissedSteps - second;
    }
    if (d.Mode2 != tamNoScroll)
        ScrollAnimationArea(d.R2, second, d.Mode2 == tamScrollUp, first, d.Brush);
    // Show the frame now: the animation holds the event loop.
    if (!FAnimationFrame.isNull() && FWidget->isVisible())
        FWidget->viewport()->repaint();
    return true;
}

// Returns the step count for RunAnimation, which is the distance of the leading area. It may swap
// the areas along with their modes and rates.
int TNodeTreeView::PrepareToggleAnimation(TToggleAnimationData &data, int &rate1, int &rate2)
{
    data.Brush = BackgroundColor();
    // The faster area has to lead, so that the ratio does not exceed 1: rates of 40 and 100 are
    // swapped, giving 100 steps and a factor of 0.4.
    if (data.Mode1 != tamNoScroll && data.Mode2 != tamNoScroll && rate1 < rate2) {
        std::swap(data.R1, data.R2);
        std::swap(data.Mode1, data.Mode2);
        std::swap(rate1, rate2);
    }
    // With the first area standing still the second one moves at the step
    // size itself (a ratio against a rate of 0 has no meaning).
    if (data.Mode1 == tamNoScroll || rate1 <= 0)
        data.ScaleFactor = 1;
    else
        data.ScaleFactor = double(rate2) / double(rate1);
    data.MissedSteps = 0;
    return data.Mode1 == tamNoScroll ? rate2 : rate1;
}

// Chooses which areas slide, in which direction and how far. A negative delta is a collapse, a
// positive one an expansion. False means there is nothing to animate; a true result can still
// carry a distance of 0 or less, which the caller checks.
bool TNodeTreeView::PlanToggleAnimation(PTreeNode node, int64_t delta, TToggleAnimationData &data, int &rate1,
                                        int &rate2)
{
    TBaseNodeTree &t = *FTree;
    data = TToggleAnimationData();
    rate1 = rate2 = 0;
    if (delta == 0)
        return false;
    int nodeTop = 0;
    if (!NodeTop(node, nodeTop))
        return false;
    const TRect client = ClientRect();
    const int w = client.Width();
    const int64_t C = client.Height();
    const int64_t H = node->NodeHeight;
    // From here on positions are in client coordinates: the scroll offset is added to the node's
    // place in the tree.
    const int64_t top = int64_t(nodeTop) + t.FOffsetY;
    const int64_t bottom = top + H;
    const int64_t rangeY = t.FRangeY;
    const int64_t offsetY = t.FOffsetY;
    const int64_t D = delta;
    const bool advanced = t.FOptions->AnimationOptions().Contains(toAdvancedAnimatedToggle);
    const bool autoScroll = t.FOptions->AutoOptions().Contains(toAutoScrollOnExpand);
    const bool childrenAbove = t.FOptions->PaintOptions().Contains(toChildrenAbove);
    auto rect = [w](int64_t y0, int64_t y1) { return TRect(0, int(y0), w, int(y1)); };
    int64_t r1 = 0;
    int64_t r2 = 0;
    if (D < 0) {
        if (!childrenAbove) {
            // The shrunken content would end above the client's bottom, so the rows above slide
            // down instead. With a range of 1000, an offset of -600, a delta of -200 and a height
            // of 400, it would end at 200, and r1 is 200.
            if (rangeY + offsetY + D < C && C < rangeY && offsetY != 0 && advanced) {
                data.Mode1 = tamScrollDown;
                data.R1 = rect(0, std::min(C, bottom));
                r1 = std::min(-offsetY, C - offsetY - rangeY - D);
            } else {
                // Otherwise the rows below close the gap, at most as far as there is room: a node
                // ending at 100 in a height of 400 with a delta of -150 moves them 150.
                data.Mode1 = tamScrollUp;
                data.R1 = rect(top + H, C);
                r1 = std::min(C - (top + H) + 1, -D);
            }
        } else {
            if (top >= C)
                return false;
            if (int64_t(node->TotalHeight) + offsetY - H >= 1 && advanced) {
                data.Mode1 = tamScrollUp;
                data.R1 = rect(std::max<int64_t>(0, top + D), C);
                r1 = offsetY - D;
            } else {
                data.Mode1 = tamScrollDown;
                data.R1 = rect(0, top);
                r1 = std::min(top + 1, int64_t(node->TotalHeight) - H);
            }
        }
    } else {
        if (top >= C)
            return false;
        const bool fits = H + D <= C;
        if (!childrenAbove) {
            // The opened children may fit the client and still end below its bottom from where the
            // node stands; that is the case in which the node itself has to move up.
            const bool endsInside = bottom + D <= C;
            if ((fits && endsInside) || !autoScroll || !advanced || top < 1) {
                data.Mode1 = tamScrollDown;
                data.R1 = rect(top + H, C);
                r1 = std::min(C - (top + H), D);
            } else {
                data.Mode1 = tamScrollUp;
                data.R1 = rect(0, top + H + 1);
                data.Mode2 = tamScrollDown;
                data.R2 = rect(data.R1.Bottom, C);
                // The two distances share the expansion. For top 300, height 20, delta 100 and a
                // client of 400, the upper area ends at 321 and moves up 21, while the lower one
                // moves down 79.
                r1 = std::min(D + data.R2.Top - C, int64_t(data.R1.Bottom) - H);
                r2 = C - data.R2.Top;
            }
        } else {
            const bool fitsScrollable = fits && rangeY >= C;
            const bool roomAbove = top - D >= 0;
            const bool nodeVisible = bottom <= C;
            // The node can stay where it is, so only the rows above it make room by sliding up.
            if (!advanced || (fitsScrollable && ((roomAbove && nodeVisible) || !autoScroll))) {
                data.Mode1 = tamScrollUp;
                data.R1 = rect(0, top);
                r1 = std::min(D, top);
            } else {
                data.Mode1 = tamScrollDown;
                data.Mode2 = tamScrollUp;
                // Both movements act on the same rows above the node: the downward one and the
                // upward one are applied in turn within each step.
                data.R1 = rect(0, top);
                data.R2 = rect(0, top);
                if (autoScroll) {
                    // With top 60, a delta of 100 and the other conditions met, r1 is 40 and r2 is
                    // the remaining 60.
                    if (fits && nodeVisible && C < rangeY + D)
                        r1 = D < top ? C - rangeY : std::abs(top - D);
                    else if (C < rangeY + D)
                        r1 = C - H;
                    else {
                        data.Mode2 = tamNoScroll;
                        r1 = D;
                    }
                    if (data.Mode2 != tamNoScroll) {
                        // Without a distance for the first movement, only the upward one is left.
                        if (r1 < 1) {
                            data.Mode1 = tamNoScroll;
                            r2 = std::min(D, top);
                        } else {
                            r2 = std::min(top, D - r1);
                        }
                    }
                } else {
                    // The part by which the grown content exceeds the client goes to the second
                    // movement: a range of 350, a delta of 100 and a client of 400 give an excess
                    // of 50.
                    const int64_t excess = rangeY + D - C;
                    r1 = D - offsetY - std::max<int64_t>(0, excess);
                    if (excess > 0)
                        r2 = std::min<int64_t>(excess, data.R2.Bottom);
                    else
                        data.Mode2 = tamNoScroll;
                }
            }
        }
    }
    // The distances were computed in 64 bits and are limited before they are narrowed to int.
    rate1 = int(std::clamp<int64_t>(r1, INT_MIN / 2, INT_MAX / 2));
    rate2 = int(std::clamp<int64_t>(r2, INT_MIN / 2, INT_MAX / 2));
    // An area that starts below the client has no visible rows to move.
    return data.R1.Top < C;
}

void TNodeTreeView::TreeAnimateToggle(PTreeNode node, int64_t delta)
{
    TBaseNodeTree &t = *FTree;
    // During an update, with the option off, with no duration or inside another animation, the
    // toggle is simply not animated.
    if (t.FUpdateCount > 0 || !t.FOptions->AnimationOptions().Contains(toAnimatedToggle) ||
        t.FAnimationDuration == 0 || t.FStates.Contains(tsInAnimation))
        return;
    TToggleAnimationData data;
    int rate1 = 0;
    int rate2 = 0;
    // Planned before the picture is taken, so a toggle with nothing to move costs no rendering.
    if (!PlanToggleAnimation(node, delta, data, rate1, rate2))
        return;
    // A pending hint goes; the picture is the tree as it stands now.
    t.ChangeStates({}, {tsHint});
    // The row and column moves count on four bytes per pixel, which this format provides.
    FAnimationFrame = RenderClient().convertToFormat(QImage::Format_RGB32);
    // Drops the picture on every way out, including the early return for a step count of 0.
    struct TDropFrame
    {
        TNodeTreeView *View;
        ~TDropFrame() { View->FAnimationFrame = QImage(); }
    } drop{this};
    const int steps = PrepareToggleAnimation(data, rate1, rate2);
    if (steps <= 0)
        return;
    // The plan can live on the stack, since RunAnimation does not return before the last callback.
    RunAnimation(steps, t.FAnimationDuration,
                 [this](int step, int size, void *d) { return ToggleAnimationStep(step, size, d); }, &data);
}

// ---- animated column resize

namespace {

// Moves the pixels of `part` by `step` columns (right when positive), as a
// device-context scroll does: what the move uncovers keeps its old pixels.
void SlideColumns(QImage &frame, const TRect &part, int step)
{
    const int left = std::clamp(part.Left, 0, frame.width());
    const int right = std::clamp(part.Right, 0, frame.width());
    const int top = std::clamp(part.Top, 0, frame.height());
    const int bottom = std::clamp(part.Bottom, 0, frame.height());
    // The area keeps its outer edges, so the columns moved are fewer than its width: 100 wide with
    // a step of 8 moves 92.
    const int moved = right - left - std::abs(step);
    if (moved <= 0 || top >= bottom)
        return;
    for (int y = top; y < bottom; ++y) {
        uchar *line = frame.scanLine(y);
        // Source and target overlap within the line, which memmove allows. From left 10 and a step
        // of 8, column 10 goes to 18; with a step of -8, column 18 goes to 10.
        if (step > 0)
            std::memmove(line + size_t(left + step) * 4, line + size_t(left) * 4, size_t(moved) * 4);
        else
            std::memmove(line + size_t(left) * 4, line + size_t(left - step) * 4, size_t(moved) * 4);
    }
}

} // namespace

void TNodeTreeView::AnimateColumnResize(const TRect &headerPart, const TRect &clientPart, int step)
{
    TBaseNodeTree &t = *FTree;
    if (step == 0 || t.FStates.Contains(tsInAnimation))
        return;
    TInAnimation guard(t);
    FAnimationFrame = RenderClient().convertToFormat(QImage::Format_RGB32);
    // A hidden header gets no picture, and the loop below then leaves it out.
    if (FHeader->Options().Contains(hoVisible))
        FHeaderAnimationFrame = RenderHeader().convertToFormat(QImage::Format_RGB32);
    struct TDropFrames
    {
        TNodeTreeView *View;
        ~TDropFrames()
        {
            View->FAnimationFrame = QImage();
            View->FHeaderAnimationFrame = QImage();
        }
    } drop{this};
    TRect header = headerPart;
    TRect client = clientPart;
    if (step > 0) {
        // A growing column uncovers a strip at its edge: the tree's colour.
        QPainter p(&FAnimationFrame);
        // Filled once, before the loop: each slide copies this strip one step further, so the
        // whole widening gap takes the colour. The painter ends with this block, before the pixels
        // are moved directly.
        p.fillRect(QRect(client.Left, client.Top, step, client.Height()), TColorToQColor(ColorToRGB(BackgroundColor())));
    } else {
        // A shrinking column pulls the content over its old edge, so the area has to begin one
        // step further left: from 100 with a step of -5 it starts at 95.
        header.Left += step;
        client.Left += step;
    }
    IClock &clock = Clock();
    // The full run moves the edge by 32 times the step, 160 pixels for a step of 5.
    for (int i = 0; i < 32 && !Terminating(); ++i) {
        if (!FHeaderAnimationFrame.isNull())
            SlideColumns(FHeaderAnimationFrame, header, step);
        SlideColumns(FAnimationFrame, client, step);
        // The left edge follows the moving content while the right edge stays, so the next slide
        // starts where this one put it.
        header.Left += step;
        client.Left += step;
        // The animation holds the event loop: each step is shown at once.
        if (FWidget->isVisible())
            FWidget->viewport()->repaint();
        if (QWidget *w = HeaderWidget(); w && w->isVisible() && !FHeaderAnimationFrame.isNull())
            w->repaint();
        clock.Sleep(1);
    }
}
