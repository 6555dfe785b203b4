#include <gtest/gtest.h>

#include <QCoreApplication>

// The binaries of the parts without widgets get a QCoreApplication: notices queued to the UI
// thread and future watchers work as in the program, and nothing can build a widget.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("QUV");
    QCoreApplication::setApplicationName("TavloTests");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
