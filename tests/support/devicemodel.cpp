/*
 * Messages reach receive() whole, either directly or assembled from raw bytes by feed(). Each one
 * is recorded, then sent by its family byte (0x7E or 0x7D) to a handler that updates the device
 * state and builds the replies. silent drops the replies only after the state has changed.
 * frame7e() and unpack7e() pack and unpack the same 7-bit group layout.
 */
#include "devicemodel.h"

#include <algorithm>

namespace korvane::test {
namespace {
constexpr std::uint8_t SOX = 0xF0, EOX = 0xF7;
constexpr std::uint8_t DEVICE_ID = 0x7F;
}  // namespace

std::vector<Bytes> DeviceModel::receive(const Bytes& message) {
    received.push_back(message);
    std::vector<Bytes> replies;
    // Messages that are too short or not framed by F0 and F7 are still recorded, but they get no
    // reply.
    if (message.size() >= 5 && message.front() == SOX && message.back() == EOX) {
        if (message[1] == 0x7E)
            replies = receive7e(message);
        else if (message[1] == 0x7D)
            replies = receive7d(message);
    }
    if (silent) replies.clear();
    return replies;
}

std::vector<Bytes> DeviceModel::receive7e(const Bytes& m) {
    // A 0x7E message needs its count byte at index 4 and at least one byte after it.
    if (m.size() < 6) return {};
    const Bytes payload = unpack7e(m);
    std::vector<Bytes> replies;
    switch (m[3]) {
        case 0x04:  // firmware block; an empty one marks the end
            if (payload.empty()) {
                ++endMarkers;
            } else {
                image.insert(image.end(), payload.begin(), payload.end());
                ++blocks;
            }
            // Data blocks and end markers alike use up one dropped acknowledgement each.
            if (dropAcks > 0)
                --dropAcks;
            else
                replies.push_back({SOX, 0x7E, DEVICE_ID, 0x7F, 0x00, EOX});
            break;
        case 0x09:  // software update: a new image begins
            downloadMode = true;
            image.clear();
            blocks = 0;
            endMarkers = 0;
            break;
        case 0x03:
            ++resets;
            downloadMode = false;
            break;
        case 0x32: ++factoryResets; break;
        case 0x0A:
            if (!payload.empty()) gpio = payload[0];
            break;
        case 0x11: replies.push_back(frame7e(0x21, revision)); break;
        case 0x33: {
            Bytes p(ip.begin(), ip.end());
            // The reply payload is 8 bytes with the mask, 4 without it.
            if (hasMask) p.insert(p.end(), mask.begin(), mask.end());
            replies.push_back(frame7e(0x43, p));
            break;
        }
        case 0x34:
            // A payload shorter than 4 bytes leaves ip as it is; 4 to 7 bytes set ip but not the
            // mask.
            if (payload.size() >= 4) std::copy_n(payload.begin(), 4, ip.begin());
            if (payload.size() >= 8) std::copy_n(payload.begin() + 4, 4, mask.begin());
            break;
        default: break;
    }
    return replies;
}

std::vector<Bytes> DeviceModel::receive7d(const Bytes& m) {
    // receive() only passes messages of 5 bytes or more, so this range is valid; for 5 bytes the
    // payload is empty.
    const Bytes payload(m.begin() + 4, m.end() - 1);
    switch (m[3]) {
        case 0x2C: return {{SOX, 0x7D, DEVICE_ID, 0x2C, options, EOX}};
        case 0x2E:
            if (!payload.empty()) options = payload[0];
            return {};
        case 0x2D: {
            Bytes reply{SOX, 0x7D, DEVICE_ID, 0x2D};
            reply.insert(reply.end(), wendel.begin(), wendel.end());
            reply.push_back(EOX);
            return {reply};
        }
        case 0x2F:
            // Copies at most 6 bytes; with a shorter payload the remaining settings keep their
            // values.
            std::copy_n(payload.begin(), std::min(payload.size(), wendel.size()), wendel.begin());
            return {};
        default: return {};
    }
}

std::vector<Bytes> DeviceModel::feed(const std::uint8_t* data, std::size_t size) {
    std::vector<Bytes> replies;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = data[i];
        // Real-time bytes inside a message are skipped, and the message goes on.
        if (b >= 0xF8) continue;  // real-time bytes stand outside messages
        // A new F0 drops any unfinished message and starts over.
        if (b == SOX) {
            pending_.assign(1, SOX);
            inMessage_ = true;
        } else if (inMessage_ && b == EOX) {
            pending_.push_back(EOX);
            inMessage_ = false;
            for (Bytes& r : receive(pending_)) replies.push_back(std::move(r));
            pending_.clear();
        } else if (inMessage_ && b & 0x80) {
            inMessage_ = false;  // another status byte ends an unfinished message
            pending_.clear();
        } else if (inMessage_) {
            pending_.push_back(b);
        }
    }
    return replies;
}

void DeviceModel::send(const Bytes& bytes) const {
    if (outlet) outlet(bytes);
}

Bytes DeviceModel::oversized(std::size_t length) {
    // For example, a length of 4 is raised to 6: the loop starts at i = 5, 5 + 1 < 6 fails, and
    // the result is F0 7E 7F 21 7F F7.
    length = std::max<std::size_t>(length, 6);
    Bytes m{SOX, 0x7E, DEVICE_ID, 0x21, 0x7F};
    // Filler bytes are i & 0x7F, so they stay data bytes and never end the message early.
    for (std::size_t i = m.size(); i + 1 < length; ++i) m.push_back(static_cast<std::uint8_t>(i & 0x7F));
    m.push_back(EOX);
    return m;
}

Bytes DeviceModel::truncated() { return {SOX, 0x7E, DEVICE_ID, 0x21, 0x0A, 0x01, EOX}; }

Bytes DeviceModel::unterminated() { return {SOX, 0x7E, DEVICE_ID, 0x21, 0x06, 0x01, 0x02}; }

Bytes DeviceModel::unpack7e(const Bytes& message) {
    Bytes out;
    if (message.size() < 6) return out;
    const std::size_t n = message[4];
    std::size_t source = 5;
    while (out.size() < n) {
        const std::size_t m = std::min<std::size_t>(7, n - out.size());
        // For truncated(), n = 10 and m = 7, so the high byte would sit at index 12 of a 7-byte
        // message; the loop stops with nothing unpacked.
        if (source + m >= message.size()) break;  // the group's high-bit byte is missing
        const std::uint8_t high = message[source + m];
        for (std::size_t i = 0; i < m; ++i) {
            // The high-bit byte holds the group's first byte in its highest used bit: for m = 2
            // and high = 2, the first byte gets 0x80 and the second does not.
            const bool bit7 = (high >> (m - 1 - i)) & 1;
            out.push_back(static_cast<std::uint8_t>((message[source + i] & 0x7F) | (bit7 ? 0x80 : 0)));
        }
        source += m + 1;
    }
    return out;
}

Bytes DeviceModel::frame7e(std::uint8_t cmd, const Bytes& payload) {
    Bytes m{SOX, 0x7E, DEVICE_ID, cmd, static_cast<std::uint8_t>(payload.size())};
    for (std::size_t start = 0; start < payload.size(); start += 7) {
        const std::size_t count = std::min<std::size_t>(7, payload.size() - start);
        std::uint8_t high = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t b = payload[start + i];
            // Example: payload 80 01 is packed as 00 01 02, the last byte being the high bits 1
            // then 0, shifted in first to last.
            high = static_cast<std::uint8_t>((high << 1) | (b >> 7));
            m.push_back(b & 0x7F);
        }
        m.push_back(high);
    }
    m.push_back(EOX);
    return m;
}

}  // namespace korvane::test
