// The setup family on the wire: requests, settings and how replies are recognised and labelled.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mainwindow/main.h"
#include "midi/midi7d.h"
#include "midi/midiio.h"
#include "support/setuptabs.h"

namespace korvane::test {
namespace {

using ::testing::ElementsAre;

class SetupFamily : public SetupFixture {};

TEST_F(SetupFamily, RequestIsFiveBytesWithTheDeviceId) {
    midi7d::cmd7d(0x2C);
    midi7d::cmd7d(0x2D);
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2C F7", "F0 7D 7F 2D F7"));
}

TEST_F(SetupFamily, SettingCarriesItsPayloadUnpackedBetweenCommandAndEnd) {
    midi7d::midistring7d(QByteArray(1, '\x05'), 0x2E);
    midi7d::midistring7d(QByteArray(), 0x2E);
    midi7d::midistring7d(QByteArray("\x01\x02\x05\x0D\x0B\x00", 6), 0x2F);
    EXPECT_THAT(receivedHex(),
                ElementsAre("F0 7D 7F 2E 05 F7", "F0 7D 7F 2E F7", "F0 7D 7F 2F 01 02 05 0D 0B 00 F7"));
}

// Replies the program only labels: the label, and no change on the setup tabs.
TEST_F(SetupFamily, OtherRepliesAreOnlyLabelled) {
    struct Case {
        std::uint8_t cmd;
        const char* label;
    };
    const Case cases[] = {
        {0x0B, "nv ram 1"},
        {0x0E, "trim 9-16"},
        {0x0F, "Midi 7d"},
        {0x38, "Configu"},
        {0x11, "Unrecognised midi data - 11"},
        {0x05, "Unrecognised midi data - 5"},
        {0x3A, "Unrecognised midi data - 3A"},
        {0x2E, "Unrecognised midi data - 2E"},
    };
    for (const Case& c : cases) {
        MemoryBlock mb(128);
        for (std::size_t i = 0; i < 10; ++i) mb.setByte(i, 0x7F);  // all bits set: would tick every box
        mb.setByte(0, 0xF0);
        mb.setByte(1, 0x7D);
        mb.setByte(3, c.cmd);
        mb.setByte(10, 0xF7);
        EXPECT_EQ(midi7d::parsemidi7d(mb, 11), QString::fromLatin1(c.label)) << std::hex << int(c.cmd);
    }
    EXPECT_FALSE(window().cbnocenter()->isChecked());
    EXPECT_FALSE(window().kwmono(2)->lit);
    EXPECT_EQ(window().puwendel()->currentIndex(), 0);
    EXPECT_THAT(receivedHex(), ElementsAre());
}

// Through the input path: the monitor row carries the label, and the tabs take the reply.
TEST_F(SetupFamily, SetupRepliesReachTheTabsAndTheMonitor) {
    port().setvisible(true);
    deliver(hex("F0 7D 7F 2C 0B F7"));
    EXPECT_TRUE(window().cbnocenter()->isChecked());
    ASSERT_GE(port().eListin()->rowCount(), 1);
    EXPECT_EQ(port().eListin()->row(0), QStringLiteral("parsesysx: F0 7D 7F 2C 0B F7 vessa(delka) su "));

    deliver(hex("F0 7D 7F 2D 01 02 06 0F 0F 00 F7"));
    EXPECT_TRUE(window().kwmono(6)->lit);
    EXPECT_EQ(window().puwendel()->currentIndex(), 2);
    EXPECT_EQ(port().eListin()->row(0),
              QStringLiteral("parsesysx: F0 7D 7F 2D 01 02 06 0F 0F 00 F7 wendel su "));
}

}  // namespace
}  // namespace korvane::test
