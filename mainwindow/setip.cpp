// The Set IP tab: read the device's address (and mask), and send the edited fields back.
#include <vector>

#include "app/tqsr.h"
#include "mainwindow/main.h"
#include "midi/midisr.h"

namespace korvane {

namespace {

// The byte sent for one field: the decimal number at the start of the field (after any blanks,
// with an optional sign), 0 when the field does not start with one. A number outside 0 to 255
// gives its low 8 bits; digits are summed modulo 256, so even a number beyond any integer range
// gives the low 8 bits of its exact value.
std::uint8_t fieldByte(const QString& field) {
    qsizetype i = 0;
    while (i < field.size() && field.at(i).isSpace()) ++i;
    bool negative = false;
    if (i < field.size() && (field.at(i) == QLatin1Char('-') || field.at(i) == QLatin1Char('+'))) {
        negative = field.at(i) == QLatin1Char('-');
        ++i;
    }
    std::uint8_t value = 0;
    for (; i < field.size(); ++i) {
        const char16_t c = field.at(i).unicode();
        if (c < u'0' || c > u'9') break;
        value = static_cast<std::uint8_t>(value * 10 + (c - u'0'));
    }
    return negative ? static_cast<std::uint8_t>(-value) : value;
}

// Appends the four fields of a dotted text to the payload.
void appendFields(QString text, std::vector<std::uint8_t>& payload) {
    for (int field = 0; field < 4; ++field) payload.push_back(fieldByte(tqsr::splitdot(text)));
}

}  // namespace

void main::kreadip_Action() { midisr::cmd7e(0x33); }

void main::ksetip_Action() {
    std::vector<std::uint8_t> payload;
    appendFields(ipaddr()->text(), payload);
    if (ipmask()->isEnabled()) appendFields(ipmask()->text(), payload);
    midisr::mb7esend(0x34, MemoryBlock(std::move(payload)));
}

}  // namespace korvane
