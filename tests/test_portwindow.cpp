// The MIDI port window driven as a user and the program drive it: port choosers, input polling,
// traffic monitor, acknowledgement counter and test sender, over the virtual host and the device
// model behind it.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "app/config.h"
#include "app/tqsr.h"
#include "mainwindow/main.h"
#include "midi/midiio.h"
#include "midi/midiports.h"
#include "midi/miditimer.h"
#include "midi/portmidihost.h"
#include "midi/midisr.h"
#include "support/fixture.h"
#include "support/protocolsupport.h"

namespace korvane::test {
namespace {

// Fixture helpers for the port window tests: starting the program, choosing ports by device index,
// reading chooser and monitor rows, catching the blocks of one poll and recording chooser signals.
// record() and events() form a pair: record() clears the earlier record and connects, and events()
// disconnects and hands back what was caught. So a test calls record() before the action it checks
// and events() after it.
class PortWindow : public AppFixture {
protected:
    // The program running, its port window there (the main window's Open creates it; where it
    // has not, the window is created here as that Open would).
    midiio& open() {
        // Runs the program; the port window is reached through port() once this returns.
        start();
        // A first run has no configuration file yet and says so; that is not the port window's.
        desktop->messages.removeAll(QStringLiteral("config file missing"));
        return port();
    }
    // The device plugged in and both its ports chosen in the choosers.
    midiio& openWithDevice() {
        // The device goes in before open(), so its ports are already there when the choosers are
        // filled at start.
        plugDevice();
        midiio& w = open();
        // choose() selects the row and so opens the port; in a void helper ASSERT_GT ends the
        // helper but not the test.
        choose(w.midiin1(), deviceIn);
        choose(w.midiout1(), deviceOut);
        return w;
    }
    // Builds the text of a chooser row, for example row(3) gives "3:Unit 1 - ALSA" and row(4,
    // "Other") gives "4:Other - ALSA"; the tests compare it with the chooser text and with the
    // rows saved in the configuration.
    static QString row(int index, const char* name = "Unit 1") {
        return QStringLiteral("%1:%2 - ALSA").arg(index).arg(QString::fromUtf8(name));
    }
    static void choose(QComboBox* chooser, int deviceIndex) {
        // The ':' in the prefix keeps index 1 from matching a row such as "12:...". Row 0 is
        // always "Select", so a result of 0 or the -1 of "not found" both fail the check below.
        const int r = chooser->findText(QString::number(deviceIndex) + QLatin1Char(':'), Qt::MatchStartsWith);
        ASSERT_GT(r, 0);
        chooser->setCurrentIndex(r);
    }
    // The text of every chooser row, "Select" included, in order.
    static QStringList rows(const QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    }
    // The same for a monitor list, top row first.
    static QStringList rows(const MonitorList* l) {
        QStringList out;
        for (int i = 0; i < l->rowCount(); ++i) out << l->row(i);
        return out;
    }
    // Every block the input timer hands on during one poll, as text.
    std::vector<std::string> pollBlocks() {
        std::vector<std::string> got;
        // The lambda holds got by reference, so the connection is removed before got goes out of
        // scope; a later emission would otherwise write into a dead vector.
        auto c = QObject::connect(port().miditimer1(), &miditimer::newdata,
                                  [&](miditimer*, const MemoryBlock& b) { got.push_back(hex(b.bytes())); });
        // One poll of the input, during which every pending event can reach newdata.
        poll();
        QObject::disconnect(c);
        return got;
    }
    // The events a chooser raises, in order, with the number of messages shown at each change1.
    std::vector<std::string> record(midiio& w) {
        // Drops what an earlier record() caught, so each record starts empty.
        events_.clear();
        auto* in = w.midiin1();
        auto* out = w.midiout1();
        // Every connection goes into conns_ so that events() can undo them all; without that,
        // signals from later steps would keep adding to events_.
        conns_ << QObject::connect(in, &midiin::threadkill, [this] { events_.push_back("kill"); })
               << QObject::connect(in, &midiin::threadrun, [this] { events_.push_back("run"); })
               << QObject::connect(in, &midiin::change1, [this] {
                      // The message count at each change1 shows whether an error message came
                      // before or after that change, which is how the nested change after a failed
                      // open is told apart from the outer one.
                      events_.push_back("in change1 msgs=" + std::to_string(desktop->messages.size()));
                  })
               << QObject::connect(out, &midiout::change1, [this] {
                      events_.push_back("out change1 msgs=" + std::to_string(desktop->messages.size()));
                  });
        // The events are read through events(), not through this return value.
        return {};
    }
    std::vector<std::string> events() {
        // Disconnected before returning, so nothing after this point adds to the record.
        for (auto& c : conns_) QObject::disconnect(c);
        conns_.clear();
        return events_;
    }

private:
    // Filled by the lambdas connected in record(), read and handed back by events().
    std::vector<std::string> events_;
    // The connections made by record(), all undone in events().
    QList<QMetaObject::Connection> conns_;
};

// ---- choosers ----

TEST_F(PortWindow, NoPortsAtAllLeavesBothChoosersOnSelect) {
    // With the ALSA sequencer present the real library would list real ports, and the expected
    // "Select"-only choosers could not hold.
    if (QFile::exists(QStringLiteral("/dev/snd/seq"))) GTEST_SKIP() << "this machine has MIDI ports";
    // The real PortMidi library replaces the virtual host, and the fixture's pointer to the
    // virtual host is cleared with it.
    setMidiHost(std::make_unique<PortMidiHost>());  // the real library, on a machine with none
    midi = nullptr;
    midiio& w = open();
    EXPECT_EQ(rows(w.midiin1()), QStringList{"Select"});
    EXPECT_EQ(rows(w.midiout1()), QStringList{"Select"});
    EXPECT_FALSE(w.midiin1()->portopen);
    EXPECT_FALSE(w.midiout1()->portopen);
    // Mode 0 while no input is open; elsewhere an open input gives Mode 2 with a 50 ms interval.
    EXPECT_EQ(w.miditimer1()->Mode(), 0);
    // Listing again on an empty machine changes nothing and raises no message.
    w.Refreshmidi();
    EXPECT_EQ(rows(w.midiin1()), QStringList{"Select"});
    EXPECT_TRUE(desktop->messages.isEmpty());
    // Nothing chosen since the start: an outgoing message is dropped without a word.
    w.outlong(MemoryBlock{0xF0, 0x7E, 0x7F, 0x11, 0x00, 0xF7});
    EXPECT_TRUE(desktop->messages.isEmpty());

    // A row for index 0, as an earlier listing could have shown it: the library refuses it, the
    // chooser goes back to "Select" and names PortMidi's code.
    w.midiin1()->addItem(QStringLiteral("0:Gone - ALSA"));
    // Index 1 is the row just added; choosing it makes the window try to open device 0.
    w.midiin1()->setCurrentIndex(1);
    w.midiout1()->addItem(QStringLiteral("0:Gone - ALSA"));
    w.midiout1()->setCurrentIndex(1);
    // The input's message comes first because its chooser was changed first.
    EXPECT_EQ(desktop->messages, (QStringList{"bad input port -9999", "open midi output error:-9999"}));
    EXPECT_EQ(w.midiin1()->currentIndex(), 0);
    EXPECT_EQ(w.midiout1()->currentIndex(), 0);
    EXPECT_FALSE(w.midiin1()->portopen);
    EXPECT_FALSE(w.midiout1()->portopen);
    EXPECT_EQ(w.miditimer1()->Mode(), 0);
    // Failed opens save nothing.
    EXPECT_TRUE(config::getstring(QStringLiteral("Minport")).isEmpty());
    EXPECT_TRUE(config::getstring(QStringLiteral("Moutport")).isEmpty());
}

TEST_F(PortWindow, RowsNameEachPortByItsDeviceIndex) {
    // addPort hands out device indices in order, 0 to 3 here; each chooser lists only the ports
    // that have its direction, so "Out A" is missing from the input chooser and "In A" from the
    // output chooser.
    midi->addPort("Out A", false, true);
    midi->addPort("In A", true, false);
    midi->addPort("Both", true, true);
    midi->addPort("Desk: Port 2", true, false);
    midiio& w = open();
    EXPECT_EQ(rows(w.midiin1()), (QStringList{"Select", "1:In A - ALSA", "2:Both - ALSA", "3:Desk: Port 2 - ALSA"}));
    EXPECT_EQ(rows(w.midiout1()), (QStringList{"Select", "0:Out A - ALSA", "2:Both - ALSA"}));
    EXPECT_EQ(w.midiin1()->currentIndex(), 0);
    EXPECT_EQ(w.midiout1()->currentIndex(), 0);
    // With only "Select" chosen the input holds no stream at all.
    EXPECT_EQ(w.midiin1()->stream, nullptr);

    // A name holding ':' still opens the right port: only the text before the first ':' counts.
    w.midiin1()->setCurrentIndex(3);
    EXPECT_TRUE(w.midiin1()->portopen);
    // A 3-byte event arrives as one 4-byte block, padded with 00.
    midi->sendToProgram(3, hex("90 40 7F"));
    EXPECT_EQ(pollBlocks(), std::vector<std::string>{"90 40 7F 00"});
    EXPECT_TRUE(desktop->messages.isEmpty());
}

TEST_F(PortWindow, ChoosingAPortOpensItAndStartsPolling) {
    plugDevice();
    midiio& w = open();
    // record() before the two choices, so both choosers' signals are caught in order.
    record(w);
    choose(w.midiin1(), deviceIn);
    choose(w.midiout1(), deviceOut);
    // The input chooser kills its reader and starts a new one, then reports its change; the output
    // reports only its change.
    EXPECT_EQ(events(), (std::vector<std::string>{"kill", "run", "in change1 msgs=0", "out change1 msgs=0"}));
    EXPECT_TRUE(w.midiin1()->portopen);
    EXPECT_TRUE(w.midiout1()->portopen);
    // An open input switches polling on: Mode 2 at a 50 ms interval.
    EXPECT_EQ(w.miditimer1()->Mode(), 2);
    EXPECT_EQ(w.miditimer1()->interval(), 50);

    w.outlong(MemoryBlock{0xF0, 0x7E, 0x7F, 0x11, 0x00, 0xF7});
    // takeReceived gives what the device model got, as whole messages.
    EXPECT_EQ(takeReceived(), std::vector<Bytes>{hex("F0 7E 7F 11 00 F7")});
    EXPECT_TRUE(desktop->messages.isEmpty());
}

TEST_F(PortWindow, SelectClosesThePortQuietly) {
    openWithDevice();
    midiio& w = port();
    record(w);
    // Going back to "Select" kills the reader without starting another, and each chooser reports
    // one change.
    w.midiin1()->setCurrentIndex(0);
    w.midiout1()->setCurrentIndex(0);
    EXPECT_EQ(events(), (std::vector<std::string>{"kill", "in change1 msgs=0", "out change1 msgs=0"}));
    EXPECT_FALSE(w.midiin1()->portopen);
    EXPECT_FALSE(w.midiout1()->portopen);
    EXPECT_EQ(w.miditimer1()->Mode(), 0);
    // Both ports are free again: they can be opened anew.
    PortMidiStream in, out;
    // Both opens return 0, which shows the window let go of the two ports.
    EXPECT_EQ(in.OpenInput(deviceIn, 100), 0);
    EXPECT_EQ(out.OpenOutput(deviceOut, 100, 0), 0);
    in.Close();
    out.Close();

    // With a device talking, nothing is read while "Select" is chosen.
    midi->sendToProgram(deviceIn, hex("90 40 7F"));
    // The event the device sent stays unread while no input is open.
    EXPECT_TRUE(pollBlocks().empty());
    // The output holds a closed stream: every message now fails with -1.
    w.outlong(MemoryBlock{0xF0, 0x7E, 0x7F, 0x11, 0x00, 0xF7});
    // -1 is the code given for the closed stream; no byte reaches the device.
    EXPECT_EQ(desktop->messages, QStringList{"outlong error:-1"});
    EXPECT_TRUE(takeReceived().empty());
}

TEST_F(PortWindow, FailedOpensEndOnSelectAndSpeakAfterTheNestedChange) {
    plugDevice();
    midiio& w = open();
    record(w);
    // The next open of the device input returns -10000. The failed open sets the chooser back to
    // "Select", a nested change seen with msgs=0, and the outer change follows once the message is
    // out, with msgs=1.
    midi->failNextOpen(deviceIn, -10000);
    choose(w.midiin1(), deviceIn);
    EXPECT_EQ(events(), (std::vector<std::string>{"kill", "run", "kill", "in change1 msgs=0", "in change1 msgs=1"}));
    EXPECT_EQ(desktop->messages, QStringList{"bad input port -10000"});
    EXPECT_EQ(w.midiin1()->currentIndex(), 0);
    EXPECT_FALSE(w.midiin1()->portopen);
    EXPECT_EQ(w.miditimer1()->Mode(), 0);

    record(w);
    midi->failNextOpen(deviceOut, -9999);
    choose(w.midiout1(), deviceOut);
    // The output shows the same order: the nested change still sees only the earlier input
    // message, and the outer change sees the new one, 2 in all.
    EXPECT_EQ(events(), (std::vector<std::string>{"out change1 msgs=1", "out change1 msgs=2"}));
    EXPECT_EQ(desktop->messages.last(), "open midi output error:-9999");
    EXPECT_EQ(w.midiout1()->currentIndex(), 0);
    EXPECT_FALSE(w.midiout1()->portopen);

    // After a failed output open every message fails with -1.
    w.outlong(MemoryBlock{0xF0, 0x7E, 0x7F, 0x11, 0x00, 0xF7});
    EXPECT_EQ(desktop->messages.last(), "outlong error:-1");
    // Three messages in all: the failed input, the failed output and the failed send.
    EXPECT_EQ(desktop->messages.size(), 3);
}

TEST_F(PortWindow, SavedPortsReopenAtStart) {
    plugDevice();
    // The rows of both device ports are saved before the program starts, so the choosers are set
    // from the configuration at start.
    saveDevicePorts();
    midiio& w = open();
    EXPECT_EQ(w.midiin1()->currentText(), row(deviceIn));
    EXPECT_EQ(w.midiout1()->currentText(), row(deviceOut));
    EXPECT_TRUE(w.midiin1()->portopen);
    EXPECT_TRUE(w.midiout1()->portopen);
    // Reopened at start, the input polls at once, with no user choice.
    EXPECT_EQ(w.miditimer1()->Mode(), 2);
    EXPECT_TRUE(desktop->messages.isEmpty());
}

TEST_F(PortWindow, SavedRowsMatchIgnoringCaseButNotUnderAnotherIndex) {
    plugDevice();
    // The saved input row differs only in case and still opens; the saved output row names the
    // right port under index deviceOut + 5 and does not open. Both cases raise no message.
    writeConfigFile({"Minport", QStringLiteral("%1:UNIT 1 - alsa").arg(deviceIn), "Moutport",
                     QStringLiteral("%1:Unit 1 - ALSA").arg(deviceOut + 5)});
    midiio& w = open();
    EXPECT_TRUE(w.midiin1()->portopen);
    EXPECT_FALSE(w.midiout1()->portopen);
    EXPECT_EQ(w.midiout1()->currentIndex(), 0);
    EXPECT_TRUE(desktop->messages.isEmpty());
}

TEST_F(PortWindow, ChoicesAreSavedOnlyWhenTheOpenSucceeds) {
    plugDevice();
    // A second port with both directions; its device index is returned and used for choosing and
    // for the expected row.
    const int other = midi->addPort("Other", true, true);
    saveDevicePorts();
    midiio& w = open();
    choose(w.midiin1(), other);
    EXPECT_EQ(config::getstring("Minport"), row(other, "Other"));
    // Going back to "Select" writes nothing to the configuration, as the next two checks show.
    w.midiin1()->setCurrentIndex(0);  // "Select" keeps the saved row
    w.midiout1()->setCurrentIndex(0);
    EXPECT_EQ(config::getstring("Minport"), row(other, "Other"));
    EXPECT_EQ(config::getstring("Moutport"), row(deviceOut));
    // A refused open leaves the last successful choice saved.
    midi->failNextOpen(deviceIn, -9999);
    choose(w.midiin1(), deviceIn);
    EXPECT_EQ(config::getstring("Minport"), row(other, "Other"));
}

TEST_F(PortWindow, RefreshClosesAndReopensBothPorts) {
    plugDevice();
    midiio& w = open();
    choose(w.midiin1(), deviceIn);
    choose(w.midiout1(), deviceOut);
    record(w);
    // A press of Refresh terminates the host once and then opens both ports again, as the event
    // list below shows.
    QTest::mouseClick(w.krefresk(), Qt::LeftButton);
    EXPECT_EQ(midi->terminateCount, 1);
    // The input is set back to "Select" and then reopened; the output reports its change twice,
    // once for each step.
    EXPECT_EQ(events(), (std::vector<std::string>{"kill", "in change1 msgs=0", "kill", "run", "in change1 msgs=0",
                                                  "out change1 msgs=0", "out change1 msgs=0"}));
    EXPECT_TRUE(w.midiin1()->portopen);
    EXPECT_TRUE(w.midiout1()->portopen);
    // After the refresh the input reads again.
    midi->sendToProgram(deviceIn, hex("90 40 7F"));
    EXPECT_EQ(pollBlocks(), std::vector<std::string>{"90 40 7F 00"});
    EXPECT_TRUE(desktop->messages.isEmpty());
}

TEST_F(PortWindow, RefreshAfterUnplugLeavesTheChoosersOnSelect) {
    plugDevice();
    saveDevicePorts();
    midiio& w = open();
    // Added before the unplug, this port gets another index and then shows as index 0 once the
    // device ports are gone, so device indices are counted afresh by each listing.
    const int other = midi->addPort("Other", true, true);
    midi->unplug(deviceIn);
    midi->unplug(deviceOut);
    // The saved rows no longer match any listed row, so both choosers stay on "Select" without a
    // message.
    w.Refreshmidi();
    EXPECT_EQ(rows(w.midiin1()), (QStringList{"Select", "0:Other - ALSA"}));
    EXPECT_NE(other, 0);
    EXPECT_FALSE(w.midiin1()->portopen);
    EXPECT_FALSE(w.midiout1()->portopen);
    EXPECT_EQ(w.miditimer1()->Mode(), 0);
    EXPECT_TRUE(desktop->messages.isEmpty());
}

TEST_F(PortWindow, ClosingTheWindowClosesItsPorts) {
    openWithDevice();
    // Destroying the window instance releases its ports; both can be opened again from outside.
    midiio::destroyInstance();
    PortMidiStream in, out;
    EXPECT_EQ(in.OpenInput(deviceIn, 100), 0);
    EXPECT_EQ(out.OpenOutput(deviceOut, 100, 0), 0);
}

// ---- input polling ----

TEST_F(PortWindow, EachEventBecomesOneBlockInArrivalOrder) {
    // FE gives no block, the system-exclusive message gives two blocks and each of the ten
    // controller events gives one, 1 + 2 + 10 = 13 blocks. The order of the blocks follows the
    // order of arrival.
    midiio& w = openWithDevice();
    midi->sendToProgram(deviceIn, hex("90 40 7F FE F0 7E 7F 11 00 F7"));
    for (int i = 0; i < 10; ++i) midi->sendToProgram(deviceIn, {0xB0, 0x07, std::uint8_t(i)});
    const auto got = pollBlocks();
    ASSERT_EQ(got.size(), 13u);
    EXPECT_EQ(got[0], "90 40 7F 00");
    EXPECT_EQ(got[1], "F0 7E 7F 11");
    EXPECT_EQ(got[2], "00 F7 00 00");
    EXPECT_EQ(got[3], "B0 07 00 00");
    EXPECT_EQ(got[12], "B0 07 09 00");
    // s holds the bytes of the last block handed on.
    EXPECT_EQ(w.miditimer1()->s, QByteArray::fromHex("B0070900"));
    // A second poll finds nothing: each event is handed on only once.
    EXPECT_TRUE(pollBlocks().empty());

    // The device's reply to a request comes back through the same path.
    w.outlong(MemoryBlock{0xF0, 0x7E, 0x7F, 0x11, 0x00, 0xF7});
    // The device model answers the request, and its reply is read as four blocks.
    EXPECT_EQ(pollBlocks(), (std::vector<std::string>{"F0 7E 7F 21", "06 01 02 10", "23 00 4B 00", "F7 00 00 00"}));
}

TEST_F(PortWindow, MoreThanAQueueOfEventsLosesSomeButInputGoesOn) {
    openWithDevice();
    // 130 note events before one poll.
    for (int i = 0; i < 130; ++i) midi->sendToProgram(deviceIn, {0x90, std::uint8_t(i & 0x7F), 0x40});
    const auto first = pollBlocks();
    ASSERT_EQ(first.size(), 100u);
    // 0x63 is 99: the first 100 events come through and the other 30 are lost.
    EXPECT_EQ(first.back(), "90 63 40 00");
    // Input still works after the loss: the next message comes through whole.
    device.send(hex("F0 7E 7F 7F 00 F7"));
    EXPECT_EQ(pollBlocks(), (std::vector<std::string>{"F0 7E 7F 7F", "00 F7 00 00"}));
    EXPECT_TRUE(desktop->messages.isEmpty());
}

TEST_F(PortWindow, UnpluggedWhileOpenFailsWithoutHanging) {
    midiio& w = openWithDevice();
    midi->sendToProgram(deviceIn, hex("90 40 7F"));
    // The device goes away while both ports are open; its pending event is never read.
    midi->unplug(deviceIn);
    midi->unplug(deviceOut);
    EXPECT_TRUE(pollBlocks().empty());
    EXPECT_TRUE(pollBlocks().empty());
    // Polling stays on after the unplug, so the next tick can read again.
    EXPECT_EQ(w.miditimer1()->Mode(), 2);  // polling goes on; the next tick tries again
    w.outlong(MemoryBlock{0xF0, 0x7E, 0x7F, 0x11, 0x00, 0xF7});
    // -10000 is the code given for the unplugged output; the device gets nothing.
    EXPECT_EQ(desktop->messages, QStringList{"outlong error:-10000"});
    EXPECT_TRUE(takeReceived().empty());
}

// ---- window, monitor and counter ----

TEST_F(PortWindow, HiddenButAliveAfterStart) {
    start();
    midiio& w = port();
    // At start the window exists but is hidden, and fvisible is false.
    EXPECT_TRUE(w.isHidden());
    EXPECT_FALSE(w.fvisible);
}

TEST_F(PortWindow, MonitorListsTrafficOnlyWhileTheUserHasTheWindowOpen) {
    midiio& w = openWithDevice();
    // show() and hide() called by the program leave fvisible false, and the monitor stays empty
    // while fvisible is false.
    w.show();  // as the main window's Open shows and hides it: not the user's opening
    w.hide();
    w.outlong(MemoryBlock{0xF0, 0x7E, 0x7F, 0x11, 0x00, 0xF7});
    poll();
    EXPECT_EQ(w.eListout()->rowCount(), 0);
    EXPECT_EQ(w.eListblk()->rowCount(), 0);

    // togvisible sets fvisible and shows the window; from then on the monitor lists traffic.
    w.togvisible();
    EXPECT_TRUE(w.fvisible);
    EXPECT_TRUE(w.isVisible());
    w.outlong(MemoryBlock{0xF0, 0x7E, 0x7F, 0x11, 0x00, 0xF7});
    poll();
    ASSERT_EQ(w.eListout()->rowCount(), 1);
    EXPECT_TRUE(w.eListout()->row(0).startsWith("Output: Long Data "));
    // One output row for the request, and four input blocks for the reply.
    EXPECT_EQ(w.eListblk()->rowCount(), 4);  // the revision reply's four blocks

    // Hide clears fvisible, and output sent afterwards is not listed.
    QTest::mouseClick(w.khide(), Qt::LeftButton);
    EXPECT_FALSE(w.fvisible);
    EXPECT_TRUE(w.isHidden());
    w.outlong(MemoryBlock{0xF0, 0x7E, 0x7F, 0x11, 0x00, 0xF7});
    EXPECT_EQ(w.eListout()->rowCount(), 1);
    w.togvisible();
    EXPECT_TRUE(w.isVisible());
}

TEST_F(PortWindow, DesktopCloseRequestHidesAsHideDoes) {
    midiio& w = openWithDevice();
    w.togvisible();
    ASSERT_TRUE(w.isVisible());
    // The status key is set to a stale caption so the check below shows that the close request
    // wrote the caption again.
    tqkey* status = window().showmidi();
    status->caption = QStringLiteral("stale");
    // close() returns false: the close is refused and the window is hidden instead.
    EXPECT_FALSE(w.windowHandle()->close());  // as Alt+F4 or the window manager's Close asks
    EXPECT_EQ(status->caption, "Midi OK");    // the port state was reported
    EXPECT_FALSE(w.fvisible);
    EXPECT_TRUE(w.isHidden());
    // The next press of the status key opens the window again.
    QTest::mouseClick(status, Qt::LeftButton);
    EXPECT_TRUE(w.fvisible);
    EXPECT_TRUE(w.isVisible());

    // During a download the same: the window hides and the download goes on.
    device.silent = true;
    ImageFiles files;
    // The download is started as a user would: enable, pick the file the desktop dialog answers
    // with, start.
    window().kenabsw()->click();
    desktop->answers.push_back(files.write("image.bin", Bytes(100, 0x11)));
    window().kfile()->click();
    window().kstart()->click();
    ASSERT_TRUE(midisr::values().downfw);
    // The close request during a download hides the window and does not end the download.
    EXPECT_FALSE(w.windowHandle()->close());
    EXPECT_FALSE(w.fvisible);
    EXPECT_TRUE(w.isHidden());
    EXPECT_TRUE(midisr::values().downfw);
    // The main window stays visible while the port window hides.
    EXPECT_TRUE(window().isVisible());
}

TEST_F(PortWindow, APressWhileTheWindowIsMinimisedBringsItBack) {
    midiio& w = openWithDevice();
    // The status key and "View Comms" both toggle the window; each is tried from the minimised state.
    const std::vector<std::pair<const char*, std::function<void()>>> presses = {
        {"status key", [&] { QTest::mouseClick(window().showmidi(), Qt::LeftButton); }},
        {"View Comms", [&] { QTest::mouseClick(window().kview(), Qt::LeftButton); }},
    };
    for (const auto& [name, press] : presses) {
        SCOPED_TRACE(name);
        // Made visible and then minimised, so that each press below starts from fvisible true.
        w.setvisible(true);
        w.showMinimized();  // the desktop's minimise button
        ASSERT_TRUE(w.isMinimized());
        ASSERT_TRUE(w.fvisible);

        // The first press raises the minimised window instead of hiding it; fvisible stays true.
        press();
        EXPECT_TRUE(w.fvisible);
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.isMinimized());

        // The second press hides it as usual.
        press();
        EXPECT_FALSE(w.fvisible);
        EXPECT_TRUE(w.isHidden());

        // Shown again from hidden, it is a normal window too.
        press();
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.isMinimized());
        // Hidden again so the next press is tried from the same start.
        w.setvisible(false);
    }
}

TEST_F(PortWindow, MonitorRowTexts) {
    midiio& w = openWithDevice();
    // setvisible(true) is needed here; without it the monitor would list nothing.
    w.setvisible(true);
    w.outlong(MemoryBlock{0xF0, 0x7E, 0x7F, 0x11, 0x00, 0xF7});
    w.outlong(MemoryBlock{0xF0, 0x7E, 0x7F, 0x33, 0x00, 0xF7});
    // Output rows are added at the top, so the newest message comes first; each byte is followed
    // by a space.
    EXPECT_EQ(rows(w.eListout()),
              (QStringList{"Output: Long Data F0 7E 7F 33 00 F7 ", "Output: Long Data F0 7E 7F 11 00 F7 "}));

    // The controller event before F0 is not listed; the system-exclusive message is listed in
    // blocks padded with 00.
    midi->sendToProgram(deviceIn, hex("B0 07 64 F0 01 02 03 04 05 06 07 08 F7"));
    poll();
    EXPECT_EQ(rows(w.eListblk()), (QStringList{"F0 01 02 03 ", "04 05 06 07 ", "08 F7 00 00 "}));
    midi->sendToProgram(deviceIn, hex("90 40 7F F0 09 F7"));
    poll();
    // The new F0 block replaces the earlier rows, and the note event before it is not listed.
    EXPECT_EQ(rows(w.eListblk()), (QStringList{"F0 09 F7 00 "}));
    midi->sendToProgram(deviceIn, hex("F8"));
    poll();
    // The F8 block is added below and does not replace the list.
    EXPECT_EQ(rows(w.eListblk()), (QStringList{"F0 09 F7 00 ", "F8 00 00 00 "}));
}

TEST_F(PortWindow, AcksAreCountedWhetherOrNotShown) {
    midiio& w = open();
    EXPECT_EQ(w.ackcount()->text(), "0");
    // incack counts even with "Show Ack" off, but lists nothing.
    w.incack();
    EXPECT_EQ(w.ackcount()->text(), "1");
    EXPECT_EQ(w.eListout()->rowCount(), 0);
    w.cback()->setChecked(true);
    // With "Show Ack" on, each ack is listed even though the window is hidden.
    w.incack();  // the window is hidden: "ack" is listed all the same
    w.incack();
    EXPECT_EQ(w.ackcnt, 3);
    EXPECT_EQ(w.ackcount()->text(), "3");
    EXPECT_EQ(rows(w.eListout()), (QStringList{"ack", "ack"}));

    w.eListin()->insertTop("parsed");
    w.eListblk()->append("F0 7E 7F 7F ");
    // Clear empties the input and output lists but leaves the block list and the ack counter as
    // they were.
    QTest::mouseClick(w.kclear(), Qt::LeftButton);
    EXPECT_EQ(w.eListin()->rowCount(), 0);
    EXPECT_EQ(w.eListout()->rowCount(), 0);
    EXPECT_EQ(w.eListblk()->rowCount(), 1);
    EXPECT_EQ(w.ackcount()->text(), "3");
}

TEST_F(PortWindow, MonitorListsInsertAtTheTopAndAppendAtTheBottom) {
    midiio& w = open();
    MonitorList* l = w.eListin();
    l->insertTop("b");
    l->insertTop("a");
    // insertTop puts a row above the others and append puts it below, so "b" ends up between "a"
    // and "c".
    l->append("c");
    EXPECT_EQ(rows(l), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(l->model()->data(l->model()->index(2, 0)).toString(), "c");
    // Reading past the last row throws OutOfBoundsException.
    EXPECT_THROW(l->row(3), OutOfBoundsException);
}

TEST_F(PortWindow, ResizingStretchesTheTwoEventLists) {
    midiio& w = open();
    w.setvisible(true);
    // 900 is 144 wider than the design's 756. Both event lists then become 888 wide, the window
    // width less 12, while the block list and Hide keep their design places.
    w.resize(900, 438);
    QApplication::processEvents();
    EXPECT_EQ(w.eListin()->geometry(), QRect(5, 88, 888, 124));
    EXPECT_EQ(w.eListout()->geometry(), QRect(5, 224, 888, 141));
    EXPECT_EQ(w.eListblk()->geometry(), QRect(591, 88, 159, 124));
    EXPECT_EQ(w.khide()->geometry(), QRect(670, 393, 80, 20));
    w.resize(756, 438);
    QApplication::processEvents();
    // Back at 756 the input list is 744 wide, the window width less 12, not the design's 581.
    EXPECT_EQ(w.eListin()->width(), 744);
}

// ---- test sender ----

TEST_F(PortWindow, TestSenderSendsOneByteForEachToken) {
    // Each case is text typed into the field and the message the output then writes.
    struct Case {
        const char* typed;
        // What the program writes, whole; nullptr: nothing. Not what the device keeps: on a
        // cable a stray byte before the F0 is no part of the message.
        const char* written;
    };
    // Each blank ends a token, and an empty token gives 00, except the empty token after a final
    // blank. So " F0 7E" starts with 00, and "F0 7E  " ends with 00 before the F7.
    const std::vector<Case> cases = {
        {"F0 7E 7F 11 00 F7", "F0 7E 7F 11 00 F7"},
        {"f0 7e 7f 11 00 f7", "F0 7E 7F 11 00 F7"},
        {"", nullptr},
        // Without F7 the typed bytes go out ended by one.
        {" F0 7E", "00 F0 7E F7"},
        {"F0  7E", "F0 00 7E F7"},
        {"F0 7E ", "F0 7E F7"},
        {"F0 7E  ", "F0 7E 00 F7"},
        {" ", "00 F7"},
        {"F0 ZZ F7", "F0 00 F7"},
        {"F0 7Q F7", "F0 07 F7"},  // reading stops at the first character that is no hex digit
        {"F0 123 F7", "F0 23 F7"},  // above FF: its low 8 bits
        {"F0 01 F7 02 F7", "F0 01 F7"},  // written up to the first F7
    };
    midiio& w = openWithDevice();
    // A reference to the device output's written list, so its size before and after each send
    // shows what that send wrote.
    const std::vector<Bytes>& written = midi->written(deviceOut);
    for (const auto& c : cases) {
        const std::size_t before = written.size();
        // Sending with an empty field must write nothing, which the nullptr case checks.
        w.midistring()->setText(QString::fromUtf8(c.typed));
        QTest::mouseClick(w.sendmidi(), Qt::LeftButton);
        if (!c.written) {
            EXPECT_EQ(written.size(), before) << '"' << c.typed << '"';
        } else {
            ASSERT_EQ(written.size(), before + 1) << '"' << c.typed << '"';
            EXPECT_EQ(hex(written.back()), c.written) << '"' << c.typed << '"';
        }
    }
    // PortMidi refuses the two blocks that begin with a data byte (" F0 7E" and " ").
    EXPECT_EQ(desktop->messages, QStringList({"outlong error:-9994", "outlong error:-9994"}));
    desktop->messages.clear();

    // The monitor shows the block as typed, all of it.
    w.setvisible(true);
    w.midistring()->setText("F0 7E");
    QTest::mouseClick(w.sendmidi(), Qt::LeftButton);
    // The monitor row shows the typed bytes without the F7 added for sending.
    EXPECT_EQ(w.eListout()->row(0), "Output: Long Data F0 7E ");
}

TEST_F(PortWindow, PastedLineBreaksAndTabsPartBytesAsBlanksDo) {
    // Pasted text: CR, LF, CR LF and tab each end a token as one blank does.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"F0 7E 7F 33\n00 F7", "F0 7E 7F 33 00 F7"},
        {"F0 7E 7F 33\r\n00 F7", "F0 7E 7F 33 00 F7"},  // CR LF is one break
        {"F0 7E 7F 33\r00 F7", "F0 7E 7F 33 00 F7"},
        {"F0\t7E\t7F 33 00\tF7", "F0 7E 7F 33 00 F7"},
        {"F0 7E 7F 33 00 F7\r\n", "F0 7E 7F 33 00 F7"},  // a break at the end starts no byte
        {"F0 7E\n\n7F F7", "F0 7E 00 7F F7"},            // two in a row give 00, as two blanks do
        {"F0 7E\r\n\r\n7F F7", "F0 7E 00 7F F7"},
        {"F0 7E \t7F F7", "F0 7E 00 7F F7"},
    };
    midiio& w = openWithDevice();
    for (const auto& [pasted, received] : cases) {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(pasted));
        w.midistring()->clear();
        w.midistring()->setFocus();
        // A real Ctrl+V paste, so that the field receives the line breaks as pasted.
        QTest::keyClick(w.midistring(), Qt::Key_V, Qt::ControlModifier);
        // The field must keep the line breaks, because the token reading below works on them.
        ASSERT_EQ(w.midistring()->text(), QString::fromUtf8(pasted)) << "the field keeps what was pasted";
        QTest::mouseClick(w.sendmidi(), Qt::LeftButton);
        // Each case must reach the device as exactly one message.
        EXPECT_EQ(takeReceived(), std::vector<Bytes>{hex(received)}) << '"' << pasted << '"';
    }
    EXPECT_TRUE(desktop->messages.isEmpty()) << desktop->messages.join('|').toStdString();
}

TEST_F(PortWindow, TestSenderTakesATextOfAnyLength) {
    // 12,000 data bytes: a text of 36,005 characters, past a line edit's usual 32,767.
    QString typed = QStringLiteral("F0 ");
    Bytes expected{0xF0};
    for (int i = 0; i < 12000; ++i) {
        // Each data byte is two lowercase hex digits padded with 0, from 00 to 7f, then a blank.
        typed += QStringLiteral("%1 ").arg(i % 0x80, 2, 16, QLatin1Char('0'));
        expected.push_back(static_cast<std::uint8_t>(i % 0x80));
    }
    expected.push_back(0xF7);
    midiio& w = openWithDevice();
    w.midistring()->setText(typed);
    // end(false) puts the cursor at the end without selecting, so the typed keys add to the text
    // instead of replacing it.
    w.midistring()->end(false);
    QTest::keyClicks(w.midistring(), "F7");  // typed at the end of the long text
    EXPECT_EQ(w.midistring()->text().size(), typed.size() + 2);
    QTest::mouseClick(w.sendmidi(), Qt::LeftButton);
    const auto got = takeReceived();
    // 12,000 data bytes plus F0 and F7 give 12,002 bytes in one message.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].size(), 12002u);
    EXPECT_TRUE(got[0] == expected);
}

// ---- layout ----

struct ControlRow {
    // The control's object name, also its key in controls().
    const char* name;
    // The value of the widget's "kind" property.
    const char* kind;
    const char* container;  // "" for the window
    // The rectangle in window coordinates, even for a control inside a group box.
    QRect rect;             // window coordinates
    const char* text;
    // Compared only for check boxes.
    bool checked;
};

TEST_F(PortWindow, WindowAndControlsFollowTheDesign) {
    midiio& w = open();
    EXPECT_EQ(w.windowTitle(), "Select Midi Input and Output Ports");
    // The window opens at the design size of 756 by 438.
    EXPECT_EQ(w.size(), QSize(756, 438));
    EXPECT_EQ(w.minimumSize(), QSize(64, 64));
    EXPECT_EQ(w.maximumSize(), QSize(32000, 32000));
    // No close and no maximise button; only minimise is offered.
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(w.miditimer1()->Mode(), 0);
    EXPECT_EQ(w.miditimer1()->objectName(), "miditimer1");

    const std::vector<ControlRow> table = {
        {"GroupBox1", "GroupBox", "", {5, 0, 320, 59}, "Midi Input", false},
        {"midiin1", "Chooser", "GroupBox1", {10, 27, 310, 20}, "Select", false},
        {"GroupBox2", "GroupBox", "", {333, 0, 320, 59}, "Midi Output", false},
        {"midiout1", "Chooser", "GroupBox2", {338, 27, 310, 19}, "Select", false},
        {"krefresk", "PushButton", "", {282, 60, 95, 20}, "Refresh", false},
        {"khide", "PushButton", "", {670, 393, 80, 20}, "Hide", false},
        {"eListin", "Listbox", "", {5, 88, 581, 124}, "Input Events", false},
        {"eListout", "Listbox", "", {5, 224, 745, 141}, "Output Events", false},
        {"kclear", "PushButton", "", {591, 393, 65, 20}, "Clear", false},
        {"GroupBox7", "GroupBox", "", {5, 374, 572, 44}, "Test Midi TX String", false},
        {"midistring", "TextField", "GroupBox7", {15, 392, 436, 22}, "", false},
        {"sendmidi", "PushButton", "GroupBox7", {474, 394, 80, 18}, "Send", false},
        {"GroupBox8", "GroupBox", "", {664, 0, 86, 59}, "Ack Count", false},
        {"ackcount", "Label", "GroupBox8", {684, 27, 46, 20}, "0", false},
        {"eListblk", "Listbox", "", {591, 88, 159, 124}, "Input Blocks", false},
        {"cback", "CheckBox", "", {664, 63, 86, 20}, "Show Ack", false},
    };
    // The controls in their design order; each entry's first member is the control's name.
    const auto& order = w.controls().order();
    ASSERT_EQ(order.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const ControlRow& c = table[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(order[i].first, c.name);
        QWidget* widget = w.controls().find(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->objectName(), c.name);
        EXPECT_EQ(widget->property("kind").toString(), c.kind);
        QWidget* parent = widget->parentWidget();
        EXPECT_EQ(parent == &w ? QString() : parent->objectName(), c.container);
        // Mapped to window coordinates, so a control inside a group box is compared with the
        // rectangle in the table.
        EXPECT_EQ(QRect(widget->mapTo(&w, QPoint(0, 0)), widget->size()), c.rect);
        EXPECT_TRUE(widget->isEnabled());
        EXPECT_FALSE(widget->isHidden());

        QString text;
        // The group box test comes first, and QCheckBox is a QAbstractButton, so "Show Ack" is
        // read through the button branch.
        if (auto* g = qobject_cast<QGroupBox*>(widget)) text = g->title();
        else if (auto* b = qobject_cast<QAbstractButton*>(widget)) text = b->text();
        else if (auto* l = qobject_cast<QLabel*>(widget)) text = l->text();
        else if (auto* e = qobject_cast<QLineEdit*>(widget)) text = e->text();
        else if (auto* m = qobject_cast<MonitorList*>(widget)) text = m->heading();
        else if (auto* box = qobject_cast<QComboBox*>(widget)) text = box->currentText();
        EXPECT_EQ(text, c.text);
        if (auto* b = qobject_cast<QCheckBox*>(widget)) {
            EXPECT_EQ(b->isChecked(), c.checked);
        }
        // Every monitor list starts empty, with no horizontal scroll bar and single selection.
        if (auto* m = qobject_cast<MonitorList*>(widget)) {
            EXPECT_EQ(m->rowCount(), 0);
            EXPECT_EQ(m->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            EXPECT_EQ(m->selectionMode(), QAbstractItemView::SingleSelection);
        }
    }
    EXPECT_TRUE(w.midistring()->isReadOnly() == false);
    // Refresh is not the default button.
    EXPECT_FALSE(w.krefresk()->isDefault());
}

}  // namespace
}  // namespace korvane::test
