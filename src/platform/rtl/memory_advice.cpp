/*
 * Supplies a zeroed block either from a mapping of its own, tried for 4 MiB and more on Linux, or
 * from calloc. FMapped records which one was used, because Release must return the memory by the
 * matching call. Each Allocate releases the earlier block first, so one object holds at most one
 * block.
 */
#include "platform/rtl/memory_advice.h"

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define LW_BLOCK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LW_BLOCK_ASAN 1
#endif
#endif
#if defined(LW_BLOCK_ASAN)
#include <sanitizer/asan_interface.h>
#endif

void *TZeroedBlock::Allocate(std::size_t bytes)
{
    Release();
    // A request for zero bytes becomes one byte, so that a null from calloc can only mean failure.
    if (bytes == 0)
        bytes = 1;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t Huge = std::size_t(2) << 20;
    if (bytes >= 2 * Huge) {
        // One large page more than asked, so that the block can start on a
        // large page boundary inside the mapping.
        const std::size_t length = bytes + Huge;
        void *base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base != MAP_FAILED) {
            const auto start = reinterpret_cast<std::uintptr_t>(base);
            // Rounds up to a 2 MiB boundary: a start at 3 MiB moves to 4 MiB. The shift is below 2
            // MiB, so the extra page covers it.
            const std::uintptr_t aligned = (start + Huge - 1) & ~std::uintptr_t(Huge - 1);
            madvise(reinterpret_cast<void *>(aligned), (bytes + Huge - 1) & ~(Huge - 1), MADV_HUGEPAGE);
#if defined(MADV_POPULATE_WRITE)
            // Advice only: an older system makes the pages at the first touches.
            madvise(reinterpret_cast<void *>(aligned), bytes, MADV_POPULATE_WRITE);
#endif
            FMapped = base;
            FMappedLength = length;
            FData = reinterpret_cast<void *>(aligned);
#if defined(LW_BLOCK_ASAN)
            ASAN_POISON_MEMORY_REGION(base, aligned - start);
            ASAN_POISON_MEMORY_REGION(reinterpret_cast<char *>(aligned) + bytes, start + length - aligned - bytes);
#endif
            return FData;
        }
    }
#endif
    FData = std::calloc(1, bytes);
    return FData;
}

void TZeroedBlock::Release()
{
#if defined(__linux__)
    if (FMapped) {
#if defined(LW_BLOCK_ASAN)
        // The poison must go before munmap, or a later mapping at these addresses would inherit
        // it.
        ASAN_UNPOISON_MEMORY_REGION(FMapped, FMappedLength);
#endif
        munmap(FMapped, FMappedLength);
        FMapped = nullptr;
        FMappedLength = 0;
        FData = nullptr;
        return;
    }
#endif
    std::free(FData);
    FData = nullptr;
}
