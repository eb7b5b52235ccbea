#include "mainwindow/main.h"

namespace korvane {
std::vector<layout::Spec> main::setipSpecs() { return {}; }
}  // namespace korvane
