/*
 * Builds the test bench around the application object and takes it down again. SetUp deletes the
 * saved configuration file and installs a recording desktop host and a virtual MIDI host. The
 * fixture keeps raw pointers to both hosts while the seams own them. A test plugs the device,
 * writes a configuration naming its ports and starts the program, then drives the window's and the
 * port window's timers by hand with tick and poll. TearDown shuts the program down only if it was
 * started, then removes both hosts and the configuration file.
 */
#include "fixture.h"

#include "apphome.h"
#include "hextext.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>
#include <stdexcept>

#include "app/app.h"
#include "app/config.h"
#include "mainwindow/main.h"
#include "midi/midiio.h"
#include "midi/miditimer.h"

namespace korvane::test {

void AppFixture::SetUp() {
    // The user's configuration folder exists on a desktop; the file does not on a first run.
    QDir().mkpath(config::folder());
    QFile::remove(configFilePath());
    auto d = std::make_unique<RecordingHost>();
    // The pointer is taken before ownership moves to setHost, and stays valid until
    // setHost(nullptr) in TearDown.
    desktop = d.get();
    setHost(std::move(d));
    auto m = std::make_unique<VirtualMidiHost>();
    midi = m.get();
    setMidiHost(std::move(m));
}

void AppFixture::TearDown() {
    // Only a started program is shut down; a test that never calls start skips this.
    if (started_) App::instance()->shutDown();
    started_ = false;
    // The port window closes its streams on the host that opened them, so it goes first.
    midiio::destroyInstance();
    setMidiHost(nullptr);
    setHost(nullptr);
    midi = nullptr;
    desktop = nullptr;
    QFile::remove(configFilePath());
}

void AppFixture::plugDevice() {
    deviceOut = midi->addPort("Unit 1", false, true);
    deviceIn = midi->addPort("Unit 1", true, false);
    // Bytes the program writes on deviceOut reach the device model, and its replies arrive on
    // deviceIn.
    midi->attach(&device, deviceIn, deviceOut);
}

void AppFixture::writeConfigFile(const QStringList& lines) {
    QDir().mkpath(config::folder());
    QFile file(configFilePath());
    // A fatal assertion here leaves only this helper, not the test, so the caller goes on with no
    // file written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QTextStream out(&file);
    for (const QString& line : lines) out << line << '\n';
}

void AppFixture::saveDevicePorts() {
    // Each port is a key line followed by "id:name - ALSA"; with deviceIn 1 the second line reads
    // "1:Unit 1 - ALSA".
    writeConfigFile({QStringLiteral("Minport"), QStringLiteral("%1:Unit 1 - ALSA").arg(deviceIn),
                     QStringLiteral("Moutport"), QStringLiteral("%1:Unit 1 - ALSA").arg(deviceOut)});
}

void AppFixture::start() {
    App::instance()->startUp();
    started_ = true;
}

void AppFixture::startWithDevice() {
    plugDevice();
    saveDevicePorts();
    start();
}

void AppFixture::tick(int n) {
    // Runs the timer handler directly, n times in a row, with no real time passing.
    for (int i = 0; i < n; ++i) window().Timer1_Action();
}

void AppFixture::poll() { port().miditimer1()->Event_Action(); }

main& AppFixture::window() { return *main::instance(); }
midiio& AppFixture::port() { return *midiio::instance(); }

std::vector<Bytes> AppFixture::takeReceived() {
    // taken_ marks how far earlier calls read; with 5 messages received and taken_ at 3, this
    // returns the last 2 and sets taken_ to 5.
    std::vector<Bytes> fresh(device.received.begin() + static_cast<std::ptrdiff_t>(taken_), device.received.end());
    taken_ = device.received.size();
    return fresh;
}

Bytes hex(const char* text) {
    auto bytes = fromHex(text);
    // Throws instead of returning an empty block, so a typo such as "F0 7" in an expected message
    // fails the test.
    if (!bytes) throw std::invalid_argument(std::string("not hexadecimal byte text: ") + text);
    return *bytes;
}

std::string hex(const Bytes& bytes) { return toHex(bytes); }

}  // namespace korvane::test
