#include "midi/midisr.h"

namespace korvane::midisr {
Values& values() { static Values v; return v; }
void initModule() { values() = Values{}; }
void releaseModule() { values() = Values{}; }
void cmd7e(std::uint8_t) {}
void midi8bit(MemoryBlock&) {}
void mb7esend(std::uint8_t, const MemoryBlock&) {}
void download_enable() {}
void binsend() {}
void h82m7(MemoryBlock&, std::int32_t, std::int32_t) {}
void m7h8(MemoryBlock&, std::int32_t, std::int32_t, std::int32_t) {}
void m72h8(MemoryBlock&) {}
void parsemidimb3(const MemoryBlock&) {}
void sysxdata(const MemoryBlock&) {}
void parsesyscommon(const MemoryBlock&) {}
void parsemidi(const MemoryBlock&) {}
void parsesysx(MemoryBlock&, std::int32_t) {}
}  // namespace korvane::midisr
