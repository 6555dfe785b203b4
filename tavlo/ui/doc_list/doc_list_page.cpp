/*
 * Shows one type's documents grouped by day and keeps the list current from database
 * subscriptions. Answers and user actions only change the state (days, docs, openDays, the fold
 * state) and call rebuild, which gathers them into one queued rebuildNow. That turns the state
 * into rows through _list, hands them to the model and calls watchShown, which subscribes to the
 * documents of open days in view. Their answers land in docs and lead back to rebuild, so the loop
 * settles once the visible days are loaded. A change of database object drops the subscriptions
 * and starts over.
 */
#include "tavlo/ui/doc_list/doc_list_page.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/look.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/l10n/doc_list_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/doc_type_name.h"
#include "tavlo/ui/controls/floating_button.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/doc_list/doc_list_delegate.h"
#include "tavlo/ui/doc_list/held_strip.h"
#include "tavlo/ui/fold/fold_all_button.h"
#include "tavlo/ui/fold/fold_controller.h"
#include "tavlo/ui/fold/fold_host.h"
#include "tavlo/ui/routes/doc_routes.h"
#include "tavlo/ui/routes/voucher_opener.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"

#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavlo {

namespace {

constexpr char32_t docListAddGlyph = 0xE145;

} // namespace

DocListPage::DocListPage(int docType, QWidget* parent)
    : Page(parent)
    , _docType(docType)
{
    setObjectName(QStringLiteral("docListPage"));
    const L& texts = l();
    setLayoutDirection(texts.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);

    auto* inner = new QWidget;
    // The fold name includes the type, for example docs22, so each document type has its own.
    _fold = new FoldHost(QStringLiteral("docs") + QString::number(docType), inner, false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_fold);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _bar = new quv::QuvAppBar(
        docTypeName(texts, docType), quv::QuvAppBarOptions().withActions({ new FoldAllButton }));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);

    // Vouchers have no strip, so _strip stays null for types 7 and 8 and must not be used without
    // that check.
    if (!_isVoucher()) {
        _strip = new HeldStrip(docType, [this](qint64 hid) { _editor(std::nullopt, hid); });
        column->addWidget(_strip);
    }

    // The order in which pages are added matters: rebuildNow picks them by index, 0 for the blank
    // page, 1 for the empty text and 2 for the list.
    _area = new QStackedWidget;
    _area->setObjectName(QStringLiteral("docListArea"));
    _area->addWidget(new QWidget); // nothing while the days are not known
    _empty = new QLabel(DocListTexts::nothingFound.of(texts));
    _empty->setObjectName(QStringLiteral("docListEmpty"));
    _empty->setAlignment(Qt::AlignCenter);
    ThemeText::bodyLarge().applyTo(_empty);
    _area->addWidget(_empty);
    _view = new QListView;
    _view->setObjectName(QStringLiteral("docList"));
    _view->setFrameShape(QFrame::NoFrame);
    _view->setSelectionMode(QAbstractItemView::NoSelection);
    _view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _view->setMouseTracking(false);
    _view->setFocusPolicy(Qt::NoFocus);
    _view->setAutoFillBackground(false);
    _view->viewport()->setAutoFillBackground(false);
    // Laid out in one pass (a row's size is a lookup): a rebuild can then put the scroll position
    // back where it was, which a batched layout would cut short.
    _model = new DocListModel(this);
    _delegate = new DocListDelegate(this);
    _view->setModel(_model);
    _view->setItemDelegate(_delegate);
    connect(_view, &QListView::clicked, this, &DocListPage::_onActivated);
    // Scrolling brings other days into view, and their documents are subscribed to only then.
    connect(_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &DocListPage::watchShown);
    _view->viewport()->installEventFilter(this);
    _area->installEventFilter(this);
    _area->addWidget(_view);
    column->addWidget(_area, 1);

    // The button is a child of the stack but not one of its pages, so it floats above whichever
    // page is current and has to be placed by hand.
    _add = new QPushButton(DocListTexts::add.of(texts), _area);
    _add->setObjectName(QStringLiteral("docListAdd"));
    _add->setProperty("quvKind", QStringLiteral("fab"));
    _add->setIcon(quv::QuvSymbols::icon(docListAddGlyph, quv::tavloTheme().scheme.onPrimary));
    _add->setIconSize(QSize(20, 20));
    _add->setCursor(Qt::PointingHandCursor);
    connect(_add, &QPushButton::clicked, this, [this] { _editor(std::nullopt); });
    _add->raise();

    // The handler only asks for a rebuild; _list notices the new fold generation and applies it.
    connect(_fold->controller(), &FoldController::changed, this, &DocListPage::rebuild);
    if (AppScope* scope = AppScope::find(this))
        connect(scope, &AppScope::databaseChanged, this, &DocListPage::_takeDatabase);

    // A tick each 60 ms turns the spinner by 30 degrees, so a full turn takes 12 ticks, or 720 ms.
    // The timer is started and stopped by rebuildNow.
    _spin.setInterval(60);
    connect(&_spin, &QTimer::timeout, this, &DocListPage::_spinTick);
}

DocListPage::~DocListPage()
{
    // The subscriptions stop before the rows they fill go.
    daysSub.reset();
    docSubs.clear();
    _currencies.reset();
    _held.reset();
}

void DocListPage::load()
{
    _takeDatabase();
}

// Runs on load and again on each databaseChanged signal; the pointer comparison makes a repeat
// with the same object a no-op. Days opened or closed by hand are kept across a change of
// database, since openDays is not touched.
void DocListPage::_takeDatabase()
{
    db::AppDatabase* now = &db();
    if (now == dbObject)
        return;
    dbObject = now;

    daysSub.reset();
    // A kept answer, if there is one, fills the list before the subscription delivers; a null
    // result leaves the blank page showing.
    days = now->ledger().docDaysKept(_docType);
    // The callbacks hold a guarded pointer, so an answer that arrives after the page is gone does
    // nothing.
    QPointer<DocListPage> self(this);
    daysSub = now->ledger().watchDocDays(
        _docType, this,
        [self](std::shared_ptr<const std::vector<db::DocDay>> list) {
            if (self)
                self->_onDays(std::move(list));
        },
        streamFailure());

    // Both maps go together: a leftover subscription would make _watch skip its day, and leftover
    // documents would show the previous database's rows.
    docSubs.clear();
    docs.clear();

    _currencies = now->ledger().watchAllCurrencies(
        this,
        [self](const std::vector<db::Currency>& rows) {
            if (!self)
                return;
            self->_book = CurrencyBook(rows);
            self->rebuild();
        },
        streamFailure());
    if (!_isVoucher()) {
        auto onHeld = [self](const std::vector<db::HeldInvoice>& rows) {
            if (!self)
                return;
            self->_heldRows = rows;
            self->_strip->setHeld(rows, self->l());
        };
        // Type 22 takes its held rows from the tickets query and the other invoice types from the
        // held query; both feed the same handler and strip.
        _held = _docType == 22 ? now->posting().watchTickets(22, this, onHeld, streamFailure())
                               : now->posting().watchHeld(_docType, this, onHeld, streamFailure());
    }
    rebuild();
}

void DocListPage::_onDays(std::shared_ptr<const std::vector<db::DocDay>> list)
{
    // Compares the list objects, not their contents: getting back the very list already shown
    // costs no rebuild.
    if (list == days)
        return;
    days = std::move(list);
    rebuild();
}

// The checks run from strongest to weakest: a day with no documents is closed whatever else is
// set, then a choice made by hand wins, then the last fold-all, then the default. With counts 4, 0
// and 2 and nothing touched, only the first day is open; after an open-all, the first and third
// are.
bool DocListPage::_isOpen(int dayIndex, const db::DocDay& day) const
{
    if (day.count == 0)
        return false;
    if (const auto it = openDays.find(day.day); it != openDays.end())
        return it->second;
    if (foldGen > 0)
        return allOpen;
    return dayIndex == 0;
}

void DocListPage::_toggle(int dayIndex, const db::DocDay& day)
{
    // Stores the opposite of what is shown now, so the first tap on a day opened by default or by
    // fold-all closes it.
    openDays[day.day] = !_isOpen(dayIndex, day);
    rebuild();
}

void DocListPage::_watch(const QDateTime& day)
{
    // A day that already has a subscription is left alone, so callers may ask for the same day
    // repeatedly.
    if (docSubs.count(day) || !dbObject)
        return;
    QPointer<DocListPage> self(this);
    auto sub = db().ledger().watchDocsOn(
        _docType, day, this,
        [self, day](std::shared_ptr<const std::vector<db::DocSummary>> list) {
            if (!self)
                return;
            // The map entry is created if absent, and the answer is stored even if the day has
            // been closed meanwhile, ready for its next opening.
            auto& shown = self->docs[day];
            if (shown == list)
                return;
            shown = std::move(list);
            self->rebuild();
        },
        streamFailure());
    docSubs[day] = std::move(sub);
}

std::vector<DocListEntry> DocListPage::_list()
{
    // Has to come before the first _isOpen call below. A new generation means fold-all was used
    // since the last build, and clearing openDays lets it override all choices made by hand.
    if (FoldController* fold = _fold->controller(); fold && fold->generation() != foldGen) {
        foldGen = fold->generation();
        allOpen = fold->allOpen();
        openDays.clear();
    }
    std::vector<DocListEntry> rows;
    if (!days)
        return rows;
    for (size_t i = 0; i < days->size(); ++i) {
        const db::DocDay& day = (*days)[i];
        DocListEntry header;
        header.dayIndex = int(i);
        header.day = day;
        header.open = _isOpen(int(i), day);
        rows.push_back(header);
        if (!header.open)
            continue;
        // A reference into the map, so a kept answer found below is stored for later builds too.
        // While none is found, the slot stays null and the day gets a waiting row.
        auto& loaded = docs[day.day];
        if (!loaded && dbObject)
            loaded = db().ledger().docsOnKept(_docType, day.day);
        if (!loaded) {
            // Copied from the header, so the waiting row carries the day that watchShown needs to
            // subscribe.
            DocListEntry waiting = header;
            waiting.pending = true;
            rows.push_back(waiting);
            continue;
        }
        for (size_t k = 0; k < loaded->size(); ++k) {
            DocListEntry row = header;
            // Points into the loaded vector, so the row is valid only while that vector lives;
            // rebuildNow passes the owning pointer on to the model.
            row.doc = &(*loaded)[k];
            row.last = k + 1 == loaded->size();
            rows.push_back(row);
        }
        if (loaded->empty()) {
            // Counted but gone meanwhile: the day's card still closes.
            rows.back().open = false;
        }
    }
    return rows;
}

void DocListPage::rebuild()
{
    // Several changes within one event, such as days and currencies arriving together, lead to a
    // single build.
    if (_rebuildPending)
        return;
    _rebuildPending = true;
    QPointer<DocListPage> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            // If rebuildNow was called directly in the meantime, the flag is already cleared and
            // this queued call does nothing.
            if (self && self->_rebuildPending)
                self->rebuildNow();
        },
        Qt::QueuedConnection);
}

void DocListPage::rebuildNow()
{
    // Cleared before building, so a change reported during the build queues another one instead of
    // being lost.
    _rebuildPending = false;
    ++_builds;
    std::vector<DocListEntry> rows = _list();
    bool pending = false;
    // The rows point into the days' lists: the model holds them until its next rows, since a new
    // answer may replace a list in `docs` before the rows are built again.
    std::vector<std::shared_ptr<const std::vector<db::DocSummary>>> lists;
    for (const DocListEntry& row : rows) {
        pending = pending || row.pending;
        if (row.kind() == DocListEntry::Kind::Header && row.open)
            if (const auto it = docs.find(row.day.day); it != docs.end() && it->second)
                lists.push_back(it->second);
    }

    DocListModel::Texts texts;
    texts.docType = _docType;
    texts.l = &l();
    texts.symbol = settings().currency();
    texts.book = _book;
    QScrollBar* bar = _view->verticalScrollBar();
    // Read before setEntries, because the model reset discards the view's layout.
    const int scrolled = bar->value();
    _model->setEntries(std::move(rows), std::move(texts), std::move(lists));
    // Done before the visibility check below, since switching to the list page is what can make
    // the view visible.
    _area->setCurrentIndex(!days ? 0 : days->empty() ? 1 : 2);
    if (_view->isVisible()) {
        _view->doItemsLayout();
        // The layout must be done first: the scroll bar clamps the value to its range, which is
        // right only once the new rows are measured.
        bar->setValue(scrolled);
    }
    // An active timer is not started again, as that would restart its interval and make the
    // spinner stutter when rebuilds come quickly.
    if (pending && !_spin.isActive())
        _spin.start();
    else if (!pending)
        _spin.stop();
    // Comes last because it reads row positions, which need the new layout.
    watchShown();
}

void DocListPage::watchShown()
{
    if (!_view->isVisible() || _model->rowCount() == 0)
        return;
    const QRect area = _view->viewport()->rect();
    // Starting at the row under the top edge avoids walking all rows above it. If no row lies
    // there, the walk starts at row 0.
    QModelIndex at = _view->indexAt(QPoint(area.width() / 2, 0));
    if (!at.isValid())
        at = _model->index(0);
    // Copies: a kept answer may rebuild the rows while this runs.
    std::vector<QDateTime> wanted;
    for (int row = at.row(); row < _model->rowCount(); ++row) {
        const QModelIndex index = _model->index(row);
        const QRect r = _view->visualRect(index);
        // QRect's bottom is the last pixel inside, so in a viewport 600 high it is 599 and a row
        // whose top is 600 ends the walk.
        if (r.top() > area.bottom())
            break;
        const DocListEntry& e = _model->entries()[size_t(row)];
        // The waiting row counts as well as the header, so a day is still loaded when its header
        // is scrolled off the top. With both in view the day is listed twice, and _watch ignores
        // the second.
        if ((e.kind() == DocListEntry::Kind::Header && e.open) || e.pending)
            wanted.push_back(e.day.day);
    }
    for (const QDateTime& day : wanted)
        _watch(day);
}

QFuture<bool> DocListPage::_editor(std::optional<QString> guid, std::optional<qint64> heldId)
{
    // Vouchers have no held carts, so heldId is not passed on for them.
    if (_isVoucher())
        return openVoucherEditor(this, _docType, std::move(guid));
    return openInvoice(this, _docType, std::move(guid), heldId);
}

void DocListPage::_onActivated(const QModelIndex& index)
{
    if (!index.isValid() || index.row() >= int(_model->entries().size()))
        return;
    // Taken as a copy, so the day handed to _toggle does not refer into the model's rows, which a
    // rebuild replaces.
    const DocListEntry e = _model->entries()[size_t(index.row())];
    switch (e.kind()) {
    case DocListEntry::Kind::Header:
        _toggle(e.dayIndex, e.day);
        break;
    case DocListEntry::Kind::Doc:
        _editor(e.doc->guid);
        break;
    case DocListEntry::Kind::Waiting:
        break;
    }
}

QString DocListPage::emptyText() const
{
    // Asks the stack rather than days, so the answer matches what the last build put on screen.
    return _area->currentWidget() == _empty ? _empty->text() : QString();
}

void DocListPage::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    _placeAdd();
    watchShown();
}

bool DocListPage::eventFilter(QObject* watched, QEvent* event)
{
    // The area shares its column with the bar and the strip, so it can change size while the page
    // does not.
    if (watched == _area && event->type() == QEvent::Resize)
        _placeAdd();
    // The rows in view change with the list's size (and are first known once it has one).
    if (watched == _view->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        QPointer<DocListPage> self(this);
        // Queued because the filter sees the event before the viewport does; by the time the call
        // runs, the view has handled its new size.
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->watchShown();
            },
            Qt::QueuedConnection);
    }
    return Page::eventFilter(watched, event);
}

void DocListPage::_placeAdd()
{
    _add->adjustSize();
    placeFloatingButton(_add, _area, _add->sizeHint());
}

void DocListPage::_spinTick()
{
    // A hidden page skips the repaint while the timer keeps running, so the spinner moves on when
    // the page is shown again.
    if (!isVisible())
        return;
    // The angle stays within 0 to 330: after 330 the next step gives 360, which wraps to 0.
    _spinAngle = (_spinAngle + 30) % 360;
    _delegate->setSpin(_spinAngle);
    _view->viewport()->update();
}

} // namespace tavlo
