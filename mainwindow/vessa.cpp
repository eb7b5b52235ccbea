// The "Vessa" and "Delka" tabs: the monitor controllers' option byte, and the GPIO test.
#include <QCheckBox>

#include "mainwindow/main.h"
#include "mainwindow/updating.h"
#include "midi/midi7d.h"
#include "midi/midisr.h"

namespace korvane {

namespace {
constexpr std::uint8_t kSetupRequest = 0x2C;  // answered by the 0x2C reply with the option byte
constexpr std::uint8_t kSetOptions = 0x2E;
constexpr std::uint8_t kGpioOutputs = 0x0A;
constexpr int kOutputKeys = 7;

// The option byte of one tab: bit i set for each ticked box, in the order given.
std::uint8_t optionByte(std::initializer_list<const QCheckBox*> boxes) {
    std::uint8_t b = 0;
    std::uint8_t mask = 0x01;
    for (const QCheckBox* box : boxes) {
        if (box->isChecked()) b |= mask;
        mask <<= 1;
    }
    return b;
}

void sendOptions(std::uint8_t b) { midi7d::midistring7d(QByteArray(1, static_cast<char>(b)), kSetOptions); }
}  // namespace

void main::kreadvessa_Action() { midi7d::cmd7d(kSetupRequest); }
void main::kreadvessa1_Action() { midi7d::cmd7d(kSetupRequest); }

void main::cbNoLFE_Action() { Cmd2vessa(); }
void main::cbnocenter_Action() { Cmd2vessa(); }
void main::cbnorear_Action() { Cmd2vessa(); }
void main::cb2x71_Action() { Cmd2vessa(); }
void main::cbcue3_Action() { Cmd2delka(); }
void main::cbmain14_Action() { Cmd2delka(); }

void main::Cmd2vessa() {
    if (wendelupdate) return;
    sendOptions(optionByte({cbnocenter(), cbNoLFE(), cbnorear(), cb2x71()}));
}

void main::Cmd2delka() {
    if (wendelupdate) return;
    sendOptions(optionByte({cbcue3(), cbmain14()}));
}

void main::Updvessasu(const MemoryBlock& mb) {
    // Each box that changes raises its Action here and then; the flag keeps those from echoing.
    UpdatingScope updating(wendelupdate);
    const std::uint8_t b = mb.Byte(4);
    cbnocenter()->setChecked((b & 0x01) > 0);
    cbNoLFE()->setChecked((b & 0x02) > 0);
    cbnorear()->setChecked((b & 0x04) > 0);
    cb2x71()->setChecked((b & 0x08) > 0);
    cbcue3()->setChecked((b & 0x01) > 0);
    cbmain14()->setChecked((b & 0x02) > 0);
}

void main::led_action(tqkey* key) {
    key->Toglit();
    std::uint8_t g = 0;
    for (int i = 0; i < kOutputKeys; ++i) {
        if (led(i)->lit) g |= static_cast<std::uint8_t>(1u << i);
    }
    MemoryBlock mb(40);
    mb.setByte(3, kGpioOutputs);
    mb.setByte(4, 1);
    mb.setByte(5, g);
    midisr::midi8bit(mb);
}

void main::led_open1(tqkey* key) { key->setcaption(QString::number(key->Index + 1)); }
void main::led2_open1(tqkey* key) { key->setcaption(QString::number(key->Index + 1)); }

}  // namespace korvane
