#include "mainwindow/main.h"

namespace korvane {
std::vector<layout::Spec> main::vessaSpecs() { return {}; }
}  // namespace korvane
