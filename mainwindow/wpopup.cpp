#include "mainwindow/wpopup.h"

namespace korvane {
namespace { wpopup* single = nullptr; }
wpopup* wpopup::instance() { if (!single) single = new wpopup; return single; }
wpopup* wpopup::existing() { return single; }
void wpopup::destroyInstance() { delete single; single = nullptr; }
wpopup::wpopup() {}
void wpopup::dbmenu_Open() {}
void wpopup::kok_Action() {}
void wpopup::kcancel_Action() {}
}  // namespace korvane
