#pragma once

#include "ui/shell/shell_fixture.h"

#include "tavlo/ui/shell/bootstrap.h"
#include "tavlo/ui/shell/tavlo_app.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <memory>

namespace tavlo::test {

// The running application in English on a shown 1000 x 700 window, over the shell's temporary
// folder. A test that needs more before the start (undo folders, no animations) does it in its
// own SetUp before `startApp`.
class ShellAppTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        startApp();
    }
    void TearDown() override
    {
        closeApp();
        ShellTest::TearDown();
    }

    void startApp()
    {
        QFile prefs(QDir(dir.path()).filePath(SafePrefsStore::defaultFileName()));
        ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
        prefs.write(R"({"tavlo.locale":"en"})");
        prefs.close();
        boot = std::make_unique<Bootstrap>(nullptr, &host);
        boot->resize(1000, 700);
        ASSERT_TRUE(spinUntil([&] { return boot->state() != Bootstrap::State::running; }));
        boot->show();
        app = boot->app();
        ASSERT_NE(app, nullptr);
    }
    void closeApp()
    {
        boot.reset();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<Bootstrap> boot;
    TavloApp* app = nullptr;
};

} // namespace tavlo::test
