// The main family's sending half: 7-bit packing of the payload, the frame of every command, and
// the unpacking that the reply parser uses.
#include <gtest/gtest.h>

#include "midi/midisr.h"
#include "support/fixture.h"

namespace korvane {
// Readable failure messages for byte buffers.
void PrintTo(const MemoryBlock& mb, std::ostream* os) { *os << test::hex(mb.bytes()); }
}  // namespace korvane

namespace korvane::test {
namespace {

MemoryBlock block(const char* text) { return MemoryBlock(hex(text)); }

// --- Packing and unpacking on plain buffers -------------------------------------------------

TEST(Packing, OneGroupKeepsLowBitsAndCollectsHighBitsFirstByteHighest) {
    // Three payload bytes keep their low seven bits in place; their high bits 1, 0, 1, read first
    // byte highest, give 101b = 05 in the byte after the group.
    MemoryBlock mb = block("81 02 FF 00");
    midisr::h82m7(mb, 0, 3);
    EXPECT_EQ(mb, block("01 02 7F 05"));

    // A full group of seven: the high bits 1,1,0,0,1,1,1 make 1100111b = 0x67 at index 7, and the
    // eighth byte is untouched.
    MemoryBlock full = block("C0 A8 01 14 FF FF FF 00");
    midisr::h82m7(full, 0, 7);
    EXPECT_EQ(full, block("40 28 01 14 7F 7F 7F 67"));
}

TEST(Packing, UnpackingAGroupRestoresHighBitsTowardsAnEarlierTarget) {
    MemoryBlock mb = block("00 00 01 02 7F 05");
    // The group 01 02 7F at index 2 with its high-bit byte 05 at index 5 is written back as 81 02
    // FF at index 0; indices 3 to 5 keep their old bytes.
    midisr::m7h8(mb, 3, 2, 0);
    EXPECT_EQ(mb, block("81 02 FF 02 7F 05"));
}

TEST(Packing, UnpackingAGroupWhoseHighBitByteLiesOutsideTheBufferChangesNothing) {
    MemoryBlock mb = block("01 02 7F");
    // The high-bit byte would sit at index 3, one past the end of a three-byte buffer.
    midisr::m7h8(mb, 3, 0, 0);
    EXPECT_EQ(mb, block("01 02 7F"));
}

TEST(Packing, UnpackingAFrameInPlaceLeavesThePayloadAfterTheCountAndTheRestAsItWas) {
    // The eight-byte payload C0 A8 01 14 FF FF FF 00 as it travels.
    MemoryBlock mb = block("F0 7E 7F 34 08 40 28 01 14 7F 7F 7F 67 00 00 F7");
    // The count byte 08 asks for eight bytes: the group of seven with 67 gives C0…FF, and the
    // group 00 with high byte 00 gives the final 00, so the payload fills indices 5 to 12 while
    // the trailing 00 00 F7 stay.
    midisr::m72h8(mb);
    EXPECT_EQ(mb, block("F0 7E 7F 34 08 C0 A8 01 14 FF FF FF 00 00 00 F7"));
}

TEST(Packing, UnpackingTenBytesLeavesThemAtBytesFiveToFourteen) {
    MemoryBlock mb(128);
    const Bytes frame = hex("F0 7E 7F 21 0A 01 02 03 04 05 06 07 00 08 09 0A 01 F7");
    // The frame is copied into a 128-byte buffer, so any bytes past F7 that the unpacking reads
    // are zero.
    for (std::size_t i = 0; i < frame.size(); ++i) mb.setByte(i, frame[i]);
    midisr::m72h8(mb);
    // The second group 08 09 0A has high byte 01, 001b with the first byte highest, so only its
    // third byte gains its high bit: 0A becomes 8A.
    const Bytes expected = hex("01 02 03 04 05 06 07 08 09 8A");
    for (std::size_t j = 0; j < expected.size(); ++j) EXPECT_EQ(mb.Byte(5 + j), expected[j]) << "payload byte " << j;
}

TEST(Packing, UnpackingNeverReachesPastTheBufferWhateverTheCountByteSays) {
    for (int n = 0; n < 256; ++n) {
        MemoryBlock mb(128);
        for (std::size_t i = 5; i < 128; ++i) mb.setByte(i, static_cast<std::uint8_t>(i * 37));
        // Every count from 0 to 255 is tried, including counts whose groups would run past byte
        // 127.
        mb.setByte(4, static_cast<std::uint8_t>(n));
        EXPECT_NO_THROW(midisr::m72h8(mb)) << "count " << n;
    }
}


// --- Frames as the device receives them ----------------------------------------------------

class Senders : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        startWithDevice();
        // Whatever the device received while starting is taken away, so each test sees only its
        // own frames.
        takeReceived();
    }
};

TEST_F(Senders, RequestsAreSixBytesWithTheDeviceIdAndAZeroCount) {
    midisr::cmd7e(0x11);
    EXPECT_EQ(takeReceived(), std::vector<Bytes>{hex("F0 7E 7F 11 00 F7")});
    midisr::download_enable();
    // Enabling a download sends command 09 and then command 11, two separate requests.
    EXPECT_EQ(takeReceived(), (std::vector<Bytes>{hex("F0 7E 7F 09 00 F7"), hex("F0 7E 7F 11 00 F7")}));
}

struct PackingCase {
    const char* payload;
    const char* message;
};

TEST_F(Senders, PayloadsArePackedInGroupsOfSevenWithTheirHighBitByteBehind) {
    const PackingCase cases[] = {
        {"", "F0 7E 7F 34 00 F7"},
        {"85", "F0 7E 7F 34 01 05 01 F7"},
        {"81 02 FF", "F0 7E 7F 34 03 01 02 7F 05 F7"},
        {"80 01 82 03 84 05 86", "F0 7E 7F 34 07 00 01 02 03 04 05 06 55 F7"},
        {"C0 A8 01 14 FF FF FF 00", "F0 7E 7F 34 08 40 28 01 14 7F 7F 7F 67 00 00 F7"},
        {"00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D FF",
         "F0 7E 7F 34 0F 00 01 02 03 04 05 06 00 07 08 09 0A 0B 0C 0D 00 7F 01 F7"},
    };
    for (const PackingCase& c : cases) {
        midisr::mb7esend(0x34, MemoryBlock(hex(c.payload)));
        EXPECT_EQ(takeReceived(), std::vector<Bytes>{hex(c.message)}) << "payload " << c.payload;
    }
}

TEST_F(Senders, AFramePreparedInALargerBufferIsCutToItsLength) {
    MemoryBlock mb(40);
    mb.setByte(3, 0x0A);
    mb.setByte(4, 1);
    mb.setByte(5, 0x85);
    // The command is read from index 3 and the count from index 4, and only 6 + 1 + 1 = 8 bytes of
    // the 40-byte buffer are sent.
    midisr::midi8bit(mb);
    EXPECT_EQ(takeReceived(), std::vector<Bytes>{hex("F0 7E 7F 0A 01 05 01 F7")});
}

TEST_F(Senders, EveryPayloadLengthUpToAFirmwareBlockSurvivesPackingAndUnpacking) {
    for (std::size_t n = 1; n <= 22; ++n) {
        Bytes data(n);
        // Odd indices get 0x80 added, so every length mixes bytes with and without the high bit.
        for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<std::uint8_t>(i * 73 + n * 29 + 0x80 * (i % 2));
        midisr::mb7esend(0x34, MemoryBlock(data));
        const std::vector<Bytes> sent = takeReceived();
        ASSERT_EQ(sent.size(), 1u) << "length " << n;
        const Bytes& message = sent[0];
        // The frame is F0 7E 7F, the command, the count and F7, plus n bytes and one high-bit byte
        // for each started group of seven; for n = 8 that is 6 + 8 + 2 = 16.
        ASSERT_EQ(message.size(), 6 + n + (n + 6) / 7) << "length " << n;
        for (std::size_t i = 1; i + 1 < message.size(); ++i) EXPECT_LT(message[i], 0x80) << "length " << n << " byte " << i;
        EXPECT_EQ(message.back(), 0xF7);

        MemoryBlock received(128);
        for (std::size_t i = 0; i < message.size(); ++i) received.setByte(i, message[i]);
        midisr::m72h8(received);
        Bytes back(n);
        for (std::size_t i = 0; i < n; ++i) back[i] = received.Byte(5 + i);
        EXPECT_EQ(back, data) << "length " << n;
    }
}

}  // namespace
}  // namespace korvane::test
