/*
 * Pushes a voucher page and turns its end into a future: `finished` just notes the outcome, and
 * the page's destruction delivers it.
 */
#include "tavlo/ui/doc_list/voucher_opener.h"

#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/vouchers/voucher_page.h"

#include <QPromise>

#include <memory>

namespace tavlo {

QFuture<bool> openVoucherEditor(QWidget* from, int type, std::optional<QString> guid)
{
    Navigator* nav = Navigator::of(from);
    if (!nav)
        return QtFuture::makeReadyFuture(false);
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    auto* page = new VoucherPage(type, std::move(guid), std::nullopt, nav);
    // Starts as false, so a page destroyed without `finished` answers false. Shared, because both
    // slots outlive this call.
    auto saved = std::make_shared<bool>(false);
    QObject::connect(page, &VoucherPage::finished, [saved](bool done) { *saved = done; });
    QObject::connect(page, &QObject::destroyed, [promise, saved] {
        promise->addResult(*saved);
        promise->finish();
    });
    nav->push(page);
    return promise->future();
}

} // namespace tavlo
