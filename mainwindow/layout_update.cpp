#include "mainwindow/main.h"

namespace korvane {
std::vector<layout::Spec> main::updateSpecs() { return {}; }
}  // namespace korvane
