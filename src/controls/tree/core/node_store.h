#pragma once

// The memory every node of one tree lives in.
//
// One tree reserves one large range of address space (or takes over the
// range of a store that went before it) and hands out equal, zero-filled
// slots from it (record + user data + internal data). A link
// between nodes is the slot's byte offset divided by 8, so it fits 32 bits;
// 0 is "no node". Slots never move while the tree lives, a freed slot goes to
// a free list and is poisoned for AddressSanitizer, and a bitmap of live slot
// starts lets every public call check in constant time that a node pointer is
// a live node of this very tree (a node of another tree, a deleted node or any
// other pointer is refused without reading its memory).

#include "controls/tree/tree_types.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class TNodeStore
{
public:
    // The link value of the hidden root's parent (the tree itself).
    static constexpr uint32_t TreeLink = 0xFFFFFFFFu;

    TNodeStore();
    ~TNodeStore();
    TNodeStore(const TNodeStore &) = delete;
    TNodeStore &operator=(const TNodeStore &) = delete;

    // Bytes per slot (a multiple of 8, at least the record).
    size_t SlotSize() const { return FSlotSize; }
    // Drops every slot and starts over with slots of `slotSize` bytes.
    void Reset(size_t slotSize);

    // A zero-filled slot. Raises ENodeTreeError when the address range is used up.
    PTreeNode Allocate();
    // A slot that starts with `record`, the rest zero-filled: how every new
    // node begins. A tree is built one node after the other, so the next slot
    // at the end is taken here without a call, and the record's bytes are
    // written once instead of cleared first.
    PTreeNode Allocate(const TTreeNode &record)
    {
        if (FFreeHead == 0 && FUsedEnd + FSlotSize <= FCommitted) {
            char *slot = FBase + FUsedEnd;
            if (FUsedEnd < FDirtyEnd)
                ClearTail(slot);
            std::memcpy(slot, &record, sizeof record);
            SetLive(FUsedEnd, true);
            FUsedEnd += FSlotSize;
            ++FLiveCount;
            return reinterpret_cast<PTreeNode>(slot);
        }
        PTreeNode node = Allocate();
        std::memcpy(static_cast<void *>(node), &record, sizeof record);
        return node;
    }
    void Release(PTreeNode node);

    PTreeNode At(uint32_t link) const
    {
        // Relaxed load and store, no locked add: the cache worker may read
        // the tree at the same time, and the count needs no step it takes.
        FLinksFollowed.store(FLinksFollowed.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return (link == 0 || link == TreeLink) ? nullptr
                                               : reinterpret_cast<PTreeNode>(FBase + size_t(link) * 8);
    }
    // Links followed so far: every walk over the nodes goes through At, so
    // this is the work of the tree's walks in a count that does not depend
    // on the machine (the tests judge by it how the work grows).
    uint64_t LinksFollowed() const { return FLinksFollowed.load(std::memory_order_relaxed); }
    uint32_t LinkOf(const TTreeNode *node) const
    {
        return node ? uint32_t(size_t(reinterpret_cast<const char *>(node) - FBase) >> 3) : 0;
    }
    // True when `p` is the start of a live slot of this store.
    bool IsLive(const void *p) const
    {
        const char *c = static_cast<const char *>(p);
        if (c < FBase + FirstOffset || c >= FBase + FUsedEnd)
            return false;
        const size_t unit = size_t(c - FBase) >> 3;
        return (reinterpret_cast<uintptr_t>(c) & 7) == 0 && (FLive[unit >> 6] >> (unit & 63) & 1) != 0;
    }
    // True when `p` points into this store's range (live or not).
    bool InRange(const void *p) const
    {
        const char *c = static_cast<const char *>(p);
        return c >= FBase && c < FBase + FReserved;
    }

    size_t LiveCount() const { return FLiveCount; }
    // Bytes of the range in use (slots handed out at least once).
    size_t BytesInUse() const { return FUsedEnd - FirstOffset; }

private:
    static constexpr size_t FirstOffset = 64;
    void Commit(size_t end);
    // Zeroes what follows the record in a slot. The user data of a node is a
    // few words: stores of its own, not a call (the barrier keeps the compiler
    // from turning the loop back into one).
    void ClearTail(char *slot) const
    {
        const uint64_t zero = 0;
        for (size_t at = sizeof(TTreeNode); at < FSlotSize; at += sizeof zero) {
            std::memcpy(slot + at, &zero, sizeof zero);
            asm volatile("" ::: "memory");
        }
    }
    void SetLive(size_t offset, bool live)
    {
        const size_t unit = offset >> 3;
        if (live)
            FLive[unit >> 6] |= uint64_t(1) << (unit & 63);
        else
            FLive[unit >> 6] &= ~(uint64_t(1) << (unit & 63));
    }

    char *FBase = nullptr;
    size_t FReserved = 0;  // bytes of address space reserved
    size_t FCommitted = 0; // bytes made accessible
    size_t FUsedEnd = FirstOffset;
    size_t FDirtyEnd = 0; // below it a slot never handed out may still hold old bytes
    size_t FSlotSize = sizeof(TTreeNode);
    size_t FLiveCount = 0;
    mutable std::atomic<uint64_t> FLinksFollowed{0};
    uint32_t FFreeHead = 0; // link of the first free slot
    // One bit per 8-byte unit: a live slot starts here. It lives in a range
    // of its own, made accessible together with the slots.
    uint64_t *FLive = nullptr;
    size_t FLiveReserved = 0;
};
