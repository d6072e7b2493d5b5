// The main of every widget test program: one QApplication for the process
// (offscreen in ctest), Japanese standard buttons, then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>

#include "controls/TMessageBox2.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest's discovery) and runs outside ctest need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    rendo::TMessageBox2::LoadJapaneseTranslation();
    return RUN_ALL_TESTS();
}
