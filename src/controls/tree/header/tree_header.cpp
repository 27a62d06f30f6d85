/*
 * Keeps the header's settings and does its arithmetic: height and fixed-column limits, hit tests,
 * and spreading width changes over the columns. Setters typically compare, store, and then ask the
 * host to repaint, sort or refresh. While the host is loading or has no window, some only store,
 * and hsNeedScaling marks limits still to be applied. Bulk width changes are worked out here and
 * handed to each column's SetWidth. FStates links the methods: hsScaling holds back the refresh in
 * SetHeight and lets ResizeColumns go below minimum widths, while hsResizing silences
 * OnColumnResize.
 */
#include "controls/tree/header/tree_header.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/int_math.h"
#include "platform/rtl/streams.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

// ============================================================ constraints

void TTreeFixedAreaConstraints::Change()
{
    if (OnChange)
        OnChange();
}

// Keeps the minimum from exceeding the maximum by moving the other value: with a minimum of 30,
// setting the maximum to 20 lowers the minimum to 20. A maximum of 0 means no limit and so leaves
// the minimum as it is.
void TTreeFixedAreaConstraints::SetMaxHeightPercent(int value)
{
    value = ClampPercent(value);
    if (value == FMaxHeightPercent)
        return;
    FMaxHeightPercent = uint8_t(value);
    if (value > 0 && value < FMinHeightPercent)
        FMinHeightPercent = uint8_t(value);
    Change();
}

void TTreeFixedAreaConstraints::SetMaxWidthPercent(int value)
{
    value = ClampPercent(value);
    if (value == FMaxWidthPercent)
        return;
    FMaxWidthPercent = uint8_t(value);
    if (value > 0 && value < FMinWidthPercent)
        FMinWidthPercent = uint8_t(value);
    Change();
}

// Here the maximum gives way: with a maximum of 40, a minimum of 50 raises it to 50. A maximum of
// 0 stays 0, since raising it would switch on a limit nobody set.
void TTreeFixedAreaConstraints::SetMinHeightPercent(int value)
{
    value = ClampPercent(value);
    if (value == FMinHeightPercent)
        return;
    FMinHeightPercent = uint8_t(value);
    if (FMaxHeightPercent > 0 && value > FMaxHeightPercent)
        FMaxHeightPercent = uint8_t(value);
    Change();
}

void TTreeFixedAreaConstraints::SetMinWidthPercent(int value)
{
    value = ClampPercent(value);
    if (value == FMinWidthPercent)
        return;
    FMinWidthPercent = uint8_t(value);
    if (FMaxWidthPercent > 0 && value > FMaxWidthPercent)
        FMaxWidthPercent = uint8_t(value);
    Change();
}

// Copies the fields directly, because going through the setters one at a time could let a
// half-copied pair adjust itself. It also reports one change instead of up to four, even if
// nothing differs.
void TTreeFixedAreaConstraints::Assign(const TTreeFixedAreaConstraints &source)
{
    FMaxHeightPercent = source.FMaxHeightPercent;
    FMaxWidthPercent = source.FMaxWidthPercent;
    FMinHeightPercent = source.FMinHeightPercent;
    FMinWidthPercent = source.FMinWidthPercent;
    Change();
}

// ============================================================ TTreeHeader

TTreeHeader::TTreeHeader(TTreeHeaderHost *host) : FHost(host), FColumns(std::make_unique<TNodeTreeColumns>(this))
{
    // The callbacks are connected in the body, after the columns exist, since the font handler
    // walks through FColumns.
    FAutoSizeIndex = 0;
    FFont.OnChange = [this] { HeaderFontChanged(); };
    FFixedAreaConstraints.OnChange = [this] { FixedAreaConstraintsChanged(); };
    FImages.OnFreed = [this] { Invalidate(nullptr); };
}

TTreeHeader::~TTreeHeader()
{
    // The members are destroyed after this body has run. Clearing the callbacks first keeps a late
    // notification from reaching a header that is already partly gone.
    FFont.OnChange = nullptr;
    FFixedAreaConstraints.OnChange = nullptr;
    FImages.OnFreed = nullptr;
    FColumns->FClearing = true;
}

// The order counts. Columns come before the main and sort columns, which are clamped to the column
// count; the constraints come before the height they limit; and SetParentFont follows SetFont,
// which always turns the parent font off. The host is not copied, so a parent font is taken from
// this header's own host.
void TTreeHeader::Assign(const TTreeHeader &source)
{
    SetAutoSizeIndex(source.FAutoSizeIndex);
    SetBackground(source.FBackgroundColor);
    FColumns->Assign(source.FColumns.get());
    SetFont(source.FFont);
    FFixedAreaConstraints.Assign(source.FFixedAreaConstraints);
    SetHeight(source.FHeight);
    SetImages(source.FImages);
    SetMainColumn(source.MainColumn());
    SetOptions(source.FOptions);
    SetParentFont(source.FParentFont);
    SetPopupMenu(source.FPopupMenu);
    SetSortColumn(source.FSortColumn);
    SetSortDirection(source.FSortDirection);
    SetStyle(source.FStyle);
    ApplyFixedAreaConstraints();
}

// Repaints, then tells the host, then the event handler. The host hears of each change, even for
// an invalid index, but OnColumnResize stays silent while ResizeColumns has hsResizing set.
void TTreeHeader::DoColumnResize(TColumnIndex column)
{
    if (FColumns->IsValidColumn(column))
        Invalidate(FColumns->Items(column), FOptions.Contains(hoFullRepaintOnResize));
    FHost->HeaderHostColumnResized(column);
    if (!FStates.Contains(hsResizing) && OnColumnResize)
        OnColumnResize(this, column);
}

// The index is stored without a range check, so it can be set before the column it refers to
// exists.
void TTreeHeader::SetAutoSizeIndex(TColumnIndex value)
{
    if (value == FAutoSizeIndex)
        return;
    FAutoSizeIndex = value;
    if (FOptions.Contains(hoAutoResize))
        FColumns->FitAutoSizeColumn(false);
}

void TTreeHeader::SetBackground(TColor value)
{
    if (value != FBackgroundColor) {
        FBackgroundColor = value;
        Invalidate(nullptr);
    }
}

void TTreeHeader::SetDefaultHeight(int value)
{
    value = std::clamp(value, FMinHeight, FMaxHeight);
    // Only a header still at its default height follows the new default; a height chosen otherwise
    // is kept. The comparison needs the old default, so FDefaultHeight is written last.
    if (FHeight == FDefaultHeight)
        SetHeight(value);
    FDefaultHeight = value;
}

void TTreeHeader::SetFont(const TFont &value)
{
    FFont.Assign(value);
    // Setting a font explicitly ends the use of the host's font.
    FParentFont = false;
}

void TTreeHeader::SetParentFont(bool value)
{
    if (FParentFont == value)
        return;
    FParentFont = value;
    if (value) {
        // Assigns to FFont directly, since SetFont would clear FParentFont again. Switching the
        // parent font off leaves the current font in place.
        if (const TFont *f = FHost->HeaderHostFont())
            FFont.Assign(*f);
    }
}

// Fits the value between the pixel limits and the percentage limits. The percentages are applied
// last, the maximum after the minimum, so they win over FMinHeight and FMaxHeight.
void TTreeHeader::SetHeight(int value)
{
    // Without a window there is no client height to take percentages of, so the value is stored
    // unclamped and hsNeedScaling records that the limits are still due.
    if (!FHost->HeaderHostHasWindow()) {
        FHeight = value;
        FStates << hsNeedScaling;
        return;
    }
    // Percentages refer to client area plus header, a sum that stays the same when the header
    // takes height from the client. With a client height of 380, a header of 20 and a maximum of
    // 10 percent, the total is 400 and a request for 60 ends at 40.
    const int64_t total = int64_t(FHost->HeaderHostClientHeight()) + FHeight;
    const int maxPct = FFixedAreaConstraints.FMaxHeightPercent;
    const int minPct = FFixedAreaConstraints.FMinHeightPercent;
    const int64_t hMax = total * maxPct / 100;
    const int64_t hMin = total * minPct / 100;
    const int64_t lower = maxPct > 0 ? std::min<int64_t>(hMax, FMinHeight) : FMinHeight;
    const int64_t upper = minPct > 0 ? std::max<int64_t>(hMin, FMaxHeight) : FMaxHeight;
    int64_t v = std::min(std::max<int64_t>(value, lower), upper);
    if (minPct > 0)
        v = std::max(v, hMin);
    if (maxPct > 0)
        v = std::min(v, hMax);
    if (v == FHeight)
        return;
    FHeight = int(v);
    // Under hsScaling the refresh is left to ApplyFixedAreaConstraints, which does it once itself.
    if (!FHost->HeaderHostLoading() && !FStates.Contains(hsScaling))
        RefreshNonClientArea();
    FHost->HeaderHostInvalidate();
}

void TTreeHeader::SetMaxHeight(int value)
{
    // The new maximum cannot drop below the minimum, and SetMinHeight keeps to the reverse rule,
    // so the range never turns over. Setting the current height again then fits it to the new
    // range.
    FMaxHeight = std::max(value, FMinHeight);
    SetHeight(FHeight);
}

void TTreeHeader::SetMinHeight(int value)
{
    if (value < 0)
        value = 0;
    FMinHeight = std::min(value, FMaxHeight);
    SetHeight(FHeight);
}

void TTreeHeader::SetImages(TImageList *value)
{
    if (FImages == value)
        return;
    FImages = value;
    if (!FHost->HeaderHostLoading())
        Invalidate(nullptr);
}

void TTreeHeader::SetMainColumn(TColumnIndex value)
{
    // During loading the columns may not be there yet, so the value is stored as given; clamping
    // it now could lose it.
    if (FHost->HeaderHostLoading()) {
        FMainColumn = value;
        return;
    }
    value = FColumns->Count() > 0 ? std::clamp(value, 0, FColumns->Count() - 1) : NoColumn;
    if (value == FMainColumn)
        return;
    FMainColumn = value;
    FHost->HeaderHostMainColumnChanged();
    // Without extended focus the focused column follows the main column.
    if (!FHost->HeaderHostExtendedFocus())
        FHost->HeaderHostSetFocusedColumn(value);
    FHost->HeaderHostInvalidate();
}

// Brings the main column into range without the host calls that SetMainColumn makes, and gives
// NoColumn when there are no columns.
void TTreeHeader::ClampMainColumn()
{
    FMainColumn = FColumns->Count() > 0 ? std::clamp(FMainColumn, 0, FColumns->Count() - 1) : NoColumn;
}

void TTreeHeader::SetOptions(TTreeHeaderOptions value)
{
    const TTreeHeaderOptions old = FOptions;
    // Stored before anything else, because the calls below read FOptions and must see the new set.
    FOptions = value;
    const bool autoResizeChanged = old.Contains(hoAutoResize) != value.Contains(hoAutoResize);
    if (autoResizeChanged && FColumns->Count() > 0) {
        FColumns->FitAutoSizeColumn(false);
        if (FHost->HeaderHostHasWindow())
            FHost->HeaderHostUpdateHorizontalScrollBar();
        if (value.Contains(hoAutoResize))
            FHost->HeaderHostInvalidate();
    }
    if (!FHost->HeaderHostLoading() && FHost->HeaderHostHasWindow()) {
        if (old.Contains(hoVisible) != value.Contains(hoVisible))
            RefreshNonClientArea();
        Invalidate(nullptr);
        FHost->HeaderHostInvalidate();
    }
}

void TTreeHeader::SetSortColumn(TColumnIndex value)
{
    if (FHost->HeaderHostLoading())
        FSortColumn = value;
    else
        ApplySortColumn(value);
}

void TTreeHeader::ApplySortColumn(TColumnIndex value)
{
    // NoColumn is a valid choice and means unsorted. With no columns the upper bound is -1 as
    // well, so the result is NoColumn.
    value = std::clamp(value, NoColumn, FColumns->Count() - 1);
    if (value != FSortColumn) {
        FColumns->InvalidateColumnCell(FSortColumn);
        FColumns->InvalidateColumnCell(value);
        FSortColumn = value;
    }
    // Outside the test for a change on purpose: setting the same column again still sorts the tree
    // when automatic sorting is on and the host is not in an update.
    if ((FHost->HeaderHostAutoSort() || FOptions.Contains(hoHeaderClickAutoSort)) && !FHost->HeaderHostUpdating())
        FHost->HeaderHostSortTree(FSortColumn, FSortDirection);
}

void TTreeHeader::SetSortDirection(TSortDirection value)
{
    if (value != FSortDirection) {
        FSortDirection = value;
        Invalidate(nullptr);
    }
    if ((FHost->HeaderHostAutoSort() || FOptions.Contains(hoHeaderClickAutoSort)) && !FHost->HeaderHostUpdating())
        FHost->HeaderHostSortTree(FSortColumn, FSortDirection);
}

void TTreeHeader::SetStyle(TTreeHeaderStyle value)
{
    if (value != FStyle) {
        FStyle = value;
        if (!FHost->HeaderHostLoading())
            Invalidate(nullptr);
    }
}

bool TTreeHeader::AllowFocus(TColumnIndex column) const
{
    return FColumns->IsValidColumn(column) && FColumns->Items(column)->FOptions.Contains(coAllowFocus);
}

TRect TTreeHeader::HeaderRect() const
{
    return TRect(0, 0, FHost->HeaderHostClientWidth(), FHeight);
}

// Points are in tree client coordinates, where the header lies above y = 0. With FHeight 20 it
// covers y from -20 to -1.
bool TTreeHeader::InHeader(TPoint p) const
{
    return FOptions.Contains(hoVisible) && p.Y >= -FHeight && p.Y < 0 && p.X >= 0 &&
           p.X < FHost->HeaderHostClientWidth();
}

// The strip for dragging the header's lower edge: y from -2 to 1, two rows on each side of the
// border. The test against FHeight cuts it down for a header lower than two pixels.
bool TTreeHeader::InHeaderSplitterArea(TPoint p) const
{
    if (!FOptions.Contains(hoVisible) || p.Y < -2 || p.Y > 2)
        return false;
    return p.X >= 0 && p.X < FHost->HeaderHostClientWidth() && p.Y >= -FHeight && p.Y < 2;
}

// Without a column the whole header is repainted. With expandToBorder the area runs from the
// column to the right edge, because a new width also shifts everything behind it.
void TTreeHeader::Invalidate(TNodeTreeColumn *column, bool expandToBorder)
{
    if (!FOptions.Contains(hoVisible) || !FHost->HeaderHostHasWindow())
        return;
    TRect r = HeaderRect();
    if (column) {
        const TRect c = column->GetRect();
        r.Left = c.Left;
        r.Right = c.Right;
        // Fixed columns do not scroll, so only the others have the horizontal offset taken off
        // their unscrolled rectangle.
        if (!column->FOptions.Contains(coFixed)) {
            r.Left -= FHost->HeaderHostEffectiveOffsetX();
            r.Right -= FHost->HeaderHostEffectiveOffsetX();
        }
        if (expandToBorder) {
            r.Right = HeaderRect().Right;
            if (FOptions.Contains(hoFullRepaintOnResize))
                r.Left = 0;
        }
    }
    FHost->HeaderHostInvalidateHeader(r);
}

void TTreeHeader::RefreshNonClientArea()
{
    if (FHost->HeaderHostHasWindow())
        FHost->HeaderHostRefreshNonClientArea();
}

// With automatic scaling on, the header grows to fit the new font but never shrinks. A text height
// of 16 and a largest spacing of 3 ask for 16 + 3 + 1 = 20 pixels.
void TTreeHeader::HeaderFontChanged()
{
    if (FHost->HeaderHostAutoChangeScale()) {
        int spacing = 0;
        for (int i = 0; i < FColumns->Count(); ++i)
            spacing = std::max(spacing, FColumns->Items(i)->FSpacing);
        // The bitmap serves only to provide a canvas for measuring, so this works without a
        // window.
        TBitmap bitmap;
        bitmap.SetSize(1, 1);
        bitmap.Canvas()->SetFont(FFont);
        const int h = bitmap.Canvas()->TextHeight(QStringLiteral("Q")) + spacing + spacing / 2;
        if (h > FHeight)
            SetHeight(h);
    }
    Invalidate(nullptr);
}

// Scales by m / d: with 3 / 2, a height of 20 becomes 30 and a width of 50 becomes 75, each still
// subject to its own limits. A parent font is left alone here because its size is the host's to
// decide.
void TTreeHeader::ScaleHeader(int m, int d)
{
    SetHeight(MulDiv(FHeight, m, d));
    if (!FParentFont)
        FFont.SetSize(MulDiv(FFont.Size(), m, d));
    for (int i = 0; i < FColumns->Count(); ++i)
        FColumns->Items(i)->SetWidth(MulDiv(FColumns->Items(i)->FWidth, m, d));
}

void TTreeHeader::FixedAreaConstraintsChanged()
{
    if (FHost->HeaderHostHasWindow())
        ApplyFixedAreaConstraints();
    else
        FStates << hsNeedScaling;
}

// Applies the height limits, then brings the total width of the visible fixed columns into its
// percentage range. It does nothing until the host is loaded and has a window.
void TTreeHeader::ApplyFixedAreaConstraints()
{
    if (FHost->HeaderHostLoading() || FHost->HeaderHostDestroying() || FStates.Contains(hsLoading) ||
        !FHost->HeaderHostHasWindow())
        return;
    // Stays set throughout: SetHeight then skips its own refresh, and ResizeColumns may push
    // columns below their minimum width when the maximum percentage demands it.
    FStates << hsScaling;
    SetHeight(FHeight);
    RefreshNonClientArea();
    const TTreeFixedAreaConstraints &c = FFixedAreaConstraints;
    if (c.FMinWidthPercent > 0 || c.FMaxWidthPercent > 0) {
        for (int i = 0; i < FColumns->Count(); ++i) {
            TNodeTreeColumn *col = FColumns->Items(i);
            // Columns left below their minimum by an earlier pass are raised first, so the sum
            // that follows starts from regular widths.
            if (col->FOptions.ContainsAll({coVisible, coFixed}) && col->FWidth < col->FMinWidth)
                col->FWidth = col->FMinWidth;
        }
        const int f = FColumns->GetVisibleFixedWidth();
        const int64_t w = FHost->HeaderHostClientWidth();
        const int wMin = int(w * c.FMinWidthPercent / 100);
        const int wMax = int(w * c.FMaxWidthPercent / 100);
        // With a client width of 800 and a maximum of 50 percent, wMax is 400; fixed columns
        // totalling 500 are then resized by -100. The maximum is tested first.
        if (c.FMaxWidthPercent > 0 && f > wMax)
            ResizeColumns(wMax - f, 0, FColumns->Count() - 1, {coVisible, coFixed});
        else if (c.FMinWidthPercent > 0 && f < wMin)
            ResizeColumns(wMin - f, 0, FColumns->Count() - 1, {coVisible, coFixed});
        // Needed because the loop above wrote FWidth directly, which leaves the left edges of
        // later columns out of date.
        FColumns->RecalcPositionsAndOffsets(false);
    }
    FStates >> hsScaling;
    FStates >> hsNeedScaling;
}

// Spreads changeBy evenly over the columns from first to last that have all options in mask,
// within their width limits. It calculates on copies and applies the widths at the end. The result
// is the change really made, which is smaller than asked when the columns run out of room.
int TTreeHeader::ResizeColumns(int changeBy, TColumnIndex first, TColumnIndex last, TColumnMask mask)
{
    if (changeBy == 0 || FColumns->Count() == 0)
        return 0;
    // Indexes outside the collection are brought into it.
    first = std::clamp(first, 0, FColumns->Count() - 1);
    last = std::clamp(last, 0, FColumns->Count() - 1);
    if (last < first)
        return 0;
    const bool growing = changeBy > 0;
    const int step = growing ? 1 : -1;
    // Odd pixels are given out from the left when growing and taken from the right when shrinking.
    const int bonusStart = growing ? first : last;
    int64_t rest = std::llabs(int64_t(changeBy));
    const int n = last - first + 1;
    std::vector<int64_t> widths(static_cast<size_t>(n)), limits(static_cast<size_t>(n));
    std::vector<bool> takes(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const TNodeTreeColumn *c = FColumns->Items(first + i);
        widths[size_t(i)] = c->FWidth;
        limits[size_t(i)] = growing ? c->FMaxWidth : c->FMinWidth;
        takes[size_t(i)] = c->FOptions.ContainsAll(mask);
    }
    // How far a column can still move in the current direction. It is negative for a column
    // already past its limit, which canChange then leaves out.
    auto room = [&](int i) { return growing ? limits[size_t(i)] - widths[size_t(i)] : widths[size_t(i)] - limits[size_t(i)]; };
    auto canChange = [&](int i) { return takes[size_t(i)] && room(i) > 0; };
    // A round may leave something over when a column hits its limit. Widths 50 and 50 with
    // maximums 60 and 200, grown by 40, give shares of 20; the first takes only 10, and the next
    // round gives the remaining 10 to the second, ending at 60 and 80.
    while (rest > 0) {
        int64_t totalRoom = 0;
        int count = 0;
        for (;;) {
            totalRoom = 0;
            count = 0;
            for (int i = 0; i < n; ++i) {
                if (canChange(i)) {
                    totalRoom += room(i);
                    ++count;
                }
            }
            // Only shrinking under hsScaling may break the minimum widths; in other cases one pass
            // is enough and the loop ends here.
            if (!(FStates.Contains(hsScaling) && !growing && rest > totalRoom))
                break;
            int widest = -1;
            for (int i = 0; i < n; ++i) {
                if (takes[size_t(i)] && (widest < 0 || widths[size_t(i)] > widths[size_t(widest)]))
                    widest = i;
            }
            if (widest < 0 || limits[size_t(widest)] <= 10)
                break;
            // Lowers the limit of the widest column by a tenth, say 100 to 90 to 81, and counts
            // the room again. The step is at least 1 because limits of 10 or less have already
            // ended the loop.
            limits[size_t(widest)] -= limits[size_t(widest)] / 10;
        }
        if (count == 0)
            break;
        // What the columns cannot take is dropped here; otherwise the outer loop would keep asking
        // for it.
        rest = std::min(rest, totalRoom);
        const int64_t share = rest / count;
        int64_t extra = rest % count;
        if (share > 0) {
            for (int i = 0; i < n; ++i) {
                if (canChange(i)) {
                    const int64_t take = std::min(share, room(i));
                    widths[size_t(i)] += step * take;
                    rest -= take;
                }
            }
        }
        // Hands out the remainder one pixel at a time, skipping columns whose flag shows they had
        // theirs. Three columns of 100 grown by 10 become 104, 103 and 103; grown by 10 again, the
        // second column gets the odd pixel.
        while (extra > 0) {
            bool any = false;
            for (int i = bonusStart - first; i >= 0 && i < n && extra > 0; i += step) {
                TNodeTreeColumn *c = FColumns->Items(first + i);
                if (canChange(i) && c->FBonusPixel != growing) {
                    widths[size_t(i)] += step;
                    --extra;
                    --rest;
                    c->FBonusPixel = growing;
                    any = true;
                }
            }
            // Too few columns were eligible, so the flags are flipped to open a new turn for those
            // that were skipped.
            if (extra > 0) {
                for (int i = 0; i < n; ++i) {
                    if (takes[size_t(i)]) {
                        TNodeTreeColumn *c = FColumns->Items(first + i);
                        c->FBonusPixel = !c->FBonusPixel;
                    }
                }
                // No column can take a pixel at all: stop.
                bool possible = false;
                for (int i = 0; i < n; ++i)
                    possible = possible || canChange(i);
                if (!possible && !any)
                    break;
            }
        }
    }
    int result = 0;
    // Keeps DoColumnResize from raising OnColumnResize for each column of this one operation.
    FStates << hsResizing;
    try {
        for (int i = 0; i < n; ++i) {
            TNodeTreeColumn *c = FColumns->Items(first + i);
            if (!takes[size_t(i)])
                continue;
            const int old = c->FWidth;
            c->SetWidth(int(widths[size_t(i)]));
            // Counts what SetWidth really stored, which need not be the width passed in.
            result += c->FWidth - old;
        }
    } catch (...) {
        // Clears the flag before passing the exception on; if it stayed set, OnColumnResize would
        // remain silent from then on.
        FStates >> hsResizing;
        throw;
    }
    FStates >> hsResizing;
    return result;
}

// Here first and last are display positions, not indexes. A negative value means the respective
// end, so -1 and -1 cover all columns.
void TTreeHeader::AutoFitColumns(bool animated, TSmartAutoFitType smartAutoFitType, int first, int last)
{
    const int count = FColumns->Count();
    if (first < 0)
        first = 0;
    if (last < 0)
        last = count - 1;
    else
        last = std::min(last, count - 1);
    if (last < first)
        return;
    // A long operation, so that a handler (or the program between steps) can
    // cancel the fitting of the remaining columns.
    FHost->HeaderHostStartOperation(okAutoFitColumns);
    // Ends the operation on every way out, including an exception from a handler. As a local
    // object it is destroyed last, so OnAfterAutoFitColumns still runs inside the operation.
    struct TEndOperation
    {
        TTreeHeaderHost *Host;
        ~TEndOperation() { Host->HeaderHostEndOperation(okAutoFitColumns); }
    } endOperation{FHost};
    if (OnBeforeAutoFitColumns)
        OnBeforeAutoFitColumns(this, smartAutoFitType);
    for (int p = first; p <= last; ++p) {
        // Looked up at each step rather than in advance, so that a column moved by a handler is
        // taken into account for the positions still to come.
        const TColumnIndex index = FColumns->ColumnFromPosition(TColumnPosition(p));
        if (!FColumns->IsValidColumn(index))
            continue;
        TNodeTreeColumn *c = FColumns->Items(index);
        if (!c->FOptions.ContainsAll({coVisible, coResizable}))
            continue;
        bool allowed = true;
        TSmartAutoFitType type = smartAutoFitType;
        if (OnBeforeAutoFitColumn)
            OnBeforeAutoFitColumn(this, index, type, allowed);
        // A cancelled operation skips the measuring but does not leave the loop:
        // OnBeforeAutoFitColumn is still called for the remaining columns, and
        // OnAfterAutoFitColumns at the end.
        if (!allowed || FHost->HeaderHostOperationCanceled())
            continue;
        const bool smart = smartAutoFitType == smaAllColumns ||
                           (smartAutoFitType == smaUseColumnOption && c->FOptions.Contains(coSmartResize));
        const int width = FHost->HeaderHostMaxColumnWidth(index, smart);
        if (animated)
            FColumns->AnimatedResize(index, width);
        else
            c->SetWidth(width);
        if (OnAfterAutoFitColumn)
            OnAfterAutoFitColumn(this, index);
    }
    if (OnAfterAutoFitColumns)
        OnAfterAutoFitColumns(this);
}

// Shares a change of the header's width equally among the visible columns with coAutoSpring. A
// last width of 0 means no earlier width is known, so the first call only records one.
void TTreeHeader::DistributeSpringWidth()
{
    const int headerWidth = HeaderRect().Width();
    if (FOptions.Contains(hoAutoSpring) && FLastWidth != 0) {
        const float delta = float(headerWidth - FLastWidth);
        if (delta != 0) {
            const int sign = delta < 0 ? -1 : 1;
            int n = 0;
            for (int i = 0; i < FColumns->Count(); ++i) {
                if (FColumns->Items(i)->FOptions.ContainsAll({coAutoSpring, coVisible}))
                    ++n;
            }
            if (n > 0) {
                float rest = std::fabs(delta);
                const float share = rest / float(n);
                for (int i = 0; i < FColumns->Count() && rest >= 0; ++i) {
                    TNodeTreeColumn *c = FColumns->Items(i);
                    if (!c->FOptions.ContainsAll({coAutoSpring, coVisible}))
                        continue;
                    // SetWidth takes whole pixels, so the fraction is saved for next time. With
                    // two spring columns and a header growing by 3, each share is 1.5: one pixel
                    // is added and 0.5 kept. Growing by 3 again gives 0.5 + 1.5 = 2 pixels and
                    // leaves nothing over.
                    const float amount = c->FSpringRest + share;
                    const float whole = std::floor(amount);
                    if (amount >= 1)
                        c->SetWidth(c->FWidth + sign * int(whole));
                    c->FSpringRest = amount - whole;
                    rest -= share;
                }
            }
        }
    }
    // Recorded even with hoAutoSpring off, so switching the option on later does not apply all the
    // width changes made in the meantime.
    FLastWidth = headerWidth;
}

// Goes from the last display position to the first and leaves hidden and non-resizable columns as
// they are.
void TTreeHeader::RestoreColumns()
{
    for (int p = FColumns->Count() - 1; p >= 0; --p) {
        const TColumnIndex index = FColumns->ColumnFromPosition(TColumnPosition(p));
        if (FColumns->IsValidColumn(index) &&
            FColumns->Items(index)->FOptions.ContainsAll({coVisible, coResizable}))
            FColumns->Items(index)->RestoreLastWidth();
    }
}

