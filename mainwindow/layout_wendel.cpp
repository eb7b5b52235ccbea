#include "mainwindow/main.h"

namespace korvane {
std::vector<layout::Spec> main::wendelSpecs() { return {}; }
}  // namespace korvane
