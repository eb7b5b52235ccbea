#pragma once
// What the kernel path delivers: byte strings a device writes on the raw side of a kernel MIDI
// port, and the events PortMidi 217 then reads on the program's side, as measured over ALSA's
// virtual MIDI port. The virtual host is held to this table in the window tests' build, and the
// VM end-to-end test checks the same table against the kernel, so the double cannot drift from
// the real path unnoticed.
#include <string>
#include <vector>

#include "hextext.h"
#include "midi/midikit.h"

namespace korvane::test {

struct KernelPathStep {
    std::string sent;                 // what the device writes, in one write
    std::vector<std::string> events;  // what the program then reads: each event's 4 bytes, or the code
};

struct KernelPathCase {
    const char* what;
    int queue;  // the input queue size given at open
    std::vector<KernelPathStep> steps;
};

namespace kernelpath {
// `text` `times` times over, blank-separated.
inline std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += (i ? " " : "") + text;
    return out;
}
inline std::vector<std::string> events(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
inline std::vector<std::string> times(const std::string& event, int n) { return std::vector<std::string>(n, event); }
}  // namespace kernelpath

// The events on one line, a run of equal ones written once with its count ("04 01 02 03 x63"),
// so a failure shows a long SysEx in a few words.
inline std::string summary(const std::vector<std::string>& events) {
    std::string out;
    for (std::size_t i = 0; i < events.size();) {
        std::size_t j = i;
        while (j < events.size() && events[j] == events[i]) ++j;
        out += (out.empty() ? "" : " | ") + events[i];
        if (j - i > 1) out += " x" + std::to_string(j - i);
        i = j;
    }
    return out;
}

// Reads one event from an input stream as the table writes it: its 4 bytes, or the code that
// Read returned instead.
inline std::string readEvent(PortMidiStream& s) {
    std::shared_ptr<PortMidiEvent> e;
    const int r = s.Read(e);
    if (r != 1) return std::to_string(r);
    return toHex({std::uint8_t(e->RawData0()), std::uint8_t(e->RawData1()), std::uint8_t(e->RawData2()),
                  std::uint8_t(e->RawData3())});
}

// The cases, in the order they are sent: the port keeps its running status from one case to the
// next, as a cable does.
inline std::vector<KernelPathCase> kernelPathCases() {
    using namespace kernelpath;
    // A 304-byte SysEx: F0, then 01 02 03 04 over and over, then F7.
    const std::string longSysex = "F0 " + repeated("01 02 03 04", 75) + " 01 02 F7";
    // The same 304 bytes, but a note-on comes where the F7 would be.
    const std::string longCut = "F0 " + repeated("01 02 03 04", 75) + " 01 02 03";
    // 120 note-ons, keys 00 to 77, and the events of the first 100.
    struct {
        std::string sent;
        std::vector<std::string> first100;
    } noteOns;
    for (int key = 0; key < 120; ++key) {
        const std::string k = toHex({std::uint8_t(key)});
        noteOns.sent += (key ? " 90 " : "90 ") + k + " 7F";
        if (key < 100) noteOns.first100.push_back("90 " + k + " 7F 00");
    }
    return {
        {"stray data bytes dropped", 100, {{"40 7F 90 40 7F", {"90 40 7F 00"}}}},
        {"note-on", 100, {{"90 40 7F", {"90 40 7F 00"}}}},
        {"program change", 100, {{"C0 05", {"C0 05 00 00"}}}},
        {"running status", 100, {{"90 40 7F 41 7F", {"90 40 7F 00", "90 41 7F 00"}}}},
        {"six-byte SysEx", 100, {{"F0 7E 7F 11 00 F7", {"F0 7E 7F 11", "00 F7 00 00"}}}},
        {"eight-byte SysEx", 100, {{"F0 7D 01 02 03 04 05 F7", {"F0 7D 01 02", "03 04 05 F7"}}}},
        {"revision reply",
         100,
         {{"F0 7E 7F 21 06 01 02 10 23 00 4B 00 F7", {"F0 7E 7F 21", "06 01 02 10", "23 00 4B 00", "F7 00 00 00"}}}},
        {"two messages in one write",
         100,
         {{"F0 01 F7 F0 02 03 04 05 F7", {"F0 01 F7 00", "F0 02 03 04", "05 F7 00 00"}}}},
        {"clock inside a SysEx comes first",
         100,
         {{"F0 01 02 F8 03 04 F7", {"F8 00 00 00", "F0 01 02 03", "04 F7 00 00"}}}},
        {"active sensing dropped, clock kept", 100, {{"FE F8 FE", {"F8 00 00 00"}}}},
        // A channel message cuts a SysEx: its unfinished part is dropped, the channel message and
        // the next SysEx arrive clean.
        {"SysEx cut by a note",
         100,
         {{"F0 7E 7F 21 06 01 90 40 7F F0 7E 7F 7F 00 F7", {"90 40 7F 00", "F0 7E 7F 7F", "00 F7 00 00"}},
          {"F0 01 02 90 40 7F F0 7E 7F 7F 00 F7", {"90 40 7F 00", "F0 7E 7F 7F", "00 F7 00 00"}}}},
        {"a SysEx written in two pieces",
         100,
         {{"F0 7E 7F 21 06 01 02 10 23", {}},
          {"00 4B 00 F7", {"F0 7E 7F 21", "06 01 02 10", "23 00 4B 00", "F7 00 00 00"}}}},
        {"long SysEx arrives whole",
         100,
         {{longSysex, events({{"F0 01 02 03"}, times("04 01 02 03", 74), {"04 01 02 F7"}})}}},
        // Of a long SysEx cut short, the first 256 bytes had already been passed on (no F7) and
        // the rest is dropped. PortMidi, still inside that SysEx, drops the note that cut it.
        {"long SysEx cut by a note",
         100,
         {{longCut + " 90 40 7F F0 7E 7F 7F 00 F7",
           events({{"F0 01 02 03"}, times("04 01 02 03", 63), {"F0 7E 7F 7F", "00 F7 00 00"}})}}},
        // A clock byte after the first chunk is packed into the SysEx in place; the note that
        // cuts it is lost, and the clock byte stays in front of the next SysEx.
        {"long SysEx with a clock byte cut by a note",
         100,
         {{"F0 " + repeated("01 02 03 04", 64) + " 01 02 03 F8 04 01 02 90 40 7F F0 7E 7F 7F 00 F7",
           events({{"F0 01 02 03"}, times("04 01 02 03", 63), {"F8 F0 7E 7F", "7F 00 F7 00"}})}}},
        // The queue holds 100 events; the rest of the write, the SysEx too, is lost, the overflow
        // is reported once after the events that fitted, and a later SysEx arrives whole.
        {"overflow",
         100,
         {{noteOns.sent + " F0 7E 7F 7F 00 F7", events({noteOns.first100, {"-9996"}})},
          {"F0 7E 7F 7F 00 F7", {"F0 7E 7F 7F", "00 F7 00 00"}}}},
        {"overflow inside a SysEx",
         3,
         {{"F0 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D F7 F0 0E F7", {"F0 01 02 03", "04 05 06 07", "08 09 0A 0B", "-9996"}},
          {"F0 0F F7", {"F0 0F F7 00"}}}},
    };
}

// Bytes the program writes with WriteSysEx, one block each, in this order: what the write returns
// and what a device on the cable then receives whole. PortMidi hands a SysEx on in 4-byte words:
// a word that begins with a status byte while the SysEx is open is refused (-9994) and nothing of
// the message leaves, and so is a block whose first byte is no status byte; a status byte
// elsewhere goes out and ends the SysEx on the cable.
struct KernelPathWrite {
    const char* what;
    std::string written;
    int result;
    std::vector<std::string> received;
};

inline std::vector<KernelPathWrite> kernelPathWrites() {
    return {
        {"a block that begins with a data byte", "00 F0 7E 7F 11 00 F7", -9994, {}},
        {"0x82 opening a word", "F0 7D 7F 2E 82 F7", -9994, {}},
        {"0x82 inside a word", "F0 7D 7F 2F 01 02 82 0D 0B 00 F7", 0, {}},
        {"a message after them", "F0 7D 7F 2E 05 F7", 0, {"F0 7D 7F 2E 05 F7"}},
        {"a real-time byte inside a word", "F0 7D 7F 2F 01 F8 02 05 0D 0B 00 F7", 0, {"F0 7D 7F 2F 01 02 05 0D 0B 00 F7"}},
    };
}

}  // namespace korvane::test
