#include "mainwindow/main.h"

namespace korvane {
std::vector<layout::Spec> main::tabPanelSpecs() { return {}; }
std::vector<layout::Spec> main::windowLevelSpecs() { return {}; }
}  // namespace korvane
