#pragma once
// The far side of the MIDI cable: a unit that records every message it receives and answers as
// the maker's devices do. The same model answers behind the virtual host (window tests) and on
// the raw side of a kernel MIDI port (end-to-end tests in the VM), so it knows nothing of Qt or
// of any host: bytes in, replies out. Both hand it the bytes as a cable carries them, through
// feed(), so a status byte inside a SysEx ends it in both alike.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "hextext.h"

namespace korvane::test {

class DeviceModel {
public:
    // Handles one complete message the program sent (F0 ... F7, as written); returns the replies
    // to send back, in order, each one complete message.
    std::vector<Bytes> receive(const Bytes& message);
    // Raw bytes as they come off a MIDI cable, in pieces of any size: each complete F0 ... F7
    // message goes to receive(); the replies of all of them are returned in order. A status byte
    // other than real time ends an unfinished message, which the unit then never sees; real-time
    // bytes belong to no message and are skipped.
    std::vector<Bytes> feed(const std::uint8_t* data, std::size_t size);

    // --- What the device holds and answers with ---
    Bytes revision{0x01, 0x02, 0x10, 0x23, 0x00, 0x4B};  // payload of the 0x21 reply (6 or 10 bytes)
    std::array<std::uint8_t, 4> ip{192, 168, 1, 20};
    std::array<std::uint8_t, 4> mask{255, 255, 255, 0};
    bool hasMask = true;                                  // the IP reply carries the mask
    std::uint8_t options = 0;                             // monitor-controller option byte (0x2C/0x2E)
    std::array<std::uint8_t, 6> wendel{0, 0, 0, 0x0F, 0x0F, 0};  // expansion-unit settings (0x2D/0x2F)
    std::uint8_t gpio = 0;                                // last GPIO output bits (0x0A)

    // --- Behaviour switches ---
    bool silent = false;          // answers nothing at all (what arrives is still recorded and kept)
    int dropAcks = 0;             // the next N acknowledgements are not sent

    // --- What arrived ---
    std::vector<Bytes> received;  // every complete message, whole, in order
    Bytes image;                  // firmware bytes reassembled from the 0x04 blocks since the last 0x09
    int blocks = 0;               // 0x04 blocks with data since the last 0x09
    int endMarkers = 0;           // empty 0x04 blocks since the last 0x09
    bool downloadMode = false;    // 0x09 seen (a reset 0x03 ends it)
    int resets = 0;               // 0x03 received
    int factoryResets = 0;        // 0x32 received

    // --- Unprompted traffic towards the program ---
    // Where send() delivers: the virtual host's input port, or a raw MIDI port in the VM.
    std::function<void(const Bytes&)> outlet;
    // Sends any bytes, well-formed or not, towards the program (nothing happens without an outlet).
    void send(const Bytes& bytes) const;
    // A main-family message F0 7E 7F 21 ... F7 of exactly `length` bytes (at least 6), its count
    // byte claiming the rest: for messages longer than the program's buffer.
    static Bytes oversized(std::size_t length);
    // A revision reply whose count claims 10 payload bytes but which ends after one.
    static Bytes truncated();
    // A revision reply that stops without its 0xF7.
    static Bytes unterminated();

    // Unpacks the payload of a main-family frame (7-bit groups with a high-bit byte each). Stops
    // early, never reading past the message, when the message is shorter than its count says.
    static Bytes unpack7e(const Bytes& message);
    // Packs a payload into a main-family frame F0 7E 7F cmd n ... F7.
    static Bytes frame7e(std::uint8_t cmd, const Bytes& payload);

private:
    std::vector<Bytes> receive7e(const Bytes& message);
    std::vector<Bytes> receive7d(const Bytes& message);
    Bytes pending_;  // feed(): a message not yet complete
    bool inMessage_ = false;
};

}  // namespace korvane::test
