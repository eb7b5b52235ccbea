#include "mainwindow/main.h"

#include <QTimer>

namespace korvane {
namespace { main* single = nullptr; }
main* main::instance() { if (!single) single = new main; return single; }
main* main::existing() { return single; }
void main::destroyInstance() { delete single; single = nullptr; }
main::main() { setCentralWidget(new QWidget); timer1_ = new QTimer(this); }
main::~main() = default;
QWidget* main::content() const { return centralWidget(); }
void main::Show() { show(); }
void main::bindHandlers() {}
void main::openControls() {}
void main::AddMenuHandlers() {}
void main::Event_Open() {}
bool main::_FileAbort_Action() { Abort(); return true; }
bool main::_FileLoad_Action() { Fileload(); return true; }
bool main::_FileSave_Action() { Filesave(); return true; }
}  // namespace korvane
