/*
 * Shows the day's sales and cash figures in a tappable card and keeps them fresh. Nothing is
 * queried until the first show; from then on _takeDatabase() binds to the scope's database,
 * watches it and starts a load. Write notices, a new database and the midnight timer go through
 * _load(), which lets one query run at a time, and the answer lands in _summary, from which
 * _render() fills the labels. _loading and _again link a running query with requests that arrive
 * meanwhile.
 */
#include "tavlo/ui/dashboard/today_card.h"

#include "quv_ui/src/dash.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/flow.h"
#include "tavlo/core/format.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/db/app_database.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/home_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/home_labels.h"
#include "tavlo/ui/controls/one_line_label.h"
#include "tavlo/ui/controls/rounded_fill.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/dashboard/today_source.h"
#include "tavlo/ui/routes/report_routes.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavlo {

namespace {

constexpr char32_t todayTitleGlyph = 0xE8DF;
constexpr char32_t todayChevronGlyph = 0xE5CC; // chevron_right: forward, mirrored right to left
constexpr char32_t todaySalesGlyph = 0xF17E;
constexpr char32_t todayBoxGlyph = 0xEF63;
const QString todaySalesKey = QStringLiteral("dash.today.sales");
const QString todayBoxKey = QStringLiteral("dash.today.box");

} // namespace

TodayCard::TodayCard(QWidget* parent, TodaySource* source)
    : QWidget(parent)
    , _source(source ? source : &TodaySource::ofDatabase())
    , _now([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("todayCard"));
    const L& l = AppScope::of(this).l();

    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new quv::CatIcon(todayTitleGlyph, 1, 32, 10, 18));
    auto* title = new QLabel(HomeTexts::today.of(l));
    title->setObjectName(QStringLiteral("dash.today.title"));
    quv::QuvTextStyle titleStyle = ThemeText::titleMedium();
    titleStyle.weight = 700;
    titleStyle.applyTo(title);
    head->addWidget(title, 1);
    head->addWidget(new DirectedGlyph(todayChevronGlyph, quv::C::muted(), 22));
    column->addLayout(head);

    auto* figures = new QHBoxLayout;
    figures->setSpacing(10);
    figures->addWidget(
        _statBox(todaySalesKey, todaySalesGlyph, 8, HomeTexts::sales.of(l), &_sales, &_salesSub), 1);
    figures->addWidget(_statBox(todayBoxKey, todayBoxGlyph, 7, HomeTexts::cashBox.of(l), &_box, &_boxSub), 1);
    column->addLayout(figures);

    // The tap handler is stored in the card widget, so it holds a guarded pointer that turns null
    // once this object is destroyed.
    QPointer<TodayCard> self(this);
    auto* card = new quv::CoatCard(inner,
        quv::CoatCardSpec()
            .withKey(QStringLiteral("dash.today"))
            .withSemanticsLabel(HomeTexts::today.of(l))
            .withShadow(true)
            .withRadius(16)
            .withOnTap([self] {
                if (self)
                    self->open();
            }));
    card->setObjectName(QStringLiteral("dash.today"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);

    if (AppScope* scope = AppScope::find(this)) {
        // A scope change redraws with the current texts and currency, then checks whether the
        // database is another one; before the first show that check returns at once.
        connect(scope, &AppScope::changed, this, [this] {
            _render();
            _takeDatabase();
        });
        connect(scope, &AppScope::databaseChanged, this, &TodayCard::_takeDatabase);
    }
    // Puts the placeholders in, since there is no summary yet.
    _render();
}

TodayCard::~TodayCard()
{
    QObject::disconnect(_notices);
    if (_midnight)
        ShellTimers::current().cancel(_midnight);
}

// Builds one figure box and hands its two changing labels back through `value` and `sub`, so that
// _render() can rewrite them later. The box has no parent until the caller adds it to a layout.
// `key` names the box, and its labels get the same name with ".value" and ".sub" appended.
QWidget* TodayCard::_statBox(
    const QString& key, char32_t icon, int colour, const QString& label, FitLabel** value, QLabel** sub)
{
    auto* box = new RoundedBox(quv::Cat::soft(colour), 12);
    box->setObjectName(key);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    const QColor tone = quv::PicColors::of(colour);
    head->addWidget(new quv::QuvGlyph(icon, tone, 18));
    auto* caption = new OneLineLabel(label);
    quv::QuvTextStyle captionStyle = ThemeText::bodySmall();
    captionStyle.colour = quv::Cat::ink(colour);
    captionStyle.weight = 600;
    captionStyle.applyTo(caption);
    head->addWidget(caption, 1);
    column->addLayout(head);
    quv::QuvTextStyle valueStyle = ThemeText::titleLarge();
    valueStyle.weight = 700;
    valueStyle.size = 22;
    *value = new FitLabel(valueStyle);
    (*value)->setObjectName(key + QStringLiteral(".value"));
    column->addWidget(*value);
    *sub = new OneLineLabel(QStringLiteral(" "));
    (*sub)->setObjectName(key + QStringLiteral(".sub"));
    quv::QuvTextStyle subStyle = ThemeText::bodySmall();
    subStyle.colour = quv::C::muted();
    subStyle.applyTo(*sub);
    column->addWidget(*sub);
    return box;
}

void TodayCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (_started)
        return;
    // Must be set before the call below, which does nothing while it is false. It also keeps later
    // shows from starting over.
    _started = true;
    _takeDatabase();
}

void TodayCard::_takeDatabase()
{
    if (!_started)
        return;
    AppScope* scope = AppScope::find(this);
    if (!scope)
        return;
    db::AppDatabase* current = &scope->db();
    // The same database means the watch and the timer are already in place, so repeated scope
    // changes cost no query.
    if (current == _db)
        return;
    _db = current;
    // Drops the old database's notices before the handle is overwritten; afterwards they could no
    // longer be disconnected through it.
    QObject::disconnect(_notices);
    QPointer<TodayCard> self(this);
    _notices = _source->watch(*_db, this, [self] {
        if (self)
            self->_load();
    });
    _load();
    _atMidnight();
}

void TodayCard::_load()
{
    // A single flag is enough however many requests come in: three writes during one query set it
    // three times and lead to one further run, which reads the state after all of them.
    if (_loading) {
        _again = true;
        return;
    }
    if (!_db)
        return;
    _loading = true;
    _runOnce();
}

void TodayCard::_runOnce()
{
    // Cleared before the query is issued, so a request arriving from here on counts as new and
    // asks for another run.
    _again = false;
    QFuture<db::TodaySummary> asked;
    // A throw here happens before there is a future for the flow to wait on, so the flag is reset
    // on the spot; left set, it would make _load() put off every later request.
    try {
        asked = _source->today(*_db, _now());
    } catch (...) {
        _loading = false;
        ErrorReport::report(std::current_exception());
        return;
    }
    // Once the card is gone nothing here runs. The figures shown stay on a failure, which goes to
    // the application's error report.
    Flow(this,
        [this](std::exception_ptr error) {
            _loading = false;
            ErrorReport::report(error);
        })
        .then([asked] { return asked; })
        .then([this](const db::TodaySummary& summary) {
            _summary = summary;
            _render();
            // _loading stays true across the rerun, which calls _runOnce() directly because
            // _load() would only set _again once more.
            if (_again)
                _runOnce();
            else
                _loading = false;
        })
        .finally([this](FlowBase::Ending how) {
            // Other endings are dealt with by the steps above. Clearing the flag for them too
            // would unlock _load() while a rerun started by the last step is still under way.
            if (how != FlowBase::Ending::stopped)
                return;
            _loading = false;
            ErrorReport::report(
                std::make_exception_ptr(std::runtime_error("the figures of the day did not come")));
        })
        .start();
}

void TodayCard::_atMidnight()
{
    ShellTimers& timers = ShellTimers::current();
    // Cancels a timer still armed, as after a change of database, so that two never run side by
    // side.
    if (_midnight)
        timers.cancel(_midnight);
    const QDateTime now = _now();
    const QDateTime next = now.date().addDays(1).startOfDay();
    // The extra second puts the firing inside the new day: at 23:59:30 the wait is 30000 + 1000 =
    // 31000 ms, due at 00:00:01.
    const qint64 ms = now.msecsTo(next) + 1000;
    _midnightDue = now.addMSecs(ms);
    QPointer<TodayCard> self(this);
    _midnight = timers.start(int(std::max<qint64>(ms, 1000)), this, [self] {
        if (!self)
            return;
        // The one-shot has fired, so its id is forgotten before _atMidnight() looks for a timer to
        // cancel. The reload comes first, then the timer for the following midnight.
        self->_midnight = 0;
        self->_load();
        self->_atMidnight();
    });
}

void TodayCard::open()
{
    if (Navigator* nav = Navigator::of(this))
        nav->push(summaryPage(nav));
}

QString TodayCard::amountText(double amount, const QString& symbol)
{
    return ltrIsolate(Fmt::money(amount)) + QLatin1Char(' ') + symbol;
}

void TodayCard::_render()
{
    const AppScope* scope = AppScope::find(this);
    if (!scope)
        return;
    const QString ellipsis(QChar(0x2026));
    // Until the first answer arrives the values show an ellipsis; after that the last summary
    // stays on screen, also while a new query runs.
    if (!_summary) {
        _sales->setText(ellipsis);
        _box->setText(ellipsis);
        _salesSub->setText(QStringLiteral(" "));
        _boxSub->setText(QStringLiteral(" "));
        return;
    }
    // The symbol is read at each drawing, so a changed currency setting shows without another
    // query.
    const QString symbol = scope->settings().currency();
    _sales->setText(amountText(_summary->netSales, symbol));
    _box->setText(amountText(_summary->cashBox, symbol));
    _salesSub->setText(scope->l().todayInvoices(int(_summary->saleCount)));
    _boxSub->setText(QStringLiteral(" "));
}

QString TodayCard::valueText(const QString& key) const
{
    // Keys other than the two box names yield an empty string.
    if (key == todaySalesKey)
        return _sales->text();
    if (key == todayBoxKey)
        return _box->text();
    return {};
}

QString TodayCard::subText(const QString& key) const
{
    if (key == todaySalesKey)
        return _salesSub->text();
    if (key == todayBoxKey)
        return _boxSub->text();
    return {};
}

} // namespace tavlo
