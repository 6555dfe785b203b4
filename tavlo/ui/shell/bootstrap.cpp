#include "tavlo/ui/shell/bootstrap.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/core/flow.h"
#include "tavlo/db/app_database.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/snack_bar.h"
#include "tavlo/ui/shell/start_failed_page.h"
#include "tavlo/ui/shell/tavlo_app.h"

#include <QApplication>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tavlo {

Bootstrap::Bootstrap(QWidget* window, UiHost* host, QWidget* parent)
    : QWidget(parent)
    , _window(window)
    , _widgetHost([this](const QString& text) {
        if (_snack)
            _snack->showText(text);
    })
    , _host(host ? host : &_widgetHost)
    , _stack(new QStackedLayout(this))
    , _progress(new QWidget)
    , _snack(nullptr)
{
    setObjectName(QStringLiteral("bootstrap"));
    // Before the progress page is laid out: laid out in the toolkit's own font, it would load
    // that font and its fall-backs for nothing, and be styled again when the theme came.
    if (qApp)
        quv::tavloTheme().applyTo(*qApp);
    auto* column = new QVBoxLayout(_progress);
    auto* spinner = new QProgressBar;
    spinner->setObjectName(QStringLiteral("bootProgress"));
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(160, 6);
    column->addWidget(spinner, 0, Qt::AlignCenter);
    _stack->addWidget(_progress);
    _snack = new SnackBar(this);
    start();
}

void Bootstrap::start()
{
    const int attempt = ++_attempt;
    if (_state != State::failed) {
        _state = State::running;
        _show(_progress);
    }
    if (qApp)
        quv::tavloTheme().applyTo(*qApp);
    try {
        Diag::init();
    } catch (...) {
    }
    QFuture<std::shared_ptr<Settings>> loading;
    try {
        loading = Settings::load();
    } catch (...) {
        _failed(std::current_exception(), attempt);
        return;
    }
    // Settings read already come in at once: the file then opens while the window first shows.
    if (loading.isFinished()) {
        _settingsIn(loading, attempt);
        return;
    }
    // The waits are the bootstrap's: once it is gone nothing runs. The read's failure is for
    // `_settingsIn` to show.
    Flow(this, nullptr)
        .then([this, loading] { return endOf(loading, this); })
        .then([this, loading, attempt] { _settingsIn(loading, attempt); })
        .start();
}

void Bootstrap::_settingsIn(QFuture<std::shared_ptr<Settings>> f, int attempt)
{
    if (attempt != _attempt)
        return;
    std::shared_ptr<Settings> settings;
    std::unique_ptr<db::AppDatabase> database;
    try {
        settings = f.result();
        _settings = settings;
        // First: the worker opens the file while the stored theme is put on.
        database = db::AppDatabase::open();
        quv::TavloThemes::wear(settings->themeId());
        if (qApp)
            quv::tavloTheme().applyTo(*qApp);
    } catch (...) {
        _failed(std::current_exception(), attempt);
        return;
    }
    std::shared_ptr<db::AppDatabase> shared(database.release());
    auto failed = [this, attempt, shared](std::exception_ptr error) {
        Diag::log(QStringLiteral("app"),
            QStringLiteral("start failed: ") + ErrorText::details(error, std::nullopt, true));
        // The step keeps the object alive until its close has run; a close that fails changes
        // nothing here.
        Flow(QCoreApplication::instance(), nullptr).then([shared] { return shared->close(); }).start();
        if (attempt == _attempt)
            _failed(error, attempt);
    };
    Flow(this, failed)
        .then([shared, settings] { return probeDatabase(*shared, *settings); })
        .then([this, attempt, shared, settings] {
            if (attempt == _attempt)
                _done(settings, shared, attempt);
        })
        .start();
}

void Bootstrap::_failed(std::exception_ptr error, int attempt)
{
    if (attempt != _attempt)
        return;
    _state = State::failed;
    _error = error;
    const QString locale = _settings ? _settings->locale() : QStringLiteral("ar");
    std::shared_ptr<const L> l;
    try {
        l = lookupL(locale);
    } catch (...) {
        l = lookupL(QStringLiteral("ar"));
    }
    if (qApp)
        QApplication::setLayoutDirection(l->isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    QString details;
    try {
        details = ErrorText::details(error, std::nullopt, true);
    } catch (...) {
    }
    QPointer<Bootstrap> self(this);
    auto* page = new StartFailedPage(
        details,
        [self] {
            if (self)
                self->start();
        },
        _settings.get(), error, l, _host);
    QPointer<StartFailedPage> old = _failure;
    _failure = page;
    _show(page);
    if (old)
        old->deleteLater();
}

void Bootstrap::_done(
    std::shared_ptr<Settings> settings, std::shared_ptr<db::AppDatabase> database, int attempt)
{
    Q_UNUSED(attempt);
    _state = State::done;
    // Built in place: a tree built apart and then put in is styled all over again.
    auto* app = new TavloApp(
        std::move(settings), std::move(database), _window, _host == &_widgetHost ? nullptr : _host, this);
    _app = app;
    connect(app, &TavloApp::startFailed, this, [this](std::exception_ptr error) {
        if (_app) {
            _app->hide();
            _app->deleteLater();
        }
        _state = State::running;
        _failed(error, _attempt);
    });
    _show(app);
    if (_failure)
        _failure->deleteLater();
}

void Bootstrap::_show(QWidget* page)
{
    if (_stack->indexOf(page) < 0)
        _stack->addWidget(page);
    // Shown at its place at once, it is laid out once rather than at a made-up size first.
    page->setGeometry(_stack->contentsRect());
    _stack->setCurrentWidget(page);
    _snack->raise();
}

} // namespace tavlo
