// Every test program runs inside the real application object, offscreen, so that the error
// policy and the windows behave as in the program.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/app.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // ctest runs test programs side by side: each gets a home folder, and so a configuration
    // file, of its own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    korvane::App app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
