#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

// Widget tests need a QApplication; the offscreen platform keeps them headless.
int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
