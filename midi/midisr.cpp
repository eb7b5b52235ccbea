#include "midi/midisr.h"

#include <QString>
#include <algorithm>
#include <array>

#include "app/tqsr.h"
#include "mainwindow/main.h"
#include "midi/midi7d.h"
#include "midi/midiio.h"
#include "midi/midikit.h"

namespace korvane::midisr {

namespace {

constexpr std::uint8_t SysEx = 0xF0;
constexpr std::uint8_t EndOfSysEx = 0xF7;
constexpr std::uint8_t MainFamily = 0x7E;
constexpr std::int32_t GroupSize = 7;
constexpr std::int32_t FirmwareBlock = 22;
constexpr std::size_t AssemblySize = 128;

// Number of 7-byte groups (the last one possibly shorter) that carry n payload bytes.
std::int32_t groupsFor(std::int32_t n) { return n / GroupSize + (n % GroupSize != 0 ? 1 : 0); }

// Where payload byte i lies in a frame before the high-bit bytes are formed.
std::size_t payloadOffset(std::int32_t i) { return static_cast<std::size_t>(5 + i + i / GroupSize); }

// The monitor list of received messages takes rows only while its own visible setting is on;
// that setting does not follow the port window being shown or hidden.
bool listShown(const MonitorList* list) { return !list->isHidden(); }

}  // namespace

Values& values() {
    static Values v;
    return v;
}

void initModule() { values() = Values{}; }
void releaseModule() { values() = Values{}; }

// ---------------------------------------------------------------------------------------------
// Sending half

void cmd7e(std::uint8_t cmd) {
    const MemoryBlock mb{SysEx, MainFamily, values().midiidbyte, cmd, 0x00, EndOfSysEx};
    midiio::instance()->outlong(mb);
}

namespace {

// Completes a frame prepared as midi8bit takes it: header, packed groups, 0xF7, and the block cut
// to the message's length.
void completeFrame(MemoryBlock& mb) {
    mb.setByte(0, SysEx);
    mb.setByte(1, MainFamily);
    mb.setByte(2, values().midiidbyte);
    const std::int32_t n = mb.Byte(4);
    const std::int32_t g = groupsFor(n);
    for (std::int32_t k = 0; k < g; ++k) {
        const std::int32_t m = (k == g - 1 && n % GroupSize != 0) ? n - GroupSize * k : GroupSize;
        h82m7(mb, 5 + 8 * k, m);
    }
    mb.setByte(static_cast<std::size_t>(5 + n + g), EndOfSysEx);
    mb.setSize(static_cast<std::size_t>(6 + n + g));
}

}  // namespace

void midi8bit(MemoryBlock& mb) {
    completeFrame(mb);
    midiio::instance()->outlong(mb);
}

void mb7esend(std::uint8_t cmd, const MemoryBlock& data) {
    const auto n = static_cast<std::int32_t>(data.Size());
    MemoryBlock mb(static_cast<std::size_t>(6 + n + groupsFor(n)));
    mb.setByte(3, cmd);
    mb.setByte(4, static_cast<std::uint8_t>(n));
    for (std::int32_t i = 0; i < n; ++i) mb.setByte(payloadOffset(i), data.Byte(static_cast<std::size_t>(i)));
    midi8bit(mb);
}

void download_enable() {
    cmd7e(0x09);
    cmd7e(0x11);
}

Sent binsend() {
    Values& v = values();
    MemoryBlock mb(40);
    mb.setByte(3, 0x04);
    QFile* stream = v.stream.get();
    const qint64 left = stream ? v.imagelen - stream->pos() : 0;
    const auto count = static_cast<std::int32_t>(std::clamp<qint64>(left, 0, FirmwareBlock));
    // A block goes out whole or not at all: the device cannot tell a short block from the image's
    // last one, so a block cut by a failed read would end up as a wrong image it accepts.
    std::array<char, FirmwareBlock> block{};
    if (count > 0 && stream->read(block.data(), count) != count) return {Sent::NotRead};
    mb.setByte(4, static_cast<std::uint8_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        mb.setByte(payloadOffset(i), static_cast<std::uint8_t>(block[static_cast<std::size_t>(i)]));
    // Counted and shown first, written last, as it always was: what runs between the write and the
    // input timer's next look decides whether the acknowledgement is read in the same pass, so
    // moving the write earlier would change the download's pace.
    const auto showCount = [&v] {
        main* w = main::instance();
        w->pbar()->setValue(v.sentlen);
        w->DCount()->setText(QString::number(v.sentlen));
    };
    v.sentlen += count;
    showCount();
    completeFrame(mb);
    if (const int err = midiio::instance()->send(mb); err != pm::NoError) {
        // Taken back before anything is painted: only what left is ever counted or shown, so a
        // refused first block shows none, not the last download's count. The caller tells the
        // user once its download is over.
        v.sentlen -= count;
        showCount();
        return {Sent::NotWritten, err};
    }
    return {};
}

void h82m7(MemoryBlock& mb, std::int32_t start, std::int32_t m) {
    std::uint8_t h = 0;
    for (std::int32_t i = 0; i < m; ++i) {
        h = static_cast<std::uint8_t>(h << 1);
        const auto at = static_cast<std::size_t>(start + i);
        const std::uint8_t b = mb.Byte(at);
        if (b & 0x80) {
            mb.setByte(at, b & 0x7F);
            h |= 0x01;
        }
    }
    mb.setByte(static_cast<std::size_t>(start + m), h);
}

void m7h8(MemoryBlock& mb, std::int32_t m, std::int32_t source, std::int32_t target) {
    if (static_cast<std::size_t>(source + m) >= mb.Size()) return;
    auto h = static_cast<std::uint8_t>(mb.Byte(static_cast<std::size_t>(source + m)) << (GroupSize - m));
    for (std::int32_t i = 0; i < m; ++i) {
        h = static_cast<std::uint8_t>(h << 1);
        std::uint8_t b = mb.Byte(static_cast<std::size_t>(source + i));
        if (h & 0x80) b |= 0x80;
        mb.setByte(static_cast<std::size_t>(target + i), b);
    }
}

void m72h8(MemoryBlock& mb) {
    std::int32_t n = mb.Byte(4);
    std::int32_t source = 5;
    std::int32_t target = 5;
    while (n > GroupSize) {
        m7h8(mb, GroupSize, source, target);
        source += 8;
        target += GroupSize;
        n -= GroupSize;
    }
    if (n != 0) m7h8(mb, n, source, target);
}

// ---------------------------------------------------------------------------------------------
// Receiving half

namespace {

// Stores one byte of the message being assembled; parses the message when the byte is its end.
// A message that outgrows the buffer loses every further byte, its end included, so it is never
// parsed; the next 0xF0 starts a fresh buffer.
void store(std::uint8_t b) {
    Values& v = values();
    if (static_cast<std::size_t>(v.sysxlen) >= AssemblySize) return;
    v.sysxmb->setByte(static_cast<std::size_t>(v.sysxlen), b);
    v.sysxlen += 1;
    if (b == EndOfSysEx) parsesysx(*v.sysxmb, v.sysxlen);
}

QString channelLabel(std::uint8_t status) {
    switch (status & 0xF0) {
    case 0x80: return QStringLiteral("note off: ");
    case 0xA0: return QStringLiteral("poly key pressure: ");
    case 0xB0: return QStringLiteral("control change: ");
    case 0xC0: return QStringLiteral("program change: ");
    case 0xD0: return QStringLiteral("Channel Pressure: ");
    case 0xE0: return QStringLiteral("Pitch Wheel: ");
    default: return {};
    }
}

QString mainFamilyLabel(std::uint8_t cmd) {
    switch (cmd) {
    case 0x21: return QStringLiteral(" revision data");
    case 0x43: return QStringLiteral("IP Address");
    case 0x25: return QStringLiteral(" unit config");
    case 0x26: return QStringLiteral(" interface config data");
    case 0x27: return QStringLiteral(" Sync Error");
    case 0x28: return QStringLiteral(" System Status");
    case 0x29: return QStringLiteral(" Error Message");
    case 0x2A: return QStringLiteral(" RS422 Status");
    case 0x2B: return QStringLiteral(" RS422 Rec Rdy");
    case 0x2C: return QStringLiteral(" midi config data");
    case 0x2D: return QStringLiteral(" Midi Rec Rdy");
    case 0x2E: return QStringLiteral("Front panel LED data");
    default: return {};
    }
}

QString universalLabel(std::uint8_t subId) {
    switch (subId) {
    case 0x01: return QStringLiteral(" Full Position");
    case 0x06: return QStringLiteral(" Midi Command");
    case 0x07: return QStringLiteral(" Midi Tally");
    default: return {};
    }
}

// Payload byte j of an unpacked main-family reply.
std::uint8_t p(const MemoryBlock& mb, int j) { return mb.Byte(static_cast<std::size_t>(5 + j)); }

QString twoHex(const MemoryBlock& mb, int a, int b) {
    return tqsr::byte2hex(p(mb, a)) + QLatin1Char('.') + tqsr::byte2hex(p(mb, b));
}

QString dotted(const MemoryBlock& mb, int first) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(p(mb, first))
        .arg(p(mb, first + 1))
        .arg(p(mb, first + 2))
        .arg(p(mb, first + 3));
}

// How many values a packed main-family reply carries: the number its count byte names, when every
// group of them lies whole, high-bit byte included, in data bytes before the reply's F7; none
// otherwise. A field is filled only from carried values, never from the F7 or the buffer's fill.
std::int32_t carriedValues(const MemoryBlock& mb, std::int32_t count) {
    const std::int32_t n = mb.Byte(4);
    const std::int32_t end = 5 + n + groupsFor(n);  // just behind the last group
    if (end > count - 1) return 0;
    for (std::int32_t i = 4; i < end; ++i)
        if (mb.Byte(static_cast<std::size_t>(i)) & 0x80) return 0;
    return n;
}

void revisionReply(const MemoryBlock& mb, std::int32_t n) {
    if (n < 6) return;
    main* w = main::instance();
    w->corerev()->setText(QStringLiteral("Core ") + twoHex(mb, 2, 3) + QStringLiteral(" Build ") +
                          twoHex(mb, 4, 5) + QStringLiteral(" HW ") + twoHex(mb, 0, 1));
    if (n == 6)
        w->mainrev()->setText(QString());
    else if (n >= 10)
        w->mainrev()->setText(QStringLiteral("Main ") + twoHex(mb, 6, 7) + QStringLiteral(" Build ") +
                              twoHex(mb, 8, 9));
}

void ipReply(const MemoryBlock& mb, std::int32_t n) {
    if (n < 4) return;
    main* w = main::instance();
    w->ipaddr()->setText(dotted(mb, 0));
    w->ipaddr()->setEnabled(true);
    w->ksetip()->setEnabled(true);
    // Only the reply with the mask names eight values; whatever else a reply carries is no mask.
    if (n == 8) {
        w->ipmask()->setEnabled(true);
        w->ipmask()->setText(dotted(mb, 4));
    }
}

}  // namespace

void parsemidimb3(const MemoryBlock& mb) {
    const std::uint8_t status = mb.Byte(0);
    if (status < 0x80) {
        sysxdata(mb);
    } else if (status == SysEx) {
        Values& v = values();
        v.sysxmb = std::make_unique<MemoryBlock>(AssemblySize);
        v.sysxlen = 0;
        sysxdata(mb);
    } else {
        parsemidi(mb);
    }
}

void sysxdata(const MemoryBlock& mb) {
    // Blocks that come before the first 0xF0 of the run have no message to join.
    if (!values().sysxmb) return;
    for (std::size_t i = 0; i < 4; ++i) store(mb.Byte(i));
}

void parsesyscommon(const MemoryBlock& mb) {
    if (mb.Byte(0) != EndOfSysEx) return;
    if (!values().sysxmb) return;
    store(EndOfSysEx);
}

void parsemidi(const MemoryBlock& mb) {
    const std::uint8_t status = mb.Byte(0);
    if (status >= 0xF1 && status <= 0xF7) {
        parsesyscommon(mb);
        return;
    }
    if (status >= 0x90 && status <= 0x9F) return;
    const QString label = status >= 0xF8 ? QStringLiteral("realtime: ") : channelLabel(status);
    MonitorList* list = midiio::instance()->eListin();
    if (listShown(list)) list->insertTop(label + tqsr::mb2hex(mb, 4));
}

void parsesysx(MemoryBlock& mb, std::int32_t count) {
    midiio* io = midiio::instance();
    MonitorList* list = io->eListin();
    // The bytes as they arrived, before the payload is unpacked in place.
    const QString line = listShown(list) ? QStringLiteral("parsesysx: ") + tqsr::mb2hex(mb, count) : QString();
    QString row;
    switch (mb.Byte(1)) {
    case 0x00:
        return;
    case 0x7D:
        row = line + midi7d::parsemidi7d(mb, count) + QLatin1Char(' ');
        break;
    case MainFamily: {
        const std::uint8_t cmd = mb.Byte(3);
        if (cmd == 0x7E) return;
        if (cmd == 0x7F) {
            io->incack();
            if (values().downfw) main::instance()->rxdatarq();
            return;
        }
        const std::int32_t carried = carriedValues(mb, count);
        m72h8(mb);
        if (cmd == 0x21) revisionReply(mb, carried);
        if (cmd == 0x43) ipReply(mb, carried);
        row = line + mainFamilyLabel(cmd) + QLatin1Char(' ');
        break;
    }
    case 0x7F:
        row = line + universalLabel(mb.Byte(3));
        break;
    default:
        row = line;
        break;
    }
    if (io->fvisible) list->insertTop(row);
}

}  // namespace korvane::midisr
