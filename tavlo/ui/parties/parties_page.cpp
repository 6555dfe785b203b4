/*
 * Lists customers and suppliers with their figures for a chosen period, in one grid per tab under
 * a shared set of filters. One query answers for both kinds; `_take` stores the rows, and
 * `_redraw` filters them for the visible tab. Changing the tab, search, status or inactivity works
 * on the stored rows alone, while a new period asks the database again. Kind 1 is customers and
 * kind 2 suppliers, one more than the tab's index. Tapping a row or using its menu opens the
 * statement, the edit page or a payment voucher.
 */
#include "tavlo/ui/parties/parties_page.h"

#include "tavlo/ui/controls/floating_button.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/l10n/party_texts.h"
#include "tavlo/ui/controls/grid_export_button.h"
#include "tavlo/ui/controls/range_bar.h"
#include "tavlo/ui/fold.h"
#include "tavlo/ui/parties/party_edit_page.h"
#include "tavlo/ui/parties/party_filter_row.h"
#include "tavlo/ui/routes/doc_routes.h"
#include "tavlo/ui/routes/report_routes.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/navigator.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace PartiesT = PartyTexts;

namespace {

constexpr char32_t partiesSearchGlyph = 0xE8B6;
constexpr char32_t partiesAddGlyph = 0xE145;
constexpr char32_t partiesStatementGlyph = 0xE873;
constexpr char32_t partiesEditGlyph = 0xE3C9;
constexpr char32_t partiesPaymentGlyph = 0xE8A1;

// Pushes `page` on the navigator above `from`; the future finishes once the page is gone.
QFuture<void> partiesPushUntilGone(QWidget* from, const std::function<QWidget*(QWidget* parent)>& make)
{
    // Without a navigator nothing is built, and the finished future lets the caller's next step
    // run at once.
    Navigator* nav = Navigator::of(from);
    if (!nav)
        return QtFuture::makeReadyFuture();
    // `QPromise` can be moved but not copied, so the slot shares it through a pointer, which also
    // keeps it alive after this function returns.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QWidget* page = make(nav);
    // Connected before the push, so the page's end is heard even if it comes during the push. With
    // no receiver object given, the future finishes even when `from` has gone first.
    QObject::connect(page, &QObject::destroyed, [promise] { promise->finish(); });
    nav->push(page);
    return promise->future();
}

} // namespace

// Any `kind` but 2 starts on customers. The widgets are built before the handlers that use them
// can run, and the first rows are read later, in `load()`, not here.
PartiesPage::PartiesPage(int kind, QWidget* parent)
    : Page(parent)
    , _startKind(kind == 2 ? 2 : 1)
    , _to(QDateTime::currentDateTime())
{
    setObjectName(QStringLiteral("partiesPage"));
    setErrorRoute(ErrorRoute::ErrorBar);
    // The period starts as the current month so far: opened on 17 May at 14:30, it runs from 1 May
    // 00:00 to that moment.
    _from = QDateTime(QDate(_to.date().year(), _to.date().month(), 1), QTime(0, 0));
    const L& texts = l();
    setLayoutDirection(texts.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _tabs = new QTabBar(this);
    _tabs->setObjectName(QStringLiteral("parties.tabs"));
    _tabs->addTab(PartiesT::customers.of(texts));
    _tabs->addTab(PartiesT::suppliers.of(texts));
    _tabs->setExpanding(true);
    _tabs->setDrawBase(false);
    _tabs->setCurrentIndex(_startKind - 1);

    // The callbacks handed to other widgets hold this guarded pointer rather than `this`, so a
    // late call finds null and does nothing.
    QPointer<PartiesPage> self(this);
    _export = new GridExportButton(
        [self]() -> std::optional<ReportTable> {
            if (!self)
                return std::nullopt;
            return self->exportTable();
        },
        {}, this);
    _export->setObjectName(QStringLiteral("parties.export"));
    _bar = new quv::QuvAppBar(
        PartiesT::title.of(texts), quv::QuvAppBarOptions().withActions({ _export }).withBottom(_tabs));
    _bar->setObjectName(QStringLiteral("partiesAppBar"));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);

    _range = new RangeBar(
        _from, _to,
        [self](const QDateTime& from, const QDateTime& to) {
            if (self)
                self->setPeriod(from, to);
        },
        nullptr, {}, this);
    _range->setObjectName(QStringLiteral("parties.range"));

    _search = new QLineEdit(this);
    _search->setObjectName(QStringLiteral("parties.search"));
    _search->setPlaceholderText(PartiesT::search.of(texts));
    _search->setAccessibleName(PartiesT::search.of(texts));
    _search->setClearButtonEnabled(true);
    _search->addAction(quv::QuvSymbols::icon(partiesSearchGlyph, quv::C::ink()), QLineEdit::LeadingPosition);
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) { setSearch(text); });

    _statusBox = new QComboBox(this);
    _statusBox->setObjectName(QStringLiteral("parties.status"));
    // `activated` comes from the user's choice and not from `setCurrentIndex`, so setting the box
    // in code does not call `setStatus` again.
    connect(_statusBox, &QComboBox::activated, this, [this](int index) {
        if (!_filling)
            setStatus(PartyStatus(_statusBox->itemData(index).toInt()));
    });

    _inactivityBox = new QComboBox(this);
    _inactivityBox->setObjectName(QStringLiteral("parties.inactivity"));
    for (int days : PartyRows::inactivityChoices())
        _inactivityBox->addItem(PartyRows::inactivityLabel(texts, days), days);
    connect(_inactivityBox, &QComboBox::activated, this,
        [this](int index) { setInactiveDays(_inactivityBox->itemData(index).toInt()); });

    _filterRow = new PartyFilterRow(_search, _statusBox, _inactivityBox, this);
    _section = new FoldSection(FoldSectionSpec(QStringLiteral("parties.filters"), PartiesT::filters.of(texts))
                                   .withPersist(true)
                                   .withCard(true)
                                   .withDense(true)
                                   .withBodyPadding(QMargins(12, 4, 12, 12))
                                   .withMargin(QMargins(8, 8, 8, 4))
                                   .withChildren({ _range, _filterRow }),
        this);
    _section->setObjectName(QStringLiteral("parties.filters"));
    column->addWidget(_section);

    _progress = new QProgressBar;
    _progress->setObjectName(QStringLiteral("parties.progress"));
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(2);
    column->addWidget(_progress);

    _stack = new QStackedWidget(this);
    // Called only inside this constructor, which is why capturing by reference is fine here; the
    // callbacks stored in the grid take their own copy of `self`.
    const auto makeGrid = [&](int k) {
        DataGridSpec<Row> spec;
        spec.columns = _columns(k);
        spec.sortable = true;
        spec.onTap = [self](const Row& row) {
            if (self)
                self->tapRow(row);
        };
        spec.menu
            = [self](const Row& row) { return self ? self->_actions(row) : QList<GridMenuEntry<Row>>(); };
        auto* grid = new DataGrid<Row>(std::move(spec), _stack);
        grid->setObjectName(k == 1 ? QStringLiteral("parties.grid.1") : QStringLiteral("parties.grid.2"));
        _stack->addWidget(grid);
        return grid;
    };
    _customers = makeGrid(1);
    _suppliers = makeGrid(2);
    _stack->setCurrentIndex(_startKind - 1);
    column->addWidget(_stack, 1);

    _add = new QPushButton(quv::QuvSymbols::icon(partiesAddGlyph, quv::C::onAccent()), QString(), this);
    _add->setObjectName(QStringLiteral("parties.add"));
    _add->setProperty("quvKind", QStringLiteral("fab"));
    _add->setToolTip(PartiesT::add.of(texts));
    _add->setAccessibleName(PartiesT::add.of(texts));
    _add->setIconSize(QSize(24, 24));
    connect(_add, &QPushButton::clicked, this, [this] { addParty(); });

    // Connected only now: `setTab` uses the stack, the status box and both grids, and the start
    // tab was set earlier without calling it.
    connect(_tabs, &QTabBar::currentChanged, this, [this](int index) { setTab(index + 1); });

    _fillStatuses();
    _redraw();
}

PartiesPage::~PartiesPage() = default;

// Redraws at once because the row filter is given the clock's time. An empty clock means the
// system time; the period chosen in the constructor is left as it is.
void PartiesPage::setClock(Clock clock)
{
    _clock = std::move(clock);
    _redraw();
}

QDateTime PartiesPage::_now() const
{
    return _clock ? _clock() : QDateTime::currentDateTime();
}

// An index of -1 counts as customers, so the result is always a kind that has a grid.
int PartiesPage::_type() const
{
    return _tabs->currentIndex() == 1 ? 2 : 1;
}

const std::vector<PartiesPage::Row>& PartiesPage::rows(int kind) const
{
    // A static empty list, so the returned reference stays valid for a kind that has no rows
    // stored yet.
    static const std::vector<Row> none;
    const auto found = _rows.find(kind);
    return found != _rows.end() ? found->second : none;
}

// ---- Loading

void PartiesPage::load()
{
    // The stored answer is looked up on the first load only; later loads already have rows on the
    // screen or a request behind them.
    const bool first = !_memoTried;
    if (first) {
        _memoTried = true;
        // The last answer for this period fills the grid before the first frame.
        if (const std::optional<db::PartyPeriods> kept = db().ledger().partyPeriodsKept(_from, _to)) {
            _take(*kept);
            _redraw();
        }
    }
    // A period set before the first show has its answer on the way already: asking again would
    // run the same query twice.
    if (first && _answered < _asked && _askedFrom == _from && _askedTo == _to)
        return;
    // Once an answer is held, stored or fresh, the reload is quiet: the old rows stay and the
    // progress bar is not started.
    _load(_hasAnswer);
}

// Uses `act` and not `fetch`, so a `refresh()` in between does not drop the answer. `quiet`
// changes only what the screen shows meanwhile; the query is the same.
void PartiesPage::_load(bool quiet)
{
    if (!quiet) {
        _busy = true;
        _redraw();
    }
    // The count and the period are noted before the request so that `load()` can recognise it:
    // after `setPeriod` on a page not yet shown, 1 is asked and 0 answered for the same period,
    // and the first load sends no second query.
    ++_asked;
    _askedFrom = _from;
    _askedTo = _to;
    // Not serialised: whichever answer arrives last is the one shown.
    act(db().ledger().partyPeriods(_from, _to), [this](const db::PartyPeriods& answer) {
        ++_answered;
        _take(answer);
        _redraw();
    });
}

void PartiesPage::_take(const db::PartyPeriods& answer)
{
    // Both kinds are replaced together. A kind missing from the answer becomes an empty list, so
    // no rows of an earlier period remain under the new one.
    for (int kind : { 1, 2 }) {
        const std::vector<Row>* found = answer.of(kind);
        _rows[kind] = found ? *found : std::vector<Row>();
    }
    _hasAnswer = true;
    _busy = false;
}

// ---- The user's choices

void PartiesPage::setPeriod(const QDateTime& from, const QDateTime& to)
{
    _from = from;
    _to = to;
    _range->setRange(from, to);
    _load();
}

void PartiesPage::setTab(int kind)
{
    // The tab bar leads: for another tab this call only moves the bar, and the signal brings a
    // second call that does the work. From customers, `setTab(2)` sets index 1, which returns here
    // as kind 2 and goes on below.
    if (_tabs->currentIndex() != kind - 1) {
        _tabs->setCurrentIndex(kind - 1); // comes back here through currentChanged
        return;
    }
    // The over-limit status exists for customers only. It is reset before `_fillStatuses`, which
    // selects whatever the filter holds; going back to customers does not restore it.
    if (kind == 2 && _filter.status == PartyStatus::overLimit)
        _filter.status = PartyStatus::all;
    _stack->setCurrentIndex(kind - 1);
    _fillStatuses();
    _redraw();
}

void PartiesPage::setSearch(const QString& text)
{
    _filter.search = text;
    // Setting the box calls this method again through `textChanged`; the texts are then equal, so
    // the nesting ends there. The test also leaves the box alone while the user types in it.
    if (_search->text() != text)
        _search->setText(text);
    _redraw();
}

void PartiesPage::setStatus(PartyStatus status)
{
    // Keeps the same rule as `setTab` for callers that ask for the over-limit status on the
    // suppliers' tab.
    if (status == PartyStatus::overLimit && _type() != 1)
        status = PartyStatus::all;
    _filter.status = status;
    _fillStatuses();
    _redraw();
}

void PartiesPage::setInactiveDays(int days)
{
    // Negative counts become 0. A count the box does not offer still filters, while the box keeps
    // the entry it had.
    _filter.inactiveDays = std::max(0, days);
    const int index = _inactivityBox->findData(_filter.inactiveDays);
    if (index >= 0)
        _inactivityBox->setCurrentIndex(index);
    _redraw();
}

void PartiesPage::tapRow(const Row& row)
{
    // The party and the days are copied, so the page maker does not depend on the grid's row. The
    // statement gets whole days, without the times of `_from` and `_to`.
    const db::Party party = row.party;
    const QDate from = _from.date();
    const QDate to = _to.date();
    _open(partiesPushUntilGone(
        this, [party, from, to](QWidget* parent) { return statementPage(party, from, to, parent); }));
}

void PartiesPage::addParty()
{
    // No party is passed, so the visible tab decides the kind of the new one.
    _open(PartyEditPage::open(this, std::nullopt, _type()));
}

QList<GridMenuEntry<PartiesPage::Row>> PartiesPage::_actions(const Row& row)
{
    const L& texts = l();
    QPointer<PartiesPage> self(this);
    QList<GridMenuEntry<Row>> entries;
    entries.append(
        GridMenuEntry<Row> { partiesStatementGlyph, PartiesT::statement.of(texts), [self](const Row& r) {
                                if (self)
                                    self->tapRow(r);
                            } });
    entries.append(GridMenuEntry<Row> { partiesEditGlyph, PartiesT::edit.of(texts), [self](const Row& r) {
                                           if (self)
                                               self->_open(
                                                   PartyEditPage::open(self, r.party, int(r.party.mType)));
                                       } });
    // Taken from the party and not from the tab, and fixed when the menu is built, so the label
    // and the voucher type opened below agree: 7 to receive from a customer, 8 to pay a supplier.
    const bool customer = row.party.mType == 1;
    entries.append(GridMenuEntry<Row> { partiesPaymentGlyph,
        (customer ? PartiesT::receivePayment : PartiesT::makePayment).of(texts),
        [self, customer](const Row& r) {
            if (self)
                self->_open(openVoucher(self, customer ? 7 : 8, std::nullopt, r.party));
        } });
    return entries;
}

// ---- Drawing

std::vector<PartiesPage::Row> PartiesPage::_filtered(int kind) const
{
    return PartyRows::filtered(rows(kind), _filter, _now());
}

std::vector<GridCol<PartiesPage::Row>> PartiesPage::_columns(int kind) const
{
    return PartyRows::columns(l(), kind);
}

// Goes through the same `_filtered` and `_columns` as the grid, so search, status and inactivity
// apply to the exported table as well.
std::optional<ReportTable> PartiesPage::exportTable() const
{
    const int kind = _type();
    const L& texts = l();
    return reportTable((kind == 1 ? PartiesT::customers : PartiesT::suppliers).of(texts),
        Fmt::date(_from) + QStringLiteral(" - ") + Fmt::date(_to), _columns(kind), _filtered(kind));
}

QString PartiesPage::summaryLine() const
{
    return PartyRows::summary(l(), _from, _to, _filter);
}

void PartiesPage::_fillStatuses()
{
    // Refilling empties the box for a moment; while the flag is set, the box's handler does not
    // take that for a choice.
    _filling = true;
    _statusBox->clear();
    for (PartyStatus s : PartyRows::statuses(_type()))
        _statusBox->addItem(PartyRows::statusLabel(l(), s), int(s));
    // `findData` gives -1 for a status this tab does not list, and `max` turns that into the first
    // entry.
    _statusBox->setCurrentIndex(std::max(0, _statusBox->findData(int(_filter.status))));
    _filling = false;
}

// Fills the visible grid only. The other one keeps its old rows until `setTab` shows it and calls
// this again, so a change to the filter or the rows must end with a call here.
void PartiesPage::_redraw()
{
    const L& texts = l();
    _progress->setVisible(_busy);
    _section->setSubtitle(summaryLine());
    DataGrid<Row>* shown = grid(_type());
    // The text stays blank while a load is running, so "nothing found" is not claimed before the
    // answer.
    shown->setEmptyText(_busy ? QString() : PartiesT::nothingFound.of(texts));
    shown->setRows(_filtered(_type()));
}

void PartiesPage::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    _placeAdd();
    // Again once the layout has placed the grid at the new size.
    QTimer::singleShot(0, this, [self = QPointer<PartiesPage>(this)] {
        if (self)
            self->_placeAdd();
    });
}

void PartiesPage::_placeAdd()
{
    placeFloatingButton(_add, this, _add->sizeHint().expandedTo(QSize(56, 56)));
    // Above the grid's footer and scroll bar: on a narrow window the column under the corner is the
    // balance, whose total must stay readable.
    DataGrid<Row>* shown = grid(_type());
    // Before the grid is on the screen its position means nothing, so the button keeps the plain
    // corner place.
    if (shown && shown->isVisible() && shown->mainView()) {
        const QWidget* rows = shown->mainView()->viewport();
        const int rowsBottom = rows->mapTo(this, QPoint(0, rows->height())).y();
        // Only ever moves the button up. With the rows ending at 560 and a button 56 high, the
        // limit is 560 - 56 - 16 = 488: a button at 528 goes to 488, one at 470 stays.
        _add->move(_add->x(), std::min(_add->y(), rowsBottom - _add->height() - 16));
    }
}

} // namespace tavlo
