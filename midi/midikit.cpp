/*
 * Keeps one installed MidiHost, made as a PortMidiHost on first use, and a generation count that
 * each installation raises. A stream records the generation it opened under, and isOpen treats any
 * later generation as closed, so a handle from a replaced host is never passed to the new one.
 * PortMidiKit and every stream call reach the host through midiHost().
 */
#include "midi/midikit.h"

#include <algorithm>

#include "midi/portmidihost.h"

namespace korvane {
namespace {

struct Installed {
    std::unique_ptr<MidiHost> host;
    // Starts at 1 so a live handle never carries the host_ value 0 of a stream that never opened.
    std::uint64_t generation = 1;  // changes with every installation
};
Installed& installed() {
    static Installed i;
    return i;
}

}  // namespace

MidiHost& midiHost() {
    auto& i = installed();
    // This also runs after setMidiHost(nullptr): the next use makes a fresh PortMidiHost.
    if (!i.host) i.host = std::make_unique<PortMidiHost>();
    return *i.host;
}

std::unique_ptr<MidiHost> setMidiHost(std::unique_ptr<MidiHost> host) {
    auto& i = installed();
    auto previous = std::move(i.host);
    i.host = std::move(host);
    // Every stream opened before this call now fails isOpen; the caller owns the returned host.
    ++i.generation;
    return previous;
}

int PortMidiKit::CountDevices() { return midiHost().countDevices(); }

std::shared_ptr<PortMidiDeviceInfo> PortMidiKit::DeviceInfo(int deviceId) {
    auto d = midiHost().deviceInfo(deviceId);
    if (!d) return nullptr;
    return std::make_shared<PortMidiDeviceInfo>(std::move(*d));
}

int PortMidiKit::ReInitialize() {
    midiHost().terminate();
    return midiHost().initialize();
}

PortMidiStream::~PortMidiStream() { Close(); }

bool PortMidiStream::isOpen() {
    if (handle_ != 0 && host_ != installed().generation) handle_ = 0;  // its host is gone
    return handle_ != 0;
}

int PortMidiStream::open(bool input, int deviceId, int bufferSize, int latency) {
    // A reopen drops the current port first; after a failed open the stream holds no port.
    Close();
    MidiHost& host = midiHost();
    MidiHost::Handle h = 0;
    const int err = input ? host.openInput(&h, deviceId, bufferSize)
                          : host.openOutput(&h, deviceId, bufferSize, latency);
    // The port counts as open only when the host reports no error and also gives a nonzero handle.
    if (err == pm::NoError && h != 0) {
        handle_ = h;
        host_ = installed().generation;
    }
    return err;
}

int PortMidiStream::OpenInput(int deviceId, int bufferSize) { return open(true, deviceId, bufferSize, 0); }

int PortMidiStream::OpenOutput(int deviceId, int bufferSize, int latency) {
    return open(false, deviceId, bufferSize, latency);
}

void PortMidiStream::Close() {
    if (!isOpen()) return;
    const MidiHost::Handle h = handle_;
    // Zeroed before the host call, so a failing close still leaves no handle to reuse.
    handle_ = 0;  // forgotten whatever the host answers: it is never handed over again
    midiHost().close(h);
}

int PortMidiStream::Poll() { return isOpen() ? midiHost().poll(handle_) : pm::NoPort; }

int PortMidiStream::Read(std::shared_ptr<PortMidiEvent>& data) {
    data.reset();
    if (!isOpen()) return pm::NoPort;
    std::uint32_t message = 0;
    const int r = midiHost().read(handle_, &message);
    if (r == 1) data = std::make_shared<PortMidiEvent>(message);
    return r;
}

int PortMidiStream::WriteSysEx(int, const MemoryBlock& block, int offset) {
    if (!isOpen()) return pm::NoPort;
    // An offset equal to Size is allowed: nothing lies between first and last, so only the
    // appended F7 is written.
    if (offset < 0 || static_cast<std::size_t>(offset) > block.Size()) return pm::BadPtr;
    const std::uint8_t* first = block.data() + offset;
    const std::uint8_t* last = block.data() + block.Size();
    const std::uint8_t* eox = std::find(first, last, std::uint8_t{0xF7});
    // The count includes the F7: for F0 7D id 0F F7 at offset 0, eox - first is 4, so 5 bytes are
    // written.
    if (eox != last) return midiHost().writeSysEx(handle_, first, static_cast<std::size_t>(eox - first) + 1);
    // No 0xF7 inside the block: send what it holds, ended by one.
    std::vector<std::uint8_t> copy(first, last);
    copy.push_back(0xF7);
    return midiHost().writeSysEx(handle_, copy.data(), copy.size());
}

}  // namespace korvane
