#pragma once

#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/query_stream.h"
#include "tavlo/db/start_probe.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/snack_bar.h"
#include "ui/shell/shell_fixture.h"

#include <QSemaphore>
#include <QWidget>

#include <memory>

namespace tavlo::test {

// The ground of a page test: a real database opened in a temporary support folder, the settings,
// an access scope over both with the fake dialog host and a snack bar, fake timers, and the
// diagnostics log. Pages go under `root()`, which is on screen; showing a page there starts its
// load (`add` creates one).
class PageTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        settings = loadSettings();
        settings->setLocale(QStringLiteral("en"));
        database = db::AppDatabase::open();
        await(db::probeOpen(*database));
        _root = std::make_unique<QWidget>();
        _root->resize(800, 600);
        scope = new AppScope(database.get(), settings.get(), _root.get());
        scope->setHost(&host);
        snackBar = new SnackBar(_root.get());
        scope->setSnackBar(snackBar);
        scope->setNavigator(_root.get());
        // On screen from the start: a page shown under it loads at once.
        _root->show();
    }
    void TearDown() override
    {
        releaseWorker();
        _root.reset();
        if (database)
            await(database->close());
        database.reset();
        settings.reset();
        ShellTest::TearDown();
    }

    QWidget* root() const { return _root.get(); }

    // Creates a page under the scope, not yet shown: the test sets it up, then shows it.
    template <typename P, typename... Args> P* add(Args&&... args)
    {
        return new P(std::forward<Args>(args)..., _root.get());
    }

    // Holds the database worker in a job until `releaseWorker`: the jobs submitted meanwhile wait
    // behind it, so that a test can act while reads are on the worker.
    void holdWorker()
    {
        auto gate = _gate;
        _held = database->run([gate](db::DbContext&) { gate->acquire(); });
    }
    void releaseWorker()
    {
        if (_held.isValid() && !_held.isFinished()) {
            _gate->release();
            _held.waitForFinished();
        }
    }

    // The snack bar's text while it shows, else empty.
    QString snack() const { return snackBar->text(); }

    std::shared_ptr<Settings> settings;
    std::unique_ptr<db::AppDatabase> database;
    AppScope* scope = nullptr;
    SnackBar* snackBar = nullptr;

private:
    std::unique_ptr<QWidget> _root;
    std::shared_ptr<QSemaphore> _gate = std::make_shared<QSemaphore>(0);
    QFuture<void> _held;
};

} // namespace tavlo::test
