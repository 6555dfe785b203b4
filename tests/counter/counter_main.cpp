#include "tavlo/app_main.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

// The day at the counter runs in the program's own application object, over folders of its own:
// nothing the machine's user keeps under the standard paths is read or written.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home(QDir(QDir::tempPath()).filePath(QStringLiteral("tavlo-counter-home-XXXXXX")));
    if (!home.isValid())
        return 1;
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    for (const char* var : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
        qputenv(var, QDir(home.path()).filePath(QString::fromLatin1(var).toLower()).toUtf8());
    std::unique_ptr<QApplication> application(tavlo::createApplication(argc, argv));
    QApplication::setOrganizationName(QStringLiteral("QUV"));
    QApplication::setApplicationName(QStringLiteral("TavloCounter"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
