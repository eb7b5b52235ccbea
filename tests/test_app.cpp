// Start-up and exit of the program, the Help command, and the one policy for errors that escape
// any handler.
#include <gtest/gtest.h>

#include <QAction>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/app.h"
#include "app/config.h"
#include "app/errors.h"
#include "app/menubar1.h"
#include "app/tqkey.h"
#include "mainwindow/main.h"
#include "midi/midisr.h"
#include "support/apphome.h"
#include "support/fixture.h"

// An error that escapes an unguarded event unwinds through Qt's own frames, which are built
// without exception cleanups and leak a few bytes each time; that is the price of the last-resort
// route, not a fault of the program, so this program runs without leak detection.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace korvane::test {
namespace {

const QString kOutOfBounds = "An OutOfBounds Exception error has occurred!";

// Notes, with every message, whether the main window was already on screen.
class OrderHost : public RecordingHost {
public:
    void messageBox(const QString& text) override {
        RecordingHost::messageBox(text);
        windowShown.push_back(main::existing() && main::existing()->isVisible());
        windowBuilt.push_back(main::existing() != nullptr);
    }
    std::vector<bool> windowShown, windowBuilt;
};

class AppTest : public AppFixture {
protected:
    void SetUp() override {
        freshConfigFolder();
        AppFixture::SetUp();
        auto h = std::make_unique<OrderHost>();
        desktop = order = h.get();
        setHost(std::move(h));
    }
    void TearDown() override {
        AppFixture::TearDown();
        freshConfigFolder(false);
    }
    App& app() { return *App::instance(); }
    OrderHost* order = nullptr;
};

TEST_F(AppTest, FirstStartReportsTheMissingFileBeforeTheWindowShowsAndGoesOn) {
    start();
    EXPECT_EQ(desktop->messages, QStringList{"config file missing"});
    EXPECT_EQ(order->windowBuilt, std::vector<bool>{true});   // the default window is requested first,
    EXPECT_EQ(order->windowShown, std::vector<bool>{false});  // and shown after the file is loaded
    ASSERT_NE(main::existing(), nullptr);
    EXPECT_TRUE(main::existing()->isVisible());
    EXPECT_EQ(config::values().filename, "korvane.ini");
    EXPECT_EQ(midi->initializeCount, 1);
    EXPECT_EQ(midisr::values().midiidbyte, 0x7F);
    EXPECT_EQ(app().MenuBar(), MenuBar1::instance());
}

TEST_F(AppTest, StartUpLoadsTheSavedConfiguration) {
    writeConfigFile({"basefont", "DejaVu Sans", "Minport", "2:Unit 1 - ALSA"});
    start();
    EXPECT_TRUE(desktop->messages.isEmpty());
    EXPECT_EQ(config::getfont("basefont"), "DejaVu Sans");
    EXPECT_EQ(config::getstring("MINPORT"), "2:Unit 1 - ALSA");
}

TEST_F(AppTest, ShutDownReleasesEverythingAndTheProgramStartsAgain) {
    start();
    QPointer<main> window = main::existing();
    QPointer<MenuBar1> bar = MenuBar1::instance();
    config::putstring("Minport", "2:Unit 1 - ALSA");
    midisr::values().midiidbyte = 5;

    app().shutDown();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(bar.isNull());
    EXPECT_EQ(config::values().filename, "");
    EXPECT_EQ(config::values().parray[0], "");
    EXPECT_EQ(midisr::values().midiidbyte, 0x7F);

    desktop->messages.clear();
    start();
    EXPECT_TRUE(desktop->messages.isEmpty());  // the file written in the first run
    EXPECT_EQ(config::getstring("Minport"), "2:Unit 1 - ALSA");
    EXPECT_NE(main::existing(), nullptr);
    EXPECT_EQ(midi->initializeCount, 2);
}

// Help > "Product PDF Manuals" hands the chosen file to the desktop; when no program takes it,
// a message names the file. A cancel does nothing.
TEST_F(AppTest, HelpOpensTheChosenManualAndCancelChangesNothing) {
    const struct {
        const char* desktop;
        bool opens;
        QStringList messages;  // after the chosen file, and still after the cancel
    } cases[] = {
        {"has a viewer", true, {}},
        {"has no program for it", false, {"The file could not be opened: %1"}},
    };
    start();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("manual.pdf");
    writeFile(pdf, "%PDF-1.4");
    QAction* help = MenuBar1::instance()->item("Helppdf");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop);
        desktop->messages.clear();
        desktop->dialogs.clear();
        desktop->opened.clear();
        desktop->openSucceeds = c.opens;
        desktop->answers = {pdf, std::nullopt};
        QStringList expected;
        for (const QString& m : c.messages) expected << m.arg(pdf);

        help->trigger();
        EXPECT_EQ(desktop->opened, QStringList{pdf});
        EXPECT_EQ(desktop->messages, expected);
        help->trigger();
        ASSERT_EQ(desktop->dialogs.size(), 2u);
        EXPECT_EQ(desktop->dialogs[0].title, "Select a pdf file");
        EXPECT_EQ(desktop->opened, QStringList{pdf});
        EXPECT_EQ(desktop->messages, expected);
    }
    EXPECT_TRUE(app()._Helppdf_Action());
}

// A midi kit that fails to get ready: the step ends, the error takes the usual route, start-up goes on.
class FailingMidiHost : public VirtualMidiHost {
public:
    int initialize() override { throw OutOfBoundsException(); }
};

TEST_F(AppTest, AnErrorInAStartUpStepTakesThePolicyAndStartUpGoesOn) {
    setMidiHost(std::make_unique<FailingMidiHost>());
    midi = nullptr;
    start();
    EXPECT_EQ(desktop->messages, (QStringList{kOutOfBounds, "config file missing"}));
    ASSERT_NE(main::existing(), nullptr);
    EXPECT_TRUE(main::existing()->isVisible());
    EXPECT_NE(MenuBar1::instance()->item("Helppdf"), nullptr);
}

struct ErrorKind {
    const char* name;
    std::function<void()> raise;
    bool shown;
};

class DerivedOutOfBounds : public OutOfBoundsException {};

const std::vector<ErrorKind>& errorKinds() {
    static const std::vector<ErrorKind> kinds = {
        {"out of bounds", [] { throw OutOfBoundsException(); }, true},
        {"derived from out of bounds", [] { throw DerivedOutOfBounds(); }, true},
        {"byte buffer read past its end", [] { MemoryBlock(2).Byte(2); }, true},
        {"nil object", [] { throw NilObjectException(); }, false},
        {"other standard error", [] { throw std::runtime_error("x"); }, false},
        {"plain std::out_of_range", [] { throw std::out_of_range("x"); }, false},
        {"not an exception class", [] { throw 42; }, false},
    };
    return kinds;
}

TEST_F(AppTest, AGuardedButtonHandlerEndsAtTheErrorAndTheNextClickRunsAgain) {
    start();
    for (const ErrorKind& kind : errorKinds()) {
        SCOPED_TRACE(kind.name);
        desktop->messages.clear();
        QPushButton button("Go");
        button.resize(60, 20);
        button.show();
        int started = 0, finished = 0;
        QObject::connect(&button, &QPushButton::clicked, guarded([&] {
                             ++started;
                             kind.raise();
                             ++finished;
                         }));
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(desktop->messages.size(), kind.shown ? 1 : 0);
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(started, 2);
        EXPECT_EQ(finished, 0);
        EXPECT_EQ(desktop->messages, kind.shown ? (QStringList{kOutOfBounds, kOutOfBounds}) : QStringList());
    }
}

TEST_F(AppTest, AnErrorEscapingAnUnguardedEventReachesThePolicyToo) {
    start();
    for (const ErrorKind& kind : errorKinds()) {
        SCOPED_TRACE(kind.name);
        desktop->messages.clear();
        tqkey key;
        key.setGeometry(0, 0, 60, 22);
        int presses = 0;
        QObject::connect(&key, &tqkey::action, [&] {
            ++presses;
            kind.raise();
        });
        for (int i = 0; i < 2; ++i) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(&key, &press);
        }
        QTimer::singleShot(0, [&] { kind.raise(); });
        QTest::qWait(20);
        EXPECT_EQ(presses, 2);
        EXPECT_EQ(desktop->messages.size(), kind.shown ? 3 : 0);
    }
}

TEST_F(AppTest, ThePolicyReportsEveryErrorAsHandled) {
    start();
    for (const ErrorKind& kind : errorKinds()) {
        desktop->messages.clear();
        std::exception_ptr error;
        try {
            kind.raise();
        } catch (...) {
            error = std::current_exception();
        }
        EXPECT_TRUE(app().Event_UnhandledException(error)) << kind.name;
        EXPECT_EQ(desktop->messages.size(), kind.shown ? 1 : 0) << kind.name;
    }
}

}  // namespace
}  // namespace korvane::test
