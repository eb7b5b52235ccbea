#pragma once
// The MIDI host over the real PortMidi library. The only place that talks to PortMidi; it keeps
// the library's traps away from the rest of the program:
// - a stream handle is ours, not PortMidi's pointer, so a closed stream is never handed back to
//   PortMidi (a closed PortMidi stream is freed memory);
// - a rescan closes the open streams first, since Pm_Terminate frees the device table that an
//   open stream still points into;
// - Pm_WriteSysEx reads until it meets 0xF7, so a block without one is refused here;
// - after an input queue overflow, PortMidi 217 reports the overflow only to a Pm_Read made
//   while the queue looks empty, and queues nothing more until it has; poll() makes that read so
//   that the overflow reaches the reader once and input goes on.
#include <map>
#include <optional>

#include "midi/midikit.h"

namespace korvane {

class PortMidiHost : public MidiHost {
public:
    PortMidiHost();
    ~PortMidiHost() override;
    PortMidiHost(const PortMidiHost&) = delete;
    PortMidiHost& operator=(const PortMidiHost&) = delete;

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

private:
    struct Open {
        void* pm = nullptr;                  // PortMidi's stream
        bool overflowPending = false;        // an overflow found by poll(), not yet read
        std::optional<std::uint32_t> early;  // an event found by poll()'s read, not yet read
    };
    Open* find(Handle stream);
    void closeAll();

    std::map<Handle, Open> open_;
    Handle next_ = 1;
};

}  // namespace korvane
