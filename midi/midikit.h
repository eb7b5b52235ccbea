#pragma once
// Our layer over PortMidi: the port list, streams and events that the port choosers and the
// input timer use. Underneath it, one small interface (MidiHost) with two implementations:
// PortMidiHost (the real library) and, for tests, VirtualMidiHost. The host is chosen once at
// start-up; nothing above this file knows which one runs.
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/memoryblock.h"

namespace korvane {

// PortMidi's result codes, and the kit's own -1 for a stream that holds no port.
namespace pm {
constexpr int NoError = 0;
constexpr int NoPort = -1;
constexpr int HostError = -10000;
constexpr int InvalidDeviceId = -9999;
constexpr int InsufficientMemory = -9998;
constexpr int BufferTooSmall = -9997;
constexpr int BufferOverflow = -9996;
constexpr int BadPtr = -9995;
constexpr int BadData = -9994;
constexpr int InternalError = -9993;
constexpr int BufferMaxSize = -9992;
}  // namespace pm

struct MidiDeviceDescription {
    std::string name;
    std::string interf;
    bool input = false;
    bool output = false;
};

// The seam under the kit. Handles are opaque; 0 is never a valid handle.
class MidiHost {
public:
    using Handle = std::uintptr_t;
    virtual ~MidiHost() = default;
    virtual int initialize() = 0;
    virtual int terminate() = 0;
    virtual int countDevices() = 0;
    virtual std::optional<MidiDeviceDescription> deviceInfo(int id) = 0;
    virtual int openInput(Handle* stream, int id, int bufferSize) = 0;
    virtual int openOutput(Handle* stream, int id, int bufferSize, int latency) = 0;
    virtual int close(Handle stream) = 0;
    virtual int poll(Handle stream) = 0;
    // Reads at most one event: 1 and the 32-bit message (lowest byte first), 0, or a negative code.
    virtual int read(Handle stream, std::uint32_t* message) = 0;
    // `bytes` holds at least one 0xF7 within `size`; the host writes up to and including the first.
    virtual int writeSysEx(Handle stream, const std::uint8_t* bytes, std::size_t size) = 0;
};

// The host in use: the real PortMidi host unless another was installed.
MidiHost& midiHost();
// Installs the host once at start-up (tests install a virtual one); returns the previous one.
// Streams opened on the previous host forget their ports and answer -1 from then on.
std::unique_ptr<MidiHost> setMidiHost(std::unique_ptr<MidiHost> host);

class PortMidiDeviceInfo {
public:
    explicit PortMidiDeviceInfo(MidiDeviceDescription d) : d_(std::move(d)) {}
    QString Name() const { return QString::fromStdString(d_.name); }
    QString InterfaceName() const { return QString::fromStdString(d_.interf); }
    bool HasInput() const { return d_.input; }
    bool HasOutput() const { return d_.output; }

private:
    MidiDeviceDescription d_;
};

class PortMidiKit {
public:
    int CountDevices();
    // nullptr for an index without a port.
    std::shared_ptr<PortMidiDeviceInfo> DeviceInfo(int deviceId);
    // Rescans the ports: terminate, then initialise again.
    int ReInitialize();
};

class PortMidiEvent {
public:
    explicit PortMidiEvent(std::uint32_t message) : message_(message) {}
    int RawData0() const { return message_ & 0xFF; }
    int RawData1() const { return (message_ >> 8) & 0xFF; }
    int RawData2() const { return (message_ >> 16) & 0xFF; }
    int RawData3() const { return (message_ >> 24) & 0xFF; }

private:
    std::uint32_t message_;
};

// One port. Once closed it forgets its port: every later call answers -1 and PortMidi is
// never called with it again.
class PortMidiStream {
public:
    PortMidiStream() = default;
    ~PortMidiStream();
    PortMidiStream(const PortMidiStream&) = delete;
    PortMidiStream& operator=(const PortMidiStream&) = delete;

    int OpenInput(int deviceId, int bufferSize);
    int OpenOutput(int deviceId, int bufferSize, int latency);
    void Close();
    int Poll();
    // 1 with `data` set to the event read; 0 or a negative code with `data` emptied.
    int Read(std::shared_ptr<PortMidiEvent>& data);
    // Writes the block from `offset` up to and including its first 0xF7. A block without 0xF7 is
    // written with one appended, so nothing past the block's end is ever read.
    int WriteSysEx(int when, const MemoryBlock& block, int offset);

    bool isOpen();

private:
    int open(bool input, int deviceId, int bufferSize, int latency);
    MidiHost::Handle handle_ = 0;
    std::uint64_t host_ = 0;  // which installed host the handle belongs to
};

}  // namespace korvane
