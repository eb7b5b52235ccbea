// The program as app/main.cpp runs it, on a real X display, with the recording desktop host in
// place of the Qt one: message boxes are kept instead of shown, and the firmware file dialog is
// answered with the file named on the command line. Given a file, it starts a download the way a
// user does (Enable, File, Start) and says so on its standard output; every close request the
// main window gets is reported there once the window has handled it. Without a file, it reads
// commands on its standard input, one a line: "press" presses "View Comms" and reports the port
// window's state; "trim" clicks the "Wendel" tab and then the first Trim cell of its list, as a
// user does, and reports the trim chooser's state and where the mouse pointer was; "screens"
// reports how many screens Qt sees and the primary's geometry; "focus" which window Qt takes for
// the active one and which for the one the keys go to; "dialogs" puts the desktop's own
// dialogs (the Qt host's) in place of the recording host for good, and from then on reports what
// each file dialog gave, each message shown and each question the program asks; "save" and
// "load" run File > Save and File > Load as the menu does, and report "save: done" or
// "load: done" when the command is over; "firmware" presses Enable and File on the Update S/W
// tab and reports the program details shown.
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/host.h"
#include "app/menubar1.h"
#include "mainwindow/main.h"
#include "mainwindow/wpopup.h"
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

void pressViewComms(korvane::main* window) {
    window->kview()->click();
    QTimer::singleShot(0, window, [] {
        const korvane::midiio* port = korvane::midiio::instance();
        say(!port->fvisible ? "port window: closed"
            : port->isMinimized() ? "port window: open, minimised"
                                  : "port window: open");
    });
}

// Left clicks where a user aims: on the tab's title, then in the middle of the cell, with the
// mouse pointer (as the desktop host reports it) there.
void openTrimChooser(korvane::main* window, korvane::test::RecordingHost* desktop) {
    constexpr int kTrimColumn = 2;
    QTabBar* tabs = window->TabPanel1()->tabBar();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QStringLiteral("Wendel"))
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
    QTableWidget* list = window->lb_wendel();
    const QPoint cell = list->visualItemRect(list->item(0, kTrimColumn)).center();
    desktop->mouse = list->viewport()->mapToGlobal(cell);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
    // Reported once the chooser has the focus: by then the program has sent the window manager all
    // it asks for the new window (Qt asks for its activation only once the window is mapped), so
    // what the test sends next comes after that.
    korvane::wpopup* chooser = korvane::wpopup::existing();
    const bool open = chooser && chooser->isVisible() && QTest::qWaitForWindowActive(chooser);
    const QPoint pointer = desktop->mouse;
    const QByteArray report =
        QStringLiteral("trim chooser: open, pointer at %1,%2").arg(pointer.x()).arg(pointer.y()).toLatin1();
    say(open ? report.constData() : "trim chooser: closed");
}

void reportScreens() {
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    const QByteArray report = QStringLiteral("screens: %1, primary %2x%3+%4+%5")
                                  .arg(QGuiApplication::screens().size())
                                  .arg(primary.width())
                                  .arg(primary.height())
                                  .arg(primary.x())
                                  .arg(primary.y())
                                  .toLatin1();
    say(report.constData());
}

// The desktop's own dialogs (the Qt host's), reporting what each file dialog gave, every message
// shown, and each question the program asks once it has the focus, so that the keys typed next go
// to it.
class ReportingHost : public korvane::QtDesktopHost {
public:
    ReportingHost() {
        QObject::connect(&questions_, &QTimer::timeout, [this] {
            // The program's own questions, over its main window; a dialog's own only the test sees.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == reported_ || !qobject_cast<QMainWindow*>(box->parentWidget())) return;
            reported_ = box;
            // A window counts as active already while a window it stands over holds the focus.
            const QPointer<QMessageBox> shown = box;
            if (!QTest::qWaitFor([shown] { return shown && QGuiApplication::focusWindow() == shown->windowHandle(); }) ||
                !shown)
                return;
            say(("question: " + shown->text().replace(QLatin1Char('\n'), QLatin1Char(' '))).toUtf8().constData());
        });
        questions_.start(20);
    }
    std::optional<QString> fileDialog(const korvane::FileDialogRequest& request) override {
        const std::optional<QString> chosen = QtDesktopHost::fileDialog(request);
        say(("file dialog: " + chosen.value_or(QStringLiteral("cancelled"))).toUtf8().constData());
        return chosen;
    }
    void messageBox(const QString& text) override {
        say(("message: " + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))).toUtf8().constData());
        QtDesktopHost::messageBox(text);
    }

private:
    QTimer questions_;
    QPointer<QMessageBox> reported_;
};

// File > Save or Load as the menu gives it; reported when the command is over.
void fileCommand(const char* item, const char* report) {
    korvane::MenuBar1::instance()->item(QString::fromLatin1(item))->trigger();
    say(report);
}

// Which window Qt takes for the active one, and which for the one with the keyboard focus.
void reportFocus() {
    const QWidget* active = QApplication::activeWindow();
    const QWindow* focus = QGuiApplication::focusWindow();
    say(("focus: active " + (active ? active->windowTitle() : QStringLiteral("none")) + ", keys to " +
         (focus ? focus->title() : QStringLiteral("none")))
            .toUtf8()
            .constData());
}

// The firmware image chosen as a user does, on the Update S/W tab.
void chooseFirmware(korvane::main* window) {
    window->kenabsw()->click();
    window->kfile()->click();
    say(("firmware: " + window->tdetails()->text()).toUtf8().constData());
}

}  // namespace

int main(int argc, char** argv) {
    korvane::App app(argc, argv);
    auto recording = std::make_unique<korvane::test::RecordingHost>();
    korvane::test::RecordingHost* desktop = recording.get();
    korvane::setHost(std::move(recording));
    std::unique_ptr<korvane::DesktopHost> replaced;  // the recording host once "dialogs" has replaced it
    const QString image = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    app.startUp();
    CloseReport report;
    korvane::main* window = korvane::main::instance();
    window->installEventFilter(&report);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    input.setEnabled(image.isEmpty());
    std::string pending;  // what has been read of a command not yet ended
    QObject::connect(&input, &QSocketNotifier::activated, window, [window, desktop, &input, &pending, &replaced] {
        char buffer[64];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const std::string command = pending.substr(0, end);
            if (command == "press") pressViewComms(window);
            if (command == "trim") openTrimChooser(window, desktop);
            if (command == "screens") reportScreens();
            if (command == "focus") reportFocus();
            if (command == "dialogs") {
                if (!replaced) replaced = korvane::setHost(std::make_unique<ReportingHost>());
                say("dialogs: the desktop's");
            }
            // Outside this handler: the dialogs wait for the user in event loops of their own.
            if (command == "save") QTimer::singleShot(0, window, [] { fileCommand("FileSave", "save: done"); });
            if (command == "load") QTimer::singleShot(0, window, [] { fileCommand("FileLoad", "load: done"); });
            if (command == "firmware") QTimer::singleShot(0, window, [window] { chooseFirmware(window); });
        }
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
    say("event loop ended");  // for a test that finds the program gone
    if (replaced) korvane::setHost(std::move(replaced));  // its timer goes while the application is there
    app.shutDown();
    return code;
}
