// The Update S/W tab end to end: the device model behind the virtual MIDI host acknowledges each
// block, and the image it reassembles must equal the file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <random>

#include "app/host.h"
#include "mainwindow/main.h"
#include "midi/midiio.h"
#include "midi/midisr.h"
#include "support/fixture.h"
#include "support/protocolsupport.h"
#include "support/watchdog.h"

namespace korvane::test {
namespace {

const Bytes Ack = hex("F0 7E 7F 7F 00 F7");
const Bytes EndMarker = hex("F0 7E 7F 04 00 F7");

Bytes counting(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return b;
}

// The buttons of the Update S/W tab and the download flag, in one comparable line.
struct Controls {
    bool enable, file, start, reset, factory, close, abortEnabled, abortShown, barShown, downfw;
    bool operator==(const Controls&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Controls& c) {
    return os << "Enable " << c.enable << " File " << c.file << " Start " << c.start << " Reset " << c.reset
              << " Factory " << c.factory << " Close " << c.close << " abort " << c.abortEnabled << "/"
              << c.abortShown << " bar " << c.barShown << " downfw " << c.downfw;
}

class Firmware : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        startWithDevice();
        takeReceived();
    }

    main& w() { return window(); }
    Controls controls() {
        return {w().kenabsw()->isEnabled(), w().kfile()->isEnabled(),   w().kstart()->isEnabled(),
                w().KReset()->isEnabled(),  w().kfactory()->isEnabled(), w().kclose()->isEnabled(),
                w().kabort()->isEnabled(),  !w().kabort()->isHidden(),   !w().pbar()->isHidden(),
                midisr::values().downfw};
    }
    void choose(const QString& path) {
        desktop->answers.push_back(path);
        w().kfile()->click();
    }
    void cancelChoice() {
        desktop->answers.push_back(std::nullopt);
        w().kfile()->click();
    }
    // A case after a download starts as a user would: "Reset" turns "Enable" on again.
    void resetAfterADownload() {
        if (w().kenabsw()->isEnabled()) return;
        w().KReset()->click();
        tick(10);
    }
    void enableAndChoose(const QString& path) {
        w().kenabsw()->click();
        choose(path);
    }
    // The device acknowledges the last message (as a silent device would not).
    void ack() {
        midi->sendToProgram(deviceIn, Ack);
        poll();
    }
    // Lets the device acknowledge block after block until the download ends.
    void pump() {
        for (int i = 0; i < 100000 && midisr::values().downfw; ++i) poll();
    }
    QStringList outputRows() { return rows(*port().eListout()); }

    ImageFiles files;
};

TEST_F(Firmware, ControlsAtStartEnableAndFileChoice) {
    EXPECT_EQ(controls(), (Controls{true, false, false, false, false, true, true, false, false, false}));
    EXPECT_EQ(w().pbar()->maximum(), 100);

    w().kenabsw()->click();
    EXPECT_EQ(takeReceived(), (std::vector<Bytes>{hex("F0 7E 7F 09 00 F7"), hex("F0 7E 7F 11 00 F7")}));
    EXPECT_EQ(controls(), (Controls{false, true, false, true, false, true, false, false, false, false}));

    const QString path = files.write("image.bin", counting(100));
    choose(path);
    EXPECT_EQ(controls(), (Controls{false, true, true, true, false, true, false, false, false, false}));
    ASSERT_EQ(w().desc()->count(), 1);
    EXPECT_EQ(w().desc()->item(0)->text(), "image.bin");
    EXPECT_EQ(w().tdetails()->text(), "No Details Found");
    EXPECT_EQ(w().pbar()->value(), 0);
    EXPECT_EQ(w().pbar()->maximum(), 100);
    EXPECT_EQ(desktop->dialogs.size(), 1u);

    device.silent = true;
    w().kstart()->click();
    EXPECT_EQ(controls(), (Controls{false, false, false, false, false, false, true, true, true, true}));
}

TEST_F(Firmware, ProgramDetailsOfTheChosenFileAreShown) {
    w().kenabsw()->click();
    choose(files.write("detailed.bin", hex("D7 00 56 31 2E 32 00 00 00 32 30 31 32 00 FF FF")));
    EXPECT_EQ(w().tdetails()->text(), "V1.2 2012");
}

TEST_F(Firmware, HundredByteFileBlockByBlock) {
    const Bytes image = counting(100);
    device.silent = true;
    port().cback()->setChecked(true);
    enableAndChoose(files.write("hundred.bin", image));
    takeReceived();

    w().kstart()->click();
    EXPECT_EQ(w().DCount()->text(), "22");
    EXPECT_EQ(w().lcount()->text(), "$16");
    EXPECT_EQ(w().pbar()->value(), 22);
    EXPECT_EQ(w().pbar()->maximum(), 100);
    for (int block = 2; block <= 5; ++block) ack();
    EXPECT_EQ(w().DCount()->text(), "100");
    EXPECT_EQ(w().lcount()->text(), "$64");
    EXPECT_EQ(w().pbar()->value(), 100);
    EXPECT_EQ(desktop->beeps, 0);

    const std::vector<Bytes> blocks = takeReceived();
    ASSERT_EQ(blocks.size(), 5u);
    Bytes arrived;
    for (const Bytes& b : blocks) {
        const Bytes payload = DeviceModel::unpack7e(b);
        arrived.insert(arrived.end(), payload.begin(), payload.end());
    }
    EXPECT_EQ(arrived, image);
    EXPECT_EQ(blocks[4].size(), 6u + 12u + 2u);

    ack();
    EXPECT_EQ(takeReceived(), std::vector<Bytes>{EndMarker});
    EXPECT_EQ(w().lcount()->text(), "Finished");
    EXPECT_EQ(w().DCount()->text(), "100");
    EXPECT_EQ(desktop->beeps, 3);
    EXPECT_EQ(controls(), (Controls{false, false, false, true, false, true, false, false, false, false}));
    EXPECT_EQ(outputRows(), (QStringList{"rq", "ack", "rq", "ack", "rq", "ack", "rq", "ack", "rq", "ack", "rq"}));

    // An acknowledgement after the end marker only counts.
    ack();
    EXPECT_TRUE(takeReceived().empty());
    EXPECT_EQ(port().ackcnt, 6);
}

TEST_F(Firmware, TwentyThreeBytesGoAsAFullBlockAShortBlockAndTheEndMarker) {
    Bytes image;
    for (int b = 0x80; b <= 0x96; ++b) image.push_back(static_cast<std::uint8_t>(b));
    device.silent = true;
    enableAndChoose(files.write("t.bin", image));
    takeReceived();

    w().kstart()->click();
    EXPECT_EQ(w().DCount()->text(), "22");
    ack();
    EXPECT_EQ(w().DCount()->text(), "23");
    EXPECT_EQ(w().lcount()->text(), "$17");
    ack();
    EXPECT_EQ(w().DCount()->text(), "23");
    EXPECT_EQ(takeReceived(),
              (std::vector<Bytes>{hex("F0 7E 7F 04 16 00 01 02 03 04 05 06 7F 07 08 09 0A 0B 0C 0D 7F "
                                      "0E 0F 10 11 12 13 14 7F 15 01 F7"),
                                  hex("F0 7E 7F 04 01 16 01 F7"), EndMarker}));
}

TEST_F(Firmware, ALengthThatIsAMultipleOf22EndsOnTheNextAcknowledgement) {
    device.silent = true;
    enableAndChoose(files.write("44.bin", counting(44)));
    takeReceived();
    w().kstart()->click();
    ack();
    EXPECT_EQ(takeReceived().size(), 2u);
    EXPECT_TRUE(midisr::values().downfw);
    EXPECT_EQ(w().lcount()->text(), "$2C");
    ack();
    EXPECT_EQ(takeReceived(), std::vector<Bytes>{EndMarker});
    EXPECT_EQ(w().lcount()->text(), "Finished");
}

TEST_F(Firmware, ImagesArriveByteExactAtTheDevice) {
    std::mt19937 rng(20261217);
    Bytes everyValue(4096);
    for (std::size_t i = 0; i < everyValue.size(); ++i) everyValue[i] = static_cast<std::uint8_t>(i);
    std::shuffle(everyValue.begin(), everyValue.end(), rng);
    Bytes big(1048576);
    for (auto& b : big) b = static_cast<std::uint8_t>(rng());

    const std::pair<const char*, Bytes> images[] = {
        {"0", {}},           {"1", counting(1)},   {"22", counting(22)}, {"23", counting(23)},
        {"100", counting(100)}, {"1048576", big}, {"every value", everyValue},
    };
    for (const auto& [label, image] : images) {
        SCOPED_TRACE(label);
        resetAfterADownload();
        enableAndChoose(files.write(QString("%1.bin").arg(label), image));
        const int beeps = desktop->beeps;
        w().kstart()->click();
        pump();
        EXPECT_FALSE(midisr::values().downfw);
        EXPECT_TRUE(device.image == image) << "arrived " << device.image.size() << " bytes of " << image.size();
        EXPECT_EQ(device.blocks, static_cast<int>((image.size() + 21) / 22));
        EXPECT_EQ(device.endMarkers, 1);
        EXPECT_EQ(w().DCount()->text(), QString::number(image.size()));
        EXPECT_EQ(w().lcount()->text(), "Finished");
        EXPECT_EQ(desktop->beeps, beeps + 3);
        ASSERT_FALSE(device.received.empty());
        EXPECT_EQ(device.received.back(), EndMarker);
    }
}

TEST_F(Firmware, EmptyFileEndsAtOnceAndLeavesTheAbortKeyShownButDisabled) {
    device.silent = true;
    enableAndChoose(files.write("empty.bin", {}));
    takeReceived();
    w().kstart()->click();
    EXPECT_EQ(takeReceived(), std::vector<Bytes>{EndMarker});
    EXPECT_EQ(w().lcount()->text(), "Finished");
    EXPECT_EQ(desktop->beeps, 3);
    EXPECT_EQ(controls(), (Controls{false, false, false, true, false, true, false, true, false, false}));
}

TEST_F(Firmware, AbortMidDownloadSendsNothingFurther) {
    device.silent = true;
    enableAndChoose(files.write("abort.bin", counting(200)));
    w().kstart()->click();
    ack();
    takeReceived();
    QTest::mouseClick(w().kabort(), Qt::LeftButton);
    EXPECT_EQ(w().lcount()->text(), "Aborted");
    EXPECT_EQ(w().DCount()->text(), "44");
    EXPECT_EQ(desktop->beeps, 0);
    EXPECT_EQ(controls(), (Controls{false, false, false, true, false, true, false, false, false, false}));
    ASSERT_TRUE(midisr::values().stream);
    EXPECT_FALSE(midisr::values().stream->isOpen());
    ack();
    ack();
    EXPECT_TRUE(takeReceived().empty());
}

TEST_F(Firmware, FileAbortBeforeAnyFileShowsAbortedAndFailsNothing) {
    EXPECT_TRUE(w()._FileAbort_Action());
    EXPECT_EQ(w().lcount()->text(), "Aborted");
    EXPECT_TRUE(w().KReset()->isEnabled());
    EXPECT_TRUE(w().kclose()->isEnabled());
    EXPECT_TRUE(w().kabort()->isHidden());
    EXPECT_TRUE(takeReceived().empty());
}

TEST_F(Firmware, ALostAcknowledgementLeavesTheDownloadWaitingUntilAbort) {
    device.dropAcks = 1;
    enableAndChoose(files.write("lost.bin", counting(100)));
    w().kstart()->click();
    for (int i = 0; i < 5; ++i) poll();
    EXPECT_TRUE(midisr::values().downfw);
    EXPECT_EQ(device.blocks, 1);
    EXPECT_EQ(w().lcount()->text(), "$16");
    w().Abort();
    EXPECT_EQ(w().lcount()->text(), "Aborted");
    EXPECT_FALSE(midisr::values().downfw);
}

TEST_F(Firmware, EnableDuringADownloadRestartsTheFile) {
    const Bytes image = counting(100);
    device.silent = true;
    enableAndChoose(files.write("restart.bin", image));
    w().kstart()->click();
    ack();
    ack();
    EXPECT_EQ(w().DCount()->text(), "66");

    // "Read" on the Connect tab ends the enable delay that keeps "Enable" off.
    w().kreadeprom()->click();
    tick(10);
    ASSERT_TRUE(w().kenabsw()->isEnabled());
    takeReceived();
    w().kenabsw()->click();
    EXPECT_EQ(takeReceived(), (std::vector<Bytes>{hex("F0 7E 7F 09 00 F7"), hex("F0 7E 7F 11 00 F7")}));
    EXPECT_EQ(midisr::values().sentlen, 0);
    EXPECT_TRUE(midisr::values().downfw);
    EXPECT_TRUE(w().KReset()->isEnabled());
    EXPECT_TRUE(w().kstart()->isEnabled());
    EXPECT_TRUE(w().kfile()->isEnabled());
    EXPECT_FALSE(w().kabort()->isEnabled());

    device.silent = false;
    ack();
    pump();
    EXPECT_TRUE(device.image == image);
    EXPECT_EQ(w().DCount()->text(), "100");
    EXPECT_EQ(w().lcount()->text(), "Finished");
}

TEST_F(Firmware, ANewFileChosenDuringADownloadContinuesWithItsFirstBytes) {
    device.silent = true;
    enableAndChoose(files.write("old.bin", counting(100)));
    w().kstart()->click();
    ack();
    w().kreadeprom()->click();
    tick(10);
    w().kenabsw()->click();
    const Bytes fresh = hex("AA BB CC");
    choose(files.write("new.bin", fresh));
    takeReceived();
    ack();
    EXPECT_EQ(takeReceived(), std::vector<Bytes>{hex("F0 7E 7F 04 03 2A 3B 4C 07 F7")});
    EXPECT_EQ(w().DCount()->text(), "3");
}

TEST_F(Firmware, CancellingTheFileChoiceDuringADownloadStopsTheBlocks) {
    device.silent = true;
    enableAndChoose(files.write("c.bin", counting(100)));
    w().kstart()->click();
    w().kreadeprom()->click();
    tick(10);
    w().kenabsw()->click();
    cancelChoice();
    EXPECT_FALSE(w().f.has_value());
    EXPECT_FALSE(midisr::values().downfw);
    takeReceived();
    ack();
    EXPECT_TRUE(takeReceived().empty());
}

TEST_F(Firmware, AFileThatCannotBeOpenedNeverEnablesStart) {
    enableAndChoose(files.missing("gone.bin"));
    EXPECT_EQ(w().desc()->item(0)->text(), "gone.bin");
    EXPECT_FALSE(w().kstart()->isEnabled());
    // Reopening through "Enable" after the delay meets the same file.
    w().KReset()->click();
    tick(10);
    w().kenabsw()->click();
    EXPECT_FALSE(w().kstart()->isEnabled());
    takeReceived();
    w().kstart()->click();
    EXPECT_TRUE(takeReceived().empty());
}

TEST_F(Firmware, AFileThatVanishesBeforeAReopenDuringADownloadAbortsIt) {
    device.silent = true;
    const QString path = files.write("vanish.bin", counting(100));
    enableAndChoose(path);
    w().kstart()->click();
    w().kreadeprom()->click();
    tick(10);
    ASSERT_TRUE(QFile::remove(path));
    w().kenabsw()->click();
    EXPECT_FALSE(w().kstart()->isEnabled());
    takeReceived();
    ack();
    EXPECT_TRUE(takeReceived().empty());
    EXPECT_EQ(w().lcount()->text(), "Aborted");
    EXPECT_FALSE(midisr::values().downfw);
}

TEST_F(Firmware, ResetEndsTheDownloadRestartsTheUnitAndRunsTheEnableDelay) {
    w().kenabsw()->click();
    takeReceived();
    w().KReset()->click();
    EXPECT_EQ(takeReceived(), std::vector<Bytes>{hex("F0 7E 7F 03 00 F7")});
    EXPECT_EQ(w().lcount()->text(), "Finished");
    EXPECT_EQ(desktop->beeps, 3);
    EXPECT_EQ(controls(), (Controls{false, false, false, true, true, true, false, false, false, false}));
    EXPECT_TRUE(w().kreadeprom()->isEnabled());

    tick();
    EXPECT_FALSE(w().kenabsw()->isEnabled());
    EXPECT_FALSE(w().kreadeprom()->isEnabled());
    tick(8);
    EXPECT_FALSE(w().kenabsw()->isEnabled());
    EXPECT_FALSE(w().kreadeprom()->isEnabled());
    tick();
    EXPECT_TRUE(w().kenabsw()->isEnabled());
    EXPECT_TRUE(w().kreadeprom()->isEnabled());
    EXPECT_EQ(w().enabdelay, 0);

    w().kfactory()->click();
    EXPECT_EQ(takeReceived(), std::vector<Bytes>{hex("F0 7E 7F 32 00 F7")});
}

TEST_F(Firmware, TickRunsTheExpansionUnitSchedulerAfterTheEnableDelay) {
    w().Setenabdelay();
    w().wendeldcmd = 2;
    tick();
    EXPECT_EQ(w().enabdelay, 9);
    EXPECT_EQ(w().wendeldcmd, 1);
    // The settings as they stand at start: link 0, configuration 0, format 0, every output playing.
    EXPECT_EQ(takeReceived(), std::vector<Bytes>{hex("F0 7D 7F 2F 00 00 00 0F 0F 00 F7")});
    tick();
    EXPECT_EQ(w().wendeldcmd, 0);
    EXPECT_EQ(takeReceived(), std::vector<Bytes>{hex("F0 7D 7F 2D F7")});
    tick();
    EXPECT_EQ(w().wendeldcmd, 0);
    EXPECT_TRUE(takeReceived().empty());
}

// The file fails under a running download: the device keeps the whole blocks sent before the
// fault and gets no end marker, the window shows "Aborted", and acknowledgements send nothing
// more. The next download of an intact file arrives whole, with one end marker.
TEST_F(Firmware, AFileThatCannotBeReadToItsEndAbortsTheDownload) {
    const Bytes image = counting(200);
    // A real read() failure on the stream: its descriptor now names a file open for writing only.
    const auto failReads = [](const QString&) {
        const int writeOnly = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(writeOnly, 0);
        ASSERT_GE(::dup2(writeOnly, midisr::values().stream->handle()), 0);
        ::close(writeOnly);
    };
    struct Case {
        const char* name;
        std::function<void(const QString&)> fault;  // applied after two blocks went out
        int blocksKept;
    } const cases[] = {
        {"read fails at block 3", failReads, 2},
        {"cut inside block 3", [](const QString& path) { ASSERT_TRUE(QFile::resize(path, 55)); }, 2},
        {"cut at the end of block 3", [](const QString& path) { ASSERT_TRUE(QFile::resize(path, 66)); }, 3},
        {"cut at the end of block 2", [](const QString& path) { ASSERT_TRUE(QFile::resize(path, 44)); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAfterADownload();
        device.silent = true;
        const int beeps = desktop->beeps;
        const QString path = files.write(QString(c.name) + ".bin", image);
        enableAndChoose(path);
        w().kstart()->click();
        ack();
        c.fault(path);
        for (int block = 3; block <= c.blocksKept + 1; ++block) ack();

        EXPECT_EQ(w().lcount()->text(), "Aborted");
        EXPECT_EQ(controls(), (Controls{false, false, false, true, false, true, false, false, false, false}));
        EXPECT_EQ(w().DCount()->text(), QString::number(22 * c.blocksKept));
        EXPECT_EQ(device.blocks, c.blocksKept);
        EXPECT_EQ(device.endMarkers, 0);
        EXPECT_TRUE(device.image == Bytes(image.begin(), image.begin() + 22 * c.blocksKept))
            << "arrived " << device.image.size() << " bytes";
        takeReceived();
        ack();
        ack();
        EXPECT_TRUE(takeReceived().empty());
        EXPECT_EQ(desktop->beeps, beeps);
    }

    w().KReset()->click();
    tick(10);
    device.silent = false;
    enableAndChoose(files.write("intact.bin", image));
    w().kstart()->click();
    pump();
    EXPECT_TRUE(device.image == image);
    EXPECT_EQ(device.blocks, 10);
    EXPECT_EQ(device.endMarkers, 1);
    EXPECT_EQ(device.received.back(), EndMarker);
    EXPECT_EQ(w().lcount()->text(), "Finished");
}

// A write that the output port refuses ends the download as Abort does, once, with one message
// shown after it: no later block and no end marker go out, and the count, the bar and the device
// hold only what left. Acknowledgements that come later find nothing to send.
TEST_F(Firmware, AWriteThePortRefusesAbortsTheDownloadWithOneMessage) {
    constexpr int HostError = -10000;  // PortMidi's code for a write that ALSA did not take
    struct Case {
        const char* name;
        std::size_t length;
        int acksBefore;  // acknowledged blocks before the fault; -1: the fault comes before Start
        std::function<void()> fault;
        int acksAfter;     // then these, all waiting in one poll
        std::size_t kept;  // bytes the device holds in the end
        std::size_t finishedBefore = 0;  // length of a download that finished just before
    };
    const auto refuseNextWrite = [&] { midi->failNextWrite(deviceOut, HostError); };
    const std::vector<Case> cases = {
        // The count and the bar must not go on showing the finished download's 100 bytes.
        {"first block refused after a finished download", 220, -1, refuseNextWrite, 2, 0, 100},
        {"block 2 refused, then a late acknowledgement", 220, 0, refuseNextWrite, 2, 22},
        {"only the end marker refused", 44, 1, refuseNextWrite, 1, 44},
        // Last: the port stays unplugged.
        {"output lost with acknowledgements queued", 220, 1, [&] { midi->unplug(deviceOut); }, 4, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAfterADownload();
        if (c.finishedBefore > 0) {
            device.silent = false;
            enableAndChoose(files.write("finished.bin", counting(c.finishedBefore)));
            w().kstart()->click();
            pump();
            ASSERT_EQ(w().DCount()->text(), QString::number(c.finishedBefore));
            resetAfterADownload();
        }
        device.silent = true;
        const Bytes image = counting(c.length);
        enableAndChoose(files.write(QString(c.name) + ".bin", image));
        desktop->messages.clear();
        const int beeps = desktop->beeps;
        const int acks = port().ackcnt;
        if (c.acksBefore < 0) c.fault();
        w().kstart()->click();
        for (int i = 0; i < c.acksBefore; ++i) ack();
        if (c.acksBefore >= 0) c.fault();
        for (int i = 0; i < c.acksAfter; ++i) midi->sendToProgram(deviceIn, Ack);
        poll();

        EXPECT_EQ(desktop->messages, QStringList{"outlong error:-10000"});
        EXPECT_EQ(w().lcount()->text(), "Aborted");
        EXPECT_EQ(desktop->beeps, beeps);
        EXPECT_EQ(controls(), (Controls{false, false, false, true, false, true, false, false, false, false}));
        EXPECT_EQ(w().DCount()->text(), QString::number(c.kept));
        EXPECT_EQ(w().pbar()->value(), static_cast<int>(c.kept));
        EXPECT_EQ(midisr::values().sentlen, static_cast<int>(c.kept));
        EXPECT_TRUE(device.image == Bytes(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(c.kept)))
            << "arrived " << device.image.size() << " bytes";
        EXPECT_EQ(device.endMarkers, 0);
        EXPECT_EQ(port().ackcnt, acks + std::max(c.acksBefore, 0) + c.acksAfter);
    }
}

// The real message box runs an event loop of its own, in which the port window's input timer
// goes on reading: the acknowledgements queued before it and those that come while it is up must
// find the download over.
TEST_F(Firmware, AcknowledgementsWhileTheRefusalIsShownSendNothing) {
    Watchdog watchdog(60, "the message box was never closed");
    device.silent = true;
    const Bytes image = counting(220);
    enableAndChoose(files.write("lost.bin", image));
    w().kstart()->click();
    ack();
    setHost(std::make_unique<QtDesktopHost>());
    desktop = nullptr;

    const int expectedAcks = port().ackcnt + 3 + 2;
    QStringList boxes;
    QTimer answerer;
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (!box->property("shownAt").isValid()) {
            box->setProperty("shownAt", now);
            boxes << box->text();
            if (boxes.size() == 1)  // two more come in while the first box is up
                for (int i = 0; i < 2; ++i) midi->sendToProgram(deviceIn, Ack);
        }
        // Closed once the input timer has read every acknowledgement behind it, or, where a box
        // keeps the timer from reading on (a box opened from its own tick), after a while.
        if (port().ackcnt >= expectedAcks || now - box->property("shownAt").toLongLong() > 5000) box->accept();
    });
    answerer.start();

    midi->unplug(deviceOut);
    for (int i = 0; i < 3; ++i) midi->sendToProgram(deviceIn, Ack);
    poll();
    answerer.stop();

    EXPECT_EQ(boxes.join(" | "), "outlong error:-10000");
    EXPECT_EQ(port().ackcnt, expectedAcks);
    EXPECT_EQ(w().lcount()->text(), "Aborted");
    EXPECT_EQ(w().DCount()->text(), "44");
    EXPECT_FALSE(midisr::values().downfw);
    EXPECT_TRUE(device.image == Bytes(image.begin(), image.begin() + 44));
}

// The image is the file as long as it was when "Start" was pressed: bytes added to it during the
// download are not sent, and the end marker follows the last byte of that length.
TEST_F(Firmware, BytesAddedDuringTheDownloadAreNotSent) {
    const Bytes image = counting(50);
    const QString path = files.write("growing.bin", counting(30));
    enableAndChoose(path);
    // Grown between the choice and "Start": the longer file is the image.
    files.write("growing.bin", image);
    device.silent = true;
    w().kstart()->click();
    QFile grow(path);
    ASSERT_TRUE(grow.open(QIODevice::Append));
    grow.write(QByteArray(40, '\x55'));
    grow.close();
    ack();
    ack();
    ack();
    EXPECT_EQ(device.blocks, 3);
    EXPECT_TRUE(device.image == image) << "arrived " << device.image.size() << " bytes";
    EXPECT_EQ(device.endMarkers, 1);
    EXPECT_EQ(w().lcount()->text(), "Finished");
    EXPECT_EQ(w().DCount()->text(), "50");
    ack();
    EXPECT_EQ(device.received.back(), EndMarker);
    EXPECT_EQ(device.endMarkers, 1);
}

// The bar is scaled to the image taken at "Start", not to the file as it was at "File": it reaches
// its end with the last block, whether the file grew or shrank in between.
TEST_F(Firmware, TheBarIsScaledToTheImageTakenAtStart) {
    struct Case {
        const char* name;
        std::size_t atFile, atStart;
        int maximum;
        std::vector<int> bar;  // after "Start" and after each acknowledgement, to the last block
    } const cases[] = {
        {"grown from 30 to 100 bytes", 30, 100, 100, {22, 44, 66, 88, 100}},
        {"shrunk from 100 to 30 bytes", 100, 30, 30, {22, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAfterADownload();
        device.silent = true;
        const QString file = QString(c.name) + ".bin";
        enableAndChoose(files.write(file, counting(c.atFile)));
        files.write(file, counting(c.atStart));
        takeReceived();

        w().kstart()->click();
        for (std::size_t block = 0; block < c.bar.size(); ++block) {
            SCOPED_TRACE(block + 1);
            if (block > 0) ack();
            EXPECT_EQ(w().pbar()->maximum(), c.maximum);
            EXPECT_EQ(w().pbar()->value(), c.bar[block]);
            EXPECT_EQ(w().DCount()->text(), QString::number(c.bar[block]));
        }
        takeReceived();
        ack();
        EXPECT_EQ(takeReceived(), std::vector<Bytes>{EndMarker});
        EXPECT_EQ(w().lcount()->text(), "Finished");
    }
}

// Pipes, devices and folders are no firmware files: a pipe would freeze the window in open(), and
// a device such as /dev/zero would never end. No stream results, and "Start" stays off.
TEST_F(Firmware, OnlyARegularFileBecomesTheFirmwareStream) {
    const QString pipe = files.missing("pipe.bin");
    ASSERT_TRUE(makeFifo(pipe));
    const QString folder = files.missing("folder.bin");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& path : {pipe, QString("/dev/zero"), folder}) {
        SCOPED_TRACE(path.toStdString());
        resetAfterADownload();
        {
            Watchdog guard(1, "choosing a named pipe as the firmware file");
            enableAndChoose(path);
        }
        EXPECT_EQ(w().desc()->item(0)->text(), QFileInfo(path).fileName());
        EXPECT_EQ(w().tdetails()->text(), "No Details Found");
        EXPECT_FALSE(midisr::values().stream);
        EXPECT_FALSE(w().kstart()->isEnabled());
        // "Enable" again meets the same file.
        w().KReset()->click();
        tick(10);
        {
            Watchdog guard(1, "reopening a named pipe through Enable");
            w().kenabsw()->click();
        }
        EXPECT_FALSE(midisr::values().stream);
        EXPECT_FALSE(w().kstart()->isEnabled());
    }
}

// "Enable" leaves the keyboard on "File", ready for the next step.
TEST_F(Firmware, EnableGivesTheKeyboardFocusToFile) {
    w().TabPanel1()->setCurrentIndex(1);
    w().show();
    w().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    w().kenabsw()->setFocus();
    QTest::keyClick(w().kenabsw(), Qt::Key_Space);
    EXPECT_TRUE(w().kfile()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), w().kfile());
}

}  // namespace
}  // namespace korvane::test
