/*
 * Checks the settings store and the database, reports the findings as marked lines, and offers
 * ways to replace a damaged database file. check() runs as a Flow whose verdict either ends the
 * run or leads to _offer(). The buttons made there ask for confirmation and end in _swap(), which
 * closes a live database, changes its file and opens it again, keeping the first failure for
 * display. _busy ties this together: while it is set the dialog cannot be closed and the choices
 * are disabled. _swapped records that the file was replaced and becomes the answer of
 * showDataRepair().
 */
#include "tavlo/ui/repair/data_repair_dialog.h"

#include "tavlo/core/flow.h"
#include "tavlo/core/format.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/core/when_finished.h"
#include "tavlo/db/app_database.h"
#include "tavlo/l10n/repair_texts.h"
#include "tavlo/services/backup_service.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/scroll_fit.h"
#include "tavlo/ui/repair/widget_backup_dialogs.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/symbols.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tavlo {

namespace RepairT = RepairTexts;

namespace {

constexpr char32_t repairTitleGlyph = 0xE3F3;
constexpr char32_t repairOkGlyph = 0xE86C;
constexpr char32_t repairFixedGlyph = 0xEF48;
constexpr char32_t repairBadGlyph = 0xE000;
constexpr char32_t repairInfoGlyph = 0xE88E;
constexpr char32_t repairNewestGlyph = 0xE8B3;
constexpr char32_t repairPickGlyph = 0xE2C8;
constexpr int repairContentWidth = 460;
constexpr int repairMarkSize = 20;

// The busy mark: a turning arc of 20 by 20 with a stroke of 2.
class RepairSpinner : public QWidget {
public:
    // Steps of 30 degrees each 60 ms make a full turn in 12 ticks, about 720 ms. The timer is a
    // member, so it ends with the widget when _redraw() replaces a busy line.
    explicit RepairSpinner(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(repairMarkSize, repairMarkSize);
        _timer.setInterval(60);
        QObject::connect(&_timer, &QTimer::timeout, this, [this] {
            _angle = (_angle + 30) % 360;
            update();
        });
        _timer.start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(quv::tavloTheme().scheme.primary, 2);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // drawArc() counts in sixteenths of a degree, counter-clockwise, so the negated angle
        // turns the arc clockwise. At _angle 30 it starts at −480 and spans 4320, three quarters
        // of a circle. The inset of 2 keeps the stroke inside the widget.
        p.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -_angle * 16, 270 * 16);
    }

private:
    QTimer _timer;
    int _angle = 0;
};

QWidget* repairMarkWidget(DataRepairDialog::Mark mark, QWidget* parent)
{
    const quv::QuvColorScheme& scheme = quv::tavloTheme().scheme;
    switch (mark) {
    case DataRepairDialog::Mark::busy:
        return new RepairSpinner(parent);
    case DataRepairDialog::Mark::ok:
        return new quv::QuvGlyph(repairOkGlyph, scheme.primary, repairMarkSize, parent);
    case DataRepairDialog::Mark::fixed:
        return new quv::QuvGlyph(repairFixedGlyph, QColor::fromRgba(0xFFEF6C00), repairMarkSize, parent);
    case DataRepairDialog::Mark::bad:
        return new quv::QuvGlyph(repairBadGlyph, scheme.error, repairMarkSize, parent);
    // info leaves the switch for the return at the end, which also covers a value outside the
    // enum, so the caller gets a widget in every case.
    case DataRepairDialog::Mark::info:
        break;
    }
    // A scheme without a valid variant colour falls back to onSurface, so the glyph is not drawn
    // with an invalid colour.
    const QColor muted = scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
    return new quv::QuvGlyph(repairInfoGlyph, muted, repairMarkSize, parent);
}

} // namespace

// Ties a reported line to the row that displays it. It is held by shared pointer so that a later
// step of a Flow can change the line it added earlier.
struct DataRepairDialog::Shown {
    Line line;
    // Null until the first _redraw(), which then appends a row; once set, the row is replaced in
    // its place.
    QWidget* row = nullptr;
};

// `database` may be null, meaning that only a file is at hand. _live records this once, so a
// database that was given but has gone since (_live true, _db null) can still be told from a bare
// file. `close` and `reopen` may be empty too; _swap() tests both before calling them.
DataRepairDialog::DataRepairDialog(const ControlContext& ctx, Settings* settings, db::AppDatabase* database,
    Step close, Step reopen, QWidget* parent)
    : QDialog(parent)
    , _ctx(ctx)
    , _settings(settings)
    , _db(database)
    , _live(database != nullptr)
    , _close(std::move(close))
    , _reopen(std::move(reopen))
{
    setObjectName(QStringLiteral("dataRepair"));
    setWindowTitle(_t(RepairT::title));
    setModal(true);
    // Set before _files is built from _ctx, so that the context it is given already names this
    // dialog as the screen.
    _ctx.screen = this;
    _files = std::make_unique<WidgetBackupDialogs>(_ctx);

    auto* column = new QVBoxLayout(this);
    auto* titleRow = new QHBoxLayout();
    titleRow->addWidget(new quv::QuvGlyph(repairTitleGlyph, quv::tavloTheme().scheme.onSurface, 24, this));
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("repairTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    title->setFont(titleFont);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    auto* content = new QWidget();
    content->setFixedWidth(repairContentWidth);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    _lineColumn = new QVBoxLayout();
    _lineColumn->setSpacing(0);
    contentColumn->addLayout(_lineColumn);
    _choices = new QWidget(content);
    _choices->setObjectName(QStringLiteral("repairChoices"));
    _choices->hide();
    contentColumn->addWidget(_choices);
    contentColumn->addStretch(1);
    _area = new QScrollArea(this);
    _area->setFrameShape(QFrame::NoFrame);
    _area->setWidgetResizable(true);
    _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _area->setWidget(content);
    // The content is fixed at 460, so a minimum of 480 leaves 20 beside it for the vertical scroll
    // bar; the horizontal bar is switched off and could not reach a hidden edge.
    _area->setMinimumWidth(repairContentWidth + 20);
    column->addWidget(_area, 1);

    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    _closeButton = new QPushButton(_t(RepairT::close), this);
    _closeButton->setObjectName(QStringLiteral("repairClose"));
    _closeButton->setProperty("quvKind", QStringLiteral("text"));
    _closeButton->setAutoDefault(false);
    connect(_closeButton, &QPushButton::clicked, this, [this] {
        if (!_busy)
            done(_swapped ? QDialog::Accepted : QDialog::Rejected);
    });
    actions->addWidget(_closeButton);
    column->addLayout(actions);
    // Comes last because it uses _closeButton. The dialog starts out busy, so it cannot be closed
    // in the gap between being shown and the start of check().
    _setBusy(true);
}

DataRepairDialog::~DataRepairDialog() = default;

// English needs a catalogue that says so; without a catalogue the Arabic text is used.
// Placeholders are filled only when arguments are passed.
QString DataRepairDialog::_t(const UiText& text, const QStringList& args) const
{
    const QStringView inForce = _ctx.l && _ctx.l->isEnglish() ? text.en : text.ar;
    return args.isEmpty() ? inForce.toString() : fillArgs(inForce, args);
}

// Returns copies, so a later change of mark or text does not reach a list taken earlier. The
// detail is the full text, not the shortened one the row shows.
std::vector<DataRepairDialog::Line> DataRepairDialog::lines() const
{
    std::vector<Line> out;
    for (const auto& shown : _lines)
        out.push_back(shown->line);
    return out;
}

// A dialog can be shown more than once, for instance after being hidden; _started keeps that from
// starting a second check.
void DataRepairDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (_started)
        return;
    _started = true;
    // After the first frame.
    QTimer::singleShot(0, this, [this] { check(); });
}

// QDialog also sends a window close through here. Doing nothing while busy leaves the dialog
// visible, and the close event is then ignored.
void DataRepairDialog::reject()
{
    // Escape closes like "Close", never in the middle of a step.
    if (!_busy)
        done(_swapped ? QDialog::Accepted : QDialog::Rejected);
}

// idle() is emitted on each call with false, even when the dialog was not busy before. Buttons
// created later are not reached from here, so _offer() sets their state itself.
void DataRepairDialog::_setBusy(bool busy)
{
    _busy = busy;
    _closeButton->setEnabled(!busy);
    for (QPushButton* button : _choiceButtons)
        button->setEnabled(!busy);
    if (!busy)
        emit idle();
}

// The returned handle is how a line is updated: change its mark, text or detail, then call
// _redraw(), as nothing shows before that.
std::shared_ptr<DataRepairDialog::Shown> DataRepairDialog::_add(Mark mark, const QString& text)
{
    auto shown = std::make_shared<Shown>();
    shown->line = { mark, text, QString() };
    _lines.push_back(shown);
    _redraw(shown);
    return shown;
}

// Builds the whole row anew from the line's data instead of altering the old widgets, since the
// mark may change from a spinner to a glyph and the detail may appear only later.
void DataRepairDialog::_redraw(const std::shared_ptr<Shown>& shown)
{
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("repairLine"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(10);
    layout->addWidget(repairMarkWidget(shown->line.mark, row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(new HintText(_ctx.l, shown->line.text, {}, row));
    if (!shown->line.detail.isEmpty()) {
        auto* detail = new QLabel(row);
        detail->setObjectName(QStringLiteral("repairDetail"));
        QStringList detailLines = shown->line.detail.split(u'\n');
        // Seven lines of detail become the first four, with an ellipsis at the end of the fourth;
        // exactly four stay untouched.
        if (detailLines.size() > 4) {
            detailLines = detailLines.mid(0, 4);
            detailLines.last() += QChar(0x2026);
        }
        detail->setText(detailLines.join(u'\n'));
        detail->setLayoutDirection(Qt::LeftToRight);
        detail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        detail->setWordWrap(true);
        QFont small = detail->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        detail->setFont(small);
        texts->addWidget(detail);
    }
    layout->addLayout(texts, 1);
    if (shown->row) {
        // The old row's layout item is ours to delete; the row goes with deleteLater.
        delete _lineColumn->replaceWidget(shown->row, row);
        shown->row->deleteLater();
    } else {
        _lineColumn->addWidget(row);
    }
    // Assigned only after the old row has been taken out above, as that step still needs the old
    // pointer.
    shown->row = row;
    _fit();
}

void DataRepairDialog::_fit()
{
    // Lines and choices come after the dialog is shown: it grows to show them (up to half the
    // screen, beyond which the list scrolls), never hiding the choices below a list of two lines.
    const QScreen* shownOn = screen();
    // With 1000 pixels of available height the limit is 500. Without a screen QWIDGETSIZE_MAX
    // stands for no limit.
    fitScrollToContent(_area, shownOn ? shownOn->availableGeometry().height() / 2 : QWIDGETSIZE_MAX);
}

// Queues the settings steps only if there is a store, then the database check, its verdict and,
// for a damaged file, the search for a backup. The steps run later, so what they share lives in
// `run` and not in local variables.
void DataRepairDialog::check()
{
    _setBusy(true);
    struct Checking {
        bool fixed = false;
        std::shared_ptr<Shown> line;
    };
    // `line` is the busy line of the step under way: the settings step sets it first and the
    // database step then points it at its own line. `fixed` adds up over the settings steps and
    // decides the closing message.
    auto run = std::make_shared<Checking>();
    Flow flow(this, [this](std::exception_ptr error) { _failed(error); });
    if (SafePrefsStore* store = SafePrefsStore::instance()) {
        flow.then([this, store, run] {
                // Reports what the store already went through before this dialog. The note that
                // the data is untouched is joined only to the "started over" text, because + binds
                // tighter than the conditional.
                if (store->heal() != PrefsHeal::none) {
                    _add(Mark::fixed,
                        store->heal() == PrefsHeal::restored ? _t(RepairT::settingsRestored)
                                                             : _t(RepairT::settingsStartedOver)
                                + QStringLiteral(". ") + _t(RepairT::dataUntouched));
                    run->fixed = true;
                }
                run->line = _add(Mark::busy, _t(RepairT::checkingSettings));
                return store->repairOnDisk();
            })
            .then([this, run](bool rewrote) {
                run->line->line.mark = rewrote ? Mark::fixed : Mark::ok;
                run->line->line.text = _t(rewrote ? RepairT::settingsRewritten : RepairT::settingsSound);
                _redraw(run->line);
                // Kept true once set: a settings file healed earlier still counts as fixed when
                // the rewrite now finds nothing to do.
                run->fixed = run->fixed || rewrote;
            });
    }
    auto judged = [this, run](const DbCheck& check) {
        Shown& line = *run->line;
        switch (check.health) {
        case DbHealth::ok:
            line.line.mark = Mark::ok;
            line.line.text = _t(RepairT::databaseSound);
            break;
        case DbHealth::none:
            line.line.mark = Mark::info;
            line.line.text = _t(RepairT::databaseNone);
            break;
        case DbHealth::damaged:
            line.line.mark = Mark::bad;
            line.line.text = _t(RepairT::databaseDamaged);
            break;
        }
        line.line.detail = check.detail;
        _redraw(run->line);
        _damaged = check.health == DbHealth::damaged;
        // The work a log set aside at this run's open may hold is offered back whatever the check.
        _lastWork = DataRepair::lastWork(_db ? _db->keptAsideAtOpen() : QString());
        if (_lastWork)
            _add(
                Mark::info, _t(RepairT::lastWorkKept, { ltrIsolate(QFileInfo(_lastWork->path).fileName()) }));
        // A sound database with kept work stops here with the choice on screen. _offer() runs
        // while still busy, so its buttons start disabled and _setBusy(false) enables them.
        // Throwing Finish ends the flow, so `offered` does not run and no backup is searched.
        if (!_damaged && _lastWork) {
            _offer();
            _setBusy(false);
            throw Flow::Finish();
        }
        // Reached with a sound or absent database and no kept work: there is nothing to choose, so
        // the closing line is added and the flow ends.
        if (check.health != DbHealth::damaged) {
            _nothingFixed = !run->fixed;
            _finish();
            _setBusy(false);
            throw Flow::Finish();
        }
        // Only a damaged database gets this far. An empty result is not an error: _offer() then
        // says that there is no good backup.
        return DataRepair::newestUsable(_settings ? _settings->backupDir() : QString());
    };
    auto offered = [this](const std::optional<RestoreChoice>& newest) {
        _newest = newest;
        _offer();
        _setBusy(false);
    };
    // The live database is checked on its worker; a closed one or a file is judged at once.
    if (_live && _db) {
        // _db is tested again inside the step because the settings steps run in between and the
        // database may be gone by then. It is then reported as damaged, with the reason as detail.
        flow.then([this, run] {
                run->line = _add(Mark::busy, _t(RepairT::checkingDatabase));
                return _db ? DataRepair::checkLive(*_db)
                           : QtFuture::makeReadyFuture(
                               DbCheck { DbHealth::damaged, QStringLiteral("The database is closed") });
            })
            .then(judged)
            .then(offered);
    } else {
        // Also taken when a database was given but _db is already null. The file is not examined
        // in that case; checkFile() is for a dialog that was created without a database.
        flow.then([this, run] {
                run->line = _add(Mark::busy, _t(RepairT::checkingDatabase));
                return _live ? DbCheck { DbHealth::damaged, QStringLiteral("The database is closed") }
                             : DataRepair::checkFile(db::AppDatabase::databaseFile());
            })
            .then(judged)
            .then(offered);
    }
    _start(flow);
}

void DataRepairDialog::_start(Flow& flow)
{
    // A failure is shown; a wait that ended without an answer failed nowhere: nothing to show,
    // the dialog is free. A flow done has freed it itself.
    flow.finally([this](FlowBase::Ending how) {
        if (how == FlowBase::Ending::stopped)
            _setBusy(false);
    });
    flow.start();
}

// "Nothing damaged" needs both that no fix was made and that the dialog had no live database;
// otherwise the line says that the repair is complete.
void DataRepairDialog::_finish()
{
    if (_nothingFixed && !_live)
        _add(Mark::info, _t(RepairT::nothingDamaged));
    else
        _add(Mark::ok, _t(RepairT::repairComplete));
}

// The choices are left as they are, so after a failed swap they become usable again and another
// one can be tried.
void DataRepairDialog::_failed(std::exception_ptr error)
{
    _add(Mark::bad, _t(RepairT::couldNotFinish, { errorMessage(error) }));
    _setBusy(false);
}

// Fills the choices from _lastWork, _damaged and _newest, so these must be set before the call.
// With a damaged database the last work comes first, followed by the newest backup or a note that
// there is none, then picking a file and starting empty.
void DataRepairDialog::_offer()
{
    _offered = true;
    _choiceButtons.clear();
    // A widget can hold only one layout, so the old one must go before the new QVBoxLayout is set.
    // On the first call there is none, and deleting null does nothing.
    delete _choices->layout();
    for (QObject* child : _choices->children())
        delete child;
    auto* column = new QVBoxLayout(_choices);
    column->setContentsMargins(0, 8, 0, 0);
    auto* divider = new QFrame(_choices);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    const quv::QuvColorScheme& scheme = quv::tavloTheme().scheme;
    if (_lastWork) {
        auto* work = new QPushButton(quv::QuvSymbols::icon(repairNewestGlyph, scheme.onPrimary),
            _t(RepairT::restoreLastWork), _choices);
        work->setObjectName(QStringLiteral("repairLastWork"));
        work->setProperty("quvKind", QStringLiteral("filled"));
        connect(work, &QPushButton::clicked, this, [this] { _restoreLastWork(); });
        column->addWidget(work);
        _choiceButtons.append(work);
    }
    // A sound database is offered its last work only: nothing else replaces a file that works.
    if (!_damaged) {
        _choices->show();
        _fit();
        for (QPushButton* button : _choiceButtons)
            button->setEnabled(!_busy);
        return;
    }
    if (!_newest) {
        auto* none = new QLabel(_t(RepairT::noGoodBackup), _choices);
        none->setObjectName(QStringLiteral("repairNoBackup"));
        none->setWordWrap(true);
        column->addWidget(none);
    } else {
        auto* newest = new QPushButton(_choices);
        newest->setObjectName(QStringLiteral("repairRestoreNewest"));
        newest->setProperty("quvKind", QStringLiteral("filled"));
        // The button shows two lines with a glyph, which its own text and icon cannot do, so
        // labels are laid out inside it. They let the mouse through, otherwise a click on the text
        // would not reach the button.
        auto* inside = new QHBoxLayout(newest);
        inside->setContentsMargins(16, 8, 16, 8);
        inside->addWidget(new quv::QuvGlyph(repairNewestGlyph, scheme.onPrimary, 20, newest));
        auto* two = new QVBoxLayout();
        two->setSpacing(2);
        auto* label = new QLabel(_t(RepairT::restoreNewest), newest);
        label->setAlignment(Qt::AlignCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onPrimary.name()));
        auto* date = new QLabel(ltrIsolate(Fmt::dateTime(_newest->time)), newest);
        date->setObjectName(QStringLiteral("repairNewestDate"));
        date->setAlignment(Qt::AlignCenter);
        date->setLayoutDirection(Qt::LeftToRight);
        date->setAttribute(Qt::WA_TransparentForMouseEvents);
        date->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onPrimary.name()));
        QFont dateFont = date->font();
        dateFont.setPointSizeF(12.5 * 0.75);
        date->setFont(dateFont);
        two->addWidget(label);
        two->addWidget(date);
        inside->addLayout(two, 1);
        // A push button works out its size from its own text and icon, both empty here, so the
        // height has to come from the inner layout.
        newest->setMinimumHeight(inside->sizeHint().height());
        // Copied for the click: the button restores the backup whose date it shows, even if
        // _newest is changed afterwards.
        const RestoreChoice choice = *_newest;
        connect(
            newest, &QPushButton::clicked, this, [this, choice] { _restoreFrom(choice.path, choice.time); });
        column->addWidget(newest);
        _choiceButtons.append(newest);
    }
    auto* pick = new QPushButton(
        quv::QuvSymbols::icon(repairPickGlyph, scheme.primary), _t(RepairT::restoreFromFile), _choices);
    pick->setObjectName(QStringLiteral("repairPick"));
    pick->setProperty("quvKind", QStringLiteral("outlined"));
    connect(pick, &QPushButton::clicked, this, [this] { _pick(); });
    column->addWidget(pick);
    _choiceButtons.append(pick);
    auto* empty = new QPushButton(_t(RepairT::startEmpty), _choices);
    empty->setObjectName(QStringLiteral("repairEmpty"));
    empty->setProperty("quvKind", QStringLiteral("text"));
    empty->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.error.name()));
    connect(empty, &QPushButton::clicked, this, [this] { _empty(); });
    column->addWidget(empty);
    _choiceButtons.append(empty);
    auto* hint = new HintText(_ctx.l, _t(RepairT::damagedKept), {}, _choices);
    hint->setObjectName(QStringLiteral("repairKeptHint"));
    column->addWidget(hint);
    _choices->show();
    _fit();
    for (QPushButton* button : _choiceButtons)
        button->setEnabled(!_busy);
}

QFuture<bool> DataRepairDialog::_confirm(const QString& text)
{
    ControlContext ctx = _ctx;
    ctx.screen = this;
    return confirm(ctx, text);
}

// The date is formatted once, so the question and the closing line name the same time. The dialog
// is not busy while the question is open; that starts in _swap().
void DataRepairDialog::_restoreFrom(const QString& path, const QDateTime& time)
{
    const QString date = ltrIsolate(Fmt::dateTime(time));
    // The waits of the choices are the dialog's: nothing runs once it is gone.
    Flow(this, [this](std::exception_ptr error) { _failed(error); })
        .ask([this, date] { return _confirm(_t(RepairT::replaceWithCopy, { date })); })
        .then([this, path, date] {
            _swap([path] { return DataRepair::restore(path); }, _t(RepairT::restoredFromCopy, { date }));
        })
        .start();
}

void DataRepairDialog::_restoreLastWork()
{
    if (!_lastWork)
        return;
    // The steps run after this function has returned, so they work on a copy and not on _lastWork,
    // which another check() would overwrite.
    const RestoreChoice work = *_lastWork;
    const QString date = ltrIsolate(Fmt::dateTime(work.time));
    Flow(this, [this](std::exception_ptr error) { _failed(error); })
        .ask([this, date] { return _confirm(_t(RepairT::replaceWithLastWork, { date })); })
        .then([this, work, date] {
            _swap([path = work.path] { return DataRepair::restore(path); },
                _t(RepairT::lastWorkRestored, { date }));
        })
        .start();
}

void DataRepairDialog::_pick()
{
    Flow(this, [this](std::exception_ptr error) { _failed(error); })
        .then([this] { return BackupService::pickBackupFile(*_files); })
        .then([this](const std::optional<QString>& path) {
            // No path means that no file was chosen: the dialog stays as it was, without a line.
            if (!path)
                return;
            _setBusy(true);
            // A sound file whose own log does not go into it is refused saying why.
            QString why;
            bool good = false;
            // checkUsable() reports a bad file by throwing. Only RestoreLogError brings a reason
            // to show; after anything else `why` stays empty and the line appears without detail.
            // Caught here, a bad file does not end in _failed().
            try {
                DataRepair::checkUsable(*path);
                good = true;
            } catch (const RestoreLogError& e) {
                why = e.message();
            } catch (...) {
            }
            _setBusy(false);
            if (good) {
                // A picked file comes without a recorded time, so its modification time supplies
                // the date for the question and the closing line.
                _restoreFrom(*path, QFileInfo(*path).lastModified());
                return;
            }
            const auto line = _add(Mark::bad, _t(RepairT::notUsable));
            if (!why.isEmpty()) {
                line->line.detail = why;
                _redraw(line);
            }
        })
        .start();
}

void DataRepairDialog::_empty()
{
    Flow(this, [this](std::exception_ptr error) { _failed(error); })
        .ask([this] { return _confirm(_t(RepairT::askStartEmpty)); })
        .then([this] { _swap([] { return DataRepair::startEmpty(); }, _t(RepairT::startedEmpty)); })
        .start();
}

namespace {

// The failure of `work` (none when it went well) as the answer of a future that does not fail:
// a swap reopens the file whatever happened before. Its wait is the application's.
QFuture<std::exception_ptr> settled(const std::function<QFuture<void>()>& work)
{
    // `work` can fail in two ways: by throwing before it returns a future, caught here, or through
    // the future itself, caught in the continuation below.
    QFuture<void> running;
    try {
        running = work();
    } catch (...) {
        return QtFuture::makeReadyFuture(std::current_exception());
    }
    return thenOn(running, QCoreApplication::instance(), [](QFuture<void> done) {
        try {
            // Called for its side effect: waitForFinished() rethrows the exception stored in the
            // future, which is how the failure is picked up.
            done.waitForFinished();
        } catch (...) {
            return std::current_exception();
        }
        return std::exception_ptr();
    });
}

} // namespace

// Replaces the database file by `action`. With a live database the order is close, action, reopen.
// If the close fails, the action is skipped; if the action fails, the reopen still runs. Both
// failures are held as values until the reopen is over and only then thrown.
void DataRepairDialog::_swap(Step action, const QString& doneText)
{
    _setBusy(true);
    QPointer<DataRepairDialog> self(this);
    // Shared by success (null) and failure. The flow can outlive the dialog, so `self` is tested
    // before anything is touched.
    auto ended = [self, doneText](std::exception_ptr error) {
        if (!self)
            return;
        if (error) {
            self->_failed(error);
            return;
        }
        if (self->_settings)
            DataRepair::dropUndoPoints(*self->_settings);
        // From now on closing the dialog gives Accepted and swapped() tells the caller that the
        // file is a different one.
        self->_swapped = true;
        self->_offered = false;
        self->_choices->hide();
        self->_add(Mark::fixed, doneText);
        self->_finish();
        self->_setBusy(false);
    };
    Step close = _close;
    // A database given without its close is still closed before its file changes.
    if (_live && !close && _db) {
        QPointer<db::AppDatabase> database = _db;
        // The pointer is tested when the close runs, not now: a database deleted in the meantime
        // counts as closed.
        close = [database] { return database ? database->close() : QtFuture::makeReadyFuture(); };
    }
    // The swap is the application's, not the dialog's: the file is reopened even when the dialog
    // went meanwhile. Its first failure is the one shown.
    auto first = std::make_shared<std::exception_ptr>();
    // If the action fails and the reopen then fails too, the action's error is the one shown; the
    // reopen's own error appears only when nothing failed before it.
    Flow flow(QCoreApplication::instance(),
        [ended, first](std::exception_ptr error) { ended(*first ? *first : error); });
    // Without a live database, or with no way to close one, the action runs alone. Its failure
    // goes straight to the handler above, with `first` still null.
    if (!_live || !close) {
        flow.then([action] { return action(); });
    } else {
        flow.then([close] { return settled(close); })
            .then([action, first](std::exception_ptr closed) {
                *first = closed;
                // After a failed close the file may still be in use, so the action is skipped. The
                // null result stands for "no new failure" and leaves `first` as it is.
                return closed ? QtFuture::makeReadyFuture(std::exception_ptr()) : settled(action);
            })
            .then([first](std::exception_ptr acted) {
                if (!*first)
                    *first = acted;
            })
            .then([reopen = _reopen] { return reopen ? reopen() : QtFuture::makeReadyFuture(); })
            .then([first] {
                // Turns the stored failure back into an exception, so the success step queued
                // below does not run.
                if (*first)
                    std::rethrow_exception(*first);
            });
    }
    // Queued last for both branches, so it is reached only when no earlier step threw.
    flow.then([ended] { ended(nullptr); }).start();
}

// Answers whether the database file was replaced. A context that is not shown or has no host gives
// false at once, without creating a dialog.
QFuture<bool> showDataRepair(const ControlContext& ctx, Settings* settings, db::AppDatabase* database,
    DataRepairDialog::Step close, DataRepairDialog::Step reopen)
{
    if (!ctx.shown() || !ctx.host)
        return QtFuture::makeReadyFuture(false);
    auto* dialog
        = new DataRepairDialog(ctx, settings, database, std::move(close), std::move(reopen), ctx.screen);
    // The dialog's result code is ignored; swapped() is read from the dialog itself.
    return runDialog<bool>(
        *ctx.host, dialog, [dialog](int) { return dialog->swapped(); }, false);
}

} // namespace tavlo
