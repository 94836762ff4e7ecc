#include <QApplication>

#include <gtest/gtest.h>

// Every suite runs under one QApplication, so widget, timer and serial tests share
// the real event loop where they need it.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
