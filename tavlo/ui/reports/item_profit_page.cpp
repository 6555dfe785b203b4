/*
 * Ranks the items sold in a period by profit and shows them as a numbered list. A change of order
 * or period is stored in the page's fields before a refresh, and load reads the period back from
 * those fields for its query. _show puts the answer into the chosen order, keeps it as the shown
 * rows and gives the list a function that builds a row's texts on request. A failure empties both
 * the kept rows and the list before the base class handles it.
 */
#include "tavlo/ui/reports/item_profit_page.h"

#include "quv_ui/src/look.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/reports/reports_db.h"
#include "tavlo/l10n/home_texts.h"
#include "tavlo/l10n/report_texts.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/range_bar.h"
#include "tavlo/ui/reports/report_list.h"
#include "tavlo/ui/reports/report_look.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

// _shown starts as an empty vector and not as null, because shownRows dereferences it even before
// the first answer.
ItemProfitPage::ItemProfitPage(QWidget* parent)
    : Page(parent)
    , _shown(std::make_shared<const std::vector<db::ItemProfitRow>>())
{
    setObjectName(QStringLiteral("itemProfitPage"));
    setErrorRoute(ErrorRoute::LogOnly, QStringLiteral("item profit"));
    const QDateTime now = QDateTime::currentDateTime();
    // The first period is the current month so far: opened on 17 May at 15:00, it runs from the
    // start of 1 May to 17 May 15:00.
    from = QDate(now.date().year(), now.date().month(), 1).startOfDay();
    to = now;
    const L& texts = l();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new quv::QuvAppBar(HomeTexts::itemProfit.of(texts));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);

    auto* segments = new QWidget;
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    _segments = new QButtonGroup(this);
    _segments->setExclusive(true);
    for (const bool value : { true, false }) {
        auto* segment = new QPushButton((value ? ReportTexts::best : ReportTexts::worst).of(texts));
        segment->setObjectName(value ? QStringLiteral("profit.best") : QStringLiteral("profit.worst"));
        segment->setProperty("quvKind", QStringLiteral("segment"));
        segment->setCheckable(true);
        segment->setChecked(value == best);
        _segments->addButton(segment);
        connect(segment, &QPushButton::clicked, this, [this, value] { setBest(value); });
        segmentRow->addWidget(segment, 1);
    }
    QPointer<ItemProfitPage> self(this);
    _range = new RangeBar(
        from, to,
        [self](const QDateTime& f, const QDateTime& t) {
            if (self)
                self->setPeriod(f, t);
        },
        segments, {}, this);
    column->addWidget(_range);
    _list = new ReportList(HomeTexts::nothingFound.of(texts), false);
    _list->setObjectName(QStringLiteral("profit.list"));
    column->addWidget(_list, 1);
}

void ItemProfitPage::setBest(bool on)
{
    best = on;
    // Code may call this without a click, so the buttons are set here too. The exclusive group
    // ignores the unchecking of its checked button; checking the other one makes the switch.
    for (QAbstractButton* b : _segments->buttons())
        b->setChecked(
            b->objectName() == (on ? QStringLiteral("profit.best") : QStringLiteral("profit.worst")));
    refresh();
}

void ItemProfitPage::setPeriod(const QDateTime& newFrom, const QDateTime& newTo)
{
    from = newFrom;
    to = newTo;
    _range->setRange(from, to);
    refresh();
}

void ItemProfitPage::load()
{
    QPointer<ItemProfitPage> self(this);
    fetch(db().reports().itemProfit(from, to), [self](std::vector<db::ItemProfitRow> answer) {
        if (self)
            self->_show(std::move(answer));
    });
}

void ItemProfitPage::_show(std::vector<db::ItemProfitRow> answer)
{
    // The answer is used as it comes for best first and turned round for worst first: profits 90,
    // 40, -5 become -5, 40, 90.
    if (!best)
        std::reverse(answer.begin(), answer.end());
    _shown = std::make_shared<const std::vector<db::ItemProfitRow>>(std::move(answer));
    // The row function shares this vector, so rows being drawn keep their data when a later answer
    // puts another vector in _shown.
    auto kept = _shown;
    const L* texts = &l();
    const QString symbol = settings().currency();
    _list->setEntries(int(kept->size()), [kept, texts, symbol](int i) {
        const db::ItemProfitRow& row = (*kept)[size_t(i)];
        ReportListEntry entry;
        // The badge counts places in the order shown, so with worst first the least profitable
        // item has number 1.
        entry.badge = QString::number(i + 1);
        entry.title = row.item.aNa;
        entry.subtitle = ReportLook::joinParts({
            ReportTexts::qty.of(*texts) + QStringLiteral(": ") + Fmt::qty(row.quantity),
            ReportTexts::revenue.of(*texts) + QStringLiteral(": ") + Fmt::money(row.revenue),
            ReportTexts::cost.of(*texts) + QStringLiteral(": ") + Fmt::money(row.cost),
        });
        entry.amount = ReportLook::amountText(row.profit(), symbol);
        entry.amountColour = ReportLook::signColour(row.profit());
        return entry;
    });
}

void ItemProfitPage::failed(std::exception_ptr error)
{
    // The old rows go first, so shownRows agrees with the blank list by the time the base class
    // handles the error.
    _shown = std::make_shared<const std::vector<db::ItemProfitRow>>();
    _list->showBlank();
    Page::failed(error);
}

} // namespace tavlo
