#include "mainwindow/main.h"

namespace korvane {
void main::lb_wendel_Open() {}
bool main::lb_wendel_CellClick(int, int, int, int) { return false; }
void main::BevelButton3_Action() {}
void main::kwmono_open1(tqkey*) {}
void main::kwmono_action(tqkey*) {}
void main::kwendelsw_open1(tqkey*) {}
void main::kwendelsw_action(tqkey*) {}
void main::krearsw_action(tqkey*) {}
void main::puwendel_Change() {}
void main::Cmd2wendel() {}
void main::Setwendel() {}
void main::Updwendelsu(const MemoryBlock&) {}
void main::Dbpopupclose(const QString&) {}
}  // namespace korvane
