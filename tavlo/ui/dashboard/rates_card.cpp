/*
 * Shows the rates of all currencies but the main one as tiles in two columns, in a card that hides
 * when there is nothing to list. The first show starts _takeDatabase, which watches the currency
 * list; each list that arrives is stored in _rows, and _render rebuilds the tiles from it. Scope
 * changes and a timer set for midnight run _render again over the same rows, since the texts
 * depend on the language, the main symbol and the day. A tap passes a currency id to editRate, and
 * the edited rate returns through the watched list.
 */
#include "tavlo/ui/dashboard/rates_card.h"

#include "quv_ui/src/dash.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/flow.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/documents/foreign_text.h"
#include "tavlo/l10n/currency_texts.h"
#include "tavlo/services/money.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/home_labels.h"
#include "tavlo/ui/controls/one_line_label.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/currency/foreign_tag.h"
#include "tavlo/ui/currency/list_rate.h"
#include "tavlo/ui/routes/settings_routes.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/settings_lock.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace {

constexpr char32_t ratesExchangeGlyph = 0xEB70; // currency_exchange
constexpr char32_t ratesChevronGlyph = 0xE5CC; // chevron_right, mirrored right to left
constexpr char32_t ratesEditGlyph = 0xE3C9; // edit
constexpr char32_t ratesClockGlyph = 0xE8B5; // schedule
// Start of each tile's object name. The first tile is "rates.tile.0" and its price label
// "rates.tile.0.quote"; _tile sets these names and the text getters search by them, so both sides
// must change together.
const QString ratesTileKey = QStringLiteral("rates.tile.");

} // namespace

RatesCard::RatesCard(QWidget* parent)
    : QWidget(parent)
    , _now([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("ratesCard"));
    const L& l = AppScope::of(this).l();

    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // A card with no fill, border, shadow or inset: it looks like a plain row, but the whole
    // header line can be tapped.
    auto* header = new quv::CoatCard(new QWidget,
        quv::CoatCardSpec()
            .withKey(QStringLiteral("rates.header"))
            .withInset({ 0, 0, 0, 0 })
            .withBorderWidth(0)
            .withFill(Qt::transparent)
            .withBorderColor(Qt::transparent)
            .withShadow(false)
            .withOnTap([this] { openCurrencies(); }));
    header->setObjectName(QStringLiteral("rates.header"));
    header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* head = new QHBoxLayout(header->child());
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(10);
    head->addWidget(new quv::CatIcon(ratesExchangeGlyph, 3, 32, 10, 18));
    auto* title = new QLabel(CurrencyTexts::ratesTitle.of(l));
    title->setObjectName(QStringLiteral("rates.title"));
    quv::QuvTextStyle titleStyle = ThemeText::titleMedium();
    titleStyle.weight = 700;
    titleStyle.applyTo(title);
    head->addWidget(title, 1);
    head->addWidget(new DirectedGlyph(ratesChevronGlyph, quv::C::muted(), 22));
    column->addWidget(header);

    auto* tiles = new QWidget;
    tiles->setObjectName(QStringLiteral("rates.tiles"));
    _grid = new QGridLayout(tiles);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setHorizontalSpacing(8);
    _grid->setVerticalSpacing(8);
    // Two equal columns: an odd last tile takes the first half of its row.
    _grid->setColumnStretch(0, 1);
    _grid->setColumnStretch(1, 1);
    column->addWidget(tiles);
    column->addStretch(1);

    _card = new quv::CoatCard(inner,
        quv::CoatCardSpec()
            .withKey(QStringLiteral("dash.rates"))
            .withSemanticsLabel(CurrencyTexts::ratesTitle.of(l))
            .withShadow(true)
            .withRadius(16));
    _card->setObjectName(QStringLiteral("dash.rates"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_card);
    // Stays hidden until _render has a list that is worth showing, so no empty frame appears while
    // the first answer is awaited.
    _card->hide();

    if (AppScope* scope = AppScope::find(this)) {
        // A new main symbol or language shows at once.
        connect(scope, &AppScope::changed, this, &RatesCard::_render);
        connect(scope, &AppScope::databaseChanged, this, &RatesCard::_takeDatabase);
    }
}

RatesCard::~RatesCard()
{
    // Zero means that no timer is pending.
    if (_midnight)
        ShellTimers::current().cancel(_midnight);
}

// Qt sends this on every show, but the watch is started only on the first. A card that is never
// shown doesn't query the database.
void RatesCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (_started)
        return;
    _started = true;
    _takeDatabase();
}

void RatesCard::_takeDatabase()
{
    // A database change before the first show is ignored here; showEvent then picks up whichever
    // database is current at that time.
    if (!_started)
        return;
    AppScope* scope = AppScope::find(this);
    if (!scope)
        return;
    // Databases are compared by address, so a notice that leaves the same object in place keeps
    // the running watch.
    db::AppDatabase* current = &scope->db();
    if (current == _db)
        return;
    _db = current;
    // Lets go of the old watch before the new one begins, so the card doesn't follow two databases
    // at once.
    _list.reset();
    QPointer<RatesCard> self(this);
    ++_streams;
    // The memo's list, when it has one, comes at once; then every live answer.
    _list = _db->ledger().watchCurrenciesKept(
        this,
        [self](std::shared_ptr<const std::vector<db::Currency>> rows) {
            // A null list is skipped and the tiles stay as they are; an empty list is a real
            // answer and hides the card.
            if (self && rows)
                self->_take(*rows);
        },
        [](std::exception_ptr error) { ErrorReport::report(error); });
    _atMidnight();
}

void RatesCard::_take(const std::vector<db::Currency>& rows)
{
    _rows = rows;
    _render();
}

// Both times are turned into local time first, so "today" means the user's day. At three hours
// ahead of UTC, a rate set at 22:30 UTC on the 4th counts as the 5th, 01:30.
bool RatesCard::_isToday(const QDateTime& at, const QDateTime& now)
{
    return at.toLocalTime().date() == now.toLocalTime().date();
}

// A rate set today shows its time, since the day is clear; an older one shows its date.
QString RatesCard::whenText(const L& l, const QDateTime& updatedAt, const QDateTime& now)
{
    if (_isToday(updatedAt, now))
        return CurrencyTexts::today.of(l) + updatedAt.toLocalTime().toString(QStringLiteral("HH:mm"));
    return CurrencyTexts::lastSet.of(l) + Fmt::date(updatedAt);
}

// Redraws the card once a day, because a rate that was set "today" becomes an old one at midnight
// without any change in the database. An earlier timer is cancelled first, so at most one is
// pending.
void RatesCard::_atMidnight()
{
    ShellTimers& timers = ShellTimers::current();
    if (_midnight)
        timers.cancel(_midnight);
    const QDateTime now = _now();
    // The first moment of tomorrow: on a day whose 00:00 is skipped by a clock change, that is
    // when the day begins (01:00 after a one-hour jump), never an invalid time.
    const QDateTime next = now.date().addDays(1).startOfDay();
    // The extra second makes the timer fire clearly after the date has changed: at 23:59:30 the
    // wait is 30000 + 1000 = 31000 ms. Even a day of 25 hours is about 90 million ms, which fits
    // the int passed below.
    const qint64 ms = std::max<qint64>(now.msecsTo(next), 0) + 1000;
    _midnightDue = now.addMSecs(ms);
    QPointer<RatesCard> self(this);
    _midnight = timers.start(int(ms), this, [self] {
        if (!self)
            return;
        // The timer has fired, so its id is dropped before _atMidnight runs again and would try to
        // cancel it.
        self->_midnight = 0;
        self->_render();
        self->_atMidnight();
    });
}

// Keeps the order of the list. A position in this result is the index that the tiles and the
// getters use, which can differ from the position in _rows once the main currency is left out.
std::vector<db::Currency> RatesCard::tiled() const
{
    std::vector<db::Currency> out;
    for (const db::Currency& c : _rows) {
        if (c.isMain != 1)
            out.push_back(c);
    }
    return out;
}

// A list with a single currency has no rate to show, and two rows that are both marked as main
// leave no tile, so the card needs both conditions.
bool RatesCard::showsCard() const
{
    return _rows.size() >= 2 && !tiled().empty();
}

// Removes the old tiles before deciding whether the card shows, so a hidden card has none left and
// tile() answers null for every index.
void RatesCard::_render()
{
    ++_renders;
    for (QWidget* old : _tiles) {
        // Out of the card at once; deleted later, as a tap inside it may be calling.
        _grid->removeWidget(old);
        old->hide();
        old->setObjectName(QString());
        old->setParent(nullptr);
        old->deleteLater();
    }
    _tiles.clear();
    const bool shown = showsCard();
    _card->setVisible(shown);
    if (!shown)
        return;
    const std::vector<db::Currency> list = tiled();
    for (int i = 0; i < int(list.size()); ++i) {
        QWidget* t = _tile(i, list[size_t(i)]);
        // Fills the grid row by row: tiles 0, 1 and 2 go to row 0 column 0, row 0 column 1 and row
        // 1 column 0.
        _grid->addWidget(t, i / 2, i % 2);
        _tiles.append(t);
    }
}

QWidget* RatesCard::_tile(int index, const db::Currency& currency)
{
    const AppScope& scope = AppScope::of(this);
    const L& l = scope.l();
    const QString mainSym = scope.settings().currency();
    const QString key = ratesTileKey + QString::number(index);
    // The clock is read once per tile, so the text and the warning colour agree on the day even
    // when midnight passes during the build.
    const QDateTime now = _now();
    const bool today = _isToday(currency.updatedAt, now);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    auto* name = new OneLineLabel(currencyName(l, currency));
    name->setObjectName(key + QStringLiteral(".name"));
    quv::QuvTextStyle nameStyle = ThemeText::bodySmall();
    nameStyle.colour = Foreign::ink();
    nameStyle.weight = 600;
    nameStyle.applyTo(name);
    top->addWidget(name, 1);
    top->addWidget(new quv::QuvGlyph(ratesEditGlyph, Foreign::ink(), 16));
    column->addLayout(top);

    quv::QuvTextStyle quoteStyle = ThemeText::titleLarge();
    quoteStyle.weight = 700;
    auto* quote = new FitLabel(quoteStyle);
    quote->setObjectName(key + QStringLiteral(".quote"));
    quote->setText(Money::rateQuote(Money::symbol(currency, mainSym), mainSym, currency.price));
    column->addWidget(quote);

    auto* when = new QHBoxLayout;
    when->setSpacing(4);
    auto* whenLabel = new OneLineLabel(whenText(l, currency.updatedAt, now));
    whenLabel->setObjectName(key + QStringLiteral(".when"));
    quv::QuvTextStyle whenStyle = ThemeText::bodySmall();
    // A rate not set today is marked in amber, with a clock added to the row before the label so
    // that it stands in front of the text.
    if (today) {
        whenStyle.colour = quv::C::muted();
    } else {
        whenStyle.colour = quv::C::amber();
        whenStyle.weight = 600;
        auto* clock = new quv::QuvGlyph(ratesClockGlyph, quv::C::amber(), 14);
        clock->setObjectName(key + QStringLiteral(".clock"));
        when->addWidget(clock);
    }
    whenStyle.applyTo(whenLabel);
    // Keeps the decision on the label itself, where warned() reads it back without comparing dates
    // again.
    whenLabel->setProperty("warned", !today);
    when->addWidget(whenLabel, 1);
    column->addLayout(when);

    // The tap holds only the currency's id. The row passed in belongs to a list local to _render
    // and is gone by the time anyone taps.
    QPointer<RatesCard> self(this);
    auto* tile = new quv::CoatCard(body,
        quv::CoatCardSpec()
            .withKey(key)
            .withInset({ 12, 10, 12, 10 })
            .withFill(Foreign::soft())
            .withBorderWidth(0)
            .withBorderColor(Qt::transparent)
            .withRadius(12)
            .withOnTap([self, cid = currency.cid] {
                if (self)
                    self->editRate(cid);
            }));
    tile->setObjectName(key);
    return tile;
}

// Asks the lock for "currencies" first and opens the page as the following step. That step spells
// out tavlo::openCurrencies because inside the class the bare name would find this method.
void RatesCard::openCurrencies()
{
    // A lock that answered nothing allows nothing; one that failed is the application's.
    Flow(this, [](std::exception_ptr error) { ErrorReport::report(error); })
        .ask([this] { return SettingsLock::allow(this, QStringLiteral("currencies")); })
        .then([this] { tavlo::openCurrencies(this); })
        .start();
}

// Looks the currency up by id in the present list, not by tile position, because the rows may have
// changed since the tile was drawn. An id that is no longer there does nothing.
void RatesCard::editRate(qint64 cid)
{
    for (const db::Currency& c : _rows) {
        if (c.cid != cid)
            continue;
        // The new rate reaches the tile through the stream; a failing write goes to the report.
        Flow(this, [](std::exception_ptr error) {
            // Failures end up here whether they come from the editing or from saving, and the tile
            // goes on showing the last rate received.
            ErrorReport::report(error);
        }).then([this, c] {
              // Works on a copy of the row, since a new list may replace _rows while the edit is
              // still open.
              return editListRate(this, c);
          }).start();
        return;
    }
}

// Any index outside the tiles, negative ones included, gives null. The getters below build on this
// and answer with an empty text, false or a cell of -1, -1.
QWidget* RatesCard::tile(int index) const
{
    return index >= 0 && index < _tiles.size() ? _tiles[index] : nullptr;
}

QString RatesCard::nameText(int index) const
{
    const QWidget* t = tile(index);
    const auto* label = t
        ? t->findChild<OneLineLabel*>(ratesTileKey + QString::number(index) + QStringLiteral(".name"))
        : nullptr;
    return label ? label->text() : QString();
}

QString RatesCard::quoteText(int index) const
{
    const QWidget* t = tile(index);
    const auto* label = t
        ? t->findChild<FitLabel*>(ratesTileKey + QString::number(index) + QStringLiteral(".quote"))
        : nullptr;
    return label ? label->text() : QString();
}

// Reads the text shown on the tile, unlike the static whenText, which works it out from two times.
// After midnight it changes only once the card has been redrawn.
QString RatesCard::whenText(int index) const
{
    const QWidget* t = tile(index);
    const auto* label = t
        ? t->findChild<OneLineLabel*>(ratesTileKey + QString::number(index) + QStringLiteral(".when"))
        : nullptr;
    return label ? label->text() : QString();
}

// False has two meanings here: the rate was set today, or there is no such tile.
bool RatesCard::warned(int index) const
{
    const QWidget* t = tile(index);
    const auto* label = t
        ? t->findChild<OneLineLabel*>(ratesTileKey + QString::number(index) + QStringLiteral(".when"))
        : nullptr;
    return label && label->property("warned").toBool();
}

// Asks the layout where the tile really sits instead of working it out from the index, so the
// answer reflects the actual placement.
QPair<int, int> RatesCard::cell(int index) const
{
    QWidget* t = tile(index);
    const int at = t ? _grid->indexOf(t) : -1;
    if (at < 0)
        return { -1, -1 };
    int row = 0, col = 0, rowSpan = 0, colSpan = 0;
    _grid->getItemPosition(at, &row, &col, &rowSpan, &colSpan);
    return { row, col };
}

} // namespace tavlo
