#pragma once
// The application object: start-up order, exit order and the single policy for errors that
// escape any handler.
#include <QApplication>
#include <exception>

namespace korvane {

class MenuBar1;

class App : public QApplication {
    Q_OBJECT
public:
    App(int& argc, char** argv);
    ~App() override;

    static App* instance();
    // The application's menu bar: the single MenuBar1, the same object the main window shows.
    MenuBar1* MenuBar() const;

    // Start-up steps 2 to 5: module values, MIDI kit, menu bar, Help binding, main window, Open.
    void startUp();
    // Exit: windows, menu bar, configuration values, protocol values, in that order.
    void shutDown();

    void Event_Open();
    bool Event_UnhandledException(std::exception_ptr error);
    bool _Helppdf_Action();

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace korvane
