// The main family's sending half: 7-bit packing of the payload, the frame of every command, and
// the unpacking that the reply parser uses.
#include <gtest/gtest.h>

#include "support/fixture.h"
#include "midi/midisr.h"

namespace korvane {
// Readable failure messages for byte buffers.
void PrintTo(const MemoryBlock& mb, std::ostream* os) { *os << test::hex(mb.bytes()); }
}  // namespace korvane

namespace korvane::test {
namespace {

MemoryBlock block(const char* text) { return MemoryBlock(hex(text)); }

// --- Packing and unpacking on plain buffers -------------------------------------------------

TEST(Packing, OneGroupKeepsLowBitsAndCollectsHighBitsFirstByteHighest) {
    MemoryBlock mb = block("81 02 FF 00");
    midisr::h82m7(mb, 0, 3);
    EXPECT_EQ(mb, block("01 02 7F 05"));

    MemoryBlock full = block("C0 A8 01 14 FF FF FF 00");
    midisr::h82m7(full, 0, 7);
    EXPECT_EQ(full, block("40 28 01 14 7F 7F 7F 67"));
}

TEST(Packing, UnpackingAGroupRestoresHighBitsTowardsAnEarlierTarget) {
    MemoryBlock mb = block("00 00 01 02 7F 05");
    midisr::m7h8(mb, 3, 2, 0);
    EXPECT_EQ(mb, block("81 02 FF 02 7F 05"));
}

TEST(Packing, UnpackingAGroupWhoseHighBitByteLiesOutsideTheBufferChangesNothing) {
    MemoryBlock mb = block("01 02 7F");
    midisr::m7h8(mb, 3, 0, 0);
    EXPECT_EQ(mb, block("01 02 7F"));
}

TEST(Packing, UnpackingAFrameInPlaceLeavesThePayloadAfterTheCountAndTheRestAsItWas) {
    // The eight-byte payload C0 A8 01 14 FF FF FF 00 as it travels.
    MemoryBlock mb = block("F0 7E 7F 34 08 40 28 01 14 7F 7F 7F 67 00 00 F7");
    midisr::m72h8(mb);
    EXPECT_EQ(mb, block("F0 7E 7F 34 08 C0 A8 01 14 FF FF FF 00 00 00 F7"));
}

TEST(Packing, UnpackingTenBytesLeavesThemAtBytesFiveToFourteen) {
    MemoryBlock mb(128);
    const Bytes frame = hex("F0 7E 7F 21 0A 01 02 03 04 05 06 07 00 08 09 0A 01 F7");
    for (std::size_t i = 0; i < frame.size(); ++i) mb.setByte(i, frame[i]);
    midisr::m72h8(mb);
    const Bytes expected = hex("01 02 03 04 05 06 07 08 09 8A");
    for (std::size_t j = 0; j < expected.size(); ++j) EXPECT_EQ(mb.Byte(5 + j), expected[j]) << "payload byte " << j;
}

TEST(Packing, UnpackingNeverReachesPastTheBufferWhateverTheCountByteSays) {
    for (int n = 0; n < 256; ++n) {
        MemoryBlock mb(128);
        for (std::size_t i = 5; i < 128; ++i) mb.setByte(i, static_cast<std::uint8_t>(i * 37));
        mb.setByte(4, static_cast<std::uint8_t>(n));
        EXPECT_NO_THROW(midisr::m72h8(mb)) << "count " << n;
    }
}

}  // namespace
}  // namespace korvane::test
