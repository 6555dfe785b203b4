#include <gtest/gtest.h>

#include <QApplication>

// Every test binary gets a QApplication, so that notices queued to the UI thread, widgets and
// fonts work as in the program.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName("QUV");
    QApplication::setApplicationName("TavloTests");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
