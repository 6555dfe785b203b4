/*
 * Turns string ids into new pages by way of two constant tables of factories, one for the home
 * tiles and one for the reports menu. Both page functions go through targetPage and both existence
 * checks through hasTarget, so the two answers agree for the same id. The settings page stands
 * outside the tables because it needs a lock level, which openSettings first has to wait for.
 * Pages are built here but not pushed; that is left to the caller.
 */
#include "tavlo/ui/routes/page_targets.h"

#include "tavlo/core/flow.h"
#include "tavlo/ui/attributes/x_center_report_page.h"
#include "tavlo/ui/doc_list/doc_list_page.h"
#include "tavlo/ui/items/items_page.h"
#include "tavlo/ui/parties/parties_page.h"
#include "tavlo/ui/reports/comparison_page.h"
#include "tavlo/ui/reports/debts_page.h"
#include "tavlo/ui/reports/inventory_page.h"
#include "tavlo/ui/reports/invoice_profits_page.h"
#include "tavlo/ui/reports/item_profit_page.h"
#include "tavlo/ui/reports/movements_page.h"
#include "tavlo/ui/reports/reports_page.h"
#include "tavlo/ui/reports/statement_page.h"
#include "tavlo/ui/reports/summary_page.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/shell/settings_lock.h"
#include "tavlo/ui/stock_count/stock_count_page.h"
#include "tavlo/ui/stock_docs/damaged_list_page.h"
#include "tavlo/ui/touch/touch_sale_page.h"
#include "tavlo/ui/transfers/transfers_page.h"

#include <QPromise>

#include <functional>
#include <map>
#include <memory>

namespace tavlo::PageTargets {

namespace {

using MakePage = std::function<QWidget*(const QString& title, QWidget* parent)>;

// The list of the stored documents of one type.
MakePage docListTarget(int type)
{
    // The type is captured by value because the factory lives on in a static table after this
    // call. The title goes unused, as in the other factories here.
    return [type](const QString&, QWidget* parent) -> QWidget* { return new DocListPage(type, parent); };
}

// Serves pages that can be constructed from the parent alone; one that needs more arguments gets
// its own lambda. The factory holds no page, so each call makes a new one.
template <typename P> MakePage pageTarget()
{
    return [](const QString&, QWidget* parent) -> QWidget* { return new P(parent); };
}

// The account statement without a party, over the default period.
MakePage statementTarget()
{
    return [](const QString&, QWidget* parent) -> QWidget* {
        return new StatementPage(std::nullopt, std::nullopt, std::nullopt, parent);
    };
}

// Home tiles.
const std::map<QString, MakePage>& tileTargets()
{
    // Built once, on the first call. If an id were listed twice, the map would keep the first
    // entry and drop the later one. The id "sale", for example, leads to docListTarget(22) and so
    // to a new DocListPage(22, parent).
    static const std::map<QString, MakePage> targets {
        { QStringLiteral("sale"), docListTarget(22) },
        { QStringLiteral("touchSale"), pageTarget<TouchSalePage>() },
        { QStringLiteral("saleReturn"), docListTarget(23) },
        { QStringLiteral("purchase"), docListTarget(20) },
        { QStringLiteral("purchaseReturn"), docListTarget(21) },
        { QStringLiteral("receipt"), docListTarget(7) },
        { QStringLiteral("payment"), docListTarget(8) },
        { QStringLiteral("statement"), statementTarget() }, // statement without a party
        { QStringLiteral("parties"),
            [](const QString&, QWidget* parent) -> QWidget* { return new PartiesPage(1, parent); } },
        { QStringLiteral("items"), pageTarget<ItemsPage>() },
        { QStringLiteral("stockCount"), pageTarget<StockCountPage>() },
        { QStringLiteral("damaged"), pageTarget<DamagedListPage>() },
        { QStringLiteral("transfers"), pageTarget<TransfersPage>() },
        { QStringLiteral("reports"), pageTarget<ReportsPage>() },
    };
    return targets;
}

// Entries of the reports menu.
const std::map<QString, MakePage>& reportTargets()
{
    // Customer debts and supplier balances share one page class and differ just in its first
    // argument, 1 or 2.
    static const std::map<QString, MakePage> targets {
        { QStringLiteral("summary"), pageTarget<SummaryPage>() },
        { QStringLiteral("comparison"), pageTarget<ComparisonPage>() },
        { QStringLiteral("itemProfit"), pageTarget<ItemProfitPage>() },
        { QStringLiteral("invoiceProfits"), pageTarget<InvoiceProfitPage>() },
        { QStringLiteral("xcenter"), pageTarget<XCenterReportPage>() }, // attributes report
        { QStringLiteral("inventory"), pageTarget<InventoryReportPage>() },
        { QStringLiteral("movements"),
            [](const QString&, QWidget* parent) -> QWidget* {
                return new MovementsPage(std::nullopt, std::nullopt, std::nullopt, std::nullopt, parent);
            } },
        { QStringLiteral("customerDebts"),
            [](const QString&, QWidget* parent) -> QWidget* { return new DebtsReportPage(1, parent); } },
        { QStringLiteral("supplierBalances"),
            [](const QString&, QWidget* parent) -> QWidget* { return new DebtsReportPage(2, parent); } },
    };
    return targets;
}

QWidget* targetPage(
    const std::map<QString, MakePage>& targets, const QString& id, const QString& title, QWidget* parent)
{
    // An unknown id and an empty factory both end in null. The second test matters because calling
    // an empty std::function throws.
    const auto it = targets.find(id);
    if (it != targets.end() && it->second)
        return it->second(title, parent);
    return nullptr;
}

bool hasTarget(const std::map<QString, MakePage>& targets, const QString& id)
{
    // The same two conditions as in targetPage, but without building the page. Keep them in step,
    // or a caller could be told of a page and then get null.
    const auto it = targets.find(id);
    return it != targets.end() && it->second;
}

} // namespace

QWidget* tilePage(const QString& tileId, const QString& title, QWidget* parent)
{
    return targetPage(tileTargets(), tileId, title, parent);
}

QWidget* reportPage(const QString& entryId, const QString& title, QWidget* parent)
{
    return targetPage(reportTargets(), entryId, title, parent);
}

QWidget* settingsPage(LockLevel level, QWidget* parent)
{
    return new SettingsPage(level, parent);
}

QFuture<QWidget*> openSettings(QWidget* context)
{
    // The wait is the screen's: once it goes the page is not made and the answer is cancelled.
    auto page = std::make_shared<QWidget*>(nullptr);
    // The steps run after this function may have returned, so they share the slot through the
    // pointer: the second step fills it and the answer step reads it.
    return Flow(context, nullptr)
        .then([context] { return SettingsLock::enter(context); })
        .then([context, page](const std::optional<LockLevel>& level) {
            // A refused check leaves the slot at its initial null, which then becomes the answer.
            if (!level)
                return;
            // Looked up after the check has finished, not before the wait. Without a navigator,
            // the context itself becomes the page's parent.
            Navigator* nav = Navigator::of(context);
            *page = settingsPage(*level, nav ? static_cast<QWidget*>(nav) : context);
        })
        .startAnswering([page] { return *page; }, std::optional<QWidget*>(nullptr));
}

bool hasTilePage(const QString& tileId)
{
    return hasTarget(tileTargets(), tileId);
}

bool hasReportPage(const QString& entryId)
{
    return hasTarget(reportTargets(), entryId);
}

} // namespace tavlo::PageTargets
