// The monitor controllers' options (Vessa and Delka tabs) and the GPIO test keys, as the device
// sees them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>

#include "mainwindow/main.h"
#include "mainwindow/updating.h"
#include "support/setuptabs.h"

namespace korvane::test {
namespace {

using ::testing::ElementsAre;

class MonitorTabs : public SetupFixture {
protected:
    // Gathers the six option boxes into one value that can be compared as a whole.
    struct Boxes {
        bool nocenter, nolfe, norear, twoinputs, cue3, main14;
        bool operator==(const Boxes&) const = default;
    };
    Boxes boxes() {
        main& w = window();
        return {w.cbnocenter()->isChecked(), w.cbNoLFE()->isChecked(), w.cbnorear()->isChecked(),
                w.cb2x71()->isChecked(),     w.cbcue3()->isChecked(),  w.cbmain14()->isChecked()};
    }
};

TEST_F(MonitorTabs, BothReadButtonsRequestTheSetup) {
    // The tabs are switched first so that each read button is visible for the mouse click. Both
    // buttons send the same request.
    window().TabPanel1()->setCurrentIndex(3);
    QTest::mouseClick(window().kreadvessa(), Qt::LeftButton);
    window().TabPanel1()->setCurrentIndex(5);
    QTest::mouseClick(window().kreadvessa1(), Qt::LeftButton);
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2C F7", "F0 7D 7F 2C F7"));
}

TEST_F(MonitorTabs, EachVessaBoxSendsTheWholeByte) {
    main& w = window();
    w.cbnocenter()->setChecked(true);
    w.cbNoLFE()->setChecked(true);
    w.cbnorear()->setChecked(true);
    w.cb2x71()->setChecked(true);
    w.cbNoLFE()->setChecked(false);
    // Each change sends the full byte built from every Vessa box, not just the bit that changed.
    // From 01, 03, 07, 0F and 0D, the bits are nocenter 01, NoLFE 02, norear 04 and 2x71 08.
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2E 01 F7", "F0 7D 7F 2E 03 F7", "F0 7D 7F 2E 07 F7",
                                           "F0 7D 7F 2E 0F F7", "F0 7D 7F 2E 0D F7"));
    EXPECT_EQ(device.options, 0x0D);
}

TEST_F(MonitorTabs, DelkaByteIgnoresTheVessaBoxes) {
    main& w = window();
    w.cbnocenter()->setChecked(true);
    w.cb2x71()->setChecked(true);
    // Drops the Vessa messages. The Delka byte that follows holds only main14 (02) and cue3 (01),
    // leaving out the Vessa bits set above.
    takeReceived();
    w.cbmain14()->setChecked(true);
    w.cbcue3()->setChecked(true);
    w.cbmain14()->setChecked(false);
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2E 02 F7", "F0 7D 7F 2E 03 F7", "F0 7D 7F 2E 01 F7"));
}

TEST_F(MonitorTabs, ClickingABoxSendsItsSetting) {
    window().TabPanel1()->setCurrentIndex(3);
    // A real mouse click, rather than setChecked, checks the box and sends the byte.
    QTest::mouseClick(window().cbnocenter(), Qt::LeftButton);
    EXPECT_TRUE(window().cbnocenter()->isChecked());
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2E 01 F7"));
}

// A reply fills both tabs and is never sent back; the flag is clear again afterwards.
TEST_F(MonitorTabs, ReplyIsShownWithoutEcho) {
    struct Case {
        const char* reply;
        Boxes expected;
    };
    // Per the rows, byte 4 sets the Vessa boxes from bits 01 to 08 and the Delka boxes cue3 and
    // main14 from bits 01 and 02. For example, 0B checks everything except norear.
    const Case cases[] = {
        {"F0 7D 7F 2C 0B F7", {true, true, false, true, true, true}},
        {"F0 7D 7F 2C 00 F7", {false, false, false, false, false, false}},
        {"F0 7D 7F 2C 75 F7", {true, false, true, false, true, false}},  // high bits ignored
        {"F0 7D 7F 2C 0F 7F 7F F7", {true, true, true, true, true, true}},  // further bytes ignored
    };
    for (const Case& c : cases) {
        deliver(hex(c.reply));
        EXPECT_EQ(boxes(), c.expected) << c.reply;
        // wendelupdate is the flag that is set while a reply is shown; it must be clear again once
        // the reply has been handled.
        EXPECT_FALSE(window().wendelupdate) << c.reply;
        EXPECT_THAT(receivedHex(), ElementsAre()) << c.reply;
    }
    // The boxes still send after a reply.
    window().cb2x71()->setChecked(false);
    // The last reply was 0F, so clearing 2x71 sends 07. This shows the boxes send from their
    // current states.
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2E 07 F7"));
}

TEST_F(MonitorTabs, HighBitsOfTheOptionByteAreIgnored) {
    // A 128-byte block with F5 at byte 4 gives the same boxes as 75, because only the low bits
    // count.
    MemoryBlock reply(128);
    reply.setByte(4, 0xF5);
    window().Updvessasu(reply);
    EXPECT_EQ(boxes(), (Boxes{true, false, true, false, true, false}));
    EXPECT_THAT(receivedHex(), ElementsAre());
}

TEST_F(MonitorTabs, ReadShowsWhatTheDeviceHolds) {
    // Per the expected boxes, 06 checks NoLFE and norear on the Vessa tab and main14 on the Delka
    // tab.
    device.options = 0x06;
    window().kreadvessa_Action();
    poll();
    EXPECT_EQ(boxes(), (Boxes{false, true, true, false, false, true}));
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2C F7"));
}

TEST_F(MonitorTabs, FlagIsClearedEvenWhenTheReplyCannotBeRead) {
    // With byte 4 missing, reading the reply throws, yet the flag is still cleared.
    MemoryBlock tooShort{0xF0, 0x7D, 0x7F, 0x2C};
    EXPECT_THROW(window().Updvessasu(tooShort), OutOfBoundsException);
    EXPECT_FALSE(window().wendelupdate);
}

TEST_F(MonitorTabs, UpdatingScopeClearsTheFlagOnEveryWayOut) {
    bool flag = false;
    try {
        // The scope sets the flag when it is created and clears it when it is destroyed, including
        // while an exception unwinds.
        UpdatingScope scope(flag);
        EXPECT_TRUE(flag);
        throw std::runtime_error("boom");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(flag);
}

class GpioTest : public SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        // The GPIO keys are on tab 3, and that tab must be current so the mouse clicks land on
        // them.
        window().TabPanel1()->setCurrentIndex(3);
    }
    void press(tqkey* key) { QTest::mouseClick(key, Qt::LeftButton); }
};

TEST_F(GpioTest, KeysShowTheirNumbers) {
    // The seven output keys are captioned 1 to 7, and the eight input keys 1 to 8.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(window().led(i)->caption, QString::number(i + 1));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(window().led2(i)->caption, QString::number(i + 1));
}

TEST_F(GpioTest, EachPressTogglesOneKeyAndSendsAllSeven) {
    press(window().led(0));
    EXPECT_TRUE(window().led(0)->lit);
    press(window().led(6));
    press(window().led(0));
    EXPECT_FALSE(window().led(0)->lit);
    EXPECT_TRUE(window().led(6)->lit);
    // Each press toggles one key and sends the state of all seven. Key 1 is 01 and key 7 is 40, so
    // 01, then 41, then 40. The device ends up holding 40.
    EXPECT_THAT(receivedHex(),
                ElementsAre("F0 7E 7F 0A 01 01 00 F7", "F0 7E 7F 0A 01 41 00 F7", "F0 7E 7F 0A 01 40 00 F7"));
    EXPECT_EQ(device.gpio, 0x40);
}

TEST_F(GpioTest, InputKeysDoNothing) {
    // Pressing the input keys lights none of them and sends nothing.
    for (int i = 0; i < 8; ++i) press(window().led2(i));
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(window().led2(i)->lit);
    EXPECT_THAT(receivedHex(), ElementsAre());
}

}  // namespace
}  // namespace korvane::test
