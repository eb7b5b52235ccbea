// The Set IP tab: reading the address and mask from the device, and the message "Set" sends for
// the texts of the two fields.
#include <gtest/gtest.h>

#include "mainwindow/main.h"
#include "support/fixture.h"

namespace korvane::test {
namespace {

// Each test starts with a device connected and then empties the log of received messages, so later
// checks see only the messages that the test itself causes.
class SetIp : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        startWithDevice();
        takeReceived();
    }
};

// Before any reply, Set is disabled, so the click on it has to send nothing at all.
TEST_F(SetIp, BeforeAnyReplyOnlyReadCanBePressed) {
    EXPECT_TRUE(window().kreadip()->isEnabled());
    EXPECT_FALSE(window().ksetip()->isEnabled());
    EXPECT_FALSE(window().ipaddr()->isEnabled());
    EXPECT_FALSE(window().ipmask()->isEnabled());
    window().ksetip()->click();
    EXPECT_TRUE(takeReceived().empty());
}

TEST_F(SetIp, ReadAsksTheDeviceAndItsReplyFillsTheFields) {
    // With no mask in the reply, only the address field is filled and the mask field stays
    // disabled. The Set message then takes the shorter form, with 04 after 34 instead of 08.
    device.hasMask = false;
    window().kreadip()->click();
    EXPECT_EQ(takeReceived(), std::vector<Bytes>{hex("F0 7E 7F 33 00 F7")});
    // poll lets the simulated device answer the read, and that answer is what fills the fields.
    poll();
    EXPECT_EQ(window().ipaddr()->text(), "192.168.1.20");
    EXPECT_TRUE(window().ksetip()->isEnabled());
    EXPECT_FALSE(window().ipmask()->isEnabled());

    window().ksetip()->click();
    EXPECT_EQ(takeReceived(), std::vector<Bytes>{hex("F0 7E 7F 34 04 40 28 01 14 0C F7")});

    device.hasMask = true;
    window().kreadip()->click();
    poll();
    EXPECT_EQ(window().ipmask()->text(), "255.255.255.0");
    // Drops the read request so that the next check holds only the message Set sends.
    takeReceived();
    window().ksetip()->click();
    EXPECT_EQ(takeReceived(), std::vector<Bytes>{hex("F0 7E 7F 34 08 40 28 01 14 7F 7F 7F 67 00 00 F7")});

    // A later reply without a mask leaves the mask field enabled, so it is still sent.
    device.hasMask = false;
    // The device now holds a different mask, but the reply carries none, so the field keeps its
    // earlier text. Set therefore repeats the previous message.
    device.mask = {255, 255, 0, 0};
    window().kreadip()->click();
    poll();
    takeReceived();
    window().ksetip()->click();
    EXPECT_EQ(takeReceived(), std::vector<Bytes>{hex("F0 7E 7F 34 08 40 28 01 14 7F 7F 7F 67 00 00 F7")});
}

TEST_F(SetIp, FieldsBecomeOneByteEach) {
    struct Case {
        const char* address;
        const char* mask;  // nullptr: the mask field stays disabled
        const char* message;
    };
    // Per the rows, the rules are these. Leading zeros and blanks around a field change nothing. A
    // missing field becomes 0. A fifth field is dropped. A field without leading digits becomes 0.
    // Text after a field's leading digits is dropped, so "12abc" reads as 12.
    const Case cases[] = {
        {"192.168.1.20", nullptr, "F0 7E 7F 34 04 40 28 01 14 0C F7"},
        {"192.168.1.20", "255.255.255.0", "F0 7E 7F 34 08 40 28 01 14 7F 7F 7F 67 00 00 F7"},
        {"192.168.1.20", "255.255.255.000", "F0 7E 7F 34 08 40 28 01 14 7F 7F 7F 67 00 00 F7"},
        {"010.001.002.200", nullptr, "F0 7E 7F 34 04 0A 01 02 48 01 F7"},
        {"10.1.2.200", nullptr, "F0 7E 7F 34 04 0A 01 02 48 01 F7"},
        {"192.168.1", nullptr, "F0 7E 7F 34 04 40 28 01 00 0C F7"},
        {"1.2.3.4.5", nullptr, "F0 7E 7F 34 04 01 02 03 04 00 F7"},
        {"abc.2.3.4", nullptr, "F0 7E 7F 34 04 00 02 03 04 00 F7"},
        {"192 . 168 .1.20", nullptr, "F0 7E 7F 34 04 40 28 01 14 0C F7"},
        {"", nullptr, "F0 7E 7F 34 04 00 00 00 00 00 F7"},
        {"12abc.7x. 9.  4", nullptr, "F0 7E 7F 34 04 0C 07 09 04 00 F7"},
        // Outside 0 to 255: the low 8 bits of the number.
        {"256.300.-1.1000", nullptr, "F0 7E 7F 34 04 00 2C 7F 68 03 F7"},
        {"99999999999.1.1.1", nullptr, "F0 7E 7F 34 04 7F 01 01 01 08 F7"},
    };
    for (const Case& c : cases) {
        window().ipaddr()->setText(c.address);
        // A disabled mask field still holds a valid mask text, which shows that only the enabled
        // state decides whether the mask goes into the message.
        window().ipmask()->setText(c.mask ? c.mask : "255.255.255.000");
        window().ipmask()->setEnabled(c.mask != nullptr);
        // Set is enabled directly so that each row sends without a prior read.
        window().ksetip()->setEnabled(true);
        window().ksetip()->click();
        EXPECT_EQ(takeReceived(), std::vector<Bytes>{hex(c.message)}) << c.address << " / " << (c.mask ? c.mask : "-");
    }
}

}  // namespace
}  // namespace korvane::test
