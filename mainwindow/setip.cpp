#include "mainwindow/main.h"

namespace korvane {
void main::kreadip_Action() {}
void main::ksetip_Action() {}
}  // namespace korvane
