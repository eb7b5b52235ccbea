#include "mainwindow/main.h"

namespace korvane {
void main::showmidi_action(tqkey*) {}
void main::showmidi_open1(tqkey*) {}
void main::kreadeprom_Action() {}
void main::kclose_Action() {}
void main::kview_Action() {}
void main::setmidiok(bool) {}
}  // namespace korvane
