#pragma once
// A MIDI host for tests that behaves as PortMidi 217 does on Linux's ALSA sequencer: one index
// sequence for inputs and outputs, interface "ALSA", each input event a 32-bit message lowest
// byte first, SysEx packed four bytes to an event, active sensing dropped, an input queue of the
// size given at open with -9996 once after an overflow, -9999 for an index without a port.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "devicemodel.h"
#include "midi/midikit.h"

namespace korvane::test {

class VirtualMidiHost : public MidiHost {
public:
    // Adds a port; returns its device index (inputs and outputs share one sequence).
    int addPort(const std::string& name, bool input, bool output);
    // Unplugs a port: it leaves the list at the next rescan; open streams on it fail.
    void unplug(int deviceId);
    // Makes the next open of this index fail with `code`.
    void failNextOpen(int deviceId, int code);

    // Connects a device: what the program writes to `outputId` reaches `model`, whose replies
    // arrive at `inputId` as the program's input events.
    void attach(DeviceModel* model, int inputId, int outputId);
    // Bytes the device (or anything else) sends towards the program on an input port, packed into
    // events as ALSA and PortMidi pack them.
    void sendToProgram(int inputId, const Bytes& raw);
    // Every message written to an output port, whole, in order.
    const std::vector<Bytes>& written(int outputId) const;

    // MidiHost
    int initialize() override;
    int terminate() override;
    int countDevices() override;
    std::optional<MidiDeviceDescription> deviceInfo(int id) override;
    int openInput(Handle* stream, int id, int bufferSize) override;
    int openOutput(Handle* stream, int id, int bufferSize, int latency) override;
    int close(Handle stream) override;
    int poll(Handle stream) override;
    int read(Handle stream, std::uint32_t* message) override;
    int writeSysEx(Handle stream, const std::uint8_t* bytes, std::size_t size) override;

    int initializeCount = 0;
    int terminateCount = 0;

private:
    struct Port {
        MidiDeviceDescription info;
        bool plugged = true;
        std::optional<int> failOpen;
        std::vector<Bytes> written;
        DeviceModel* device = nullptr;
        int replyTo = -1;
    };
    struct Stream {
        int port = -1;
        bool input = false;
        std::size_t capacity = 0;
        std::deque<std::uint32_t> queue;
        bool overflowed = false;
    };
    std::vector<Port> ports_;
    std::vector<int> listed_;  // device indexes as the last (re)initialisation saw them
    std::map<Handle, Stream> streams_;
    Handle next_ = 1;
};

}  // namespace korvane::test
