// The device model behind the virtual host: what it rebuilds from the frames it receives and the
// bytes it answers with, written out as a device sends them.
#include <gtest/gtest.h>

#include "support/devicemodel.h"
#include "support/fixture.h"

namespace korvane::test {
namespace {

// Hex text of each message, so a failing comparison prints the bytes readably.
std::vector<std::string> asText(const std::vector<Bytes>& messages) {
    std::vector<std::string> out;
    for (const Bytes& m : messages) out.push_back(hex(m));
    return out;
}

using Texts = std::vector<std::string>;
// The answer the model gives to every block, the end marker included.
const std::string kAck = "F0 7E 7F 7F 00 F7";

TEST(DeviceModelTest, PackingMatchesTheWorkedExamples) {
    EXPECT_EQ(hex(DeviceModel::frame7e(0x11, {})), "F0 7E 7F 11 00 F7");
    // One byte 85 goes out as 05 plus a trailing 01 holding its high bit; the count 01 is the
    // length before packing.
    EXPECT_EQ(hex(DeviceModel::frame7e(0x04, hex("85"))), "F0 7E 7F 04 01 05 01 F7");
    // 81 02 FF: the high bits 1, 0, 1 give the trailing 05.
    EXPECT_EQ(hex(DeviceModel::frame7e(0x04, hex("81 02 FF"))), "F0 7E 7F 04 03 01 02 7F 05 F7");
    // Bytes are packed in groups of up to seven, each followed by a byte of their high bits with
    // the group's first byte highest: C0 A8 01 14 FF FF FF have high bits 1100111, which is 67;
    // the eighth byte 00 forms a group of its own, 00 00. The count 08 is the unpacked length.
    EXPECT_EQ(hex(DeviceModel::frame7e(0x34, hex("C0 A8 01 14 FF FF FF 00"))),
              "F0 7E 7F 34 08 40 28 01 14 7F 7F 7F 67 00 00 F7");

    EXPECT_EQ(hex(DeviceModel::unpack7e(hex("F0 7E 7F 04 03 01 02 7F 05 F7"))), "81 02 FF");
    EXPECT_EQ(hex(DeviceModel::unpack7e(hex("F0 7E 7F 34 08 40 28 01 14 7F 7F 7F 67 00 00 F7"))),
              "C0 A8 01 14 FF FF FF 00");
    // A message shorter than its count: a group without its high-bit byte is not read.
    EXPECT_EQ(hex(DeviceModel::unpack7e(hex("F0 7E 7F 21 0A 01 F7"))), "");
    EXPECT_EQ(hex(DeviceModel::unpack7e(hex("F0 7E 7F 21 0A 01 02 03 04 05 06 07 00 08 F7"))),
              "01 02 03 04 05 06 07");
    // A frame too short to hold a count unpacks to nothing.
    EXPECT_EQ(hex(DeviceModel::unpack7e(hex("F0 7E 7F"))), "");
}

TEST(DeviceModelTest, ReassemblesTheImageAndAcksEveryBlock) {
    DeviceModel d;
    d.image = hex("EE EE");  // left from an earlier download
    // Command 09 enters download mode, clears the image and gets no answer.
    EXPECT_EQ(asText(d.receive(hex("F0 7E 7F 09 00 F7"))), Texts{});
    EXPECT_TRUE(d.downloadMode);
    EXPECT_TRUE(d.image.empty());

    EXPECT_EQ(asText(d.receive(hex("F0 7E 7F 04 03 01 02 7F 05 F7"))), Texts{kAck});
    EXPECT_EQ(asText(d.receive(hex("F0 7E 7F 04 08 40 28 01 14 7F 7F 7F 67 00 00 F7"))), Texts{kAck});
    // A full block of 22 bytes with 80 and FF among them: four groups, 32 bytes.
    EXPECT_EQ(asText(d.receive(hex("F0 7E 7F 04 16 00 01 02 03 04 05 06 00 07 08 09 0A 0B 0C 0D 00 "
                                   "0E 0F 00 11 12 13 14 10 7F 01 F7"))),
              Texts{kAck});
    EXPECT_EQ(asText(d.receive(hex("F0 7E 7F 04 00 F7"))), Texts{kAck});  // end marker

    EXPECT_EQ(hex(d.image),
              "81 02 FF C0 A8 01 14 FF FF FF 00 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 80 11 12 13 14 "
              "FF");
    // The end marker, count 00, is acked but counted apart from the three data blocks; received
    // keeps every frame, the 09 included.
    EXPECT_EQ(d.blocks, 3);
    EXPECT_EQ(d.endMarkers, 1);
    EXPECT_EQ(d.received.size(), 5u);
    EXPECT_EQ(hex(d.received[4]), "F0 7E 7F 04 00 F7");
}

TEST(DeviceModelTest, AnswersRequestsFromItsState) {
    DeviceModel d;
    // Request 11 is answered under command 21 with the revision packed; the ten-byte revision
    // needs two groups, so 08 09 0A get their own high-bit byte.
    EXPECT_EQ(asText(d.receive(hex("F0 7E 7F 11 00 F7"))), Texts{"F0 7E 7F 21 06 01 02 10 23 00 4B 00 F7"});
    d.revision = hex("01 02 03 04 05 06 07 08 09 0A");
    EXPECT_EQ(asText(d.receive(hex("F0 7E 7F 11 00 F7"))),
              Texts{"F0 7E 7F 21 0A 01 02 03 04 05 06 07 00 08 09 0A 00 F7"});

    d.ip = {1, 2, 3, 4};
    EXPECT_EQ(asText(d.receive(hex("F0 7E 7F 33 00 F7"))), Texts{"F0 7E 7F 43 08 01 02 03 04 7F 7F 7F 07 00 00 F7"});
    d.hasMask = false;
    EXPECT_EQ(asText(d.receive(hex("F0 7E 7F 33 00 F7"))), Texts{"F0 7E 7F 43 04 01 02 03 04 00 F7"});

    d.options = 0x0B;
    // The 7D frames carry their data bytes as they are, with no count or packing.
    EXPECT_EQ(asText(d.receive(hex("F0 7D 7F 2C F7"))), Texts{"F0 7D 7F 2C 0B F7"});
    d.wendel = {1, 2, 5, 0x0D, 0x0B, 0};
    EXPECT_EQ(asText(d.receive(hex("F0 7D 7F 2D F7"))), Texts{"F0 7D 7F 2D 01 02 05 0D 0B 00 F7"});
}

TEST(DeviceModelTest, StoresSettingsWithoutAnswering) {
    DeviceModel d;
    // A 34 frame sets the address and, when eight bytes long, the mask too; the four-byte form
    // leaves the mask as it was.
    EXPECT_EQ(asText(d.receive(hex("F0 7E 7F 34 08 40 28 01 14 7F 7F 7F 67 00 00 F7"))), Texts{});
    EXPECT_EQ(d.ip, (std::array<std::uint8_t, 4>{192, 168, 1, 20}));
    EXPECT_EQ(d.mask, (std::array<std::uint8_t, 4>{255, 255, 255, 0}));
    EXPECT_EQ(asText(d.receive(hex("F0 7E 7F 34 04 0A 00 00 01 00 F7"))), Texts{});
    EXPECT_EQ(d.ip, (std::array<std::uint8_t, 4>{10, 0, 0, 1}));
    EXPECT_EQ(d.mask, (std::array<std::uint8_t, 4>{255, 255, 255, 0}));

    EXPECT_EQ(asText(d.receive(hex("F0 7E 7F 0A 01 05 00 F7"))), Texts{});
    EXPECT_EQ(d.gpio, 0x05);
    // The 7D setting frames write their bytes straight into options and wendel, unpacked and
    // unanswered.
    EXPECT_EQ(asText(d.receive(hex("F0 7D 7F 2E 05 F7"))), Texts{});
    EXPECT_EQ(d.options, 0x05);
    EXPECT_EQ(asText(d.receive(hex("F0 7D 7F 2F 01 02 05 0D 0B 00 F7"))), Texts{});
    EXPECT_EQ(d.wendel, (std::array<std::uint8_t, 6>{1, 2, 5, 0x0D, 0x0B, 0}));

    // Commands 03 and 32 get no answer; the two counters each reach one, and received holds all
    // seven frames.
    EXPECT_EQ(asText(d.receive(hex("F0 7E 7F 03 00 F7"))), Texts{});
    EXPECT_EQ(asText(d.receive(hex("F0 7E 7F 32 00 F7"))), Texts{});
    EXPECT_EQ(d.resets, 1);
    EXPECT_EQ(d.factoryResets, 1);
    EXPECT_EQ(d.received.size(), 7u);
}

TEST(DeviceModelTest, SilenceAndDroppedAcks) {
    DeviceModel d;
    d.dropAcks = 1;
    // dropAcks swallows the next ack only; the following block is acked again.
    EXPECT_EQ(asText(d.receive(hex("F0 7E 7F 04 01 05 01 F7"))), Texts{});
    EXPECT_EQ(asText(d.receive(hex("F0 7E 7F 04 01 05 01 F7"))), Texts{kAck});
    d.silent = true;
    // silent stops every answer, requests included, while blocks still append: the image holds all
    // three 85 bytes, including the block whose ack was dropped.
    EXPECT_EQ(asText(d.receive(hex("F0 7E 7F 04 01 05 01 F7"))), Texts{});
    EXPECT_EQ(asText(d.receive(hex("F0 7E 7F 11 00 F7"))), Texts{});
    EXPECT_EQ(hex(d.image), "85 85 85");  // a silent device still takes what arrives
    EXPECT_EQ(d.received.size(), 4u);
}

TEST(DeviceModelTest, FeedSplitsARawByteStreamIntoMessages) {
    DeviceModel d;
    const Bytes raw = hex("F8 F0 7E 7F 11 00 F7 FE 40 F0 7E 7F 33 F0 7D 7F 2C F7");
    // In three pieces, cut inside messages.
    auto r1 = d.feed(raw.data(), 4);
    auto r2 = d.feed(raw.data() + 4, 8);
    auto r3 = d.feed(raw.data() + 12, raw.size() - 12);
    EXPECT_EQ(asText(r1), Texts{});
    EXPECT_EQ(asText(r2), Texts{"F0 7E 7F 21 06 01 02 10 23 00 4B 00 F7"});
    EXPECT_EQ(asText(r3), Texts{"F0 7D 7F 2C 00 F7"});  // the unfinished 0x33 request was dropped
    EXPECT_EQ(asText(d.received), (Texts{"F0 7E 7F 11 00 F7", "F0 7D 7F 2C F7"}));
}

TEST(DeviceModelTest, MalformedMessagesForTheProgram) {
    EXPECT_EQ(hex(DeviceModel::truncated()), "F0 7E 7F 21 0A 01 F7");
    EXPECT_EQ(hex(DeviceModel::unterminated()), "F0 7E 7F 21 06 01 02");
    // oversized(n) makes an n-byte frame with count 7F, a single F7 at the end and no other byte
    // with its high bit set.
    const Bytes big = DeviceModel::oversized(200);
    ASSERT_EQ(big.size(), 200u);
    EXPECT_EQ(hex(Bytes(big.begin(), big.begin() + 5)), "F0 7E 7F 21 7F");
    EXPECT_EQ(big.back(), 0xF7);
    EXPECT_EQ(std::count(big.begin(), big.end(), 0xF7), 1);
    EXPECT_EQ(std::count_if(big.begin() + 1, big.end() - 1, [](std::uint8_t b) { return b & 0x80; }), 0);

    DeviceModel d;
    std::vector<Bytes> sent;
    d.send(big);  // no outlet: nothing happens
    d.outlet = [&](const Bytes& b) { sent.push_back(b); };
    // With an outlet set, send passes the bytes on unchanged.
    d.send(DeviceModel::truncated());
    EXPECT_EQ(asText(sent), Texts{"F0 7E 7F 21 0A 01 F7"});
}

}  // namespace
}  // namespace korvane::test
