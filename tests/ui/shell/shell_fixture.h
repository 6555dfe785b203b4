/*
 * Gives shell tests a temporary folder, a fake host and timers moved by hand, and points the
 * process-wide services at them. SetUp installs these before the test body runs, and TearDown
 * withdraws the log, timers and folder while the fixture's members still exist. A derived fixture
 * therefore calls the base SetUp before its own work and the base TearDown after it.
 */
#pragma once

#include "support/test_support.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/shell_timers.h"
#include "ui/controls/fake_ui_host.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <map>

namespace tavlo::test {

// Timers that fire only when the test moves time on.
class FakeTimers : public ShellTimers {
public:
    Id start(int ms, QObject* context, std::function<void()> fn) override
    {
        const Id id = ++_next;
        _pending[id] = { now + ms, QPointer<QObject>(context), context != nullptr, std::move(fn) };
        return id;
    }
    void cancel(Id id) override { _pending.erase(id); }

    // Fires, in time order, every timer due within `ms`.
    void advance(int ms)
    {
        const qint64 until = now + ms;
        // Searches afresh on each pass, so a timer started by a callback can still fire in the
        // same call. From 0 with `advance(20)`, a timer due at 10 that starts another for 5 ms
        // sees that one fire at 15. On equal due times the lower id, started first, wins.
        for (;;) {
            auto next = _pending.end();
            for (auto it = _pending.begin(); it != _pending.end(); ++it) {
                if (it->second.due <= until && (next == _pending.end() || it->second.due < next->second.due))
                    next = it;
            }
            if (next == _pending.end())
                break;
            now = next->second.due;
            // Taken out of the map before the call, so the callback may start or cancel timers
            // freely.
            Timer t = std::move(next->second);
            _pending.erase(next);
            // A null `context` means either none was given or the object has died; `guarded` tells
            // them apart, and only the second case drops the callback.
            if (!t.guarded || t.context)
                t.fn();
        }
        now = until;
    }
    int pending() const { return int(_pending.size()); }

    qint64 now = 0;

private:
    struct Timer {
        qint64 due = 0;
        QPointer<QObject> context;
        bool guarded = false;
        std::function<void()> fn;
    };
    Id _next = 0;
    std::map<Id, Timer> _pending;
};

// A temporary application-support folder with the settings store, the diagnostics log and fake
// timers; the error bar starts empty.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db::AppDirs::setSupportDir(dir.path());
        SafePrefsStore::install();
        Diag::initAt(dir.path());
        ShellTimers::setCurrent(&timers);
        ErrorReport::reset();
    }
    void TearDown() override
    {
        ErrorReport::reset();
        ShellTimers::setCurrent(nullptr);
        Diag::close();
        db::AppDirs::setSupportDir({});
    }

    std::shared_ptr<Settings> loadSettings() { return await(Settings::load()); }

    QString log()
    {
        Diag::flush();
        QFile f(Diag::logPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll());
    }

    // The last dialog the host was asked to show, with the given key.
    QDialog* dialog(const QString& key)
    {
        for (int i = host.dialogs.size() - 1; i >= 0; --i) {
            if (host.dialogs[i] && host.dialogs[i]->objectName() == key)
                return host.dialogs[i];
        }
        return nullptr;
    }

    static void press(QWidget* parent, const QString& key)
    {
        // A missing button fails the test but leaves only this helper; the caller's next lines
        // still run.
        auto* button = parent->findChild<QAbstractButton*>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        button->click();
    }

    static void fill(QWidget* parent, const QString& key, const QString& text)
    {
        auto* field = parent->findChild<QLineEdit*>(key);
        ASSERT_NE(field, nullptr) << key.toStdString();
        field->setText(text);
    }

    QTemporaryDir dir;
    FakeTimers timers;
    FakeUiHost host;
};

// A widget with an access scope over the given settings and a database that is never opened.
struct ScopedScreen {
    explicit ScopedScreen(Settings* settings, UiHost* host)
        : database(QStringLiteral(":memory:"))
    {
        scope = new AppScope(&database, settings, &root);
        scope->setHost(host);
        screen = new QWidget(&root);
    }
    // Declared before `root`, so it is destroyed after the widget tree that hangs on `root`.
    db::AppDatabase database;
    QWidget root;
    AppScope* scope;
    QWidget* screen;
};

} // namespace tavlo::test
