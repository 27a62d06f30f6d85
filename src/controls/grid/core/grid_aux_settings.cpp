#include "controls/grid/core/grid_aux_settings.h"

#include "controls/grid/exchange/grid_drag.h"
#include "controls/grid/loom_string_grid.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define LOOM_ENTRY_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LOOM_ENTRY_POOL_ASAN 1
#endif
#endif
#ifndef LOOM_ENTRY_POOL_ASAN
#define LOOM_ENTRY_POOL_ASAN 0
#endif
#if LOOM_ENTRY_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

#define COPY(f) f = s->f

// Every footer setting stores its value and then lets the grid follow.
template <class T>
void TFloatingFooter::Store(T &Field, const T &Value, void (TLoomStringGrid::*Follow)())
{
    Field = Value;
    if (FOwner)
        (FOwner->*Follow)();
}

void TFloatingFooter::SetVisible(bool value) { Store(FVisible, value, &TLoomStringGrid::FloatingFooterChanged); }
void TFloatingFooter::SetFooterStyle(TFooterStyle value)
{
    Store(FFooterStyle, value, &TLoomStringGrid::FloatingFooterChanged);
}
void TFloatingFooter::SetColor(TColor value) { Store(FColor, value, &TLoomStringGrid::Invalidate); }
void TFloatingFooter::SetHeight(int value) { Store(FHeight, value, &TLoomStringGrid::FloatingFooterHeightChanged); }
void TFloatingFooter::SetColumn(int value) { Store(FColumn, value, &TLoomStringGrid::UpdateFooter); }
void TFloatingFooter::SetCustomTemplate(QString value)
{
    Store(FCustomTemplate, value, &TLoomStringGrid::UpdateFooter);
}
void TFloatingFooter::SetShowHint(bool value) { Store(FShowHint, value, &TLoomStringGrid::FloatingFooterHintChanged); }

void TFloatingFooter::SetBorderColor(TColor value)
{
    if (value != FBorderColor)
        Store(FBorderColor, value, &TLoomStringGrid::UpdateFooter);
}

void TFloatingFooter::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TFloatingFooter *>(Source);
    if (s == nullptr)
        return;
    // The border colour, the calculation switch and the height stay the
    // grid's own.
    COPY(FCalculateHiddenRows);
    COPY(FColor);
    COPY(FColumn);
    COPY(FCustomTemplate);
    COPY(FFooterStyle);
    SetVisible(s->FVisible);
    SetShowHint(s->FShowHint);
}

void TDragDropSettings::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TDragDropSettings *>(Source);
    if (s == nullptr)
        return;
    COPY(FOleAcceptFiles);
    COPY(FOleAcceptText);
    COPY(FOleAcceptURLs);
    COPY(FOleEntireRows);
    COPY(FOleAppendRows);
    COPY(FShowCells);
    COPY(FOleInsertRows);
    COPY(FOleRemoveRows);
    COPY(FOleDropSource);
    COPY(FOleCopyAlways);
    COPY(FOleColumnDragDrop);
    COPY(FOleColumnReorder);
    COPY(FOleColumnsOnly);
    SetOleDropRTF(s->FOleDropRTF);
    SetOleDropTarget(s->FOleDropTarget);
}

void TDragDropSettings::SetOleDropTarget(bool value)
{
    FOleDropTarget = value;
    if (FGrid)
        FGrid->UpdateDropTarget();
}

void TDragDropSettings::SetOleDropRTF(bool value)
{
    FOleDropRTF = value;
    griddrag::SetRTFDragDrop(value);
}

void TDragScrollOptions::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TDragScrollOptions *>(Source);
    if (s == nullptr)
        return;
    COPY(FInitialDelay);
    COPY(FRepeatDelay);
    COPY(FMarginTop);
    COPY(FMarginBottom);
    COPY(FMarginLeft);
    COPY(FMarginRight);
    SetActive(s->FActive);
}

void TDragScrollOptions::SetActive(bool value)
{
    FActive = value;
    if (FGrid)
        FGrid->UpdateDropTarget();
}

void TGrouping::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TGrouping *>(Source);
    if (s == nullptr)
        return;
    COPY(FHeaderColor);
    COPY(FHeaderColorTo);
    COPY(FHeaderTextColor);
    COPY(FSummaryColor);
    COPY(FSummaryColorTo);
    COPY(FSummaryTextColor);
    COPY(FHeaderUnderline);
    COPY(FSummaryLine);
    COPY(FShowGroupCount);
    COPY(FGroupCountFormat);
    COPY(FMergeHeader);
    COPY(FMergeSummary);
    COPY(FAutoCheckGroup);
    COPY(FAutoSelectGroup);
}

void TBalloonSettings::SetEnable(bool value)
{
    if (FEnable == value)
        return;
    FEnable = value;
    if (OnEnableChange)
        OnEnableChange(this);
}

void TBalloonSettings::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TBalloonSettings *>(Source);
    if (s == nullptr)
        return;
    COPY(FTextColor);
    COPY(FBackgroundColor);
    COPY(FInitialDelay);
    COPY(FAutoHideDelay);
    COPY(FReshowDelay);
    // The see-through level belongs to the window it was set for: a copy of
    // another grid's balloon settings leaves this grid's level alone.
    SetEnable(s->FEnable);
}

void TShowModified::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TShowModified *>(Source);
    if (s == nullptr)
        return;
    COPY(FColor);
    COPY(FEnabled);
}

void TGridProgressAppearance::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TGridProgressAppearance *>(Source);
    if (s == nullptr)
        return;
    COPY(FCompleteColor);
    COPY(FCompleteFontColor);
    COPY(FUnCompleteColor);
    COPY(FUnCompleteFontColor);
    COPY(FLevel0Color);
    COPY(FLevel0ColorTo);
    COPY(FLevel1Color);
    COPY(FLevel1ColorTo);
    COPY(FLevel2Color);
    COPY(FLevel2ColorTo);
    COPY(FLevel3Color);
    COPY(FLevel3ColorTo);
    COPY(FLevel1Perc);
    COPY(FLevel2Perc);
    COPY(FBorderColor);
    COPY(FShowBorder);
    COPY(FStacked);
    COPY(FShowPercentage);
    COPY(FCompletionSmooth);
    COPY(FShowGradient);
    COPY(FSteps);
    COPY(FStyle);
    if (OnChange)
        OnChange(this);
}

void TFilterDropDown::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TFilterDropDown *>(Source);
    if (s == nullptr)
        return;
    FFont.Assign(s->FFont);
    COPY(FWidth);
    COPY(FHeight);
    COPY(FColumnWidth);
    COPY(FColor);
    COPY(FAutoSize);
    FGlyph.Assign(s->FGlyph);
    FGlyphActive.Assign(s->FGlyphActive);
    if (OnChange)
        OnChange(this);
}

void TFilterData::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TFilterData *>(Source);
    if (s == nullptr)
        return;
    COPY(FColumn);
    COPY(FCondition);
    COPY(FCaseSensitive);
    COPY(FData);
    COPY(FPrefix);
    COPY(FSuffix);
    COPY(FOperation);
}

TFilter::TFilter(TLoomStringGrid *AOwner) : TCollection(TCollection::ItemClass<TFilterData>()), FGrid(AOwner) {}

TFilterData *TFilter::Add()
{
    auto *item = static_cast<TFilterData *>(TCollection::Add());
    item->SetOperation(Count() == 1 ? foNONE : foAND);
    return item;
}

TFilterData *TFilter::Insert(int Index)
{
    TFilterData *item = Add();
    const int to = std::clamp(Index, 0, Count() - 1);
    if (to != Count() - 1)
        item->SetIndex(to);
    return item;
}

bool TFilter::HasFilter(int Col) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Column() == Col)
            return true;
    return false;
}

TFilterData *TFilter::GetColFilter(int Col)
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Column() == Col)
            return Items(i);
    TFilterData *item = Add();
    item->SetColumn(Col);
    return item;
}

void TFilter::RemoveColumnFilter(int Col)
{
    for (int i = Count() - 1; i >= 0; --i)
        if (Items(i)->Column() == Col)
            Delete(i);
    if (FGrid)
        FGrid->RepaintCell(FGrid->DisplColIndex(Col), 0);
}

void TBackGround::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TBackGround *>(Source);
    if (s == nullptr)
        return;
    FBitmap.Assign(s->FBitmap);
    COPY(FTop);
    COPY(FLeft);
    COPY(FDisplay);
    COPY(FCells);
    COPY(FColor);
    COPY(FColorTo);
}

// ---- a hidden row -------------------------------------------------------------------------

namespace {

// The entries' blocks: fixed-size blocks cut from large chunks that are
// never given back, so a filter that hides the same rows again finds their
// blocks at hand, without a trip through the heap. A first filter over a
// large table needs megabytes of entries at once; taken from fresh memory
// one block at a time (out of a heap full of the small free blocks that a
// large table just left behind) they cost more than the filtering itself.
// What stays is the most entries ever alive at once. A freed block waits on
// the list of the thread that freed it; chunks are shared, so an entry may be
// freed on any thread. The chunks come from the heap, where the leak checker
// looks for the pointers that the entries hold.
struct TEntryBlock
{
    TEntryBlock *Next;
};

constexpr std::size_t kEntryBlockSize =
    (sizeof(TGridItem) + alignof(TGridItem) - 1) / alignof(TGridItem) * alignof(TGridItem);
static_assert(kEntryBlockSize >= sizeof(TEntryBlock) && alignof(TGridItem) >= alignof(TEntryBlock));
constexpr std::size_t kEntryChunkBytes = std::size_t(2) << 20;
constexpr std::size_t kEntryBlocksPerChunk = kEntryChunkBytes / kEntryBlockSize;

thread_local TEntryBlock *tFreeEntryBlocks = nullptr;

// Under AddressSanitizer a waiting block stays poisoned behind its link, so a
// use of an entry after its deletion is still reported.
void PoisonEntryBlock(TEntryBlock *block)
{
#if LOOM_ENTRY_POOL_ASAN
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<char *>(block) + sizeof(TEntryBlock),
                              kEntryBlockSize - sizeof(TEntryBlock));
#else
    (void)block;
#endif
}

void UnpoisonEntryBlock(TEntryBlock *block)
{
#if LOOM_ENTRY_POOL_ASAN
    ASAN_UNPOISON_MEMORY_REGION(block, kEntryBlockSize);
#else
    (void)block;
#endif
}

std::byte *NewEntryChunk()
{
    return static_cast<std::byte *>(::operator new(kEntryChunkBytes));
}

// The part of this thread's newest chunk that no entry has had yet: blocks
// are cut from it only when no freed block waits, so memory is touched only
// as entries need it.
thread_local std::byte *tUnusedEntryBytes = nullptr;
thread_local std::byte *tUnusedEntryEnd = nullptr;

std::byte *NewEntryChunkForThread()
{
    static std::mutex lock;
    // Never destroyed: an entry deleted during the program's exit still
    // finds its chunk, and the chunks stay reachable for leak checkers.
    static auto *chunks = new std::vector<std::byte *>;
    std::byte *chunk = NewEntryChunk();
    const std::lock_guard<std::mutex> hold(lock);
    chunks->push_back(chunk);
    return chunk;
}

} // namespace

void *TGridItem::operator new(std::size_t size)
{
    if (size != sizeof(TGridItem))
        return ::operator new(size);
    if (TEntryBlock *block = tFreeEntryBlocks) {
        // The link is never poisoned: it is read before the block is handed out.
        tFreeEntryBlocks = block->Next;
        UnpoisonEntryBlock(block);
        return block;
    }
    if (tUnusedEntryBytes == tUnusedEntryEnd) {
        tUnusedEntryBytes = NewEntryChunkForThread();
        tUnusedEntryEnd = tUnusedEntryBytes + kEntryBlocksPerChunk * kEntryBlockSize;
    }
    void *block = tUnusedEntryBytes;
    tUnusedEntryBytes += kEntryBlockSize;
    return block;
}

void TGridItem::operator delete(void *block, std::size_t size) noexcept
{
    if (!block)
        return;
    if (size != sizeof(TGridItem)) {
        ::operator delete(block);
        return;
    }
    auto *b = static_cast<TEntryBlock *>(block);
    b->Next = tFreeEntryBlocks;
    tFreeEntryBlocks = b;
    PoisonEntryBlock(b);
}

TStringList *TGridItem::Items() const
{
    if (!FItems)
        FItems = std::make_unique<TStringList>();
    if (FHasRecord) {
        // Cells past the grid's columns that the store kept stay in the list too.
        const int width = CellCount();
        FWideCols.clear();
        for (int c = 0; c < width; ++c) {
            FItems->AddObject(FRecord.Text(c), FRecord.Object(c));
            if (FRecord.WideForm(c))
                FWideCols.push_back(c);
        }
        FRecord = TGridCellStore::TRowRecord();
        FHasRecord = false;
    }
    return FItems.get();
}

void TGridItem::SetItems(std::unique_ptr<TStringList> value)
{
    FItems = std::move(value);
    FWideCols.clear();
    FRecord = TGridCellStore::TRowRecord();
    FHasRecord = false;
}

void TGridItem::SetRecord(TGridCellStore::TRowRecord value, int Width)
{
    FItems.reset();
    FWideCols.clear();
    FRecord = std::move(value);
    FWidth = std::max(Width, 0);
    FHasRecord = true;
}

bool TGridItem::TakeRecord(TGridCellStore::TRowRecord &value)
{
    if (!FHasRecord)
        return false;
    value = std::move(FRecord);
    FRecord = TGridCellStore::TRowRecord();
    FHasRecord = false;
    return true;
}

bool TGridItem::WideForm(int ACol) const
{
    if (FHasRecord)
        return FRecord.WideForm(ACol);
    return std::find(FWideCols.begin(), FWideCols.end(), ACol) != FWideCols.end();
}

void TGridItem::SetWideForm(int ACol, bool Wide)
{
    Items(); // the list form: a record's cells are written only whole
    std::erase(FWideCols, ACol);
    if (Wide)
        FWideCols.push_back(ACol);
}

TObject *TGridItem::CellObject(int ACol) const
{
    if (ACol < 0 || ACol >= CellCount())
        return nullptr;
    return FHasRecord ? FRecord.Object(ACol) : FItems->GetObject(ACol);
}

void TGridItem::SetCellObject(int ACol, TObject *AObject)
{
    if (ACol < 0 || ACol >= CellCount())
        return;
    if (FHasRecord)
        FRecord.SetObject(ACol, AObject);
    else
        FItems->PutObject(ACol, AObject);
}
