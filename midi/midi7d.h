#pragma once
// The setup family (ID byte 0x7D): no count byte and no packing; payload bytes travel as they are.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "app/memoryblock.h"

namespace korvane::midi7d {

void cmd7d(std::uint8_t cmd);
// `s` holds one byte per element.
void midistring7d(const QByteArray& s, std::uint8_t cmd);
// Acts on a received setup message (bytes 0 to count-1 of mb); returns its monitor label. A setup
// reply without every value its handler reads is only labelled.
QString parsemidi7d(MemoryBlock& mb, std::int32_t count);

}  // namespace korvane::midi7d
