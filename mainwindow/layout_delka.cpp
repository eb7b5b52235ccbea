#include "mainwindow/main.h"

namespace korvane {
std::vector<layout::Spec> main::delkaSpecs() { return {}; }
}  // namespace korvane
