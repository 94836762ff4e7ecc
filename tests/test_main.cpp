#include <QApplication>

#include <gtest/gtest.h>

// Every suite runs under one QApplication, so widget, timer and serial tests share
// the real event loop where they need it.
int main(int argc, char** argv)
{
    // CTest sets the off-screen platform; test discovery and hand runs get it too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
