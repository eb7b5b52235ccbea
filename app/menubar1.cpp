#include "app/menubar1.h"

namespace korvane {
namespace { MenuBar1* single = nullptr; }
MenuBar1* MenuBar1::instance() { if (!single) single = new MenuBar1; return single; }
void MenuBar1::release() { delete single; single = nullptr; }
MenuBar1::MenuBar1() {}
QMenu* MenuBar1::menu(const QString&) const { return nullptr; }
QAction* MenuBar1::item(const QString&) const { return nullptr; }
void MenuBar1::Untitled0() {}
void MenuBar1::Untitled1() {}
void MenuBar1::Untitled2() {}
void MenuBar1::Untitled3() {}
}  // namespace korvane
