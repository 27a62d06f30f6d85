// Columns: the width, option and position rules of one column, and the
// collection's position map, lookups, auto-size fitting and header clicks.

#include "controls/tree/header/tree_columns.h"

#include "controls/tree/header/tree_header.h"
#include "controls/tree/header/tree_header_popup.h"

#include <algorithm>

// ============================================================ TNodeTreeColumn

TNodeTreeColumn::TNodeTreeColumn() = default;

// Null while the column stands in no collection. Header() passes that null on, so setters test the
// header before they reach for the host.
TNodeTreeColumns *TNodeTreeColumn::Owner() const
{
    return static_cast<TNodeTreeColumns *>(Collection());
}

TTreeHeader *TNodeTreeColumn::Header() const
{
    return Owner() ? Owner()->Header() : nullptr;
}

// Runs from TNodeTreeColumns::Add once the column is in the collection, and needs an owner. The
// width fields are set directly, so that the starting width raises no resize event. The position
// is the last one: a fourth column gets 3, which matches the entry SyncPositionMapLength has just
// appended to the map.
void TNodeTreeColumn::AfterAdd()
{
    TNodeTreeColumns *owner = Owner();
    FWidth = owner->FDefaultWidth;
    FLastWidth = owner->FDefaultWidth;
    FPosition = TColumnPosition(owner->Count() - 1);
    ParentBiDiModeChanged();
    ParentColorChanged();
}

// Takes the column out of the position map and out of the indexes that owner and header keep. It
// relies on the column still counting as a member of the collection here: Index() names it and
// Count() includes it.
TNodeTreeColumn::~TNodeTreeColumn()
{
    TNodeTreeColumns *owner = Owner();
    // While FClearing is set, Clear has already reset the indexes and emptied the map, so
    // renumbering for each dying column would be wasted work.
    if (!owner || owner->FClearing)
        return;
    TTreeHeader *header = owner->FHeader;
    const int index = Index();
    header->FHost->HeaderHostEndEditNode();
    owner->AdjustPositionsForIndexChange(index, NoColumn);
    // With column 2 deleted, a stored 2 becomes NoColumn, a 5 becomes 4 and a 1 stays as it is.
    auto adjust = [index](TColumnIndex &value) {
        if (value == index)
            value = NoColumn;
        else if (value > index)
            --value;
    };
    adjust(owner->FHoverIndex);
    adjust(owner->FDownIndex);
    adjust(owner->FTrackIndex);
    adjust(owner->FClickIndex);
    adjust(header->FAutoSizeIndex);
    adjust(header->FSortColumn);
    // The main column keeps naming the same column: the deleted one gives way
    // to the first other column, a later one moves down with its index, so
    // that readers never see an index at or beyond Count.
    if (header->FMainColumn == index) {
        // Count() still includes this column, hence the minus one. If column 0 goes while others
        // remain, index 0 then names the former column 1.
        const int remaining = owner->Count() - 1;
        header->FMainColumn = remaining > 0 ? 0 : NoColumn;
    } else if (header->FMainColumn > index) {
        --header->FMainColumn;
    }
}

// Copies through the setters, so that limits and notifications apply as for single changes. A
// source of another class is left to the base class.
void TNodeTreeColumn::Assign(const TPersistent *source)
{
    const auto *other = dynamic_cast<const TNodeTreeColumn *>(source);
    if (!other) {
        TCollectionItem::Assign(source);
        return;
    }
    // The options are emptied while the values are copied. Without coVisible and coFixed, SetWidth
    // keeps to the column's own limits and ignores the fixed area. Options that the setters switch
    // on the way, such as coUseCaptionAlignment, do not survive either.
    const TTreeColumnOptions old = FOptions;
    FOptions = {};
    SetBiDiMode(other->BiDiMode());
    SetImageIndex(other->ImageIndex());
    SetLayout(other->Layout());
    SetMargin(other->Margin());
    SetMaxWidth(other->MaxWidth());
    SetMinWidth(other->MinWidth());
    SetPosition(other->Position());
    SetSpacing(other->Spacing());
    SetStyle(other->Style());
    SetText(other->GetText());
    SetHint(other->Hint());
    SetWidth(other->Width());
    SetAlignment(other->Alignment());
    SetCaptionAlignment(other->CaptionAlignment());
    SetColor(other->Color());
    SetTag(other->Tag());
    // The former options must be back before SetOptions runs, because it works out what was added
    // and changed by comparing with FOptions.
    FOptions = old;
    SetOptions(other->Options());
    ChangedItem();
}

// Captions compare by the alignment in effect, so a stored caption alignment that is not in use
// makes no difference.
bool TNodeTreeColumn::Equals(const TNodeTreeColumn &o) const
{
    return FBiDiMode == o.FBiDiMode && FImageIndex == o.FImageIndex && FLayout == o.FLayout &&
           FMargin == o.FMargin && FMaxWidth == o.FMaxWidth && FMinWidth == o.FMinWidth &&
           FPosition == o.FPosition && FSpacing == o.FSpacing && FStyle == o.FStyle && GetText() == o.GetText() &&
           FHint == o.FHint && FWidth == o.FWidth && FAlignment == o.FAlignment &&
           CaptionAlignment() == o.CaptionAlignment() && FColor == o.FColor && FTag == o.FTag &&
           FOptions == o.FOptions;
}

// A single character above 0xFF replaces the whole text by a numbered name: column 2 with a
// Cyrillic caption shows as "Column 2".
QString TNodeTreeColumn::DisplayName() const
{
    for (QChar c : FText) {
        if (c.unicode() > 0xFF)
            return QStringLiteral("Column %1").arg(Index());
    }
    return FText;
}

void TNodeTreeColumn::SetAlignment(TAlignment value)
{
    if (FAlignment == value)
        return;
    FAlignment = value;
    ChangedItem();
    if (TTreeHeader *h = Header())
        h->FHost->HeaderHostInvalidate();
}

// Setting a new mode cuts the link to the host by removing coParentBidiMode. Setting the mode the
// column already has returns early and leaves that link in place.
void TNodeTreeColumn::SetBiDiMode(TBiDiMode value)
{
    if (FBiDiMode == value)
        return;
    FBiDiMode = value;
    FOptions.Exclude(coParentBidiMode);
    ChangedItem();
    if (TTreeHeader *h = Header())
        h->FHost->HeaderHostInvalidate();
}

// Unless coUseCaptionAlignment is set, the caption follows the alignment of the column, including
// later changes to it.
TAlignment TNodeTreeColumn::CaptionAlignment() const
{
    return FOptions.Contains(coUseCaptionAlignment) ? FCaptionAlignment : FAlignment;
}

void TNodeTreeColumn::SetCaptionAlignment(TAlignment value)
{
    // An equal value is a no-op only if the option is already on. Otherwise the call still has to
    // set the option, so that the caption stops following FAlignment.
    if (FOptions.Contains(coUseCaptionAlignment) && FCaptionAlignment == value)
        return;
    FCaptionAlignment = value;
    FOptions.Include(coUseCaptionAlignment);
    if (TTreeHeader *h = Header())
        h->Invalidate(this);
}

void TNodeTreeColumn::SetCheckType(TCheckType value)
{
    if (FCheckType != value) {
        FCheckType = value;
        ChangedItem();
    }
}

void TNodeTreeColumn::SetCheckState(TCheckState value)
{
    if (FCheckState != value) {
        FCheckState = value;
        ChangedItem();
    }
}

void TNodeTreeColumn::SetCheckBox(bool value)
{
    if (FCheckBox != value) {
        FCheckBox = value;
        ChangedItem();
    }
}

// As with the bidi mode, a new colour of its own removes coParentColor, so later colour changes of
// the host no longer reach the column.
void TNodeTreeColumn::SetColor(TColor value)
{
    if (FColor == value)
        return;
    FColor = value;
    FOptions.Exclude(coParentColor);
    ChangedItem();
    if (TTreeHeader *h = Header())
        h->FHost->HeaderHostInvalidate();
}

void TNodeTreeColumn::SetImageIndex(TImageIndex value)
{
    if (FImageIndex != value) {
        FImageIndex = value;
        ChangedItem();
    }
}

void TNodeTreeColumn::SetLayout(TTreeHeaderColumnLayout value)
{
    if (FLayout != value) {
        FLayout = value;
        ChangedItem();
    }
}

// A negative margin stands for the default: -1 gives 4, while 0 is a real value and is kept.
void TNodeTreeColumn::SetMargin(int value)
{
    if (value < 0)
        value = 4;
    if (FMargin != value) {
        FMargin = value;
        ChangedItem();
    }
}

// The maximum gives way to the minimum: with a minimum of 50, a request for 30 stores 50. SetWidth
// then runs with the current width to pull it inside the new limits, and does nothing if it
// already fits.
void TNodeTreeColumn::SetMaxWidth(int value)
{
    FMaxWidth = std::max(value, FMinWidth);
    SetWidth(FWidth);
}

// The counterpart of SetMaxWidth: negative values count as 0, and a value above the maximum is cut
// to the maximum, so that FMinWidth never passes FMaxWidth here.
void TNodeTreeColumn::SetMinWidth(int value)
{
    if (value < 0)
        value = 0;
    FMinWidth = std::min(value, FMaxWidth);
    SetWidth(FWidth);
}

void TNodeTreeColumn::SetSpacing(int value)
{
    if (FSpacing != value) {
        FSpacing = value;
        ChangedItem();
    }
}

void TNodeTreeColumn::SetStyle(TNodeTreeColumnStyle value)
{
    if (FStyle != value) {
        FStyle = value;
        ChangedItem();
    }
}

void TNodeTreeColumn::SetText(const QString &value)
{
    if (FText != value) {
        FText = value;
        FCaptionText.clear();
        ChangedItem();
    }
}

// Clamps the request, stores it, renumbers the offsets, refits the auto-size column and reports
// the change. A column without a header has no host to ask or tell, so there only the minimum and
// maximum apply.
void TNodeTreeColumn::SetWidth(int value)
{
    TTreeHeader *header = Header();
    if (!header) {
        FWidth = std::min(std::max(value, FMinWidth), FMaxWidth);
        return;
    }
    TTreeHeaderHost *host = header->FHost;
    TNodeTreeColumns *owner = Owner();
    int64_t v = value;
    // While the header is scaling, the limits are skipped and only the final clamp to the range 0
    // to 2^24 applies.
    if (!header->FStates.Contains(hsScaling)) {
        // A visible fixed column shares the fixed area with the other visible fixed ones, so its
        // width also depends on theirs. The sums below include this column itself.
        if (FOptions.ContainsAll({coVisible, coFixed})) {
            const int64_t w = host->HeaderHostClientWidth();
            int64_t f = 0, sumMin = 0, sumMax = 0;
            for (int i = 0; i < owner->Count(); ++i) {
                const TNodeTreeColumn *c = owner->Items(i);
                if (c->FOptions.ContainsAll({coVisible, coFixed})) {
                    f += c->FWidth;
                    sumMin += c->FMinWidth;
                    sumMax += c->FMaxWidth;
                }
            }
            // Both limits are percentages of the client width. Zero or less means that the limit
            // is not in force.
            const int64_t minPct = header->FFixedAreaConstraints.FMinWidthPercent;
            const int64_t maxPct = header->FFixedAreaConstraints.FMaxWidthPercent;
            const int64_t lowTotal = maxPct > 0 ? std::min(w * maxPct / 100, sumMin) : sumMin;
            const int64_t highTotal = minPct > 0 ? std::max(w * minPct / 100, sumMax) : sumMax;
            // What the other fixed columns take up. Subtracting it turns a limit on the whole
            // fixed area into a limit on this column.
            const int64_t others = f - FWidth;
            const int64_t upper = std::min<int64_t>(highTotal - others, FMaxWidth);
            const int64_t lower = std::max<int64_t>(lowTotal - others, FMinWidth);
            // Say the client width is 1000, the fixed columns are 100 and 150 wide with wide
            // limits of their own, and the area limits are 20 and 30 percent. Setting the first
            // column leaves others = 150, so a request for 400 ends at 300 - 150 = 150 and a
            // request for 20 ends at 200 - 150 = 50. The maximum is applied last and wins if the
            // two conflict.
            v = std::min(std::max(v, lower), upper);
            if (minPct > 0)
                v = std::max(v, w * minPct / 100 - others);
            if (maxPct > 0)
                v = std::min(v, w * maxPct / 100 - others);
        } else {
            v = std::min<int64_t>(std::max<int64_t>(v, FMinWidth), FMaxWidth);
        }
    }
    // Widths stay within what a coordinate can hold.
    v = std::clamp<int64_t>(v, 0, 1 << 24);
    // The test follows the clamping, so a request beyond a limit the column already sits on
    // changes nothing and raises no event.
    if (v == FWidth)
        return;
    // Kept for RestoreLastWidth.
    FLastWidth = FWidth;
    if (!header->FStates.Contains(hsResizing))
        FBonusPixel = false;
    // The auto-size column does not take the requested width: FitAutoSizeColumn gives it the room
    // the other columns leave.
    const bool autoSized = header->FOptions.Contains(hoAutoResize) && Index() == header->FAutoSizeIndex;
    if (!autoSized) {
        FWidth = int(v);
        owner->RecalcPositionsAndOffsets(false);
    }
    // During loading or an update the refit and the event are left out. TNodeTreeColumns::Update
    // does the refit for the whole batch afterwards.
    if (host->HeaderHostLoading() || owner->UpdateCount() > 0)
        return;
    if (header->FOptions.Contains(hoAutoResize))
        owner->FitAutoSizeColumn(false);
    header->DoColumnResize(Index());
}

// Stores the new set first and then reacts to the difference, since ParentBiDiModeChanged and
// ParentColorChanged look at FOptions to see whether they apply.
void TNodeTreeColumn::SetOptions(TTreeColumnOptions value)
{
    if (value == FOptions)
        return;
    const TTreeColumnOptions old = FOptions;
    FOptions = value;
    const TTreeColumnOptions added = value - old;
    // The exclusive or holds options switched on as well as off, while `added` holds just those
    // switched on. Going from {coVisible} to {coFixed} gives both as changed but only coFixed as
    // added.
    const TTreeColumnOptions changed = TTreeColumnOptions::FromBits(uint16_t(value.Bits() ^ old.Bits()));
    if (added.Contains(coParentBidiMode))
        ParentBiDiModeChanged();
    if (added.Contains(coParentColor))
        ParentColorChanged();
    if (added.Contains(coAutoSpring))
        FSpringRest = 0;
    TTreeHeader *header = Header();
    // Fixing or releasing a visible column changes what makes up the fixed area, so its limits
    // have to be applied again.
    if (header && changed.Contains(coFixed) && value.Contains(coVisible))
        header->ApplyFixedAreaConstraints();
    ChangedItem();
    if (!header)
        return;
    TTreeHeaderHost *host = header->FHost;
    if (!host->HeaderHostLoading() && !host->HeaderHostUpdating() && host->HeaderHostHasWindow() &&
        (changed.Contains(coVisible) || added.Contains(coParentColor))) {
        host->HeaderHostInvalidate();
        // Showing or hiding a column changes the total width and with it the scroll range.
        if (changed.Contains(coVisible))
            host->HeaderHostUpdateHorizontalScrollBar();
    }
}

// Moves the column's entry in the position map, lets the positions be renumbered from the map and
// then matches coFixed to the new neighbour.
void TNodeTreeColumn::SetPosition(TColumnPosition value)
{
    TNodeTreeColumns *owner = Owner();
    if (!owner)
        return;
    TTreeHeaderHost *host = owner->FHeader->FHost;
    // While loading, the other columns may not exist yet, so the position is only noted. The flag
    // blocks renumbering, which would overwrite the noted values, until RebuildPositionMap turns
    // them into a map.
    if (host->HeaderHostLoading()) {
        FPosition = value;
        owner->FNeedPositionsFix = true;
        return;
    }
    // A position past the end means the last one: 9 among four columns becomes 3.
    if (value >= TColumnPosition(owner->Count()))
        value = TColumnPosition(owner->Count() - 1);
    if (value == FPosition)
        return;
    // MovePositionEntry refuses to work on a map whose length differs from Count, so the lengths
    // are matched first.
    owner->SyncPositionMapLength();
    host->HeaderHostEndEditNode();
    owner->MovePositionEntry(Index(), value);
    ChangedItem();
    // A move outside an update runs Update, which renumbers; inside one the
    // numbers follow at the end, but the map already holds the new order.
    if (owner->UpdateCount() > 0)
        owner->RecalcPositionsAndOffsets(true);
    if (owner->UpdateCount() == 0 && host->HeaderHostHasWindow()) {
        owner->FHeader->Invalidate(this);
        host->HeaderHostInvalidate();
    }
    // Fixed columns stay together at the left.
    const bool fixed = FOptions.Contains(coFixed);
    // Needs the renumbered FPosition. A fixed column looks at its left neighbour, or the right one
    // at position 0; any other column looks right. With A and B fixed before C and D, moving C to
    // 0 puts it beside A and makes it fixed, while moving A to 3 puts it after D and releases it.
    const int neighbour = fixed && FPosition > 0 ? int(FPosition) - 1 : int(FPosition) + 1;
    // A column that is not fixed has no right neighbour at the last position and keeps its
    // options.
    if (neighbour >= 0 && neighbour < owner->Count()) {
        const TNodeTreeColumn *n = owner->Items(owner->FPositionToIndex[neighbour]);
        TTreeColumnOptions o = FOptions;
        if (n->FOptions.Contains(coFixed))
            o.Include(coFixed);
        else
            o.Exclude(coFixed);
        SetOptions(o);
    }
}

// Position on screen. Visible fixed columns do not scroll, so their FLeft already is the answer;
// for the others, FLeft 300 with a scroll offset of 120 gives 180.
int TNodeTreeColumn::Left() const
{
    TTreeHeader *header = Header();
    if (!header || FOptions.ContainsAll({coVisible, coFixed}))
        return FLeft;
    return FLeft - header->FHost->HeaderHostEffectiveOffsetX();
}

// Built on the unscrolled FLeft: unlike in Left(), no scroll offset is subtracted here.
TRect TNodeTreeColumn::GetRect() const
{
    TTreeHeader *header = Header();
    TRect r = header ? header->HeaderRect() : TRect();
    r.Left += FLeft;
    r.Right = r.Left + FWidth;
    return r;
}

// Writes the field directly because SetBiDiMode would remove coParentBidiMode, and the column
// would follow the host just once.
void TNodeTreeColumn::ParentBiDiModeChanged()
{
    TTreeHeader *header = Header();
    if (header && FOptions.Contains(coParentBidiMode)) {
        const TBiDiMode mode = header->FHost->HeaderHostBiDiMode();
        if (mode != FBiDiMode) {
            FBiDiMode = mode;
            ChangedItem();
        }
    }
}

// Bypasses SetColor for the same reason: the setter would remove coParentColor.
void TNodeTreeColumn::ParentColorChanged()
{
    TTreeHeader *header = Header();
    if (header && FOptions.Contains(coParentColor)) {
        const TColor color = header->FHost->HeaderHostColor();
        if (color != FColor) {
            FColor = color;
            ChangedItem();
        }
    }
}

// SetWidth notes the width it replaces, so a second call goes back again. A column taken from 200
// to 120 returns to 200, and FLastWidth is then 120.
void TNodeTreeColumn::RestoreLastWidth()
{
    if (TNodeTreeColumns *owner = Owner())
        owner->AnimatedResize(Index(), FLastWidth);
}

// ============================================================ TNodeTreeColumns

TNodeTreeColumns::TNodeTreeColumns(TTreeHeader *header)
    : TCollection(TCollection::ItemClass<TNodeTreeColumn>()), FHeader(header)
{
}

TNodeTreeColumns::~TNodeTreeColumns()
{
    FClearing = true;
}

TNodeTreeColumn *TNodeTreeColumns::Add()
{
    // The update bracket holds back Update until the map entry and the column's starting values
    // are in place.
    BeginUpdate();
    TNodeTreeColumn *column = nullptr;
    try {
        column = static_cast<TNodeTreeColumn *>(TCollection::Add());
        SyncPositionMapLength();
        column->AfterAdd();
    } catch (...) {
        // The update count has to be balanced on failure too, or the collection would stay in its
        // updating state.
        EndUpdate();
        throw;
    }
    EndUpdate();
    return column;
}

// Resets the shared indexes and the map in one go. The flag set by the guard makes the column
// destructors skip their own bookkeeping, and the guard takes it back even if an exception leaves
// the function.
void TNodeTreeColumns::Clear()
{
    struct TClearing
    {
        bool &Flag;
        explicit TClearing(bool &f) : Flag(f) { Flag = true; }
        ~TClearing() { Flag = false; }
    } clearing(FClearing);
    FHeader->FHost->HeaderHostEndEditNode();
    FHoverIndex = FDownIndex = FTrackIndex = FClickIndex = NoColumn;
    FCheckBoxHit = false;
    // While the header itself is loading, its auto-size, main and sort columns keep their values.
    if (!FHeader->FStates.Contains(hsLoading)) {
        FHeader->FAutoSizeIndex = NoColumn;
        FHeader->FMainColumn = NoColumn;
        FHeader->FSortColumn = NoColumn;
    }
    if (!FHeader->FHost->HeaderHostLoading())
        FHeader->FHost->HeaderHostClearFocusedColumn();
    FPositionToIndex.clear();
    TCollection::Clear();
}

// The base class copies the columns first; the order is then taken over as a whole map, since
// positions set one by one depend on how many columns exist at that moment.
void TNodeTreeColumns::Assign(const TPersistent *source)
{
    TCollection::Assign(source);
    if (const auto *other = dynamic_cast<const TNodeTreeColumns *>(source)) {
        FPositionToIndex = other->FPositionToIndex;
        RepairPositionMap();
        // Has to be cleared before the next call, which returns at once while the flag is set.
        FNeedPositionsFix = false;
        RecalcPositionsAndOffsets(true);
    }
}

bool TNodeTreeColumns::Equals(const TNodeTreeColumns &o) const
{
    if (Count() != o.Count() || FPositionToIndex != o.FPositionToIndex)
        return false;
    for (int i = 0; i < Count(); ++i) {
        if (!Items(i)->Equals(*o.Items(i)))
            return false;
    }
    return true;
}

// First in position order, whether visible or not.
TColumnIndex TNodeTreeColumns::GetFirstColumn() const
{
    return Count() > 0 && !FPositionToIndex.empty() ? FPositionToIndex[0] : InvalidColumn;
}

// Steps by position, not by index: with the map {2, 0, 1}, column 2 is followed by column 0, and
// column 1 has no successor. The result is then InvalidColumn, as it is for an invalid start.
TColumnIndex TNodeTreeColumns::GetNextColumn(TColumnIndex column) const
{
    if (!IsValidColumn(column))
        return InvalidColumn;
    const size_t p = Items(column)->FPosition;
    return p + 1 < FPositionToIndex.size() ? FPositionToIndex[p + 1] : InvalidColumn;
}

TColumnIndex TNodeTreeColumns::GetPreviousColumn(TColumnIndex column) const
{
    if (!IsValidColumn(column))
        return InvalidColumn;
    const size_t p = Items(column)->FPosition;
    return p > 0 && p - 1 < FPositionToIndex.size() ? FPositionToIndex[p - 1] : InvalidColumn;
}

// The start column itself is not a candidate. With considerAllowFocus, columns without
// coAllowFocus are passed over like hidden ones. The loop ends because each step moves one
// position on, until GetNextColumn returns a negative index.
TColumnIndex TNodeTreeColumns::GetNextVisibleColumn(TColumnIndex column, bool considerAllowFocus) const
{
    for (;;) {
        column = GetNextColumn(column);
        if (column < 0)
            return InvalidColumn;
        const TTreeColumnOptions o = Items(column)->FOptions;
        if (o.Contains(coVisible) && (!considerAllowFocus || o.Contains(coAllowFocus)))
            return column;
    }
}

TColumnIndex TNodeTreeColumns::GetPreviousVisibleColumn(TColumnIndex column, bool considerAllowFocus) const
{
    for (;;) {
        column = GetPreviousColumn(column);
        if (column < 0)
            return InvalidColumn;
        const TTreeColumnOptions o = Items(column)->FOptions;
        if (o.Contains(coVisible) && (!considerAllowFocus || o.Contains(coAllowFocus)))
            return column;
    }
}

TColumnIndex TNodeTreeColumns::GetFirstVisibleColumn(bool considerAllowFocus) const
{
    for (int32_t index : FPositionToIndex) {
        const TTreeColumnOptions o = Items(index)->FOptions;
        if (o.Contains(coVisible) && (!considerAllowFocus || o.Contains(coAllowFocus)))
            return index;
    }
    return InvalidColumn;
}

TColumnIndex TNodeTreeColumns::GetLastVisibleColumn(bool considerAllowFocus) const
{
    for (auto it = FPositionToIndex.rbegin(); it != FPositionToIndex.rend(); ++it) {
        const TTreeColumnOptions o = Items(*it)->FOptions;
        if (o.Contains(coVisible) && (!considerAllowFocus || o.Contains(coAllowFocus)))
            return *it;
    }
    return InvalidColumn;
}

// In position order, left to right. The pointers are borrowed: the columns stay with the
// collection, so the list must not outlive a deletion.
std::vector<TNodeTreeColumn *> TNodeTreeColumns::GetVisibleColumns() const
{
    std::vector<TNodeTreeColumn *> result;
    for (int32_t index : FPositionToIndex) {
        if (Items(index)->FOptions.Contains(coVisible))
            result.push_back(Items(index));
    }
    return result;
}

int TNodeTreeColumns::GetVisibleFixedWidth() const
{
    int result = 0;
    for (int i = 0; i < Count(); ++i) {
        if (Items(i)->FOptions.ContainsAll({coVisible, coFixed}))
            result += Items(i)->FWidth;
    }
    return result;
}

// The average width of the visible columns that scroll, or the host's indent if there are none.
int TNodeTreeColumns::GetScrollWidth() const
{
    int64_t sum = 0;
    int n = 0;
    for (int i = 0; i < Count(); ++i) {
        const TNodeTreeColumn *c = Items(i);
        if (c->FOptions.Contains(coVisible) && !c->FOptions.Contains(coFixed)) {
            sum += c->FWidth;
            ++n;
        }
    }
    if (n == 0)
        return FHeader->FHost->HeaderHostIndent();
    // Halves to even.
    const int64_t q = sum / n, r = sum % n;
    // Exact halves go to the even neighbour: widths adding up to 205 over two columns give 102,
    // and 207 gives 104. Other remainders round to the nearest value, so 305 over three gives 102.
    if (2 * r > n || (2 * r == n && (q & 1)))
        return int(q + 1);
    return int(q);
}

// The right edge of the last visible column. Its FLeft already holds the widths of the visible
// columns before it.
int TNodeTreeColumns::TotalWidth() const
{
    const TColumnIndex last = GetLastVisibleColumn();
    if (last < 0)
        return 0;
    return Items(last)->FLeft + Items(last)->FWidth;
}

// A position past the end gives NoColumn, whereas the overload for points answers a miss with
// InvalidColumn.
TColumnIndex TNodeTreeColumns::ColumnFromPosition(TColumnPosition positionIndex) const
{
    return positionIndex < FPositionToIndex.size() ? FPositionToIndex[positionIndex] : NoColumn;
}

// The Y coordinate counts from the top of the header, which is why the limit is client height plus
// header height. Callers holding client coordinates add FHeight first.
TColumnIndex TNodeTreeColumns::ColumnFromPosition(TPoint p, bool relative) const
{
    TTreeHeaderHost *host = FHeader->FHost;
    if (p.X < 0 || p.Y < 0 || p.Y > host->HeaderHostClientHeight() + FHeader->FHeight)
        return InvalidColumn;
    int left = 0, right = 0;
    return ColumnAndBoundsAt(p, relative, left, right);
}

// Walks the visible columns, adding up widths until the sum passes the point. A column owns its
// left edge but not its right one, and `left` and `right` are written only on a hit.
TColumnIndex TNodeTreeColumns::ColumnAndBoundsAt(TPoint p, bool relative, int &left, int &right) const
{
    int64_t sum = 0;
    // Points over the fixed area are measured without scrolling. With a fixed column of 100,
    // others of 200 and an offset of 150, x = 60 hits the fixed column, while x = 120 starts at
    // -150 and hits the next one, with bounds -50 and 150.
    if (relative && p.X >= GetVisibleFixedWidth())
        sum = -FHeader->FHost->HeaderHostEffectiveOffsetX();
    // Right-aligned columns leave room left of the first one.
    if (p.X < sum)
        return InvalidColumn;
    for (int32_t index : FPositionToIndex) {
        const TNodeTreeColumn *c = Items(index);
        if (!c->FOptions.Contains(coVisible))
            continue;
        const int64_t start = sum;
        sum += c->FWidth;
        if (p.X < sum) {
            left = int(start);
            right = int(sum);
            return index;
        }
    }
    return InvalidColumn;
}

void TNodeTreeColumns::GetColumnBounds(TColumnIndex column, int &left, int &right) const
{
    // Without a valid column the bounds span the whole client width.
    if (column < 0 || !IsValidColumn(column)) {
        left = 0;
        right = FHeader->FHost->HeaderHostClientWidth();
        return;
    }
    left = Items(column)->Left();
    right = left + Items(column)->FWidth;
}

// Derives FPosition and FLeft of the columns from the map. With `force` it also runs inside an
// update, but not while the host is being destroyed or noted positions still wait for
// RebuildPositionMap.
void TNodeTreeColumns::RecalcPositionsAndOffsets(bool force)
{
    TTreeHeaderHost *host = FHeader->FHost;
    if (host->HeaderHostDestroying() || FNeedPositionsFix || (!force && UpdateCount() > 0))
        return;
    // The loop uses the entries as indexes without a check, so the map must be a valid order of
    // the columns first.
    RepairPositionMap();
    int64_t sum = 0;
    for (size_t p = 0; p < FPositionToIndex.size(); ++p) {
        TNodeTreeColumn *c = Items(FPositionToIndex[p]);
        c->FPosition = TColumnPosition(p);
        // A hidden column gets an offset but adds no width: widths 100, 50 (hidden) and 80 give
        // offsets 0, 100 and 100. The sum is 64 bits wide and is capped before it goes into the
        // int.
        c->FLeft = int(std::min<int64_t>(sum, INT32_MAX));
        if (c->FOptions.Contains(coVisible))
            sum += c->FWidth;
    }
    host->HeaderHostUpdateHorizontalScrollBar();
}

// The map must name each column exactly once. {1, 0, 2} passes; {0, 0, 2}, or a map of the wrong
// length, is replaced by {0, 1, 2}.
void TNodeTreeColumns::RepairPositionMap()
{
    const size_t n = size_t(Count());
    bool good = FPositionToIndex.size() == n;
    if (good) {
        std::vector<bool> seen(n, false);
        for (int32_t v : FPositionToIndex) {
            if (v < 0 || size_t(v) >= n || seen[v]) {
                good = false;
                break;
            }
            seen[v] = true;
        }
    }
    if (!good) {
        FPositionToIndex.resize(n);
        for (size_t i = 0; i < n; ++i)
            FPositionToIndex[i] = int32_t(i);
    }
}

// Turns the positions noted in the columns into the map, which is their inverse: columns 0, 1 and
// 2 at positions 2, 0 and 1 give {1, 2, 0}. The -1 marks a free place, so a position used twice is
// noticed.
void TNodeTreeColumns::RebuildPositionMap()
{
    const int n = Count();
    FPositionToIndex.assign(size_t(n), -1);
    bool good = true;
    for (int i = 0; i < n; ++i) {
        const TColumnPosition p = Items(i)->FPosition;
        if (p >= TColumnPosition(n) || FPositionToIndex[p] != -1) {
            good = false;
            break;
        }
        FPositionToIndex[p] = i;
    }
    // Positions from a stream that do not form an order of the columns give
    // way to the index order.
    if (!good)
        FPositionToIndex.clear();
    // Clearing the flag lets the next call renumber. If the map was emptied above,
    // RepairPositionMap finds its length wrong there and fills in the index order.
    FNeedPositionsFix = false;
    RecalcPositionsAndOffsets(true);
}

void TNodeTreeColumns::ResetPositionMap(bool reverse)
{
    const int n = Count();
    FPositionToIndex.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        FPositionToIndex[size_t(i)] = reverse ? n - 1 - i : i;
    RecalcPositionsAndOffsets(true);
}

// Brings the map to the length of the collection. New columns go to the end in index order, and
// the order of the existing ones is kept.
void TNodeTreeColumns::SyncPositionMapLength()
{
    const size_t n = size_t(Count());
    const size_t old = FPositionToIndex.size();
    if (old == n)
        return;
    if (n > old) {
        FPositionToIndex.resize(n);
        for (size_t i = old; i < n; ++i)
            FPositionToIndex[i] = int32_t(i);
        return;
    }
    // The tail is cut off and entries that are now too large are lowered until they fit: {3, 0, 1,
    // 2} cut to three becomes {2, 0, 1}. This can leave duplicates, which RepairPositionMap
    // detects.
    FPositionToIndex.resize(n);
    for (;;) {
        bool changed = false;
        for (int32_t &v : FPositionToIndex) {
            if (v >= int32_t(n)) {
                --v;
                changed = true;
            }
        }
        if (!changed)
            break;
    }
}

// Changes only the map; FPosition follows when RecalcPositionsAndOffsets runs.
void TNodeTreeColumns::MovePositionEntry(TColumnIndex column, TColumnPosition newPosition)
{
    if (!IsValidColumn(column) || FPositionToIndex.size() != size_t(Count()))
        return;
    TColumnPosition old = Items(column)->FPosition;
    // Within an update FPosition can lag behind the map, so it is trusted only if the map confirms
    // it; otherwise the entry is searched for.
    if (old >= FPositionToIndex.size() || FPositionToIndex[old] != column) {
        const auto it = std::find(FPositionToIndex.begin(), FPositionToIndex.end(), column);
        if (it == FPositionToIndex.end())
            return;
        old = TColumnPosition(it - FPositionToIndex.begin());
    }
    newPosition = std::min<TColumnPosition>(newPosition, TColumnPosition(FPositionToIndex.size() - 1));
    // Rotating shifts the entries in between by one place and keeps their order. In {0, 1, 2, 3},
    // moving column 1 to position 3 gives {0, 2, 3, 1}, and moving column 3 to position 0 gives
    // {3, 0, 1, 2}.
    if (old < newPosition)
        std::rotate(FPositionToIndex.begin() + old, FPositionToIndex.begin() + old + 1,
                    FPositionToIndex.begin() + newPosition + 1);
    else if (old > newPosition)
        std::rotate(FPositionToIndex.begin() + newPosition, FPositionToIndex.begin() + old,
                    FPositionToIndex.begin() + old + 1);
}

// Renames the entries after a column's index changed, so that the order on screen stays the same.
// NoColumn as the new index means the column is going away.
void TNodeTreeColumns::AdjustPositionsForIndexChange(TColumnIndex oldIndex, TColumnIndex newIndex)
{
    if (newIndex == NoColumn) {
        // Deleting column 0 from {2, 0, 3, 1} first leaves {2, 3, 1} and then, with the higher
        // indexes moved down, {1, 2, 0}.
        const auto it = std::find(FPositionToIndex.begin(), FPositionToIndex.end(), oldIndex);
        if (it != FPositionToIndex.end())
            FPositionToIndex.erase(it);
        for (int32_t &v : FPositionToIndex) {
            if (v > oldIndex)
                --v;
        }
        return;
    }
    // One pass: every entry is renamed from its value before the move, so the
    // entry that held OldIndex is not shifted again.
    for (int32_t &v : FPositionToIndex) {
        // Moving index 0 to 2 turns {2, 0, 1} into {1, 2, 0}: the moved column takes its new
        // number and those it passed move down by one.
        if (v == oldIndex)
            v = newIndex;
        else if (newIndex < oldIndex && v >= newIndex && v < oldIndex)
            ++v;
        else if (newIndex > oldIndex && v > oldIndex && v <= newIndex)
            --v;
    }
}

// Gives the auto-size column the room that the other visible columns leave. With `force` the
// resize is reported even if the width stays the same.
void TNodeTreeColumns::FitAutoSizeColumn(bool force)
{
    if (Count() == 0)
        return;
    TTreeHeaderHost *host = FHeader->FHost;
    TColumnIndex index = FHeader->FAutoSizeIndex;
    // With no usable auto-size column set, the one with the highest index takes its place,
    // wherever it stands on screen.
    if (index < 0 || index >= Count())
        index = Count() - 1;
    int64_t room = host->HeaderHostHasWindow() ? host->HeaderHostClientWidth() : host->HeaderHostWidth();
    for (int i = 0; i < Count(); ++i) {
        if (i != index && Items(i)->FOptions.Contains(coVisible))
            room -= Items(i)->FWidth;
    }
    TNodeTreeColumn *c = Items(index);
    // In a client width of 500, others of 100 and 150 leave 250. The minimum is applied last, so
    // it also holds when the room is smaller or negative.
    const int newWidth = int(std::max<int64_t>(std::min<int64_t>(room, c->FMaxWidth), c->FMinWidth));
    if (!force && newWidth == c->FWidth)
        return;
    // Set directly because SetWidth does not store a width for the auto-size column and would call
    // back into this function.
    c->FWidth = newWidth;
    RecalcPositionsAndOffsets(false);
    FHeader->DoColumnResize(index);
}

void TNodeTreeColumns::AnimatedResize(TColumnIndex column, int newWidth)
{
    if (!IsValidColumn(column))
        return;
    TNodeTreeColumn *c = Items(column);
    // Clamped before the comparison, so that no animation starts towards a width the column's
    // limits rule out.
    newWidth = std::min(std::max(newWidth, c->FMinWidth), c->FMaxWidth);
    if (newWidth == c->FWidth)
        return;
    TTreeHeaderHost *host = FHeader->FHost;
    if (!FHeader->FOptions.Contains(hoDisableAnimatedResize) && !c->FOptions.Contains(coDisableAnimatedResize) &&
        host->HeaderHostHasWindow()) {
        // The parts right of the column's right edge as it stands on screen
        // (scrolled, unless fixed) slide to the new edge.
        const int edge = c->Left() + c->FWidth;
        const int clientWidth = host->HeaderHostClientWidth();
        // One thirty-second of the way per step: 100 to 260 moves by 5. Differences below 32
        // pixels give 0 and are not animated.
        const int step = (newWidth - c->FWidth) / 32;
        if (step != 0 && edge < clientWidth)
            host->HeaderHostAnimateColumnResize(TRect(edge, 0, clientWidth, FHeader->FHeight),
                                                TRect(edge, 0, clientWidth, host->HeaderHostClientHeight()), step);
    }
    // The final state is the width rule's own, whatever the animation showed.
    c->SetWidth(newWidth);
}

// Ignores invalid indexes, so callers can pass FHoverIndex or FDownIndex while these hold
// NoColumn.
void TNodeTreeColumns::InvalidateColumnCell(TColumnIndex column)
{
    if (IsValidColumn(column))
        FHeader->Invalidate(Items(column));
}

// The point counts from below the header, so over the header its Y is negative: with a height of
// 20, -15 becomes 5. Old and new cell are both repainted, and the result tells whether the hovered
// column changed.
bool TNodeTreeColumns::HoverColumnAt(TPoint p)
{
    const TColumnIndex column = ColumnFromPosition(TPoint(p.X, p.Y + FHeader->FHeight), true);
    if (column == FHoverIndex)
        return false;
    InvalidateColumnCell(FHoverIndex);
    InvalidateColumnCell(column);
    FHoverIndex = column;
    return true;
}

// Returns the column under the point even if it takes no clicks; only an enabled, clickable one
// becomes FDownIndex, which ProcessHeaderClick later compares with the column of the click.
TColumnIndex TNodeTreeColumns::PressColumnAt(TPoint p)
{
    const TColumnIndex column = ColumnFromPosition(TPoint(p.X, p.Y + FHeader->FHeight), true);
    if (column >= 0 && column != FDownIndex && Items(column)->FOptions.ContainsAll({coAllowClick, coEnabled})) {
        InvalidateColumnCell(FDownIndex);
        FDownIndex = column;
        const TNodeTreeColumn *c = Items(column);
        FCheckBoxHit = c->FHasImage && c->FImageRect.Contains(TPoint(p.X, p.Y + FHeader->FHeight)) && c->FCheckBox;
        InvalidateColumnCell(column);
    }
    return column;
}

bool TNodeTreeColumns::CanResizeColumnAt(TPoint p, TColumnIndex column)
{
    bool allowed = IsValidColumn(column) && Items(column)->FOptions.ContainsAll({coVisible, coResizable});
    // Runs after the built-in rule and also for an invalid column, so a handler has to expect such
    // an index.
    if (FHeader->OnCanSplitterResizeColumn)
        FHeader->OnCanSplitterResizeColumn(FHeader, p, column, allowed);
    return allowed;
}

void TNodeTreeColumns::ProcessHeaderClick(TPoint p, TMouseButton button, bool dblClick, bool force)
{
    TTreeHeader *h = FHeader;
    // From here on the point counts from the top of the header, as ColumnFromPosition and the
    // image rectangles expect.
    p.Y += h->FHeight;
    const TColumnIndex column = ColumnFromPosition(p, true);
    TTreeHeaderHitInfo info;
    info.X = p.X;
    info.Y = p.Y;
    info.Shift = h->FHost->HeaderHostShiftState();
    if (dblClick)
        info.Shift << ssDouble;
    info.Button = button;
    // A click counts only on the column where the button went down, unless forced. Pressing on one
    // column and releasing on another is reported as a hit on nothing.
    if (column >= 0 && Items(column)->FOptions.Contains(coAllowClick) && (force || column == FDownIndex)) {
        FClickIndex = column;
        info.Column = column;
        info.HitPosition = {hhiOnColumn};
        TNodeTreeColumn *c = Items(column);
        if (c->FHasImage && c->FImageRect.Contains(p)) {
            info.HitPosition << hhiOnIcon;
            if (c->FCheckBox) {
                info.HitPosition << hhiOnCheckbox;
                // A double click does not cycle the check box; only the plain click path does.
                if (!dblClick)
                    h->FHost->HeaderHostCycleColumnCheck(c);
            }
        }
    } else {
        FClickIndex = NoColumn;
        info.Column = NoColumn;
        info.HitPosition = {hhiNoWhere};
    }
    if (dblClick) {
        if (h->OnHeaderDblClick)
            h->OnHeaderDblClick(h, info);
    } else {
        if (h->FOptions.Contains(hoHeaderClickAutoSort) && button == TMouseButton::mbLeft &&
            !info.HitPosition.Contains(hhiOnCheckbox) && info.Column >= 0) {
            // A newly chosen column starts with its own default direction; clicking the current
            // sort column again reverses the direction.
            if (info.Column != h->FSortColumn) {
                h->SetSortColumn(info.Column);
                h->SetSortDirection(Items(info.Column)->FDefaultSortDirection);
            } else {
                h->SetSortDirection(h->FSortDirection == TSortDirection::sdDescending
                                        ? TSortDirection::sdAscending
                                        : TSortDirection::sdDescending);
            }
        }
        if (button == TMouseButton::mbRight && h->FOptions.Contains(hoAutoColumnPopupMenu)) {
            auto menu = std::make_unique<TTreeHeaderPopupMenu>(nullptr, h);
            menu->OnColumnChange = [h](TTreeHeader *, TColumnIndex col, bool visible) {
                if (h->OnColumnVisibilityChanged)
                    h->OnColumnVisibilityChanged(h, col, visible);
            };
            // The options are settled before Rebuild creates the entries from them. Fitting the
            // width to the content is offered only if the header allows it and there are nodes to
            // measure.
            TTreeHeaderPopupOptions o = menu->Options();
            if (h->FOptions.Contains(hoDblClickResize) && h->FHost->HeaderHostHasNodes())
                o.Include(poResizeToFitItem);
            else
                o.Exclude(poResizeToFitItem);
            menu->SetOptions(o);
            // The member takes ownership, so the menu lives on after this function and replaces
            // the one from the previous click.
            FColumnPopupMenu = std::move(menu);
            static_cast<TTreeHeaderPopupMenu *>(FColumnPopupMenu.get())->Rebuild();
            h->FHost->HeaderHostPopupMenu(FColumnPopupMenu.get(), h->FHost->HeaderHostClientToScreen(p));
        }
        // Comes after sorting, so the handler already sees the new sort column and direction. It
        // is also called for a click on no column, with NoColumn in the hit info.
        if (h->OnHeaderClick)
            h->OnHeaderClick(h, info);
    }
    if (!info.HitPosition.Contains(hhiNoWhere))
        InvalidateColumnCell(info.Column);
}

// Called by the collection after a change: with an item when just that one changed, with null when
// the whole set may have. It brings the map, the offsets and the display back in line.
void TNodeTreeColumns::Update(TCollectionItem *item)
{
    TTreeHeaderHost *host = FHeader->FHost;
    SyncPositionMapLength();
    // While loading, the columns hold noted positions that renumbering would overwrite, so the
    // work is put off until RebuildPositionMap.
    if (host->HeaderHostLoading())
        FNeedPositionsFix = true;
    else
        RecalcPositionsAndOffsets(false);
    // Once there are columns, one of them has to be the main column, so the first takes over if
    // none is set.
    if (Count() > 0 && FHeader->FMainColumn < 0)
        FHeader->FMainColumn = 0;
    if (host->HeaderHostLoading() || FHeader->FStates.Contains(hsLoading))
        return;
    // Done before repainting so that the fitted widths are shown. The fit writes the width field
    // without reporting a changed item, so it does not lead back here.
    if (FHeader->FOptions.Contains(hoAutoResize))
        FitAutoSizeColumn(false);
    if (item) {
        FHeader->Invalidate(static_cast<TNodeTreeColumn *>(item));
    } else if (host->HeaderHostHasWindow()) {
        host->HeaderHostUpdateHorizontalScrollBar();
        FHeader->Invalidate(nullptr);
        host->HeaderHostInvalidate();
    }
}

// Clears the host's focused column when that column leaves the collection. Additions need nothing
// here, and the focus is left alone while loading.
void TNodeTreeColumns::Notify(TCollectionItem *item, TCollectionNotification action)
{
    if (action == TCollectionNotification::cnAdded || FHeader->FHost->HeaderHostLoading())
        return;
    if (item->Index() == FHeader->FHost->HeaderHostFocusedColumn())
        FHeader->FHost->HeaderHostClearFocusedColumn();
}

