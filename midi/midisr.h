#pragma once
// The device protocol's main family (ID byte 0x7E): framing, 7-bit packing, the senders, the
// firmware download values, and the receiving half that assembles and parses every incoming
// system-exclusive message.
#include <QFile>
#include <cstdint>
#include <memory>

#include "app/memoryblock.h"

namespace korvane::midisr {

struct Values {
    std::uint8_t midiidbyte = 0x7F;     // device ID byte of every message sent
    std::unique_ptr<QFile> stream;      // the open firmware image, or none
    std::int32_t sentlen = 0;           // firmware bytes sent since the stream was opened
    std::int64_t imagelen = 0;          // the image's length when the download started or the
                                        // stream was opened: the end marker follows that many
                                        // bytes, and the progress bar ends there
    bool downfw = false;                // a firmware download runs
    std::unique_ptr<MemoryBlock> sysxmb;  // assembly buffer of 128 bytes, none before the first 0xF0
    std::int32_t sysxlen = 0;
};
Values& values();

// Module values: set before any window exists, released at exit.
void initModule();
void releaseModule();

// Sending half.
void cmd7e(std::uint8_t cmd);
void midi8bit(MemoryBlock& mb);
void mb7esend(std::uint8_t cmd, const MemoryBlock& data);
void download_enable();
// What became of a firmware block. Only a block that left is counted.
struct Sent {
    enum Outcome {
        Left,
        NotRead,     // not read whole (a failed read, or a file that became shorter): nothing written
        NotWritten,  // refused by the output port; `error` holds PortMidi's code, shown to nobody yet
    };
    Outcome outcome = Left;
    int error = 0;
};
// Sends the next block, or the end marker once `imagelen` bytes went.
Sent binsend();
void h82m7(MemoryBlock& mb, std::int32_t start, std::int32_t m);
void m7h8(MemoryBlock& mb, std::int32_t m, std::int32_t source, std::int32_t target);
void m72h8(MemoryBlock& mb);

// Receiving half. Entry point: one 4-byte input event block. A system-exclusive message longer
// than the 128-byte assembly buffer is never parsed: its bytes beyond the buffer (its 0xF7
// included) and any continuation bytes after it are dropped until the next 0xF0 starts afresh.
void parsemidimb3(const MemoryBlock& mb);
void sysxdata(const MemoryBlock& mb);
void parsesyscommon(const MemoryBlock& mb);
void parsemidi(const MemoryBlock& mb);
void parsesysx(MemoryBlock& mb, std::int32_t count);

}  // namespace korvane::midisr
