#pragma once

#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/shell/shell_timers.h"

#include <QFuture>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <memory>
#include <vector>

namespace tavlo {

class AppScope;
class Desktop;
class ErrorBarHost;
class Gate;
class L;
class Navigator;
class Settings;
class SnackBar;
namespace db {
class AppDatabase;
}

// The root of the shop application: the access scope, the window frame with the navigator and
// home switch, the error bar and the snack bar, the window glue, the delayed start-up jobs, and
// the one way a replaced database file is taken into use.
class TavloApp : public QWidget {
    Q_OBJECT
public:
    static constexpr int warmMs = 3000;
    static constexpr int deviceCheckMs = 4000;
    static constexpr int logoMs = 5000;

    // `window` gets the window glue (none in tests); `host` replaces the program's dialog host.
    TavloApp(std::shared_ptr<Settings> settings, std::shared_ptr<db::AppDatabase> database, QWidget* window,
        UiHost* host = nullptr, QWidget* parent = nullptr);
    ~TavloApp() override;

    // The nearest root above `widget`; throws std::logic_error when there is none and `required`.
    static TavloApp* of(const QWidget* widget, bool required = true);

    db::AppDatabase& db() const { return *_db; }
    Settings& settings() const { return *_settings; }
    AppScope& scope() const { return *_scope; }
    Gate* gate() const { return _gate; }
    Navigator* navigator() const { return _nav; }
    ErrorBarHost* errorBar() const { return _bar; }
    SnackBar* snackBar() const { return _snack; }
    Desktop* desktop() const { return _desktop; }
    UiHost* host() const { return _host; }

    // Closes the current database and opens the file again (after it was swapped). When that
    // fails, the file is opened once more; when that fails too, the start-failure page takes
    // over (`startFailed`). A closed object is never kept as the current database.
    QFuture<void> reopenDatabase();
    QFuture<void> closeDatabase();
    // The close step of the window: the automatic backup, then the last settings write.
    QFuture<void> closeStep();

    // Whether the settings heal notice was shown in this process.
    static bool healShown();
    static void resetHealShown();

signals:
    void startFailed(std::exception_ptr error);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _rebuild();
    void _themeChanged();
    void _showHeal();
    void _attemptOpen(int attempt, std::shared_ptr<QPromise<void>> promise);

    std::shared_ptr<Settings> _settings;
    std::shared_ptr<db::AppDatabase> _db;
    // Closed objects stay alive: screens may still hold them, and their calls fail cleanly.
    std::vector<std::shared_ptr<db::AppDatabase>> _retired;
    WidgetUiHost _widgetHost;
    UiHost* _host;
    AppScope* _scope = nullptr;
    Navigator* _nav = nullptr;
    Gate* _gate = nullptr;
    ErrorBarHost* _bar = nullptr;
    SnackBar* _snack = nullptr;
    Desktop* _desktop = nullptr;
    QList<ShellTimers::Id> _timers;
    bool _healPending = false;
};

// The first statement ("SELECT 1", which opens and migrates the file) and the currency-symbol
// step; the start-up and the reopening run both.
QFuture<void> probeDatabase(db::AppDatabase& database, Settings& settings);

} // namespace tavlo
