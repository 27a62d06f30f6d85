#pragma once
// Advice to the system about large buffers.

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// A buffer of many megabytes that is filled once from start to end (a whole
// table written out as text) costs one page fault per 4 KiB page when it is
// first touched, and on some machines a fault costs more than writing the
// page. Asking for large pages over the buffer turns about five hundred
// faults into one for each 2 MiB block inside it. Advice only: nothing
// changes where the system declines it, and small buffers are left alone.
//
// The advice covers the buffer's whole pages, which for a large heap block
// is its whole mapping: advice on a part would split the mapping, and a
// split mapping can no longer be grown in place (mremap) when the buffer
// grows.
inline void AdviseLargePages(const void *data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t Page = 4096;
    if (!data || bytes < (std::size_t(8) << 20))
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = start & ~(Page - 1);
    const std::uintptr_t end = (start + bytes + Page - 1) & ~(Page - 1);
    madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

// A zeroed block of many megabytes for one pass of work (a sort's keys of a
// million rows), given back to the system as a whole when it is released.
// On Linux it is mapped on its own, on a 2 MiB boundary, with large pages
// asked for and every page made in one call: a fault per page at the first
// touches costs more than clearing the memory on a virtual machine, and a
// block freed through malloc would leave the heap raised. Elsewhere, or when
// the mapping fails, it comes from calloc. Under the address sanitizer the
// slack around the block in its mapping is poisoned, so that a read past the
// end is caught as in a heap block.
class TZeroedBlock
{
public:
    TZeroedBlock() = default;
    TZeroedBlock(const TZeroedBlock &) = delete;
    TZeroedBlock &operator=(const TZeroedBlock &) = delete;
    ~TZeroedBlock() { Release(); }

    // Null when there is no memory for it.
    void *Allocate(std::size_t bytes);
    void Release();

private:
    void *FData = nullptr;
    void *FMapped = nullptr; // the mapping FData lies in, when mapped
    std::size_t FMappedLength = 0;
};
