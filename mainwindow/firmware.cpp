#include "mainwindow/main.h"

namespace korvane {
void main::kenabsw_Action() {}
void main::kfile_Action() {}
void main::KReset_Action() {}
void main::kstart_Action() {}
void main::kfactory_Action() {}
void main::kabort_action(tqkey*) {}
void main::Timer1_Action() { Timer(); }
void main::rxdatarq() {}
void main::Downdone() {}
void main::File2stream() {}
void main::Timer() {}
void main::Setenabdelay() {}
void main::Abort() {}
}  // namespace korvane
