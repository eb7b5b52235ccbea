// The program as app/main.cpp runs it, on a real X display, with the recording desktop host in
// place of the Qt one: message boxes are kept instead of shown, and the firmware file dialog is
// answered with the file named on the command line. Given a file, it starts a download the way a
// user does (Enable, File, Start) and says so on its standard output; every close request the
// main window gets is reported there once the window has handled it. Given "--view-comms", it
// presses "View Comms" for each line read on its standard input and reports the port window's
// state after each press.
#include <unistd.h>

#include <QCloseEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "app/app.h"
#include "mainwindow/main.h"
#include "midi/midiio.h"
#include "midi/midisr.h"
#include "recordinghost.h"

namespace {

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class CloseReport : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            auto* window = static_cast<QWidget*>(watched);
            QTimer::singleShot(0, window, [window] {
                say(window->isVisible() ? "close request handled: window shown"
                                        : "close request handled: window gone");
            });
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    korvane::App app(argc, argv);
    auto recording = std::make_unique<korvane::test::RecordingHost>();
    korvane::test::RecordingHost* desktop = recording.get();
    korvane::setHost(std::move(recording));
    const QString argument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool viewComms = argument == QStringLiteral("--view-comms");
    const QString image = viewComms ? QString() : argument;

    app.startUp();
    CloseReport report;
    korvane::main* window = korvane::main::instance();
    window->installEventFilter(&report);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    input.setEnabled(viewComms);
    QObject::connect(&input, &QSocketNotifier::activated, window, [window, &input] {
        char line[64];
        const ssize_t n = read(STDIN_FILENO, line, sizeof line);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        window->kview()->click();
        QTimer::singleShot(0, window, [] {
            const korvane::midiio* port = korvane::midiio::instance();
            say(!port->fvisible ? "port window: closed"
                : port->isMinimized() ? "port window: open, minimised"
                                      : "port window: open");
        });
    });
    QTimer::singleShot(0, window, [window, desktop, image] {
        if (image.isEmpty()) {
            say("started");
            return;
        }
        desktop->answers.push_back(image);
        window->kenabsw()->click();
        window->kfile()->click();
        window->kstart()->click();
        say(korvane::midisr::values().downfw && !window->kclose()->isEnabled() ? "download running"
                                                                                : "download did not start");
    });
    const int code = app.exec();
    app.shutDown();
    return code;
}
