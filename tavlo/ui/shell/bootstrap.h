#pragma once

#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/shell/start_failed_page.h"
#include "tavlo/ui/shell/tavlo_app.h"

#include <QFuture>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <memory>

class QStackedLayout;

namespace tavlo {

class Settings;
class SnackBar;
namespace db {
class AppDatabase;
}

// The start-up screen: the diagnostics log, the settings, the palette, the database with its
// probe and the currency symbol, behind a progress indicator; then the shop application, or the
// start-failure page whose retry runs it all again.
class Bootstrap : public QWidget {
    Q_OBJECT
public:
    enum class State { running, failed, done };

    // `window` gets the window glue; `host` replaces the program's dialog host (tests).
    explicit Bootstrap(QWidget* window, UiHost* host = nullptr, QWidget* parent = nullptr);

    State state() const { return _state; }
    TavloApp* app() const { return _app; }
    StartFailedPage* failurePage() const { return _failure; }
    std::exception_ptr lastError() const { return _error; }
    // Starts (again) the whole sequence.
    void start();

private:
    void _settingsIn(QFuture<std::shared_ptr<Settings>> loaded, int attempt);
    void _failed(std::exception_ptr error, int attempt);
    void _done(std::shared_ptr<Settings> settings, std::shared_ptr<db::AppDatabase> database, int attempt);
    void _show(QWidget* page);

    QWidget* _window;
    WidgetUiHost _widgetHost;
    UiHost* _host;
    QStackedLayout* _stack;
    QWidget* _progress;
    SnackBar* _snack;
    State _state = State::running;
    int _attempt = 0;
    std::shared_ptr<Settings> _settings;
    std::exception_ptr _error;
    QPointer<StartFailedPage> _failure;
    QPointer<TavloApp> _app;
};

} // namespace tavlo
