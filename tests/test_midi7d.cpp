// The setup family on the wire: requests, settings and how replies are recognised and labelled.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>
#include <string>

#include "app/tqkey.h"
#include "mainwindow/main.h"
#include "midi/midi7d.h"
#include "midi/midiio.h"
#include "support/protocolsupport.h"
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

// What the setup tabs show, in one comparable line.
std::string tabs(main& w) {
    std::string t;
    for (QCheckBox* box : {w.cbnocenter(), w.cbNoLFE(), w.cbnorear(), w.cb2x71(), w.cbcue3(), w.cbmain14()})
        t += box->isChecked() ? '1' : '0';
    t += " link " + std::to_string(w.eewendel) + " config " + std::to_string(w.fwendel) + " format " +
         std::to_string(w.speakformat) + " popup " + std::to_string(w.puwendel()->currentIndex()) + " keys ";
    for (int m : {2, 5, 6, 9}) t += w.kwmono(m)->lit ? '1' : '0';
    t += " mutes ";
    QTableWidget* list = w.lb_wendel();
    for (int r = 0; r < 8; ++r) t += list->item(r, 3)->checkState() == Qt::Checked ? '1' : '0';
    t += " names";
    for (int r = 0; r < 8; ++r) t += ' ' + list->item(r, 1)->text().toStdString();
    return t + " caption " + w.krearsw()->caption.toStdString();
}

// A setup reply is applied only when it carries, before its F7, every value its handler reads:
// a short one (a unit that answers short, or a loopback port such as ALSA's "Midi Through"
// returning the program's own requests) leaves the tabs as they are and schedules no echo, so no
// F7 ever ends up inside a setting.
TEST_F(SetupFamily, ShortSetupRepliesChangeNothingAndFullOnesApply) {
    device.silent = true;
    deliver(hex("F0 7D 7F 2C 05 F7"));
    deliver(hex("F0 7D 7F 2D 00 01 06 0E 07 00 F7"));  // configuration 1: echoed once
    tick(2);
    receivedHex();
    const std::string before = tabs(window());

    const char* const shortReplies[] = {
        "F0 7D 7F 2C F7",              // no value: also the program's own request, looped back
        "F0 7D 7F 2D F7",              // likewise
        "F0 7D 7F 2D 01 02 F7",        // two values: the F7 would be the format
        "F0 7D 7F 2D 01 02 05 0D F7",  // four of five
    };
    for (const char* reply : shortReplies) {
        deliver(hex(reply));
        EXPECT_EQ(tabs(window()), before) << reply;
        EXPECT_EQ(window().wendeldcmd, 0) << reply;
        tick(2);
        EXPECT_THAT(receivedHex(), ElementsAre()) << reply;
    }

    // A real-time byte that the MIDI library packs inside the message, where the link and the
    // format go back to the unit as they are.
    feed("F0 7D 7F 2D / F8 02 05 0D / 0B 00 F7 00");
    EXPECT_EQ(tabs(window()), before);
    tick(2);
    EXPECT_THAT(receivedHex(), ElementsAre());

    // Full replies, the fifth value just before the F7 included, apply as they always did.
    deliver(hex("F0 7D 7F 2C 0A F7"));
    deliver(hex("F0 7D 7F 2D 01 02 05 0D 0B F7"));
    EXPECT_EQ(tabs(window()), "010101 link 1 config 2 format 5 popup 2 keys 0100 mutes 01000010 names L Top F R Top F "
                              "L Top B R Top B LBassX RBassX L Back R Back caption Surround Bass Extension");
    tick(2);
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2F 01 02 05 0D 0B 00 F7", "F0 7D 7F 2D F7"));
}

}  // namespace
}  // namespace korvane::test
