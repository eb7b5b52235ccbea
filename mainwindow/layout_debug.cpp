#include "mainwindow/main.h"

namespace korvane {
std::vector<layout::Spec> main::debugSpecs() { return {}; }
}  // namespace korvane
