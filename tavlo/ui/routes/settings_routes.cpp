/*
 * Opens the settings' sub-pages, mostly by calling the static open of the page class. The
 * maintenance and bulk delete routes instead find the navigator themselves and push a page they
 * have built. Of the page routes, bulk delete alone reports its closing, through a promise
 * finished at the first sign that the page has gone.
 */
#include "tavlo/ui/routes/settings_routes.h"

#include "tavlo/ui/attributes/x_center_page.h"
#include "tavlo/ui/bulk_delete/delete_transactions_page.h"
#include "tavlo/ui/currencies/currencies_page.h"
#include "tavlo/ui/custdisplay/cust_display_preview_page.h"
#include "tavlo/ui/expenses/expenses_page.h"
#include "tavlo/ui/items/groups_page.h"
#include "tavlo/ui/maintenance/maintenance_page.h"
#include "tavlo/ui/pay_methods/pay_methods_page.h"
#include "tavlo/ui/repair/widget_backup_dialogs.h"
#include "tavlo/ui/scale_labels/scale_settings_page.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/stock_docs/opening_stock_page.h"
#include "tavlo/ui/stores/stores_page.h"

#include <QPromise>

namespace tavlo {

void openGroups(QWidget* from)
{
    GroupsPage::open(from);
}

void openCurrencies(QWidget* from)
{
    CurrenciesPage::open(from);
}

void openStores(QWidget* from)
{
    StoresPage::open(from);
}

void openPayMethods(QWidget* from)
{
    PayMethodsPage::open(from);
}

void openExpenses(QWidget* from)
{
    ExpensesPage::open(from);
}

void openOpeningStock(QWidget* from)
{
    OpeningStockPage::open(from);
}

void openAttributes(QWidget* from)
{
    XCenterPage::open(from);
}

void openScalePatterns(QWidget* from)
{
    ScaleSettingsPage::open(from);
}

void openCustDisplayPreview(QWidget* from)
{
    CustomerDisplayPreviewPage::open(from);
}

void openMaintenance(QWidget* from)
{
    // Nothing opens when there is no navigator for `from`.
    if (Navigator* nav = Navigator::of(from))
        nav->push(new MaintenancePage(nav));
}

QFuture<void> openDeleteTransactions(QWidget* from)
{
    Navigator* nav = Navigator::of(from);
    // A finished future lets a waiting caller carry on when there is nothing to open.
    if (!nav)
        return QtFuture::makeReadyFuture();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto* page = new DeleteTransactionsPage(nav);
    // Closed once it is off the stack (it is deleted later), or gone with the navigator.
    auto closed = [promise, done = std::make_shared<bool>(false)] {
        // Both connections below hold a copy of this lambda, and a popped page is destroyed later
        // as well. The shared flag lets the first call alone finish the promise.
        if (*done)
            return;
        *done = true;
        promise->finish();
    };
    // The signal reports whichever page left the stack, hence the comparison.
    QObject::connect(nav, &Navigator::popped, page, [page, closed](QWidget* gone) {
        if (gone == page)
            closed();
    });
    // Covers a page destroyed without having been popped, which would otherwise leave the future
    // unfinished.
    QObject::connect(page, &QObject::destroyed, closed);
    nav->push(page);
    return promise->future();
}

std::shared_ptr<BackupDialogs> backupFileDialogs(const ControlContext& ctx)
{
    return std::make_shared<WidgetBackupDialogs>(ctx);
}

} // namespace tavlo
