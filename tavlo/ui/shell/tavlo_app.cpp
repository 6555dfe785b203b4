/*
 * Assembles the shop's main widget and keeps it running while the language, the theme or the
 * database file changes. The constructor nests gate, navigator, keyboard inset, frame and error
 * bar, connects the process-wide services and starts the delayed jobs. A change in the scope leads
 * to _rebuild, which renews the direction, the error hooks and the gate. Reopening closes the
 * current database, probes a fresh object and makes it current only when the probe succeeds, with
 * one second attempt. Closing the window waits for the backup and then for the settings.
 */
#include "tavlo/ui/shell/tavlo_app.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/flow.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/start_probe.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/devices/hw_text.h"
#include "tavlo/devices/hw_watch.h"
#include "tavlo/devices/touch_keyboard.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/backup_service.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/money.h"
#include "tavlo/services/pdf_service.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/wheel_guard.h"
#include "tavlo/ui/routes/hardware_routes.h"
#include "tavlo/ui/routes/shell_routes.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/desktop.h"
#include "tavlo/ui/shell/error_bar.h"
#include "tavlo/ui/shell/gate.h"
#include "tavlo/ui/shell/list_warmup.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/shell/snack_bar.h"
#include "tavlo/ui/shell/start_notices.h"
#include "tavlo/ui/shell/touch_keyboard_inset.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

#include <stdexcept>

namespace tavlo {

namespace {

// Belongs to the process and not to one TavloApp, so a second root built in the same run does not
// repeat the settings notice.
bool& healFlag()
{
    static bool shown = false;
    return shown;
}

// The content fills the window up to 1400 wide; wider windows centre it at 1300 on wallDeep. The
// pages draw on the frame's background, so the content's own area keeps the page background.
class WindowFrame : public QWidget {
public:
    // Takes the content as its child and so owns it. No layout is used: resizeEvent alone places
    // the content.
    explicit WindowFrame(QWidget* content, QWidget* parent = nullptr)
        : QWidget(parent)
        , _content(content)
    {
        setObjectName(QStringLiteral("windowFrame"));
        content->setParent(this);
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // At 1400 the content still has the full width; at 1401 it drops to 1300 and starts at x =
        // 50. At 1600 it starts at 150.
        if (width() <= 1400)
            _content->setGeometry(rect());
        else
            _content->setGeometry((width() - 1300) / 2, 0, 1300, height());
    }
    // A wheel over the margins scrolls the page between them: as under the pointer at the
    // content's nearest edge, else (beside its app bar) the largest of its areas that can move.
    void wheelEvent(QWheelEvent* event) override
    {
        // QRect::right is the last pixel inside. In a 1600 wide window the content covers 150 to
        // 1449, so a pointer at 1550 becomes 1449 and one at 20 becomes 150. Mapped into the
        // content, 1449 is 1299, still a point on the page.
        const QRect inside = _content->geometry();
        const QPoint pointer = event->position().toPoint();
        const QPoint edge(std::clamp(pointer.x(), inside.left(), inside.right()),
            std::clamp(pointer.y(), inside.top(), inside.bottom()));
        bool taken = WheelGuard::pass(_content, _content->mapFrom(this, edge), *event);
        if (!taken) {
            if (QAbstractScrollArea* area = _largestMovingArea()) {
                const QPoint middle = area->viewport()->rect().center();
                taken = WheelGuard::pass(area->viewport(), middle, *event);
            }
        }
        // An event nobody took stays ignored, so Qt offers it to the parent widget.
        event->setAccepted(taken);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The margins are painted first and the content's area over them. Up to 1400 there are no
        // margins, so the first fill is left out.
        if (width() > 1400)
            painter.fillRect(rect(), quv::wallDeep());
        painter.fillRect(_content->geometry(), quv::C::bg());
    }

private:
    // Looks only at areas that are visible and have a vertical range to scroll. An area of 400 by
    // 300 (120000) wins over one of 900 by 100 (90000); of two equal ones the first found stays.
    // Gives null when nothing can move, and the wheel event is then left untaken.
    QAbstractScrollArea* _largestMovingArea() const
    {
        QAbstractScrollArea* best = nullptr;
        qint64 bestArea = 0;
        for (QAbstractScrollArea* area : _content->findChildren<QAbstractScrollArea*>()) {
            const QScrollBar* bar = area->verticalScrollBar();
            // Widened before the multiplication, so the product is not computed in int.
            const qint64 size = qint64(area->width()) * area->height();
            if (area->isVisible() && bar->maximum() > bar->minimum() && size > bestArea) {
                best = area;
                bestArea = size;
            }
        }
        return best;
    }

    QWidget* _content;
};

} // namespace

// Runs in a fixed order: the open probe, the log lines about what the open found, then the
// currency symbol. Both arguments are held by reference only. The guard on the settings matters
// because the flow itself is tied to the database and would not notice the settings going away.
QFuture<void> probeDatabase(db::AppDatabase& database, Settings& settings)
{
    // The callers hold the database and the settings until the probe answers; should one go
    // first, the probe's answer is cancelled.
    return Flow(&database, nullptr)
        .whileCurrent([kept = QPointer<Settings>(&settings)] { return !kept.isNull(); })
        .then([&database] { return db::probeOpen(database); })
        .then([&database, &settings] {
            // Asked only after the probe, because the file is opened by its first statement;
            // before that there is no finding to report.
            if (const QString kept = database.keptAsideAtOpen(); !kept.isEmpty())
                Diag::log(QStringLiteral("app"),
                    QStringLiteral(
                        "open: a log file lay beside the database, not its own; moved with a copy of "
                        "the file to ")
                        + kept);
            if (database.ownLogAtOpen())
                Diag::log(QStringLiteral("app"),
                    QStringLiteral("open: the database's own log lay beside it (the last run did not close); "
                                   "recovered"));
            // The returned future is the last step, so the probe's answer also waits for the
            // symbol.
            return Money::syncSymbol(database, settings);
        })
        .start();
}

// _widgetHost is built before the navigator exists; its lambda reads _nav when a text is shown, so
// nothing may use the host for a snack until _nav is set below. A host passed in is not owned and
// replaces _widgetHost for the scope, the error hooks and the dialogs.
TavloApp::TavloApp(std::shared_ptr<Settings> settings, std::shared_ptr<db::AppDatabase> database,
    QWidget* window, UiHost* host, QWidget* parent)
    : QWidget(parent)
    , _settings(std::move(settings))
    , _db(std::move(database))
    , _widgetHost([this](const QString& text) { ContextX::snack(_nav, text); })
    , _host(host ? host : &_widgetHost)
{
    setObjectName(QStringLiteral("tavloApp"));
    _scope = new AppScope(_db.get(), _settings.get(), this);
    _scope->setHost(_host);

    _gate = new Gate(nullptr);
    _nav = new Navigator(_gate);
    // This settles ownership only. The gate joins the navigator's pages further down, when
    // navigator, inset, frame and bar hang under this widget and the scope knows the navigator and
    // the snack bar.
    _gate->setParent(_nav);
    auto* inset = new TouchKeyboardInset(_nav);
    auto* frame = new WindowFrame(inset);
    _bar = new ErrorBarHost(frame);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_bar);
    _snack = new SnackBar(this);
    _scope->setSnackBar(_snack);
    _scope->setNavigator(_nav);
    // Now the home switch can reach the scope through its parents.
    _nav->insertWidget(0, _gate);
    _nav->setCurrentIndex(0);

    Settings* s = _settings.get();
    CustDisplay::instance().bind(s);
    // The window glue gets the close step as a function and runs it when it needs it, so the
    // database in use at that time is the one backed up.
    _desktop = new Desktop(
        window, s, [this] { return closeStep(); }, this);
    // Waits for the event loop, so init runs after the constructor has finished; with this widget
    // as context it is dropped if the widget goes first.
    QTimer::singleShot(0, this, ErrorReport::guarded([this] { _desktop->init(); }));
    // This handler and the backup one below stay set in process-wide places after this widget is
    // gone, so they capture nothing of it.
    HwWatch::instance().onNotice = [](const HwNotice& notice) {
        ErrorReport::notice(
            notice.sig(), [notice](const L& l) { return HwText::notice(l, notice); },
            [](const L& l) { return inLang(l, "Device check", "فحص الأجهزة"); });
    };
    // What went wrong out of sight: the last automatic backup, and a log kept aside at the open.
    BackupService::onAutoFailure
        = [](const QDateTime& at, const QString& why) { StartNotices::backupFailed(at, why); };
    // Catches a failure recorded in the settings by an earlier run, which the handler above could
    // not have seen.
    StartNotices::lastBackupFailed(*s);
    StartNotices::keptAside(_db->keptAsideAtOpen());
    if (_db->readOnlyAtOpen())
        StartNotices::readOnlyFile(_db->path());
    // The delayed jobs test this pointer when they fire, so a job does not touch settings that are
    // already gone.
    QPointer<Settings> sp(s);
    // The delays, not the order of these calls, decide what runs first: the list warm-up at 3000
    // ms, this device check at 4000 and the logo at 5000.
    _timers.append(ShellTimers::current().start(deviceCheckMs, this, [sp] {
        if (sp)
            HwWatch::instance().atStart(sp);
    }));
    connect(&quv::QuvTheme::changed(), &quv::QuvPaletteValue::valueChanged, this, &TavloApp::_themeChanged);
    TouchKeyboard::instance().bind(s);
    _timers.append(ShellTimers::current().start(logoMs, this, [sp] {
        if (sp)
            PdfService::warmLogo(*sp);
    }));
    // Gets a function that returns the database and not the pointer itself, because a reopen may
    // replace _db before or during the warm-up.
    _timers.append(ShellTimers::current().start(warmMs, this,
        [this] { ListWarmup::start([this]() -> db::AppDatabase* { return _db.get(); }, this); }));
    SafePrefsStore* store = SafePrefsStore::instance();
    // The flag is claimed here, although the dialog waits for the first show event. healShown is
    // therefore true from construction on, and another root built in between does not queue the
    // same notice.
    if (store && store->heal() != PrefsHeal::none && !healFlag()) {
        healFlag() = true;
        _healPending = true;
    }

    connect(_scope, &AppScope::changed, this, &TavloApp::_rebuild);
    // The signal reports changes only, so the first pass is made by hand; until then no hooks and
    // no texts are set.
    _rebuild();
}

// Cancels the timers because the warm-up callback holds this widget. The hooks are cleared only if
// they still name this navigator: a newer root may have installed its own, and those must stay.
TavloApp::~TavloApp()
{
    for (ShellTimers::Id id : std::as_const(_timers))
        ShellTimers::current().cancel(id);
    if (ErrorReport::hooks().navigator == _nav)
        ErrorReport::setHooks({});
}

// The search starts at the widget itself, so a TavloApp finds itself. A null widget skips the loop
// and ends like a missing root: an exception when required, null otherwise.
TavloApp* TavloApp::of(const QWidget* widget, bool required)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* app = qobject_cast<TavloApp*>(const_cast<QWidget*>(w)))
            return app;
    }
    if (required)
        throw std::logic_error("no TavloApp above this widget");
    return nullptr;
}

bool TavloApp::healShown()
{
    return healFlag();
}

void TavloApp::resetHealShown()
{
    healFlag() = false;
}

void TavloApp::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (_healPending) {
        // Cleared before the dialog is queued, so hiding and showing the window again does not
        // bring the notice back.
        _healPending = false;
        // After the first frame is on screen.
        QTimer::singleShot(0, this, [this] { _showHeal(); });
    }
}

// Safe to run again at any time, since it replaces values and adds no connections. It must run
// after each change of language or database, because the hooks and the error bar hold the texts of
// the previous pass.
void TavloApp::_rebuild()
{
    const L& l = _scope->l();
    const Qt::LayoutDirection direction = l.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft;
    // Set on this widget and on the application, so that top-level windows without a direction of
    // their own follow the language too.
    setLayoutDirection(direction);
    if (qApp)
        QApplication::setLayoutDirection(direction);
    ErrorReport::Hooks hooks;
    hooks.navigator = _nav;
    hooks.host = _host;
    hooks.texts = _scope->texts();
    QPointer<TavloApp> self(this);
    // The hooks can be called after this widget is gone, hence the guarded pointer. The database
    // is read at the click, so a repair after a reopen gets the current one. The close and reopen
    // steps answer with a finished future if the widget disappears while the repair is under way.
    hooks.openRepair = [self](const ControlContext& ctx) {
        if (!self)
            return;
        openDataRepair(
            ctx, self->_settings.get(), self->_db.get(),
            [self] { return self ? self->closeDatabase() : QtFuture::makeReadyFuture(); },
            [self] { return self ? self->reopenDatabase() : QtFuture::makeReadyFuture(); });
    };
    hooks.openDeviceCheck = [](const ControlContext& ctx) { openDeviceCheck(ctx); };
    ErrorReport::setHooks(std::move(hooks));
    _bar->setTexts(_scope->texts());
    _gate->refresh();
}

void TavloApp::_themeChanged()
{
    quv::tavloTheme().applyTo(*qApp);
    _gate->refresh(true);
    // Widgets that paint themselves, such as the window frame, read their colours while painting
    // and need a repaint to pick up new ones. findChildren leaves out this widget, so it is
    // updated separately.
    for (QWidget* w : findChildren<QWidget*>())
        w->update();
    update();
}

void TavloApp::_showHeal()
{
    SafePrefsStore* store = SafePrefsStore::instance();
    if (!store || !_nav || !_host)
        return;
    const L& l = _scope->l();
    // The notice is queued only for a heal other than none, so whatever is not a restore means
    // that the settings started over.
    const QString text = store->heal() == PrefsHeal::restored
        ? inLang(l, "Settings were damaged: restored from the last copy",
            "ملف الإعدادات كان تالفاً: استُعيد من آخر نسخة")
        : inLang(l, "The settings file was damaged, so settings start over; your data is untouched",
            "ملف الإعدادات كان تالفاً فبدأت الإعدادات من جديد؛ بياناتك لم تُمس");
    auto* dialog = new QDialog(_nav);
    dialog->setObjectName(QStringLiteral("healNotice"));
    dialog->setWindowTitle(QStringLiteral("QUV Tavlo"));
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(new quv::QuvGlyph(0xE869, quv::C::accent(), 40), 0, Qt::AlignHCenter);
    auto* hint = new HintText(&l, text);
    hint->setObjectName(QStringLiteral("healText"));
    column->addWidget(hint);
    auto* ok = new QPushButton(inLang(l, "OK", "موافق"));
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setProperty("quvKind", QStringLiteral("filled"));
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(ok, 0, Qt::AlignTrailing);
    runDialog<int>(
        *_host, dialog, [](int code) { return code; }, 0);
}

// Leaves the closed object in _db. Until reopenDatabase succeeds, db() and the scope still hand it
// out.
QFuture<void> TavloApp::closeDatabase()
{
    return _db->close();
}

// The future ends when the new database is in use or the attempts are used up. If closeDatabase
// ran before, the close here is the second on the same object.
QFuture<void> TavloApp::reopenDatabase()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // A close that failed leaves the old object open: it stays in use.
    Flow(this,
        [promise](std::exception_ptr error) {
            // A failed close answers the caller with its error but does not emit startFailed, as
            // the start-failure page is not needed while the old database is open. An exception
            // alone does not end a QPromise; finish does.
            promise->setException(error);
            promise->finish();
        })
        .then([this] { return _db->close(); })
        .then([this, promise] { _attemptOpen(1, promise); })
        .start();
    return promise->future();
}

// Called with attempt 1 and, after a failure, with 2. If both probes fail, the log gets two lines,
// but the caller gets one answer, carrying the error of the second. The lambdas share the fresh
// object, which keeps it alive until its probe or its close is over.
void TavloApp::_attemptOpen(int attempt, std::shared_ptr<QPromise<void>> promise)
{
    std::shared_ptr<db::AppDatabase> fresh(db::AppDatabase::open().release());
    // The waits are the app's: once it is gone nothing runs and the reopen's answer is cancelled.
    // A probe that failed closes the fresh object, whatever its close gives, before the second
    // attempt or the answer.
    auto failed = [this, promise, fresh, attempt](std::exception_ptr error) {
        Diag::log(QStringLiteral("app"),
            QStringLiteral("reopen failed (attempt %1): %2")
                .arg(attempt)
                .arg(ErrorText::details(error, std::nullopt, true)));
        // The second attempt starts only after this close has ended, so two objects do not work on
        // the file at once.
        Flow(this, nullptr)
            .then([this, fresh] { return endOf(fresh->close(), this); })
            .then([this, promise, attempt, error] {
                if (attempt == 1) {
                    _attemptOpen(2, promise);
                    return;
                }
                promise->setException(error);
                promise->finish();
                // Comes last, after the promise has its answer: a receiver may put another page in
                // this widget's place, so nothing after it should use this widget.
                emit startFailed(error);
            })
            .start();
    };
    Flow(this, failed)
        .then([this, fresh] { return probeDatabase(*fresh, *_settings); })
        .then([this, promise, fresh] {
            // The old object is put aside before _db is overwritten. The scope still has a plain
            // pointer to it until setDb, and dropping the last owner here would leave that pointer
            // dangling.
            _retired.push_back(_db);
            _db = fresh;
            _scope->setDb(fresh.get());
            _rebuild();
            StartNotices::keptAside(fresh->keptAsideAtOpen());
            if (fresh->readOnlyAtOpen())
                StartNotices::readOnlyFile(fresh->path());
            // Finished only after the scope, the hooks and the gate have changed over, so whoever
            // waits for the reopen finds the new database everywhere.
            promise->finish();
        })
        .start();
}

QFuture<void> TavloApp::closeStep()
{
    QFuture<void> backup;
    // autoBackup may throw before it gives a future. That is treated as a backup that has ended,
    // so the steps below still run.
    try {
        backup = BackupService(_db.get()).autoBackup(
            _settings->backupDir(), _settings.get(), _settings->shopName());
    } catch (...) {
        backup = QtFuture::makeReadyFuture();
    }
    // Neither a backup nor a settings write that failed keeps the program from closing.
    QObject* app = QCoreApplication::instance();
    // Tied to the application object and not to this widget, so the waiting goes on if the widget
    // is destroyed meanwhile. The settings come second because the backup is handed them and may
    // still write to them.
    return Flow(app, nullptr)
        .then([backup, app] { return endOf(backup, app); })
        .then([app] {
            SafePrefsStore* store = SafePrefsStore::instance();
            return store ? endOf(store->settled(), app) : QtFuture::makeReadyFuture();
        })
        .start();
}

} // namespace tavlo
