#pragma once
// A MIDI host for tests that behaves as PortMidi 217 does on Linux's ALSA sequencer, seen
// through PortMidiHost: one index sequence for inputs and outputs, interface "ALSA", each input
// event a 32-bit message lowest byte first, SysEx packed four bytes to an event with zeros after
// its F7, a real-time byte inside a SysEx delivered before it, a SysEx cut by a status byte
// dropped but for the 256-byte chunks the kernel had already passed on, active sensing dropped,
// an input queue of the size given at open with -9996 once after an overflow (the rest of that
// SysEx lost), -9999 for an index without a port, and unplugged ports that fail. What the program
// writes reaches the device as a byte stream, as on a cable. tests/support/kernelpath.h holds
// the measured cases that it and the kernel path are both checked against.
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
    VirtualMidiHost() = default;
    ~VirtualMidiHost() override;
    VirtualMidiHost(const VirtualMidiHost&) = delete;
    VirtualMidiHost& operator=(const VirtualMidiHost&) = delete;

    // Adds a port as if it had been there at the last scan; returns its device index (inputs and
    // outputs share one sequence).
    int addPort(const std::string& name, bool input, bool output);
    // Unplugs a port: open streams on it fail (writes -10000, Poll and Read -10000), opening it
    // fails with -10000, and the next rescan no longer lists it (the others are numbered anew).
    void unplug(int deviceId);
    // Makes the next open of this index fail with `code`.
    void failNextOpen(int deviceId, int code);
    // Makes the next write to this output port fail with `code` (PortMidi's -10000 for a host
    // error): nothing of that message reaches the device; the writes after it go out again.
    void failNextWrite(int deviceId, int code);

    // Connects a device: what the program writes to `outputId` reaches `model`, whose replies
    // (and whatever it send()s) arrive at `inputId` as the program's input events.
    void attach(DeviceModel* model, int inputId, int outputId);
    // Bytes the device (or anything else) sends towards the program on an input port, packed into
    // events as ALSA and PortMidi pack them. Lost when no stream has the port open. The port
    // keeps its running status and any unfinished message from one call to the next.
    void sendToProgram(int inputId, const Bytes& raw);
    // Every message the program wrote to an output port, whole, in order (refused ones too).
    const std::vector<Bytes>& written(int outputId) const;
    // Events waiting in the queue of the stream open on this input port (0 when none is open).
    std::size_t queued(int inputId) const;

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
    // The raw side of an input port: ALSA's byte-to-event encoder.
    struct Encoder {
        std::uint8_t status = 0;  // channel or system-common status waiting for data (running status)
        int need = 0;
        Bytes data;
        bool inSysex = false;
        Bytes sysex;
    };
    struct Port {
        MidiDeviceDescription info;
        bool plugged = true;
        std::optional<int> failOpen;
        std::optional<int> failWrite;
        std::vector<Bytes> written;
        DeviceModel* device = nullptr;
        int replyTo = -1;  // the port (internal number) the device answers on
        Encoder encoder;
    };
    // PortMidi's side of an open stream.
    struct Stream {
        int port = -1;  // internal number
        bool input = false;
        std::size_t capacity = 0;
        std::deque<std::uint32_t> queue;
        bool overflowed = false;  // not yet reported to the reader; nothing is queued meanwhile
        bool sysexInProgress = false;
        std::uint32_t sysexMessage = 0;
        int sysexCount = 0;
    };

    int portOf(int deviceId) const;  // internal number, -1 when the index is not listed
    Stream* streamOf(Handle h);
    Stream* inputOn(int port);
    int open(Handle* stream, int id, bool input, int bufferSize);

    void deliver(int port, const Bytes& raw);  // the encoder, byte by byte
    void shortEvent(int port, std::uint32_t message);
    void sysexChunk(int port, const Bytes& bytes);
    void enqueue(Stream& s, std::uint32_t message);
    void flushSysex(Stream& s);

    std::vector<Port> ports_;
    std::vector<int> listed_;  // device index -> internal number, as the last scan saw them
    bool initialized_ = true;
    std::map<Handle, Stream> streams_;
    Handle next_ = 1;
};

}  // namespace korvane::test
