/*
 * Checks that a MemoryBlock starts zero-filled, range-checks reads and writes, and on resize keeps
 * its leading bytes and zero-fills any added ones.
 */
#include <gtest/gtest.h>

#include "app/errors.h"
#include "app/memoryblock.h"

using korvane::MemoryBlock;
using korvane::OutOfBoundsException;

TEST(MemoryBlock, NewBlockIsZeroFilledAndChecksEveryAccess) {
    MemoryBlock mb(4);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(mb.Byte(i), 0);
    mb.setByte(3, 0xF7);
    EXPECT_EQ(mb.Byte(3), 0xF7);
    // With four bytes the valid indices are 0 to 3, so index 4 throws on both read and write.
    EXPECT_THROW(mb.Byte(4), OutOfBoundsException);
    EXPECT_THROW(mb.setByte(4, 1), OutOfBoundsException);
}

TEST(MemoryBlock, ResizingKeepsTheFrontAndZeroFillsGrowth) {
    MemoryBlock mb{0xF0, 0x7E, 0x7F};
    mb.setSize(2);
    EXPECT_EQ(mb, (MemoryBlock{0xF0, 0x7E}));
    EXPECT_THROW(mb.Byte(2), OutOfBoundsException);
    mb.setSize(4);
    EXPECT_EQ(mb, (MemoryBlock{0xF0, 0x7E, 0x00, 0x00}));
}
