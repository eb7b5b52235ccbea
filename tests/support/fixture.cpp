#include "fixture.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>
#include <sstream>

#include "app/app.h"
#include "app/config.h"
#include "mainwindow/main.h"
#include "midi/midiio.h"
#include "midi/miditimer.h"

namespace korvane::test {

void AppFixture::SetUp() {
    // The user's configuration folder exists on a desktop; the file does not on a first run.
    QDir().mkpath(config::folder());
    QFile::remove(configPath());
    auto d = std::make_unique<RecordingHost>();
    desktop = d.get();
    setHost(std::move(d));
    auto m = std::make_unique<VirtualMidiHost>();
    midi = m.get();
    setMidiHost(std::move(m));
}

void AppFixture::TearDown() {
    if (started_) App::instance()->shutDown();
    started_ = false;
    // The port window closes its streams on the host that opened them, so it goes first.
    midiio::destroyInstance();
    setMidiHost(nullptr);
    setHost(nullptr);
    midi = nullptr;
    desktop = nullptr;
    QFile::remove(configPath());
}

QString AppFixture::configPath() const { return config::folder() + QStringLiteral("/korvane.ini"); }

void AppFixture::plugDevice() {
    deviceOut = midi->addPort("Unit 1", false, true);
    deviceIn = midi->addPort("Unit 1", true, false);
    midi->attach(&device, deviceIn, deviceOut);
}

void AppFixture::writeConfigFile(const QStringList& lines) {
    QDir().mkpath(config::folder());
    QFile file(configPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QTextStream out(&file);
    for (const QString& line : lines) out << line << '\n';
}

void AppFixture::saveDevicePorts() {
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
    for (int i = 0; i < n; ++i) window().Timer1_Action();
}

void AppFixture::poll() { port().miditimer1()->Event_Action(); }

main& AppFixture::window() { return *main::instance(); }
midiio& AppFixture::port() { return *midiio::instance(); }

std::vector<Bytes> AppFixture::takeReceived() {
    std::vector<Bytes> fresh(device.received.begin() + static_cast<std::ptrdiff_t>(taken_), device.received.end());
    taken_ = device.received.size();
    return fresh;
}

Bytes hex(const char* text) {
    Bytes out;
    std::istringstream in(text);
    std::string token;
    while (in >> token) out.push_back(static_cast<std::uint8_t>(std::stoul(token, nullptr, 16)));
    return out;
}

std::string hex(const Bytes& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (std::uint8_t b : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace korvane::test
