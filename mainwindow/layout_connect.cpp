#include "mainwindow/main.h"

namespace korvane {
std::vector<layout::Spec> main::connectSpecs() { return {}; }
}  // namespace korvane
