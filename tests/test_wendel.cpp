// The expansion unit's tab: what the unit receives after each change, and what the tab shows
// after each reply.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <functional>

#include "mainwindow/main.h"
#include "mainwindow/wpopup.h"
#include "support/setuptabs.h"

namespace korvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Column of the trim text in each row; column 1 holds the editable name and column 0 the fixed
// label.
constexpr int kTrim = 2;
// Column of the checkable Mute box. Rows 0 to 3 map to bits 0 to 3 of the first mask byte in the
// settings message, and rows 4 to 7 to bits 0 to 3 of the second. A set bit plays the output and a
// cleared bit mutes it, so 0F 0F means nothing is muted.
constexpr int kMute = 3;

// tick() drives the schedule these tests check: settings go out at the first tick after a change,
// and the read request goes out at the next one.
class WendelTab : public WendelFixture {
protected:
    void press(tqkey* key) { QTest::mouseClick(key, Qt::LeftButton); }
    // The names in column 1 of every row, top to bottom.
    std::vector<QString> names() {
        std::vector<QString> out;
        for (int r = 0; r < 8; ++r) out.push_back(cellText(list, r, 1));
        return out;
    }
    // The check state of each row's Mute box, row 0 first.
    std::vector<bool> mutes() {
        std::vector<bool> out;
        for (int r = 0; r < 8; ++r) out.push_back(isChecked(list, r, kMute));
        return out;
    }
    // The lit format keys, in key order. Each key's number is the format byte it puts in the
    // settings message; for example, key 9 sends 09.
    std::vector<int> litFormats() {
        std::vector<int> out;
        for (int m : {2, 5, 6, 9})
            if (window().kwmono(m)->lit) out.push_back(m);
        return out;
    }
    // The unit's settings (link, configuration, format, the two masks), then Read Wendel.
    void readFromUnit(std::array<std::uint8_t, 6> settings) {
        // The device model answers the read request with these bytes, and poll() takes in its
        // reply. Read Wendel sends the request at once, so "F0 7D 7F 2D F7" stays among the
        // received messages.
        device.wendel = settings;
        QTest::mouseClick(window().BevelButton3(), Qt::LeftButton);
        poll();
    }
};

// The names the list shows before any reply, and keeps when a reply's configuration is 0.
const std::vector<QString> kDesignNames{"Main-9", "Main 10", "Main 11", "Main 12",
                                        "Main-13", "Main-14", "Main-15", "Main-16"};

TEST_F(WendelTab, ListIsBuiltWithItsEightOutputs) {
    ASSERT_EQ(list->columnCount(), 4);
    ASSERT_EQ(list->rowCount(), 8);
    QStringList headings;
    for (int c = 0; c < 4; ++c) headings << list->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headings, QStringList({"Wendell", "Name", "Trim", "Mute"}));
    EXPECT_TRUE(list->horizontalHeader()->isVisible());
    EXPECT_TRUE(list->showGrid());
    EXPECT_FALSE(list->isSortingEnabled());

    const QStringList labels{"Wendel 1", "Wendel 2", "Wendel 3 ", "Wendel 4",
                             "Wendel 5", "Wendel 6", "Wendel 7", "Wendel 8"};
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(cellText(list, r, 0), labels[r]);
        EXPECT_EQ(cellText(list, r, kTrim), "0dB");
        // Only the name column can be edited in place; trim is set through the chooser opened by a
        // click, and mute through the check box.
        EXPECT_FALSE(list->item(r, 0)->flags() & Qt::ItemIsEditable);
        EXPECT_TRUE(list->item(r, 1)->flags() & Qt::ItemIsEditable);
        EXPECT_FALSE(list->item(r, kTrim)->flags() & Qt::ItemIsEditable);
        EXPECT_FALSE(list->item(r, kMute)->flags() & Qt::ItemIsEditable);
        EXPECT_TRUE(list->item(r, kMute)->flags() & Qt::ItemIsUserCheckable);
    }
    EXPECT_EQ(names(), kDesignNames);
    EXPECT_EQ(mutes(), std::vector<bool>(8, false));
}

TEST_F(WendelTab, AllEightRowsAndTheHeadingShowWithoutScrolling) {
    // Lets the pending layout run before any geometry is measured.
    QApplication::processEvents();
    const QRect viewport = list->viewport()->rect();
    for (int r = 0; r < 8; ++r) {
        SCOPED_TRACE(r);
        // The Mute cell is the rightmost column, so a row whose Mute cell fits lies wholly inside
        // the viewport.
        EXPECT_TRUE(viewport.contains(list->visualItemRect(list->item(r, kMute))));
    }
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
    // A row still holds its text and its Mute box.
    EXPECT_GE(list->rowHeight(0), list->fontMetrics().height());
    EXPECT_GE(list->rowHeight(0), list->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, list));
}

// Columns of a key's picture that hold caption ink (dark pixels), away from the rounded corners
// of the outline. Returns {first, last}, or {-1, -1} when there is none.
std::pair<int, int> inkColumns(const QImage& picture) {
    // Rows 4 to height-5 and columns 1 to width-2 are scanned; any pixel with a gray level below
    // 96 counts as ink. first and last keep the smallest and largest such x over all rows. For a
    // picture 80 pixels wide, x runs from 1 to 78.
    int first = -1, last = -1;
    for (int y = 4; y < picture.height() - 4; ++y)
        for (int x = 1; x < picture.width() - 1; ++x)
            if (qGray(picture.pixel(x, y)) < 96) {
                if (first < 0 || x < first) first = x;
                last = std::max(last, x);
            }
    return {first, last};
}

TEST_F(WendelTab, EveryKeyCaptionIsDrawnInsideItsKey) {
    const auto check = [](tqkey* key) {
        SCOPED_TRACE(key->caption.toStdString());
        const QImage picture = key->grab().toImage();
        const auto [first, last] = inkColumns(picture);
        // A failed ASSERT inside the lambda leaves only the lambda, so the remaining keys are
        // still checked.
        ASSERT_GE(first, 0) << "no caption drawn";
        // At least one column of fill between the caption and the outline on either side.
        EXPECT_GE(first, 2);
        // With a width of 80, last may be at most 77, leaving column 78 as fill beside the outline
        // at column 79; first >= 2 does the same for column 1.
        EXPECT_LE(last, picture.width() - 3);
    };
    // Lets layout settle before the keys are grabbed.
    QApplication::processEvents();
    for (int m : {2, 5, 6, 9}) check(window().kwmono(m));
    check(window().kwendelsw());
    check(window().krearsw());  // "Caption"
    // A linked reply gives krearsw its longest caption, and the later reply with link 0 gives
    // "Normal".
    readFromUnit({0x01, 0x02, 0x05, 0x0F, 0x0F, 0x00});
    check(window().krearsw());  // "Surround Bass Extension"
    // The same key is checked again once it is lit.
    press(window().kwmono(2));   // "Stereo" lit
    check(window().kwmono(2));
    readFromUnit({0x00, 0x02, 0x09, 0x0F, 0x0F, 0x00});
    check(window().krearsw());  // "Normal"
}

TEST_F(WendelTab, StartsIdleWithItsDesignCaptions) {
    main& w = window();
    EXPECT_EQ(w.kwmono(2)->caption, "Stereo");
    EXPECT_EQ(w.kwmono(5)->caption, "5.1");
    EXPECT_EQ(w.kwmono(6)->caption, "7.1");
    EXPECT_EQ(w.kwmono(9)->caption, "Atmos");
    EXPECT_EQ(w.kwendelsw()->caption, "RearSW");
    EXPECT_FALSE(w.kwendelsw()->isHidden());
    EXPECT_EQ(w.krearsw()->caption, "Caption");
    EXPECT_EQ(w.puwendel()->currentIndex(), 0);
    EXPECT_THAT(litFormats(), ElementsAre());
    // With no change made, three ticks schedule nothing.
    tick(3);
    EXPECT_THAT(receivedHex(), ElementsAre());
}

TEST_F(WendelTab, ChangesAreSentAtTheNextTickAndReadBackAtTheOneAfter) {
    // Four changes are made before the first tick: link on, configuration 2, format 5, and rows 1
    // and 6 muted. Row 1 clears bit 1 of the first mask (0F to 0D) and row 6 clears bit 2 of the
    // second (0F to 0B), giving 01 02 05 0D 0B in one message.
    press(window().krearsw());           // link on
    window().puwendel()->setCurrentIndex(2);
    press(window().kwmono(5));
    clickCheck(list, 1, kMute);
    clickCheck(list, 6, kMute);
    EXPECT_EQ(mutes(), std::vector<bool>({false, true, false, false, false, false, true, false}));
    EXPECT_THAT(receivedHex(), ElementsAre());

    tick();
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2F 01 02 05 0D 0B 00 F7"));
    // The second tick sends the read request; the third sends nothing, because the schedule has
    // run out.
    tick();
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2D F7"));
    tick();
    EXPECT_THAT(receivedHex(), ElementsAre());
}

TEST_F(WendelTab, ReadWendelRequestsAtOnce) {
    // The request goes out without waiting for a tick.
    QTest::mouseClick(window().BevelButton3(), Qt::LeftButton);
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2D F7"));
}

TEST_F(WendelTab, MuteClickTogglesTheBoxAndTheSendReadsIt) {
    clickCheck(list, 3, kMute);
    EXPECT_TRUE(isChecked(list, 3, kMute));
    // Row 3 is bit 3 of the first mask, so 0F becomes 07. Two ticks send the settings and then the
    // read request.
    tick(2);
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2F 00 00 00 07 0F 00 F7", "F0 7D 7F 2D F7"));
    clickCheck(list, 3, kMute);
    EXPECT_FALSE(isChecked(list, 3, kMute));
    // Unticking sets the bit again (07 to 0F). Only one tick runs, so only the settings message is
    // checked.
    tick();
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2F 00 00 00 0F 0F 00 F7"));
}

TEST_F(WendelTab, EveryUserChangeOfAMuteBoxSendsItsNewStateOnce) {
    // Row 2's Mute box, changed three ways; each change goes out once with bit 2 of the first mask.
    struct Case {
        const char* how;
        std::function<void()> change;
        bool ticked;
        const char* sent;
    };
    // The click lands four pixels inside the cell's right edge, away from the check indicator. The
    // cases show it toggles the box just as a click on the box does.
    const auto beside = [this] {
        // Beside the box, in the same cell.
        QTableWidgetItem* item = list->item(2, kMute);
        const QRect rect = list->visualItemRect(item);
        const QPoint point(rect.right() - 4, rect.center().y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
    };
    const auto space = [this] {
        // Space acts only on the current cell of a focused list.
        list->setCurrentCell(2, kMute);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Space);
    };
    // The cases run in order and each one toggles from the state the previous case left, so ticked
    // alternates: ticked clears bit 2 (0B) and unticked restores 0F.
    const std::vector<Case> cases = {
        {"on the box", [this] { clickCheck(list, 2, kMute); }, true, "F0 7D 7F 2F 00 00 00 0B 0F 00 F7"},
        {"beside the box", beside, false, "F0 7D 7F 2F 00 00 00 0F 0F 00 F7"},
        {"Space on the cell", space, true, "F0 7D 7F 2F 00 00 00 0B 0F 00 F7"},
        {"beside the box again", beside, false, "F0 7D 7F 2F 00 00 00 0F 0F 00 F7"},
        {"Space again", space, true, "F0 7D 7F 2F 00 00 00 0B 0F 00 F7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.change();
        EXPECT_EQ(isChecked(list, 2, kMute), c.ticked);
        // Three ticks give settings, then the read request, then nothing, so ElementsAre proves
        // each change went out exactly once.
        tick(3);
        EXPECT_THAT(receivedHex(), ElementsAre(c.sent, "F0 7D 7F 2D F7"));
    }
}

// A click in a Mute cell makes that cell the current one, so the keyboard goes on where the mouse
// was: Space then toggles the clicked row back, not the row that was current before.
TEST_F(WendelTab, AClickInAMuteCellMakesItCurrentForTheKeyboard) {
    const auto beside = [this] {
        // A point in row 5's Mute cell, four pixels from its right edge, beside the check
        // indicator.
        const QRect rect = list->visualItemRect(list->item(5, kMute));
        return QPoint(rect.right() - 4, rect.center().y());
    };
    struct Case {
        const char* how;
        std::function<void()> click;
    };
    const std::vector<Case> cases = {
        {"beside the box", [&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, beside()); }},
        {"on the box", [this] { clickCheck(list, 5, kMute); }},
        {"double click beside the box",
         [&] {
             // As the window system delivers one: press, release, press, double click, release.
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, beside());
             // The whole sequence must end with row 5 muted and one settings message sent, as the
             // checks below require.
             QTest::mousePress(list->viewport(), Qt::LeftButton, {}, beside());
             QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, beside());
             QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, beside());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case starts with row 2 current and focused, so a Space that still reached row 2
        // would show in mutes().
        list->setCurrentCell(2, kMute);
        list->setFocus();

        c.click();
        EXPECT_EQ(list->currentRow(), 5);
        EXPECT_EQ(list->currentColumn(), kMute);
        EXPECT_TRUE(list->item(5, kMute)->isSelected());
        // Only row 5 is muted: bit 1 of the second mask is cleared, so 0F becomes the 0D in the
        // message below.
        EXPECT_EQ(mutes(), std::vector<bool>({false, false, false, false, false, true, false, false}));
        tick(3);
        EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2F 00 00 00 0F 0D 00 F7", "F0 7D 7F 2D F7"));

        // Space goes to the current cell, row 5, and unmutes it. mutes() returning to all false
        // shows row 2 was left alone.
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_EQ(mutes(), std::vector<bool>(8, false));
        tick(3);
        EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2F 00 00 00 0F 0F 00 F7", "F0 7D 7F 2D F7"));
    }
}

TEST_F(WendelTab, RepliesAndTheRearSwitchSetTheMuteBoxesWithoutASendOfTheirOwn) {
    // The first mask 0A clears bits 0 and 2, so rows 0 and 2 are muted.
    readFromUnit({0x01, 0x00, 0x00, 0x0A, 0x0F, 0x00});  // link on, rows 0 and 2 muted
    EXPECT_EQ(mutes(), std::vector<bool>({true, false, true, false, false, false, false, false}));
    tick(3);
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2D F7"));  // the request only
    // The lit "RearSW" key mutes outputs 5 and 6: one message for the press.
    ASSERT_TRUE(window().kwendelsw()->lit);
    press(window().kwendelsw());
    // The press clears bits 0 and 1 of the second mask (0F to 0C), muting rows 4 and 5. Rows 0 and
    // 2 stay muted, so the message carries 0A 0C.
    EXPECT_EQ(mutes(), std::vector<bool>({true, false, true, false, true, true, false, false}));
    tick(3);
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2F 01 00 00 0A 0C 00 F7", "F0 7D 7F 2D F7"));
}

TEST_F(WendelTab, ChangesWithinOneTickGiveOneMessage) {
    // Format 2 and then 9 within one tick: only the last, 09, is sent, together with row 0's mute
    // (0F to 0E).
    press(window().kwmono(2));
    press(window().kwmono(9));
    clickCheck(list, 0, kMute);
    tick();
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2F 00 00 09 0E 0F 00 F7"));
    // A change while the read-back is due sends the settings again first.
    press(window().kwmono(6));
    tick(3);
    // The settings go again with format 06 and row 0 still muted, and the pending read request
    // follows them.
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2F 00 00 06 0E 0F 00 F7", "F0 7D 7F 2D F7"));
}

TEST_F(WendelTab, ReplyRefreshesTheTabAndADifferentConfigurationIsEchoedOnce) {
    // The reply has configuration 3, format 9, and a second mask of 00 that mutes rows 4 to 7,
    // against a tab still at configuration 0.
    readFromUnit({0x00, 0x03, 0x09, 0x0F, 0x00, 0x00});
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2D F7"));
    EXPECT_THAT(litFormats(), ElementsAre(9));
    EXPECT_EQ(mutes(), std::vector<bool>({false, false, false, false, true, true, true, true}));
    EXPECT_EQ(names(), std::vector<QString>({"Ls Front", "Rs Front", "L Top", "R Top", "Ls", "Rs", "L Back",
                                             "R Back"}));
    EXPECT_EQ(window().krearsw()->caption, "Normal");
    EXPECT_TRUE(window().kwendelsw()->isHidden());
    // The pop-up row follows the configuration byte, so 3 selects row 3.
    EXPECT_EQ(window().puwendel()->currentIndex(), 3);
    // wendelupdate is false again once the reply has been applied.
    EXPECT_FALSE(window().wendelupdate);

    // The configuration differed from "Off": the settings just received go back once.
    tick();
    // The echo is exactly the six bytes of the reply: 00 03 09 0F 00 00.
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2F 00 03 09 0F 00 00 F7"));
    tick();
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2D F7"));
    poll();  // the same configuration again: nothing is scheduled
    tick(3);
    EXPECT_THAT(receivedHex(), ElementsAre());
}

TEST_F(WendelTab, LinkedReplyShowsTheRearSwitch) {
    // The reply has link 1, configuration 2 and format 5.
    readFromUnit({0x01, 0x02, 0x05, 0x0F, 0x0F, 0x00});
    EXPECT_EQ(window().krearsw()->caption, "Surround Bass Extension");
    EXPECT_FALSE(window().kwendelsw()->isHidden());
    // RearSW shows only when link is 1, and it starts lit.
    EXPECT_TRUE(window().kwendelsw()->lit);
    EXPECT_EQ(names(), std::vector<QString>({"L Top F", "R Top F", "L Top B", "R Top B", "LBassX", "RBassX",
                                             "L Back", "R Back"}));
    // The scheduled echo and read run, poll takes in the second reply, and the received messages
    // are dropped, so the checks below start empty.
    tick(2);
    poll();
    takeReceived();

    // The lit switch mutes outputs 5 and 6 and stays lit until the read-back.
    press(window().kwendelsw());
    EXPECT_EQ(mutes(), std::vector<bool>({false, false, false, false, true, true, false, false}));
    EXPECT_TRUE(window().kwendelsw()->lit);
    // A second press before the read-back changes nothing: the key stays lit and the same rows
    // stay muted.
    press(window().kwendelsw());
    EXPECT_EQ(mutes(), std::vector<bool>({false, false, false, false, true, true, false, false}));
    tick();
    // The two presses produce one message, with a second mask of 0C.
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2F 01 02 05 0F 0C 00 F7"));
    // The read request goes out at this tick but is not taken, so it is listed first at the next
    // check. The reply it brings leaves the key unlit.
    tick();
    poll();
    EXPECT_FALSE(window().kwendelsw()->lit);

    // Unlit after the read-back: the next press plays both again.
    press(window().kwendelsw());
    EXPECT_EQ(mutes(), std::vector<bool>(8, false));
    tick();
    // The read request left from the earlier tick comes first, then the settings with both bits
    // set again (0F).
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2D F7", "F0 7D 7F 2F 01 02 05 0F 0F 00 F7"));
}

TEST_F(WendelTab, LinkKeyChangesTheSettingButNotTheCaptionUntilARefresh) {
    // The link turns on, but the caption stays until something refreshes the tab.
    press(window().krearsw());
    EXPECT_EQ(window().krearsw()->caption, "Caption");
    tick();
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2F 01 00 00 0F 0F 00 F7"));
    // A format key press refreshes the captions from the link now set, without any reply.
    press(window().kwmono(2));
    EXPECT_EQ(window().krearsw()->caption, "Surround Bass Extension");
    EXPECT_TRUE(window().kwendelsw()->lit);
    // The link turns off again in the same tick as format 2, so one message carries 00 00 02.
    press(window().krearsw());
    tick();
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2F 00 00 02 0F 0F 00 F7"));
}

TEST_F(WendelTab, NamesFollowTheConfigurationAndTheLink) {
    struct Case {
        std::array<std::uint8_t, 6> settings;
        std::vector<QString> names;
    };
    const Case cases[] = {
        {{0, 1, 2, 0x0F, 0x0F, 0},
         {"Wendel-1", "Wendel-2", "Wendel-3", "Wendel-4", "Wendel-5", "Wendel-6", "Wendel-7", "Wendel-8"}},
        {{1, 1, 2, 0x0F, 0x0F, 0},
         {"Wendel-1", "Wendel-2", "Wendel-3", "Wendel-4", "Wendel-5", "Wendel-6", "Wendel-7", "Wendel-8"}},
        {{0, 2, 2, 0x0F, 0x0F, 0}, {"L Top F", "R Top F", "L Top B", "R Top B", "Ls", "Rs", "L Back", "R Back"}},
        {{2, 2, 2, 0x0F, 0x0F, 0},  // a link value other than 0 and 1 still names the bass extension
         {"L Top F", "R Top F", "L Top B", "R Top B", "LBassX", "RBassX", "L Back", "R Back"}},
        {{1, 3, 2, 0x0F, 0x0F, 0},
         {"Ls Front", "Rs Front", "L Top", "R Top", "LBassX", "RBassX", "L Back", "R Back"}},
    };
    for (const Case& c : cases) {
        // The name is overwritten before each read so that a kept name would show; configurations
        // 1 to 3 replace every name.
        list->item(0, 1)->setText("typed");
        readFromUnit(c.settings);
        EXPECT_EQ(names(), c.names) << int(c.settings[0]) << "/" << int(c.settings[1]);
        // The key shows only when link is exactly 1, even where the names still show the bass
        // extension.
        EXPECT_EQ(window().kwendelsw()->isHidden(), c.settings[0] != 1);
        EXPECT_EQ(window().krearsw()->caption,
                  c.settings[0] == 1 ? "Surround Bass Extension" : "Normal");
    }
}

TEST_F(WendelTab, ConfigurationOffKeepsTypedNames) {
    list->item(2, 1)->setText("Centre");
    // Configuration 0 matches the tab's, so the names stay, typed one included, and no echo is
    // scheduled.
    readFromUnit({0x00, 0x00, 0x05, 0x0F, 0x0F, 0x00});
    std::vector<QString> expected = kDesignNames;
    expected[2] = "Centre";
    EXPECT_EQ(names(), expected);
    EXPECT_THAT(litFormats(), ElementsAre(5));
    tick(2);
    EXPECT_THAT(receivedHex(), ElementsAre("F0 7D 7F 2D F7"));  // same configuration: no echo
}

// A configuration the pop-up has no row for keeps the names and the pop-up's row, and nothing is
// scheduled; an unknown format lights no key.
TEST_F(WendelTab, UnknownConfigurationAndFormatChangeNoName) {
    // Brings the tab to configuration 2 and leaves it quiet. The reply differs from 0, so tick(2)
    // sends the echo and a read request; poll takes the second reply, and takeReceived drops the
    // messages.
    readFromUnit({0x00, 0x02, 0x05, 0x0F, 0x0F, 0x00});
    tick(2);
    poll();
    takeReceived();
    list->item(0, 1)->setText("typed");
    const std::vector<QString> before = names();

    for (std::uint8_t config : {std::uint8_t{4}, std::uint8_t{0x7F}}) {
        // A reply delivered straight to the tab, carrying five settings bytes: link 0, the
        // configuration, format 3, and masks 0F 0F.
        deliver({0xF0, 0x7D, 0x7F, 0x2D, 0x00, config, 0x03, 0x0F, 0x0F, 0xF7});
        EXPECT_EQ(names(), before);
        EXPECT_EQ(window().puwendel()->currentIndex(), 2);
        // The raw configuration byte is still stored in fwendel, though no pop-up row matches it.
        EXPECT_EQ(window().fwendel, config);
        EXPECT_FALSE(window().wendelupdate);
        // Format 3 has no key.
        EXPECT_THAT(litFormats(), ElementsAre());
        tick(2);
        EXPECT_THAT(receivedHex(), ElementsAre());
    }
}

TEST_F(WendelTab, FlagIsClearedEvenWhenTheReplyCannotBeRead) {
    MemoryBlock tooShort{0xF0, 0x7D, 0x7F, 0x2D, 0x01, 0x02, 0x05};
    // Seven bytes end before the masks, so reading them throws OutOfBoundsException; the flag must
    // still end up false.
    EXPECT_THROW(window().Updwendelsu(tooShort), OutOfBoundsException);
    EXPECT_FALSE(window().wendelupdate);
}

TEST_F(WendelTab, TrimIsChosenAtTheMousePointerForTheClickedRow) {
    // The desktop host reports this as the mouse position, and the chooser opens with its top-left
    // corner there.
    desktop->mouse = QPoint(321, 234);
    clickCell(list, 5, kTrim);
    wpopup* chooser = wpopup::existing();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->pos(), QPoint(321, 234));
    // The cell's value is preselected: "0dB" is row 8 of the chooser's 17.
    EXPECT_EQ(chooser->dbmenu()->currentIndex(), 8);
    // Row 5 is "-1.5dB".
    chooser->dbmenu()->setCurrentIndex(5);
    QTest::mouseClick(chooser->kok(), Qt::LeftButton);
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(cellText(list, 5, kTrim), "-1.5dB");

    desktop->mouse = QPoint(40, 50);
    clickCell(list, 5, kTrim);
    EXPECT_EQ(chooser->pos(), QPoint(40, 50));
    // Opening again preselects the value now in the cell, row 5.
    EXPECT_EQ(chooser->dbmenu()->currentIndex(), 5);
    // Row 13 is "2.5dB", and only row 5's cell changes.
    chooser->dbmenu()->setCurrentIndex(13);
    QTest::mouseClick(chooser->kok(), Qt::LeftButton);
    for (int r = 0; r < 8; ++r) EXPECT_EQ(cellText(list, r, kTrim), r == 5 ? "2.5dB" : "0dB");
    // A trim change sets no command and schedules no message.
    EXPECT_EQ(window().wendeldcmd, 0);
    tick(2);
    EXPECT_THAT(receivedHex(), ElementsAre());
}

TEST_F(WendelTab, TrimPreselectionCoversEveryValue) {
    for (int i = 0; i < 17; ++i) {
        // Dbpopupclose writes the given text into the trim cell of row wendel_row, so setting it
        // to 7 first targets row 7.
        window().wendel_row = 7;
        window().Dbpopupclose(wpopup::instance()->dbmenu()->itemText(i));
        clickCell(list, 7, kTrim);
        // Each of the 17 values, once written into the cell, must come back as the preselected
        // row.
        EXPECT_EQ(wpopup::instance()->dbmenu()->currentIndex(), i) << i;
        // Cancel hides the chooser, so the next click shows it again.
        QTest::mouseClick(wpopup::instance()->kcancel(), Qt::LeftButton);
    }
}

}  // namespace
}  // namespace korvane::test
