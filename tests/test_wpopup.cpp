// The trim chooser: its rows, its window, its buttons, and its life across hide, show and close,
// and with the main window that owns it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>

#include "mainwindow/main.h"
#include "mainwindow/wpopup.h"
#include "support/setuptabs.h"

namespace korvane::test {
namespace {

// Column of the trim text in the list.
constexpr int kTrim = 2;

// The texts of a combo box's rows, in order.
QStringList rows(QComboBox* menu) {
    QStringList out;
    for (int i = 0; i < menu->count(); ++i) out << menu->itemText(i);
    return out;
}

// The chooser's 17 rows run from -4 to 4 dB in 0.5 dB steps; row 8 is "0dB" and row 14 is "3dB".
const QStringList kTrims{"-4dB", "-3.5dB", "-3dB", "-2.5dB", "-2dB", "-1.5dB", "-1dB", "-0.5dB", "0dB",
                         "0.5dB", "1dB", "1.5dB", "2dB", "2.5dB", "3dB", "3.5dB", "4dB"};

class TrimChooser : public WendelFixture {
protected:
    // Clicking the row's trim cell shows the chooser; this returns the one that now exists.
    wpopup* openFor(int row) {
        clickCell(list, row, kTrim);
        return wpopup::existing();
    }
};

TEST_F(TrimChooser, HoldsTheSeventeenTrimValues) {
    EXPECT_EQ(rows(wpopup::instance()->dbmenu()), kTrims);
}

TEST_F(TrimChooser, WindowDesign) {
    wpopup* w = wpopup::instance();
    EXPECT_EQ(w->windowTitle(), "Trim O/P");
    EXPECT_EQ(w->size(), QSize(157, 84));
    EXPECT_EQ(w->minimumSize(), QSize(64, 64));
    EXPECT_EQ(w->maximumSize(), QSize(32000, 32000));
    EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
    const Qt::WindowFlags flags = w->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w->dbmenu()->geometry(), QRect(8, 14, 137, 20));
    EXPECT_EQ(w->kok()->geometry(), QRect(86, 53, 59, 20));
    EXPECT_EQ(w->kcancel()->geometry(), QRect(8, 53, 66, 20));
    EXPECT_EQ(w->kok()->text(), "Assign");
    EXPECT_EQ(w->kcancel()->text(), "Cancel");
    for (QPushButton* b : {w->kok(), w->kcancel()}) {
        EXPECT_FALSE(b->autoDefault());
        EXPECT_FALSE(b->isDefault());
    }
}

TEST_F(TrimChooser, ButtonsFollowTheirEdgesWhenResized) {
    wpopup* w = openFor(0);
    w->resize(300, 200);
    // Assign keeps 12 pixels to the right edge and 11 to the bottom. At 157×84 that gives x =
    // 157−12−59 = 86 and y = 84−11−20 = 53, its design place. Cancel keeps x at 8 and follows the
    // bottom, while the menu stays put.
    EXPECT_EQ(w->kok()->geometry(), QRect(300 - 12 - 59, 200 - 11 - 20, 59, 20));
    EXPECT_EQ(w->kcancel()->geometry(), QRect(8, 200 - 11 - 20, 66, 20));
    EXPECT_EQ(w->dbmenu()->geometry(), QRect(8, 14, 137, 20));
    w->resize(157, 84);
    EXPECT_EQ(w->kok()->geometry(), QRect(86, 53, 59, 20));
}

TEST_F(TrimChooser, IsModalWhileShown) {
    wpopup* w = openFor(2);
    EXPECT_EQ(QApplication::activeModalWidget(), w);
    // Cancel hides the chooser, which ends its modal state.
    QTest::mouseClick(w->kcancel(), Qt::LeftButton);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(TrimChooser, AssignWithoutAChoiceWritesTheCellsOwnValue) {
    // Writes "-2dB" into row 4's cell, so the chooser opens with that value preselected.
    window().wendel_row = 4;
    window().Dbpopupclose("-2dB");
    wpopup* w = openFor(4);
    QTest::mouseClick(w->kok(), Qt::LeftButton);
    EXPECT_EQ(cellText(list, 4, kTrim), "-2dB");
}

TEST_F(TrimChooser, ReturnAndEscapePressNeitherButton) {
    wpopup* w = openFor(1);
    w->dbmenu()->setCurrentIndex(0);
    // Neither button is default, so Return and Escape leave the chooser up and the cell unchanged.
    QTest::keyClick(w, Qt::Key_Return);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(cellText(list, 1, kTrim), "0dB");
    // Cancel closes the chooser so no modal window is left behind.
    QTest::mouseClick(w->kcancel(), Qt::LeftButton);
}

TEST_F(TrimChooser, CancelHidesAndHidingKeepsTheRows) {
    wpopup* w = openFor(3);
    // Row 16, "4dB", is chosen and then cancelled.
    w->dbmenu()->setCurrentIndex(16);
    QTest::mouseClick(w->kcancel(), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(cellText(list, 3, kTrim), "0dB");
    // Cancel only hides the chooser: the same window comes back with its rows, and the
    // preselection is reset to the cell's "0dB", row 8.
    EXPECT_EQ(openFor(3), w);
    EXPECT_EQ(rows(w->dbmenu()), kTrims);
    EXPECT_EQ(w->dbmenu()->currentIndex(), 8);
    QTest::mouseClick(w->kcancel(), Qt::LeftButton);
    tick(2);
    EXPECT_TRUE(receivedHex().empty());
}

TEST_F(TrimChooser, CloseBoxDiscardsItAndTheNextClickBuildsANewOne) {
    window().wendel_row = 6;
    window().Dbpopupclose("3dB");
    wpopup* w = openFor(6);
    w->dbmenu()->setCurrentIndex(0);
    w->close();
    // Runs the deferred deletion that closing leads to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(wpopup::existing(), nullptr);
    EXPECT_EQ(cellText(list, 6, kTrim), "3dB");

    wpopup* again = openFor(6);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(rows(again->dbmenu()), kTrims);
    // The new chooser preselects the cell's "3dB", row 14.
    EXPECT_EQ(again->dbmenu()->currentIndex(), 14);
    QTest::mouseClick(again->kcancel(), Qt::LeftButton);
}

TEST_F(TrimChooser, IsTakenDownWithTheMainWindow) {
    // The QPointer turns null once the chooser is deleted.
    QPointer<wpopup> w = openFor(0);
    main::destroyInstance();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(wpopup::existing(), nullptr);
    // Called after the main window is gone, with no chooser left to delete.
    wpopup::destroyInstance();  // as shut-down does: nothing is left to take down
}

}  // namespace
}  // namespace korvane::test
