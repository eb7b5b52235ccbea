#include "virtualmidihost.h"

namespace korvane::test {
int VirtualMidiHost::addPort(const std::string&, bool, bool) { return -1; }
void VirtualMidiHost::unplug(int) {}
void VirtualMidiHost::failNextOpen(int, int) {}
void VirtualMidiHost::attach(DeviceModel*, int, int) {}
void VirtualMidiHost::sendToProgram(int, const Bytes&) {}
const std::vector<Bytes>& VirtualMidiHost::written(int) const { static std::vector<Bytes> none; return none; }
int VirtualMidiHost::initialize() { ++initializeCount; return 0; }
int VirtualMidiHost::terminate() { ++terminateCount; return 0; }
int VirtualMidiHost::countDevices() { return 0; }
std::optional<MidiDeviceDescription> VirtualMidiHost::deviceInfo(int) { return std::nullopt; }
int VirtualMidiHost::openInput(Handle*, int, int) { return pm::InvalidDeviceId; }
int VirtualMidiHost::openOutput(Handle*, int, int, int) { return pm::InvalidDeviceId; }
int VirtualMidiHost::close(Handle) { return 0; }
int VirtualMidiHost::poll(Handle) { return pm::BadPtr; }
int VirtualMidiHost::read(Handle, std::uint32_t*) { return pm::BadPtr; }
int VirtualMidiHost::writeSysEx(Handle, const std::uint8_t*, std::size_t) { return pm::BadPtr; }
}  // namespace korvane::test
