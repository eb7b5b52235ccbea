#include "midi/midi7d.h"

namespace korvane::midi7d {
void cmd7d(std::uint8_t) {}
void midistring7d(const QByteArray&, std::uint8_t) {}
QString parsemidi7d(MemoryBlock&, std::int32_t) { return {}; }
}  // namespace korvane::midi7d
