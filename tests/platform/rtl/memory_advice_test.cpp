#include "platform/rtl/memory_advice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

// Blocks below and above the size that is mapped on its own: each comes
// zeroed, holds what is written to it up to its last byte, and a second
// allocation from the same holder (after the first is given back) is zeroed
// again.
TEST(ZeroedBlock, ComesZeroedAndHoldsItsWholeSize)
{
    for (const std::size_t bytes : {std::size_t(1), std::size_t(4096), std::size_t(4) << 20,
                                    (std::size_t(6) << 20) + 123}) {
        SCOPED_TRACE(bytes);
        TZeroedBlock block;
        for (int round = 0; round < 2; ++round) {
            auto *p = static_cast<unsigned char *>(block.Allocate(bytes));
            ASSERT_NE(p, nullptr);
            std::size_t nonZero = 0;
            for (std::size_t i = 0; i < bytes; ++i)
                nonZero += p[i] != 0;
            EXPECT_EQ(nonZero, 0u);
            std::memset(p, 0xA5, bytes);
            EXPECT_EQ(p[bytes - 1], 0xA5);
            if (bytes >= (std::size_t(4) << 20)) { // a large block starts on a large page
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % (std::uintptr_t(2) << 20), 0u);
            }
        }
        block.Release();
        block.Release(); // twice is harmless
    }
}
