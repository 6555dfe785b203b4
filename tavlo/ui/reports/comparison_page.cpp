/*
 * Shows the totals of a period as a table of buckets, under a range bar and a choice of three
 * bucket sizes. Both controls end in a setter that stores the new period or mode, brings the
 * controls into line and asks for a refresh. The query in load() takes its period and mode from
 * those members, so they must be set before the refresh. Its answer fills the model and decides
 * whether the stack shows the table or the notice.
 */
#include "tavlo/ui/reports/comparison_page.h"

#include "quv_ui/src/look.h"
#include "tavlo/core/format.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/reports/reports_db.h"
#include "tavlo/l10n/home_texts.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/error_text.h"
#include "tavlo/ui/controls/range_bar.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/reports/report_look.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tavlo {

namespace {

// Describes the table's columns, each with a title, a function giving the cell's value and an
// alignment. Profit is worked out here rather than read from the row: a gross profit of 500 with
// expenses of 120 shows 380. Its colour comes from the same difference, so a change to the formula
// must be made in both places.
std::vector<RowColumn<db::PeriodBucket>> comparisonColumns(const L& l)
{
    using Row = db::PeriodBucket;
    const Qt::Alignment amount = Qt::AlignTrailing | Qt::AlignVCenter;
    const auto money = [](double v) { return QVariant(ltrIsolate(Fmt::money(v))); };
    QFont bold;
    bold.setBold(true);
    return {
        { HomeTexts::period.of(l), [](const Row& r) { return QVariant(ltrIsolate(r.label)); },
            Qt::AlignLeading | Qt::AlignVCenter },
        { HomeTexts::sales.of(l), [money](const Row& r) { return money(r.sales); }, amount },
        { HomeTexts::returns.of(l), [money](const Row& r) { return money(r.saleReturns); }, amount },
        { HomeTexts::purchases.of(l), [money](const Row& r) { return money(r.netPurchases); }, amount },
        { HomeTexts::expenses.of(l), [money](const Row& r) { return money(r.expenses); }, amount },
        { HomeTexts::profit.of(l), [money](const Row& r) { return money(r.grossProfit - r.expenses); },
            amount, nullptr,
            { { Qt::ForegroundRole,
                  [](const Row& r) { return QVariant(ReportLook::signColour(r.grossProfit - r.expenses)); } },
                { Qt::FontRole, [bold](const Row&) { return QVariant(bold); } } } },
    };
}

} // namespace

ComparisonPage::ComparisonPage(QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("comparisonPage"));
    setErrorRoute(ErrorRoute::LogOnly, QStringLiteral("comparison"));
    const QDateTime now = QDateTime::currentDateTime();
    // Opened on 17 May at 15:30, the page covers 1 May 00:00 to 17 May 15:30.
    _from = QDate(now.date().year(), now.date().month(), 1).startOfDay();
    _to = now;
    const L& texts = l();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new quv::QuvAppBar(HomeTexts::comparison.of(texts));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);
    // The range bar holds a plain function, not a connection that ends with the page, so the
    // function checks a guarded pointer before it touches the page.
    QPointer<ComparisonPage> self(this);
    _range = new RangeBar(
        _from, _to,
        [self](const QDateTime& from, const QDateTime& to) {
            if (self)
                self->setPeriod(from, to);
        },
        nullptr, {}, this);
    column->addWidget(_range);

    auto* segmentRow = new QHBoxLayout;
    segmentRow->setContentsMargins(12, 0, 12, 8);
    segmentRow->setSpacing(0);
    _segments = new QButtonGroup(this);
    _segments->setExclusive(true);
    const std::pair<QString, const UiText*> modes[] = { { QStringLiteral("d"), &HomeTexts::daily },
        { QStringLiteral("w"), &HomeTexts::weekly }, { QStringLiteral("m"), &HomeTexts::monthly } };
    for (const auto& [key, text] : modes) {
        auto* segment = new QPushButton(text->of(texts));
        segment->setObjectName(QStringLiteral("cmp.mode.") + key);
        segment->setProperty("quvKind", QStringLiteral("segment"));
        segment->setCheckable(true);
        segment->setChecked(key == _mode);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        _segments->addButton(segment);
        // The init capture gives the slot its own copy of the key, since the array of modes ends
        // with the constructor.
        connect(segment, &QPushButton::clicked, this, [this, key = key] { setMode(key); });
        segmentRow->addWidget(segment, 1);
    }
    column->addLayout(segmentRow);

    _model = new RowModel<db::PeriodBucket>(comparisonColumns(texts), this);
    _table = new QTableView;
    _table->setObjectName(QStringLiteral("cmp.table"));
    _table->setModel(_model);
    _table->setSortingEnabled(false);
    _table->setSelectionMode(QAbstractItemView::NoSelection);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->verticalHeader()->hide();
    _table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Six stretched columns share the width, but none goes below 110, so a view narrower than 660
    // scrolls sideways.
    _table->horizontalHeader()->setMinimumSectionSize(110);
    _table->horizontalHeader()->setSectionsClickable(false);
    _nothing = new QLabel(HomeTexts::nothingFound.of(texts));
    _nothing->setObjectName(QStringLiteral("cmp.nothing"));
    _nothing->setAlignment(Qt::AlignCenter);
    quv::QuvTextStyle quiet = ThemeText::bodyLarge();
    quiet.colour = ThemeText::outline();
    quiet.applyTo(_nothing);
    _stack = new QStackedWidget;
    _stack->addWidget(_table);
    _stack->addWidget(_nothing);
    auto* tableBox = new QWidget;
    auto* tableColumn = new QVBoxLayout(tableBox);
    tableColumn->setContentsMargins(12, 0, 12, 12);
    tableColumn->addWidget(_stack);
    column->addWidget(tableBox, 1);
}

void ComparisonPage::setMode(const QString& mode)
{
    // The mode goes on into the query and is matched against the button names, so an unknown value
    // is turned away before it is stored or anything is asked.
    if (mode != QLatin1String("d") && mode != QLatin1String("w") && mode != QLatin1String("m"))
        return;
    _mode = mode;
    // Needed when the mode is set from code rather than by a click. In an exclusive group the
    // checked button cannot be unchecked by itself: going from "d" to "m", the call on "d" does
    // nothing, and checking "m" then clears it.
    for (QAbstractButton* b : _segments->buttons())
        b->setChecked(b->objectName() == QStringLiteral("cmp.mode.") + mode);
    refresh();
}

void ComparisonPage::setPeriod(const QDateTime& from, const QDateTime& to)
{
    _from = from;
    _to = to;
    // Keeps the bar in step when the period is set by code and not by the bar itself.
    _range->setRange(from, to);
    refresh();
}

bool ComparisonPage::showsNothing() const
{
    // False while a query is under way too, as load() puts the table back before it asks.
    return _stack->currentWidget() == _nothing;
}

void ComparisonPage::load()
{
    // Cleared before asking, so that figures of the former period or mode do not stand under the
    // new one while the answer is awaited. The stack is put back as well, because an earlier empty
    // answer may have left the notice up.
    _model->clear();
    _stack->setCurrentWidget(_table);
    QPointer<ComparisonPage> self(this);
    fetch(db().reports().comparison(_from, _to, _mode), [self](const std::vector<db::PeriodBucket>& buckets) {
        if (!self)
            return;
        self->_model->setRows(buckets);
        // The label and the table share no type that the conditional could pick by itself; the
        // cast makes both branches a plain widget pointer.
        self->_stack->setCurrentWidget(
            buckets.empty() ? static_cast<QWidget*>(self->_nothing) : self->_table);
    });
}

} // namespace tavlo
