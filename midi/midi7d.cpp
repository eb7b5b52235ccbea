#include "midi/midi7d.h"

#include "mainwindow/main.h"
#include "midi/midiio.h"
#include "midi/midisr.h"

namespace korvane::midi7d {

namespace {
constexpr std::uint8_t kSysexStart = 0xF0;
constexpr std::uint8_t kSetupFamily = 0x7D;
constexpr std::uint8_t kSysexEnd = 0xF7;
constexpr std::int32_t kFrameBytes = 5;    // F0, family, device ID, command, F7
constexpr std::int32_t kOptionValues = 1;  // 0x2C: the option byte
constexpr std::int32_t kWendelValues = 5;  // 0x2D: link, configuration, format, two output masks
constexpr std::int32_t kWendelEchoed = 3;  // of these, the first three go back to the unit as they are

// Whether a reply carries, before its F7, the payload values its handler reads. A short one (from
// a unit that answers short, or a loopback port returning the program's own request) would have
// its F7, or the zeros behind it in the buffer, read as settings.
bool carries(std::int32_t count, std::int32_t values) { return count - kFrameBytes >= values; }

// Values that are sent back to the unit unchanged must be data bytes: a byte of 0x80 or more
// inside a message would end it on the cable.
bool dataBytes(const MemoryBlock& mb, std::int32_t values) {
    for (std::int32_t i = 0; i < values; ++i)
        if (mb.Byte(static_cast<std::size_t>(4 + i)) >= 0x80) return false;
    return true;
}
}  // namespace

void cmd7d(std::uint8_t cmd) {
    MemoryBlock mb(5);
    mb.setByte(0, kSysexStart);
    mb.setByte(1, kSetupFamily);
    mb.setByte(2, midisr::values().midiidbyte);
    mb.setByte(3, cmd);
    mb.setByte(4, kSysexEnd);
    midiio::instance()->outlong(mb);
}

void midistring7d(const QByteArray& s, std::uint8_t cmd) {
    QByteArray message;
    message.reserve(s.size() + 5);
    message.append(static_cast<char>(kSysexStart));
    message.append(static_cast<char>(kSetupFamily));
    message.append(static_cast<char>(midisr::values().midiidbyte));
    message.append(static_cast<char>(cmd));
    message.append(s);
    message.append(static_cast<char>(kSysexEnd));
    const auto* first = reinterpret_cast<const std::uint8_t*>(message.constData());
    midiio::instance()->outlong(MemoryBlock(std::vector<std::uint8_t>(first, first + message.size())));
}

QString parsemidi7d(MemoryBlock& mb, std::int32_t count) {
    const std::uint8_t cmd = mb.Byte(3);
    switch (cmd) {
        case 0x2C:
            if (carries(count, kOptionValues)) main::instance()->Updvessasu(mb);
            return QStringLiteral("vessa(delka) su");
        case 0x2D:
            if (carries(count, kWendelValues) && dataBytes(mb, kWendelEchoed)) main::instance()->Updwendelsu(mb);
            return QStringLiteral("wendel su");
        case 0x0B: return QStringLiteral("nv ram 1");
        case 0x0E: return QStringLiteral("trim 9-16");
        case 0x0F: return QStringLiteral("Midi 7d");
        case 0x38: return QStringLiteral("Configu");
        default:
            return QStringLiteral("Unrecognised midi data - ") + QString::number(cmd, 16).toUpper();
    }
}

}  // namespace korvane::midi7d
