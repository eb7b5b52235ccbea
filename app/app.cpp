#include "app/app.h"

#include "app/config.h"
#include "app/menubar1.h"
#include "mainwindow/main.h"
#include "midi/midisr.h"

namespace korvane {
App::App(int& argc, char** argv) : QApplication(argc, argv) {}
App::~App() = default;
MenuBar1* App::MenuBar() const { return MenuBar1::instance(); }
App* App::instance() { return qobject_cast<App*>(QCoreApplication::instance()); }
void App::startUp() {
    config::initModule();
    midisr::initModule();
    main::instance();
    Event_Open();
}
void App::shutDown() {
    main::destroyInstance();
    config::releaseModule();
    midisr::releaseModule();
}
void App::Event_Open() { main::instance()->Show(); }
bool App::Event_UnhandledException(std::exception_ptr) { return true; }
bool App::_Helppdf_Action() { return true; }
bool App::notify(QObject* receiver, QEvent* event) { return QApplication::notify(receiver, event); }
}  // namespace korvane
