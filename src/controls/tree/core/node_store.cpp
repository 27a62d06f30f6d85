#include "controls/tree/core/node_store.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define LW_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define LW_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define LW_POISON(p, n) ((void)(p), (void)(n))
#define LW_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

constexpr size_t CommitStep = size_t(2) << 20;

// The range of the last store that went, kept for the next store. A fresh
// page costs a fault and the kernel's zeroing pass over it, which made up most
// of the time to build a large tree; a range used before needs neither, only
// each slot cleared as it is handed out (a write to memory the new node
// writes anyway). One range is kept, up to this size; the kernel may take its
// pages back while it waits (MADV_FREE).
constexpr size_t PoolLimit = size_t(256) << 20;
// A reset keeps its pages when no more than this was in use.
constexpr size_t KeepOnReset = size_t(1) << 20;

struct TSpareRange
{
    char *Base = nullptr;
    size_t Reserved = 0;
    size_t Committed = 0;
    uint64_t *Live = nullptr;
    size_t LiveReserved = 0;
};

std::mutex &SpareMutex()
{
    static std::mutex mutex;
    return mutex;
}

TSpareRange &Spare()
{
    static TSpareRange spare;
    return spare;
}

size_t LiveBytesFor(size_t committed)
{
    return (committed / 64 + 4095) & ~size_t(4095);
}

} // namespace

TNodeStore::TNodeStore()
{
    {
        std::lock_guard<std::mutex> lock(SpareMutex());
        TSpareRange &spare = Spare();
        if (spare.Base) {
            FBase = spare.Base;
            FReserved = spare.Reserved;
            FCommitted = spare.Committed;
            FLive = spare.Live;
            FLiveReserved = spare.LiveReserved;
            spare = TSpareRange{};
        }
    }
    if (FBase) {
        // Slots below this end may hold the bytes of the store before.
        FDirtyEnd = FCommitted;
        std::memset(FLive, 0, std::min(FLiveReserved, LiveBytesFor(FCommitted)));
        return;
    }
    // Address space only: pages are made accessible as the store grows. The
    // 32-bit links in 8-byte units reach 32 GiB; smaller ranges are tried when
    // the system refuses a large reservation.
    for (size_t size : {size_t(32) << 30, size_t(4) << 30, size_t(512) << 20, size_t(64) << 20}) {
        void *p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED) {
            FBase = static_cast<char *>(p);
            FReserved = size;
            // Large pages where the system offers them: a big tree then costs
            // a few page faults instead of one per 4 KiB.
            madvise(FBase, FReserved, MADV_HUGEPAGE);
            break;
        }
    }
    if (!FBase)
        throw ENodeTreeError(QStringLiteral("Out of memory for tree nodes."));
    FLiveReserved = (FReserved / 64 + 4095) & ~size_t(4095);
    void *bits = mmap(nullptr, FLiveReserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (bits == MAP_FAILED) {
        munmap(FBase, FReserved);
        throw ENodeTreeError(QStringLiteral("Out of memory for tree nodes."));
    }
    FLive = static_cast<uint64_t *>(bits);
}

TNodeStore::~TNodeStore()
{
    if (!FBase)
        return;
    LW_UNPOISON(FBase, FCommitted);
    if (FCommitted <= PoolLimit) {
        std::lock_guard<std::mutex> lock(SpareMutex());
        TSpareRange &spare = Spare();
        if (!spare.Base) {
#ifdef LW_NODE_STORE_MADV_FREE
            madvise(FBase, FCommitted, MADV_FREE);
#endif
            spare = TSpareRange{FBase, FReserved, FCommitted, FLive, FLiveReserved};
            return;
        }
    }
    munmap(FBase, FReserved);
    munmap(FLive, FLiveReserved);
}

void TNodeStore::Reset(size_t slotSize)
{
    slotSize = (std::max(slotSize, sizeof(TTreeNode)) + 7) & ~size_t(7);
    if (FCommitted)
        LW_UNPOISON(FBase, FCommitted);
    if (FUsedEnd <= KeepOnReset) {
        // Little was used (a new tree that only changes its node size): the
        // pages stay, and what was used is cleared as it is handed out again.
        if (FCommitted)
            std::memset(FLive, 0, std::min({FLiveReserved, LiveBytesFor(FCommitted), FUsedEnd / 64 + 8}));
        FDirtyEnd = std::max(FDirtyEnd, FUsedEnd);
    } else if (FCommitted) {
        // Give the pages back; the range stays reserved and accessible.
        madvise(FBase, FCommitted, MADV_DONTNEED);
        madvise(FLive, std::min(FLiveReserved, LiveBytesFor(FCommitted)), MADV_DONTNEED);
        FDirtyEnd = 0;
    }
    FSlotSize = slotSize;
    FUsedEnd = FirstOffset;
    FLiveCount = 0;
    FFreeHead = 0;
}

void TNodeStore::Commit(size_t end)
{
    if (end <= FCommitted)
        return;
    if (end > FReserved || end / 8 >= TreeLink)
        throw ENodeTreeError(QStringLiteral("Out of memory for tree nodes."));
    // Grow by a quarter of what is there (at least 2 MiB), so a large tree
    // needs few steps.
    const size_t step = std::max(CommitStep, FCommitted / 4);
    size_t newCommitted = std::min(FReserved, (std::max(end, FCommitted + step) + CommitStep - 1) / CommitStep * CommitStep);
    if (mprotect(FBase + FCommitted, newCommitted - FCommitted, PROT_READ | PROT_WRITE) != 0)
        throw ENodeTreeError(QStringLiteral("Out of memory for tree nodes."));
#ifdef MADV_POPULATE_WRITE
    // Fault the new pages in with one call (ignored where unsupported).
    madvise(FBase + FCommitted, newCommitted - FCommitted, MADV_POPULATE_WRITE);
#endif
    const size_t oldBits = LiveBytesFor(FCommitted);
    const size_t newBits = std::min(FLiveReserved, LiveBytesFor(newCommitted));
    if (newBits > oldBits &&
        mprotect(reinterpret_cast<char *>(FLive) + oldBits, newBits - oldBits, PROT_READ | PROT_WRITE) != 0)
        throw ENodeTreeError(QStringLiteral("Out of memory for tree nodes."));
    FCommitted = newCommitted;
}

PTreeNode TNodeStore::Allocate()
{
    char *slot;
    if (FFreeHead) {
        slot = FBase + size_t(FFreeHead) * 8;
        LW_UNPOISON(slot, FSlotSize);
        uint32_t next;
        std::memcpy(&next, slot, sizeof next);
        FFreeHead = next;
        std::memset(slot, 0, FSlotSize);
    } else {
        // Never handed out since the last reset: still zero from the system,
        // unless the range served a store before.
        Commit(FUsedEnd + FSlotSize);
        slot = FBase + FUsedEnd;
        if (FUsedEnd < FDirtyEnd)
            std::memset(slot, 0, FSlotSize);
        FUsedEnd += FSlotSize;
    }
    SetLive(size_t(slot - FBase), true);
    ++FLiveCount;
    return reinterpret_cast<PTreeNode>(slot);
}

void TNodeStore::Release(PTreeNode node)
{
    char *slot = reinterpret_cast<char *>(node);
    SetLive(size_t(slot - FBase), false);
    --FLiveCount;
    std::memcpy(slot, &FFreeHead, sizeof FFreeHead);
    FFreeHead = LinkOf(node);
    LW_POISON(slot, FSlotSize);
}
