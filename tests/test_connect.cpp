// The Connect tab: the MIDI status key, the port window toggle, "Read" and "Close".
#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include "app/tqkey.h"
#include "mainwindow/main.h"
#include "midi/midiio.h"
#include "support/fixture.h"
#include "support/mainwindow_print.h"

namespace korvane::test {
namespace {

// Caption for a not-OK port report; a fixture started without ports shows it from the start, and
// every false report in the loop below expects it.
const QString notOpen = QStringLiteral("Midi Not Open - click here to select port");
// Exact RGB values: the tests compare the key's QColor fields for equality, so any change of shade
// in the window's colours fails them.
const QColor red(0xFF, 0x00, 0x00), lime(0x00, 0xFF, 0x00), white(0xFF, 0xFF, 0xFF), black(0, 0, 0);

class ConnectTab : public AppFixture {
protected:
    // A mouse press on a key, as the user makes it.
    static void press(tqkey* key) { QTest::mousePress(key, Qt::LeftButton, {}, QPoint(5, 5)); }
};

// start() brings the window up with no saved ports, unlike startWithDevice(), so the status key is
// expected in its red, asking state.
TEST_F(ConnectTab, WithNoPortsTheStatusKeyIsLitRedAndAsksForAPort) {
    start();
    tqkey* k = window().showmidi();
    EXPECT_EQ(k->caption, notOpen);
    EXPECT_EQ(k->litcolor, red);
    EXPECT_EQ(k->TextLitcolor, white);
    EXPECT_TRUE(k->lit);
}

TEST_F(ConnectTab, WithBothSavedPortsTheStatusKeyReadsMidiOkInLime) {
    startWithDevice();
    tqkey* k = window().showmidi();
    EXPECT_EQ(k->caption, QStringLiteral("Midi OK"));
    EXPECT_EQ(k->litcolor, lime);
    EXPECT_EQ(k->TextLitcolor, black);
    EXPECT_TRUE(k->lit);
}

TEST_F(ConnectTab, PortReportsSetTheCaptionAndTheKeyStaysLit) {
    start();
    tqkey* k = window().showmidi();
    struct Case {
        bool ok;
        QString caption;
    };
    // False twice in a row checks that a repeated report keeps the same caption, and the final
    // true checks that the OK caption comes back; the key must be lit after every report, OK or
    // not.
    for (const Case& c : {Case{true, QStringLiteral("Midi OK")}, Case{false, notOpen},
                          Case{false, notOpen}, Case{true, QStringLiteral("Midi OK")}}) {
        window().setmidiok(c.ok);
        EXPECT_EQ(k->caption, c.caption) << c.ok;
        EXPECT_TRUE(k->lit) << c.ok;
    }
    // Opening the key again puts back its opening state.
    k->Open();
    // Open() drops the last report: the caption is neither of the two report captions.
    EXPECT_EQ(k->caption, QStringLiteral("Midi Not Enabled"));
    EXPECT_TRUE(k->lit);
}

TEST_F(ConnectTab, PortReportsChooseTheLimeOrRedScheme) {
    start();
    tqkey* k = window().showmidi();
    window().setmidiok(true);
    EXPECT_EQ(k->litcolor, lime);
    EXPECT_EQ(k->TextLitcolor, black);
    window().setmidiok(false);
    EXPECT_EQ(k->litcolor, red);
    EXPECT_EQ(k->TextLitcolor, white);
    window().setmidiok(true);
    // Open() after an OK report goes back to red on white, so the scheme is not kept from the last
    // report.
    k->Open();
    EXPECT_EQ(k->litcolor, red);
    EXPECT_EQ(k->TextLitcolor, white);
    // The unlit colours are the status keys' design values; a report never touches them.
    EXPECT_EQ(k->offcolor, black);
    EXPECT_EQ(k->TextOffColor, black);
}

TEST_F(ConnectTab, StatusKeyAndViewCommsWorkOneToggleOfThePortWindow) {
    start();
    main& w = window();
    midiio& p = port();
    // The port window must start hidden for the presses below to line up as show, hide, show.
    ASSERT_FALSE(p.isVisible());
    press(w.showmidi());
    EXPECT_TRUE(p.isVisible());
    EXPECT_TRUE(p.fvisible);
    press(w.showmidi());
    EXPECT_FALSE(p.isVisible());
    EXPECT_FALSE(p.fvisible);
    press(w.showmidi());
    EXPECT_TRUE(p.isVisible());
    // The status key is driven by a bare press, the view button by a full click; either flips the
    // same window, so the button closes what the key opened, and fvisible follows isVisible each
    // time.
    QTest::mouseClick(w.kview(), Qt::LeftButton);
    EXPECT_FALSE(p.isVisible());
    EXPECT_FALSE(p.fvisible);
    QTest::mouseClick(w.kview(), Qt::LeftButton);
    EXPECT_TRUE(p.isVisible());
    EXPECT_TRUE(p.fvisible);
}

TEST_F(ConnectTab, StatusKeyAndViewCommsTakeTheFocusWhenPressed) {
    start();
    main& w = window();
    QTest::mouseClick(w.kview(), Qt::LeftButton);
    EXPECT_EQ(w.focusWidget(), w.kview());
    press(w.showmidi());
    EXPECT_EQ(w.focusWidget(), w.showmidi());
    QTest::mouseClick(w.kview(), Qt::LeftButton);
    EXPECT_EQ(w.focusWidget(), w.kview());
}

TEST_F(ConnectTab, ReadSendsTheRevisionRequestEachTimeAndStartsTheEnableDelay) {
    startWithDevice();
    main& w = window();
    // Index 0 selects the Connect tab before its Read button is clicked.
    w.TabPanel1()->setCurrentIndex(0);
    QTest::mouseClick(w.kreadeprom(), Qt::LeftButton);
    // takeReceived() hands back and empties what the device got, so the second click's check sees
    // only its own message.
    std::vector<Bytes> sent = takeReceived();
    ASSERT_EQ(sent.size(), 1u);
    // The expected text goes through hex() both ways, so it is spelled exactly as the received
    // bytes are.
    EXPECT_EQ(hex(sent[0]), hex(hex("F0 7E 7F 11 00 F7")));
    EXPECT_FALSE(w.kenabsw()->isEnabled());

    // A second Read sends the same request again; nothing holds it back after the first.
    QTest::mouseClick(w.kreadeprom(), Qt::LeftButton);
    sent = takeReceived();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(hex(sent[0]), hex(hex("F0 7E 7F 11 00 F7")));
}

TEST_F(ConnectTab, CloseQuitsWithExitCodeZero) {
    start();
    QEventLoop loop;
    // Far later than the click; ends the loop with another code if Close does nothing.
    QTimer::singleShot(5000, &loop, [&loop] { loop.exit(99); });
    // Zero delay: the click runs only once loop.exec() is running, so a quit it causes ends this
    // loop with Close's code instead of coming before the loop starts.
    QTimer::singleShot(0, &loop, [this] { QTest::mouseClick(window().kclose(), Qt::LeftButton); });
    EXPECT_EQ(loop.exec(), 0);
}

}  // namespace
}  // namespace korvane::test
