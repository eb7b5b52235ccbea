/*
 * Wraps PortMidi streams behind integer handles kept in open_, each mapped to its PortMidi stream
 * and to whatever poll() has taken from the queue ahead of read(). A stream is registered only
 * when PortMidi opens it, and close() and closeAll() drop the entry as they call Pm_Close, so a
 * handle never reaches PortMidi once its stream is closed. poll() and read() share the
 * overflowPending and early fields: poll() may consume one event or an overflow, and read() hands
 * that out before it reads PortMidi again.
 */
#include "midi/portmidihost.h"

#include <portmidi.h>

#include <algorithm>

namespace korvane {

// The result of this Pm_Initialize is dropped; initialize() is the call that reports it.
PortMidiHost::PortMidiHost() { Pm_Initialize(); }

PortMidiHost::~PortMidiHost() {
    closeAll();
    Pm_Terminate();
}

int PortMidiHost::initialize() { return Pm_Initialize(); }

int PortMidiHost::terminate() {
    closeAll();
    return Pm_Terminate();
}

void PortMidiHost::closeAll() {
    // Pm_Close results are ignored here, and every entry is dropped whatever they are.
    for (auto& [handle, open] : open_) Pm_Close(open.pm);
    open_.clear();
}

PortMidiHost::Open* PortMidiHost::find(Handle stream) {
    auto it = open_.find(stream);
    return it == open_.end() ? nullptr : &it->second;
}

int PortMidiHost::countDevices() { return Pm_CountDevices(); }

std::optional<MidiDeviceDescription> PortMidiHost::deviceInfo(int id) {
    const PmDeviceInfo* info = Pm_GetDeviceInfo(id);
    if (!info) return std::nullopt;
    MidiDeviceDescription d;
    d.name = info->name ? info->name : "";
    d.interf = info->interf ? info->interf : "";
    d.input = info->input != 0;
    d.output = info->output != 0;
    return d;
}

// No time procedure: PortMidi 217 stamps ALSA input with the sequencer's own ticks when none is
// given, and ignores time stamps on output with latency 0, so the clock never has to run.
int PortMidiHost::openInput(Handle* stream, int id, int bufferSize) {
    *stream = 0;
    ::PortMidiStream* pm = nullptr;
    const PmError err = Pm_OpenInput(&pm, id, nullptr, bufferSize, nullptr, nullptr);
    if (err != pmNoError || !pm) return err;
    *stream = next_++;
    open_[*stream].pm = pm;
    return pmNoError;
}

int PortMidiHost::openOutput(Handle* stream, int id, int bufferSize, int latency) {
    *stream = 0;
    ::PortMidiStream* pm = nullptr;
    const PmError err = Pm_OpenOutput(&pm, id, nullptr, bufferSize, nullptr, nullptr, latency);
    if (err != pmNoError || !pm) return err;
    *stream = next_++;
    open_[*stream].pm = pm;
    return pmNoError;
}

int PortMidiHost::close(Handle stream) {
    auto it = open_.find(stream);
    // An unknown or already closed handle is refused without calling PortMidi.
    if (it == open_.end()) return pmBadPtr;
    const PmError err = Pm_Close(it->second.pm);
    // The entry goes even when Pm_Close fails, so the handle is dead either way.
    open_.erase(it);
    return err;
}

int PortMidiHost::poll(Handle stream) {
    Open* open = find(stream);
    if (!open) return pmBadPtr;
    // Anything poll() has already taken counts as input waiting, so the caller goes on to read()
    // and gets it.
    if (open->overflowPending || open->early) return 1;
    const int r = Pm_Poll(open->pm);
    if (r != 0) return r;
    // The queue looks empty; an overflow would only show to a read.
    PmEvent event;
    // Reading one event here takes it off the queue, so it is kept in early for the next read().
    const int n = Pm_Read(open->pm, &event, 1);
    if (n == pmBufferOverflow) {
        open->overflowPending = true;
        return 1;
    }
    if (n == 1) {
        open->early = static_cast<std::uint32_t>(event.message);
        return 1;
    }
    // A negative result is PortMidi's error, passed on; 0 means the queue really is empty.
    return n < 0 ? n : 0;
}

int PortMidiHost::read(Handle stream, std::uint32_t* message) {
    Open* open = find(stream);
    if (!open) return pmBadPtr;
    // poll() sets at most one of overflowPending and early before it returns, so this order only
    // matters if both are left over.
    if (open->overflowPending) {
        open->overflowPending = false;
        return pmBufferOverflow;
    }
    if (open->early) {
        *message = *open->early;
        open->early.reset();
        return 1;
    }
    PmEvent event;
    const int n = Pm_Read(open->pm, &event, 1);
    if (n == 1) *message = static_cast<std::uint32_t>(event.message);
    return n;
}

int PortMidiHost::writeSysEx(Handle stream, const std::uint8_t* bytes, std::size_t size) {
    Open* open = find(stream);
    if (!open) return pmBadPtr;
    if (std::find(bytes, bytes + size, 0xF7) == bytes + size) return pmBadData;
    // Time stamp 0, and PortMidi sends up to the first 0xF7, so any bytes after it are not sent.
    return Pm_WriteSysEx(open->pm, 0, const_cast<unsigned char*>(bytes));
}

}  // namespace korvane
