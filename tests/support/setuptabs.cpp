/*
 * Clicks on table cells through QTest at the point where the view draws them, and fixtures that
 * start the program with the device connected. The fixtures deliver the device's bytes and read
 * back what the device received.
 */
#include "setuptabs.h"

#include <QAbstractItemDelegate>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include "mainwindow/main.h"

namespace korvane::test {

namespace {
QTableWidgetItem* itemAt(QTableWidget* list, int row, int column) {
    QTableWidgetItem* item = list->item(row, column);
    // A non-fatal failure: the test goes on and each helper returns quietly with nothing done.
    if (!item) ADD_FAILURE() << "no item at row " << row << ", column " << column;
    return item;
}
}  // namespace

void clickCell(QTableWidget* list, int row, int column) {
    QTableWidgetItem* item = itemAt(list, row, column);
    if (!item) return;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

void clickCheck(QTableWidget* list, int row, int column) {
    QTableWidgetItem* item = itemAt(list, row, column);
    if (!item) return;
    // Where the item view draws the check box of this cell.
    QStyleOptionViewItem option;
    // The option is filled in the way the view describes the cell, so the style gives the check
    // box's rectangle; the middle of the cell may lie on the text instead.
    option.initFrom(list->viewport());
    option.rect = list->visualItemRect(item);
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    option.checkState = item->checkState();
    const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
}

bool isChecked(QTableWidget* list, int row, int column) {
    QTableWidgetItem* item = itemAt(list, row, column);
    return item && item->checkState() == Qt::Checked;
}

QString cellText(QTableWidget* list, int row, int column) {
    QTableWidgetItem* item = itemAt(list, row, column);
    return item ? item->text() : QString();
}

void SetupFixture::SetUp() {
    AppFixture::SetUp();
    startWithDevice();
    // Start-up traffic is dropped here so receivedHex shows only what the test itself caused.
    takeReceived();
}

void SetupFixture::deliver(const Bytes& raw) {
    midi->sendToProgram(deviceIn, raw);
    // sendToProgram only queues events; one poll then runs the input timer so the program reads
    // them.
    poll();
}

std::vector<std::string> SetupFixture::receivedHex() {
    std::vector<std::string> out;
    for (const Bytes& m : takeReceived()) out.push_back(hex(m));
    return out;
}

void WendelFixture::SetUp() {
    SetupFixture::SetUp();
    // The tab is brought to the front before its list is taken, so clicks land on a list that is
    // shown.
    window().TabPanel1()->setCurrentIndex(4);
    list = window().lb_wendel();
}

}  // namespace korvane::test
