// End to end over the path a user's device takes: the real windows (offscreen) and the real
// PortMidi host, through the ALSA sequencer and a kernel virtual MIDI port, to the device on the
// port's raw side (korvane_vmdevice, the window tests' device model). Runs only inside the VM
// that tests/vm/run.sh boots; every wait is real time, with the program's own 50 ms timers.
//
// Environment (all optional): KORVANE_VM_DEVICE (the device program; default beside this one),
// KORVANE_VM_RAWMIDI (default /dev/snd/midiC0D0), KORVANE_VM_REPORT (the device's report folder).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <random>

#include "app/app.h"
#include "app/config.h"
#include "app/tqkey.h"
#include "mainwindow/main.h"
#include "midi/midiio.h"
#include "midi/midiports.h"
#include "recordinghost.h"
#include "hextext.h"
#include "kernelpath.h"

// PortMidi 217 keeps the default device names it looks up at start-up for good; that is the
// library's, and the sanitizer's leak check leaves it out.
extern "C" const char* __lsan_default_suppressions() { return "leak:libportmidi.so\n"; }

namespace korvane::vm {

using test::Bytes;
using test::fromHex;
using test::toHex;

namespace {

const QString kPortName = QStringLiteral("VirMIDI 0-0");
const QString kMidiOk = QStringLiteral("Midi OK");
const QString kMidiNotOpen = QStringLiteral("Midi Not Open - click here to select port");

QString env(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

Bytes hex(const char* text) { return *fromHex(text); }

std::string listed(const std::vector<Bytes>& messages) {
    if (messages.empty()) return "  (nothing)\n";
    std::string out;
    for (const Bytes& m : messages) out += "  " + toHex(m) + "\n";
    return out;
}

// Where the image that arrived departs from the file, for failure messages.
std::string difference(const QByteArray& arrived, const QByteArray& file) {
    const qsizetype common = std::min(arrived.size(), file.size());
    qsizetype at = 0;
    while (at < common && arrived[at] == file[at]) ++at;
    if (at == common && arrived.size() == file.size()) return "none";
    std::string out = std::to_string(arrived.size()) + " bytes arrived of " + std::to_string(file.size()) +
                      "; first difference at byte " + std::to_string(at);
    if (at < common)
        out += ": arrived " + toHex({std::uint8_t(arrived[at])}) + ", file " + toHex({std::uint8_t(file[at])});
    return out;
}

// Runs the event loop, and with it the program's timers, until `done` holds or time runs out.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(5);
    }
    return true;
}

// The device program on the raw side, driven through its standard input and output.
class Device {
public:
    ~Device() { stop(); }

    bool start(std::string& error) {
        reportDir_ = env("KORVANE_VM_REPORT", QDir::tempPath() + QStringLiteral("/korvane-vm-device"));
        QDir().mkpath(reportDir_);
        const QString program =
            env("KORVANE_VM_DEVICE", QCoreApplication::applicationDirPath() + QStringLiteral("/korvane_vmdevice"));
        const QString port = env("KORVANE_VM_RAWMIDI", QStringLiteral("/dev/snd/midiC0D0"));
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { absorb(); });
        process_.start(program, {port, reportDir_});
        if (!process_.waitForStarted(10000)) {
            error = "the device program " + program.toStdString() + " did not start: " + process_.errorString().toStdString();
            return false;
        }
        if (!answer("ready", 20000)) {
            error = "the device program did not open " + port.toStdString();
            return false;
        }
        return true;
    }

    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.write("quit\n");
        if (!process_.waitForFinished(10000)) process_.kill();
        process_.waitForFinished(2000);
    }

    // Sends one command and waits for its answer: true for "ok".
    bool command(const std::string& line) {
        process_.write((line + "\n").c_str());
        return answer("ok", 20000);
    }

    // Messages the device received since the last take, at most `limit` of them.
    std::vector<Bytes> take(std::size_t limit = SIZE_MAX) {
        absorb();
        const std::size_t n = std::min(limit, received_.size() - taken_);
        const auto from = received_.begin() + static_cast<std::ptrdiff_t>(taken_);
        std::vector<Bytes> fresh(from, from + static_cast<std::ptrdiff_t>(n));
        taken_ += n;
        return fresh;
    }
    std::size_t pending() {
        absorb();
        return received_.size() - taken_;
    }
    const std::vector<Bytes>& all() { absorb(); return received_; }

    // The device's state after a "report": numbers by name, and the firmware image it rebuilt.
    struct Report {
        std::map<std::string, std::string> state;
        QByteArray image;
        int number(const std::string& key) const {
            auto it = state.find(key);
            return it == state.end() ? -1 : std::stoi(it->second);
        }
    };
    Report report() {
        Report r;
        if (!command("report")) return r;
        QFile state(reportDir_ + QStringLiteral("/state.txt"));
        if (state.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : state.readAll().split('\n')) {
                const int blank = line.indexOf(' ');
                if (blank > 0) r.state[line.left(blank).toStdString()] = line.mid(blank + 1).toStdString();
            }
        }
        QFile image(reportDir_ + QStringLiteral("/image.bin"));
        if (image.open(QIODevice::ReadOnly)) r.image = image.readAll();
        return r;
    }

private:
    void absorb() {
        buffer_ += process_.readAllStandardOutput();
        int eol;
        while ((eol = buffer_.indexOf('\n')) >= 0) {
            const QByteArray line = buffer_.left(eol);
            buffer_.remove(0, eol + 1);
            if (line.startsWith("rx ")) {
                if (auto bytes = fromHex(line.mid(3).toStdString())) received_.push_back(*bytes);
            } else if (line.startsWith("ok") || line.startsWith("error") || line == "ready") {
                answers_.push_back(line);
            }
        }
    }
    bool answer(const char* expected, int timeoutMs) {
        bool good = false;
        const bool got = waitFor(
            [&] {
                absorb();
                if (answers_.empty()) return process_.state() == QProcess::NotRunning;
                good = answers_.front().startsWith(expected);
                if (!good) std::fprintf(stderr, "device: %s\n", answers_.front().constData());
                answers_.pop_front();
                return true;
            },
            timeoutMs);
        return got && good;
    }

    QProcess process_;
    QString reportDir_;
    QByteArray buffer_;
    std::deque<QByteArray> answers_;
    std::vector<Bytes> received_;
    std::size_t taken_ = 0;
};

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // A first run: the folder is there, the file is not.
        QDir().mkpath(config::folder());
        QFile::remove(config::folder() + QStringLiteral("/korvane.ini"));
        auto recording = std::make_unique<test::RecordingHost>();
        desktop = recording.get();
        previousHost_ = setHost(std::move(recording));
        std::string error;
        ASSERT_TRUE(device.start(error)) << error;
    }

    void TearDown() override {
        if (started_) App::instance()->shutDown();
        started_ = false;
        device.stop();
        if (desktop) {
            EXPECT_TRUE(desktop->messages.isEmpty()) << "message boxes: " << desktop->messages.join(" | ").toStdString();
        }
        setHost(std::move(previousHost_));
        desktop = nullptr;
    }

    // Start-up on a first run, which says so; every other message box fails the test at its end.
    void start() {
        App::instance()->startUp();
        started_ = true;
        EXPECT_EQ(desktop->messages, QStringList{QStringLiteral("config file missing")});
        desktop->messages.clear();
    }
    void restart() {
        App::instance()->shutDown();
        App::instance()->startUp();
    }

    main& window() { return *main::instance(); }
    midiio& port() { return *midiio::instance(); }
    QString status() { return window().showmidi()->caption; }

    // The row of the virtual port in a chooser, by name; -1 when it is not listed.
    static int rowOf(const QComboBox* chooser) {
        for (int i = 1; i < chooser->count(); ++i) {
            const QString row = chooser->itemText(i);
            if (row.section(':', 1).startsWith(kPortName + QStringLiteral(" - "))) return i;
        }
        return -1;
    }
    static std::string rows(const QComboBox* chooser) {
        std::string out;
        for (int i = 0; i < chooser->count(); ++i) out += " [" + chooser->itemText(i).toStdString() + "]";
        return out;
    }

    // Chooses the virtual port in both choosers of the port window, as a user does.
    ::testing::AssertionResult choosePorts() {
        midiin* in = port().midiin1();
        midiout* out = port().midiout1();
        const int inRow = rowOf(in), outRow = rowOf(out);
        if (inRow < 0 || outRow < 0)
            return ::testing::AssertionFailure() << "no \"" << kPortName.toStdString() << "\" rows; input:" << rows(in)
                                                 << "; output:" << rows(out);
        in->setCurrentIndex(inRow);
        out->setCurrentIndex(outRow);
        if (!in->portopen || !out->portopen)
            return ::testing::AssertionFailure() << "ports not open: input " << in->portopen << ", output " << out->portopen;
        return ::testing::AssertionSuccess();
    }

    // Start-up with the device's ports chosen.
    void startWithDevice() {
        start();
        ASSERT_TRUE(choosePorts());
        ASSERT_EQ(status(), kMidiOk);
    }

    // The next messages the device receives are exactly `expected`, within the time. Later ones
    // stay for the next check.
    ::testing::AssertionResult receives(const std::vector<Bytes>& expected, int timeoutMs = 5000) {
        waitFor([&] { return device.pending() >= expected.size(); }, timeoutMs);
        const std::vector<Bytes> got = device.take(expected.size());
        if (got == expected) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the device received:\n" << listed(got) << "expected:\n" << listed(expected);
    }
    // Nothing reaches the device for a while (several ticks of both timers).
    ::testing::AssertionResult receivesNothing(int forMs = 400) {
        QTest::qWait(forMs);
        const std::vector<Bytes> got = device.take();
        if (got.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the device received:\n" << listed(got) << "expected nothing";
    }

    // Waits until a text reads as expected; on failure says what it read instead.
    ::testing::AssertionResult shows(const std::function<QString()>& text, const QString& expected, int timeoutMs = 5000) {
        if (waitFor([&] { return text() == expected; }, timeoutMs)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "shows \"" << text().toStdString() << "\", expected \""
                                             << expected.toStdString() << "\"";
    }

    // Brings the control's tab to the front, as the user must before using it.
    void showTabOf(QWidget* control) {
        layout::TabPanel* tabs = window().TabPanel1();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(control)) tabs->setCurrentIndex(i);
    }
    void click(QAbstractButton* button) {
        showTabOf(button);
        button->click();
    }
    void press(tqkey* key) {
        showTabOf(key);
        QTest::mouseClick(key, Qt::LeftButton, {}, QPoint(key->width() / 2, key->height() / 2));
    }

    test::RecordingHost* desktop = nullptr;
    Device device;

private:
    std::unique_ptr<DesktopHost> previousHost_;
    bool started_ = false;
};

// --- Ports -----------------------------------------------------------------------------------

TEST_F(EndToEnd, PortsChosenInThePortWindowAreReopenedAtTheNextStart) {
    start();
    EXPECT_EQ(status(), kMidiNotOpen);
    ASSERT_TRUE(choosePorts());
    EXPECT_EQ(status(), kMidiOk);
    const QString inRow = port().midiin1()->currentText(), outRow = port().midiout1()->currentText();

    restart();
    EXPECT_EQ(port().midiin1()->currentText(), inRow);
    EXPECT_EQ(port().midiout1()->currentText(), outRow);
    EXPECT_TRUE(port().midiin1()->portopen);
    EXPECT_TRUE(port().midiout1()->portopen);
    EXPECT_EQ(status(), kMidiOk);

    // The reopened ports carry traffic both ways.
    click(window().kreadeprom());
    EXPECT_TRUE(receives({hex("F0 7E 7F 11 00 F7")}));
    EXPECT_TRUE(shows([&] { return window().corerev()->text(); }, QStringLiteral("Core 10.23 Build 00.4B HW 01.02")));
}

TEST_F(EndToEnd, RefreshWithBothPortsOpenReopensThem) {
    startWithDevice();
    click(port().krefresk());
    EXPECT_EQ(status(), kMidiOk);
    EXPECT_GE(rowOf(port().midiin1()), 1);
    EXPECT_EQ(port().midiin1()->currentIndex(), rowOf(port().midiin1()));
    EXPECT_EQ(port().midiout1()->currentIndex(), rowOf(port().midiout1()));
    EXPECT_TRUE(port().midiin1()->portopen && port().midiout1()->portopen);

    click(window().kreadip());
    EXPECT_TRUE(receives({hex("F0 7E 7F 33 00 F7")}));
    EXPECT_TRUE(shows([&] { return window().ipaddr()->text(); }, QStringLiteral("192.168.1.20")));
}

TEST_F(EndToEnd, TestMessagesFromThePortWindow) {
    startWithDevice();
    press(window().showmidi());  // the user opens the port window
    ASSERT_TRUE(port().fvisible);
    port().midistring()->setText(QStringLiteral("F0 7E 7F 33 00 F7"));
    click(port().sendmidi());
    EXPECT_TRUE(receives({hex("F0 7E 7F 33 00 F7")}));
    EXPECT_EQ(port().eListout()->row(0), QStringLiteral("Output: Long Data F0 7E 7F 33 00 F7 "));
    // The device's answer comes back through the same path.
    EXPECT_TRUE(shows([&] { return window().ipaddr()->text(); }, QStringLiteral("192.168.1.20")));

    port().midistring()->setText(QStringLiteral("F0 7D 7F 2C F7"));
    click(port().sendmidi());
    EXPECT_TRUE(receives({hex("F0 7D 7F 2C F7")}));
}

// --- The kernel path itself ------------------------------------------------------------------
// The virtual host's table of byte strings (kernelpath.h), written by the device on the raw side
// and read through PortMidi as the program reads them; and bytes written by the program, read by
// the device model on the raw side. Both hold the window tests' doubles to the kernel.

class KernelPath : public EndToEnd {
protected:
    // The virtual port's index in PortMidi's list for one direction; -1 when it is missing.
    static int indexOf(bool input) {
        PortMidiKit kit;
        for (int i = 0; i < kit.CountDevices(); ++i) {
            const auto info = kit.DeviceInfo(i);
            if (info && info->Name() == kPortName && (input ? info->HasInput() : info->HasOutput())) return i;
        }
        return -1;
    }
    // What the stream reads until nothing more has come for a while. The first poll waits until
    // the kernel has passed the whole write on, so a queue that overflows does so as it would
    // behind a program that reads late.
    static std::vector<std::string> drain(PortMidiStream& s) {
        QTest::qWait(300);
        std::vector<std::string> out;
        QDeadlineTimer quiet(300), limit(10000);
        while (!quiet.hasExpired() && !limit.hasExpired()) {
            if (s.Poll() > 0) {
                out.push_back(test::readEvent(s));
                quiet.setRemainingTime(300);
            } else {
                QTest::qWait(5);
            }
        }
        return out;
    }
};

TEST_F(KernelPath, DeliversWhatTheVirtualHostIsHeldTo) {
    const int in = indexOf(true);
    ASSERT_GE(in, 0) << "no input port \"" << kPortName.toStdString() << "\"";
    for (const test::KernelPathCase& c : test::kernelPathCases()) {
        SCOPED_TRACE(c.what);
        PortMidiStream s;
        ASSERT_EQ(s.OpenInput(in, c.queue), 0);
        for (const test::KernelPathStep& step : c.steps) {
            ASSERT_TRUE(device.command("send " + step.sent));
            EXPECT_EQ(test::summary(drain(s)), test::summary(step.events)) << "sent " << step.sent;
        }
        s.Close();
    }
}

// The program's writes (kernelpath.h): what PortMidi returns, and what reaches the device's
// model through the kernel, cut as a cable cuts it.
TEST_F(KernelPath, WritesReachTheDeviceAsTheVirtualHostIsHeldTo) {
    const int out = indexOf(false);
    ASSERT_GE(out, 0) << "no output port \"" << kPortName.toStdString() << "\"";
    PortMidiStream s;
    ASSERT_EQ(s.OpenOutput(out, 100, 0), 0);
    for (const test::KernelPathWrite& w : test::kernelPathWrites()) {
        SCOPED_TRACE(w.what);
        const Bytes bytes = hex(w.written.c_str());
        EXPECT_EQ(s.WriteSysEx(0, MemoryBlock(bytes), 0), w.result);
        std::vector<Bytes> expected;
        for (const std::string& m : w.received) expected.push_back(hex(m.c_str()));
        EXPECT_TRUE(receives(expected));
        EXPECT_TRUE(receivesNothing());
    }
}

// --- Revisions -------------------------------------------------------------------------------

TEST_F(EndToEnd, RevisionsAreRead) {
    struct Case {
        const char* revision;
        const char* core;
        const char* main;
    };
    const Case cases[] = {
        {"01 02 10 23 00 4B", "Core 10.23 Build 00.4B HW 01.02", ""},
        {"01 02 03 04 05 06 07 08 09 0A", "Core 03.04 Build 05.06 HW 01.02", "Main 07.08 Build 09.0A"},
    };
    startWithDevice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.revision);
        ASSERT_TRUE(device.command(std::string("set revision ") + c.revision));
        // "Read" is held back for half a second after each press.
        ASSERT_TRUE(waitFor([&] { return window().kreadeprom()->isEnabled(); }, 5000));
        click(window().kreadeprom());
        EXPECT_TRUE(receives({hex("F0 7E 7F 11 00 F7")}));
        EXPECT_TRUE(shows([&] { return window().corerev()->text(); }, QString::fromLatin1(c.core)));
        EXPECT_TRUE(shows([&] { return window().mainrev()->text(); }, QString::fromLatin1(c.main)));
    }
}

// --- Firmware --------------------------------------------------------------------------------

class Firmware : public EndToEnd {
protected:
    QString writeImage(const QByteArray& bytes) {
        const QString path = folder_.filePath(QStringLiteral("image-%1.bin").arg(bytes.size()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    static QByteArray randomBytes(int size, unsigned seed) {
        std::mt19937 random(seed);
        QByteArray bytes(size, '\0');
        for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
        return bytes;
    }

    // Enable, choose the file, Start: as the user does, up to the first block.
    void beginDownload(const QString& path, QElapsedTimer* clock = nullptr) {
        ASSERT_TRUE(waitFor([&] { return window().kenabsw()->isEnabled(); }, 5000)) << "\"Enable\" stays disabled";
        click(window().kenabsw());
        ASSERT_TRUE(receives({hex("F0 7E 7F 09 00 F7"), hex("F0 7E 7F 11 00 F7")}));
        desktop->answers.push_back(path);
        click(window().kfile());
        ASSERT_TRUE(window().kstart()->isEnabled());
        if (clock) clock->start();
        click(window().kstart());
    }

    // After a download or an abort: Reset, and wait until "Enable" is back.
    void reset() {
        click(window().KReset());
        EXPECT_TRUE(receives({hex("F0 7E 7F 03 00 F7")}));
        EXPECT_TRUE(waitFor([&] { return window().kenabsw()->isEnabled(); }, 5000));
    }

    static int blockCount(const std::vector<Bytes>& messages, bool withData) {
        int n = 0;
        for (const Bytes& m : messages)
            if (m.size() >= 6 && m[1] == 0x7E && m[3] == 0x04 && (m[4] != 0) == withData) ++n;
        return n;
    }

    QTemporaryDir folder_;
};

TEST_F(Firmware, ImagesArriveByteExact) {
    startWithDevice();
    ASSERT_TRUE(folder_.isValid());

    // 23 bytes: one full block and one of a single byte, with bit 7 set and clear in every group.
    {
        SCOPED_TRACE("23 bytes");
        const QByteArray image = QByteArray::fromHex("FF00807F01FE40818283848586870001020304050607C3");
        const int beepsBefore = desktop->beeps;
        beginDownload(writeImage(image));
        EXPECT_TRUE(receives({
            hex("F0 7E 7F 04 16 7F 00 00 7F 01 7E 40 52 01 02 03 04 05 06 07 7F 00 01 02 03 04 05 06 00 07 00 F7"),
            hex("F0 7E 7F 04 01 43 01 F7"),
            hex("F0 7E 7F 04 00 F7"),
        }));
        EXPECT_TRUE(shows([&] { return window().lcount()->text(); }, QStringLiteral("Finished")));
        EXPECT_EQ(window().DCount()->text(), QStringLiteral("23"));
        EXPECT_EQ(desktop->beeps - beepsBefore, 3);
        const Device::Report report = device.report();
        EXPECT_TRUE(report.image == image) << difference(report.image, image);
        reset();
    }

    // 0 bytes, 100 bytes, 64 KiB of random bytes: each arrives whole, block by block.
    struct Case {
        int size;
        int timeoutMs;
    };
    for (const Case c : {Case{0, 5000}, Case{100, 10000}, Case{65536, 900000}}) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes");
        const QByteArray image = randomBytes(c.size, 1234u + static_cast<unsigned>(c.size));
        const int blocks = (c.size + 21) / 22;
        const int beepsBefore = desktop->beeps;
        QElapsedTimer clock;
        beginDownload(writeImage(image), &clock);
        const bool finished = waitFor([&] { return window().lcount()->text() == QStringLiteral("Finished"); }, c.timeoutMs);
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        // The window says "Finished" as the end marker leaves; the device sees it a moment later.
        std::vector<Bytes> got;
        waitFor(
            [&] {
                for (Bytes& m : device.take()) got.push_back(std::move(m));
                return blockCount(got, false) > 0;
            },
            5000);
        EXPECT_TRUE(finished) << "shows \"" << window().lcount()->text().toStdString() << "\" after "
                              << blockCount(got, true) << " blocks";
        EXPECT_EQ(blockCount(got, true), blocks);
        EXPECT_EQ(blockCount(got, false), 1) << "end markers";
        EXPECT_EQ(window().DCount()->text(), QString::number(c.size));
        EXPECT_EQ(desktop->beeps - beepsBefore, 3);
        const Device::Report report = device.report();
        EXPECT_EQ(report.number("blocks"), blocks);
        EXPECT_TRUE(report.image == image) << difference(report.image, image);
        if (c.size >= 4096 && finished) {
            // Every block waits for the device's acknowledgement, read by the 50 ms input timer.
            std::printf("[   rate   ] firmware download over the kernel MIDI port: %d bytes in %d blocks + end "
                        "marker in %.2f s: %.1f blocks/s, %.0f bytes/s\n",
                        c.size, blocks, seconds, (blocks + 1) / seconds, c.size / seconds);
            RecordProperty("download_blocks_per_second", QString::number((blocks + 1) / seconds, 'f', 1).toStdString());
            RecordProperty("download_bytes_per_second", QString::number(c.size / seconds, 'f', 0).toStdString());
        }
        reset();
    }
}

TEST_F(Firmware, AbortStopsTheDownloadMidway) {
    startWithDevice();
    ASSERT_TRUE(folder_.isValid());
    const QByteArray image = randomBytes(2200, 99);
    beginDownload(writeImage(image));
    ASSERT_TRUE(waitFor([&] { return blockCount(device.all(), true) >= 10; }, 30000)) << "the download never got going";
    press(window().kabort());
    EXPECT_EQ(window().lcount()->text(), QStringLiteral("Aborted"));
    const int sent = window().DCount()->text().toInt();
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, image.size());
    // Acknowledgements still on their way send nothing more.
    QTest::qWait(500);
    const std::vector<Bytes> got = device.take();
    EXPECT_EQ(blockCount(got, false), 0) << "an end marker after Abort";
    EXPECT_EQ(window().DCount()->text().toInt(), sent);
    const Device::Report report = device.report();
    EXPECT_TRUE(report.image == image.left(sent)) << difference(report.image, image.left(sent));
    EXPECT_TRUE(receivesNothing());
}

// --- Set IP ----------------------------------------------------------------------------------

TEST_F(EndToEnd, IpAddressIsReadAndSetWithMask) {
    startWithDevice();
    click(window().kreadip());
    EXPECT_TRUE(receives({hex("F0 7E 7F 33 00 F7")}));
    EXPECT_TRUE(shows([&] { return window().ipaddr()->text(); }, QStringLiteral("192.168.1.20")));
    EXPECT_EQ(window().ipmask()->text(), QStringLiteral("255.255.255.0"));
    EXPECT_TRUE(window().ipmask()->isEnabled());
    ASSERT_TRUE(window().ksetip()->isEnabled());

    window().ipaddr()->setText(QStringLiteral("10.1.2.200"));
    window().ipmask()->setText(QStringLiteral("255.255.0.0"));
    click(window().ksetip());
    EXPECT_TRUE(receives({hex("F0 7E 7F 34 08 0A 01 02 48 7F 7F 00 0E 00 00 F7")}));

    // Read back what the device now holds.
    window().ipaddr()->setText(QString());
    window().ipmask()->setText(QString());
    click(window().kreadip());
    EXPECT_TRUE(receives({hex("F0 7E 7F 33 00 F7")}));
    EXPECT_TRUE(shows([&] { return window().ipaddr()->text(); }, QStringLiteral("10.1.2.200")));
    EXPECT_TRUE(shows([&] { return window().ipmask()->text(); }, QStringLiteral("255.255.0.0")));
}

TEST_F(EndToEnd, IpAddressIsReadAndSetWithoutMask) {
    ASSERT_TRUE(device.command("set hasMask 0"));
    startWithDevice();
    click(window().kreadip());
    EXPECT_TRUE(receives({hex("F0 7E 7F 33 00 F7")}));
    EXPECT_TRUE(shows([&] { return window().ipaddr()->text(); }, QStringLiteral("192.168.1.20")));
    EXPECT_FALSE(window().ipmask()->isEnabled());
    EXPECT_EQ(window().ipmask()->text(), QStringLiteral("255.255.255.000"));

    window().ipaddr()->setText(QStringLiteral("10.1.2.200"));
    click(window().ksetip());
    EXPECT_TRUE(receives({hex("F0 7E 7F 34 04 0A 01 02 48 01 F7")}));
    // Cleared before the read: the reply may be shown while the request is still being awaited.
    window().ipaddr()->setText(QString());
    click(window().kreadip());
    EXPECT_TRUE(receives({hex("F0 7E 7F 33 00 F7")}));
    EXPECT_TRUE(shows([&] { return window().ipaddr()->text(); }, QStringLiteral("10.1.2.200")));
}

// --- Monitor controllers and GPIO --------------------------------------------------------------

TEST_F(EndToEnd, MonitorControllerOptionsAreSetAndReadBackWithoutEcho) {
    ASSERT_TRUE(device.command("set options 11"));  // 0x0B
    startWithDevice();
    auto boxes = [&] {
        main& w = window();
        QString s;
        for (QCheckBox* b : {w.cbnocenter(), w.cbNoLFE(), w.cbnorear(), w.cb2x71(), w.cbcue3(), w.cbmain14()})
            s += b->isChecked() ? QLatin1Char('x') : QLatin1Char('-');
        return s;  // No Center, No LFE, No Rear, Two 7.1 | T/Bx+Listen2, Main 14
    };

    click(window().kreadvessa());
    EXPECT_TRUE(receives({hex("F0 7D 7F 2C F7")}));
    EXPECT_TRUE(shows(boxes, QStringLiteral("xx-xxx")));
    EXPECT_TRUE(receivesNothing()) << "the reply was echoed";

    click(window().cbnorear());
    EXPECT_TRUE(receives({hex("F0 7D 7F 2E 0F F7")}));
    click(window().cbcue3());  // Delka: T/Bx+Listen2 off, Main 14 Chan stays on
    EXPECT_TRUE(receives({hex("F0 7D 7F 2E 02 F7")}));

    click(window().kreadvessa1());
    EXPECT_TRUE(receives({hex("F0 7D 7F 2C F7")}));
    EXPECT_TRUE(shows(boxes, QStringLiteral("-x---x")));
    EXPECT_TRUE(receivesNothing()) << "the reply was echoed";
}

TEST_F(EndToEnd, GpioOutputsAreSwitched) {
    startWithDevice();
    press(window().led(0));
    EXPECT_TRUE(receives({hex("F0 7E 7F 0A 01 01 00 F7")}));
    press(window().led(6));
    EXPECT_TRUE(receives({hex("F0 7E 7F 0A 01 41 00 F7")}));
    press(window().led(0));
    EXPECT_TRUE(receives({hex("F0 7E 7F 0A 01 40 00 F7")}));
    EXPECT_EQ(device.report().state["gpio"], "40");
}

// --- Expansion unit --------------------------------------------------------------------------

class Wendel : public EndToEnd {
protected:
    QString names() {
        QString s;
        for (int row = 0; row < 8; ++row) s += (row ? QStringLiteral("|") : QString()) + window().lb_wendel()->item(row, 1)->text();
        return s;
    }
    QString mutes() {
        QString s;
        for (int row = 0; row < 8; ++row) s += window().lb_wendel()->item(row, 3)->checkState() == Qt::Checked ? QLatin1Char('M') : QLatin1Char('-');
        return s;
    }
    QString litFormats() {
        QString s;
        for (int m : {2, 5, 6, 9}) if (window().kwmono(m)->lit) s += QString::number(m);
        return s;
    }
};

TEST_F(Wendel, ChangesAreSentByTheSchedulerAndReadBack) {
    startWithDevice();
    press(window().kwmono(6));  // 7.1
    EXPECT_TRUE(receives({hex("F0 7D 7F 2F 00 00 06 0F 0F 00 F7"), hex("F0 7D 7F 2D F7")}));
    EXPECT_TRUE(shows([&] { return window().krearsw()->caption; }, QStringLiteral("Normal")));
    EXPECT_EQ(litFormats(), QStringLiteral("6"));
    EXPECT_TRUE(receivesNothing()) << "a reply that matches the tab schedules nothing";

    window().puwendel()->setCurrentIndex(2);  // 5.1/7.1/7.1.4
    EXPECT_TRUE(receives({hex("F0 7D 7F 2F 00 02 06 0F 0F 00 F7"), hex("F0 7D 7F 2D F7")}));
    EXPECT_TRUE(shows([&] { return names(); }, QStringLiteral("L Top F|R Top F|L Top B|R Top B|Ls|Rs|L Back|R Back")));

    press(window().krearsw());  // link: surround bass extension
    EXPECT_TRUE(receives({hex("F0 7D 7F 2F 01 02 06 0F 0F 00 F7"), hex("F0 7D 7F 2D F7")}));
    EXPECT_TRUE(shows([&] { return window().krearsw()->caption; }, QStringLiteral("Surround Bass Extension")));
    EXPECT_TRUE(window().kwendelsw()->lit);
    EXPECT_TRUE(window().kwendelsw()->isVisibleTo(&window()));
    EXPECT_EQ(names(), QStringLiteral("L Top F|R Top F|L Top B|R Top B|LBassX|RBassX|L Back|R Back"));
    EXPECT_TRUE(receivesNothing());
    EXPECT_EQ(device.report().state["wendel"], "01 02 06 0F 0F 00");
}

TEST_F(Wendel, AReplyWithAnotherConfigurationIsEchoedOnce) {
    ASSERT_TRUE(device.command("set wendel 00 03 09 0F 00 00"));
    startWithDevice();
    click(window().BevelButton3());  // Read Wendel
    EXPECT_TRUE(receives({hex("F0 7D 7F 2D F7")}));
    EXPECT_TRUE(shows([&] { return names(); }, QStringLiteral("Ls Front|Rs Front|L Top|R Top|Ls|Rs|L Back|R Back")));
    EXPECT_EQ(litFormats(), QStringLiteral("9"));
    EXPECT_EQ(mutes(), QStringLiteral("----MMMM"));
    EXPECT_EQ(window().puwendel()->currentIndex(), 3);
    // The configuration differed from the tab's: sent back once, read once more, then quiet.
    EXPECT_TRUE(receives({hex("F0 7D 7F 2F 00 03 09 0F 00 00 F7"), hex("F0 7D 7F 2D F7")}));
    EXPECT_TRUE(receivesNothing());
}

}  // namespace
}  // namespace korvane::vm
