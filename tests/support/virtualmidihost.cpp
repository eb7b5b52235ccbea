#include "virtualmidihost.h"

#include <algorithm>
#include <utility>

namespace korvane::test {
namespace {
constexpr std::uint8_t SOX = 0xF0, EOX = 0xF7, ACTIVE_SENSING = 0xFE;
// The kernel's byte-to-event encoder collects a SysEx in a buffer of this size and passes it on to
// the sequencer each time the buffer fills, and at the F7.
constexpr std::size_t kAlsaSysexChunk = 256;
constexpr int kDefaultQueue = 256;            // PortMidi's queue size when none is given

int dataBytes(std::uint8_t status) {
    switch (status & 0xF0) {
        case 0xC0:
        case 0xD0: return 1;
        case 0xF0: break;
        default: return 2;
    }
    switch (status) {
        case 0xF1:
        case 0xF3: return 1;
        case 0xF2: return 2;
        case 0xF6: return 0;
        default: return -1;  // F4, F5: undefined, dropped
    }
}
}  // namespace

VirtualMidiHost::~VirtualMidiHost() {
    for (Port& p : ports_)
        if (p.device) p.device->outlet = nullptr;
}

// ---- set-up ----

int VirtualMidiHost::addPort(const std::string& name, bool input, bool output) {
    Port p;
    p.info = {name, "ALSA", input, output};
    ports_.push_back(std::move(p));
    if (!initialized_) return -1;
    listed_.push_back(static_cast<int>(ports_.size()) - 1);
    return static_cast<int>(listed_.size()) - 1;
}

void VirtualMidiHost::unplug(int deviceId) {
    if (const int p = portOf(deviceId); p >= 0) ports_[p].plugged = false;
}

void VirtualMidiHost::failNextOpen(int deviceId, int code) {
    if (const int p = portOf(deviceId); p >= 0) ports_[p].failOpen = code;
}

void VirtualMidiHost::failNextWrite(int deviceId, int code) {
    if (const int p = portOf(deviceId); p >= 0) ports_[p].failWrite = code;
}

void VirtualMidiHost::attach(DeviceModel* model, int inputId, int outputId) {
    const int in = portOf(inputId), out = portOf(outputId);
    if (in < 0 || out < 0) return;
    ports_[out].device = model;
    ports_[out].replyTo = in;
    model->outlet = [this, in](const Bytes& bytes) { deliver(in, bytes); };
}

void VirtualMidiHost::sendToProgram(int inputId, const Bytes& raw) {
    if (const int p = portOf(inputId); p >= 0) deliver(p, raw);
}

const std::vector<Bytes>& VirtualMidiHost::written(int outputId) const {
    static const std::vector<Bytes> none;
    const int p = portOf(outputId);
    return p < 0 ? none : ports_[p].written;
}

std::size_t VirtualMidiHost::queued(int inputId) const {
    const int p = portOf(inputId);
    for (const auto& [h, s] : streams_)
        if (s.input && s.port == p) return s.queue.size();
    return 0;
}

// ---- device list ----

int VirtualMidiHost::initialize() {
    ++initializeCount;
    if (initialized_) return 0;
    listed_.clear();
    for (std::size_t i = 0; i < ports_.size(); ++i)
        if (ports_[i].plugged) listed_.push_back(static_cast<int>(i));
    initialized_ = true;
    return 0;
}

// PortMidiHost closes every open stream before PortMidi forgets its device table.
int VirtualMidiHost::terminate() {
    ++terminateCount;
    streams_.clear();
    listed_.clear();
    initialized_ = false;
    return 0;
}

int VirtualMidiHost::countDevices() { return static_cast<int>(listed_.size()); }

int VirtualMidiHost::portOf(int deviceId) const {
    if (deviceId < 0 || deviceId >= static_cast<int>(listed_.size())) return -1;
    return listed_[static_cast<std::size_t>(deviceId)];
}

std::optional<MidiDeviceDescription> VirtualMidiHost::deviceInfo(int id) {
    const int p = portOf(id);
    if (p < 0) return std::nullopt;
    return ports_[p].info;
}

// ---- streams ----

VirtualMidiHost::Stream* VirtualMidiHost::streamOf(Handle h) {
    auto it = streams_.find(h);
    return it == streams_.end() ? nullptr : &it->second;
}

VirtualMidiHost::Stream* VirtualMidiHost::inputOn(int port) {
    for (auto& [h, s] : streams_)
        if (s.input && s.port == port) return &s;
    return nullptr;
}

int VirtualMidiHost::open(Handle* stream, int id, bool input, int bufferSize) {
    *stream = 0;
    const int p = portOf(id);
    if (p < 0) return pm::InvalidDeviceId;
    Port& port = ports_[p];
    if (input ? !port.info.input : !port.info.output) return pm::InvalidDeviceId;
    for (const auto& [h, s] : streams_)
        if (s.port == p && s.input == input) return pm::InvalidDeviceId;  // already open
    if (port.failOpen) {
        const int code = *port.failOpen;
        port.failOpen.reset();
        return code;
    }
    if (!port.plugged) return pm::HostError;
    Stream s;
    s.port = p;
    s.input = input;
    s.capacity = static_cast<std::size_t>(bufferSize > 0 ? bufferSize : kDefaultQueue);
    *stream = next_++;
    streams_[*stream] = std::move(s);
    return pm::NoError;
}

int VirtualMidiHost::openInput(Handle* stream, int id, int bufferSize) { return open(stream, id, true, bufferSize); }

int VirtualMidiHost::openOutput(Handle* stream, int id, int bufferSize, int) {
    return open(stream, id, false, bufferSize);
}

int VirtualMidiHost::close(Handle stream) {
    return streams_.erase(stream) ? pm::NoError : pm::BadPtr;
}

int VirtualMidiHost::poll(Handle stream) {
    Stream* s = streamOf(stream);
    if (!s || !s->input) return pm::BadPtr;
    if (!ports_[s->port].plugged) return pm::HostError;
    return !s->queue.empty() || s->overflowed ? 1 : 0;
}

// The events queued before an overflow are read first; then the overflow, once.
int VirtualMidiHost::read(Handle stream, std::uint32_t* message) {
    Stream* s = streamOf(stream);
    if (!s || !s->input) return pm::BadPtr;
    if (!ports_[s->port].plugged) return pm::HostError;
    if (!s->queue.empty()) {
        *message = s->queue.front();
        s->queue.pop_front();
        return 1;
    }
    if (s->overflowed) {
        s->overflowed = false;
        return pm::BufferOverflow;
    }
    return 0;
}

int VirtualMidiHost::writeSysEx(Handle stream, const std::uint8_t* bytes, std::size_t size) {
    Stream* s = streamOf(stream);
    if (!s || s->input) return pm::BadPtr;
    Port& port = ports_[s->port];
    if (!port.plugged) return pm::HostError;
    const std::uint8_t* eox = std::find(bytes, bytes + size, EOX);
    if (eox == bytes + size) return pm::BadData;  // PortMidi would read on past the end
    const Bytes message(bytes, eox + 1);
    port.written.push_back(message);
    if (const std::optional<int> fail = std::exchange(port.failWrite, std::nullopt)) return *fail;
    // PortMidi hands a block to ALSA in 4-byte words and refuses one it cannot take: a first word
    // that begins with a data byte, or in a SysEx a later word that begins with a status byte
    // other than real time or F7; nothing of such a message reaches the cable (ALSA's encoder
    // still holds its start). A status byte anywhere else goes out as it stands, and on the cable
    // it ends the SysEx: the device cuts the stream itself.
    if (message.front() < 0x80) return pm::BadData;
    if (message.front() == SOX)
        for (std::size_t i = 4; i < message.size(); i += 4)
            if (message[i] >= 0x80 && message[i] < 0xF8 && message[i] != EOX) return pm::BadData;
    if (port.device) {
        const int replyTo = port.replyTo;
        for (const Bytes& reply : port.device->feed(message.data(), message.size())) deliver(replyTo, reply);
    }
    return pm::NoError;
}

// ---- input: ALSA's encoder, then PortMidi's packing ----

void VirtualMidiHost::deliver(int port, const Bytes& raw) {
    Encoder& e = ports_[port].encoder;
    // A status byte cuts an unfinished SysEx. The chunks of 256 bytes already passed on stay
    // passed on; what the encoder still holds is dropped, and no F7 ever follows.
    auto endSysex = [&] {
        e.inSysex = false;
        e.sysex.clear();
    };
    for (const std::uint8_t b : raw) {
        if (b >= 0xF8) {  // real time: at once, even in the middle of another message
            shortEvent(port, b);
        } else if (b == SOX) {
            endSysex();
            e.status = 0;
            e.inSysex = true;
            e.sysex.assign(1, SOX);
        } else if (b == EOX) {
            if (e.inSysex) {
                e.sysex.push_back(EOX);
                sysexChunk(port, e.sysex);
                e.sysex.clear();
                e.inSysex = false;
            }
            e.status = 0;
        } else if (b & 0x80) {
            endSysex();
            e.status = b;
            e.need = dataBytes(b);
            e.data.clear();
            if (e.need < 0) {
                e.status = 0;
            } else if (e.need == 0) {
                shortEvent(port, b);
                e.status = 0;
            }
        } else if (e.inSysex) {
            e.sysex.push_back(b);
            if (e.sysex.size() == kAlsaSysexChunk) {
                sysexChunk(port, e.sysex);
                e.sysex.clear();
            }
        } else if (e.status) {
            e.data.push_back(b);
            if (static_cast<int>(e.data.size()) == e.need) {
                std::uint32_t m = e.status;
                for (std::size_t i = 0; i < e.data.size(); ++i) m |= std::uint32_t{e.data[i]} << (8 * (i + 1));
                shortEvent(port, m);
                e.data.clear();
                if (e.status >= 0xF0) e.status = 0;  // running status holds for channel messages only
            }
        }
    }
}

void VirtualMidiHost::shortEvent(int port, std::uint32_t message) {
    Stream* s = inputOn(port);
    if (!s) return;
    const std::uint8_t status = message & 0xFF;
    if (status == ACTIVE_SENSING) return;  // PortMidi's default filter
    if (s->sysexInProgress && (status & 0x80)) {
        if (status >= 0xF8) {  // packed into the SysEx in place
            s->sysexMessage |= std::uint32_t{status} << (8 * s->sysexCount++);
            if (s->sysexCount == 4) flushSysex(*s);
        } else {
            // Reached only after a chunk without F7 was passed on (a long SysEx cut short): it
            // ends the SysEx and is itself lost, as in the library; bytes left in the
            // accumulator stay in front of the next SysEx.
            s->sysexInProgress = false;
        }
        return;
    }
    enqueue(*s, message);
}

// PortMidi 217's packing of SysEx bytes. Bytes left from a SysEx cut short stay in the
// accumulator and end up in front of the next one, as in the library. Over the kernel's encoder
// that needs a real-time byte packed in place after a chunk and before the cut: every chunk
// without F7 is 256 bytes, a whole number of events.
void VirtualMidiHost::sysexChunk(int port, const Bytes& bytes) {
    Stream* s = inputOn(port);
    if (!s) return;
    std::size_t i = 0;
    if (!s->sysexInProgress) {
        while (i < bytes.size()) {
            const std::uint8_t b = bytes[i++];
            if (b == SOX) {
                s->sysexInProgress = true;
                --i;
                break;
            }
            if (b == EOX) return;
            if (b & 0x80) shortEvent(port, b);
        }
    }
    while (i < bytes.size() && s->sysexInProgress) {
        const std::uint8_t b = bytes[i++];
        s->sysexMessage |= std::uint32_t{b} << (8 * s->sysexCount++);
        if (b == EOX) {
            s->sysexInProgress = false;
            flushSysex(*s);
            return;
        }
        if (s->sysexCount == 4) flushSysex(*s);
    }
}

void VirtualMidiHost::flushSysex(Stream& s) {
    if (s.sysexCount == 0) return;
    const std::uint32_t m = s.sysexMessage;
    s.sysexMessage = 0;
    s.sysexCount = 0;
    enqueue(s, m);
}

void VirtualMidiHost::enqueue(Stream& s, std::uint32_t message) {
    if (s.overflowed || s.queue.size() >= s.capacity) {
        s.overflowed = true;
        s.sysexInProgress = false;  // the rest of this SysEx is lost
        return;
    }
    s.queue.push_back(message);
}

}  // namespace korvane::test

// PortMidi 217 leaks a few bytes of its own in every Pm_Initialize (its default-device lookup).
// Every test program that can reach the real library links this file through the fixture, so
// here LeakSanitizer is told to leave that one library's allocations alone, and nothing else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libportmidi.so\n"; }
