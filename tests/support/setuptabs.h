#pragma once
// Helpers for the tests of the setup tabs (Vessa, Delka, Wendel) and the trim chooser: clicks on
// the Wendel list as a user makes them, and replies delivered from the device's side.
#include <QTableWidget>
#include <QString>

#include "fixture.h"

namespace korvane::test {

// A left click in the middle of a cell of the list.
void clickCell(QTableWidget* list, int row, int column);
// A left click on the check box of a cell, where a user aims to toggle it.
void clickCheck(QTableWidget* list, int row, int column);
bool isChecked(QTableWidget* list, int row, int column);
QString cellText(QTableWidget* list, int row, int column);

// Fixture for tests that exchange setup messages with the device model.
class SetupFixture : public AppFixture {
protected:
    // Starts with the device connected and forgets what start-up sent.
    void SetUp() override;
    // Sends raw bytes from the device to the program and lets the program read them.
    void deliver(const Bytes& raw);
    // What the device received since the last call, as text, for readable failures.
    std::vector<std::string> receivedHex();
};

// The same, with the "Wendel" tab in front.
class WendelFixture : public SetupFixture {
protected:
    void SetUp() override;
    QTableWidget* list = nullptr;
};

}  // namespace korvane::test
