#include "mainwindow/main.h"

namespace korvane {
void main::kreadvessa_Action() {}
void main::cbNoLFE_Action() {}
void main::cbnocenter_Action() {}
void main::cbnorear_Action() {}
void main::cb2x71_Action() {}
void main::led_action(tqkey*) {}
void main::led_open1(tqkey*) {}
void main::led2_open1(tqkey*) {}
void main::cbcue3_Action() {}
void main::cbmain14_Action() {}
void main::kreadvessa1_Action() {}
void main::Cmd2vessa() {}
void main::Cmd2delka() {}
void main::Updvessasu(const MemoryBlock&) {}
}  // namespace korvane
