#pragma once
// The usual test bench: a clean configuration folder, the recording desktop host, the virtual
// MIDI host with a device behind it, and the program started and stopped as a user would.
#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "devicemodel.h"
#include "recordinghost.h"
#include "virtualmidihost.h"

namespace korvane {
class main;
class midiio;
}  // namespace korvane

namespace korvane::test {

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds the device's two ports ("Unit 1" in and out) and connects the device model to them.
    void plugDevice();
    // Saves the device's rows as the ports last opened, so that start-up reopens them.
    void saveDevicePorts();
    // Writes the configuration file before start-up: one line per element.
    void writeConfigFile(const QStringList& lines);

    // Start-up as the program runs it (module values, main window, Open); shutDown at TearDown.
    void start();
    // Start with the device plugged in and its ports saved: "Midi OK".
    void startWithDevice();

    // One tick of the main window's 50 ms timer.
    void tick(int n = 1);
    // One tick of the port window's input timer: every waiting input event is handled.
    void poll();

    main& window();
    midiio& port();
    // Messages the device received since the last call, whole.
    std::vector<Bytes> takeReceived();

    RecordingHost* desktop = nullptr;  // owned by the desktop seam while the test runs
    VirtualMidiHost* midi = nullptr;   // owned by the MIDI seam while the test runs
    DeviceModel device;
    int deviceIn = -1, deviceOut = -1;

private:
    bool started_ = false;
    std::size_t taken_ = 0;
};

// Bytes written out as a device would see them: "F0 7E 7F 11 00 F7".
Bytes hex(const char* text);
// The inverse, for failure messages.
std::string hex(const Bytes& bytes);

}  // namespace korvane::test
