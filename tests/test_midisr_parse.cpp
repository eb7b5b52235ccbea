// The receiving half: assembling system-exclusive messages from input blocks, the replies that
// write into the main window, acknowledgements, and the rows of "Input Events".
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include "mainwindow/main.h"
#include "midi/midiio.h"
#include "midi/midisr.h"
#include "support/fixture.h"
#include "support/protocolsupport.h"

namespace korvane::test {
namespace {

class Parse : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        startWithDevice();
        takeReceived();
    }
    QStringList inputRows() { return rows(*port().eListin()); }
    void openPortWindow() { port().setvisible(true); }
};

TEST_F(Parse, RevisionReplyWithMainRevisionFillsBothLabels) {
    openPortWindow();
    feed("F0 7E 7F 21 / 0A 01 02 03 / 04 05 06 07 / 00 08 09 0A / 00 F7 00 00");
    EXPECT_EQ(window().corerev()->text(), "Core 03.04 Build 05.06 HW 01.02");
    EXPECT_EQ(window().mainrev()->text(), "Main 07.08 Build 09.0A");
    EXPECT_EQ(inputRows(), QStringList{"parsesysx: F0 7E 7F 21 0A 01 02 03 04 05 06 07 00 08 09 0A 00 F7  revision data "});
}

TEST_F(Parse, RevisionReplyWithCoreRevisionOnlyEmptiesMainRevision) {
    feed("F0 7E 7F 21 / 0A 01 02 03 / 04 05 06 07 / 00 08 09 0A / 00 F7 00 00");
    feed("F0 7E 7F 21 / 06 01 02 10 / 23 00 4B 00 / F7 00 00 00");
    EXPECT_EQ(window().corerev()->text(), "Core 10.23 Build 00.4B HW 01.02");
    EXPECT_EQ(window().mainrev()->text(), "");
}

TEST_F(Parse, ReplyFromTheDeviceArrivesThroughTheInputPort) {
    device.revision = hex("01 02 03 04 05 06 07 08 09 8A");
    window().kreadeprom()->click();
    poll();
    EXPECT_EQ(window().corerev()->text(), "Core 03.04 Build 05.06 HW 01.02");
    EXPECT_EQ(window().mainrev()->text(), "Main 07.08 Build 09.8A");
}

TEST_F(Parse, IpReplyWithoutMaskLeavesTheMaskFieldAlone) {
    openPortWindow();
    feed("F0 7E 7F 43 / 04 01 02 03 / 04 00 F7 00");
    EXPECT_EQ(window().ipaddr()->text(), "1.2.3.4");
    EXPECT_TRUE(window().ipaddr()->isEnabled());
    EXPECT_TRUE(window().ksetip()->isEnabled());
    EXPECT_EQ(window().ipmask()->text(), "255.255.255.000");
    EXPECT_FALSE(window().ipmask()->isEnabled());
    EXPECT_EQ(inputRows(), QStringList{"parsesysx: F0 7E 7F 43 04 01 02 03 04 00 F7 IP Address "});
}

TEST_F(Parse, IpReplyWithMaskEnablesAndFillsTheMaskField) {
    feed("F0 7E 7F 43 / 08 01 02 03 / 04 7F 7F 7F / 07 00 00 F7");
    EXPECT_EQ(window().ipaddr()->text(), "1.2.3.4");
    EXPECT_EQ(window().ipmask()->text(), "255.255.255.0");
    EXPECT_TRUE(window().ipmask()->isEnabled());
}

// What the Connect and Set IP tabs show of the device's replies.
struct Shown {
    QString corerev, mainrev, ipaddr, ipmask;
    bool ipaddrOn, ipmaskOn, setOn;
    bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << s.corerev.toStdString() << " | " << s.mainrev.toStdString() << " | " << s.ipaddr.toStdString()
              << (s.ipaddrOn ? " on" : " off") << " | " << s.ipmask.toStdString() << (s.ipmaskOn ? " on" : " off")
              << " | Set " << (s.setOn ? "on" : "off");
}

// A reply fills a field only from the values its count names, each group whole with its high-bit
// byte, before its F7: one that ends before them changes nothing there, whatever the F7 and the
// bytes behind it would read as. The monitor still lists it.
TEST_F(Parse, ShortRepliesChangeNoFieldAndWholeOnesFillThem) {
    const auto shown = [this] {
        main& w = window();
        return Shown{w.corerev()->text(),   w.mainrev()->text(),    w.ipaddr()->text(),  w.ipmask()->text(),
                     w.ipaddr()->isEnabled(), w.ipmask()->isEnabled(), w.ksetip()->isEnabled()};
    };
    const auto arrive = [this](const char* text) {
        midi->sendToProgram(deviceIn, hex(text));
        poll();
    };
    openPortWindow();
    arrive("F0 7E 7F 21 0A 01 02 03 04 05 06 07 00 08 09 0A 00 F7");
    arrive("F0 7E 7F 43 08 01 02 03 04 7F 7F 7F 07 00 00 F7");
    const Shown whole{"Core 03.04 Build 05.06 HW 01.02", "Main 07.08 Build 09.0A", "1.2.3.4", "255.255.255.0",
                      true, true, true};
    ASSERT_EQ(shown(), whole);

    const char* const shortReplies[] = {
        "F0 7E 7F 43 04 F7",                       // the address, not one value of it
        "F0 7E 7F 43 F7",                          // not even a count
        "F0 7E 7F 43 04 40 28 01 14 F7",           // the group's high-bit byte missing
        "F0 7E 7F 43 08 05 06 07 08 00 F7",        // the mask named but not carried
        "F0 7E 7F 43 02 0A 01 00 F7",              // two of the address's four values
        "F0 7E 7F 21 06 01 F7",                    // one of six revision values
        "F0 7E 7F 21 0A 01 02 10 23 00 4B 00 F7",  // ten named, six carried
    };
    for (const char* reply : shortReplies) {
        SCOPED_TRACE(reply);
        arrive(reply);
        EXPECT_EQ(shown(), whole);
        EXPECT_EQ(inputRows().value(0).left(11 + 3 * int(hex(reply).size())),
                  "parsesysx: " + QString(reply) + " ");
    }

    arrive("F0 7E 7F 21 06 01 02 10 23 00 4B 00 F7");
    EXPECT_EQ(window().corerev()->text(), "Core 10.23 Build 00.4B HW 01.02");
    EXPECT_EQ(window().mainrev()->text(), "");
}

// Only a reply that names eight values carries a mask: bytes behind a four-value reply's values
// are no mask, and "Set" then sends the address alone.
TEST_F(Parse, BytesBehindTheNamedValuesAreNoMask) {
    midi->sendToProgram(deviceIn, hex("F0 7E 7F 43 04 01 02 03 04 00 11 22 F7"));
    poll();
    EXPECT_EQ(window().ipaddr()->text(), "1.2.3.4");
    EXPECT_TRUE(window().ksetip()->isEnabled());
    EXPECT_EQ(window().ipmask()->text(), "255.255.255.000");
    EXPECT_FALSE(window().ipmask()->isEnabled());
    takeReceived();
    window().ksetip()->click();
    EXPECT_EQ(takeReceived(), std::vector<Bytes>{hex("F0 7E 7F 34 04 01 02 03 04 00 F7")});
}

TEST_F(Parse, AcknowledgementOnlyCountsWhileNoDownloadRuns) {
    openPortWindow();
    port().cback()->setChecked(true);
    feed("F0 7E 7F 7F / 00 F7 00 00");
    EXPECT_EQ(port().ackcnt, 1);
    EXPECT_EQ(port().ackcount()->text(), "1");
    EXPECT_TRUE(inputRows().isEmpty());
    EXPECT_EQ(rows(*port().eListout()), QStringList{"ack"});
    EXPECT_TRUE(takeReceived().empty());
}

TEST_F(Parse, AcknowledgementSendsTheNextBlockWhileADownloadRuns) {
    ImageFiles files;
    window().f = files.write("a.bin", hex("01 02 03"));
    window().File2stream();
    midisr::values().downfw = true;
    device.silent = true;
    feed("F0 7E 7F 7F / 00 F7 00 00");
    EXPECT_EQ(port().ackcnt, 1);
    EXPECT_EQ(takeReceived(), std::vector<Bytes>{hex("F0 7E 7F 04 03 01 02 03 00 F7")});
    EXPECT_TRUE(inputRows().isEmpty());
}

TEST_F(Parse, MessagesSplitAcrossBlocksAreParsedOnceAtTheirEnd) {
    openPortWindow();
    feed("F0 7E 7F 7F / 00 F7 00 00");
    EXPECT_EQ(port().ackcnt, 1);
    // The 0xF7 as byte 0 of a block of its own reaches the parser as a system-common status.
    feed("F0 7E 7F 21 / 06 01 02 10 / 23 00 4B 00 / F7 00 00 00");
    EXPECT_EQ(window().corerev()->text(), "Core 10.23 Build 00.4B HW 01.02");
    EXPECT_EQ(inputRows(), QStringList{"parsesysx: F0 7E 7F 21 06 01 02 10 23 00 4B 00 F7  revision data "});
    EXPECT_EQ(port().ackcnt, 1);
}

TEST_F(Parse, ABlockStartingWithF0DiscardsAnUnfinishedMessage) {
    feed("F0 7E 7F 21 / 06 01 02 10 / F0 7E 7F 7F / 00 F7 00 00");
    EXPECT_EQ(window().corerev()->text(), "?.?");
    EXPECT_EQ(port().ackcnt, 1);
}

// PortMidi's accumulator can leave bytes of a SysEx cut short in front of the next one. Over the
// kernel path a cut SysEx never gives this form (see kernelpath.h), but PortMidi's own code can:
// the assembler takes it as one message, here a revision reply of garbage, and the
// acknowledgement inside it is lost.
TEST_F(Parse, StaleBytesInFrontOfASysExAreTakenAsPartOfTheMessageBefore) {
    openPortWindow();
    const QString corerev = window().corerev()->text();
    feed("F0 7E 7F 21 / 06 01 F0 7E / 7F 7F 00 F7");
    EXPECT_EQ(window().corerev()->text(), corerev);  // status bytes are no revision values
    EXPECT_EQ(port().ackcnt, 0);
    EXPECT_EQ(inputRows(), QStringList{"parsesysx: F0 7E 7F 21 06 01 F0 7E 7F 7F 00 F7  revision data "});
    feed("F0 7E 7F 7F / 00 F7 00 00");
    EXPECT_EQ(port().ackcnt, 1);
}

// Over the kernel path a clock byte packed into a long SysEx before a note cut it stays in front
// of the next SysEx: the block no longer begins with F0, so that message is lost, and the next
// one is whole again.
TEST_F(Parse, AClockByteInFrontOfASysExLosesThatMessage) {
    openPortWindow();
    feed("F8 F0 7E 7F / 7F 00 F7 00");
    EXPECT_EQ(port().ackcnt, 0);
    EXPECT_EQ(inputRows(), QStringList{"realtime: F8 F0 7E 7F "});
    feed("F0 7E 7F 7F / 00 F7 00 00");
    EXPECT_EQ(port().ackcnt, 1);
}

TEST_F(Parse, BlocksBeforeTheFirstF0AreDropped) {
    openPortWindow();
    feed("7E 7F 7F 00 / F7 00 00 00 / 00 F7 00 00");
    EXPECT_EQ(port().ackcnt, 0);
    EXPECT_TRUE(inputRows().isEmpty());
}

TEST_F(Parse, AFurtherEndByteBehindAMessageParsesItAgainWithTheLargerCount) {
    feed("F0 7E 7F 7F / 00 F7 00 00 / F7 00 00 00");
    EXPECT_EQ(port().ackcnt, 2);
}

TEST_F(Parse, AMessageThatOutgrowsTheBufferIsNeverParsedAndTheNextOneIs) {
    openPortWindow();
    // 128 bytes with the 0xF7 last: still fits and is parsed.
    Bytes fits = hex("F0 7E 7F 2F 00");
    fits.resize(127, 0x11);
    fits.push_back(0xF7);
    feed(fits);
    ASSERT_EQ(inputRows().size(), 1);
    EXPECT_TRUE(inputRows()[0].endsWith("11 F7  ")) << inputRows()[0].toStdString();

    // 129 bytes: the 0xF7 cannot be stored; 300 bytes: neither.
    for (std::size_t length : {129u, 300u}) {
        Bytes tooLong = hex("F0 7E 7F 7F 00");
        tooLong.resize(length - 1, 0x22);
        tooLong.push_back(0xF7);
        feed(tooLong);
        feed("F7 00 00 00");
        EXPECT_EQ(port().ackcnt, 0) << length;
        EXPECT_EQ(midisr::values().sysxlen, 128) << length;
    }
    EXPECT_EQ(inputRows().size(), 1);

    feed("F0 7E 7F 7F / 00 F7 00 00");
    EXPECT_EQ(port().ackcnt, 1);
}

TEST_F(Parse, RowsOfSystemExclusiveMessagesByIdByte) {
    openPortWindow();
    struct Case {
        const char* message;
        QString row;  // empty: no row
    };
    const Case cases[] = {
        {"F0 00 7F 21 06 01 02 10 23 00 4B 00 F7", ""},
        {"F0 7E 7F 7E 00 F7", ""},
        {"F0 7E 7F 2F 00 F7", "parsesysx: F0 7E 7F 2F 00 F7  "},
        {"F0 7E 7F 25 00 F7", "parsesysx: F0 7E 7F 25 00 F7  unit config "},
        {"F0 7E 7F 2E 00 F7", "parsesysx: F0 7E 7F 2E 00 F7 Front panel LED data "},
        {"F0 7F 7F 01 01 F7", "parsesysx: F0 7F 7F 01 01 F7  Full Position"},
        {"F0 7F 7F 06 01 F7", "parsesysx: F0 7F 7F 06 01 F7  Midi Command"},
        {"F0 7F 7F 07 01 F7", "parsesysx: F0 7F 7F 07 01 F7  Midi Tally"},
        {"F0 7F 7F 02 01 F7", "parsesysx: F0 7F 7F 02 01 F7 "},
        {"F0 41 10 42 12 F7", "parsesysx: F0 41 10 42 12 F7 "},
        {"F0 F7", "parsesysx: F0 F7 "},
    };
    for (const Case& c : cases) {
        port().kclear_Action();
        feed(c.message);
        EXPECT_EQ(inputRows(), c.row.isEmpty() ? QStringList{} : QStringList{c.row}) << c.message;
    }
}

TEST_F(Parse, SetupFamilyRowCarriesTheLabelOfItsParser) {
    openPortWindow();
    feed("F0 7D 7F 11 / F7 00 00 00");
    EXPECT_EQ(inputRows(), QStringList{"parsesysx: F0 7D 7F 11 F7 Unrecognised midi data - 11 "});
    port().kclear_Action();
    feed("F0 7D 7F 0F / F7 00 00 00");
    EXPECT_EQ(inputRows(), QStringList{"parsesysx: F0 7D 7F 0F F7 Midi 7d "});
}

TEST_F(Parse, RowsOfChannelAndRealTimeEventsWhetherOrNotTheWindowIsOpen) {
    struct Case {
        const char* block;
        QString row;
    };
    const Case cases[] = {
        {"80 40 00 00", "note off: 80 40 00 00 "},
        {"8F 40 00 00", "note off: 8F 40 00 00 "},
        {"90 40 7F 00", ""},
        {"9F 40 7F 00", ""},
        {"A3 40 10 00", "poly key pressure: A3 40 10 00 "},
        {"B0 07 64 00", "control change: B0 07 64 00 "},
        {"C1 05 00 00", "program change: C1 05 00 00 "},
        {"D2 30 00 00", "Channel Pressure: D2 30 00 00 "},
        {"EF 00 40 00", "Pitch Wheel: EF 00 40 00 "},
        {"F8 00 00 00", "realtime: F8 00 00 00 "},
        {"FF 00 00 00", "realtime: FF 00 00 00 "},
        {"F1 10 00 00", ""},
        {"F2 10 20 00", ""},
        {"F6 00 00 00", ""},
    };
    for (bool open : {false, true}) {
        port().setvisible(open);
        for (const Case& c : cases) {
            port().kclear_Action();
            feed(c.block);
            EXPECT_EQ(inputRows(), c.row.isEmpty() ? QStringList{} : QStringList{c.row}) << c.block;
        }
    }
}

TEST_F(Parse, RepliesUpdateTheWindowButAddRowsOnlyWhileThePortWindowIsOpen) {
    feed("F0 7E 7F 21 / 06 01 02 10 / 23 00 4B 00 / F7 00 00 00");
    EXPECT_EQ(window().corerev()->text(), "Core 10.23 Build 00.4B HW 01.02");
    EXPECT_TRUE(inputRows().isEmpty());
    openPortWindow();
    feed("F0 7E 7F 43 / 04 01 02 03 / 04 00 F7 00");
    EXPECT_EQ(inputRows().size(), 1);
    port().setvisible(false);
    feed("F0 7E 7F 43 / 04 01 02 03 / 04 00 F7 00");
    EXPECT_EQ(inputRows().size(), 1);
}

TEST_F(Parse, NewestRowStandsOnTop) {
    openPortWindow();
    feed("B0 07 64 00");
    feed("F0 7E 7F 2F / 00 F7 00 00");
    EXPECT_EQ(inputRows(), (QStringList{"parsesysx: F0 7E 7F 2F 00 F7  ", "control change: B0 07 64 00 "}));
}

}  // namespace
}  // namespace korvane::test
