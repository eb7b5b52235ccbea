#include "midi/midi7d.h"

#include "mainwindow/main.h"
#include "midi/midiio.h"
#include "midi/midisr.h"

namespace korvane::midi7d {

namespace {
constexpr std::uint8_t kSysexStart = 0xF0;
constexpr std::uint8_t kSetupFamily = 0x7D;
constexpr std::uint8_t kSysexEnd = 0xF7;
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

QString parsemidi7d(MemoryBlock& mb, std::int32_t /*count*/) {
    const std::uint8_t cmd = mb.Byte(3);
    switch (cmd) {
        case 0x2C:
            main::instance()->Updvessasu(mb);
            return QStringLiteral("vessa(delka) su");
        case 0x2D:
            main::instance()->Updwendelsu(mb);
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
