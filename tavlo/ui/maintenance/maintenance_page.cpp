/*
 * Checks the database, lists what it finds in one folding section per kind, and starts the
 * repairs, the FIFO run and the undo of the last repair. The long actions run as flows made by
 * `_action`, which lets one at a time hold the page busy and releases it at the end. A check
 * leaves its result in `_report`, from which `_renderSections` rebuilds the sections, while
 * `_render` carries the busy, progress and undo state to the widgets. A fix checks the data again
 * inside its own flow, and so does a FIFO run when a report is shown. The sections' widgets are
 * found by object names built from the kind's name.
 */
#include "tavlo/ui/maintenance/maintenance_page.h"

#include "quv_ui/src/flow_layout.h"
#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/fifo_engine.h"
#include "tavlo/db/health/health_db.h"
#include "tavlo/db/item_view.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/l10n/maintenance_texts.h"
#include "tavlo/services/error_text_kind.h"
#include "tavlo/services/maintenance.h"
#include "tavlo/services/maintenance_undo.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/undo_restore.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/text_share.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/fold/fold_host.h"
#include "tavlo/ui/fold/fold_section.h"
#include "tavlo/ui/maintenance/finding_list.h"
#include "tavlo/ui/maintenance/maintenance_texts.h"
#include "tavlo/ui/routes/doc_routes.h"
#include "tavlo/ui/routes/shell_routes.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/tavlo_app.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <array>

namespace tavlo {

namespace {

constexpr char32_t copyGlyph = 58092;
constexpr char32_t scanGlyph = 61637;
constexpr char32_t fifoGlyph = 59999;
constexpr char32_t repairDataGlyph = 58355;
constexpr char32_t undoGlyph = 57702;
constexpr char32_t clearGlyph = 61302;
constexpr char32_t warningGlyph = 61522;
constexpr char32_t repairGlyph = 59497;

// Makes a button without a parent; the layout it is put in adopts it. A glyph of 0 means no icon
// and an empty key no object name.
QPushButton* actionButton(const QString& text, const QString& kind, char32_t glyph, const QString& key)
{
    auto* button = new QPushButton(text);
    button->setProperty("quvKind", kind);
    if (!key.isEmpty())
        button->setObjectName(key);
    if (glyph) {
        const QColor ink = kind == QStringLiteral("filled") ? quv::C::onAccent() : quv::C::accent();
        button->setIcon(quv::QuvSymbols::icon(glyph, ink));
        button->setIconSize(QSize(18, 18));
    }
    return button;
}

// The undo glyph turns back against the reading direction.
QIcon mirroredIcon(char32_t glyph, const QColor& ink, Qt::LayoutDirection direction)
{
    QPixmap pixmap = quv::QuvSymbols::pixmap(glyph, ink, 18, 2.0);
    if (direction == Qt::RightToLeft)
        pixmap = QPixmap::fromImage(pixmap.toImage().mirrored(true, false));
    // Set after the mirroring, so that both directions end with the same ratio and the icon keeps
    // its size.
    pixmap.setDevicePixelRatio(2.0);
    return QIcon(pixmap);
}

} // namespace

// Builds the fixed widgets once; later only the contents of `_sections` are replaced. `_render`
// touches the buttons, the progress widgets and `_sections` without a null test, so it comes last.
MaintenancePage::MaintenancePage(QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("maintenancePage"));
    const L& texts = l();

    auto* inner = new QWidget;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new FoldHost(QStringLiteral("maintenance"), inner));
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _copy = new QToolButton;
    _copy->setObjectName(QStringLiteral("mntCopy"));
    _copy->setToolTip(MntTexts::copyReport.of(texts));
    _copy->setAccessibleName(MntTexts::copyReport.of(texts));
    _copy->setIconSize(QSize(24, 24));
    _copy->setAutoRaise(true);
    connect(_copy, &QToolButton::clicked, this, &MaintenancePage::_copyReport);
    _bar = new quv::QuvAppBar(MntTexts::title.of(texts), quv::QuvAppBarOptions().withActions({ _copy }));
    // The icon waits for the bar, whose foreground gives its colour, while the bar in turn takes
    // the button in its constructor.
    _copy->setIcon(quv::QuvSymbols::icon(copyGlyph, _bar->foreground()));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);

    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("mntScroll"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("mntContent"));
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(16, 12, 16, 16);
    body->setSpacing(10);
    area->setWidget(content);
    column->addWidget(area, 1);

    body->addWidget(new HintText(&texts, UiTexts::mntHint.of(texts), QStringLiteral("mntHint")));

    auto* buttons = new QWidget;
    auto* flow = new quv::FlowLayout(buttons, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    _scanButton = actionButton(
        MntTexts::checkData.of(texts), QStringLiteral("filled"), scanGlyph, QStringLiteral("mntScan"));
    _fifoButton = actionButton(
        MntTexts::applyFifo.of(texts), QStringLiteral("outlined"), fifoGlyph, QStringLiteral("mntFifo"));
    _repairButton = actionButton(MntTexts::repairData.of(texts), QStringLiteral("outlined"), repairDataGlyph,
        QStringLiteral("mntRepairData"));
    // Made without a glyph because `actionButton` cannot mirror one; the icon follows from the
    // language of the texts.
    _undoButton
        = actionButton(MntTexts::undoLast.of(texts), QStringLiteral("text"), 0, QStringLiteral("mntUndo"));
    _undoButton->setIcon(
        mirroredIcon(undoGlyph, quv::C::accent(), texts.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft));
    _undoButton->setIconSize(QSize(18, 18));
    for (QPushButton* b : { _scanButton, _fifoButton, _repairButton, _undoButton })
        flow->addWidget(b);
    connect(_scanButton, &QPushButton::clicked, this, &MaintenancePage::_scan);
    connect(_fifoButton, &QPushButton::clicked, this, &MaintenancePage::_applyFifo);
    connect(_repairButton, &QPushButton::clicked, this, &MaintenancePage::_repair);
    connect(_undoButton, &QPushButton::clicked, this, &MaintenancePage::_undoLast);
    body->addWidget(buttons);

    body->addWidget(new HintText(&texts, UiTexts::mntFifoHint.of(texts), QStringLiteral("mntFifoHint")));

    _busyText = new QLabel;
    _busyText->setObjectName(QStringLiteral("mntBusyLabel"));
    ThemeText::labelSmall().applyTo(_busyText);
    body->addWidget(_busyText);
    _bar2 = new QProgressBar;
    _bar2->setObjectName(QStringLiteral("mntProgress"));
    _bar2->setTextVisible(false);
    _bar2->setFixedHeight(4);
    body->addWidget(_bar2);

    _sections = new QWidget;
    _sections->setObjectName(QStringLiteral("mntSections"));
    _sectionColumn = new QVBoxLayout(_sections);
    _sectionColumn->setContentsMargins(0, 0, 0, 0);
    _sectionColumn->setSpacing(8);
    body->addWidget(_sections);
    body->addStretch(1);

    // A replaced database file: what is shown belongs to the old one until the next check.
    connect(&AppScope::of(this), &AppScope::databaseChanged, this, [this] { _loadUndo(); });
    _render();
}

MaintenancePage::~MaintenancePage() = default;

// The check starts by itself on the first load only. A later load asks whether an undo is pending
// and leaves the shown report alone.
void MaintenancePage::load()
{
    _loadUndo();
    if (!_scannedOnce) {
        _scannedOnce = true;
        _scan();
    }
}

void MaintenancePage::_setProgress(double value)
{
    // Values outside 0 to 1 are pulled in, so 1.2 counts as 1. Once a value is set the bar shows a
    // measured share; until then it only shows that work goes on.
    _progress = std::clamp(value, 0.0, 1.0);
    _render();
}

// Returns a flow that has not been started: the caller adds its steps and calls `start`. Steps
// added by `before`, such as a confirmation, run while the page is not yet busy, so cancelling one
// leaves no busy state to undo. `taken` records whether this flow has claimed the page; it is
// shared because the error handler, the claim and the end each need it.
Flow MaintenancePage::_action(const QString& label, const std::function<void(Flow&)>& before)
{
    QPointer<MaintenancePage> self(this);
    auto taken = std::make_shared<bool>(false);
    // Once busy, not the page's route: an action's failure is told with its name before it.
    Flow flow(this, [self, label, taken](std::exception_ptr error) {
        if (!self)
            return;
        if (*taken)
            ContextX::snackError(self, error, label);
        else
            self->failed(error);
    });
    if (before)
        before(flow);
    // The claim. Busy is tested here again even if the caller did so before, since another action
    // may have started while a question was open.
    flow.onlyIf([self, label, taken] {
            if (self->_busy)
                return false;
            *taken = true;
            self->_busy = true;
            self->_busyLabel = label;
            self->_progress.reset();
            self->_render();
            return true;
        })
        .finally([self, taken] {
            // A flow that was refused or cancelled before its claim must not clear the busy state
            // of the one that holds it.
            if (!*taken)
                return;
            self->_busy = false;
            self->_progress.reset();
            self->_render();
            // The action may have made or used up an undo, so the button's state is asked for
            // again.
            self->_loadUndo();
        });
    return flow;
}

// Makes the callback that a long job calls with its share done, from whatever thread it runs on.
// The page is looked at only in the queued part, on the UI thread.
MaintenancePage::Progress MaintenancePage::_progressOf()
{
    QPointer<MaintenancePage> self(this);
    // The FIFO run reports from the database worker: the value crosses to the UI thread.
    return [self](double value) {
        // Queued on the application object, which is there even if the page has gone by then. A
        // value that arrives after the work has ended finds `_busy` false and is dropped.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, value] {
                if (self && self->_busy)
                    self->_setProgress(value);
            },
            Qt::QueuedConnection);
    };
}

// Uses the plain `flow()` and not `_action`: the end of an action calls this method, so going
// through `_action` would start an endless round, and would lock the buttons for a mere look at
// the settings.
void MaintenancePage::_loadUndo()
{
    QPointer<MaintenancePage> self(this);
    flow()
        .then([self] { return MntUndo::pending(self->settings()); })
        .then([self](bool pending) {
            // Redraws only on a change.
            if (pending != self->_undoPending) {
                self->_undoPending = pending;
                self->_render();
            }
        })
        .start();
}

// Needs no busy test of its own, because the claim in `_action` refuses a second run. `_open` and
// `load` rely on that when they call it.
void MaintenancePage::_scan()
{
    QPointer<MaintenancePage> self(this);
    _action(MntTexts::checkData.of(l()))
        .then([self, progress = _progressOf()] {
            return Maintenance(self->db()).scan(self->settings(), progress);
        })
        .then([self](MntReport report) { self->_show(std::move(report)); })
        .start();
}

// Takes in the result of a check the user asked for or that followed an editor. Forgetting
// `_expanded` brings long lists back to their first `cut` rows; `_checkAgain` keeps it, so a
// repair does not fold up what was opened.
void MaintenancePage::_show(MntReport report)
{
    _report = std::move(report);
    _expanded.clear();
    _renderSections();
}

// The number in a section's heading. For two kinds the report carries its own totals, which need
// not equal the number of issues listed, so the heading may differ from the rows below it. The
// other kinds are counted from the issues.
int MaintenancePage::_count(MntKind kind) const
{
    if (!_report)
        return 0;
    if (kind == MntKind::fifoCost)
        return int(_report->fifoLines);
    if (kind == MntKind::pictureBig)
        return int(_report->bigPictures);
    return int(std::count_if(_report->issues.begin(), _report->issues.end(),
        [kind](const MntIssue& i) { return i.kind == kind; }));
}

// Counts the findings that carry something to repair with. `_kindSection` uses it to decide on the
// repair button and `_fix` to decide whether to begin, so the two agree.
int MaintenancePage::_payloadCount(MntKind kind) const
{
    if (!_report)
        return 0;
    return int(std::count_if(_report->issues.begin(), _report->issues.end(),
        [kind](const MntIssue& i) { return i.kind == kind && i.hasPayload(); }));
}

// Adds the check to the caller's flow, to be called after the repairing steps and before `start`.
// As part of the same flow it runs under the same claim and its failure is told under the action's
// name. It passes no progress, so the bar stays where the action left it.
void MaintenancePage::_checkAgain(Flow& flow)
{
    QPointer<MaintenancePage> self(this);
    flow.then([self] { return Maintenance(self->db()).scan(self->settings()); })
        .then([self](MntReport report) {
            self->_report = std::move(report);
            self->_renderSections();
        });
}

void MaintenancePage::_fix(MntKind kind)
{
    if (!_report || _busy)
        return;
    const int withPayload = _payloadCount(kind);
    if (withPayload == 0)
        return;
    // The number in the question. With five findings of which three have a payload it is 3, but
    // for `fifoCost` it is the report's count of lines.
    const int n = kind == MntKind::fifoCost ? int(_report->fifoLines) : withPayload;
    const QString title = mntKindTitle(l(), kind);
    // Copies, so that the flow does not depend on `_report`, which may be replaced while the
    // question is open. Findings without a payload go along too.
    std::vector<MntIssue> findings;
    for (const MntIssue& issue : _report->issues) {
        if (issue.kind == kind)
            findings.push_back(issue);
    }
    QPointer<MaintenancePage> self(this);
    Flow flow = _action(title, [self, title, n](Flow& questions) {
        questions.ask([self, title, n] {
            return confirm(self->control(),
                UiTexts::mntFixConfirm.of(self->l(), { title, QString::number(n) }),
                QStringLiteral("mntFixConfirm"));
        });
    });
    flow.then([self, kind, findings = std::move(findings), progress = _progressOf()] {
            db::AppDatabase& database = self->db();
            // The reference reaches the object that `db()` returns and not this step's own
            // variables, so the action may still use it after the step has returned.
            auto action = [&database, kind, findings, progress]() {
                return Maintenance(database).fix(kind, findings, progress);
            };
            // The repair is handed over as a function, not as a running future, so that `guard`
            // can decide when it begins.
            return MntUndo::guard<int>(database, self->settings(), std::function<QFuture<int>()>(action));
        })
        .then([self](int count) {
            ContextX::snack(self, MntTexts::repaired.of(self->l(), { QString::number(count) }));
        });
    _checkAgain(flow);
    flow.start();
}

void MaintenancePage::_applyFifo()
{
    if (_busy)
        return;
    QPointer<MaintenancePage> self(this);
    auto clock = std::make_shared<QElapsedTimer>();
    Flow flow = _action(MntTexts::applyFifo.of(l()), [self](Flow& questions) {
        questions.ask([self] {
            return confirm(
                self->control(), UiTexts::mntFifoConfirm.of(self->l()), QStringLiteral("mntFifoConfirm"));
        });
    });
    flow.then([self, clock, progress = _progressOf()] {
            // Started after the confirmation, so the time told at the end leaves out how long the
            // question stood open.
            clock->start();
            db::AppDatabase& database = self->db();
            auto action = [&database, progress]() {
                db::FifoRecostOptions options;
                options.progress = [progress](int done, int total) {
                    // 25 of 100 lines gives 0.25. A run with nothing to do reports a total of 0,
                    // which counts as finished instead of being divided by.
                    progress(total <= 0 ? 1.0 : double(done) / double(total));
                };
                return database.posting().fifoRecost(std::move(options));
            };
            return MntUndo::guard<int>(database, self->settings(), std::function<QFuture<int>()>(action));
        })
        .then([self, clock](int count) {
            // One decimal: 2345 ms is told as 2.3.
            const QString seconds = QString::number(double(clock->elapsed()) / 1000.0, 'f', 1);
            ContextX::snack(self, MntTexts::fifoApplied.of(self->l(), { QString::number(count), seconds }));
            // Without a report on show there is nothing to renew, so the flow ends before the
            // check that is added below.
            if (!self->_report)
                throw Flow::Finish();
        });
    _checkAgain(flow);
    flow.start();
}

// Puts the database back to before the last repair. The question comes first, worded by how much
// was entered since; then the steps that close and reopen the database are chosen, and only then
// is the page claimed and the file restored.
void MaintenancePage::_undoLast()
{
    if (_busy)
        return;
    // Both the time and the path are needed: the time for counting later documents, the path as
    // the sign that there is something to go back to.
    const std::optional<QDateTime> at = settings().maintUndoAt();
    if (!at || settings().maintUndoPath().isEmpty())
        return;
    // Filled by a step before the claim and read by one after it, hence shared between the two
    // lambdas.
    struct Swap {
        Step close;
        Step reopen;
    };
    auto swap = std::make_shared<Swap>();
    QPointer<MaintenancePage> self(this);
    const QString label = MntTexts::undoLast.of(l());
    _action(label,
        [self, at, swap, label](Flow& questions) {
            // Documents changed since the repair would be affected by going back, so their number
            // picks the question: 0 asks the plain one, 3 the one that names the 3.
            questions.then([self, at] { return self->db().health().documentsChangedSince(*at); })
                .ask([self](int n) {
                    const L& texts = self->l();
                    const QString question = n < 1
                        ? UiTexts::mntUndoConfirm.of(texts)
                        : UiTexts::mntUndoConfirmDocs.of(texts, { QString::number(n) });
                    const QString key
                        = n < 1 ? QStringLiteral("mntUndoConfirm") : QStringLiteral("mntUndoConfirmDocs");
                    return confirm(self->control(), question, key, MntTexts::undoLast.of(texts));
                })
                .then([self, swap, label] {
                    swap->close = self->closeStep;
                    swap->reopen = self->reopenStep;
                    // The page's own steps are used only as a pair. If one is missing both come
                    // from the application root, so that the same side closes and reopens.
                    if (swap->close && swap->reopen)
                        return;
                    QPointer<TavloApp> root(TavloApp::of(self, false));
                    swap->close
                        = [root] { return root ? root->closeDatabase() : QtFuture::makeReadyFuture(); };
                    swap->reopen
                        = [root] { return root ? root->reopenDatabase() : QtFuture::makeReadyFuture(); };
                    if (!root) {
                        // Told here with the label, because the page is not claimed yet and a
                        // thrown error would go to `failed` without it. The stop then ends the
                        // flow before the database is touched.
                        ContextX::snackError(self,
                            std::make_exception_ptr(KindedError(ErrorKind::file,
                                QStringLiteral("no application root to reopen the database"))),
                            label);
                        throw Flow::Stop();
                    }
                });
        })
        .then([self, swap] { return UndoRestore::undoRepair(self->settings(), swap->close, swap->reopen); })
        .then([self] {
            ContextX::snack(self, MntTexts::undone.of(self->l()));
            // The report describes the data as it was before the undo. It is dropped and not
            // renewed, so the sections stay empty until the next check.
            self->_report.reset();
            self->_renderSections();
        })
        .start();
}

// Opens the data repair dialog without claiming the page. With an application root the dialog also
// gets the steps to close and reopen the database; these test the root again when they run, since
// it may have gone while the dialog was open.
void MaintenancePage::_repair()
{
    if (_busy)
        return;
    QPointer<TavloApp> root(TavloApp::of(this, false));
    if (!root) {
        openDataRepair(control(), &settings(), &db());
        return;
    }
    openDataRepair(
        control(), &settings(), &db(),
        [root] { return root ? root->closeDatabase() : QtFuture::makeReadyFuture(); },
        [root] { return root ? root->reopenDatabase() : QtFuture::makeReadyFuture(); });
}

// Opens the editor that fits the finding: the item, an invoice for document types 20 to 23, a
// voucher for 7 and 8. Another place returns before anything is started. It runs on the plain
// `flow()`, since a claim held while the editor is open would make the check at the end refuse to
// run.
void MaintenancePage::_open(const MntPlace& place)
{
    if (_busy)
        return;
    QPointer<MaintenancePage> self(this);
    Flow flow = this->flow();
    if (place.isItem()) {
        flow.then([self, id = place.itemId] { return self->db().catalogue().itemById(id); })
            .then([self](std::optional<db::ItemView> item) {
                // The item may have been deleted since the check; the flow then stops, and the
                // check that follows an editor is skipped as well.
                if (!item)
                    throw Flow::Stop();
                return openItemEditor(self, std::move(*item));
            });
    } else if (place.isDocument() && place.docType >= 20 && place.docType <= 23) {
        flow.then([self, type = place.docType, guid = place.guid] { return openInvoice(self, type, guid); });
    } else if (place.isDocument() && (place.docType == 7 || place.docType == 8)) {
        flow.then([self, type = place.docType, guid = place.guid] { return openVoucher(self, type, guid); });
    } else {
        return;
    }
    // The finding may be mended by hand there: the data is checked again once it closes.
    flow.then([self] {
            if (self->_report)
                self->_scan();
        })
        .start();
}

// Lengthens the list in place: the model's reset makes the list fit its new height, and no section
// is rebuilt. The kind is remembered so that the rebuild after a repair shows the whole list
// again.
void MaintenancePage::_expand(MntKind kind)
{
    _expanded.insert(kind);
    if (FindingList* list = findingList(kind))
        list->findings()->setShown(list->findings()->total());
    if (auto* more = _sections->findChild<QPushButton*>(QStringLiteral("mntShowAll-") + mntKindName(kind)))
        more->hide();
}

void MaintenancePage::_copyReport()
{
    if (!_report || _report->issues.empty())
        return;
    TextShare::current().share(this, _reportText());
    ContextX::snack(this, MntTexts::reportCopied.of(l()));
}

QString MaintenancePage::_reportText() const
{
    if (!_report)
        return {};
    // The time given is that of the copying, not of the check.
    return mntReportText(l(), *_report, QDateTime::currentDateTime());
}

// Null when the kind has no section or its section shows no list, so callers must test it.
FindingList* MaintenancePage::findingList(MntKind kind) const
{
    return _sections->findChild<FindingList*>(QStringLiteral("mntRows-") + mntKindName(kind));
}

// Brings the widgets in line with the state and changes no state itself, so it can be called after
// any change.
void MaintenancePage::_render()
{
    for (QPushButton* b : { _scanButton, _fifoButton, _repairButton, _undoButton })
        b->setEnabled(!_busy);
    // Looked up each time because the sections, and their buttons with them, are replaced with
    // each report.
    for (QPushButton* b : _sections->findChildren<QPushButton*>())
        b->setEnabled(!_busy);
    _undoButton->setVisible(_undoPending);
    _copy->setVisible(_report && !_report->issues.empty());
    _busyText->setVisible(_busy);
    _busyText->setText(_busyLabel);
    _bar2->setVisible(_busy);
    if (_progress) {
        // The bar counts in thousandths: 0.25 becomes 250. In the other branch the range 0 to 0 is
        // how Qt shows work of unknown length.
        _bar2->setRange(0, 1000);
        _bar2->setValue(int(*_progress * 1000));
    } else {
        _bar2->setRange(0, 0);
    }
}

// The card above the sections. It reads `_report` without a test, so it may be called only while
// there is one.
QWidget* MaintenancePage::_summary() const
{
    const L& texts = l();
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("mntSummary"));
    const bool clear = _report->issues.empty();
    const QColor fill = clear ? quv::C::accentSoft() : quv::C::amberSoft();
    // Bound to the object name because QLabel is a QFrame too: a plain QFrame rule would also
    // paint the text's background.
    card->setStyleSheet(
        QStringLiteral("QFrame#mntSummary { background: %1; border-radius: 12px; }").arg(fill.name()));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(
        new quv::QuvGlyph(clear ? clearGlyph : warningGlyph, clear ? quv::C::accent() : quv::C::amber(), 28));
    QString text;
    if (clear) {
        text = MntTexts::noProblems.of(texts);
    } else {
        // Marks each kind when first met, so three issues of kinds 4, 4 and 1 are told as 3
        // problems of 2 kinds. The kind is the index, so its value must lie below `kMntKindCount`.
        std::array<bool, kMntKindCount> seen {};
        int kinds = 0;
        for (const MntIssue& issue : _report->issues) {
            if (!seen[size_t(issue.kind)]) {
                seen[size_t(issue.kind)] = true;
                ++kinds;
            }
        }
        text = MntTexts::problemsOfKinds.of(
            texts, { QString::number(_report->issues.size()), QString::number(kinds) });
    }
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("mntSummaryText"));
    label->setWordWrap(true);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    row->addWidget(label, 1);
    return card;
}

void MaintenancePage::_renderSections()
{
    // The old sections go at once: a new report's sections take their names.
    for (QWidget* child : _sections->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        child->hide();
        // Deleted later, as a handler of one of these widgets may still be running; taken from the
        // parent now, so that `findChild` no longer meets the old names.
        child->deleteLater();
        child->setParent(nullptr);
    }
    _shared.reset();
    if (_report) {
        // A copy that the lists' models share. Models waiting for deletion keep theirs, so
        // replacing `_report` cannot pull the data from under them.
        _shared = std::make_shared<const MntReport>(*_report);
        _sectionColumn->addWidget(_summary());
        // Sorts the issues' indexes by kind in one pass: issues of kinds 2, 0, 2 give {1} for kind
        // 0 and {0, 2} for kind 2. The sections then follow the order of the kinds, and an empty
        // kind gets none.
        std::array<std::vector<int>, kMntKindCount> byKind;
        for (size_t i = 0; i < _shared->issues.size(); ++i)
            byKind[size_t(_shared->issues[i].kind)].push_back(int(i));
        for (int k = 0; k < kMntKindCount; ++k) {
            if (!byKind[size_t(k)].empty())
                _sectionColumn->addWidget(_kindSection(MntKind(k), byKind[size_t(k)]));
        }
    }
    // Comes after the sections are built: new buttons start out enabled, and `_checkAgain`
    // rebuilds while the page is still busy.
    _render();
}

// Builds the section of one kind from its hint, its list and the buttons that apply. `rows` must
// not be empty, as its first entry is read, and holds indexes into `_shared`.
QWidget* MaintenancePage::_kindSection(MntKind kind, const std::vector<int>& rows)
{
    const L& texts = l();
    const QString name = mntKindName(kind);
    const int findings = int(rows.size());
    QList<QWidget*> body;
    body.append(new HintText(&texts, mntKindHint(texts, kind), mntKindHintKey(kind)));

    const MntIssue& first = _shared->issues[size_t(rows.front())];
    // A single finding that names no pattern, item or document has no place to show in a row, so
    // the hint stands alone. Two such findings are listed.
    const bool wholeOnly
        = findings == 1 && !first.place.isPattern() && first.place.itemId == 0 && !first.place.guid;
    if (!wholeOnly) {
        auto* model = new FindingModel(&texts, _shared, rows);
        const bool all = _expanded.count(kind) > 0;
        // Set before the list is made, so the list starts at the right height.
        model->setShown(all ? findings : cut);
        auto* list = new FindingList(model);
        list->setObjectName(QStringLiteral("mntRows-") + name);
        QPointer<MaintenancePage> self(this);
        // Capturing `list` bare is sound because it is the sender: the lambda runs only while the
        // list exists.
        connect(list, &FindingList::opened, this, [self, list](int row) {
            if (!self || self->_busy)
                return;
            if (const MntIssue* issue = list->findings()->issueAt(row)) {
                if (issue->place.isItem() || issue->place.isDocument())
                    self->_open(issue->place);
            }
        });
        body.append(list);
        if (!all && findings > cut) {
            auto* more = actionButton(MntTexts::showAll.of(texts, { QString::number(findings) }),
                QStringLiteral("text"), 0, QStringLiteral("mntShowAll-") + name);
            connect(more, &QPushButton::clicked, this, [this, kind] { _expand(kind); });
            body.append(more);
        }
    }
    if (kind == MntKind::dbDamaged) {
        auto* repair = actionButton(MntTexts::repairData.of(texts), QStringLiteral("tonal"), repairDataGlyph,
            QStringLiteral("mntRepair-") + name);
        connect(repair, &QPushButton::clicked, this, &MaintenancePage::_repair);
        body.append(repair);
    }
    // Both are needed: a kind that can be repaired and a finding that carries the means. Without
    // the second `_fix` would return at once and the button would do nothing.
    if (mntFixable(kind) && _payloadCount(kind) > 0) {
        auto* fix = actionButton(MntTexts::repair.of(texts), QStringLiteral("tonal"), repairGlyph,
            QStringLiteral("mntFix-") + name);
        connect(fix, &QPushButton::clicked, this, [this, kind] { _fix(kind); });
        body.append(fix);
    }
    // Buttons keep their own width, at the reading edge.
    QList<QWidget*> placed;
    for (QWidget* w : body) {
        if (qobject_cast<QPushButton*>(w)) {
            auto* holder = new QWidget;
            auto* line = new QHBoxLayout(holder);
            line->setContentsMargins(0, 0, 0, 0);
            line->addWidget(w);
            line->addStretch(1);
            placed.append(holder);
        } else {
            placed.append(w);
        }
    }
    // The heading takes its number from `_count`, but whether the section starts open depends on
    // the findings listed: 5 start open, 6 folded.
    auto* section = new FoldSection(FoldSectionSpec(name, mntKindTitle(texts, kind))
                                        .withCount(_count(kind))
                                        .withSubtitle(mntKindHint(texts, kind))
                                        .withChildren(placed)
                                        .withInitiallyOpen(findings <= 5)
                                        .withCard(true)
                                        .withBodyPadding(QMargins(12, 0, 12, 12)));
    section->setObjectName(QStringLiteral("mnt-") + name);
    return section;
}

} // namespace tavlo
