#include "midi/midikit.h"

namespace korvane {
namespace {
std::unique_ptr<MidiHost>& current() { static std::unique_ptr<MidiHost> h; return h; }
}  // namespace
MidiHost& midiHost() { return *current(); }
std::unique_ptr<MidiHost> setMidiHost(std::unique_ptr<MidiHost> h) {
    auto previous = std::move(current());
    current() = std::move(h);
    return previous;
}
int PortMidiKit::CountDevices() { return 0; }
std::shared_ptr<PortMidiDeviceInfo> PortMidiKit::DeviceInfo(int) { return nullptr; }
int PortMidiKit::ReInitialize() { return 0; }
PortMidiStream::~PortMidiStream() = default;
int PortMidiStream::OpenInput(int, int) { return pm::InvalidDeviceId; }
int PortMidiStream::OpenOutput(int, int, int) { return pm::InvalidDeviceId; }
void PortMidiStream::Close() {}
int PortMidiStream::Poll() { return pm::NoPort; }
int PortMidiStream::Read(std::shared_ptr<PortMidiEvent>& data) { data.reset(); return pm::NoPort; }
int PortMidiStream::WriteSysEx(int, const MemoryBlock&, int) { return pm::NoPort; }
}  // namespace korvane
