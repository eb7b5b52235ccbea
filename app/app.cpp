#include "app/app.h"

#include <QAction>

#include "app/config.h"
#include "app/errors.h"
#include "app/host.h"
#include "app/menubar1.h"
#include "app/tqsr.h"
#include "mainwindow/main.h"
#include "mainwindow/wpopup.h"
#include "midi/midiio.h"
#include "midi/midikit.h"
#include "midi/midisr.h"

namespace korvane {

namespace {

// A start-up step that fails ends only that step; its error takes the one route of every error.
template <class F>
void step(F f) {
    guarded(std::move(f))();
}

}  // namespace

App::App(int& argc, char** argv) : QApplication(argc, argv) {}

App::~App() { setUnhandledHandler(nullptr); }

MenuBar1* App::MenuBar() const { return MenuBar1::instance(); }

App* App::instance() { return qobject_cast<App*>(QCoreApplication::instance()); }

void App::startUp() {
    // Module values before any window, file or port: the configuration's first, then the protocol's.
    config::initModule();
    midisr::initModule();

    setUnhandledHandler([this](std::exception_ptr error) { Event_UnhandledException(error); });

    step([] { midiHost().initialize(); });
    step([this] {
        MenuBar1* bar = MenuBar1::instance();
        QAction* help = bar->item(QStringLiteral("Helppdf"));
        if (!help) throw NilObjectException();
        connect(help, &QAction::triggered, this, guarded([this] { _Helppdf_Action(); }));
    });
    // The default window is built now but opens its controls only when first shown, after the
    // configuration is loaded.
    step([] { main::instance(); });
    step([this] { Event_Open(); });
}

void App::shutDown() {
    wpopup::destroyInstance();
    midiio::destroyInstance();
    main::destroyInstance();
    MenuBar1::release();
    config::releaseModule();
    midisr::releaseModule();
}

void App::Event_Open() {
    config::initconfig(QStringLiteral("korvane"));
    main::instance()->Show();
}

bool App::Event_UnhandledException(std::exception_ptr error) {
    if (!error) return true;
    bool outOfBounds = false;
    try {
        std::rethrow_exception(error);
    } catch (const OutOfBoundsException&) {
        outOfBounds = true;
    } catch (...) {
        // Every other kind passes silently; the program goes on.
    }
    if (outOfBounds) host().messageBox(QStringLiteral("An OutOfBounds Exception error has occurred!"));
    return true;
}

bool App::_Helppdf_Action() {
    tqsr::openpdffile();
    return true;
}

bool App::notify(QObject* receiver, QEvent* event) {
    // Handlers are guarded one by one; this catches whatever still escapes an event.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Event_UnhandledException(std::current_exception());
        return true;
    }
}

}  // namespace korvane
