// The main window's frame: its design, its single instance, its opening and its File commands.
#include <QApplication>
#include <QLayout>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>

#include "app/menubar1.h"
#include "app/tqkey.h"
#include "mainwindow/main.h"
#include "midi/midiio.h"
#include "midi/midisr.h"
#include "support/fixture.h"
#include "support/mainwindow_print.h"
#include "support/protocolsupport.h"

namespace korvane::test {
namespace {

using MainFrame = AppFixture;

TEST_F(MainFrame, IsOneFixedUntitledFrameWithoutWindowButtonsAndWithTheSharedMenuBar) {
    start();
    main& w = window();
    EXPECT_EQ(&w, main::instance());
    EXPECT_EQ(&w, main::existing());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Dadozuru4"));
    EXPECT_EQ(w.content()->size(), QSize(614, 493));
    EXPECT_EQ(w.content(), w.centralWidget());

    const Qt::WindowFlags flags = w.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowFullscreenButtonHint));

    // Not resizable: the window keeps its size whatever it is asked.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    const QSize before = w.size();
    w.resize(before + QSize(100, 50));
    QApplication::processEvents();
    EXPECT_EQ(w.size(), before);
    EXPECT_EQ(w.content()->size(), QSize(614, 493));

    EXPECT_EQ(w.menuWidget(), static_cast<QWidget*>(MenuBar1::instance()));
}

TEST_F(MainFrame, OpeningMovesTheWindowRightAsFarAsTheScreenAllowsAndLeavesThePortWindowHidden) {
    // Where the platform puts a new window that nobody placed.
    QWidget probe;
    probe.show();
    const QPoint platformDefault = probe.pos();
    probe.hide();

    start();
    main& w = window();
    EXPECT_EQ(w.width(), 614);
    // The offscreen screen is 800 wide: one width to the right would leave the window partly off
    // it, so the frame ends at its right edge. (Where it fits, the X desktop test shows the move.)
    const QRect area = w.screen()->availableGeometry();
    ASSERT_GT(platformDefault.x() + 614 + w.frameGeometry().width(), area.x() + area.width());
    EXPECT_EQ(w.frameGeometry().right(), area.right());
    EXPECT_EQ(w.pos().y(), platformDefault.y());
    ASSERT_NE(midiio::existing(), nullptr);
    EXPECT_FALSE(midiio::existing()->isVisible());
    EXPECT_FALSE(midiio::existing()->fvisible);
}

TEST_F(MainFrame, OpeningColoursAndLabelsTheHiddenAbortKey) {
    start();
    tqkey* k = window().kabort();
    EXPECT_TRUE(k->isHidden());
    EXPECT_EQ(k->offcolor, QColor(0xFF, 0x00, 0x00));
    EXPECT_EQ(k->TextOffColor, QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(k->caption, QStringLiteral("Abort"));
    EXPECT_FALSE(k->lit);
}

TEST_F(MainFrame, ControlsOpenOnceBeforeOpenAndLaterShowsOnlyShow) {
    main* w = main::instance();
    QSignalSpy opened(w->showmidi(), &tqkey::open1);
    QSignalSpy ledOpened(w->led(0), &tqkey::open1);
    EXPECT_FALSE(w->isVisible());
    start();
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(ledOpened.count(), 1);
    EXPECT_EQ(w->kabort()->caption, QStringLiteral("Abort"));  // Open ran after the keys opened

    const QPoint placed = w->pos();
    w->hide();
    w->kabort()->caption = QStringLiteral("Caption");
    w->Show();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(ledOpened.count(), 1);
    EXPECT_EQ(w->pos(), placed);
    EXPECT_EQ(w->kabort()->caption, QStringLiteral("Caption"));  // Open did not run again
}

TEST_F(MainFrame, DestroyingTheWindowGivesTheMenuBarBackAndANewOneCanBeBuilt) {
    start();
    QPointer<MenuBar1> bar = MenuBar1::instance();
    QPointer<main> first = &window();
    main::destroyInstance();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(main::existing(), nullptr);
    ASSERT_FALSE(bar.isNull());
    EXPECT_EQ(bar->parent(), nullptr);

    main* second = main::instance();
    EXPECT_EQ(second->menuWidget(), static_cast<QWidget*>(bar.data()));
    EXPECT_EQ(main::instance(), second);
}

TEST_F(MainFrame, FileMenuCommandsReachLoadSaveAndAbort) {
    start();
    main& w = window();
    QAction* load = MenuBar1::instance()->item("FileLoad");
    QAction* save = MenuBar1::instance()->item("FileSave");
    QAction* abort = MenuBar1::instance()->item("FileAbort");
    ASSERT_TRUE(load && save && abort);

    load->trigger();
    ASSERT_EQ(desktop->dialogs.size(), 1u);
    EXPECT_EQ(desktop->dialogs[0].kind, FileDialogRequest::Kind::Open);
    save->trigger();
    ASSERT_EQ(desktop->dialogs.size(), 2u);
    EXPECT_EQ(desktop->dialogs[1].kind, FileDialogRequest::Kind::Save);

    // Abort before any download: "Reset" and "Close" become enabled, the abort key stays hidden.
    EXPECT_FALSE(w.KReset()->isEnabled());
    abort->trigger();
    EXPECT_TRUE(w.KReset()->isEnabled());
    EXPECT_TRUE(w.kclose()->isEnabled());
    EXPECT_TRUE(w.kabort()->isHidden());

    // Once the window is gone, its commands are no longer bound.
    main::destroyInstance();
    load->trigger();
    EXPECT_EQ(desktop->dialogs.size(), 2u);
}

// A close request as the desktop makes it (Alt+F4, the window manager's Close): the platform
// window asks the window to close. Runs inside the event loop; returns the loop's exit code, or
// `none` when nothing ended the loop within `wait` milliseconds.
int closeRequestInEventLoop(QWidget& w, bool& accepted, int wait = 1500, int none = 99) {
    QTimer::singleShot(0, [&w, &accepted] { accepted = w.windowHandle()->close(); });
    QTimer::singleShot(wait, [none] { QCoreApplication::exit(none); });
    return QCoreApplication::exec();
}

// With the port window hidden or shown by the user.
class MainFrameClose : public AppFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(MainFrameClose, DesktopCloseRequestQuitsAsCloseDoes) {
    start();
    port().setvisible(GetParam());
    ASSERT_TRUE(window().kclose()->isEnabled());
    bool accepted = true;
    EXPECT_EQ(closeRequestInEventLoop(window(), accepted), 0);
    // The program ended through its own exit; the window stayed up to the end.
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(window().isVisible());
}

INSTANTIATE_TEST_SUITE_P(PortWindow, MainFrameClose, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Shown" : "Hidden"; });

TEST_F(MainFrame, DesktopCloseRequestIsRefusedDuringADownload) {
    plugDevice();
    saveDevicePorts();
    start();
    device.silent = true;
    ImageFiles files;
    main& w = window();
    w.kenabsw()->click();
    desktop->answers.push_back(files.write("image.bin", Bytes(100, 0x11)));
    w.kfile()->click();
    w.kstart()->click();
    ASSERT_TRUE(midisr::values().downfw);
    ASSERT_FALSE(w.kclose()->isEnabled());
    ASSERT_EQ(device.blocks, 1);

    for (const bool portShown : {false, true}) {
        SCOPED_TRACE(portShown ? "port window shown" : "port window hidden");
        port().setvisible(portShown);
        bool accepted = true;
        EXPECT_EQ(closeRequestInEventLoop(w, accepted, 300, 7), 7);  // nothing quit meanwhile
        EXPECT_FALSE(accepted);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(midisr::values().downfw);
    }
    // The download goes on at the next acknowledgement.
    midi->sendToProgram(deviceIn, hex("F0 7E 7F 7F 00 F7"));
    poll();
    EXPECT_EQ(device.blocks, 2);

    // File > Quit is the user's own choice and still quits, download or not, port window shown.
    port().setvisible(true);
    QAction* quit = MenuBar1::instance()->item("FileQuit");
    ASSERT_TRUE(quit);
    QTimer::singleShot(0, quit, &QAction::trigger);
    QTimer::singleShot(1500, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QCoreApplication::exec(), 0);

    // Once it is aborted, "Close" is back and so is the close request.
    w.Abort();
    bool accepted = true;
    EXPECT_EQ(closeRequestInEventLoop(w, accepted), 0);
    EXPECT_EQ(device.endMarkers, 0);
}

}  // namespace
}  // namespace korvane::test
